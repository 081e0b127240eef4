// The engine's command line as the window knows it: where the engine file
// is, and the settings echo written before each run. The argument vector
// itself is the contract's (base/contract.hpp).
#pragma once

#include <string>
#include <string_view>

#include "base/option_table.hpp"

namespace velutra {

// The engine file in `folder` (the folder of the running executable).
std::string engine_path(std::string_view folder, std::string_view file_name);

// What a run writes to standard output before starting the engine: every
// option and then every model pair as "key value ", with no line end, so the
// next console text continues the same line.
std::string settings_echo(const OptionTable& options, const OptionTable& models);

}  // namespace velutra
