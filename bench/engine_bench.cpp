// Iterations per second of the engine's randomizations against the size of
// the table and the number of threads.
//
//   engine_bench [iterations] [matings per cell]
//
// Each line times one discrete analysis (both randomizations, random mating
// and isolation, with `iterations` each) on a K x K table with premating
// numbers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/discrete_analysis.hpp"

using namespace velutra::engine;

namespace {

DiscreteTable make_table(int k, int per_cell) {
  DiscreteTable t;
  t.format = 0;
  t.K1 = t.K2 = k;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      // Some assortment: the diagonal holds twice as many matings.
      t.counts.push_back(i == j ? 2 * per_cell : per_cell + (i + 2 * j) % 3);
    }
    t.female_premating.push_back(100 + 10 * i);
    t.male_premating.push_back(100 + 7 * i);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::atol(argv[1]) : 200000;
  const int per_cell = argc > 2 ? std::atoi(argv[2]) : 10;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<int> thread_counts{1, 2, 4};
  if (cores > 4) thread_counts.push_back(cores);

  std::printf("%8s %8s %8s %10s %16s\n", "table", "matings", "threads", "seconds", "iterations/s");
  for (int k : {2, 5, 10, 20}) {
    const DiscreteTable t = make_table(k, per_cell);
    long long n = 0;
    for (auto v : t.counts) n += v;
    for (int threads : thread_counts) {
      AnalysisOptions o;
      o.iterations = iterations;
      o.threads = threads;
      const auto start = std::chrono::steady_clock::now();
      const DiscreteResults r = analyse_discrete(t, o);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%5dx%-2d %8lld %8d %10.3f %16.0f   (p %.4f)\n", k, k, n, threads, s, iterations / s,
                  r.random_mating.p_randomization);
      std::fflush(stdout);
    }
  }
  return 0;
}
