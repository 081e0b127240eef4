// A small forest plot: one line per figure, its value as a point and its
// 95% interval as a bar, against a reference line (0 for an index, 1 for a
// ratio), with the numbers written at the right. Figures of one kind share
// a group and its axis.
#pragma once

#include <string>
#include <vector>

#include "engine/figures/axes.hpp"
#include "engine/figures/canvas.hpp"

namespace velutra::engine::figures {

struct ForestRow {
  std::string label;            // "I", "A(T1,T2)", "♀ T1"
  std::string subscript;        // set below the label's line: "PSI"
  double value = 0;             // NaN: not measured, the row says so
  double low = 0, high = 0;     // NaN when it has no interval
};

struct ForestGroup {
  std::string title;            // "Joint isolation indices"
  std::string axis_title;       // "Index"
  double reference = 0;         // NaN: no reference line
  double lo = 0, hi = 0;        // the axis, at least; widened to hold every interval
  std::vector<ForestRow> rows;
};

double forest_height(const Canvas& c, const std::vector<ForestGroup>& groups, const Sizes& s);
void draw_forest(Canvas& c, const Box& box, const std::vector<ForestGroup>& groups, const Sizes& s);

}  // namespace velutra::engine::figures
