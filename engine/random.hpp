// Random streams and the samplers the randomizations draw from.
//
// Every block of iterations gets its own stream, derived from a fixed seed,
// the kind of randomization and the block's index, so a result depends only
// on the input and the settings, never on how blocks fall to threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace velutra::engine {

// Mass below this fraction of the mode's is past any double's reach.
inline constexpr double kNegligible = 1e-20;

inline std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The high and low 64 bits of the 128-bit product a * b. Written out in
// 32-bit halves where the compiler has no 128-bit integer (32-bit targets,
// or VELUTRA_NO_INT128 to try that path); both give the same bits.
struct Wide {
  std::uint64_t high, low;
};

inline Wide multiply_wide_portable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_lo = a & 0xffffffffu, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xffffffffu, b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo;
  const std::uint64_t hi_lo = a_hi * b_lo;
  const std::uint64_t lo_hi = a_lo * b_hi;
  const std::uint64_t hi_hi = a_hi * b_hi;
  // The middle column's carries: each term is below 2^32, so this cannot overflow.
  const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xffffffffu) + (lo_hi & 0xffffffffu);
  return {hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32), (middle << 32) | (lo_lo & 0xffffffffu)};
}

#if defined(__SIZEOF_INT128__) && !defined(VELUTRA_NO_INT128)
inline constexpr bool kNativeWide = true;
inline Wide multiply_wide(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m)};
}
#else
inline constexpr bool kNativeWide = false;
inline Wide multiply_wide(std::uint64_t a, std::uint64_t b) { return multiply_wide_portable(a, b); }
#endif

// xoshiro256**: small state, fast, good equidistribution for simulation.
class Rng {
 public:
  Rng(std::uint64_t seed, std::uint64_t stream, std::uint64_t block) {
    std::uint64_t s = seed;
    s ^= splitmix64(s) + stream * 0xd1b54a32d192ed03ULL;
    s ^= splitmix64(s) + block * 0xabc98388fb8fac03ULL;
    for (auto& word : s_) word = splitmix64(s);
  }

  std::uint64_t next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

  // Uniform in [0, 1), 53 random bits.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  // Uniform whole number in [0, bound), bound > 0, without modulo bias.
  std::uint64_t below(std::uint64_t bound) {
    // Lemire's multiply-and-reject method.
    Wide m = multiply_wide(next(), bound);
    if (m.low < bound) {
      const std::uint64_t threshold = (0 - bound) % bound;
      while (m.low < threshold) m = multiply_wide(next(), bound);
    }
    return m.high;
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// term(0) + ... + term(count - 1) in four parts added at the end: the
// additions of one part do not wait on the others', so a long sum takes a
// quarter of the time a single chain of additions takes. Always the same
// order, so the same sum.
template <class Term>
[[gnu::always_inline]] inline double sum_in_four(std::size_t count, Term term) {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    a += term(k);
    b += term(k + 1);
    c += term(k + 2);
    d += term(k + 3);
  }
  for (; k < count; ++k) a += term(k);
  return (a + b) + (c + d);
}

// k! as a mantissa in [0.5, 1) times a power of two, with the mantissa's
// reciprocal: a ratio of factorials is then a few products and a sum of
// exponents, with no exp() and no loss of the digits that a difference of
// large logarithms loses.
struct ScaledFactorial {
  double mantissa = 1;
  double inverse = 1;  // 1 / mantissa
  std::int64_t exponent = 0;
};

// ln k!, k ln k, 1 / k and k!, from tables up to a bound and computed beyond it.
class LogTables {
 public:
  explicit LogTables(std::int64_t up_to);
  double log_factorial(std::int64_t k) const {
    return k < size_ ? lf_[static_cast<std::size_t>(k)] : std::lgamma(static_cast<double>(k) + 1.0);
  }
  double x_log_x(std::int64_t k) const {
    return k < size_ ? xlx_[static_cast<std::size_t>(k)]
                     : static_cast<double>(k) * std::log(static_cast<double>(k));
  }
  double inverse(std::int64_t k) const {
    return k < size_ ? inv_[static_cast<std::size_t>(k)] : 1.0 / static_cast<double>(k);
  }
  // Whether the tables hold every value from 0 to k + 2, so that a caller
  // whose arguments stay in that range may read them without checks.
  bool covers(std::int64_t k) const { return k + 2 < size_; }
  const double* inverses() const { return inv_.data(); }
  const double* x_log_x_values() const { return xlx_.data(); }
  const ScaledFactorial* factorials() const { return sf_.data(); }

