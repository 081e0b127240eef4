/*
 * Feeds small mating files to the discrete reader and checks what comes back: the rows and type
 * counts of a file that is read, or the kind, message and hint of one that is refused. Most texts
 * are built in memory and go through read_text, which names them "m.txt", so that name appears in
 * the expected messages; one test opens fixture files instead. Size limits come in two sets, the
 * reader's own defaults and the tighter ones of grid_limits, and some tests compare the two.
 * Nearly all tests walk a table of cases and print the case with a failed check, so a new rule
 * usually means a new table row.
 */
#include "input/discrete_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace std::string_literals;

namespace velutra {
namespace {

using Fault = DiscreteFault;

// The defaults of DiscreteLimits apply unless a test passes its own; the large-table test below
// shows them as 4194304 cells and 65536 types a side.
DiscreteRead read_text(const std::string& text, const DiscreteLimits& limits = {}) {
  std::istringstream in(text);
  return read_discrete(in, "m.txt", limits);
}

// Text for a failed assertion. It reads failure as soon as ok() is false, so it relies on a
// refused read having its failure set.
std::string describe(const DiscreteRead& read) {
  if (read.ok()) return "rows: " + std::to_string(read.file.rows.size());
  return "failure: " + read.failure->message;
}

// Limits as a caller that shows the grid sets them.
DiscreteLimits grid_limits() {
  // These numbers come back in the refusal: 101 * 101 is the "at most 10201 cells", 500 the "types
  // of each", and purpose the verb in "too many to show". Changing one here means changing the
  // expected messages too.
  DiscreteLimits limits;
  limits.max_types = 500;
  limits.max_cells = 101 * 101;
  limits.purpose = "show";
  return limits;
}

// The two-female, three-male example file, one line a string.
const std::string kFormat2 =
    "#format\n2\n#number of types\n2 3\n#premating males\n10 12 9\n"
    "#premating females\n11 8\n#matings\n3 1 0\n2 4 1\n";

// A tag needs a leading '#', possibly after white space, and its word must stand whole: "#formats"
// and "#format:" fail while "#format 2" passes. The types tag is stricter about what precedes it,
// for "# types" passes and "#types" does not, which is why the sample files in the tests below
// write the space. "#premating females" must not count as the male tag although "females" contains
// "males".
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

// The format decides what is read. Formats 0 and 1 give one type count used for both sides, and 2,
// 3 and 15 give two, females first. Formats 0, 2 and 15 carry premating numbers, while 1 and 3 go
// straight from the counts to the matings.
TEST(ReadDiscrete, ReadsEveryFormat) {
  struct Case {
    const char* name;
    std::string text;
    int format, K1, K2;
    // N1 belongs to the females and N2 to the males, although the file lists the males first: in
    // kFormat2 the line "10 12 9" ends up in N2 and "11 8" in N1.
    Tokens N1, N2;  // {"untouched"}: not read, the format carries none
    std::vector<Tokens> rows;
  };
  // A marker for the table alone, never expected in a file: the checks below turn it into an empty
  // list and a progress flag that is false.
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
      {"CR line ends", "#format\r1\r# types\r1\r#matings\r5", 1, 1, 1, untouched, untouched, {{"5"}}},
      {"CR LF line ends", "#format\r\n1\r\n\r\n# types\r\n1\r\n#matings\r\n5\r\n", 1, 1, 1, untouched,
       untouched, {{"5"}}},
  };
  for (const Case& c : cases) {
    const DiscreteRead read = read_text(c.text);
    // Fatal, since the fields compared below mean little after a refusal; describe then puts the
    // reader's message in the output.
    ASSERT_TRUE(read.ok()) << c.name << ": " << describe(read);
    const DiscreteFile& f = read.file;
    EXPECT_EQ(f.rows, c.rows) << c.name;
    EXPECT_EQ(f.format, c.format) << c.name;
    EXPECT_EQ(f.K1, c.K1) << c.name;
    EXPECT_EQ(f.K2, c.K2) << c.name;
    // Taken from N1 alone, so a case must mark N1 and N2 together: a real N1 beside an untouched
    // N2 would compare the male numbers with the marker.
    const bool premating = c.N1 != untouched;
    EXPECT_EQ(read.progress.male_numbers, premating) << c.name;
    EXPECT_EQ(read.progress.female_numbers, premating) << c.name;
    EXPECT_EQ(f.N1, premating ? c.N1 : Tokens{}) << c.name;
    EXPECT_EQ(f.N2, premating ? c.N2 : Tokens{}) << c.name;
  }
}

// Checks run in file order and the first one that fails decides the kind. "#format\n5\n" is
// refused for its number although the types tag is absent as well, and a table that is too large
// is refused before its matings tag is looked for.
TEST(ReadDiscrete, RefusesEachStructuralFaultWithItsKind) {
  // A format 1 opening that stops just before the count, so that a case can append the count line
  // under test.
  const std::string head1 = "#format\n1\n# types\n";
  struct Case {
    std::string text;
    Fault kind;
    std::string message;
  };
  // The size cases fit a grid with one extra row and column for headings. 100 types give 101 * 101
  // = 10201 cells and pass, 101 give 102 * 102 = 10404 and do not; 19 by 500 gives 20 * 501 =
  // 10020 and passes, 20 by 500 gives 21 * 501 = 10521 and does not. A case that passes goes on to
  // fail for its missing rows. The numbers 2147483648 and -2147483649 lie one step outside a
  // 32-bit int, and a 1000-digit number is shortened in the message.
  const Case cases[] = {
      {"", Fault::no_format_tag, "Cant find tag for format number in m.txt"},
      {" \n\t\n", Fault::no_format_tag, "Cant find tag for format number in m.txt"},
      {"#formats\n1\n", Fault::no_format_tag, "Cant find tag for format number in m.txt"},
      {"format\n1\n", Fault::no_format_tag, "Cant find tag for format number in m.txt"},
      {"#format\n", Fault::no_format_number, "The format number is missing in m.txt"},
      {"#format\n#types\n", Fault::format_number_not_whole, "The format number #types in m.txt is not a whole number"},
      {"#format\n2.0\n", Fault::format_number_not_whole, "The format number 2.0 in m.txt is not a whole number"},
      {"#format\n1_0\n", Fault::format_number_not_whole, "The format number 1_0 in m.txt is not a whole number"},
      {"#format\n-\n", Fault::format_number_not_whole, "The format number - in m.txt is not a whole number"},
      {"#format\n" + std::string(1000, '9') + "\n", Fault::format_number_too_large, "The format number 99999999999999999999... in m.txt is too large"},
      {"#format\n2147483648\n", Fault::format_number_too_large, "The format number 2147483648 in m.txt is too large"},
      {"#format\n4\n# types\n2\n", Fault::continuous_format_number, "Wrong discrete format number in m.txt"},
      {"#format\n5\n", Fault::continuous_format_number, "Wrong discrete format number in m.txt"},
      {"#format\n7\n# types\n2\n", Fault::wrong_format_number, "wrong format number 7in m.txt"},
      {"#format\n-1\n", Fault::wrong_format_number, "wrong format number -1in m.txt"},
      {"#format\n16\n", Fault::wrong_format_number, "wrong format number 16in m.txt"},
      {"#format\n1\n# types\n", Fault::types_number_error, "types number error in m.txt for format 1"},
      {"#format\n1\n#type\n2\n", Fault::no_types_tag, "Cant find tag for num of types in m.txt"},
      {"#format\n1\n#types\n2\n", Fault::no_types_tag, "Cant find tag for num of types in m.txt"},
      {"#format\n0\n# types\n3 3\n", Fault::types_number_error, "types number error in m.txt for format 0"},
      {"#format\n2\n# types\n3\n", Fault::types_number_error, "types number error in m.txt for format 2"},
      {head1 + "two\n", Fault::type_count_not_whole, "The number of types two in m.txt is not a whole number"},
      {"#format\n3\n# types\n2 x\n", Fault::type_count_not_whole, "The number of types x in m.txt is not a whole number"},
      {head1 + "-2147483649\n", Fault::type_count_too_large, "The number of types -2147483649 in m.txt is too large"},
      {"#format\n3\n# types\n2 " + std::string(1000, '1') + "\n", Fault::type_count_too_large, "The number of types 11111111111111111111... in m.txt is too large"},
      // The largest grid shown is 101 x 101 cells, and 500 types on a side.
      {head1 + "101\n", Fault::too_many_types, "m.txt has 101 female and 101 male types: too many to show (at most 10201 cells, and 500 types of each)"},
      {head1 + "100\n#matings\n", Fault::missing_mating_rows, "number of rows 0 do not match number of female types 100 in m.txt"},
      {"#format\n3\n# types\n1 501\n", Fault::too_many_types, "m.txt has 1 female and 501 male types: too many to show (at most 10201 cells, and 500 types of each)"},
      {"#format\n3\n# types\n20 500\n", Fault::too_many_types, "m.txt has 20 female and 500 male types: too many to show (at most 10201 cells, and 500 types of each)"},
      {"#format\n3\n# types\n19 500\n#matings\n", Fault::missing_mating_rows, "number of rows 0 do not match number of female types 19 in m.txt"},
      {"#format\n2\n# types\n2 3\n#premating females\n1 2\n", Fault::no_premating_male_tag, "Cant find tag for premating male numbers in m.txt"},
      {"#format\n2\n# types\n2 3\n#premating males\n", Fault::no_premating_female_tag, "Cant find tag for premating female numbers in m.txt"},
      // A tag line where a value belongs is taken as that value.
      {"#format\n2\n# types\n2 3\n#premating males\n#premating females\n1 2\n#matings\n", Fault::no_premating_female_tag, "Cant find tag for premating female numbers in m.txt"},
      {"#format\n0\n# types\n1\n#premating males\n1\n#premating females\n1\n", Fault::no_matings_tag, "Cant find tag for matings in m.txt"},
      {head1 + "2\n#mating\n1 2\n", Fault::no_matings_tag, "Cant find tag for matings in m.txt"},
      {head1 + "2\n#matings\n1 2\n\n \n", Fault::missing_mating_rows, "number of rows 1 do not match number of female types 2 in m.txt"},
      {head1 + "3\n#matings\n", Fault::missing_mating_rows, "number of rows 0 do not match number of female types 3 in m.txt"},
      {"#format\n2\n# types\n-2 3\n#premating males\n1 2 3\n#premating females\n1 2\n#matings\n1 2 3\n",
       Fault::missing_mating_rows, "number of rows 0 do not match number of female types -2 in m.txt"},
      {head1 + "0\n#matings\n1\n", Fault::no_female_types, "There are no female types in m.txt (its number of types is 0)"},
      {head1 + "2\n#matings\n1 2 3\n4 5\n", Fault::short_mating_row, ""},
      {head1 + "2\n#matings\n1\n4 5\n", Fault::short_mating_row, ""},
      {"#format\n3\n# types\n1 0\n#matings\n\n1\n", Fault::short_mating_row, ""},
      {"#format\n3\n# types\n1 -4\n#matings\n1\n", Fault::short_mating_row, ""},
  };
  for (const Case& c : cases) {
    // The grid's limits are used so that the size cases can be tried with small numbers; the
    // remaining cases stay well below them.
    const DiscreteRead read = read_text(c.text, grid_limits());
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.failure->kind, c.kind) << c.text;
    // This kind covers a first row that is too long as well as one that is too short. Its cases
    // leave the message empty in the table, and just the opening words are compared here.
    if (c.kind == Fault::short_mating_row) {
      EXPECT_EQ(read.failure->message.rfind("The first mating row of m.txt does not hold", 0), 0u) << c.text;
    } else {
      EXPECT_EQ(read.failure->message, c.message) << c.text;
    }
    // A refused read hands out no rows, even when some were already read: the case with one good
    // row "1 2" out of two expects an empty list too.
    EXPECT_TRUE(read.file.rows.empty()) << c.text;
  }
}

