/*
 * Table-driven tests of the UTF-8 helpers: finding the first fault, checking validity, repairing,
 * counting code points and spotting UTF-16. Each test loops over its own table and shares no state
 * with the others. A failing row prints its name or text, so a new case needs only a new row.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velutra {
namespace {

using namespace std::string_literals;

// Well-formed and malformed sequences: where the first fault lies, and the
// text with each fault replaced by U+FFFD.
TEST(Utf8, FindsAndRepairsEachMalformedSequence) {
  const std::string fffd = "\xef\xbf\xbd";
  struct Case {
    const char* name;
    std::string text;
    // Counted in bytes from 0, not in code points; `none` marks well-formed text.
    std::size_t first_invalid;
    // One U+FFFD stands for each bad byte, not for each sequence: the cut E2 82 after "ab" gives
    // two.
    std::string repaired;
  };
  const std::size_t none = std::string_view::npos;
  // "a\x80" "b" is split because a hex escape would otherwise take in the b as a digit.
  const Case cases[] = {
      {"empty", "", none, ""},
      {"ASCII", "abc 123", none, "abc 123"},
      {"two bytes", "\u00e9", none, "\u00e9"},
      {"three bytes", "\u20ac", none, "\u20ac"},
      {"four bytes", "\U0001F600", none, "\U0001F600"},
      {"the last code point", "\U0010FFFF", none, "\U0010FFFF"},
      {"a NUL is UTF-8", "a\0b"s, none, "a\0b"s},
      {"a lone continuation byte", "a\x80" "b", 1, "a" + fffd + "b"},
      {"Latin-1", "\xe9t\xe9", 0, fffd + "t" + fffd},
      {"a cut sequence at the end", "ab\xe2\x82", 2, "ab" + fffd + fffd},
      {"overlong two bytes", "\xc0\xaf", 0, fffd + fffd},
      {"overlong three bytes", "\xe0\x80\xaf", 0, fffd + fffd + fffd},
      {"overlong four bytes", "\xf0\x80\x80\xaf", 0, fffd + fffd + fffd + fffd},
      {"a surrogate", "x\xed\xa0\x80", 1, "x" + fffd + fffd + fffd},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 0, fffd + fffd + fffd + fffd},
      {"F5 and up never start one", "\xf5\x80", 0, fffd + fffd},
      {"FF", "\xff", 0, fffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_invalid_utf8(c.text), c.first_invalid) << c.name;
    EXPECT_EQ(is_valid_utf8(c.text), c.first_invalid == none) << c.name;
    EXPECT_EQ(repair_utf8(c.text), c.repaired) << c.name;
    // Repaired text must itself pass the check, whatever the fault was.
    EXPECT_TRUE(is_valid_utf8(repair_utf8(c.text))) << c.name;
  }
}

TEST(Utf8, LengthCountsCodePoints) {
  // Bytes and code points differ here: three U+1D538 take 12 bytes but count as 3.
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0}, {"abc", 3}, {"\u00e9t\u00e9", 3}, {"\u20ac\U0001F600", 2}, {"\U0001D538\U0001D538\U0001D538", 3},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(utf8_length(text), length) << text;
}

TEST(Utf8, TellsUtf16ByItsMarkOrByTheZerosBesideItsCharacters) {
  struct Case {
    const char* name;
    std::string start;
    bool utf16;
  };
  // The s suffix keeps the embedded zeros; a plain literal would end at the first, leaving "\0#"
  // empty. A mark suffices before one character, but "#\0" without one does not.
  const Case cases[] = {
      {"little endian mark", "\xff\xfe#\0"s, true},
      {"big endian mark", "\xfe\xff\0#"s, true},
      {"little endian text", "#\0f\0o\0r\0m\0a\0t\0"s, true},
      {"big endian text", "\0#\0f\0o\0r\0m\0a\0t"s, true},
      {"UTF-8", "#format\n0\n", false},
      {"UTF-8 with its mark", "\xef\xbb\xbf#format", false},
      {"one character", "#\0"s, false},
      {"zeros alone", "\0\0\0\0"s, false},
      {"binary", "\x7f" "ELF\x02\x01\x01\0\0\0"s, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_utf16(c.start), c.utf16) << c.name;
}

}  // namespace
}  // namespace velutra
