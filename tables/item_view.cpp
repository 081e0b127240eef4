/*
 * Keeps the stretch of whole items that a scrolled line shows, and turns scrollbar words and
 * cursor keys into changes of it. A parsed request goes through apply to one of the moves, which
 * keep the first item between 0 and last_first. The count and fit come from resize, so it has to
 * run before a move can have an effect: with no items the view stays at 0.
 */
#include "tables/item_view.hpp"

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
  // An empty word is refused because it would begin both "units" and "pages".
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
    // The number must fill the whole word, so "0.5x" is refused. An infinity passes and is clamped
    // to an end of the line in move_to_fraction.
    if (end != text.c_str() + text.size() || std::isnan(fraction)) return std::nullopt;
    return ViewRequest{ViewRequest::Kind::moveto, fraction, 0};
  }
  if (words.size() == 3 && words[0] == "scroll") {
    const std::string& text = words[1];
    long long steps = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (abbreviates(words[2], "units")) return ViewRequest{ViewRequest::Kind::units, 0, steps};
    if (abbreviates(words[2], "pages")) return ViewRequest{ViewRequest::Kind::pages, 0, steps};
  }
  return std::nullopt;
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

void ItemView::resize(std::size_t count, std::size_t fit) {
  count_ = count;
  fit_ = fit;
  // Runs after both sizes are stored, since last_first depends on them: with 10 in view, a first
  // item of 90 becomes 40 when 100 items shrink to 50.
  first_ = std::min(first_, last_first());
}

std::size_t ItemView::page() const { return std::max<std::size_t>(1, in_view()); }

void ItemView::move_to(std::size_t first) { first_ = std::min(first, last_first()); }

void ItemView::step(long long steps, std::size_t size) {
  if (steps == 0 || size == 0) return;
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  const unsigned long long n =
      steps < 0 ? 0ULL - static_cast<unsigned long long>(steps) : static_cast<unsigned long long>(steps);
  // A move of more than the whole line ends at its end, whatever its size.
  const std::size_t distance = n > count_ / size ? count_ : static_cast<std::size_t>(n) * size;
  if (steps < 0) {
    // Compared before subtracting, as an unsigned difference below zero would wrap.
    first_ = distance > first_ ? 0 : first_ - distance;
  } else {
    move_to(first_ + distance);
  }
}

void ItemView::scroll_units(long long steps) { step(steps, 1); }

void ItemView::scroll_pages(long long steps) { step(steps, page()); }

void ItemView::move_to_fraction(double fraction) {
  if (std::isnan(fraction)) return;
  const double f = std::clamp(fraction, 0.0, 1.0);
  // The fraction is of the whole count, as in fractions(): with 100 items and 10 in view, 0.25
  // gives item 25, and 1 gives 100, which move_to cuts to 90.
  move_to(static_cast<std::size_t>(std::llround(f * static_cast<double>(count_))));
}

void ItemView::apply(const ViewRequest& request) {
  switch (request.kind) {
    case ViewRequest::Kind::moveto: move_to_fraction(request.fraction); break;
    case ViewRequest::Kind::units: scroll_units(request.steps); break;
    case ViewRequest::Kind::pages: scroll_pages(request.steps); break;
  }
}

void ItemView::show(std::size_t item) {
  if (item < first_) {
    move_to(item);
  } else if (item - first_ >= page()) {
    // Puts the item last in view: with a page of 5, item 7 makes 3 the first, showing 3 to 7.
    move_to(item - page() + 1);
  }
}

ViewFractions ItemView::fractions() const {
  // The default 0 to 1 also covers an empty line, which would otherwise divide by zero.
  if (all_in_view()) return {};
  const double total = static_cast<double>(count_);
  return {static_cast<double>(first_) / total, static_cast<double>(first_ + in_view()) / total};
}

std::optional<std::size_t> ItemView::move_cursor(std::optional<std::size_t> cursor, CursorMove move,
                                                 std::size_t reachable) {
  if (reachable == 0) return std::nullopt;
  const std::size_t last = reachable - 1;
  std::size_t at = 0;
  if (!cursor) {
    at = move == CursorMove::first ? 0 : move == CursorMove::last ? last : std::min(first_, last);
  } else {
    const std::size_t from = std::min(*cursor, last);
    const std::size_t page_size = page();
    switch (move) {
      case CursorMove::previous: at = from > 0 ? from - 1 : 0; break;
      case CursorMove::next: at = std::min(from + 1, last); break;
      case CursorMove::page_up:
        // The view moves a full page before the cursor is placed, so the cursor keeps its place
        // within it: with a page of 10, first 20 and cursor 25 become 10 and 15. The final show
        // alone would move the view only as far as needed.
        scroll_pages(-1);
        at = from > page_size ? from - page_size : 0;
        break;
      case CursorMove::page_down:
        scroll_pages(1);
        at = last - from > page_size ? from + page_size : last;
        break;
      case CursorMove::first: at = 0; break;
      case CursorMove::last: at = last; break;
    }
  }
  show(at);
  return at;
}

}  // namespace velutra
