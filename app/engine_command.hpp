// The engine's command line, built afresh for every run from the window state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/option_table.hpp"

namespace velutra {

// "Velutra_" followed by the program version and the platform suffix.
std::string engine_file_name(std::string_view version, std::string_view os);

// The engine file in `folder` (the folder of the running executable).
std::string engine_path(std::string_view folder, std::string_view file_name);

// The full argument vector: the engine path (also the file started), then
// "-path" and the input folder, "-input" and the input file name, then every
// option pair and every model pair as key and value in table order. Values
// go exactly as held: nothing is trimmed or reformatted.
std::vector<std::string> engine_arguments(const std::string& engine, const std::string& input_folder,
                                          const std::string& input_file, const OptionTable& options,
                                          const OptionTable& models);

// What a run writes to standard output before starting the engine: every
// option and then every model pair as "key value ", with no line end, so the
// next console text continues the same line.
std::string settings_echo(const OptionTable& options, const OptionTable& models);

}  // namespace velutra
