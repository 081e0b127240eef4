#include "input/continuous_reader.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "input/continuous_text.hpp"
#include "input/csv_reader.hpp"
#include "input/refusal_hints.hpp"

namespace velutra {
namespace {

using Fault = ContinuousFault;

// Blank cells don't count, so rows 3 to 6 may be padded with extra delimiters, as a spreadsheet
// export often is.
std::size_t count_non_blank(std::span<const std::string> cells) {
  return static_cast<std::size_t>(
      std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return is_non_blank(c); }));
}

std::string too_large_message(std::string_view file) {
  return "Cannot read " + std::string(file) + ": the file is larger than " +
         std::to_string(kMaxContinuousFileBytes >> 20) + " MB";
}

ContinuousRead refused(Fault kind, std::string message) {
  ContinuousRead out;
  out.failure = ContinuousFailure{kind, std::move(message), {}};
  return out;
}

// How much of a file's start the hints look at: its encoding, and whether it
// is a discrete file's text (whose tags stand in its first lines).
constexpr std::size_t kStartLookedAt = std::size_t(1) << 20;

// One read of a file's text, section by section. Each section returns false
// once the read has failed; `read_.failure` then says why.
class ContinuousParser {
 public:
  ContinuousParser(TextPieces& text, std::string_view filename, const DataRowSink& sink)
      : text_(text), file_(filename), sink_(sink) {}

  ContinuousRead run() {
    if (text_checks() && text_.rewind()) {
      RecordStream records(text_, delimiter_, byte_order_mark_);
      records_ = &records;
      if (format_rows() && structure_rows()) data_rows();
      records_ = nullptr;
    }
    if (read_.ok() && text_.failed()) fail(Fault::unreadable, "Cannot read " + file_);
    return std::move(read_);
  }

 private:
  bool fail(Fault kind, std::string message, std::string hint = "") {
    read_.failure = ContinuousFailure{kind, std::move(message), std::move(hint)};
    return false;
  }

  bool too_large() { return fail(Fault::too_large, too_large_message(file_)); }

  // The first reading: valid UTF-8 without NUL characters, and a line that
  // points to the delimiter (a byte order mark in row 1 set aside).
  bool text_checks() {
    TextScan scan;
    if (!text_.rewind()) return false;
    for (;;) {
      const bool last = text_.at_end();
      const std::size_t used = scan.look_at(text_.text(), last);
      note(text_.text().substr(0, used));
      if (last || text_.failed()) break;
      text_.advance(used);
    }
    if (text_.failed()) return false;
    if (text_.too_large()) return too_large();
    if (scan.invalid_line) {
      return fail(Fault::not_utf8,
                  "Cannot read " + file_ + ": line " + std::to_string(*scan.invalid_line) + " is not UTF-8 text",
                  encoding_hint(std::string_view(start_).substr(0, 4096)));
    }
    if (scan.nul_line) {
      const std::string_view first = std::string_view(start_).substr(0, 64);
      return fail(Fault::nul_byte,
                  "Cannot read " + file_ + ": line " + std::to_string(*scan.nul_line) + " holds a NUL character",
                  looks_like_utf16(first) ? encoding_hint(first) : "");
    }
    if (!scan.delimiter) return fail(Fault::no_delimiter, "Wrong continuous format in " + file_, whole_text_hint());
    delimiter_ = *scan.delimiter;
    byte_order_mark_ = scan.byte_order_mark;
    return true;
  }

  // Reads the next row into `cells_`; false at the end of the file or on an
  // unclosed quote, which fails the read with its own message.
  bool next_row() {
    status_ = records_->next(cells_);
    if (status_ == CsvReader::Status::unclosed_quote) {
      fail(Fault::unclosed_quote, "Cannot read " + file_ + ": the quoted cell in row " +
                                      std::to_string(records_->record_number() + 1) + " (line " +
                                      std::to_string(records_->line_number()) + ") is never closed");
    }
    if (records_->failed()) {
      if (text_.too_large()) return too_large();
      return fail(Fault::unreadable, "Cannot read " + file_);
    }
    return status_ == CsvReader::Status::record;
  }

  // The next of rows 3 to 6.
  bool structure_row() {
    // next_row() is also false on an unclosed quote. Testing read_.ok() keeps that message from
    // being replaced by the one about too few rows.
    return next_row() || (read_.ok() && fail(Fault::too_few_rows, "Too few rows in " + file_ + ": the file ends before row 6"));
  }

  // Row 1, the format tag, and row 2, the format number.
  bool format_rows() {
    if (!next_row() || !has_format_tag(cells_)) {
      return read_.ok() && fail(Fault::no_format_tag, "No format tag in " + file_, whole_text_hint());
    }
    const std::string no_number = "No format number in row 2 of " + file_;
    if (!next_row()) return read_.ok() && fail(Fault::no_format_number, no_number);
    const std::optional<long long> number = cells_.empty() ? std::nullopt : parse_format_number(cells_.front());
    if (!number) return fail(Fault::no_format_number, no_number);
    read_.format = static_cast<int>(std::clamp<long long>(*number, INT_MIN, INT_MAX));
    if (*number != 4 && *number != 5) {
      const std::string discrete = discrete_text_hint(text_start());
      return fail(Fault::wrong_format_number, "Wrong continuous format number in " + file_,
                  discrete.empty() ? continuous_format_numbers_hint(*number) : discrete);
    }
    return true;
  }

