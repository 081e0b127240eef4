/*
 * Parses a tagged discrete mating file line by line into a `DiscreteRead`, stopping at the first
 * thing wrong. One parser object lives for one read: its section methods run in file order, each
 * pulling non-blank lines through `next()` into the shared `line_` and storing what it finds in
 * `read_`. A section that returns false has already recorded its failure, so the later ones do not
 * run. Later sections rely on earlier ones: the format decides how many type counts and premating
 * lists are expected, and the type counts decide how many mating rows are read. Lengths of the
 * lists are compared last, once the whole table is in memory.
 */
#include "input/discrete_reader.hpp"

#include <charconv>
#include <cstring>
#include <limits>

#include "base/line_reader.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "input/refusal_hints.hpp"

namespace velutra {
namespace {

using Fault = DiscreteFault;

// Only A to Z are changed, so the bytes of multi-byte UTF-8 characters pass through untouched and
// the result does not depend on the locale.
std::string trimmed_lower(std::string_view line) {
  std::string out(trim_space(line));
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Compares whole words: "females" does not match a wanted "males".
bool has_word(const std::vector<std::string>& words, std::initializer_list<std::string_view> wanted) {
  for (const std::string& w : words) {
    for (const std::string_view want : wanted) {
      if (w == want) return true;
    }
  }
  return false;
}

// Keeps a token that is no number apart from a number that does not fit an `int`, since the two
// are reported as different faults.
enum class IntParse { ok, not_integer, out_of_range };

// A decimal integer: an optional sign and ASCII digits, nothing else.
IntParse parse_int(std::string_view token, int& value) {
  // `value` is written only when the result is `ok`; callers keep their own initial value
  // otherwise.
  std::string_view digits = token;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  // An empty token or a lone sign ends here.
  if (digits.empty()) return IntParse::not_integer;
  for (const char c : digits) {
    if (c < '0' || c > '9') return IntParse::not_integer;
  }
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  long long magnitude = 0;
  // The loop above let only digits through, so the one error left is a number too big for `long
  // long`.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  (void)end;
  if (error != std::errc()) return IntParse::out_of_range;
  // The magnitude is zero or more, so negating it cannot overflow. The sign is applied before the
  // range test so that -2147483648 is accepted while 2147483648 is out of range.
  const long long signed_value = negative ? -magnitude : magnitude;
  if (signed_value < std::numeric_limits<int>::min() || signed_value > std::numeric_limits<int>::max()) {
    return IntParse::out_of_range;
  }
  value = static_cast<int>(signed_value);
  return IntParse::ok;
}

// A token as it may stand in a message: long ones are shortened.
std::string shown(std::string_view token) {
  constexpr std::size_t kShown = 24;
  if (token.size() <= kShown) return std::string(token);
  // Cutting at 20 bytes leaves room for the dots: a token of 30 ASCII characters becomes 23 bytes,
  // still within `kShown`. Tokens of 21 to 24 bytes are shown whole.
  std::size_t cut = 20;
  // Never cut inside a character.
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
  return std::string(token.substr(0, cut)) + "...";
}

// One read of a file, section by section in the order the file gives them.
// Each section returns false once the read has failed; `read_.failure` then
// says why.
class DiscreteParser {
 public:
  // The name is copied, but `limits` is kept by reference and must outlive the parser.
  DiscreteParser(std::istream& in, std::string_view filename, const DiscreteLimits& limits)
      : lines_(in, limits.max_line_bytes), file_(filename), limits_(limits) {}

  DiscreteRead run() {
    // The && chain stops at the first section that fails. The result of `grid_lengths()` can be
    // dropped because its failure, like the others, is already in `read_`.
    if (format() && type_counts() && premating_numbers() && mating_rows()) grid_lengths();
    // A refused file hands back no partial table of rows. The other fields stay as far as they
    // were read, and `progress` tells which of them count.
    if (!read_.ok()) read_.file.rows.clear();
    // Moves the result out, so `run()` is good for one call per parser.
    return std::move(read_);
  }

 private:
  // Returns false so that a section can record the failure and leave in one statement, `return
  // fail(...)`.
  bool fail(Fault kind, std::string message, std::string hint = "") {
    read_.failure = DiscreteFailure{kind, std::move(message), std::move(hint)};
    return false;
  }

  // Skips blank lines and leaves the next line in `line_`, or an empty line
  // at the end of the file (which matches no tag and holds no tokens).
  bool next() {
    // Goes round once per line read; only a blank line that passes the checks below leads to
    // another round.
    for (;;) {
      switch (lines_.next(line_)) {
        case LineReader::Status::end:
          // The end of the file is not a failure here. Each caller meets the empty line, finds its
          // tag or tokens missing, and reports the fault that fits its section.
          line_.clear();
          at_end_ = true;
          return true;
        case LineReader::Status::too_long:
          return fail(Fault::line_too_long, "Line " + std::to_string(lines_.line_number() + 1) + " of " + file_ +
                                                " is too long (more than " + std::to_string(limits_.max_line_bytes) +
                                                " bytes): this is not a mating file");
        case LineReader::Status::read_error:
          return fail(Fault::unreadable, "Cannot read " + file_ + " past line " + std::to_string(lines_.line_number()));
        case LineReader::Status::line:
          // Leaves the switch, not the loop: the line now goes through the checks below.
          break;
      }
      // Set before blank lines are skipped, so "first" means the first physical line, the one
      // place where a byte order mark is removed.
      const bool first = !saw_line_;
      saw_line_ = true;
      if (first && line_.starts_with(kUtf8ByteOrderMark)) line_.erase(0, kUtf8ByteOrderMark.size());
      // Judged before the NUL test because UTF-16 text in Latin letters is full of zero bytes; the
      // user then gets advice on the encoding along with the NUL refusal.
      const bool utf16 = first && looks_like_utf16(line_);
      // A NUL byte is valid UTF-8 in itself, so it needs a test of its own.
      if (std::memchr(line_.data(), '\0', line_.size()) != nullptr) {
        return fail(Fault::nul_byte,
                    "Line " + std::to_string(lines_.line_number()) + " of " + file_ +
                        " holds a NUL byte: this is not a text file",
                    utf16 ? encoding_hint(line_) : "");
      }
      if (!is_valid_utf8(line_)) {
        return fail(Fault::not_utf8,
                    "Line " + std::to_string(lines_.line_number()) + " of " + file_ + " is not UTF-8 text",
                    encoding_hint(line_));
      }
      // Blank lines are skipped only after the tests above, so a bad byte in a line of white space
      // can still refuse the file.
      if (!is_blank(line_)) return true;
    }
  }

  // The next non-blank line must be `tag`.
  bool expect_tag(DiscreteTag tag, Fault missing, std::string message, std::string hint = "") {
    // A failure in `next()` is already recorded and must not be replaced by the missing tag's. At
    // the end of the file `line_` is empty, matches no tag, and gives `missing`.
    if (!next()) return false;
    return is_tag(line_, tag) || fail(missing, std::move(message), std::move(hint));
  }

  // A whole number of the file; `what` names it in messages.
  bool whole_number(std::string_view token, const char* what, Fault not_whole, Fault too_large, int& value) {
    // The caller chooses both faults, so the same code serves the format number and the type
    // counts.
    switch (parse_int(token, value)) {
      case IntParse::not_integer:
        return fail(not_whole, std::string("The ") + what + " " + shown(token) + " in " + file_ + " is not a whole number");
      case IntParse::out_of_range:
        return fail(too_large, std::string("The ") + what + " " + shown(token) + " in " + file_ + " is too large");
      case IntParse::ok:
        return true;
    }
    return false;
  }

  // The format tag and the format number.
  bool format() {
    if (!next()) return false;
    if (!is_tag(line_, DiscreteTag::format)) {
      // An empty file, or the first line of a file for the other reader.
      const std::string hint = at_end_ ? (saw_line_ ? "The file holds only blank lines." : "The file is empty.")
                                       : continuous_line_hint(line_);
      return fail(Fault::no_format_tag, "Cant find tag for format number in " + file_, hint);
    }
    // The number stands on the next non-blank line after the tag, not on the tag line itself. If
    // the file ends there, `line_` is empty and the token list too.
    if (!next()) return false;
    const std::vector<std::string> tokens = split_tokens(line_, 1);
    if (tokens.empty()) return fail(Fault::no_format_number, "The format number is missing in " + file_);
    int format = 0;
    if (!whole_number(tokens[0], "format number", Fault::format_number_not_whole, Fault::format_number_too_large,
                      format)) {
      return false;
    }
    // Recorded before the number is judged, so a caller can see which format a refused file gave.
    read_.file.format = format;
    read_.progress.format = true;
    // The continuous formats get a fault of their own, apart from numbers that no kind of file
    // uses.
    if (format == 4 || format == 5) {
      return fail(Fault::continuous_format_number, "Wrong discrete format number in " + file_,
                  discrete_format_numbers_hint(format));
    }
    if (format != 0 && format != 1 && format != 2 && format != 3 && format != 15) {
      return fail(Fault::wrong_format_number, "wrong format number " + std::to_string(format) + "in " + file_,
                  discrete_format_numbers_hint(format));
    }
    return true;
  }

  // The types tag and the numbers of female and male types.
  bool type_counts() {
    if (!expect_tag(DiscreteTag::types, Fault::no_types_tag, "Cant find tag for num of types in " + file_)) return false;
    if (!next()) return false;
    const int format = read_.file.format;
    // Formats 0 and 1 give a single count that serves for both sexes; the others give females
    // first, then males.
    const bool two_counts = format == 2 || format == 3 || format == 15;
    // Two tokens are enough to judge the line: "3 4" is refused for format 0, "3" is refused for
    // format 2, and what follows the second count in a two-count format is not looked at.
    const std::vector<std::string> tokens = split_tokens(line_, 2);
    if (two_counts ? tokens.size() < 2 : tokens.size() != 1) {
      return fail(Fault::types_number_error, "types number error in " + file_ + " for format " + std::to_string(format));
    }
    int counts[2] = {0, 0};
    for (std::size_t k = 0; k < (two_counts ? 2u : 1u); ++k) {
      if (!whole_number(tokens[k], "number of types", Fault::type_count_not_whole, Fault::type_count_too_large,
                        counts[k])) {
        return false;
      }
    }
    DiscreteFile& f = read_.file;
    f.K1 = counts[0];
    f.K2 = two_counts ? counts[1] : counts[0];
    // Set before the limits are tested, so K1 and K2 can be used even when the table is refused as
    // too large.
    read_.progress.types = true;

    // Widened before adding 1, since a count may be the largest `int`. The extra row and column
    // are part of the size that `max_cells` bounds.
    const long long rows = static_cast<long long>(f.K1) + 1;
    const long long cols = static_cast<long long>(f.K2) + 1;
    // Dividing the limit avoids multiplying two large numbers, and the tests for counts above 0
    // come first so that `cols` is never 0 in the division. With the default limits 2047 by 2047
    // types pass (2048 rows, 4194304 / 2048 = 2048), while 2048 by 2048 do not (2049 rows, 4194304
    // / 2049 = 2047). Zero and negative counts pass through here and are refused in
    // `mating_rows()`.
    if (f.K1 > limits_.max_types || f.K2 > limits_.max_types ||
        (f.K1 > 0 && f.K2 > 0 && rows > limits_.max_cells / cols)) {
      return fail(Fault::too_many_types, file_ + " has " + std::to_string(f.K1) + " female and " + std::to_string(f.K2) +
                                             " male types: too many to " + std::string(limits_.purpose) + " (at most " +
                                             std::to_string(limits_.max_cells) + " cells, and " +
                                             std::to_string(limits_.max_types) + " types of each)");
    }
    return true;
  }

  // The premating numbers of formats 0, 2 and 15, male block first.
  bool premating_numbers() {
    // Formats 1 and 3 go straight on to the matings tag.
    if (!has_premating_numbers(read_.file.format)) return true;
    if (!expect_tag(DiscreteTag::premating_male, Fault::no_premating_male_tag,
                    "Cant find tag for premating male numbers in " + file_) ||
        !next()) {
      return false;
    }
    // The tokens are stored without being counted or parsed; `grid_lengths()` compares their
    // number with the types. If the line of numbers is left out, the following tag line is taken
    // in its place and the next tag is then reported missing.
    read_.file.N2 = split_tokens(line_);
    read_.progress.male_numbers = true;
    if (!expect_tag(DiscreteTag::premating_female, Fault::no_premating_female_tag,
                    "Cant find tag for premating female numbers in " + file_) ||
        !next()) {
      return false;
    }
    read_.file.N1 = split_tokens(line_);
    read_.progress.female_numbers = true;
    return true;
  }

  // The matings tag and the next K1 non-blank lines.
  bool mating_rows() {
    if (!expect_tag(DiscreteTag::matings, Fault::no_matings_tag, "Cant find tag for matings in " + file_)) return false;
    DiscreteFile& f = read_.file;
    // One token more than needed is kept, so that a row that is too long can be told from a full
    // one without storing all of it: with K2 = 3 a row of 500 tokens is kept as 4. A negative K2
    // keeps 1.
    const std::size_t kept = f.K2 >= 0 ? static_cast<std::size_t>(f.K2) + 1 : 1;
    // Runs no round when K1 is 0 or negative. Lines after the K1-th row are not read.
    for (int i = 0; i < f.K1; ++i) {
      if (!next()) return false;
      // Without this the empty line that marks the end would be stored as a row.
      if (at_end_) break;
      f.rows.push_back(split_tokens(line_, kept));
    }
    const long long rows_read = static_cast<long long>(f.rows.size());
    // Compared as signed numbers, so a negative K1 is refused here with 0 rows read.
    if (rows_read != f.K1) {
      return fail(Fault::missing_mating_rows, "number of rows " + std::to_string(rows_read) +
                                                  " do not match number of female types " + std::to_string(f.K1) +
                                                  " in " + file_);
    }
    // Must come before `rows.front()` below, which needs at least one row.
    if (f.K1 == 0) {
      return fail(Fault::no_female_types, "There are no female types in " + file_ + " (its number of types is 0)");
    }
    // A negative K2 turns into a huge unsigned number that no row length equals, so it is refused
    // here as well. Past this point both counts are above or equal to 0 and convert without
    // change.
    if (const std::size_t held = f.rows.front().size(); held != static_cast<std::size_t>(f.K2)) {
      // The row was cut after one token too many.
      const std::string holds = held > static_cast<std::size_t>(f.K2) ? "more than " + std::to_string(f.K2)
                                                                       : std::to_string(held);
      return fail(Fault::short_mating_row,
                  "The first mating row of " + file_ + " does not hold " + std::to_string(f.K2) +
                      " counts, one per male type",
                  "It holds " + holds + ": each mating row holds one count for each male type that the line "
                  "after the types tag gives.");
    }
    return true;
  }

  // Every list one token per type: K2 premating male numbers and K1 female
  // ones, K1 rows of K2 counts.
  bool grid_lengths() {
    const DiscreteFile& f = read_.file;
    const std::size_t K1 = static_cast<std::size_t>(f.K1);
    const std::size_t K2 = static_cast<std::size_t>(f.K2);
    // The premating lists are compared before the later rows, so when both are wrong the premating
    // count is the one reported.
    if (has_premating_numbers(f.format)) {
      if (f.N2.size() != K2) {
        return fail(Fault::premating_count, file_ + " holds " + std::to_string(f.N2.size()) +
                                                " premating male numbers for " + std::to_string(K2) + " male types");
      }
      if (f.N1.size() != K1) {
        return fail(Fault::premating_count, file_ + " holds " + std::to_string(f.N1.size()) +
                                                " premating female numbers for " + std::to_string(K1) +
                                                " female types");
      }
    }
    // The first row has passed this test in `mating_rows()`; the later ones are tested here. A row
    // that was cut holds K2 + 1 tokens and fails too.
    for (std::size_t i = 0; i < K1; ++i) {
      if (f.rows[i].size() != K2) {
        return fail(Fault::mating_row_length, "Mating row " + std::to_string(i + 1) + " of " + file_ +
                                                  " does not hold " + std::to_string(K2) + " counts, one per male type");
      }
    }
    return true;
  }

  LineReader lines_;
  std::string file_;
  // A reference: the default argument of `read_discrete()` is a temporary that lasts until the
  // call is over, which is as long as the parser lives.
  const DiscreteLimits& limits_;
  std::string line_;
  bool at_end_ = false;
  // Tells an empty file from one that holds only blank lines when the format tag is missing.
  bool saw_line_ = false;
  DiscreteRead read_;
};

}  // namespace

bool has_premating_numbers(int format) { return format == 0 || format == 2 || format == 15; }

// Tags are matched by words, not by the whole line, so other words may stand beside them. Where
// both "format" and "#format" are wanted, the mark may be joined to the word or stand apart from
// it: "# Format" splits into "#" and "format".
bool is_tag(std::string_view line, DiscreteTag tag) {
  const std::string lower = trimmed_lower(line);
  if (lower.empty() || lower[0] != '#') return false;
  const std::vector<std::string> words = split_tokens(lower);
  switch (tag) {
    case DiscreteTag::format:
      return has_word(words, {"format", "#format"});
    case DiscreteTag::types:
      return has_word(words, {"types"});
    case DiscreteTag::premating_male:
      // "premating" is searched inside the line so that "#premating" is found too, while the sex
      // must be a whole word: "male" also occurs inside "female", and a plain search would take
      // the female tag for the male one.
      return lower.find("premating") != std::string::npos && has_word(words, {"male", "males"});
    case DiscreteTag::premating_female:
      return lower.find("premating") != std::string::npos && has_word(words, {"female", "females"});
    case DiscreteTag::matings:
      return has_word(words, {"matings", "#matings"});
  }
  return false;
}

DiscreteRead read_discrete(std::istream& in, std::string_view filename, const DiscreteLimits& limits) {
  return DiscreteParser(in, filename, limits).run();
}

}  // namespace velutra
