#include "app/field_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velutra {
namespace {

constexpr auto key = Occasion::key;
constexpr auto focusin = Occasion::focusin;
constexpr auto focusout = Occasion::focusout;
constexpr auto enable = RunSwitch::enable;
constexpr auto disable = RunSwitch::disable;
constexpr std::string_view normal = "TLabel";
constexpr std::string_view red = "Red.TLabel";

struct Case {
  Field field;
  std::string text;  // the whole text under validation
  Occasion occasion;
  bool accepted;
  std::string_view caption;
  std::string_view style;
  RunSwitch run;  // with a file loaded
};

// What each check answers with a file loaded. The same checks before any file
// must leave RUN alone and answer the rest the same.
const std::vector<Case> kCases = {
    // Alpha: deleting the whole text is refused and, being no number, turns RUN off.
    {Field::alpha, "", key, false, alphaformatmsg, red, disable},
    // Deleting the 5 of 0.05, then one digit more, then the selected .05.
    {Field::alpha, "0.0", key, true, msgalfa, normal, enable},
    {Field::alpha, "0.", key, false, alphaformatmsg, red, enable},
    {Field::alpha, "0", key, true, msgalfa, normal, enable},
    // 1. pasted before a lone 0; a point typed after a lone 1.
    {Field::alpha, "1.0", key, true, msgalfa, normal, enable},
    {Field::alpha, "1.000", key, true, msgalfa, normal, enable},
    {Field::alpha, "1.", key, false, alphaformatmsg, red, enable},
    {Field::alpha, "1.5", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "1", key, true, msgalfa, normal, enable},
    // 2 typed in front of 0.05; the text stays, RUN goes off.
    {Field::alpha, "20.05", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.050", key, true, msgalfa, normal, enable},
    {Field::alpha, "0.99999999999999999999", key, true, msgalfa, normal, enable},
    // Valid numbers that are not in the keystroke form: refused, RUN on.
    {Field::alpha, ".5", key, false, alphaformatmsg, red, enable},
    {Field::alpha, "1e-3", key, false, alphaformatmsg, red, enable},
    // Only ASCII digits: Arabic-Indic five, full-width five.
    {Field::alpha, "0.\u0665", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.\uFF15", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.05", focusout, true, msgalfa, normal, enable},
    {Field::alpha, "0.05", focusin, true, msgalfa, normal, enable},
    // Model's Alpha: the same rules, its own caption.
    {Field::alphaM, "0.5", key, true, msgalfaM, normal, enable},
    {Field::alphaM, "00.5", key, false, alphaformatmsg, red, enable},
    {Field::alphaM, "", key, false, alphaformatmsg, red, disable},

    // Iterations: the bound itself; one digit more, a leading zero, empty.
    {Field::iter, "10000000", key, true, msgiter, normal, enable},
    {Field::iter, "100000000", key, false, itermsg, red, disable},
    {Field::iter, "10000001", key, false, itermsg, red, disable},
    {Field::iter, "010000", key, false, itermsg, red, enable},
    {Field::iter, "", key, false, itermsg, red, disable},
    {Field::iter, "0", key, false, itermsg, red, disable},
    // 5 typed over the selected 10000: the deletion is refused, then the
    // insertion in front of the old text goes through.
    {Field::iter, "510000", key, true, msgiter, normal, enable},
    {Field::iter, "1", key, true, msgiter, normal, enable},
    {Field::iter, "1" + std::string(1000, '0'), key, false, itermsg, red, disable},
    {Field::iter, "9" + std::string(30, '9'), key, false, itermsg, red, disable},
    {Field::iter, "1\u0663", key, false, itermsg, red, disable},
    {Field::iter, "-5", key, false, itermsg, red, disable},
    {Field::iter, "10000", focusout, true, msgiter, normal, enable},

    // IC: any three characters are kept, only the three words are valid.
    {Field::ic, "AICB", key, false, ICmsg, red, disable},
    {Field::ic, "bic", key, true, msgIC, normal, enable},
    {Field::ic, "kIc", key, true, msgIC, normal, enable},
    {Field::ic, "AI", key, true, msgIC, normal, disable},
    {Field::ic, "", key, true, msgIC, normal, disable},
    {Field::ic, "\u00e9\u00e9\u00e9", key, true, msgIC, normal, disable},
    // A character above U+FFFF counts as one.
    {Field::ic, "\U0001D538\U0001D538\U0001D538", key, true, msgIC, normal, disable},
    {Field::ic, "\U0001D538\U0001D538\U0001D538\U0001D538", key, false, ICmsg, red, disable},
    // A wrong text shows only when the field is left, and stays off on re-entry.
    {Field::ic, "xyz", focusout, false, ICmsg, red, disable},
    {Field::ic, "xyz", focusin, false, msgIC, normal, disable},
    {Field::ic, "BIC", focusout, true, msgIC, normal, enable},
    // Only the ASCII letters are folded: a dotless i is no I.
    {Field::ic, "a\u0131c", focusout, false, ICmsg, red, disable},
};

std::string describe(const Case& c) {
  return "field " + std::to_string(static_cast<int>(c.field)) + " text \"" + c.text + "\" occasion " +
         std::to_string(static_cast<int>(c.occasion));
}

TEST(FieldCheck, AnswersEachCaseWithAFileLoaded) {
  for (const Case& c : kCases) {
    const FieldVerdict v = check_field(c.field, c.text, c.occasion, true);
    EXPECT_EQ(v.accepted, c.accepted) << describe(c);
    EXPECT_EQ(v.caption, c.caption) << describe(c);
    EXPECT_EQ(v.style, c.style) << describe(c);
    EXPECT_EQ(v.run, c.run) << describe(c);
  }
}

TEST(FieldCheck, BeforeAnyFileNoCheckChangesRun) {
  for (const Case& c : kCases) {
    const FieldVerdict v = check_field(c.field, c.text, c.occasion, false);
    EXPECT_EQ(v.accepted, c.accepted) << describe(c);
    EXPECT_EQ(v.caption, c.caption) << describe(c);
    EXPECT_EQ(v.style, c.style) << describe(c);
    EXPECT_EQ(v.run, RunSwitch::leave) << describe(c);
  }
}

TEST(FieldCheck, ValidityFollowsTheNumberNotItsSpelling) {
  struct Valid {
    Field field;
    std::string text;
    bool valid;
  };
  const Valid cases[] = {
      {Field::alpha, " 0.5 ", true},   {Field::alpha, "5e-1", true},  {Field::alpha, "-0", true},
      {Field::alpha, "1e-999", true},  {Field::alpha, "1e999", false}, {Field::alpha, "nan", false},
      {Field::alpha, "inf", false},    {Field::alpha, "-0.01", false}, {Field::alpha, "1,0", false},
      {Field::iter, "+7", true},       {Field::iter, " 42 ", true},    {Field::iter, "007", true},
      {Field::iter, std::string(500, '0') + "1", true},
      {Field::iter, "-0", false},      {Field::iter, "1e3", false},    {Field::iter, "1.0", false},
      {Field::iter, "18446744073709551617", false},
      {Field::ic, "AIC", true},        {Field::ic, "aic", true},       {Field::ic, " AIC", false},
  };
  for (const Valid& c : cases) {
    EXPECT_EQ(is_valid_field_text(c.field, c.text), c.valid) << "\"" << c.text << "\"";
  }
}

TEST(FieldCheck, StoresTheTextAsTypedAndIcUpperCased) {
  EXPECT_EQ(stored_field_text(Field::alpha, "0.050"), "0.050");
  EXPECT_EQ(stored_field_text(Field::iter, "510000"), "510000");
  EXPECT_EQ(stored_field_text(Field::ic, "bIc"), "BIC");
  EXPECT_EQ(stored_field_text(Field::ic, ""), "");
  EXPECT_EQ(stored_field_text(Field::ic, "\u00e9a\U0001D538"), "\u00e9A\U0001D538");
}

}  // namespace
}  // namespace velutra
