// Discrete mating files (.txt, .dat): read the file, then show it in a cell
// grid, one row per female type and one column per male type, with the
// premating numbers in the first row and column.
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "app/gui.hpp"
#include "input/discrete_reader.hpp"
#include "tables/table_frame.hpp"

namespace velutra {
namespace {

// " " and then "T1" to "T{count}".
std::vector<std::string> type_headers(int count) {
  std::vector<std::string> headers{" "};
  headers.reserve(static_cast<std::size_t>(count) + 1);
  for (int n = 1; n <= count; ++n) headers.push_back("T" + std::to_string(n));
  return headers;
}

std::vector<std::string> after_blank(const std::vector<std::string>& tokens) {
  std::vector<std::string> values{" "};
  values.insert(values.end(), tokens.begin(), tokens.end());
  return values;
}

}  // namespace

DiscreteRead GUI::readData(std::istream& file) {
  // The grid shows any table the readers take: it keeps its cells itself
  // and makes widgets only for those in view.
  DiscreteRead read = read_discrete(file, input.filename);
  // Each field as the file gave it, also when a later step failed.
  const DiscreteFile& f = read.file;
  if (read.progress.format) input.format = f.format;
  if (read.progress.types) {
    input.K1 = f.K1;
    input.K2 = f.K2;
  }
  if (read.progress.male_numbers) input.N2 = f.N2;
  if (read.progress.female_numbers) input.N1 = f.N1;
  return read;
}

LoadOutcome GUI::load_discrete(std::istream& file) {
  DiscreteRead read = readData(file);
  if (!read.ok()) return LoadOutcome::refused(*read.failure);

  // Every length is known to fit before the first widget is made, so a
  // refused file never leaves part of a grid behind.
  DiscreteFile& f = read.file;
  const int K1 = f.K1;
  const int K2 = f.K2;
  try {
    TableFrameOptions options;
    options.row_headers = type_headers(K1);
    options.col_headers = type_headers(K2);
    options.header_font = tk::Obj::list({"TkDefaultFont", 13, "bold"});
    options.row_header_color = "white";
    options.col_header_color = "white";
    auto table = std::make_unique<TableFrame>(interp, container3.path(), K1 + 1, K2 + 1, std::move(options));

    if (has_premating_numbers(f.format)) {
      table->set_row(0, after_blank(f.N2));
      table->set_col(0, after_blank(f.N1));
    }
    table->set_cell_value(0, 0, "F\\M");
    std::vector<std::string> values;
    for (int i = 1; i <= K1; ++i) {
      MatingRow& row = f.rows[static_cast<std::size_t>(i - 1)];
      values.assign(1, table->get_cell_value(i, 0));
      values.insert(values.end(), std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
      table->set_row(i, values);
    }
    // The first row light blue, the first column pink, the corner white:
    // each cell coloured once, with the colour it ends with.
    for (int col = 1; col <= K2; ++col) table->color_cell(0, col, "black", "lightblue");
    for (int row = 1; row <= K1; ++row) table->color_cell(row, 0, "black", "pink");
    table->color_cell(0, 0, "black", "white");
    table->lock_cells();
    return LoadOutcome::success(std::move(table));
  } catch (const std::exception& e) {
    // The table, if made, goes with its owner here.
    return LoadOutcome::refused("Cannot show " + input.filename + ": " + e.what());
  }
}

}  // namespace velutra
