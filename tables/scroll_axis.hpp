// One direction of a view over cells laid end to end (the columns of a grid,
// or its rows), of which a viewport shows a stretch that always begins at the
// start of a cell: the view moves in whole cells.
//
// Plain arithmetic on pixel sizes, with no display: the widget that shows
// the cells asks it which cells are in view, where each one lies and what
// its scrollbar reads, and hands it the scrollbar's and the keyboard's moves.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace velutra {

class ScrollAxis {
 public:
  ScrollAxis() = default;
  // `count` cells of `size` pixels each: nothing is stored per cell.
  ScrollAxis(std::size_t count, int size);
  // One size per cell; sizes below 1 count as 1.
  explicit ScrollAxis(const std::vector<int>& sizes);

  std::size_t count() const { return count_; }
  long long total() const { return offset(count_); }
  // Where cell `i` begins; offset(count()) is the total.
  long long offset(std::size_t i) const;
  int size(std::size_t i) const;
  // The cell that holds the pixel `position` (the first or last one for
  // positions before or after all cells); count() when there are none.
  std::size_t index_at(long long position) const;

  // The pixels in view; below 1 counts as 1. The first cell stays where it
  // is unless the end would come into view with room to spare.
  void set_viewport(long long pixels);
  long long viewport() const { return viewport_; }

  std::size_t first() const { return first_; }
  // The last cell the view may begin at: the first from which the rest fits.
  std::size_t last_first() const;
  bool fits() const { return total() <= viewport_; }
  // One past the last cell at least partly in view.
  std::size_t end_in_view() const { return end_from(first_); }
  // Cells wholly in view from the first one.
  std::size_t whole_in_view() const;
  // The most cells that are ever at least partly in view at once.
  std::size_t most_in_view() const;

  // The moves; each keeps the first cell between 0 and last_first() and says
  // whether the view moved.
  bool scroll_to(std::size_t first);
  bool scroll_units(long long cells);
  // A page is the cells wholly in view (at least one); back, the cells that
  // fit before the first one.
  bool scroll_pages(long long pages);
  // The scrollbar dragged: the cell whose start is nearest to `fraction` of
  // the total, and the last cell when the end of the view reaches the end.
  // NaN moves nothing.
  bool moveto(double fraction);
  // The least move that brings cell `i` wholly into view (its start, when it
  // is larger than the viewport).
  bool show(std::size_t i);

  // The scrollbar's reading: the fractions of the total at the view's two ends.
  std::pair<double, double> fractions() const;

 private:
  std::size_t end_from(std::size_t first) const;
  // The first cell from which `[first, end)` fits, at most `end - 1`.
  std::size_t first_fitting_before(std::size_t end) const;

  std::size_t count_ = 0;
  int uniform_ = 1;                // the size of every cell when `ends_` is empty
  std::vector<long long> ends_;    // where each cell ends, when sizes differ
  long long viewport_ = 1;
  std::size_t first_ = 0;
};

}  // namespace velutra
