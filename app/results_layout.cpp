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

SummaryRead read_summary(std::istream& in, const PlaceLine& place, std::size_t max_line) {
  SummaryRead read;
  LineReader reader(in, max_line);
  std::string line;
  for (;;) {
    errno = 0;
    const LineReader::Status status = reader.next(line);
    const int error = errno;
    switch (status) {
      case LineReader::Status::end:
        return read;
      case LineReader::Status::too_long:
        read.outcome = SummaryRead::Outcome::failed;
        read.error = "line " + std::to_string(read.lines + 1) + " is longer than " +
                     std::to_string(max_line) + " bytes";
        return read;
      case LineReader::Status::read_error:
        read.outcome = SummaryRead::Outcome::failed;
        read.error = error != 0 ? std::strerror(error) : "read error";
        return read;
      case LineReader::Status::line:
        break;
    }
    if (const std::size_t bad = first_invalid_utf8(line); bad != std::string::npos) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[bad]));
      read.outcome = SummaryRead::Outcome::failed;
      read.error = std::string("invalid UTF-8 byte ") + byte + " in line " +
                   std::to_string(read.lines + 1);
      return read;
    }
    place(summary_line(read.lines, line, reader.had_line_end()));
    ++read.lines;
  }
}

SummaryRead read_summary_file(const std::string& path, const PlaceLine& place,
                              std::size_t max_line) {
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
        --end;
      }
    }
    const std::string_view slice = text.substr(start, end - start);
    if (is_valid_utf8(slice)) out.write(slice.data(), static_cast<std::streamsize>(slice.size()));
    else out << repair_utf8(slice);
    start = end;
  }
}

}  // namespace velutra
