// The analysis of a table of mating counts: female types in rows, male
// types in columns, with or without the numbers of each type present before
// mating.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/command_line.hpp"
#include "engine/model_report.hpp"
#include "engine/randomization.hpp"

namespace velutra::engine {

inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

struct DiscreteTable {
  int format = 0;
  int K1 = 0;  // female types (rows)
  int K2 = 0;  // male types (columns)
  std::vector<std::int64_t> counts;  // K1 x K2, row by row
  // Numbers present before mating, one per type; both empty when the file
  // carries none, and then the margins of the matings stand in for them.
  std::vector<double> female_premating, male_premating;
  // Each type's name as the summary shows it; empty: T1, T2, ... in order.
  // Types left out of a file keep the names they had in it.
  std::vector<std::string> female_names, male_names;
  // Types the file lists that were left out of the analysis, and why.
  std::vector<std::string> left_out;
  // Each row's (column's) type as numbered in the file, from 0; empty: 0, 1,
  // ... in order. Types are matched by these numbers, never by position.
  std::vector<int> female_types, male_types;
  // The numbers of female and male types the file lists, left-out ones
  // included; 0: K1 and K2. Like pairs exist only when the two are equal.
  int file_K1 = 0, file_K2 = 0;

  bool has_premating() const { return !female_premating.empty(); }
  std::string female_name(int i) const {
    return female_names.empty() ? "T" + std::to_string(female_type(i) + 1) : female_names[i];
  }
  std::string male_name(int j) const {
    return male_names.empty() ? "T" + std::to_string(male_type(j) + 1) : male_names[j];
  }
  std::int64_t count(int i, int j) const { return counts[static_cast<std::size_t>(i) * K2 + j]; }
  int female_type(int i) const { return female_types.empty() ? i : female_types[i]; }
  int male_type(int j) const { return male_types.empty() ? j : male_types[j]; }
  // Whether the file pairs each female type with a male type of the same number.
  bool has_like_pairs() const { return (file_K1 ? file_K1 : K1) == (file_K2 ? file_K2 : K2); }
  // The column of the male type like female row i, or -1 when there is none.
  int like_column(int i) const;
};

// What the analysis takes from the settings; analysis_options() below
// makes it from the command line.
struct AnalysisOptions {
  long iterations = 10000;  // of each randomization and of the bootstrap
  double zeros = 1e-6;      // stands in for a zero frequency inside a logarithm
  int threads = 0;          // 0: one per core
  // Keep every iteration's resampled statistics (memory in proportion to
  // the iterations); without it only fixed-size histograms are kept.
  bool keep_resampled = false;
  ModelOptions models;  // the model fits, `normalize` included
};

struct PairIndex {
  double value = 0;  // the index; +inf when only its denominator is 0, NaN when both are
  double p = -1;     // randomization p-value; < 0 when the index is not tested
  double p_holm = -1;  // p adjusted by Holm's method over the tested pairs of this index
};

// A figure of the table with its bootstrap spread: the matings of the table
// resampled with replacement (a multinomial of n draws from the observed
// pair frequencies), as many times as the iterations, each resampled table
// giving the figure again.
struct BootstrapFigure {
  double value = kNoFigure;  // from the table as observed; NaN when it is not defined there
  double se = kNoFigure;     // standard deviation of the resampled values: its standard error
  double low = kNoFigure;    // 2.5% point of the resampled values
  double high = kNoFigure;   // 97.5% point: [low, high] is a 95% percentile interval
  long resampled = 0;        // resampled tables in which the figure is defined (the others are left out)
  bool measured() const { return value == value; }  // defined in the observed table
};

struct PairResult {
  std::int64_t count = 0;
  double frequency = 0;  // f_ij
  PairIndex PTI, PSI, PSS;
  // PSI with its bootstrap standard error and 95% interval (JointIndices
  // says how the tables are resampled); `value` is PSI.value.
  BootstrapFigure PSI_spread;
};

struct GTest {
  double G = 0;
  int df = 0;
  double p_chi_square = 1;
  double p_randomization = 1;
  // Cells (or margins, for selection) whose expected count is below 5, of
  // all that enter the test: the chi-square p-value is rough when many are.
  int sparse_cells = 0, cells = 0;
  // The resampled G statistics: a histogram always, each iteration's value
  // in order only when asked for.
  Histogram resampled;
  std::vector<double> resampled_values;
};

// The pairs whose zero frequency stands replaced by "-zeros" inside a
// divergence, and the part of the divergence their terms make.
struct ZeroCells {
  std::vector<std::size_t> cells;  // row by row, as in DiscreteResults::pairs
  double part = 0;
};

// The asymmetry of one pair of unlike types A and B, both present in each
// sex: (PSI_AB - PSI_BA) / (PSI_AB + PSI_BA), female type first. Above 0, A
// females take B males more readily than B females take A males; 0 when the
// two crosses are alike; -1 to 1.
struct AsymmetryIndex {
  int type_a = 0, type_b = 0;      // the types' numbers in the file, from 0; type_a < type_b
  std::string name_a, name_b;      // as the summary names them: "T1", "T2"
  int row_a = 0, column_b = 0;     // the cross A female x B male in the table as analysed
  int row_b = 0, column_a = 0;     // the cross B female x A male
  BootstrapFigure index;
};

// One type's mating success in one sex: its share among the mated over its
// share before mating (f_i. / p_i, or f_.j / q_j), against that of the most
// successful type of the same sex, so the best is 1 and a type that never
// mated is 0. Measured only with premating numbers.
struct MatingSuccess {
  int type = 0;       // the type's number in the file, from 0
  std::string name;   // "T2"
  double ratio = 0;   // f_i. / p_i itself, before the division by the best one's
  BootstrapFigure relative;
};

// The figures a paper reports beside the pair indices, each with its
// bootstrap standard error and 95% interval.
struct JointIndices {
  // I_PSI = (L - U) / (L + U), L the mean PSI of the like pairs (a female
  // and a male of the same type) and U the mean PSI of the unlike pairs:
  // 0 under random mating whatever the number of types, 1 when only like
  // pairs mate, -1 when only unlike pairs do. NaN without both kinds of pair.
  BootstrapFigure I_PSI;
  // The same from the PTI coefficients (equal to I_PSI without premating numbers).
  BootstrapFigure I_PTI;
  int like_pairs = 0, unlike_pairs = 0;  // the pairs each mean is taken over
  // Why I_PSI and I_PTI are not measured (empty when they are): "the file
  // has 4 female and 2 male types, so no pair is a like pair".
  std::string not_measured;
  // One per pair of unlike types present as females and as males, in the
  // order of their numbers (T1-T2, T1-T3, ..., T2-T3, ...).
  std::vector<AsymmetryIndex> asymmetry;
  // One per female (male) type of the table as analysed, in its order;
  // empty without premating numbers.
  std::vector<MatingSuccess> female_success, male_success;
  // The resampled tables drawn: the iterations, or 0 when nothing was resampled.
  long iterations = 0;
};

struct DiscreteResults {
  std::int64_t n = 0;
  std::vector<double> female_margin, male_margin;  // f_i. and f_.j
  std::vector<double> p, q;                        // population frequencies
  std::vector<PairResult> pairs;                   // K1 x K2, row by row
  double J_PTI = 0, J_PSI = 0, J_PSS = 0, J_remainder = 0;
  ZeroCells zeros_PTI, zeros_PSI, zeros_PSS;
  // Against p_i q_j; the selection test is its part carried by the margins
  // (random_mating.G = isolation.G + selection.G when no frequency is 0).
  // Both are measured only when the premating numbers are known.
  GTest random_mating, isolation, selection;
  JointIndices joint;
  ModelReport models;  // the fitted models, ranked and averaged
  long iterations = 0;
};

// The tests, the indices with their bootstrap and the model fits.
DiscreteResults analyse_discrete(const DiscreteTable& table, const AnalysisOptions& options);

// The options of a command line.
AnalysisOptions analysis_options(const Settings& settings);

// The numbers of each type as frequencies summing to 1 (all 0 when the
// numbers are).
std::vector<double> frequencies_of(const std::vector<double>& numbers);

// Holm's step-down adjustment of a family of p-values; entries below 0 are
// not tested, stay as they are and do not count.
std::vector<double> holm_adjusted(const std::vector<double>& p);

}  // namespace velutra::engine
