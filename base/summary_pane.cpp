#include "base/summary_pane.hpp"

#include <algorithm>
#include <array>

namespace velutra::summary_pane {
namespace {

// Advance widths in pixels of the printable ASCII characters, space to "~",
// in Purisa 12 at Tk's scaling of 1.39 (a 100-dpi screen, as an untuned X
// server reports). An ordinary 96-dpi screen draws them a little narrower.
constexpr std::array<unsigned char, 95> kWidths = {
    11, 9,  10, 11, 10, 12, 12, 10, 11, 11, 13, 12, 8,  16, 9,  13, 9,  6,  13, 9,  9,  8,  7,  7,
    8,  8,  7,  6,  9,  9,  10, 11, 12, 12, 11, 12, 14, 10, 10, 12, 11, 10, 11, 13, 12, 12, 14, 11,
    11, 13, 11, 10, 14, 11, 12, 15, 13, 12, 16, 8,  12, 9,  7,  10, 7,  9,  11, 9,  12, 10, 10, 12,
    9,  5,  8,  9,  5,  14, 10, 11, 11, 11, 9,  8,  9,  10, 10, 12, 10, 9,  9,  5,  6,  6,  10};

constexpr int kWidest = *std::max_element(kWidths.begin(), kWidths.end());

}  // namespace

int text_width(std::string_view text) {
  int width = 0;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f) {
      width += kWidths[c - 0x20];
    } else if (c >= 0xC0 || c < 0x80) {  // the first byte of a character outside ASCII, or a control
      width += kWidest;
    }
  }
  return width;
}

}  // namespace velutra::summary_pane
