// Velutra_v1.2.2_U: the analysis engine the window runs. See engine.hpp for
// its exit statuses.
#include <iostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/summary_file.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velutra::engine::run_engine(args, velutra::engine::results_folder(), std::cout, std::cerr);
}
