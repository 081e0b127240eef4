// Velutra_v1.2.2_U: the analysis engine the window runs. See engine.hpp for
// its exit statuses.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/summary_file.hpp"

int main(int argc, char** argv) {
  // A reader that stops reading the progress lines must not end the run
  // before the summary is written.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return velutra::engine::run_engine(args, velutra::engine::results_folder(), std::cout, std::cerr);
}