// A reader that stops early still reports the parts it got through. The progress flags say which
// fields of the file are filled, and each step below adds one more line and expects one more part
// or a later message.
TEST(ReadDiscrete, SaysHowFarItReadOnAnEarlyEnd) {
  // The example file cut after each line in turn.
  std::vector<std::string> lines;
  {
    std::istringstream in(kFormat2);
    // getline drops the line end, so the loop further down adds "\n" again when it joins the kept
    // lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  struct Step {
    std::size_t kept;  // lines of the file kept
    std::string message;
    std::optional<int> format;
    std::optional<std::pair<int, int>> types;
    // N2 stands before N1 here because the male numbers come first in the file.
    std::optional<Tokens> N2, N1;
  };
  const std::pair<int, int> types{2, 3};
  const Tokens N2{"10", "12", "9"}, N1{"11", "8"};
  // The steps stop at 10 because the example has 11 lines and is complete with the last one. In
  // step 5 the male tag is the final line: the male part counts as reached with no numbers in it,
  // hence an empty list rather than nullopt, and the failure is about the female tag that should
  // follow. Step 7 shows the same for the females.
  const Step steps[] = {
      {1, "The format number is missing in m.txt", {}, {}, {}, {}},
      {2, "Cant find tag for num of types in m.txt", 2, {}, {}, {}},
      {3, "types number error in m.txt for format 2", 2, {}, {}, {}},
      {4, "Cant find tag for premating male numbers in m.txt", 2, types, {}, {}},
      {5, "Cant find tag for premating female numbers in m.txt", 2, types, Tokens{}, {}},
      {6, "Cant find tag for premating female numbers in m.txt", 2, types, N2, {}},
      {7, "Cant find tag for matings in m.txt", 2, types, N2, Tokens{}},
      {8, "Cant find tag for matings in m.txt", 2, types, N2, N1},
      {9, "number of rows 0 do not match number of female types 2 in m.txt", 2, types, N2, N1},
      {10, "number of rows 1 do not match number of female types 2 in m.txt", 2, types, N2, N1},
  };
  for (const Step& s : steps) {
    std::string text;
    for (std::size_t i = 0; i < s.kept; ++i) text += lines[i] + "\n";
    const DiscreteRead read = read_text(text);
    ASSERT_FALSE(read.ok()) << s.kept;
    EXPECT_EQ(read.failure->message, s.message) << s.kept;
    const DiscreteFile& f = read.file;
    // Each field is compared through its flag, so that a default value left in an unread field is
    // not mistaken for one from the file. nullopt on both sides means the reader did not get that
    // far.
    EXPECT_EQ(read.progress.format ? std::optional<int>(f.format) : std::nullopt, s.format) << s.kept;
    EXPECT_EQ(read.progress.types ? std::optional(std::pair(f.K1, f.K2)) : std::nullopt, s.types) << s.kept;
    EXPECT_EQ(read.progress.male_numbers ? std::optional(f.N2) : std::nullopt, s.N2) << s.kept;
    EXPECT_EQ(read.progress.female_numbers ? std::optional(f.N1) : std::nullopt, s.N1) << s.kept;
  }
}

