// The summary a run leaves for the window: line 1 a headline (file, format,
// sizes), line 2 the main conclusion in one sentence, then the results as
// aligned tables, then the settings used.
#pragma once

#include <string>

#include "engine/command_line.hpp"
#include "engine/continuous_analysis.hpp"
#include "engine/discrete_analysis.hpp"

namespace velutra::engine {

// `settings.file` and the input path appear in the text made printable:
// valid UTF-8, control characters as "?".
std::string discrete_summary(const Settings& settings, const DiscreteTable& table, const DiscreteResults& r);
std::string continuous_summary(const Settings& settings, const ContinuousData& data, const ContinuousResults& r);

// `text` as valid UTF-8 on one line.
std::string printable(const std::string& text);

}  // namespace velutra::engine
