/*
 * Reader tokens pass through two independent entry points, one for discrete tables and one for
 * continuous rows, and both rely on parse_number to turn text into finite doubles. The discrete
 * path checks shape, then counts, then premating numbers, then whether these agree with the
 * matings, and last drops the types that carry no information. That order matters, because the
 * messages number types and cells by their place in the file. The first fault found ends the
 * conversion with an InputError, so a caller gets either a complete result or one message.
 */
#include "engine/input_data.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "base/number_tests.hpp"
#include "base/text.hpp"
#include "engine/summary.hpp"

namespace velutra::engine {
namespace {

// The cut at 40 bytes comes before printable, which bounds the text it works on; the dots depend
// on the token's own length, so exactly 40 bytes are shown without them.
std::string quoted(const std::string& token) {
  std::string shown = printable(token.substr(0, 40));
  if (token.size() > 40) shown += "...";
  return "'" + shown + "'";
}

bool blank(const std::string& cell) { return is_blank(cell); }

std::vector<std::int64_t> row_totals(const DiscreteTable& t) {
  std::vector<std::int64_t> r(t.K1, 0);
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) r[i] += t.count(i, j);
  }
  return r;
}

std::vector<std::int64_t> column_totals(const DiscreteTable& t) {
  std::vector<std::int64_t> c(t.K2, 0);
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) c[j] += t.count(i, j);
  }
  return c;
}

// A type that mated cannot have been absent before mating: its expected
// frequency under random mating would be 0.
std::optional<InputError> check_absent_types_that_mated(const DiscreteTable& t, const std::string& name) {
  if (!t.has_premating()) return std::nullopt;
  // Shared by both sexes: matings and premating run in parallel, one entry for each type. A type
  // with 3 matings and a premating number of 0 is refused, while one with 0 and 0 passes and is
  // dropped later by without_empty_types.
  const auto check = [&](const std::vector<std::int64_t>& matings, const std::vector<double>& premating,
                         const char* sex) -> std::optional<InputError> {
    for (std::size_t k = 0; k < matings.size(); ++k) {
      if (matings[k] > 0 && premating[k] == 0) {
        return InputError{name + ": " + sex + " type T" + std::to_string(k + 1) + " has " + std::to_string(matings[k]) +
                          (matings[k] == 1 ? " mating" : " matings") +
                          " but a premating number of 0; give the number present before mating"};
      }
    }
    return std::nullopt;
  };
  if (auto e = check(row_totals(t), t.female_premating, "female")) return e;
  return check(column_totals(t), t.male_premating, "male");
}

// A type with no matings and nothing present before mating (or, in a file
// without premating numbers, no matings) says nothing: it is left out, and
// the types left keep the names they have in the file.
DiscreteTable without_empty_types(DiscreteTable t) {
  // The totals come from the full table, before anything is dropped. Removing a row or column
  // whose total is 0 takes away only zero counts, so the margins of the types left do not change.
  const std::vector<std::int64_t> R = row_totals(t), C = column_totals(t);
  const bool premating = t.has_premating();
  std::vector<int> rows, cols;
  for (int i = 0; i < t.K1; ++i) {
    // With premating numbers, a type that was present but never mated stays, since its lack of
    // matings is itself information.
    if (R[i] > 0 || (premating && t.female_premating[i] > 0)) rows.push_back(i);
  }
  for (int j = 0; j < t.K2; ++j) {
    if (C[j] > 0 || (premating && t.male_premating[j] > 0)) cols.push_back(j);
  }
  if (rows.size() == static_cast<std::size_t>(t.K1) && cols.size() == static_cast<std::size_t>(t.K2)) return t;

  DiscreteTable out;
  out.format = t.format;
  out.K1 = static_cast<int>(rows.size());
  out.K2 = static_cast<int>(cols.size());
  out.file_K1 = t.K1;
  out.file_K2 = t.K2;
  out.female_types = rows;
  out.male_types = cols;
  const char* why = premating ? " (no matings, none present before mating)" : " (no matings)";
  // rows is ascending, so one cursor r tells kept from dropped in a single pass. With row totals
  // 4, 0, 2 and no premating numbers, rows is {0, 2}: i = 0 matches, i = 1 meets rows[1] = 2 and
  // is listed as left out, i = 2 matches.
  for (int i = 0, r = 0; i < t.K1; ++i) {
    if (r < out.K1 && rows[r] == i) {
      ++r;
    } else {
      out.left_out.push_back("female type " + t.female_name(i) + why);
    }
  }
  for (int j = 0, c = 0; j < t.K2; ++j) {
    if (c < out.K2 && cols[c] == j) {
      ++c;
    } else {
      out.left_out.push_back("male type " + t.male_name(j) + why);
    }
  }
  // The counts are rebuilt row by row, males innermost, the same layout that discrete_table_from
  // fills and JointFigures indexes as i * K2 + j.
  for (int i : rows) {
    out.female_names.push_back(t.female_name(i));
    if (premating) out.female_premating.push_back(t.female_premating[i]);
    for (int j : cols) out.counts.push_back(t.count(i, j));
  }
  for (int j : cols) {
    out.male_names.push_back(t.male_name(j));
    if (premating) out.male_premating.push_back(t.male_premating[j]);
  }
  return out;
}

}  // namespace

