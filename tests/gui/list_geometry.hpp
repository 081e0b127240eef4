// Where a row list's parts lie on the screen, to tell whether its last
// column and last row are really seen.
#pragma once

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tables/table_treeview.hpp"
#include "tk/interp.hpp"

namespace velutra::testing {

// A rectangle in the screen's coordinates; right and bottom lie just outside.
struct ScreenBox {
  int left = 0, top = 0, right = 0, bottom = 0;

  bool holds_x(int x_end) const { return x_end <= right; }
  bool holds_y(int y_end) const { return y_end <= bottom; }
  ScreenBox cut_by(const ScreenBox& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

inline std::ostream& operator<<(std::ostream& out, const ScreenBox& b) {
  return out << "[" << b.left << "," << b.top << " .. " << b.right << "," << b.bottom << "]";
}

inline int winfo_of(tk::Interp& interp, const std::string& what, const std::string& path) {
  return std::stoi(interp.call({"winfo", what, path}));
}

inline ScreenBox screen_box(tk::Interp& interp, const std::string& path) {
  const int x = winfo_of(interp, "rootx", path);
  const int y = winfo_of(interp, "rooty", path);
  return {x, y, x + winfo_of(interp, "width", path), y + winfo_of(interp, "height", path)};
}

// What the canvas really shows: its area inside its outline and border, cut
// by every window it lies in, up to its toplevel.
inline ScreenBox visible_canvas(tk::Interp& interp, const TableTreeview& list) {
  const std::string& c = list.canvas.path();
  const int inset = std::stoi(list.canvas.cget("-highlightthickness")) + std::stoi(list.canvas.cget("-borderwidth"));
  ScreenBox seen = screen_box(interp, c);
  seen = {seen.left + inset, seen.top + inset, seen.right - inset, seen.bottom - inset};
  for (std::string w = interp.call({"winfo", "parent", c}); !w.empty(); w = interp.call({"winfo", "parent", w})) {
    seen = seen.cut_by(screen_box(interp, w));
    if (interp.call({"winfo", "toplevel", w}) == w) break;
  }
  return seen;
}

inline std::vector<std::string> items_of(tk::Interp& interp, const TableTreeview& list) {
  return tk::split_list(interp, list.tree.call({"children", ""}));
}

// The treeview works out where its items lie while it draws them, and a
// window that another one covers is not drawn: before asking, it is drawn as
// if it had been uncovered.
inline void draw_now(tk::Interp& interp, const TableTreeview& list) {
  interp.call({"event", "generate", list.tree.path(), "<Expose>"});
  interp.call({"update", "idletasks"});
}

// Where a cell (or, with no column, a whole row) of the treeview lies, if it is shown.
inline std::optional<ScreenBox> item_box(tk::Interp& interp, const TableTreeview& list, const std::string& item,
                                         const std::string& column = "") {
  draw_now(interp, list);
  const auto box = tk::split_list(
      interp, column.empty() ? list.tree.call({"bbox", item}) : list.tree.call({"bbox", item, column}));
  if (box.size() != 4) return std::nullopt;
  const int x = winfo_of(interp, "rootx", list.tree.path()) + std::stoi(box[0]);
  const int y = winfo_of(interp, "rooty", list.tree.path()) + std::stoi(box[1]);
  return ScreenBox{x, y, x + std::stoi(box[2]), y + std::stoi(box[3])};
}

// The right edge of the last column: of its cell in the first row shown, or
// with no row, of the treeview itself (its frame included).
inline int last_column_right(tk::Interp& interp, const TableTreeview& list) {
  const auto items = items_of(interp, list);
  if (!items.empty()) {
    if (const auto cell = item_box(interp, list, items.front(), list.col_headers.back())) return cell->right;
  }
  return screen_box(interp, list.tree.path()).right;
}

// Through the view command the vertical scrollbar drives, and the canvas's
// sideways one.
inline void scroll_to_ends(tk::Interp& interp, const TableTreeview& list) {
  interp.call({list.scroll_y.cget("-command"), "moveto", "1"});
  interp.call({list.canvas.path(), "xview", "moveto", "1"});
}

// Checks that every row the list counts as in view lies wholly inside what
// the canvas shows; `when` names the moment in the failure messages.
inline void expect_rows_seen_whole(tk::Interp& interp, const TableTreeview& list, const std::string& when) {
  const ScreenBox seen = visible_canvas(interp, list);
  const auto items = items_of(interp, list);
  const std::size_t in_view = std::min(items.size(), static_cast<std::size_t>(list.shown_rows()));
  for (std::size_t s = 0; s < in_view; ++s) {
    const auto row = item_box(interp, list, items[s]);
    ASSERT_TRUE(row) << when << ": row " << list.first_shown() + s << " counts as in view but is not shown";
    EXPECT_TRUE(row->top >= seen.top && seen.holds_y(row->bottom))
        << when << ": row " << list.first_shown() + s << " lies at " << *row << ", the canvas shows " << seen;
  }
}

inline void expect_last_column_seen_whole(tk::Interp& interp, const TableTreeview& list, const std::string& when) {
  const ScreenBox seen = visible_canvas(interp, list);
  const int right = last_column_right(interp, list);
  EXPECT_TRUE(seen.holds_x(right)) << when << ": the last column ends at x " << right << ", the canvas shows " << seen;
}

// Checks that the treeview's top left corner, its frame included, is seen.
inline void expect_start_seen(tk::Interp& interp, const TableTreeview& list, const std::string& when) {
  const ScreenBox seen = visible_canvas(interp, list);
  const ScreenBox tree = screen_box(interp, list.tree.path());
  EXPECT_TRUE(tree.left >= seen.left && tree.top >= seen.top)
      << when << ": the list begins at " << tree << ", the canvas shows " << seen;
}

// Scrolls to the right and bottom ends and checks that the last row is in
// view and, with the last column, wholly seen there.
inline void expect_ends_seen_whole(tk::Interp& interp, const TableTreeview& list, const std::string& when) {
  scroll_to_ends(interp, list);
  interp.update();
  if (list.row_count() > 0) {
    EXPECT_EQ(list.first_shown() + static_cast<std::size_t>(list.shown_rows()), list.row_count()) << when;
    const auto items = items_of(interp, list);
    ASSERT_GE(items.size(), static_cast<std::size_t>(list.shown_rows())) << when;
    ASSERT_GT(list.shown_rows(), 0) << when;
    const std::string last_item = items[static_cast<std::size_t>(list.shown_rows()) - 1];
    EXPECT_EQ(list.tree.call({"set", last_item, list.col_headers.front()}),
              list.row(list.row_count() - 1).front()) << when;
  }
  expect_rows_seen_whole(interp, list, when + ", at the ends");
  expect_last_column_seen_whole(interp, list, when + ", at the ends");
}

}  // namespace velutra::testing
