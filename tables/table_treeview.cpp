#include "tables/table_treeview.hpp"

#include <algorithm>
#include <stdexcept>

#include "tables/cell_texts.hpp"

namespace velutra {
namespace {

// Sizes the theme draws in the same pixels on every screen unless told
// otherwise: the treeview's rows, the frame around its field and its
// headings, the scrollbars' width. (The field's frame cannot be set: padding
// inside it makes up the difference.)
constexpr int kThemeRowHeight = 20;
constexpr int kThemeFrameWidth = 2;
constexpr int kThemeBarWidth = 14;
// The list's scrollbars on a screen that draws larger than 96 dpi.
constexpr const char* kVerticalBarStyle = "Rowlist.Vertical.TScrollbar";
constexpr const char* kHorizontalBarStyle = "Rowlist.Horizontal.TScrollbar";

// A cell is shown in a column a few dozen characters wide: a long one is cut
// for showing (the row keeps it all).
tk::Obj shown_cells(const std::vector<std::string_view>& cells) {
  std::vector<tk::Obj> out;
  out.reserve(cells.size());
  for (std::string_view cell : cells) out.emplace_back(shown_cell_text(cell));
  return tk::Obj::list(out);
}

// A new path for every list, so that one built while an older one still
// exists never meets its widgets.
std::string next_path(const tk::Widget& parent) {
  static unsigned counter = 0;
  return child_path(parent.path(), "rowlist" + std::to_string(++counter));
}

}  // namespace

TableTreeview::TableTreeview(const tk::Widget& parent, Settings s)
    : nrows(std::max(0, s.nrows)),
      ncols(s.ncols),
      colwidth(s.colwidth),
      col_headers(std::move(s.col_headers)),
      header_font(std::move(s.header_font)),
      interp_(parent.interp()) {
  // Size rules, before anything is built, in pixels of a 96-dpi screen; then
  // every size in this screen's pixels.
  const int width_at_96 = s.max_width != 0 ? s.max_width : ncols * (colwidth + 10);
  if (colwidth == 0) {
    if (ncols < 1) throw std::invalid_argument("A list needs at least one column to size them");
    colwidth = width_at_96 / ncols - 5;
  }
  max_width_ = interp_.scaled(width_at_96);
  colwidth = interp_.scaled(colwidth);
  max_height_ = interp_.scaled(s.max_height);
  display_rows_ = static_cast<std::size_t>(nrows);

  std::vector<tk::Obj> create = {"ttk::frame", next_path(parent)};
  create.insert(create.end(), s.frame_options.begin(), s.frame_options.end());
  interp_.call(create);
  frame_ = tk::Widget(interp_, create[1].str());

  configure_styles();

  col_headers = numbered_headers(std::move(col_headers), ncols, "Col");

  try {
    create_scrollable_area();
    build_table();
  } catch (...) {
    destroy_table();
    throw;
  }
}

TableTreeview::~TableTreeview() {
  try {
    destroy_table();
  } catch (const std::exception&) {
    // The interpreter is going away with the window; nothing is left to free.
  }
}

void TableTreeview::configure_styles() {
  settle_style(interp_, "mystyle.Treeview",
               {{"-highlightthickness", 0}, {"-bd", 0}, {"-font", tk::Obj::list({"Calibri", 11})}});
  settle_style(interp_, "mystyle.Treeview.Heading",
               {{"-background", "green3"}, {"-font", tk::Obj::list_of(header_font)}});
  if (interp_.screen_scale() <= 1.0) return;
  // The fonts grow with the screen by themselves; the theme's pixel sizes do
  // not. The list's rows, headings, frame and scrollbars grow with the fonts.
  settle_style(interp_, "mystyle.Treeview",
               {{"-rowheight", interp_.scaled(kThemeRowHeight)},
                {"-padding", interp_.scaled(kThemeFrameWidth) - kThemeFrameWidth}});
  std::vector<tk::Obj> padding;
  for (const std::string& side :
       tk::split_list(interp_, interp_.call({"ttk::style", "lookup", "Heading", "-padding"})))
    padding.emplace_back(interp_.scaled(std::stoi(interp_.call({"winfo", "pixels", ".", side}))));
  settle_style(interp_, "mystyle.Treeview.Heading",
               {{"-padding", tk::Obj::list(padding)}, {"-borderwidth", interp_.scaled(kThemeFrameWidth)}});
  for (const char* style : {kVerticalBarStyle, kHorizontalBarStyle})
    settle_style(interp_, style, {{"-arrowsize", interp_.scaled(kThemeBarWidth)}});
}

void TableTreeview::create_scrollable_area() {
  const std::string& p = frame_.path();
  canvas = tk::Widget::create(interp_, "canvas", p + ".canvas",
                              {"-width", max_width_, "-height", max_height_});
  // The canvas's outline grows with the screen like the rest of the list.
  const int outline = std::stoi(canvas.cget("-highlightthickness"));
  if (interp_.scaled(outline) != outline) canvas.configure({"-highlightthickness", interp_.scaled(outline)});
  canvas_inset_ = std::stoi(canvas.cget("-highlightthickness")) + std::stoi(canvas.cget("-borderwidth"));
  tree_frame = tk::Widget::create(interp_, "ttk::frame", canvas.path() + ".tree_frame");
  inner_window = interp_.call({canvas.path(), "create", "window", 0, 0, "-anchor", "nw",
                               "-window", tree_frame.path()});

  view_command_ = interp_.command([this](const tk::Args& args) { return yview(args); }, "");
  scroll_x = tk::Widget::create(interp_, "ttk::scrollbar", p + ".scroll_x",
                                {"-orient", "horizontal", "-command",
                                 tk::Obj::list({canvas.path(), "xview"})});
  scroll_y = tk::Widget::create(interp_, "ttk::scrollbar", p + ".scroll_y",
                                {"-orient", "vertical", "-command", view_command_});
  if (interp_.screen_scale() > 1.0) {
    scroll_x.configure({"-style", kHorizontalBarStyle});
    scroll_y.configure({"-style", kVerticalBarStyle});
  }
  // The canvas moves sideways only; up and down, the rows themselves move.
  canvas.configure({"-xscrollcommand", tk::Obj::list({scroll_x.path(), "set"})});

  canvas.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
  scroll_x.grid({"-row", 1, "-column", 0, "-sticky", "ew"});
  scroll_y.grid({"-row", 0, "-column", 1, "-sticky", "ns"});
  scroll_x.grid_remove();
  scroll_y.grid_remove();
  interp_.call({"grid", "rowconfigure", p, 0, "-weight", 1});
  interp_.call({"grid", "columnconfigure", p, 0, "-weight", 1});

  resized_command_ = interp_.command(
      [this](const tk::Args&) {
        // The event reports a layout just made, and more of it may follow
        // while the window settles: apply the rule to these sizes and let the
        // drawing wait for the idle work the event loop runs next, instead of
        // drawing every passing size.
        apply_scroll_rule();
        return std::string();
      },
      "");
  interp_.bind(tree_frame.path(), "<Configure>", {resized_command_});
  // The area the canvas really gets may differ from the size it asks for
  // (its parent may hold less room or more): the rows in view and the
  // scrollbars follow what is seen.
  interp_.bind(canvas.path(), "<Configure>", {resized_command_});
}

void TableTreeview::build_table() {
  tree = tk::Widget::create(interp_, "ttk::treeview", tree_frame.path() + ".tree",
                            {"-columns", tk::Obj::list_of(col_headers), "-show", "headings",
                             "-height", 0, "-style", "mystyle.Treeview"});
  for (const std::string& heading : col_headers) {
    tree.call({"heading", heading, "-text", heading, "-anchor", "center"});
    tree.call({"column", heading, "-width", colwidth, "-anchor", "center"});
    // Tk keeps columns at least 20 pixels wide unless told otherwise.
    if (colwidth < 20) tree.call({"column", heading, "-minwidth", std::max(0, colwidth)});
  }
  measure_rows();
  tree.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", 0, "-pady", 0});

  // A style set again (by the next list, or a change of theme) may change
  // the heights of headings and rows: the list is measured again then.
  restyled_command_ = interp_.command(
      [this](const tk::Args&) {
        if (destroyed_) return std::string();
        measure_rows();
        apply_scroll_rule();
        return std::string();
      },
      "");
  interp_.bind(tree.path(), "<<ThemeChanged>>", {restyled_command_});

  // The wheel over the list scrolls the rows.
  for (const tk::Widget* w : {&tree, &canvas}) {
    interp_.bind(w->path(), "<Button-4>", {view_command_, "scroll", -kWheelItems, "units"});
    interp_.bind(w->path(), "<Button-5>", {view_command_, "scroll", kWheelItems, "units"});
  }
  wheel_command_ = interp_.command(
      [this](const tk::Args& args) {
        if (const std::optional<ViewRequest> request = wheel_request(args.empty() ? "" : args[0])) move_view(*request);
        return std::string();
      },
      "");
  interp_.bind(tree.path(), "<MouseWheel>", {wheel_command_, "%D"});
  interp_.bind(canvas.path(), "<MouseWheel>", {wheel_command_, "%D"});

  selected_command_ = interp_.command(
      [this](const tk::Args&) {
        selection_changed();
        return std::string();
      },
      "");
  interp_.bind(tree.path(), "<<TreeviewSelect>>", {selected_command_});
  bind_keys();

  update_scroll_region();  // which first lets the pending layout run
}

void TableTreeview::bind_keys() {
  keys_command_ = interp_.command(
      [this](const tk::Args& args) {
        if (!args.empty()) key(args[0]);
        return std::string();
      },
      "");
  // The treeview's own keys would move its focus among the few items that
  // show rows; these move through every row, and the view follows.
  for (const char* keysym : {"Up", "Down", "Prior", "Next", "Home", "End"})
    interp_.bind(tree.path(), std::string("<Key-") + keysym + ">", {keys_command_, keysym}, true);
  // Sideways the canvas moves, for a column cut at the edge of the area.
  interp_.bind(tree.path(), "<Key-Left>", {canvas.path(), "xview", "scroll", -1, "units"}, true);
  interp_.bind(tree.path(), "<Key-Right>", {canvas.path(), "xview", "scroll", 1, "units"}, true);
}

void TableTreeview::measure_rows() {
  // The list's height is worked out from the heading and row heights rather
  // than laid out row by row: measure them with no row and with one.
  tree.configure({"-height", 0});
  heading_height_ = tree.winfo_int("reqheight");
  tree.configure({"-height", 1});
  row_height_ = std::max(1, tree.winfo_int("reqheight") - heading_height_);
  tree.configure({"-height", tree_rows_});
}

void TableTreeview::insert_row(const std::vector<std::string>& values) {
  if (values.size() != static_cast<std::size_t>(ncols))
    throw std::invalid_argument("Row must have " + std::to_string(ncols) + " values.");
  rows_.append(values);
  if (rows_.size() - 1 < view_.first() + static_cast<std::size_t>(tree_rows_)) {
    dirty_ = true;
    refresh();
  }
}

void TableTreeview::insert_rows(RowStore rows) {
  if (rows_.empty()) {
    rows_ = std::move(rows);
  } else {
    for (std::size_t r = 0; r < rows.size(); ++r) rows_.append(rows.row(r));
  }
  dirty_ = true;
  refresh();
}

void TableTreeview::update() {
  display_rows_ = rows_.size();
  update_scroll_region();
}

void TableTreeview::clear_table() {
  rows_.clear();
  row_tags_.clear();
  selected_.clear();
  cursor_.reset();
  dirty_ = true;
  display_rows_ = 0;
  view_.scroll_to(0);
  update_scroll_region();
}

void TableTreeview::set_row(long long row_idx, std::vector<std::string> values) {
  if (row_idx < 0 || static_cast<std::size_t>(row_idx) >= rows_.size())
    throw std::invalid_argument("La fila " + std::to_string(row_idx) + " está fuera de rango");
  rows_.replace(static_cast<std::size_t>(row_idx), std::move(values));
  dirty_ = true;
  refresh();
}

void TableTreeview::color_row(long long row_idx, const std::string& bg_color) {
  if (row_idx < 0 || static_cast<std::size_t>(row_idx) >= rows_.size())
    throw std::out_of_range("no row at position " + std::to_string(row_idx));
  const std::string tag = "row_" + std::to_string(row_idx);
  tree.call({"tag", "configure", tag, "-background", bg_color});
  row_tags_[static_cast<std::size_t>(row_idx)] = tag;
  dirty_ = true;
  refresh();
}

void TableTreeview::hide_table() { tree.grid_remove(); }
void TableTreeview::show_table() { tree.grid_show(); }

void TableTreeview::refresh() {
  if (destroyed_) return;
  const std::size_t first = view_.first();
  const std::size_t available = rows_.size() > first ? rows_.size() - first : 0;
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(tree_rows_), available);
  // Setting the same values again would redraw the list for nothing.
  if (dirty_ || first != rendered_first_ || wanted != slots_.size()) {
    dirty_ = false;
    marks_dirty_ = true;
    rendered_first_ = first;
    while (slots_.size() > wanted) {
      tree.call({"delete", slots_.back()});
      slots_.pop_back();
    }
    for (std::size_t s = 0; s < wanted; ++s) {
      const std::size_t r = first + s;
      const auto tag = row_tags_.find(r);
      const tk::Obj tags = tag == row_tags_.end() ? tk::Obj::list({}) : tk::Obj::list({tag->second});
      const tk::Obj values = shown_cells(rows_.row_view(r));
      if (s < slots_.size()) {
        tree.call({"item", slots_[s], "-values", values, "-tags", tags});
      } else {
        slots_.push_back(tree.call({"insert", "", "end", "-values", values, "-tags", tags}));
      }
    }
  }
  if (!marks_dirty_) return;
  marks_dirty_ = false;
  // The selection and the keyboard's row belong to rows, not to the items
  // that show them.
  std::vector<tk::Obj> picked;
  for (std::size_t s = 0; s < slots_.size(); ++s)
    if (selected_.count(first + s)) picked.emplace_back(slots_[s]);
  const std::string now = tree.call({"selection"});
  const std::string want = tk::Obj::list(picked).str();
  if (now != want) tree.call({"selection", "set", tk::Obj::list(picked)});
  const bool cursor_shown = cursor_ && *cursor_ >= first && *cursor_ - first < slots_.size();
  // No item of its own ("") when the keyboard's row is out of view.
  const std::string focus = cursor_shown ? slots_[*cursor_ - first] : std::string();
  if (tree.call({"focus"}) != focus) tree.call({"focus", focus});
}

