// The row list's scroll rule as arithmetic: from the sizes the list measures
// (its treeview, its heading and rows, the room its parent gives it), whether
// it shows its scrollbars, how many rows are wholly in view and how tall the
// treeview and the canvas's window item are. Nothing here needs a display.
#pragma once

#include <cstddef>
#include <optional>

namespace velutra {

struct RowListSizes {
  int tree_width = 0;  // the treeview's requested width
  int heading_height = 0;  // the treeview with no row, its frame included
  int row_height = 1;
  std::size_t display_rows = 0;  // the list's height in rows
  int max_width = 0, max_height = 0;  // the visible area the canvas asks for
  // The canvas's inner area with no scrollbars beside it, once the list is
  // placed and laid out; before that, none.
  struct Room {
    int width = 0, height = 0;
  };
  std::optional<Room> room;
  int bar_height = 0;  // the horizontal scrollbar's height
};

struct RowListLayout {
  bool scrollbars = false;  // both, or neither
  std::size_t rows_in_view = 0;  // wholly seen: the rows the scrolling deals in
  int tree_rows = 0;  // the treeview's own height in rows
  int window_height = 0;  // of the canvas's window item: the treeview's height
  bool operator==(const RowListLayout&) const = default;
};

// Both scrollbars on any overflow of the visible area asked for, or of the
// room really given, so that every row and the whole of every column can be
// brought into view. The rows in view are those wholly inside what is seen:
// the room less the scrollbars (before the list is placed, the area asked
// for). The treeview keeps at least the height of that area, so that a room
// lower than it only hides its last rows.
RowListLayout lay_out_row_list(const RowListSizes& sizes);

}  // namespace velutra
