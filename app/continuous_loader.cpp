// Continuous mating files (.csv, .tsv): read and check the whole file first,
// then build the row list table with its rows.
//
// The file is read in steps; between them the window handles what waits for
// it (repaints, the window manager), so a large file never freezes it.
// INPUT, RUN, the fields and the model list are greyed meanwhile; Escape ends
// the load, and closing the window ends the load and the program.
#include <chrono>
#include <exception>
#include <new>
#include <optional>

#include "app/gui.hpp"
#include "input/continuous_reader.hpp"
#include "tables/row_store.hpp"
#include "tables/table_treeview.hpp"
#include "tk/events.hpp"

namespace velutra {

namespace {

// How long the window may go between two looks at its events.
constexpr std::chrono::milliseconds kTurnEvery{20};

// Reads the file `file_name` into `rows`, handling the window's events
// between steps; a refusal of the window's own, or the user's end of the
// load, when the read did not come to an outcome of the reader's.
std::optional<LoadOutcome> read_in_steps(tk::Interp& interp, const std::string& file_name, std::istream& file,
                                         std::uint64_t size, RowStore& rows, ContinuousRead& read) {
  bool escape = false, closing = false;
  try {
    const tk::EscapeAndClose keys(interp, [&escape] { escape = true; }, [&closing] { closing = true; });
    ContinuousReadOptions options;
    options.size = size;
    auto last_turn = std::chrono::steady_clock::now();
    options.after_step = [&](std::uint64_t, std::uint64_t) {
      if (std::chrono::steady_clock::now() - last_turn < kTurnEvery) return;
      tk::process_pending_events();
      last_turn = std::chrono::steady_clock::now();
      if (escape || closing) throw LoadStopped{closing};
    };
    read = read_continuous(file, file_name, [&](std::span<const std::string> cells) { rows.append(cells); },
                           options);
    return std::nullopt;
  } catch (const LoadStopped& stopped) {
    return LoadOutcome::refused(stopped);
  } catch (const std::bad_alloc&) {
    return LoadOutcome::refused("Cannot read " + file_name + ": not enough memory");
  } catch (const std::exception& e) {
    return LoadOutcome::refused("Cannot read " + file_name + ": " + e.what());
  }
}

}  // namespace

LoadOutcome GUI::load_continuous(std::istream& file, std::uint64_t size) {
  RowStore rows;
  ContinuousRead read;
  show_busy(true);
  std::optional<LoadOutcome> ended = read_in_steps(interp, input.filename, file, size, rows, read);
  show_busy(false);
  if (ended) return std::move(*ended);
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
