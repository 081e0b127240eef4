// The picture beside the summary, as plain SVG 1.1 (no scripts, no external
// references, no fonts beyond the generic "sans-serif"), so a browser and
// Inkscape open it. Every text that comes from the input file is escaped.
#pragma once

#include <string>

#include "engine/command_line.hpp"
#include "engine/continuous_analysis.hpp"
#include "engine/discrete_analysis.hpp"

namespace velutra::engine {

// A heat map of PSI per pair with the counts in its cells, and the
// randomization distributions of the G statistics with the observed values
// marked.
std::string discrete_picture(const Settings& settings, const DiscreteTable& table, const DiscreteResults& r);

// The mated pairs with the fitted line, and the population and mated values
// of each sex.
std::string continuous_picture(const Settings& settings, const ContinuousData& data, const ContinuousResults& r);

// `text` with &, <, >, " and ' written as character references.
std::string xml_escaped(const std::string& text);

}  // namespace velutra::engine
