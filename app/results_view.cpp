// The results view: after a successful run, the engine's summary goes into
// the results pane under a "RESULTS" title, above the blocks of earlier runs,
// and the results area is shown.
#include <ostream>

#include "app/gui.hpp"
#include "app/results_layout.hpp"
#include "base/contract.hpp"
#include "base/results_folder.hpp"

namespace velutra {

namespace {

// The console signs, as UTF-8 bytes.
constexpr const char* kFound = "\xE2\x9C\x85";              // U+2705
constexpr const char* kNotFound = "\xE2\x9A\xA0\xEF\xB8\x8F";  // U+26A0 U+FE0F
constexpr const char* kCross = "\xE2\x9D\x8C";              // U+274C

}  // namespace

void GUI::show_results(const std::string& engine, std::string_view standard_error,
                       std::uint64_t standard_error_dropped) {
  using tk::Obj;
  // In this order: where two tags set the same option the later one wins,
  // so green text stays green inside the black `normal` lines.
  resultado_widget.call({"tag", "configure", "titulo1", "-font", Obj::list({"Purisa", 14, "bold"}),
                         "-justify", "center"});
  resultado_widget.call({"tag", "configure", "normal", "-foreground", "black", "-font",
                         Obj::list({"Purisa", 12}), "-justify", "left"});
  resultado_widget.call({"tag", "configure", "subrayado", "-underline", 1});
  resultado_widget.call({"tag", "configure", "verde", "-foreground", "green"});

  const auto place = [this](const PaneInsert& insert) {
    resultado_widget.call({"insert", insert.index, insert.text, Obj::list_of(insert.tags)});
  };
  place(results_title());

  // The rule the engine followed before it wrote, applied again: the same
  // user in the same place comes to the same folder.
  const auto folder = ResultsFolder::open(engine_folder);
  const std::string folder_path = std::holds_alternative<ResultsFolder>(folder) ? std::get<ResultsFolder>(folder).path() : "";
  const std::string summary = summary_path(folder_path, interp.to_native(input.filename));
  const bool found = something_exists_at(summary);
  *console << (found ? kFound : kNotFound) << (found ? " Summary file found: " : " Summary file not found: ")
           << summary << '\n';

  const SummaryRead read = read_summary_file(summary, place);
  if (const std::optional<PaneInsert> note = changes_note(read)) place(*note);
  if (read.outcome == SummaryRead::Outcome::cannot_open && !found) {
    *console << kCross << " ERROR: No se pudo abrir el archivo " << summary << '\n';
  } else if (read.outcome != SummaryRead::Outcome::complete) {
    *console << "Error al ejecutar " << engine << ": " << read.error << '\n' << "Salida de error: ";
    // Only the end of standard error is kept; say how much came before it.
    if (standard_error_dropped > 0) *console << "[" << standard_error_dropped << " bytes omitidos] ";
    write_repaired_utf8(*console, standard_error);
    *console << '\n';
  }
  console->flush();
  interp.update_idletasks();

  frame_borde4.grid_show();
  update_min_size();
}

}  // namespace velutra
