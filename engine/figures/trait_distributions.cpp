/*
 * Compares the values of a whole group with those of its mated part, as percentages per bin.
 * shared_axis must run first, over both sexes, because its bins and ranges are what
 * draw_sex_values plots each sex on. Both use shares for the percentages, so the y range fits the
 * bars that are later drawn. Population bars go down first, then the mated outline, the axes and
 * the legend. The population and mated pointers must be set even when a group has no values.
 */
#include "engine/figures/trait_distributions.hpp"

#include <algorithm>
#include <cmath>

#include "engine/figures/colour_scale.hpp"

namespace velutra::engine::figures {
namespace {

constexpr Rgb kPopulation{0.80, 0.80, 0.80};
constexpr Rgb kMated{0.10, 0.22, 0.42};
constexpr int kFewestBins = 12;

// Gives the percentage of the values in each bin: one value of four is 25. A value at the very top
// of the axis would fall one past the end and is put in the last bin. An empty group gives all
// zeros, as the divisor is at least 1.
std::vector<double> shares(const std::vector<double>& v, const SharedAxis& a) {
  std::vector<double> out(static_cast<std::size_t>(a.bins), 0.0);
  for (double x : v) {
    const int k = std::clamp(static_cast<int>(std::floor((x - a.bin_lo) / a.bin_width)), 0, a.bins - 1);
    out[static_cast<std::size_t>(k)] += 1;
  }
  for (double& o : out) o *= 100.0 / static_cast<double>(std::max<std::size_t>(1, v.size()));
  return out;
}

void legend(Canvas& c, const Box& plot, const SexValues& v, const Sizes& s) {
  const TextStyle style{s.tick(), false, Across::right, Up::middle};
  const double key = 8 * s.unit, line_h = c.measure("Tg", style).h;
  double y = plot.y + s.gap() / 2 + line_h / 2;
  const double right = plot.right() - s.gap() / 2;
  // On white, over the bars and the mean lines.
  const std::string population = "Population (n = " + std::to_string(v.population->size()) + ")";
  const std::string mated = "Mated (n = " + std::to_string(v.mated->size()) + ")";
  // An empty population has no entry, so neither its text nor its line counts towards the white
  // box.
  const double widest = std::max(v.population->empty() ? 0.0 : c.measure(population, style).w, c.measure(mated, style).w);
  const int items = v.population->empty() ? 1 : 2;
  c.fill_box({right - widest - key - s.gap(), plot.y, widest + key + 1.5 * s.gap(), items * line_h + s.gap()},
             kWhite);
  const auto item = [&](const std::string& label, bool population) {
    const double w = c.measure(label, style).w;
    c.text(right, y, label, style);
    const Box b{right - w - s.gap() / 2 - key, y - key / 2, key, key};
    if (population) {
      c.fill_box(b, kPopulation);
    } else {
      c.stroke_box(b, kMated, 1.3 * s.unit);
    }
    // Moves down one line, so the entries stack in the order of the calls.
    y += line_h;
  };
  if (!v.population->empty()) item(population, true);
  item(mated, false);
}

}  // namespace

SharedAxis shared_axis(const std::vector<SexValues>& sexes) {
  double lo = INFINITY, hi = -INFINITY;
  for (const SexValues& v : sexes) {
    for (const auto* group : {v.population, v.mated}) {
      for (double x : *group) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  }
  // With no values at all lo is still infinite, and the axis falls back to 0 to 1.
  if (!std::isfinite(lo)) lo = 0, hi = 1;
  SharedAxis a;
  a.x = nice_range(lo, hi, 5);
  // Bins of a round width that divides the ticks' step: the widest that
  // gives at least kFewestBins.
  for (double parts : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
    // On an axis from 0 to 10 with ticks every 2, whole steps give 5 bins and halves 10, both too
    // few; fifths give 25 bins of 0.4, and the search stops. Dividing the step puts every tick on
    // a bin's edge.
    a.bin_width = a.x.ticks.step / parts;
    if ((a.x.hi - a.x.lo) / a.bin_width >= kFewestBins - 1e-9) break;
  }
  a.bin_lo = a.x.lo;
  // The small subtraction keeps a rounding error from adding an empty bin, as when 25 comes out a
  // hair above 25.
  a.bins = std::max(1, static_cast<int>(std::ceil((a.x.hi - a.x.lo) / a.bin_width - 1e-9)));
  double most = 0;
  for (const SexValues& v : sexes) {
    for (const auto* group : {v.population, v.mated}) {
      for (double share : shares(*group, a)) most = std::max(most, share);
    }
  }
  // Head room above the highest bar for the legend.
  a.y = nice_range(0, std::max(most, 1.0) * 1.5, 4);
  return a;
}

void draw_sex_values(Canvas& c, const Box& box, const SexValues& v, const SharedAxis& a, const std::string& x_title,
                     const Sizes& s) {
  const std::string y_title = "Share (%)";
  const double left = y_axis_room(c, a.y.ticks, y_title, s) + s.gap() / 2;
  const double below = x_axis_room(c, x_title, s);
  const Box plot{box.x + left, box.y + s.gap(), std::max(10.0, box.w - left - s.gap()), std::max(10.0, box.h - below - s.gap())};
  const Scale x{a.x.lo, a.x.hi, plot.x, plot.right()};
  const Scale y{a.y.lo, a.y.hi, plot.bottom(), plot.y};
  const auto bin_x = [&](int k) { return x.at(a.bin_lo + a.bin_width * k); };
  if (!v.population->empty()) {
    const std::vector<double> p = shares(*v.population, a);
    for (int k = 0; k < a.bins; ++k) {
      if (p[k] > 0) c.fill_box({bin_x(k), y.at(p[k]), bin_x(k + 1) - bin_x(k), plot.bottom() - y.at(p[k])}, kPopulation);
    }
    c.dashed_line(x.at(v.population_mean), plot.y, x.at(v.population_mean), plot.bottom(), kGrey, 1.1 * s.unit);
  }
  // The mated values as one outline over the bins.
  const std::vector<double> m = shares(*v.mated, a);
  // Each bin adds its left and right corner at one height. The next bin starts at the same x, so
  // the path steps straight up or down there, and empty bins run along the baseline.
  cairo_t* cr = c.cairo();
  cairo_move_to(cr, bin_x(0), plot.bottom());
  for (int k = 0; k < a.bins; ++k) {
    cairo_line_to(cr, bin_x(k), y.at(m[k]));
    cairo_line_to(cr, bin_x(k + 1), y.at(m[k]));
  }
  cairo_line_to(cr, bin_x(a.bins), plot.bottom());
  cairo_set_source_rgb(cr, kMated.r, kMated.g, kMated.b);
  cairo_set_line_width(cr, 1.3 * s.unit);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
  // An empty group has no mean to mark; its outline is just a flat line at zero.
  if (!v.mated->empty()) c.line(x.at(v.mated_mean), plot.y, x.at(v.mated_mean), plot.bottom(), kMated, 1.1 * s.unit);
  draw_x_axis(c, plot, x, a.x.ticks, x_title, s);
  draw_y_axis(c, plot, y, a.y.ticks, y_title, s);
  legend(c, plot, v, s);
}

}  // namespace velutra::engine::figures