std::optional<double> parse_number(const std::string& token, bool decimal_comma) {
  // White space as the readers take it, a no-break space included.
  std::string text(trim_space(token));
  const auto comma = text.find(',');
  // Only an unambiguous comma is replaced: "1,5" becomes "1.5", but "1,234.5" and "1,2,3" keep
  // their commas and go to is_float as they stand.
  if (decimal_comma && comma != std::string::npos && text.find(',', comma + 1) == std::string::npos &&
      text.find('.') == std::string::npos) {
    text[comma] = '.';
  }
  if (!is_float(text)) return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise be taken for this number's.
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  // ERANGE also covers underflow, where the result is tiny or 0; the magnitude test refuses
  // overflow alone.
  if (errno == ERANGE && std::fabs(v) > 1.0) return std::nullopt;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::variant<DiscreteTable, InputError> discrete_table_from(const DiscreteTokens& in, const std::string& file) {
  const std::string name = printable(file);
  DiscreteTable t;
  t.format = in.format;
  t.K1 = in.K1;
  t.K2 = in.K2;
  // After this test rows.size() equals K1 and both dimensions are positive, which the loops and
  // the premating length checks below build on.
  if (in.K1 <= 0 || in.K2 <= 0 || in.rows.size() != static_cast<std::size_t>(in.K1)) {
    return InputError{name + ": the table has no mating rows"};
  }
  t.counts.reserve(static_cast<std::size_t>(in.K1) * in.K2);
  long long total = 0;
  for (std::size_t i = 0; i < in.rows.size(); ++i) {
    const auto& row = in.rows[i];
    if (row.size() != static_cast<std::size_t>(in.K2)) {
      return InputError{name + ": mating row " + std::to_string(i + 1) + " holds " + std::to_string(row.size()) +
                        " counts, not " + std::to_string(in.K2)};
    }
    for (std::size_t j = 0; j < row.size(); ++j) {
      const auto v = parse_number(row[j]);
      const std::string place = name + ": mating row " + std::to_string(i + 1) + ", column " + std::to_string(j + 1);
      if (!v) return InputError{place + ": " + quoted(row[j]) + " is not a number"};
      if (*v < 0 || *v != std::floor(*v)) {
        return InputError{place + ": " + quoted(row[j]) + " is not a whole number of matings (0 or more)"};
      }
      // The single value is tested first, so that a huge double is never cast to an integer, which
      // would be undefined. Both terms of the sum are then at most kMaxMatings, and it cannot
      // overflow.
      if (*v > static_cast<double>(kMaxMatings) || total + static_cast<long long>(*v) > kMaxMatings) {
        return InputError{name + ": the table holds more than " + std::to_string(kMaxMatings) + " matings"};
      }
      total += static_cast<long long>(*v);
      t.counts.push_back(static_cast<std::int64_t>(*v));
    }
  }
  // At least one mating means that at least one row and one column survive without_empty_types.
  if (total == 0) return InputError{name + ": the table holds no matings"};

  const auto numbers = [&](const std::vector<std::string>& tokens, std::size_t expected, const char* what,
                           std::vector<double>& to) -> std::optional<InputError> {
    if (tokens.size() != expected) {
      return InputError{name + ": " + what + " hold " + std::to_string(tokens.size()) + " numbers, not " +
                        std::to_string(expected)};
    }
    double sum = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
      const auto v = parse_number(tokens[k]);
      if (!v || *v < 0) {
        return InputError{name + ": " + what + ", item " + std::to_string(k + 1) + ": " + quoted(tokens[k]) +
                          " is not a number of 0 or more"};
      }
      sum += *v;
      to.push_back(*v);
    }
    if (!(sum > 0)) return InputError{name + ": " + what + " are all 0"};
    return std::nullopt;
  };
  // One filled list is enough to require both: if the other is empty, its length differs from the
  // expected count and numbers reports it.
  const bool premating = !in.female_premating.empty() || !in.male_premating.empty();
  if (premating) {
    if (auto e = numbers(in.male_premating, static_cast<std::size_t>(in.K2), "premating male numbers", t.male_premating)) {
      return *e;
    }
    if (auto e = numbers(in.female_premating, static_cast<std::size_t>(in.K1), "premating female numbers",
                         t.female_premating)) {
      return *e;
    }
  }
  if (auto e = check_absent_types_that_mated(t, name)) return *e;
  return without_empty_types(std::move(t));
}

