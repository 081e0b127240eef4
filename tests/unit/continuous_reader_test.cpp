/*
 * Feeds small texts to the continuous-file reader and pins what comes back: the rows of a good
 * file, or the kind, message and hint of a refusal, along with the format number read by then.
 * Texts go through a reader call that collects the rows itself, or through one that hands them to
 * a sink; results of two ways of reading are flattened to strings and compared. Most expectations
 * sit in tables of cases that a loop walks through. Messages are compared whole, so a change of
 * wording in the reader needs the same change here.
 */
#include "input/continuous_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace velutra {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The six leading rows of a good file of each format, comma-separated.
const std::string kHead4 = "#format,,,\n4,,,\n3,2,1\n3,2,1\nnotes\nPF,PM,MF,MM\n";
// The trailing comma in row 1 settles the delimiter; rows 3 and 4 hold a single cell and row 6
// two. Data appended to either head starts at row 7, so the second appended line is row 8 in the
// messages.
const std::string kHead5 = "#format,\n5,\n7\n7\nnotes\nMF,MM\n";

// Takes the overload without a sink, so the reader fills the rows of the result itself. The name
// given here, m.csv, is the one that the expected messages must contain.
ContinuousRead read(const std::string& text) {
  std::istringstream in(text);
  return read_continuous(in, "m.csv");
}

// The same read of text in memory, in one piece.
ContinuousRead read_continuous_text_rows(const std::string& text) {
  Rows rows;
  ContinuousRead got = read_continuous_text(text, "m.csv", [&](std::span<const std::string> cells) {
    // The cells are copied into strings of the test's own, so nothing depends on the span after
    // the callback returns.
    rows.emplace_back(cells.begin(), cells.end());
  });
  // A sink may have received good rows before a later one was refused. They are dropped on
  // failure, because the overload without a sink leaves its rows empty then, and comparisons of
  // the two would otherwise differ.
  if (got.ok()) got.rows = std::move(rows);
  return got;
}

// The name serves only to tell which case failed; the message must match to the last character.
struct Case {
  const char* name;
  std::string text;
  std::string message;
};