TEST(ReadDiscrete, RefusesWhatIsNotTextWherePassedOver) {
  DiscreteLimits small;
  // A low limit keeps the long-line cases short. 65 spaces are one byte over it and are refused
  // although the line is blank, so length is judged before blankness.
  small.max_line_bytes = 64;
  struct Case {
    std::string text;
    std::string message;
  };
  // Texts with a NUL byte need the s suffix, since a plain literal converted to std::string would
  // end at the first NUL and the byte under test would be lost. The byte-order mark case fails on
  // the missing number, which shows that its tag line was recognised.
  const Case cases[] = {
      {"#format\n1\n# types\n2\n#matings\n1 2\n3 \xcc\xdf\n", "Line 7 of m.txt is not UTF-8 text"},
      {"\xef\xbb\xbf#format\n", "The format number is missing in m.txt"},  // a byte-order mark is passed over
      {"#format\n\xed\xa0\x80\n", "Line 2 of m.txt is not UTF-8 text"},         // a lone surrogate
      {"\n\n\xc0\xaf\n", "Line 3 of m.txt is not UTF-8 text"},                  // an overlong form
      {"#format\n1\n# types\n2\n#matings\n1 2\0\n"s, "Line 6 of m.txt holds a NUL byte: this is not a text file"},
      {"  \0\n"s, "Line 1 of m.txt holds a NUL byte: this is not a text file"},
      {"#format\n1\n# types\n2\n" + std::string(65, ' ') + "\n",
       "Line 5 of m.txt is too long (more than 64 bytes): this is not a mating file"},
      {"#format\n" + std::string(100, '1'), "Line 2 of m.txt is too long (more than 64 bytes): this is not a mating file"},
  };
  for (const Case& c : cases) {
    const DiscreteRead read = read_text(c.text, small);
    ASSERT_FALSE(read.ok()) << c.message;
    EXPECT_EQ(read.failure->message, c.message);
    // In the first case the row "1 2" comes before the bad line, and it must not be handed out
    // either.
    EXPECT_TRUE(read.file.rows.empty()) << c.message;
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
    // Binary mode keeps the CR and CR LF ends as they are on disk; in text mode some platforms
    // would translate them before the reader sees them.
    std::ifstream in(std::string(VELUTRA_TEST_DATA) + "/discrete/" + c.file, std::ios::binary);
    // A fixture that cannot be opened stops here, rather than showing up as an empty file that
    // lacks its format tag.
    ASSERT_TRUE(in) << c.file;
    const DiscreteRead read = read_discrete(in, c.file);
    ASSERT_TRUE(read.ok()) << c.file << ": " << describe(read);
    EXPECT_EQ(read.file.K1, c.K1) << c.file;
    EXPECT_EQ(read.file.K2, c.K2) << c.file;
    EXPECT_EQ(read.file.rows, c.rows) << c.file;
  }
}

