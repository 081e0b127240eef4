#include "engine/figures/colour_scale.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace velutra::engine::figures {
namespace {

// CIELAB (D65 white) to linear sRGB, then gamma-encoded.
double encoded(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double decoded(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double lab_f_inverse(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;

// Lightness at either end and at 1; chroma at the ends.
constexpr double kLightLow = 95, kLightMid = 62, kLightHigh = 29;
constexpr double kChromaMost = 70;
constexpr double kHueLow = 80, kHueHigh = 262;  // orange-yellow, blue

}  // namespace

namespace {

// Linear sRGB of a CIELAB colour; outside [0, 1] when out of gamut.
struct Linear {
  double r, g, b;
  bool in_gamut() const {
    constexpr double e = 1e-4;
    return r >= -e && g >= -e && b >= -e && r <= 1 + e && g <= 1 + e && b <= 1 + e;
  }
};

Linear linear_of(double lightness, double chroma, double hue_degrees) {
  const double h = hue_degrees * std::numbers::pi / 180.0;
  const double a = chroma * std::cos(h), b = chroma * std::sin(h);
  const double fy = (lightness + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  const double X = kXn * lab_f_inverse(fx), Y = kYn * lab_f_inverse(fy), Z = kZn * lab_f_inverse(fz);
  return {3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z, -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
          0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z};
}

}  // namespace

Rgb lab_colour(double lightness, double chroma, double hue_degrees) {
  // Out of gamut, the chroma gives way and the lightness stays: the order
  // in grey is what must hold.
  Linear c = linear_of(lightness, chroma, hue_degrees);
  if (!c.in_gamut()) {
    double lo = 0, hi = chroma;
    for (int k = 0; k < 20; ++k) {
      const double mid = (lo + hi) / 2;
      (linear_of(lightness, mid, hue_degrees).in_gamut() ? lo : hi) = mid;
    }
    c = linear_of(lightness, lo, hue_degrees);
  }
  return {encoded(c.r), encoded(c.g), encoded(c.b)};
}

double lightness_of(Rgb c) {
  const double Y = 0.2126729 * decoded(c.r) + 0.7151522 * decoded(c.g) + 0.0721750 * decoded(c.b);
  constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
  return Y > e ? 116 * std::cbrt(Y) - 16 : k * Y;
}

Lab lab_of(Rgb c) {
  const double r = decoded(c.r), g = decoded(c.g), b = decoded(c.b);
  const double X = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kXn;
  const double Y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kYn;
  const double Z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kZn;
  const auto f = [](double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
  };
  return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}

Rgb as_seen_with(ColourBlindness kind, Rgb c) {
  const double r = decoded(c.r), g = decoded(c.g), b = decoded(c.b);
  // Red and green merge into one channel; blue stays, nearly.
  const bool protan = kind == ColourBlindness::protanopia;
  const double R = protan ? 0.11238 * r + 0.88762 * g : 0.29275 * r + 0.70725 * g;
  const double G = R;
  const double B = protan ? 0.00401 * r - 0.00401 * g + b : -0.02234 * r + 0.02234 * g + b;
  return {encoded(R), encoded(G), encoded(B)};
}

double psi_position(double psi) {
  if (std::isnan(psi)) return 0;
  if (psi <= 0) return -1;
  return std::clamp(std::log2(psi) / 2, -1.0, 1.0);
}

Rgb psi_colour(double psi) {
  if (std::isnan(psi)) return kUndefined;
  const double t = psi_position(psi);
  const double lightness = t < 0 ? kLightMid - t * (kLightLow - kLightMid) : kLightMid - t * (kLightMid - kLightHigh);
  // The colour grows fast away from 1, so a small departure already shows
  // its side.
  const double chroma = kChromaMost * std::pow(std::sin(std::numbers::pi / 2 * std::fabs(t)), 0.7);
  return lab_colour(lightness, chroma, t < 0 ? kHueLow : kHueHigh);
}

Rgb text_on(Rgb background) { return lightness_of(background) >= 50 ? kBlack : kWhite; }

Rgb density_colour(double share) {
  const double t = std::clamp(share, 0.0, 1.0);
  return lab_colour(97 - 72 * t, 8 + 40 * t, kHueHigh);
}

double psi_legend_width(const Canvas& c, const Sizes& s) {
  const double labels = c.measure("0.25", {s.tick()}).w;
  const double title = c.measure("PSI", {s.title(), true}).w;
  return std::max(title, 8 * s.unit + s.tick_length() + s.gap() / 2 + labels);
}

namespace {

struct BarTick {
  double at;  // 0 at the bar's foot, 1 at its top
  std::string label;
};

// A legend's bar: its title above, the colour of each height in thin
// slices, the ticks with their labels at its right. Gives its width.
double draw_bar(Canvas& c, const Box& bar_box, const std::string& title, Rgb (*colour_at)(double),
                const std::vector<BarTick>& ticks, const Sizes& s) {
  TextStyle heading{s.title(), true};
  heading.up = Up::bottom;
  c.text(bar_box.x, bar_box.y - s.gap(), title, heading);
  const Box bar{bar_box.x, bar_box.y, 8 * s.unit, bar_box.h};
  constexpr int kSlices = 96;
  for (int k = 0; k < kSlices; ++k) {
    c.fill_box({bar.x, bar.y + bar.h * k / kSlices, bar.w, bar.h / kSlices + 0.05 * s.unit},
               colour_at(1.0 - (k + 0.5) / kSlices));
  }
  c.stroke_box(bar, kBlack, s.line() * 0.8);
  double widest = 0;
  TextStyle label{s.tick()};
  label.up = Up::middle;
  for (const BarTick& t : ticks) {
    const double y = bar.bottom() - bar.h * t.at;
    c.line(bar.right(), y, bar.right() + s.tick_length(), y, kBlack, s.line());
    widest = std::max(widest, c.text(bar.right() + s.tick_length() + s.gap() / 2, y, t.label, label).w);
  }
  return bar.w + s.tick_length() + s.gap() / 2 + widest;
}

// Heights of the PSI bar: 1/4 at the foot, 4 at the top, 1 halfway.
Rgb psi_at(double height) { return psi_colour(std::exp2(4 * height - 2)); }

}  // namespace

double draw_psi_legend(Canvas& c, const Box& bar, const Sizes& s) {
  std::vector<BarTick> ticks;
  for (const auto& [psi, label] : {std::pair{4.0, "4"}, std::pair{2.0, "2"}, std::pair{1.0, "1"}, std::pair{0.5, "0.5"},
                                   std::pair{0.25, "0.25"}}) {
    ticks.push_back({(psi_position(psi) + 1) / 2, label});
  }
  return std::max(draw_bar(c, bar, "PSI", psi_at, ticks, s), psi_legend_width(c, s));
}

// The bar's height is the square root of the share of the most pairs, as
// the squares' colours are.
double draw_density_legend(Canvas& c, const Box& bar, double top, const Sizes& s) {
  const Ticks t = nice_ticks(0, top, 4);
  std::vector<BarTick> ticks;
  for (double v : t.values) ticks.push_back({std::sqrt(v / top), tick_label(v, t.decimals)});
  return draw_bar(c, bar, "Pairs", density_colour, ticks, s);
}

}  // namespace velutra::engine::figures
