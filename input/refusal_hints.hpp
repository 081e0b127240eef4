// What a user needs to mend a refused input file, said after the refusal's
// own text: which reader the text is for when the extension chose the other
// one, the encoding to save it in, the format numbers there are, and where a
// decimal comma split a number. Each hint is empty when it does not apply.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace velutra {

// A text that is not UTF-8, by its first bytes: saved as UTF-16, or in some
// other encoding (none for bytes that are no text at all).
std::string encoding_hint(std::string_view start);

// A text whose first non-blank line is a discrete file's format tag and that
// has a matings tag, read as a continuous file because of its extension.
std::string discrete_text_hint(std::string_view text);

// A first line that holds commas or semicolons and the word #format or
// format among its cells, read as a discrete file because of its extension.
std::string continuous_line_hint(std::string_view first_line);

// The format numbers each kind of file has, after a number that is none of
// its kind's.
std::string discrete_format_numbers_hint(int format);
std::string continuous_format_numbers_hint(long long format);

// Row `row` of a comma-separated file, `cells` of it where the format has
// `expected`: when it has more and two neighbouring cells hold digits, they
// may be one number split by a decimal comma.
std::string decimal_comma_hint(std::span<const std::string> cells, std::size_t expected, std::size_t row);

}  // namespace velutra