  // Rows 3 to 6: counts of non-blank cells only.
  bool structure_rows() {
    const int format = *read_.format;
    const std::string in_format = " for format " + std::to_string(format) + " " + file_;
    const std::size_t items = format == 4 ? 3 : 1;

    if (!structure_row()) return false;
    if (const std::size_t n = count_non_blank(cells_); n != items) {
      return fail(Fault::row3_items, "Wrong number of items " + std::to_string(n) + ", in row 3" + in_format,
                  comma_hint(items, 3));
    }
    if (!structure_row()) return false;
    if (count_non_blank(cells_) != items) {
      return fail(Fault::row4_items, "Wrong number of items in row 4" + in_format, comma_hint(items, 4));
    }
    if (!structure_row()) return false;  // row 5, not examined
    if (!structure_row()) return false;
    if (count_non_blank(cells_) != columns()) {
      return fail(Fault::row6_columns, "Wrong number of columns in row 6" + in_format, comma_hint(columns(), 6));
    }
    return true;
  }

  // Row 7 to the end: every row of exactly the format's cells, blank ones too.
  bool data_rows() {
    while (next_row()) {
      if (cells_.size() != columns()) {
        const std::string hint = comma_hint(columns(), records_->record_number());
        if (*read_.format == 5) {
          return fail(Fault::data_row_columns, "Wrong number of columns in format 5 file " + file_, hint);
        }
        return fail(Fault::data_row_columns,
                    "Wrong number of columns in row " + std::to_string(records_->record_number()) +
                        " of format 4 file " + file_,
                    hint);
      }
      sink_(cells_);
    }
    return read_.ok();
  }

  std::size_t columns() const { return *read_.format == 4 ? 4 : 2; }

  // What the first reading saw of the text, for the hints: its start, its
  // size, whether it is all white space.
  void note(std::string_view taken) {
    if (start_.size() < kStartLookedAt) start_.append(taken.substr(0, kStartLookedAt - start_.size()));
    blank_ = blank_ && is_blank(taken);
    bytes_ += taken.size();
  }
  std::string_view text_start() const {
    std::string_view start = start_;
    if (start.starts_with(kUtf8ByteOrderMark)) start.remove_prefix(kUtf8ByteOrderMark.size());
    return start;
  }

  // For a file refused as a whole: it is empty, or a discrete file's text.
  std::string whole_text_hint() const {
    if (bytes_ == 0) return "The file is empty.";
    if (blank_) return "The file holds only blank lines.";
    return discrete_text_hint(text_start());
  }

  // For row `row` (`cells_`), which should have `expected` cells: a number
  // split by a decimal comma.
  std::string comma_hint(std::size_t expected, std::size_t row) const {
    return delimiter_ == ',' ? decimal_comma_hint(cells_, expected, row) : "";
  }

  TextPieces& text_;
  std::string file_;
  const DataRowSink& sink_;
  char delimiter_ = ',';
  bool byte_order_mark_ = false;
  std::string start_;
  bool blank_ = true;
  std::uint64_t bytes_ = 0;
  RecordStream* records_ = nullptr;
  std::vector<std::string> cells_;
  CsvReader::Status status_ = CsvReader::Status::record;
  ContinuousRead read_;
};

}  // namespace

bool is_non_blank(std::string_view cell) { return !is_blank(cell); }

// Cells are trimmed, lowered in ASCII and joined by a space, so words of neighbouring cells stay
// apart. Quote characters still in a cell are dropped: a cell reading '#Format' matches as
// #format.
bool has_format_tag(std::span<const std::string> cells) {
  std::string joined;
  for (const std::string& cell : cells) {
    const std::string_view kept = trim_space(cell);
    if (kept.empty()) continue;
    if (!joined.empty()) joined.push_back(' ');
    for (char c : kept) {
      if (c != '\'' && c != '"') joined.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
  }
  for (const std::string& word : split_tokens(joined)) {
    if (word == "#format" || word == "format") return true;
  }
  return false;
}

std::optional<long long> parse_format_number(std::string_view cell) {
  std::string_view s = trim_space(cell);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // A number too large to hold is still a number, just no known format.
    value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (c - '0');
  }
  // The value stops at LLONG_MAX, whose negative still fits a long long, so the sign can't
  // overflow.
  return negative ? -value : value;
}

ContinuousRead read_continuous_text(std::string_view text, std::string_view filename, const DataRowSink& sink) {
  TextPieces pieces(text);
  return ContinuousParser(pieces, filename, sink).run();
}

ContinuousRead read_continuous(std::istream& file, std::string_view filename, const DataRowSink& sink,
                               const ContinuousReadOptions& options) {
  if (options.size && *options.size > kMaxContinuousFileBytes) {
    return refused(Fault::too_large, too_large_message(filename));
  }
  TextPieces pieces(file, options, kMaxContinuousFileBytes);
  return ContinuousParser(pieces, filename, sink).run();
}

ContinuousRead read_continuous(std::istream& file, std::string_view filename) {
  std::vector<std::vector<std::string>> rows;
  ContinuousRead out = read_continuous(file, filename, [&](std::span<const std::string> cells) {
    rows.emplace_back(cells.begin(), cells.end());
  });
  // Rows gathered before a failure are dropped, so a refused file comes back with none.
  if (out.ok()) out.rows = std::move(rows);
  return out;
}

}  // namespace velutra
