// Where the text of one run's results block goes in the results pane, and
// the reading of the engine's summary file that fills it.
//
// Every run adds its block at the top of the pane: a title, then the summary
// lines, each inserted at a fixed line counted from the top, so the earlier
// blocks move down unchanged and the newest block comes first.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

// The pane's text tags, in the order they are configured (a later tag wins
// where two set the same option).
inline constexpr const char* kResultTags[] = {"titulo1", "normal", "subrayado", "verde"};

// One insertion into the pane: text at a text index, with its tags.
struct PaneInsert {
  std::string index;
  std::string text;
  std::vector<std::string> tags;
  bool operator==(const PaneInsert&) const = default;
};

// "RESULTS" and an empty line at the very start of the pane.
PaneInsert results_title();

// Summary line `r` (from 0) with a leading space, at its place in the block:
// line 0 on pane line 3 with an empty line after it, line 1 on pane line 5,
// line r from 2 on pane line r + 4. `had_line_end` keeps the line end it was
// read with (the file's last line may have none).
PaneInsert summary_line(std::size_t r, std::string_view line, bool had_line_end);

// "VTSummary_{input file}.out" in `results_folder`, the folder the contract's
// rule chose (contract::results_folder).
std::string summary_path(std::string_view results_folder, std::string_view input_file);

// Longest summary line shown whole. A longer line is shown cut to this many
// bytes and marked "…": the text widget lays out a line as a whole, and a
// huge one would freeze the window.
inline constexpr std::size_t kMaxSummaryLine = std::size_t(1) << 20;

struct SummaryRead {
  enum class Outcome {
    complete,      // every line placed
    cannot_open,   // nothing placed
    failed,        // the lines before the failure were placed
  };
  Outcome outcome = Outcome::complete;
  std::string error;  // what went wrong, for the console
  std::size_t lines = 0;
  // Lines (counted from 1) shown otherwise than written: cut short, or with
  // bytes that are not UTF-8 replaced by U+FFFD.
  std::vector<std::size_t> cut_lines, repaired_lines;
};

using PlaceLine = std::function<void(const PaneInsert&)>;

// Reads the summary line by line (LF, CR LF and CR end a line) and hands
// each line's insertion to `place` as it is read. A line longer than
// `max_line` bytes is cut, malformed UTF-8 is repaired, and both are
// recorded; only a failing read stops it.
SummaryRead read_summary(std::istream& in, const PlaceLine& place,
                         std::size_t max_line = kMaxSummaryLine);

// When the block's summary was not shown exactly as written: a line saying
// what was changed, placed first in the block, under its title (the block's
// lines move down by one). Nothing when it was shown as written.
std::optional<PaneInsert> changes_note(const SummaryRead& read, std::size_t max_line = kMaxSummaryLine);

// Opens the file at `path` (operating-system bytes) and reads it so.
SummaryRead read_summary_file(const std::string& path, const PlaceLine& place,
                              std::size_t max_line = kMaxSummaryLine);

// Whether anything exists at `path` (a link is followed).
bool something_exists_at(const std::string& path);

}  // namespace velutra

namespace velutra {

// Writes `text` to `out` with every malformed UTF-8 sequence replaced by
// U+FFFD, a slice at a time, so a huge text is never copied whole.
void write_repaired_utf8(std::ostream& out, std::string_view text);

}  // namespace velutra
