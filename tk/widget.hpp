// A widget is its path name and the interpreter it lives in; everything it
// shows is held by Tk, not copied here.
#pragma once

#include <string>
#include <vector>

#include "tk/interp.hpp"

namespace tk {

class Widget {
 public:
  Widget() = default;
  Widget(Interp& interp, std::string path) : interp_(&interp), path_(std::move(path)) {}

  // Creates a widget of `type` (e.g. "ttk::frame") at `path` with options.
  static Widget create(Interp& interp, const std::string& type, const std::string& path,
                       std::initializer_list<Obj> options = {});

  const std::string& path() const { return path_; }
  Interp& interp() const { return *interp_; }
  explicit operator bool() const { return interp_ != nullptr; }

  // `$w subcommand args...`
  std::string call(std::initializer_list<Obj> words) const;
  std::string call(const std::vector<Obj>& words) const;

  void configure(std::initializer_list<Obj> options) const;
  std::string cget(const std::string& option) const;

  // Placement in the parent's grid, and taking out/putting back with the same
  // cell and options (`grid remove`, then plain `grid`).
  void grid(std::initializer_list<Obj> options) const;
  void grid_remove() const;
  void grid_show() const;
  bool is_gridded() const;  // currently managed by grid
  std::vector<std::string> grid_info() const;

  // Themed widget state flags ("disabled", "readonly", "!disabled"...).
  void state(const std::string& flags) const;
  bool instate(const std::string& flags) const;

  bool exists() const;
  void destroy() const;
  std::string winfo(const std::string& what) const;  // `winfo what $w`
  int winfo_int(const std::string& what) const;

 private:
  Interp* interp_ = nullptr;
  std::string path_;
};

}  // namespace tk
