#include "app/gui.hpp"

#include <algorithm>
#include <tk.h>

#include <cmath>

#include "base/executable_folder.hpp"
#include "app/results_layout.hpp"
#include "base/summary_pane.hpp"

namespace velutra {

using tk::Obj;
using tk::Widget;

GUI::GUI(std::unique_ptr<Desktop> desktop_) : desktop(std::move(desktop_)) {
  engine_folder = executable_folder();
  // Every pixel size below is one of a 96-dpi screen, grown with the screen.
  scale_ = interp.screen_scale();

  // The root window: title and initial size, kept whatever the content asks.
  interp.call({"wm", "title", ".", std::string("VELUTRA_") + contract::version});
  interp.call({"wm", "geometry", ".", start_geometry()});

  // Texts, tables and input state start with their member initialisers.
  configure_styles();

  // Root grid: two equal columns; rows 1 and 2 share the extra height.
  interp.call({"grid", "columnconfigure", ".", 0, "-weight", 1});
  interp.call({"grid", "columnconfigure", ".", 1, "-weight", 1});
  interp.call({"grid", "rowconfigure", ".", 0, "-weight", 0});
  interp.call({"grid", "rowconfigure", ".", 1, "-weight", 1});
  interp.call({"grid", "rowconfigure", ".", 2, "-weight", 1});

  // The areas, in this order: creation order is also the focus order.
  build_input_box();
  build_models_box();
  build_input_table_area();
  build_results_area();
  build_bottom_strip();

  bind_shortcuts();
  ping_ = std::make_unique<tk::PingAnswer>(interp);
  update_min_size();
}

GUI::~GUI() = default;

void GUI::configure_styles() {
  // No focus ring on buttons: a zero focus thickness, in the button's own
  // colour. (An empty focus colour makes this Tk's clam theme loop forever
  // in its first layout.)
  interp.call({"ttk::style", "theme", "use", "clam"});
  interp.call({"ttk::style", "configure", "TButton", "-background", "gray97", "-foreground", "black",
               "-focuscolor", "gray97", "-focusthickness", 0, "-relief", "solid", "-borderwidth", px(1),
               "-padding", px(5)});
  interp.call({"ttk::style", "map", "TButton", "-background",
               Obj::list_of({"disabled", "lightgray", "active", "gray97", "!disabled", "gray97"})});
  interp.call({"ttk::style", "configure", "Bold.TLabel", "-font",
               Obj::list({"TkDefaultFont", 9, "bold"})});
  interp.call({"ttk::style", "configure", "Red.TLabel", "-foreground", "red"});
  interp.call({"ttk::style", "configure", "Crema.TFrame", "-background", kCream,
               "-fieldbackground", kCream, "-borderwidth", 0, "-relief", "flat"});
  interp.call({"ttk::style", "configure", "green.Horizontal.TProgressbar", "-foreground", "green",
               "-background", "green"});

  // The theme's own pixel sizes of the widgets the window uses, grown with
  // the screen. At 96 dpi the theme keeps its own.
  if (scale_ != 1) {
    interp.call({"ttk::style", "configure", "TEntry", "-padding", px(1), "-insertwidth", px(1)});
    interp.call({"ttk::style", "configure", "TCheckbutton", "-padding", px(2), "-indicatorsize", px(10),
                 "-indicatormargin", Obj::list({px(1), px(1), px(4), px(1)})});
    // The bar is 18 pixels thick at 96 dpi: its trough's 2-pixel border on
    // each side and a bar of the theme's arrow size, 14.
    interp.call({"ttk::style", "configure", "green.Horizontal.TProgressbar", "-arrowsize", px(18) - 4});
  }
}

namespace {

// A classic frame with a one-pixel green outline (`thickness` pixels on this screen).
Widget outlined_frame(tk::Interp& interp, const std::string& path, const std::string& background,
                      int thickness) {
  std::vector<Obj> words{"frame", path, "-highlightthickness", thickness, "-highlightcolor", "green",
                         "-highlightbackground", "green"};
  if (!background.empty()) {
    words.push_back("-background");
    words.push_back(background);
  }
  interp.call(words);
  return Widget(interp, path);
}

void weigh_first_cell(tk::Interp& interp, const Widget& w) {
  interp.call({"grid", "rowconfigure", w.path(), 0, "-weight", 1});
  interp.call({"grid", "columnconfigure", w.path(), 0, "-weight", 1});
}

}  // namespace

void GUI::build_input_box() {
  const Widget outer = outlined_frame(interp, ".input_box", "#D3D3D3", px(1));
  outer.grid({"-row", 0, "-column", 0, "-sticky", "nw", "-padx", Obj::list({px(25), px(25)}), "-pady",
              Obj::list({px(25), px(1)})});
  weigh_first_cell(interp, outer);
  const Widget inner = Widget::create(interp, "ttk::frame", ".input_box.inner");
  inner.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  weigh_first_cell(interp, inner);

  const tk::Command& open_command = handler([this](const tk::Args&) {
    open();
    return std::string();
  });
  // Underlined I: Alt-I presses it, as does Control-O.
  input_button = Widget::create(interp, "ttk::button", ".input_box.inner.input", {"-text", "INPUT",
                                "-underline", 0, "-takefocus", 0, "-command", open_command});
  input_button.grid({"-row", 0, "-column", 0, "-sticky", "nw", "-padx", px(5), "-pady",
                     Obj::list({px(5), px(1)})});

  build_parameters_frame(inner);
}

void GUI::build_models_box() {
  const Widget outer = outlined_frame(interp, ".models_box", "lightgray", px(1));
  outer.grid({"-row", 0, "-column", 1, "-sticky", "ne", "-padx", Obj::list({px(25), px(25)}), "-pady",
              Obj::list({px(25), px(1)})});
  const Widget inner = Widget::create(interp, "ttk::frame", ".models_box.inner");
  inner.grid({"-row", 0, "-column", 0, "-sticky", "ne"});
  weigh_first_cell(interp, inner);
  build_models_frame(inner);
}

void GUI::build_input_table_area() {
  frame_borde3 = Widget::create(interp, "frame", ".frame_borde3",
                                {"-background", kCream, "-borderwidth", px(1), "-relief", "flat",
                                 "-width", px(300), "-height", px(200)});
  frame_borde3.grid({"-row", 1, "-column", 0, "-sticky", "nw", "-padx", Obj::list({px(25), px(1)}),
                     "-pady", Obj::list({px(25), px(10)})});
  // The area keeps the size set on it, not the size of the table inside.
  interp.call({"grid", "propagate", frame_borde3.path(), 0});
  weigh_first_cell(interp, frame_borde3);

  container3 = Widget::create(interp, "ttk::frame", ".frame_borde3.container3",
                              {"-style", "Crema.TFrame", "-relief", "flat", "-borderwidth", 0});
  container3.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  weigh_first_cell(interp, container3);
}

void GUI::build_results_area() {
  frame_borde4 = outlined_frame(interp, ".frame_borde4", "", px(1));
  frame_borde4.grid({"-row", 1, "-column", 1, "-sticky", "ne", "-padx", Obj::list({px(25), px(25)}),
                     "-pady", Obj::list({px(25), px(1)})});
  weigh_first_cell(interp, frame_borde4);

  const Widget inner = Widget::create(interp, "ttk::frame", ".frame_borde4.inner",
                                      {"-width", px(450), "-height", px(350)});
  inner.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  interp.call({"grid", "propagate", inner.path(), 0});
  weigh_first_cell(interp, inner);

  const std::string pane = ".frame_borde4.inner.resultado";
  const std::string xs = ".frame_borde4.inner.x_scroll";
  const std::string ys = ".frame_borde4.inner.y_scroll";
  // Tab stops for the summary's tables, which put one tab between cells:
  // a label column, then columns of numbers at even steps. They grow with the
  // screen as the pane and its font do.
  const Obj tabs = Obj::list({px(summary_pane::label_column), px(summary_pane::label_column + summary_pane::value_column)});
  // Shown as the engine wrote it: the pane is disabled for editing (Tk then
  // ignores every insertion and deletion but the window's own, see
  // pane_insert) while it still takes the focus for reading, selecting and
  // copying.
  resultado_widget = Widget::create(interp, "text", pane,
                                    {"-wrap", "none", "-height", 43, "-width", widthText, "-tabs", tabs,
                                     "-state", "disabled", "-takefocus", 1,
                                     "-xscrollcommand", Obj::list({xs, "set"}),
                                     "-yscrollcommand", Obj::list({ys, "set"})});
  resultado_widget.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  scale_pixel_options(resultado_widget, {"-borderwidth", "-highlightthickness", "-padx", "-pady",
                                         "-insertwidth"});
  x_scroll = Widget::create(interp, "scrollbar", xs,
                            {"-orient", "horizontal", "-command", Obj::list({pane, "xview"})});
  x_scroll.grid({"-row", 1, "-column", 0, "-sticky", "ew"});
  y_scroll = Widget::create(interp, "scrollbar", ys,
                            {"-orient", "vertical", "-command", Obj::list({pane, "yview"})});
  y_scroll.grid({"-row", 0, "-column", 1, "-sticky", "ns"});
  for (const Widget& bar : {x_scroll, y_scroll}) {
    scale_pixel_options(bar, {"-width", "-borderwidth", "-highlightthickness", "-elementborderwidth"});
  }

  frame_borde4.grid_remove();

  bind_pane_keys();
  build_pane_menu();

  // The area grows with the window (and shrinks back with it).
  const tk::Command& on_resize = handler([this](const tk::Args& args) {
    if (!args.empty() && args[0] == ".") fit_results_area();
    return std::string();
  });
  interp.bind(".", "<Configure>", {on_resize, "%W"});
}

void GUI::build_bottom_strip() {
  container5 = Widget::create(interp, "ttk::frame", ".container5", {"-style", "Crema.TFrame"});
  container5.grid({"-row", 2, "-column", 0, "-columnspan", 2, "-sticky", "nsew", "-padx",
                   Obj::list({px(25), px(25)}), "-pady", Obj::list({px(10), px(10)})});
  interp.call({"grid", "columnconfigure", container5.path(), 0, "-weight", 1});
  interp.call({"grid", "columnconfigure", container5.path(), 1, "-weight", 0});
  interp.call({"grid", "rowconfigure", container5.path(), 0, "-weight", 1});

  const tk::Command& run_command = handler([this](const tk::Args&) {
    Velutra();
    return std::string();
  });
  // Underlined R: Alt-R presses it, as do Control-R and F5.
  run_button = Widget::create(interp, "ttk::button", ".container5.run",
                              {"-text", "RUN", "-underline", 0, "-takefocus", 0, "-command", run_command});
  run_button.state("disabled");
  run_button.grid({"-row", 2, "-column", 1, "-sticky", "se", "-padx", px(5), "-pady", px(5)});

  pb = Widget::create(interp, "ttk::progressbar", ".container5.pb",
                      {"-orient", "horizontal", "-length", px(200), "-mode", "determinate",
                       "-maximum", 100, "-style", "green.Horizontal.TProgressbar"});
  pb.grid({"-row", 2, "-column", 0, "-sticky", "sw", "-padx", px(5), "-pady", px(5)});
  pb.grid_remove();

  // In the bar's cell, just right of the bar, so the bar keeps its place.
  time_left = Widget::create(interp, "ttk::label", ".container5.time_left",
                             {"-text", "", "-background", kCream});
  time_left.grid({"-row", 2, "-column", 0, "-sticky", "sw", "-padx", Obj::list({px(5 + 200 + 5 + 10), px(5)}),
                  "-pady", px(5)});
  time_left.grid_remove();
}

const tk::Command& GUI::handler(tk::Callback callback, std::string on_exception) {
  handlers_.push_back(interp.command(std::move(callback), std::move(on_exception)));
  return handlers_.back();
}

void GUI::clear_text() {
  resultado_widget.configure({"-state", "normal"});
  resultado_widget.call({"delete", "1.0", "end"});
  resultado_widget.configure({"-state", "disabled"});
  // The runs of the file before are no longer on view.
  shown_run_.reset();
  if (pane_menu) update_pane_menu();
}

void GUI::pane_insert(const std::string& index, const std::string& text, const std::vector<std::string>& tags) {
  resultado_widget.configure({"-state", "normal"});
  resultado_widget.call({"insert", index, text, Obj::list_of(tags)});
  resultado_widget.configure({"-state", "disabled"});
}

void GUI::show_pane_top() {
  resultado_widget.call({"mark", "set", "insert", "1.0"});
  resultado_widget.call({"yview", "moveto", 0});
  resultado_widget.call({"xview", "moveto", 0});
}

void GUI::set_run_enabled(bool enabled) { run_button.state(enabled ? "!disabled" : "disabled"); }

void GUI::hide_progress_bar() {
  pb.grid_remove();
  time_left.grid_remove();
}

void GUI::show_busy(bool busy) {
  busy_ = busy;
  const std::string flag = busy ? "disabled" : "!disabled";
  for (const Widget* w : {&input_button, &alfa, &alfaM, &iter_, &IC_, &NormCheck}) w->state(flag);
  if (busy) run_button.state("disabled");
  // The model list is the MODELS frame's listbox.
  const std::string list = ".models_box.inner.models.list";
  if (interp.call({"winfo", "exists", list}) == "1") {
    interp.call({list, "configure", "-state", busy ? "disabled" : "normal"});
  }
  update_pane_menu();
}

int GUI::px(int pixels_at_96_dpi) const {
  return static_cast<int>(std::lround(pixels_at_96_dpi * scale_));
}

void GUI::scale_pixel_options(const Widget& w, std::initializer_list<const char*> names) {
  if (scale_ == 1) return;
  for (const char* name : names) {
    const std::string value = w.cget(name);
    int pixels = 0;
    if (Tcl_GetInt(nullptr, value.c_str(), &pixels) == TCL_OK) w.configure({name, px(pixels)});
  }
}

std::pair<int, int> GUI::request_at_base_area() {
  AreaRequest r;
  r.root_width = std::stoi(interp.call({"winfo", "reqwidth", "."}));
  r.root_height = std::stoi(interp.call({"winfo", "reqheight", "."}));
  r.area_shown = frame_borde4.is_gridded();
  const int outline = 2 * px(1);
  r.area_width = px(450) + area_extra_width_ + outline + 2 * px(25);
  r.area_height = px(350) + area_extra_height_ + outline + px(25) + px(1);
  r.base_width = px(450) + outline + 2 * px(25);
  r.base_height = px(350) + outline + px(25) + px(1);
  // What else the column and the row of the area ask for.
  r.column_other = std::stoi(interp.call({"winfo", "reqwidth", ".models_box"})) + 2 * px(25);
  r.row_other = std::stoi(interp.call({"winfo", "reqheight", frame_borde3.path()})) + px(25) + px(10);
  return {request_width_at_base(r), request_height_at_base(r)};
}

void GUI::fit_results_area() {
  const int width = std::stoi(interp.call({"winfo", "width", "."}));
  const int height = std::stoi(interp.call({"winfo", "height", "."}));
  if (width <= 1 || height <= 1) return;  // not yet mapped
  const auto [need_width, need_height] = request_at_base_area();
  const int extra_width = area_growth(width, px(1024), need_width);
  const int extra_height = area_growth(height, px(700), need_height);
  if (extra_width == area_extra_width_ && extra_height == area_extra_height_) return;
  area_extra_width_ = extra_width;
  area_extra_height_ = extra_height;
  interp.call({".frame_borde4.inner", "configure", "-width", px(450) + extra_width, "-height",
               px(350) + extra_height});
}

std::string GUI::start_geometry() {
  // 1024 x 700 wherever that fits with a window manager's frame and a
  // desktop panel; on a smaller screen, what it leaves.
  const int screen_w = std::stoi(interp.call({"winfo", "screenwidth", "."}));
  const int screen_h = std::stoi(interp.call({"winfo", "screenheight", "."}));
  const int width = screen_w >= px(1024) ? px(1024) : std::max(1, screen_w - px(10));
  const int height = screen_h >= px(768) ? px(700) : std::max(1, std::min(px(700), screen_h - px(80)));
  return std::to_string(width) + "x" + std::to_string(height);
}

int GUI::padded_width(const std::string& slave) {
  const std::vector<std::string> info = tk::split_list(interp, interp.call({"grid", "info", slave}));
  int pad = 0;
  for (std::size_t i = 0; i + 1 < info.size(); i += 2) {
    if (info[i] != "-padx") continue;
    const std::vector<std::string> sides = tk::split_list(interp, info[i + 1]);
    for (const std::string& side : sides) pad += std::stoi(side);
    if (sides.size() == 1) pad *= 2;
  }
  return std::stoi(interp.call({"winfo", "reqwidth", slave})) + pad;
}

int GUI::column_request(int column) {
  // The areas of that column alone: the bottom strip spans both.
  int widest = 0;
  for (const std::string& slave : tk::split_list(interp, interp.call({"grid", "slaves", ".", "-column", column}))) {
    if (slave != container5.path()) widest = std::max(widest, padded_width(slave));
  }
  return widest;
}

void GUI::update_min_size() {
  // The root grid's request is what its content needs; the window's own size
  // is the one set on it, so the request is the floor to keep. The results
  // area counts at its base size: the room it took beyond that is the
  // window's to give back.
  interp.update_idletasks();
  auto [width, height] = request_at_base_area();
  fit_results_area();
  // On a screen smaller than that floor the window must still fit, with room
  // for the window manager's title bar and a desktop panel. It is then
  // shorter than its content: the bottom strip keeps its own height (a row's
  // minimum size), so the row of the tables and the results gives up the
  // room, and RUN stays in sight while the results pane scrolls.
  width = std::min(width, std::stoi(interp.call({"winfo", "screenwidth", "."})) - px(10));
  height = std::min(height, std::stoi(interp.call({"winfo", "screenheight", "."})) - px(80));
  const int strip = std::stoi(interp.call({"winfo", "reqheight", container5.path()})) + 2 * px(10);
  interp.call({"grid", "rowconfigure", ".", 2, "-minsize", strip});
  // Likewise across: the left column keeps what the input box and the whole
  // table area need, so a window narrower than its content takes the width
  // from the right column, where the results pane gives it up and scrolls
  // (the models box needs far less), and never cuts the table off. On a
  // screen too narrow even for that, the models box keeps its own width.
  const int screen_w = std::stoi(interp.call({"winfo", "screenwidth", "."})) - px(10);
  const int left = std::min(column_request(0), std::max(0, screen_w - padded_width(".models_box")));
  interp.call({"grid", "columnconfigure", ".", 0, "-minsize", left});
  interp.call({"wm", "minsize", ".", std::max(1, width), std::max(1, height)});
}

void GUI::bind_shortcuts() {
  // Invoking a button does nothing while it is disabled, so RUN's keys work
  // exactly while RUN can be pressed. Both letter cases: Caps Lock must not
  // turn a shortcut off. The results pane is a text widget, whose own
  // Control-O would insert a line: there the shortcut comes first and alone.
  const std::vector<Obj> press_input{input_button.path(), "invoke"};
  const std::vector<Obj> press_run{run_button.path(), "invoke"};
  for (const std::string& tag : {std::string("."), resultado_widget.path()}) {
    for (const char* key : {"<Control-Key-o>", "<Control-Key-O>", "<Alt-Key-i>", "<Alt-Key-I>"}) {
      interp.bind(tag, key, press_input, true);
    }
    for (const char* key : {"<Control-Key-r>", "<Control-Key-R>", "<Key-F5>", "<Alt-Key-r>", "<Alt-Key-R>"}) {
      interp.bind(tag, key, press_run, true);
    }
  }
}

void GUI::run() { Tk_MainLoop(); }

}  // namespace velutra
