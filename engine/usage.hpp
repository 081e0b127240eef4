// What the engine tells about itself: its --help, its --version and its
// manual page, written from the contract's tables of options and model
// families and from the exit statuses of engine.hpp, so none of them can
// drift from what the engine accepts.
#pragma once

#include <string>
#include <vector>

#include "base/usage_text.hpp"

namespace velutra::engine {

// The engine's options in command-line order, in groups.
std::vector<usage::Group> option_groups();
std::vector<usage::ExitStatus> exit_statuses();

// Whether the command line (without the program name) asks for the help or
// the version: "--help" or "--version" where an option name stands (options
// come in pairs, so a value that reads "--help" is only a value); the first
// of them counts.
enum class Request { run, help, version };
Request request_of(const std::vector<std::string>& args);

// The files a run leaves beside its summary, in a few sentences, for the
// help and the manual page; named from the contract's table of them.
std::string files_written();

std::string help_text();
std::string version_text();
// The manual page, in roff.
std::string manual_page();

}  // namespace velutra::engine
