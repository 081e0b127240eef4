// Reads text line by line; LF, CR LF and CR each end a line.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace velutra {

class LineReader {
 public:
  enum class Status {
    line,        // `line` holds the next line, without its line end
    end,         // no more lines
    too_long,    // a line passed `max_line_bytes`; reading stops here
    read_error,  // the stream failed (not at its end)
  };

  explicit LineReader(std::istream& in, std::size_t max_line_bytes = std::size_t(1) << 30)
      : in_(in), max_line_(max_line_bytes) {}

  Status next(std::string& line);

  // Whether the line last returned ended with a line end (the last line of a
  // file may have none).
  bool had_line_end() const { return had_end_; }
  // Number of lines returned so far.
  std::size_t line_number() const { return count_; }

 private:
  bool fill();

  std::istream& in_;
  std::size_t max_line_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool had_end_ = false;
  std::size_t count_ = 0;
};

}  // namespace velutra
