/*
 * Lays out rows of text as tab-separated lines and turns numbers into the short texts that fill
 * their cells. Rows are stored as they come and cleaned only when the table is rendered. The
 * number formats lean on two helpers: one prints fixed decimals and settles NaN and infinity for
 * factor_text and number_text, the other shortens the exponents that printf writes.
 */
#include "engine/text_table.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace velutra::engine {

TextTable::TextTable(std::vector<std::string> headings) : headings_(std::move(headings)) {}

void TextTable::add_row(std::vector<std::string> cells) {
  // Pads a short row with empty cells and cuts a longer one, so each stored row has as many cells
  // as there are headings.
  cells.resize(headings_.size());
  rows_.push_back(std::move(cells));
}

std::string TextTable::render() const {
  std::string out;
  const auto emit = [&](const std::vector<std::string>& row) {
    // The first cell is kept even when blank, so a row of blanks still gives a line.
    std::size_t used = row.size();
    while (used > 1 && row[used - 1].empty()) --used;
    for (std::size_t c = 0; c < used; ++c) {
      if (c > 0) out += '\t';
      for (char ch : row[c]) out += ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
    }
    out += '\n';
  };
  emit(headings_);
  for (const auto& row : rows_) emit(row);
  return out;
}

std::string fixed(double v, int decimals) {
  if (std::isnan(v)) return "-";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  std::string s = buffer;
  // No "-0.0000": a value that rounds to zero is shown without a sign.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

namespace {

// A printf text of `v` with the exponent's sign and digits as short as
// they go: "7.6e-06" becomes "7.6e-6".
std::string short_exponent(const char* format, int digits, double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, format, digits, v);
  std::string s = buffer;
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string exponent = s.substr(e + 1);
  const bool negative = exponent.front() == '-';
  // For "7.6e-06" the exponent "-06" is cut to "6" and its sign put back below. One of zeros
  // alone, "+00", ends up empty and is written as "0".
  exponent.erase(0, exponent.find_first_not_of("+-0"));
  return s.substr(0, e + 1) + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

// "%.*g": as few digits as the value needs.
std::string significant(double v, int digits) { return short_exponent("%.*g", digits, v); }

}  // namespace

std::string p_text(double p) {
  if (std::isnan(p)) return "-";
  // A chi-square tail beyond a double's reach.
  if (p <= 0.0) return "<1e-300";
  if (p >= 0.0001) return fixed(p, 4);
  return short_exponent("%.*e", 1, p);
}

std::string factor_text(double v) {
  if (!std::isfinite(v)) return fixed(v, 2);
  const double a = std::fabs(v);
  // 1234.5 gives "1.23e3", 0.00042 stays "0.00042" and 0.000042 gives "4.2e-5"; an exact zero
  // takes the fixed form, "0.00".
  if (a >= 1000) return significant(v, 3);
  if (a >= 0.1 || a == 0.0) return fixed(v, 2);
  return significant(v, 2);
}

std::string number_text(double v) {
  if (!std::isfinite(v)) return fixed(v, 2);
  const double a = std::fabs(v);
  // Unlike factor_text, this has no short form for large values: 1234.5 gives "1234.50".
  if (a >= 0.1 || a == 0.0) return fixed(v, 2);
  return significant(v, 2);
}

std::string plain(double v) {
  if (std::isnan(v)) return "-";
  char buffer[64];
  // The exponent stays as printf writes it: 0.00001 gives "1e-05".
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

std::string whole(long long v) { return std::to_string(v); }

}  // namespace velutra::engine
