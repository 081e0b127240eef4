#include "app/field_check.hpp"

#include <algorithm>
#include <string>

#include "base/contract.hpp"
#include "base/utf8.hpp"

namespace velutra {
namespace {

// The longest text a field of values of `kind` accepts, when there is one.
std::size_t longest_accepted(contract::ValueKind kind) {
  switch (kind) {
    case contract::ValueKind::iterations: return std::to_string(contract::iterations_max).size();
    case contract::ValueKind::criterion: return 3;
    default: return 0;  // no bound: numbers of any number of digits
  }
}

// Caption, message, start text, width and option of each field; the
// option's key and start text are the contract's. The width is one more
// than the start text's length, or than the longest text the field
// accepts, whichever is more: every value the field takes shows whole.
FieldRule field_rule(std::string_view caption, std::string_view message, std::size_t option_index) {
  const contract::OptionRule& option = contract::options[option_index];
  const std::size_t longest = std::max(option.initial.size(), longest_accepted(option.kind));
  return {caption, message, option.initial, static_cast<int>(longest) + 1, option.key, option.kind};
}

const FieldRule kAlpha = field_rule(msgalfa, alphaformatmsg, 0);
const FieldRule kAlphaM = field_rule(msgalfaM, alphaformatmsg, 1);
const FieldRule kIter = field_rule(msgiter, itermsg, 2);
const FieldRule kIC = field_rule(msgIC, ICmsg, 3);

// Only the ASCII digits count, whatever the locale.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_of(std::string_view s, bool (*pred)(char)) {
  for (const char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

bool is_zero(char c) { return c == '0'; }

// "0", "0." and one or more digits, "1", or "1." and one or more zeros; with
// `beginning`, also what these begin with: "", "0.", "1.".
bool is_alpha_form(std::string_view s, bool beginning) {
  if (s.empty()) return beginning;
  if (s[0] != '0' && s[0] != '1') return false;
  const bool one = s[0] == '1';
  s.remove_prefix(1);
  if (s.empty()) return true;
  if (s[0] != '.') return false;
  s.remove_prefix(1);
  if (s.empty()) return beginning;
  return all_of(s, one ? is_zero : is_ascii_digit);
}

// A digit 1 to 9, then digits, and no more than the bound; with `beginning`,
// also the empty text. Long pastes are judged by their length, so nothing
// overflows.
bool is_iterations_form(std::string_view s, bool beginning) {
  if (s.empty()) return beginning;
  if (s[0] < '1' || s[0] > '9' || !all_of(s, is_ascii_digit)) return false;
  if (s.size() > 8) return false;
  return std::stol(std::string(s)) <= contract::iterations_max;
}

// Letter case folded for the ASCII letters only; other characters stay as they
// are, so the text stays valid UTF-8.
std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

const FieldRule& rule_of(Field field) {
  switch (field) {
    case Field::alpha: return kAlpha;
    case Field::alphaM: return kAlphaM;
    case Field::iter: return kIter;
    case Field::ic: return kIC;
  }
  return kAlpha;
}

Occasion occasion_of(std::string_view tk_occasion) {
  if (tk_occasion == "key") return Occasion::key;
  if (tk_occasion == "focusin") return Occasion::focusin;
  if (tk_occasion == "focusout") return Occasion::focusout;
  return Occasion::other;
}

bool begins_field_value(Field field, std::string_view text) {
  switch (field) {
    case Field::alpha:
    case Field::alphaM: return is_alpha_form(text, true);
    case Field::iter: return is_iterations_form(text, true);
    case Field::ic: return utf8_length(text) <= 3;
  }
  return false;
}

bool is_valid_field_text(Field field, std::string_view text) {
  // The forms are stricter than the engine's numbers: each of them is one.
  switch (field) {
    case Field::alpha:
    case Field::alphaM: return is_alpha_form(text, false);
    case Field::iter: return is_iterations_form(text, false);
    case Field::ic: return contract::accepts(rule_of(field).kind, text);
  }
  return false;
}

bool stores_only_values(Field field) { return field != Field::ic; }

std::string stored_field_text(Field field, std::string_view text) {
  return field == Field::ic ? ascii_upper(text) : std::string(text);
}

FieldVerdict check_field(Field field, std::string_view text, Occasion occasion, bool file_loaded) {
  const FieldRule& rule = rule_of(field);
  // Every check starts from the normal caption.
  FieldVerdict verdict{true, rule.caption, normal_caption_style, RunSwitch::leave};

  // RUN follows the text under validation, even the text of a keystroke that
  // is about to be refused, but only while a file is loaded.
  const bool valid = is_valid_field_text(field, text);
  if (file_loaded) verdict.run = valid ? RunSwitch::enable : RunSwitch::disable;

  bool show_message = false;
  switch (occasion) {
    case Occasion::key:
      verdict.accepted = begins_field_value(field, text);
      show_message = !verdict.accepted;
      break;
    case Occasion::focusout:
      verdict.accepted = valid;
      show_message = !valid;
      break;
    case Occasion::focusin:
    case Occasion::other:
      verdict.accepted = valid;
      break;
  }
  if (show_message) {
    verdict.caption = rule.message;
    verdict.style = error_caption_style;
  }
  return verdict;
}

}  // namespace velutra
