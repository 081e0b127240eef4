// The engine's command line: "-path" FOLDER "-input" FILE and the analysis
// options and model flags the window sends, each as a name followed by its
// value, in any order. Names, initial values and accepted values are those
// of the shared contract (base/contract.hpp).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/contract.hpp"

namespace velutra::engine {

using contract::Criterion;

struct Settings {
  std::string folder;  // as given; the input file is folder joined with file
  std::string file;    // a bare file name, no folder
  double SL = 0.05;
  double SLmodel = 0.05;
  long numiter = 10000;
  Criterion IC = Criterion::AIC;
  bool normalize = false;
  bool rdistrib = false;
  double zeros = 1e-6;
  // One per model family of the contract, in its order.
  std::array<bool, contract::models.size()> models = {true, true, true, true, true, false, false, false};
  // Worker threads for the randomizations; 0 means one per core. Not sent by
  // the window: for benchmarks and by-hand runs.
  int threads = 0;

  // Each option as it was given (or its initial text), in command-line
  // order, for the settings block of the summary.
  std::vector<std::pair<std::string, std::string>> given;

  bool model(contract::Model m) const { return models[static_cast<std::size_t>(m)]; }
};

// The engine's own option, not sent by the window: worker threads from 0
// (one per core) to kMaxThreads.
inline constexpr std::string_view threads_key = "-threads";
inline constexpr int kMaxThreads = 1024;

struct CommandLineError {
  std::string message;  // one line, names the option
};

// `args` without the program name.
std::variant<Settings, CommandLineError> parse_command_line(const std::vector<std::string>& args);

// The input file: folder joined with file by one "/".
std::string input_path(const Settings& settings);

const char* criterion_name(Criterion c);

}  // namespace velutra::engine
