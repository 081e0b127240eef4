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
#include "engine/run_set.hpp"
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
  // Before any thread starts, so a stopped run leaves no staging folder.
  remove_staging_on_signals();
  const auto open_results = [] {
    std::string note;
    auto folder = velutra::ResultsFolder::open(velutra::executable_folder(), &note);
    if (!note.empty()) std::cout << "Velutra: " << printable(note) << "\n" << std::flush;
    return folder;
  };
  return engine_main(args, open_results, std::cout, std::cerr);
}
