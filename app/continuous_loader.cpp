// Continuous mating files (.csv, .tsv): read and check the whole file first,
// then build the row list table with its rows.
#include <exception>
#include <new>

#include "app/gui.hpp"
#include "input/continuous_reader.hpp"
#include "tables/row_store.hpp"
#include "tables/table_treeview.hpp"

namespace velutra {

LoadOutcome GUI::load_continuous(std::istream& file) {
  RowStore rows;
  ContinuousRead read;
  try {
    read = read_continuous(file, input.filename, [&](std::span<const std::string> cells) { rows.append(cells); });
  } catch (const std::bad_alloc&) {
    return LoadOutcome::refused("Cannot read " + input.filename + ": not enough memory");
  } catch (const std::exception& e) {
    return LoadOutcome::refused("Cannot read " + input.filename + ": " + e.what());
  }
  if (read.format) input.format = *read.format;
  if (!read.ok()) return LoadOutcome::refused(*read.failure);

  TableTreeview::Settings settings;
  settings.nrows = 0;
  if (*read.format == 4) {
    settings.ncols = 4;
    settings.col_headers = {"Pop Fem", "Pop Males", "Mat Fem", "Mat Male"};
  } else {
    settings.ncols = 2;
    settings.col_headers = {"Mat Fem", "Mat Male"};
  }
  try {
    auto table = std::make_unique<TableTreeview>(container3, std::move(settings));
    table->insert_rows(std::move(rows));
    table->update();
    return LoadOutcome::success(std::move(table));
  } catch (const std::exception& e) {
    // The toolkit refused something; whatever was built goes with `table`.
    return LoadOutcome::refused("Cannot show " + input.filename + ": " + e.what());
  }
}

}  // namespace velutra
