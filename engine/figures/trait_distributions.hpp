// Each sex's trait values, the population's and the mated ones, as shares
// of their group in bins of one width, on an axis shared by both sexes: the
// population as grey bars, the mated as a dark outline, each mean marked.
#pragma once

#include <string>
#include <vector>

#include "engine/figures/axes.hpp"
#include "engine/figures/canvas.hpp"

namespace velutra::engine::figures {

struct SexValues {
  std::string sex;                                // "Females"
  const std::vector<double>* population = nullptr;  // empty for mated pairs alone
  const std::vector<double>* mated = nullptr;
  double population_mean = 0, mated_mean = 0;
};

// The bins and axes both sexes share.
struct SharedAxis {
  NiceRange x;
  double bin_lo = 0, bin_width = 1;
  int bins = 1;
  NiceRange y;  // share of the group, in percent
};
SharedAxis shared_axis(const std::vector<SexValues>& sexes);

// One sex in `box`; the x axis's title is drawn when `x_title` is given.
void draw_sex_values(Canvas& c, const Box& box, const SexValues& v, const SharedAxis& axis,
                     const std::string& x_title, const Sizes& s);

}  // namespace velutra::engine::figures
