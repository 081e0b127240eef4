// The main window: Tk's root window, the owner of every widget, the option
// table, the model flags and the input state, and the home of every handler.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <deque>
#include <iostream>
#include <istream>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <variant>

#include "app/desktop.hpp"
#include "app/engine_runner.hpp"
#include "app/field_check.hpp"
#include "app/input_state.hpp"
#include "app/results_layout.hpp"
#include "app/shown_run.hpp"
#include "base/contract.hpp"
#include "base/number_tests.hpp"
#include "base/option_table.hpp"
#include "input/continuous_reader.hpp"
#include "input/discrete_reader.hpp"
#include "input/input_path.hpp"
#include "tables/table_view.hpp"
#include "tk/events.hpp"
#include "tk/interp.hpp"
#include "tk/widget.hpp"

namespace velutra {

inline constexpr const char* kCream = "#fffdd0";
// The main window's class, which the desktop entry's StartupWMClass names.
inline constexpr const char* kWindowClass = "VelutraDesk";

// A load the user ended: Escape, or closing the window.
struct LoadStopped {
  bool closing = false;
};

// The result of handing an opened input file to its reader: the filled
// table view, not yet placed, or why there is none. The INPUT command decides
// what follows a refusal.
struct LoadOutcome {
  std::unique_ptr<TableView> table;
  // What a reader found wrong in the file, or a failure of the window's own
  // (the file could not be read or shown) with its message, or the user's
  // end of the load.
  std::variant<std::monostate, DiscreteFailure, ContinuousFailure, std::string, LoadStopped> refusal;

  static LoadOutcome success(std::unique_ptr<TableView> t) { return {std::move(t), {}}; }
  template <class Refusal>
  static LoadOutcome refused(Refusal r) { return {nullptr, std::move(r)}; }
};

namespace testing {
class GuiProbe;
}

class GUI {
 public:
  static bool is_float(std::string_view text) { return velutra::is_float(text); }
  static bool is_int(std::string_view text) { return velutra::is_int(text); }

  // Builds the whole window. Tests pass a fake desktop.
  explicit GUI(std::unique_ptr<Desktop> desktop = make_tk_desktop());
  ~GUI();
  GUI(const GUI&) = delete;
  GUI& operator=(const GUI&) = delete;

  // The discrete reader: reads an opened file, within the readers' own
  // bound, and records its format, type counts and premating numbers in `input` as
  // far as it read them.
  DiscreteRead readData(std::istream& file);

  void clear_text();
  void open();     // the INPUT command
  void Velutra();  // the RUN command
  // Adds the summary of the run just ended at the top of the results pane.
  // `standard_error` is the end of what the engine wrote there, after
  // `standard_error_dropped` bytes left out.
  void show_results(const std::string& engine, std::string_view standard_error,
                    std::uint64_t standard_error_dropped = 0);

  // Runs the event loop until the window is closed.
  void run();

  // Tk's root window, which is this window: the program gives it its
  // background before the loop runs.
  tk::Interp interp{kWindowClass};

 private:
  // The window's tests and benchmarks look at its widgets and state, and set
  // the little they stand in for, through this (tests/helpers/gui_probe.hpp);
  // the program itself never does.
  friend class testing::GuiProbe;

  // ---- window state ----
  std::unique_ptr<Desktop> desktop;

  OptionTable dic = contract::initial_options();
  OptionTable modeltypes = contract::initial_model_flags();
  InputState input;
  std::unique_ptr<TableView> table1;

  // Folder of the engine and of its results folder: the folder of the running
  // executable. Tests point it elsewhere.
  std::string engine_folder;
  // Where the settings echo and the summary lines go. Tests capture it.
  std::ostream* console = &std::cout;

  // ---- widgets ----
  tk::Widget input_button;
  tk::Widget frame_borde3, container3;
  tk::Widget frame_borde4, resultado_widget, x_scroll, y_scroll;
  static constexpr int widthText = 75;
  tk::Widget container5, run_button, pb;
  // Beside the bar: the time a run has left, or that a run was cancelled.
  tk::Widget time_left;
  // The results pane's menu (right click, Shift-F10, the Menu key).
  tk::Widget pane_menu;

  // The parameter panel: the four captions and fields, and the Normalize switch.
  tk::Widget alfa_lbl, alfaM_lbl, iter_lbl, IC_lbl;
  tk::Widget alfa, alfaM, iter_, IC_;
  tk::Widget NormCheck;

  std::deque<tk::Command> handlers_;  // a deque: handing one out keeps the others in place
  double scale_ = 1;                   // the screen's scale against 96 dpi
  bool running_ = false;               // the RUN command is under way
  bool busy_ = false;                  // INPUT, RUN, the fields and the list greyed (a run or a load)
  bool run_failed_ = false;
  std::unique_ptr<tk::PingAnswer> ping_;
  // The files of the newest run shown in the results pane, if any.
  std::optional<ShownRun> shown_run_;
  // How much larger than its base size the results area is now.
  int area_extra_width_ = 0, area_extra_height_ = 0;

