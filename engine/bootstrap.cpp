/*
 * Draws random tables with the row, column and cell shares of an observed table of counts, and
 * reduces figures computed from many such tables to a standard error and a 2.5% to 97.5% interval.
 * A resampler builds one Poisson sampler per non-empty cell, then each draw fills a table and tops
 * it up to the exact total. On the other side, range_of and spread_bin_bits size the histograms,
 * blocks of values are absorbed into a tally, and spread reads the result. Absorbing and adding
 * tallies come before spread, which sorts the stray values when it first needs them.
 */
#include "engine/bootstrap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velutra::engine {
namespace {

// How far below n the Poisson parts' total lies on average, in its
// standard deviations: about 1.3 sqrt(n) matings are then drawn one by one,
// and one table in ten is drawn again, which together take the fewest draws.
constexpr double kBelow = 1.3;

}  // namespace

// With lambda zero, negative or NaN the tables stay empty and draw gives 0. Otherwise the masses
// are built outward from the mode by ratios: for lambda 2.5 the mode is 2, the mass at 3 is 2.5 /
// 3 = 0.833 of the mode's and the mass at 1 is 2 / 2.5 = 0.8 of it.
PoissonDraws::PoissonDraws(double lambda, const LogTables& logs) : lambda_(lambda), logs_(&logs) {
  if (!(lambda > 0.0)) return;
  const auto mode = static_cast<std::int64_t>(std::floor(lambda));
  low_ = mode;
  mass_ = std::exp(static_cast<double>(mode) * std::log(lambda) - lambda - logs.log_factorial(mode));
  // Masses relative to the mode's, outward to where they are negligible.
  std::vector<double> above, below;
  // The cap on entries bounds time and memory for a huge lambda; passing it is what makes the size
  // test below choose the walk.
  for (std::int64_t k = mode; above.size() <= kMaxAliasEntries; ++k) {
    above.push_back((above.empty() ? 1.0 : above.back()) * lambda / static_cast<double>(k + 1));
    if (above.back() <= kNegligible) break;
  }
  for (std::int64_t k = mode; k > 0 && below.size() <= kMaxAliasEntries; --k) {
    below.push_back((below.empty() ? 1.0 : below.back()) * static_cast<double>(k) / lambda);
    if (below.back() <= kNegligible) break;
  }
  const std::size_t size = below.size() + 1 + above.size();
  if (size > kMaxAliasEntries) return;  // walks from the mode
  // `below` was filled going down from the mode, so it is reversed to put the lowest value at
  // entry 0.
  std::vector<double> mass(below.rbegin(), below.rend());
  mass.push_back(1.0);
  mass.insert(mass.end(), above.begin(), above.end());
  alias_table(mass, threshold_, alias_);
  // Moved off the mode only once the table exists, since a walk needs low_ to remain the mode.
  // `below` holds at most `mode` entries, so this cannot go under 0.
  low_ = mode - static_cast<std::int64_t>(below.size());
}

// The two functions give the ratio of a value's mass to that of its neighbour nearer the mode,
// lambda / (hi + 1) going up and lo / lambda going down. The upper limit is half the largest
// integer, which leaves hi + 1 far from overflow.
std::int64_t PoissonDraws::walk(Rng& rng) const {
  const double lambda = lambda_;
  const LogTables& logs = *logs_;
  return invert_from_mode(
      low_, mass_, 0, std::numeric_limits<std::int64_t>::max() / 2,
      [lambda, &logs](std::int64_t hi) { return lambda * logs.inverse(hi + 1); },
      [lambda](std::int64_t lo) { return static_cast<double>(lo) / lambda; }, rng);
}

TableResampler::TableResampler(const std::vector<std::int64_t>& counts, int K1, int K2, const LogTables& logs)
    : K1_(K1), K2_(K2), n_(0) {
  for (std::int64_t v : counts) n_ += v;
  const double n = static_cast<double>(n_);
  // For n = 100 this is 100 - 13 = 87, so a cell with 25 matings gets a Poisson mean of 21.75. For
  // n = 1 it is clamped to 0, and the single mating is then drawn one by one.
  const double lambda = std::max(0.0, n - kBelow * std::sqrt(n));
  std::vector<double> shares;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] == 0) continue;
    cells_.push_back(k);
    shares.push_back(static_cast<double>(counts[k]));
    poisson_.emplace_back(lambda * static_cast<double>(counts[k]) / n, logs);
  }
  // A second loop because these pointers lead into the tables held by poisson_: taken while that
  // vector was still growing, they could be left dangling. poisson_ must not change afterwards.
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    const PoissonDraws& p = poisson_[c];
    draws_.push_back({p.threshold().data(), p.alias().data(), p.threshold().size(), p.low(), cells_[c]});
  }
  if (!shares.empty()) one_by_one_ = AliasSampler(shares);
}

TableResampler::Table TableResampler::empty_table() const {
  Table t;
  t.x.assign(static_cast<std::size_t>(K1_) * K2_, 0);
  t.R.assign(static_cast<std::size_t>(K1_), 0);
  t.C.assign(static_cast<std::size_t>(K2_), 0);
  return t;
}

