#include "engine/joint_indices.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/randomization.hpp"

namespace velutra::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// (a - b) / (a + b): 0 when the two are equal, 1 when b is 0 and -1 when a
// is; NaN when both are 0 or either is not defined.
double contrast(double a, double b) {
  const double sum = a + b;
  return sum > 0.0 ? (a - b) / sum : kNaN;
}

// The replicates whose spread sets each figure's histogram range: 1024,
// fewer for tables of many figures, whose first look would otherwise take
// as long as the bootstrap itself.
long pilot_size(std::size_t figures) {
  return std::clamp<long>(static_cast<long>((std::size_t(1) << 22) / std::max<std::size_t>(figures, 1)), 128, 1024);
}

// A block's second stream, seeded from its first.
Rng second_stream(Rng& first) { return Rng(first.next(), static_cast<std::uint64_t>(Stream::bootstrap), 1); }

}  // namespace

JointFigures::JointFigures(const DiscreteTable& t, const std::vector<double>& p, const std::vector<double>& q)
    : K1_(t.K1), K2_(t.K2), n_(0), is_like_(t.counts.size(), false) {
  for (std::int64_t v : t.counts) n_ += v;
  if (t.has_like_pairs()) {
    for (int i = 0; i < t.K1; ++i) {
      const int j = t.like_column(i);
      if (j < 0) continue;
      like_.push_back(static_cast<std::size_t>(i) * K2_ + j);
      is_like_[like_.back()] = true;
    }
  }
  // With no unlike pair at all (one type only) there is nothing to compare.
  if (like_.size() == t.counts.size()) like_.clear();
  // PTI = x / (n p_i q_j), over the pairs with p_i q_j > 0: the others
  // weigh 0 and are not counted.
  psi_count_ = t.counts.size();
  pti_weight_.resize(t.counts.size());
  for (int i = 0; i < K1_; ++i) {
    for (int j = 0; j < K2_; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * K2_ + j;
      const double pq = p[i] * q[j];
      pti_weight_[k] = pq > 0.0 ? 1.0 / (static_cast<double>(n_) * pq) : 0.0;
      if (pq > 0.0) {
        ++all_weighted_;
        like_weighted_ += is_like_[k];
      }
    }
  }
  // Asymmetry between every two types that are in both sexes.
  std::vector<std::pair<int, int>> both;  // row, column of each such type
  for (std::size_t k : like_) both.emplace_back(static_cast<int>(k / K2_), static_cast<int>(k % K2_));
  for (std::size_t a = 0; a < both.size(); ++a) {
    for (std::size_t b = a + 1; b < both.size(); ++b) {
      AsymmetryIndex x;
      x.type_a = t.female_type(both[a].first);
      x.type_b = t.female_type(both[b].first);
      x.name_a = t.female_name(both[a].first);
      x.name_b = t.female_name(both[b].first);
      x.row_a = both[a].first;
      x.column_a = both[a].second;
      x.row_b = both[b].first;
      x.column_b = both[b].second;
      asymmetry_.push_back(x);
    }
  }
  if (t.has_premating()) {
    female_success_ = static_cast<std::size_t>(K1_);
    male_success_ = static_cast<std::size_t>(K2_);
    // (R_i / n) / p_i as R_i times 1 / (n p_i); NaN for a type absent before mating.
    for (int i = 0; i < K1_; ++i) female_per_share_.push_back(p[i] > 0.0 ? 1.0 / (static_cast<double>(n_) * p[i]) : kNaN);
    for (int j = 0; j < K2_; ++j) male_per_share_.push_back(q[j] > 0.0 ? 1.0 / (static_cast<double>(n_) * q[j]) : kNaN);
  }
  size_ = psi_at() + t.counts.size();
}

double JointFigures::floor(std::size_t f) const {
  if (f >= female_success_at()) return 0.0;
  return -1.0;
}

double JointFigures::ceiling(std::size_t f) const { return f >= psi_at() ? kInf : 1.0; }

