// The colour scale of the PSI heat map, and the sequential scale of the
// density of many pairs.
//
// PSI runs on a logarithmic scale centred on 1, from 1/4 (or less) to 4 (or
// more). Its colours are made in CIELAB: the lightness falls steadily from
// one end to the other (L* 95 at 1/4, 62 at 1, 29 at 4), so the order of the
// values survives grey print; the hue parts the two sides, warm yellow below
// 1 and blue above, with no colour at 1 itself, and the yellow-blue axis is
// the one that readers with the common red-green colour blindness (protan,
// deutan) see as well as anyone.
#pragma once

#include <vector>

#include "engine/figures/axes.hpp"
#include "engine/figures/canvas.hpp"

namespace velutra::engine::figures {

// A colour given by CIELAB lightness, chroma and hue (degrees), in sRGB;
// values outside the gamut are clipped.
Rgb lab_colour(double lightness, double chroma, double hue_degrees);
// CIELAB lightness of an sRGB colour.
double lightness_of(Rgb c);
struct Lab {
  double L = 0, a = 0, b = 0;
};
Lab lab_of(Rgb c);
// What a reader with protanopia or deuteranopia sees of a colour (Viénot,
// Brettel and Mollon's 1999 projection, in linear sRGB).
enum class ColourBlindness { protanopia, deuteranopia };
Rgb as_seen_with(ColourBlindness kind, Rgb c);

// Where PSI stands on the scale: -1 at 1/4 or less, 0 at 1, 1 at 4 or more.
double psi_position(double psi);
Rgb psi_colour(double psi);
// The colour of a pair whose PSI is not defined.
inline constexpr Rgb kUndefined{1, 1, 1};

// Black or white, whichever reads better on `background`.
Rgb text_on(Rgb background);

// From white (0) to dark blue (1), lightness steadily down.
Rgb density_colour(double share);

// The PSI legend: a bar of `box`'s height with its ticks (1/4, 1/2, 1, 2,
// 4), labelled at its right, and its title above. Gives its width.
double draw_psi_legend(Canvas& c, const Box& bar, const Sizes& s);
double psi_legend_width(const Canvas& c, const Sizes& s);

// The density legend: a bar from 0 to `top` pairs a square, on the
// square-root scale the squares are coloured by (density_colour of
// sqrt(count / top)), so that a square of one pair still shows.
double draw_density_legend(Canvas& c, const Box& bar, double top, const Sizes& s);

}  // namespace velutra::engine::figures
