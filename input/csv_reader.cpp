#include "input/csv_reader.hpp"

#include <cstring>

namespace velutra {
namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

CsvReader::Status CsvReader::next(std::vector<std::string>& cells) {
  cells.clear();
  const std::size_t start = pos_;
  const std::size_t start_line = line_;
  const Status status = read_record(cells);
  if (status == Status::need_more) {
    // The piece ends inside this record: it is read again from its start
    // with the next piece.
    cells.clear();
    pos_ = start;
    line_ = start_line;
    return status;
  }
  if (status != Status::end) record_line_ = start_line;
  if (status == Status::record) ++records_;
  return status;
}

CsvReader::Status CsvReader::read_record(std::vector<std::string>& cells) {
  const std::size_t size = text_.size();
  if (pos_ >= size) return complete_ ? Status::end : Status::need_more;

  if (is_line_end(text_[pos_])) {  // an empty line: a record with no cells
    return eat_line_end() ? Status::record : Status::need_more;
  }

  for (;;) {  // one cell per turn; pos_ is at the cell's first character
    std::string& cell = cells.emplace_back();
    if (pos_ < size && text_[pos_] == '"') {
      const Status quoted = read_quoted(cell);
      if (quoted != Status::record) return quoted;
      // Text after the closing quote belongs to the same cell.
    }
    const CellEnd end = read_unquoted(cell);
    if (end == CellEnd::need_more) return Status::need_more;
    if (end == CellEnd::record_end) return Status::record;
    // A delimiter at the very end still opens one last empty cell.
  }
}

CsvReader::Status CsvReader::read_quoted(std::string& cell) {
  const std::size_t size = text_.size();
  ++pos_;  // the opening quote
  for (;;) {
    // Copy the run up to the next quote in one go.
    const char* base = text_.data() + pos_;
    const void* q = std::memchr(base, '"', size - pos_);
    if (!q) {
      if (!complete_) return Status::need_more;
      pos_ = size;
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
    return Status::record;
  }
}

CsvReader::CellEnd CsvReader::read_unquoted(std::string& cell) {
  const std::size_t size = text_.size();
  std::size_t stop = pos_;
  while (stop < size && text_[stop] != delimiter_ && !is_line_end(text_[stop])) ++stop;
  cell.append(text_.data() + pos_, stop - pos_);
  pos_ = stop;
  if (pos_ >= size) return complete_ ? CellEnd::record_end : CellEnd::need_more;
  if (text_[pos_] == delimiter_) {
    ++pos_;
    return CellEnd::next_cell;
  }
  return eat_line_end() ? CellEnd::record_end : CellEnd::need_more;
}

bool CsvReader::eat_line_end() {
  if (text_[pos_] == '\r' && pos_ + 1 >= text_.size() && !complete_) return false;
  if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++line_;
  return true;
}

}  // namespace velutra
