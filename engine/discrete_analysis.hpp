// The analysis of a table of mating counts: female types in rows, male
// types in columns, with or without the numbers of each type present before
// mating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/command_line.hpp"

namespace velutra::engine {

struct DiscreteTable {
  int format = 0;
  int K1 = 0;  // female types (rows)
  int K2 = 0;  // male types (columns)
  std::vector<std::int64_t> counts;  // K1 x K2, row by row
  // Numbers present before mating, one per type; both empty when the file
  // carries none, and then the margins of the matings stand in for them.
  std::vector<double> female_premating, male_premating;

  bool has_premating() const { return !female_premating.empty(); }
  std::int64_t count(int i, int j) const { return counts[static_cast<std::size_t>(i) * K2 + j]; }
};

struct AnalysisOptions {
  long iterations = 10000;
  double zeros = 1e-6;  // stands in for a zero frequency inside a logarithm
  int threads = 0;      // 0: one per core
};

struct PairIndex {
  double value = 0;  // the index; +inf when only its denominator is 0, NaN when both are
  double p = -1;     // randomization p-value; < 0 when the index is not tested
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
};

struct DiscreteResults {
  std::int64_t n = 0;
  std::vector<double> female_margin, male_margin;  // f_i. and f_.j
  std::vector<double> p, q;                        // population frequencies
  std::vector<PairResult> pairs;                   // K1 x K2, row by row
  double J_PTI = 0, J_PSI = 0, J_PSS = 0, J_remainder = 0;
  // Against p_i q_j; the selection test is its part carried by the margins
  // (random_mating.G = isolation.G + selection.G when no frequency is 0).
  // Both are measured only when the premating numbers are known.
  GTest random_mating, isolation, selection;
  long iterations = 0;
};

DiscreteResults analyse_discrete(const DiscreteTable& table, const AnalysisOptions& options);

}  // namespace velutra::engine
