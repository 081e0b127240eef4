#include "engine/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/number_tests.hpp"
#include "base/utf8.hpp"

namespace velutra::engine {
namespace {

// A value quoted in a message: valid UTF-8, control characters shown as "?",
// long texts cut, so the message stays one readable line.
std::string quoted(std::string_view value) {
  std::string text = repair_utf8(value.substr(0, 80));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (value.size() > 80) text += "...";
  return "'" + text + "'";
}

std::optional<double> parse_double(const std::string& text) {
  if (!is_float(text)) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long> parse_long(const std::string& text) {
  if (!is_int(text)) return std::nullopt;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return static_cast<long>(v);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

enum class Kind { folder, file, alpha, iterations, criterion, flag, zeros, threads };

struct OptionRule {
  const char* name;
  Kind kind;
  const char* initial;  // "" for the two that must be given
};

constexpr OptionRule kOptions[] = {
    {"-path", Kind::folder, ""},
    {"-input", Kind::file, ""},
    {"-SL", Kind::alpha, "0.05"},
    {"-SLmodel", Kind::alpha, "0.05"},
    {"-numiter", Kind::iterations, "10000"},
    {"-IC", Kind::criterion, "AIC"},
    {"-normalize", Kind::flag, "0"},
    {"-rdistrib", Kind::flag, "0"},
    {"-zeros", Kind::zeros, "1e-06"},
    {"-models_choice", Kind::flag, "1"},
    {"-models_bias", Kind::flag, "1"},
    {"-models_femcompet", Kind::flag, "1"},
    {"-models_malecompet", Kind::flag, "1"},
    {"-models_seppar", Kind::flag, "1"},
    {"-models_double", Kind::flag, "0"},
    {"-models_all", Kind::flag, "0"},
    {"-models_none", Kind::flag, "0"},
    {"-threads", Kind::threads, "0"},
};
constexpr std::size_t kOptionCount = std::size(kOptions);

// Checks one value and stores it; returns the message when it is refused.
std::optional<std::string> apply(Settings& s, const OptionRule& rule, const std::string& value) {
  const std::string name = rule.name;
  switch (rule.kind) {
    case Kind::folder:
      s.folder = value;
      return std::nullopt;
    case Kind::file:
      if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos ||
          value.find('\0') != std::string::npos) {
        return name + ": " + quoted(value) + " is not a file name (give the folder with -path)";
      }
      s.file = value;
      return std::nullopt;
    case Kind::alpha: {
      const auto v = parse_double(value);
      if (!v || *v < 0.0 || *v > 1.0) {
        return name + ": " + quoted(value) + " is not a number between 0 and 1";
      }
      (name == "-SL" ? s.SL : s.SLmodel) = *v;
      return std::nullopt;
    }
    case Kind::iterations: {
      const auto v = parse_long(value);
      if (!v || *v < 1 || *v > 10'000'000) {
        return name + ": " + quoted(value) + " is not a whole number between 1 and 10000000";
      }
      s.numiter = *v;
      return std::nullopt;
    }
    case Kind::criterion: {
      const std::string u = upper(value);
      if (u == "AIC") s.IC = Criterion::AIC;
      else if (u == "KIC") s.IC = Criterion::KIC;
      else if (u == "BIC") s.IC = Criterion::BIC;
      else return name + ": " + quoted(value) + " is not AIC, KIC or BIC";
      return std::nullopt;
    }
    case Kind::flag: {
      if (value != "0" && value != "1") return name + ": " + quoted(value) + " is not 0 or 1";
      const bool on = value == "1";
      if (name == "-normalize") {
        s.normalize = on;
      } else if (name == "-rdistrib") {
        s.rdistrib = on;
      } else {
        const auto it = std::find_if(kModelFlagNames.begin(), kModelFlagNames.end(),
                                     [&](const char* n) { return name == n; });
        s.models[static_cast<std::size_t>(it - kModelFlagNames.begin())] = on;
      }
      return std::nullopt;
    }
    case Kind::zeros: {
      const auto v = parse_double(value);
      if (!v || *v <= 0.0 || *v >= 1.0) {
        return name + ": " + quoted(value) + " is not a number above 0 and below 1";
      }
      s.zeros = *v;
      return std::nullopt;
    }
    case Kind::threads: {
      const auto v = parse_long(value);
      if (!v || *v < 0 || *v > 1024) {
        return name + ": " + quoted(value) + " is not a whole number between 0 and 1024";
      }
      s.threads = static_cast<int>(*v);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<Settings, CommandLineError> parse_command_line(const std::vector<std::string>& args) {
  Settings settings;
  std::array<std::optional<std::string>, kOptionCount> values;

  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    const auto it = std::find_if(std::begin(kOptions), std::end(kOptions),
                                 [&](const OptionRule& o) { return name == o.name; });
    if (it == std::end(kOptions)) return CommandLineError{"unknown option " + quoted(name)};
    const auto index = static_cast<std::size_t>(it - std::begin(kOptions));
    if (i + 1 >= args.size()) return CommandLineError{name + ": missing value"};
    if (values[index]) return CommandLineError{name + ": given more than once"};
    values[index] = args[i + 1];
    if (auto refused = apply(settings, *it, args[i + 1])) return CommandLineError{*refused};
  }

  for (std::size_t k = 0; k < kOptionCount; ++k) {
    const OptionRule& rule = kOptions[k];
    if (!values[k] && *rule.initial == '\0') {
      return CommandLineError{std::string(rule.name) + ": missing (the option is required)"};
    }
    if (rule.kind == Kind::folder || rule.kind == Kind::file || rule.kind == Kind::threads) continue;
    std::string shown = values[k].value_or(rule.initial);
    // Numbers may come with white space around them; the summary shows them bare.
    const auto first = shown.find_first_not_of(" \t\n\r\f\v");
    shown = first == std::string::npos ? std::string() : shown.substr(first, shown.find_last_not_of(" \t\n\r\f\v") - first + 1);
    if (rule.kind == Kind::criterion) shown = upper(shown);
    settings.given.emplace_back(rule.name, shown);
  }
  return settings;
}

std::string input_path(const Settings& settings) {
  if (settings.folder.empty()) return settings.file;
  if (settings.folder.back() == '/') return settings.folder + settings.file;
  return settings.folder + "/" + settings.file;
}

const char* criterion_name(Criterion c) {
  switch (c) {
    case Criterion::AIC: return "AIC";
    case Criterion::KIC: return "KIC";
    case Criterion::BIC: return "BIC";
  }
  return "AIC";
}

}  // namespace velutra::engine
