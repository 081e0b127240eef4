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

// The byte order mark UTF-8 text may begin with, as some editors and
// spreadsheets write it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether the first bytes of a file are UTF-16 text: its byte order mark
// (FF FE or FE FF), or, without one, a zero byte beside each ASCII character
// of the first characters (little or big endian).
bool looks_like_utf16(std::string_view start);

}  // namespace velutra
