/*
 * Draws rows of point estimates with interval bars, stacked in groups that each get a title and an
 * x axis. Label and number widths are measured once over all groups, so the plots of a stack start
 * and end at the same x, while each group's axis range is its own. draw_forest repeats the
 * measuring of forest_height and no state is kept between them, so both need the same groups and
 * sizes for the height to match the drawing.
 */
#include "engine/figures/forest_plot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/text_table.hpp"

namespace velutra::engine::figures {
namespace {

std::string numbers_of(const ForestRow& r) {
  if (std::isnan(r.value)) return "not measured";
  std::string text = fixed(r.value, 2);
  if (!std::isnan(r.low) && !std::isnan(r.high)) text += " [" + fixed(r.low, 2) + ", " + fixed(r.high, 2) + "]";
  // Figures set a true minus.
  std::string out;
  for (char ch : text) out += ch == '-' ? std::string("\xE2\x88\x92") : std::string(1, ch);
  return out;
}

// The label as markup, its subscript lowered but no smaller than the
// smallest text of the figure.
std::string label_markup(const ForestRow& r, const Sizes& s) {
  std::string out = markup_escaped(r.label);
  if (!r.subscript.empty()) {
    // Rise and size are in 1024ths of a point: at unit 1 the rise is -2252, about 2.2 points down.
    // Both texts are escaped, as a & or < in a label would otherwise be read as markup.
    out += "<span rise=\"" + std::to_string(static_cast<int>(-2.2 * s.unit * 1024)) + "\" size=\"" +
           std::to_string(static_cast<int>(s.tick() * 1024)) + "\">" + markup_escaped(r.subscript) + "</span>";
  }
  return out;
}

struct Columns {
  double label_w = 0, numbers_w = 0, row_h = 0;
};

Columns columns_of(const Canvas& c, const std::vector<ForestGroup>& groups, const Sizes& s) {
  Columns k;
  const TextStyle style{s.heading()};
  for (const ForestGroup& g : groups) {
    for (const ForestRow& r : g.rows) {
      // Measured as the same markup that draw_group draws, since a subscript widens the label.
      k.label_w = std::max(k.label_w, c.measure_markup(label_markup(r, s), style).w);
      k.numbers_w = std::max(k.numbers_w, c.measure(numbers_of(r), {s.tick()}).w);
    }
  }
  k.row_h = c.measure("Ig", style).h + 3.5 * s.unit;
  return k;
}

double group_height(const Canvas& c, const ForestGroup& g, const Columns& k, const Sizes& s) {
  // Adds up the same parts as draw_group's return value. A change of spacing in one needs the same
  // change in the other, or the groups no longer fit the height that forest_height promised.
  return c.measure(g.title, {s.title(), true}).h + s.gap() / 2 + k.row_h * static_cast<double>(g.rows.size()) +
         x_axis_room(c, g.axis_title, s) + 2 * s.gap();
}

// The axis of a group: its given range widened to every value and interval.
NiceRange range_of(const Canvas& c, const ForestGroup& g, double room, const Sizes& s) {
  double lo = g.lo, hi = g.hi;
  if (!std::isnan(g.reference)) {
    lo = std::min(lo, g.reference);
    hi = std::max(hi, g.reference);
  }
  for (const ForestRow& r : g.rows) {
    for (double v : {r.value, r.low, r.high}) {
      // NaN and infinite ends do not widen the axis. A group given 0 to 1 with a row of 0.4 [-0.2,
      // 1.3] asks for -0.2 to 1.3.
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  return nice_range_across(c, lo, hi, room, s, 4);
}

double draw_group(Canvas& c, double x, double y, double width, const ForestGroup& g, const Columns& k, const Sizes& s) {
  const double title_h = c.text(x, y, g.title, {s.title(), true}).h + s.gap() / 2;
  const double plot_x = x + k.label_w + 2 * s.gap();
  // The plot keeps at least 20 points; in a narrower width the numbers at its right run past that
  // width.
  const Box plot{plot_x, y + title_h, std::max(20.0, width - (plot_x - x) - k.numbers_w - 2 * s.gap()),
                 k.row_h * static_cast<double>(g.rows.size())};
  const NiceRange range = range_of(c, g, plot.w, s);
  const Scale scale{range.lo, range.hi, plot.x, plot.right()};
  // Drawn before the rows, so that bars and points lie over it.
  if (!std::isnan(g.reference)) c.dashed_line(scale.at(g.reference), plot.y, scale.at(g.reference), plot.bottom(), kGrey, s.line());
  TextStyle label{s.heading()};
  label.up = Up::middle;
  TextStyle numbers{s.tick()};
  numbers.up = Up::middle;
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    const ForestRow& row = g.rows[r];
    const double at = plot.y + k.row_h * (static_cast<double>(r) + 0.5);
    c.markup(x, at, label_markup(row, s), label);
    c.text(plot.right() + 2 * s.gap(), at, numbers_of(row), numbers);
    // The row keeps its label, its "not measured" and its height; only the marks are left out.
    if (std::isnan(row.value)) continue;
    if (std::isfinite(row.low) && std::isfinite(row.high)) {
      c.line(scale.at(row.low), at, scale.at(row.high), at, kBlack, 1.1 * s.unit);
      for (double end : {row.low, row.high}) c.line(scale.at(end), at - 2 * s.unit, scale.at(end), at + 2 * s.unit, kBlack, s.line());
    }
    const double v = scale.at(row.value);
    c.fill_box({v - 2.4 * s.unit, at - 2.4 * s.unit, 4.8 * s.unit, 4.8 * s.unit}, kBlack);
  }
  const double below = draw_x_axis(c, plot, scale, range.ticks, g.axis_title, s);
  return title_h + plot.h + below + 2 * s.gap();
}

}  // namespace

double forest_height(const Canvas& c, const std::vector<ForestGroup>& groups, const Sizes& s) {
  const Columns k = columns_of(c, groups, s);
  double h = 0;
  for (const ForestGroup& g : groups) h += group_height(c, g, k, s);
  return h;
}

void draw_forest(Canvas& c, const Box& box, const std::vector<ForestGroup>& groups, const Sizes& s) {
  const Columns k = columns_of(c, groups, s);
  double y = box.y;
  for (const ForestGroup& g : groups) y += draw_group(c, box.x, y, box.w, g, k, s);
}

}  // namespace velutra::engine::figures
