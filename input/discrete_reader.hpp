// The discrete mating file (.txt, .dat): a tagged text file with a format
// number, the numbers of female and male types, for some formats the
// premating numbers of each type, and one row of mating counts per female
// type. Only the structure is checked; every count is kept as a text token.
//
// Plain C++, no toolkit: the window shows the failure's box and ends the load
// (or the program); other callers decide for themselves.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_state.hpp"

namespace velutra {

// One text token per male type, one row per female type, in file order.
using MatingRow = std::vector<std::string>;
using MatingRows = std::vector<MatingRow>;

struct ReadFailure {
  enum class Outcome {
    reset_with_box,  // show `message`, then the load reset
    reset_silent,    // the load reset, no box (`message` is empty)
    fatal,           // show `message`, then end the program with status 1
  };
  Outcome outcome = Outcome::reset_with_box;
  std::string message;

  bool operator==(const ReadFailure&) const = default;
};

// What a reader accepts before it refuses a file as unreasonable.
struct DiscreteLimits {
  // A mating row of a few hundred counts is a few kilobytes; a longer line
  // is not a mating file.
  std::size_t max_line_bytes = std::size_t(1) << 20;
  // The window shows one widget per cell and per type. Tk needs about 6
  // seconds to show a grid of 101 x 101 cells and 2 to remove it again, 27
  // and 21 seconds for 151 x 151, 85 and 69 for 201 x 201 (Tk gives every
  // window an X input context: a round trip to the X server each, kept in
  // lists whose upkeep grows with the square of their number), so the grid
  // is held to 101 x 101 cells. The X server refuses a window above 32767 pixels, some 585
  // columns (56 pixels each) or 1170 rows (28 pixels), so neither side may
  // pass 500 types whatever the other holds.
  long long max_types = 500;
  long long max_cells = 101LL * 101LL;

  // No bound but the range of an int, for callers that show no grid.
  static DiscreteLimits unbounded();
};

struct DiscreteRead {
  MatingRows rows;                     // the K1 mating rows, when the read succeeded
  std::optional<ReadFailure> failure;  // what went wrong otherwise

  bool ok() const { return !failure.has_value(); }
};

// Reads a discrete mating file from its start. `filename` (the name without
// its folder) is used in the messages. `format`, then `K1` and `K2`, then
// `N2`, then `N1` are written into `state` as each is read, and stay there
// when a later step fails; formats 1 and 3 leave `N1` and `N2` alone.
//
// A mating row after the first that holds more than K2 tokens is cut after
// its (K2 + 1)-th token, which keeps memory in proportion to the grid; it
// fails check_grid all the same.
DiscreteRead read_discrete(std::istream& in, std::string_view filename, InputState& state,
                           const DiscreteLimits& limits = {});

// The lengths a grid of (K1 + 1) x (K2 + 1) cells needs: K2 premating male
// numbers and K1 female ones (formats 0, 2 and 15), K1 rows of K2 tokens.
// Run before any widget is built, so a refused file leaves nothing behind.
std::optional<ReadFailure> check_grid(const InputState& state, const MatingRows& rows,
                                      std::string_view filename);

// Formats whose file carries the premating numbers of each type.
bool has_premating_numbers(int format);

// The tag lines, recognised on the line with its surrounding white space
// removed and its letters lower-cased.
enum class DiscreteTag { format, types, premating_male, premating_female, matings };
bool is_tag(std::string_view line, DiscreteTag tag);

}  // namespace velutra
