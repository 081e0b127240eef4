/*
 * Measures how the traits of mated pairs go together and, for format 4, how the mated differ from
 * their population. analyse_continuous works on a copy of the data, standardized on request, and
 * computes means, the correlation and the selection differentials from it. Each p-value comes from
 * counting the random rearrangements that reach the observed statistic, run in blocks over the
 * threads with a separate random stream for each test. The model fits at the end start again from
 * the raw data.
 */
#include "engine/continuous_analysis.hpp"

#include <cmath>
#include <limits>
#include <numeric>

#include "engine/continuous_models.hpp"
#include "engine/randomization.hpp"

namespace velutra::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The slack lets a rearrangement equal to the observed one count as a tie although its sum was
// added in another order. A value of 2 on a scale of 10 gets 1e-8.
double tolerance(double value, double scale) { return 1e-9 * std::max(std::fabs(value), scale); }

// Permutation of the male values against the female ones: the correlation
// changes only through the sum of products of the centred values.
// `keep`, when given, receives each resampled r at its iteration's place.
double correlation_p(const std::vector<double>& xc, const std::vector<double>& yc, double observed,
                     double scale, long iterations, int threads, double* keep) {
  // `observed` is the sum of products, not r: the scale is the same for every permutation, so
  // comparing the sums is enough.
  const double bar = std::fabs(observed) - tolerance(observed, scale);
  const Tally t = run_blocks(iterations, threads, Stream::correlation, Tally(0), [&] {
    return [&, y = yc](Rng& rng, long first, long count, Tally& acc) mutable {
      // Back to the original order at each call, so a block does not depend on what this closure
      // shuffled before.
      std::copy(yc.begin(), yc.end(), y.begin());
      const std::size_t m = y.size();
      for (long it = 0; it < count; ++it) {
        // Fisher-Yates shuffle from the end down. It needs at least one value, which the caller's
        // minimum of 3 pairs gives.
        for (std::size_t i = m - 1; i > 0; --i) std::swap(y[i], y[rng.below(i + 1)]);
        double s = 0.0;
        for (std::size_t i = 0; i < m; ++i) s += xc[i] * y[i];
        // Comparing sizes without sign makes the test two-sided.
        acc.at_least += std::fabs(s) >= bar;
        if (keep) keep[first + it] = s / scale;
      }
    };
  });
  return randomization_p(t.at_least, iterations);
}

// Pooled permutation of population and mated values: how often a random
// split into groups of the same sizes gives a difference of means at least
// as large as the observed one.
double differential_p(const std::vector<double>& population, const std::vector<double>& mated,
                      double observed, Stream stream, long iterations, int threads, double* keep) {
  std::vector<double> pooled = population;
  pooled.insert(pooled.end(), mated.begin(), mated.end());
  const double total = std::accumulate(pooled.begin(), pooled.end(), 0.0);
  const std::size_t a = mated.size(), b = population.size(), all = a + b;
  // Drawing the smaller group is enough; the other is the rest.
  const bool draw_mated = a <= b;
  const std::size_t k = draw_mated ? a : b;
  // The slack follows the largest value, not the difference: rounding errors in the means grow
  // with the values even when the difference is near 0.
  double scale = 0.0;
  for (double v : pooled) scale = std::max(scale, std::fabs(v));
  const double bar = std::fabs(observed) - tolerance(observed, scale);
  const Tally t = run_blocks(iterations, threads, stream, Tally(0), [&] {
    return [&, v = pooled](Rng& rng, long first, long count, Tally& acc) mutable {
      std::copy(pooled.begin(), pooled.end(), v.begin());
      for (long it = 0; it < count; ++it) {
        double s = 0.0;
        for (std::size_t i = 0; i < k; ++i) {
          // Only the first k places are shuffled, which already makes them a random subset: groups
          // of 3 and 100 need 3 swaps. The next iteration goes on from this order, and its draw is
          // just as random.
          std::swap(v[i], v[i + rng.below(all - i)]);
          s += v[i];
        }
        // The sum of the mated group either way: with a total of 20 and a drawn population sum of
        // 12, it is 8.
        const double sa = draw_mated ? s : total - s;
        const double d = sa / static_cast<double>(a) - (total - sa) / static_cast<double>(b);
        acc.at_least += std::fabs(d) >= bar;
        if (keep) keep[first + it] = d;
      }
    };
  });
  return randomization_p(t.at_least, iterations);
}

