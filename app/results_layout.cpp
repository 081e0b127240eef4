/*
 * Turns a summary stream into positioned insertions for a text pane and works out sizes for the
 * results area. SummaryReader reads lines, cuts and repairs them, and hands the result of
 * summary_line to a callback, recording what it changed in a SummaryRead from which changes_note
 * words its note. InsertBatch can stand between the reader and the pane to join neighbouring
 * insertions. Positions count on the earlier insertions being in place, so the order must be kept.
 * The size functions are plain arithmetic without state.
 */
#include "app/results_layout.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/line_reader.hpp"
#include "base/utf8.hpp"

namespace velutra {

PaneInsert results_title() {
  return {"1.0", "RESULTS\n\n", {"verde", "titulo1", "subrayado"}};
}

PaneInsert summary_line(std::size_t r, std::string_view line, bool had_line_end) {
  std::string text = " ";
  text += line;
  if (had_line_end) text += '\n';
  switch (r) {
    case 0:
      text += '\n';
      return {"3.0", std::move(text), {"normal"}};
    case 1:
      return {"5.0", std::move(text), {"normal", "verde"}};
    default:
      return {std::to_string(r + 4) + ".0", std::move(text), {"normal"}};
  }
}

namespace {

// Drops a character that the cut at the end of `line` left incomplete.
void drop_partial_character(std::string& line) {
  // An incomplete character has at most three bytes, so looking back further is pointless. A line
  // ending in E2 80 finds E2 at back = 2 with length 3 and loses both bytes; with E2 80 A6 the
  // length equals back and nothing is dropped.
  for (std::size_t back = 1; back <= 3 && back <= line.size(); ++back) {
    const auto b = static_cast<unsigned char>(line[line.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length > back) line.resize(line.size() - back);
    return;
  }
}

std::string line_list(const std::vector<std::size_t>& lines) {
  constexpr std::size_t kNamed = 5;
  std::string out = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(lines[i]);
  }
  if (lines.size() > kNamed) out += " and " + std::to_string(lines.size() - kNamed) + " more";
  return out;
}

std::string size_text(std::size_t bytes) {
  // Only exact multiples are given in MiB: 1048576 becomes "1 MiB", while 1500000 stays "1500000
  // bytes".
  if (bytes % (std::size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

SummaryReader::SummaryReader(std::istream& in, std::size_t max_line, std::size_t max_bytes)
    : reader_(std::make_unique<LineReader>(in, max_line)), max_line_(max_line) {
  reader_->cut_long_lines();
  read_.max_bytes = max_bytes;
}

// Defined here because the header only declares LineReader, and unique_ptr needs the complete type
// to delete it.
SummaryReader::~SummaryReader() = default;

void SummaryReader::stop() {
  // A summary that has already ended keeps its recorded result, so a late stop does not mark it as
  // stopped.
  if (done_) return;
  done_ = true;
  read_.rest = SummaryRead::Rest::stopped;
}

bool SummaryReader::step(const PlaceLine& place, std::size_t budget) {
  // The budget is tested between lines, so a step can overshoot it by the last line read. It must
  // be above 0: with 0 the loop reads nothing and the function keeps returning true.
  const std::size_t until = read_.bytes + budget;
  std::string line;
  while (!done_ && read_.bytes < until) {
    // The limit is tested before a line is read, so the line that crosses it is still shown whole.
    // One more read then tells a summary that just fits from one that goes on.
    if (read_.bytes >= read_.max_bytes) {
      // Whatever follows, even an empty last line, is left unshown.
      std::string next;
      if (reader_->next(next) == LineReader::Status::line) read_.rest = SummaryRead::Rest::too_large;
      done_ = true;
      break;
    }
    // Cleared so that an older error is not taken for this read's, and saved right after the call
    // before anything else can change it.
    errno = 0;
    const LineReader::Status status = reader_->next(line);
    const int error = errno;
    switch (status) {
      case LineReader::Status::end:
        done_ = true;
        // Goes back to the loop's condition, which ends it as done_ is set; a break would only
        // leave the switch and place a line that was not read.
        continue;
      case LineReader::Status::too_long:  // not while long lines are cut
      case LineReader::Status::read_error:
        read_.outcome = SummaryRead::Outcome::failed;
        read_.error = error != 0 ? std::strerror(error) : "read error";
        done_ = true;
        continue;
      case LineReader::Status::line:
        break;
    }
    // A cut line counts for at most max_line_ bytes and a CR LF for one, so this can be less than
    // what was taken from the stream.
    read_.bytes += std::min(line.size(), max_line_) + (reader_->had_line_end() ? 1 : 0);
    const std::size_t number = read_.lines + 1;
    if (reader_->was_cut()) {
      // Done before the UTF-8 check; otherwise a character split by the cut would be recorded as
      // malformed in the file.
      drop_partial_character(line);
      read_.cut_lines.push_back(number);
    }
    if (first_invalid_utf8(line) != std::string::npos) {
      line = repair_utf8(line);
      read_.repaired_lines.push_back(number);
    }
    // Added last, so a shown line can be three bytes longer than max_line_.
    if (reader_->was_cut()) line += "\xE2\x80\xA6";  // U+2026
    place(summary_line(read_.lines, line, reader_->had_line_end()));
    ++read_.lines;
  }
  // True can still be followed by a step that places nothing, when the last line used up the
  // budget and the end has not been met yet.
  return !done_;
}

SummaryRead read_summary(std::istream& in, const PlaceLine& place, std::size_t max_line) {
  // The largest size_t lifts the limit on the total, so only the end or a read error finishes the
  // loop below.
  SummaryReader reader(in, max_line, static_cast<std::size_t>(-1));
  while (reader.step(place, std::size_t(1) << 20)) {
  }
  return reader.read();
}

namespace {

// Takes the number before the dot, 12 from "12.0". The index must begin with digits, as stoul
// throws on one such as "end".
std::size_t line_of(const std::string& index) { return std::stoul(index.substr(0, index.find('.'))); }

std::size_t line_ends(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

void InsertBatch::add(const PaneInsert& insert) {
  const std::size_t line = line_of(insert.index);
  // The held text must end its last line and the new one must start on the line right after it:
  // text held at 6.0 with two line ends is joined by an insertion at 8.0, not by one at 9.0.
  if (pending_ && insert.tags == pending_->tags && insert.index.ends_with(".0") &&
      !pending_->text.empty() && pending_->text.back() == '\n' && line == pending_line_ + pending_lines_) {
    pending_->text += insert.text;
    pending_lines_ += line_ends(insert.text);
    return;
  }
  // What is held goes out before the new insertion is taken, which keeps the order of the
  // positions.
  flush();
  pending_ = insert;
  pending_line_ = line;
  pending_lines_ = line_ends(insert.text);
}

// Must be called after the last add, since the class has no destructor that places what is still
// held. With nothing held it does nothing.
void InsertBatch::flush() {
  if (!pending_) return;
  place_(*pending_);
  pending_.reset();
}

// Looks at the cut and repaired lines and at `rest`, not at `outcome`, so a failed read alone
// gives no note.
std::optional<PaneInsert> changes_note(const SummaryRead& read, std::size_t max_line, std::string_view file) {
  std::vector<std::string> changes;
  if (!read.cut_lines.empty()) {
    changes.push_back(line_list(read.cut_lines) + " longer than " + size_text(max_line) +
                      ", cut short and marked \xE2\x80\xA6");
  }
  if (!read.repaired_lines.empty()) {
    changes.push_back(line_list(read.repaired_lines) +
                      " with bytes that are not UTF-8, shown as \xEF\xBF\xBD");
  }
  std::string rest;
  const std::string lines = std::to_string(read.lines) + (read.lines == 1 ? " line" : " lines");
  const std::string where = file.empty() ? "" : "; the whole summary is in " + std::string(file);
  switch (read.rest) {
    case SummaryRead::Rest::none:
      break;
    case SummaryRead::Rest::too_large:
      rest = "this summary is larger than the " + size_text(read.max_bytes) + " the pane shows: only its first " +
             lines + " are shown" + where;
      break;
    case SummaryRead::Rest::stopped:
      rest = "showing this summary was stopped after its first " + lines + where;
      break;
  }
  if (changes.empty() && rest.empty()) return std::nullopt;
  std::string text = " Note: ";
  if (!changes.empty()) {
    text += "this summary is not shown exactly as written: ";
    for (std::size_t i = 0; i < changes.size(); ++i) text += (i ? "; " : "") + changes[i];
    text += ".";
    if (!rest.empty()) {
      // After the sentence on changes the rest starts a new one and needs a capital. The cast
      // matters because toupper is undefined for negative char values.
      rest[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
      text += " ";
    }
  }
  if (!rest.empty()) text += rest + ".";
  text += "\n";
  return PaneInsert{"3.0", std::move(text), {"normal"}};
}

int request_width_at_base(const AreaRequest& r) {
  if (!r.area_shown) return r.root_width;
  // Takes the area's column out of the sum and puts it back at base size. With root 900, other
  // 300, area 500 and base 400 this gives 900 - 500 + 400 = 800; with other 600 the column's width
  // does not depend on the area and 900 stays.
  return r.root_width - std::max(r.column_other, r.area_width) + std::max(r.column_other, r.base_width);
}

int request_height_at_base(const AreaRequest& r) {
  if (!r.area_shown) return r.root_height;
  return r.root_height - std::max(r.row_other, r.area_height) + std::max(r.row_other, r.base_height);
}

int area_growth(int window, int default_size, int needed) {
  // A window of 1000 with default 800 and needed 850 gives 150; one of 700 gives 0.
  return std::max(0, window - std::max(default_size, needed));
}

}  // namespace velutra

namespace velutra {

void write_repaired_utf8(std::ostream& out, std::string_view text) {
  constexpr std::size_t kSlice = std::size_t(1) << 20;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    if (end - start > kSlice) {
      end = start + kSlice;
      // Cut before a byte that starts a sequence, never inside one: a
      // well-formed sequence then lies wholly in one slice, and a malformed
      // one is replaced the same on either side of the cut.
      for (int back = 0; back < 3 && end > start + 1 &&
                         (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
           ++back) {
        --end;
      }
    }
    const std::string_view slice = text.substr(start, end - start);
    // A well-formed slice is written straight from the caller's text; only a slice with bad bytes
    // costs a repaired copy, of about 1 MiB of input at most.
    if (is_valid_utf8(slice)) out.write(slice.data(), static_cast<std::streamsize>(slice.size()));
    else out << repair_utf8(slice);
    start = end;
  }
}

}  // namespace velutra
