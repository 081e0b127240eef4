// Tables of the summary, one tab between cells, and its number formats.
// Tab-separated rows line up on the tab stops of the window's results pane,
// paste into a spreadsheet as columns and read in a text editor. Output is
// the same on every machine: fixed printf formats only.
#pragma once

#include <string>
#include <vector>

namespace velutra::engine {

class TextTable {
 public:
  explicit TextTable(std::vector<std::string> headings);
  void add_row(std::vector<std::string> cells);  // missing cells are left blank

  // The heading line and one line per row, each ended by "\n"; cells joined
  // by one tab, blank cells at the end of a line dropped. A tab or line end
  // inside a cell becomes a space.
  std::string render() const;

 private:
  std::vector<std::string> headings_;
  std::vector<std::vector<std::string>> rows_;
};

// Fixed decimals; "inf" for infinity and "-" for NaN.
std::string fixed(double v, int decimals);
// A p-value, one format throughout the summary: four decimals, or two
// significant digits with a short exponent below 0.0001 ("7.6e-6").
std::string p_text(double p);
// A factor such as e^c: two decimals, or two significant digits below 0.1
// so that a small one never shows as 0.00 ("0.00042"), three from 1000 on
// ("1.2e4").
std::string factor_text(double v);
// A number that may be small, such as an end of an interval: two decimals,
// or two significant digits below 0.1 in size.
std::string number_text(double v);
// A number as short as it goes, up to ten significant digits.
std::string plain(double v);
// A whole number.
std::string whole(long long v);

}  // namespace velutra::engine
