#include "tables/scroll_axis.hpp"

#include <algorithm>
#include <cmath>

namespace velutra {

ScrollAxis::ScrollAxis(std::size_t count, int size) : count_(count), uniform_(std::max(1, size)) {}

ScrollAxis::ScrollAxis(const std::vector<int>& sizes) : count_(sizes.size()) {
  ends_.reserve(sizes.size());
  long long end = 0;
  for (const int s : sizes) ends_.push_back(end += std::max(1, s));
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
    const long long cells = (viewport_ + uniform_ - 1) / uniform_;
    return static_cast<std::size_t>(std::min<long long>(static_cast<long long>(count_),
                                                        static_cast<long long>(first) + cells));
  }
  // The cells begun before the limit: those up to the first that ends at or past it.
  const auto k = std::lower_bound(ends_.begin() + static_cast<std::ptrdiff_t>(first), ends_.end(), limit);
  return k == ends_.end() ? count_ : static_cast<std::size_t>(k - ends_.begin()) + 1;
}

std::size_t ScrollAxis::first_fitting_before(std::size_t end) const {
  if (end == 0) return 0;
  const long long from = offset(end) - viewport_;
  std::size_t f = 0;
  if (from > 0) {
    if (ends_.empty()) {
      f = static_cast<std::size_t>((from + uniform_ - 1) / uniform_);
    } else {
      f = static_cast<std::size_t>(std::lower_bound(ends_.begin(), ends_.end(), from) - ends_.begin()) + 1;
    }
  }
  return std::min(f, end - 1);
}

std::size_t ScrollAxis::last_first() const { return first_fitting_before(count_); }

std::size_t ScrollAxis::whole_in_view() const {
  if (first_ >= count_) return 0;
  const long long limit = offset(first_) + viewport_;
  if (ends_.empty()) return std::min(count_ - first_, static_cast<std::size_t>(viewport_ / uniform_));
  const auto k = std::upper_bound(ends_.begin() + static_cast<std::ptrdiff_t>(first_), ends_.end(), limit);
  return static_cast<std::size_t>(k - ends_.begin()) - first_;
}

std::size_t ScrollAxis::most_in_view() const {
  if (ends_.empty()) return end_from(0);
  // The view begins at a cell's start: walk both ends of it along the cells.
  std::size_t most = 0;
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

bool ScrollAxis::scroll_units(long long cells) {
  if (cells < 0) {
    const auto back = static_cast<unsigned long long>(-(cells + 1)) + 1;
    return scroll_to(back >= first_ ? 0 : first_ - static_cast<std::size_t>(back));
  }
  const auto ahead = static_cast<unsigned long long>(cells);
  return scroll_to(ahead >= count_ ? count_ : first_ + static_cast<std::size_t>(ahead));
}

bool ScrollAxis::scroll_pages(long long pages) {
  const std::size_t start = first_;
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
  const long long all = total();
  const double wanted = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(all);
  const long long target = static_cast<long long>(std::llround(wanted));
  if (target + viewport_ >= all) return scroll_to(last_first());
  if (target <= 0) return scroll_to(0);
  std::size_t i = index_at(target);
  if (2 * (target - offset(i)) > size(i)) ++i;
  return scroll_to(i);
}

bool ScrollAxis::show(std::size_t i) {
  if (i >= count_) return false;
  if (i < first_) return scroll_to(i);
  if (offset(i + 1) > offset(first_) + viewport_) return scroll_to(first_fitting_before(i + 1));
  return false;
}

std::pair<double, double> ScrollAxis::fractions() const {
  const long long all = total();
  if (all <= 0) return {0.0, 1.0};
  const double top = static_cast<double>(offset(first_)) / static_cast<double>(all);
  const double bottom = static_cast<double>(offset(first_) + viewport_) / static_cast<double>(all);
  return {top, std::min(1.0, bottom)};
}

}  // namespace velutra
