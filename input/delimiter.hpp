// Finding the delimiter of a continuous mating file: a comma or a semicolon,
// decided by the first line that points to one of them.
#pragma once

#include <optional>
#include <string_view>

namespace velutra {

// The delimiter one line suggests, from the line alone, or none when the line
// yields no guess. Without double quotes in the line the guess is the first of
// comma, tab, semicolon, space and colon that occurs in it; a line with none of
// them guesses its first other ASCII character. With double quotes the guess
// is the character most often found right beside a quoted cell (the text
// outside the quotes is used as above when no quoted cell has a neighbour).
std::optional<char> guess_delimiter(std::string_view line);

// The delimiter of `text`: the guess of the first line that guesses a comma or
// a semicolon (LF, CR LF and CR end lines), or none when no line does.
std::optional<char> find_delimiter(std::string_view text);

}  // namespace velutra
