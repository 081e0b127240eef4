/*
 * Draws random binomial and hypergeometric counts, starting from the most likely value. LogTables
 * holds factorials, reciprocals and k log k by index, and binomial_mode turns them into the mode
 * and its probability. From there binomial_alias steps outward to the neighbouring values and
 * alias_table packs the masses into an alias table, which BinomialDraws keeps for each number of
 * trials once it is built. A distribution too wide for such a table keeps just its mode and mass.
 * The hypergeometric draw uses no stored table of its own and walks out from the mode.
 */
#include "engine/random.hpp"

#include <algorithm>
#include <climits>

namespace velutra::engine {

namespace {
// The tables cover up to two million matings (96 MB: three tables of 8 bytes and one of 24); beyond that the
// values are computed, which is slower but exact.
constexpr std::int64_t kMaxTable = std::int64_t(1) << 21;

}  // namespace

// The three extra entries make up_to + 2 the last valid index while up_to is within the cap, so
// lookups slightly past the largest count stay inside the tables.
LogTables::LogTables(std::int64_t up_to) : size_(std::min(std::max<std::int64_t>(up_to, 1), kMaxTable) + 3) {
  lf_.resize(static_cast<std::size_t>(size_));
  xlx_.resize(static_cast<std::size_t>(size_));
  inv_.resize(static_cast<std::size_t>(size_));
  sf_.resize(static_cast<std::size_t>(size_));
  lf_[0] = 0.0;
  // Set by hand because 0 * log(0) would give NaN; the limit of x log x at 0 is 0.
  xlx_[0] = 0.0;
  inv_[0] = 0.0;
  // Each entry is {mantissa, 1 / mantissa, exponent} with k! = mantissa * 2^exponent and the
  // mantissa in [0.5, 1). So 0! = 0.5 * 2^1, and 3! = 6 is stored as 0.75 * 2^3.
  sf_[0] = {0.5, 2.0, 1};
  // k! carried in long double (a 64-bit mantissa on x86) and renormalized
  // each step, so the rounding of two million products stays below a
  // double's last digit.
  long double mantissa = 0.5L;
  std::int64_t exponent = 1;
  for (std::int64_t k = 1; k < size_; ++k) {
    const double x = static_cast<double>(k);
    lf_[static_cast<std::size_t>(k)] = std::lgamma(x + 1.0);
    xlx_[static_cast<std::size_t>(k)] = x * std::log(x);
    inv_[static_cast<std::size_t>(k)] = 1.0 / x;
    int shift = 0;
    mantissa = std::frexp(mantissa * static_cast<long double>(k), &shift);
    exponent += shift;
    sf_[static_cast<std::size_t>(k)] = {static_cast<double>(mantissa), static_cast<double>(1.0L / mantissa),
                                        exponent};
  }
}

BinomialP::BinomialP(double prob) : p(std::clamp(prob, 0.0, 1.0)) {
  // At 0 or 1 a logarithm or one of the odds would be infinite, so those fields keep their
  // defaults and callers must settle these two cases first.
  if (p > 0.0 && p < 1.0) {
    log_p = std::log(p);
    // log1p keeps the digits of a tiny p that 1 - p would round away.
    log_q = std::log1p(-p);
    odds = p / (1.0 - p);
    inverse_odds = (1.0 - p) / p;
  }
}

BinomialMode binomial_mode(std::int64_t n, const BinomialP& bp, const LogTables& logs) {
  BinomialMode m;
  if (n <= 0 || bp.p <= 0.0) return m;
  if (bp.p >= 1.0) return {n, 1.0};
  // The mode is floor((n + 1)p): n = 10 and p = 0.3 give 3.3, so 3. The min guards against p so
  // near 1 that the product rounds up to n + 1.
  m.mode = std::min(n, static_cast<std::int64_t>((static_cast<double>(n) + 1.0) * bp.p));
  // Summed as logarithms because the factorials themselves overflow a double beyond 170!.
  m.mass = std::exp(logs.log_factorial(n) - logs.log_factorial(m.mode) - logs.log_factorial(n - m.mode) +
                    static_cast<double>(m.mode) * bp.log_p + static_cast<double>(n - m.mode) * bp.log_q);
  return m;
}

// Certain outcomes return at once, without taking a number from rng.
std::int64_t sample_binomial(std::int64_t n, const BinomialP& bp, Rng& rng, const LogTables& logs) {
  if (n <= 0 || bp.p <= 0.0) return 0;
  if (bp.p >= 1.0) return n;
  return sample_binomial(n, bp, binomial_mode(n, bp, logs), rng, logs);
}

// One slot for each number of trials from 0 to max_trials_, null until its table is built. Only
// the address of logs is kept, so logs must outlive this object.
BinomialDraws::BinomialDraws(double p, std::int64_t max_trials, const LogTables& logs)
    // The tables' values are 32-bit.
    : p_(p), max_trials_(std::clamp<std::int64_t>(max_trials, 0, INT32_MAX)), logs_(&logs),
      slots_(new std::atomic<const std::uint64_t*>[static_cast<std::size_t>(max_trials_) + 1]) {
  for (std::int64_t m = 0; m <= max_trials_; ++m) slots_[static_cast<std::size_t>(m)].store(nullptr);
}

BinomialDraws::BinomialDraws(BinomialDraws&& other) noexcept
    : p_(other.p_), max_trials_(other.max_trials_), logs_(other.logs_), slots_(std::move(other.slots_)) {
  // With -1 no number of trials is in range for the moved-from object.
  other.max_trials_ = -1;
}

BinomialDraws::~BinomialDraws() {
  if (!slots_) return;
  for (std::int64_t m = 0; m <= max_trials_; ++m) delete[] slots_[static_cast<std::size_t>(m)].load();
}

// Returns false when more than kMaxAliasEntries values matter; low and entries are then left
// untouched, but mode_of is set either way.
bool binomial_alias(std::int64_t m, const BinomialP& p, const LogTables& logs, std::int64_t& low,
                    std::vector<std::uint64_t>& entries, BinomialMode& mode_of) {
  const BinomialMode start = binomial_mode(m, p, logs);
  mode_of = start;
  const std::int64_t mode = start.mode;
  // Masses relative to the mode's, outward to where they are negligible.
  const double n = static_cast<double>(m);
  const auto longest = static_cast<std::int64_t>(kMaxAliasEntries);
  std::vector<double> above, below;
  // Uses P(k+1) / P(k) = (n - k) / (k + 1) * odds: from the mode 3 of n = 10, p = 0.3 this is 7/4
  // * 3/7 = 0.75. The size limit stops a wide distribution early, yet lets the list grow long
  // enough to fail the check below.
  for (std::int64_t k = mode; k < m && static_cast<std::int64_t>(above.size()) <= longest; ++k) {
    const double w = (above.empty() ? 1.0 : above.back()) * (n - static_cast<double>(k)) /
                     static_cast<double>(k + 1) * p.odds;
    above.push_back(w);
    if (w <= kNegligible) break;
  }
  for (std::int64_t k = mode; k > 0 && static_cast<std::int64_t>(below.size()) <= longest; --k) {
    const double w = (below.empty() ? 1.0 : below.back()) * static_cast<double>(k) /
                     (n - static_cast<double>(k) + 1.0) * p.inverse_odds;
    below.push_back(w);
    if (w <= kNegligible) break;
  }
  const std::size_t size = below.size() + 1 + above.size();
  if (size > kMaxAliasEntries) return false;
  // The masses in order of value, from the lowest.
  std::vector<double> mass(below.rbegin(), below.rend());
  mass.push_back(1.0);
  mass.insert(mass.end(), above.begin(), above.end());
  low = mode - static_cast<std::int64_t>(below.size());
  std::vector<std::uint64_t> threshold;
  std::vector<std::uint32_t> alias;
  alias_table(mass, threshold, alias);
  entries.resize(size);
  // Threshold and alias share one word: the alias takes the bits of kAliasMask, and the threshold
  // gives up its lowest bits for it.
  for (std::size_t k = 0; k < size; ++k) entries[k] = (threshold[k] & ~kAliasMask) | alias[k];
  return true;
}

// Masses need not sum to 1, but their sum must be positive. For {1, 3} the shares are 0.5 and 1.5:
// entry 0 gets threshold 2^63 and alias 1, and entry 1 is left with exactly 1.
void alias_table(const std::vector<double>& mass, std::vector<std::uint64_t>& threshold,
                 std::vector<std::uint32_t>& alias) {
  const std::size_t size = mass.size();
  double sum = 0.0;
  for (double w : mass) sum += w;
  // Vose's construction: each entry holds its value's mass scaled to one
  // entry's share, topped up from a value that has more than its share.
  std::vector<double> share(size);
  std::vector<std::size_t> small, large;
  for (std::size_t k = 0; k < size; ++k) {
    share[k] = mass[k] * static_cast<double>(size) / sum;
    (share[k] < 1.0 ? small : large).push_back(k);
  }
  // What stays in either list holds a full share, to within rounding: its
  // threshold is the largest, and its alias itself.
  threshold.assign(size, ~std::uint64_t(0));
  alias.resize(size);
  for (std::size_t k = 0; k < size; ++k) alias[k] = static_cast<std::uint32_t>(k);
  while (!small.empty() && !large.empty()) {
    const std::size_t s = small.back(), l = large.back();
    small.pop_back();
    // Only shares below 1 reach this line; a share of 1 would scale to 2^64, which does not fit
    // the integer.
    threshold[s] = static_cast<std::uint64_t>(share[s] * 0x1.0p64);
    alias[s] = static_cast<std::uint32_t>(l);
    share[l] = (share[l] + share[s]) - 1.0;
    if (share[l] < 1.0) {
      large.pop_back();
      small.push_back(l);
    }
  }
}

// Requires 0 <= m <= max_trials_, as the slot is not range-checked.
const std::uint64_t* BinomialDraws::build(std::int64_t m) const {
  std::int64_t low = 0;
  std::vector<std::uint64_t> entries;
  BinomialMode start;
  std::unique_ptr<std::uint64_t[]> table;
  if (!binomial_alias(m, p_, *logs_, low, entries, start)) {
    table.reset(new std::uint64_t[kEntries]);
    // Size 0 marks a table without entries; kLow then holds the mode and kMass the bits of its
    // probability.
    table[kSize] = 0;
    table[kLow] = static_cast<std::uint64_t>(start.mode);
    table[kMass] = std::bit_cast<std::uint64_t>(start.mass);
  } else {
    table.reset(new std::uint64_t[kEntries + entries.size()]);
    table[kSize] = entries.size();
    table[kLow] = static_cast<std::uint64_t>(low);
    table[kMass] = 0;
    std::copy(entries.begin(), entries.end(), &table[kEntries]);
  }
  const std::uint64_t* expected = nullptr;
  // The release half publishes the filled table to other threads. On failure, expected receives
  // the winner's pointer and the unique_ptr frees this copy.
  if (slots_[static_cast<std::size_t>(m)].compare_exchange_strong(expected, table.get(), std::memory_order_acq_rel,
                                                                  std::memory_order_acquire)) {
    return table.release();
  }
  return expected;  // another thread built the same table first
}

std::int64_t sample_hypergeometric_beyond_tables(std::int64_t total, std::int64_t successes, std::int64_t draws,
                                                 Rng& rng, const LogTables& logs) {
  const std::int64_t failures = total - successes;
  const std::int64_t low = std::max<std::int64_t>(0, draws - failures);
  const std::int64_t high = std::min(draws, successes);
  if (low >= high) return low;
  // Multiplied as doubles, since the integer product could overflow. With total 10, successes 4
  // and draws 5 this is 6 * 5 / 12 = 2.5, so 2.
  std::int64_t mode = static_cast<std::int64_t>((static_cast<double>(draws) + 1.0) *
                                                (static_cast<double>(successes) + 1.0) /
                                                (static_cast<double>(total) + 2.0));
  mode = std::clamp(mode, low, high);
  const auto lf = [&](std::int64_t k) { return logs.log_factorial(k); };
  const double at_mode =
      std::exp(lf(successes) - lf(mode) - lf(successes - mode) + lf(failures) - lf(draws - mode) -
               lf(failures - draws + mode) - lf(total) + lf(draws) + lf(total - draws));
  // The two lambdas give P(hi+1) / P(hi) and P(lo-1) / P(lo). In the example both are 0.5 at 2: 2
  // * 3 / (3 * 4). Staying within low and high keeps each argument of inverse at 1 or more.
  return invert_from_mode(
      mode, at_mode, low, high,
      [successes, draws, failures, &logs](std::int64_t hi) {
        return static_cast<double>(successes - hi) * static_cast<double>(draws - hi) * logs.inverse(hi + 1) *
               logs.inverse(failures - draws + hi + 1);
      },
      [successes, draws, failures, &logs](std::int64_t lo) {
        return static_cast<double>(lo) * static_cast<double>(failures - draws + lo) *
               logs.inverse(successes - lo + 1) * logs.inverse(draws - lo + 1);
      },
      rng);
}

}  // namespace velutra::engine