SelectionDifferential differential(const std::vector<double>& population, const std::vector<double>& mated,
                                   Stream stream, const AnalysisOptions& options, std::vector<double>& kept) {
  SelectionDifferential d;
  d.population = population.size();
  d.mated = mated.size();
  // Without values in both groups there is no test: `measured` stays false and p stays 1.
  if (population.empty() || mated.empty()) return d;
  d.measured = true;
  d.population_mean = mean_of(population);
  d.population_sd = sd_of(population);
  d.mated_mean = mean_of(mated);
  d.S = d.mated_mean - d.population_mean;
  d.standardized = d.population_sd > 0.0 ? d.S / d.population_sd : kNaN;
  // Sized before the blocks run, because each iteration writes straight to its own place.
  if (options.keep_resampled) kept.assign(static_cast<std::size_t>(options.iterations), 0.0);
  d.p = differential_p(population, mated, d.S, stream, options.iterations, options.threads,
                       options.keep_resampled ? kept.data() : nullptr);
  return d;
}

// Divides without a test: the caller must have made sure that sd is above 0.
void standardize(std::vector<double>& a, std::vector<double>& b, double mean, double sd) {
  for (double& v : a) v = (v - mean) / sd;
  for (double& v : b) v = (v - mean) / sd;
}

}  // namespace

bool standardize_traits(ContinuousData& data) {
  const bool by_population = data.format == 4;
  const auto& fref = by_population ? data.population_females : data.mated_females;
  const auto& mref = by_population ? data.population_males : data.mated_males;
  const double fsd = sd_of(fref), msd = sd_of(mref);
  // Written as a negation so that a NaN fails too. Nothing has been changed at this point, which
  // is what lets the caller go on with the data as it was.
  if (!(fsd > 0.0 && msd > 0.0)) return false;
  // Both means are taken before the first call, since standardize overwrites the reference columns
  // as well. Population and mated values share one mean and sd, so their difference survives in
  // units of that sd.
  const double fm = mean_of(fref), mm = mean_of(mref);
  standardize(data.population_females, data.mated_females, fm, fsd);
  standardize(data.population_males, data.mated_males, mm, msd);
  return true;
}

double mean_of(const std::vector<double>& v) {
  if (v.empty()) return kNaN;
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double sd_of(const std::vector<double>& v) {
  // One value has no spread; 0 makes the callers treat the column as one that does not vary.
  if (v.size() < 2) return 0.0;
  const double m = mean_of(v);
  double ss = 0.0;
  for (double x : v) ss += (x - m) * (x - m);
  return std::sqrt(ss / static_cast<double>(v.size() - 1));
}

ContinuousResults analyse_continuous(const ContinuousData& raw, const AnalysisOptions& options) {
  ContinuousResults out;
  out.iterations = options.iterations;
  ContinuousData data = raw;
  if (options.models.normalize) {
    out.normalized = standardize_traits(data);
    out.normalize_skipped = !out.normalized;
  }

  const auto& x = data.mated_females;
  const auto& y = data.mated_males;
  out.pairs = x.size();
  out.female_mean = mean_of(x);
  out.male_mean = mean_of(y);
  out.female_sd = sd_of(x);
  out.male_sd = sd_of(y);
  out.r = kNaN;
  // Two pairs that vary always lie on a line and would give r = 1 or -1 whatever the data.
  if (out.pairs >= 3 && out.female_sd > 0.0 && out.male_sd > 0.0) {
    std::vector<double> xc(x.size()), yc(y.size());
    double sxy = 0.0, sxx = 0.0, syy = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      xc[i] = x[i] - out.female_mean;
      yc[i] = y[i] - out.male_mean;
      sxy += xc[i] * yc[i];
      sxx += xc[i] * xc[i];
      syy += yc[i] * yc[i];
    }
    // The n - 1 of the covariance and of the sds cancel, so sums suffice. Females 1, 2, 3 with
    // males 1, 3, 2 give sxy = 1 and sxx = syy = 2, so r = 1 / 2.
    scale = std::sqrt(sxx * syy);
    out.r = sxy / scale;
    out.correlation_measured = true;
    if (options.keep_resampled) out.resampled_r.assign(static_cast<std::size_t>(options.iterations), 0.0);
    out.p_r = correlation_p(xc, yc, sxy, scale, options.iterations, options.threads,
                            options.keep_resampled ? out.resampled_r.data() : nullptr);
  }
  if (data.format == 4) {
    out.female = differential(data.population_females, data.mated_females, Stream::female_selection, options,
                              out.resampled_female_S);
    out.male = differential(data.population_males, data.mated_males, Stream::male_selection, options,
                            out.resampled_male_S);
  }
  // Takes the raw values, because the fit standardizes its own copy and needs to know whether the
  // unit still holds.
  out.models = fit_continuous_models(raw, options.models);
  return out;
}

}  // namespace velutra::engine
