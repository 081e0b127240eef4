/*
 * Checks lay_out_row_list, which turns pixel sizes and a row count into four results: whether
 * scrollbars show, the rows in view, the treeview's rows and the window's height. Cases start from
 * list_of and change one size at a time, mostly around the point where rows stop fitting.
 */
#include "tables/row_list_layout.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>

namespace velutra {

// Lets a failed comparison print readable values. It has to be in the namespace of RowListLayout,
// outside the unnamed one, for the test library to find it.
void PrintTo(const RowListLayout& l, std::ostream* out) {
  *out << (l.scrollbars ? "scrollbars, " : "no scrollbars, ") << l.rows_in_view << " rows in view, treeview "
       << l.tree_rows << " rows, window " << l.window_height << " high";
}

namespace {

// A list like the window's: a 384-pixel treeview, headings 33 high, rows 20,
// in an area of 400 x 350 and scrollbars 14 thick.
RowListSizes list_of(std::size_t rows, std::optional<RowListSizes::Room> room = std::nullopt) {
  // Without a room the list has not been placed yet, and only the area's maximum sizes count.
  RowListSizes s;
  s.tree_width = 384;
  s.heading_height = 33;
  s.row_height = 20;
  s.display_rows = rows;
  s.max_width = 400;
  s.max_height = 350;
  s.room = room;
  s.bar_height = 14;
  return s;
}

TEST(RowListLayout, ScrollbarsRowsInViewAndHeights) {
  using Room = RowListSizes::Room;
  struct Case {
    const char* what;
    RowListSizes sizes;
    RowListLayout want;  // scrollbars, rows in view, treeview rows, window height
  };
  RowListSizes wide = list_of(3);
  wide.tree_width = 604;
  RowListSizes edge_w = list_of(3);
  edge_w.tree_width = 400;
  RowListSizes over_w = edge_w;
  over_w.tree_width = 401;
  // Headings of 33 and ten rows of 20 fill this height exactly. One pixel less leaves 199, so nine
  // whole rows and a window of 33 + 180 = 213.
  RowListSizes edge_h = list_of(10);
  edge_h.max_height = 33 + 200;
  RowListSizes over_h = edge_h;
  over_h.max_height = 33 + 199;
  RowListSizes huge = list_of(4000000000ULL);
  // The area holds (350 - 33) / 20 = 15 whole rows, a window of 33 + 300 = 333. Once scrollbars
  // show, the room also loses 14: a height of 300 leaves 253, so 12 rows in view, and 500 leaves
  // 453, so 22. The treeview takes the larger of area and room, hence 15 and 22.
  const Case cases[] = {
      {"no rows", list_of(0), {false, 0, 0, 33}},
      {"a few rows, before the list is placed", list_of(3), {false, 3, 3, 93}},
      {"a few rows in the room asked for", list_of(3, Room{400, 350}), {false, 3, 3, 93}},
      {"as many rows as fit", list_of(15, Room{400, 350}), {false, 15, 15, 333}},
      {"one row more than fits", list_of(16, Room{400, 350}), {true, 15, 15, 333}},
      {"a long list, before it is placed", list_of(1000), {true, 15, 15, 333}},
      {"a long list, with room for the scrollbars", list_of(1000, Room{414, 364}), {true, 15, 15, 333}},
      {"a long list in the room asked for, less the scrollbar", list_of(1000, Room{400, 350}),
       {true, 15, 15, 333}},
      // The treeview keeps the rows of its area, the last hidden by the room.
      {"a long list in a lower room", list_of(1000, Room{400, 300}), {true, 12, 15, 333}},
      {"a long list in a higher room", list_of(1000, Room{400, 500}), {true, 22, 22, 473}},
      {"rows that fit the area but not a lower room", list_of(15, Room{400, 320}), {true, 13, 15, 333}},
      {"a short list in a room too narrow for it", list_of(3, Room{380, 350}), {true, 3, 3, 93}},
      {"a treeview wider than its area", wide, {true, 3, 3, 93}},
      // The area's own limits count strictly.
      {"a treeview exactly the area's width", edge_w, {false, 3, 3, 93}},
      {"a pixel wider", over_w, {true, 3, 3, 93}},
      {"a list exactly the area's height", edge_h, {false, 10, 10, 233}},
      {"a pixel lower area", over_h, {true, 9, 9, 213}},
      {"a room lower than the headings", list_of(50, Room{400, 20}), {true, 0, 15, 333}},
      {"more rows than an int counts", huge, {true, 15, 15, 333}},
  };
  for (const Case& c : cases) EXPECT_EQ(lay_out_row_list(c.sizes), c.want) << c.what;
}

}  // namespace
}  // namespace velutra
