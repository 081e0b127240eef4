#include "tables/table_frame.hpp"

#include <stdexcept>


namespace velutra {

using tk::Obj;
using tk::Widget;

namespace {

// The cream of the window behind the table.
constexpr const char* kCream = "#fffdd0";

std::string child_path(const std::string& parent, const std::string& name) {
  return parent == "." ? "." + name : parent + "." + name;
}

int width_rule(int max_width, int ncols, int colwidth) {
  if (max_width != 0) return max_width;
  const long long tentative = (static_cast<long long>(ncols) + 1) * colwidth;
  return tentative < 400 ? static_cast<int>(tentative) : 400;
}

std::vector<std::string> settled_headers(std::vector<std::string> given, int count, const char* word) {
  if (!given.empty()) return given;
  std::vector<std::string> headers;
  headers.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int n = 1; n <= count; ++n) headers.push_back(std::string(word) + " " + std::to_string(n));
  return headers;
}

// Every path in one interpreter is new: a table built while an older one
// still exists never meets its widgets.
unsigned next_table_id = 0;

}  // namespace

TableFrame::TableFrame(tk::Interp& interp, const std::string& parent, int nrows_, int ncols_,
                       TableFrameOptions options)
    : nrows(nrows_),
      ncols(ncols_),
      header_font(options.header_font),
      row_header_color(options.row_header_color),
      col_header_color(options.col_header_color),
      cell_style(options.cell_style),
      interp_(interp) {
  if (nrows < 0 || ncols < 0) throw std::invalid_argument("a table has no negative size");

  // 1. The component's own frame, the width rule and the visible height.
  std::vector<Obj> frame_words{"ttk::frame", child_path(parent, "table" + std::to_string(++next_table_id))};
  frame_words.insert(frame_words.end(), options.frame_options.begin(), options.frame_options.end());
  interp_.call(frame_words);
  frame_ = Widget(interp_, frame_words[1].str());
  max_width_ = width_rule(options.max_width, ncols, options.colwidth);
  max_height_ = options.max_height;

  // A failure from here on leaves nothing behind: the widgets, the font and
  // the <Configure> handler (which refers to this object) all go.
  try {
    // 2. The bold font of this component.
    boldFont = interp_.call({"font", "create", "-family", "TkDefaultFont", "-weight", "bold", "-size", 12});

    // 3. Styles. The style table is global: these settings are made again by
    // every table, the same each time.
    interp_.call({"ttk::style", "configure", "Crema.TFrame", "-background", kCream, "-fieldbackground",
                  kCream, "-borderwidth", 0, "-relief", "flat"});
    frame_.configure({"-style", "Crema.TFrame"});
    interp_.call({"ttk::style", "configure", cell_style, "-font", Obj::list({"TkDefaultFont", 10}),
                  "-padding", 0, "-foreground", "black"});
    interp_.call({"ttk::style", "map", cell_style, "-fieldbackground",
                  Obj::list_of({"readonly", "white", "!disabled", kCream}), "-foreground",
                  Obj::list_of({"readonly", "black", "!disabled", "black"})});
    interp_.call({"ttk::style", "configure", "Bold.TEntry", "-font", boldFont});
    // A style change makes every themed widget of the window lay itself out
    // again at the next idle moment; let that happen now, before the grid's
    // widgets exist, rather than once for each of them.
    interp_.update_idletasks();

    // 4. Header texts.
    row_headers = settled_headers(std::move(options.row_headers), nrows, "Row");
    col_headers = settled_headers(std::move(options.col_headers), ncols, "Col");

    // 5. and 6.
    create_scrollable_area();
    build_table();
  } catch (...) {
    destroy_table();
    throw;
  }
}

TableFrame::~TableFrame() {
  // The <Configure> handler refers to this object: the widgets go with it.
  try {
    destroy_table();
  } catch (const std::exception&) {
    // The interpreter is going away; nothing is left to tidy.
  }
}

