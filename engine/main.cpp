// Velutra_v1.2.2_U: the analysis engine the window runs. See engine.hpp for
// its exit statuses and usage.cpp for its --help.
#include <csignal>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "base/contract.hpp"
#include "base/executable_folder.hpp"
#include "engine/engine.hpp"
#include "engine/summary.hpp"
#include "engine/usage.hpp"

int main(int argc, char** argv) {
  using namespace velutra::engine;
  // A reader that stops reading the progress lines must not end the run
  // before the summary is written.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  switch (request_of(args)) {
    case Request::help:
      std::cout << help_text() << std::flush;
      return std::cout ? kDone : kFailed;
    case Request::version:
      std::cout << version_text() << std::flush;
      return std::cout ? kDone : kFailed;
    case Request::run:
      break;
  }
  // The results folder is settled before the analysis, so a run that could
  // not leave its summary anywhere stops at once instead of after it; a
  // wrong command line is reported as such and makes no folder.
  std::string results;
  if (std::holds_alternative<Settings>(parse_command_line(args))) {
    const velutra::contract::ResultsFolder folder = velutra::contract::results_folder(velutra::executable_folder());
    if (!folder.problem.empty()) {
      std::cerr << "Velutra: summary not written: " << printable(folder.problem) << "\n";
      return kCannotWrite;
    }
    results = folder.path;
  }
  return run_engine(args, results, std::cout, std::cerr);
}
