/*
 * Works out which character separates the cells by letting each line make a guess and taking the
 * first guess that is a comma or a semicolon. A line without quotes is judged by the characters it
 * holds, a line with quotes by what stands next to its quoted cells.
 */
#include "input/delimiter.hpp"

#include <array>
#include <cstring>
#include <string>

namespace velutra {
namespace {

// In order of preference: "a b;c" guesses the semicolon, though the space comes first.
constexpr std::array<char, 5> kPreferred = {',', '\t', ';', ' ', ':'};

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// The rule for text without quotes.
std::optional<char> guess_plain(std::string_view text) {
  for (char c : kPreferred)
    if (text.find(c) != std::string_view::npos) return c;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // This can be a letter or a digit; find_delimiter passes over such a guess.
    if (u < 0x80 && !is_line_end(c)) return c;
  }
  return std::nullopt;
}

bool is_word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::optional<char> guess_delimiter(std::string_view line) {
  if (line.find('"') == std::string_view::npos) return guess_plain(line);

  // Walk the quoted cells; note the character before each opening quote
  // (looking past one space, as in `a, "b"`) and after each closing one.
  std::array<int, 128> beside{};
  std::string outside;
  std::size_t i = 0;
  const auto note = [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && c != '"' && c != ' ' && !is_word_char(c) && !is_line_end(c)) ++beside[u];
  };
  while (i < line.size()) {
    if (line[i] != '"') {
      outside.push_back(line[i]);
      ++i;
      continue;
    }
    // In `"a", "b"` the comma is noted twice: once after the first closing quote and once here,
    // past the space before the second opening quote.
    if (i > 0) {
      std::size_t before = i - 1;
      if (line[before] == ' ' && before > 0) --before;
      note(line[before]);
    }
    // Find the closing quote; a doubled quote stays inside.
    std::size_t j = i + 1;
    for (;;) {
      const std::size_t q = line.find('"', j);
      if (q == std::string_view::npos) {
        j = line.size();
        break;
      }
      if (q + 1 < line.size() && line[q + 1] == '"') {
        j = q + 2;
        continue;
      }
      j = q + 1;
      if (j < line.size()) note(line[j]);
      break;
    }
    i = j;
  }

  int best = 0;
  char winner = 0;
  for (char c : kPreferred) {  // ties go to the earlier of the preferred ones
    if (beside[static_cast<unsigned char>(c)] > best) {
      best = beside[static_cast<unsigned char>(c)];
      winner = c;
    }
  }
  // Only a strictly higher count wins, so a preferred character keeps a tie.
  for (int u = 0; u < 128; ++u) {
    if (beside[u] > best) {
      best = beside[u];
      winner = static_cast<char>(u);
    }
  }
  if (best > 0) return winner;
  return guess_plain(outside);
}

std::optional<char> find_delimiter(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && !is_line_end(text[end])) ++end;
    // Lines are cut without regard to quotes, so a quoted cell that spans lines is judged in
    // pieces.
    const std::optional<char> guess = guess_delimiter(text.substr(pos, end - pos));
    if (guess && (*guess == ',' || *guess == ';')) return guess;
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace velutra