void TableFrame::create_scrollable_area() {
  const std::string& path = frame_.path();
  canvas = Widget(interp_, child_path(path, "canvas"));
  scroll_x = Widget(interp_, child_path(path, "scroll_x"));
  scroll_y = Widget(interp_, child_path(path, "scroll_y"));
  scrollable_frame = Widget(interp_, child_path(canvas.path(), "inner"));

  interp_.call({"canvas", canvas.path(), "-width", max_width_, "-height", max_height_, "-background",
                kCream, "-xscrollcommand", Obj::list({scroll_x.path(), "set"}), "-yscrollcommand",
                Obj::list({scroll_y.path(), "set"})});
  interp_.call({"ttk::frame", scrollable_frame.path(), "-style", "Crema.TFrame"});
  inner_window = canvas.call({"create", "window", 0, 0, "-window", scrollable_frame.path(), "-anchor", "nw"});
  interp_.call({"ttk::scrollbar", scroll_x.path(), "-orient", "horizontal", "-command",
                Obj::list({canvas.path(), "xview"})});
  interp_.call({"ttk::scrollbar", scroll_y.path(), "-orient", "vertical", "-command",
                Obj::list({canvas.path(), "yview"})});

  canvas.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  scroll_x.grid({"-row", 1, "-column", 0, "-sticky", "ew"});
  scroll_y.grid({"-row", 0, "-column", 1, "-sticky", "ns"});
  scroll_x.grid_remove();
  scroll_y.grid_remove();
  interp_.call({"grid", "rowconfigure", path, 0, "-weight", 1});
  interp_.call({"grid", "columnconfigure", path, 0, "-weight", 1});

  configure_command_ = interp_.command([this](const tk::Args&) {
    update_scroll_region();
    return std::string();
  });
  interp_.bind(scrollable_frame.path(), "<Configure>", {configure_command_});
}

void TableFrame::build_table() {
  const std::string& inner = scrollable_frame.path();
  const Obj sticky("nsew");
  const Obj one(1);
  // Without -column the grid manager puts the widgets of one call into
  // consecutive columns from column 0; "x" leaves a column empty.
  const auto place_words = [&](std::vector<Obj>& words, int row) {
    words.insert(words.end(), {"-row", row, "-sticky", sticky, "-padx", one, "-pady", one});
  };

  // Header labels of the columns, then row by row its label and its cells.
  // Widgets are created in this order, which is also the keyboard order; each
  // row is handed to the grid manager in one call.
  // One column header for each text given, as many as there are.
  std::vector<Obj> grid_words{"grid", "configure", "x"};
  for (std::size_t j = 0; j < col_headers.size(); ++j) {
    const std::string path = child_path(inner, "c" + std::to_string(j));
    interp_.call({"label", path, "-text", col_headers[j], "-font", header_font, "-background",
                  col_header_color, "-borderwidth", 1, "-relief", "solid"});
    grid_words.emplace_back(path);
  }
  if (!col_headers.empty()) {
    place_words(grid_words, 0);
    interp_.call(grid_words);
  }

  entries_.clear();
  entries_.reserve(static_cast<std::size_t>(nrows) * static_cast<std::size_t>(ncols));
  const Obj center("center");
  const Obj five(5);
  const Obj style(cell_style);
  for (int i = 0; i < nrows; ++i) {
    grid_words.assign({"grid", "configure"});
    const std::string label = child_path(inner, "r" + std::to_string(i));
    const std::string& text = static_cast<std::size_t>(i) < row_headers.size()
                                  ? row_headers[static_cast<std::size_t>(i)]
                                  : std::string();
    interp_.call({"label", label, "-text", text, "-font", header_font, "-background", row_header_color,
                  "-borderwidth", 1, "-relief", "solid"});
    grid_words.emplace_back(label);
    for (int j = 0; j < ncols; ++j) {
      const std::string path = child_path(inner, "e" + std::to_string(i) + "_" + std::to_string(j));
      if (i == 0 && j == 0) {
        interp_.call({"ttk::entry", path, "-justify", center, "-width", five, "-style", style, "-font", boldFont});
      } else {
        interp_.call({"ttk::entry", path, "-justify", center, "-width", five, "-style", style});
      }
      entries_.emplace_back(interp_, path);
      grid_words.emplace_back(path);
    }
    place_words(grid_words, i + 1);
    interp_.call(grid_words);
  }

  interp_.update_idletasks();
  update_scroll_region();
}

void TableFrame::update_scroll_region() {
  if (destroyed_) return;
  interp_.update_idletasks();
  if (destroyed_ || !scrollable_frame.exists()) return;
  const int w = scrollable_frame.winfo_int("reqwidth");
  const int h = scrollable_frame.winfo_int("reqheight");
  canvas.call({"itemconfigure", inner_window, "-width", w, "-height", h});
  if (w > max_width_ || h > max_height_) {
    canvas.configure({"-scrollregion", canvas.call({"bbox", "all"})});
    scroll_x.grid_show();
    scroll_y.grid_show();
  } else {
    canvas.configure({"-scrollregion", Obj::list({0, 0, w, h})});
    scroll_x.grid_remove();
    scroll_y.grid_remove();
  }
}

const Widget& TableFrame::cell(int row, int col) const {
  if (row < 0 || row >= nrows || col < 0 || col >= ncols) {
    throw std::out_of_range("no cell (" + std::to_string(row) + ", " + std::to_string(col) + ")");
  }
  return entries_.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(ncols) +
                     static_cast<std::size_t>(col));
}

std::string TableFrame::get_cell_value(int row, int col) const { return cell(row, col).call({"get"}); }

