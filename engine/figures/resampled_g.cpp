/*
 * Draws one histogram with its axes and marks the observed value on it. The room for the axes is
 * measured first, the plot box is what remains, and two scales then turn values and counts into
 * page positions. Bars come first, then the axes, the observed line and its label, each over what
 * was drawn before.
 */
#include "engine/figures/resampled_g.hpp"

#include <algorithm>
#include <cmath>

#include "engine/text_table.hpp"

namespace velutra::engine::figures {

namespace {

constexpr Rgb kBars{0.62, 0.66, 0.72};

// "G = 20.93" and "p = 0.0001" on two lines beside the line at `at`, on
// the side with more room, inside the frame.
void observed_label(Canvas& c, const Box& plot, double at, const ResampledG& g, const Sizes& s) {
  // Past 55% of the plot's width the label goes to the left of the line and is right-aligned
  // against it, so it does not run out of the frame.
  const bool left = at > plot.x + plot.w * 0.55;
  TextStyle style{s.tick()};
  style.across = left ? Across::right : Across::left;
  style.colour = kBlack;
  const double x = left ? at - s.gap() / 2 : at + s.gap() / 2;
  const double first = c.text(x, plot.y + s.gap() / 2, "G = " + fixed(g.observed, 2), style).h;
  c.text(x, plot.y + s.gap() / 2 + first, "p = " + g.p, style);
}

}  // namespace

void draw_resampled_g(Canvas& c, const Box& box, const ResampledG& g, const Sizes& s) {
  // Starting at 1 keeps the y range from collapsing when there are no bins or all are zero.
  std::int64_t highest = 1;
  for (std::int64_t b : g.bins) highest = std::max(highest, b);
  // Head room above the highest bar for the observed value's label.
  const NiceRange y_range = nice_range(0, static_cast<double>(highest) * 1.35, 4);
  const std::string x_title = "G";
  const std::string y_title = "Resampled tables";
  const double left = y_axis_room(c, y_range.ticks, y_title, s) + s.gap() / 2;
  const double below = x_axis_room(c, x_title, s);
  const Box plot{box.x + left, box.y + s.gap(), std::max(10.0, box.w - left - s.gap()),
                 std::max(10.0, box.h - below - s.gap())};
  // The range takes in the observed value even where it lies beyond the bins.
  const NiceRange x_range = nice_range_across(c, std::min(g.bottom, g.observed), std::max({g.top, g.observed, 1e-9}),
                                              plot.w, s, 4);
  const Scale x{x_range.lo, x_range.hi, plot.x, plot.right()};
  const Scale y{y_range.lo, y_range.hi, plot.bottom(), plot.y};
  if (!g.bins.empty() && g.top > g.bottom) {
    // Bins share the range equally: 40 bins over 0 to 20 are 0.5 wide, and bin 3 runs from 1.5 to
    // 2.
    const double width = (g.top - g.bottom) / static_cast<double>(g.bins.size());
    for (std::size_t k = 0; k < g.bins.size(); ++k) {
      if (g.bins[k] == 0) continue;
      const double x0 = x.at(g.bottom + width * static_cast<double>(k));
      const double x1 = x.at(g.bottom + width * static_cast<double>(k + 1));
      const double top = y.at(static_cast<double>(g.bins[k]));
      c.fill_box({x0, top, std::max(0.0, x1 - x0), plot.bottom() - top}, kBars);
    }
  }
  draw_x_axis(c, plot, x, x_range.ticks, x_title, s);
  draw_y_axis(c, plot, y, y_range.ticks, y_title, s);
  const double at = x.at(std::clamp(g.observed, x_range.lo, x_range.hi));
  c.line(at, plot.y, at, plot.bottom(), kObserved, 1.6 * s.unit);
  observed_label(c, plot, at, g, s);
}

}  // namespace velutra::engine::figures
