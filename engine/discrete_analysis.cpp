#include "engine/discrete_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/distributions.hpp"
#include "engine/joint_indices.hpp"
#include "engine/model_fit.hpp"
#include "engine/randomization.hpp"

namespace velutra::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double ratio(double num, double den) {
  if (den > 0.0) return num / den;
  return num > 0.0 ? kInf : kNaN;
}

// ln(a / b) with a zero frequency replaced by `zeros`.
double log_ratio(double a, double b, double zeros) {
  return std::log(a > 0.0 ? a : zeros) - std::log(b > 0.0 ? b : zeros);
}

// One pair's term (a - b) ln(a / b) of a Jeffreys divergence; when only
// one of the two is 0, the term rests on the `zeros` stand-in and the pair
// is noted in `noted`.
double divergence_term(double a, double b, double zeros, std::size_t pair, ZeroCells& noted) {
  const double term = (a - b) * log_ratio(a, b, zeros);
  if ((a > 0.0) != (b > 0.0)) {
    noted.cells.push_back(pair);
    noted.part += term;
  }
  return term;
}

// Bins for the resampled values of a G test: over its observed value and
// the bulk of a chi-square with its degrees of freedom (df +- 5 sd, sd =
// sqrt(2 df)), a little wider, from 0 while that bulk comes near 0. A table
// of many types has its resampled G far from 0, where bins from 0 would put
// them all in one.
Histogram histogram_for(const GTest& g) {
  const double df = std::max(1, g.df), sd = std::sqrt(2.0 * df);
  const double lower = std::min(g.G, df - 5.0 * sd), upper = std::max(g.G, df + 5.0 * sd + 1.0);
  const double pad = 0.05 * (upper - lower);
  return Histogram(std::max(0.0, lower - pad), upper + pad, 50);
}

// Two sums are taken as equal when they differ by rounding only.
double tolerance(double value) { return 1e-9 * std::max(1.0, std::fabs(value)); }

// Each cell's count against the observed one, for its two-sided p-value:
// through pointers that cannot alias the table, so that the counts are not
// read again after every tally.
inline void tally_cells(const std::int64_t* __restrict x, const std::int64_t* __restrict observed, std::size_t cells,
                        Tally& acc) {
  std::int64_t* __restrict up = acc.cell_up.data();
  std::int64_t* __restrict down = acc.cell_down.data();
  for (std::size_t k = 0; k < cells; ++k) {
    up[k] += x[k] >= observed[k];
    down[k] += x[k] <= observed[k];
  }
}

// Resampling under random mating: a multinomial table of n matings with
// cell probabilities p_i q_j, drawn through conditional binomials: first how
// many matings each female type has (Multinomial(n, p)), then for each row
// its males (Multinomial(row total, q)). Tallies the random-mating G
// (at_least), the selection G, and per pair the count (for PTI) and the
// product of margins (for PSS).
struct RandomMatingTally {
  Tally mating;     // G of random mating; cells: PTI
  Tally selection;  // G of selection; cells: PSS
  RandomMatingTally() = default;
  explicit RandomMatingTally(std::size_t cells) : mating(cells), selection(cells) {}
  RandomMatingTally& operator+=(const RandomMatingTally& o) {
    mating += o.mating;
    selection += o.selection;
    return *this;
  }
};

// Conditional binomials p_k / (p_k + ... + p_last) of a multinomial, each
// with its tables for every number of trials up to n when those are few
// enough to index.
struct ConditionalBinomials {
  std::vector<BinomialDraws> p;

  ConditionalBinomials(const std::vector<double>& probabilities, std::int64_t n, const LogTables& logs) {
    const std::size_t k = probabilities.size();
    // Summed from the end, so that no subtraction loses the small ones.
    std::vector<double> rest(k + 1, 0.0);
    for (std::size_t i = k; i-- > 0;) rest[i] = rest[i + 1] + probabilities[i];
    constexpr std::int64_t kMaxEntries = std::int64_t(1) << 20;
    const std::int64_t tabled = static_cast<std::int64_t>(k) * (n + 1) <= kMaxEntries ? n : 0;
    p.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
      // The last one is never drawn: it takes what is left.
      p.emplace_back(rest[i] > 0.0 ? std::min(1.0, probabilities[i] / rest[i]) : 0.0, i + 1 < k ? tabled : 0, logs);
    }
  }

  std::int64_t draw(std::size_t i, std::int64_t m, Rng& rng) const { return p[i].draw(m, rng); }
};

