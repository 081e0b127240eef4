/*
 * Runs small shell scripts from a temporary folder in place of the engine and checks what
 * run_engine_process reports of them: how the run ended, its exit status or signal, the system
 * error and the bytes of both output streams. The text helpers (StreamTail, ProgressLines,
 * last_error_line and signal_end_text) are fed by hand, without a process. Tests that change the
 * environment, the signal handling or the timer of the test process undo this right after the run,
 * before they check its results, so that a failed assertion there does not carry the change into
 * later tests.
 */
#include "app/engine_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "../helpers/temp_folder.hpp"

namespace velutra {
namespace {

using testing::TempFolder;

// The scripts that kill themselves use $$, the shell's own process, so the signal ends the very
// process that was started. An exit status of 255 must still count as an exit, and "noise",
// written to standard output, must not turn up in the standard error.
TEST(EngineRunner, EndsAreToldApartByStatusAndSignal) {
  struct Case {
    const char* body;
    EngineRun::End end;
    // The exit status where the end is exited, the signal's number where it is signalled.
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
    const EngineRun run = run_engine_process({engine});
    EXPECT_EQ(run.end, c.end) << c.body;
    EXPECT_EQ(c.end == EngineRun::End::exited ? run.exit_status : run.signal, c.status_or_signal)
        << c.body;
    EXPECT_EQ(run.succeeded(), c.success) << c.body;
    EXPECT_EQ(run.standard_error(), c.standard_error) << c.body;
  }
}

// The numbers and names are those that Linux with glibc gives these signals in English, so the
// expected texts are tied to the platform.
TEST(EngineRunner, ASignalsEndIsSaidWithItsNumberAndName) {
  EXPECT_EQ(signal_end_text(SIGSEGV), "the engine stopped on signal 11, Segmentation fault");
  EXPECT_EQ(signal_end_text(SIGKILL), "the engine stopped on signal 9, Killed");
  EXPECT_EQ(signal_end_text(SIGABRT), "the engine stopped on signal 6, Aborted");
}

// The text without an interpreter line is executable and would exit 0 under a shell. A launcher
// that falls back to the shell on ENOEXEC, as execvp does, would therefore run it, and this test
// demands the error instead.
TEST(EngineRunner, FailuresToStartCarryTheSystemsDescription) {
  TempFolder folder("velutra runner");
  struct Case {
    std::string name;
    std::string engine;
    int error;
  };
  // The junk file starts like an ELF program. Its literal is split after \x7f because the E that
  // follows would otherwise be read as another hex digit.
  const std::vector<Case> cases = {
      {"missing", folder / "Velutra_v1.2.2_U", ENOENT},
      {"not executable", folder.write("plain", "#!/bin/sh\nexit 0\n", 0644), EACCES},
      {"a folder", folder.path(), EACCES},
      {"text without an interpreter line", folder.write("text", "exit 0\n", 0755), ENOEXEC},
      {"not a program", folder.write("junk", std::string("\x7f" "ELF\x01\x02garbage", 13), 0755),
       ENOEXEC},
  };
  for (const Case& c : cases) {
    const EngineRun run = run_engine_process({c.engine, "-path", "/x/"});
    EXPECT_EQ(run.end, EngineRun::End::not_run) << c.name;
    EXPECT_EQ(run.error, c.error) << c.name;
    EXPECT_EQ(run.error_text, std::strerror(c.error)) << c.name;
    EXPECT_FALSE(run.succeeded()) << c.name;
  }
  // An empty list names no program at all; that too must come back as a run that did not start.
  EXPECT_EQ(run_engine_process({}).end, EngineRun::End::not_run);
}

TEST(EngineRunner, ArgumentsReachTheEngineByteForByte) {
  // The folder's name has blanks, brackets and a dollar sign, so the path of the engine is put to
  // the same test as its arguments.
  TempFolder folder("velutra [runner] $x");
  // The engine writes back every argument after the file name, each ended by NUL.
  const std::string engine =
      folder.script("engine", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >&2");
  const std::vector<std::string> args = {
      engine,        "with blanks  ", "'single'",  "\"double\"", "$(touch pwned)", "`touch pwned`",
      "; exit 9",    "a && b | c",    "*",         "back\\slash", "line\nbreak",   "",
      "\xC3\xBC\xF0\x9F\x98\x80",     "\xFF\xFE not UTF-8", "[exit 7] $env(HOME) {",
  };
  const EngineRun run = run_engine_process(args);
  ASSERT_TRUE(run.succeeded()) << run.error_text;
  std::string expected;
  // Counts from 1 because "$@" leaves out the script's own name. The NUL is added as a char, since
  // the string literal "\0" would append nothing. Ending each argument this way keeps the empty
  // one and the one with a line break apart from their neighbours.
  for (std::size_t i = 1; i < args.size(); ++i) expected += args[i] + '\0';
  EXPECT_EQ(run.standard_error(), expected);
  // Had a shell expanded the touch arguments, the file would lie in the folder the command ran in:
  // the test's own working folder, or the engine's if it was started there.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(EngineRunner, EngineInheritsWorkingFolderEnvironmentAndStandardInput) {
  TempFolder folder;
  const std::string engine = folder.script(
      "engine",
      "pwd >&2; printf '%s\\n' \"$VELUTRA_RUNNER_PROBE\" >&2; readlink /proc/$$/fd/0 >&2");
  ::setenv("VELUTRA_RUNNER_PROBE", "a b $c", 1);
  // readlink does not end its result with NUL; the zeroed array and the one byte held back do.
  char own_stdin[4096] = {};
  const ssize_t n = ::readlink("/proc/self/fd/0", own_stdin, sizeof own_stdin - 1);
  ASSERT_GT(n, 0);
  char cwd[4096];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));