void TableTreeview::selection_changed() {
  if (destroyed_) return;
  // Rows out of view keep their selection; those in view take the treeview's.
  const std::size_t first = view_.first();
  for (std::size_t s = 0; s < slots_.size(); ++s) selected_.erase(first + s);
  for (const std::string& item : tk::split_list(interp_, tree.call({"selection"}))) {
    const auto it = std::find(slots_.begin(), slots_.end(), item);
    if (it != slots_.end()) selected_.insert(first + static_cast<std::size_t>(it - slots_.begin()));
  }
  // A click moves the keyboard's row too.
  const std::string focus = tree.call({"focus"});
  const auto it = std::find(slots_.begin(), slots_.end(), focus);
  if (it != slots_.end()) cursor_ = first + static_cast<std::size_t>(it - slots_.begin());
}

void TableTreeview::key(const std::string& keysym) {
  if (destroyed_) return;
  const std::optional<CursorMove> move = cursor_move_of(keysym);
  if (!move) return;
  const std::size_t reachable = std::min(rows_.size(), display_rows_);
  const std::optional<std::size_t> row = view_.move_cursor(cursor_, *move, reachable);
  if (!row) return;
  cursor_ = row;
  // As with the treeview's own keys, the row the keyboard comes to is chosen.
  selected_ = {*row};
  marks_dirty_ = true;
  refresh();
  set_scrollbar();
}

