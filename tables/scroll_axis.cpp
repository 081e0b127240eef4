/*
 * Turns scrollbar words, wheel turns and key names into requests, and carries them out on a line
 * of items by pixel arithmetic. Positions come from a multiplication when the items share one
 * size, and from binary searches in the running ends when they differ. The moves of the view end
 * in scroll_to(), which holds the first item at or before last_first(); that limit depends on the
 * item count, the sizes and the viewport, so a change of these must clamp the first item again.
 */
#include "tables/scroll_axis.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace velutra {
namespace {

// Whether `word` is a beginning (at least one letter) of `whole`, as Tk
// reads the last word of "scroll N units".
bool abbreviates(const std::string& word, std::string_view whole) {
  // An empty word would otherwise compare equal to the start of any unit name.
  return !word.empty() && word.size() <= whole.size() && whole.compare(0, word.size(), word) == 0;
}

}  // namespace

std::size_t whole_items_in(int extent, int item) {
  if (extent <= 0 || item <= 0) return 0;
  return static_cast<std::size_t>(extent / item);
}

std::optional<ViewRequest> parse_view_request(const std::vector<std::string>& words) {
  if (words.size() == 2 && words[0] == "moveto") {
    const std::string& text = words[1];
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double fraction = std::strtod(text.c_str(), &end);
    // The number must use up the whole text, so "0.5x" is refused; strtod also reads "nan", hence
    // the separate test. Values outside 0 to 1 pass here and are clamped in moveto().
    if (end != text.c_str() + text.size() || std::isnan(fraction)) return std::nullopt;
    return ViewRequest{ViewRequest::Kind::moveto, fraction, 0};
  }
  if (words.size() == 3 && words[0] == "scroll") {
    const std::string& text = words[1];
    long long steps = 0;
    // from_chars takes no leading space or plus sign and reports overflow, so "+3" gives no
    // request.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (abbreviates(words[2], "units")) return ViewRequest{ViewRequest::Kind::units, 0, steps};
    if (abbreviates(words[2], "pages")) return ViewRequest{ViewRequest::Kind::pages, 0, steps};
  }
  return std::nullopt;
}

std::optional<ViewRequest> wheel_request(const std::string& delta) {
  const long turn = std::strtol(delta.c_str(), nullptr, 10);
  if (turn == 0) return std::nullopt;
  // Only the sign of the turn counts: 120 and 240 both give -3 steps, towards the start.
  return ViewRequest{ViewRequest::Kind::units, 0, turn > 0 ? -kWheelItems : kWheelItems};
}

std::optional<CursorMove> cursor_move_of(const std::string& keysym) {
  if (keysym == "Up") return CursorMove::previous;
  if (keysym == "Down") return CursorMove::next;
  if (keysym == "Prior") return CursorMove::page_up;
  if (keysym == "Next") return CursorMove::page_down;
  if (keysym == "Home") return CursorMove::first;
  if (keysym == "End") return CursorMove::last;
  return std::nullopt;
}

// The size is later a divisor, so it must be at least 1.
ScrollAxis::ScrollAxis(std::size_t count, int size) : count_(count), uniform_(std::max(1, size)) {}

ScrollAxis::ScrollAxis(const std::vector<int>& sizes) : count_(sizes.size()) {
  ends_.reserve(sizes.size());
  long long end = 0;
  // Running ends: sizes 10, 0, 20 store 10, 11, 31. The minimum of 1 keeps them strictly
  // increasing, as the binary searches need.
  for (const int s : sizes) ends_.push_back(end += std::max(1, s));
}

void ScrollAxis::resize(std::size_t count, int size, long long viewport) {
  count_ = count;
  uniform_ = std::max(1, size);
  ends_.clear();
  ends_.shrink_to_fit();
  // Comes last, because it clamps the first item using the new count and size.
  set_viewport(viewport);
}

long long ScrollAxis::offset(std::size_t i) const {
  if (ends_.empty()) return static_cast<long long>(std::min(i, count_)) * uniform_;
  return i == 0 ? 0 : ends_[std::min(i, count_) - 1];
}

int ScrollAxis::size(std::size_t i) const {
  return ends_.empty() ? uniform_ : static_cast<int>(offset(i + 1) - offset(i));
}

