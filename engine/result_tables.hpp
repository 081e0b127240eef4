// Every table of the summary as data, for the workbook and the CSV files:
// its title, a name fit for a file, its column headings, and its rows of
// typed cells. A number keeps its full precision with the display format
// the summary prints it in, so a spreadsheet shows what the summary shows
// and holds the value behind it.
//
// Rows are made on demand from the engine's results, so a table of four
// million pairs is never held as cells: the tables refer to the results
// and must not outlive them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/command_line.hpp"
#include "engine/continuous_analysis.hpp"
#include "engine/discrete_analysis.hpp"
#include "engine/model_report.hpp"

namespace velutra::engine {

// How the summary prints a number.
enum class Shown {
  whole,     // "18"
  fixed,     // `decimals` decimals: "0.5942"
  p_value,   // four decimals, or two significant digits below 0.0001: "1.2e-5"
  plain,     // up to ten significant digits: "38", "0.25"
};

struct Cell {
  enum class Kind { blank, number, text };
  Kind kind = Kind::blank;
  double value = 0;
  Shown shown = Shown::plain;
  int decimals = 0;
  std::string text;

  // A number the summary prints `shown`; NaN makes a blank cell (the
  // summary's "-") and an infinity the text "inf" or "-inf".
  static Cell number(double value, Shown shown, int decimals = 0);
  static Cell whole(long long value) { return number(static_cast<double>(value), Shown::whole); }
  static Cell fixed(double value, int decimals) { return number(value, Shown::fixed, decimals); }
  // A p-value; one below 0 (not tested) is blank, and one of 0 (a tail
  // beyond a double's reach) the summary's text "<1e-300".
  static Cell p(double value);
  static Cell label(std::string text);
};

// The cell as the summary prints it ("-" for a blank).
std::string display_text(const Cell& cell);

struct ResultTable {
  std::string title;                  // "Pair indices"
  std::vector<std::string> headings;  // those of the summary's table, in order, then any of its own
  std::size_t rows = 0;
  // Fills `cells` (one per heading) with row `row`.
  std::function<void(std::size_t row, std::vector<Cell>& cells)> row;

  // The CSV file's name: the title in lower case, each run of characters
  // other than letters and digits made one "_", and ".csv":
  // "Model-averaged parameters" -> "model_averaged_parameters.csv".
  std::string file_name() const;
};

std::vector<ResultTable> discrete_tables(const Settings& settings, const DiscreteTable& table, const DiscreteResults& r);
std::vector<ResultTable> continuous_tables(const Settings& settings, const ContinuousData& data,
                                           const ContinuousResults& r);

}  // namespace velutra::engine
