// The statistics of the engine on small tables worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/continuous_analysis.hpp"
#include "engine/discrete_analysis.hpp"
#include "engine/distributions.hpp"
#include "engine/random.hpp"

#include "engine_tables.hpp"

namespace velutra::engine {
namespace {

DiscreteTable table(int format, int K1, int K2, std::vector<std::int64_t> counts, std::vector<double> females = {},
                    std::vector<double> males = {}) {
  DiscreteTable t;
  t.format = format;
  t.K1 = K1;
  t.K2 = K2;
  t.counts = std::move(counts);
  t.female_premating = std::move(females);
  t.male_premating = std::move(males);
  return t;
}

AnalysisOptions options(long iterations = 20000, double zeros = 1e-6) {
  AnalysisOptions o;
  o.iterations = iterations;
  o.zeros = zeros;
  o.threads = 2;
  return o;
}

const double ln2 = std::log(2.0), ln3 = std::log(3.0), ln15 = std::log(1.5);

TEST(ChiSquareP, MatchesKnownQuantiles) {
  EXPECT_NEAR(chi_square_p(3.841458821, 1), 0.05, 1e-9);
  EXPECT_NEAR(chi_square_p(6.634896601, 1), 0.01, 1e-9);
  EXPECT_NEAR(chi_square_p(18.30703805, 10), 0.05, 1e-9);
  EXPECT_NEAR(chi_square_p(124.3421134, 100), 0.05, 1e-8);
  for (double x : {0.1, 1.0, 5.0, 40.0}) EXPECT_NEAR(chi_square_p(x, 2), std::exp(-x / 2), 1e-12) << x;
  EXPECT_EQ(chi_square_p(0.0, 3), 1.0);
  EXPECT_GT(chi_square_p(300.0, 3), 0.0);
  EXPECT_LT(chi_square_p(300.0, 3), 1e-60);
  EXPECT_EQ(chi_square_p(0.0, 0), 1.0);  // a 1 x K table has nothing to test
}

// Two female and two male types, three homotypic matings of each kind and
// one heterotypic; every margin is one half.
TEST(DiscreteAnalysis, TwoByTwoWithoutPrematingNumbers) {
  const DiscreteResults r = analyse_discrete(table(1, 2, 2, {3, 1, 1, 3}), options());
  EXPECT_EQ(r.n, 8);
  EXPECT_DOUBLE_EQ(r.pairs[0].PSI.value, 1.5);
  EXPECT_DOUBLE_EQ(r.pairs[1].PSI.value, 0.5);
  // G = 2 (6 ln 1.5 + 2 ln 0.5), one degree of freedom.
  EXPECT_NEAR(r.isolation.G, 2 * (6 * ln15 - 2 * ln2), 1e-12);
  EXPECT_EQ(r.isolation.df, 1);
  EXPECT_NEAR(r.isolation.p_chi_square, std::erfc(std::sqrt(r.isolation.G / 2)), 1e-12);
  // Re-pairing 4 + 4 females with 4 + 4 males: the homotypic count is
  // hypergeometric, P(0..4) = (1, 16, 36, 16, 1) / 70, and G is at least the
  // observed one unless the count is 2.
  EXPECT_NEAR(r.isolation.p_randomization, 34.0 / 70.0, 0.02);
  EXPECT_NEAR(r.pairs[0].PSI.p, 34.0 / 70.0, 0.02);
  EXPECT_NEAR(r.J_PSI, 0.25 * (ln15 + ln2), 1e-12);
  // Without premating numbers the margins stand in: PSS is 1, PTI is PSI.
  for (const PairResult& p : r.pairs) {
    EXPECT_DOUBLE_EQ(p.PSS.value, 1.0);
    EXPECT_DOUBLE_EQ(p.PTI.value, p.PSI.value);
    EXPECT_LT(p.PSS.p, 0.0);  // not tested
  }
  EXPECT_EQ(r.random_mating.df, 0);
}

// The same matings with three times as many males of type 2 as of type 1
// before mating: q = (1/4, 3/4), p = (1/2, 1/2).
TEST(DiscreteAnalysis, TwoByTwoWithPrematingNumbers) {
  const DiscreteResults r = analyse_discrete(table(0, 2, 2, {3, 1, 1, 3}, {10, 10}, {5, 15}), options());
  const double pti[] = {3.0, 1.0 / 3.0, 1.0, 1.0};
  const double pss[] = {2.0, 2.0 / 3.0, 2.0, 2.0 / 3.0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.pairs[k].PTI.value, pti[k], 1e-12) << k;
    EXPECT_NEAR(r.pairs[k].PSS.value, pss[k], 1e-12) << k;
    EXPECT_NEAR(r.pairs[k].PTI.value, r.pairs[k].PSI.value * r.pairs[k].PSS.value, 1e-12) << k;
  }
  EXPECT_NEAR(r.random_mating.G, 4 * ln3, 1e-12);
  EXPECT_EQ(r.random_mating.df, 3);
  EXPECT_NEAR(r.selection.G, 8 * (ln2 - ln15), 1e-12);
  EXPECT_NEAR(r.random_mating.G, r.isolation.G + r.selection.G, 1e-12);
  EXPECT_NEAR(r.J_PTI, 0.5 * ln3, 1e-12);
  EXPECT_NEAR(r.J_PSS, 0.25 * (ln2 + ln15), 1e-12);
  EXPECT_NEAR(r.J_remainder, 0.0, 1e-12);

}

// A zero cell: ln PSI of that cell uses the "zeros" value, so J_PSI here
// is ln(1 / zeros) / 6.
TEST(DiscreteAnalysis, ZeroCellUsesTheZerosValue) {
  for (double zeros : {1e-6, 1e-3}) {
    const DiscreteResults r = analyse_discrete(table(1, 2, 2, {2, 0, 1, 3}), options(2000, zeros));
    EXPECT_NEAR(r.J_PSI, std::log(1 / zeros) / 6, 1e-9) << zeros;
    EXPECT_DOUBLE_EQ(r.pairs[1].PSI.value, 0.0);
    // The G test needs no replacement: an empty cell adds nothing.
    EXPECT_NEAR(r.isolation.G, 2 * (2 * ln2 - ln2 + 3 * ln15), 1e-12);
  }
}

// A male type absent before mating that still mates: its expected
// frequency is 0, so PTI and PSS are infinite and random mating is rejected.
TEST(DiscreteAnalysis, TypeAbsentBeforeMating) {
  const DiscreteResults r = analyse_discrete(table(2, 2, 2, {5, 1, 4, 6}, {10, 10}, {20, 0}), options(2000));
  EXPECT_TRUE(std::isinf(r.pairs[1].PTI.value));
  EXPECT_TRUE(std::isinf(r.pairs[1].PSS.value));
  EXPECT_TRUE(std::isfinite(r.J_PTI));
  EXPECT_LT(r.random_mating.p_randomization, 0.001);
}

// A female type that never mated: its PSI is undefined and has no p-value.
TEST(DiscreteAnalysis, TypeThatNeverMated) {
  const DiscreteResults r = analyse_discrete(table(2, 3, 2, {4, 2, 0, 0, 1, 6}, {3, 3, 3}, {5, 5}), options(500));
  EXPECT_TRUE(std::isnan(r.pairs[2].PSI.value));
  EXPECT_LT(r.pairs[2].PSI.p, 0.0);
  EXPECT_DOUBLE_EQ(r.pairs[2].PTI.value, 0.0);
  EXPECT_GE(r.pairs[2].PTI.p, 0.0);
  EXPECT_NEAR(r.random_mating.G, r.isolation.G + r.selection.G, 1e-9);
}

// Re-pairing keeps the margins, so a type that never mated adds nothing to
// the isolation test: a 3 x 3 table whose third female type did not mate
// tests isolation on 1 x 2 degrees of freedom, while random mating and
// selection still count every type present before mating.
TEST(DiscreteAnalysis, IsolationCountsOnlyTypesThatMated) {
  const DiscreteResults r =
      analyse_discrete(table(0, 3, 3, {6, 2, 1, 1, 5, 3, 0, 0, 0}, {10, 10, 10}, {10, 10, 10}), options(500));
  EXPECT_EQ(r.isolation.df, 2);
  EXPECT_NEAR(r.isolation.p_chi_square, chi_square_p(r.isolation.G, 2), 1e-15);
  EXPECT_EQ(r.random_mating.df, 8);
  EXPECT_EQ(r.selection.df, 4);
  EXPECT_EQ(analyse_discrete(table(1, 3, 2, {4, 2, 0, 0, 1, 6}), options(100)).isolation.df, 1);
}

// Expected counts below 5, counted for each test over what it compares.
TEST(DiscreteAnalysis, CountsCellsWithSmallExpectations) {
  // 20 matings, p = (0.5, 0.5), q = (0.9, 0.1): n p q is 9, 1, 9, 1; the
  // margins expect R C / n = 9.5, 0.5, 8.5, 0.5 (C = 19, 1; R = 10, 10).
  const DiscreteResults r = analyse_discrete(table(0, 2, 2, {10, 0, 9, 1}, {1, 1}, {9, 1}), options(100));
  EXPECT_EQ(r.random_mating.cells, 4);
  EXPECT_EQ(r.random_mating.sparse_cells, 2);
  EXPECT_EQ(r.isolation.cells, 4);
  EXPECT_EQ(r.isolation.sparse_cells, 2);
  EXPECT_EQ(r.selection.cells, 4);  // two female and two male margins: 10, 10, 18, 2
  EXPECT_EQ(r.selection.sparse_cells, 1);
}

TEST(DiscreteAnalysis, FormatThreeWithoutPrematingNumbers) {
  const DiscreteResults r = analyse_discrete(table(3, 2, 3, {8, 2, 1, 1, 3, 9}), options(5000));
  EXPECT_EQ(r.isolation.df, 2);
  EXPECT_LT(r.isolation.p_randomization, 0.05);
  for (std::size_t k = 0; k < r.pairs.size(); ++k) {
    EXPECT_DOUBLE_EQ(r.pairs[k].PTI.value, r.pairs[k].PSI.value);
    EXPECT_DOUBLE_EQ(r.pairs[k].PTI.p, r.pairs[k].PSI.p);
  }
  EXPECT_DOUBLE_EQ(r.J_PTI, r.J_PSI);
  EXPECT_DOUBLE_EQ(r.J_PSS, 0.0);
}

// PTI = PSI x PSS in every cell, and every p-value lies in [0, 1], on a
// larger uneven table.
TEST(DiscreteAnalysis, IndicesMultiplyAndPValuesAreProbabilities) {
  const DiscreteResults r = analyse_discrete(
      table(2, 3, 4, {12, 3, 0, 7, 2, 15, 4, 1, 0, 5, 9, 20}, {30, 25, 40}, {10, 20, 30, 35}), options(3000));
  const auto in_range = [](double p) { return p >= 0.0 && p <= 1.0; };
  for (const PairResult& p : r.pairs) {
    if (std::isfinite(p.PTI.value)) {
      EXPECT_NEAR(p.PTI.value, p.PSI.value * p.PSS.value, 1e-12);
    }
    EXPECT_TRUE(in_range(p.PTI.p) && in_range(p.PSI.p) && in_range(p.PSS.p));
  }
  for (const GTest* g : {&r.random_mating, &r.isolation, &r.selection}) {
    EXPECT_TRUE(in_range(g->p_chi_square));
    EXPECT_TRUE(in_range(g->p_randomization));
  }
}

// Under random mating itself the randomization p-value of G is close to
// uniform; a table drawn exactly at its expectation gets a large one.
TEST(DiscreteAnalysis, RandomMatingTableIsNotRejected) {
  const DiscreteResults r = analyse_discrete(table(0, 2, 2, {25, 25, 25, 25}, {1, 1}, {1, 1}), options(4000));
  EXPECT_DOUBLE_EQ(r.random_mating.G, 0.0);
  EXPECT_DOUBLE_EQ(r.random_mating.p_randomization, 1.0);
  EXPECT_DOUBLE_EQ(r.isolation.p_randomization, 1.0);
}

// The samplers' means and variances, against the formulas, for small and
// large means and both tails.
TEST(Samplers, MomentsMatch) {
  const LogTables logs(5000);
  struct Case {
    std::int64_t n;
    double p;
  } binomial[] = {{10, 0.5}, {1000, 0.003}, {5000, 0.4}, {200, 0.97}, {1, 0.3}};
  for (const Case& c : binomial) {
    Rng rng(1, 99, static_cast<std::uint64_t>(c.n));
    const BinomialP bp(c.p);
    double sum = 0, sq = 0;
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) {
      const double x = static_cast<double>(sample_binomial(c.n, bp, rng, logs));
      sum += x;
      sq += x * x;
    }
    const double mean = sum / draws, var = sq / draws - mean * mean;
    const double want_var = static_cast<double>(c.n) * c.p * (1 - c.p);
    EXPECT_NEAR(mean, static_cast<double>(c.n) * c.p, 5 * std::sqrt(want_var / draws) + 1e-9) << c.n << " " << c.p;
    EXPECT_NEAR(var, want_var, 0.05 * want_var + 1e-9) << c.n << " " << c.p;
  }
  struct HCase {
    std::int64_t total, successes, draws;
  } hyper[] = {{8, 4, 4}, {5000, 100, 2000}, {1000, 900, 50}, {60, 59, 30}};
  for (const HCase& c : hyper) {
    Rng rng(2, 99, static_cast<std::uint64_t>(c.total));
    double sum = 0, sq = 0;
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) {
      const auto x = sample_hypergeometric(c.total, c.successes, c.draws, rng, logs);
      ASSERT_GE(x, std::max<std::int64_t>(0, c.draws - (c.total - c.successes)));
      ASSERT_LE(x, std::min(c.draws, c.successes));
      sum += static_cast<double>(x);
      sq += static_cast<double>(x) * static_cast<double>(x);
    }
    const double N = static_cast<double>(c.total), K = static_cast<double>(c.successes), d = static_cast<double>(c.draws);
    const double want_mean = d * K / N, want_var = d * K / N * (N - K) / N * (N - d) / (N - 1);
    const double mean = sum / draws, var = sq / draws - mean * mean;
    EXPECT_NEAR(mean, want_mean, 5 * std::sqrt(want_var / draws) + 1e-9) << c.total;
    EXPECT_NEAR(var, want_var, 0.05 * want_var + 1e-9) << c.total;
  }
}

