#include "tables/grid_layout.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velutra {
namespace {

TEST(GridLayout, TheWidthRuleGivesFiftyTwoAColumnUpTo400UnlessAWidthIsGiven) {
  struct Case {
    int ncols, colwidth, given, width;
  };
  const Case cases[] = {{3, 52, 0, 208}, {6, 52, 0, 364}, {7, 52, 0, 400}, {0, 52, 0, 52},
                        {3, 52, 500, 500}, {3, 100, 0, 400}, {100000, 52, 0, 400}};
  for (const Case& c : cases) {
    EXPECT_EQ(grid_visible_width(c.ncols, c.colwidth, c.given), c.width) << c.ncols << " " << c.given;
  }
}

// Sizes as a toolkit could give them: entries of look 0 are 40 x 20 and of
// look 1 (a larger style) 44 x 22, in the bold font 50 x 24; a label is 8
// pixels a byte and 4 more, 18 high; a text is 7 pixels a byte, 9 in bold.
GridMeasures fake_measures() {
  GridMeasures m;
  m.entry = [](std::uint32_t look, bool bold) {
    if (bold) return std::pair(50, 24);
    return look == 1 ? std::pair(44, 22) : std::pair(40, 20);
  };
  m.label = [](const std::string& text) { return std::pair(8 * static_cast<int>(text.size()) + 4, 18); };
  m.text_widths = [](bool bold, const std::vector<std::string_view>& texts) {
    std::vector<int> out;
    for (const std::string_view t : texts) out.push_back((bold ? 9 : 7) * static_cast<int>(t.size()));
    return out;
  };
  return m;
}

struct Grid {
  CellTexts texts;
  std::vector<std::uint32_t> looks;
  std::vector<std::string> row_headers, col_headers;
  Grid(std::size_t rows, std::size_t cols) : texts(rows, cols), looks(rows * cols, 0) {}
  GridSizes measure(int visible_width = 400, std::uint32_t mask = ~std::uint32_t(0)) {
    return measure_grid({texts, looks, row_headers, col_headers, mask}, fake_measures(), 1, visible_width);
  }
};

TEST(GridLayout, EachColumnIsItsWidestWidgetAndEachRowItsTallestWithTheirSpacing) {
  Grid g(2, 3);
  g.row_headers = {"T1", "Row 2"};
  g.col_headers = {" ", "a long header", "T2"};
  g.looks[1 * 3 + 2] = 1;  // one cell of the larger look
  const GridSizes s = g.measure();
  // Column 0: the bold corner (50); 1: its header (8 x 13 + 4); 2: the larger look (44).
  EXPECT_EQ(s.col_w, (std::vector<int>{52, 110, 46}));
  // Row 0: the bold corner (24); row 1: the larger look (22).
  EXPECT_EQ(s.row_h, (std::vector<int>{26, 24}));
  EXPECT_EQ(s.head_w, 8 * 5 + 4 + 2);  // "Row 2"
  EXPECT_EQ(s.head_h, 18 + 2);
}

TEST(GridLayout, TheLockBitsOfALookChangeNoSize) {
  Grid g(1, 2);
  g.looks = {0x80000000u, 0x80000001u};
  const GridSizes s = g.measure(400, ~0x80000000u);
  EXPECT_EQ(s.col_w, (std::vector<int>{52, 46}));
}

TEST(GridLayout, TextsLongerThanFiveCharactersWidenTheirColumnUpToTheRoomInView) {
  struct Case {
    const char* name;
    std::size_t row, col;
    std::string text;
    int visible_width;
    std::vector<int> col_w;
  };
  // An entry adds 40 - 35 = 5 to its text in the plain font, 50 - 45 = 5 in
  // bold; the header column (empty headers: a 4-pixel label) is 6 wide.
  const Case cases[] = {
      {"five bytes", 1, 1, "12345", 400, {52, 42}},
      {"nine", 1, 1, "123456789", 400, {52, 7 * 9 + 5 + 2}},
      {"capped by the room", 1, 1, std::string(100, '9'), 200, {52, 200 - 6}},
      {"the corner, in bold", 0, 0, "F\\M long", 400, {9 * 8 + 5 + 2, 42}},
  };
  for (const Case& c : cases) {
    Grid g(2, 2);
    g.texts.set(c.row, c.col, c.text);
    EXPECT_EQ(g.measure(c.visible_width).col_w, c.col_w) << c.name;
  }
}

TEST(GridLayout, ThePoolShowsTheCellsInViewAndOneOnEachSide) {
  ScrollAxis rows(100, 20);
  rows.set_viewport(100);  // five rows in view
  EXPECT_EQ(pool_places(rows), 7u);
  CellSpan near = cells_near_view(rows);
  EXPECT_EQ(near.from, 0u);
  EXPECT_EQ(near.to, 6u);
  rows.scroll_to(50);
  near = cells_near_view(rows);
  EXPECT_EQ(near.from, 49u);
  EXPECT_EQ(near.to, 56u);
  // Each cell near the view has a place of its own, the same at every step.
  std::set<std::size_t> shown;
  for (std::size_t slot = 0; slot < 7; ++slot) {
    const std::size_t cell = cell_at_place(slot, 7, near);
    ASSERT_NE(cell, kNoCell) << slot;
    EXPECT_EQ(cell % 7, slot);
    shown.insert(cell);
  }
  EXPECT_EQ(shown.size(), 7u);
  EXPECT_EQ(cell_at_place(3, 7, {0, 2}), kNoCell);  // fewer cells than places
  // No more places than cells.
  EXPECT_EQ(pool_places(ScrollAxis(3, 20)), 3u);
}

TEST(GridLayout, TheSheetsFirstCellMovesOnlyWhenTheViewLeavesItsReach) {
  ScrollAxis cols(1000, 50);
  cols.set_viewport(400);
  struct Case {
    std::size_t first;
    CellSpan near;
    std::size_t kept;
  };
  const Case cases[] = {
      {0, {0, 10}, 0},     // on the sheet
      {0, {500, 510}, 0},  // 25,500 pixels from its start: still within reach
      {0, {600, 610}, 600},  // past 30,000: the sheet starts again at the view
      {100, {99, 109}, 99},  // before its first cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sheet_first_cell(c.first, c.near, cols, 30000), c.kept) << c.near.from;
  }
}

TEST(GridLayout, TheKeyboardsCellMovesByTheKeysAndTabLeavesAtTheEnds) {
  struct Case {
    std::string key;
    std::pair<std::size_t, std::size_t> at;
    std::optional<std::pair<std::size_t, std::size_t>> to;
  };
  using P = std::pair<std::size_t, std::size_t>;
  const Case cases[] = {
      {"Down", {0, 0}, P{1, 0}},     {"Up", {0, 0}, P{0, 0}},       {"Right", {2, 3}, P{2, 4}},
      {"Right", {2, 4}, P{2, 4}},    {"Left", {2, 0}, P{2, 0}},     {"End", {1, 1}, P{9, 4}},
      {"Home", {7, 3}, P{0, 0}},     {"Next", {0, 2}, P{4, 2}},     {"Prior", {9, 2}, P{5, 2}},
      {"tab", {0, 4}, P{1, 0}},      {"tab", {9, 4}, std::nullopt}, {"backtab", {1, 0}, P{0, 4}},
      {"backtab", {0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    ScrollAxis rows(10, 20), cols(5, 50);
    rows.set_viewport(80);  // four rows a page
    cols.set_viewport(500);
    rows.show(c.at.first);
    EXPECT_EQ(next_focus_cell(c.key, c.at, rows, cols), c.to) << c.key << " from " << c.at.first << "," << c.at.second;
    if (c.to) EXPECT_LT(c.to->first, rows.end_in_view()) << c.key << ": the view follows";
  }
}

}  // namespace
}  // namespace velutra
