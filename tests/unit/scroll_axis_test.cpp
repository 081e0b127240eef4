#include "tables/scroll_axis.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velutra {
namespace {

std::string words_text(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += "[" + w + "]";
  return out;
}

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
      {35, 0, Move::moveto, 0.0504, 1, true},  // 5.04 pixels: past the middle, however little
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

// A line of `count` rows of 20 pixels with `fit` of them wholly in view, as
// the row list keeps it, its view at `first`: as stored sizes and as one
// size for all, which must read the same.
std::vector<ScrollAxis> lines(std::size_t count, std::size_t fit, std::size_t first = 0) {
  std::vector<ScrollAxis> both{ScrollAxis(count, 20), ScrollAxis(std::vector<int>(count, 20))};
  for (ScrollAxis& a : both) {
    a.set_viewport(static_cast<long long>(fit) * 20);
    a.scroll_to(first);
  }
  return both;
}

TEST(ScrollAxis, WholeItemsInAnExtent) {
  struct Case {
    int extent, item;
    std::size_t want;
  };
  const Case cases[] = {
      {317, 20, 15}, {320, 20, 16}, {319, 20, 15}, {19, 20, 0}, {0, 20, 0}, {-5, 20, 0}, {100, 0, 0}, {100, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_items_in(c.extent, c.item), c.want) << c.extent << " / " << c.item;
}

TEST(ScrollAxis, ScrollWordsAreReadAsTkSendsThem) {
  using K = ViewRequest::Kind;
  struct Case {
    std::vector<std::string> words;
    std::optional<ViewRequest> want;
  };
  const Case cases[] = {
      {{"moveto", "0.25"}, ViewRequest{K::moveto, 0.25, 0}},
      {{"moveto", "1"}, ViewRequest{K::moveto, 1.0, 0}},
      {{"moveto", "-2"}, ViewRequest{K::moveto, -2.0, 0}},
      {{"moveto", "1e-3"}, ViewRequest{K::moveto, 0.001, 0}},
      {{"scroll", "3", "units"}, ViewRequest{K::units, 0, 3}},
      {{"scroll", "-1", "pages"}, ViewRequest{K::pages, 0, -1}},
      {{"scroll", "2", "p"}, ViewRequest{K::pages, 0, 2}},
      {{"scroll", "2", "unit"}, ViewRequest{K::units, 0, 2}},
      {{"scroll", "-9223372036854775808", "units"}, ViewRequest{K::units, 0, LLONG_MIN}},
      // Not a view change: no words, wrong counts, no numbers, other units.
      {{}, std::nullopt},
      {{"moveto"}, std::nullopt},
      {{"moveto", "nan"}, std::nullopt},
      {{"moveto", "x"}, std::nullopt},
      {{"moveto", ""}, std::nullopt},
      {{"moveto", "0.5", "extra"}, std::nullopt},
      {{"scroll", "1"}, std::nullopt},
      {{"scroll", "1.5", "units"}, std::nullopt},
      {{"scroll", "", "units"}, std::nullopt},
      {{"scroll", "99999999999999999999", "units"}, std::nullopt},
      {{"scroll", "1", "pixels"}, std::nullopt},
      {{"scroll", "1", ""}, std::nullopt},
      {{"scroll", "1", "unitsx"}, std::nullopt},
      {{"yview", "scroll", "1", "units"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_view_request(c.words), c.want) << words_text(c.words);
}

TEST(ScrollAxis, TheWheelMovesThreeItemsANotch) {
  using K = ViewRequest::Kind;
  struct Case {
    const char* delta;
    std::optional<ViewRequest> want;
  };
  const Case cases[] = {
      {"120", ViewRequest{K::units, 0, -3}}, {"1", ViewRequest{K::units, 0, -3}},
      {"-120", ViewRequest{K::units, 0, 3}}, {"-360", ViewRequest{K::units, 0, 3}},
      {"0", std::nullopt},                   {"", std::nullopt},
      {"x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(wheel_request(c.delta), c.want) << c.delta;
}

// Each request from a given view: where the first item in view ends up.
TEST(ScrollAxis, RequestsMoveTheViewAndStopAtTheEnds) {
  struct Case {
    std::size_t count, fit, first;
    std::vector<std::string> words;
    std::size_t want_first;
  };
  const Case cases[] = {
      // 100 items, 15 in view: the last first item is 85.
      {100, 15, 0, {"scroll", "1", "units"}, 1},
      {100, 15, 10, {"scroll", "-3", "units"}, 7},
      {100, 15, 2, {"scroll", "-3", "units"}, 0},
      {100, 15, 84, {"scroll", "3", "units"}, 85},
      {100, 15, 0, {"scroll", "1", "pages"}, 15},
      {100, 15, 30, {"scroll", "-1", "pages"}, 15},
      {100, 15, 80, {"scroll", "1", "pages"}, 85},
      {100, 15, 40, {"scroll", "0", "pages"}, 40},
      {100, 15, 0, {"moveto", "0.5"}, 50},
      {100, 15, 0, {"moveto", "0.504"}, 50},
      {100, 15, 0, {"moveto", "0.506"}, 51},
      {100, 15, 0, {"moveto", "1"}, 85},
      {100, 15, 50, {"moveto", "0"}, 0},
      {100, 15, 50, {"moveto", "-2"}, 0},
      {100, 15, 50, {"moveto", "7"}, 85},
      {100, 15, 50, {"moveto", "inf"}, 85},
      // Steps far past the ends, at the limits of the numbers.
      {100, 15, 50, {"scroll", "9223372036854775807", "pages"}, 85},
      {100, 15, 50, {"scroll", "-9223372036854775808", "pages"}, 0},
      {100, 15, 50, {"scroll", "-9223372036854775807", "units"}, 0},
      {1000000, 16, 0, {"scroll", "62500", "pages"}, 999984},
      {1000000, 16, 0, {"scroll", "62499", "pages"}, 999984},
      {1000000, 16, 0, {"scroll", "62498", "pages"}, 999968},
      // Everything in view: nothing moves.
      {10, 15, 0, {"scroll", "1", "units"}, 0},
      {10, 15, 0, {"moveto", "1"}, 0},
      {15, 15, 0, {"scroll", "1", "pages"}, 0},
      {0, 15, 0, {"scroll", "1", "pages"}, 0},
      // Nothing fits (a view shorter than one item): a page is still one item.
      {10, 0, 0, {"scroll", "1", "pages"}, 1},
      {10, 0, 0, {"moveto", "1"}, 9},
  };
  for (const Case& c : cases) {
    const auto request = parse_view_request(c.words);
    ASSERT_TRUE(request) << words_text(c.words);
    for (ScrollAxis& a : lines(c.count, c.fit, c.first)) {
      ASSERT_EQ(a.first(), c.first) << "start of " << words_text(c.words);
      a.apply(*request);
      EXPECT_EQ(a.first(), c.want_first) << c.count << " items, " << c.fit << " fit, from " << c.first << ": "
                                         << words_text(c.words);
    }
  }
}

TEST(ScrollAxis, ResizingKeepsTheFirstItemWhereItCan) {
  ScrollAxis a(100, 20);
  a.set_viewport(10 * 20);
  a.scroll_to(90);
  EXPECT_EQ(a.first(), 90u);
  a.resize(100, 20, 20 * 20);  // a taller view ends at the last item
  EXPECT_EQ(a.first(), 80u);
  a.resize(100, 20, 5 * 20);
  EXPECT_EQ(a.first(), 80u);
  a.resize(50, 20, 5 * 20);
  EXPECT_EQ(a.first(), 45u);
  a.resize(50, 10, 5 * 20);  // rows of half the height: ten fit
  EXPECT_EQ(a.first(), 40u);
  EXPECT_EQ(a.whole_in_view(), 10u);
  a.resize(0, 20, 5 * 20);
  EXPECT_EQ(a.first(), 0u);
  EXPECT_EQ(a.whole_in_view(), 0u);
  EXPECT_TRUE(a.fits());
  // Sizes once stored per item give way to the one size.
  ScrollAxis varied(std::vector<int>{68, 53, 53});
  varied.resize(4, 10, 20);
  EXPECT_EQ(varied.total(), 40);
  EXPECT_EQ(varied.offset(3), 30);
}

TEST(ScrollAxis, TheScrollbarShowsThePartInView) {
  struct Case {
    std::size_t count, fit, first;
    double top, bottom;
  };
  const Case cases[] = {
      {100, 15, 0, 0.0, 0.15},
      {100, 15, 85, 0.85, 1.0},
      {100, 15, 40, 0.40, 0.55},
      {1000000, 16, 999984, 0.999984, 1.0},
      {15, 15, 0, 0.0, 1.0},
      {3, 15, 0, 0.0, 1.0},
      {0, 15, 0, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    for (const ScrollAxis& a : lines(c.count, c.fit, c.first)) {
      EXPECT_DOUBLE_EQ(a.fractions().first, c.top) << c.count << " " << c.fit << " " << c.first;
      EXPECT_DOUBLE_EQ(a.fractions().second, c.bottom) << c.count << " " << c.fit << " " << c.first;
    }
  }
}

TEST(ScrollAxis, ShowingAnItemMovesTheViewAsLittleAsItMust) {
  struct Case {
    std::size_t count, fit, first, item, want_first;
  };
  const Case cases[] = {
      {100, 10, 20, 25, 20},  // already in view
      {100, 10, 20, 20, 20},
      {100, 10, 20, 29, 20},
      {100, 10, 20, 30, 21},  // just below: the view moves one item
      {100, 10, 20, 55, 46},
      {100, 10, 20, 19, 19},  // just above
      {100, 10, 20, 3, 3},
      {100, 10, 20, 99, 90},
      {100, 10, 20, 500, 20},  // no such item: nothing moves
      {100, 0, 20, 30, 30},    // nothing fits: the item comes first
      {5, 10, 0, 4, 0},
  };
  for (const Case& c : cases) {
    for (ScrollAxis& a : lines(c.count, c.fit, c.first)) {
      a.show(c.item);
      EXPECT_EQ(a.first(), c.want_first) << c.count << " " << c.fit << " from " << c.first << " showing " << c.item;
    }
  }
}

// The keyboard's cursor, and the view that follows it.
TEST(ScrollAxis, TheCursorMovesAndTheViewFollows) {
  using M = CursorMove;
  struct Case {
    std::size_t count, fit, first;
    std::optional<std::size_t> cursor;
    M move;
    std::size_t reachable;
    std::optional<std::size_t> want_cursor;
    std::size_t want_first;
    Paging paging = Paging::view_and_cursor;
  };
  const Case cases[] = {
      // Inside the view the cursor moves alone.
      {100, 10, 20, 25, M::next, 100, 26, 20},
      {100, 10, 20, 25, M::previous, 100, 24, 20},
      // At the edges of the view the view moves with it.
      {100, 10, 20, 29, M::next, 100, 30, 21},
      {100, 10, 20, 20, M::previous, 100, 19, 19},
      // And stops at the ends of the line.
      {100, 10, 90, 99, M::next, 100, 99, 90},
      {100, 10, 0, 0, M::previous, 100, 0, 0},
      // A page moves view and cursor together, keeping the cursor's place in view.
      {100, 10, 20, 23, M::page_down, 100, 33, 30},
      {100, 10, 20, 23, M::page_up, 100, 13, 10},
      {100, 10, 88, 95, M::page_down, 100, 99, 90},
      {100, 10, 5, 7, M::page_up, 100, 0, 0},
      // Or the cursor alone, and the view follows it as little as it must.
      {100, 10, 20, 23, M::page_down, 100, 33, 24, Paging::cursor},
      {100, 10, 20, 23, M::page_up, 100, 13, 13, Paging::cursor},
      {100, 10, 20, 27, M::page_up, 100, 17, 17, Paging::cursor},
      {100, 10, 88, 95, M::page_down, 100, 99, 90, Paging::cursor},
      {100, 10, 5, 7, M::page_up, 100, 0, 0, Paging::cursor},
      // Home and End.
      {100, 10, 50, 55, M::first, 100, 0, 0},
      {100, 10, 50, 55, M::last, 100, 99, 90},
      // A cursor out of view comes back into view when it moves.
      {100, 10, 50, 5, M::next, 100, 6, 6},
      {100, 10, 0, 80, M::previous, 100, 79, 70},
      // No cursor yet: it starts on the first item in view, or at an end.
      {100, 10, 40, std::nullopt, M::next, 100, 40, 40},
      {100, 10, 40, std::nullopt, M::page_down, 100, 40, 40},
      {100, 10, 40, std::nullopt, M::previous, 100, 40, 40},
      {100, 10, 40, std::nullopt, M::first, 100, 0, 0},
      {100, 10, 40, std::nullopt, M::last, 100, 99, 90},
      // Fewer items hold rows than the line is long: the cursor stays on them.
      {10, 5, 0, 2, M::last, 3, 2, 0},
      {10, 5, 0, 2, M::next, 3, 2, 0},
      {10, 5, 0, 7, M::previous, 3, 1, 0},
      // More reachable than the line holds: the cursor stays on the line.
      {10, 5, 0, 2, M::last, 50, 9, 5},
      // Nothing to move on.
      {0, 10, 0, std::nullopt, M::next, 0, std::nullopt, 0},
      {5, 10, 0, std::nullopt, M::last, 0, std::nullopt, 0},
      {0, 10, 0, 3, M::next, 5, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    for (ScrollAxis& a : lines(c.count, c.fit, c.first)) {
      const auto cursor = a.move_cursor(c.cursor, c.move, c.reachable, c.paging);
      const std::string where = std::to_string(c.count) + " items, " + std::to_string(c.fit) + " fit, view at " +
                                std::to_string(c.first) + ", cursor " +
                                (c.cursor ? std::to_string(*c.cursor) : "none") + ", move " +
                                std::to_string(static_cast<int>(c.move)) +
                                (c.paging == Paging::cursor ? ", paging the cursor" : "");
      EXPECT_EQ(cursor, c.want_cursor) << where;
      EXPECT_EQ(a.first(), c.want_first) << where;
      if (cursor) {
        EXPECT_GE(*cursor, a.first()) << where << ": the cursor is in view";
        EXPECT_LT(*cursor, a.first() + std::max<std::size_t>(1, a.whole_in_view()))
            << where << ": the cursor is in view";
      }
    }
  }
}

TEST(ScrollAxis, TheCursorPagesOverItemsOfDifferentSizes) {
  // Sizes 68 53 53 57 57 20 100 53, 153 pixels in view: from the first two
  // are wholly in view, so a page is two.
  struct Case {
    std::size_t first, cursor;
    CursorMove move;
    Paging paging;
    std::size_t want_cursor, want_first;
  };
  const Case cases[] = {
      {0, 1, CursorMove::page_down, Paging::cursor, 3, 2},           // 3 ends at 231: from 121 is 110
      {0, 1, CursorMove::page_down, Paging::view_and_cursor, 3, 2},  // the view moves the page itself
      {4, 5, CursorMove::page_up, Paging::cursor, 3, 3},             // 57 and 20 wholly in view: a page of two
      {6, 7, CursorMove::page_down, Paging::cursor, 7, 6},           // the last item, the last first
  };
  for (const Case& c : cases) {
    ScrollAxis a = varied(153);
    a.scroll_to(c.first);
    ASSERT_EQ(a.first(), c.first);
    EXPECT_EQ(a.move_cursor(c.cursor, c.move, a.count(), c.paging), c.want_cursor) << c.first << " " << c.cursor;
    EXPECT_EQ(a.first(), c.want_first) << c.first << " " << c.cursor;
  }
}

TEST(ScrollAxis, KeysNameTheirMoves) {
  EXPECT_EQ(cursor_move_of("Up"), CursorMove::previous);
  EXPECT_EQ(cursor_move_of("Down"), CursorMove::next);
  EXPECT_EQ(cursor_move_of("Prior"), CursorMove::page_up);
  EXPECT_EQ(cursor_move_of("Next"), CursorMove::page_down);
  EXPECT_EQ(cursor_move_of("Home"), CursorMove::first);
  EXPECT_EQ(cursor_move_of("End"), CursorMove::last);
  EXPECT_EQ(cursor_move_of("Left"), std::nullopt);
  EXPECT_EQ(cursor_move_of(""), std::nullopt);
}

}  // namespace
}  // namespace velutra
