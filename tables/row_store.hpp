// Rows of text cells kept compactly, for lists of millions of rows: the
// cells of all rows one after another in large blocks of text, each cell as
// its length (seven bits a byte, lowest first) and its bytes, and one 32-bit
// offset per row into its block. Four short cells take their bytes and
// eight more; a block is never moved or copied once written, so the store
// grows without ever holding two copies of its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velutra {

class RowStore {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t(16) << 20;

  // `block_bytes`: the size of each block of text (a row larger than that
  // gets a block of its own size).
  explicit RowStore(std::size_t block_bytes = kBlockBytes) : block_bytes_(block_bytes) {}

  void append(std::span<const std::string> cells);
  // Gives row `row` new cells, of any number.
  void replace(std::size_t row, std::vector<std::string> cells);
  void clear();

  std::size_t size() const { return row_start_.size(); }
  bool empty() const { return row_start_.empty(); }
  std::vector<std::string> row(std::size_t row) const;
  // The same cells without copying them; valid until the store changes.
  std::vector<std::string_view> row_view(std::size_t row) const;

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0, used = 0;
    std::size_t first_row = 0;  // the row whose cells begin the block
  };

  std::size_t block_bytes_;
  std::vector<Block> blocks_;
  std::vector<std::uint32_t> row_start_;  // each row's offset in its block
  // Rows given other cells after they were appended; rarely more than a few.
  std::unordered_map<std::size_t, std::vector<std::string>> replaced_;
};

}  // namespace velutra
