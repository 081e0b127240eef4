// The text of a continuous mating file, read a step at a time: the pieces
// of a stream, the checks of the whole text made piece by piece, and the
// records of the text parted by its delimiter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/continuous_reader.hpp"
#include "input/csv_reader.hpp"

namespace velutra {

// A stream's bytes in pieces of about `step_bytes`, read again from its
// start for each pass; or a text already in memory, in one piece. A stream
// that cannot go back to its start is read whole at once and kept.
class TextPieces {
 public:
  TextPieces(std::istream& in, const ContinuousReadOptions& options, std::uint64_t bound);
  explicit TextPieces(std::string_view text);

  // Starts a pass at the text's first byte; false when the stream cannot.
  bool rewind();
  // The bytes held: what the last piece left unused, then the next piece.
  std::string_view text() const { return (in_memory_ ? whole_ : std::string_view(held_)).substr(begin_); }
  // No more bytes come in this pass.
  bool at_end() const { return at_end_; }
  bool failed() const { return failed_; }
  // More than `bound` bytes came in this pass (reading stopped there).
  bool too_large() const { return too_large_; }
  // Lets go of the first `used` bytes of `text()` and reads the next piece.
  void advance(std::size_t used);

 private:
  void read_all();

  std::istream* in_ = nullptr;
  const ContinuousReadOptions* options_ = nullptr;
  std::uint64_t bound_ = 0;
  std::uint64_t total_ = 0;      // the two passes' bytes, for `after_step`
  std::uint64_t read_ = 0;       // this pass's bytes
  std::uint64_t passes_ = 0;
  std::istream::pos_type start_ = 0;  // where the stream was at the first pass
  std::string held_;
  std::size_t begin_ = 0;
  std::string_view whole_;       // the text in memory, when there is one
  bool in_memory_ = false;
  bool at_end_ = false, failed_ = false, too_large_ = false;
};

// What the whole text holds, looked at piece by piece: where it stops being
// UTF-8, where its first NUL character is, whether it begins with a byte
// order mark, and the delimiter its first deciding line points to.
class TextScan {
 public:
  // Looks at the next bytes and returns how many it took: a character or a
  // CR cut by the end of a piece that is not the last waits for the next.
  std::size_t look_at(std::string_view piece, bool last);

  std::optional<std::size_t> invalid_line;  // the line of the first byte that is no UTF-8
  std::optional<std::size_t> nul_line;      // the line of the first NUL
  bool byte_order_mark = false;
  std::optional<char> delimiter;

 private:
  void look_for_delimiter(std::string_view text, bool last);

  bool started_ = false;
  std::size_t line_ = 1;  // the line the next byte is on
  std::string line_text_;  // the line gathered for the delimiter's guess
};

// The records of the text, parted by `delimiter`, as the CSV reader reads
// them, one piece after the other.
class RecordStream {
 public:
  RecordStream(TextPieces& pieces, char delimiter, bool byte_order_mark);
  // As CsvReader::next, but never need_more: at a failure to read, `end`.
  CsvReader::Status next(std::vector<std::string>& cells);
  bool failed() const { return pieces_.failed() || pieces_.too_large(); }
  std::size_t record_number() const { return csv_.record_number(); }
  std::size_t line_number() const { return csv_.line_number(); }

 private:
  TextPieces& pieces_;
  CsvReader csv_;
  std::size_t skip_;        // bytes still to pass over before the first record
  std::size_t offset_ = 0;  // bytes of the piece before the reader's text
};

}  // namespace velutra
