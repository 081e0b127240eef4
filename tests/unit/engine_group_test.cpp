// The engine's process group: its own, signalled as one, and ended with the
// window that started it however that window ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine_runner.hpp"
#include "helpers/processes.hpp"
#include "helpers/temp_folder.hpp"
#include "helpers/wait.hpp"

namespace velutra {
namespace {

using testing::TempFolder;
using Clock = std::chrono::steady_clock;

using testing::ended;
using testing::kEngineWithChild;
using testing::members_of;
using testing::pid_in;
using testing::stat_of;

TEST(EngineGroup, TheEngineLeadsAGroupOfItsOwnThatOneSignalEnds) {
  TempFolder folder;
  EngineProcess engine;
  ASSERT_EQ(engine.start({folder.script("engine", kEngineWithChild)}), 0);
  const pid_t leader = pid_in(folder, "engine.pid"), child = pid_in(folder, "child.pid");
  ASSERT_GT(leader, 0);
  ASSERT_GT(child, 0);

  EXPECT_EQ(stat_of(leader)->group, leader);
  EXPECT_NE(leader, ::getpgrp());
  EXPECT_EQ(stat_of(child)->group, leader);
  // The third member is the watcher, a child of this process.
  std::vector<pid_t> members = members_of(leader);
  std::erase(members, leader);
  std::erase(members, child);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(stat_of(members[0])->name, "velutra-watch");
  EXPECT_EQ(stat_of(members[0])->parent, ::getpid());
  // It holds none of the window's descriptors: the engine's pipes reach
  // their end when the engine ends.
  const std::string watcher_fds = "/proc/" + std::to_string(members[0]) + "/fd";
  EXPECT_TRUE(testing::wait_until([&] { return std::filesystem::is_empty(watcher_fds); }, std::chrono::seconds(2)));

  engine.send(SIGTERM);
  ASSERT_TRUE(testing::wait_until([&] { return engine.ended(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(testing::wait_until([&] { return ended(child); }, std::chrono::seconds(2)));
  engine.close(EngineProcess::Stream::output);
  engine.close(EngineProcess::Stream::errors);
  const EngineRun run = engine.result();
  EXPECT_EQ(run.end, EngineRun::End::signalled);
  EXPECT_EQ(run.signal, SIGTERM);
  EXPECT_TRUE(ended(members[0])) << "the watcher goes with the run";
}

TEST(EngineGroup, WhatTheEngineLeftRunningEndsWithTheRun) {
  TempFolder folder;
  const EngineRun run = run_engine_process(
      {folder.script("engine", "trap '' TERM; sleep 60 & echo $! > \"$(dirname \"$0\")/child.pid\"; exit 0")});
  EXPECT_TRUE(run.succeeded());
  const pid_t child = pid_in(folder, "child.pid");
  ASSERT_GT(child, 0);
  EXPECT_TRUE(testing::wait_until([&] { return ended(child); }, std::chrono::seconds(1)));
}

// A stand-in for the window: a process of its own that starts the engine
// and then waits to be ended.
pid_t start_window(const std::string& engine_file, int& tell) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t window = ::fork();
  if (window == 0) {
    ::close(fds[1]);
    EngineProcess engine;
    if (engine.start({engine_file}) != 0) ::_exit(3);
    char c = 0;
    // One byte: the window ends at once, without its destructors, as after
    // a lost display.
    if (::read(fds[0], &c, 1) == 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(fds[0]);
  tell = fds[1];
  return window;
}

TEST(EngineGroup, TheEngineAndItsChildEndWhenTheWindowDies) {
  struct Way {
    const char* name;
    int signal;  // 0: the window exits
  };
  const Way ways[] = {{"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"exit", 0}};
  struct Engine {
    const char* name;
    std::string body;
  };
  const Engine engines[] = {
      {"an engine that ends on SIGTERM", kEngineWithChild},
      // Ended by the watcher's SIGKILL a second after its SIGTERM.
      {"an engine that ignores SIGTERM", std::string("trap '' TERM\n") + kEngineWithChild},
  };
  for (const Engine& e : engines) {
    for (const Way& way : ways) {
      const std::string what = std::string(e.name) + ", window ended by " + way.name;
      TempFolder folder;
      const std::string engine_file = folder.script("engine", e.body);
      int tell = -1;
      const pid_t window = start_window(engine_file, tell);
      ASSERT_GT(window, 0);
      const pid_t leader = pid_in(folder, "engine.pid"), child = pid_in(folder, "child.pid");
      ASSERT_GT(leader, 0) << what;
      ASSERT_GT(child, 0) << what;

      const auto start = Clock::now();
      if (way.signal != 0) {
        ::kill(window, way.signal);
      } else {
        ASSERT_EQ(::write(tell, "x", 1), 1);
      }
      ::waitpid(window, nullptr, 0);
      ::close(tell);
      EXPECT_TRUE(testing::wait_until([&] { return ended(leader) && ended(child); }, std::chrono::seconds(2)))
          << what;
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      EXPECT_LT(took.count(), 2000) << what;
      if (!ended(leader)) ::kill(leader, SIGKILL);
      if (!ended(child)) ::kill(child, SIGKILL);
    }
  }
}

TEST(EngineGroup, TheKernelEndsTheEngineEvenWithoutItsWatcher) {
  TempFolder folder;
  int tell = -1;
  const pid_t window = start_window(folder.script("engine", kEngineWithChild), tell);
  ASSERT_GT(window, 0);
  const pid_t leader = pid_in(folder, "engine.pid"), child = pid_in(folder, "child.pid");
  ASSERT_GT(leader, 0);
  for (const pid_t member : members_of(leader)) {
    if (stat_of(member)->name == "velutra-watch") ::kill(member, SIGKILL);
  }
  ::kill(window, SIGKILL);
  ::waitpid(window, nullptr, 0);
  ::close(tell);
  // The engine's own SIGTERM from the kernel; its child is the watcher's.
  EXPECT_TRUE(testing::wait_until([&] { return ended(leader); }, std::chrono::seconds(2)));
  ::kill(leader, SIGKILL);
  ::kill(child, SIGKILL);
}

}  // namespace
}  // namespace velutra
