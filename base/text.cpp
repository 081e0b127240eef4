/*
 * Recognises white space from its UTF-8 bytes and builds trimming and splitting on that one test.
 * space_at() looks forward from a byte, and space_before() reuses it to look back from an end, so
 * both directions agree on what counts.
 */
#include "base/text.hpp"

namespace velutra {
namespace {

// Bytes of the white-space character that ends just before `end`, or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
  // Tries each possible length: for the bytes C2 A0, n = 1 sees A0 alone and finds nothing, n = 2
  // sees the pair and returns 2.
  for (std::size_t n = 1; n <= 3 && n <= end; ++n) {
    if (space_at(s.substr(0, end), end - n) == n) return n;
  }
  return 0;
}

}  // namespace

std::size_t space_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return 1;
  if (c == 0xC2 && left >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  // The tests below read b(1) and b(2), so a character cut short by the end of the text is not
  // white space.
  if (left < 3) return 0;
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
    return 3;  // U+2000..200A, U+2028, U+2029, U+202F
  }
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string_view trim_space(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end) {
    const std::size_t n = space_at(s.substr(0, end), begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    const std::size_t n = space_before(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(begin, end - begin);
}

bool is_blank(std::string_view s) { return trim_space(s).empty(); }

std::vector<std::string> split_tokens(std::string_view s, std::size_t max_tokens) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < s.size() && tokens.size() < max_tokens) {
    if (const std::size_t n = space_at(s, i)) {
      i += n;
      continue;
    }
    // Stepping byte by byte is enough: no white space tested for begins with a UTF-8 continuation
    // byte, so a match cannot start inside another character.
    const std::size_t start = i;
    while (i < s.size() && space_at(s, i) == 0) ++i;
    tokens.emplace_back(s.substr(start, i - start));
  }
  return tokens;
}

}  // namespace velutra
