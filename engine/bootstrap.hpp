// The bootstrap of a table of mating counts: tables of the same number of
// matings drawn with the observed pair frequencies, and the spread of
// figures computed from each, kept so that the result is the same for any
// number of threads and memory does not grow with the iterations.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/random.hpp"

namespace velutra::engine {

// One entry of an alias table of `size` entries (see alias_table): the high
// half of the product picks an entry, all alike; the low half, uniform to
// within 2^-64, keeps it or takes its alias, chosen by a mask rather than a
// branch that would be mispredicted as often as the alias is taken.
inline std::uint64_t alias_pick(const std::uint64_t* threshold, const std::uint32_t* alias, std::uint64_t size,
                                Rng& rng) {
  const Wide w = multiply_wide(rng.next(), size);
  const std::uint64_t own = 0 - static_cast<std::uint64_t>(w.low < threshold[w.high]);
  return (w.high & own) | (alias[w.high] & ~own);
}

// Draws of a value 0, 1, ... of any distribution given by its masses, one
// look-up each (Walker's alias method).
class AliasSampler {
 public:
  AliasSampler() = default;
  explicit AliasSampler(const std::vector<double>& mass) { alias_table(mass, threshold_, alias_); }

  std::size_t draw(Rng& rng) const {
    return static_cast<std::size_t>(alias_pick(threshold_.data(), alias_.data(), threshold_.size(), rng));
  }

 private:
  std::vector<std::uint64_t> threshold_;
  std::vector<std::uint32_t> alias_;
};

// Draws of Poisson(lambda) for one lambda: from its alias table (values
// whose mass is below kNegligible of the mode's left out, as the binomial
// draws leave them), or, for a distribution wider than kMaxAliasEntries
// values, by inversion outward from the mode.
class PoissonDraws {
 public:
  PoissonDraws(double lambda, const LogTables& logs);

  std::int64_t draw(Rng& rng) const {
    if (!threshold_.empty()) {
      return low_ + static_cast<std::int64_t>(alias_pick(threshold_.data(), alias_.data(), threshold_.size(), rng));
    }
    if (!(lambda_ > 0.0)) return 0;
    return walk(rng);
  }

  // The alias table, empty when the draws walk, and its lowest value.
  const std::vector<std::uint64_t>& threshold() const { return threshold_; }
  const std::vector<std::uint32_t>& alias() const { return alias_; }
  std::int64_t low() const { return low_; }

 private:
  std::int64_t walk(Rng& rng) const;
  double lambda_;
  std::int64_t low_ = 0;  // the table's lowest value, or the mode for a walk
  double mass_ = 1;       // the mode's, for a walk
  std::vector<std::uint64_t> threshold_;
  std::vector<std::uint32_t> alias_;
  const LogTables* logs_;
};

// A multinomial table of n matings over the cells of a table, with the
// observed counts' shares as probabilities. Each cell first gets an
// independent Poisson number of matings, of mean lambda times its share
// for a lambda a few standard deviations below n, and the matings missing to
// n are then drawn one by one from the shares; the rare draw whose Poisson
// part exceeds n is drawn again. Given their total, independent Poisson
// counts are multinomial with those shares, and matings added one by one
// with the same shares keep them so: the table is exactly multinomial, and
// its draws are independent look-ups in small tables. A cell without
// matings never gets any.
class TableResampler {
 public:
  TableResampler(const std::vector<std::int64_t>& counts, int K1, int K2, const LogTables& logs);

  // A table drawn: its K1 x K2 cells row by row, its row and column totals.
  struct Table {
    std::vector<std::int64_t> x, R, C;
  };
  Table empty_table() const;

  // `even` draws for the cells and matings of even place, `odd` for the
  // others: two streams, so that the draws do not all wait on one
  // generator's state.
  void draw(Rng& even, Rng& odd, Table& table) const;

 private:
  // What a cell's Poisson draw reads, side by side for all the cells: its
  // alias table (size 0: it walks, through `poisson_`) and its place.
  struct CellDraw {
    const std::uint64_t* threshold;
    const std::uint32_t* alias;
    std::uint64_t size;
    std::int64_t low;
    std::size_t at;
  };
  std::int64_t draw_cell(std::size_t c, Rng& rng) const {
    const CellDraw& d = draws_[c];
    if (d.size == 0) return poisson_[c].draw(rng);
    return d.low + static_cast<std::int64_t>(alias_pick(d.threshold, d.alias, d.size, rng));
  }
  // A cell of `cells_` for one mating more, by the cells' counts.
  std::size_t draw_mating(Rng& rng) const { return one_by_one_.draw(rng); }

  int K1_, K2_;
  std::int64_t n_;
  std::vector<std::size_t> cells_;     // the cells with matings, row by row
  std::vector<PoissonDraws> poisson_;  // one per cell of `cells_`
  std::vector<CellDraw> draws_;        // the same, for the draws
  AliasSampler one_by_one_;            // over `cells_`, by their counts
};

// The spread of one figure over the resampled tables.
struct Spread {
  double se = 0;           // standard deviation of the resampled values
  double low = 0, high = 0;  // their 2.5% and 97.5% points
  long defined = 0;        // resampled tables in which the figure is defined
};

// Where a figure's resampled values are expected, from a first look at a
// few of them; values outside are kept one by one.
struct FigureRange {
  double low = 0, high = 1;
  // A bound the figure reaches exactly and often, such as 0 for the PSI of
  // a pair that may get no matings, just outside the range: values equal to
  // it are counted apart, so that a point of the distribution that sits
  // there is read back exactly. NaN when there is none.
  double low_bound = std::numeric_limits<double>::quiet_NaN();
  double high_bound = std::numeric_limits<double>::quiet_NaN();
};

// The resampled values of many figures, each value inside its figure's
// range counted in one of 2^bits bins over it, values on a bound and
// values outside the range kept apart (those outside one by one, sorted
// before they are used). Every count is a whole number, so tallies added in
// any order give the same spreads.
class SpreadTally {
 public:
  SpreadTally() = default;
  SpreadTally(const std::vector<FigureRange>* ranges, int bin_bits);

