/*
 * Turns a data range into round tick values and draws axes and panel headings with them on a
 * Canvas. A range of one value is widened first, then a step of 1, 2 or 5 times a power of ten is
 * chosen, and the ticks and their decimals follow from it. The room functions add up the lengths
 * that the drawing functions use, so a spacing changed in one must be changed in its partner too.
 * Nothing is kept between calls.
 */
#include "engine/figures/axes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velutra::engine::figures {
namespace {

// 1, 2 or 5 times a power of ten, the nearest to `raw` (on a log scale).
double round_step(double raw) {
  // The logarithm needs `raw` above zero. For 0.23 the power is 0.1 and m is 2.3, so the step is
  // 0.2.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / power;
  // The cut-offs lie near the geometric means of neighbouring steps, about 1.41, 3.16 and 7.07.
  return (m < 1.5 ? 1.0 : m < 3.2 ? 2.0 : m < 7.1 ? 5.0 : 10.0) * power;
}

int decimals_of(double step) {
  // Steps are m x 10^e with m in {1, 2, 5}: 10^e needs -e decimals.
  const int e = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  return std::max(0, -e);
}

std::pair<double, double> widened(double lo, double hi) {
  if (!(hi > lo)) {
    // A lone 5 becomes 4.5 to 5.5; a lone 0, which has no tenth to use, becomes -1 to 1.
    const double pad = lo != 0 ? std::fabs(lo) * 0.1 : 1.0;
    return {lo - pad, hi + pad};
  }
  return {lo, hi};
}

}  // namespace

// The count is only near `wanted`: 0 to 7 with 5 wanted asks for steps of 1.4, gets steps of 1 and
// so eight ticks.
Ticks nice_ticks(double lo, double hi, int wanted) {
  std::tie(lo, hi) = widened(lo, hi);
  Ticks t;
  t.step = round_step((hi - lo) / std::max(1, wanted));
  t.decimals = decimals_of(t.step);
  // Ticks are multiples of the step, computed from whole numbers so that
  // 0.1 + 0.2 never shows as 0.30000000000000004.
  const double first = std::ceil(lo / t.step - 1e-9), last = std::floor(hi / t.step + 1e-9);
  // The 1e-9 in the bounds saves an end tick that division puts a hair outside: 0.6 / 0.2 comes
  // out just under 3.
  for (double k = first; k <= last; ++k) t.values.push_back(k * t.step);
  return t;
}

NiceRange nice_range(double lo, double hi, int wanted) {
  std::tie(lo, hi) = widened(lo, hi);
  NiceRange r;
  const double step = round_step((hi - lo) / std::max(1, wanted));
  // 0.3 to 9.7 with 5 wanted has a step of 2 and becomes 0 to 10; the 1e-9 stops an end already on
  // a step from moving out by another.
  r.lo = std::floor(lo / step + 1e-9) * step;
  r.hi = std::ceil(hi / step - 1e-9) * step;
  r.ticks = nice_ticks(r.lo, r.hi, wanted);
  return r;
}

NiceRange nice_range_across(const Canvas& c, double lo, double hi, double room, const Sizes& s, int wanted) {
  NiceRange r;
  for (int n = wanted; n >= 2; --n) {
    r = nice_range(lo, hi, n);
    double widest = 0;
    for (double v : r.ticks.values) widest = std::max(widest, c.measure(tick_label(v, r.ticks.decimals), {s.tick()}).w);
    // Each label is allotted the widest one plus two gaps, so six labels 12 wide with a gap of 4
    // need 120. If no count fits, the result for two is kept.
    if (static_cast<double>(r.ticks.values.size()) * (widest + 2 * s.gap()) <= room) break;
  }
  return r;
}

std::string tick_label(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string s = buffer;
  // -0.04 at one decimal prints as "-0.0" and loses its sign here. This must come before the next
  // replacement, as it looks for the ASCII minus.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  // A typographic minus, as a figure sets it.
  if (s.front() == '-') s.replace(0, 1, "\xE2\x88\x92");
  return s;
}

