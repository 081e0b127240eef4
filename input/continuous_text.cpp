/*
 * Feeds a text to its checks and to the CSV reader one step at a time, joining what a step cuts in
 * two. A pass starts with rewind() and then alternates between using text() and calling advance()
 * with the bytes used; whatever was not used stands at the front of the next text(). TextScan goes
 * through the first pass and finds the delimiter, which RecordStream needs for the second. Views
 * from text() into a stream's buffer last only until the next advance().
 */
#include "input/continuous_text.hpp"

#include <algorithm>
#include <cstring>

#include "base/utf8.hpp"
#include "input/delimiter.hpp"

namespace velutra {

// ---- TextPieces ----

TextPieces::TextPieces(std::istream& in, const ContinuousReadOptions& options, std::uint64_t bound)
    : in_(&in), options_(&options), bound_(bound) {
  // A stream that cannot tell where it is cannot go back there either.
  if (in.tellg() == std::istream::pos_type(-1)) {
    // The failed tellg() may leave the stream in a failed state, in which read() would deliver
    // nothing.
    in.clear();
    read_all();
  }
}

TextPieces::TextPieces(std::string_view text) : whole_(text), in_memory_(true), at_end_(true) {}

void TextPieces::read_all() {
  in_memory_ = true;
  std::string all;
  while (*in_ && all.size() <= bound_) {
    const std::size_t old = all.size();
    all.resize(old + options_->step_bytes);
    in_->read(all.data() + old, static_cast<std::streamsize>(options_->step_bytes));
    all.resize(old + static_cast<std::size_t>(in_->gcount()));
    total_ += static_cast<std::uint64_t>(in_->gcount());
    if (options_->after_step) options_->after_step(total_, 0);
  }
  // Only bad() counts as a failure: the short read that ends a stream sets the fail bit too.
  failed_ = in_->bad();
  too_large_ = all.size() > bound_;
  held_ = std::move(all);
  // The view is taken after the move, so it points into `held_`, which rewind() and advance()
  // leave alone for a text in memory.
  whole_ = held_;
  at_end_ = true;
}

bool TextPieces::rewind() {
  begin_ = 0;
  if (in_memory_) return !failed_;
  read_ = 0;
  held_.clear();
  at_end_ = too_large_ = false;
  // The last pass ended by running into the end of the stream; with the fail bit still set,
  // seekg() would do nothing.
  in_->clear();
  if (passes_++ == 0) {
    start_ = in_->tellg();
  } else {
    in_->seekg(start_);
  }
  failed_ = !*in_;
  return !failed_;
}

// After rewind() a stream's text() is empty, so the first call, with `used` 0, brings the first
// piece. `used` must not exceed the size of text().
void TextPieces::advance(std::size_t used) {
  begin_ += used;
  if (in_memory_) return;
  held_.erase(0, begin_);
  begin_ = 0;
  if (at_end_) return;
  const std::size_t step = options_->step_bytes;
  const std::size_t old = held_.size();
  held_.resize(old + step);
  in_->read(held_.data() + old, static_cast<std::streamsize>(step));
  const auto got = static_cast<std::size_t>(in_->gcount());
  held_.resize(old + got);
  read_ += got;
  total_ += got;
  if (in_->bad()) failed_ = true;
  if (!*in_ || failed_) at_end_ = true;
  // Setting `at_end_` as well stops the loops that read until the end.
  if (read_ > bound_) too_large_ = at_end_ = true;
  if (options_->after_step) options_->after_step(total_, options_->size ? 2 * *options_->size : 0);
}

// ---- TextScan ----

namespace {

// LF, CR LF and CR each end a line.
std::size_t lines_in(std::string_view text) {
  std::size_t n = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1)) {
    if (i + 1 >= text.size() || text[i + 1] != '\n') ++n;
  }
  return n;
}

// Bytes at the end of `piece` that the next piece may complete: the start of
// a character, or a CR whose LF may come next.
std::size_t held_back(std::string_view piece) {
  // Looks back for the last byte that is not a continuation byte. A piece ending in E2 82 gives k
  // = 2 where E2 needs 3, so 2 bytes wait.
  const std::size_t n = piece.size();
  for (std::size_t k = 1; k <= std::min<std::size_t>(4, n); ++k) {
    const auto b = static_cast<unsigned char>(piece[n - k]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t needs = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (needs > k) return k;
    break;
  }
  return n > 0 && piece.back() == '\r' ? 1 : 0;
}

}  // namespace

std::size_t TextScan::look_at(std::string_view piece, bool last) {
  const bool first = !started_;
  if (first) {
    // Too short to tell whether a byte order mark stands here, so nothing is taken yet.
    if (piece.size() < 3 && !last) return 0;
    started_ = true;
    // As some spreadsheets write it.
    byte_order_mark = piece.substr(0, 3) == "\xEF\xBB\xBF";
  }
  const std::size_t usable = last ? piece.size() : piece.size() - held_back(piece);
  const std::string_view text = piece.substr(0, usable);
  if (!invalid_line) {
    if (const std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos) {
      invalid_line = line_ + lines_in(text.substr(0, bad));
    }
  }
  if (!nul_line) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
      nul_line = line_ + lines_in(text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())));
    }
  }
  if (!delimiter) look_for_delimiter(first && byte_order_mark ? text.substr(3) : text, last);
  // Moved on last, since the checks above count from the line on which `text` begins.
  line_ += lines_in(text);
  return usable;
}

void TextScan::look_for_delimiter(std::string_view text, bool last) {
  const auto decide = [this] {
    const std::optional<char> guess = guess_delimiter(line_text_);
    if (guess && (*guess == ',' || *guess == ';')) delimiter = guess;
    line_text_.clear();
  };
  std::size_t pos = 0;
  while (pos < text.size() && !delimiter) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      // The line goes on in the next piece, so its start is kept in `line_text_`.
      line_text_.append(text.substr(pos));
      break;
    }
    line_text_.append(text.substr(pos, end - pos));
    decide();
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  if (last && !delimiter && !line_text_.empty()) decide();
}

// ---- RecordStream ----

RecordStream::RecordStream(TextPieces& pieces, char delimiter, bool byte_order_mark)
    : pieces_(pieces), csv_(std::string_view(), delimiter, false), skip_(byte_order_mark ? 3 : 0) {}

CsvReader::Status RecordStream::next(std::vector<std::string>& cells) {
  for (;;) {
    const CsvReader::Status status = csv_.next(cells);
    if (status != CsvReader::Status::need_more) return status;
    // The reader does not count the bytes skipped before its text: after a byte order mark and 100
    // bytes of records, 103 are let go.
    pieces_.advance(offset_ + csv_.consumed());
    offset_ = 0;
    if (failed()) return CsvReader::Status::end;
    const std::string_view text = pieces_.text();
    if (skip_ > 0 && (text.size() >= skip_ || pieces_.at_end())) {
      offset_ = std::min(skip_, text.size());
      skip_ = 0;
    }
    csv_.continue_with(skip_ > 0 ? std::string_view() : text.substr(offset_), skip_ == 0 && pieces_.at_end());
  }
}

}  // namespace velutra