// `table` must have the shape empty_table gives. It can be reused without clearing, as each cell
// with observed matings is overwritten and the others are never touched, so they keep their zeros.
void TableResampler::draw(Rng& even, Rng& odd, Table& table) const {
  std::int64_t* x = table.x.data();
  const std::size_t cells = cells_.size();
  std::int64_t total = 0;
  do {
    std::int64_t even_total = 0, odd_total = 0;
    std::size_t c = 0;
    for (; c + 1 < cells; c += 2) {
      const std::int64_t a = draw_cell(c, even);
      const std::int64_t b = draw_cell(c + 1, odd);
      x[draws_[c].at] = a;
      x[draws_[c + 1].at] = b;
      even_total += a;
      odd_total += b;
    }
    if (c < cells) {
      const std::int64_t a = draw_cell(c, even);
      x[draws_[c].at] = a;
      even_total += a;
    }
    // The whole table is drawn again, not just some cells, because keeping part of a rejected draw
    // would bias the counts.
    total = even_total + odd_total;
  } while (total > n_);
  // With no observed matings, total and n_ are both 0, so the empty one-by-one sampler is never
  // asked for a draw.
  std::int64_t left = n_ - total;
  for (; left > 1; left -= 2) {
    const std::size_t a = draw_mating(even), b = draw_mating(odd);
    ++x[cells_[a]];
    ++x[cells_[b]];
  }
  if (left == 1) ++x[cells_[draw_mating(even)]];
  std::int64_t* __restrict C = table.C.data();
  std::fill(C, C + K2_, 0);
  for (int i = 0; i < K1_; ++i) {
    const std::int64_t* __restrict row = x + static_cast<std::size_t>(i) * K2_;
    std::int64_t sum = 0;
    for (int j = 0; j < K2_; ++j) {
      sum += row[j];
      C[j] += row[j];
    }
    table.R[i] = sum;
  }
}

// Keeps the pointer to `ranges`, which must outlive the tally. With 128 bins over 2 to 4, scale is
// 64 and offset -128, so the value 3 falls in bin 64. A range without width gets scale 0.
SpreadTally::SpreadTally(const std::vector<FigureRange>* ranges, int bin_bits)
    : ranges_(ranges), bin_bits_(bin_bits), counts_(ranges->size() << bin_bits, 0), at_bounds_(2 * ranges->size(), 0) {
  for (const FigureRange& r : *ranges) {
    const double scale = r.high > r.low ? static_cast<double>(1 << bin_bits) / (r.high - r.low) : 0.0;
    scale_.push_back(scale);
    offset_.push_back(-r.low * scale);
    low_bound_.push_back(r.low_bound);
    high_bound_.push_back(r.high_bound);
  }
}

// The block must have been made for a tally of the same figures and bins. Zeroing it here keeps
// its 16-bit counts from running on into the next block and being added twice.
void SpreadTally::absorb(Block& block) {
  for (std::size_t k = 0; k < counts_.size(); ++k) counts_[k] += block.counts_[k];
  for (std::size_t k = 0; k < at_bounds_.size(); ++k) at_bounds_[k] += block.at_bounds_[k];
  for (const auto& [f, v] : block.apart_) apart_.push_back({f, v});
  std::fill(block.counts_.begin(), block.counts_.end(), 0);
  std::fill(block.at_bounds_.begin(), block.at_bounds_.end(), 0);
  block.apart_.clear();
  sorted_ = false;
}

SpreadTally& SpreadTally::operator+=(const SpreadTally& other) {
  for (std::size_t k = 0; k < counts_.size() && k < other.counts_.size(); ++k) counts_[k] += other.counts_[k];
  for (std::size_t k = 0; k < at_bounds_.size() && k < other.at_bounds_.size(); ++k) at_bounds_[k] += other.at_bounds_[k];
  apart_.insert(apart_.end(), other.apart_.begin(), other.apart_.end());
  sorted_ = false;
  return *this;
}

// Sorting by figure, then value, makes each figure's values one ascending run, found by searching
// for minus infinity. As this may reorder apart_, two threads must not ask the same tally for
// spreads at once.
SpreadTally::Sorted SpreadTally::apart_of(std::size_t f) {
  if (!sorted_) {
    std::sort(apart_.begin(), apart_.end());
    sorted_ = true;
  }
  const FigureRange& r = (*ranges_)[f];
  Sorted out;
  out.at_low = static_cast<long>(at_bounds_[2 * f]);
  out.at_high = static_cast<long>(at_bounds_[2 * f + 1]);
  const auto first = std::lower_bound(apart_.begin(), apart_.end(), Apart{static_cast<std::uint32_t>(f), -INFINITY});
  for (auto it = first; it != apart_.end() && it->figure == f; ++it) {
    (it->value < r.low ? out.below : out.above).push_back(it->value);
  }
  return out;
}