TEST(ReadDiscrete, CutsALongLaterRowToBoundItsMemory) {
  std::string row;
  // 10000 counts where 3 belong, about 20000 bytes in a single line. The default line limit has to
  // let it through, since the expected refusal is about the row's length and not the line's.
  for (int i = 0; i < 10000; ++i) row += "1 ";
  const DiscreteRead read = read_text("#format\n3\n# types\n2 3\n#matings\n1 2 3\n" + row + "\n");
  ASSERT_FALSE(read.ok());
  // A later row of the wrong length has its own kind, unlike the first row, which is refused as
  // short_mating_row.
  EXPECT_EQ(read.failure->kind, Fault::mating_row_length);
  EXPECT_EQ(read.failure->message, "Mating row 2 of m.txt does not hold 3 counts, one per male type");
}

TEST(ReadDiscrete, ItsOwnBoundTakesTablesLargerThanAGridShows) {
  std::string text = "#format\n1\n# types\n120\n#matings\n";
  for (int i = 0; i < 120; ++i) {
    // The first count of a row has no space before it, so the row is 120 tokens divided by single
    // spaces.
    for (int j = 0; j < 120; ++j) text += j ? " 1" : "1";
    text += "\n";
  }
  // The same text is refused with the grid's limits and read with the reader's own: 120 * 120 is
  // 14400 counts, above 10201 but far below 4194304.
  EXPECT_FALSE(read_text(text, grid_limits()).ok());
  const DiscreteRead read = read_text(text);
  ASSERT_TRUE(read.ok()) << describe(read);
  EXPECT_EQ(read.file.rows.size(), 120u);

  // The text ends after the counts, so the refusal has to come from the counts themselves, before
  // any row is read or looked for. 3000000 is above the 65536 types allowed on one side.
  const DiscreteRead wide = read_text("#format\n3\n# types\n2 3000000\n");
  ASSERT_FALSE(wide.ok());
  EXPECT_EQ(wide.failure->message,
            "m.txt has 2 female and 3000000 male types: too many to read (at most 4194304 cells, and 65536 types of "
            "each)");
}

