// Where the keyboard goes after an action that can take it away: a load
// (the old table destroyed, the results hidden), a run and its boxes. A box
// gives the focus back to the widget that had it when it opened, which may be
// gone or hidden by then; Tk's focus then stays on a widget no key reaches
// usefully, and Tab and the shortcuts seem dead until a click.
#include <string>

#include "app/gui.hpp"

namespace velutra {

namespace {

// A widget of the main window, in view, that Tab would stop at. The main
// window itself does not count: it takes the shortcuts, but shows no focus.
bool takes_keys(tk::Interp& interp, const std::string& path) {
  if (path.empty() || path == "." || interp.call({"winfo", "exists", path}) != "1") return false;
  if (interp.call({"winfo", "toplevel", path}) != ".") return false;
  return interp.call({"::tk::FocusOK", path}) == "1";
}

}  // namespace

void GUI::keep_keyboard_focus() {
  interp.update_idletasks();  // what was just hidden or shown counts
  if (!takes_keys(interp, interp.call({"focus", "-lastfor", "."}))) interp.call({"focus", alfa.path()});
}

void GUI::focus_out_of(const tk::Widget& going) {
  // A focus destroyed with its widget falls back to the main window itself,
  // where no widget shows it and Tab starts from nowhere.
  const std::string now = interp.call({"focus", "-lastfor", "."});
  if (now == going.path() || now.rfind(going.path() + ".", 0) == 0) interp.call({"focus", alfa.path()});
}

}  // namespace velutra