// `rank` counts from 0 and must be below the number of defined values.
double SpreadTally::value_at(std::size_t f, long rank, const Sorted& apart) const {
  // In order: the low bound, the values below the range, its bins, the
  // values above it, the high bound.
  const FigureRange& r = (*ranges_)[f];
  long seen = 0;
  if (rank < seen + apart.at_low) return r.low_bound;
  seen += apart.at_low;
  if (rank < seen + static_cast<long>(apart.below.size())) return apart.below[static_cast<std::size_t>(rank - seen)];
  seen += static_cast<long>(apart.below.size());
  const std::size_t bins = std::size_t(1) << bin_bits_;
  const std::uint64_t* counts = &counts_[f << bin_bits_];
  const double width = (r.high - r.low) / static_cast<double>(bins);
  for (std::size_t b = 0; b < bins; ++b) {
    const auto c = static_cast<long>(counts[b]);
    if (rank < seen + c) {
      // Places the c values of a bin at the middles of c equal slices: with 4 values in the bin
      // and 1 before this rank, it lies 1.5 / 4 = 0.375 of the way across.
      return r.low + width * (static_cast<double>(b) + (static_cast<double>(rank - seen) + 0.5) / static_cast<double>(c));
    }
    seen += c;
  }
  if (rank < seen + static_cast<long>(apart.above.size())) return apart.above[static_cast<std::size_t>(rank - seen)];
  return r.high_bound;
}

Spread SpreadTally::spread(std::size_t f) {
  const Sorted apart = apart_of(f);
  const FigureRange& r = (*ranges_)[f];
  const std::size_t bins = std::size_t(1) << bin_bits_;
  const long double width = static_cast<long double>(r.high - r.low) / static_cast<long double>(bins);
  long double n = 0, sum = 0, squares = 0;
  const auto add = [&](long double value, long double count) {
    n += count;
    sum += count * value;
    squares += count * value * value;
  };
  long double in_bins = 0;
  for (std::size_t b = 0; b < bins; ++b) {
    const auto c = static_cast<long double>(counts_[(f << bin_bits_) + b]);
    add(r.low + width * (static_cast<long double>(b) + 0.5L), c);
    in_bins += c;
  }
  // The tests matter: a missing bound is NaN, and even a count of 0 times NaN would turn the sums
  // into NaN.
  if (apart.at_low > 0) add(r.low_bound, apart.at_low);
  if (apart.at_high > 0) add(r.high_bound, apart.at_high);
  for (double v : apart.below) add(v, 1);
  for (double v : apart.above) add(v, 1);
  Spread s;
  s.defined = static_cast<long>(n);
  if (s.defined == 0) {
    s.se = s.low = s.high = std::numeric_limits<double>::quiet_NaN();
    return s;
  }
  const long double mean = sum / n;
  // Sheppard's correction takes off what spreading the binned values over
  // their bins adds.
  const long double sheppard = in_bins * width * width / 12;
  // When all values share one bin the correction exceeds the measured scatter, so the result is
  // held at 0 rather than passing a negative number to the square root.
  const long double variance =
      s.defined > 1 ? std::max<long double>(0, (squares - n * mean * mean - sheppard) / (n - 1)) : 0;
  s.se = static_cast<double>(std::sqrt(variance));
  // The q point between order statistics floor(q (N - 1)) and the next.
  const auto point = [&](double q) {
    // With 1000 defined values the 2.5% point is at 24.975, so it lies 0.975 of the way from rank
    // 24 to rank 25.
    const double at = q * static_cast<double>(s.defined - 1);
    const long k = static_cast<long>(std::floor(at));
    const double a = value_at(f, k, apart);
    const double b = k + 1 < s.defined ? value_at(f, k + 1, apart) : a;
    return a + (at - static_cast<double>(k)) * (b - a);
  };
  s.low = point(0.025);
  s.high = point(0.975);
  return s;
}

// Up to 2048 figures keep 7 bits, up to 4096 get 6, and beyond that 5, below which it does not go
// even if the counts then exceed the limit.
int spread_bin_bits(std::size_t figures) {
  constexpr std::size_t kMostCounts = std::size_t(1) << 18;  // 512 KB of block counts
  int bits = 7;
  while (bits > 5 && (figures << bits) > kMostCounts) --bits;
  return bits;
}

FigureRange range_of(double least, double most, double floor, double ceiling) {
  FigureRange r;
  double span = most - least;
  // Equal values still need a range of some width: two values of 2 give a span of 2e-6, two of 0
  // give 1e-9.
  if (!(span > 0)) span = std::max(1e-9, 1e-6 * std::fabs(most));
  r.low = least - 0.5 * span;
  r.high = most + 0.5 * span;
  // A bound inside the widened range is where values can pile up: the range
  // stops just short of it and values on it are counted apart.
  if (r.low <= floor) {
    // For values from 0 to 1 with floor 0, the widened range is -0.5 to 1.5; its low end becomes
    // 1.5e-9, so an exact 0 falls outside the bins and is counted on the bound. An infinite floor
    // never passes the test.
    r.low_bound = floor;
    r.low = floor + 1e-9 * (r.high - floor);
  }
  if (r.high >= ceiling) {
    r.high_bound = ceiling;
    r.high = ceiling - 1e-9 * (ceiling - r.low);
  }
  return r;
}

}  // namespace velutra::engine
