// Axes at round values: the ticks of a range, the mapping of data to the
// page, and the axis lines, tick labels and titles drawn beside a plot.
#pragma once

#include <string>
#include <vector>

#include "engine/figures/canvas.hpp"

namespace velutra::engine::figures {

// Text sizes and line widths of a figure, in points, for a figure printed at
// its own size; `unit` grows them with a figure made larger than a page
// column so that, printed at the column's width, they keep their size.
struct Sizes {
  double unit = 1;
  double tick() const { return 8 * unit; }     // tick labels, legends, notes
  double title() const { return 8.5 * unit; }  // axis titles
  double heading() const { return 9 * unit; }  // panel titles
  double letter() const { return 11 * unit; }  // panel letters A, B, C
  double line() const { return 0.6 * unit; }   // axis lines and frames
  double tick_length() const { return 3 * unit; }
  double gap() const { return 4 * unit; }
};

// Round tick values over [lo, hi]: steps of 1, 2 or 5 times a power of ten,
// about `wanted` of them, every tick within the range. A range of one value
// is widened around it first.
struct Ticks {
  std::vector<double> values;
  double step = 1;
  int decimals = 0;  // enough for the step: 0.25 -> 2, 0.5 -> 1, 5 -> 0
};
Ticks nice_ticks(double lo, double hi, int wanted = 5);

// The range widened to whole steps of its ticks, so the ticks reach both
// ends of the axis.
struct NiceRange {
  double lo = 0, hi = 1;
  Ticks ticks;
};
NiceRange nice_range(double lo, double hi, int wanted = 5);

// The same with as many ticks as `room` points across hold with their
// labels side by side, `wanted` at most: wide labels get fewer ticks.
NiceRange nice_range_across(const Canvas& c, double lo, double hi, double room, const Sizes& s, int wanted = 5);

// A tick value as its label: `decimals` fixed decimals, never "-0".
std::string tick_label(double value, int decimals);

// Data to the page along one axis.
struct Scale {
  double lo = 0, hi = 1;        // data
  double from = 0, to = 1;      // page: lo lands at `from`, hi at `to`
  double at(double v) const { return from + (v - lo) / (hi - lo) * (to - from); }
};

// An axis below `plot` (x) or left of it (y): its line, ticks, labels and
// title. Gives the room it took beyond the plot (down for x, left for y).
double draw_x_axis(Canvas& c, const Box& plot, const Scale& x, const Ticks& ticks, const std::string& title,
                   const Sizes& s);
double draw_y_axis(Canvas& c, const Box& plot, const Scale& y, const Ticks& ticks, const std::string& title,
                   const Sizes& s);
// The same room without drawing, for a layout.
double x_axis_room(const Canvas& c, const std::string& title, const Sizes& s);
double y_axis_room(const Canvas& c, const Ticks& ticks, const std::string& title, const Sizes& s);

// A panel's letter and title above its box; gives the height they take.
double draw_panel_heading(Canvas& c, double x, double y, double width, const std::string& letter,
                          const std::string& title, const Sizes& s);
double panel_heading_room(const Canvas& c, const Sizes& s);

}  // namespace velutra::engine::figures