// Every way a file is refused, with the box it shows (or none).
TEST(ContinuousReader, RefusesWithItsMessage) {
  // Rows are counted from 1 and a blank line counts as a row. In "comma wins in the deciding line"
  // the first two lines hold no delimiter, so 1,5;a;b decides for the comma and splits into 1 and
  // 5;a;b, hence 2 items in row 3. In a,,b the empty cell is not counted, which gives 2 again. An
  // unclosed quote is reported where it opens, row 8, although it swallows the line after it. The
  // s suffix keeps the bytes behind a NUL, where a plain literal would be cut short.
  const Case cases[] = {
      {"tabs only", "#format\t\n4\t\n3\t2\t1\n3\t2\t1\nx\na\tb\tc\td\n", "Wrong continuous format in m.csv"},
      {"no delimiter anywhere", "#format\n4\n", "Wrong continuous format in m.csv"},
      {"empty file", "", "Wrong continuous format in m.csv"},
      {"comma wins in the deciding line", "#format\n4\n1,5;a;b\n3,2,1\nx\na,b,c,d\n",
       "Wrong number of items 2, in row 3 for format 4 m.csv"},
      {"blank first line", "\n#format,\n4,\n3,2,1\n3,2,1\nx\na,b,c,d\n", "No format tag in m.csv"},
      {"formats is no tag", "formats,\n4\n", "No format tag in m.csv"},
      {"colon attached", "#format:,\n4\n", "No format tag in m.csv"},
      {"tag split by the delimiter", "#format;1,5\n4\n", "No format tag in m.csv"},
      {"no row 2", "#format,x\n", "No format number in row 2 of m.csv"},
      {"blank row 2", "#format,x\n\n3,2,1\n", "No format number in row 2 of m.csv"},
      {"empty first cell of row 2", "#format,x\n,4\n", "No format number in row 2 of m.csv"},
      {"row 2 not a number", "#format,x\nfour\n", "No format number in row 2 of m.csv"},
      {"row 2 a decimal", "#format,x\n4.0\n", "No format number in row 2 of m.csv"},
      {"format 0", "#format,\n0\n", "Wrong continuous format number in m.csv"},
      {"format 3", "#format,\n3\n", "Wrong continuous format number in m.csv"},
      {"format 15", "#format,\n15\n", "Wrong continuous format number in m.csv"},
      {"format -4", "#format,\n-4\n", "Wrong continuous format number in m.csv"},
      {"huge format", "#format,\n99999999999999999999999\n", "Wrong continuous format number in m.csv"},
      {"f4 row 3 short", "#format,\n4\na,,b\n", "Wrong number of items 2, in row 3 for format 4 m.csv"},
      {"f4 row 3 long", "#format,\n4\na,b,c,d\n", "Wrong number of items 4, in row 3 for format 4 m.csv"},
      {"f4 row 4", "#format,\n4\na,b,c\na,b\n", "Wrong number of items in row 4 for format 4 m.csv"},
      {"f4 row 6", "#format,\n4\na,b,c\na,b,c\nx\na,b,c\n",
       "Wrong number of columns in row 6 for format 4 m.csv"},
      {"f4 row 6 blanks do not count", "#format,\n4\na,b,c\na,b,c\nx\na,b,,c\n",
       "Wrong number of columns in row 6 for format 4 m.csv"},
      {"f4 short data row", kHead4 + "1,2,3,4\n1,2,3\n", "Wrong number of columns in row 8 of format 4 file m.csv"},
      {"f4 blank line after data", kHead4 + "1,2,3,4\n\n", "Wrong number of columns in row 8 of format 4 file m.csv"},
      {"f4 ends before row 6", "#format,\n4\na,b,c\na,b,c\nx\n", "Too few rows in m.csv: the file ends before row 6"},
      {"f4 ends at row 3", "#format,\n4\na,b,c\n", "Too few rows in m.csv: the file ends before row 6"},
      {"f5 row 3", "#format,\n5\na,b\n", "Wrong number of items 2, in row 3 for format 5 m.csv"},
      {"f5 row 3 empty", "#format,\n5\n,\n", "Wrong number of items 0, in row 3 for format 5 m.csv"},
      {"f5 row 4", "#format,\n5\na\na,b\nx\nc,d\n", "Wrong number of items in row 4 for format 5 m.csv"},
      {"f5 row 6", "#format,\n5\na\na\nx\nc,d,e\n", "Wrong number of columns in row 6 for format 5 m.csv"},
      {"f5 long data row", kHead5 + "1,2\n1,2,3\n", "Wrong number of columns in format 5 file m.csv"},
      {"f5 blank line among data", kHead5 + "1,2\n\n3,4\n", "Wrong number of columns in format 5 file m.csv"},
      {"f5 ends before row 6", "#format,\n5\na\na\n", "Too few rows in m.csv: the file ends before row 6"},
      {"invalid UTF-8", "#format,\n4\n\xff,b,c\n", "Cannot read m.csv: line 3 is not UTF-8 text"},
      {"NUL byte", "#format,\n4\0\n"s, "Cannot read m.csv: line 2 holds a NUL character"},
      {"unclosed quote in data", kHead4 + "1,2,3,4\n1,\"2,3,4\n5,6,7,8\n",
       "Cannot read m.csv: the quoted cell in row 8 (line 8) is never closed"},
      {"unclosed quote in row 1", "\"#format,\n4,\n", "Cannot read m.csv: the quoted cell in row 1 (line 1) is never closed"},
      {"unclosed quote in row 5", "#format,\n4\na,b,c\na,b,c\n\"x\n", "Cannot read m.csv: the quoted cell in row 5 (line 5) is never closed"},
  };
  for (const Case& c : cases) {
    const ContinuousRead got = read(c.text);
    // An assertion that stops the test, since the next lines look into the failure, which a
    // successful read does not have.
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.failure->message, c.message) << c.name;
    // Holds even where earlier data rows were good: in "f4 short data row" row 7 passes, yet the
    // refusal at row 8 leaves no rows in the result.
    EXPECT_TRUE(got.rows.empty()) << c.name;
  }
}

