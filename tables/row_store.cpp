/*
 * Appends rows to blocks as length-prefixed cells and reads them back by finding the row's block
 * and decoding up to where the row ends. A row lies wholly in one block, which lets a single
 * offset locate it. Replaced rows live in a separate map that is looked at first, while their old
 * bytes stay in the block until the store is cleared.
 */
#include "tables/row_store.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velutra {
namespace {

// Must count exactly the bytes put_length writes, as append reserves room by it. A length of 300
// takes two: 0xAC, then 0x02.
std::size_t length_bytes(std::size_t length) {
  std::size_t n = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++n;
  }
  return n;
}

char* put_length(char* at, std::size_t length) {
  while (length >= 0x80) {
    *at++ = static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  *at++ = static_cast<char>(length);
  return at;
}

// Reads up to the first byte without the high bit and returns where the cell's text begins.
const char* get_length(const char* at, std::size_t& length) {
  length = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*at++);
    length |= static_cast<std::size_t>(b & 0x7F) << shift;
    if (b < 0x80) return at;
  }
}

}  // namespace

void RowStore::append(std::span<const std::string> cells) {
  std::size_t bytes = 0;
  for (const std::string& cell : cells) bytes += length_bytes(cell.size()) + cell.size();
  if (bytes > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a row of more than 4 GiB");
  // A new block starts when the row does not fit in the rest of the last one, or when its end
  // would pass what 32 bits count. The subtraction cannot wrap, because the check above bounds
  // `bytes`.
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes ||
      blocks_.back().used > std::numeric_limits<std::uint32_t>::max() - bytes) {
    Block block;
    block.capacity = std::max(block_bytes_, bytes);
    // Pages of the block are taken as they are written.
    block.bytes.reset(new char[block.capacity]);
    // Read before the row's offset is pushed, so size() is still the new row's own number.
    block.first_row = size();
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  row_start_.push_back(static_cast<std::uint32_t>(block.used));
  char* at = block.bytes.get() + block.used;
  for (const std::string& cell : cells) {
    at = put_length(at, cell.size());
    std::memcpy(at, cell.data(), cell.size());
    at += cell.size();
  }
  block.used += bytes;
}

void RowStore::replace(std::size_t row, std::vector<std::string> cells) {
  replaced_[row] = std::move(cells);
}

void RowStore::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  row_start_.clear();
  row_start_.shrink_to_fit();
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
  // The last block that begins at or before the row.
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), row,
                                      [](std::size_t r, const Block& b) { return r < b.first_row; });
  // With blocks beginning at rows 0, 100 and 250, row 120 finds the one at 250 and steps back to
  // 100. The first block begins at row 0, so a stored row has a block to step back to.
  const Block& block = *(after - 1);
  // The next row's offset ends this row only within the same block; for a block's last row the
  // bytes used mark the end.
  const bool last_of_block = row + 1 == size() || (after != blocks_.end() && row + 1 == after->first_row);
  const char* at = block.bytes.get() + row_start_[row];
  const char* end = block.bytes.get() + (last_of_block ? block.used : row_start_[row + 1]);
  // An empty cell still has its length byte and is read back as a cell; a row with no cells has no
  // bytes and skips the loop.
  while (at < end) {
    std::size_t length = 0;
    at = get_length(at, length);
    cells.emplace_back(at, length);
    at += length;
  }
  return cells;
}

std::vector<std::string> RowStore::row(std::size_t row) const {
  const std::vector<std::string_view> cells = row_view(row);
  return {cells.begin(), cells.end()};
}

}  // namespace velutra