// Tokens are separated by Unicode's white space, as an editor may write it.
TEST(ReadDiscrete, ANoBreakSpaceSeparatesTokens) {
  // The UTF-8 bytes of U+00A0 and U+3000, two and three bytes long.
  const std::string nbsp = "\xC2\xA0", ideographic = "\xE3\x80\x80";
  // The no-break space after '#' has to act like the plain space in "# types" for the tag to be
  // found. Those at the start and end of the mating row must not produce empty tokens, or the row
  // would have more than 3 counts.
  const DiscreteRead read = read_text("#format\n3\n#" + nbsp + "types\n1" + nbsp + "3\n#matings\n" + nbsp + "1" +
                                      nbsp + "2" + ideographic + "3" + nbsp + "\n");
  ASSERT_TRUE(read.ok()) << describe(read);
  EXPECT_EQ(read.file.K2, 3);
  EXPECT_EQ(read.file.rows, (std::vector<Tokens>{{"1", "2", "3"}}));
}

// Male numbers are measured against K2 and female numbers against K1. A missing tag is reported
// ahead of a wrong count: in the early-end test a file without any male numbers still fails for
// its female tag.
TEST(ReadDiscrete, MeasuresPrematingNumbersAndEveryRowAgainstTheTypes) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // empty: the file is read
  };
  // Two female and three male types, unequal on purpose of the checks: a count measured against
  // the wrong side would give a different message or none.
  const std::string head = "#format\n2\n# types\n2 3\n";
  const Case cases[] = {
      {"short male numbers", head + "#premating males\n1 2\n#premating females\n4 5\n#matings\n1 2 3\n4 5 6\n",
       "m.txt holds 2 premating male numbers for 3 male types"},
      {"long female numbers", head + "#premating males\n1 2 3\n#premating females\n4 5 6\n#matings\n1 2 3\n4 5 6\n",
       "m.txt holds 3 premating female numbers for 2 female types"},
      {"formats 1 and 3 carry none", "#format\n3\n# types\n2 3\n#matings\n1 2 3\n4 5 6\n", ""},
      {"a later row", head + "#premating males\n1 2 3\n#premating females\n4 5\n#matings\n1 2 3\n4 5\n",
       "Mating row 2 of m.txt does not hold 3 counts, one per male type"},
  };
  for (const Case& c : cases) {
    const DiscreteRead read = read_text(c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(read.ok()) << c.name << ": " << describe(read);
    } else {
      ASSERT_FALSE(read.ok()) << c.name;
      EXPECT_EQ(read.failure->message, c.message) << c.name;
    }
  }
}

