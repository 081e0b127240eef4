// The randomization distribution of one G statistic: a histogram of the
// resampled values with counts up its y axis, and the observed G marked
// inside the frame with its p-value beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/figures/axes.hpp"
#include "engine/figures/canvas.hpp"

namespace velutra::engine::figures {

struct ResampledG {
  std::string test;                  // "Sexual isolation"
  double bottom = 0, top = 0;        // the bins cover [bottom, top); the ends hold every value beyond
  std::vector<std::int64_t> bins;
  double observed = 0;               // G of the table
  std::string p;                     // its randomization p-value as the summary prints it
};

// Draws one distribution in `box` (axes and their titles inside it).
void draw_resampled_g(Canvas& c, const Box& box, const ResampledG& g, const Sizes& s);

// The observed value's line: dark orange, which stays apart from the grey
// bars in colour and in grey print.
inline constexpr Rgb kObserved{0.80, 0.33, 0.0};

}  // namespace velutra::engine::figures