  const EngineRun run = run_engine_process({engine});
  ::unsetenv("VELUTRA_RUNNER_PROBE");
  ASSERT_TRUE(run.succeeded());
  // The third line is the link behind descriptor 0 of the shell itself (/proc/$$), not of the
  // readlink program, and must name the same file as the test's own standard input.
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
  // dup2 leaves close-on-exec off on the copy. The number 200 lies far above the descriptors in
  // normal use, so closing just the first few would not pass.
  const int high = ::dup2(plain, 200);
  ASSERT_EQ(high, 200);
  // The standard three show that the probe does find open descriptors. They also have to come
  // last: the loop's status is that of its last test, so ending on a closed descriptor would make
  // the script exit 1 and fail the check for success.
  const EngineRun run = run_engine_process({engine, std::to_string(plain), "200", "0", "1", "2"});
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
    const EngineRun run = run_engine_process({engine});
    ASSERT_EQ(run.end, EngineRun::End::exited);
    EXPECT_EQ(run.exit_status, status);
    EXPECT_EQ(run.succeeded(), status == 0);
    EXPECT_EQ(run.output_bytes, static_cast<std::uint64_t>(kBytes));
    // Of standard error only the end is kept, and a count of the rest.
    ASSERT_EQ(run.standard_error().size(), StreamTail::kKept);
    // The 4 is the length of "end\n": the stream holds kBytes + 4 bytes, and what is not kept must
    // be counted as dropped.
    EXPECT_EQ(run.standard_error_dropped(), static_cast<std::uint64_t>(kBytes) + 4 - StreamTail::kKept);
    EXPECT_EQ(run.standard_error().substr(StreamTail::kKept - 4), "end\n");
    // All that is kept before the last word comes from /dev/zero, so the first byte other than NUL
    // must be the "e" of "end".
    EXPECT_EQ(run.standard_error().find_first_not_of('\0'), StreamTail::kKept - 4);
  }
}

TEST(EngineRunner, StandardErrorKeepsItsLastBytesWhateverTheSizesWritten) {
  constexpr std::size_t kKept = StreamTail::kKept;
  struct Case {
    const char* name;
    std::vector<std::size_t> writes;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"less than is kept", {10, 20}},
      {"exactly what is kept", {kKept}},
      {"one byte over", {kKept, 1}},
      {"one large write", {5 * kKept + 3}},
      {"many small writes", std::vector<std::size_t>(3000, 77)},
      {"small after large", {3 * kKept, 5, kKept - 1, 2}},
  };
  for (const Case& c : cases) {
    StreamTail tail;
    std::string all;
    for (const std::size_t n : c.writes) {
      std::string piece(n, '\0');
      // Each letter depends on its place in the whole stream, not in its own write, so a tail that
      // is shifted or joined in the wrong order shows up as different text.
      for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<char>('a' + (all.size() + i) % 26);
      tail.append(piece.data(), piece.size());
      all += piece;
    }
    const std::size_t kept = std::min(all.size(), kKept);
    // For the writes {kKept, 1}, all holds kKept + 1 bytes: the view must start at the second byte
    // and dropped() must be 1.
    EXPECT_EQ(tail.view(), std::string_view(all).substr(all.size() - kept)) << c.name;
    EXPECT_EQ(tail.dropped(), all.size() - kept) << c.name;
    EXPECT_EQ(tail.total(), all.size()) << c.name;
  }
}

