/*
 * Runs is_float and is_int over one table of texts and compares both answers with the expected
 * pair. The texts cover signs, surrounding blanks, exponents, nan and infinity, and near misses
 * such as "1e" or "0x10".
 */
#include "base/number_tests.hpp"

#include <gtest/gtest.h>

namespace velutra {
namespace {

// Each text that counts as an integer here counts as a float too, but not the reverse: "1.0" and
// "1e3" are floats only.
struct NumberCase {
  const char* text;
  bool is_float;
  bool is_int;
};

class NumberTestsTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTestsTest, JudgesTheWholeText) {
  const NumberCase& c = GetParam();
  // The quotes in the message make blank and empty texts visible when a case fails.
  EXPECT_EQ(is_float(c.text), c.is_float) << '"' << c.text << '"';
  EXPECT_EQ(is_int(c.text), c.is_int) << '"' << c.text << '"';
}

// Blanks around a number are accepted, yet blanks alone are not a number.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTestsTest, ::testing::Values(
    NumberCase{"0.05", true, false}, NumberCase{"1", true, true}, NumberCase{"-2", true, true},
    NumberCase{".5", true, false}, NumberCase{"5.", true, false}, NumberCase{"1e-3", true, false},
    NumberCase{"1E+3", true, false}, NumberCase{"nan", true, false}, NumberCase{"-Infinity", true, false},
    NumberCase{"+inf", true, false}, NumberCase{"  0.5 \t", true, false},
    NumberCase{"10000", true, true}, NumberCase{"+7", true, true}, NumberCase{"007", true, true},
    NumberCase{" 42 ", true, true},
    NumberCase{"", false, false}, NumberCase{"   ", false, false}, NumberCase{"abc", false, false},
    NumberCase{"0.5.1", false, false}, NumberCase{"1,5", false, false}, NumberCase{"0x10", false, false},
    NumberCase{".", false, false}, NumberCase{"-", false, false}, NumberCase{"1e", false, false},
    NumberCase{"e3", false, false}, NumberCase{"1.0", true, false}, NumberCase{"1e3", true, false},
    NumberCase{"1_000", false, false}, NumberCase{"infinit", false, false}, NumberCase{"+-1", false, false},
    NumberCase{"\xD9\xA3", false, false}));  // an Arabic-Indic digit is no ASCII digit

}  // namespace
}  // namespace velutra
