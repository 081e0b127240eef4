#include "tables/table_treeview.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velutra {
namespace {

// A cell is shown in a column a few dozen characters wide; past this many
// bytes the toolkit would spend seconds measuring text nobody can see, so the
// treeview gets the beginning of the cell and an ellipsis. The row keeps it all.
constexpr std::size_t kShownCellBytes = 1024;

tk::Obj shown_cells(const std::vector<std::string_view>& cells) {
  std::vector<tk::Obj> out;
  out.reserve(cells.size());
  for (std::string_view cell : cells) {
    if (cell.size() <= kShownCellBytes) {
      out.emplace_back(cell);
      continue;
    }
    std::size_t cut = kShownCellBytes;
    while (cut > 0 && (static_cast<unsigned char>(cell[cut]) & 0xC0) == 0x80) --cut;
    out.emplace_back(std::string(cell.substr(0, cut)) + "\u2026");
  }
  return tk::Obj::list(out);
}

std::string next_path(const tk::Widget& parent) {
  static unsigned counter = 0;
  const std::string base = parent.path() == "." ? "" : parent.path();
  return base + ".rowlist" + std::to_string(++counter);
}

}  // namespace

TableTreeview::TableTreeview(const tk::Widget& parent, Settings s)
    : nrows(std::max(0, s.nrows)),
      ncols(s.ncols),
      colwidth(s.colwidth),
      col_headers(std::move(s.col_headers)),
      header_font(std::move(s.header_font)),
      interp_(parent.interp()) {
  // Size rules, before anything is built.
  max_width_ = s.max_width != 0 ? s.max_width : ncols * (colwidth + 10);
  if (colwidth == 0) {
    if (ncols < 1) throw std::invalid_argument("A list needs at least one column to size them");
    colwidth = max_width_ / ncols - 5;
  }
  max_height_ = s.max_height;
  display_rows_ = static_cast<std::size_t>(nrows);

  std::vector<tk::Obj> create = {"ttk::frame", next_path(parent)};
  create.insert(create.end(), s.frame_options.begin(), s.frame_options.end());
  interp_.call(create);
  frame_ = tk::Widget(interp_, create[1].str());

  // The style table is global: every list sets these again.
  interp_.call({"ttk::style", "configure", "mystyle.Treeview", "-highlightthickness", 0, "-bd", 0,
                "-font", tk::Obj::list({"Calibri", 11})});
  interp_.call({"ttk::style", "configure", "mystyle.Treeview.Heading", "-background", "green3",
                "-font", tk::Obj::list_of(header_font)});

  if (col_headers.empty())
    for (int n = 1; n <= ncols; ++n) col_headers.push_back("Col " + std::to_string(n));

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

void TableTreeview::create_scrollable_area() {
  const std::string& p = frame_.path();
  canvas = tk::Widget::create(interp_, "canvas", p + ".canvas",
                              {"-width", max_width_, "-height", max_height_});
  tree_frame = tk::Widget::create(interp_, "ttk::frame", canvas.path() + ".tree_frame");
  inner_window = interp_.call({canvas.path(), "create", "window", 0, 0, "-anchor", "nw",
                               "-window", tree_frame.path()});

  view_command_ = interp_.command(
      [this](const tk::Args& args) {
        yview(args);
        return std::string();
      },
      "");
  scroll_x = tk::Widget::create(interp_, "ttk::scrollbar", p + ".scroll_x",
                                {"-orient", "horizontal", "-command",
                                 tk::Obj::list({canvas.path(), "xview"})});
  scroll_y = tk::Widget::create(interp_, "ttk::scrollbar", p + ".scroll_y",
                                {"-orient", "vertical", "-command", view_command_});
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
  // (its parent may hold less room): the rows in view follow what is seen.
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
  // The list's height is worked out from the heading and row heights rather
  // than laid out: measure them once.
  heading_height_ = tree.winfo_int("reqheight");
  tree.configure({"-height", 1});
  row_height_ = std::max(1, tree.winfo_int("reqheight") - heading_height_);
  tree.configure({"-height", 0});

  tree.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", 0, "-pady", 0});

  // The wheel over the list scrolls the rows, three a notch.
  for (const tk::Widget* w : {&tree, &canvas}) {
    interp_.bind(w->path(), "<Button-4>", {view_command_, "scroll", -3, "units"});
    interp_.bind(w->path(), "<Button-5>", {view_command_, "scroll", 3, "units"});
  }
  wheel_command_ = interp_.command(
      [this](const tk::Args& args) {
        const int delta = args.empty() ? 0 : std::stoi(args[0]);
        if (delta != 0) yview({"scroll", std::to_string(delta > 0 ? -3 : 3), "units"});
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
  keys_command_ = interp_.command(
      [this](const tk::Args& args) {
        if (!args.empty()) key(args[0]);
        return std::string();
      },
      "");
  for (const auto& [event, name] : {std::pair{"<Up>", "up"}, {"<Down>", "down"}, {"<Prior>", "prior"},
                                    {"<Next>", "next"}})
    interp_.bind(tree.path(), event, {keys_command_, name});

  update_scroll_region();  // which first lets the pending layout run
}

void TableTreeview::insert_row(const std::vector<std::string>& values) {
  if (values.size() != static_cast<std::size_t>(ncols))
    throw std::invalid_argument("Row must have " + std::to_string(ncols) + " values.");
  rows_.append(values);
  if (rows_.size() - 1 < first_ + static_cast<std::size_t>(tree_rows_)) {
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
  dirty_ = true;
  display_rows_ = 0;
  first_ = 0;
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

void TableTreeview::clamp_first() {
  const std::size_t shown = static_cast<std::size_t>(shown_rows_);
  const std::size_t last_first = display_rows_ > shown ? display_rows_ - shown : 0;
  first_ = std::min(first_, last_first);
}

void TableTreeview::refresh() {
  if (destroyed_) return;
  clamp_first();
  const std::size_t available = rows_.size() > first_ ? rows_.size() - first_ : 0;
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(tree_rows_), available);
  // Setting the same values again would redraw the list for nothing.
  if (!dirty_ && first_ == rendered_first_ && wanted == slots_.size()) return;
  dirty_ = false;
  rendered_first_ = first_;
  while (slots_.size() > wanted) {
    tree.call({"delete", slots_.back()});
    slots_.pop_back();
  }
  for (std::size_t s = 0; s < wanted; ++s) {
    const std::size_t r = first_ + s;
    const auto tag = row_tags_.find(r);
    const tk::Obj tags = tag == row_tags_.end() ? tk::Obj::list({}) : tk::Obj::list({tag->second});
    const tk::Obj values = shown_cells(rows_.row_view(r));
    if (s < slots_.size()) {
      tree.call({"item", slots_[s], "-values", values, "-tags", tags});
    } else {
      slots_.push_back(tree.call({"insert", "", "end", "-values", values, "-tags", tags}));
    }
  }
  // The selection belongs to rows, not to the items that show them.
  std::vector<tk::Obj> picked;
  for (std::size_t s = 0; s < slots_.size(); ++s)
    if (selected_.count(first_ + s)) picked.emplace_back(slots_[s]);
  const std::string now = tree.call({"selection"});
  const std::string want = tk::Obj::list(picked).str();
  if (now != want) tree.call({"selection", "set", tk::Obj::list(picked)});
}

void TableTreeview::selection_changed() {
  if (destroyed_) return;
  // Rows out of view keep their selection; those in view take the treeview's.
  for (std::size_t s = 0; s < slots_.size(); ++s) selected_.erase(first_ + s);
  for (const std::string& item : tk::split_list(interp_, tree.call({"selection"}))) {
    const auto it = std::find(slots_.begin(), slots_.end(), item);
    if (it != slots_.end()) selected_.insert(first_ + static_cast<std::size_t>(it - slots_.begin()));
  }
}

void TableTreeview::key(const std::string& which) {
  if (destroyed_ || slots_.empty()) return;
  const std::string focus = tree.call({"focus"});
  // At the edge of the view the arrow keys move the rows; elsewhere the
  // treeview moves its focus as usual.
  if (which == "up" && focus == slots_.front()) yview({"scroll", "-1", "units"});
  else if (which == "down" && focus == slots_[std::min(slots_.size(), static_cast<std::size_t>(std::max(1, shown_rows_))) - 1])
    yview({"scroll", "1", "units"});
  else if (which == "prior") yview({"scroll", "-1", "pages"});
  else if (which == "next") yview({"scroll", "1", "pages"});
}

void TableTreeview::set_scrollbar() {
  if (destroyed_) return;
  double top = 0.0;
  double bottom = 1.0;
  if (display_rows_ > static_cast<std::size_t>(shown_rows_)) {
    const double total = static_cast<double>(display_rows_);
    top = static_cast<double>(first_) / total;
    bottom = static_cast<double>(first_ + static_cast<std::size_t>(shown_rows_)) / total;
  }
  if (top != bar_top_ || bottom != bar_bottom_) {
    scroll_y.call({"set", top, bottom});
    bar_top_ = top;
    bar_bottom_ = bottom;
  }
}

bool TableTreeview::laid_out() const {
  // Placed by its caller, the component's canvas has its real size even
  // before it is shown; until then it has none worth reading.
  return frame_.winfo("manager") != "" && canvas.winfo_int("height") > 1;
}

int TableTreeview::fit_view() {
  // What the canvas shows once laid out; before that, the size it asks for.
  int seen_h = max_height_;
  if (laid_out()) {
    const int edge = std::stoi(canvas.cget("-highlightthickness")) + std::stoi(canvas.cget("-borderwidth"));
    seen_h = std::max(1, canvas.winfo_int("height") - 2 * edge);
  }
  // The treeview keeps the height of the area it asks for (or more, when it
  // is given more), and the rows wholly in view are those the scrolling deals
  // in; a canvas given less height then hides the last rows of the treeview
  // without a new layout and a second drawing of the list.
  const int fit_asked = std::max(1, (max_height_ - heading_height_) / row_height_);
  const int fit_seen = std::max(1, (seen_h - heading_height_) / row_height_);
  const auto rows = [&](int fit) {
    return static_cast<int>(std::min<std::size_t>(display_rows_, static_cast<std::size_t>(fit)));
  };
  shown_rows_ = rows(fit_seen);
  const int height = rows(std::max(fit_asked, fit_seen));
  if (height != tree_rows_) {
    tree_rows_ = height;
    tree.configure({"-height", tree_rows_});
  }
  refresh();
  return seen_h;
}

void TableTreeview::update_scroll_region() {
  if (destroyed_) return;
  // The rows in view are fitted to the canvas's current height first, so that
  // the idle work below draws the list once, at its new height.
  fit_view();
  // Until the list is placed, nothing of its layout is pending that the rule
  // reads (the treeview's requested size is always current), and the window's
  // idle work would only be done once more.
  if (laid_out()) interp_.call({"update", "idletasks"});
  apply_scroll_rule();
}

void TableTreeview::apply_scroll_rule() {
  if (destroyed_) return;  // the idle work may have run a handler that destroyed the list
  const int seen_h = fit_view();

  const int w = tree.winfo_int("reqwidth");
  // The list's full height, as if every row were laid out.
  const double full = static_cast<double>(heading_height_) +
                      static_cast<double>(display_rows_) * static_cast<double>(row_height_);
  const int h = heading_height_ + tree_rows_ * row_height_;
  // Each setting is made only when it changes: the size-change event runs
  // this again, and every change would redraw the list once more.
  if (w != window_w_ || h != window_h_) {
    interp_.call({canvas.path(), "itemconfigure", inner_window, "-width", w, "-height", h});
    window_w_ = w;
    window_h_ = h;
  }
  // Both scrollbars on any overflow of the visible area, and also when the
  // parent gives the canvas less height than it asks for, so that no row is
  // ever out of reach. (Sideways only the visible area counts: a parent a few
  // pixels too narrow clips the edge of the last column, and scrollbars on
  // every short list would cost more than they give.)
  const bool overflow = w > max_width_ || full > max_height_ || (laid_out() && full > seen_h);
  const std::string region =
      overflow ? interp_.call({canvas.path(), "bbox", "all"}) : tk::Obj::list({0, 0, w, h}).str();
  if (region != canvas.cget("-scrollregion"))
    interp_.call({canvas.path(), "configure", "-scrollregion", region});
  if (overflow != scroll_y.is_gridded()) {
    if (overflow) {
      scroll_x.grid_show();
      scroll_y.grid_show();
    } else {
      scroll_x.grid_remove();
      scroll_y.grid_remove();
    }
  }
  set_scrollbar();
}

void TableTreeview::yview(const std::vector<std::string>& args) {
  if (destroyed_ || args.empty()) return;
  const std::size_t shown = static_cast<std::size_t>(shown_rows_);
  if (args[0] == "moveto" && args.size() >= 2) {
    const double f = std::stod(args[1]);
    if (std::isnan(f)) return;
    first_ = static_cast<std::size_t>(
        std::llround(std::clamp(f, 0.0, 1.0) * static_cast<double>(display_rows_)));
  } else if (args[0] == "scroll" && args.size() >= 3) {
    long long step = std::clamp<long long>(std::stoll(args[1]), -(1LL << 40), 1LL << 40);
    if (args[2].rfind("page", 0) == 0) step *= static_cast<long long>(std::max<std::size_t>(1, shown));
    // Steps past either end stop there (refresh clamps the far end).
    const std::size_t size = static_cast<std::size_t>(step < 0 ? -step : step);
    if (step < 0) first_ = size > first_ ? 0 : first_ - size;
    else first_ += std::min(size, display_rows_);
  } else {
    return;
  }
  refresh();
  set_scrollbar();
}

void TableTreeview::destroy_table() {
  if (destroyed_) return;
  destroyed_ = true;
  for (const tk::Widget* w : {&tree, &tree_frame, &canvas, &frame_})
    if (*w && w->exists()) w->destroy();
  for (tk::Command* c : {&view_command_, &resized_command_, &wheel_command_, &selected_command_, &keys_command_})
    c->reset();
  slots_.clear();
}

}  // namespace velutra