// The kind of each refusal, which callers act on, names what is wrong.
TEST(ContinuousReader, NamesTheKindOfEachRefusal) {
  using K = ContinuousFault;
  // The kind too_large is not in this table: it comes from the size given in the options rather
  // than from the text, and has its own test below.
  const struct {
    std::string text;
    K kind;
  } cases[] = {
      {"#format\t\n4\t\n", K::no_delimiter},
      {"formats,\n4\n", K::no_format_tag},
      {"#format,\nx\n", K::no_format_number},
      {"#format,\n3\n", K::wrong_format_number},
      {"#format,\n4\na,b\n", K::row3_items},
      {"#format,\n5\na\na,b\nx\nc,d\n", K::row4_items},
      {"#format,\n5\na\na\nx\nc,d,e\n", K::row6_columns},
      {"#format,\n5\na\na\n", K::too_few_rows},
      {kHead5 + "1,2,3\n", K::data_row_columns},
      {kHead5 + "\"1,2\n", K::unclosed_quote},
      {"#format,\n\xff\n", K::not_utf8},
      {"#format,\n4\0\n"s, K::nul_byte},
  };
  for (const auto& c : cases) {
    const ContinuousRead got = read(c.text);
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.failure->kind, c.kind) << c.text;
  }
}

// A format here is the number of row 2, and the expected rows are the data rows from row 7 on; the
// six leading rows are never among them, so a file of just those gives an empty list.
TEST(ContinuousReader, LoadsRowsAsRead) {
  struct Good {
    const char* name;
    std::string text;
    int format;
    Rows rows;
  };
  // Cells come back untrimmed: " 5" keeps its blank and an empty cell stays an empty string. With
  // semicolons as delimiter 3,5 is one cell. Double quotes group text, even across a line end,
  // while single quotes are plain characters, so 'x,y' becomes two cells. In rows 3, 4 and 6 blank
  // cells are skipped in the count: ",a,, b,c" has the 3 items that format 4 wants.
  const Good cases[] = {
      {"format 4", kHead4 + "1,2,3,4\n 5,,7,x\n", 4, {{"1", "2", "3", "4"}, {" 5", "", "7", "x"}}},
      {"format 5 with semicolons", "#format;\n5;\n7\n7;\nn\nMF;MM\n1;2\n3,5;4\n", 5, {{"1", "2"}, {"3,5", "4"}}},
      {"only the six leading rows", kHead4, 4, {}},
      {"no line end at the end", kHead5 + "1,2", 5, {{"1", "2"}}},
      {"CR line ends", "#format,\r5\r7\r7\rn\rMF,MM\r1,2\r", 5, {{"1", "2"}}},
      {"CR LF line ends", "#format,\r\n5\r\n7\r\n7\r\nn\r\nMF,MM\r\n1,2\r\n", 5, {{"1", "2"}}},
      {"delimiter found below the first lines", "#format\n4\n3,2,1\n3,2,1\nx\na,b,c,d\n1,2,3,4\n", 4, {{"1", "2", "3", "4"}}},
      {"tab and semicolon line passes on", "#format\t;\n5\n1\n1\nx\na,b\n1,2\n", 5, {{"1", "2"}}},
      {"#Format with empty cells", "#Format,,,\n5\n1\n1\nx\na,b\n", 5, {}},
      {"Format;4", "Format;4\n5;\n1\n1\nx\na;b\n", 5, {}},
      {"quoted # format", "\"# format\"\n5\n1\n1\nx\na,b\n", 5, {}},
      {"tag among other words", "the format is,\n5\n1\n1\nx\na,b\n", 5, {}},
      {"number with spaces", "#format,\n 5 ,\n1\n1\nx\na,b\n", 5, {}},
      {"blank cells do not count in rows 3 4 6", "#format,\n4\n,a,, b,c\n a , b , c ,\nx\n,a,b,,c,d\n", 4, {}},
      {"a no-break space separates the tag's words", "#format\xC2\xA0of the data,\n5\n1\n1\nx\na,b\n", 5, {}},
      {"byte order mark", "\xEF\xBB\xBF#format,\n5\n1\n1\nx\na,b\n", 5, {}},
      {"quoted cells", kHead5 + "\"1,5\",\"a\nb\"\n'x,y'\n", 5, {{"1,5", "a\nb"}, {"'x", "y'"}}},
      {"markup shown as it stands", kHead5 + "[exit 7],$env(HOME)\n{,\\\n", 5, {{"[exit 7]", "$env(HOME)"}, {"{", "\\"}}},
      {"characters above U+FFFF", kHead5 + "\xF0\x9F\x90\x9D,\xE2\x82\xAC\n", 5, {{"\xF0\x9F\x90\x9D", "\xE2\x82\xAC"}}},
  };
  for (const Good& c : cases) {
    const ContinuousRead got = read(c.text);
    // The message is looked up only when there is a failure to take it from.
    EXPECT_TRUE(got.ok()) << c.name << ": " << (got.ok() ? "" : got.failure->message);
    EXPECT_EQ(got.format, c.format) << c.name;
    EXPECT_EQ(got.rows, c.rows) << c.name;
  }
}