  // The counts of one block of replicates, in 16 bits (a block has fewer
  // than 65536), so that a worker's counts stay in the fastest cache; added
  // to a tally at the end of the block.
  class Block {
   public:
    explicit Block(const SpreadTally& tally)
        : tally_(&tally),
          counts_(tally.scale_.size() << tally.bin_bits_, 0),
          at_bounds_(2 * tally.scale_.size(), 0),
          bin_(tally.scale_.size()) {}

    // The resampled values of every figure, one each, in the figures'
    // order; NaN (not defined) is not counted.
    void add(const double* __restrict v) {
      const std::size_t figures = tally_->scale_.size();
      const double* __restrict scale = tally_->scale_.data();
      const double* __restrict offset = tally_->offset_.data();
      const int bits = tally_->bin_bits_;
      const double bins = static_cast<double>(1 << bits);
      std::uint16_t* __restrict counts = counts_.data();
      std::int32_t* __restrict bin = bin_.data();
      // The bins first, in a loop without branches, eight figures at a
      // time so that the compiler makes vector operations of it; -1 for
      // NaN, a value on a bound and anything outside the range, looked at
      // afterwards.
      const std::size_t whole = figures - figures % 8;
      for (std::size_t c = 0; c < whole; c += 8) {
        for (std::size_t l = 0; l < 8; ++l) {
          const double at = v[c + l] * scale[c + l] + offset[c + l];
          const bool inside = at >= 0.0 && at < bins;
          bin[c + l] = inside ? static_cast<std::int32_t>(at) : -1;
        }
      }
      for (std::size_t f = whole; f < figures; ++f) {
        const double at = v[f] * scale[f] + offset[f];
        const bool inside = at >= 0.0 && at < bins;
        bin[f] = inside ? static_cast<std::int32_t>(at) : -1;
      }
      for (std::size_t f = 0; f < figures; ++f) {
        if (bin[f] >= 0) {
          ++counts[(f << bits) + static_cast<std::size_t>(bin[f])];
        } else if (v[f] == v[f]) {
          add_apart(f, v[f]);
        }
      }
    }

   private:
    friend class SpreadTally;
    // A value on a bound is counted there; any other value outside the
    // range is kept.
    void add_apart(std::size_t f, double v) {
      if (v == tally_->low_bound_[f]) {
        ++at_bounds_[2 * f];
      } else if (v == tally_->high_bound_[f]) {
        ++at_bounds_[2 * f + 1];
      } else {
        apart_.push_back({static_cast<std::uint32_t>(f), v});
      }
    }

    const SpreadTally* tally_;
    std::vector<std::uint16_t> counts_;
    std::vector<std::uint16_t> at_bounds_;  // per figure, at its low and at its high bound
    std::vector<std::int32_t> bin_;  // scratch: each figure's bin
    std::vector<std::pair<std::uint32_t, double>> apart_;
  };

  // A block's counts, added; the block starts again from nothing.
  void absorb(Block& block);
  SpreadTally& operator+=(const SpreadTally& other);

  // The standard deviation and the 2.5% and 97.5% points of figure `f`.
  // Inside a bin the values are taken as evenly spread: the variance is
  // that of the bins' middles less Sheppard's correction, width^2 / 12, and
  // points are interpolated between neighbouring order statistics.
  Spread spread(std::size_t f);

 private:
  struct Apart {
    std::uint32_t figure;
    double value;
    bool operator<(const Apart& o) const { return figure != o.figure ? figure < o.figure : value < o.value; }
  };
  struct Sorted {
    long at_low = 0, at_high = 0;      // on the bounds
    std::vector<double> below, above;  // outside the range, in order
  };
  Sorted apart_of(std::size_t f);
  double value_at(std::size_t f, long rank, const Sorted& apart) const;

  const std::vector<FigureRange>* ranges_ = nullptr;
  int bin_bits_ = 0;
  // Per figure: bins per unit of its range and the bin of 0, so that a
  // value's bin is v scale + offset; its bounds (NaN for none).
  std::vector<double> scale_, offset_, low_bound_, high_bound_;
  std::vector<std::uint64_t> counts_;     // per figure, its bins
  std::vector<std::uint64_t> at_bounds_;  // per figure, at its low and at its high bound
  std::vector<Apart> apart_;           // values outside the ranges and on their bounds
  bool sorted_ = false;
};

// The bits of each figure's histogram for `figures` figures: 128 bins for
// a few hundred figures, down to 32 for many, so that a worker's block
// counts stay within a few hundred kilobytes.
int spread_bin_bits(std::size_t figures);

// A range that holds the values seen, widened on each side by a quarter of
// their span; a figure's own bound (`floor`, `ceiling`, or +-infinity) that
// falls inside becomes a bound counted apart, with the range stopping just
// short of it.
FigureRange range_of(double least, double most, double floor, double ceiling);

}  // namespace velutra::engine