std::size_t ScrollAxis::index_at(long long position) const {
  if (count_ == 0) return 0;
  if (position <= 0) return 0;
  if (position >= total()) return count_ - 1;
  if (ends_.empty()) return static_cast<std::size_t>(position / uniform_);
  // The first end beyond the position, so a pixel on a boundary belongs to the next item: with
  // ends 10 and 30, position 10 gives item 1.
  return static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), position) - ends_.begin());
}

void ScrollAxis::set_viewport(long long pixels) {
  viewport_ = std::max(1LL, pixels);
  first_ = std::min(first_, last_first());
}

std::size_t ScrollAxis::end_from(std::size_t first) const {
  if (first >= count_) return count_;
  const long long limit = offset(first) + viewport_;
  if (ends_.empty()) {
    // Rounded up to count an item cut by the view's end: 25 pixels over items of 10 touch 3.
    const long long items = (viewport_ + uniform_ - 1) / uniform_;
    return static_cast<std::size_t>(std::min<long long>(static_cast<long long>(count_),
                                                        static_cast<long long>(first) + items));
  }
  // The items begun before the limit: those up to the first that ends at or past it.
  const auto k = std::lower_bound(ends_.begin() + static_cast<std::ptrdiff_t>(first), ends_.end(), limit);
  return k == ends_.end() ? count_ : static_cast<std::size_t>(k - ends_.begin()) + 1;
}

std::size_t ScrollAxis::first_fitting_before(std::size_t end) const {
  if (end == 0) return 0;
  // The earliest pixel the view may begin at and still reach `end`; the result is the first item
  // starting there or later. With items of 10, a viewport of 25 and end 10, this is 75 and gives
  // item 8.
  const long long from = offset(end) - viewport_;
  std::size_t f = 0;
  if (from > 0) {
    if (ends_.empty()) {
      f = static_cast<std::size_t>((from + uniform_ - 1) / uniform_);
    } else {
      f = static_cast<std::size_t>(std::lower_bound(ends_.begin(), ends_.end(), from) - ends_.begin()) + 1;
    }
  }
  // An item larger than the viewport would give `end` itself; the view then begins at that item.
  return std::min(f, end - 1);
}

std::size_t ScrollAxis::last_first() const { return first_fitting_before(count_); }

std::size_t ScrollAxis::whole_in_view() const {
  if (first_ >= count_) return 0;
  const long long limit = offset(first_) + viewport_;
  if (ends_.empty()) return std::min(count_ - first_, static_cast<std::size_t>(viewport_ / uniform_));
  // upper_bound also counts an item that ends exactly at the limit.
  const auto k = std::upper_bound(ends_.begin() + static_cast<std::ptrdiff_t>(first_), ends_.end(), limit);
  return static_cast<std::size_t>(k - ends_.begin()) - first_;
}

std::size_t ScrollAxis::most_in_view() const {
  if (ends_.empty()) return end_from(0);
  // The view begins at an item's start: walk both ends of it along the items.
  std::size_t most = 0;
  // Never steps back as f grows, since the limit only grows, so the walk is linear in the items.
  std::size_t end = 0;
  const std::size_t last = last_first();
  for (std::size_t f = 0; f <= last && f < count_; ++f) {
    const long long limit = offset(f) + viewport_;
    end = std::max(end, f + 1);
    while (end < count_ && offset(end) < limit) ++end;
    most = std::max(most, end - f);
  }
  return most;
}

bool ScrollAxis::scroll_to(std::size_t first) {
  const std::size_t now = std::min(first, last_first());
  const bool moved = now != first_;
  first_ = now;
  return moved;
}

bool ScrollAxis::scroll_units(long long items) {
  if (items < 0) {
    // Adding 1 before negating keeps the lowest long long from overflowing: -3 becomes 2, then 3.
    const auto back = static_cast<unsigned long long>(-(items + 1)) + 1;
    return scroll_to(back >= first_ ? 0 : first_ - static_cast<std::size_t>(back));
  }
  const auto ahead = static_cast<unsigned long long>(items);
  return scroll_to(ahead >= count_ ? count_ : first_ + static_cast<std::size_t>(ahead));
}