 private:
  std::int64_t size_;
  std::vector<double> lf_, xlx_, inv_;
  std::vector<ScaledFactorial> sf_;
};

// A binomial probability with the logarithms the sampler needs, worked out once.
struct BinomialP {
  double p = 0, log_p = 0, log_q = 0, odds = 0, inverse_odds = 0;
  explicit BinomialP(double prob = 0);
};

// Exact samplers by inversion, searching outward from the mode, so the work
// grows with the standard deviation and not with the number of trials.
std::int64_t sample_binomial(std::int64_t n, const BinomialP& p, Rng& rng, const LogTables& logs);

// The mode of Binomial(n, p) and its probability.
struct BinomialMode {
  std::int64_t mode = 0;
  double mass = 1;
};
BinomialMode binomial_mode(std::int64_t n, const BinomialP& p, const LogTables& logs);

// Inversion outward from the mode of a distribution on [low, high]: the
// uniform draw is spent on the mass at the mode, then on each next value
// above and below in turn. `up_ratio(k)` is P(k + 1) / P(k) and
// `down_ratio(k)` is P(k - 1) / P(k).
template <typename UpRatio, typename DownRatio>
[[gnu::always_inline]] inline std::int64_t invert_from_mode(std::int64_t mode, double at_mode, std::int64_t low, std::int64_t high,
                                     UpRatio up_ratio, DownRatio down_ratio, Rng& rng) {
  double u = rng.uniform() - at_mode;
  if (u < 0.0) return mode;
  std::int64_t lo = mode, hi = mode;
  double p_lo = at_mode, p_hi = at_mode;
  const double floor_mass = at_mode * kNegligible;
  for (;;) {
    const bool up = hi < high && p_hi > floor_mass;
    const bool down = lo > low && p_lo > floor_mass;
    if (!up && !down) return mode;  // what is left is rounding
    if (up) {
      p_hi *= up_ratio(hi);
      ++hi;
      u -= p_hi;
      if (u < 0.0) return hi;
    }
    if (down) {
      p_lo *= down_ratio(lo);
      --lo;
      u -= p_lo;
      if (u < 0.0) return lo;
    }
  }
}

// The same draw with the mode worked out beforehand: a caller that draws
// with one p and a few values of n keeps the modes in a table.
inline std::int64_t sample_binomial(std::int64_t n, const BinomialP& bp, const BinomialMode& m, Rng& rng,
                             const LogTables& logs) {
  if (n <= 0 || bp.p <= 0.0) return 0;
  if (bp.p >= 1.0) return n;
  return invert_from_mode(
      m.mode, m.mass, 0, n,
      [n, &logs, odds = bp.odds](std::int64_t hi) { return static_cast<double>(n - hi) * logs.inverse(hi + 1) * odds; },
      [n, &logs, inverse_odds = bp.inverse_odds](std::int64_t lo) {
        return static_cast<double>(lo) * logs.inverse(n - lo + 1) * inverse_odds;
      },
      rng);
}

// The longest alias table built; a wider distribution walks.
inline constexpr std::size_t kMaxAliasEntries = 256;
// An alias entry keeps its own value when the low half of the draw is below
// its top 52 bits (a probability to 2^-52, a double's precision) and takes
// its alias, the offset in its low 12 bits, otherwise.
inline constexpr std::uint64_t kAliasMask = 0xfff;
static_assert(kMaxAliasEntries <= kAliasMask + 1);

// The alias table of Binomial(m, p) (Walker's method, Vose's construction):
// `entries` for the values from `low` on, those whose mass is below
// kNegligible of the mode's left out. False, with only `mode` set, when the
// distribution is wider than kMaxAliasEntries values.
bool binomial_alias(std::int64_t m, const BinomialP& p, const LogTables& logs, std::int64_t& low,
                    std::vector<std::uint64_t>& entries, BinomialMode& mode);

// Walker's alias table of a discrete distribution on 0, 1, ... by its
// masses (Vose's construction): a value k is drawn as entry k when the low
// 64 bits of the draw fall below `threshold[k]`, and as `alias[k]` otherwise.
void alias_table(const std::vector<double>& mass, std::vector<std::uint64_t>& threshold,
                 std::vector<std::uint32_t>& alias);

// One draw from an alias table of `size` entries for the values from `low`.
// The high half of the product picks an entry, all entries alike; the low
// half is then uniform to within 2^-64 and settles the entry. The choice is
// made by a mask rather than a branch, which would be mispredicted as often
// as the alias is taken.
[[gnu::always_inline]] inline std::int64_t alias_draw(const std::uint64_t* entries, std::uint64_t size,
                                                      std::int64_t low, Rng& rng) {
  const Wide w = multiply_wide(rng.next(), size);
  const std::uint64_t entry = entries[w.high];
  const std::uint64_t own = 0 - static_cast<std::uint64_t>(w.low < (entry & ~kAliasMask));
  return low + static_cast<std::int64_t>((w.high & own) | (entry & kAliasMask & ~own));
}

// Draws of Binomial(m, p) for one p and every m up to `max_trials`. The
// first draw for an m builds what the later ones use: the distribution's
// alias table (Walker's method: one 64-bit random number, one look-up and
// one comparison a draw, however spread the distribution is) or, where that
// table would be long, the mode and its mass for the walk above. Values
// whose mass is below kNegligible of the mode's are left out, as the walk
// leaves them. The tables are shared by the threads, and a table is the same
// whichever thread builds it, so the draws never depend on the threads.
// Beyond `max_trials` every draw walks from a mode worked out anew.
class BinomialDraws {
 public:
  BinomialDraws(double p, std::int64_t max_trials, const LogTables& logs);
  ~BinomialDraws();
  BinomialDraws(BinomialDraws&&) noexcept;
  BinomialDraws(const BinomialDraws&) = delete;
  BinomialDraws& operator=(const BinomialDraws&) = delete;
  BinomialDraws& operator=(BinomialDraws&&) = delete;

