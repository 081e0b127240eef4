#include "base/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velutra {
namespace {

using namespace std::string_literals;

// Every white-space character of the table, and its neighbours that are not.
TEST(Text, SpaceAtKnowsTheWhiteSpaceTable) {
  struct Case {
    std::string text;
    std::size_t bytes;  // of the white space at byte 0, 0 for none
  };
  const Case cases[] = {
      {" ", 1},           {"\t", 1},          {"\n", 1},          {"\v", 1},          {"\f", 1},
      {"\r", 1},          {"\x1c", 1},        {"\x1f", 1},        {"\x08", 0},        {"\x0e", 0},
      {"\x1b", 0},        {"\x20", 1},        {"a", 0},           {"\0"s, 0},
      {"\u0085", 2},      {"\u00a0", 2},      {"\u00a1", 0},      {"\u1680", 3},      {"\u2000", 3},
      {"\u200a", 3},      {"\u200b", 0},  // zero width space: no white space
      {"\u2028", 3},      {"\u2029", 3},      {"\u202f", 3},      {"\u205f", 3},      {"\u3000", 3},
      {"\u3001", 0},      {"\xc2", 0},  // a cut no-break space
      {"\xe3\x80", 0},    {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(space_at(c.text, 0), c.bytes) << "\"" << c.text << "\"";
  }
  EXPECT_EQ(space_at("ab", 5), 0u);  // past the end
  EXPECT_EQ(space_at("a\u3000", 1), 3u);
}

TEST(Text, TrimSpaceTakesWhiteSpaceOfAnyKindFromBothEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"  12  ", "12"},
      {"\u00a012\u3000", "12"},
      {"\t\u2003a b\u2003\r", "a b"},
      {"\u00a0", ""},
      {"", ""},
      {"x", "x"},
      // A character whose last bytes look like a space's is not cut.
      {"a\xe2\x80\x80", "a"},
      {"\xc3\xa0", "\xc3\xa0"},  // a grave: its second byte A0 is no space of its own
  };
  for (const auto& [text, kept] : cases) {
    EXPECT_EQ(trim_space(text), kept) << "\"" << text << "\"";
    EXPECT_EQ(is_blank(text), kept.empty()) << "\"" << text << "\"";
  }
}

TEST(Text, SplitTokensKeepsRunsBetweenWhiteSpaceUpToTheLimit) {
  struct Case {
    std::string text;
    std::size_t most;
    std::vector<std::string> tokens;
  };
  const std::size_t all = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {"1 2  3", all, {"1", "2", "3"}},
      {"  lead and trail  ", all, {"lead", "and", "trail"}},
      {"10\u00a012\u300014", all, {"10", "12", "14"}},
      {"a\tb\x1f" "c", all, {"a", "b", "c"}},
      {"1.5e2,x [exit]", all, {"1.5e2,x", "[exit]"}},
      {"\u00e9t\u00e9 \u00e0", all, {"\u00e9t\u00e9", "\u00e0"}},
      {"1 2 3 4", 2, {"1", "2"}},
      {"1 2", 0, {}},
      {"", all, {}},
      {" \u3000 ", all, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_tokens(c.text, c.most), c.tokens) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace velutra
