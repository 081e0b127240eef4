/*
 * Turns the argument list into a Settings value or into one error message. parse_command_line
 * starts from the rules' initial values, looks each name up in a single table of names, and lets
 * apply check the value before storing it. The first refusal ends the parse. A second pass over
 * the same table then reports a required name that was not given and builds the list for the
 * summary, so that list follows the table and not the order of the arguments.
 */
#include "engine/command_line.hpp"

#include <algorithm>
#include <optional>

#include "base/utf8.hpp"

namespace velutra::engine {
namespace {

using contract::Option;
using contract::OptionRule;

// A value quoted in a message: valid UTF-8, control characters shown as "?",
// long texts cut, so the message stays one readable line.
std::string quoted(std::string_view value) {
  // The cut counts bytes and can split a character, so the repair has to come after it.
  std::string text = repair_utf8(value.substr(0, 80));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  // Tests the uncut length: 80 bytes are shown whole, 81 are shown as the first 80 and "...".
  if (value.size() > 80) text += "...";
  return "'" + text + "'";
}

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  // For " 5 " both searches find position 1, so the length is 1 - 1 + 1 = 1.
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Every name the engine takes: the input file's two, the contract's options
// and model flags, and the engine's own.
enum class Slot { folder, file, option, model, threads };

struct Name {
  std::string_view name;
  Slot slot;
  std::size_t index;  // in the rules' options or models
};

// The order here matters twice: parse_command_line keeps its values at the same positions, and the
// summary's list is built in this order.
std::vector<Name> all_names(const OptionRules& rules) {
  std::vector<Name> names{{contract::path_key, Slot::folder, 0}, {contract::input_key, Slot::file, 0}};
  for (std::size_t k = 0; k < rules.options.size(); ++k) names.push_back({rules.options[k].key, Slot::option, k});
  for (std::size_t k = 0; k < rules.models.size(); ++k) names.push_back({rules.models[k].key, Slot::model, k});
  names.push_back({rules.threads.key, Slot::threads, 0});
  return names;
}

// Stores the value of the option at `position`, already accepted by its rule.
void store_option(Settings& s, std::size_t position, std::string_view value) {
  // The position is cast straight to Option, so the rules' table must keep the order of that enum.
  // Each value is dereferenced without a test; callers must have had contract::accepts approve it
  // first.
  switch (static_cast<Option>(position)) {
    case Option::SL: s.SL = *contract::alpha_value(value); break;
    case Option::SLmodel: s.SLmodel = *contract::alpha_value(value); break;
    case Option::numiter: s.numiter = *contract::iterations_value(value); break;
    case Option::IC: s.IC = *contract::criterion_value(value); break;
    case Option::normalize: s.normalize = *contract::flag_value(value); break;
    case Option::rdistrib: s.rdistrib = *contract::flag_value(value); break;
    case Option::zeros: s.zeros = *contract::zeros_value(value); break;
  }
}

// An empty result means the value is accepted; otherwise the text is the whole message, starting
// with the option's key.
std::optional<std::string> refused(const OptionRule& rule, const std::string& value) {
  if (contract::accepts(rule.kind, value)) return std::nullopt;
  return std::string(rule.key) + ": " + quoted(value) + " is not " + std::string(contract::expected_value(rule.kind));
}

// Checks one value and stores it; returns the message when it is refused.
std::optional<std::string> apply(Settings& s, const OptionRules& rules, const Name& n, const std::string& value) {
  const std::string name(n.name);
  switch (n.slot) {
    case Slot::folder:
      // Any text is taken, even an empty one, which input_path reads as no folder.
      s.folder = value;
      return std::nullopt;
    case Slot::file:
      // The name is later appended to the folder, so a "/" or ".." here would lead somewhere other
      // than a file directly in it.
      if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos ||
          value.find('\0') != std::string::npos) {
        return name + ": " + quoted(value) + " is not a file name (give the folder with -path)";
      }
      s.file = value;
      return std::nullopt;
    case Slot::option:
      // The check must precede store_option, which dereferences the parsed value.
      if (auto why = refused(rules.options[n.index], value)) return why;
      store_option(s, n.index, value);
      return std::nullopt;
    case Slot::model: {
      const std::optional<bool> on = contract::flag_value(value);
      if (!on) return name + ": " + quoted(value) + " is not 0 or 1";
      s.models[n.index] = *on;
      return std::nullopt;
    }
    case Slot::threads:
      if (auto why = refused(rules.threads, value)) return why;
      s.threads = static_cast<int>(*contract::threads_value(value));
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Settings::Settings(const OptionRules& rules) {
  // The rules' initial texts are values their own checks accept: a table
  // that says otherwise is a fault of the build, caught by the tests.
  for (std::size_t k = 0; k < rules.options.size(); ++k) {
    // An initial text its rule refuses is skipped, and the field keeps the default from its
    // declaration.
    if (contract::accepts(rules.options[k].kind, rules.options[k].initial)) store_option(*this, k, rules.options[k].initial);
  }
  for (std::size_t k = 0; k < rules.models.size(); ++k) models[k] = rules.models[k].initially_selected;
  if (auto t = contract::threads_value(rules.threads.initial)) threads = static_cast<int>(*t);
}

// Searches `given`, which parse_command_line fills; while that list is empty the answer is the
// contract's initial text. For the criterion the stored text is its name from criterion_name.
std::string Settings::given_text(contract::Option option) const {
  const std::string_view key = contract::options[static_cast<std::size_t>(option)].key;
  for (const Given& g : given) {
    if (g.key == key) return g.value;
  }
  return std::string(contract::options[static_cast<std::size_t>(option)].initial);
}

std::variant<Settings, CommandLineError> parse_command_line(const std::vector<std::string>& args,
                                                            const OptionRules& rules) {
  const std::vector<Name> names = all_names(rules);
  Settings settings(rules);
  std::vector<std::optional<std::string>> values(names.size());

  // Names sit at even positions and values at odd ones. With {"-path", "a", "-input"}, i = 2 finds
  // no position 3 and the value is reported missing.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    const auto it = std::find_if(names.begin(), names.end(), [&](const Name& n) { return name == n.name; });
    if (it == names.end()) return CommandLineError{"unknown option " + quoted(name)};
    const auto index = static_cast<std::size_t>(it - names.begin());
    if (i + 1 >= args.size()) return CommandLineError{name + ": missing value"};
    if (values[index]) return CommandLineError{name + ": given more than once"};
    // An optional keeps "given as empty text" apart from "not given", which both the repeat check
    // and the required check rely on.
    values[index] = args[i + 1];
    if (auto why = apply(settings, rules, *it, args[i + 1])) return CommandLineError{*why};
  }

  // Runs after all arguments are stored, so settings.IC and the model flags read below are final.
  // The threads entry matches no branch and stays out of the list.
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Name& n = names[k];
    if ((n.slot == Slot::folder || n.slot == Slot::file) && !values[k]) {
      return CommandLineError{std::string(n.name) + ": missing (the option is required)"};
    }
    if (n.slot == Slot::option) {
      const OptionRule& rule = rules.options[n.index];
      // Numbers may come with white space around them; the summary shows them bare.
      std::string shown(trimmed(values[k].value_or(std::string(rule.initial))));
      if (rule.kind == contract::ValueKind::criterion) shown = criterion_name(settings.IC);
      settings.given.push_back({std::string(n.name), shown, std::string(rule.use)});
    } else if (n.slot == Slot::model) {
      settings.given.push_back({std::string(n.name), settings.models[n.index] ? "1" : "0", ""});
    }
  }
  return settings;
}

// "data" and "data/" both give "data/a.txt" for the file "a.txt". An empty folder gives "a.txt"
// alone, since a leading "/" would point at the root.
std::string input_path(const Settings& settings) {
  if (settings.folder.empty()) return settings.file;
  if (settings.folder.back() == '/') return settings.folder + settings.file;
  return settings.folder + "/" + settings.file;
}

// Returns a pointer into the contract's table, not a copy. The table must follow the order of
// Criterion, and its texts must end in a NUL because the length is not passed on.
const char* criterion_name(Criterion c) {
  return contract::criterion_names[static_cast<std::size_t>(c)].data();
}

}  // namespace velutra::engine
