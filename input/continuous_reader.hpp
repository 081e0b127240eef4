// Reading a continuous mating file (.csv, .tsv) without the window: the
// delimiter, the six leading rows and the data rows, checked in full before
// anything is shown.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_state.hpp"

namespace velutra {

// The largest file read; the whole file is held in memory while it is read.
inline constexpr std::size_t kMaxContinuousFileBytes = std::size_t(512) << 20;

// What reading a continuous mating file gave.
struct ContinuousRead {
  bool ok = false;
  int format = 0;  // 4 or 5 when ok
  // The data rows (row 7 on) with their cells as read, when ok and gathered.
  std::vector<std::vector<std::string>> rows;
  // When not ok: the text of the error box, or none when the load ends
  // without a box.
  std::optional<std::string> message;
};

// Called with the cells of each data row, in file order, once the row has
// passed its check. A later row may still fail the read.
using DataRowSink = std::function<void(std::span<const std::string> cells)>;

// Reads the whole file. `filename` (without its folder) names the file in
// messages. `state.format` is set as soon as row 2 has been read and stays
// set when a later check fails; nothing else of `state` is touched.
ContinuousRead read_continuous(std::istream& file, std::string_view filename, InputState& state);

// The same, handing each data row to `sink` instead of gathering them in
// `rows`, for callers that keep rows in a form of their own.
ContinuousRead read_continuous(std::istream& file, std::string_view filename, InputState& state,
                               const DataRowSink& sink);

// The same on text already in memory.
ContinuousRead read_continuous_text(std::string_view text, std::string_view filename,
                                    InputState& state, const DataRowSink& sink);

// Whether `cell` holds something besides white space.
bool is_non_blank(std::string_view cell);

// Whether row 1 (its cells) holds the word "#format" or "format".
bool has_format_tag(std::span<const std::string> cells);

// The format number of row 2's first cell: a decimal integer, white space
// around it allowed; none when it is no integer.
std::optional<long long> parse_format_number(std::string_view cell);

}  // namespace velutra
