#include "engine/random.hpp"

#include <algorithm>

namespace velutra::engine {

namespace {
// The table covers tables of up to sixteen million matings; beyond that the
// values are computed, which is slower but exact.
constexpr std::int64_t kMaxTable = std::int64_t(1) << 24;

// Mass below this fraction of the mode's is past any double's reach.
constexpr double kNegligible = 1e-20;
}  // namespace

LogTables::LogTables(std::int64_t up_to) : size_(std::min(std::max<std::int64_t>(up_to, 1), kMaxTable) + 1) {
  lf_.resize(static_cast<std::size_t>(size_));
  xlx_.resize(static_cast<std::size_t>(size_));
  lf_[0] = 0.0;
  xlx_[0] = 0.0;
  for (std::int64_t k = 1; k < size_; ++k) {
    const double x = static_cast<double>(k);
    lf_[static_cast<std::size_t>(k)] = std::lgamma(x + 1.0);
    xlx_[static_cast<std::size_t>(k)] = x * std::log(x);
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

std::int64_t sample_binomial(std::int64_t n, const BinomialP& bp, Rng& rng, const LogTables& logs) {
  if (n <= 0 || bp.p <= 0.0) return 0;
  if (bp.p >= 1.0) return n;
  const double nd = static_cast<double>(n);
  std::int64_t mode = static_cast<std::int64_t>((nd + 1.0) * bp.p);
  if (mode > n) mode = n;
  const double at_mode = std::exp(logs.log_factorial(n) - logs.log_factorial(mode) -
                                  logs.log_factorial(n - mode) + static_cast<double>(mode) * bp.log_p +
                                  static_cast<double>(n - mode) * bp.log_q);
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
      p_hi *= static_cast<double>(n - hi) / static_cast<double>(hi + 1) * bp.odds;
      ++hi;
      u -= p_hi;
      if (u < 0.0) return hi;
    }
    if (down) {
      p_lo *= static_cast<double>(lo) / static_cast<double>(n - lo + 1) * bp.inverse_odds;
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
      p_hi *= static_cast<double>(successes - hi) * static_cast<double>(draws - hi) /
              (static_cast<double>(hi + 1) * static_cast<double>(failures - draws + hi + 1));
      ++hi;
      u -= p_hi;
      if (u < 0.0) return hi;
    }
    if (down) {
      p_lo *= static_cast<double>(lo) * static_cast<double>(failures - draws + lo) /
              (static_cast<double>(successes - lo + 1) * static_cast<double>(draws - lo + 1));
      --lo;
      u -= p_lo;
      if (u < 0.0) return lo;
    }
  }
}

}  // namespace velutra::engine