TEST(ContinuousReader, StoresTheFormatOnceRow2IsRead) {
  struct Stored {
    std::string text;
    int format;
  };
  // A -1 stands for no format stored. A number too large for an int is stored as the largest one,
  // 2147483647, and is then refused as a wrong format number like 15 is.
  const Stored cases[] = {
      {"formats,\n4\n", -1},                // refused before row 2: none
      {"#format,\nx\n", -1},                // row 2 no number: none
      {"#format,\n15\n", 15},
      {"#format,\n4\na,b\n", 4},            // kept after a later failure
      {"#format,\n5\na\na,b\n", 5},
      {"#format,\n99999999999999999999\n", 2147483647},
  };
  for (const Stored& c : cases) {
    EXPECT_EQ(read(c.text).format.value_or(-1), c.format) << c.text;
  }
}

TEST(ContinuousReader, HandsRowsToASinkOnlyAfterTheirCheck) {
  // Row 7 has its four cells and is handed over; row 8 has two and is refused before the sink sees
  // it, so the count stays at 1. A caller with a sink must therefore be ready to discard rows when
  // the read fails in the end.
  std::istringstream in(kHead4 + "1,2,3,4\n1,2\n");
  std::size_t handed = 0;
  const ContinuousRead got = read_continuous(in, "m.csv", [&](std::span<const std::string>) { ++handed; });
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(handed, 1u);
}

TEST(ContinuousReader, ReadsEveryFixture) {
  struct Fixture {
    const char* file;
    bool ok;
    std::size_t rows;
  };
  // The row counts are of data rows, without the six leading ones.
  const Fixture fixtures[] = {
      {"format4.csv", true, 6},
      {"format5_semicolon.csv", true, 5},
      {"tabs.tsv", false, 0},
  };
  for (const Fixture& f : fixtures) {
    std::ifstream in(std::string(VELUTRA_TEST_DATA) + "/continuous/" + f.file, std::ios::binary);
    // Without this check a fixture that did not open could pass for the one that is expected to be
    // refused.
    ASSERT_TRUE(in) << f.file;
    const ContinuousRead got = read_continuous(in, f.file);
    EXPECT_EQ(got.ok(), f.ok) << f.file;
    EXPECT_EQ(got.rows.size(), f.rows) << f.file;
  }
}

TEST(ContinuousReader, ReadsARecordOfMegabytesAndManyShortRows) {
  // One cell of 3 × 1,048,576 = 3,145,728 bytes.
  const std::string big(3 << 20, 'x');
  ContinuousRead got = read(kHead5 + big + ",1\n");
  ASSERT_TRUE(got.ok());
  // Guards the indexing on the next line, which needs a first row.
  ASSERT_EQ(got.rows.size(), 1u);
  // Sizes are compared, not the texts, so a failure does not print megabytes.
  EXPECT_EQ(got.rows[0][0].size(), big.size());

  std::string many = kHead5;
  for (int i = 0; i < 200000; ++i) many += "1,2\n";
  std::istringstream in(many);
  std::size_t count = 0;
  // The sink counts the rows without keeping them.
  got = read_continuous(in, "m.csv", [&](std::span<const std::string>) { ++count; });
  EXPECT_TRUE(got.ok());
  EXPECT_EQ(count, 200000u);
}

