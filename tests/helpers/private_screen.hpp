// X servers of the tests' own with a given screen size and resolution, one
// per kind for the whole test process: Tk keeps a process's connection to a
// display until the process ends, and ends the process when that server
// goes, so a server a window of the tests has used must outlive every later
// test of the binary. The servers end with the process.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "helpers/child_process.hpp"

namespace velutra::testing {

// The display name (":N") of a server with a screen of `size` pixels at
// `dpi`, started at the first call for that kind; empty when it did not start.
inline const std::string& private_screen(int dpi, const std::string& size = "1280x1024x24") {
  static std::map<std::pair<std::string, int>, std::string> displays;
  auto it = displays.find({size, dpi});
  if (it == displays.end()) {
    pid_t pid = -1;
    it = displays.emplace(std::pair(size, dpi), start_xvfb(pid, {}, size, dpi)).first;
  }
  return it->second;
}

}  // namespace velutra::testing
