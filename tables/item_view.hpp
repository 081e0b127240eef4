// One direction of a view that shows whole items of a line of equal items:
// the rows of a list, or the rows or columns of a grid of equal cells. It
// knows which item comes first, how many are in view, how a scrollbar's and
// a wheel's requests move the view, what the scrollbar shows, and where the
// keyboard's cursor goes; the widget measures the items and applies the
// result. Nothing here needs a display.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velutra {

// How many items of `item` pixels fit wholly into `extent` pixels (none for
// an extent or item size of zero or less).
std::size_t whole_items_in(int extent, int item);

// A change of view as Tk's scrollbars and our wheel bindings ask for it.
struct ViewRequest {
  enum class Kind { moveto, units, pages };
  Kind kind = Kind::units;
  double fraction = 0;  // moveto: where the first item in view goes, 0 to 1
  long long steps = 0;  // units or pages, negative towards the start
  bool operator==(const ViewRequest&) const = default;
};

// Reads the words of a view command, the command word left out: "moveto F"
// or "scroll N units|pages" (the last word as Tk takes it: any beginning of
// "units" or "pages"). Anything else, and a fraction that is no number,
// gives nothing.
std::optional<ViewRequest> parse_view_request(const std::vector<std::string>& words);

// The scrollbar's two fractions: where the view begins and ends in the line.
struct ViewFractions {
  double top = 0;
  double bottom = 1;
  bool operator==(const ViewFractions&) const = default;
};

// Moves of a keyboard cursor along the line, one item at a time.
enum class CursorMove { previous, next, page_up, page_down, first, last };

// The move a key asks for, by its Tk key name ("Up", "Next", "Home"...).
std::optional<CursorMove> cursor_move_of(const std::string& keysym);

class ItemView {
 public:
  // `count` items in the line, `fit` of which fit wholly in view at once.
  // The first item in view stays where it was when it still can.
  void resize(std::size_t count, std::size_t fit);

  std::size_t count() const { return count_; }
  // Items wholly in view: as many as fit, or all of them.
  std::size_t in_view() const { return fit_ < count_ ? fit_ : count_; }
  std::size_t first() const { return first_; }
  // The largest first item that still fills the view (that leaves the last
  // item on view when not even one fits).
  std::size_t last_first() const { return count_ > page() ? count_ - page() : 0; }
  bool all_in_view() const { return count_ <= fit_; }
  // A page: the items in view, at least one.
  std::size_t page() const;

  // Each move stops at the ends of the line.
  void move_to(std::size_t first);
  void scroll_units(long long steps);
  void scroll_pages(long long steps);
  void move_to_fraction(double fraction);
  void apply(const ViewRequest& request);
  // Moves the view as little as it must for `item` to be wholly in view.
  void show(std::size_t item);

  ViewFractions fractions() const;

  // Moves a cursor that lies on one of the first `reachable` items (none
  // yet: `cursor` is empty) and makes the view follow it: the arrows move it
  // by one, the page keys move view and cursor by a page, Home and End go to
  // the ends. Without a cursor, every move but Home and End starts on the
  // first item in view. Returns the cursor's new place, or nothing when no
  // item is reachable.
  std::optional<std::size_t> move_cursor(std::optional<std::size_t> cursor, CursorMove move,
                                         std::size_t reachable);

 private:
  // Moves by `steps` of `size` items, stopping at the ends without overflow.
  void step(long long steps, std::size_t size);

  std::size_t count_ = 0;
  std::size_t fit_ = 0;
  std::size_t first_ = 0;
};

}  // namespace velutra
