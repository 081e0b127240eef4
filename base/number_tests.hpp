// Whole-text number tests used by the parameter checks.
#pragma once

#include <string_view>

namespace velutra {

// A decimal number, white space around it ignored: optional sign, digits with
// or without a point (at least one digit), optional exponent; also inf,
// infinity and nan in any letter case, with an optional sign.
bool is_float(std::string_view text);

// An optional sign followed by decimal digits only, white space around it ignored.
bool is_int(std::string_view text);

}  // namespace velutra