struct RandomMatingModel {
  int K1, K2;
  std::int64_t n;
  const ConditionalBinomials* rows;  // over p
  const ConditionalBinomials* cols;  // over q
  std::vector<double> log_expected;    // ln(n p_i q_j), 0 where p_i q_j is 0
  std::vector<double> log_row, log_col;  // ln(n p_i), ln(n q_j)
  double observed_G_half;              // observed G / 2, in the same terms
  double observed_sel_half;
  std::vector<std::int64_t> observed_counts;
  std::vector<std::int64_t> observed_margin_product;  // R_i C_j
  const LogTables* logs;
  // Where each iteration's G of random mating and of selection go, when kept.
  double* keep_mating = nullptr;
  double* keep_selection = nullptr;
};

// The same margins re-paired at random: each row's females take their
// males from what the rows before them left, column by column through
// conditional hypergeometric draws.
struct IsolationModel {
  int K1, K2;
  std::vector<std::int64_t> rows, cols;
  double observed_sum;  // sum of x ln x over the observed cells
  std::vector<std::int64_t> observed_counts;
  const LogTables* logs;
  // G = 2 (sum of x ln x - margin_terms), the margins' part being fixed.
  double margin_terms = 0;
  double* keep = nullptr;  // each iteration's G, when kept
};

RandomMatingTally run_random_mating(const RandomMatingModel& m, long iterations, int threads,
                                    const RandomMatingTally& zero) {
  const std::size_t cells = static_cast<std::size_t>(m.K1) * m.K2;
  return run_blocks(iterations, threads, Stream::random_mating, zero, [&m, cells] {
    return [&m, cells, x = std::vector<std::int64_t>(cells), r = std::vector<std::int64_t>(m.K1),
            rest = std::vector<std::int64_t>(m.K1),
            c = std::vector<std::int64_t>(m.K2)](Rng& rng, long first, long count, RandomMatingTally& acc) mutable {
      const LogTables& logs = *m.logs;
      const double tol_g = tolerance(m.observed_G_half);
      const double tol_s = tolerance(m.observed_sel_half);
      const std::size_t K1 = static_cast<std::size_t>(m.K1), K2 = static_cast<std::size_t>(m.K2);
      for (long it = 0; it < count; ++it) {
        std::int64_t left = m.n;
        for (std::size_t i = 0; i + 1 < K1; ++i) {
          r[i] = m.rows->draw(i, left, rng);
          left -= r[i];
        }
        r[K1 - 1] = left;
        // Column by column across the rows: the rows' draws do not wait on
        // each other, so the processor overlaps them.
        std::copy(r.begin(), r.end(), rest.begin());
        for (std::size_t j = 0; j + 1 < K2; ++j) {
          const BinomialDraws& column = m.cols->p[j];
          for (std::size_t i = 0; i < K1; ++i) {
            const std::int64_t v = column.draw(rest[i], rng);
            x[i * K2 + j] = v;
            rest[i] -= v;
          }
        }
        for (std::size_t i = 0; i < K1; ++i) x[i * K2 + K2 - 1] = rest[i];
        // Every count is at most n, inside the tables. An empty cell adds
        // 0 ln 0 - 0 = 0, so no cell needs a test.
        const double* xlx = logs.x_log_x_values();
        std::fill(c.begin(), c.end(), 0);
        for (std::size_t i = 0; i < K1; ++i) {
          const std::int64_t* row = &x[i * K2];
          for (std::size_t j = 0; j < K2; ++j) c[j] += row[j];
        }
        const double* log_expected = m.log_expected.data();
        const double g = sum_in_four(cells, [&](std::size_t k) {
          return xlx[x[k]] - static_cast<double>(x[k]) * log_expected[k];
        });
        tally_cells(x.data(), m.observed_counts.data(), cells, acc.mating);
        double s = 0.0;
        for (std::size_t i = 0; i < K1; ++i) s += xlx[r[i]] - static_cast<double>(r[i]) * m.log_row[i];
        for (std::size_t j = 0; j < K2; ++j) s += xlx[c[j]] - static_cast<double>(c[j]) * m.log_col[j];
        acc.mating.at_least += g >= m.observed_G_half - tol_g;
        acc.selection.at_least += s >= m.observed_sel_half - tol_s;
        acc.mating.histogram.add(2.0 * g);
        acc.selection.histogram.add(2.0 * s);
        if (m.keep_mating) {
          m.keep_mating[first + it] = 2.0 * g;
          m.keep_selection[first + it] = 2.0 * s;
        }
        std::int64_t* __restrict up = acc.selection.cell_up.data();
        std::int64_t* __restrict down = acc.selection.cell_down.data();
        const std::int64_t* __restrict observed = m.observed_margin_product.data();
        for (std::size_t i = 0; i < K1; ++i) {
          const std::int64_t ri = r[i];
          for (std::size_t j = 0; j < K2; ++j) {
            const std::size_t k = i * K2 + j;
            const std::int64_t product = ri * c[j];
            up[k] += product >= observed[k];
            down[k] += product <= observed[k];
          }
        }
      }
    };
  });
}

