// The cell grid table: nrows x ncols single-line cells with a header label
// above every column and before every row, inside a visible area of fixed
// size that shows its two scrollbars only when the grid is larger.
//
// The cells are kept here, not in widgets: a pool of entries and labels
// covers the visible area and a cell beyond it on each side, and the pool is
// refilled as the view moves. So a grid of any size is a few hundred widgets
// that never pass the X server's 32,767-pixel limit, and a scroll step costs
// the same at any size. The view moves in whole cells; the header row and the
// header column stay in view while the cells move under them.
//
// Pixel sizes are given as on a 96-dpi screen and scaled to the screen's.
//
// Misuse raises std::invalid_argument with a fixed message (and changes
// nothing); a position outside the grid in the other operations fails as a
// lookup, std::out_of_range. The component never shows a box itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tables/cell_texts.hpp"
#include "tables/grid_cells.hpp"
#include "tables/scroll_axis.hpp"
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

  // The operations below change the cells at once; what the pool shows
  // follows at the next idle moment, or at update_scroll_region().
  std::string get_cell_value(int row, int col) const;
  void set_cell_value(int row, int col, const std::string& value);
  void set_row(int row, const std::vector<std::string>& values);
  void set_col(int col, const std::vector<std::string>& values);
  void color_cell(int row, int col, const std::string& fg_color = "black",
                  const std::string& bg_color = "yellow");
  void color_row(int row, const std::string& fg_color = "black", const std::string& bg_color = "yellow");
  void color_col(int col, const std::string& fg_color = "black", const std::string& bg_color = "yellow");

  // The style of a coloured cell (row, col): "Cell{row}_{col}.TEntry" with
  // these colours in every state, set only when it holds others (a style
  // change lays out every themed widget of the window again). The entry that
  // shows a coloured cell takes its style.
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

  // The scroll rule on the space the canvas really shows, and the pool
  // refilled for the view; also the handler of the canvas's <Configure>.
  void update_scroll_region();

  // The view, as the scrollbars, the wheel and the keys move it: "x" or "y",
  // then "moveto fraction", "scroll n units" or "scroll n pages".
  void view(const tk::Args& args);
  // The same move, of the view in one direction, "x" or "y".
  void move_view(const std::string& direction, const ViewRequest& request);
  // The first row and column of cells in view.
  int first_row() const { return static_cast<int>(rows_.first()); }
  int first_col() const { return static_cast<int>(cols_.first()); }
  const ScrollAxis& row_axis() const { return rows_; }
  const ScrollAxis& col_axis() const { return cols_; }

  // The keyboard's cell: moving it brings it into view and gives its entry
  // the focus.
  void focus_cell(int row, int col);
  std::pair<int, int> focused_cell() const { return focus_; }

  // The entry that shows cell (row, col), placed in or just beside the
  // visible area, or null when the cell is farther out of view.
  const tk::Widget* entry_showing(int row, int col) const;
  // The label that shows the header of column `index` (or of row `index`).
  const tk::Widget* header_showing(bool column, int index) const;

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
  // Inside scrollable_frame: the column headers, the row headers and the
  // cells, each clipping what lies beyond its edges.
  tk::Widget col_heads, row_heads, body;

 private:
  // Where a pool widget is placed; `shown` false when it is out of the layout.
  struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    bool shown = false;
    bool operator==(const Place&) const = default;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct CellSlot {
    tk::Widget entry;
    std::string var;     // the entry's text variable
    std::size_t cell = kNone;  // row * ncols + col
    std::string text;    // the text last given to the entry
    bool stale = false;  // the cell's text was set since: the entry is given it again
    std::string style;
    bool locked = false;
    bool bold = false;
    bool touched = false;  // clicked or focused: its cursor and selection may have moved
    Place placed;
  };
  struct HeadSlot {
    tk::Widget label;
    std::size_t index = kNone;
    Place placed;
  };
  // The most colour styles a table makes when its cells are coloured; those
  // of further coloured cells are made when the cells come into view.
  static constexpr std::size_t kStylesMadeAtOnce = 8192;

  void create_scrollable_area();
  // The wheel, the keys, the focus and the clicks over the whole table.
  void bind_wheel_and_keys();
  void build_table();
  void check_cell(int row, int col) const;
  std::size_t index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(ncols) + static_cast<std::size_t>(col);
  }
  void set_look(std::size_t cell, std::uint32_t look);
  // Writes a cell's text and has the widget showing it take it again.
  void write_cell(int row, int col, std::string_view value);

  // Sizes of each column and row, from the header texts and the cells' looks.
  void measure();
  std::pair<int, int> entry_size(std::uint32_t look, bool bold);
  std::pair<int, int> label_size(const std::string& text);
  bool laid_out() const;
  void grow_pool(std::size_t rows, std::size_t cols);
  tk::Widget new_label(const tk::Widget& sheet, std::size_t n, const std::string& background);
  void fill();
  // The header labels of the cells `row_at` and `col_at` (of each pool place)
  // show, on sheets whose first cell lies at (x0, y0) of the grid.
  void fill_headers(const std::vector<std::size_t>& row_at, const std::vector<std::size_t>& col_at, long long x0,
                    long long y0);
  void show_cell(CellSlot& slot, std::size_t row, std::size_t col, long long x, long long y);
  void place(const tk::Widget& w, Place& placed, const Place& wanted);
  void flush(CellSlot& slot);
  // The pool widget that holds `cell`, placed or not, or null.
  const CellSlot* slot_showing(std::size_t cell) const;
  CellSlot* holding(std::size_t cell);
  static std::string position_style(int row, int col);
  CellSlot* slot_of(const std::string& path);
  void set_scrollbars();
  void schedule();

  // The keyboard and the mouse.
  void key(const std::string& which);
  // Moves the focus to a cell and brings it into view; `moved` when the
  // view has moved since it was last filled.
  void move_focus(int row, int col, bool moved = false);
  void leave(bool forward);
  void focus_in(const std::string& path);
  void pressed(const std::string& path);
  void keep_focus();

  tk::Interp& interp_;
  unsigned id_ = 0;
  int pad_ = 1;      // space on each side of a header or cell
  int border_ = 1;   // the header labels' border
  GridCells grid_;  // the cells' texts, looks and locks
  std::map<std::pair<std::string, bool>, std::pair<int, int>> entry_sizes_;
  std::unordered_map<std::size_t, std::uint32_t> styled_;  // colour styles set, by position
  std::string plain_font_;  // an entry's own font, given back when it leaves cell (0, 0)

  ScrollAxis rows_, cols_;
  std::vector<int> col_w_, row_h_;  // with the space around each cell
  int head_w_ = 0, head_h_ = 0;     // the header column's width, the header row's height
  int label_extra_w_ = 0, label_extra_h_ = 0, label_line_ = 0;
  bool measured_ = false;

  std::vector<CellSlot> cells_;  // pool_rows_ x pool_cols_, row by row
  std::vector<HeadSlot> col_slots_, row_slots_;
  std::size_t pool_rows_ = 0, pool_cols_ = 0;
  std::unordered_map<std::string, std::size_t> slot_by_path_;
  std::string bind_tag_;

  // The pool widgets lie on sheets inside the strips, each sheet a window far
  // larger than the view: a step moves the sheets, and only the widgets that
  // go round to the other side move on them. A widget's place on a sheet is
  // its cell's offset from the sheet's first cell, `base_r_` and `base_c_`,
  // which move on when the view goes past them or far enough to near the
  // X server's 32,767-pixel limit.
  tk::Widget col_sheet_, row_sheet_, body_sheet_;
  std::size_t base_r_ = 0, base_c_ = 0;

  // The sizes last set, so that nothing is set twice.
  int frame_w_ = -1, frame_h_ = -1;
  Place col_heads_at_, row_heads_at_, body_at_, col_sheet_at_, row_sheet_at_, body_sheet_at_;
  bool bars_shown_ = false;
  std::pair<double, double> bar_x_{-1, -1}, bar_y_{-1, -1};

  std::pair<int, int> focus_{0, 0};

  tk::Command configure_command_, view_command_, wheel_command_, keys_command_, focus_command_,
      press_command_, idle_command_;
  std::string idle_after_;  // the pending refill, as `after` named it
  bool destroyed_ = false;
};

}  // namespace velutra