std::variant<ContinuousData, InputError> continuous_data_from(const ContinuousCells& in, const std::string& file) {
  const std::string name = printable(file);
  ContinuousData d;
  d.format = in.format;
  static const char* const headings4[] = {"Pop Fem", "Pop Males", "Mat Fem", "Mat Male"};
  static const char* const headings5[] = {"Mat Fem", "Mat Male"};
  const std::size_t width = in.format == 4 ? 4 : 2;
  // Format 4 gives a width of 4 and mated columns 2 and 3; otherwise the width is 2 and they are
  // columns 0 and 1.
  const std::size_t mated_at = width - 2;  // column of the mated female
  for (std::size_t r = 0; r < in.rows.size(); ++r) {
    const auto& row = in.rows[r];
    const std::string where = name + ": row " + std::to_string(in.first_row + r);
    if (row.size() != width) {
      return InputError{where + " holds " + std::to_string(row.size()) + " cells, not " + std::to_string(width)};
    }
    std::vector<std::optional<double>> v(width);
    for (std::size_t c = 0; c < width; ++c) {
      // A blank cell stays nullopt, which is how the code below tells a missing value from a
      // measured 0.
      if (blank(row[c])) continue;
      v[c] = parse_number(row[c], true);
      if (!v[c]) {
        return InputError{where + ", column " + std::to_string(c + 1) + " (" +
                          (in.format == 4 ? headings4[c] : headings5[c]) + "): " + quoted(row[c]) +
                          " is not a number"};
      }
    }
    // The two population columns are independent samples, so either may be blank in a row and the
    // two lists may end up with different lengths.
    if (in.format == 4) {
      if (v[0]) d.population_females.push_back(*v[0]);
      if (v[1]) d.population_males.push_back(*v[1]);
    }
    const auto& fem = v[mated_at];
    const auto& male = v[mated_at + 1];
    // Both mated values are pushed together, so index k in the two lists is the same pair. A row
    // with both blank adds no pair and is no error.
    if (fem && male) {
      d.mated_females.push_back(*fem);
      d.mated_males.push_back(*male);
    } else if (fem || male) {
      // Zero-based column of the blank partner: in format 4, a female without a male gives 3,
      // reported as column 4 (Mat Male).
      const std::size_t missing = fem ? mated_at + 1 : mated_at;
      return InputError{where + ", column " + std::to_string(missing + 1) + " (" +
                        (in.format == 4 ? headings4[missing] : headings5[missing]) +
                        "): a mated pair needs both values, and this one is blank"};
    }
  }
  return d;
}

}  // namespace velutra::engine
