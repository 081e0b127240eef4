// One direction of a view over items laid end to end (the rows of the row
// list; the columns or the rows of the cell grid), of which a viewport shows
// a stretch that always begins at the start of an item: the view moves in
// whole items.
//
// Plain arithmetic on pixel sizes, with no display: the widget that shows
// the items asks it which items are in view, where each one lies and what
// its scrollbar reads, and hands it the scrollbar's, the wheel's and the
// keyboard's moves. Items of one size (the list's rows, or a million of them)
// are stored as a count and that size, with nothing per item.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velutra {

// How many items of `item` pixels fit wholly into `extent` pixels (none for
// an extent or item size of zero or less).
std::size_t whole_items_in(int extent, int item);

// A change of view as Tk's scrollbars, the wheel and our bindings ask for it.
struct ViewRequest {
  enum class Kind { moveto, units, pages };
  Kind kind = Kind::units;
  double fraction = 0;  // moveto: where the view's start goes, 0 to 1
  long long steps = 0;  // units or pages, negative towards the start
  bool operator==(const ViewRequest&) const = default;
};

// Reads the words of a view command, the command word left out: "moveto F"
// or "scroll N units|pages" (the last word as Tk takes it: any beginning of
// "units" or "pages"). Anything else, and a fraction that is no number,
// gives nothing.
std::optional<ViewRequest> parse_view_request(const std::vector<std::string>& words);

// Items a notch of the wheel moves the view, in both tables.
inline constexpr long long kWheelItems = 3;
// The move for a turn of the wheel by `delta` (Tk's %D, positive away from
// the user): kWheelItems towards the start or the end; nothing for no turn.
std::optional<ViewRequest> wheel_request(const std::string& delta);

// Moves of a keyboard cursor along the items, one item at a time.
enum class CursorMove { previous, next, page_up, page_down, first, last };

// The move a key asks for, by its Tk key name ("Up", "Next", "Home"...).
std::optional<CursorMove> cursor_move_of(const std::string& keysym);

// What the page keys move: the view by a page and the cursor with it, so
// that it keeps its place in view; or the cursor alone by a page, the view
// following it as it follows every other move.
enum class Paging { view_and_cursor, cursor };

class ScrollAxis {
 public:
  ScrollAxis() = default;
  // `count` items of `size` pixels each: nothing is stored per item.
  ScrollAxis(std::size_t count, int size);
  // One size per item; sizes below 1 count as 1.
  explicit ScrollAxis(const std::vector<int>& sizes);

  // The same view over `count` items of `size` pixels, `viewport` pixels in
  // view (below 1 counts as 1): the first item stays where it still can.
  void resize(std::size_t count, int size, long long viewport);

  std::size_t count() const { return count_; }
  long long total() const { return offset(count_); }
  // Where item `i` begins; offset(count()) is the total.
  long long offset(std::size_t i) const;
  int size(std::size_t i) const;
  // The item that holds the pixel `position` (the first or last one for
  // positions before or after all items); count() when there are none.
  std::size_t index_at(long long position) const;

  // The pixels in view; below 1 counts as 1. The first item stays where it
  // is unless the end would come into view with room to spare.
  void set_viewport(long long pixels);
  long long viewport() const { return viewport_; }

  std::size_t first() const { return first_; }
  // The last item the view may begin at: the first from which the rest fits
  // (the last item when not even one fits).
  std::size_t last_first() const;
  bool fits() const { return total() <= viewport_; }
  // One past the last item at least partly in view.
  std::size_t end_in_view() const { return end_from(first_); }
  // Items wholly in view from the first one.
  std::size_t whole_in_view() const;
  // The most items that are ever at least partly in view at once.
  std::size_t most_in_view() const;

  // The moves; each keeps the first item between 0 and last_first() and says
  // whether the view moved.
  bool scroll_to(std::size_t first);
  bool scroll_units(long long items);
  // A page is the items wholly in view (at least one); back, the items that
  // fit before the first one.
  bool scroll_pages(long long pages);
  // The scrollbar dragged: the item whose start is nearest to `fraction` of
  // the total (of two as near, the earlier), and the last first item when
  // the end of the view reaches the end. NaN moves nothing.
  bool moveto(double fraction);
  bool apply(const ViewRequest& request);
  // The least move that brings item `i` wholly into view (its start, when
  // it is larger than the viewport); an item past the end moves nothing.
  bool show(std::size_t i);

  // The scrollbar's reading: the fractions of the total at the view's two ends.
  std::pair<double, double> fractions() const;

  // Moves a cursor that lies on one of the first `reachable` items (none
  // yet: `cursor` is empty) and makes the view follow it: the arrows move it
  // by one, the page keys by a page (the items wholly in view, at least
  // one), Home and End to the ends. Without a cursor, every move but Home
  // and End starts on the first item in view. Returns the cursor's new
  // place, or nothing when no item is reachable.
  std::optional<std::size_t> move_cursor(std::optional<std::size_t> cursor, CursorMove move,
                                         std::size_t reachable, Paging paging = Paging::view_and_cursor);

 private:
  std::size_t end_from(std::size_t first) const;
  // The first item from which `[first, end)` fits, at most `end - 1`.
  std::size_t first_fitting_before(std::size_t end) const;

  std::size_t count_ = 0;
  int uniform_ = 1;                // the size of every item when `ends_` is empty
  std::vector<long long> ends_;    // where each item ends, when sizes differ
  long long viewport_ = 1;
  std::size_t first_ = 0;
};

}  // namespace velutra
