#include "engine/random.hpp"

#include <algorithm>

namespace velutra::engine {

namespace {
// The tables cover up to two million matings (48 MB); beyond that the
// values are computed, which is slower but exact.
constexpr std::int64_t kMaxTable = std::int64_t(1) << 21;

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





}  // namespace velutra::engine