// What a read came to, to compare two reads.
std::string outcome(const ContinuousRead& r) {
  // Prints -1 where no format was stored, so reads that stopped before and after row 2 give
  // different strings.
  std::string out = "format " + std::to_string(r.format.value_or(-1)) + "\n";
  if (r.failure) out += "refused " + std::to_string(static_cast<int>(r.failure->kind)) + ": " + r.failure->message + "\n";
  for (const auto& row : r.rows) {
    // The brackets keep the cell borders visible: cells 1 and 2 give [1][2], a single cell 12
    // gives [12].
    for (const std::string& cell : row) out += "[" + cell + "]";
    out += "\n";
  }
  return out;
}

ContinuousRead read_in_steps(const std::string& text, std::size_t step) {
  std::istringstream in(text);
  ContinuousReadOptions options;
  options.step_bytes = step;
  Rows rows;
  ContinuousRead got = read_continuous(in, "m.csv", [&](std::span<const std::string> cells) {
    rows.emplace_back(cells.begin(), cells.end());
  }, options);
  // Must treat a refusal as read_continuous_text_rows does, or the two outcomes would differ in
  // rows handed over before the failure.
  if (got.ok()) got.rows = std::move(rows);
  return got;
}

// Read a step at a time, a file comes to what its whole text comes to,
// wherever a step ends: inside a character, between CR and LF, inside a
// quoted cell or between the two quotes of a doubled one.
TEST(ContinuousReader, ReadingInStepsComesToWhatTheWholeTextComesTo) {
  // Chosen for places where a cut is awkward: doubled quotes, a line end within a quoted cell, CR
  // LF and bare CR, characters of two to four bytes, a byte order mark, a character broken off by
  // a line end, a NUL, and a quote left open to the end.
  const std::vector<std::string> samples = {
      kHead4 + "1.5,2,3,4\r\n\"a,\"\"b\"\"\nc\",x,\xC3\xA9t\xC3\xA9,\xF0\x9F\x90\x9D\r\n5,6,7,8",
      "\xEF\xBB\xBF#format;\r5;\r7\r7\rn\rMF;MM\r1;2\r\"3\r\n;\";4\r",
      kHead5 + "1,2\n\"never closed,3\n",
      "#format,\n4\n" + std::string(50, 'x') + "\xC3\n",
      "#format,\n5\n1\n1\nx\na,b\n1,\0\n"s,
      "line one\tno delimiter\nline two\n" + kHead5,
  };
  // Random texts made of the bytes that matter, seeded so that every run sees the same.
  std::vector<std::string> texts = samples;
  // The bytes \xC3 and \xA9 form one character when drawn in that order and are invalid apart, and
  // \xFF is never valid, so the random texts hold both good and broken UTF-8.
  const std::string bytes[] = {",", ";", "\"", "\r", "\n", "\t", " ", "\xC3", "\xA9", "\xFF", "x", "1", "#format,", "5\n"};
  std::uint32_t seed = 12345;
  // Steps the state and returns it. Unsigned arithmetic wraps at 2^32, which makes the sequence
  // the same on each platform: from 12345 the first value is 87628868, and modulo 60 that gives
  // the first text 8 pieces.
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int t = 0; t < 300; ++t) {
    // Starting from a good head, of format 4 for even and 5 for odd numbers, lets the random
    // pieces land among the data rows instead of failing at the tag.
    std::string text = (t % 2 ? kHead5 : kHead4);
    const int n = static_cast<int>(next() % 60);
    for (int i = 0; i < n; ++i) text += bytes[next() % std::size(bytes)];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::string whole = outcome(read_continuous_text_rows(text));
    // A step of 1 cuts after each byte. A step of 64 takes in a whole head, 46 bytes for format 4
    // and 28 for format 5, together with the start of longer data.
    for (const std::size_t step : {1, 2, 3, 5, 64}) {
      EXPECT_EQ(outcome(read_in_steps(text, step)), whole) << "step " << step << ", text: " << text;
    }
  }
}

// A stream that cannot go back, as a pipe: read whole, to the same outcome.
class OneWayBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  // A position of -1 is how a stream buffer reports that it cannot seek. Asking for the position
  // and seeking by an offset come through here, seeking to an absolute position through seekpos,
  // so both have to refuse.
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

