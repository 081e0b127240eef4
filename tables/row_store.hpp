// Rows of text cells kept compactly: the cells of all rows in one buffer,
// with an end offset per cell and a first cell per row. A million rows of
// four short cells take a few tens of megabytes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velutra {

class RowStore {
 public:
  void append(std::span<const std::string> cells);
  // Gives row `row` new cells, of any number.
  void replace(std::size_t row, std::vector<std::string> cells);
  void clear();

  std::size_t size() const { return row_first_.size(); }
  bool empty() const { return row_first_.empty(); }
  std::vector<std::string> row(std::size_t row) const;
  // The same cells without copying them; valid until the store changes.
  std::vector<std::string_view> row_view(std::size_t row) const;

 private:
  std::string text_;
  std::vector<std::size_t> cell_end_;   // offset in text_ after each cell
  std::vector<std::size_t> row_first_;  // index in cell_end_ of each row's first cell
  // Rows given other cells after they were appended; rarely more than a few.
  std::unordered_map<std::size_t, std::vector<std::string>> replaced_;
};

}  // namespace velutra