void TableTreeview::set_scrollbar() {
  if (destroyed_) return;
  const std::pair<double, double> bar = view_.fractions();
  if (bar != bar_) {
    scroll_y.call({"set", bar.first, bar.second});
    bar_ = bar;
  }
}

bool TableTreeview::placed() const {
  // Placed by its caller, the component's frame has its real size even
  // before it is shown; until then it has none worth reading.
  return frame_.winfo("manager") != "" && frame_.winfo_int("width") > 1;
}

RowListSizes::Room TableTreeview::room() const {
  // The canvas fills the frame but for its own padding, on both sides alike,
  // and the scrollbars' row and column.
  const int x = canvas.winfo_int("x");
  const int y = canvas.winfo_int("y");
  return {frame_.winfo_int("width") - 2 * x - 2 * canvas_inset_,
          frame_.winfo_int("height") - 2 * y - 2 * canvas_inset_};
}

void TableTreeview::update_scroll_region() {
  if (destroyed_) return;
  // The rows in view are fitted to the sizes as they are first, so that the
  // idle work below draws the list once, at its new height; then the rule
  // runs again on the sizes that work settled.
  apply_scroll_rule();
  // Until the list is placed, nothing of its layout is pending that the rule
  // reads (the treeview's requested size is always current), and the window's
  // idle work would only be done once more.
  if (destroyed_ || !placed()) return;
  interp_.call({"update", "idletasks"});
  apply_scroll_rule();
}

