// The discrete mating file (.txt, .dat): a tagged text file with a format
// number, the numbers of female and male types, for some formats the
// premating numbers of each type, and one row of mating counts per female
// type. Only the structure is checked; every count is kept as a text token.
//
// Plain C++ that returns plain values: the table read, or what is wrong in
// the file. What a caller does with a failure (a box, ending a load, a
// one-line message) is the caller's business.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

using Tokens = std::vector<std::string>;
// One text token per male type, one row per female type, in file order.
using MatingRow = Tokens;
using MatingRows = std::vector<MatingRow>;

// A discrete mating file as read: one mating row of K2 tokens per female
// type and, for formats 0, 2 and 15, K2 premating male numbers (`N2`) and K1
// premating female ones (`N1`).
struct DiscreteFile {
  int format = 0;
  int K1 = 0;  // female types
  int K2 = 0;  // male types
  Tokens N2, N1;
  MatingRows rows;

  bool operator==(const DiscreteFile&) const = default;
};

// Formats whose file carries the premating numbers of each type.
bool has_premating_numbers(int format);

// What is wrong in a refused file.
enum class DiscreteFault {
  unreadable,         // the stream failed
  line_too_long,      // past DiscreteLimits::max_line_bytes
  nul_byte,           // a line holds a NUL byte
  not_utf8,           // a line is not UTF-8 text
  no_format_tag,
  no_format_number,        // the line after the format tag holds no token
  format_number_not_whole, // its first token is no decimal integer
  format_number_too_large,
  continuous_format_number,  // 4 or 5, the formats of the continuous files
  wrong_format_number,       // any other unknown format
  no_types_tag,
  types_number_error,  // the wrong number of type counts for the format
  type_count_not_whole,
  type_count_too_large,
  too_many_types,  // past the limits the caller gave
  no_premating_male_tag,
  no_premating_female_tag,
  no_matings_tag,
  missing_mating_rows,  // the file ends before K1 rows, or K1 is negative
  no_female_types,      // K1 is 0
  short_mating_row,     // the first mating row does not hold K2 tokens
  premating_count,      // premating numbers not one per type
  mating_row_length,    // a later mating row does not hold K2 tokens
};

struct DiscreteFailure {
  DiscreteFault kind;
  std::string message;  // names the file (without its folder)
  // What a user needs to mend the file, where the message says too little;
  // often empty. A box shows it after the message and two line ends.
  std::string hint;

  bool operator==(const DiscreteFailure&) const = default;
};

// Which fields of `file` were read before the read ended, in the order the
// file gives them: all of them after a success, formats 1 and 3 never
// reading premating numbers.
struct DiscreteProgress {
  bool format = false;
  bool types = false;      // K1 and K2
  bool male_numbers = false;
  bool female_numbers = false;
};

struct DiscreteRead {
  DiscreteFile file;  // whole after a success; as far as it was read otherwise
  DiscreteProgress progress;
  std::optional<DiscreteFailure> failure;

  bool ok() const { return !failure.has_value(); }
};

// How much a reader takes before it refuses a file. The defaults are the
// readers' own bound: a table whose tokens and whose analysis fit a desktop
// machine's memory several times over (at most 65,536 types a side and
// 4,194,304 cells; a cell's token, count and results take some 200 bytes).
struct DiscreteLimits {
  std::size_t max_line_bytes = std::size_t(64) << 20;
  long long max_types = 65'536;
  long long max_cells = 4'194'304;
  // Ends the message "too many to {purpose}".
  std::string_view purpose = "read";
};

// Reads a discrete mating file from its start. `filename` (the name without
// its folder) is used in the messages. A mating row after the first that
// holds more than K2 tokens is cut after its (K2 + 1)-th token, which keeps
// memory in proportion to the table; it is refused all the same.
DiscreteRead read_discrete(std::istream& in, std::string_view filename, const DiscreteLimits& limits = {});

// The tag lines, recognised on the line with its surrounding white space
// removed and its letters lower-cased.
enum class DiscreteTag { format, types, premating_male, premating_female, matings };
bool is_tag(std::string_view line, DiscreteTag tag);

}  // namespace velutra
