// The checks of the four parameter fields (Alpha, Model's Alpha, Iterations,
// IC): one procedure, run on every keystroke and every focus change, that says
// whether the edit goes ahead, what the field's caption shows and what becomes
// of RUN. Plain text rules, no toolkit: the window applies the verdict.
#pragma once

#include <string>
#include <string_view>

#include "base/contract.hpp"

namespace velutra {

// Captions of the four fields in their normal state, and their messages.
inline constexpr std::string_view msgalfa = "Alpha";
inline constexpr std::string_view msgalfaM = "Model's Alpha";
inline constexpr std::string_view msgiter = "Iterations";
inline constexpr std::string_view msgIC = "IC";
inline constexpr std::string_view alphaformatmsg = "Alpha should be number between 0 and 1";
inline constexpr std::string_view itermsg = "Must be an integer between 1 and 1E7";
inline constexpr std::string_view ICmsg = "AIC or KIC or BIC";

// Caption styles: normal, and showing a message.
inline constexpr std::string_view normal_caption_style = "TLabel";
inline constexpr std::string_view error_caption_style = "Red.TLabel";

enum class Field { alpha, alphaM, iter, ic };

// What one field is: its caption, message, start text, width in characters and
// the option it writes.
struct FieldRule {
  std::string_view caption;
  std::string_view message;
  std::string_view initial_text;
  int width;
  std::string_view option;
  contract::ValueKind kind;  // the values the engine accepts
};
const FieldRule& rule_of(Field field);

// Why the check runs: Tk's %V ("key", "focusin", "focusout", "forced"...).
enum class Occasion { key, focusin, focusout, other };
Occasion occasion_of(std::string_view tk_occasion);

enum class RunSwitch { leave, enable, disable };

struct FieldVerdict {
  bool accepted;           // the check's answer: lets a keystroke happen or not
  std::string_view caption;  // text the caption shows now
  std::string_view style;    // style of the caption
  RunSwitch run;
};

// The field check. `text` is the whole text under validation (after the edit,
// for a keystroke); `file_loaded` tells whether a usable input file is loaded,
// the only time a check may switch RUN.
FieldVerdict check_field(Field field, std::string_view text, Occasion occasion, bool file_loaded);

// The rule a keystroke must keep: the whole text after the edit is a value of
// the field or the beginning of one, so that a value can be typed character by
// character and typed over a selection. Alphas: 0, 0.ddd, 1, 1.000 and their
// beginnings "", "0.", "1."; Iterations: an integer without leading zero, at
// most 10,000,000, or ""; IC: at most three characters.
bool begins_field_value(Field field, std::string_view text);

// Whether the text is a whole value of the field, one the engine accepts:
// for the number fields only their own form (not "0." nor ""), for IC one of
// the three words in any letter case.
bool is_valid_field_text(Field field, std::string_view text);

// Whether the field's option takes only valid texts. The number fields store
// nothing while they hold the beginning of a value; IC stores every text it
// holds, upper-cased, valid or not.
bool stores_only_values(Field field);

// The text stored under the field's option: the text itself, upper-cased for IC.
std::string stored_field_text(Field field, std::string_view text);

}  // namespace velutra