void TableTreeview::apply_scroll_rule() {
  if (destroyed_) return;  // the idle work may have run a handler that destroyed the list

  RowListSizes sizes;
  sizes.tree_width = tree.winfo_int("reqwidth");
  sizes.heading_height = heading_height_;
  sizes.row_height = row_height_;
  sizes.display_rows = display_rows_;
  sizes.max_width = max_width_;
  sizes.max_height = max_height_;
  if (placed()) sizes.room = room();
  sizes.bar_height = scroll_x.winfo_int("reqheight");
  const RowListLayout layout = lay_out_row_list(sizes);

  view_.resize(display_rows_, row_height_, static_cast<long long>(layout.rows_in_view) * row_height_);
  if (layout.tree_rows != tree_rows_) {
    tree_rows_ = layout.tree_rows;
    tree.configure({"-height", tree_rows_});
  }
  refresh();

  const int w = sizes.tree_width;
  const int h = layout.window_height;
  // Each setting is made only when it changes: the size-change event runs
  // this again, and every change would redraw the list once more.
  if (w != window_w_ || h != window_h_) {
    interp_.call({canvas.path(), "itemconfigure", inner_window, "-width", w, "-height", h});
    window_w_ = w;
    window_h_ = h;
  }
  // The region is the inner frame at the treeview's size, so that the view
  // reaches the last column's right edge and no further.
  const std::string region = tk::Obj::list({0, 0, w, h}).str();
  if (region != canvas.cget("-scrollregion")) {
    interp_.call({canvas.path(), "configure", "-scrollregion", region});
    // The canvas starts its view at its own corner, under its outline, and
    // keeps that view while it lies inside the region: the list's first
    // pixels would be hidden. Up and down, the canvas never moves.
    if (!region_set_) interp_.call({canvas.path(), "xview", "moveto", 0});
    interp_.call({canvas.path(), "yview", "moveto", 0});
    region_set_ = true;
  }
  if (layout.scrollbars != scroll_y.is_gridded()) {
    if (layout.scrollbars) {
      scroll_x.grid_show();
      scroll_y.grid_show();
    } else {
      scroll_x.grid_remove();
      scroll_y.grid_remove();
    }
  }
  set_scrollbar();
}

void TableTreeview::move_view(const ViewRequest& request) {
  if (destroyed_) return;
  view_.apply(request);
  refresh();
  set_scrollbar();
}

std::string TableTreeview::yview(const std::vector<std::string>& args) {
  if (destroyed_) return {};
  if (const std::optional<ViewRequest> request = parse_view_request(args)) move_view(*request);
  const std::pair<double, double> f = view_.fractions();
  return tk::Obj::list({f.first, f.second}).str();
}

void TableTreeview::destroy_table() {
  if (destroyed_) return;
  destroyed_ = true;
  for (const tk::Widget* w : {&tree, &tree_frame, &canvas, &frame_})
    if (*w && w->exists()) w->destroy();
  for (tk::Command* c : {&view_command_, &resized_command_, &wheel_command_, &selected_command_, &keys_command_,
                         &restyled_command_})
    c->reset();
  slots_.clear();
}

}  // namespace velutra
