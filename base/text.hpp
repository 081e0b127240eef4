// White space and tokens as both readers and the engine see them. White
// space is Unicode's, since a user's editor or spreadsheet may write a
// no-break space or an ideographic space between two numbers; line ends are
// the line reader's business and never reach these functions.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

// Bytes of the white-space character that starts at byte `i` of UTF-8 text,
// or 0. The ASCII blanks and controls 0x09 to 0x0D and 0x1C to 0x1F, U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
std::size_t space_at(std::string_view text, std::size_t i);

// `text` without white space at either end.
std::string_view trim_space(std::string_view text);

// Whether `text` is empty or holds white space only.
bool is_blank(std::string_view text);

// The maximal runs of characters other than white space, in order; at most
// `max_tokens` of them are kept.
std::vector<std::string> split_tokens(std::string_view text,
                                      std::size_t max_tokens = std::numeric_limits<std::size_t>::max());

}  // namespace velutra
