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
    // Alpha: the whole text deleted, as before typing over it, is the
    // beginning of a value: kept, but no value, so RUN goes off.
    {Field::alpha, "", key, true, msgalfa, normal, disable},
    // Deleting the 5 of 0.05, then one digit more, then the selected .05.
    {Field::alpha, "0.0", key, true, msgalfa, normal, enable},
    {Field::alpha, "0.", key, true, msgalfa, normal, disable},
    {Field::alpha, "0", key, true, msgalfa, normal, enable},
    // 1. pasted before a lone 0; a point typed after a lone 1.
    {Field::alpha, "1.0", key, true, msgalfa, normal, enable},
    {Field::alpha, "1.000", key, true, msgalfa, normal, enable},
    {Field::alpha, "1.", key, true, msgalfa, normal, disable},
    {Field::alpha, "1.5", key, false, alphaformatmsg, red, disable},
    // Texts no typing can make a value are refused at the keystroke.
    {Field::alpha, "2", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.5.", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "a", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0..", key, false, alphaformatmsg, red, disable},
    // Left holding a beginning: the message, RUN off.
    {Field::alpha, "0.", focusout, false, alphaformatmsg, red, disable},
    {Field::alpha, "", focusout, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.", focusin, false, msgalfa, normal, disable},
    {Field::alpha, "1", key, true, msgalfa, normal, enable},
    // 2 typed in front of 0.05; the text stays, RUN goes off.
    {Field::alpha, "20.05", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.050", key, true, msgalfa, normal, enable},
    {Field::alpha, "0.99999999999999999999", key, true, msgalfa, normal, enable},
    // Numbers the engine would read but not in the field's form: refused.
    {Field::alpha, ".5", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "1e-3", key, false, alphaformatmsg, red, disable},
    // Only ASCII digits: Arabic-Indic five, full-width five.
    {Field::alpha, "0.\u0665", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.\uFF15", key, false, alphaformatmsg, red, disable},
    {Field::alpha, "0.05", focusout, true, msgalfa, normal, enable},
    {Field::alpha, "0.05", focusin, true, msgalfa, normal, enable},
    // Model's Alpha: the same rules, its own caption.
    {Field::alphaM, "0.5", key, true, msgalfaM, normal, enable},
    {Field::alphaM, "00.5", key, false, alphaformatmsg, red, disable},
    {Field::alphaM, "", key, true, msgalfaM, normal, disable},
    {Field::alphaM, "1.", focusout, false, alphaformatmsg, red, disable},

    // Iterations: the bound itself; one digit more, a leading zero, empty.
    {Field::iter, "10000000", key, true, msgiter, normal, enable},
    {Field::iter, "100000000", key, false, itermsg, red, disable},
    {Field::iter, "10000001", key, false, itermsg, red, disable},
    {Field::iter, "010000", key, false, itermsg, red, disable},
    // Empty, as before typing over the whole text: kept, RUN off; the
    // message once the field is left so.
    {Field::iter, "", key, true, msgiter, normal, disable},
    {Field::iter, "", focusout, false, itermsg, red, disable},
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

TEST(FieldCheck, AValueIsTheFieldsWholeFormOrForIcOneOfItsWords) {
  struct Valid {
    Field field;
    std::string text;
    bool valid;
  };
  const Valid cases[] = {
      {Field::alpha, "0.5", true},     {Field::alpha, "1.000", true},  {Field::alpha, "0", true},
      {Field::alpha, "", false},       {Field::alpha, "0.", false},    {Field::alpha, "1.", false},
      // Numbers of other spellings never stand in the field.
      {Field::alpha, " 0.5 ", false},  {Field::alpha, "5e-1", false},  {Field::alpha, "-0", false},
      {Field::alpha, "nan", false},    {Field::alpha, "1,0", false},   {Field::alpha, "1.01", false},
      {Field::iter, "1", true},        {Field::iter, "10000000", true}, {Field::iter, "", false},
      {Field::iter, "+7", false},      {Field::iter, "007", false},    {Field::iter, "1e3", false},
      {Field::iter, "18446744073709551617", false},
      {Field::ic, "AIC", true},        {Field::ic, "aic", true},       {Field::ic, " AIC", false},
      {Field::ic, "", false},
  };
  for (const Valid& c : cases) {
    EXPECT_EQ(is_valid_field_text(c.field, c.text), c.valid) << "\"" << c.text << "\"";
  }
}

// Each value typed a character at a time passes through beginnings only.
TEST(FieldCheck, EveryValueCanBeTypedCharacterByCharacter) {
  const std::pair<Field, std::string> values[] = {
      {Field::alpha, "0.01"}, {Field::alpha, "0.5"}, {Field::alpha, "1.0"}, {Field::alphaM, "0.999"},
      {Field::alpha, "1"},    {Field::iter, "10000000"}, {Field::iter, "500"}, {Field::ic, "bic"},
  };
  for (const auto& [field, value] : values) {
    for (std::size_t n = 0; n <= value.size(); ++n) {
      EXPECT_TRUE(begins_field_value(field, value.substr(0, n))) << value.substr(0, n);
    }
    EXPECT_TRUE(is_valid_field_text(field, value)) << value;
  }
}

TEST(FieldCheck, OnlyIcStoresATextThatIsNoValue) {
  EXPECT_TRUE(stores_only_values(Field::alpha));
  EXPECT_TRUE(stores_only_values(Field::alphaM));
  EXPECT_TRUE(stores_only_values(Field::iter));
  EXPECT_FALSE(stores_only_values(Field::ic));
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
