// The samplers' draws against the exact distributions: a chi-square fit of
// many draws to the probabilities worked out apart from the engine's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "engine/distributions.hpp"
#include "engine/random.hpp"

namespace velutra::engine {
namespace {

using Pmf = std::function<long double(std::int64_t)>;

long double log_choose(std::int64_t n, std::int64_t k) {
  return std::lgamma(static_cast<long double>(n) + 1) - std::lgamma(static_cast<long double>(k) + 1) -
         std::lgamma(static_cast<long double>(n - k) + 1);
}

Pmf binomial_pmf(std::int64_t n, double p) {
  return [n, p](std::int64_t k) {
    return std::exp(log_choose(n, k) + k * std::log(static_cast<long double>(p)) +
                    (n - k) * std::log1p(-static_cast<long double>(p)));
  };
}

Pmf hypergeometric_pmf(std::int64_t total, std::int64_t successes, std::int64_t draws) {
  return [=](std::int64_t k) {
    return std::exp(log_choose(successes, k) + log_choose(total - successes, draws - k) - log_choose(total, draws));
  };
}

// The p-value of Pearson's chi-square of `counts` (value: times drawn, all
// values in [low, high]) against `pmf`, neighbouring values pooled until
// each class expects at least 5 draws.
double fit_p(const std::map<std::int64_t, std::int64_t>& counts, std::int64_t low, std::int64_t high, const Pmf& pmf) {
  std::int64_t draws = 0;
  for (const auto& [value, times] : counts) draws += times;
  std::vector<std::pair<long double, long double>> classes;  // expected, observed
  long double expected = 0, observed = 0;
  for (std::int64_t k = low; k <= high; ++k) {
    expected += pmf(k) * draws;
    const auto at = counts.find(k);
    if (at != counts.end()) observed += static_cast<long double>(at->second);
    if (expected >= 5) {
      classes.push_back({expected, observed});
      expected = observed = 0;
    }
  }
  if (classes.empty()) return 1.0;
  classes.back().first += expected;  // the tail that expects fewer than 5
  classes.back().second += observed;
  double x = 0;
  for (const auto& [e, o] : classes) x += static_cast<double>((o - e) * (o - e) / e);
  return chi_square_p(x, static_cast<int>(classes.size()) - 1);
}

constexpr int kDraws = 100000;

struct BinomialCase {
  std::int64_t n;
  double p;
  std::int64_t max_trials;  // tables up to this many trials
};

// Narrow and wide distributions (alias tables and the walk), both tails,
// a single trial, and trials beyond the tables.
TEST(BinomialDraws, FitTheBinomialDistribution) {
  const LogTables logs(6000);
  const BinomialCase cases[] = {{10, 0.5, 10},     {1, 0.3, 10},       {120, 0.1, 200},  {1199, 0.069, 1199},
                                {1000, 0.003, 1000}, {200, 0.97, 200}, {5000, 0.4, 5000}, {150, 0.25, 100},
                                {40, 1e-6, 40}};
  for (const BinomialCase& c : cases) {
    const BinomialDraws draws(c.p, c.max_trials, logs);
    Rng rng(3, 99, static_cast<std::uint64_t>(c.n));
    std::map<std::int64_t, std::int64_t> counts;
    for (int i = 0; i < kDraws; ++i) ++counts[draws.draw(c.n, rng)];
    ASSERT_GE(counts.begin()->first, 0) << c.n << " " << c.p;
    ASSERT_LE(counts.rbegin()->first, c.n) << c.n << " " << c.p;
    EXPECT_GT(fit_p(counts, 0, c.n, binomial_pmf(c.n, c.p)), 1e-3) << c.n << " " << c.p;
    // The fit tells a probability one hundredth off.
    if (c.n == 120) {
      EXPECT_LT(fit_p(counts, 0, c.n, binomial_pmf(c.n, 1.01 * c.p)), 1e-6);
    }
  }
}

TEST(BinomialDraws, EdgesOfTheParameters) {
  const LogTables logs(100);
  const BinomialDraws never(0.0, 100, logs), always(1.0, 100, logs), half(0.5, 100, logs);
  Rng rng(4, 99, 1);
  for (std::int64_t m : {0, 1, 57, 100, 150}) {
    EXPECT_EQ(never.draw(m, rng), 0) << m;
    EXPECT_EQ(always.draw(m, rng), m) << m;
  }
  EXPECT_EQ(half.draw(0, rng), 0);
  EXPECT_EQ(half.draw(-3, rng), 0);
}

// A table is the same whoever builds it and whatever was built before:
// draws after tables built by four threads at once, in another order, are
// the draws of a fresh sampler.
TEST(BinomialDraws, SameDrawsWhicheverThreadBuiltTheTables) {
  const LogTables logs(1200);
  const BinomialDraws fresh(0.13, 1200, logs), warmed(0.13, 1200, logs);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&warmed, t] {
      Rng rng(5, 99, static_cast<std::uint64_t>(t));
      for (std::int64_t m = 1200; m > 0; --m) warmed.draw(m, rng);
    });
  }
  for (auto& t : threads) t.join();
  Rng a(6, 99, 0), b(6, 99, 0);
  for (int i = 0; i < 5000; ++i) {
    const std::int64_t m = 1 + i % 1200;
    ASSERT_EQ(fresh.draw(m, a), warmed.draw(m, b)) << m;
  }
}

struct HypergeometricCase {
  std::int64_t total, successes, draws;
};

// Small and large populations, both tails, and a population past the log
// tables (the path through logarithms and exp).
TEST(Hypergeometric, FitsTheHypergeometricDistribution) {
  const LogTables logs(5000);
  const HypergeometricCase cases[] = {{8, 4, 4},        {1199, 120, 120}, {240, 24, 120}, {5000, 100, 2000},
                                      {1000, 900, 50},  {60, 59, 30},     {5000, 2500, 2500}, {20000, 300, 700}};
  for (const HypergeometricCase& c : cases) {
    Rng rng(7, 99, static_cast<std::uint64_t>(c.total + c.successes));
    const std::int64_t low = std::max<std::int64_t>(0, c.draws - (c.total - c.successes));
    const std::int64_t high = std::min(c.draws, c.successes);
    std::map<std::int64_t, std::int64_t> counts;
    for (int i = 0; i < kDraws; ++i) ++counts[sample_hypergeometric(c.total, c.successes, c.draws, rng, logs)];
    ASSERT_GE(counts.begin()->first, low) << c.total;
    ASSERT_LE(counts.rbegin()->first, high) << c.total;
    EXPECT_GT(fit_p(counts, low, high, hypergeometric_pmf(c.total, c.successes, c.draws)), 1e-3)
        << c.total << " " << c.successes << " " << c.draws;
  }
}

// With no successes, all successes, no draws or every item drawn, the
// count is fixed.
TEST(Hypergeometric, EdgesOfTheParameters) {
  const LogTables logs(100);
  Rng rng(8, 99, 1);
  const struct {
    HypergeometricCase c;
    std::int64_t want;
  } cases[] = {{{50, 0, 20}, 0}, {{50, 50, 20}, 20}, {{50, 10, 0}, 0}, {{50, 10, 50}, 10},
               {{1, 1, 1}, 1}, {{500, 0, 300}, 0}, {{500, 500, 300}, 300}};
  for (const auto& [c, want] : cases) {
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(sample_hypergeometric(c.total, c.successes, c.draws, rng, logs), want)
          << c.total << " " << c.successes << " " << c.draws;
    }
  }
}

}  // namespace
}  // namespace velutra::engine
