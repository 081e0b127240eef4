// The joint indices and their bootstrap against an independent reference:
// the figures, standard errors and 95% points that
// tests/reference/joint_reference.py found by numpy's own multinomial draws,
// read from tests/data/engine/joint_reference.tsv. The engine's spreads must
// agree within Monte Carlo error (and the resolution of its histograms),
// and be the same whatever the number of threads. Beside them, the pieces:
// the resampled tables are multinomial, and the tally reads its points back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "engine/bootstrap.hpp"
#include "engine/joint_indices.hpp"
#include "engine/randomization.hpp"
#include "reference_fields.hpp"

namespace velutra::engine {
namespace {

using testing::number;
using testing::numbers;
using testing::split;

struct Expected {
  std::string name;
  double value, se, low, high;
  double se_error, low_error, high_error;  // of one replicate
};

struct Reference {
  long replicates = 0;
  std::map<std::string, DiscreteTable> tables;
  std::map<std::string, std::vector<Expected>> figures;
};

const Reference& reference() {
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(std::string(VELUTRA_TEST_DATA) + "/engine/joint_reference.tsv");
    EXPECT_TRUE(in) << "missing joint_reference.tsv";
    for (std::string line; std::getline(in, line);) {
      const auto f = split(line, '\t');
      if (f.size() == 2 && f[0] == "# replicates") r.replicates = std::stol(f[1]);
      if (line.empty() || line[0] == '#') continue;
      if (f[0] == "table") {
        DiscreteTable t;
        t.format = f[5] == "-" ? 1 : 0;
        t.K1 = std::stoi(f[2]);
        t.K2 = std::stoi(f[3]);
        for (double v : numbers(f[4])) t.counts.push_back(static_cast<std::int64_t>(v));
        t.female_premating = numbers(f[5]);
        t.male_premating = numbers(f[6]);
        for (double v : numbers(f[7])) t.female_types.push_back(static_cast<int>(v));
        for (double v : numbers(f[8])) t.male_types.push_back(static_cast<int>(v));
        t.file_K1 = std::stoi(f[9]);
        t.file_K2 = std::stoi(f[10]);
        r.tables[f[1]] = t;
      } else if (f[0] == "figure") {
        r.figures[f[1]].push_back({f[2], number(f[3]), number(f[4]), number(f[5]), number(f[6]), number(f[7]),
                                   number(f[8]), number(f[9])});
      }
    }
    return r;
  }();
  return ref;
}

DiscreteResults analysed(const DiscreteTable& t, long iterations, int threads) {
  AnalysisOptions o;
  o.iterations = 1;  // the tests and fits are not what is looked at here
  o.threads = threads;
  DiscreteResults r = analyse_discrete(t, o);
  o.iterations = iterations;
  measure_joint_indices(t, LogTables(r.n), o, r);
  return r;
}

// The figure of the results the reference names "I_PSI", "A(T1,T2)",
// "W_f(T2)", "PSI(T1,T3)".
const BootstrapFigure* figure_named(const DiscreteTable& t, const DiscreteResults& r, const std::string& name) {
  const JointIndices& j = r.joint;
  if (name == "I_PSI") return &j.I_PSI;
  if (name == "I_PTI") return &j.I_PTI;
  for (const AsymmetryIndex& a : j.asymmetry) {
    if (name == "A(" + a.name_a + "," + a.name_b + ")") return &a.index;
  }
  for (const MatingSuccess& m : j.female_success) {
    if (name == "W_f(" + m.name + ")") return &m.relative;
  }
  for (const MatingSuccess& m : j.male_success) {
    if (name == "W_m(" + m.name + ")") return &m.relative;
  }
  for (int i = 0; i < t.K1; ++i) {
    for (int k = 0; k < t.K2; ++k) {
      if (name == "PSI(" + t.female_name(i) + "," + t.male_name(k) + ")") {
        return &r.pairs[static_cast<std::size_t>(i) * t.K2 + k].PSI_spread;
      }
    }
  }
  return nullptr;
}

constexpr long kIterations = 100000;

TEST(JointIndices, FiguresAndSpreadsMatchTheReference) {
  ASSERT_GE(reference().tables.size(), 6u);
  const double mc = std::sqrt(1.0 / kIterations + 1.0 / static_cast<double>(reference().replicates));
  for (const auto& [name, table] : reference().tables) {
    const DiscreteResults r = analysed(table, kIterations, 2);
    const auto& expected = reference().figures.at(name);
    // Every figure of the engine is one of the reference's, and the reverse.
    std::size_t figures = 2 + r.joint.asymmetry.size() + r.joint.female_success.size() + r.joint.male_success.size() +
                          r.pairs.size();
    EXPECT_EQ(figures, expected.size()) << name;
    for (const Expected& want : expected) {
      SCOPED_TRACE(name + " " + want.name);
      const BootstrapFigure* got = figure_named(table, r, want.name);
      ASSERT_NE(got, nullptr);
      if (std::isnan(want.value)) {
        EXPECT_TRUE(std::isnan(got->value));
        continue;
      }
      EXPECT_NEAR(got->value, want.value, 1e-10 * std::max(1.0, std::fabs(want.value)));
      EXPECT_EQ(got->resampled <= kIterations, true);
      // Five standard errors of the difference of two Monte Carlo
      // estimates; the points also within a fifth of an SE, the size of the
      // engine's histogram bins, inside which it takes values as evenly spread.
      EXPECT_NEAR(got->se, want.se, 5 * want.se_error * mc + 1e-3 * want.se);
      EXPECT_NEAR(got->low, want.low, 5 * want.low_error * mc + 0.2 * want.se);
      EXPECT_NEAR(got->high, want.high, 5 * want.high_error * mc + 0.2 * want.se);
    }
  }
}

// The bootstrap's streams belong to blocks of iterations, not to threads.
TEST(JointIndices, SameSpreadsWhateverTheThreads) {
  const DiscreteTable& t = reference().tables.at("four_types");
  const DiscreteResults one = analysed(t, 20000, 1);
  for (int threads : {2, 3, 8}) {
    const DiscreteResults many = analysed(t, 20000, threads);
    for (const Expected& e : reference().figures.at("four_types")) {
      const BootstrapFigure* a = figure_named(t, one, e.name);
      const BootstrapFigure* b = figure_named(t, many, e.name);
      EXPECT_EQ(a->se, b->se) << e.name << " " << threads;
      EXPECT_EQ(a->low, b->low) << e.name << " " << threads;
      EXPECT_EQ(a->high, b->high) << e.name << " " << threads;
      EXPECT_EQ(a->resampled, b->resampled) << e.name << " " << threads;
    }
  }
}

// Like pairs go by the types' numbers: with a male type left out, T3
// females' like pair is the table's second column; a file with unequal
// numbers of types has none.
TEST(JointIndices, LikePairsAreTheTypesOwn) {
  const DiscreteResults left_out = analysed(reference().tables.at("male_left_out"), 0, 1);
  EXPECT_EQ(left_out.joint.like_pairs, 2);
  EXPECT_EQ(left_out.joint.unlike_pairs, 4);
  ASSERT_EQ(left_out.joint.asymmetry.size(), 1u);
  EXPECT_EQ(left_out.joint.asymmetry[0].name_a, "T1");
  EXPECT_EQ(left_out.joint.asymmetry[0].name_b, "T3");
  const DiscreteResults unequal = analysed(reference().tables.at("unequal"), 0, 1);
  EXPECT_TRUE(std::isnan(unequal.joint.I_PSI.value));
  EXPECT_EQ(unequal.joint.not_measured, "the file lists 4 female and 2 male types, so no pair is a like pair");
  EXPECT_TRUE(unequal.joint.asymmetry.empty());
}

// Random mating gives 0; only like pairs, 1; only unlike pairs, -1; for
// three types as for two.
TEST(JointIndices, IndexRunsFromMinusOneToOne) {
  struct Case {
    std::vector<std::int64_t> counts;
    double I;
  } cases[] = {
      {{4, 2, 2, 2, 1, 1, 2, 1, 1}, 0.0},  // the margins' products
      {{5, 0, 0, 0, 3, 0, 0, 0, 7}, 1.0},
      {{0, 4, 1, 2, 0, 3, 5, 1, 0}, -1.0},
  };
  for (const Case& c : cases) {
    DiscreteTable t;
    t.format = 1;
    t.K1 = t.K2 = 3;
    t.counts = c.counts;
    const DiscreteResults r = analysed(t, 0, 1);
    EXPECT_NEAR(r.joint.I_PSI.value, c.I, 1e-12);
    EXPECT_NEAR(r.joint.I_PTI.value, c.I, 1e-12);
  }
}

// The resampled tables hold n matings, each cell Binomial(n, x / n), two
// cells with covariance -n p1 p2: the moments over many tables.
TEST(Bootstrap, ResampledTablesAreMultinomial) {
  const std::vector<std::int64_t> counts{30, 0, 12, 5, 1, 22};
  const std::int64_t n = 70;
  const LogTables logs(n);
  const TableResampler resampler(counts, 2, 3, logs);
  TableResampler::Table table = resampler.empty_table();
  Rng even(1, 2, 3), odd(4, 5, 6);
  const long draws = 200000;
  std::vector<double> sum(6, 0.0), squares(6, 0.0);
  double cross = 0.0;
  for (long d = 0; d < draws; ++d) {
    resampler.draw(even, odd, table);
    ASSERT_EQ(std::accumulate(table.x.begin(), table.x.end(), std::int64_t(0)), n);
    ASSERT_EQ(table.x[1], 0);
    ASSERT_EQ(table.R[0] + table.R[1], n);
    ASSERT_EQ(table.C[0], table.x[0] + table.x[3]);
    for (std::size_t k = 0; k < 6; ++k) {
      sum[k] += static_cast<double>(table.x[k]);
      squares[k] += static_cast<double>(table.x[k] * table.x[k]);
    }
    cross += static_cast<double>(table.x[0] * table.x[5]);
  }
  for (std::size_t k = 0; k < 6; ++k) {
    const double p = static_cast<double>(counts[k]) / n;
    const double mean = sum[k] / draws;
    const double variance = squares[k] / draws - mean * mean;
    const double sd = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(mean, n * p, 5 * sd / std::sqrt(draws) + 1e-12) << k;
    EXPECT_NEAR(variance, n * p * (1 - p), 0.02 * n * p * (1 - p) + 1e-12) << k;
  }
  const double p0 = 30.0 / n, p5 = 22.0 / n;
  const double covariance = cross / draws - (sum[0] / draws) * (sum[5] / draws);
  EXPECT_NEAR(covariance, -n * p0 * p5, 0.03 * n * p0 * p5);
}

// Poisson draws against the exact probabilities, from the alias table (a
// mean of 12) and from the walk of a distribution too wide for one (a mean
// of 4000): chi-square over the values with at least 5 expected.
TEST(Bootstrap, PoissonDrawsFitTheirProbabilities) {
  const LogTables logs(10000);
  for (const double lambda : {12.0, 4000.0}) {
    const PoissonDraws draws(lambda, logs);
    Rng rng(7, 8, 9);
    const long n = 200000;
    std::map<std::int64_t, long> seen;
    for (long k = 0; k < n; ++k) ++seen[draws.draw(rng)];
    double chi2 = 0;
    int df = -1;
    double rest_expected = 0, rest_seen = 0;
    for (std::int64_t v = 0; v < static_cast<std::int64_t>(lambda * 2 + 100); ++v) {
      const double p = std::exp(v * std::log(lambda) - lambda - std::lgamma(v + 1.0));
      const double expected = n * p;
      const double got = seen.count(v) ? static_cast<double>(seen[v]) : 0.0;
      if (expected < 5) {
        rest_expected += expected;
        rest_seen += got;
        continue;
      }
      chi2 += (got - expected) * (got - expected) / expected;
      ++df;
    }
    chi2 += (rest_seen - rest_expected) * (rest_seen - rest_expected) / std::max(rest_expected, 1.0);
    ++df;
    // Far beyond the 99.99% point of the chi-square with df degrees of freedom.
    EXPECT_LT(chi2, df + 6 * std::sqrt(2.0 * df)) << lambda << " df " << df;
  }
}

// Points read back from the tally: inside the range within a bin, on a
// bound exactly, outside it exactly; the same however the values are
// split into blocks and tallies.
TEST(Bootstrap, TallyReadsItsPointsBack) {
  std::vector<double> values;
  for (int k = 0; k < 2000; ++k) values.push_back(k < 400 ? 0.0 : 1.0 + (k % 997) * 0.01);
  values.push_back(-5.0);  // outside any range the first values suggest
  values.push_back(50.0);
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const auto exact = [&](double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto k = static_cast<std::size_t>(at);
    return sorted[k] + (at - static_cast<double>(k)) * (sorted[k + 1] - sorted[k]);
  };
  // The range from values seen early: 0 is a bound the figure can sit on.
  const std::vector<FigureRange> ranges{range_of(0.0, 10.96, 0.0, std::numeric_limits<double>::infinity())};
  const auto spread_of = [&](std::size_t blocks) {
    SpreadTally total(&ranges, 7);
    const std::size_t per = values.size() / blocks + 1;
    for (std::size_t b = 0; b < blocks; ++b) {
      SpreadTally part(&ranges, 7);
      SpreadTally::Block block(part);
      for (std::size_t k = b * per; k < std::min(values.size(), (b + 1) * per); ++k) block.add(&values[k]);
      part.absorb(block);
      total += part;
    }
    return total.spread(0);
  };
  const Spread s = spread_of(1);
  EXPECT_EQ(s.defined, static_cast<long>(values.size()));
  EXPECT_EQ(s.low, 0.0);  // the 2.5% point sits on the 400 zeros
  const double width = (ranges[0].high - ranges[0].low) / 128;
  EXPECT_NEAR(s.high, exact(0.975), width);
  double mean = 0;
  for (double v : values) mean += v / static_cast<double>(values.size());
  double variance = 0;
  for (double v : values) variance += (v - mean) * (v - mean) / static_cast<double>(values.size() - 1);
  EXPECT_NEAR(s.se, std::sqrt(variance), 0.01 * std::sqrt(variance));
  const Spread split = spread_of(7);
  EXPECT_EQ(split.se, s.se);
  EXPECT_EQ(split.low, s.low);
  EXPECT_EQ(split.high, s.high);
  // NaN is not counted.
  SpreadTally tally(&ranges, 7);
  SpreadTally::Block block(tally);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  block.add(&nan);
  tally.absorb(block);
  EXPECT_EQ(tally.spread(0).defined, 0);
}

}  // namespace
}  // namespace velutra::engine
