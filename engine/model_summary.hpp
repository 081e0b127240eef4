// The summary's section on the models: the table of fitted models ranked by
// the chosen criterion, their likelihood-ratio tests against random mating,
// what was not fitted and why, the best model's estimates in numbers and in
// words, and the model-averaged parameters.
#pragma once

#include <cstdint>
#include <string>

#include "engine/command_line.hpp"
#include "engine/model_report.hpp"

namespace velutra::engine {

// How much of a long parameter table the summary shows.
struct SummaryScope {
  std::size_t most_rows = SIZE_MAX;  // rows of a parameter table, at most
  // Where the rows left out can be found: "the workbook VTTables_x.txt.xlsx".
  std::string full_tables;
};

// For discrete tables and measured traits alike; starts with a blank line.
std::string model_section(const ModelReport& report, const Settings& settings, const SummaryScope& scope = {});

}  // namespace velutra::engine
