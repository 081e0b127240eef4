// The resampled statistics behind the figures.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/continuous_analysis.hpp"
#include "engine_tables.hpp"

namespace velutra::engine {
namespace {

DiscreteResults analysed(const DiscreteTable& t, long iterations, int threads, bool keep) {
  AnalysisOptions o;
  o.iterations = iterations;
  o.threads = threads;
  o.keep_resampled = keep;
  return analyse_discrete(t, o);
}

std::int64_t total(const Histogram& h) { return std::accumulate(h.bins.begin(), h.bins.end(), std::int64_t(0)); }

// Every iteration lands in a bin, whatever the threads; its values are kept
// only when asked for, in iteration order, the same for any threads.
TEST(ResampledStatistics, HistogramsHoldEveryIterationAndValuesOnlyWhenAsked) {
  const DiscreteResults one = analysed(testing::format2_table(), 9000, 1, true);
  const DiscreteResults eight = analysed(testing::format2_table(), 9000, 8, true);
  for (const GTest* g : {&one.random_mating, &one.isolation, &one.selection}) {
    EXPECT_EQ(total(g->resampled), 9000);
    EXPECT_EQ(g->resampled.bins.size(), 50u);
    EXPECT_GE(g->resampled.top, g->G);
    ASSERT_EQ(g->resampled_values.size(), 9000u);
  }
  EXPECT_EQ(one.isolation.resampled.bins, eight.isolation.resampled.bins);
  EXPECT_EQ(one.random_mating.resampled_values, eight.random_mating.resampled_values);
  EXPECT_EQ(one.isolation.resampled_values, eight.isolation.resampled_values);
  // The p-value counts the kept values at least as large as the observed G.
  const auto& kept = one.isolation.resampled_values;
  const auto hits = std::count_if(kept.begin(), kept.end(), [&](double g) { return g >= one.isolation.G - 1e-9; });
  EXPECT_DOUBLE_EQ(one.isolation.p_randomization, (1.0 + static_cast<double>(hits)) / 9001.0);

  const DiscreteResults lean = analysed(testing::format2_table(), 9000, 2, false);
  EXPECT_TRUE(lean.random_mating.resampled_values.empty());
  EXPECT_TRUE(lean.isolation.resampled_values.empty());
  EXPECT_EQ(lean.isolation.resampled.bins, one.isolation.resampled.bins);

  ContinuousData d;
  d.format = 4;
  d.population_females = {1, 2, 3, 4, 5, 6};
  d.population_males = {10, 20, 30, 40};
  d.mated_females = {2, 4, 4, 6, 5};
  d.mated_males = {15, 25, 26, 35, 30};
  AnalysisOptions o;
  o.iterations = 500;
  o.keep_resampled = true;
  const ContinuousResults r = analyse_continuous(d, testing::normalized(o, false));
  ASSERT_EQ(r.resampled_r.size(), 500u);
  EXPECT_EQ(r.resampled_female_S.size(), 500u);
  for (double v : r.resampled_r) EXPECT_LE(std::fabs(v), 1.0 + 1e-12);
}

}  // namespace
}  // namespace velutra::engine
