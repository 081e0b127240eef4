// Turns the text tokens and cells the input readers return into numbers:
// mating counts, premating numbers and trait values. The readers check a
// file's structure only; a token that is no number is refused here, with
// the place it stands in.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/continuous_analysis.hpp"
#include "engine/discrete_analysis.hpp"

namespace velutra::engine {

struct InputError {
  std::string message;  // names the file and the place in it
};

// The largest table the samplers are built for.
inline constexpr long long kMaxMatings = 1'000'000'000;

// A discrete file as its reader returns it: `rows` holds K1 rows of K2
// tokens; `female_premating` (K1 tokens) and `male_premating` (K2 tokens)
// are empty for the formats without premating numbers.
struct DiscreteTokens {
  int format = 0;
  int K1 = 0, K2 = 0;
  std::vector<std::string> female_premating, male_premating;
  std::vector<std::vector<std::string>> rows;
};

std::variant<DiscreteTable, InputError> discrete_table_from(const DiscreteTokens& tokens, const std::string& file);

// A continuous file as its reader returns it: the format (4 or 5) and the
// data rows, each with the cells as read (4 cells for format 4, 2 for
// format 5). `first_row` is the number of the first data row in the file.
struct ContinuousCells {
  int format = 5;
  std::vector<std::vector<std::string>> rows;
  std::size_t first_row = 7;
};

std::variant<ContinuousData, InputError> continuous_data_from(const ContinuousCells& cells, const std::string& file);

// A number as written in a file: white space around it allowed; infinities
// and NaN refused. With `decimal_comma`, a single comma in a number without
// a point stands for the point (trait values in semicolon-separated files).
std::optional<double> parse_number(const std::string& token, bool decimal_comma = false);

}  // namespace velutra::engine
