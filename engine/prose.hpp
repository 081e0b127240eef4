// The summary's prose, cut into lines that fit the window's results pane.
#pragma once

#include <string>
#include <string_view>

namespace velutra::engine {

// `text` as lines no wider than the results pane, each ended by "\n",
// broken at spaces; a word wider than a line is cut where it fills one.
// Spaces made by `unbroken` are kept inside a line.
std::string paragraph(std::string_view text);

// `text` with its spaces held together by `paragraph`: "p = 0.0082" stays
// on one line.
std::string unbroken(std::string_view text);

// True when `line` fits the pane as one line of prose.
bool fits_pane(std::string_view line);

}  // namespace velutra::engine
