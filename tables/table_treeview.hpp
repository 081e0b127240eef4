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
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tables/row_store.hpp"
#include "tables/table_view.hpp"
#include "tk/interp.hpp"
#include "tk/widget.hpp"

namespace velutra {

class TableTreeview : public TableView {
 public:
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

  // The scroll rule, also run when `tree_frame` changes size.
  void update_scroll_region();

  // The vertical view, as a scrollbar drives it: "moveto fraction",
  // "scroll n units" or "scroll n pages".
  void yview(const std::vector<std::string>& args);

  std::size_t row_count() const { return rows_.size(); }
  std::vector<std::string> row(std::size_t row_idx) const { return rows_.row(row_idx); }
  // Position of the first row in view, and how many rows are wholly in view.
  std::size_t first_shown() const { return first_; }
  int shown_rows() const { return shown_rows_; }
  int heading_height() const { return heading_height_; }
  int row_height() const { return row_height_; }

  // Fields as the component describes itself.
  int nrows, ncols, colwidth;
  std::vector<std::string> col_headers;
  std::vector<std::string> header_font;
  tk::Widget canvas, tree_frame, scroll_x, scroll_y, tree;
  std::string inner_window;  // the canvas's window item

 private:
  void create_scrollable_area();
  void build_table();
  // Puts the rows from `first_` on into the treeview.
  void refresh();
  void clamp_first();
  // Fits the rows in view to the canvas's height; returns that height.
  int fit_view();
  bool laid_out() const;
  // The scroll rule on the sizes as they are now.
  void apply_scroll_rule();
  void set_scrollbar();
  void selection_changed();
  void key(const std::string& which);

  tk::Interp& interp_;
  RowStore rows_;
  std::unordered_map<std::size_t, std::string> row_tags_;
  std::unordered_set<std::size_t> selected_;  // selected rows, in view or not
  std::vector<std::string> slots_;  // item ids of the rows in view
  // The commands the list registered: its vertical view, its size changes,
  // the wheel, the selection and the keys.
  tk::Command view_command_, resized_command_, wheel_command_, selected_command_, keys_command_;
  std::size_t display_rows_ = 0;  // the list's height in rows
  std::size_t first_ = 0;
  int shown_rows_ = 0;  // rows wholly in view
  int tree_rows_ = 0;   // the treeview's own height in rows (the last may be hidden)
  int heading_height_ = 0;
  int row_height_ = 1;
  int window_w_ = -1, window_h_ = -1;  // the window item's size, as last set
  double bar_top_ = -1, bar_bottom_ = -1;  // the vertical scrollbar, as last set
  std::size_t rendered_first_ = 0;  // first_ when the treeview was last filled
  bool dirty_ = true;  // rows in view changed since then
  bool destroyed_ = false;
};

}  // namespace velutra
