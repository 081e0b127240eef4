/*
 * Draws a run's results as one SVG text: the discrete picture is a colour map of PSI with
 * histograms of the resampled G beside it, the continuous one a scatter plot with distributions
 * for each sex. Both work out the layout first, because the size is fixed when the `Svg` is made,
 * then append elements and end with `finish`. Later elements cover earlier ones, so the order of
 * the calls is also the order of the layers. Coordinates are in pixels with y growing downward,
 * which is why heights are subtracted from a lower edge.
 */
#include "engine/summary_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/summary.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {
namespace {

// Serves both coordinates and printed figures, so a value such as 3.456 also reads "3.46" in a
// title or on an axis.
std::string num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// A small writer of the few SVG elements the pictures use.
class Svg {
 public:
  // Opens the root element, which stays open until `finish`. The white rectangle goes in first so
  // that it lies under everything drawn later.
  Svg(double width, double height) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
           "\" font-family=\"sans-serif\">\n";
    rect(0, 0, width, height, "#ffffff");
  }
  void rect(double x, double y, double w, double h, const std::string& fill, const std::string& stroke = "none",
            double opacity = 1.0) {
    // A negative width or height is an error in SVG, so it is drawn as zero. The opacity attribute
    // is written only when it differs from the default of 1.
    out_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(std::max(0.0, w)) + "\" height=\"" +
            num(std::max(0.0, h)) + "\" fill=\"" + fill + "\" stroke=\"" + stroke + "\"" +
            (opacity < 1.0 ? " fill-opacity=\"" + num(opacity) + "\"" : std::string()) + "/>\n";
  }
  void line(double x1, double y1, double x2, double y2, const std::string& stroke, double width = 1.0) {
    out_ += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
            "\" stroke=\"" + stroke + "\" stroke-width=\"" + num(width) + "\"/>\n";
  }
  // The points are partly transparent, so places where pairs overlap look darker.
  void circle(double cx, double cy, double r, const std::string& fill) {
    out_ += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"" + fill +
            "\" fill-opacity=\"0.75\"/>\n";
  }
  // `content` is escaped here, whatever its source.
  void text(double x, double y, const std::string& content, double size, const char* anchor = "start",
            const std::string& fill = "#222222", bool bold = false) {
    out_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + num(size) + "\" text-anchor=\"" +
            anchor + "\" fill=\"" + fill + "\"" + (bold ? " font-weight=\"bold\"" : "") + ">" +
            xml_escaped(content) + "</text>\n";
  }
  // Returns a copy with the closing tag and leaves `out_` open, so it belongs after the last
  // element.
  std::string finish() { return out_ + "</svg>\n"; }

 private:
  std::string out_;
};

// Each part must lie in 0 to 255: the buffer has room for "#", six digits and the ending zero
// only.
std::string hex_colour(double r, double g, double b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)),
                static_cast<int>(std::lround(b)));
  return buffer;
}

// PSI on a scale from blue (fewer matings than expected) through white
// (as expected) to red (more), by its logarithm, 1/4 and 4 at the ends.
std::string psi_colour(double psi) {
  // Undefined values are handled first, since a NaN would pass through the clamp and reach the
  // rounding. An infinite PSI gets a red darker than the end of the scale, so it stands apart from
  // a PSI of 4.
  if (std::isnan(psi)) return "#dddddd";
  if (std::isinf(psi)) return "#67001f";
  // Halving the base 2 logarithm puts 1/4 at -1, 1 at 0 and 4 at 1; values beyond are held at the
  // ends. Zero has no finite logarithm and is set to -1 directly.
  const double t = psi > 0.0 ? std::clamp(std::log2(psi) / 2.0, -1.0, 1.0) : -1.0;
  // Moves from white toward the end colour by the size of `t`. A PSI of 2 gives t = 0.5, so the
  // red part is 255 - 77 * 0.5 = 216.5, rounded to 217, and the colour is #d98c95.
  const auto mix = [t](double to_r, double to_g, double to_b) {
    const double a = std::fabs(t);
    return hex_colour(255 + (to_r - 255) * a, 255 + (to_g - 255) * a, 255 + (to_b - 255) * a);
  };
  return t >= 0.0 ? mix(178, 24, 43) : mix(33, 102, 172);
}

