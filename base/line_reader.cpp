/*
 * Splits a stream into lines out of one buffer, so a line may span several reads. next() searches
 * for a line end from a scan offset and calls fill() when the buffered bytes hold none; pos_ marks
 * the first byte not yet handed out. fill() drops everything before pos_ and resets it to 0, so an
 * offset or pointer into the buffer that is held across a call must be worked out again. Lines
 * over the limit go to cut_line() once cutting is on.
 */
#include "base/line_reader.hpp"

#include <cstring>

namespace velutra {

bool LineReader::fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  constexpr std::size_t kChunk = 1 << 16;
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  in_.read(buffer_.data() + old, kChunk);
  const std::size_t got = static_cast<std::size_t>(in_.gcount());
  buffer_.resize(old + got);
  // A short count means the stream ended or failed. Both set eof_, which stops further reads;
  // failed_ tells a real failure from a plain end of file.
  if (got < kChunk) {
    eof_ = true;
    if (in_.bad() || (in_.fail() && !in_.eof())) failed_ = true;
  }
  return got > 0;
}

namespace {

// The first LF or CR among `n` bytes, or null.
const char* first_line_end(const char* begin, std::size_t n) {
  const void* lf = std::memchr(begin, '\n', n);
  const void* cr = std::memchr(begin, '\r', n);
  if (lf && cr) return static_cast<const char*>(lf < cr ? lf : cr);
  return static_cast<const char*>(lf ? lf : cr);
}

}  // namespace

LineReader::Status LineReader::cut_line(std::string& line) {
  line.assign(buffer_, pos_, max_line_);
  pos_ += max_line_;
  was_cut_ = true;
  ++count_;
  for (;;) {
    const char* begin = buffer_.data() + pos_;
    const std::size_t left = buffer_.size() - pos_;
    const char* stop = first_line_end(begin, left);
    if (stop) {
      std::size_t after = static_cast<std::size_t>(stop - buffer_.data()) + 1;
      if (*stop == '\r' && after == buffer_.size() && !eof_) {
        // A CR at the end of the buffer may be the first half of CR LF.
        pos_ = after;
        fill();
        if (pos_ < buffer_.size() && buffer_[pos_] == '\n') ++pos_;
        had_end_ = true;
        return Status::line;
      }
      if (*stop == '\r' && after < buffer_.size() && buffer_[after] == '\n') ++after;
      pos_ = after;
      had_end_ = true;
      return Status::line;
    }
    // Drops what is buffered at the next fill(), so the rest of an overlong line does not pile up
    // in memory.
    pos_ = buffer_.size();
    if (!fill()) {
      if (failed_) return Status::read_error;
      had_end_ = false;
      return Status::line;
    }
  }
}

LineReader::Status LineReader::next(std::string& line) {
  was_cut_ = false;
  std::size_t scan = pos_;
  for (;;) {
    const char* begin = buffer_.data() + scan;
    const std::size_t left = buffer_.size() - scan;
    const char* stop = first_line_end(begin, left);

    if (stop) {
      const std::size_t at = static_cast<std::size_t>(stop - buffer_.data());
      if (*stop == '\r' && at + 1 == buffer_.size() && !eof_) {
        // A CR at the end of the buffer may be the first half of CR LF.
        scan = at;
        const std::size_t shift = pos_;
        fill();
        // fill() has removed the first `shift` bytes, so scan must move back to stay on the CR:
        // with shift 100, offset 65535 becomes 65435.
        scan -= shift;
        continue;
      }
      // A line of exactly max_line_ bytes passes. On too_long pos_ stays put, so another call
      // meets the same line again unless cutting has been turned on.
      if (at - pos_ > max_line_) return cut_long_ ? cut_line(line) : Status::too_long;
      line.assign(buffer_, pos_, at - pos_);
      std::size_t after = at + 1;
      if (*stop == '\r' && after < buffer_.size() && buffer_[after] == '\n') ++after;
      pos_ = after;
      had_end_ = true;
      ++count_;
      return Status::line;
    }
    if (buffer_.size() - pos_ > max_line_) return cut_long_ ? cut_line(line) : Status::too_long;
    scan = buffer_.size();
    const std::size_t shift = pos_;
    if (!fill()) {
      if (failed_) return Status::read_error;
      if (pos_ == buffer_.size()) return Status::end;
      if (buffer_.size() - pos_ > max_line_) return cut_long_ ? cut_line(line) : Status::too_long;
      line.assign(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      had_end_ = false;
      ++count_;
      return Status::line;
    }
    scan -= shift;
  }
}

}  // namespace velutra
