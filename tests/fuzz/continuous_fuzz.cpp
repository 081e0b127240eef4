// Run (from the top of the repository, about ten minutes):
//   see tests/fuzz/README.md for the one-line build and run command.
// libFuzzer target for the continuous mating file reader: the CSV records,
// the delimiter rule and the structure checks, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "input/continuous_reader.hpp"
#include "input/csv_reader.hpp"
#include "input/delimiter.hpp"

using namespace velutra;

namespace {

// The whole reader: a verdict with a message, or rows of the right width.
void check_whole_read(std::string_view text) {
  std::size_t width = 0;
  bool width_ok = true;
  const ContinuousRead read = read_continuous_text(
      text, "f.csv", [&](std::span<const std::string> cells) {
        if (width == 0) width = cells.size();
        if (cells.size() != width) width_ok = false;
      });
  if (read.ok()) {
    if (read.format != 4 && read.format != 5) std::abort();
    if (width != 0 && width != static_cast<std::size_t>(*read.format == 4 ? 4 : 2)) std::abort();
    if (!width_ok) std::abort();
  } else if (read.failure->message.empty()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The CSV reader on its own, with the delimiter the text itself suggests
  // and with a comma: it must end, and every record must move forward.
  const std::optional<char> found = find_delimiter(text);
  if (found && *found != ',' && *found != ';') std::abort();
  for (const char delimiter : {found.value_or(';'), ','}) {
    CsvReader csv(text, delimiter);
    std::vector<std::string> cells;
    std::size_t records = 0;
    std::size_t cell_bytes = 0;
    CsvReader::Status status;
    while ((status = csv.next(cells)) == CsvReader::Status::record) {
      ++records;
      for (const std::string& c : cells) cell_bytes += c.size();
      if (records > size + 1 || cell_bytes > size) std::abort();
      if (csv.record_number() != records || csv.line_number() > size + 1) std::abort();
    }
  }

  check_whole_read(text);
  // Most random bytes stop at the text checks; the same bytes made into
  // valid UTF-8 without NUL reach the structure checks.
  if (!is_valid_utf8(text) || text.find('\0') != std::string_view::npos) {
    std::string repaired = repair_utf8(text);
    for (char& c : repaired)
      if (c == '\0') c = ' ';
    check_whole_read(repaired);
  }

  // Through a stream in small steps, as the window reads files: the same
  // outcome as the whole text read at once.
  std::istringstream in{std::string(text)};
  ContinuousReadOptions steps;
  steps.step_bytes = 7;
  const auto none = [](std::span<const std::string>) {};
  const ContinuousRead streamed = read_continuous(in, "f.csv", none, steps);
  const ContinuousRead whole = read_continuous_text(text, "f.csv", none);
  if (streamed.format != whole.format || streamed.failure != whole.failure) std::abort();
  return 0;
}
