// The texts of a grid's cells kept compactly: all of them in one buffer, with
// a place and a length per cell (12 bytes a cell besides the text itself),
// so that a grid of millions of short counts takes tens of megabytes rather
// than the hundreds one string object per cell would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

// What the toolkit is given of a cell's text in either table (the grid's
// entries, the list's treeview): the text itself, or past kShownCellBytes its
// beginning (cut between characters) and an ellipsis. The toolkit lays a
// whole text out at every change, about half a second a megabyte, and a cell
// a few dozen characters wide shows no more than the start.
inline constexpr std::size_t kShownCellBytes = 1024;
std::string shown_cell_text(std::string_view text);

class CellTexts {
 public:
  CellTexts() = default;
  // rows x cols empty cells.
  CellTexts(std::size_t rows, std::size_t cols);

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  // Valid until the next change.
  std::string_view at(std::size_t row, std::size_t col) const;
  // Throws std::length_error for a text of 4 GiB or more.
  void set(std::size_t row, std::size_t col, std::string_view text);
  void clear();

  // Bytes held for texts, also those of texts since replaced.
  std::size_t buffer_bytes() const { return buffer_.size(); }

 private:
  std::size_t cell(std::size_t row, std::size_t col) const { return row * cols_ + col; }
  void compact();

  std::size_t rows_ = 0, cols_ = 0;
  std::string buffer_;
  std::vector<std::uint64_t> begin_;
  std::vector<std::uint32_t> length_;
  std::size_t dead_ = 0;  // bytes of the buffer no cell uses any more
};

}  // namespace velutra
