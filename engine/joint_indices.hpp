// The joint figures of a table of mating counts (I_PSI, I_PTI, the
// asymmetry indices, each type's relative mating success and each pair's
// PSI), measured on the table and spread by the bootstrap.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/bootstrap.hpp"
#include "engine/discrete_analysis.hpp"

namespace velutra::engine {

// Every joint figure of a table laid out as one vector, computed the same
// way from the observed table and from each resampled one.
class JointFigures {
 public:
  // `p` and `q` are the population frequencies (the mating margins without
  // premating numbers).
  JointFigures(const DiscreteTable& table, const std::vector<double>& p, const std::vector<double>& q);

  std::size_t size() const { return size_; }
  static constexpr std::size_t kIPSI = 0, kIPTI = 1;
  std::size_t asymmetry_at() const { return 2; }
  std::size_t female_success_at() const { return 2 + asymmetry_.size(); }
  std::size_t male_success_at() const { return female_success_at() + female_success_; }
  std::size_t psi_at() const { return male_success_at() + male_success_; }

  // The figures of the table `x` (K1 x K2, row by row) with row totals `R`
  // and column totals `C`; `inverse[k]` is 1 / k for every k up to n.
  // NaN for a figure the table does not define.
  void compute(const std::int64_t* x, const std::int64_t* R, const std::int64_t* C, const double* inverse,
               double* out) const;

  // The bounds each figure keeps to: -1 to 1 for the indices, 0 to 1 for
  // mating success, 0 up for a pair's PSI.
  double floor(std::size_t f) const;
  double ceiling(std::size_t f) const;

  // The asymmetry indices' types, in the order of the figures.
  const std::vector<AsymmetryIndex>& asymmetry() const { return asymmetry_; }
  bool measures_I() const { return !like_.empty(); }

 private:
  // The asymmetry indices from the pairs' PSI.
  void asymmetries(const double* psi, double* to) const;

  int K1_, K2_;
  std::int64_t n_;
  std::vector<std::size_t> like_;    // like pairs' cells
  std::vector<bool> is_like_;        // per cell
  std::vector<double> pti_weight_;   // 1 / (n p_i q_j), 0 where p_i q_j is 0
  long all_weighted_ = 0, like_weighted_ = 0;  // pairs with p_i q_j > 0, all and like
  std::size_t psi_count_ = 0;
  std::vector<AsymmetryIndex> asymmetry_;
  std::size_t female_success_ = 0, male_success_ = 0;
  std::vector<double> female_per_share_, male_per_share_;  // 1 / (n p_i), 1 / (n q_j)
  std::size_t size_ = 0;
};

// Measures the joint figures of `table` and spreads them by the bootstrap
// (`options.iterations` resampled tables, threads as `options.threads`),
// filling `out.joint` and each pair's `PSI_spread`. `out.p` and `out.q`
// must be set.
void measure_joint_indices(const DiscreteTable& table, const LogTables& logs, const AnalysisOptions& options,
                           DiscreteResults& out);

}  // namespace velutra::engine
