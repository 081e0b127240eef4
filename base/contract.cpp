#include "base/contract.hpp"

#include <locale.h>
#include <stdlib.h>

#include "base/number_tests.hpp"

#ifndef VELUTRA_VERSION
#error "the build gives the program version as VELUTRA_VERSION"
#endif
#ifndef VELUTRA_OS_SUFFIX
#error "the build gives the platform suffix as VELUTRA_OS_SUFFIX"
#endif

namespace velutra::contract {

const char* const version = "v" VELUTRA_VERSION;
const char* const OS = VELUTRA_OS_SUFFIX;

std::string engine_file_name() { return std::string("Velutra_") + version + OS; }

namespace {

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

// The number a text that passes is_float stands for, read with a point as the
// decimal sign whatever the locale; out-of-range texts give infinity or zero.
std::optional<double> decimal_value(std::string_view s) {
  if (!is_float(s)) return std::nullopt;
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string text(trimmed(s));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<double> alpha_value(std::string_view text) {
  const std::optional<double> v = decimal_value(text);
  if (!v || !(*v >= 0.0 && *v <= 1.0)) return std::nullopt;  // NaN fails both
  return v;
}

std::optional<double> zeros_value(std::string_view text) {
  const std::optional<double> v = decimal_value(text);
  if (!v || !(*v > 0.0 && *v < 1.0)) return std::nullopt;
  return v;
}

std::optional<long> iterations_value(std::string_view text) {
  if (!is_int(text)) return std::nullopt;
  std::string_view s = trimmed(text);
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  if (s.size() > 8) return std::nullopt;
  long v = 0;
  for (const char c : s) v = v * 10 + (c - '0');
  if (negative) v = -v;
  if (v < iterations_min || v > iterations_max) return std::nullopt;
  return v;
}

std::optional<Criterion> criterion_value(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  for (std::size_t k = 0; k < criterion_names.size(); ++k) {
    if (upper == criterion_names[k]) return static_cast<Criterion>(k);
  }
  return std::nullopt;
}

std::optional<bool> flag_value(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

bool accepts(ValueKind kind, std::string_view text) {
  switch (kind) {
    case ValueKind::alpha: return alpha_value(text).has_value();
    case ValueKind::iterations: return iterations_value(text).has_value();
    case ValueKind::criterion: return criterion_value(text).has_value();
    case ValueKind::flag: return flag_value(text).has_value();
    case ValueKind::zeros: return zeros_value(text).has_value();
  }
  return false;
}

std::string_view expected_value(ValueKind kind) {
  switch (kind) {
    case ValueKind::alpha: return "a number between 0 and 1";
    case ValueKind::iterations: return "a whole number between 1 and 10000000";
    case ValueKind::criterion: return "AIC, KIC or BIC";
    case ValueKind::flag: return "0 or 1";
    case ValueKind::zeros: return "a number above 0 and below 1";
  }
  return "";
}

OptionTable initial_options() {
  std::vector<OptionTable::Entry> entries;
  for (const OptionRule& rule : options) entries.emplace_back(rule.key, rule.initial);
  return OptionTable(std::move(entries));
}

OptionTable initial_model_flags() {
  std::vector<OptionTable::Entry> entries;
  for (const ModelRule& rule : models) entries.emplace_back(rule.key, rule.initially_selected ? "1" : "0");
  return OptionTable(std::move(entries));
}

std::vector<std::string> engine_arguments(const std::string& engine, const std::string& input_folder,
                                          const std::string& input_file, const OptionTable& option_values,
                                          const OptionTable& model_flags) {
  std::vector<std::string> argv{engine, std::string(path_key), input_folder, std::string(input_key),
                                input_file};
  argv.reserve(argv.size() + 2 * (option_values.size() + model_flags.size()));
  for (const OptionTable* table : {&option_values, &model_flags}) {
    for (const auto& [key, value] : *table) {
      argv.push_back(key);
      argv.push_back(value);
    }
  }
  return argv;
}

std::string summary_file_name(std::string_view input_file) {
  std::string name = "VTSummary_";
  name += input_file;
  name += ".out";
  return name;
}

std::string summary_picture_name(std::string_view input_file) {
  std::string name = "VTSummary_";
  name += input_file;
  name += ".svg";
  return name;
}

std::string resampled_file_name(std::string_view input_file) {
  std::string name = "VTRandom_";
  name += input_file;
  name += ".tsv";
  return name;
}

}  // namespace velutra::contract
