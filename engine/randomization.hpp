// Runs a randomization on all cores in blocks of iterations. Each block
// draws from its own stream (fixed seed, kind of randomization, block index)
// and adds whole-number tallies to its thread's accumulator; the tallies are
// summed at the end. Sums of whole numbers do not depend on their order, so
// the result is the same for any number of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "engine/random.hpp"

namespace velutra::engine {

inline constexpr std::uint64_t kSeed = 0x56454c5554524131ULL;
inline constexpr long kBlockIterations = 4096;

// The randomizations, each with streams of its own.
enum class Stream : std::uint64_t {
  random_mating = 1,
  isolation = 2,
  correlation = 3,
  female_selection = 4,
  male_selection = 5,
  bootstrap = 6,  // the resampled tables of a discrete file's joint indices
};

// How far the run's work has come, written as lines "progress {fraction}"
// (0 to 1, over the whole work the run plans) to the engine's standard
// output, at most once a second and never back. The work is its
// randomizations (and any other stage that reports as one, such as a
// bootstrap), each weighted by the share of the run's time it is expected
// to take, in the order they begin. The window moves its bar with them.
// Silent unless a run has begun one. The clock is handed in, so the rule is
// tested without waiting.
class ProgressReport {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = Clock::time_point (*)();
  // A run whose stages take the shares `weights` of its time, reporting to `out`.
  ProgressReport(std::ostream& out, std::vector<double> weights, Now now = &Clock::now) {
    State& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.out = &out;
    s.now = now;
    s.starts.assign(1, 0.0);
    for (const double w : weights) s.starts.push_back(s.starts.back() + std::max(w, 0.0));
    if (s.starts.size() < 2 || s.starts.back() <= 0) s.starts = {0.0, 1.0};
    s.begun = 0;
    s.reported = 0;
    s.last = now();
  }
  // A run of at most `randomizations` stages of equal weight.
  ProgressReport(std::ostream& out, int randomizations, Now now = &Clock::now)
      : ProgressReport(out, std::vector<double>(static_cast<std::size_t>(std::max(randomizations, 1)), 1.0), now) {}
  ~ProgressReport() {
    State& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.out = nullptr;
  }
  ProgressReport(const ProgressReport&) = delete;
  ProgressReport& operator=(const ProgressReport&) = delete;

  // The number of the stage that begins now, from 0.
  static int begin_randomization() {
    State& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.begun++;
  }
  // `done` of the `blocks` blocks of stage `index` are done. Called from
  // every worker; one writes, the others go on.
  static void blocks_done(int index, long done, long blocks) {
    State& s = state();
    std::unique_lock<std::mutex> hold(s.lock, std::try_to_lock);
    if (!hold || !s.out) return;
    const Clock::time_point now = s.now();
    if (now - s.last < std::chrono::seconds(1)) return;
    // fraction = (weights of the stages before + weight of this one x its
    // share done) / all the weights; a stage beyond the plan stands at the end.
    const double total = s.starts.back();
    const std::size_t stages = s.starts.size() - 1;
    const double fraction =
        index < 0 || static_cast<std::size_t>(index) >= stages
            ? 1.0
            : std::min(1.0, (s.starts[static_cast<std::size_t>(index)] +
                             (s.starts[static_cast<std::size_t>(index) + 1] - s.starts[static_cast<std::size_t>(index)]) *
                                 static_cast<double>(done) / static_cast<double>(std::max(blocks, 1L))) /
                                total);
    if (fraction <= s.reported) return;
    s.last = now;
    s.reported = fraction;
    char line[32];
    std::snprintf(line, sizeof line, "progress %.3f\n", fraction);
    *s.out << line << std::flush;
  }

