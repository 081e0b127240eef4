/*
 * Turns a summary file into a series of text insertions without touching the widget itself.
 * read_summary_file opens the file and passes the stream to read_summary, which cuts and repairs
 * each line, has summary_line work out its position and hands it to the caller's callback at once.
 * The positions hold only if the title is already in place and the lines go in from 0 upwards. The
 * finished SummaryRead then feeds changes_note. write_repaired_utf8 stands apart and serves long
 * texts bound for a stream.
 */
#include "app/results_layout.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/contract.hpp"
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

std::string summary_path(std::string_view results_folder, std::string_view input_file) {
  std::string path(results_folder);
  path += '/';
  path += contract::summary_file_name(input_file);
  return path;
}

namespace {

// Drops a character that the cut at the end of `line` left incomplete.
void drop_partial_character(std::string& line) {
  // Looks for the last lead byte, at most three bytes back because an incomplete sequence has no
  // more. A line ending in E2 80 finds E2 at back = 2, which announces 3 bytes, so both go; one
  // ending in C3 A9 is complete and stays. Three continuation bytes in a row leave the line as it
  // is.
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

// 1048576 gives "1 MiB", 1500000 gives "1500000 bytes".
std::string size_text(std::size_t bytes) {
  if (bytes % (std::size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

SummaryRead read_summary(std::istream& in, const PlaceLine& place, std::size_t max_line) {
  SummaryRead read;
  LineReader reader(in, max_line);
  reader.cut_long_lines();
  std::string line;
  for (;;) {
    // Cleared before the read and copied right after it, so the error reported belongs to this
    // read and not to an earlier call. If it is still 0 after a failure, a fixed text is used.
    errno = 0;
    const LineReader::Status status = reader.next(line);
    const int error = errno;
    switch (status) {
      case LineReader::Status::end:
        // The outcome is still `complete` here, also for an empty file, which gives zero lines.
        return read;
      case LineReader::Status::too_long:  // not while long lines are cut
      case LineReader::Status::read_error:
        read.outcome = SummaryRead::Outcome::failed;
        read.error = error != 0 ? std::strerror(error) : "read error";
        return read;
      case LineReader::Status::line:
        break;
    }
    // read.lines is both the count of lines placed so far and the index from 0 of the current one;
    // people are shown numbers from 1.
    const std::size_t number = read.lines + 1;
    if (reader.was_cut()) {
      // Must come before the UTF-8 check, or a character split by the cut would be reported as
      // malformed input.
      drop_partial_character(line);
      read.cut_lines.push_back(number);
    }
    if (first_invalid_utf8(line) != std::string::npos) {
      line = repair_utf8(line);
      read.repaired_lines.push_back(number);
    }
    // Added after the repair and on top of the cut text, so the line shown can be longer than
    // max_line.
    if (reader.was_cut()) line += "\xE2\x80\xA6";  // U+2026
    place(summary_line(read.lines, line, reader.had_line_end()));
    ++read.lines;
  }
}

// The note goes in at 3.0, so place it after the last summary line: put in earlier, it would shift
// the fixed positions of summary_line by one. Give it the same max_line as the reading, since the
// text quotes that limit.
std::optional<PaneInsert> changes_note(const SummaryRead& read, std::size_t max_line) {
  std::vector<std::string> changes;
  if (!read.cut_lines.empty()) {
    changes.push_back(line_list(read.cut_lines) + " longer than " + size_text(max_line) +
                      ", cut short and marked \xE2\x80\xA6");
  }
  if (!read.repaired_lines.empty()) {
    changes.push_back(line_list(read.repaired_lines) +
                      " with bytes that are not UTF-8, shown as \xEF\xBF\xBD");
  }
  if (changes.empty()) return std::nullopt;
  std::string text = " Note: this summary is not shown exactly as written: ";
  for (std::size_t i = 0; i < changes.size(); ++i) text += (i ? "; " : "") + changes[i];
  text += ".\n";
  return PaneInsert{"3.0", std::move(text), {"normal"}};
}

SummaryRead read_summary_file(const std::string& path, const PlaceLine& place,
                              std::size_t max_line) {
  // A failed open need not set errno, so it starts from 0 and a fixed text stands in when it stays
  // 0.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int error = errno;
    SummaryRead read;
    read.outcome = SummaryRead::Outcome::cannot_open;
    read.error = error != 0 ? std::strerror(error) : "cannot open the file";
    return read;
  }
  return read_summary(file, place, max_line);
}

bool something_exists_at(const std::string& path) {
  struct stat info;
  // A link whose target is missing counts as nothing, and so does a path that cannot be looked up,
  // for instance for lack of permission.
  return ::stat(path.c_str(), &info) == 0;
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
        // text[end] would be the first byte of the next slice. If it is the A6 of E2 80 A6, two
        // steps back put `end` on E2. `end` stays above `start`, so every pass writes something
        // and the loop ends.
        --end;
      }
    }
    const std::string_view slice = text.substr(start, end - start);
    // A valid slice is written straight from the view; only a slice that needs repair is copied.
    if (is_valid_utf8(slice)) out.write(slice.data(), static_cast<std::streamsize>(slice.size()));
    else out << repair_utf8(slice);
    start = end;
  }
}

}  // namespace velutra
