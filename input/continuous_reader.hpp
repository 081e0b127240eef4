// Reading a continuous mating file (.csv, .tsv): the delimiter, the six
// leading rows and the data rows, checked in full before anything is shown.
//
// Plain C++ that returns plain values: the format and the data rows, or what
// is wrong in the file. What a caller does with a failure is its business.
//
// A file is read in steps of a megabyte, twice from its start: once to check
// its text (UTF-8, no NUL, the delimiter), once for its rows. So it is never
// held whole: only the step being read and what the caller keeps of the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

// The largest file read.
inline constexpr std::size_t kMaxContinuousFileBytes = std::size_t(512) << 20;

// What is wrong in a refused file.
enum class ContinuousFault {
  too_large,            // past kMaxContinuousFileBytes
  unreadable,           // the stream failed
  not_utf8,
  nul_byte,
  unclosed_quote,       // a quoted cell runs to the end of the file
  no_delimiter,         // no line points to a comma or a semicolon
  no_format_tag,        // row 1
  no_format_number,     // row 2 missing, or its first cell no integer
  wrong_format_number,  // not 4 or 5
  row3_items,           // row 3 without 3 (format 4) or 1 (format 5) non-blank cells
  row4_items,           // row 4 likewise
  row6_columns,         // row 6 without 4 or 2 non-blank cells
  too_few_rows,         // the file ends before row 6
  data_row_columns,     // a data row without 4 or 2 cells
};

struct ContinuousFailure {
  ContinuousFault kind;
  std::string message;  // names the file (without its folder)
  // What a user needs to mend the file, where the message says too little;
  // often empty. A box shows it after the message and two line ends.
  std::string hint;

  bool operator==(const ContinuousFailure&) const = default;
};

struct ContinuousRead {
  // The format number of row 2, as soon as it was read (also when a later
  // check failed); numbers beyond an int are held at its bounds.
  std::optional<int> format;
  // The data rows (row 7 on) with their cells as read, when gathered.
  std::vector<std::vector<std::string>> rows;
  std::optional<ContinuousFailure> failure;

  bool ok() const { return !failure.has_value(); }
};

// Called with the cells of each data row, in file order, once the row has
// passed its check. A later row may still fail the read.
using DataRowSink = std::function<void(std::span<const std::string> cells)>;

// How a file is read.
struct ContinuousReadOptions {
  // The file's size when known: a file larger than the bound is refused
  // from it, before anything is read.
  std::optional<std::uint64_t> size;
  // Called after each step with the bytes read so far and the bytes the two
  // readings take in all (0 when the size is not known). An exception it
  // throws ends the read and reaches the caller.
  std::function<void(std::uint64_t done, std::uint64_t total)> after_step;
  std::size_t step_bytes = std::size_t(1) << 20;
};

// Reads the whole file. `filename` (without its folder) names the file in
// messages. The data rows are gathered in `rows`. A stream that cannot go
// back to its start (a pipe) is held in memory while it is read.
ContinuousRead read_continuous(std::istream& file, std::string_view filename);

// The same, handing each data row to `sink` instead of gathering them, for
// callers that keep rows in a form of their own.
ContinuousRead read_continuous(std::istream& file, std::string_view filename, const DataRowSink& sink,
                               const ContinuousReadOptions& options = {});

// The same on text already in memory.
ContinuousRead read_continuous_text(std::string_view text, std::string_view filename, const DataRowSink& sink);

// Whether `cell` holds something besides white space.
bool is_non_blank(std::string_view cell);

// Whether row 1 (its cells) holds the word "#format" or "format".
bool has_format_tag(std::span<const std::string> cells);

// The format number of row 2's first cell: a decimal integer, white space
// around it allowed; none when it is no integer.
std::optional<long long> parse_format_number(std::string_view cell);

}  // namespace velutra