 private:
  struct State {
    std::mutex lock;
    std::ostream* out = nullptr;
    Now now = &Clock::now;
    std::vector<double> starts{0.0, 1.0};  // where each stage starts, in weight; the last is the total
    int begun = 0;
    double reported = 0;
    Clock::time_point last;
  };
  static State& state() {
    static State s;
    return s;
  }
};

inline int worker_count(int requested, long blocks) {
  long n = requested > 0 ? requested : static_cast<long>(std::thread::hardware_concurrency());
  n = std::clamp<long>(n, 1, std::max<long>(blocks, 1));
  return static_cast<int>(n);
}

// `make_worker()` is called once per thread and returns a callable
// `worker(Rng&, long first, long iterations, Acc&)` with its own scratch
// space; `first` is the number of the block's first iteration, counted from 0.
// `Acc` needs `operator+=`.
template <class Acc, class MakeWorker>
Acc run_blocks(long iterations, int threads, Stream stream, const Acc& zero, MakeWorker make_worker) {
  const long blocks = (iterations + kBlockIterations - 1) / kBlockIterations;
  const int workers = worker_count(threads, blocks);
  std::vector<Acc> partial(static_cast<std::size_t>(workers), zero);
  std::atomic<long> next_block{0};
  std::atomic<long> blocks_done{0};
  const int randomization = ProgressReport::begin_randomization();
  std::exception_ptr failure;
  std::mutex failure_lock;

  auto body = [&](int w) {
    try {
      auto worker = make_worker();
      Acc& acc = partial[static_cast<std::size_t>(w)];
      for (;;) {
        const long b = next_block.fetch_add(1);
        if (b >= blocks) break;
        Rng rng(kSeed, static_cast<std::uint64_t>(stream), static_cast<std::uint64_t>(b));
        worker(rng, b * kBlockIterations, std::min(kBlockIterations, iterations - b * kBlockIterations), acc);
        ProgressReport::blocks_done(randomization, ++blocks_done, blocks);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failure_lock);
      if (!failure) failure = std::current_exception();
      next_block = blocks;
    }
  };

  if (workers == 1) {
    body(0);
  } else {
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) pool.emplace_back(body, w);
    for (auto& t : pool) t.join();
  }
  if (failure) std::rethrow_exception(failure);

  Acc total = zero;
  for (const Acc& a : partial) total += a;
  return total;
}

// Resampled values of a statistic in bins of equal width over [bottom,
// top); the first bin also holds every value below, the last every value
// above. Its size is fixed whatever the number of iterations, and sums of
// counts do not depend on their order.
struct Histogram {
  double bottom = 0, top = 0;
  std::vector<std::int64_t> bins;

  Histogram() = default;
  Histogram(double lower, double upper, std::size_t count) : bottom(lower), top(upper), bins(count, 0) {}
  void add(double v) {
    if (bins.empty()) return;
    const double at = v > bottom ? (v - bottom) / (top - bottom) * static_cast<double>(bins.size()) : 0.0;
    ++bins[at < static_cast<double>(bins.size()) ? static_cast<std::size_t>(at) : bins.size() - 1];
  }
  Histogram& operator+=(const Histogram& o) {
    for (std::size_t i = 0; i < bins.size() && i < o.bins.size(); ++i) bins[i] += o.bins[i];
    return *this;
  }
};

// Tallies of a statistic against its observed value, and of each of a set
// of per-cell values against theirs, for two-sided p-values.
struct Tally {
  std::int64_t at_least = 0;                    // resampled statistic >= observed
  std::vector<std::int64_t> cell_up, cell_down;  // per cell: >= and <= observed
  Histogram histogram;                          // of the resampled statistic, when asked for

  Tally() = default;
  explicit Tally(std::size_t cells, Histogram empty_histogram = {})
      : cell_up(cells, 0), cell_down(cells, 0), histogram(std::move(empty_histogram)) {}
  Tally& operator+=(const Tally& o) {
    at_least += o.at_least;
    for (std::size_t i = 0; i < cell_up.size(); ++i) {
      cell_up[i] += o.cell_up[i];
      cell_down[i] += o.cell_down[i];
    }
    histogram += o.histogram;
    return *this;
  }
};

// (1 + hits) / (1 + iterations): the observed table counts as one of the
// possible outcomes, so a p-value is never 0.
inline double randomization_p(std::int64_t hits, long iterations) {
  return (1.0 + static_cast<double>(hits)) / (1.0 + static_cast<double>(iterations));
}

// Twice the smaller tail, at most 1.
inline double two_sided_p(std::int64_t up, std::int64_t down, long iterations) {
  return std::min(1.0, 2.0 * std::min(randomization_p(up, iterations), randomization_p(down, iterations)));
}

}  // namespace velutra::engine