void JointFigures::compute(const std::int64_t* x, const std::int64_t* R, const std::int64_t* C, const double* inverse,
                           double* out) const {
  const double n = static_cast<double>(n_);
  double* psi = out + psi_at();
  // 1 / C_j from the table of inverses; NaN for a type with no matings,
  // whose pairs then have no PSI.
  double narrow[1024];
  std::vector<double> wide;
  double* ic = narrow;
  if (K2_ > 1024) {
    wide.resize(static_cast<std::size_t>(K2_));
    ic = wide.data();
  }
  bool every_type_mated = true;
  for (int j = 0; j < K2_; ++j) {
    every_type_mated = every_type_mated && C[j] > 0;
    ic[j] = C[j] > 0 ? inverse[C[j]] : kNaN;
  }
  for (int i = 0; i < K1_; ++i) every_type_mated = every_type_mated && R[i] > 0;
  for (int i = 0; i < K1_; ++i) {
    const double ir = R[i] > 0 ? n * inverse[R[i]] : kNaN;
    const std::size_t row = static_cast<std::size_t>(i) * K2_;
    for (int j = 0; j < K2_; ++j) psi[row + j] = static_cast<double>(x[row + j]) * ir * ic[j];
  }
  // Sums in four parts, so that the additions do not wait on each other.
  const auto sum_of = [this](auto term) {
    double a = 0, b = 0, c = 0, d = 0;
    std::size_t k = 0;
    for (; k + 4 <= psi_count_; k += 4) {
      a += term(k);
      b += term(k + 1);
      c += term(k + 2);
      d += term(k + 3);
    }
    for (; k < psi_count_; ++k) a += term(k);
    return (a + b) + (c + d);
  };
  const double all_pti = sum_of([&](std::size_t k) { return static_cast<double>(x[k]) * pti_weight_[k]; });
  double all_psi = 0;
  long all_defined = 0;
  if (every_type_mated) {
    // The usual case, without a test a pair.
    all_psi = sum_of([psi](std::size_t k) { return psi[k]; });
    all_defined = static_cast<long>(psi_count_);
  } else {
    for (std::size_t k = 0; k < psi_count_; ++k) {
      if (psi[k] == psi[k]) {
        all_psi += psi[k];
        ++all_defined;
      }
    }
  }
  double like_psi = 0, like_pti = 0;
  long like_defined = 0;
  for (std::size_t k : like_) {
    if (psi[k] == psi[k]) {
      like_psi += psi[k];
      ++like_defined;
    }
    like_pti += static_cast<double>(x[k]) * pti_weight_[k];
  }
  const auto joint = [](double like, long likes, double all, long alls) {
    const long unlikes = alls - likes;
    if (likes == 0 || unlikes == 0) return kNaN;
    return contrast(like / static_cast<double>(likes), (all - like) / static_cast<double>(unlikes));
  };
  out[kIPSI] = like_.empty() ? kNaN : joint(like_psi, like_defined, all_psi, all_defined);
  out[kIPTI] = like_.empty() ? kNaN : joint(like_pti, like_weighted_, all_pti, all_weighted_);
  asymmetries(psi, out + asymmetry_at());
  // Mating success: (R_i / n) / p_i against the largest of the sex.
  const auto success = [](const std::int64_t* margin, const std::vector<double>& per_share, double* to) {
    double best = 0.0;
    for (std::size_t k = 0; k < per_share.size(); ++k) {
      to[k] = static_cast<double>(margin[k]) * per_share[k];
      if (to[k] > best) best = to[k];
    }
    const double scale = best > 0.0 ? 1.0 / best : kNaN;
    for (std::size_t k = 0; k < per_share.size(); ++k) to[k] *= scale;
  };
  success(R, female_per_share_, out + female_success_at());
  success(C, male_per_share_, out + male_success_at());
}

