#include "tables/table_frame.hpp"

#include "tables/grid_cells.hpp"
#include "tables/grid_layout.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velutra {

using tk::Obj;
using tk::Widget;

namespace {

// The cream of the window behind the table.
constexpr const char* kCream = "#fffdd0";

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
      interp_(interp),
      id_(++next_table_id) {
  if (nrows < 0 || ncols < 0) throw std::invalid_argument("a table has no negative size");

  // The component's own frame, the width rule and the visible height, in
  // this screen's pixels.
  std::vector<Obj> frame_words{"ttk::frame", child_path(parent, "table" + std::to_string(id_))};
  frame_words.insert(frame_words.end(), options.frame_options.begin(), options.frame_options.end());
  interp_.call(frame_words);
  frame_ = Widget(interp_, frame_words[1].str());
  max_width_ = interp_.scaled(grid_visible_width(ncols, options.colwidth, options.max_width));
  max_height_ = interp_.scaled(options.max_height);
  pad_ = interp_.scaled(1);
  border_ = interp_.scaled(1);

  // A failure from here on leaves nothing behind: the widgets, the font and
  // the handlers (which refer to this object) all go.
  try {
    // The bold font of this component.
    boldFont = interp_.call({"font", "create", "-family", "TkDefaultFont", "-weight", "bold", "-size", 12});

    // Styles. (Bold.TEntry takes this table's bold font when a cell of
    // it is first made bold: no other table's cells use it meanwhile.)
    settle_style(interp_, "Crema.TFrame",
                 {{"-background", kCream}, {"-fieldbackground", kCream}, {"-borderwidth", 0}, {"-relief", "flat"}});
    frame_.configure({"-style", "Crema.TFrame"});
    settle_style(interp_, cell_style,
                 {{"-font", Obj::list({"TkDefaultFont", 10})}, {"-padding", 0}, {"-foreground", "black"}},
                 {{"-fieldbackground", Obj::list_of({"readonly", "white", "!disabled", kCream})},
                  {"-foreground", Obj::list_of({"readonly", "black", "!disabled", "black"})}});

    // Header texts, and the cells, every one empty, editable and plain.
    row_headers = numbered_headers(std::move(options.row_headers), nrows, "Row");
    col_headers = numbered_headers(std::move(options.col_headers), ncols, "Col");
    grid_ = GridCells(static_cast<std::size_t>(nrows), static_cast<std::size_t>(ncols), cell_style);

    create_scrollable_area();
    build_table();
  } catch (...) {
    destroy_table();
    throw;
  }
}

TableFrame::~TableFrame() {
  // The handlers refer to this object: the widgets go with it.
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
  col_heads = Widget(interp_, child_path(scrollable_frame.path(), "col_heads"));
  row_heads = Widget(interp_, child_path(scrollable_frame.path(), "row_heads"));
  body = Widget(interp_, child_path(scrollable_frame.path(), "body"));

  // The canvas never scrolls: the pool inside it shows other cells instead.
  interp_.call({"canvas", canvas.path(), "-width", max_width_, "-height", max_height_, "-background",
                kCream, "-highlightthickness", interp_.scaled(1)});
  interp_.call({"ttk::frame", scrollable_frame.path(), "-style", "Crema.TFrame"});
  for (const Widget* strip : {&col_heads, &row_heads, &body})
    interp_.call({"ttk::frame", strip->path(), "-style", "Crema.TFrame"});
  // Classic frames: a themed one draws its whole size into a pixmap first.
  col_sheet_ = Widget::create(interp_, "frame", child_path(col_heads.path(), "sheet"),
                              {"-background", kCream, "-borderwidth", 0, "-highlightthickness", 0});
  row_sheet_ = Widget::create(interp_, "frame", child_path(row_heads.path(), "sheet"),
                              {"-background", kCream, "-borderwidth", 0, "-highlightthickness", 0});
  body_sheet_ = Widget::create(interp_, "frame", child_path(body.path(), "sheet"),
                               {"-background", kCream, "-borderwidth", 0, "-highlightthickness", 0});
  inner_window = canvas.call({"create", "window", 0, 0, "-window", scrollable_frame.path(), "-anchor", "nw"});

  view_command_ = interp_.command([this](const tk::Args& args) {
    view(args);
    return std::string();
  });
  // Made after the canvas, so that the scrollbars come last in the keyboard
  // order of the component: what follows them follows the table.
  interp_.call({"ttk::scrollbar", scroll_x.path(), "-orient", "horizontal", "-command",
                Obj::list({view_command_, "x"})});
  interp_.call({"ttk::scrollbar", scroll_y.path(), "-orient", "vertical", "-command",
                Obj::list({view_command_, "y"})});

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
  interp_.bind(canvas.path(), "<Configure>", {configure_command_});
  idle_command_ = interp_.command([this](const tk::Args&) {
    idle_after_.clear();
    update_scroll_region();
    return std::string();
  });
  bind_wheel_and_keys();
}

void TableFrame::bind_wheel_and_keys() {
  // One binding tag for the canvas, the strips and every pool widget: the
  // wheel anywhere over the table moves the view, the keys move the focus.
  bind_tag_ = "VelutraGrid" + std::to_string(id_);
  for (const Widget* w : {&canvas, &scrollable_frame, &col_heads, &row_heads, &body, &col_sheet_, &row_sheet_,
                          &body_sheet_}) {
    std::vector<std::string> tags = tk::split_list(interp_, interp_.call({"bindtags", w->path()}));
    tags.insert(tags.begin() + 1, bind_tag_);
    interp_.call({"bindtags", w->path(), Obj::list_of(tags)});
  }
  // The wheel moves the rows, and the columns with Shift, as many a notch as
  // the row list moves its rows.
  interp_.bind(bind_tag_, "<Button-4>", {view_command_, "y", "scroll", -kWheelItems, "units"});
  interp_.bind(bind_tag_, "<Button-5>", {view_command_, "y", "scroll", kWheelItems, "units"});
  interp_.bind(bind_tag_, "<Shift-Button-4>", {view_command_, "x", "scroll", -kWheelItems, "units"});
  interp_.bind(bind_tag_, "<Shift-Button-5>", {view_command_, "x", "scroll", kWheelItems, "units"});
  wheel_command_ = interp_.command([this](const tk::Args& args) {
    if (args.size() < 2) return std::string();
    if (const std::optional<ViewRequest> request = wheel_request(args[1])) move_view(args[0], *request);
    return std::string();
  });
  interp_.bind(bind_tag_, "<MouseWheel>", {wheel_command_, "y", "%D"});
  interp_.bind(bind_tag_, "<Shift-MouseWheel>", {wheel_command_, "x", "%D"});

  keys_command_ = interp_.command([this](const tk::Args& args) {
    if (!args.empty()) key(args[0]);
    return std::string();
  });
  // The keys are named as Tk names them; Home and End with Control, since
  // alone they move the cursor in the cell's text.
  const std::pair<const char*, const char*> moves[] = {
      {"<Up>", "Up"},       {"<Down>", "Down"},         {"<Left>", "Left"},       {"<Right>", "Right"},
      {"<Prior>", "Prior"}, {"<Next>", "Next"},         {"<Control-Home>", "Home"}, {"<Control-End>", "End"},
      {"<<NextWindow>>", "tab"}, {"<<PrevWindow>>", "backtab"}};
  for (const auto& [event, which] : moves) interp_.bind(bind_tag_, event, {keys_command_, which}, true);
  // With Shift or Control the arrows keep their work inside the cell's text
  // (selecting, moving by words): these bindings are more particular than the
  // plain arrows' and do nothing, so the entry's own bindings run after them.
  for (const char* event : {"<Shift-Left>", "<Shift-Right>", "<Control-Left>", "<Control-Right>",
                            "<Shift-Control-Left>", "<Shift-Control-Right>"})
    interp_.bind(bind_tag_, event, {keys_command_, "none"});
  focus_command_ = interp_.command([this](const tk::Args& args) {
    if (!args.empty()) focus_in(args[0]);
    return std::string();
  });
  interp_.bind(bind_tag_, "<FocusIn>", {focus_command_, "%W"});
  press_command_ = interp_.command([this](const tk::Args& args) {
    if (!args.empty()) pressed(args[0]);
    return std::string();
  });
  interp_.bind(bind_tag_, "<ButtonPress-1>", {press_command_, "%W"});
}

void TableFrame::build_table() {
  // Every cell starts empty, editable and plain; the pool is made and filled
  // at the first layout, at the next idle moment (after the caller has
  // filled and coloured the cells) or at update_scroll_region().
  schedule();
}

// ---- sizes ----

std::pair<int, int> TableFrame::entry_size(std::uint32_t look, bool bold) {
  // The colour styles differ only in colours: one measure serves them all.
  const std::string& style = grid_.sizing_style(look);
  const auto key = std::make_pair(style, bold);
  const auto known = entry_sizes_.find(key);
  if (known != entry_sizes_.end()) return known->second;
  const std::string probe = child_path(scrollable_frame.path(), "probe_entry");
  std::vector<Obj> words{"ttk::entry", probe, "-justify", "center", "-width", 5, "-style", style};
  if (bold) words.insert(words.end(), {"-font", boldFont});
  interp_.call(words);
  const Widget w(interp_, probe);
  if (plain_font_.empty() && !bold) plain_font_ = w.cget("-font");
  const std::pair<int, int> size{w.winfo_int("reqwidth"), w.winfo_int("reqheight")};
  w.destroy();
  entry_sizes_.emplace(key, size);
  return size;
}

std::pair<int, int> TableFrame::label_size(const std::string& text) {
  if (text.find_first_of("\n\t") == std::string::npos) {
    const Obj width = interp_.call_obj({"font", "measure", header_font, text});
    return {std::stoi(width.str()) + label_extra_w_, label_line_ + label_extra_h_};
  }
  // Lines and tabs: the label itself knows best.
  const std::string probe = child_path(scrollable_frame.path(), "probe_label");
  const Widget w = Widget::create(interp_, "label", probe,
                                  {"-text", text, "-font", header_font, "-borderwidth", border_, "-padx", pad_,
                                   "-pady", pad_});
  const std::pair<int, int> size{w.winfo_int("reqwidth"), w.winfo_int("reqheight")};
  w.destroy();
  return size;
}

void TableFrame::measure() {
  // Tk frees a font no widget uses, and finds it again through the system's
  // font configuration at the next use, a millisecond each time: a label
  // holds the header font while the texts are measured.
  const Widget holder = Widget::create(interp_, "label", child_path(scrollable_frame.path(), "font_holder"),
                                       {"-font", header_font});
  // A header label: its text, its padding and its border.
  label_line_ = std::stoi(interp_.call({"font", "metrics", header_font, "-linespace"}));
  label_extra_w_ = 2 * (pad_ + border_);
  label_extra_h_ = 2 * (pad_ + border_);

  GridMeasures measures;
  measures.entry = [this](std::uint32_t look, bool bold) { return entry_size(look, bold); };
  measures.label = [this](const std::string& text) { return label_size(text); };
  measures.text_widths = [this](bool bold, const std::vector<std::string_view>& texts) {
    // The cells' own font once an entry has been measured (it always has
    // been, before any text is), or the corner's bold one.
    return interp_.text_widths(bold ? boldFont : plain_font_, texts);
  };
  const int edge = std::stoi(canvas.cget("-highlightthickness"));
  // The lock changes no size.
  GridSizes sizes =
      measure_grid({grid_.texts(), grid_.raw_looks(), row_headers, col_headers, ~GridCells::kLocked}, measures, pad_,
                   max_width_ - 2 * edge);
  col_w_ = std::move(sizes.col_w);
  row_h_ = std::move(sizes.row_h);
  head_w_ = sizes.head_w;
  head_h_ = sizes.head_h;

  holder.destroy();

  // The view keeps its first cells through a new measure.
  const std::size_t first_r = rows_.first();
  const std::size_t first_c = cols_.first();
  rows_ = ScrollAxis(row_h_);
  cols_ = ScrollAxis(col_w_);
  rows_.scroll_to(first_r);
  cols_.scroll_to(first_c);
  measured_ = true;
}

bool TableFrame::laid_out() const {
  // Placed by its caller and laid out, the canvas has the size it really
  // shows; before that it has none worth reading.
  return frame_.winfo("manager") != "" && canvas.winfo_int("width") > 1 && canvas.winfo_int("height") > 1;
}

// ---- the scroll rule and the pool ----

void TableFrame::update_scroll_region() {
  if (destroyed_) return;
  if (!measured_) measure();

  // The space the canvas really shows, once laid out; before that, its own size.
  long long seen_w = max_width_;
  long long seen_h = max_height_;
  // The grid fits when it fits the visible area and the space the canvas
  // would show without the scrollbars. (Judged by what it shows with them, a
  // grid squeezed for a moment, as while its parent settles, would keep
  // scrollbars that take the very room it lacked; judged by the space alone,
  // a parent that gives the table just what it asks for would take the
  // scrollbars away and give them back without end.)
  long long room_w = seen_w;
  long long room_h = seen_h;
  if (laid_out()) {
    const int edge = std::stoi(canvas.cget("-highlightthickness")) + std::stoi(canvas.cget("-borderwidth"));
    seen_w = canvas.winfo_int("width") - 2 * edge;
    seen_h = canvas.winfo_int("height") - 2 * edge;
    room_w = std::min<long long>(max_width_, seen_w + (bars_shown_ ? scroll_y.winfo_int("width") : 0));
    room_h = std::min<long long>(max_height_, seen_h + (bars_shown_ ? scroll_x.winfo_int("height") : 0));
  }
  const long long full_w = head_w_ + cols_.total();
  const long long full_h = head_h_ + rows_.total();
  // Both scrollbars on any overflow, even in one direction only.
  const bool overflow = full_w > room_w || full_h > room_h;
  if (overflow != bars_shown_) {
    if (overflow) {
      scroll_x.grid_show();
      scroll_y.grid_show();
    } else {
      scroll_x.grid_remove();
      scroll_y.grid_remove();
    }
    bars_shown_ = overflow;
  }

  // The inner frame is the grid's own size, or the space in view when the
  // grid is larger; the cells beyond it are out of the pool.
  const int fw = static_cast<int>(std::max(1LL, std::min(full_w, seen_w)));
  const int fh = static_cast<int>(std::max(1LL, std::min(full_h, seen_h)));
  cols_.set_viewport(fw - head_w_);
  rows_.set_viewport(fh - head_h_);
  if (fw != frame_w_ || fh != frame_h_) {
    canvas.call({"itemconfigure", inner_window, "-width", fw, "-height", fh});
    canvas.configure({"-scrollregion", Obj::list({0, 0, fw, fh})});
    frame_w_ = fw;
    frame_h_ = fh;
  }
  place(col_heads, col_heads_at_, {head_w_, 0, fw - head_w_, head_h_, true});
  place(row_heads, row_heads_at_, {0, head_h_, head_w_, fh - head_h_, true});
  place(body, body_at_, {head_w_, head_h_, fw - head_w_, fh - head_h_, true});

  // Enough widgets for the most cells ever in view, and one more on each side.
  grow_pool(pool_places(rows_), pool_places(cols_));
  fill();
  set_scrollbars();
}

void TableFrame::place(const Widget& w, Place& placed, const Place& wanted) {
  const bool shown = wanted.shown && wanted.w > 0 && wanted.h > 0;
  const Place target = shown ? wanted : Place{};
  if (target == placed) return;
  if (shown) {
    interp_.call({"place", w.path(), "-x", target.x, "-y", target.y, "-width", target.w, "-height", target.h});
  } else {
    interp_.call({"place", "forget", w.path()});
  }
  placed = target;
}

Widget TableFrame::new_label(const Widget& sheet, std::size_t n, const std::string& background) {
  const std::string path = child_path(sheet.path(), "h" + std::to_string(n));
  interp_.call({"label", path, "-font", header_font, "-background", background, "-borderwidth", border_,
                "-relief", "solid", "-padx", pad_, "-pady", pad_});
  interp_.call({"bindtags", path, Obj::list({path, bind_tag_, "Label", interp_.call({"winfo", "toplevel", path}), "all"})});
  return Widget(interp_, path);
}

void TableFrame::grow_pool(std::size_t rows, std::size_t cols) {
  rows = std::max(rows, pool_rows_);
  cols = std::max(cols, pool_cols_);
  if (rows == pool_rows_ && cols == pool_cols_) return;
  // Every cell moves to another place of the pool: the texts typed into
  // editable cells go back to the cells first.
  for (CellSlot& slot : cells_) {
    flush(slot);
    slot.cell = kNone;
  }
  const std::string var_base = "::velutra::grid" + std::to_string(id_);
  while (cells_.size() < rows * cols) {
    const std::size_t n = cells_.size();
    CellSlot slot;
    const std::string path = child_path(body_sheet_.path(), "e" + std::to_string(n));
    slot.var = var_base + "(" + std::to_string(n) + ")";
    interp_.call({"ttk::entry", path, "-justify", "center", "-width", 5, "-style", cell_style, "-textvariable",
                  slot.var});
    slot.entry = Widget(interp_, path);
    slot.style = cell_style;
    interp_.call({"bindtags", path, Obj::list({path, bind_tag_, "TEntry", interp_.call({"winfo", "toplevel", path}), "all"})});
    slot_by_path_.emplace(path, n);
    cells_.push_back(std::move(slot));
  }
  while (col_slots_.size() < cols) {
    HeadSlot slot;
    slot.label = new_label(col_sheet_, col_slots_.size(), col_header_color);
    col_slots_.push_back(std::move(slot));
  }
  while (row_slots_.size() < rows) {
    HeadSlot slot;
    slot.label = new_label(row_sheet_, row_slots_.size(), row_header_color);
    row_slots_.push_back(std::move(slot));
  }
  for (HeadSlot& h : col_slots_) h.index = kNone;
  for (HeadSlot& h : row_slots_) h.index = kNone;
  pool_rows_ = rows;
  pool_cols_ = cols;
}

void TableFrame::fill() {
  if (destroyed_) return;
  // The cells in view and one on each side; cell i of a direction is shown by
  // the pool's place i modulo the pool's size, so a cell keeps its widget (its
  // focus, its selection, its place on the sheet) as long as it stays near the
  // view, and a step moves one row or column of widgets to the other side.
  const CellSpan near_rows = cells_near_view(rows_);
  const CellSpan near_cols = cells_near_view(cols_);

  // Where the sheets' first cells are, and where the sheets lie in the strips.
  constexpr long long kSpan = 30000;
  constexpr int kSheet = 32000;
  base_r_ = sheet_first_cell(base_r_, near_rows, rows_, kSpan);
  base_c_ = sheet_first_cell(base_c_, near_cols, cols_, kSpan);
  const long long y0 = rows_.offset(base_r_);
  const long long x0 = cols_.offset(base_c_);
  const int shift_y = static_cast<int>(rows_.offset(rows_.first()) - y0);
  const int shift_x = static_cast<int>(cols_.offset(cols_.first()) - x0);
  place(body_sheet_, body_sheet_at_, {-shift_x, -shift_y, kSheet, kSheet, true});
  place(col_sheet_, col_sheet_at_, {-shift_x, 0, kSheet, head_h_, true});
  place(row_sheet_, row_sheet_at_, {0, -shift_y, head_w_, kSheet, true});

  std::vector<std::size_t> row_at(pool_rows_), col_at(pool_cols_);
  for (std::size_t a = 0; a < pool_rows_; ++a) row_at[a] = cell_at_place(a, pool_rows_, near_rows);
  for (std::size_t b = 0; b < pool_cols_; ++b) col_at[b] = cell_at_place(b, pool_cols_, near_cols);

  for (std::size_t a = 0; a < pool_rows_; ++a) {
    for (std::size_t b = 0; b < pool_cols_; ++b) {
      CellSlot& slot = cells_[a * pool_cols_ + b];
      if (row_at[a] == kNone || col_at[b] == kNone) {
        place(slot.entry, slot.placed, {});
      } else {
        show_cell(slot, row_at[a], col_at[b], cols_.offset(col_at[b]) - x0, rows_.offset(row_at[a]) - y0);
      }
    }
  }
  fill_headers(row_at, col_at, x0, y0);
  keep_focus();
}

void TableFrame::fill_headers(const std::vector<std::size_t>& row_at, const std::vector<std::size_t>& col_at,
                              long long x0, long long y0) {
  for (std::size_t b = 0; b < pool_cols_; ++b) {
    HeadSlot& h = col_slots_[b];
    const std::size_t j = col_at[b];
    if (j == kNone || j >= col_headers.size() || head_h_ == 0) {
      place(h.label, h.placed, {});
      continue;
    }
    if (h.index != j) {
      h.label.configure({"-text", col_headers[j]});
      h.index = j;
    }
    place(h.label, h.placed,
          {static_cast<int>(cols_.offset(j) - x0) + pad_, pad_, col_w_[j] - 2 * pad_, head_h_ - 2 * pad_, true});
  }
  for (std::size_t a = 0; a < pool_rows_; ++a) {
    HeadSlot& h = row_slots_[a];
    const std::size_t i = row_at[a];
    if (i == kNone) {
      place(h.label, h.placed, {});
      continue;
    }
    if (h.index != i) {
      h.label.configure({"-text", i < row_headers.size() ? row_headers[i] : std::string()});
      h.index = i;
    }
    place(h.label, h.placed,
          {pad_, static_cast<int>(rows_.offset(i) - y0) + pad_, head_w_ - 2 * pad_, row_h_[i] - 2 * pad_, true});
  }
}

void TableFrame::show_cell(CellSlot& slot, std::size_t row, std::size_t col, long long x, long long y) {
  const std::size_t cell = row * static_cast<std::size_t>(ncols) + col;
  bool fresh = false;
  if (slot.cell != cell) {
    flush(slot);
    slot.cell = cell;
    fresh = true;
  }
  std::string text = shown_cell_text(grid_.text(row, col));
  if (fresh || slot.stale || text != slot.text) {
    interp_.set_var(slot.var, Obj(text));
    slot.text = std::move(text);
    slot.stale = false;
  }
  if (fresh && slot.touched) {
    // The widget showed another cell, where the user may have moved its view
    // or selected part of its text.
    slot.entry.call({"selection", "clear"});
    slot.entry.call({"xview", 0});
    slot.touched = false;
  }

  const std::uint32_t look = grid_.look_of(cell);
  std::string style = grid_.look(look).style;
  if (style.empty()) {
    // The position's colour style, set when this table has not yet set it
    // to these colours.
    const auto set = styled_.find(cell);
    if (set != styled_.end() && set->second == look) {
      style = position_style(static_cast<int>(row), static_cast<int>(col));
    } else {
      style = colour_style(interp_, static_cast<int>(row), static_cast<int>(col), grid_.look(look).fg,
                           grid_.look(look).bg);
      styled_[cell] = look;
    }
  }
  if (style != slot.style) {
    slot.entry.configure({"-style", style});
    slot.style = std::move(style);
  }
  const bool locked = grid_.locked(cell);
  if (locked != slot.locked) {
    slot.entry.state(locked ? "readonly" : "!readonly");
    slot.locked = locked;
  }
  const bool bold = row == 0 && col == 0;
  if (bold != slot.bold) {
    slot.entry.configure({"-font", bold ? boldFont : plain_font_});
    slot.bold = bold;
  }
  place(slot.entry, slot.placed,
        {static_cast<int>(x) + pad_, static_cast<int>(y) + pad_, col_w_[col] - 2 * pad_, row_h_[row] - 2 * pad_, true});
}

void TableFrame::flush(CellSlot& slot) {
  // Only an editable cell's widget can hold a text its cell does not. (A
  // text cut for showing and then edited keeps the cut.)
  if (slot.cell == kNone || slot.locked || slot.stale) return;
  std::string now = interp_.get_var(slot.var);
  if (now == slot.text) return;
  grid_.set_text(slot.cell / static_cast<std::size_t>(ncols), slot.cell % static_cast<std::size_t>(ncols), now);
  slot.text = std::move(now);
}

TableFrame::CellSlot* TableFrame::holding(std::size_t cell) {
  return const_cast<CellSlot*>(std::as_const(*this).slot_showing(cell));
}

const TableFrame::CellSlot* TableFrame::slot_showing(std::size_t cell) const {
  if (pool_rows_ == 0 || pool_cols_ == 0 || cell == kNone) return nullptr;
  const std::size_t row = cell / static_cast<std::size_t>(ncols);
  const std::size_t col = cell % static_cast<std::size_t>(ncols);
  const CellSlot& slot = cells_[(row % pool_rows_) * pool_cols_ + col % pool_cols_];
  return slot.cell == cell ? &slot : nullptr;
}

TableFrame::CellSlot* TableFrame::slot_of(const std::string& path) {
  const auto it = slot_by_path_.find(path);
  return it == slot_by_path_.end() ? nullptr : &cells_[it->second];
}

void TableFrame::set_scrollbars() {
  const std::pair<double, double> x = cols_.fractions();
  const std::pair<double, double> y = rows_.fractions();
  if (x != bar_x_) {
    scroll_x.call({"set", x.first, x.second});
    bar_x_ = x;
  }
  if (y != bar_y_) {
    scroll_y.call({"set", y.first, y.second});
    bar_y_ = y;
  }
}

void TableFrame::schedule() {
  if (destroyed_ || !idle_after_.empty()) return;
  idle_after_ = interp_.call({"after", "idle", Obj::list({idle_command_})});
}

const Widget* TableFrame::entry_showing(int row, int col) const {
  if (row < 0 || row >= nrows || col < 0 || col >= ncols) return nullptr;
  const CellSlot* slot = slot_showing(index(row, col));
  return slot && slot->placed.shown ? &slot->entry : nullptr;
}

const Widget* TableFrame::header_showing(bool column, int n) const {
  const std::vector<HeadSlot>& slots = column ? col_slots_ : row_slots_;
  if (n < 0 || slots.empty()) return nullptr;
  const HeadSlot& h = slots[static_cast<std::size_t>(n) % slots.size()];
  return h.index == static_cast<std::size_t>(n) && h.placed.shown ? &h.label : nullptr;
}

// ---- the view, the keyboard and the mouse ----

void TableFrame::view(const tk::Args& args) {
  if (destroyed_ || args.empty()) return;
  if (const std::optional<ViewRequest> request = parse_view_request({args.begin() + 1, args.end()}))
    move_view(args[0], *request);
}

void TableFrame::move_view(const std::string& direction, const ViewRequest& request) {
  if (destroyed_) return;
  if (!measured_) update_scroll_region();
  ScrollAxis* axis = direction == "x" ? &cols_ : direction == "y" ? &rows_ : nullptr;
  if (axis && axis->apply(request)) {
    fill();
    set_scrollbars();
  }
}

void TableFrame::key(const std::string& which) {
  if (destroyed_ || nrows == 0 || ncols == 0 || which == "none") return;
  const std::size_t was_row = rows_.first();
  const std::size_t was_col = cols_.first();
  const std::pair<std::size_t, std::size_t> at{static_cast<std::size_t>(std::max(focus_.first, 0)),
                                               static_cast<std::size_t>(std::max(focus_.second, 0))};
  const std::optional<std::pair<std::size_t, std::size_t>> to = next_focus_cell(which, at, rows_, cols_);
  // Past the last cell, or before the first, the focus leaves the table.
  if (!to) return leave(which == "tab");
  move_focus(static_cast<int>(to->first), static_cast<int>(to->second),
             rows_.first() != was_row || cols_.first() != was_col);
}

void TableFrame::move_focus(int row, int col, bool moved) {
  focus_ = {row, col};
  const bool moved_rows = rows_.show(static_cast<std::size_t>(row));
  const bool moved_cols = cols_.show(static_cast<std::size_t>(col));
  if (moved || moved_rows || moved_cols) {
    fill();
    set_scrollbars();
  }
  // As Tab does: the focus, and the cell's text selected.
  if (const CellSlot* slot = slot_showing(index(row, col)); slot && slot->placed.shown)
    interp_.call({"tk::TabToWindow", slot->entry.path()});
}

void TableFrame::focus_cell(int row, int col) {
  check_cell(row, col);
  if (!measured_) update_scroll_region();
  move_focus(row, col);
}

void TableFrame::leave(bool forward) {
  // The scrollbars come last in the component and the frame first: what
  // follows the one and what precedes the other lie outside the table.
  const std::string target = forward ? interp_.call({"tk_focusNext", scroll_y.path()})
                                     : interp_.call({"tk_focusPrev", frame_.path()});
  if (!target.empty()) interp_.call({"tk::TabToWindow", target});
}

void TableFrame::focus_in(const std::string& path) {
  if (destroyed_) return;
  CellSlot* slot = slot_of(path);
  if (!slot || slot->cell == kNone) return;
  slot->touched = true;
  const int r = static_cast<int>(slot->cell / static_cast<std::size_t>(ncols));
  const int c = static_cast<int>(slot->cell % static_cast<std::size_t>(ncols));
  if (std::make_pair(r, c) == focus_) return;
  // Come from outside by the keyboard: to the cell last focused when it is
  // in view, else to the first cell in view, whichever widget Tk chose.
  const auto in_view = [&](int row, int col) {
    return row >= first_row() && static_cast<std::size_t>(row) < rows_.end_in_view() && col >= first_col() &&
           static_cast<std::size_t>(col) < cols_.end_in_view();
  };
  std::pair<int, int> target = focus_;
  if (!in_view(target.first, target.second)) target = {first_row(), first_col()};
  if (target == std::make_pair(r, c)) {
    focus_ = target;
    return;
  }
  move_focus(target.first, target.second);
}

void TableFrame::pressed(const std::string& path) {
  // A click chooses its cell; the entry's own binding then gives it the focus.
  CellSlot* slot = slot_of(path);
  if (!slot || slot->cell == kNone) return;
  slot->touched = true;
  focus_ = {static_cast<int>(slot->cell / static_cast<std::size_t>(ncols)),
            static_cast<int>(slot->cell % static_cast<std::size_t>(ncols))};
}

void TableFrame::keep_focus() {
  // The focus stays with the focused cell's widget; when that cell leaves the
  // pool, the canvas holds the focus (with the keys) until it comes back, so
  // that no widget showing another cell seems focused.
  // The window's own focus is what counts, also while another program has
  // the keyboard: it is the widget that gets the focus back.
  if (nrows == 0 || ncols == 0) return;
  const std::string now = interp_.call({"focus", "-lastfor", frame_.path()});
  if (now.rfind(frame_.path() + ".", 0) != 0) return;
  const CellSlot* slot = slot_showing(index(focus_.first, focus_.second));
  if (slot && slot->placed.shown) {
    if (now != slot->entry.path()) interp_.call({"focus", slot->entry.path()});
  } else if (now != canvas.path()) {
    interp_.call({"focus", canvas.path()});
  }
}

void TableFrame::hide_table() { frame_.grid_remove(); }

void TableFrame::show_table() { frame_.grid_show(); }

void TableFrame::hide_cells() {
  canvas.grid_remove();
  scroll_x.grid_remove();
  scroll_y.grid_remove();
  bars_shown_ = false;
}

void TableFrame::show_cells() {
  canvas.grid_show();
  scroll_x.grid_show();
  scroll_y.grid_show();
  bars_shown_ = true;
}

void TableFrame::destroy_table() {
  if (destroyed_) return;
  destroyed_ = true;
  if (!idle_after_.empty()) interp_.try_call({"after", "cancel", idle_after_});
  interp_.try_call({"destroy", frame_.path()});
  if (!boldFont.empty()) interp_.try_call({"font", "delete", boldFont});
  interp_.try_call({"unset", "-nocomplain", "::velutra::grid" + std::to_string(id_)});
  // Tk keeps a tag's bindings after the last widget that carried it is gone.
  if (!bind_tag_.empty()) {
    try {
      for (const std::string& event : tk::split_list(interp_, interp_.call({"bind", bind_tag_})))
        interp_.try_call({"bind", bind_tag_, event, ""});
    } catch (const tk::TclError&) {
      // The interpreter is going away with its bindings.
    }
  }
  for (tk::Command* c : {&configure_command_, &view_command_, &wheel_command_, &keys_command_, &focus_command_,
                         &press_command_, &idle_command_})
    c->reset();
  cells_.clear();
  col_slots_.clear();
  row_slots_.clear();
  slot_by_path_.clear();
  pool_rows_ = pool_cols_ = 0;
}

}  // namespace velutra
