/*
 * Splits short texts with CsvReader and compares the cells, the final status and the record and
 * line numbers. A reader is called again and again through next(), which fills the caller's vector
 * with one record at a time until it returns something other than record. read_all() runs that
 * loop for the table of cases, while the last two tests step by hand because they look at the
 * counters between calls.
 */
#include "input/csv_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velutra {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The loop stops on the end of the text and also on an unclosed quote, so the rows alone do not
// tell which it was; last does. One vector serves all calls, and its cells are copied into rows
// before the next call refills it.
Rows read_all(std::string_view text, char delimiter, CsvReader::Status* last = nullptr) {
  CsvReader reader(text, delimiter);
  Rows rows;
  std::vector<std::string> cells;
  CsvReader::Status status;
  while ((status = reader.next(cells)) == CsvReader::Status::record) rows.push_back(cells);
  if (last) *last = status;
  return rows;
}

struct Case {
  const char* name;
  std::string text;
  char delimiter;
  Rows rows;
};

TEST(CsvReader, SplitsRecordsAndCells) {
  // A quote has meaning only as the very first character of a cell. After a closing quote the rest
  // is taken as plain text, so "ab"c gives abc.
  const Case cases[] = {
      {"empty text", "", ',', {}},
      {"plain cells", "a,b,c\n", ',', {{"a", "b", "c"}}},
      {"semicolon", "a;b,c\n", ';', {{"a", "b,c"}}},
      {"no line end at the end", "a,b", ',', {{"a", "b"}}},
      {"LF, CR LF and CR end records", "a\nb\r\nc\rd", ',', {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"blank line is a row of no cells", "a\n\nb\n", ',', {{"a"}, {}, {"b"}}},
      {"blank CR LF line", "a\r\n\r\nb", ',', {{"a"}, {}, {"b"}}},
      {"two CRs make a blank row", "a\r\rb", ',', {{"a"}, {}, {"b"}}},
      {"line of spaces is one cell", "   \n", ',', {{"   "}}},
      {"spaces are kept", " a , b \n", ',', {{" a ", " b "}}},
      {"space after delimiter belongs to next cell", "1, 2\n", ',', {{"1", " 2"}}},
      {"empty cells", ",,\n", ',', {{"", "", ""}}},
      {"trailing delimiter opens an empty cell", "a,\n", ',', {{"a", ""}}},
      {"trailing delimiter at end of text", "a,", ',', {{"a", ""}}},
      {"quoted delimiter", "\"a,b\",c\n", ',', {{"a,b", "c"}}},
      {"quoted line ends", "\"a\nb\",\"c\r\nd\"\ne\n", ',', {{"a\nb", "c\r\nd"}, {"e"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",x\n", ',', {{"say \"hi\"", "x"}}},
      {"empty quoted cell", "\"\",a\n", ',', {{"", "a"}}},
      {"quote inside a plain cell is plain", "a\"b,c\n", ',', {{"a\"b", "c"}}},
      {"single quotes are plain", "'a,b'\n", ',', {{"'a", "b'"}}},
      {"text after a closing quote joins the cell", "\"ab\"c,d\n", ',', {{"abc", "d"}}},
      {"space before a quote keeps the quote plain", "a, \"b\"\n", ',', {{"a", " \"b\""}}},
      {"tab is plain with a comma delimiter", "a\tb,c\n", ',', {{"a\tb", "c"}}},
      {"markup is plain", "[exit 7],$env(HOME),{\n", ',', {{"[exit 7]", "$env(HOME)", "{"}}},
  };
  for (const Case& c : cases) {
    CsvReader::Status last;
    EXPECT_EQ(read_all(c.text, c.delimiter, &last), c.rows) << c.name;
    EXPECT_EQ(last, CsvReader::Status::end) << c.name;
  }
}

TEST(CsvReader, ReportsAQuotedCellThatNeverCloses) {
  CsvReader reader("a\nb,\"c\nd\n", ',');
  std::vector<std::string> cells;
  ASSERT_EQ(reader.next(cells), CsvReader::Status::record);
  EXPECT_EQ(reader.next(cells), CsvReader::Status::unclosed_quote);
  EXPECT_EQ(reader.record_number(), 1u);
  EXPECT_EQ(reader.line_number(), 2u);
  EXPECT_EQ(reader.next(cells), CsvReader::Status::end);
}

TEST(CsvReader, CountsLinesAcrossQuotedLineEnds) {
  CsvReader reader("\"a\r\nb\rc\"\nd\n", ',');
  std::vector<std::string> cells;
  ASSERT_EQ(reader.next(cells), CsvReader::Status::record);
  EXPECT_EQ(reader.line_number(), 1u);
  ASSERT_EQ(reader.next(cells), CsvReader::Status::record);
  EXPECT_EQ(reader.record_number(), 2u);
  EXPECT_EQ(reader.line_number(), 4u);
}

}  // namespace
}  // namespace velutra
