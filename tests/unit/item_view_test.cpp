#include "tables/item_view.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velutra {
namespace {

ItemView view_of(std::size_t count, std::size_t fit, std::size_t first = 0) {
  ItemView v;
  v.resize(count, fit);
  v.move_to(first);
  return v;
}

std::string words_text(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += "[" + w + "]";
  return out;
}

TEST(ItemView, WholeItemsInAnExtent) {
  struct Case {
    int extent, item;
    std::size_t want;
  };
  const Case cases[] = {
      {317, 20, 15}, {320, 20, 16}, {319, 20, 15}, {19, 20, 0}, {0, 20, 0}, {-5, 20, 0}, {100, 0, 0}, {100, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_items_in(c.extent, c.item), c.want) << c.extent << " / " << c.item;
}

TEST(ItemView, ScrollWordsAreReadAsTkSendsThem) {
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

// Each request from a given view: where the first item in view ends up.
TEST(ItemView, RequestsMoveTheViewAndStopAtTheEnds) {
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
    ItemView v = view_of(c.count, c.fit, c.first);
    ASSERT_EQ(v.first(), c.first) << "start of " << words_text(c.words);
    const auto request = parse_view_request(c.words);
    ASSERT_TRUE(request) << words_text(c.words);
    v.apply(*request);
    EXPECT_EQ(v.first(), c.want_first) << c.count << " items, " << c.fit << " fit, from " << c.first << ": "
                                       << words_text(c.words);
  }
}

TEST(ItemView, ResizingKeepsTheFirstItemWhereItCan) {
  ItemView v = view_of(100, 10, 90);
  EXPECT_EQ(v.first(), 90u);
  v.resize(100, 20);  // a taller view ends at the last item
  EXPECT_EQ(v.first(), 80u);
  v.resize(100, 5);
  EXPECT_EQ(v.first(), 80u);
  v.resize(50, 5);
  EXPECT_EQ(v.first(), 45u);
  v.resize(0, 5);
  EXPECT_EQ(v.first(), 0u);
  EXPECT_EQ(v.in_view(), 0u);
  EXPECT_TRUE(v.all_in_view());
}

TEST(ItemView, TheScrollbarShowsThePartInView) {
  struct Case {
    std::size_t count, fit, first;
    ViewFractions want;
  };
  const Case cases[] = {
      {100, 15, 0, {0.0, 0.15}},
      {100, 15, 85, {0.85, 1.0}},
      {100, 15, 40, {0.40, 0.55}},
      {1000000, 16, 999984, {0.999984, 1.0}},
      {15, 15, 0, {0.0, 1.0}},
      {3, 15, 0, {0.0, 1.0}},
      {0, 15, 0, {0.0, 1.0}},
  };
  for (const Case& c : cases) {
    const ViewFractions f = view_of(c.count, c.fit, c.first).fractions();
    EXPECT_DOUBLE_EQ(f.top, c.want.top) << c.count << " " << c.fit << " " << c.first;
    EXPECT_DOUBLE_EQ(f.bottom, c.want.bottom) << c.count << " " << c.fit << " " << c.first;
  }
}

TEST(ItemView, ShowingAnItemMovesTheViewAsLittleAsItMust) {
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
      {100, 10, 20, 500, 90},  // beyond the end: the view ends at the last item
      {100, 0, 20, 30, 30},    // nothing fits: the item comes first
      {5, 10, 0, 4, 0},
  };
  for (const Case& c : cases) {
    ItemView v = view_of(c.count, c.fit, c.first);
    v.show(c.item);
    EXPECT_EQ(v.first(), c.want_first) << c.count << " " << c.fit << " from " << c.first << " showing " << c.item;
  }
}

// The keyboard's cursor, and the view that follows it.
TEST(ItemView, TheCursorMovesAndTheViewFollows) {
  using M = CursorMove;
  struct Case {
    std::size_t count, fit, first;
    std::optional<std::size_t> cursor;
    M move;
    std::size_t reachable;
    std::optional<std::size_t> want_cursor;
    std::size_t want_first;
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
      // Nothing to move on.
      {0, 10, 0, std::nullopt, M::next, 0, std::nullopt, 0},
      {5, 10, 0, std::nullopt, M::last, 0, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    ItemView v = view_of(c.count, c.fit, c.first);
    const auto cursor = v.move_cursor(c.cursor, c.move, c.reachable);
    const std::string where = std::to_string(c.count) + " items, " + std::to_string(c.fit) + " fit, view at " +
                              std::to_string(c.first) + ", cursor " +
                              (c.cursor ? std::to_string(*c.cursor) : "none") + ", move " +
                              std::to_string(static_cast<int>(c.move));
    EXPECT_EQ(cursor, c.want_cursor) << where;
    EXPECT_EQ(v.first(), c.want_first) << where;
    if (cursor) {
      EXPECT_GE(*cursor, v.first()) << where << ": the cursor is in view";
      EXPECT_LT(*cursor, v.first() + v.page()) << where << ": the cursor is in view";
    }
  }
}

TEST(ItemView, KeysNameTheirMoves) {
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
