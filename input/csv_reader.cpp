#include "input/csv_reader.hpp"

#include <cstring>

namespace velutra {
namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

CsvReader::Status CsvReader::next(std::vector<std::string>& cells) {
  cells.clear();
  const std::size_t size = text_.size();
  const std::size_t start = pos_;
  const std::size_t start_line = line_;
  // The piece ends inside this record: it is read again from its start with
  // the next piece.
  const auto wait_for_more = [&] {
    cells.clear();
    pos_ = start;
    line_ = start_line;
    return Status::need_more;
  };
  if (pos_ >= size) return complete_ ? Status::end : wait_for_more();

  // Consumes the line end at pos_ (CR LF counts as one); false when a CR
  // ends the piece and its LF may follow in the next.
  const auto eat_line_end = [&] {
    if (text_[pos_] == '\r' && pos_ + 1 >= size && !complete_) return false;
    if (text_[pos_] == '\r' && pos_ + 1 < size && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    return true;
  };

  if (is_line_end(text_[pos_])) {  // an empty line: a record with no cells
    if (!eat_line_end()) return wait_for_more();
    ++records_;
    record_line_ = start_line;
    return Status::record;
  }

  for (;;) {  // one cell per turn; pos_ is at the cell's first character
    std::string& cell = cells.emplace_back();
    if (pos_ < size && text_[pos_] == '"') {
      ++pos_;
      for (;;) {
        // Copy the run up to the next quote in one go.
        const char* base = text_.data() + pos_;
        const void* q = std::memchr(base, '"', size - pos_);
        if (!q) {
          if (!complete_) return wait_for_more();
          pos_ = size;
          record_line_ = start_line;
          return Status::unclosed_quote;
        }
        const std::size_t run = static_cast<std::size_t>(static_cast<const char*>(q) - base);
        for (std::size_t k = pos_; k < pos_ + run; ++k) {
          // Count the lines a quoted cell spans, CR LF once.
          if (text_[k] == '\n' || (text_[k] == '\r' && text_[k + 1] != '\n')) ++line_;
        }
        cell.append(base, run);
        pos_ += run + 1;
        if (pos_ < size && text_[pos_] == '"') {  // a doubled quote
          cell.push_back('"');
          ++pos_;
          continue;
        }
        break;
      }
      // Text after the closing quote belongs to the same cell.
    }
    std::size_t stop = pos_;
    while (stop < size && text_[stop] != delimiter_ && !is_line_end(text_[stop])) ++stop;
    cell.append(text_.data() + pos_, stop - pos_);
    pos_ = stop;
    if (pos_ >= size) {
      if (!complete_) return wait_for_more();
      break;
    }
    if (text_[pos_] == delimiter_) {
      ++pos_;
      continue;  // a delimiter at the very end still opens one last empty cell
    }
    if (!eat_line_end()) return wait_for_more();
    break;
  }
  ++records_;
  record_line_ = start_line;
  return Status::record;
}

}  // namespace velutra
