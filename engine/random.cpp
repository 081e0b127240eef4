#include "engine/random.hpp"

#include <algorithm>

namespace velutra::engine {

namespace {
// The tables cover up to two million matings (48 MB); beyond that the
// values are computed, which is slower but exact.
constexpr std::int64_t kMaxTable = std::int64_t(1) << 21;

// Mass below this fraction of the mode's is past any double's reach.
constexpr double kNegligible = 1e-20;
}  // namespace

LogTables::LogTables(std::int64_t up_to) : size_(std::min(std::max<std::int64_t>(up_to, 1), kMaxTable) + 1) {
  lf_.resize(static_cast<std::size_t>(size_));
  xlx_.resize(static_cast<std::size_t>(size_));
  inv_.resize(static_cast<std::size_t>(size_));
  lf_[0] = 0.0;
  xlx_[0] = 0.0;
  inv_[0] = 0.0;
  for (std::int64_t k = 1; k < size_; ++k) {
    const double x = static_cast<double>(k);
    lf_[static_cast<std::size_t>(k)] = std::lgamma(x + 1.0);
    xlx_[static_cast<std::size_t>(k)] = x * std::log(x);
    inv_[static_cast<std::size_t>(k)] = 1.0 / x;
  }
}

BinomialP::BinomialP(double prob) : p(std::clamp(prob, 0.0, 1.0)) {
  if (p > 0.0 && p < 1.0) {
    log_p = std::log(p);
    log_q = std::log1p(-p);
    odds = p / (1.0 - p);
    inverse_odds = (1.0 - p) / p;
  }
}

BinomialMode binomial_mode(std::int64_t n, const BinomialP& bp, const LogTables& logs) {
  BinomialMode m;
  if (n <= 0 || bp.p <= 0.0) return m;
  if (bp.p >= 1.0) return {n, 1.0};
  m.mode = std::min(n, static_cast<std::int64_t>((static_cast<double>(n) + 1.0) * bp.p));
  m.mass = std::exp(logs.log_factorial(n) - logs.log_factorial(m.mode) - logs.log_factorial(n - m.mode) +
                    static_cast<double>(m.mode) * bp.log_p + static_cast<double>(n - m.mode) * bp.log_q);
  return m;
}

std::int64_t sample_binomial(std::int64_t n, const BinomialP& bp, Rng& rng, const LogTables& logs) {
  if (n <= 0 || bp.p <= 0.0) return 0;
  if (bp.p >= 1.0) return n;
  return sample_binomial(n, bp, binomial_mode(n, bp, logs), rng, logs);
}

std::int64_t sample_binomial(std::int64_t n, const BinomialP& bp, const BinomialMode& m, Rng& rng,
                             const LogTables& logs) {
  if (n <= 0 || bp.p <= 0.0) return 0;
  if (bp.p >= 1.0) return n;
  const std::int64_t mode = m.mode;
  const double at_mode = m.mass;
  double u = rng.uniform() - at_mode;
  if (u < 0.0) return mode;
  std::int64_t lo = mode, hi = mode;
  double p_lo = at_mode, p_hi = at_mode;
  const double floor_mass = at_mode * kNegligible;
  for (;;) {
    const bool up = hi < n && p_hi > floor_mass;
    const bool down = lo > 0 && p_lo > floor_mass;
    if (!up && !down) return mode;  // what is left is rounding
    if (up) {
      p_hi *= static_cast<double>(n - hi) * logs.inverse(hi + 1) * bp.odds;
      ++hi;
      u -= p_hi;
      if (u < 0.0) return hi;
    }
    if (down) {
      p_lo *= static_cast<double>(lo) * logs.inverse(n - lo + 1) * bp.inverse_odds;
      --lo;
      u -= p_lo;
      if (u < 0.0) return lo;
    }
  }
}

std::int64_t sample_hypergeometric(std::int64_t total, std::int64_t successes, std::int64_t draws,
                                   Rng& rng, const LogTables& logs) {
  const std::int64_t failures = total - successes;
  const std::int64_t low = std::max<std::int64_t>(0, draws - failures);
  const std::int64_t high = std::min(draws, successes);
  if (low >= high) return low;
  std::int64_t mode = static_cast<std::int64_t>((static_cast<double>(draws) + 1.0) *
                                                (static_cast<double>(successes) + 1.0) /
                                                (static_cast<double>(total) + 2.0));
  mode = std::clamp(mode, low, high);
  const auto lf = [&](std::int64_t k) { return logs.log_factorial(k); };
  const double at_mode =
      std::exp(lf(successes) - lf(mode) - lf(successes - mode) + lf(failures) - lf(draws - mode) -
               lf(failures - draws + mode) - lf(total) + lf(draws) + lf(total - draws));
  double u = rng.uniform() - at_mode;
  if (u < 0.0) return mode;
  std::int64_t lo = mode, hi = mode;
  double p_lo = at_mode, p_hi = at_mode;
  const double floor_mass = at_mode * kNegligible;
  for (;;) {
    const bool up = hi < high && p_hi > floor_mass;
    const bool down = lo > low && p_lo > floor_mass;
    if (!up && !down) return mode;
    if (up) {
      p_hi *= static_cast<double>(successes - hi) * static_cast<double>(draws - hi) * logs.inverse(hi + 1) *
              logs.inverse(failures - draws + hi + 1);
      ++hi;
      u -= p_hi;
      if (u < 0.0) return hi;
    }
    if (down) {
      p_lo *= static_cast<double>(lo) * static_cast<double>(failures - draws + lo) * logs.inverse(successes - lo + 1) *
              logs.inverse(draws - lo + 1);
      --lo;
      u -= p_lo;
      if (u < 0.0) return lo;
    }
  }
}

}  // namespace velutra::engine
