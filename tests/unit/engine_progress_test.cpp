// The engine's progress lines: how far its randomizations have come, over
// all that the run plans, at most once a second.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "engine/randomization.hpp"

namespace velutra::engine {
namespace {

void a_second_passes() { std::this_thread::sleep_for(std::chrono::milliseconds(1050)); }

TEST(EngineProgress, LinesComeAtMostOnceASecondAndNeverGoBack) {
  std::ostringstream out;
  {
    const ProgressReport report(out, 2);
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
    // A third randomization the plan did not count stays at the end.
    ProgressReport::blocks_done(ProgressReport::begin_randomization(), 1, 4);
    EXPECT_EQ(out.str(), "progress 0.250\nprogress 0.750\nprogress 1.000\n");
  }
  // With no run reporting, the randomizations are silent.
  a_second_passes();
  ProgressReport::blocks_done(0, 1, 1);
  EXPECT_EQ(out.str(), "progress 0.250\nprogress 0.750\nprogress 1.000\n");
}

TEST(EngineProgress, ARealRandomizationReportsFromItsWorkers) {
  std::ostringstream out;
  const ProgressReport report(out, 1);
  // Blocks that take a while each, on four threads, for a little over a second.
  const long iterations = 40 * kBlockIterations;
  const int sum = run_blocks(iterations, 4, Stream::isolation, 0, [] {
    return [](Rng&, long, long, int& acc) {
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
      ++acc;
    };
  });
  EXPECT_EQ(sum, 40);
  const std::string lines = out.str();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.rfind("progress 0.", 0), 0u) << lines;
  EXPECT_LE(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

}  // namespace
}  // namespace velutra::engine
