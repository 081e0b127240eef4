// What the window's program tells about itself before it opens a window:
// its --help, its --version and its manual page.
#pragma once

#include <string>
#include <vector>

namespace velutra {

// "--help" or "--version" anywhere among the arguments (the program name
// left out), up to a "--"; the first of them counts. Every other argument
// is ignored.
enum class ProgramRequest { window, help, version };
ProgramRequest program_request(const std::vector<std::string>& args);

std::string program_help();
std::string program_version();
// The manual page, in roff.
std::string program_manual_page();

}  // namespace velutra
