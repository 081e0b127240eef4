#include "input/delimiter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velutra {
namespace {

TEST(GuessDelimiter, OneLine) {
  struct Case {
    std::string line;
    std::optional<char> guess;
  };
  const Case cases[] = {
      {"a,b;c", ','},          // comma wins over semicolon
      {"1;2,5", ','},          // even a decimal comma
      {"a;b", ';'},
      {"a\tb;c", '\t'},        // tab before semicolon
      {"a b;c", ';'},
      {"a b:c", ' '},
      {"a:b", ':'},
      {"#format", '#'},        // some other character
      {"4", '4'},
      {"", std::nullopt},
      {"\xC3\xA9\xC3\xA9", std::nullopt},  // nothing of the ASCII range
      {"\"a\";\"b\"", ';'},
      {"\"a,b\";\"c\"", ';'},  // the comma inside quotes does not count
      {"\"a;b\",c", ','},
      {"\"# format\"", std::nullopt},  // no neighbour and nothing outside
      {"\"# format\" x;y", ';'},  // no neighbour: the text outside quotes
      {"\"x\"\t\"y\"", '\t'},
      {"\"a\", \"b\"", ','},   // past one space before the quote
      {"\"a\"\"b\";c", ';'},   // a doubled quote stays inside
      {"a;\"open", ';'},        // an open quote: the character before it
      {"\"open;", std::nullopt},  // all of the line inside one open quote
  };
  for (const Case& c : cases) EXPECT_EQ(guess_delimiter(c.line), c.guess) << c.line;
}

TEST(FindDelimiter, FirstDecidingLine) {
  struct Case {
    std::string text;
    std::optional<char> delimiter;
  };
  const Case cases[] = {
      {"#format;x\n4\n", ';'},
      {"#format\n4\na,b\n", ','},              // lines without a delimiter pass
      {"#format\ta\n4\tb\n", std::nullopt},    // tabs never decide
      {"a\tb;c\nd;e\n", ';'},                  // a tab-and-semicolon line passes
      {"a\tb;c\nd,e\n", ','},
      {"x;y\nz,w\n", ';'},                     // the first deciding line wins
      {"\n\n1;2", ';'},
      {"a b\rc;d", ';'},                       // CR ends a line
      {"", std::nullopt},
      {"plain words here\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(find_delimiter(c.text), c.delimiter) << c.text;
}

}  // namespace
}  // namespace velutra
