#include "input/discrete_reader.hpp"

#include <charconv>
#include <cstring>
#include <limits>

#include "base/line_reader.hpp"
#include "base/utf8.hpp"

namespace velutra {
namespace {

using Outcome = ReadFailure::Outcome;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The tokens of a line; at most `max_tokens` of them are kept.
std::vector<std::string> split_tokens(std::string_view line,
                                      std::size_t max_tokens = std::numeric_limits<std::size_t>::max()) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size() && tokens.size() < max_tokens) {
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i > start) tokens.emplace_back(line.substr(start, i - start));
  }
  return tokens;
}

bool is_blank(std::string_view line) {
  for (const char c : line) {
    if (!is_space(c)) return false;
  }
  return true;
}

std::string trimmed_lower(std::string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && is_space(line[begin])) ++begin;
  while (end > begin && is_space(line[end - 1])) --end;
  std::string out(line.substr(begin, end - begin));
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool has_word(const std::vector<std::string>& words, std::initializer_list<std::string_view> wanted) {
  for (const std::string& w : words) {
    for (const std::string_view want : wanted) {
      if (w == want) return true;
    }
  }
  return false;
}

enum class IntParse { ok, not_integer, out_of_range };

// A decimal integer: an optional sign and ASCII digits, nothing else.
IntParse parse_int(std::string_view token, int& value) {
  std::string_view digits = token;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return IntParse::not_integer;
  for (const char c : digits) {
    if (c < '0' || c > '9') return IntParse::not_integer;
  }
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  long long magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  (void)end;
  if (error != std::errc()) return IntParse::out_of_range;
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
  std::size_t cut = 20;
  // Never cut inside a character.
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
  return std::string(token.substr(0, cut)) + "...";
}

// The lines of the file as the reader consumes them, each checked to be
// text before anything looks at it.
class DiscreteLines {
 public:
  DiscreteLines(std::istream& in, std::string_view filename, const DiscreteLimits& limits)
      : reader_(in, limits.max_line_bytes), filename_(filename), limits_(limits) {}

  // Skips blank lines and returns the next line, or an empty line at the end
  // of the file (which matches no tag and holds no tokens). False once the
  // file proved unreadable; `failure` then says why.
  bool next_nonblank(std::string& line, std::optional<ReadFailure>& failure) {
    for (;;) {
      switch (reader_.next(line)) {
        case LineReader::Status::end:
          line.clear();
          at_end_ = true;
          return true;
        case LineReader::Status::too_long:
          failure = box("Line " + std::to_string(reader_.line_number() + 1) + " of " + filename_ +
                        " is too long (more than " + std::to_string(limits_.max_line_bytes) +
                        " bytes): this is not a mating file");
          return false;
        case LineReader::Status::read_error:
          failure = box("Cannot read " + filename_ + " past line " +
                        std::to_string(reader_.line_number()));
          return false;
        case LineReader::Status::line:
          break;
      }
      if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
        failure = box("Line " + std::to_string(reader_.line_number()) + " of " + filename_ +
                      " holds a NUL byte: this is not a text file");
        return false;
      }
      if (!is_valid_utf8(line)) {
        failure = box("Line " + std::to_string(reader_.line_number()) + " of " + filename_ +
                      " is not UTF-8 text");
        return false;
      }
      if (!is_blank(line)) return true;
    }
  }

  bool at_end() const { return at_end_; }

  ReadFailure box(std::string message) const { return {Outcome::reset_with_box, std::move(message)}; }

 private:
  LineReader reader_;
  std::string filename_;
  const DiscreteLimits& limits_;
  bool at_end_ = false;
};

}  // namespace

DiscreteLimits DiscreteLimits::unbounded() {
  DiscreteLimits limits;
  limits.max_types = std::numeric_limits<int>::max();
  limits.max_cells = std::numeric_limits<long long>::max();
  return limits;
}

bool has_premating_numbers(int format) { return format == 0 || format == 2 || format == 15; }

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
      return lower.find("premating") != std::string::npos && has_word(words, {"male", "males"});
    case DiscreteTag::premating_female:
      return lower.find("premating") != std::string::npos && has_word(words, {"female", "females"});
    case DiscreteTag::matings:
      return has_word(words, {"matings", "#matings"});
  }
  return false;
}

