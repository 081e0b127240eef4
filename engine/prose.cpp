#include "engine/prose.hpp"

#include <vector>

#include "base/summary_pane.hpp"

namespace velutra::engine {
namespace {

// Stands for a space that must not break a line. A control character, so it
// can come from no input text (file names reach the summary made printable).
constexpr char kHeld = '\x1f';

std::string shown(std::string_view word) {
  std::string s(word);
  for (char& c : s) {
    if (c == kHeld) c = ' ';
  }
  return s;
}

int width(std::string_view text) { return summary_pane::text_width(shown(text)); }

// A word wider than a line, cut into pieces that fit, whole characters only.
std::vector<std::string> cut(const std::string& word) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < word.size();) {
    std::size_t n = 1;
    while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
    const std::string ch = word.substr(i, n);
    if (!piece.empty() && width(piece + ch) > summary_pane::line_width) {
      // A path breaks best after one of its slashes.
      const std::size_t slash = piece.find_last_of('/');
      const std::size_t at = slash != std::string::npos && slash > 0 ? slash + 1 : piece.size();
      pieces.push_back(piece.substr(0, at));
      piece.erase(0, at);
    }
    piece += ch;
    i += n;
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

}  // namespace

bool fits_pane(std::string_view line) { return width(line) <= summary_pane::line_width; }

std::string unbroken(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == ' ') c = kHeld;
  }
  return s;
}

std::string paragraph(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);

  std::string out, line;
  const auto end_line = [&] {
    if (!line.empty()) out += shown(line) + "\n";
    line.clear();
  };
  for (const std::string& w : words) {
    if (!fits_pane(w)) {
      end_line();
      const std::vector<std::string> pieces = cut(w);
      for (std::size_t k = 0; k + 1 < pieces.size(); ++k) out += shown(pieces[k]) + "\n";
      line = pieces.back();
      continue;
    }
    const std::string joined = line.empty() ? w : line + " " + w;
    if (fits_pane(joined)) {
      line = joined;
    } else {
      end_line();
      line = w;
    }
  }
  end_line();
  return out;
}

}  // namespace velutra::engine