  void bind_shortcuts();
  // Scales the pixel options `names` of a classic widget from their defaults.
  void scale_pixel_options(const tk::Widget& w, std::initializer_list<const char*> names);

  void configure_styles();
  void build_input_box();
  void build_models_box();
  void build_input_table_area();
  void build_results_area();
  void build_bottom_strip();

  // The parameter panel, built inside the input box and the models box.
  void build_parameters_frame(const tk::Widget& parent);
  void build_models_frame(const tk::Widget& parent);
  // Creates the caption and the field of `field` in `frame` (in this order,
  // which is the focus order) with the field's check, its change
  // notification and its Return key, on the Tcl variable `variable`. The
  // caller places them.
  void build_field(Field field, const std::string& frame, const std::string& name, const char* variable,
                   tk::Widget& caption, tk::Widget& entry);
  void grid_caption(const tk::Widget& caption, int row) const;
  void bind_model_list_keys(const tk::Widget& list);
  // Whether Alpha, Model's Alpha and Iterations (all but `except`) each hold
  // a whole value, not only the beginning of one.
  bool number_fields_hold_values(std::optional<Field> except = std::nullopt);

  // The results pane: read-only keys (those that move the view, those that
  // select, and Tab out of it), its menu and what the menu does.
  void bind_pane_keys();
  void bind_pane_view_keys();
  void bind_pane_selecting_keys();
  void bind_pane_tab_keys();
  void build_pane_menu();
  void post_pane_menu(int x, int y);
  void update_pane_menu();
  void open_run_file(contract::RunFile kind);
  void open_results_folder();
  void save_results_as();
  // Hands `path` to the desktop's own application; a box says why not.
  void open_with_desktop(const std::string& path, const std::string& what);

  // The phases of a run: the window made ready and the settings echoed; the
  // end the user chose; a failure, in its box and on the console; the
  // summary of a success taken hold of and shown.
  void prepare_run();
  void show_run_cancelled();
  void fail_run(const EngineRun& run, const std::string& engine_file, const std::string& file_name);
  void finish_run(const EngineRun& run, const std::string& engine_file, long long run_started);
  // The box of a run that failed, and its console line.
  void report_failed_run(const EngineRun& run, const std::string& engine_file, const std::string& file_name);

  // The summary of the run just ended, taken hold of (see results_view.cpp);
  // with `run_started` (the file system's clock, in ns), one an engine did
  // not report must have been changed since.
  TakenSummary take_summary(const EngineReport& report, std::optional<long long> run_started);
  // Adds the taken summary's block at the top of the pane. True when the
  // user closed the window meanwhile (the program is ending).
  bool show_taken(TakenSummary& taken, const std::string& engine, std::string_view standard_error,
                  std::uint64_t standard_error_dropped);
  bool read_into_pane(TakenSummary& taken, const std::function<void(const PaneInsert&)>& place);

  // Gives the results area the room the window has beyond its default size
  // and beyond what its content needs.
  void fit_results_area();
  // The root grid's request with the results area at its base size.
  std::pair<int, int> request_at_base_area();

  // Opens the chosen file and hands it to the reader for its kind.
  LoadOutcome load_chosen(InputKind kind);
  // The readers behind the INPUT command's dispatch by extension.
  LoadOutcome load_discrete(std::istream& file);
  // A continuous file of `size` bytes, read in steps between which the
  // window repaints and answers.
  LoadOutcome load_continuous(std::istream& file, std::uint64_t size);

  // The previous table and the shown results go, before a chosen file is read.
  void clear_last_choice();
  // A file that gave no table: its box when it has one, then the load reset.
  void refuse_load(const LoadOutcome& outcome);
  void load_reset();
  void place_table();

  // Registers a handler of the window's; it lives as long as the window.
  const tk::Command& handler(tk::Callback callback, std::string on_exception = "");

  // Shared widget actions of the handlers.
  void set_run_enabled(bool enabled);
  void hide_progress_bar();
  // Greys INPUT, RUN, the fields, the model list and the switch while a run
  // lasts (`busy`), and gives them back.
  void show_busy(bool busy);

  // Writes into the results pane, which the user can read and select in but
  // never change: `text` at `index` with `tags`.
  void pane_insert(const std::string& index, const std::string& text, const std::vector<std::string>& tags);
  // Shows the top left of the pane: the newest block's first line.
  void show_pane_top();

  // After a load, a run or a box: leaves the keyboard focus where it is when
  // that is a widget of the window in view that takes keys, else puts it on
  // the first field.
  void keep_keyboard_focus();
  // Before `going` is destroyed: a focus inside it goes to the first field.
  void focus_out_of(const tk::Widget& going);

  // A size in pixels of a 96-dpi screen, in pixels of this one.
  int px(int pixels_at_96_dpi) const;
  // Lets the window shrink no smaller than its content needs, so no area and
  // not RUN is ever cut off. Called after every change of what is shown.
  void update_min_size();
  // The window's size at start: 1024 x 700, or what a smaller screen leaves.
  std::string start_geometry();
  // The width a slave of the root grid asks for, with its spacing; the
  // widest of the areas of a column.
  int padded_width(const std::string& slave);
  int column_request(int column);
};

}  // namespace velutra
