#include "input/continuous_reader.hpp"

#include <algorithm>
#include <climits>

#include "base/utf8.hpp"
#include "input/csv_reader.hpp"
#include "input/delimiter.hpp"

namespace velutra {
namespace {

// Bytes of the white-space character that starts at `i`, or 0. White space
// is what Unicode calls it, as a user's editor or spreadsheet may write it.
std::size_t space_at(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return 1;
  if (c == 0xC2 && left >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (left < 3) return 0;
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
    return b(2) >= 0x80 ? 3 : 0;  // U+2000..200A, U+2028, U+2029, U+202F
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

// Bytes of the white-space character that ends just before `end`, or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
  for (std::size_t n = 1; n <= 3 && n <= end; ++n)
    if (space_at(s, end - n) == n) return n;
  return 0;
}

std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end) {
    const std::size_t n = space_at(s.substr(0, end), begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    const std::size_t n = space_before(s.substr(0, end), end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(begin, end - begin);
}

std::size_t count_non_blank(std::span<const std::string> cells) {
  return static_cast<std::size_t>(
      std::count_if(cells.begin(), cells.end(), [](const std::string& c) { return is_non_blank(c); }));
}

// Line number (from 1) of byte `offset`, counting LF, CR LF and CR.
std::size_t line_of(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) ++line;
  }
  return line;
}

ContinuousRead failure(std::optional<std::string> message) {
  ContinuousRead out;
  out.message = std::move(message);
  return out;
}

std::string quote_failure(std::string_view file, const CsvReader& csv) {
  return "Cannot read " + std::string(file) + ": the quoted cell in row " +
         std::to_string(csv.record_number() + 1) + " (line " +
         std::to_string(csv.line_number()) + ") is never closed";
}

}  // namespace

bool is_non_blank(std::string_view cell) { return !trim(cell).empty(); }

bool has_format_tag(std::span<const std::string> cells) {
  std::string joined;
  for (const std::string& cell : cells) {
    const std::string_view kept = trim(cell);
    if (kept.empty()) continue;
    if (!joined.empty()) joined.push_back(' ');
    for (char c : kept)
      if (c != '\'' && c != '"') joined.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
  }
  // Split at white space and look for the word.
  const std::string_view text = joined;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = space_at(text, i);
    if (n) {
      i += n;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && space_at(text, j) == 0) ++j;
    const std::string_view word = text.substr(i, j - i);
    if (word == "#format" || word == "format") return true;
    i = j;
  }
  return false;
}

std::optional<long long> parse_format_number(std::string_view cell) {
  std::string_view s = trim(cell);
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
  return negative ? -value : value;
}

ContinuousRead read_continuous_text(std::string_view text, std::string_view filename,
                                    InputState& state, const DataRowSink& sink) {
  const std::string file(filename);

  if (const std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos)
    return failure("Cannot read " + file + ": line " + std::to_string(line_of(text, bad)) +
                   " is not UTF-8 text");
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return failure("Cannot read " + file + ": line " + std::to_string(line_of(text, nul)) +
                   " holds a NUL character");
  // A byte order mark, as some spreadsheets write, is not part of row 1.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  const std::optional<char> delimiter = find_delimiter(text);
  if (!delimiter) return failure("Wrong continuous format in " + file);

  CsvReader csv(text, *delimiter);
  std::vector<std::string> cells;
  // Reads the next row; false at the end of the file or on an unclosed quote.
  CsvReader::Status status = CsvReader::Status::record;
  const auto next_row = [&] {
    status = csv.next(cells);
    return status == CsvReader::Status::record;
  };
  const auto early_end = [&]() -> ContinuousRead {
    if (status == CsvReader::Status::unclosed_quote) return failure(quote_failure(file, csv));
    return failure("Too few rows in " + file + ": the file ends before row 6");
  };

  if (!next_row() || !has_format_tag(cells)) {
    if (status == CsvReader::Status::unclosed_quote) return failure(quote_failure(file, csv));
    return failure("No format tag in " + file);
  }

  if (!next_row()) {
    if (status == CsvReader::Status::unclosed_quote) return failure(quote_failure(file, csv));
    return failure("No format number in row 2 of " + file);
  }
  const std::optional<long long> number =
      cells.empty() ? std::nullopt : parse_format_number(cells.front());
  if (!number) return failure("No format number in row 2 of " + file);
  state.format = static_cast<int>(std::clamp<long long>(*number, INT_MIN, INT_MAX));
  if (*number != 4 && *number != 5) return failure("Wrong continuous format number in " + file);
  const int format = static_cast<int>(*number);
  const std::string in_format = " for format " + std::to_string(format) + " " + file;
  const std::size_t items = format == 4 ? 3 : 1;     // rows 3 and 4
  const std::size_t headings = format == 4 ? 4 : 2;  // row 6, and every data row

  if (!next_row()) return early_end();
  if (const std::size_t n = count_non_blank(cells); n != items)
    return failure("Wrong number of items " + std::to_string(n) + ", in row 3" + in_format);

  if (!next_row()) return early_end();
  if (count_non_blank(cells) != items) {
    if (format == 5) return failure(std::nullopt);
    return failure("Wrong number of items in row 4" + in_format);
  }

  if (!next_row()) return early_end();  // row 5, not examined

  if (!next_row()) return early_end();
  if (count_non_blank(cells) != headings)
    return failure("Wrong number of columns in row 6" + in_format);

  while (next_row()) {
    if (cells.size() != headings) {
      if (format == 5) return failure("Wrong number of columns in format 5 file " + file);
      return failure("Wrong number of columns in row " + std::to_string(csv.record_number()) +
                     " of format 4 file " + file);
    }
    sink(cells);
  }
  if (status == CsvReader::Status::unclosed_quote) return failure(quote_failure(file, csv));

  ContinuousRead out;
  out.ok = true;
  out.format = format;
  return out;
}

ContinuousRead read_continuous(std::istream& file, std::string_view filename, InputState& state,
                               const DataRowSink& sink) {
  std::string text;
  for (;;) {
    const std::size_t old = text.size();
    // Grow with the file: small files stay small, large ones take few reads.
    const std::size_t chunk = std::clamp<std::size_t>(old, std::size_t(1) << 12, std::size_t(1) << 24);
    if (old > kMaxContinuousFileBytes)
      return failure("Cannot read " + std::string(filename) + ": the file is larger than " +
                     std::to_string(kMaxContinuousFileBytes >> 20) + " MB");
    text.resize(old + chunk);
    file.read(text.data() + old, static_cast<std::streamsize>(chunk));
    text.resize(old + static_cast<std::size_t>(file.gcount()));
    if (!file) break;
  }
  if (file.bad()) return failure("Cannot read " + std::string(filename));
  if (text.size() > kMaxContinuousFileBytes)
    return failure("Cannot read " + std::string(filename) + ": the file is larger than " +
                   std::to_string(kMaxContinuousFileBytes >> 20) + " MB");
  return read_continuous_text(text, filename, state, sink);
}

ContinuousRead read_continuous(std::istream& file, std::string_view filename, InputState& state) {
  std::vector<std::vector<std::string>> rows;
  ContinuousRead out = read_continuous(file, filename, state, [&](std::span<const std::string> cells) {
    rows.emplace_back(cells.begin(), cells.end());
  });
  if (out.ok) out.rows = std::move(rows);
  return out;
}

}  // namespace velutra