Tally run_isolation(const IsolationModel& m, long iterations, int threads, const Tally& zero) {
  return run_blocks(iterations, threads, Stream::isolation, zero, [&m] {
    return [&m, cols = std::vector<std::int64_t>(m.cols.size()),
            x = std::vector<std::int64_t>(m.observed_counts.size())](Rng& rng, long first, long count,
                                                                    Tally& acc) mutable {
      const LogTables& logs = *m.logs;
      const double tol = tolerance(m.observed_sum);
      const std::size_t K1 = static_cast<std::size_t>(m.K1), K2 = static_cast<std::size_t>(m.K2);
      const std::size_t cells = K1 * K2;
      std::int64_t n = 0;
      for (std::int64_t v : m.cols) n += v;
      for (long it = 0; it < count; ++it) {
        std::copy(m.cols.begin(), m.cols.end(), cols.begin());
        std::int64_t pool = n;  // males not yet paired
        // The draws alone first: the tallies after them would crowd the
        // registers the draws need.
        for (std::size_t i = 0; i + 1 < K1; ++i) {
          std::int64_t draws = m.rows[i];
          std::int64_t rest = pool;  // males in columns j and after
          std::int64_t* row = &x[i * K2];
          for (std::size_t j = 0; j + 1 < K2; ++j) {
            const std::int64_t v = draws > 0 ? sample_hypergeometric(rest, cols[j], draws, rng, logs) : 0;
            rest -= cols[j];
            cols[j] -= v;
            draws -= v;
            row[j] = v;
          }
          row[K2 - 1] = draws;
          cols[K2 - 1] -= draws;
          pool -= m.rows[i];
        }
        std::copy(cols.begin(), cols.end(), &x[(K1 - 1) * K2]);  // the last row takes what is left
        // Every count is at most n, inside the table; 0 ln 0 is 0.
        const double* xlx = logs.x_log_x_values();
        const double sum = sum_in_four(cells, [&](std::size_t k) { return xlx[x[k]]; });
        tally_cells(x.data(), m.observed_counts.data(), cells, acc);
        acc.at_least += sum >= m.observed_sum - tol;
        const double G = 2.0 * (sum - m.margin_terms);
        acc.histogram.add(G);
        if (m.keep) m.keep[first + it] = G;
      }
    };
  });
}

// The mating margins: matings of each female type (R) and male type (C).
struct Margins {
  std::vector<std::int64_t> R, C;
  std::int64_t n = 0;
};

Margins margins_of(const DiscreteTable& t) {
  Margins m;
  m.R.assign(t.K1, 0);
  m.C.assign(t.K2, 0);
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) {
      m.R[i] += t.count(i, j);
      m.C[j] += t.count(i, j);
      m.n += t.count(i, j);
    }
  }
  return m;
}

// The frequencies of each type among the mated and in the population; the
// mated ones stand in for the population when the file has no premating numbers.
void set_frequencies(const DiscreteTable& t, const Margins& m, DiscreteResults& out) {
  const double nd = static_cast<double>(m.n);
  out.female_margin.resize(t.K1);
  out.male_margin.resize(t.K2);
  for (int i = 0; i < t.K1; ++i) out.female_margin[i] = static_cast<double>(m.R[i]) / nd;
  for (int j = 0; j < t.K2; ++j) out.male_margin[j] = static_cast<double>(m.C[j]) / nd;
  const bool premating = t.has_premating();
  out.p = premating ? frequencies_of(t.female_premating) : out.female_margin;
  out.q = premating ? frequencies_of(t.male_premating) : out.male_margin;
}

