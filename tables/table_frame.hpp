// The cell grid table: nrows x ncols single-line cells with a header label
// above every column and before every row, inside a visible area of fixed
// size that shows its two scrollbars only when the grid is larger.
//
// Misuse raises std::invalid_argument with a fixed message (and changes
// nothing); a position outside the grid in the other operations fails as a
// lookup, std::out_of_range. The component never shows a box itself.
#pragma once

#include <string>
#include <vector>

#include "tables/table_view.hpp"
#include "tk/interp.hpp"
#include "tk/widget.hpp"

namespace velutra {

struct TableFrameOptions {
  int max_width = 0;  // 0: (ncols + 1) x colwidth, at most 400
  int max_height = 275;
  int colwidth = 52;
  int row_height = 32;  // accepted and not read: a row is as tall as its tallest widget
  std::vector<std::string> row_headers;  // empty: "Row 1", "Row 2", ...
  std::vector<std::string> col_headers;  // empty: "Col 1", "Col 2", ...
  tk::Obj header_font = tk::Obj::list({"TkDefaultFont", 12, "bold"});
  std::string row_header_color = "lightgray";
  std::string col_header_color = "lightgray";
  std::string cell_style = "Custom.TEntry";
  std::vector<tk::Obj> frame_options;  // passed on to the component's own ttk::frame
};

class TableFrame : public TableView {
 public:
  TableFrame(tk::Interp& interp, const std::string& parent, int nrows, int ncols,
             TableFrameOptions options = {});
  ~TableFrame() override;
  TableFrame(const TableFrame&) = delete;
  TableFrame& operator=(const TableFrame&) = delete;

  std::string get_cell_value(int row, int col) const;
  void set_cell_value(int row, int col, const std::string& value);
  void set_row(int row, const std::vector<std::string>& values);
  void set_col(int col, const std::vector<std::string>& values);
  void color_cell(int row, int col, const std::string& fg_color = "black",
                  const std::string& bg_color = "yellow");
  void color_row(int row, const std::string& fg_color = "black", const std::string& bg_color = "yellow");
  void color_col(int col, const std::string& fg_color = "black", const std::string& bg_color = "yellow");

  // The style color_cell gives cell (row, col): "Cell{row}_{col}.TEntry"
  // with these colours in every state, set only when it holds others. A
  // caller that knows its colours sets them before building the table: a
  // style change costs a new layout of every themed widget in the window.
  static std::string colour_style(tk::Interp& interp, int row, int col, const std::string& fg_color,
                                  const std::string& bg_color);
  void lock_cells();
  void destroy_table() override;

  void clear_table();
  void hide_table();
  void show_table();
  void hide_cells();
  void show_cells();
  void unlock_cells();
  void set_cell_editable(int row, int col, bool editable = true);
  void set_cell_bold(int row, int col);

  // Sizes the inner frame to its natural size and shows or hides both
  // scrollbars; also the handler of the inner frame's <Configure>.
  void update_scroll_region();

  // The cell's entry widget (for tests and callers that bind to it).
  const tk::Widget& cell(int row, int col) const;

  const int nrows;
  const int ncols;
  const tk::Obj header_font;
  const std::string row_header_color;
  const std::string col_header_color;
  const std::string cell_style;
  std::vector<std::string> row_headers;
  std::vector<std::string> col_headers;
  std::string boldFont;  // this component's own bold font

  tk::Widget canvas, scrollable_frame, scroll_x, scroll_y;
  std::string inner_window;  // the canvas item holding scrollable_frame

 private:
  void create_scrollable_area();
  void build_table();

  tk::Interp& interp_;
  std::vector<tk::Widget> entries_;  // row by row, left to right
  tk::Command configure_command_;
  bool destroyed_ = false;
};

}  // namespace velutra