void JointFigures::asymmetries(const double* psi, double* to) const {
  for (std::size_t k = 0; k < asymmetry_.size(); ++k) {
    const AsymmetryIndex& x = asymmetry_[k];
    const double a = psi[static_cast<std::size_t>(x.row_a) * K2_ + x.column_b];
    const double b = psi[static_cast<std::size_t>(x.row_b) * K2_ + x.column_a];
    // Divided whatever the sum, and then chosen: no branch to mispredict.
    const double index = (a - b) / (a + b);
    to[k] = a + b > 0.0 ? index : kNaN;
  }
}

namespace {

// The observed figures, into the results.
void set_observed(const JointFigures& figures, const std::vector<double>& v, const DiscreteTable& t,
                  DiscreteResults& out) {
  JointIndices& j = out.joint;
  j.I_PSI.value = v[JointFigures::kIPSI];
  j.I_PTI.value = v[JointFigures::kIPTI];
  j.asymmetry = figures.asymmetry();
  for (std::size_t a = 0; a < j.asymmetry.size(); ++a) j.asymmetry[a].index.value = v[figures.asymmetry_at() + a];
  j.female_success.clear();
  j.male_success.clear();
  if (t.has_premating()) {
    for (int i = 0; i < t.K1; ++i) {
      MatingSuccess m;
      m.type = t.female_type(i);
      m.name = t.female_name(i);
      m.ratio = out.p[i] > 0.0 ? out.female_margin[i] / out.p[i] : kNaN;
      m.relative.value = v[figures.female_success_at() + static_cast<std::size_t>(i)];
      j.female_success.push_back(m);
    }
    for (int k = 0; k < t.K2; ++k) {
      MatingSuccess m;
      m.type = t.male_type(k);
      m.name = t.male_name(k);
      m.ratio = out.q[k] > 0.0 ? out.male_margin[k] / out.q[k] : kNaN;
      m.relative.value = v[figures.male_success_at() + static_cast<std::size_t>(k)];
      j.male_success.push_back(m);
    }
  }
  for (std::size_t k = 0; k < out.pairs.size(); ++k) out.pairs[k].PSI_spread.value = v[figures.psi_at() + k];
}

// Every bootstrap figure of the results, in the order of the figures.
std::vector<BootstrapFigure*> figure_slots(const JointFigures& figures, DiscreteResults& out) {
  std::vector<BootstrapFigure*> slots(figures.size(), nullptr);
  JointIndices& j = out.joint;
  slots[JointFigures::kIPSI] = &j.I_PSI;
  slots[JointFigures::kIPTI] = &j.I_PTI;
  for (std::size_t a = 0; a < j.asymmetry.size(); ++a) slots[figures.asymmetry_at() + a] = &j.asymmetry[a].index;
  for (std::size_t k = 0; k < j.female_success.size(); ++k) slots[figures.female_success_at() + k] = &j.female_success[k].relative;
  for (std::size_t k = 0; k < j.male_success.size(); ++k) slots[figures.male_success_at() + k] = &j.male_success[k].relative;
  for (std::size_t k = 0; k < out.pairs.size(); ++k) slots[figures.psi_at() + k] = &out.pairs[k].PSI_spread;
  return slots;
}

// Each figure's range, from the first replicates of the first block (the
// same ones the block draws again), single-threaded so that the ranges do
// not depend on the threads.
std::vector<FigureRange> pilot_ranges(const JointFigures& figures, const TableResampler& resampler,
                                      const LogTables& logs, long iterations) {
  const std::size_t m = figures.size();
  std::vector<double> least(m, kInf), most(m, -kInf), v(m);
  TableResampler::Table table = resampler.empty_table();
  Rng rng(kSeed, static_cast<std::uint64_t>(Stream::bootstrap), 0);
  Rng odd = second_stream(rng);
  for (long it = 0; it < std::min(iterations, pilot_size(m)); ++it) {
    resampler.draw(rng, odd, table);
    figures.compute(table.x.data(), table.R.data(), table.C.data(), logs.inverses(), v.data());
    for (std::size_t f = 0; f < m; ++f) {
      if (!(v[f] == v[f])) continue;
      least[f] = std::min(least[f], v[f]);
      most[f] = std::max(most[f], v[f]);
    }
  }
  std::vector<FigureRange> ranges(m);
  for (std::size_t f = 0; f < m; ++f) {
    const double floor = figures.floor(f), ceiling = figures.ceiling(f);
    if (least[f] > most[f]) {
      // Never defined so far: any value later found is kept one by one.
      ranges[f] = range_of(floor, std::isfinite(ceiling) ? ceiling : floor + 1.0, floor, ceiling);
    } else {
      ranges[f] = range_of(least[f], most[f], floor, ceiling);
    }
  }
  return ranges;
}

}  // namespace

