// VelutraDesk: one window. --help and --version are answered before any
// display is needed; every other argument is ignored.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/gui.hpp"
#include "app/program_usage.hpp"

int main(int argc, char** argv) {
  switch (velutra::program_request(std::vector<std::string>(argv + 1, argv + argc))) {
    case velutra::ProgramRequest::help:
      std::cout << velutra::program_help() << std::flush;
      return std::cout ? 0 : 1;
    case velutra::ProgramRequest::version:
      std::cout << velutra::program_version() << std::flush;
      return std::cout ? 0 : 1;
    case velutra::ProgramRequest::window:
      break;
  }
  try {
    velutra::GUI gui;
    gui.interp.call({".", "configure", "-background", velutra::kCream});
    gui.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VelutraDesk: %s\n", e.what());
    return 1;
  }
  return 0;
}
