// The page of figures beside a summary, made from the engine's results:
//   discrete: A the heat map of PSI per pair, B the randomization
//   distributions of the G statistics, C the joint indices (when the
//   results hold them);
//   continuous: A the mated pairs, B and C each sex's population and mated
//   values.
// Every number a figure writes is one the summary prints, from the same
// value, rounded.
#pragma once

#include <string>

#include "engine/command_line.hpp"
#include "engine/continuous_analysis.hpp"
#include "engine/discrete_analysis.hpp"
#include "engine/figures/page.hpp"

namespace velutra::engine::figures {

// The trait a continuous file measures and its unit, as the file names
// them; empty when it does not.
struct TraitName {
  std::string name, unit;
};

Page discrete_figures(const Settings& settings, const DiscreteTable& table, const DiscreteResults& r);
Page continuous_figures(const Settings& settings, const ContinuousData& data, const ContinuousResults& r,
                        const TraitName& trait = {});

// Axis titles: "Female body length (mm)", or "Female trait" without a name.
std::string trait_title(const std::string& sex, const TraitName& trait);

}  // namespace velutra::engine::figures
