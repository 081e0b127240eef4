#include "engine/text_table.hpp"

#include <cmath>
#include <cstdio>

namespace velutra::engine {

TextTable::TextTable(std::vector<std::string> headings) : headings_(std::move(headings)) {}

void TextTable::add_row(std::vector<std::string> cells) {
  cells.resize(headings_.size());
  rows_.push_back(std::move(cells));
}

std::string TextTable::render() const {
  std::string out;
  const auto emit = [&](const std::vector<std::string>& row) {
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
