// Starts a program that the window neither waits for nor holds: the
// desktop's own application for a file, which may stay open long after.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

// The program that hands a file or folder to the desktop's application
// (Debian's xdg-utils).
inline constexpr std::string_view kDesktopOpener = "xdg-open";

// The first executable file named `program` in the folders of `search_path`
// (PATH's form: folders between colons, an empty one meaning the current
// folder), or nothing.
std::optional<std::string> find_program(std::string_view program, std::string_view search_path);

// Starts `argv` (argv[0] a path to the program) as the grandchild of a
// child that ends at once, in a session of its own, its standard input
// from /dev/null and no descriptor of this process but standard output and
// standard error: the window's own child is collected straight away and the
// program is the system's to collect. No shell: each entry is one argument.
// Gives nothing once the program is running, or the system's description
// of why it could not be started.
std::optional<std::string> start_detached(const std::vector<std::string>& argv);

}  // namespace velutra