TEST(EngineRunner, ProgressLinesArePickedOutOfStandardOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // as the pipe delivers them
    std::optional<double> furthest;
  };
  // A valid number followed by 100 blanks: the line is too long to count, although its beginning
  // reads like progress.
  const std::string long_line = "progress 0.9" + std::string(100, ' ') + "\n";
  const Case cases[] = {
      {"none", {"Velutra: reading x\n", "analysing\n"}, std::nullopt},
      {"the furthest counts", {"progress 0.25\nprogress 0.5\n", "progress 0.375\n"}, 0.5},
      {"split across reads", {"progr", "ess 0.", "75", "\n"}, 0.75},
      {"not yet ended", {"progress 0.5\nprogress 0.6"}, 0.5},
      {"CR LF", {"progress 1\r\n"}, 1.0},
      {"zero", {"progress 0\n"}, 0.0},
      {"out of range or malformed",
       {"progress 0.5\n", "progress 1.5\n", "progress -0.1\n", "progress nan\n", "progress 0,7\n",
        "progress 0.3x\n", "progress  0.3\n", "Progress 0.3\n", "progress 1e-1\n", "progress\n"},
       0.5},
      {"inside a long line", {long_line, "x" + std::string(10000, 'y') + "progress 0.4\n"}, std::nullopt},
      {"after a long line", {std::string(100000, 'z'), "\nprogress 0.125\n"}, 0.125},
  };
  for (const Case& c : cases) {
    ProgressLines lines;
    // The pieces of a case go to one reader, which has to carry an unfinished line over: "progr",
    // "ess 0.", "75" yield 0.75 only once "\n" arrives.
    for (const std::string& p : c.pieces) lines.feed(p.data(), p.size());
    // Compares optionals, so a reported 0.0 differs from no report at all.
    EXPECT_EQ(lines.furthest(), c.furthest) << c.name;
  }
}

TEST(EngineRunner, TheLastErrorLineIsShortValidTextWithoutControls) {
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    const char* name;
    std::string errors;
    // Says that text before errors was lost. A stray continuation byte at the start is then the
    // rest of a cut character and is left out; otherwise it is an invalid byte and becomes U+FFFD.
    bool cut_at_front;
    std::string line;
  };
  // The limit is 300 characters, not bytes: 300 two-byte characters pass whole. A longer line
  // keeps its first 99 and last 200 characters around the ellipsis, 99 + 1 + 200 = 300. In the
  // path case the text up to "/home/u/" has 30 characters, so 69 of the d's remain in front; the
  // ending has 39, so 161 remain behind.
  const Case cases[] = {
      {"nothing", "", false, ""},
      {"blank lines only", "\n  \n\t\r\n", false, ""},
      {"the last of several", "Velutra: reading\nVelutra: bad cell 3\n", false, "Velutra: bad cell 3"},
      {"blank lines after it", "first\nlast words  \n\n \n", false, "last words"},
      {"no line end", "only", false, "only"},
      {"redrawn with CR", "10%\r50%\r", false, "50%"},
      {"invalid bytes and controls", "bad \xFF byte\x07 bell\n", false, "bad \xEF\xBF\xBD byte  bell"},
      {"a partial character where the front was dropped", "\xA9t\xC3\xA9", true, "t\xC3\xA9"},
      {"a partial character kept whole", "\xA9t", false, "\xEF\xBF\xBDt"},
      {"300 characters", std::string(300, 'a'), false, std::string(300, 'a')},
      {"301 characters", std::string(301, 'a'), false, std::string(99, 'a') + ellipsis + std::string(200, 'a')},
      // The reason after a long path stays in view.
      {"a long path, then why", "Velutra: cannot write /home/u/" + std::string(400, 'd') + "/VTSummary_m.txt.out: Permission denied\n",
       false, "Velutra: cannot write /home/u/" + std::string(69, 'd') + ellipsis + std::string(161, 'd') +
                  "/VTSummary_m.txt.out: Permission denied"},
      {"300 two-byte characters", [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
         return s;
       }(), false, [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
         return s;
       }()},
      {"a very long line", std::string(1 << 20, 'q') + "\n", false, std::string(99, 'q') + ellipsis + std::string(200, 'q')},
      {"a very long line of two-byte characters, cut inside one", "\xA9" + [] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "\xC3\xA9";
         return s;
       }(), true, [&] {
         std::string s;
         for (int i = 0; i < 99; ++i) s += "\xC3\xA9";
         s += ellipsis;
         for (int i = 0; i < 200; ++i) s += "\xC3\xA9";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(last_error_line(c.errors, c.cut_at_front), c.line) << c.name;
  }
}

