#include "app/engine_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "../helpers/temp_folder.hpp"

namespace velutra {
namespace {

using testing::TempFolder;

TEST(EngineRunner, EndsAreToldApartByStatusAndSignal) {
  struct Case {
    const char* body;
    EngineRun::End end;
    int status_or_signal;
    bool success;
    const char* standard_error;
  };
  const Case cases[] = {
      {"echo working >&2; echo noise; exit 0", EngineRun::End::exited, 0, true, "working\n"},
      {"exit 2", EngineRun::End::exited, 2, false, ""},
      {"echo half >&2; exit 255", EngineRun::End::exited, 255, false, "half\n"},
      {"kill -TERM $$", EngineRun::End::signalled, SIGTERM, false, ""},
      {"kill -KILL $$", EngineRun::End::signalled, SIGKILL, false, ""},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string engine = folder.script("engine", c.body);
    const EngineRun run = run_engine({engine});
    EXPECT_EQ(run.end, c.end) << c.body;
    EXPECT_EQ(c.end == EngineRun::End::exited ? run.exit_status : run.signal, c.status_or_signal)
        << c.body;
    EXPECT_EQ(run.succeeded(), c.success) << c.body;
    EXPECT_EQ(run.standard_error(), c.standard_error) << c.body;
  }
}

TEST(EngineRunner, FailuresToStartCarryTheSystemsDescription) {
  TempFolder folder("velutra runner");
  struct Case {
    std::string name;
    std::string engine;
    int error;
  };
  const std::vector<Case> cases = {
      {"missing", folder / "Velutra_v1.2.2_U", ENOENT},
      {"not executable", folder.write("plain", "#!/bin/sh\nexit 0\n", 0644), EACCES},
      {"a folder", folder.path(), EACCES},
      {"text without an interpreter line", folder.write("text", "exit 0\n", 0755), ENOEXEC},
      {"not a program", folder.write("junk", std::string("\x7f" "ELF\x01\x02garbage", 13), 0755),
       ENOEXEC},
  };
  for (const Case& c : cases) {
    const EngineRun run = run_engine({c.engine, "-path", "/x/"});
    EXPECT_EQ(run.end, EngineRun::End::not_run) << c.name;
    EXPECT_EQ(run.error, c.error) << c.name;
    EXPECT_EQ(run.error_text, std::strerror(c.error)) << c.name;
    EXPECT_FALSE(run.succeeded()) << c.name;
  }
  EXPECT_EQ(run_engine({}).end, EngineRun::End::not_run);
}

TEST(EngineRunner, ArgumentsReachTheEngineByteForByte) {
  TempFolder folder("velutra [runner] $x");
  // The engine writes back every argument after the file name, each ended by NUL.
  const std::string engine =
      folder.script("engine", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >&2");
  const std::vector<std::string> args = {
      engine,        "with blanks  ", "'single'",  "\"double\"", "$(touch pwned)", "`touch pwned`",
      "; exit 9",    "a && b | c",    "*",         "back\\slash", "line\nbreak",   "",
      "\xC3\xBC\xF0\x9F\x98\x80",     "\xFF\xFE not UTF-8", "[exit 7] $env(HOME) {",
  };
  const EngineRun run = run_engine(args);
  ASSERT_TRUE(run.succeeded()) << run.error_text;
  std::string expected;
  for (std::size_t i = 1; i < args.size(); ++i) expected += args[i] + '\0';
  EXPECT_EQ(run.standard_error(), expected);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(EngineRunner, EngineInheritsWorkingFolderEnvironmentAndStandardInput) {
  TempFolder folder;
  const std::string engine = folder.script(
      "engine",
      "pwd >&2; printf '%s\\n' \"$VELUTRA_RUNNER_PROBE\" >&2; readlink /proc/$$/fd/0 >&2");
  ::setenv("VELUTRA_RUNNER_PROBE", "a b $c", 1);
  char own_stdin[4096] = {};
  const ssize_t n = ::readlink("/proc/self/fd/0", own_stdin, sizeof own_stdin - 1);
  ASSERT_GT(n, 0);
  char cwd[4096];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));

  const EngineRun run = run_engine({engine});
  ::unsetenv("VELUTRA_RUNNER_PROBE");
  ASSERT_TRUE(run.succeeded());
  EXPECT_EQ(run.standard_error(), std::string(cwd) + "\na b $c\n" + own_stdin + "\n");
}

TEST(EngineRunner, NoDescriptorOfTheWindowReachesTheEngine) {
  TempFolder folder;
  // Lists every descriptor the engine holds above the standard three, as
  // its first program sees them (the shell itself may hold its own script).
  const std::string engine = folder.write(
      "engine", "#!/bin/bash\nfor fd in \"$@\"; do [ -e /proc/$$/fd/$fd ] && echo \"$fd\"; done >&2\n",
      0755);
  // Descriptors opened without close-on-exec, as a library might leave them.
  const int plain = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(plain, 3);
  const int high = ::dup2(plain, 200);
  ASSERT_EQ(high, 200);
  const EngineRun run = run_engine({engine, std::to_string(plain), "200", "0", "1", "2"});
  ::close(plain);
  ::close(high);
  ASSERT_TRUE(run.succeeded()) << run.error_text;
  EXPECT_EQ(run.standard_error(), "0\n1\n2\n");
}

TEST(EngineRunner, BothPipesAreDrainedWhateverOrderTheEngineWritesIn) {
  // 200 MB to standard error before anything on standard output, then 200 MB
  // to standard output, then a last word on standard error: a reader that
  // waits on one pipe alone stalls the engine on the other.
  constexpr long kBytes = 200L * 1000 * 1000;
  TempFolder folder;
  for (int status : {0, 3}) {
    const std::string engine = folder.script(
        "engine", "head -c " + std::to_string(kBytes) + " /dev/zero >&2; head -c " +
                      std::to_string(kBytes) + " /dev/zero; echo end >&2; exit " +
                      std::to_string(status));
    const EngineRun run = run_engine({engine});
    ASSERT_EQ(run.end, EngineRun::End::exited);
    EXPECT_EQ(run.exit_status, status);
    EXPECT_EQ(run.succeeded(), status == 0);
    EXPECT_EQ(run.output_bytes, static_cast<std::uint64_t>(kBytes));
    ASSERT_EQ(run.standard_error().size(), static_cast<std::size_t>(kBytes) + 4);
    EXPECT_EQ(run.standard_error().substr(kBytes), "end\n");
    EXPECT_EQ(run.standard_error().find_first_not_of('\0'), static_cast<std::size_t>(kBytes));
  }
}

extern "C" void count_alarm(int) {}

TEST(EngineRunner, SignalsArrivingDuringTheRunDoNotBreakIt) {
  // A handler installed without SA_RESTART makes every blocking call of the
  // wait return early with EINTR.
  struct sigaction action {}, old {};
  action.sa_handler = count_alarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ASSERT_EQ(::sigaction(SIGALRM, &action, &old), 0);
  itimerval every_ms{{0, 1000}, {0, 1000}}, off{};
  ::setitimer(ITIMER_REAL, &every_ms, nullptr);

  TempFolder folder;
  const std::string engine =
      folder.script("engine", "sleep 0.2; echo late >&2; head -c 3000000 /dev/zero; exit 4");
  const EngineRun run = run_engine({engine});

  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &old, nullptr);
  ASSERT_EQ(run.end, EngineRun::End::exited) << run.error_text;
  EXPECT_EQ(run.exit_status, 4);
  EXPECT_EQ(run.standard_error(), "late\n");
  EXPECT_EQ(run.output_bytes, 3000000u);
}

TEST(EngineRunner, EngineStartsWithNoSignalBlocked) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &old), 0);
  TempFolder folder;
  const EngineRun run = run_engine({folder.script("engine", "kill -TERM $$; exit 0")});
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  EXPECT_EQ(run.end, EngineRun::End::signalled);
}

TEST(EngineRunner, ExitStatusIsKnownEvenWhenChildEndsAreIgnored) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &old), 0);
  TempFolder folder;
  const EngineRun run = run_engine({folder.script("engine", "exit 5")});
  struct sigaction after {};
  ::sigaction(SIGCHLD, &old, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);  // the disposition came back
  ASSERT_EQ(run.end, EngineRun::End::exited) << run.error_text;
  EXPECT_EQ(run.exit_status, 5);
}

}  // namespace
}  // namespace velutra
