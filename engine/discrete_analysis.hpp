// The analysis of a table of mating counts: female types in rows, male
// types in columns, with or without the numbers of each type present before
// mating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/command_line.hpp"
#include "engine/randomization.hpp"

namespace velutra::engine {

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

  bool has_premating() const { return !female_premating.empty(); }
  std::string female_name(int i) const { return female_names.empty() ? "T" + std::to_string(i + 1) : female_names[i]; }
  std::string male_name(int j) const { return male_names.empty() ? "T" + std::to_string(j + 1) : male_names[j]; }
  std::int64_t count(int i, int j) const { return counts[static_cast<std::size_t>(i) * K2 + j]; }
};

struct AnalysisOptions {
  long iterations = 10000;
  double zeros = 1e-6;  // stands in for a zero frequency inside a logarithm
  int threads = 0;      // 0: one per core
  // Keep every iteration's resampled statistics (memory in proportion to
  // the iterations); without it only fixed-size histograms are kept.
  bool keep_resampled = false;
};

struct PairIndex {
  double value = 0;  // the index; +inf when only its denominator is 0, NaN when both are
  double p = -1;     // randomization p-value; < 0 when the index is not tested
  double p_holm = -1;  // p adjusted by Holm's method over the tested pairs of this index
};

struct PairResult {
  std::int64_t count = 0;
  double frequency = 0;  // f_ij
  PairIndex PTI, PSI, PSS;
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
  long iterations = 0;
};

DiscreteResults analyse_discrete(const DiscreteTable& table, const AnalysisOptions& options);

// The numbers of each type as frequencies summing to 1 (all 0 when the
// numbers are).
std::vector<double> frequencies_of(const std::vector<double>& numbers);

// Holm's step-down adjustment of a family of p-values; entries below 0 are
// not tested, stay as they are and do not count.
std::vector<double> holm_adjusted(const std::vector<double>& p);

}  // namespace velutra::engine
