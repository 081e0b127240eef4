// One run of the engine, from its command line to the summary file.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "base/results_folder.hpp"

#include "engine/command_line.hpp"
#include "engine/input_data.hpp"

namespace velutra::engine {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;       // anything not covered below
inline constexpr int kBadCommandLine = 2;
inline constexpr int kBadInput = 3;
inline constexpr int kCannotWrite = 4;

// Reads the input file the settings name, with the window's own readers
// and checks.
std::variant<DiscreteTable, ContinuousData, InputError> read_input(const Settings& settings);

// Opens the folder the run's files go to, or says in one line why none can
// take them. Called once the command line is known to be right, before the
// analysis, so a run that could not leave its files anywhere stops at once.
using OpenResults = std::function<std::variant<ResultsFolder, std::string>()>;

// Runs the analysis and leaves its files as one set in the folder
// `open_results` gives, tidying first what stopped runs left there; then
// says on `out` which files it wrote (the contract's report lines). Progress
// goes to `out`, one-line failure messages to `err`.
int engine_main(const std::vector<std::string>& args, const OpenResults& open_results, std::ostream& out,
               std::ostream& err);
// The same with the folder at the path `results`, made when missing.
int engine_main(const std::vector<std::string>& args, const std::string& results, std::ostream& out,
               std::ostream& err);

}  // namespace velutra::engine
