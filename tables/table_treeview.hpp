// The row list table: rows under fixed column headings in one headings-only
// treeview, inside a visible area of fixed size that gains both scrollbars
// when the list is larger than the area in either direction.
//
// The rows are kept here, not as treeview items: the treeview holds only the
// rows that fit in the visible area, and the vertical scrollbar moves which
// rows those are. A list of a million rows is so never a window taller than
// the area (X refuses windows above 32,767 pixels) and a scroll step costs
// the same at any length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tables/row_list_layout.hpp"
#include "tables/row_store.hpp"
#include "tables/scroll_axis.hpp"
#include "tables/table_view.hpp"
#include "tk/interp.hpp"
#include "tk/widget.hpp"

namespace velutra {

class TableTreeview : public TableView {
 public:
  // Sizes are pixels of a 96-dpi screen; the list scales them to the screen.
  struct Settings {
    int nrows = 0;     // display height in rows until the first `update`
    int ncols = 0;     // values in every row
    int colwidth = 0;  // pixels per column; 0: from the size rules
    std::vector<std::string> col_headers;  // empty: "Col 1", "Col 2", ...
    int max_width = 400;  // visible area; 0: from the size rules
    int max_height = 350;
    std::vector<std::string> header_font = {"TkDefaultFont", "11", "bold"};
    std::vector<tk::Obj> frame_options;  // passed on to the component's frame
  };

  // Builds the empty list as a child of `parent`. Throws invalid_argument
  // when the column width cannot be worked out (no columns, no width).
  TableTreeview(const tk::Widget& parent, Settings settings);
  ~TableTreeview() override;
  TableTreeview(const TableTreeview&) = delete;
  TableTreeview& operator=(const TableTreeview&) = delete;

  // Appends a row; throws invalid_argument "Row must have {ncols} values."
  // and adds nothing when the count is wrong.
  void insert_row(const std::vector<std::string>& values);
  // Appends rows already checked for their width (a loaded file's rows).
  void insert_rows(RowStore rows);
  // Makes the display height the number of rows and applies the scroll rule.
  void update();
  void destroy_table() override;

  int get_treewidth() const { return max_width_; }
  // Throws invalid_argument "La fila {row_idx} está fuera de rango".
  void set_row(long long row_idx, std::vector<std::string> values);
  void clear_table();
  void hide_table();
  void show_table();
  // Throws out_of_range for a position outside the list.
  void color_row(long long row_idx, const std::string& bg_color = "yellow");

  // The scroll rule, also run when `tree_frame` or the canvas changes size.
  void update_scroll_region();

  // The vertical view, as a scrollbar drives it: "moveto fraction",
  // "scroll n units" or "scroll n pages"; other words change nothing.
  // Answers the scrollbar's fractions, as Tk's views do.
  std::string yview(const std::vector<std::string>& args);

  std::size_t row_count() const { return rows_.size(); }
  std::vector<std::string> row(std::size_t row_idx) const { return rows_.row(row_idx); }
  // Position of the first row in view, and how many rows are wholly in view.
  std::size_t first_shown() const { return view_.first(); }
  int shown_rows() const { return static_cast<int>(view_.whole_in_view()); }
  // The row the keyboard is on, if any.
  std::optional<std::size_t> cursor_row() const { return cursor_; }
  int heading_height() const { return heading_height_; }
  int row_height() const { return row_height_; }

  // Fields as the component describes itself; sizes in this screen's pixels.
  int nrows, ncols, colwidth;
  std::vector<std::string> col_headers;
  std::vector<std::string> header_font;
  tk::Widget canvas, tree_frame, scroll_x, scroll_y, tree;
  std::string inner_window;  // the canvas's window item

 private:
  void configure_styles();
  void create_scrollable_area();
  void build_table();
  void bind_keys();
  // Heading and row heights, as the treeview's style draws them now.
  void measure_rows();
  // Puts the rows from the first in view on into the treeview.
  void refresh();
  // Whether the caller has placed the component and its frame has its size.
  bool placed() const;
  // The canvas's inner area with no scrollbars beside it, as the placed
  // component's frame really holds it.
  RowListSizes::Room room() const;
  // The scroll rule on the sizes as they are now.
  void apply_scroll_rule();
  // Moves the view and shows the rows it moved to.
  void move_view(const ViewRequest& request);
  void set_scrollbar();
  void selection_changed();
  void key(const std::string& keysym);

  tk::Interp& interp_;
  RowStore rows_;
  std::unordered_map<std::size_t, std::string> row_tags_;
  std::unordered_set<std::size_t> selected_;  // selected rows, in view or not
  std::optional<std::size_t> cursor_;         // the keyboard's row, in view or not
  std::vector<std::string> slots_;  // item ids of the rows in view
  // The commands the list registered: its vertical view, its size changes,
  // the wheel, the selection, the keys and the theme's changes.
  tk::Command view_command_, resized_command_, wheel_command_, selected_command_, keys_command_,
      restyled_command_;
  // Over the list's display height: rows of the treeview's row height, as
  // many pixels in view as the rows wholly seen take.
  ScrollAxis view_;
  std::size_t display_rows_ = 0;  // the list's height in rows
  int tree_rows_ = 0;  // the treeview's own height in rows (the last may be hidden)
  int heading_height_ = 0;
  int row_height_ = 1;
  int canvas_inset_ = 0;  // the canvas's highlight and border, on each side
  int window_w_ = -1, window_h_ = -1;  // the window item's size, as last set
  std::pair<double, double> bar_{-1, -1};  // the vertical scrollbar, as last set
  std::size_t rendered_first_ = 0;  // first row in view when the treeview was last filled
  bool dirty_ = true;  // rows in view changed since then
  bool marks_dirty_ = true;  // the selection or the keyboard's row may differ from the treeview's
  bool region_set_ = false;  // the canvas's scroll region has been set once
  bool destroyed_ = false;
};

}  // namespace velutra
