/*
 * Builds the advice that follows a refusal, by looking again at the text, cells or number that was
 * refused. The two hints about a wrong extension apply the tag tests of the opposite reader to the
 * text, so they follow any change in what those tests accept. An empty string means that there is
 * nothing to advise.
 */
#include "input/refusal_hints.hpp"

#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "input/continuous_reader.hpp"
#include "input/discrete_reader.hpp"

namespace velutra {
namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// The lines of `text` that are not blank, in order, at most `most`.
std::vector<std::string_view> non_blank_lines(std::string_view text, std::size_t most) {
  // The views point into `text`, which must outlive them.
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size() && lines.size() < most) {
    std::size_t end = pos;
    while (end < text.size() && !is_line_end(text[end])) ++end;
    const std::string_view line = text.substr(pos, end - pos);
    if (!is_blank(line)) lines.push_back(line);
    // Steps over one line end character. CR LF therefore yields an empty piece between the two,
    // which is dropped as blank.
    pos = end + 1;
  }
  return lines;
}

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits with an optional sign before them.
bool is_whole(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  return is_digits(s);
}

}  // namespace

std::string encoding_hint(std::string_view start) {
  // Tested before the search for zero bytes, since UTF-16 text usually holds them.
  if (looks_like_utf16(start)) return "The file is saved as UTF-16; save it as UTF-8.";
  // Zero bytes: no text in any encoding, saving again will not mend it.
  if (start.find('\0') != std::string_view::npos) return "";
  return "Save it as UTF-8 text.";
}

std::string discrete_text_hint(std::string_view text) {
  // The first lines tell: a discrete file's tags stand on lines of their own.
  const std::vector<std::string_view> lines = non_blank_lines(text, 4096);
  // The format tag must come first, but the matings tag may stand anywhere among the lines
  // collected; one further down gives no hint.
  if (lines.empty() || !is_tag(lines.front(), DiscreteTag::format)) return "";
  for (const std::string_view line : lines) {
    if (is_tag(line, DiscreteTag::matings)) {
      return "It reads as a discrete mating file (its lines #format, #matings and the others): save it "
             "with the extension .txt or .dat, since the extension decides how a file is read.";
    }
  }
  return "";
}

std::string continuous_line_hint(std::string_view first_line) {
  // Each delimiter is tried on the whole line, comma first. "#format;4" has no comma and is split
  // at the semicolon into "#format" and "4".
  for (const char delimiter : {',', ';'}) {
    if (first_line.find(delimiter) == std::string_view::npos) continue;
    std::vector<std::string> cells;
    std::size_t pos = 0;
    for (;;) {
      const std::size_t next = first_line.find(delimiter, pos);
      // For the last cell `next` is `npos`; the count is then larger than what is left, and
      // `substr` stops at the end of the line.
      cells.emplace_back(first_line.substr(pos, next - pos));
      if (next == std::string_view::npos) break;
      pos = next + 1;
    }
    if (has_format_tag(cells)) {
      return "It reads as a continuous mating file (cells separated by commas or semicolons): save it "
             "with the extension .csv, since the extension decides how a file is read.";
    }
  }
  return "";
}

std::string discrete_format_numbers_hint(int format) {
  if (format == 4 || format == 5) {
    return "Formats 4 and 5 are continuous mating files, read from files with the extension .csv or .tsv; "
           "a discrete file (.txt, .dat) has the format 0, 1, 2, 3 or 15.";
  }
  return "The format numbers of a discrete mating file (.txt, .dat) are 0, 1, 2, 3 and 15; 4 and 5 are "
         "those of a continuous file (.csv, .tsv).";
}

std::string continuous_format_numbers_hint(long long format) {
  const bool discrete = format == 0 || format == 1 || format == 2 || format == 3 || format == 15;
  std::string hint = "The format numbers of a continuous mating file (.csv, .tsv) are 4 and 5; 0, 1, 2, 3 and 15 "
                     "are those of a discrete file (.txt, .dat).";
  if (discrete) hint += " A discrete file is read only from a file with the extension .txt or .dat.";
  return hint;
}

std::string decimal_comma_hint(std::span<const std::string> cells, std::size_t expected, std::size_t row) {
  // A number split at its comma adds a cell, so a row without extra cells gives no hint.
  if (cells.size() <= expected) return "";
  for (std::size_t k = 0; k + 1 < cells.size(); ++k) {
    // Only the first part may carry a sign: "-1" and "5" can be -1,5, but "1" and "-5" cannot be
    // one number. The first pair that fits is named: for the cells "a", "1", "5", "x" with 3
    // expected, the hint speaks of 1,5 in cells 2 and 3.
    if (!is_whole(cells[k]) || !is_digits(cells[k + 1])) continue;
    const std::string number = cells[k] + "," + cells[k + 1];
    return "Row " + std::to_string(row) + " has " + std::to_string(cells.size()) + " cells where " +
           std::to_string(expected) + " are expected. If " + number + " (cells " + std::to_string(k + 1) +
           " and " + std::to_string(k + 2) + ") is one number with a decimal comma, write it with a decimal "
           "point (" + cells[k] + "." + cells[k + 1] + "), or separate the cells with semicolons.";
  }
  return "";
}

}  // namespace velutra
