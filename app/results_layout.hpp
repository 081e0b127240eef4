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
#include <memory>
#include <vector>

namespace velutra {

class LineReader;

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


// Longest summary line shown whole. A longer line is shown cut to this many
// bytes and marked "…": the text widget lays out a line as a whole, and a
// huge one would freeze the window.
inline constexpr std::size_t kMaxSummaryLine = std::size_t(1) << 20;

// Most of a summary the pane shows: a larger one is shown up to here, with a
// note naming the file that holds the rest. The text widget keeps what it
// shows in memory several times over, and lays it out as it is scrolled.
inline constexpr std::size_t kMaxSummaryShown = std::size_t(16) << 20;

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
  // Bytes of the summary read so far.
  std::size_t bytes = 0;
  // Why the lines after `lines` are not shown, when they are not.
  enum class Rest { none, too_large, stopped };
  Rest rest = Rest::none;
  std::size_t max_bytes = kMaxSummaryShown;
};

using PlaceLine = std::function<void(const PaneInsert&)>;

// Reads a summary a step at a time, so that a large one leaves the window
// answering between steps: line by line (LF, CR LF and CR end a line), each
// line's insertion handed to `place` as it is read. A line longer than
// `max_line` bytes is cut and malformed UTF-8 repaired, both recorded; once
// `max_bytes` have been read the rest is left unread.
class SummaryReader {
 public:
  explicit SummaryReader(std::istream& in, std::size_t max_line = kMaxSummaryLine,
                         std::size_t max_bytes = kMaxSummaryShown);
  ~SummaryReader();
  // Reads on until about `budget` more bytes have been read or the summary
  // ends. True while there is more to read.
  bool step(const PlaceLine& place, std::size_t budget);
  // Leaves the rest unread, as the user asked.
  void stop();
  const SummaryRead& read() const { return read_; }

 private:
  // (Held apart: Xlib's headers, which the window's units include, define
  // a macro of the name of its status type.)
  std::unique_ptr<LineReader> reader_;
  std::size_t max_line_;
  SummaryRead read_;
  bool done_ = false;
};

// Joins the insertions of consecutive summary lines that follow one another
// in the pane and share their tags into one, so a long summary costs the
// pane a few large insertions rather than one a line.
class InsertBatch {
 public:
  explicit InsertBatch(PlaceLine place) : place_(std::move(place)) {}
  void add(const PaneInsert& insert);
  // Places what is held.
  void flush();

 private:
  PlaceLine place_;
  std::optional<PaneInsert> pending_;
  std::size_t pending_line_ = 0, pending_lines_ = 0;
};

// Reads the summary line by line (LF, CR LF and CR end a line) and hands
// each line's insertion to `place` as it is read. A line longer than
// `max_line` bytes is cut, malformed UTF-8 is repaired, and both are
// recorded; only a failing read stops it.
SummaryRead read_summary(std::istream& in, const PlaceLine& place,
                         std::size_t max_line = kMaxSummaryLine);

// When the block's summary was not shown exactly as written, or not whole:
// a line saying what was changed or left out, and where the whole summary
// is (`file`), placed first in the block, under its title (the block's
// lines move down by one). Nothing when it was shown as written.
std::optional<PaneInsert> changes_note(const SummaryRead& read, std::size_t max_line = kMaxSummaryLine,
                                       std::string_view file = {});

// ---- The results area's size ----
//
// At the window's default size the results area has its base size; a
// larger window gives it all its extra width and height, so the other areas
// keep the places and sizes they have at the default size. The window's
// grid asks for the sum of its columns (and rows); the area's column (row)
// asks for the larger of the area and whatever else is in it.
struct AreaRequest {
  int root_width = 0, root_height = 0;  // what the window's grid asks for now
  bool area_shown = false;              // whether the area is in the grid now
  int area_width = 0, area_height = 0;  // the area now, with its padding
  int base_width = 0, base_height = 0;  // the area at base size, with its padding
  int column_other = 0;                 // the widest other widget of its column, with padding
  int row_other = 0;                    // the tallest other widget of its row, with padding
};
// The grid's request with the area at its base size (the request as it is
// while the area is hidden).
int request_width_at_base(const AreaRequest& r);
int request_height_at_base(const AreaRequest& r);
// How much larger than its base the area is made in a window `window`
// pixels wide (or high) whose default is `default_size`, when the content
// needs `needed` at the area's base size: the room beyond both, never less
// than 0.
int area_growth(int window, int default_size, int needed);

}  // namespace velutra

namespace velutra {

// Writes `text` to `out` with every malformed UTF-8 sequence replaced by
// U+FFFD, a slice at a time, so a huge text is never copied whole.
void write_repaired_utf8(std::ostream& out, std::string_view text);

}  // namespace velutra
