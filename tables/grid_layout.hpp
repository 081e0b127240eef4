// The cell grid's rules that need no display: the width of its visible area,
// each column's width and each row's height from the header texts and the
// cells' looks and texts, which cells the pool of widgets shows around the
// view and where, and how the keyboard's cell moves. The widget hands in
// what only the toolkit can measure (an entry's size in a look, a header
// label's size, the widths of texts in the cells' fonts) and applies the
// answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/cell_texts.hpp"
#include "tables/scroll_axis.hpp"

namespace velutra {

// The width rule, in pixels of a 96-dpi screen: a width given (not 0) is
// kept; otherwise (ncols + 1) x colwidth, at most 400.
int grid_visible_width(int ncols, int colwidth, int max_width);

// What only the toolkit knows, in pixels of the screen.
struct GridMeasures {
  // The size an entry of the look `look` asks for, in the cells' font or,
  // with `bold`, the corner's bold font; sized for five characters.
  std::function<std::pair<int, int>(std::uint32_t look, bool bold)> entry;
  // The size a header label asks for with `text`.
  std::function<std::pair<int, int>(const std::string& text)> label;
  // The widths of `texts` in the cells' font, or the corner's bold one.
  std::function<std::vector<int>(bool bold, const std::vector<std::string_view>& texts)> text_widths;
};

// What is measured: the cells' texts, each cell's look (an index the
// measures understand, cell by cell, row by row), the header texts.
struct GridContent {
  const CellTexts& texts;
  const std::vector<std::uint32_t>& looks;
  const std::vector<std::string>& row_headers;
  const std::vector<std::string>& col_headers;
  // The bits of a look that name it (the others change no size).
  std::uint32_t look_mask = ~std::uint32_t(0);
};

struct GridSizes {
  std::vector<int> col_w, row_h;  // each with the space around its widgets
  int head_w = 0;                 // the header column's width
  int head_h = 0;                 // the header row's height
};

// Each column as wide as its widest widget and each row as tall as its
// tallest (the header label and the cells), with `pad` pixels on each side.
// A cell whose text is longer than five characters widens its column so the
// text shows whole, up to `visible_width` less the header column (past that,
// scrolling in whole cells could not show it anyway).
GridSizes measure_grid(const GridContent& content, const GridMeasures& measures, int pad, int visible_width);

// The cells of one direction the pool shows: those at least partly in view
// and one more on each side, [from, to).
struct CellSpan {
  std::size_t from = 0, to = 0;
};
CellSpan cells_near_view(const ScrollAxis& axis);

// How many widgets the pool needs in one direction: the most cells ever in
// view at once and one on each side, no more than there are cells.
std::size_t pool_places(const ScrollAxis& axis);

inline constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);

// The cell of `span` that place `slot` of a pool of `pool` places shows
// (cell i goes to place i modulo `pool`, so a cell keeps its widget as long
// as it stays near the view), or kNoCell.
std::size_t cell_at_place(std::size_t slot, std::size_t pool, CellSpan span);

// The pool's widgets lie on a sheet, at their cell's offset from the sheet's
// first cell; the sheet moves with the view. The first cell stays while the
// cells near the view lie on the sheet within `reach` pixels of it, and
// moves to the first of them when they go before it or past that reach (the
// X server takes no window position past 32,767).
std::size_t sheet_first_cell(std::size_t first, CellSpan near, const ScrollAxis& axis, long long reach);

// Where the keyboard's cell goes for a key (Tk's key names "Up", "Down",
// "Left", "Right", "Prior", "Next", "Home", "End", and "tab", "backtab"):
// the arrows and the page keys along their direction, Home and End to both
// ends at once, Tab cell by cell and row by row. The view follows the cell
// (the axes move); the page keys move the cell a page and the view only as
// far as it must. Tab past the last cell, or back before the first, leaves
// the grid: nothing then.
std::optional<std::pair<std::size_t, std::size_t>> next_focus_cell(const std::string& key,
                                                                    std::pair<std::size_t, std::size_t> at,
                                                                    ScrollAxis& rows, ScrollAxis& cols);

}  // namespace velutra