TEST(ContinuousReader, AStreamThatCannotGoBackIsReadWhole) {
  const std::string text = kHead4 + "1,2,3,4\n5,6,7,8\n";
  // Declared before the stream, which uses the buffer without owning it.
  OneWayBuffer buffer(text);
  std::istream in(&buffer);
  EXPECT_EQ(outcome(read_continuous(in, "m.csv")), outcome(read(text)));
}

TEST(ContinuousReader, AFileLargerThanTheBoundIsRefusedFromItsSizeUnread) {
  // The stream itself holds a short, good head, so a refusal can come only from the size stated in
  // the options.
  std::istringstream in(kHead4);
  ContinuousReadOptions options;
  // Widened to 64 bits before adding 1, so the sum cannot overflow a narrower type.
  options.size = std::uint64_t(kMaxContinuousFileBytes) + 1;
  int steps = 0;
  options.after_step = [&](std::uint64_t, std::uint64_t) { ++steps; };
  const ContinuousRead got = read_continuous(in, "big.csv", [](std::span<const std::string>) {}, options);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.failure->kind, ContinuousFault::too_large);
  EXPECT_EQ(got.failure->message, "Cannot read big.csv: the file is larger than 512 MB");
  // No step was reported, and the stream still stands at its beginning.
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(in.tellg(), 0);
}

TEST(ContinuousReader, EachStepIsToldAndCanEndTheRead) {
  std::string text = kHead5;
  // The text is 28 + 1000 × 4 = 4028 bytes long.
  for (int i = 0; i < 1000; ++i) text += "1,2\n";
  ContinuousReadOptions options;
  options.size = text.size();
  options.step_bytes = 100;
  std::vector<std::uint64_t> done;
  options.after_step = [&](std::uint64_t d, std::uint64_t total) {
    // Progress is measured against twice the size, here 8056, so a caller showing a share done
    // must divide by the total it is told and not by the file's size.
    EXPECT_EQ(total, 2 * text.size());
    done.push_back(d);
  };
  std::istringstream in(text);
  EXPECT_TRUE(read_continuous(in, "m.csv", [](std::span<const std::string>) {}, options).ok());
  // With steps of 100 bytes, 8056 / 100 rounds down to 80, so at least 81 calls are expected. This
  // also makes sure that the list is not empty before its last entry is read.
  ASSERT_GT(done.size(), 2 * text.size() / 100);
  // Progress may repeat a value but never goes back, and it ends exactly at the total.
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), 2 * text.size());

  // A type of the test's own, so the exception caught below can only be the one thrown from the
  // callback: the reader must let it pass to the caller rather than turn it into a refusal.
  struct Stop {};
  options.after_step = [](std::uint64_t d, std::uint64_t) {
    if (d > 1000) throw Stop{};
  };
  // A fresh stream, since the first one has been read to its end; size and step stay as set above.
  std::istringstream again(text);
  EXPECT_THROW(read_continuous(again, "m.csv", [](std::span<const std::string>) {}, options), Stop);
}

TEST(ContinuousReader, TrimsOnlyForTheBlankTest) {
  EXPECT_FALSE(is_non_blank(""));
  EXPECT_FALSE(is_non_blank(" \t\r\n"));
  EXPECT_FALSE(is_non_blank("\xC2\xA0\xE2\x80\x83\xE3\x80\x80"));  // no-break, em and wide spaces
  EXPECT_TRUE(is_non_blank(" x "));
  // The euro sign starts with the same byte, \xE2, as the em space above, so the test has to look
  // at whole characters and not at first bytes.
  EXPECT_TRUE(is_non_blank("\xE2\x82\xAC"));  // the euro sign is no space
}