// Observed indices and divergences, and the G statistics with their
// chi-square p-values.
void set_observed_statistics(const DiscreteTable& t, const Margins& m, double zeros, DiscreteResults& out) {
  const int K1 = t.K1, K2 = t.K2;
  const double nd = static_cast<double>(m.n);
  out.pairs.resize(static_cast<std::size_t>(K1) * K2);
  double g_mating = 0.0, g_isolation = 0.0, g_selection = 0.0;
  for (int i = 0; i < K1; ++i) {
    for (int j = 0; j < K2; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * K2 + j;
      PairResult& pr = out.pairs[k];
      pr.count = t.count(i, j);
      const double f = static_cast<double>(pr.count) / nd;
      const double pq = out.p[i] * out.q[j];
      const double mm = out.female_margin[i] * out.male_margin[j];
      pr.frequency = f;
      pr.PTI.value = ratio(f, pq);
      pr.PSI.value = ratio(f, mm);
      pr.PSS.value = ratio(mm, pq);
      out.J_PTI += divergence_term(f, pq, zeros, k, out.zeros_PTI);
      out.J_PSI += divergence_term(f, mm, zeros, k, out.zeros_PSI);
      out.J_PSS += divergence_term(mm, pq, zeros, k, out.zeros_PSS);
      if (pr.count > 0) {
        const double x = static_cast<double>(pr.count);
        g_mating += x * log_ratio(f, pq, zeros);
        g_isolation += x * log_ratio(f, mm, zeros);
      }
    }
  }
  out.J_remainder = out.J_PTI - out.J_PSI - out.J_PSS;
  for (int i = 0; i < K1; ++i) {
    if (m.R[i] > 0) g_selection += static_cast<double>(m.R[i]) * log_ratio(out.female_margin[i], out.p[i], zeros);
  }
  for (int j = 0; j < K2; ++j) {
    if (m.C[j] > 0) g_selection += static_cast<double>(m.C[j]) * log_ratio(out.male_margin[j], out.q[j], zeros);
  }

  // Re-pairing keeps every margin, so a type that never mated adds no
  // freedom to the isolation test.
  const auto mated = [](const std::vector<std::int64_t>& margin) {
    return static_cast<int>(std::count_if(margin.begin(), margin.end(), [](std::int64_t v) { return v > 0; }));
  };
  const int mated_females = mated(m.R), mated_males = mated(m.C);
  out.isolation.G = 2.0 * g_isolation;
  out.isolation.df = (mated_females - 1) * (mated_males - 1);
  out.isolation.p_chi_square = chi_square_p(out.isolation.G, out.isolation.df);
  out.isolation.cells = mated_females * mated_males;
  for (int i = 0; i < K1; ++i) {
    for (int j = 0; j < K2; ++j) {
      if (m.R[i] > 0 && m.C[j] > 0) out.isolation.sparse_cells += nd * out.female_margin[i] * out.male_margin[j] < 5.0;
    }
  }
  if (t.has_premating()) {
    out.random_mating.G = 2.0 * g_mating;
    out.random_mating.df = K1 * K2 - 1;
    out.random_mating.p_chi_square = chi_square_p(out.random_mating.G, out.random_mating.df);
    out.random_mating.cells = K1 * K2;
    for (int i = 0; i < K1; ++i) {
      for (int j = 0; j < K2; ++j) out.random_mating.sparse_cells += nd * out.p[i] * out.q[j] < 5.0;
    }
    out.selection.G = 2.0 * g_selection;
    out.selection.df = K1 + K2 - 2;
    out.selection.p_chi_square = chi_square_p(out.selection.G, out.selection.df);
    out.selection.cells = K1 + K2;
    for (double v : out.p) out.selection.sparse_cells += nd * v < 5.0;
    for (double v : out.q) out.selection.sparse_cells += nd * v < 5.0;
  }
}

