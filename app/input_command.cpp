// The INPUT command: choose a file, clear what the last choice and the last
// run left on screen, record the file, read it and place its table.
#include <string>

#include "app/gui.hpp"
#include "input/input_file.hpp"
#include "input/input_path.hpp"

namespace velutra {
namespace {

// What follows a file that gave no table. No fault of a file ends the
// program: a typo in one must not close the window and what it shows.
enum class AfterRefusal {
  box_and_reset,  // the error box with the message, then the load reset
  reset,          // the load reset without a box
};

// Every refusal the readers and the loaders know, and what the window does
// about it: this is the one place that decides.
AfterRefusal after(const LoadOutcome& outcome, int format) {
  // Every discrete refusal has its box, the first mating row's too: an empty
  // table area alone would say nothing of what is wrong.
  if (std::holds_alternative<DiscreteFailure>(outcome.refusal)) return AfterRefusal::box_and_reset;
  if (const auto* c = std::get_if<ContinuousFailure>(&outcome.refusal)) {
    return c->kind == ContinuousFault::row4_items && format == 5 ? AfterRefusal::reset : AfterRefusal::box_and_reset;
  }
  // The user ended the load and knows why.
  if (std::holds_alternative<LoadStopped>(outcome.refusal)) return AfterRefusal::reset;
  return AfterRefusal::box_and_reset;
}

// The refusal's text, then, after two line ends, what mends the file.
std::string with_hint(const std::string& message, const std::string& hint) {
  return hint.empty() ? message : message + "\n\n" + hint;
}

std::string message_of(const LoadOutcome& outcome) {
  if (const auto* d = std::get_if<DiscreteFailure>(&outcome.refusal)) return with_hint(d->message, d->hint);
  if (const auto* c = std::get_if<ContinuousFailure>(&outcome.refusal)) return with_hint(c->message, c->hint);
  if (const auto* own = std::get_if<std::string>(&outcome.refusal)) return *own;
  return {};
}

}  // namespace

void GUI::open() {
  hide_progress_bar();

  input.fh = desktop->choose_file_to_open(
      interp, {{"Velutra", {"*.txt", "*.dat", "*.csv", "*.tsv"}}});

  if (!input.fh.empty()) {
    clear_last_choice();

    SplitPath split = split_chosen_path(input.fh);
    input.path = std::move(split.path);
    input.filename = std::move(split.filename);

    const InputKind kind = input_kind_of(input.filename);
    if (kind != InputKind::other) {
      LoadOutcome outcome = load_chosen(kind);
      if (!outcome.table) return refuse_load(outcome);
      table1 = std::move(outcome.table);
      place_table();
    }
  }

  input.isfile = !input.filename.empty();
  set_run_enabled(input.isfile && number_fields_hold_values());
  run_failed_ = false;
  update_min_size();
  keep_keyboard_focus();
}

// The file is open only while its reader runs: `opened` closes it on every
// outcome.
LoadOutcome GUI::load_chosen(InputKind kind) {
  OpenedInput opened = open_input_file(input.fh, input.filename);
  if (!opened.file) return LoadOutcome::refused(std::move(opened.refusal));
  if (kind == InputKind::discrete) return load_discrete(opened.file->stream());
  return load_continuous(opened.file->stream(), opened.file->size());
}

void GUI::clear_last_choice() {
  if (table1) {
    if (table1->widget().exists()) {
      focus_out_of(table1->widget());
      table1->destroy_table();
    }
    table1.reset();
    interp.update_idletasks();
  }
  clear_text();
  frame_borde4.grid_remove();
}

void GUI::refuse_load(const LoadOutcome& outcome) {
  if (after(outcome, input.format) == AfterRefusal::box_and_reset) desktop->show_error(interp, message_of(outcome));
  load_reset();
  update_min_size();
  // Closing the window while the file loaded ends the program.
  if (const auto* stopped = std::get_if<LoadStopped>(&outcome.refusal); stopped && stopped->closing) {
    desktop->end_program(interp, 0);
    return;
  }
  keep_keyboard_focus();
}

void GUI::load_reset() {
  input.filename.clear();
  input.isfile = false;
  set_run_enabled(false);
  run_failed_ = false;
}

void GUI::place_table() {
  const tk::Widget& table = table1->widget();
  // The table settles first, before it is placed: its scroll rule, judging
  // its own visible area, shows or hides its scrollbars, and its requested
  // size is then its canvas (the visible area and the canvas's edge) and the
  // scrollbars shown. The area holds that and the table's padding on each
  // side, so that the canvas really shows the width and height the table was
  // given; placed before, the table would first be squeezed into the last
  // table's area and judge its scrollbars by that.
  interp.update_idletasks();
  const int pad = interp.scaled(10);
  const int width = table.winfo_int("reqwidth");
  const int height = table.winfo_int("reqheight");
  // The area's size counts its own border too.
  const int edge = std::stoi(frame_borde3.cget("-borderwidth")) + std::stoi(frame_borde3.cget("-highlightthickness"));
  // A format-4 list is 15 pixels wider than its visible area.
  const int extra = input.format == 4 ? interp.scaled(15) : 0;
  frame_borde3.configure(
      {"-width", width + 2 * (pad + edge) + extra, "-height", height + 2 * (pad + edge)});
  table.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", pad, "-pady", pad});
  container3.configure({"-width", width});
}

}  // namespace velutra
