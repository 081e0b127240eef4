// What one bootstrap table of the joint indices costs, in its three parts:
// drawing the table, computing its figures (I_PSI, I_PTI, the asymmetries,
// mating success and every pair's PSI) and counting them in the tallies;
// for K x K tables with premating numbers, on one thread.
//   build/bench/bootstrap_bench [tables] [matings per cell]     # defaults 200000 and 12
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/bootstrap.hpp"
#include "engine/joint_indices.hpp"
#include "engine/randomization.hpp"

using namespace velutra::engine;

namespace {

// Some assortment, every cell with matings, like bench/table_10x10.txt.
DiscreteTable make_table(int K, int per_cell) {
  DiscreteTable t;
  t.format = 2;
  t.K1 = t.K2 = K;
  for (int i = 0; i < K; ++i) {
    for (int j = 0; j < K; ++j) t.counts.push_back(per_cell - 2 + (i + 2 * j) % 3 + (i == j ? per_cell : 0));
    t.female_premating.push_back(100 + 10 * i);
    t.male_premating.push_back(100 + 7 * i);
  }
  return t;
}

double microseconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b, long n) {
  return std::chrono::duration<double, std::micro>(b - a).count() / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  const long tables = argc > 1 ? std::atol(argv[1]) : 200000;
  const int per_cell = argc > 2 ? std::atoi(argv[2]) : 12;
  std::printf("%-8s %8s %8s %12s %12s %12s %12s\n", "table", "matings", "figures", "draw us", "figures us",
              "tally us", "all us");
  for (int K : {2, 5, 10, 20}) {
    const DiscreteTable t = make_table(K, per_cell);
    std::int64_t n = 0;
    for (std::int64_t v : t.counts) n += v;
    const LogTables logs(n);
    const JointFigures figures(t, frequencies_of(t.female_premating), frequencies_of(t.male_premating));
    const TableResampler resampler(t.counts, K, K, logs);
    TableResampler::Table table = resampler.empty_table();
    Rng even(kSeed, 6, 0), odd(kSeed, 6, 1);
    std::vector<double> v(figures.size());
    // Ranges from a first look, as the engine takes them.
    std::vector<double> least(figures.size(), 1e300), most(figures.size(), -1e300);
    for (int k = 0; k < 1024; ++k) {
      resampler.draw(even, odd, table);
      figures.compute(table.x.data(), table.R.data(), table.C.data(), logs.inverses(), v.data());
      for (std::size_t f = 0; f < v.size(); ++f) {
        if (v[f] == v[f]) {
          least[f] = std::min(least[f], v[f]);
          most[f] = std::max(most[f], v[f]);
        }
      }
    }
    std::vector<FigureRange> ranges;
    for (std::size_t f = 0; f < v.size(); ++f) {
      ranges.push_back(range_of(least[f], std::max(least[f], most[f]), figures.floor(f), figures.ceiling(f)));
    }
    SpreadTally tally(&ranges, spread_bin_bits(v.size()));
    SpreadTally::Block block(tally);
    // Each part alone, over the same number of tables; the figures of the
    // last table drawn feed the tally, whose cost does not depend on them.
    long sink = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (long k = 0; k < tables; ++k) {
      resampler.draw(even, odd, table);
      sink += table.x[0];
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (long k = 0; k < tables; ++k) {
      figures.compute(table.x.data(), table.R.data(), table.C.data(), logs.inverses(), v.data());
      sink += v[0] > 0.0;
    }
    const auto t2 = std::chrono::steady_clock::now();
    for (long k = 0; k < tables; ++k) {
      block.add(v.data());
      if (k % kBlockIterations == kBlockIterations - 1) tally.absorb(block);
    }
    const auto t3 = std::chrono::steady_clock::now();
    const double draw = microseconds(t0, t1, tables), compute = microseconds(t1, t2, tables),
                 count = microseconds(t2, t3, tables);
    std::printf("%2dx%-5d %8lld %8zu %12.3f %12.3f %12.3f %12.3f\n", K, K, static_cast<long long>(n), v.size(), draw,
                compute, count, draw + compute + count);
    if (sink == 42) std::printf(" ");
  }
  return 0;
}
