// The cell grid's operations on its cells: their values, colours and locks.
// Each writes the cells (tables/grid_cells) and has the pool's widgets that
// show them take the change at the next refill.
#include <string>
#include <string_view>
#include <vector>

#include "tables/grid_cells.hpp"
#include "tables/table_frame.hpp"

namespace velutra {

using tk::Obj;

void TableFrame::check_cell(int row, int col) const { grid_.check_cell(row, col); }

std::string TableFrame::get_cell_value(int row, int col) const {
  check_cell(row, col);
  // An editable cell in view may hold what the user typed.
  if (const CellSlot* slot = slot_showing(index(row, col)); slot && !slot->locked && !slot->stale) {
    std::string now = interp_.get_var(slot->var);
    if (now != slot->text) return now;
  }
  return std::string(grid_.text(static_cast<std::size_t>(row), static_cast<std::size_t>(col)));
}

void TableFrame::write_cell(int row, int col, std::string_view value) {
  grid_.set_text(static_cast<std::size_t>(row), static_cast<std::size_t>(col), value);
  // The widget is given the text again even when it equals what it was last
  // given: the user may have typed over it since.
  if (CellSlot* slot = holding(index(row, col))) slot->stale = true;
}

void TableFrame::set_cell_value(int row, int col, const std::string& value) {
  check_cell(row, col);
  write_cell(row, col, value);
  schedule();
}

void TableFrame::set_row(int row, const std::vector<std::string>& values) {
  grid_.check_row_values(values.size());
  if (ncols > 0) check_cell(row, 0);
  for (int k = 0; k < ncols; ++k) write_cell(row, k, values[static_cast<std::size_t>(k)]);
  schedule();
}

void TableFrame::set_col(int col, const std::vector<std::string>& values) {
  grid_.check_col_values(values.size());
  if (nrows > 0) check_cell(0, col);
  for (int k = 0; k < nrows; ++k) write_cell(k, col, values[static_cast<std::size_t>(k)]);
  schedule();
}

std::string TableFrame::position_style(int row, int col) {
  return "Cell" + std::to_string(row) + "_" + std::to_string(col) + ".TEntry";
}

std::string TableFrame::colour_style(tk::Interp& interp, int row, int col, const std::string& fg_color,
                                     const std::string& bg_color) {
  const std::string style = position_style(row, col);
  // The colours each position's style was last given, kept in the
  // interpreter beside the styles: only this function sets these styles, so
  // one look there tells whether they must be set again.
  const std::string given = "::VelutraCellStyleColours(" + style + ")";
  const Obj colours = Obj::list({fg_color, bg_color});
  if (interp.call({"info", "exists", given}) == "1" && interp.get_var(given) == colours.str()) return style;
  interp.call({"ttk::style", "configure", style, "-foreground", fg_color, "-background", bg_color});
  interp.call({"ttk::style", "map", style, "-foreground",
               Obj::list_of({"readonly", fg_color, "disabled", fg_color, "!disabled", fg_color}), "-fieldbackground",
               Obj::list_of({"readonly", bg_color, "disabled", bg_color, "!disabled", bg_color})});
  interp.set_var(given, colours);
  return style;
}

void TableFrame::set_look(std::size_t cell, std::uint32_t look) {
  // Looks of another style may have another size: the rows and columns are
  // measured again before they are next shown.
  if (grid_.set_look(cell, look)) measured_ = false;
  schedule();
}

void TableFrame::color_cell(int row, int col, const std::string& fg_color, const std::string& bg_color) {
  check_cell(row, col);
  const std::size_t cell = index(row, col);
  const std::uint32_t look = grid_.colour_look(fg_color, bg_color);
  set_look(cell, look);
  if (styled_.size() < kStylesMadeAtOnce) {
    // The position's style now, with the other cells coloured by the same
    // handler: the change of styles lays out the window's themed widgets
    // once for them all, at the next idle moment, where a style made when
    // its cell first comes into view would do it in the middle of a step.
    colour_style(interp_, row, col, fg_color, bg_color);
    styled_[cell] = look;
  } else {
    // Past that many, made as they come into view (and seen at the next
    // refill when a look kept changes colours).
    styled_.erase(cell);
  }
  schedule();
}

void TableFrame::color_row(int row, const std::string& fg_color, const std::string& bg_color) {
  grid_.check_row(row);
  for (int col = 0; col < ncols; ++col) color_cell(row, col, fg_color, bg_color);
}

void TableFrame::color_col(int col, const std::string& fg_color, const std::string& bg_color) {
  grid_.check_col(col);
  for (int row = 0; row < nrows; ++row) color_cell(row, col, fg_color, bg_color);
}

void TableFrame::lock_cells() {
  grid_.lock_all();
  schedule();
}

void TableFrame::unlock_cells() {
  // "Custom.TEntry", whatever the table's own cell style.
  if (grid_.unlock_all()) measured_ = false;
  schedule();
}

void TableFrame::set_cell_editable(int row, int col, bool editable) {
  check_cell(row, col);
  grid_.set_locked(index(row, col), !editable);
  schedule();
}

void TableFrame::set_cell_bold(int row, int col) {
  check_cell(row, col);
  settle_style(interp_, "Bold.TEntry", {{"-font", boldFont}});
  set_look(index(row, col), GridCells::kBold);
}

void TableFrame::clear_table() {
  grid_.clear_texts();
  for (CellSlot& slot : cells_) slot.stale = true;
  schedule();
}

}  // namespace velutra