// One panel of a histogram of resampled values with the observed one marked.
void histogram_panel(Svg& svg, double x, double y, double w, double h, const Histogram& hist, double observed,
                     const std::string& title) {
  svg.text(x, y - 8, title, 12);
  svg.rect(x, y, w, h, "#fafafa", "#999999");
  // Without bins the title and the empty frame remain, and no observed value is marked.
  if (hist.bins.empty()) return;
  // The minimum of 1 avoids a division by zero when all bins are empty.
  const std::int64_t highest = std::max<std::int64_t>(1, *std::max_element(hist.bins.begin(), hist.bins.end()));
  const double bar = w / static_cast<double>(hist.bins.size());
  for (std::size_t b = 0; b < hist.bins.size(); ++b) {
    const double height = h * static_cast<double>(hist.bins[b]) / static_cast<double>(highest);
    // The bar hangs from its top edge, so it starts at the lower edge minus its height. A tenth of
    // the width is left as a gap.
    svg.rect(x + bar * static_cast<double>(b), y + h - height, bar * 0.9, height, "#7f8fa6");
  }
  for (double f : {0.0, 0.5, 1.0}) {
    svg.line(x + w * f, y + h, x + w * f, y + h + 4, "#555555");
    svg.text(x + w * f, y + h + 16, num(hist.top * f), 10, "middle");
  }
  // An observed value beyond the scale is pinned to the edge: with a top of 20, a G of 25 is
  // marked at the right end. The exact value stands in the panel's title.
  const double at = x + w * std::clamp(observed / hist.top, 0.0, 1.0);
  svg.line(at, y - 2, at, y + h, "#c0392b", 2.0);
}

}  // namespace

