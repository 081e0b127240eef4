/*
 * Works out a grid's sizes from measures handed in as functions, then which cells a limited pool
 * of widgets shows, and where a key moves the current cell. Sizes build up in a fixed order:
 * cells, header labels, padding, and last the widening for long texts, which relies on the padded
 * header width. For scrolling, the span near the view decides both what each pool place shows and
 * when the sheet has to move.
 */
#include "tables/grid_layout.hpp"

#include <algorithm>

namespace velutra {

int grid_visible_width(int ncols, int colwidth, int max_width) {
  if (max_width != 0) return max_width;
  // Computed in 64 bits so a large product cannot overflow an int before the limit applies: 3
  // columns of 80 give 320, 10 columns give 880 and so 400.
  const long long tentative = (static_cast<long long>(ncols) + 1) * colwidth;
  return tentative < 400 ? static_cast<int>(tentative) : 400;
}

namespace {

// Columns widened for the texts longer than an entry's five characters.
// Texts of five bytes or fewer are never longer than five characters and are
// not measured; the corner, in its bold font, is measured on its own.
void widen_for_long_texts(const GridContent& content, const GridMeasures& measures, int pad, int visible_width,
                          GridSizes& sizes) {
  const CellTexts& cells = content.texts;
  std::vector<std::string> texts;
  std::vector<std::size_t> columns;
  for (std::size_t i = 0; i < cells.rows(); ++i) {
    for (std::size_t j = 0; j < cells.cols(); ++j) {
      if (i == 0 && j == 0) continue;
      const std::string_view text = cells.at(i, j);
      if (text.size() <= 5) continue;
      texts.push_back(shown_cell_text(text));
      columns.push_back(j);
    }
  }
  const bool long_corner = cells.at(0, 0).size() > 5;
  if (texts.empty() && !long_corner) return;

  // What an entry adds to its text: its width for five zeros, the unit its
  // width counts in, less the zeros themselves. The looks differ only in
  // colours, so any cell's look measures the same.
  const std::uint32_t look = content.looks[0] & content.look_mask;
  const std::vector<std::string_view> zeros{"00000"};
  // The header width already has its padding here. At least one pixel is left, even where the
  // headers are wider than the visible area.
  const int room = std::max(1, visible_width - sizes.head_w);
  const auto widen = [&](std::size_t col, int text_width, int extra) {
    // The padding is added again because col_w already includes it. With a room of 340 and a pad
    // of 2, a text of 120 with 10 extra asks for 134, and one of 500 is held to 340; a column
    // already wider keeps its width.
    sizes.col_w[col] = std::max(sizes.col_w[col], std::min(room, text_width + extra + 2 * pad));
  };
  if (!texts.empty()) {
    const int entry_width = measures.entry(look, false).first;
    const int extra = entry_width - measures.text_widths(false, zeros)[0];
    // All long texts are measured in one call, and widths[k] belongs to columns[k]. The views
    // point into `texts`, which must not change until the call returns.
    const std::vector<int> widths = measures.text_widths(false, {texts.begin(), texts.end()});
    for (std::size_t k = 0; k < widths.size(); ++k) widen(columns[k], widths[k], extra);
  }
  if (long_corner) {
    const std::string corner = shown_cell_text(cells.at(0, 0));
    const int entry_width = measures.entry(look, true).first;
    const int extra = entry_width - measures.text_widths(true, zeros)[0];
    widen(0, measures.text_widths(true, {corner})[0], extra);
  }
}

}  // namespace

GridSizes measure_grid(const GridContent& content, const GridMeasures& measures, int pad, int visible_width) {
  const std::size_t R = content.texts.rows();
  const std::size_t C = content.texts.cols();
  GridSizes sizes;
  sizes.col_w.assign(C, 0);
  sizes.row_h.assign(R, 0);

  // The cells: one measure per look in use, whose size depends on its style.
  std::vector<std::pair<int, int>> of_look;
  for (std::size_t i = 0; i < R; ++i) {
    int tallest = 0;
    for (std::size_t j = 0; j < C; ++j) {
      const std::uint32_t look = content.looks[i * C + j] & content.look_mask;
      // The table grows to the highest look met, with -1 for one not measured yet. The mask has to
      // remove flag bits first: a top bit left in would ask for over two billion entries.
      if (look >= of_look.size()) of_look.resize(look + 1, {-1, -1});
      if (of_look[look].first < 0) of_look[look] = measures.entry(look, false);
      sizes.col_w[j] = std::max(sizes.col_w[j], of_look[look].first);
      tallest = std::max(tallest, of_look[look].second);
    }
    sizes.row_h[i] = tallest;
  }
  if (R > 0 && C > 0) {
    // The corner is measured a second time in bold, and its column and row keep the larger of both
    // sizes.
    const std::pair<int, int> corner = measures.entry(content.looks[0] & content.look_mask, true);
    sizes.col_w[0] = std::max(sizes.col_w[0], corner.first);
    sizes.row_h[0] = std::max(sizes.row_h[0], corner.second);
  }

  // The header labels.
  for (std::size_t j = 0; j < C && j < content.col_headers.size(); ++j) {
    const std::pair<int, int> s = measures.label(content.col_headers[j]);
    sizes.col_w[j] = std::max(sizes.col_w[j], s.first);
    sizes.head_h = std::max(sizes.head_h, s.second);
  }
  for (std::size_t i = 0; i < R; ++i) {
    // A row without a header text is measured as an empty label, so it still gets at least a
    // label's height; columns without one are skipped above.
    const std::pair<int, int> s = measures.label(i < content.row_headers.size() ? content.row_headers[i] : std::string());
    sizes.row_h[i] = std::max(sizes.row_h[i], s.second);
    sizes.head_w = std::max(sizes.head_w, s.first);
  }

  for (int& w : sizes.col_w) w += 2 * pad;
  for (int& h : sizes.row_h) h += 2 * pad;
  if (sizes.head_h > 0) sizes.head_h += 2 * pad;
  if (sizes.head_w > 0) sizes.head_w += 2 * pad;
  if (R > 0 && C > 0) widen_for_long_texts(content, measures, pad, visible_width, sizes);
  return sizes;
}

CellSpan cells_near_view(const ScrollAxis& axis) {
  // With 5 first in view and the view ending before 10, the span is [4, 11). The test for 0 keeps
  // the unsigned subtraction from wrapping.
  return {axis.first() > 0 ? axis.first() - 1 : 0, std::min(axis.count(), axis.end_in_view() + 1)};
}

std::size_t pool_places(const ScrollAxis& axis) { return std::min(axis.count(), axis.most_in_view() + 2); }

std::size_t cell_at_place(std::size_t slot, std::size_t pool, CellSpan span) {
  if (pool == 0) return kNoCell;
  // Finds the one cell in the `pool` cells from span.from on whose number modulo `pool` is `slot`.
  // For a pool of 5 and the span [7, 11), place 2 shows 7, place 0 shows 10, and place 1 would be
  // 11, past the end, so it shows nothing. Adding `pool` before subtracting keeps the unsigned sum
  // from wrapping.
  const std::size_t cell = span.from + (slot + pool - span.from % pool) % pool;
  return cell < span.to ? cell : kNoCell;
}

std::size_t sheet_first_cell(std::size_t first, CellSpan near, const ScrollAxis& axis, long long reach) {
  // The distance runs from the sheet's first cell to the end of the last cell near the view, so
  // that cell must fit within the reach as a whole.
  if (near.from < first || axis.offset(near.to) - axis.offset(first) > reach) return near.from;
  return first;
}

std::optional<std::pair<std::size_t, std::size_t>> next_focus_cell(const std::string& key,
                                                                    std::pair<std::size_t, std::size_t> at,
                                                                    ScrollAxis& rows, ScrollAxis& cols) {
  const std::size_t R = rows.count();
  const std::size_t C = cols.count();
  if (R == 0 || C == 0) return std::nullopt;
  // A position left over from a larger grid is brought back to the last row and column.
  std::size_t r = std::min(at.first, R - 1);
  std::size_t c = std::min(at.second, C - 1);
  if (key == "Left" || key == "Right") {
    // Left and Right are handled before cursor_move_of is asked, since they move along the columns
    // while the keys it knows move along the rows.
    c = *cols.move_cursor(c, key == "Left" ? CursorMove::previous : CursorMove::next, C);
  } else if (const std::optional<CursorMove> move = cursor_move_of(key)) {
    r = *rows.move_cursor(r, *move, R, Paging::cursor);
    if (move == CursorMove::first || move == CursorMove::last) c = *cols.move_cursor(c, *move, C);
  } else if (key == "tab") {
    // In a grid of 3 columns, Tab goes from (0, 2) to (1, 0), and backtab from there to (0, 2)
    // again.
    if (c + 1 < C) ++c;
    else if (r + 1 < R) ++r, c = 0;
    else return std::nullopt;
  } else if (key == "backtab") {
    if (c > 0) --c;
    else if (r > 0) --r, c = C - 1;
    else return std::nullopt;
  }
  // A key not known here also ends up at this line and gives the current cell back, unlike the
  // empty result that means leaving the grid.
  return std::pair(r, c);
}

}  // namespace velutra
