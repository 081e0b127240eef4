// What the window tests, their helper programs and the benchmarks reach of a
// window beyond the operations the program itself uses: its widgets under
// their own names, its state to read, and the few things a test sets in
// place of what the world around the window would give it (an engine
// folder, a console, a loaded file) or does as the window's own handlers do.
//
// The widgets come as the toolkit's handles: a test reads and presses them
// with Tk's own calls (cget, instate, invoke, winfo), as a user's events
// would reach them. A probe holds references into its window: make one
// where it is used, and none that outlives the window.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/gui.hpp"

namespace velutra::testing {

class GuiProbe {
 public:
  explicit GuiProbe(GUI& gui)
      : input_button(gui.input_button),
        frame_borde3(gui.frame_borde3),
        container3(gui.container3),
        frame_borde4(gui.frame_borde4),
        resultado_widget(gui.resultado_widget),
        x_scroll(gui.x_scroll),
        y_scroll(gui.y_scroll),
        container5(gui.container5),
        run_button(gui.run_button),
        pb(gui.pb),
        time_left(gui.time_left),
        pane_menu(gui.pane_menu),
        alfa_lbl(gui.alfa_lbl),
        alfaM_lbl(gui.alfaM_lbl),
        iter_lbl(gui.iter_lbl),
        IC_lbl(gui.IC_lbl),
        alfa(gui.alfa),
        alfaM(gui.alfaM),
        iter_(gui.iter_),
        IC_(gui.IC_),
        NormCheck(gui.NormCheck),
        dic(gui.dic),
        modeltypes(gui.modeltypes),
        input(gui.input),
        table1(gui.table1),
        gui_(gui) {}

  // ---- the widgets ----
  const tk::Widget& input_button;
  const tk::Widget& frame_borde3;
  const tk::Widget& container3;
  const tk::Widget& frame_borde4;
  const tk::Widget& resultado_widget;
  const tk::Widget& x_scroll;
  const tk::Widget& y_scroll;
  const tk::Widget& container5;
  const tk::Widget& run_button;
  const tk::Widget& pb;
  const tk::Widget& time_left;
  const tk::Widget& pane_menu;
  const tk::Widget& alfa_lbl;
  const tk::Widget& alfaM_lbl;
  const tk::Widget& iter_lbl;
  const tk::Widget& IC_lbl;
  const tk::Widget& alfa;
  const tk::Widget& alfaM;
  const tk::Widget& iter_;
  const tk::Widget& IC_;
  const tk::Widget& NormCheck;

  // ---- the state, to read ----
  const OptionTable& dic;
  const OptionTable& modeltypes;
  const InputState& input;
  const std::unique_ptr<TableView>& table1;
  bool running() const { return gui_.running_; }

  // ---- what a test stands in for ----
  // The folder the engine is run from, and its results folder found in.
  void set_engine_folder(const std::string& folder) { gui_.engine_folder = folder; }
  // Where the settings echo and the summary lines go.
  void set_console(std::ostream& console) { gui_.console = &console; }
  // The input as a load of `filename` in `folder` (ending in a separator)
  // leaves it, with no table shown and RUN as it was.
  void hold_loaded_file(const std::string& folder, const std::string& filename) {
    gui_.input.path = folder;
    gui_.input.filename = filename;
    gui_.input.isfile = true;
  }
  // Only the name a summary is read by, with no file loaded.
  void name_input_file(const std::string& filename) { gui_.input.filename = filename; }
  // An option's value, as the panel stores a text typed into its field.
  void set_option(const std::string& key, const std::string& value) { gui_.dic.set(key, value); }

  // ---- what the window's handlers do ----
  void set_run_enabled(bool enabled) { gui_.set_run_enabled(enabled); }
  void hide_progress_bar() { gui_.hide_progress_bar(); }
  void pane_insert(const std::string& index, const std::string& text, const std::vector<std::string>& tags) {
    gui_.pane_insert(index, text, tags);
  }

 private:
  GUI& gui_;
};

}  // namespace velutra::testing