// A file refused where its message alone says too little: what mends it.
TEST(ContinuousReader, SaysWhatMendsAFileItsMessageSaysTooLittleOf) {
  const std::string discrete = "#format\n0\n# types\n2\n#premating males\n10 8\n#premating females\n9 9\n#matings\n5 1\n2 6\n";
  const std::string saved_as_discrete =
      "It reads as a discrete mating file (its lines #format, #matings and the others): save it with the "
      "extension .txt or .dat, since the extension decides how a file is read.";
  // Shared by two cases below: 7 belongs to neither kind of file and gets this text alone, while 2
  // is a discrete number and gets a further sentence.
  const std::string numbers =
      "The format numbers of a continuous mating file (.csv, .tsv) are 4 and 5; 0, 1, 2, 3 and 15 are those "
      "of a discrete file (.txt, .dat).";
  // An empty hint means that the message is expected to stand alone.
  struct Hint {
    const char* name;
    std::string text;
    std::string message, hint;
  };
  // The second discrete file has commas, so it gets past the delimiter and fails on its format
  // number 2; its other lines still earn the advice about the extension, which a bare
  // "#format,\n2\n" does not get. UTF-16 fails on its mark as invalid UTF-8, or without one on the
  // first NUL. The row 12,5,13,2,14,15 has 6 cells where 4 are wanted, which fits 12.5, 13.2, 14
  // and 15; the hint names the first such pair, cells 1 and 2.
  const Hint cases[] = {
      {"a discrete file", discrete, "Wrong continuous format in m.csv", saved_as_discrete},
      {"a discrete file whose lines hold commas", "#format\n2\n#types\n2, 2\n#matings\n1, 2\n3, 4\n",
       "Wrong continuous format number in m.csv", saved_as_discrete},
      {"empty", "", "Wrong continuous format in m.csv", "The file is empty."},
      {"blank lines", "\n\n  \n", "Wrong continuous format in m.csv", "The file holds only blank lines."},
      {"UTF-16 with its mark", "\xff\xfe#\0f\0o\0r\0m\0a\0t\0,\0\n\0"s,
       "Cannot read m.csv: line 1 is not UTF-8 text", "The file is saved as UTF-16; save it as UTF-8."},
      {"UTF-16 without", "#\0f\0o\0r\0m\0a\0t\0,\0\n\0"s, "Cannot read m.csv: line 1 holds a NUL character",
       "The file is saved as UTF-16; save it as UTF-8."},
      {"Latin-1", "#format,\n4\n\xe9t\xe9,1,2\n", "Cannot read m.csv: line 3 is not UTF-8 text", "Save it as UTF-8 text."},
      {"a discrete format number", "#format,\n2\n", "Wrong continuous format number in m.csv",
       numbers + " A discrete file is read only from a file with the extension .txt or .dat."},
      {"no format number", "#format,\n7\n", "Wrong continuous format number in m.csv", numbers},
      {"a decimal comma in a data row", kHead4 + "1,2,3,4\n12,5,13,2,14,15\n",
       "Wrong number of columns in row 8 of format 4 file m.csv",
       "Row 8 has 6 cells where 4 are expected. If 12,5 (cells 1 and 2) is one number with a decimal comma, "
       "write it with a decimal point (12.5), or separate the cells with semicolons."},
      {"a decimal comma in format 5", kHead5 + "1,2\n3,4,5\n", "Wrong number of columns in format 5 file m.csv",
       "Row 8 has 3 cells where 2 are expected. If 3,4 (cells 1 and 2) is one number with a decimal comma, "
       "write it with a decimal point (3.4), or separate the cells with semicolons."},
      {"a decimal comma in row 3", "#format,,,\n4,,,\n3,2,1,5\n", "Wrong number of items 4, in row 3 for format 4 m.csv",
       "Row 3 has 4 cells where 3 are expected. If 3,2 (cells 1 and 2) is one number with a decimal comma, "
       "write it with a decimal point (3.2), or separate the cells with semicolons."},
      // Too few cells, or too many of no numbers: nothing to add.
      {"a short row", kHead4 + "1,2,3\n", "Wrong number of columns in row 7 of format 4 file m.csv", ""},
      {"words", kHead4 + "a,b,c,d,e\n", "Wrong number of columns in row 7 of format 4 file m.csv", ""},
      {"semicolons", "#format;\n4\n1;2\n", "Wrong number of items 2, in row 3 for format 4 m.csv", ""},
  };
  for (const Hint& c : cases) {
    const ContinuousRead r = read(c.text);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.failure->message, c.message) << c.name;
    EXPECT_EQ(r.failure->hint, c.hint) << c.name;
  }
}

}  // namespace
}  // namespace velutra