// Holm's adjustment of each index's pair p-values.
void set_holm_p_values(DiscreteResults& out) {
  for (PairIndex PairResult::*index : {&PairResult::PTI, &PairResult::PSI, &PairResult::PSS}) {
    std::vector<double> p;
    for (const PairResult& pr : out.pairs) p.push_back((pr.*index).p);
    const std::vector<double> adjusted = holm_adjusted(p);
    for (std::size_t k = 0; k < out.pairs.size(); ++k) (out.pairs[k].*index).p_holm = adjusted[k];
  }
}

// The isolation randomization: its p-value and those of PSI (and of PTI,
// which equals PSI when the margins stand in for the population).
void run_isolation_test(const DiscreteTable& t, const Margins& margins, const LogTables& logs,
                        const AnalysisOptions& options, DiscreteResults& out) {
  const std::size_t cells = t.counts.size();
  IsolationModel m{t.K1, t.K2, margins.R, margins.C, 0.0, t.counts, &logs};
  for (std::int64_t v : t.counts) m.observed_sum += logs.x_log_x(v);
  for (std::int64_t v : margins.R) m.margin_terms += logs.x_log_x(v);
  for (std::int64_t v : margins.C) m.margin_terms += logs.x_log_x(v);
  m.margin_terms -= logs.x_log_x(margins.n);
  if (options.keep_resampled) {
    out.isolation.resampled_values.assign(static_cast<std::size_t>(options.iterations), 0.0);
    m.keep = out.isolation.resampled_values.data();
  }
  Tally tally = run_isolation(m, options.iterations, options.threads,
                              Tally(cells, histogram_for(out.isolation)));
  out.isolation.resampled = std::move(tally.histogram);
  out.isolation.p_randomization = randomization_p(tally.at_least, options.iterations);
  for (std::size_t k = 0; k < cells; ++k) {
    out.pairs[k].PSI.p = two_sided_p(tally.cell_up[k], tally.cell_down[k], options.iterations);
    if (!t.has_premating()) out.pairs[k].PTI.p = out.pairs[k].PSI.p;
  }
}

// The random-mating randomization: the p-values of random mating, of
// selection, and of PTI and PSS.
void run_random_mating_test(const DiscreteTable& t, const Margins& margins, const LogTables& logs,
                            const AnalysisOptions& options, DiscreteResults& out) {
  const int K1 = t.K1, K2 = t.K2;
  const std::size_t cells = t.counts.size();
  const std::int64_t n = margins.n;
  const double nd = static_cast<double>(n);
  const double zeros = options.zeros;
  const std::vector<std::int64_t>& R = margins.R;
  const std::vector<std::int64_t>& C = margins.C;
  const ConditionalBinomials rows(out.p, n, logs), cols(out.q, n, logs);
  RandomMatingModel m;
  m.K1 = K1;
  m.K2 = K2;
  m.n = n;
  m.logs = &logs;
  m.rows = &rows;
  m.cols = &cols;
  m.log_expected.assign(cells, 0.0);
  std::vector<double> pi(cells);
  for (int i = 0; i < K1; ++i) {
    for (int j = 0; j < K2; ++j) pi[static_cast<std::size_t>(i) * K2 + j] = out.p[i] * out.q[j];
  }
  for (std::size_t k = 0; k < cells; ++k) {
    if (pi[k] > 0.0) m.log_expected[k] = std::log(nd * pi[k]);
  }
  m.log_row.resize(K1);
  m.log_col.resize(K2);
  for (int i = 0; i < K1; ++i) m.log_row[i] = std::log(nd * (out.p[i] > 0.0 ? out.p[i] : zeros));
  for (int j = 0; j < K2; ++j) m.log_col[j] = std::log(nd * (out.q[j] > 0.0 ? out.q[j] : zeros));
  // The observed statistics in exactly the terms the resampled ones use,
  // so that a resampled table equal to the observed one counts as a hit.
  m.observed_G_half = 0.0;
  for (std::size_t k = 0; k < cells; ++k) {
    const std::int64_t v = t.counts[k];
    if (v > 0) {
      const double le = pi[k] > 0.0 ? m.log_expected[k] : std::log(nd * zeros);
      m.observed_G_half += logs.x_log_x(v) - static_cast<double>(v) * le;
    }
  }
  m.observed_sel_half = 0.0;
  for (int i = 0; i < K1; ++i) {
    if (R[i] > 0) m.observed_sel_half += logs.x_log_x(R[i]) - static_cast<double>(R[i]) * m.log_row[i];
  }
  for (int j = 0; j < K2; ++j) {
    if (C[j] > 0) m.observed_sel_half += logs.x_log_x(C[j]) - static_cast<double>(C[j]) * m.log_col[j];
  }
  m.observed_counts = t.counts;
  m.observed_margin_product.resize(cells);
  for (int i = 0; i < K1; ++i) {
    for (int j = 0; j < K2; ++j) m.observed_margin_product[static_cast<std::size_t>(i) * K2 + j] = R[i] * C[j];
  }
  const long iterations = options.iterations;
  if (options.keep_resampled) {
    out.random_mating.resampled_values.assign(static_cast<std::size_t>(iterations), 0.0);
    out.selection.resampled_values.assign(static_cast<std::size_t>(iterations), 0.0);
    m.keep_mating = out.random_mating.resampled_values.data();
    m.keep_selection = out.selection.resampled_values.data();
  }
  RandomMatingTally zero(cells);
  zero.mating.histogram = histogram_for(out.random_mating);
  zero.selection.histogram = histogram_for(out.selection);
  RandomMatingTally tally = run_random_mating(m, iterations, options.threads, zero);
  out.random_mating.resampled = std::move(tally.mating.histogram);
  out.selection.resampled = std::move(tally.selection.histogram);
  out.random_mating.p_randomization = randomization_p(tally.mating.at_least, iterations);
  out.selection.p_randomization = randomization_p(tally.selection.at_least, iterations);
  for (std::size_t k = 0; k < cells; ++k) {
    out.pairs[k].PTI.p = two_sided_p(tally.mating.cell_up[k], tally.mating.cell_down[k], iterations);
    out.pairs[k].PSS.p = two_sided_p(tally.selection.cell_up[k], tally.selection.cell_down[k], iterations);
  }
}

