// The PARAMETERS and MODELS frames. Their fields are not built yet.
#include "app/gui.hpp"

namespace velutra {

using tk::Obj;

void GUI::build_parameters_frame(const tk::Widget& parent) {
  const std::string path = parent.path() + ".parameters";
  tk::Widget::create(interp, "ttk::label", path + "_title", {"-text", "PARAMETERS", "-style", "Bold.TLabel"});
  const tk::Widget frame = tk::Widget::create(
      interp, "ttk::labelframe", path,
      {"-labelwidget", path + "_title", "-labelanchor", "nw", "-borderwidth", 1, "-relief", "flat"});
  frame.grid({"-row", 1, "-column", 0, "-sticky", "nw", "-padx", 5, "-pady", Obj::list({25, 1})});
}

void GUI::build_models_frame(const tk::Widget& parent) {
  const std::string path = parent.path() + ".models";
  tk::Widget::create(interp, "ttk::label", path + "_title", {"-text", "MODELS", "-style", "Bold.TLabel"});
  const tk::Widget frame = tk::Widget::create(
      interp, "ttk::labelframe", path,
      {"-labelwidget", path + "_title", "-labelanchor", "nw", "-borderwidth", 0, "-relief", "flat"});
  frame.grid({"-row", 0, "-column", 1, "-sticky", "ne", "-padx", 10, "-pady", 0});
}

}  // namespace velutra
