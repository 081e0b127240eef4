// The engine's progress lines: how far its work has come, over all that the
// run plans, each stage by its weight, at most once a second, never back.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "engine/randomization.hpp"

namespace velutra::engine {
namespace {

// A clock the test moves by hand.
ProgressReport::Clock::time_point fake_now{};
ProgressReport::Clock::time_point read_fake_clock() { return fake_now; }
void a_second_passes() { fake_now += std::chrono::milliseconds(1001); }

TEST(EngineProgress, LinesComeAtMostOnceASecondAndNeverGoBack) {
  std::ostringstream out;
  {
    const ProgressReport report(out, 2, &read_fake_clock);
    const int first = ProgressReport::begin_randomization();
    ASSERT_EQ(first, 0);
    ProgressReport::blocks_done(first, 1, 4);
    EXPECT_EQ(out.str(), "") << "nothing in the first second";
    a_second_passes();
    ProgressReport::blocks_done(first, 2, 4);
    ProgressReport::blocks_done(first, 3, 4);  // within the same second
    EXPECT_EQ(out.str(), "progress 0.250\n");
    a_second_passes();
    const int second = ProgressReport::begin_randomization();
    ASSERT_EQ(second, 1);
    ProgressReport::blocks_done(second, 2, 4);
    EXPECT_EQ(out.str(), "progress 0.250\nprogress 0.750\n");
    a_second_passes();
    ProgressReport::blocks_done(first, 3, 4);  // a late worker of the first: never back
    EXPECT_EQ(out.str(), "progress 0.250\nprogress 0.750\n");
    // A third randomization the plan did not count stays at the end.
    ProgressReport::blocks_done(ProgressReport::begin_randomization(), 1, 4);
    EXPECT_EQ(out.str(), "progress 0.250\nprogress 0.750\nprogress 1.000\n");
  }
  // With no run reporting, the randomizations are silent.
  a_second_passes();
  ProgressReport::blocks_done(0, 1, 1);
  EXPECT_EQ(out.str(), "progress 0.250\nprogress 0.750\nprogress 1.000\n");
}

TEST(EngineProgress, EachStageCountsByTheTimeItIsExpectedToTake) {
  struct Case {
    const char* name;
    std::vector<double> weights;
    int stage;
    long done, blocks;
    const char* line;
  };
  const Case cases[] = {
      {"a light randomization half done", {1, 3}, 0, 1, 2, "progress 0.125\n"},
      {"then a bootstrap three times as long, a third done", {1, 3}, 1, 1, 3, "progress 0.500\n"},
      {"the last stage done", {1, 3}, 1, 3, 3, "progress 1.000\n"},
      {"no weights: one stage", {}, 0, 1, 2, "progress 0.500\n"},
      {"a stage of no weight", {0, 2}, 1, 1, 4, "progress 0.250\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    const ProgressReport report(out, c.weights, &read_fake_clock);
    for (int i = 0; i <= c.stage; ++i) ProgressReport::begin_randomization();
    a_second_passes();
    ProgressReport::blocks_done(c.stage, c.done, c.blocks);
    EXPECT_EQ(out.str(), c.line) << c.name;
  }
}

// Every reading of this clock is 0.3 s after the one before (it is read
// under the reporter's lock only).
ProgressReport::Clock::time_point read_ticking_clock() { return fake_now += std::chrono::milliseconds(300); }

TEST(EngineProgress, ARealRandomizationReportsFromItsWorkers) {
  std::ostringstream out;
  const ProgressReport report(out, 1, &read_ticking_clock);
  const long iterations = 40 * kBlockIterations;
  const int sum = run_blocks(iterations, 4, Stream::isolation, 0, [] {
    return [](Rng&, long, long, int& acc) { ++acc; };
  });
  EXPECT_EQ(sum, 40);
  const std::string lines = out.str();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.rfind("progress 0.", 0), 0u) << lines;
  // At most one line a (fake) second: 40 blocks read the clock 40 times at most.
  EXPECT_LE(std::count(lines.begin(), lines.end(), '\n'), 40 * 3 / 10 + 1) << lines;
}

}  // namespace
}  // namespace velutra::engine
