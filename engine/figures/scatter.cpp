/*
 * Draws pairs of values as rings or, when there are many, as a grid of squares coloured by count,
 * with an optional fitted line and note. draw_scatter settles the layout and both scales, and the
 * helpers place everything through those scales. Later steps lie over earlier ones: the frame over
 * the squares, the line over the pairs, and the note's white box over all of it. The female and
 * male vectors are read by the same index, so they must be set and of equal length.
 */
#include "engine/figures/scatter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/figures/colour_scale.hpp"
#include "engine/figures/resampled_g.hpp"

namespace velutra::engine::figures {
namespace {

constexpr int kDensitySquares = 48;  // a side
constexpr Rgb kPoint{0.16, 0.29, 0.47};

struct Extent {
  double lo = 0, hi = 1;
};

// No values give 0 to 1, so an axis can still be made.
Extent extent_of(const std::vector<double>& v) {
  if (v.empty()) return {};
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return {*lo, *hi};
}

// The range of an axis: the data's, a little wider, at round values.
NiceRange axis_of(const Canvas& c, const std::vector<double>& v, double room, const Sizes& s) {
  const Extent e = extent_of(v);
  // Values from 2 to 7 get 0.2 more at each end, 1.8 to 7.2, which keeps the outermost rings off
  // the frame.
  const double pad = (e.hi - e.lo) * 0.04;
  return nice_range_across(c, e.lo - pad, e.hi + pad, room, s, 5);
}

void draw_points(Canvas& c, const Scale& x, const Scale& y, const ScatterData& d, const Sizes& s) {
  // Hollow rings: overlapping pairs stay countable, in colour and in grey.
  // One path for them all, which a vector file holds in far fewer bytes
  // than a shape per ring.
  const double radius = (d.female->size() > 500 ? 1.3 : 2.2) * s.unit;
  cairo_t* cr = c.cairo();
  cairo_new_path(cr);
  for (std::size_t k = 0; k < d.female->size(); ++k) {
    // Without a new sub-path cairo would join each ring to the one before it with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x.at((*d.female)[k]), y.at((*d.male)[k]), radius, 0, 2 * std::numbers::pi);
  }
  cairo_set_source_rgb(cr, kPoint.r, kPoint.g, kPoint.b);
  cairo_set_line_width(cr, 0.7 * s.unit);
  cairo_stroke(cr);
}

// Gives the most pairs in a square, for the legend.
double draw_density(Canvas& c, const Box& plot, const Scale& x, const Scale& y, const ScatterData& d) {
  // Squares are stored row by row from the top of the plot, since fy grows downwards on the page.
  std::vector<double> counts(static_cast<std::size_t>(kDensitySquares) * kDensitySquares, 0.0);
  for (std::size_t k = 0; k < d.female->size(); ++k) {
    const double fx = (x.at((*d.female)[k]) - plot.x) / plot.w, fy = (y.at((*d.male)[k]) - plot.y) / plot.h;
    // A pair on the bottom or right edge has a fraction of 1, which gives 48; the clamp puts it in
    // the last square, 47.
    const int i = std::clamp(static_cast<int>(fy * kDensitySquares), 0, kDensitySquares - 1);
    const int j = std::clamp(static_cast<int>(fx * kDensitySquares), 0, kDensitySquares - 1);
    counts[static_cast<std::size_t>(i) * kDensitySquares + j] += 1;
  }
  const double most = std::max(1.0, *std::max_element(counts.begin(), counts.end()));
  std::vector<Rgb> colours(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k) {
    // The square root lifts sparse squares: with 100 pairs in the fullest, a square of 4 gets 0.2
    // and not 0.04. The floor of 0.08 keeps a single pair apart from an empty square, which stays
    // white.
    colours[k] = counts[k] == 0 ? kWhite : density_colour(std::max(0.08, std::sqrt(counts[k] / most)));
  }
  c.cells(plot, kDensitySquares, kDensitySquares, colours, 8);
  return most;
}

void draw_line(Canvas& c, const Box& plot, const Scale& x, const Scale& y, const ScatterData& d, const Sizes& s) {
  const Extent e = extent_of(*d.female);
  cairo_t* cr = c.cairo();
  // The line spans the females' values, but a steep one can leave the plot at the top or bottom,
  // hence the clip. Save and restore keep the clip from cutting the axes drawn afterwards.
  cairo_save(cr);
  cairo_rectangle(cr, plot.x, plot.y, plot.w, plot.h);
  cairo_clip(cr);
  c.line(x.at(e.lo), y.at(d.intercept + d.slope * e.lo), x.at(e.hi), y.at(d.intercept + d.slope * e.hi), kObserved,
         1.6 * s.unit);
  cairo_restore(cr);
}

// The note in the corner of the plot the pairs leave most empty, on white.
void draw_note(Canvas& c, const Box& plot, const Scale& x, const Scale& y, const ScatterData& d, const Sizes& s) {
  if (d.note.empty()) return;
  const TextStyle style{s.tick()};
  const TextSize size = c.measure(d.note, style);
  const double pad = s.gap() / 2;
  const double w = size.w + 2 * pad, h = size.h + 2 * pad;
  const Box corners[] = {{plot.x + pad, plot.y + pad, w, h},
                         {plot.right() - pad - w, plot.y + pad, w, h},
                         {plot.x + pad, plot.bottom() - pad - h, w, h},
                         {plot.right() - pad - w, plot.bottom() - pad - h, w, h}};
  std::size_t best = 0, fewest = SIZE_MAX;
  for (std::size_t k = 0; k < 4; ++k) {
    std::size_t inside = 0;
    // At most about 40,000 pairs are tested per corner: below 40,000 each one is, and with 100,000
    // every fifth.
    for (std::size_t p = 0; p < d.female->size(); p += std::max<std::size_t>(1, d.female->size() / 20000)) {
      const double px = x.at((*d.female)[p]), py = y.at((*d.male)[p]);
      if (px >= corners[k].x && px <= corners[k].right() && py >= corners[k].y && py <= corners[k].bottom()) ++inside;
    }
    // Only a strictly lower count wins, so ties go to the earlier corner and a plot without pairs
    // has its note at the top left.
    if (inside < fewest) {
      fewest = inside;
      best = k;
    }
  }
  c.fill_box(corners[best], kWhite);
  c.text(corners[best].x + pad, corners[best].y + pad, d.note, style);
}

}  // namespace

void draw_scatter(Canvas& c, const Box& box, const ScatterData& d, const Sizes& s) {
  const bool density = d.female->size() > kMostPoints;
  const double legend_w = density ? 44 * s.unit : 0;
  // The y axis's ticks stand apart by their labels' height, about half the
  // width of a label across.
  const NiceRange yr = axis_of(c, *d.male, box.h * 1.6, s);
  const double left = y_axis_room(c, yr.ticks, d.y_title, s) + s.gap() / 2;
  const double below = x_axis_room(c, d.x_title, s);
  const Box plot{box.x + left, box.y + s.gap(), std::max(10.0, box.w - left - s.gap() - legend_w),
                 std::max(10.0, box.h - below - s.gap())};
  const NiceRange xr = axis_of(c, *d.female, plot.w, s);
  const Scale x{xr.lo, xr.hi, plot.x, plot.right()};
  const Scale y{yr.lo, yr.hi, plot.bottom(), plot.y};
  if (density) {
    const double most = draw_density(c, plot, x, y, d);
    const double title_h = c.measure("Pairs", {s.title(), true}).h;
    draw_density_legend(c, {plot.right() + 3 * s.gap(), plot.y + title_h + s.gap(), 0, std::min(plot.h * 0.6, 120 * s.unit)},
                        most, s);
  } else {
    draw_points(c, x, y, d, s);
  }
  c.stroke_box(plot, kBlack, s.line());
  if (d.has_line) draw_line(c, plot, x, y, d, s);
  draw_x_axis(c, plot, x, xr.ticks, d.x_title, s);
  draw_y_axis(c, plot, y, yr.ticks, d.y_title, s);
  draw_note(c, plot, x, y, d, s);
}

}  // namespace velutra::engine::figures
