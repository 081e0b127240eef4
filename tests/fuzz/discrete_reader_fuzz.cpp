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
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Small limits reach the line and grid bounds with short inputs.
  velutra::DiscreteLimits limits;
  if (size > 0 && (data[0] & 1)) {
    limits.max_line_bytes = 40;
    limits.max_types = 6;
    limits.max_cells = 30;
  }

  std::istringstream in(bytes);
  const velutra::DiscreteRead read = velutra::read_discrete(in, "fuzz.txt", limits);
  if (!read.ok()) {
    const velutra::DiscreteFailure& f = *read.failure;
    require(read.file.rows.empty());
    require(!f.message.empty());
    require(velutra::is_valid_utf8(f.message));
    require(f.message.size() < 400);
    return 0;
  }
  const velutra::DiscreteFile& file = read.file;
  require(file.K1 > 0 && file.K1 <= limits.max_types && file.K2 <= limits.max_types);
  require(file.rows.size() == static_cast<std::size_t>(file.K1));
  for (const auto& row : file.rows) {
    require(row.size() == static_cast<std::size_t>(file.K2));
    for (const std::string& token : row) require(!token.empty() && velutra::is_valid_utf8(token));
  }
  if (velutra::has_premating_numbers(file.format)) {
    require(file.N1.size() == static_cast<std::size_t>(file.K1) && file.N2.size() == static_cast<std::size_t>(file.K2));
  }
  return 0;
}
