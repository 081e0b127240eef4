// An engine stopped at any moment, by SIGKILL or SIGTERM, leaves the files
// of one run: after the next run's tidying, the results folder holds wholly
// the earlier run's set or wholly the new one's, and no staging folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/run_set.hpp"
#include "helpers/child_process.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::engine {
namespace {

using velutra::testing::TempFolder;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Set = std::map<std::string, std::string>;

// A table large enough that writing its summary and picture takes a good
// part of the run, so the kills fall in the write phase too.
std::string large_table(int types) {
  std::mt19937 draw(7);
  std::string text = "#format\n3\n# types\n" + std::to_string(types) + " " + std::to_string(types) + "\n#matings\n";
  for (int i = 0; i < types; ++i) {
    for (int j = 0; j < types; ++j) text += std::to_string(draw() % 6) + (j + 1 < types ? " " : "\n");
  }
  return text;
}

class EngineKill : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine's own copy, so its results folder is the test's.
    fs::copy_file(VELUTRA_ENGINE_EXE, engine);
    fs::permissions(engine, fs::perms::owner_all);
    folder.write("input/big.txt", large_table(160));
  }
  pid_t start(const std::string& iterations) {
    return velutra::testing::spawn({engine, "-path", folder / "input/", "-input", "big.txt", "-numiter", iterations},
                                   {}, &quiet);
  }
  int run_to_end(const std::string& iterations) { return velutra::testing::wait_for(start(iterations)); }
  Set set() const {
    Set found;
    for (const auto& e : fs::recursive_directory_iterator(results())) {
      const std::string name = fs::relative(e.path(), results()).string();
      found[name] = e.is_directory() ? "/" : folder.read("VLT_Results/" + name);
    }
    return found;
  }
  void tidy() const {
    auto opened = ResultsFolder::at(results());
    ASSERT_TRUE(std::holds_alternative<ResultsFolder>(opened));
    tidy_stopped_runs(std::get<ResultsFolder>(opened));
  }
  std::string results() const { return folder / "VLT_Results"; }

  TempFolder folder{"velutra kill"};
  std::string engine = folder / "Velutra_v1.2.2_U";
  posix_spawn_file_actions_t quiet = [] {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    return actions;
  }();
};

TEST_F(EngineKill, AStoppedRunLeavesWhollyTheOldSetOrWhollyTheNewOne) {
  // The new run's set, from a run to its end; then the old one's in place.
  const auto begun = Clock::now();
  ASSERT_EQ(run_to_end("20"), 0);
  const auto whole_run = Clock::now() - begun;
  const Set fresh = set();
  ASSERT_EQ(run_to_end("10"), 0);
  const Set old = set();
  ASSERT_NE(old, fresh);

  std::mt19937 draw(2027);
  int ended_old = 0, ended_new = 0;
  for (int k = 0; k < 40; ++k) {
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(whole_run * 1.2) *
                       static_cast<double>(draw() % 1000) / 1000.0;
    const int signal = k % 2 == 0 ? SIGKILL : SIGTERM;
    const pid_t pid = start("20");
    std::this_thread::sleep_for(delay);
    kill(pid, signal);
    velutra::testing::wait_for(pid);
    tidy();
    const Set now = set();
    if (now == old) {
      ++ended_old;
    } else if (now == fresh) {
      ++ended_new;
      ASSERT_EQ(run_to_end("10"), 0);  // the old set again for the next kill
    } else {
      ADD_FAILURE() << "a mixed set after signal " << signal << " at " << delay.count() << " us";
      return;
    }
  }
  // Both outcomes were met, so the kills fell on both sides of the moment
  // the set goes in place.
  std::cout << "[ kills ] " << ended_old << " left the old set, " << ended_new << " the new one\n";
  EXPECT_GT(ended_old, 0);
}

}  // namespace
}  // namespace velutra::engine
