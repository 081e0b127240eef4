// The mated pairs: the female's trait across, her mate's up, with the least
// squares line of the male's trait on the female's and r with its p-value
// written on the plot. Past kMostPoints pairs the points give way to their
// density: the plot is cut into squares coloured by the pairs in each.
#pragma once

#include <string>
#include <vector>

#include "engine/figures/axes.hpp"
#include "engine/figures/canvas.hpp"

namespace velutra::engine::figures {

inline constexpr std::size_t kMostPoints = 5000;

struct ScatterData {
  const std::vector<double>* female = nullptr;  // one per pair
  const std::vector<double>* male = nullptr;
  std::string x_title, y_title;                 // "Female body length (mm)"
  bool has_line = false;
  double slope = 0, intercept = 0;              // male = intercept + slope x female
  std::string note;                             // "r = 0.52, p = 0.0123"
};

// Draws the plot in `box`, its axes and, for the density, its legend
// inside it.
void draw_scatter(Canvas& c, const Box& box, const ScatterData& d, const Sizes& s);

}  // namespace velutra::engine::figures
