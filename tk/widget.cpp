/*
 * Turns each widget operation into one Tcl command vector and runs it through the interpreter.
 * Subcommands put the widget's path first, while `grid`, `winfo` and `destroy` take it as an
 * argument. Nothing is cached, so each query asks Tk again, and a Tcl error leaves as TclError.
 * Except for exists() and is_gridded(), the members need a non-null interpreter.
 */
#include "tk/widget.hpp"

namespace tk {

Widget Widget::create(Interp& interp, const std::string& type, const std::string& path,
                      std::initializer_list<Obj> options) {
  // Options follow as alternating names and values, e.g. ttk::frame .f -padding 4.
  std::vector<Obj> words{type, path};
  words.insert(words.end(), options.begin(), options.end());
  interp.call(words);
  return Widget(interp, path);
}

std::string Widget::call(const std::vector<Obj>& words) const {
  std::vector<Obj> full{path_};
  full.insert(full.end(), words.begin(), words.end());
  return interp_->call(full);
}

std::string Widget::call(std::initializer_list<Obj> words) const {
  return call(std::vector<Obj>(words));
}

void Widget::configure(std::initializer_list<Obj> options) const {
  std::vector<Obj> words{path_, "configure"};
  words.insert(words.end(), options.begin(), options.end());
  interp_->call(words);
}

std::string Widget::cget(const std::string& option) const {
  return interp_->call({path_, "cget", option});
}

void Widget::grid(std::initializer_list<Obj> options) const {
  std::vector<Obj> words{"grid", "configure", path_};
  words.insert(words.end(), options.begin(), options.end());
  interp_->call(words);
}

void Widget::grid_remove() const { interp_->call({"grid", "remove", path_}); }

void Widget::grid_show() const { interp_->call({"grid", path_}); }

// Checks exists() first, since `winfo manager` raises an error for a destroyed path.
bool Widget::is_gridded() const {
  return exists() && interp_->call({"winfo", "manager", path_}) == "grid";
}

std::vector<std::string> Widget::grid_info() const {
  return split_list(*interp_, interp_->call({"grid", "info", path_}));
}

void Widget::state(const std::string& flags) const {
  // The one-element list makes `flags` a single state per call, such as "!disabled"; "disabled
  // readonly" would arrive as one unknown name.
  interp_->call({path_, "state", Obj::list_of({flags})});
}

bool Widget::instate(const std::string& flags) const {
  return interp_->call({path_, "instate", Obj::list_of({flags})}) == "1";
}

bool Widget::exists() const {
  return interp_ && interp_->call({"winfo", "exists", path_}) == "1";
}

// The handle keeps its path and still tests true afterwards; only exists() tells that the widget
// is gone.
void Widget::destroy() const { interp_->call({"destroy", path_}); }

std::string Widget::winfo(const std::string& what) const {
  return interp_->call({"winfo", what, path_});
}

int Widget::winfo_int(const std::string& what) const {
  const Obj result = interp_->call_obj({"winfo", what, path_});
  int value = 0;
  if (Tcl_GetIntFromObj(interp_->raw(), result.get(), &value) != TCL_OK) {
    // Clears the message the failed conversion left in the interpreter; `result` holds its own
    // reference, so its text survives for the exception.
    Tcl_ResetResult(interp_->raw());
    throw TclError("winfo " + what + " " + path_ + " gave no whole number: " + result.str());
  }
  return value;
}

}  // namespace tk