  std::int64_t draw(std::int64_t m, Rng& rng) const {
    if (m <= 0 || p_.p <= 0.0) return 0;
    if (p_.p >= 1.0) return m;
    if (m > max_trials_) return sample_binomial(m, p_, rng, *logs_);
    const std::uint64_t* t = slots_[static_cast<std::size_t>(m)].load(std::memory_order_acquire);
    if (t == nullptr) t = build(m);
    const std::uint64_t size = t[kSize];
    const auto low = static_cast<std::int64_t>(t[kLow]);
    if (size == 0) {
      return sample_binomial(m, p_, BinomialMode{low, std::bit_cast<double>(t[kMass])}, rng, *logs_);
    }
    return alias_draw(t + kEntries, size, low, rng);
  }

  const BinomialP& p() const { return p_; }

 private:
  // A table is one block of words: its number of entries (0: the draws walk
  // from the mode), its lowest value (or the mode, for a walk), the mode's
  // mass (for a walk), then the alias entries.
  static constexpr std::size_t kSize = 0, kLow = 1, kMass = 2, kEntries = 3;
  const std::uint64_t* build(std::int64_t m) const;

  BinomialP p_;
  std::int64_t max_trials_;
  const LogTables* logs_;
  std::unique_ptr<std::atomic<const std::uint64_t*>[]> slots_;  // by number of trials
};

// Successes in `draws` draws without replacement from `total` items of which
// `successes` count. Past the log tables, this works with logarithms and exp().
std::int64_t sample_hypergeometric_beyond_tables(std::int64_t total, std::int64_t successes, std::int64_t draws,
                                                 Rng& rng, const LogTables& logs);

// Successes in `draws` draws without replacement from `total` items of which
// `successes` count.
[[gnu::always_inline]] inline std::int64_t sample_hypergeometric(std::int64_t total, std::int64_t successes,
                                                                 std::int64_t draws, Rng& rng, const LogTables& logs) {
  const std::int64_t failures = total - successes;
  const std::int64_t low = std::max<std::int64_t>(0, draws - failures);
  const std::int64_t high = std::min(draws, successes);
  if (low >= high) return low;
  if (!logs.covers(total)) return sample_hypergeometric_beyond_tables(total, successes, draws, rng, logs);
  // Every argument below is from 0 to total + 2, inside the tables.
  const double* inv = logs.inverses();
  // The mode is the floor of (draws + 1)(successes + 1) / (total + 2). The
  // product with a rounded inverse can fall just short of that quotient only
  // where it is a whole number M, and then M - 1 is a mode as well.
  std::int64_t mode = static_cast<std::int64_t>(static_cast<double>(draws + 1) *
                                                static_cast<double>(successes + 1) *
                                                inv[static_cast<std::size_t>(total + 2)]);
  mode = std::clamp(mode, low, high);
  // P(mode) = C(successes, mode) C(failures, draws - mode) / C(total, draws).
  const ScaledFactorial* f = logs.factorials();
  const ScaledFactorial& a = f[successes];
  const ScaledFactorial& b = f[failures];
  const ScaledFactorial& c = f[draws];
  const ScaledFactorial& d = f[total - draws];
  const ScaledFactorial& e = f[mode];
  const ScaledFactorial& g = f[successes - mode];
  const ScaledFactorial& h = f[draws - mode];
  const ScaledFactorial& i = f[failures - draws + mode];
  const ScaledFactorial& j = f[total];
  const double mantissas =
      ((a.mantissa * b.mantissa) * (c.mantissa * d.mantissa)) * ((e.inverse * g.inverse) * (h.inverse * i.inverse)) *
      j.inverse;
  const std::int64_t exponent = (a.exponent + b.exponent + c.exponent + d.exponent) -
                                (e.exponent + g.exponent + h.exponent + i.exponent + j.exponent);
  // P(mode) is at least one over the number of possible values and the
  // mantissas' product lies in [1/16, 32), so the power of two is a normal
  // double (exponent above -1000) for any table the engine holds.
  const double at_mode = mantissas * std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
  // The walk of invert_from_mode with its factors stepped along instead of
  // worked out from the value each time: P(k + 1) / P(k) is
  // (successes - k)(draws - k) / ((k + 1)(failures - draws + k + 1)) and
  // P(k - 1) / P(k) is k (failures - draws + k) / ((successes - k + 1)(draws - k + 1)).
  double u = rng.uniform() - at_mode;
  if (u < 0.0) return mode;
  const double floor_mass = at_mode * kNegligible;
  double up_a = static_cast<double>(successes - mode), up_b = static_cast<double>(draws - mode);
  const double* up_c = inv + (mode + 1);
  const double* up_d = inv + (failures - draws + mode + 1);
  double down_a = static_cast<double>(mode), down_b = static_cast<double>(failures - draws + mode);
  const double* down_c = inv + (successes - mode + 1);
  const double* down_d = inv + (draws - mode + 1);
  std::int64_t lo = mode, hi = mode;
  double p_lo = at_mode, p_hi = at_mode;
  for (;;) {
    const bool up = hi < high && p_hi > floor_mass;
    const bool down = lo > low && p_lo > floor_mass;
    if (!up && !down) return mode;  // what is left is rounding
    if (up) {
      p_hi *= (up_a * up_b) * (*up_c++ * *up_d++);
      up_a -= 1.0;
      up_b -= 1.0;
      ++hi;
      u -= p_hi;
      if (u < 0.0) return hi;
    }
    if (down) {
      p_lo *= (down_a * down_b) * (*down_c++ * *down_d++);
      down_a -= 1.0;
      down_b -= 1.0;
      --lo;
      u -= p_lo;
      if (u < 0.0) return lo;
    }
  }
}

}  // namespace velutra::engine