// An index with nothing observed or expected has no p-value.
void drop_untestable_p_values(DiscreteResults& out) {
  for (PairResult& pr : out.pairs) {
    for (PairIndex* x : {&pr.PTI, &pr.PSI, &pr.PSS}) {
      if (std::isnan(x->value)) x->p = -1;
    }
  }
}

}  // namespace

int DiscreteTable::like_column(int i) const {
  if (!has_like_pairs()) return -1;
  const int type = female_type(i);
  for (int j = 0; j < K2; ++j) {
    if (male_type(j) == type) return j;
  }
  return -1;
}

std::vector<double> frequencies_of(const std::vector<double>& numbers) {
  const double sum = std::accumulate(numbers.begin(), numbers.end(), 0.0);
  std::vector<double> out(numbers.size(), 0.0);
  if (sum > 0.0) {
    for (std::size_t i = 0; i < numbers.size(); ++i) out[i] = numbers[i] / sum;
  }
  return out;
}

std::vector<double> holm_adjusted(const std::vector<double>& p) {
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] >= 0.0) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  std::vector<double> out = p;
  const std::size_t m = order.size();
  double running = 0.0;  // adjusted values never fall along the order
  for (std::size_t r = 0; r < m; ++r) {
    running = std::max(running, std::min(1.0, static_cast<double>(m - r) * p[order[r]]));
    out[order[r]] = running;
  }
  return out;
}


DiscreteResults analyse_discrete(const DiscreteTable& t, const AnalysisOptions& options) {
  const Margins margins = margins_of(t);
  DiscreteResults out;
  out.n = margins.n;
  out.iterations = options.iterations;
  set_frequencies(t, margins, out);
  set_observed_statistics(t, margins, options.zeros, out);

  const LogTables logs(out.n);
  run_isolation_test(t, margins, logs, options, out);
  if (t.has_premating()) run_random_mating_test(t, margins, logs, options, out);
  drop_untestable_p_values(out);
  set_holm_p_values(out);
  measure_joint_indices(t, logs, options, out);
  out.models = fit_discrete_models(t, options.models);
  return out;
}

AnalysisOptions analysis_options(const Settings& s) {
  AnalysisOptions o;
  o.iterations = s.numiter;
  o.zeros = s.zeros;
  o.threads = s.threads;
  o.keep_resampled = s.rdistrib;
  o.models.families = s.models;
  o.models.criterion = s.IC;
  o.models.normalize = s.normalize;
  return o;
}

}  // namespace velutra::engine
