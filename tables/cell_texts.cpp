#include "tables/cell_texts.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velutra {

std::string shown_cell_text(std::string_view text) {
  if (text.size() <= kShownCellBytes) return std::string(text);
  std::size_t cut = kShownCellBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\u2026";
}

CellTexts::CellTexts(std::size_t rows, std::size_t cols)
    : rows_(rows), cols_(cols), begin_(rows * cols, 0), length_(rows * cols, 0) {}

std::string_view CellTexts::at(std::size_t row, std::size_t col) const {
  const std::size_t c = cell(row, col);
  return std::string_view(buffer_).substr(static_cast<std::size_t>(begin_[c]), length_[c]);
}

void CellTexts::set(std::size_t row, std::size_t col, std::string_view text) {
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a cell text of 4 GiB or more");
  const std::size_t c = cell(row, col);
  const auto length = static_cast<std::uint32_t>(text.size());
  if (length <= length_[c]) {
    // A text no longer than the one it replaces takes its place.
    buffer_.replace(static_cast<std::size_t>(begin_[c]), length, text);
    dead_ += length_[c] - length;
  } else {
    dead_ += length_[c];
    begin_[c] = buffer_.size();
    buffer_.append(text);
  }
  length_[c] = length;
  // Rewritten texts leave their old bytes behind; once those outweigh the
  // texts in use, the buffer is built again from the texts in use.
  if (dead_ > (std::size_t(1) << 20) && dead_ > buffer_.size() / 2) compact();
}

void CellTexts::clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  std::fill(begin_.begin(), begin_.end(), 0);
  std::fill(length_.begin(), length_.end(), 0);
  dead_ = 0;
}

void CellTexts::compact() {
  std::string kept;
  kept.reserve(buffer_.size() - dead_);
  for (std::size_t c = 0; c < begin_.size(); ++c) {
    const std::uint64_t from = begin_[c];
    begin_[c] = kept.size();
    kept.append(buffer_, static_cast<std::size_t>(from), length_[c]);
  }
  buffer_ = std::move(kept);
  dead_ = 0;
}

}  // namespace velutra
