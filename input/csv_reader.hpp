// Splits delimited text into records of cells.
//
// A cell may be enclosed in double quotes; inside them the delimiter and line
// ends are plain text and a doubled quote stands for one quote. A quote
// anywhere else, and every single quote, is a plain character. Nothing is
// trimmed. LF, CR LF and CR end a record outside quotes; an empty line is a
// record with no cells.
//
// The text may come in pieces: a reader handed a piece that is not the end
// of the text answers `need_more` for a record the piece does not finish,
// and goes on from that record in the next piece.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

class CsvReader {
 public:
  enum class Status {
    record,          // `cells` holds the next record
    end,             // no more records
    unclosed_quote,  // a quoted cell runs to the end of the text
    need_more,       // the piece ends inside the next record
  };

  // `complete`: `text` runs to the end of the text.
  CsvReader(std::string_view text, char delimiter, bool complete = true)
      : text_(text), delimiter_(delimiter), complete_(complete) {}

  // Reads the next record into `cells` (its old contents are replaced).
  Status next(std::vector<std::string>& cells);

  // Bytes of the piece taken by the records returned so far.
  std::size_t consumed() const { return pos_; }
  // The next piece: it begins with the bytes of the last piece that were not
  // consumed.
  void continue_with(std::string_view text, bool complete) {
    text_ = text;
    complete_ = complete;
    pos_ = 0;
  }

  // Number of records returned so far, and the line on which the last one
  // began (both counted from 1; after `unclosed_quote`, the line of the
  // record left open). They differ once a quoted cell has spanned a line end.
  std::size_t record_number() const { return records_; }
  std::size_t line_number() const { return record_line_; }

 private:
  // How reading a cell's text after any quoted part ended.
  enum class CellEnd { next_cell, record_end, need_more };

  // The record at pos_, which next() rewinds on `need_more`.
  Status read_record(std::vector<std::string>& cells);
  // The quoted part of a cell, pos_ at its opening quote, up to and with its
  // closing quote (`record`), or how the record ends for want of one.
  Status read_quoted(std::string& cell);
  // The rest of a cell up to the delimiter or the line end, and past it.
  CellEnd read_unquoted(std::string& cell);
  // Consumes the line end at pos_ (CR LF counts as one); false when a CR
  // ends the piece and its LF may follow in the next.
  bool eat_line_end();

  std::string_view text_;
  char delimiter_;
  bool complete_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;  // line of text_[pos_]
  std::size_t records_ = 0;
  std::size_t record_line_ = 0;
};

}  // namespace velutra