void TableFrame::set_cell_value(int row, int col, const std::string& value) {
  const Widget& e = cell(row, col);
  e.call({"delete", 0, "end"});
  e.call({"insert", 0, value});
}

void TableFrame::set_row(int row, const std::vector<std::string>& values) {
  if (values.size() != static_cast<std::size_t>(ncols)) {
    throw std::invalid_argument("El número de valores (" + std::to_string(values.size()) +
                                ") no coincide con el número de columnas (" + std::to_string(ncols) + ").");
  }
  for (int k = 0; k < ncols; ++k) set_cell_value(row, k, values[static_cast<std::size_t>(k)]);
}

void TableFrame::set_col(int col, const std::vector<std::string>& values) {
  if (values.size() != static_cast<std::size_t>(nrows)) {
    throw std::invalid_argument("El número de valores (" + std::to_string(values.size()) +
                                ") no coincide con el número de filas (" + std::to_string(nrows) + ").");
  }
  for (int k = 0; k < nrows; ++k) set_cell_value(k, col, values[static_cast<std::size_t>(k)]);
}

std::string TableFrame::colour_style(tk::Interp& interp, int row, int col, const std::string& fg_color,
                                     const std::string& bg_color) {
  const std::string style = "Cell" + std::to_string(row) + "_" + std::to_string(col) + ".TEntry";
  const Obj fg_map = Obj::list_of({"readonly", fg_color, "disabled", fg_color, "!disabled", fg_color});
  const Obj bg_map = Obj::list_of({"readonly", bg_color, "disabled", bg_color, "!disabled", bg_color});
  // Setting a style costs a new layout of every themed widget in the
  // window; a style that already holds these colours is left as it is.
  const bool holds = interp.call({"ttk::style", "configure", style, "-foreground"}) == fg_color &&
                     interp.call({"ttk::style", "configure", style, "-background"}) == bg_color &&
                     interp.call({"ttk::style", "map", style, "-foreground"}) == fg_map.str() &&
                     interp.call({"ttk::style", "map", style, "-fieldbackground"}) == bg_map.str();
  if (!holds) {
    interp.call({"ttk::style", "configure", style, "-foreground", fg_color, "-background", bg_color});
    interp.call({"ttk::style", "map", style, "-foreground", fg_map, "-fieldbackground", bg_map});
  }
  return style;
}

void TableFrame::color_cell(int row, int col, const std::string& fg_color, const std::string& bg_color) {
  const Widget& e = cell(row, col);
  e.configure({"-style", colour_style(interp_, row, col, fg_color, bg_color)});
}

void TableFrame::color_row(int row, const std::string& fg_color, const std::string& bg_color) {
  if (row < 0 || row >= nrows) {
    throw std::invalid_argument("La fila " + std::to_string(row) + " está fuera de rango (0 a " +
                                std::to_string(nrows - 1) + ").");
  }
  for (int col = 0; col < ncols; ++col) color_cell(row, col, fg_color, bg_color);
}

void TableFrame::color_col(int col, const std::string& fg_color, const std::string& bg_color) {
  if (col < 0 || col >= ncols) {
    throw std::invalid_argument("La columna " + std::to_string(col) + " está fuera de rango (0 a " +
                                std::to_string(ncols - 1) + ").");
  }
  for (int row = 0; row < nrows; ++row) color_cell(row, col, fg_color, bg_color);
}

void TableFrame::lock_cells() {
  for (const Widget& e : entries_) e.state("readonly");
}

void TableFrame::unlock_cells() {
  for (const Widget& e : entries_) {
    e.state("!readonly");
    e.configure({"-style", "Custom.TEntry"});
  }
}

void TableFrame::set_cell_editable(int row, int col, bool editable) {
  cell(row, col).state(editable ? "!readonly" : "readonly");
}

void TableFrame::set_cell_bold(int row, int col) { cell(row, col).configure({"-style", "Bold.TEntry"}); }

void TableFrame::clear_table() {
  for (const Widget& e : entries_) e.call({"delete", 0, "end"});
}

void TableFrame::hide_table() { frame_.grid_remove(); }

void TableFrame::show_table() { frame_.grid_show(); }

void TableFrame::hide_cells() {
  canvas.grid_remove();
  scroll_x.grid_remove();
  scroll_y.grid_remove();
}

void TableFrame::show_cells() {
  canvas.grid_show();
  scroll_x.grid_show();
  scroll_y.grid_show();
}

void TableFrame::destroy_table() {
  if (destroyed_) return;
  destroyed_ = true;
  interp_.try_call({"destroy", frame_.path()});
  if (!boldFont.empty()) interp_.try_call({"font", "delete", boldFont});
  configure_command_.reset();
  entries_.clear();
}

}  // namespace velutra