// `printable` runs first because XML 1.0 forbids most control characters even when escaped. Going
// byte by byte is sound, as these five characters never occur inside a longer UTF-8 character, and
// a single pass does not escape its own output again.
std::string xml_escaped(const std::string& text) {
  std::string out;
  for (char c : printable(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string discrete_picture(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const int types = std::max(t.K1, t.K2);
  // The map aims at 360 pixels for the larger dimension, within limits for one cell: 5 types would
  // give 72 and get 48, 10 get 36, and 100 would give 3.6 and get 4, so that map grows to 400.
  const double cell = std::clamp(360.0 / types, 4.0, 48.0);
  const double map_x = 90, map_y = 80;
  const double map_w = cell * t.K2, map_h = cell * t.K1;
  const double panels_x = map_x + map_w + 70;
  const double panel_w = 320, panel_h = 130;
  // The table holds pointers into `r`, which outlives it. Without premating data only the
  // isolation test is drawn.
  const std::vector<std::pair<const char*, const GTest*>> tests =
      t.has_premating() ? std::vector<std::pair<const char*, const GTest*>>{{"Random mating", &r.random_mating},
                                                                          {"Sexual isolation", &r.isolation},
                                                                          {"Sexual selection", &r.selection}}
                        : std::vector<std::pair<const char*, const GTest*>>{{"Sexual isolation", &r.isolation}};
  const double width = panels_x + panel_w + 40;
  // The taller column decides. Three panels need 80 + 3 * 200 = 680; a map of two rows at 48 needs
  // 80 + 96 + 144 = 320, where the 144 leaves room for the colour scale and its text.
  const double height = std::max(map_y + map_h + 144, 80 + static_cast<double>(tests.size()) * (panel_h + 70));
  Svg svg(width, height);
  svg.text(20, 28, s.file + ": " + whole(r.n) + " matings, " + std::to_string(t.K1) + " x " + std::to_string(t.K2) +
                       " types",
           16, "start", "#222222", true);
  svg.text(map_x, map_y - 30, "PSI per pair (females in rows, males in columns), with the counts", 12);

  // Labels only where there is room for them: every step-th type.
  const int step = cell >= 14 ? 1 : static_cast<int>(std::ceil(14.0 / cell));
  for (int j = 0; j < t.K2; j += step) svg.text(map_x + cell * (j + 0.5), map_y - 6, t.male_name(j), 10, "middle");
  for (int i = 0; i < t.K1; i += step) svg.text(map_x - 6, map_y + cell * (i + 0.5) + 4, t.female_name(i), 10, "end");
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) {
      // The pairs lie row by row, females first: with K2 = 3, female 1 and male 2 are at index 5.
      const PairResult& pr = r.pairs[static_cast<std::size_t>(i) * t.K2 + j];
      svg.rect(map_x + cell * j, map_y + cell * i, cell, cell, psi_colour(pr.PSI.value), "#ffffff");
      // Counts are left out of cells too small to read them in. The added 0.14 of a cell lowers
      // the baseline so that the digits look centred.
      if (cell >= 20) {
        svg.text(map_x + cell * (j + 0.5), map_y + cell * (i + 0.5) + cell * 0.14, whole(pr.count),
                 std::min(14.0, cell * 0.38), "middle");
      }
    }
  }
  // The colour scale.
  const double legend_y = map_y + map_h + 30;
  // Forty strips 4.5 apart span 180 pixels, from a PSI of about 0.26 to 3.86, with 1 in the middle
  // at 90, which is where the labels below stand. Each strip is slightly wider than its step, so
  // no gaps show.
  for (int k = 0; k < 40; ++k) {
    svg.rect(map_x + 4.5 * k, legend_y, 4.6, 12, psi_colour(std::pow(2.0, (k - 19.5) / 10.0)));
  }
  svg.text(map_x, legend_y + 28, "1/4", 10, "middle");
  svg.text(map_x + 90, legend_y + 28, "1", 10, "middle");
  svg.text(map_x + 180, legend_y + 28, "4", 10, "middle");
  // Two short lines, so the legend stays left of the histograms however
  // narrow the map of a small table is.
  svg.text(map_x, legend_y + 44, "PSI: red, more matings than expected;", 10);
  svg.text(map_x, legend_y + 58, "blue, fewer; grey, not defined", 10);

  double y = 80;
  for (const auto& [name, g] : tests) {
    histogram_panel(svg, panels_x, y, panel_w, panel_h, g->resampled, g->G,
                    std::string(name) + ": G = " + num(g->G) + ", p = " + p_text(g->p_randomization));
    svg.text(panels_x, y + panel_h + 32,
             "resampled G, " + whole(r.iterations) + " iterations; red: observed", 10, "start", "#555555");
    // Must match the 70 per panel counted in `height`, or the last panel runs off the picture.
    y += panel_h + 70;
  }
  return svg.finish();
}

std::string continuous_picture(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  const double plot_x = 70, plot_y = 70, plot = 340;
  const double panels_x = plot_x + plot + 70, panel_w = 320, panel_h = 120;
  Svg svg(panels_x + panel_w + 40, std::max(plot_y + plot + 70, 70 + 2 * (panel_h + 80)));
  svg.text(20, 28, s.file + ": " + std::to_string(r.pairs) + " mated pairs", 16, "start", "#222222", true);

  // Gives an axis that covers all the columns passed to it, with a margin that keeps points off
  // the frame.
  const auto range = [](std::vector<const std::vector<double>*> columns) {
    double lo = INFINITY, hi = -INFINITY;
    for (const auto* c : columns) {
      for (double v : *c) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    // Catches a single repeated value and empty columns, which would leave an axis without width
    // to divide by. A constant 5 becomes 4 to 6, and 3.9 to 6.1 with the margin; no values at all
    // give 0 to 1 before the margin.
    if (!(lo < hi)) {
      lo = std::isfinite(lo) ? lo - 1 : 0;
      hi = std::isfinite(hi) ? hi + 1 : 1;
    }
    const double pad = 0.05 * (hi - lo);
    return std::pair<double, double>{lo - pad, hi + pad};
  };

  // The mated pairs: female's value across, male's up, with the least
  // squares line of the male's value on the female's.
  const auto [x_lo, x_hi] = range({&d.mated_females});
  const auto [y_lo, y_hi] = range({&d.mated_males});
  // The bounds are copied by name in the capture list because C++17 does not let a lambda capture
  // structured bindings directly.
  const auto px = [&, x_lo = x_lo, x_hi = x_hi](double v) { return plot_x + plot * (v - x_lo) / (x_hi - x_lo); };
  const auto py = [&, y_lo = y_lo, y_hi = y_hi](double v) { return plot_y + plot - plot * (v - y_lo) / (y_hi - y_lo); };
  svg.text(plot_x, plot_y - 12,
           "Mated pairs" + (r.correlation_measured ? ": r = " + fixed(r.r, 2) + ", p = " + p_text(r.p_r) : std::string()),
           12);
  svg.rect(plot_x, plot_y, plot, plot, "#fafafa", "#999999");
  // Pairs are matched by index, so the two mated columns must have the same length.
  for (std::size_t k = 0; k < d.mated_females.size(); ++k) {
    svg.circle(px(d.mated_females[k]), py(d.mated_males[k]), 3.5, "#2c7a4b");
  }
  // A zero r means a flat line, and the slope is a divisor below.
  if (r.correlation_measured && r.r != 0.0) {
    // The least squares slope is r times the ratio of the SDs, and the line passes through both
    // means, which gives its height at zero.
    const double slope = r.r * r.male_sd / r.female_sd;
    const double at = r.male_mean - slope * r.female_mean;
    // The ends are cut to the plot's height, then x is found back from y. With slope 2 through
    // zero, x from 0 to 10 and y from 0 to 12, the right end is cut from 20 to 12 and lands at x =
    // 6.
    const double from = std::clamp(at + slope * x_lo, y_lo, y_hi), to = std::clamp(at + slope * x_hi, y_lo, y_hi);
    svg.line(px((from - at) / slope), py(from), px((to - at) / slope), py(to), "#c0392b", 2.0);
  }
  svg.text(plot_x + plot / 2, plot_y + plot + 34, "across: female (Mat Fem); up: male (Mat Male)", 11, "middle");
  // The labels give the ends of the axes with their margin, not the smallest and largest values.
  for (double f : {0.0, 1.0}) {
    svg.text(plot_x + plot * f, plot_y + plot + 16, num(x_lo + (x_hi - x_lo) * f), 10, "middle");
    svg.text(plot_x - 6, plot_y + plot - plot * f + 4, num(y_lo + (y_hi - y_lo) * f), 10, "end");
  }

  // Each sex: the population's values (grey) and the mated ones (green), as
  // shares of their group in bins of equal width over both.
  const auto distribution = [&](double y, const char* sex, const std::vector<double>& population,
                                const std::vector<double>& mated) {
    const auto [lo, hi] = range({&population, &mated});
    constexpr int kBins = 20;
    const auto shares = [&, lo = lo, hi = hi](const std::vector<double>& v) {
      std::vector<double> out(kBins, 0.0);
      // With lo 0 and hi 10, a value of 2.6 falls in bin 5. The clamp guards the index against
      // rounding at the edges.
      for (double x : v) out[std::clamp(static_cast<int>((x - lo) / (hi - lo) * kBins), 0, kBins - 1)] += 1.0;
      // Dividing by the group's size lets a small mated group be compared with a large population.
      // An empty group keeps its zeros.
      for (double& o : out) o /= std::max<std::size_t>(1, v.size());
      return out;
    };
    const std::vector<double> p = shares(population), m = shares(mated);
    // Both groups share one vertical scale, so the tallest bar of either fills the panel and
    // heights can be compared.
    const double top = std::max(*std::max_element(p.begin(), p.end()), *std::max_element(m.begin(), m.end()));
    std::string title = std::string(sex) + ": mated (green, " + std::to_string(mated.size()) + ")";
    if (!population.empty()) title += ", population (grey, " + std::to_string(population.size()) + ")";
    svg.text(panels_x, y - 8, title, 12);
    svg.rect(panels_x, y, panel_w, panel_h, "#fafafa", "#999999");
    const double bar = panel_w / kBins;
    // Grey goes first in each bin and the more transparent green over it, so the population stays
    // visible behind a taller mated bar.
    for (int b = 0; b < kBins; ++b) {
      if (!population.empty()) {
        svg.rect(panels_x + bar * b, y + panel_h * (1 - p[b] / top), bar * 0.9, panel_h * p[b] / top, "#9aa0a6", "none",
                 0.8);
      }
      svg.rect(panels_x + bar * b, y + panel_h * (1 - m[b] / top), bar * 0.9, panel_h * m[b] / top, "#2c7a4b", "none",
               0.6);
    }
    svg.text(panels_x, y + panel_h + 16, num(lo), 10, "middle");
    svg.text(panels_x + panel_w, y + panel_h + 16, num(hi), 10, "middle");
  };
  // The second panel starts 200 below the first, at 290, and ends at 410, inside the 480 pixels
  // that the plot sets as the height.
  distribution(90, "Females", d.population_females, d.mated_females);
  distribution(90 + panel_h + 80, "Males", d.population_males, d.mated_males);
  return svg.finish();
}

}  // namespace velutra::engine
