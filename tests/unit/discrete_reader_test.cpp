#include "input/discrete_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace std::string_literals;

namespace velutra {
namespace {

using Outcome = ReadFailure::Outcome;
using Tokens = std::vector<std::string>;

DiscreteRead read_text(const std::string& text, InputState& state,
                       const DiscreteLimits& limits = {}) {
  std::istringstream in(text);
  return read_discrete(in, "m.txt", state, limits);
}

DiscreteRead read_text(const std::string& text) {
  InputState state;
  return read_text(text, state);
}

std::string describe(const DiscreteRead& read) {
  if (read.ok()) return "rows: " + std::to_string(read.rows.size());
  return "failure: " + read.failure->message;
}

// The two-female, three-male example file, one line a string.
const std::string kFormat2 =
    "#format\n2\n#number of types\n2 3\n#premating males\n10 12 9\n"
    "#premating females\n11 8\n#matings\n3 1 0\n2 4 1\n";

TEST(DiscreteTag, RecognisesLowerCasedWordsOfASignedLine) {
  using T = DiscreteTag;
  struct Case {
    const char* line;
    T tag;
    bool is;
  };
  const Case cases[] = {
      {"#format", T::format, true},
      {"#Format", T::format, true},
      {"# FORMAT", T::format, true},
      {"## format", T::format, true},
      {"  \t#format of the data  ", T::format, true},
      {"#format 2", T::format, true},
      {"#formats", T::format, false},
      {"#format:", T::format, false},
      {"format", T::format, false},
      {"x #format", T::format, false},
      {"# types", T::types, true},
      {"#Number of types", T::types, true},
      {"#types", T::types, false},
      {"#type", T::types, false},
      {"number of types", T::types, false},
      {"#Premating males", T::premating_male, true},
      {"# premating numbers of male", T::premating_male, true},
      {"#prematingMale males", T::premating_male, true},
      {"#premating malesx", T::premating_male, false},
      {"#premating females", T::premating_male, false},
      {"# numbers of males", T::premating_male, false},
      {"#premating females", T::premating_female, true},
      {"#PREMATING FEMALE", T::premating_female, true},
      {"#premating males", T::premating_female, false},
      {"#matings", T::matings, true},
      {"# Matings", T::matings, true},
      {"#  the #matings", T::matings, true},
      {"#mating", T::matings, false},
      {"matings", T::matings, false},
      {"", T::matings, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_tag(c.line, c.tag), c.is) << c.line;
}

TEST(ReadDiscrete, ReadsEveryFormatIntoTheInputState) {
  struct Case {
    const char* name;
    std::string text;
    int format, K1, K2;
    Tokens N1, N2;  // {"untouched"} when the format carries none
    std::vector<Tokens> rows;
  };
  const Tokens untouched{"untouched"};
  const Case cases[] = {
      {"format 2", kFormat2, 2, 2, 3, {"11", "8"}, {"10", "12", "9"}, {{"3", "1", "0"}, {"2", "4", "1"}}},
      {"format 15 reads as format 2",
       "#format\n15\n# types\n1 2\n#premating males\n4 5\n#premating females\n6\n#matings\n7 8\n",
       15, 1, 2, {"6"}, {"4", "5"}, {{"7", "8"}}},
      {"format 0 takes one count for both",
       "#format\n0\n# types\n2\n#premating males\n1 2\n#premating females\n3 4\n#matings\n5 6\n7 8\n",
       0, 2, 2, {"3", "4"}, {"1", "2"}, {{"5", "6"}, {"7", "8"}}},
      {"format 1 leaves the premating numbers alone", "#format\n1\n# types\n1\n#matings\n9\n", 1, 1, 1,
       untouched, untouched, {{"9"}}},
      {"format 3 ignores a third count", "#format\n3\n# types\n3 4 5\n#matings\n1 2 3 4\na b c d\n. . . .\n",
       3, 3, 4, untouched, untouched, {{"1", "2", "3", "4"}, {"a", "b", "c", "d"}, {".", ".", ".", "."}}},
      {"blank lines of spaces and tabs anywhere",
       " \n\t\n#format\n\n2\n \t \n# types\n\n1 1\n\n#premating males\n\t\n4\n\n#premating females\n"
       "  \n5\n\n#matings\n\n \n6\n",
       2, 1, 1, {"5"}, {"4"}, {{"6"}}},
      {"a number on a tag line is ignored", "#format 7\n1\n# types 9\n1\n#matings 4\n2\n", 1, 1, 1,
       untouched, untouched, {{"2"}}},
      {"signs and leading zeros", "#format\n+01 x\n# types\n0002\n#matings\n1 2\n3 4\n", 1, 2, 2,
       untouched, untouched, {{"1", "2"}, {"3", "4"}}},
      {"tokens are kept as they stand",
       "#format\n3\n# types\n1 4\n#matings\n\tx  1.5e2 [exit $env(HOME)\n", 3, 1, 4, untouched, untouched,
       {{"x", "1.5e2", "[exit", "$env(HOME)"}}},
      {"text after the last row is ignored",
       "#format\n1\n# types\n1\n#matings\n1\n2 3 4\n#format\n\xff\xfe\n", 1, 1, 1, untouched, untouched,
       {{"1"}}},
      {"later rows are not measured by the reader", "#format\n1\n# types\n2\n#matings\n1 2\n3\n", 1, 2, 2,
       untouched, untouched, {{"1", "2"}, {"3"}}},
      {"CR line ends", "#format\r1\r# types\r1\r#matings\r5", 1, 1, 1, untouched, untouched, {{"5"}}},
      {"CR LF line ends", "#format\r\n1\r\n\r\n# types\r\n1\r\n#matings\r\n5\r\n", 1, 1, 1, untouched,
       untouched, {{"5"}}},
  };
  for (const Case& c : cases) {
    InputState state;
    state.N1 = untouched;
    state.N2 = untouched;
    const DiscreteRead read = read_text(c.text, state);
    ASSERT_TRUE(read.ok()) << c.name << ": " << describe(read);
    EXPECT_EQ(read.rows, c.rows) << c.name;
    EXPECT_EQ(state.format, c.format) << c.name;
    EXPECT_EQ(state.K1, c.K1) << c.name;
    EXPECT_EQ(state.K2, c.K2) << c.name;
    EXPECT_EQ(state.N1, c.N1) << c.name;
    EXPECT_EQ(state.N2, c.N2) << c.name;
  }
}

TEST(ReadDiscrete, RefusesEachStructuralFaultWithItsOutcome) {
  const Outcome box = Outcome::reset_with_box;
  const Outcome fatal = Outcome::fatal;
  const Outcome silent = Outcome::reset_silent;
  const std::string head1 = "#format\n1\n# types\n";
  struct Case {
    std::string text;
    Outcome outcome;
    std::string message;
  };
  const Case cases[] = {
      {"", box, "Cant find tag for format number in m.txt"},
      {" \n\t\n", box, "Cant find tag for format number in m.txt"},
      {"#formats\n1\n", box, "Cant find tag for format number in m.txt"},
      {"format\n1\n", box, "Cant find tag for format number in m.txt"},
      {"#format\n", box, "The format number is missing in m.txt"},
      {"#format\n#types\n", box, "The format number #types in m.txt is not a whole number"},
      {"#format\n2.0\n", box, "The format number 2.0 in m.txt is not a whole number"},
      {"#format\n1_0\n", box, "The format number 1_0 in m.txt is not a whole number"},
      {"#format\n-\n", box, "The format number - in m.txt is not a whole number"},
      {"#format\n" + std::string(1000, '9') + "\n", box,
       "The format number 99999999999999999999... in m.txt is too large"},
      {"#format\n2147483648\n", box, "The format number 2147483648 in m.txt is too large"},
      {"#format\n4\n# types\n2\n", box, "Wrong discrete format number in m.txt"},
      {"#format\n5\n", box, "Wrong discrete format number in m.txt"},
      {"#format\n7\n# types\n2\n", fatal, "wrong format number 7in m.txt"},
      {"#format\n-1\n", fatal, "wrong format number -1in m.txt"},
      {"#format\n16\n", fatal, "wrong format number 16in m.txt"},
      {"#format\n1\n# types\n", box, "types number error in m.txt for format 1"},
      {"#format\n1\n#type\n2\n", box, "Cant find tag for num of types in m.txt"},
      {"#format\n1\n#types\n2\n", box, "Cant find tag for num of types in m.txt"},
      {"#format\n0\n# types\n3 3\n", box, "types number error in m.txt for format 0"},
      {"#format\n2\n# types\n3\n", box, "types number error in m.txt for format 2"},
      {head1 + "two\n", box, "The number of types two in m.txt is not a whole number"},
      {"#format\n3\n# types\n2 x\n", box, "The number of types x in m.txt is not a whole number"},
      {head1 + "-2147483649\n", box, "The number of types -2147483649 in m.txt is too large"},
      {"#format\n3\n# types\n2 " + std::string(1000, '1') + "\n", box,
       "The number of types 11111111111111111111... in m.txt is too large"},
      // The largest grid shown is 101 x 101 cells, and 500 types on a side.
      {head1 + "101\n", box,
       "m.txt has 101 female and 101 male types: too many to show (at most 10201 cells, and 500 types of each)"},
      {head1 + "100\n#matings\n", fatal, "number of rows 0 do not match number of female types 100 in m.txt"},
      {"#format\n3\n# types\n1 501\n", box,
       "m.txt has 1 female and 501 male types: too many to show (at most 10201 cells, and 500 types of each)"},
      {"#format\n3\n# types\n20 500\n", box,
       "m.txt has 20 female and 500 male types: too many to show (at most 10201 cells, and 500 types of each)"},
      {"#format\n3\n# types\n19 500\n#matings\n", fatal,
       "number of rows 0 do not match number of female types 19 in m.txt"},
      {"#format\n2\n# types\n2 3\n#premating females\n1 2\n", box,
       "Cant find tag for premating male numbers in m.txt"},
      {"#format\n2\n# types\n2 3\n#premating males\n", box,
       "Cant find tag for premating female numbers in m.txt"},
      // A tag line where a value belongs is taken as that value.
      {"#format\n2\n# types\n2 3\n#premating males\n#premating females\n1 2\n#matings\n", box,
       "Cant find tag for premating female numbers in m.txt"},
      {"#format\n0\n# types\n1\n#premating males\n1\n#premating females\n1\n", box,
       "Cant find tag for matings in m.txt"},
      {head1 + "2\n#mating\n1 2\n", box, "Cant find tag for matings in m.txt"},
      {head1 + "2\n#matings\n1 2\n\n \n", fatal,
       "number of rows 1 do not match number of female types 2 in m.txt"},
      {head1 + "3\n#matings\n", fatal, "number of rows 0 do not match number of female types 3 in m.txt"},
      {"#format\n2\n# types\n-2 3\n#premating males\n1 2 3\n#premating females\n1 2\n#matings\n1 2 3\n",
       fatal, "number of rows 0 do not match number of female types -2 in m.txt"},
      {head1 + "0\n#matings\n1\n", box, "There are no female types in m.txt (its number of types is 0)"},
      {head1 + "2\n#matings\n1 2 3\n4 5\n", silent, ""},
      {head1 + "2\n#matings\n1\n4 5\n", silent, ""},
      {"#format\n3\n# types\n1 0\n#matings\n\n1\n", silent, ""},
      {"#format\n3\n# types\n1 -4\n#matings\n1\n", silent, ""},
  };
  for (const Case& c : cases) {
    const DiscreteRead read = read_text(c.text);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.failure->outcome, c.outcome) << c.text;
    EXPECT_EQ(read.failure->message, c.message) << c.text;
    EXPECT_TRUE(read.rows.empty()) << c.text;
  }
}

TEST(ReadDiscrete, WritesTheStateAsFarAsItReadOnAnEarlyEnd) {
  // The example file cut after each line in turn.
  std::vector<std::string> lines;
  {
    std::istringstream in(kFormat2);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  struct Step {
    std::size_t kept;  // lines of the file kept
    std::string message;
    int format, K1, K2;
    Tokens N2, N1;
  };
  const Tokens none{"none"};
  const Step steps[] = {
      {1, "The format number is missing in m.txt", -9, -9, -9, none, none},
      {2, "Cant find tag for num of types in m.txt", 2, -9, -9, none, none},
      {3, "types number error in m.txt for format 2", 2, -9, -9, none, none},
      {4, "Cant find tag for premating male numbers in m.txt", 2, 2, 3, none, none},
      {5, "Cant find tag for premating female numbers in m.txt", 2, 2, 3, {}, none},
      {6, "Cant find tag for premating female numbers in m.txt", 2, 2, 3, {"10", "12", "9"}, none},
      {7, "Cant find tag for matings in m.txt", 2, 2, 3, {"10", "12", "9"}, {}},
      {8, "Cant find tag for matings in m.txt", 2, 2, 3, {"10", "12", "9"}, {"11", "8"}},
      {9, "number of rows 0 do not match number of female types 2 in m.txt", 2, 2, 3, {"10", "12", "9"},
       {"11", "8"}},
      {10, "number of rows 1 do not match number of female types 2 in m.txt", 2, 2, 3, {"10", "12", "9"},
       {"11", "8"}},
  };
  for (const Step& s : steps) {
    std::string text;
    for (std::size_t i = 0; i < s.kept; ++i) text += lines[i] + "\n";
    InputState state;
    state.format = state.K1 = state.K2 = -9;
    state.N1 = state.N2 = none;
    const DiscreteRead read = read_text(text, state);
    ASSERT_FALSE(read.ok()) << s.kept;
    EXPECT_EQ(read.failure->message, s.message) << s.kept;
    EXPECT_EQ(state.format, s.format) << s.kept;
    EXPECT_EQ(state.K1, s.K1) << s.kept;
    EXPECT_EQ(state.K2, s.K2) << s.kept;
    EXPECT_EQ(state.N2, s.N2) << s.kept;
    EXPECT_EQ(state.N1, s.N1) << s.kept;
  }
}

TEST(ReadDiscrete, RefusesWhatIsNotTextWherePassedOver) {
  DiscreteLimits small;
  small.max_line_bytes = 64;
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"#format\n1\n# types\n2\n#matings\n1 2\n3 \xcc\xdf\n", "Line 7 of m.txt is not UTF-8 text"},
      {"\xef\xbb\xbf#format\n", "Cant find tag for format number in m.txt"},  // a byte-order mark is text
      {"#format\n\xed\xa0\x80\n", "Line 2 of m.txt is not UTF-8 text"},         // a lone surrogate
      {"\n\n\xc0\xaf\n", "Line 3 of m.txt is not UTF-8 text"},                  // an overlong form
      {"#format\n1\n# types\n2\n#matings\n1 2\0\n"s, "Line 6 of m.txt holds a NUL byte: this is not a text file"},
      {"  \0\n"s, "Line 1 of m.txt holds a NUL byte: this is not a text file"},
      {"#format\n1\n# types\n2\n" + std::string(65, ' ') + "\n",
       "Line 5 of m.txt is too long (more than 64 bytes): this is not a mating file"},
      {"#format\n" + std::string(100, '1'), "Line 2 of m.txt is too long (more than 64 bytes): this is not a mating file"},
  };
  for (const Case& c : cases) {
    InputState state;
    const DiscreteRead read = read_text(c.text, state, small);
    ASSERT_FALSE(read.ok()) << c.message;
    EXPECT_EQ(read.failure->outcome, Outcome::reset_with_box);
    EXPECT_EQ(read.failure->message, c.message);
    EXPECT_TRUE(read.rows.empty()) << c.message;
  }
}

TEST(ReadDiscrete, ReadsTheFixtureFilesWithTheirLineEnds) {
  struct Case {
    const char* file;
    int K1, K2;
    std::vector<Tokens> rows;
  };
  const Case cases[] = {
      {"format2.txt", 2, 3, {{"3", "1", "0"}, {"2", "4", "1"}}},
      {"format15_crlf.dat", 1, 2, {{"7", "8"}}},
      {"format2_cr.txt", 1, 1, {{"7"}}},
      {"format3.txt", 2, 5, {{"x", "1.5e2", "[exit", "7]", "$env(HOME)"}, {"1", "2", "3", "4", "5"}}},
  };
  for (const Case& c : cases) {
    std::ifstream in(std::string(VELUTRA_TEST_DATA) + "/discrete/" + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    InputState state;
    const DiscreteRead read = read_discrete(in, c.file, state);
    ASSERT_TRUE(read.ok()) << c.file << ": " << describe(read);
    EXPECT_EQ(state.K1, c.K1) << c.file;
    EXPECT_EQ(state.K2, c.K2) << c.file;
    EXPECT_EQ(read.rows, c.rows) << c.file;
  }
}

TEST(ReadDiscrete, CutsALongLaterRowToBoundItsMemory) {
  std::string row;
  for (int i = 0; i < 10000; ++i) row += "1 ";
  const DiscreteRead read = read_text("#format\n3\n# types\n2 3\n#matings\n1 2 3\n" + row + "\n");
  ASSERT_TRUE(read.ok()) << describe(read);
  EXPECT_EQ(read.rows[1].size(), 4u);
}

TEST(ReadDiscrete, UnboundedLimitsLeaveALargeGridToTheLaterChecks) {
  InputState state;
  const DiscreteRead read =
      read_text("#format\n3\n# types\n1 600\n#matings\n" + std::string(600 * 2, ' ') + "\n", state,
                DiscreteLimits::unbounded());
  // The row is blank, so it is skipped and the file ends early.
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.failure->outcome, Outcome::fatal);
  EXPECT_EQ(state.K2, 600);
}

TEST(CheckGrid, MeasuresPrematingNumbersAndEveryRowAgainstTheTypes) {
  InputState state;
  state.format = 2;
  state.K1 = 2;
  state.K2 = 3;
  state.N2 = {"1", "2", "3"};
  state.N1 = {"4", "5"};
  const std::vector<Tokens> good{{"1", "2", "3"}, {"4", "5", "6"}};
  EXPECT_EQ(check_grid(state, good, "m.txt"), std::nullopt);

  struct Case {
    const char* name;
    int format;
    Tokens N2, N1;
    std::vector<Tokens> rows;
    std::string message;  // empty: the grid fits
  };
  const Case cases[] = {
      {"short male numbers", 2, {"1", "2"}, state.N1, good, "m.txt holds 2 premating male numbers for 3 male types"},
      {"long female numbers", 15, state.N2, {"1", "2", "3"}, good,
       "m.txt holds 3 premating female numbers for 2 female types"},
      {"formats 1 and 3 carry none", 3, {}, {}, good, ""},
      {"a later row", 0, state.N2, state.N1, {{"1", "2", "3"}, {"4", "5"}},
       "Mating row 2 of m.txt does not hold 3 counts, one per male type"},
  };
  for (const Case& c : cases) {
    InputState s = state;
    s.format = c.format;
    s.N2 = c.N2;
    s.N1 = c.N1;
    const std::optional<ReadFailure> failure = check_grid(s, c.rows, "m.txt");
    if (c.message.empty()) {
      EXPECT_EQ(failure, std::nullopt) << c.name;
    } else {
      ASSERT_TRUE(failure) << c.name;
      EXPECT_EQ(failure->outcome, Outcome::reset_with_box) << c.name;
      EXPECT_EQ(failure->message, c.message) << c.name;
    }
  }
}

}  // namespace
}  // namespace velutra
