// UTF-8 checks and repairs shared by the readers and the toolkit binding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velutra {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Byte offset of the first malformed sequence, or npos when there is none.
std::size_t first_invalid_utf8(std::string_view text);

// `text` with every malformed sequence replaced by U+FFFD.
std::string repair_utf8(std::string_view text);

// Number of code points of well-formed UTF-8 text.
std::size_t utf8_length(std::string_view text);

}  // namespace velutra
