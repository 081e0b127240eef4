// Plain-text tables with aligned columns, and the number formats of the
// summary. Output is the same on every machine: fixed printf formats only.
#pragma once

#include <string>
#include <vector>

namespace velutra::engine {

class TextTable {
 public:
  enum class Align { left, right };

  // One column per heading; the first column is left-aligned, the rest right.
  explicit TextTable(std::vector<std::string> headings);
  void set_align(std::size_t column, Align align);
  void add_row(std::vector<std::string> cells);  // missing cells are left blank

  // Lines of the table, each indented by two spaces and ended by "\n".
  std::string render() const;

 private:
  std::vector<std::string> headings_;
  std::vector<Align> align_;
  std::vector<std::vector<std::string>> rows_;
};

// Fixed decimals; "inf" for infinity and "-" for NaN.
std::string fixed(double v, int decimals);
// A p-value: four decimals, or two significant digits in exponent form when below 0.0001.
std::string p_text(double p);
// A number as short as it goes, up to ten significant digits.
std::string plain(double v);
// A whole number.
std::string whole(long long v);

}  // namespace velutra::engine
