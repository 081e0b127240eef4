#include "tables/scroll_axis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velutra {
namespace {

// Ten cells of 10 pixels, as stored sizes or as one size for all: both forms
// must read the same everywhere.
std::vector<ScrollAxis> tens(long long viewport) {
  std::vector<ScrollAxis> both{ScrollAxis(10, 10), ScrollAxis(std::vector<int>(10, 10))};
  for (ScrollAxis& a : both) a.set_viewport(viewport);
  return both;
}

// Cells of differing sizes, as a grid's columns are when some headers are wider.
ScrollAxis varied(long long viewport) {
  ScrollAxis a(std::vector<int>{68, 53, 53, 57, 57, 20, 100, 53});  // total 461
  a.set_viewport(viewport);
  return a;
}

TEST(ScrollAxis, OffsetsAndTheCellAtAPixel) {
  const ScrollAxis a = varied(100);
  EXPECT_EQ(a.count(), 8u);
  EXPECT_EQ(a.total(), 461);
  EXPECT_EQ(a.offset(0), 0);
  EXPECT_EQ(a.offset(3), 174);
  EXPECT_EQ(a.offset(8), 461);
  EXPECT_EQ(a.size(6), 100);
  struct Case {
    long long pixel;
    std::size_t cell;
  };
  for (const Case& c : {Case{-5, 0}, {0, 0}, {67, 0}, {68, 1}, {173, 2}, {174, 3}, {460, 7}, {461, 7}, {9999, 7}}) {
    EXPECT_EQ(a.index_at(c.pixel), c.cell) << c.pixel;
  }
  // Sizes below one pixel still take one, so every cell has a place.
  const ScrollAxis zeros(std::vector<int>{0, -3, 5});
  EXPECT_EQ(zeros.total(), 7);
  EXPECT_EQ(ScrollAxis().index_at(10), 0u);
  EXPECT_EQ(ScrollAxis().total(), 0);
}

TEST(ScrollAxis, WhatIsInViewFromEachFirstCell) {
  struct Case {
    long long viewport;
    std::size_t first;  // asked for; the view keeps it only as far as it may
    std::size_t want_first, last_first, end_in_view, whole_in_view, most_in_view;
    double top, bottom;
  };
  const Case cases[] = {
      // 100 of 100 pixels: everything fits, nothing moves.
      {100, 5, 0, 0, 10, 10, 10, 0.0, 1.0},
      {250, 0, 0, 0, 10, 10, 10, 0.0, 1.0},
      // 35 pixels: three cells and half of a fourth.
      {35, 0, 0, 7, 4, 3, 4, 0.0, 0.35},
      {35, 4, 4, 7, 8, 3, 4, 0.4, 0.75},
      {35, 7, 7, 7, 10, 3, 4, 0.7, 1.0},
      {35, 9, 7, 7, 10, 3, 4, 0.7, 1.0},
      // Exactly three cells.
      {30, 7, 7, 7, 10, 3, 3, 0.7, 1.0},
      // Smaller than one cell: the view holds part of one and moves one at a time.
      {4, 9, 9, 9, 10, 0, 1, 0.9, 0.94},
      {4, 3, 3, 9, 4, 0, 1, 0.3, 0.34},
  };
  for (const Case& c : cases) {
    for (ScrollAxis& a : tens(c.viewport)) {
      a.scroll_to(c.first);
      const std::string at = std::to_string(c.viewport) + "px from " + std::to_string(c.first);
      EXPECT_EQ(a.first(), c.want_first) << at;
      EXPECT_EQ(a.last_first(), c.last_first) << at;
      EXPECT_EQ(a.end_in_view(), c.end_in_view) << at;
      EXPECT_EQ(a.whole_in_view(), c.whole_in_view) << at;
      EXPECT_EQ(a.most_in_view(), c.most_in_view) << at;
      EXPECT_DOUBLE_EQ(a.fractions().first, c.top) << at;
      EXPECT_DOUBLE_EQ(a.fractions().second, c.bottom) << at;
      EXPECT_EQ(a.fits(), c.viewport >= 100) << at;
    }
  }
}

TEST(ScrollAxis, CellsOfDifferentSizes) {
  struct Case {
    long long viewport;
    std::size_t first;
    std::size_t want_first, last_first, end_in_view, whole_in_view, most_in_view;
  };
  // Sizes 68 53 53 57 57 20 100 53, starting at 0 68 121 174 231 288 308 408.
  const Case cases[] = {
      {120, 0, 0, 7, 2, 1, 3},  // 68 and 52 of 53; at most three begun, as from 1: 53 53 and 14 of 57
      {121, 0, 0, 7, 2, 2, 3},  // 68 + 53 exactly
      {153, 4, 4, 6, 7, 2, 4},  // 57 20 and 76 of 100; from 3 four cells are begun
      {173, 9, 5, 5, 8, 3, 4},  // 20 100 53 fit exactly
      {461, 3, 0, 0, 8, 8, 8},
      {50, 6, 6, 7, 7, 0, 2},   // the 100-pixel cell is larger than the view
  };
  for (const Case& c : cases) {
    ScrollAxis a = varied(c.viewport);
    a.scroll_to(c.first);
    const std::string at = std::to_string(c.viewport) + "px from " + std::to_string(c.first);
    EXPECT_EQ(a.first(), c.want_first) << at;
    EXPECT_EQ(a.last_first(), c.last_first) << at;
    EXPECT_EQ(a.end_in_view(), c.end_in_view) << at;
    EXPECT_EQ(a.whole_in_view(), c.whole_in_view) << at;
    EXPECT_EQ(a.most_in_view(), c.most_in_view) << at;
  }
}

enum class Move { units, pages, moveto, show, viewport };

struct MoveCase {
  long long viewport;
  std::size_t start;
  Move move;
  double amount;  // cells, pages, a fraction, a cell to show, or the new viewport
  std::size_t want;
  bool moved;
};

void apply(ScrollAxis& a, const MoveCase& c) {
  a.scroll_to(c.start);
  ASSERT_EQ(a.first(), c.start) << "a case must start where the view can be";
  bool moved = false;
  switch (c.move) {
    case Move::units: moved = a.scroll_units(static_cast<long long>(c.amount)); break;
    case Move::pages: moved = a.scroll_pages(static_cast<long long>(c.amount)); break;
    case Move::moveto: moved = a.moveto(c.amount); break;
    case Move::show: moved = a.show(static_cast<std::size_t>(c.amount)); break;
    case Move::viewport:
      a.set_viewport(static_cast<long long>(c.amount));
      moved = a.first() != c.start;
      break;
  }
  EXPECT_EQ(a.first(), c.want);
  EXPECT_EQ(moved, c.moved);
}

TEST(ScrollAxis, MovesStayInsideTheCellsAndSayWhetherTheyMoved) {
  const double huge = 1e15;
  const MoveCase cases[] = {
      // Units: 35 pixels over ten cells of 10 may begin at 0 to 7.
      {35, 0, Move::units, 1, 1, true},
      {35, 0, Move::units, -1, 0, false},
      {35, 6, Move::units, 3, 7, true},
      {35, 7, Move::units, 1, 7, false},
      {35, 5, Move::units, -huge, 0, true},
      {35, 5, Move::units, huge, 7, true},
      // Pages: three whole cells ahead; back, the three that fit before.
      {35, 0, Move::pages, 1, 3, true},
      {35, 3, Move::pages, 2, 7, true},
      {35, 7, Move::pages, -1, 4, true},
      {35, 2, Move::pages, -1, 0, true},
      {35, 4, Move::pages, -huge, 0, true},
      {35, 0, Move::pages, huge, 7, true},
      {4, 3, Move::pages, 1, 4, true},  // a view smaller than a cell still pages by one
      {4, 3, Move::pages, -1, 2, true},
      // The scrollbar: the nearest start, and the last cell once the view's end reaches the end.
      {35, 3, Move::moveto, 0.0, 0, true},
      {35, 0, Move::moveto, 0.04, 0, false},
      {35, 0, Move::moveto, 0.05, 0, false},  // a tie stays on the earlier cell
      {35, 0, Move::moveto, 0.06, 1, true},
      {35, 0, Move::moveto, 0.44, 4, true},
      {35, 0, Move::moveto, 0.65, 7, true},  // 65 + 35 reaches 100
      {35, 0, Move::moveto, 1.0, 7, true},
      {35, 0, Move::moveto, 7.5, 7, true},
      {35, 4, Move::moveto, -2.0, 0, true},
      {35, 4, Move::moveto, std::numeric_limits<double>::quiet_NaN(), 4, false},
      {100, 0, Move::moveto, 1.0, 0, false},
      // Showing a cell: the least move that brings it wholly into view.
      {35, 4, Move::show, 4, 4, false},
      {35, 4, Move::show, 6, 4, false},
      {35, 4, Move::show, 7, 5, true},
      {35, 4, Move::show, 9, 7, true},
      {35, 4, Move::show, 2, 2, true},
      {35, 4, Move::show, 10, 4, false},  // no such cell
      {4, 2, Move::show, 6, 6, true},     // larger than the view: its start
      // A larger viewport pulls the view back only as far as the end needs.
      {35, 7, Move::viewport, 50, 5, true},
      {35, 3, Move::viewport, 50, 3, false},
      {35, 7, Move::viewport, 0, 7, false},  // below one pixel counts as one
      {35, 7, Move::viewport, 200, 0, true},
  };
  for (const MoveCase& c : cases) {
    for (ScrollAxis& a : tens(c.viewport)) {
      SCOPED_TRACE(::testing::Message() << c.viewport << "px from " << c.start << ", move "
                                        << static_cast<int>(c.move) << " by " << c.amount);
      apply(a, c);
    }
  }
}

TEST(ScrollAxis, MovesOverCellsOfDifferentSizes) {
  // Sizes 68 53 53 57 57 20 100 53, starting at 0 68 121 174 231 288 308 408; total 461.
  const MoveCase cases[] = {
      {153, 0, Move::pages, 1, 2, true},   // 68 + 53 wholly in view
      {153, 2, Move::pages, 1, 4, true},
      {153, 4, Move::pages, 1, 6, true},   // the last first: 100 + 53 fit
      {153, 5, Move::pages, -1, 3, true},  // before 288, 57 + 57 fit and 53 more do not
      {153, 0, Move::moveto, 0.5, 4, true},   // 230.5 is nearest to 231
      {153, 0, Move::moveto, 0.45, 4, true},  // 207: 231 is nearer than 174
      {153, 0, Move::moveto, 0.42, 3, true},  // 194: 174 is nearer
      {153, 0, Move::moveto, 0.67, 6, true},  // 309 + 153 is past the end
      {153, 0, Move::show, 6, 5, true},       // ends at 408: from 288 is 120
      {153, 0, Move::show, 3, 2, true},       // ends at 231: from 121 is 110, from 68 is 163
      {50, 0, Move::show, 6, 6, true},
  };
  for (const MoveCase& c : cases) {
    ScrollAxis a = varied(c.viewport);
    SCOPED_TRACE(::testing::Message() << c.viewport << "px from " << c.start << ", move "
                                      << static_cast<int>(c.move) << " by " << c.amount);
    apply(a, c);
  }
}

TEST(ScrollAxis, ALongAxisCostsNothingPerCellWhenItsCellsAreAlike) {
  // A million rows of 28 pixels, 275 in view: the arithmetic works on the
  // one size, and the far end is reached exactly.
  ScrollAxis a(1'000'000, 28);
  a.set_viewport(275);
  EXPECT_EQ(a.most_in_view(), 10u);
  EXPECT_EQ(a.last_first(), 1'000'000u - 9u);
  EXPECT_TRUE(a.moveto(1.0));
  EXPECT_EQ(a.end_in_view(), 1'000'000u);
  EXPECT_DOUBLE_EQ(a.fractions().second, 1.0);
  EXPECT_TRUE(a.show(0));
  EXPECT_EQ(a.first(), 0u);
}

}  // namespace
}  // namespace velutra