bool ScrollAxis::scroll_pages(long long pages) {
  const std::size_t start = first_;
  if (ends_.empty()) {
    // Every page is as long: one move, which past the whole line ends at
    // its end whatever the count of pages.
    const std::size_t page = std::max<std::size_t>(1, static_cast<std::size_t>(viewport_ / uniform_));
    const unsigned long long n =
        pages < 0 ? 0ULL - static_cast<unsigned long long>(pages) : static_cast<unsigned long long>(pages);
    // Compares by division so that n * page cannot overflow: with 100 items and pages of 30, 3
    // pages go 90 and 4 go the full 100.
    const std::size_t distance = n > count_ / page ? count_ : static_cast<std::size_t>(n) * page;
    if (pages < 0) return scroll_to(distance >= first_ ? 0 : first_ - distance);
    return scroll_to(first_ + distance);
  }
  // With differing sizes each page depends on where the last one ended, so pages are taken singly;
  // the loop stops once the view no longer moves, however large the count.
  for (long long p = 0; p < pages; ++p) {
    if (!scroll_to(first_ + std::max<std::size_t>(1, whole_in_view()))) break;
  }
  for (long long p = 0; p > pages; --p) {
    if (first_ == 0) break;
    scroll_to(first_fitting_before(first_));
  }
  return first_ != start;
}

bool ScrollAxis::moveto(double fraction) {
  if (std::isnan(fraction)) return false;
  // In exact pixels, not rounded ones: a fraction half a pixel past the
  // middle of an item is past it.
  const double all = static_cast<double>(total());
  const double wanted = std::clamp(fraction, 0.0, 1.0) * all;
  // Must precede the rounding to the nearest item: with ten items of 10 and a viewport of 25,
  // fraction 0.75 would round to item 7 and cut the last item, while last_first() is 8.
  if (wanted + static_cast<double>(viewport_) >= all) return scroll_to(last_first());
  if (wanted <= 0) return scroll_to(0);
  std::size_t i = index_at(static_cast<long long>(wanted));
  // Strictly greater, so a tie stays with the earlier item: with items of 20, 30 pixels gives item
  // 1 and 30.5 gives item 2.
  if (2 * (wanted - static_cast<double>(offset(i))) > size(i)) ++i;
  return scroll_to(i);
}

bool ScrollAxis::apply(const ViewRequest& request) {
  switch (request.kind) {
    case ViewRequest::Kind::moveto: return moveto(request.fraction);
    case ViewRequest::Kind::units: return scroll_units(request.steps);
    case ViewRequest::Kind::pages: return scroll_pages(request.steps);
  }
  return false;
}

bool ScrollAxis::show(std::size_t i) {
  if (i >= count_) return false;
  if (i < first_) return scroll_to(i);
  // Moves just far enough for the item's end to fit: with items of 10, a viewport of 25 and the
  // view at 0, item 5 makes the view begin at item 4.
  if (offset(i + 1) > offset(first_) + viewport_) return scroll_to(first_fitting_before(i + 1));
  return false;
}

std::pair<double, double> ScrollAxis::fractions() const {
  const long long all = total();
  if (all <= 0) return {0.0, 1.0};
  const double top = static_cast<double>(offset(first_)) / static_cast<double>(all);
  const double bottom = static_cast<double>(offset(first_) + viewport_) / static_cast<double>(all);
  // The viewport may reach past the last item, hence the cap.
  return {top, std::min(1.0, bottom)};
}

std::optional<std::size_t> ScrollAxis::move_cursor(std::optional<std::size_t> cursor, CursorMove move,
                                                   std::size_t reachable, Paging paging) {
  reachable = std::min(reachable, count_);
  if (reachable == 0) return std::nullopt;
  const std::size_t last = reachable - 1;
  std::size_t at = 0;
  if (!cursor) {
    at = move == CursorMove::first ? 0 : move == CursorMove::last ? last : std::min(first_, last);
  } else {
    const std::size_t from = std::min(*cursor, last);
    // Taken before scroll_pages() moves the view, since the count of whole items depends on the
    // first one.
    const std::size_t page = std::max<std::size_t>(1, whole_in_view());
    switch (move) {
      case CursorMove::previous: at = from > 0 ? from - 1 : 0; break;
      case CursorMove::next: at = std::min(from + 1, last); break;
      case CursorMove::page_up:
        if (paging == Paging::view_and_cursor) scroll_pages(-1);
        at = from > page ? from - page : 0;
        break;
      case CursorMove::page_down:
        if (paging == Paging::view_and_cursor) scroll_pages(1);
        // Compared by subtraction, as from is at most last; the cursor stops at the last reachable
        // item.
        at = last - from > page ? from + page : last;
        break;
      case CursorMove::first: at = 0; break;
      case CursorMove::last: at = last; break;
    }
  }
  show(at);
  return at;
}

}  // namespace velutra