// Format 4 with columns of unequal length: five population females, three
// population males, four mated pairs whose male trait is 5 x female + 5.
TEST(ContinuousAnalysis, UnequalColumnsAndSelectionDifferentials) {
  ContinuousData d;
  d.format = 4;
  d.population_females = {1, 2, 3, 4, 5};
  d.population_males = {10, 20, 30};
  d.mated_females = {2, 4, 4, 6};
  d.mated_males = {15, 25, 25, 35};
  const ContinuousResults r = analyse_continuous(d, testing::normalized(options(), false));
  EXPECT_EQ(r.pairs, 4u);
  EXPECT_NEAR(r.r, 1.0, 1e-12);
  // Of the 24 orders of the male values, 4 give |r| = 1 (the two 25s tie).
  EXPECT_NEAR(r.p_r, 4.0 / 24.0, 0.02);
  EXPECT_EQ(r.female.population, 5u);
  EXPECT_EQ(r.male.population, 3u);
  EXPECT_NEAR(r.female.S, 1.0, 1e-12);
  EXPECT_NEAR(r.female.standardized, 1.0 / std::sqrt(2.5), 1e-12);
  EXPECT_NEAR(r.male.S, 5.0, 1e-12);
  EXPECT_NEAR(r.male.standardized, 0.5, 1e-12);
  EXPECT_TRUE(r.female.p > 0 && r.female.p <= 1 && r.male.p > 0 && r.male.p <= 1);

  // Standardizing by the population columns turns S into S / SD and keeps r.
  const ContinuousResults n = analyse_continuous(d, testing::normalized(options(), true));
  EXPECT_TRUE(n.normalized);
  EXPECT_NEAR(n.female.S, r.female.standardized, 1e-12);
  EXPECT_NEAR(n.male.S, 0.5, 1e-12);
  EXPECT_NEAR(n.r, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(n.p_r, r.p_r);
}

TEST(ContinuousAnalysis, TooFewPairsOrNoVariation) {
  ContinuousData d;
  d.format = 5;
  d.mated_females = {1, 2};
  d.mated_males = {3, 4};
  EXPECT_FALSE(analyse_continuous(d, testing::normalized(options(100), false)).correlation_measured);
  d.mated_females = {1, 2, 3};
  d.mated_males = {4, 4, 4};
  const ContinuousResults r = analyse_continuous(d, testing::normalized(options(100), true));
  EXPECT_FALSE(r.correlation_measured);
  EXPECT_TRUE(r.normalize_skipped);
}

}  // namespace
}  // namespace velutra::engine
