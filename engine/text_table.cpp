#include "engine/text_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.hpp"

namespace velutra::engine {

TextTable::TextTable(std::vector<std::string> headings)
    : headings_(std::move(headings)), align_(headings_.size(), Align::right) {
  if (!align_.empty()) align_[0] = Align::left;
}

void TextTable::set_align(std::size_t column, Align align) { align_.at(column) = align; }

void TextTable::add_row(std::vector<std::string> cells) {
  cells.resize(headings_.size());
  rows_.push_back(std::move(cells));
}

std::string TextTable::render() const {
  std::vector<std::size_t> width(headings_.size(), 0);
  const auto measure = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], utf8_length(row[c]));
  };
  measure(headings_);
  for (const auto& row : rows_) measure(row);

  std::string out;
  const auto emit = [&](const std::vector<std::string>& row) {
    std::string line = "  ";
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string pad(width[c] - utf8_length(row[c]), ' ');
      if (c > 0) line += "  ";
      line += align_[c] == Align::left ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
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

std::string p_text(double p) {
  if (std::isnan(p)) return "-";
  if (p >= 0.0001 || p <= 0.0) return fixed(p, 4);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1e", p);
  return buffer;
}

std::string plain(double v) {
  if (std::isnan(v)) return "-";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

std::string whole(long long v) { return std::to_string(v); }

}  // namespace velutra::engine
