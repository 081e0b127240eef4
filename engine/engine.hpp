// One run of the engine, from its command line to the summary file.
#pragma once

#include <ostream>
#include <string>
#include <variant>
#include <vector>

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

// Runs the analysis and leaves its summary in `results` (a folder).
// Progress goes to `out`, one-line failure messages to `err`.
int run_engine(const std::vector<std::string>& args, const std::string& results, std::ostream& out,
               std::ostream& err);

}  // namespace velutra::engine
