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

Page discrete_figures(const Settings& settings, const DiscreteTable& table, const DiscreteResults& r);
// The axes are titled with the trait and its unit where the file names
// them.
Page continuous_figures(const Settings& settings, const ContinuousData& data, const ContinuousResults& r);

// Axis titles: "Female body length (mm)", or "Female trait" without a name;
// with an empty `sex`, "Body length (mm)" or "Trait".
std::string trait_title(const std::string& sex, const std::string& trait, const std::string& unit);

}  // namespace velutra::engine::figures