DiscreteRead read_discrete(std::istream& in, std::string_view filename_view, InputState& state,
                           const DiscreteLimits& limits) {
  const std::string file(filename_view);
  DiscreteLines lines(in, file, limits);
  DiscreteRead result;
  std::string line;

  const auto fail = [&](Outcome outcome, std::string message) {
    result.rows.clear();
    result.failure = ReadFailure{outcome, std::move(message)};
    return std::move(result);
  };
  const auto box = [&](std::string message) { return fail(Outcome::reset_with_box, std::move(message)); };
  // The next non-blank line; false when the file is unreadable there.
  const auto next = [&]() { return lines.next_nonblank(line, result.failure); };

  // The format tag and the format number.
  if (!next()) return result;
  if (!is_tag(line, DiscreteTag::format)) return box("Cant find tag for format number in " + file);
  if (!next()) return result;
  {
    const std::vector<std::string> tokens = split_tokens(line, 1);
    if (tokens.empty()) return box("The format number is missing in " + file);
    int format = 0;
    switch (parse_int(tokens[0], format)) {
      case IntParse::not_integer:
        return box("The format number " + shown(tokens[0]) + " in " + file + " is not a whole number");
      case IntParse::out_of_range:
        return box("The format number " + shown(tokens[0]) + " in " + file + " is too large");
      case IntParse::ok:
        break;
    }
    state.format = format;
  }
  const int format = state.format;
  if (format == 4 || format == 5) return box("Wrong discrete format number in " + file);
  if (format != 0 && format != 1 && format != 2 && format != 3 && format != 15) {
    return fail(Outcome::fatal, "wrong format number " + std::to_string(format) + "in " + file);
  }

  // The type counts.
  if (!next()) return result;
  if (!is_tag(line, DiscreteTag::types)) return box("Cant find tag for num of types in " + file);
  if (!next()) return result;
  {
    const bool two_counts = format == 2 || format == 3 || format == 15;
    const std::vector<std::string> tokens = split_tokens(line, 2);
    const bool fits = two_counts ? tokens.size() >= 2 : tokens.size() == 1;
    if (!fits) {
      return box("types number error in " + file + " for format " + std::to_string(format));
    }
    int counts[2] = {0, 0};
    for (std::size_t k = 0; k < (two_counts ? 2u : 1u); ++k) {
      switch (parse_int(tokens[k], counts[k])) {
        case IntParse::not_integer:
          return box("The number of types " + shown(tokens[k]) + " in " + file + " is not a whole number");
        case IntParse::out_of_range:
          return box("The number of types " + shown(tokens[k]) + " in " + file + " is too large");
        case IntParse::ok:
          break;
      }
    }
    state.K1 = counts[0];
    state.K2 = two_counts ? counts[1] : counts[0];
  }
  const int K1 = state.K1;
  const int K2 = state.K2;
  {
    const long long rows = static_cast<long long>(K1) + 1;
    const long long cols = static_cast<long long>(K2) + 1;
    if (K1 > limits.max_types || K2 > limits.max_types ||
        (K1 > 0 && K2 > 0 && rows > limits.max_cells / cols)) {
      return box(file + " has " + std::to_string(K1) + " female and " + std::to_string(K2) +
                 " male types: too many to show (at most " + std::to_string(limits.max_cells) +
                 " cells, and " + std::to_string(limits.max_types) + " types of each)");
    }
  }

  // The premating numbers, male block first.
  if (has_premating_numbers(format)) {
    if (!next()) return result;
    if (!is_tag(line, DiscreteTag::premating_male)) {
      return box("Cant find tag for premating male numbers in " + file);
    }
    if (!next()) return result;
    state.N2 = split_tokens(line);
    if (!next()) return result;
    if (!is_tag(line, DiscreteTag::premating_female)) {
      return box("Cant find tag for premating female numbers in " + file);
    }
    if (!next()) return result;
    state.N1 = split_tokens(line);
  }

  // The mating rows.
  if (!next()) return result;
  if (!is_tag(line, DiscreteTag::matings)) return box("Cant find tag for matings in " + file);
  const std::size_t kept = K2 >= 0 ? static_cast<std::size_t>(K2) + 1 : 1;
  for (int i = 0; i < K1; ++i) {
    if (!next()) {
      result.rows.clear();
      return result;
    }
    if (lines.at_end()) break;
    result.rows.push_back(split_tokens(line, kept));
  }
  const long long rows_read = static_cast<long long>(result.rows.size());
  if (rows_read != K1) {
    return fail(Outcome::fatal, "number of rows " + std::to_string(rows_read) +
                                    " do not match number of female types " + std::to_string(K1) +
                                    " in " + file);
  }
  if (K1 == 0) return box("There are no female types in " + file + " (its number of types is 0)");
  if (result.rows.front().size() != static_cast<std::size_t>(K2)) {
    return fail(Outcome::reset_silent, "");
  }
  return result;
}

std::optional<ReadFailure> check_grid(const InputState& state, const MatingRows& rows,
                                      std::string_view filename) {
  const std::string file(filename);
  const auto box = [](std::string message) {
    return std::optional<ReadFailure>(ReadFailure{Outcome::reset_with_box, std::move(message)});
  };
  if (state.K1 <= 0 || state.K2 <= 0 || rows.size() != static_cast<std::size_t>(state.K1)) {
    return box("The mating rows of " + file + " do not fit " + std::to_string(state.K1) +
               " female and " + std::to_string(state.K2) + " male types");
  }
  const std::size_t K1 = static_cast<std::size_t>(state.K1);
  const std::size_t K2 = static_cast<std::size_t>(state.K2);
  if (has_premating_numbers(state.format)) {
    if (state.N2.size() != K2) {
      return box(file + " holds " + std::to_string(state.N2.size()) + " premating male numbers for " +
                 std::to_string(K2) + " male types");
    }
    if (state.N1.size() != K1) {
      return box(file + " holds " + std::to_string(state.N1.size()) + " premating female numbers for " +
                 std::to_string(K1) + " female types");
    }
  }
  for (std::size_t i = 0; i < K1; ++i) {
    if (rows[i].size() != K2) {
      return box("Mating row " + std::to_string(i + 1) + " of " + file + " does not hold " +
                 std::to_string(K2) + " counts, one per male type");
    }
  }
  return std::nullopt;
}

}  // namespace velutra
