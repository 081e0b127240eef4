// What both table components offer to the window that places them, and what
// they share in building themselves.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tk/interp.hpp"
#include "tk/widget.hpp"

namespace velutra {

class TableView {
 public:
  virtual ~TableView() = default;
  // Destroys the component and its widgets; a second call does nothing.
  virtual void destroy_table() = 0;

  // The component's own themed frame, which the caller places.
  const tk::Widget& widget() const { return frame_; }
  int max_width() const { return max_width_; }
  int max_height() const { return max_height_; }

 protected:
  tk::Widget frame_;
  int max_width_ = 0;
  int max_height_ = 0;
};

// The path of the child `name` of the widget at `parent` ("." included).
std::string child_path(const std::string& parent, const std::string& name);

// The headers given, or when none are, "{word} 1" to "{word} {count}".
std::vector<std::string> numbered_headers(std::vector<std::string> given, int count, const std::string& word);

// Gives a style the settings and state maps it lacks. The style table is
// global and every table sets its styles again, mostly to the same values;
// a style change makes every themed widget of the window lay itself out
// again at the next idle moment (and tells each of them so), so a setting
// the style already holds is not made again.
void settle_style(tk::Interp& interp, const std::string& style,
                  const std::vector<std::pair<const char*, tk::Obj>>& settings,
                  const std::vector<std::pair<const char*, tk::Obj>>& maps = {});

}  // namespace velutra
