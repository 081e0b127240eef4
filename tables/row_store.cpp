/*
 * Packs appended cells into one buffer and cuts rows back out by offsets; a replaced row is found
 * first and hides its appended cells, whose bytes stay until clear().
 */
#include "tables/row_store.hpp"

namespace velutra {

void RowStore::append(std::span<const std::string> cells) {
  row_first_.push_back(cell_end_.size());
  for (const std::string& cell : cells) {
    text_.append(cell);
    cell_end_.push_back(text_.size());
  }
}

void RowStore::replace(std::size_t row, std::vector<std::string> cells) {
  replaced_[row] = std::move(cells);
}

void RowStore::clear() {
  text_.clear();
  text_.shrink_to_fit();
  cell_end_.clear();
  cell_end_.shrink_to_fit();
  row_first_.clear();
  row_first_.shrink_to_fit();
  replaced_.clear();
}

std::vector<std::string_view> RowStore::row_view(std::size_t row) const {
  std::vector<std::string_view> cells;
  if (!replaced_.empty()) {
    const auto it = replaced_.find(row);
    if (it != replaced_.end()) {
      cells.assign(it->second.begin(), it->second.end());
      return cells;
    }
  }
  const std::size_t first = row_first_[row];
  // The next row's first cell bounds this row, or the cell count for the last row; a row appended
  // empty gives first == last.
  const std::size_t last = row + 1 < row_first_.size() ? row_first_[row + 1] : cell_end_.size();
  cells.reserve(last - first);
  // A cell begins where the one before it ends, even across rows: after {"ab", "c"} and {"d"},
  // cell_end_ is 2, 3, 4 and row 1 begins at 3.
  std::size_t begin = first == 0 ? 0 : cell_end_[first - 1];
  for (std::size_t c = first; c < last; ++c) {
    cells.push_back(std::string_view(text_).substr(begin, cell_end_[c] - begin));
    begin = cell_end_[c];
  }
  return cells;
}

std::vector<std::string> RowStore::row(std::size_t row) const {
  const std::vector<std::string_view> cells = row_view(row);
  return {cells.begin(), cells.end()};
}

}  // namespace velutra