double x_axis_room(const Canvas& c, const std::string& title, const Sizes& s) {
  const double labels = s.tick_length() + s.gap() / 2 + c.measure("0", {s.tick()}).h;
  return labels + (title.empty() ? 0 : s.gap() / 2 + c.measure(title, {s.title()}).h);
}

double y_axis_room(const Canvas& c, const Ticks& ticks, const std::string& title, const Sizes& s) {
  double widest = 0;
  for (double v : ticks.values) widest = std::max(widest, c.measure(tick_label(v, ticks.decimals), {s.tick()}).w);
  const double labels = s.tick_length() + s.gap() / 2 + widest;
  // The title is drawn turned by 90 degrees, so its height is what it takes across the page.
  return labels + (title.empty() ? 0 : s.gap() + c.measure(title, {s.title()}).h);
}

double draw_x_axis(Canvas& c, const Box& plot, const Scale& x, const Ticks& ticks, const std::string& title,
                   const Sizes& s) {
  c.line(plot.x, plot.bottom(), plot.right(), plot.bottom(), kBlack, s.line());
  double label_h = 0;
  for (double v : ticks.values) {
    const double at = x.at(v);
    c.line(at, plot.bottom(), at, plot.bottom() + s.tick_length(), kBlack, s.line());
    TextStyle style{s.tick()};
    style.across = Across::centre;
    label_h = c.text(at, plot.bottom() + s.tick_length() + s.gap() / 2, tick_label(v, ticks.decimals), style).h;
  }
  double room = s.tick_length() + s.gap() / 2 + label_h;
  if (!title.empty()) {
    TextStyle style{s.title()};
    style.across = Across::centre;
    style.width = plot.w;
    // The title is centred under the plot and cut to the plot's width.
    room += s.gap() / 2 + c.text(plot.x + plot.w / 2, plot.bottom() + room + s.gap() / 2, title, style).h;
  }
  return room;
}

double draw_y_axis(Canvas& c, const Box& plot, const Scale& y, const Ticks& ticks, const std::string& title,
                   const Sizes& s) {
  c.line(plot.x, plot.y, plot.x, plot.bottom(), kBlack, s.line());
  double widest = 0;
  for (double v : ticks.values) {
    const double at = y.at(v);
    c.line(plot.x - s.tick_length(), at, plot.x, at, kBlack, s.line());
    TextStyle style{s.tick()};
    style.across = Across::right;
    style.up = Up::middle;
    widest = std::max(widest, c.text(plot.x - s.tick_length() - s.gap() / 2, at, tick_label(v, ticks.decimals), style).w);
  }
  double room = s.tick_length() + s.gap() / 2 + widest;
  if (!title.empty()) {
    TextStyle style{s.title()};
    style.across = Across::centre;
    style.up = Up::bottom;
    style.turn = 90;
    style.width = plot.h;
    // Turned anticlockwise, the title has its bottom edge towards the plot, so anchoring it there
    // lets it grow away from the labels. Its length runs along the plot's height, hence the width
    // limit above.
    room += s.gap() + c.text(plot.x - room - s.gap(), plot.y + plot.h / 2, title, style).h;
  }
  return room;
}

double panel_heading_room(const Canvas& c, const Sizes& s) {
  return std::max(c.measure("A", {s.letter(), true}).h, c.measure("A", {s.heading(), true}).h) + s.gap();
}

double draw_panel_heading(Canvas& c, double x, double y, double width, const std::string& letter,
                          const std::string& title, const Sizes& s) {
  // Letter and title on one baseline, that of the taller letter.
  const double baseline = y + c.measure("A", {s.letter(), true}).baseline;
  TextStyle letter_style{s.letter(), true};
  letter_style.up = Up::baseline;
  const TextSize l = c.text(x, baseline, letter, letter_style);
  TextStyle title_style{s.heading(), true};
  title_style.up = Up::baseline;
  // A width of 0 would mean no limit, so a title without space left gets 1 and is still cut.
  title_style.width = std::max(1.0, width - l.w - s.gap() * 1.5);
  c.text(x + l.w + s.gap() * 1.5, baseline, title, title_style);
  return panel_heading_room(c, s);
}

}  // namespace velutra::engine::figures
