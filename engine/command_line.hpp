// The engine's command line: "-path" FOLDER "-input" FILE and the analysis
// options and model flags the window sends, each as a name followed by its
// value, in any order. Names, defaults, accepted values and the words the
// summary gives each option are those of the shared contract
// (base/contract.hpp); an option left out takes the contract's initial text.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/contract.hpp"

namespace velutra::engine {

using contract::Criterion;

// The rules the command line is read by: the contract's, or a changed copy
// in a test.
struct OptionRules {
  std::array<contract::OptionRule, contract::options.size()> options = contract::options;
  std::array<contract::ModelRule, contract::models.size()> models = contract::models;
  contract::OptionRule threads = contract::threads_option;
};

struct Settings {
  // Every option at its rule's initial text.
  Settings() : Settings(OptionRules{}) {}
  explicit Settings(const OptionRules& rules);

  std::string folder;  // as given; the input file is folder joined with file
  std::string file;    // a bare file name, no folder
  double SL = 0;
  double SLmodel = 0;
  long numiter = 0;
  Criterion IC = Criterion::AIC;
  bool normalize = false;
  bool rdistrib = false;
  double zeros = 0;
  // One per model family of the contract, in its order.
  std::array<bool, contract::models.size()> models{};
  // Worker threads for the randomizations; 0 means one per core. Not sent by
  // the window: for benchmarks and by-hand runs.
  int threads = 0;

  // Each analysis option and model flag as it was given (or its initial
  // text), in the contract's order, with the words the summary's settings
  // list gives it; for that list.
  struct Given {
    std::string key, value;
    std::string use;  // empty for a model flag
  };
  std::vector<Given> given;

  bool model(contract::Model m) const { return models[static_cast<std::size_t>(m)]; }
  // The text an option was given as ("0.050" stays "0.050"), or its initial text.
  std::string given_text(contract::Option option) const;
};

struct CommandLineError {
  std::string message;  // one line, names the option
};

// `args` without the program name.
std::variant<Settings, CommandLineError> parse_command_line(const std::vector<std::string>& args,
                                                            const OptionRules& rules = {});

// The input file: folder joined with file by one "/".
std::string input_path(const Settings& settings);

const char* criterion_name(Criterion c);

}  // namespace velutra::engine