void measure_joint_indices(const DiscreteTable& t, const LogTables& logs, const AnalysisOptions& options,
                           DiscreteResults& out) {
  const JointFigures figures(t, out.p, out.q);
  const std::size_t m = figures.size();
  {
    std::vector<std::int64_t> R(static_cast<std::size_t>(t.K1), 0), C(static_cast<std::size_t>(t.K2), 0);
    for (int i = 0; i < t.K1; ++i) {
      for (int j = 0; j < t.K2; ++j) {
        R[i] += t.count(i, j);
        C[j] += t.count(i, j);
      }
    }
    std::vector<double> observed(m);
    figures.compute(t.counts.data(), R.data(), C.data(), logs.inverses(), observed.data());
    set_observed(figures, observed, t, out);
  }
  JointIndices& j = out.joint;
  j.like_pairs = j.unlike_pairs = 0;
  j.not_measured.clear();
  j.iterations = 0;
  for (std::size_t k = 0; k < t.counts.size(); ++k) {
    const int i = static_cast<int>(k / static_cast<std::size_t>(t.K2));
    const bool like = t.like_column(i) == static_cast<int>(k % static_cast<std::size_t>(t.K2));
    if (std::isfinite(out.pairs[k].PSI.value)) ++(like ? j.like_pairs : j.unlike_pairs);
  }
  if (!figures.measures_I()) {
    j.not_measured = !t.has_like_pairs()
                         ? "the file lists " + std::to_string(t.file_K1 ? t.file_K1 : t.K1) + " female and " +
                               std::to_string(t.file_K2 ? t.file_K2 : t.K2) + " male types, so no pair is a like pair"
                         : "the table needs like pairs and unlike pairs";
  }
  if (options.iterations <= 0) return;

  const TableResampler resampler(t.counts, t.K1, t.K2, logs);
  const std::vector<FigureRange> ranges = pilot_ranges(figures, resampler, logs, options.iterations);
  const SpreadTally zero(&ranges, spread_bin_bits(m));
  SpreadTally tally = run_blocks(options.iterations, options.threads, Stream::bootstrap, zero, [&] {
    return [&, table = resampler.empty_table(), v = std::vector<double>(m),
            block = SpreadTally::Block(zero)](Rng& rng, long, long count, SpreadTally& acc) mutable {
      Rng odd = second_stream(rng);
      for (long it = 0; it < count; ++it) {
        resampler.draw(rng, odd, table);
        figures.compute(table.x.data(), table.R.data(), table.C.data(), logs.inverses(), v.data());
        block.add(v.data());
      }
      acc.absorb(block);
    };
  });
  j.iterations = options.iterations;
  const std::vector<BootstrapFigure*> slots = figure_slots(figures, out);
  for (std::size_t f = 0; f < m; ++f) {
    BootstrapFigure& b = *slots[f];
    if (!b.measured()) continue;
    const Spread s = tally.spread(f);
    b.se = s.se;
    b.low = s.low;
    b.high = s.high;
    b.resampled = s.defined;
  }
}

}  // namespace velutra::engine