// The system answers ENOENT for a missing interpreter just as for a missing file, which would
// mislead about a script that is there. The error number stays, but the text must name the
// interpreter, without its argument.
TEST(EngineRunner, AScriptWhoseInterpreterIsMissingSaysSo) {
  TempFolder folder("velutra runner");
  struct Case {
    const char* name;
    std::string first_line;
    std::string error_text;
  };
  const Case cases[] = {
      {"missing interpreter", "#!/no/such/python", "interpreter /no/such/python is missing"},
      {"with an argument", "#! /no/such/perl -w", "interpreter /no/such/perl is missing"},
      {"a Windows line end", "#!/bin/sh\r",
       "its first line ends in a carriage return (a Windows line end), so its interpreter /bin/sh cannot be "
       "found"},
  };
  for (const Case& c : cases) {
    const std::string engine = folder.write("engine", c.first_line + "\nexit 0\n", 0755);
    const EngineRun run = run_engine_process({engine});
    EXPECT_EQ(run.end, EngineRun::End::not_run) << c.name;
    EXPECT_EQ(run.error, ENOENT) << c.name;
    EXPECT_EQ(run.error_text, c.error_text) << c.name;
  }
}

TEST(EngineRunner, AProcessTheEngineLeftBehindDoesNotHoldTheRunPastASecond) {
  // The engine's background child keeps both pipes open for a minute.
  TempFolder folder;
  // The script notes the process number of its child beside itself, so that the test can end the
  // sleep instead of leaving it for a minute.
  const std::string engine = folder.script(
      "engine", "sleep 60 & echo $! > \"$(dirname \"$0\")/child\"; echo 'late word' >&2; exit 3");
  const auto start = std::chrono::steady_clock::now();
  const EngineRun run = run_engine_process({engine});
  const auto took = std::chrono::steady_clock::now() - start;
  const pid_t child = static_cast<pid_t>(std::stol(folder.read("child")));
  ::kill(child, SIGKILL);
  ASSERT_EQ(run.end, EngineRun::End::exited);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.standard_error(), "late word\n");
  // The margin over one second allows for a busy machine, yet stays far below the 60 seconds of
  // the sleep.
  EXPECT_LT(took, std::chrono::milliseconds(2500));
}

// Does nothing, but has to be there: by default SIGALRM would end the test process.
extern "C" void count_alarm(int) {}

TEST(EngineRunner, SignalsArrivingDuringTheRunDoNotBreakIt) {
  // A handler installed without SA_RESTART makes every blocking call of the
  // wait return early with EINTR.
  struct sigaction action {}, old {};
  action.sa_handler = count_alarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ASSERT_EQ(::sigaction(SIGALRM, &action, &old), 0);
  // The times are seconds and microseconds: a first alarm after 1 ms and another each millisecond.
  // The all-zero value stops the timer.
  itimerval every_ms{{0, 1000}, {0, 1000}}, off{};
  ::setitimer(ITIMER_REAL, &every_ms, nullptr);

  TempFolder folder;
  // The sleep makes the runner wait with nothing to read while alarms arrive; the 3,000,000 bytes
  // then have it read under them. A child process does not inherit the timer, so the engine itself
  // is not disturbed.
  const std::string engine =
      folder.script("engine", "sleep 0.2; echo late >&2; head -c 3000000 /dev/zero; exit 4");
  // Afterwards the timer is stopped before the old handler returns; the other way round, a late
  // alarm could meet the default action and kill the test.
  const EngineRun run = run_engine_process({engine});

  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &old, nullptr);
  ASSERT_EQ(run.end, EngineRun::End::exited) << run.error_text;
  EXPECT_EQ(run.exit_status, 4);
  EXPECT_EQ(run.standard_error(), "late\n");
  EXPECT_EQ(run.output_bytes, 3000000u);
}

// A blocked signal stays blocked through fork and exec. If the engine inherited this mask, its own
// SIGTERM would stay pending and the script would go on to exit 0.
TEST(EngineRunner, EngineStartsWithNoSignalBlocked) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &old), 0);
  TempFolder folder;
  const EngineRun run = run_engine_process({folder.script("engine", "kill -TERM $$; exit 0")});
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  EXPECT_EQ(run.end, EngineRun::End::signalled);
}

// While SIGCHLD is ignored, the kernel discards the status of children that end and waitpid fails
// with ECHILD, so the runner has to obtain the 5 in spite of that setting.
TEST(EngineRunner, ExitStatusIsKnownEvenWhenChildEndsAreIgnored) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &old), 0);
  TempFolder folder;
  const EngineRun run = run_engine_process({folder.script("engine", "exit 5")});
  // Filled by the call that restores the old handling, with whatever was in force after the run.
  struct sigaction after {};
  ::sigaction(SIGCHLD, &old, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);  // the disposition came back
  ASSERT_EQ(run.end, EngineRun::End::exited) << run.error_text;
  EXPECT_EQ(run.exit_status, 5);
}

}  // namespace
}  // namespace velutra
