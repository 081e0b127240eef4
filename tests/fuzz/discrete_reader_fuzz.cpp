// Feeds arbitrary bytes to the discrete mating file reader and checks what
// every caller relies on: no crash, a failure that says what went wrong in
// text the window can show, and rows that fit the type counts on success.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/utf8.hpp"
#include "input/discrete_reader.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velutra::ReadFailure;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Small limits reach the line and grid bounds with short inputs.
  velutra::DiscreteLimits limits;
  if (size > 0 && (data[0] & 1)) {
    limits.max_line_bytes = 40;
    limits.max_types = 6;
    limits.max_cells = 30;
  }

  std::istringstream in(bytes);
  velutra::InputState state;
  const velutra::DiscreteRead read = velutra::read_discrete(in, "fuzz.txt", state, limits);
  if (!read.ok()) {
    const ReadFailure& f = *read.failure;
    require(read.rows.empty());
    require((f.outcome == ReadFailure::Outcome::reset_silent) == f.message.empty());
    require(velutra::is_valid_utf8(f.message));
    require(f.message.size() < 400);
    return 0;
  }
  require(state.K1 > 0 && state.K1 <= limits.max_types && state.K2 <= limits.max_types);
  require(read.rows.size() == static_cast<std::size_t>(state.K1));
  require(read.rows.front().size() == static_cast<std::size_t>(state.K2));
  for (const auto& row : read.rows) {
    require(row.size() <= static_cast<std::size_t>(state.K2) + 1);
    for (const std::string& token : row) require(!token.empty() && velutra::is_valid_utf8(token));
  }
  const auto fit = velutra::check_grid(state, read.rows, "fuzz.txt");
  if (fit) require(!fit->message.empty() && velutra::is_valid_utf8(fit->message));
  return 0;
}