// A file refused where its message alone says too little: what mends it.
TEST(ReadDiscrete, SaysWhatMendsAFileItsMessageSaysTooLittleOf) {
  // Little-endian UTF-16 with its byte-order mark, each ASCII character followed by a zero byte.
  // FF FE is not valid UTF-8 either, yet the expected message is about the NUL byte, so that check
  // has to win on the same line.
  const std::string utf16 = "\xff\xfe#\0f\0o\0r\0m\0a\0t\0\n\0"s;
  struct Case {
    std::string text;
    std::string message, hint;
  };
  // The UTF-16 hint must also come without a byte-order mark, and the continuous-file hint without
  // a '#' before "Format". For a first row of the wrong length the hint gives the number found
  // when there are too few, but says just "more than 2" when there are too many.
  const Case cases[] = {
      {"", "Cant find tag for format number in m.txt", "The file is empty."},
      {"\n  \n\t\n", "Cant find tag for format number in m.txt", "The file holds only blank lines."},
      // A continuous file saved as .txt.
      {"#format,,,\n4,,,\n3,2,1\n", "Cant find tag for format number in m.txt",
       "It reads as a continuous mating file (cells separated by commas or semicolons): save it with the "
       "extension .csv, since the extension decides how a file is read."},
      {"Format;4\n", "Cant find tag for format number in m.txt",
       "It reads as a continuous mating file (cells separated by commas or semicolons): save it with the "
       "extension .csv, since the extension decides how a file is read."},
      {utf16, "Line 1 of m.txt holds a NUL byte: this is not a text file",
       "The file is saved as UTF-16; save it as UTF-8."},
      {"#\0f\0o\0r\0m\0a\0t\0"s, "Line 1 of m.txt holds a NUL byte: this is not a text file",
       "The file is saved as UTF-16; save it as UTF-8."},
      {"#format\n1\n# types\n2\n#matings\n1 \xe9\n", "Line 6 of m.txt is not UTF-8 text", "Save it as UTF-8 text."},
      {"#format\n5\n", "Wrong discrete format number in m.txt",
       "Formats 4 and 5 are continuous mating files, read from files with the extension .csv or .tsv; a "
       "discrete file (.txt, .dat) has the format 0, 1, 2, 3 or 15."},
      {"#format\n16\n", "wrong format number 16in m.txt",
       "The format numbers of a discrete mating file (.txt, .dat) are 0, 1, 2, 3 and 15; 4 and 5 are those "
       "of a continuous file (.csv, .tsv)."},
      // The first mating row with a value too many, or too few.
      {"#format\n3\n# types\n2 2\n#matings\n1 2 3\n4 5\n", "The first mating row of m.txt does not hold 2 counts, one per male type",
       "It holds more than 2: each mating row holds one count for each male type that the line after the "
       "types tag gives."},
      {"#format\n3\n# types\n2 2\n#matings\n1\n4 5\n", "The first mating row of m.txt does not hold 2 counts, one per male type",
       "It holds 1: each mating row holds one count for each male type that the line after the types tag "
       "gives."},
      // Messages that say enough have nothing after them.
      {"#format\n1\n#matings\n", "Cant find tag for num of types in m.txt", ""},
  };
  for (const Case& c : cases) {
    const DiscreteRead read = read_text(c.text);
    ASSERT_FALSE(read.ok()) << c.message;
    EXPECT_EQ(read.failure->message, c.message);
    // Compared even when the expected hint is empty, so a message that explains itself must not
    // gain one.
    EXPECT_EQ(read.failure->hint, c.hint) << c.message;
  }
}

TEST(ReadDiscrete, PassesOverAByteOrderMarkBeforeTheFormatTag) {
  const DiscreteRead read = read_text("\xef\xbb\xbf#format\n3\n# types\n1 2\n#matings\n7 8\n");
  ASSERT_TRUE(read.ok()) << describe(read);
  EXPECT_EQ(read.file.rows, (MatingRows{{"7", "8"}}));
  // Only before the first line: later it is no white space of a token's.
  const DiscreteRead later = read_text("#format\n3\n# types\n1 2\n#matings\n\xef\xbb\xbf" "7 8\n");
  ASSERT_TRUE(later.ok()) << describe(later);
  // The literal is split after \xbf because a hex escape takes all hex digits that follow: written
  // together, the 7 would be read as part of the escape.
  EXPECT_EQ(later.file.rows, (MatingRows{{"\xef\xbb\xbf" "7", "8"}}));
}

}  // namespace
}  // namespace velutra
