#include "tables/row_list_layout.hpp"

#include <algorithm>

#include "tables/scroll_axis.hpp"

namespace velutra {

RowListLayout lay_out_row_list(const RowListSizes& s) {
  // The list's full height, as if every row were laid out; in a double,
  // since a long list is taller than an int counts.
  const double full = static_cast<double>(s.heading_height) +
                      static_cast<double>(s.display_rows) * static_cast<double>(s.row_height);
  const RowListSizes::Room room = s.room.value_or(RowListSizes::Room{s.max_width, s.max_height});
  RowListLayout out;
  out.scrollbars = s.tree_width > s.max_width || full > s.max_height || s.tree_width > room.width ||
                   full > room.height;
  int seen_height = room.height;
  if (s.room && out.scrollbars) seen_height -= s.bar_height;

  const std::size_t fit_seen = whole_items_in(seen_height - s.heading_height, s.row_height);
  const std::size_t fit_asked = whole_items_in(s.max_height - s.heading_height, s.row_height);
  out.rows_in_view = std::min(s.display_rows, fit_seen);
  out.tree_rows = static_cast<int>(std::min(s.display_rows, std::max(fit_asked, fit_seen)));
  out.window_height = s.heading_height + out.tree_rows * s.row_height;
  return out;
}

}  // namespace velutra
