/*
 * Turns the argument list into a Settings, or into one error message at the first thing refused.
 * The list is walked in pairs of name and value: each name is looked up in one table built from
 * the shared contract, and apply checks the value and stores it. A second walk, over the table,
 * then looks for the two required options and builds the texts of `given`. Positions in the table
 * link the two walks, so its order must stay fixed during a run.
 */
#include "engine/command_line.hpp"

#include <algorithm>
#include <optional>

#include "base/utf8.hpp"

namespace velutra::engine {
namespace {

// A value quoted in a message: valid UTF-8, control characters shown as "?",
// long texts cut, so the message stays one readable line.
std::string quoted(std::string_view value) {
  // The cut counts bytes and may split a character, so the repair has to come after it.
  std::string text = repair_utf8(value.substr(0, 80));
  for (char& c : text) {
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would
    // turn into "?" too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (value.size() > 80) text += "...";
  return "'" + text + "'";
}

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(space);
  // Blank or empty text has no first character to keep, and substr would throw on npos. Otherwise
  // " 0.05\t" has first 1 and last 4, which gives 4 characters, "0.05".
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Every name the engine takes: the input file's two, the contract's options
// and model flags, and the engine's own.
enum class Slot { folder, file, option, model, threads };

struct Name {
  std::string_view name;
  Slot slot;
  std::size_t index;  // in contract::options or contract::models
};

// This order is also the order of `given`, whatever order the arguments came in.
std::vector<Name> all_names() {
  std::vector<Name> names{{contract::path_key, Slot::folder, 0}, {contract::input_key, Slot::file, 0}};
  for (std::size_t k = 0; k < contract::options.size(); ++k) names.push_back({contract::options[k].key, Slot::option, k});
  for (std::size_t k = 0; k < contract::models.size(); ++k) names.push_back({contract::models[k].key, Slot::model, k});
  names.push_back({threads_key, Slot::threads, 0});
  return names;
}

// Stores an option's value, already accepted by the contract.
void store_option(Settings& s, std::string_view key, std::string_view value) {
  // The results are dereferenced unchecked, so apply must have called contract::accepts first. A
  // key without a branch here is dropped silently: a new contract option needs its own line.
  if (key == "-SL") s.SL = *contract::alpha_value(value);
  else if (key == "-SLmodel") s.SLmodel = *contract::alpha_value(value);
  else if (key == "-numiter") s.numiter = *contract::iterations_value(value);
  else if (key == "-IC") s.IC = *contract::criterion_value(value);
  else if (key == "-normalize") s.normalize = *contract::flag_value(value);
  else if (key == "-rdistrib") s.rdistrib = *contract::flag_value(value);
  else if (key == "-zeros") s.zeros = *contract::zeros_value(value);
}

// Checks one value and stores it; returns the message when it is refused.
std::optional<std::string> apply(Settings& s, const Name& n, const std::string& value) {
  const std::string name(n.name);
  switch (n.slot) {
    case Slot::folder:
      s.folder = value;
      return std::nullopt;
    case Slot::file:
      if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos ||
          value.find('\0') != std::string::npos) {
        return name + ": " + quoted(value) + " is not a file name (give the folder with -path)";
      }
      s.file = value;
      return std::nullopt;
    case Slot::option: {
      const contract::OptionRule& rule = contract::options[n.index];
      if (!contract::accepts(rule.kind, value)) {
        return name + ": " + quoted(value) + " is not " + std::string(contract::expected_value(rule.kind));
      }
      store_option(s, rule.key, value);
      return std::nullopt;
    }
    case Slot::model: {
      const std::optional<bool> on = contract::flag_value(value);
      if (!on) return name + ": " + quoted(value) + " is not 0 or 1";
      s.models[n.index] = *on;
      return std::nullopt;
    }
    case Slot::threads: {
      // Four digits at most keep std::stoi from overflowing. "1024" passes, "1025" fails the range
      // test and "00008" the length test; all_of alone would let an empty text through.
      const bool digits = !value.empty() && value.size() <= 4 &&
                          std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!digits || std::stoi(value) > kMaxThreads) {
        return name + ": " + quoted(value) + " is not a whole number between 0 and " + std::to_string(kMaxThreads);
      }
      s.threads = std::stoi(value);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<Settings, CommandLineError> parse_command_line(const std::vector<std::string>& args) {
  static const std::vector<Name> names = all_names();
  Settings settings;
  std::vector<std::optional<std::string>> values(names.size());

  // The word after a name is its value even when it looks like an option: "-path" "-input" sets
  // the folder to "-input".
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    const auto it = std::find_if(names.begin(), names.end(), [&](const Name& n) { return name == n.name; });
    if (it == names.end()) return CommandLineError{"unknown option " + quoted(name)};
    const auto index = static_cast<std::size_t>(it - names.begin());
    if (i + 1 >= args.size()) return CommandLineError{name + ": missing value"};
    // An empty value counts as given too, since the optional then holds an empty string.
    if (values[index]) return CommandLineError{name + ": given more than once"};
    values[index] = args[i + 1];
    if (auto refused = apply(settings, *it, args[i + 1])) return CommandLineError{*refused};
  }

  for (std::size_t k = 0; k < names.size(); ++k) {
    const Name& n = names[k];
    if ((n.slot == Slot::folder || n.slot == Slot::file) && !values[k]) {
      return CommandLineError{std::string(n.name) + ": missing (the option is required)"};
    }
    std::string shown;
    if (n.slot == Slot::option) {
      // An option left out shows rule.initial, while its stored value is the default in Settings,
      // so the two must agree.
      const contract::OptionRule& rule = contract::options[n.index];
      // Numbers may come with white space around them; the summary shows them bare.
      shown = std::string(trimmed(values[k].value_or(std::string(rule.initial))));
      if (rule.kind == contract::ValueKind::criterion) shown = criterion_name(settings.IC);
    } else if (n.slot == Slot::model) {
      shown = settings.models[n.index] ? "1" : "0";
    } else {
      continue;
    }
    settings.given.emplace_back(n.name, shown);
  }
  return settings;
}

// "data" and "data/" both give "data/a.txt" for the file "a.txt". An empty folder is handled
// first, because back() needs a character and the join would otherwise start at the root.
std::string input_path(const Settings& settings) {
  if (settings.folder.empty()) return settings.file;
  if (settings.folder.back() == '/') return settings.folder + settings.file;
  return settings.folder + "/" + settings.file;
}

// Needs the names in the enum's order, each ending in a null character, since only the pointer is
// returned.
const char* criterion_name(Criterion c) {
  return contract::criterion_names[static_cast<std::size_t>(c)].data();
}

}  // namespace velutra::engine
