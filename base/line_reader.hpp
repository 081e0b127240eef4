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
    too_long,    // a line passed `max_line_bytes`; reading stops here (unless
                 // long lines are cut, see `cut_long_lines`)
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

  // From now on a line longer than `max_line_bytes` is returned cut to its
  // first `max_line_bytes` bytes, the rest of it passed over unread into
  // memory, instead of stopping the reading.
  void cut_long_lines() { cut_long_ = true; }
  // Whether the line last returned was cut.
  bool was_cut() const { return was_cut_; }

 private:
  bool fill();
  // Returns the first `max_line_` bytes of the line at `pos_` and passes over
  // the rest of it.
  Status cut_line(std::string& line);

  std::istream& in_;
  std::size_t max_line_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool had_end_ = false;
  bool cut_long_ = false;
  bool was_cut_ = false;
  std::size_t count_ = 0;
};

}  // namespace velutra
