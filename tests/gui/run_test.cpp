// Whole runs through the RUN button, with small engines written by the tests.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/processes.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

// Presses the real RUN button with shell scripts standing in for the engine, then checks the
// arguments, console, boxes, bar, pane and button states. A test writes its script first and calls
// press_run, which returns once the run is over, so files and boxes can be read straight after it.
// States that exist only during a run are caught by the on_info and on_error hooks, or in
// LongRunTest by timers that fire from the event loop while press_run is still busy. This echo of
// the settings opens the console output of a run and ends in a space, not a newline, so whatever
// the window prints next continues the same line.
const char* const kEchoOfInitialSettings =
    "-SL 0.05 -SLmodel 0.05 -numiter 10000 -IC AIC -normalize 0 -rdistrib 0 -zeros 1e-06 "
    "-models_choice 1 -models_bias 1 -models_femcompet 1 -models_malecompet 1 -models_seppar 1 "
    "-models_double 0 -models_all 0 -models_none 0 ";

class RunTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    probe().set_engine_folder(folder.path());
    probe().set_console(console);
    // As a loaded input file leaves it.
    probe().hold_loaded_file("/home/u/my data [1]/", "m1 $x.txt");
    // RUN is switched on by hand since no file was really read; a disabled button ignores invoke,
    // and press_run would then start nothing.
    probe().set_run_enabled(true);
  }

  std::string engine() const { return folder / "Velutra_v1.2.2_U"; }
  std::string summary() const { return folder / "VLT_Results/VTSummary_m1 $x.txt.out"; }

  // An engine that records its arguments, writes `summary_text` where the
  // window reads it, chatters on both streams and ends with `status`.
  void write_engine(const std::string& summary_text, int status = 0) {
    // The summary goes through a file that the script copies, so CR or dollar signs in it need no
    // shell quoting.
    folder.write("summary_source", summary_text);
    // The script finds its folder from $0, and $4 is the input file name because the arguments
    // begin with -path, the folder, -input and the name. Arguments are recorded with a NUL after
    // each, which keeps those containing spaces or brackets apart.
    folder.script("Velutra_v1.2.2_U",
                  "dir=$(dirname \"$0\")\n"
                  "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args\"\n"
                  "mkdir -p \"$dir/VLT_Results\"\n"
                  "cat \"$dir/summary_source\" > \"$dir/VLT_Results/VTSummary_$4.out\"\n"
                  "echo progress; echo 'warning: none' >&2\n"
                  "exit " + std::to_string(status));
  }

  // Callers rely on the run having ended, box included, when this returns. Hooks and timers must
  // therefore be set before the call.
  void press_run() {
    interp().call({probe().run_button.path(), "invoke"});
    settle();
  }

  std::string pane() { return probe().resultado_widget.call({"get", "1.0", "end-1c"}); }
  std::string tags_at(const std::string& index) {
    return probe().resultado_widget.call({"tag", "names", index});
  }

  // Spaces, brackets and a dollar sign are special to Tcl and to the shell, so a path that is
  // evaluated or split anywhere on its way makes these tests fail.
  TempFolder folder{"velutra [run] $HOME"};
  std::ostringstream console;
};

TEST_F(RunTest, SuccessfulRunsAnnounceThemselvesAndStackTheirSummaries) {
  write_engine("Summary of m1\nBest model: Choice\r\nAIC 12.5\n");
  std::vector<std::string> at_info;
  // The state is copied inside the hook because by the time press_run returns the bar is hidden
  // and the results are in the pane.
  desktop->on_info = [&](const std::string&) {
    // The box comes after the bar reached 100 and before any result shows.
    at_info = {probe().pb.is_gridded() ? "bar shown" : "bar hidden", probe().pb.cget("-value"), pane(),
               probe().frame_borde4.is_gridded() ? "area shown" : "area hidden"};
  };
  press_run();

  EXPECT_EQ(at_info, (std::vector<std::string>{"bar shown", "100", "", "area hidden"}));
  EXPECT_EQ(desktop->infos, std::vector<std::string>{"Velutra finished!"});
  EXPECT_TRUE(desktop->errors.empty());
  EXPECT_EQ(console.str(),
            std::string(kEchoOfInitialSettings) + "\xE2\x9C\x85 Summary file found: " + summary() + "\n");

  // The path and input name are passed to the engine but are not part of the console echo. The
  // remaining arguments are the words of the echo in the same order, so splitting it at spaces
  // rebuilds the full list.
  std::vector<std::string> expected_args = {engine(), "-path", "/home/u/my data [1]/", "-input",
                                            "m1 $x.txt"};
  std::istringstream echo(kEchoOfInitialSettings);
  for (std::string word; echo >> word;) expected_args.push_back(word);
  std::string joined;
  for (const std::string& a : expected_args) joined += a + '\0';
  EXPECT_EQ(folder.read("args"), joined);

  EXPECT_FALSE(probe().pb.is_gridded());
  EXPECT_TRUE(run_enabled());
  EXPECT_TRUE(probe().frame_borde4.is_gridded());
  EXPECT_EQ(pane(), "RESULTS\n\n Summary of m1\n\n Best model: Choice\n AIC 12.5\n");
  EXPECT_EQ(tags_at("1.0"), "titulo1 subrayado verde");
  EXPECT_EQ(tags_at("2.0"), "titulo1 subrayado verde");
  EXPECT_EQ(tags_at("3.1"), "normal");
  EXPECT_EQ(tags_at("4.0"), "normal");
  EXPECT_EQ(tags_at("5.1"), "normal verde");
  EXPECT_EQ(tags_at("6.1"), "normal");

  // A second run with changed settings goes on top; the first block stays.
  probe().set_option("-normalize", "1");
  write_engine("second\n");
  console.str("");
  press_run();
  EXPECT_EQ(desktop->infos.size(), 2u);
  // Equal positions show that the new value stands exactly where the old one did. The initial echo
  // does contain "-normalize 0 ", so a missing "-normalize 1 " cannot pass as a match.
  EXPECT_EQ(console.str().find("-normalize 1 "), std::string(kEchoOfInitialSettings).find("-normalize 0 "));
  EXPECT_EQ(pane(),
            "RESULTS\n\n second\n\n"
            "RESULTS\n\n Summary of m1\n\n Best model: Choice\n AIC 12.5\n");
  EXPECT_EQ(tags_at("5.0"), "titulo1 subrayado verde");
  EXPECT_EQ(tags_at("9.1"), "normal verde");
  EXPECT_TRUE(run_enabled());
}

// A results folder others could read is made the user's alone before the
// engine runs, and the console, where the settings echo goes, says so.
TEST_F(RunTest, AResultsFolderOpenToOthersIsMadePrivateAndTheConsoleSaysSo) {
  std::filesystem::create_directory(folder / "VLT_Results");
  // The mode is set explicitly because the one create_directory gives depends on the umask, and
  // the expected message quotes 0755.
  ASSERT_EQ(::chmod((folder / "VLT_Results").c_str(), 0755), 0);
  write_engine("Summary of m1\n");
  press_run();
  // rfind with position 0 returns 0 only if the console starts with this text, so the message must
  // come before the settings echo. The found-summary line that follows is not compared.
  EXPECT_EQ(console.str().rfind("made " + folder / "VLT_Results" + " private (0700): it was 0755, open to others\n" +
                                    kEchoOfInitialSettings,
                                0),
            0u)
      << console.str();
  EXPECT_EQ(std::filesystem::status(folder / "VLT_Results").permissions(), std::filesystem::perms::owner_all);
  // Once private, nothing more is said.
  console.str("");
  press_run();
  EXPECT_EQ(console.str().rfind(kEchoOfInitialSettings, 0), 0u) << console.str();
}

TEST_F(RunTest, EngineFailureKeepsEarlierResultsAndSwitchesRunOff) {
  // One successful run first, so that there is a block in the pane, a visible results area and one
  // info box for the failures to leave unchanged.
  write_engine("earlier\n");
  press_run();
  ASSERT_EQ(pane(), "RESULTS\n\n earlier\n\n");

  std::vector<std::string> at_error;
  desktop->on_error = [&](const std::string&) {
    at_error = {probe().pb.is_gridded() ? "bar shown" : "bar hidden", probe().pb.cget("-value")};
  };
  struct Case {
    // The shell command that ends the script. $$ is the shell's own number, so the engine process
    // itself dies of the signal instead of returning a status.
    const char* end;
    std::string box;
    std::string console;  // after the settings echo
  };
  const Case cases[] = {
      // What the engine said last follows as a second paragraph; nothing
      // after the echo, so the next run's echo continues the line.
      {"exit 2", "Problem analyzing m1 $x.txt\n\noops", ""},
      // A signal is named, in the box and on the console.
      {"kill -KILL $$", "Problem analyzing m1 $x.txt\n\nthe engine stopped on signal 9, Killed\n\noops",
       "Problem analyzing m1 $x.txt: the engine stopped on signal 9, Killed\n"},
      {"kill -SEGV $$",
       "Problem analyzing m1 $x.txt\n\nthe engine stopped on signal 11, Segmentation fault\n\noops",
       "Problem analyzing m1 $x.txt: the engine stopped on signal 11, Segmentation fault\n"},
  };
  for (const Case& c : cases) {
    const char* end = c.end;
    // "chatter" goes to standard output and "oops" to standard error; the box is expected to quote
    // just the second.
    folder.script("Velutra_v1.2.2_U", std::string("echo chatter; echo oops >&2; ") + end);
    // Each failure leaves RUN off, so without this the next case would press a dead button and see
    // no box.
    probe().set_run_enabled(true);
    console.str("");
    desktop->errors.clear();
    press_run();
    // The bar stands where the engine's progress left it: no progress, 0.
    EXPECT_EQ(at_error, (std::vector<std::string>{"bar shown", "0"})) << end;
    EXPECT_EQ(desktop->errors, std::vector<std::string>{c.box}) << end;
    EXPECT_EQ(console.str(), kEchoOfInitialSettings + c.console) << end;
    EXPECT_EQ(desktop->infos.size(), 1u) << end;
    EXPECT_FALSE(probe().pb.is_gridded()) << end;
    EXPECT_FALSE(run_enabled()) << end;
    EXPECT_TRUE(probe().frame_borde4.is_gridded()) << end;
    EXPECT_EQ(pane(), "RESULTS\n\n earlier\n\n") << end;
  }
  EXPECT_EQ(probe().input.filename, "m1 $x.txt");
  EXPECT_TRUE(probe().input.isfile);
}

TEST_F(RunTest, EngineThatCannotStartIsNamedOnTheConsoleAndInTheBox) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string error;
  };
  // The missing case has to come first, while the folder holds no engine; the others write one. A
  // text file without a #! line gives ENOEXEC, which shows that it is not handed to a shell
  // instead. For a script whose interpreter is absent the system reports ENOENT, as if the script
  // itself were missing, hence the separate wording.
  const Case cases[] = {
      {"missing", [] {}, std::strerror(ENOENT)},
      {"not executable", [&] { folder.write("Velutra_v1.2.2_U", "#!/bin/sh\nexit 0\n", 0644); },
       std::strerror(EACCES)},
      {"not a program", [&] { folder.write("Velutra_v1.2.2_U", "exit 0\n", 0755); }, std::strerror(ENOEXEC)},
      // The file is there: what is missing is the program its first line names.
      {"missing interpreter", [&] { folder.write("Velutra_v1.2.2_U", "#!/no/such/python\nexit 0\n", 0755); },
       "interpreter /no/such/python is missing"},
  };
  for (const Case& c : cases) {
    c.prepare();
    probe().set_run_enabled(true);
    console.str("");
    desktop->errors.clear();
    std::string console_at_box;
    // Copies the console at the moment the box opens, to show that the line is printed before the
    // user has to answer. The hook is set anew in each round because it writes to a string that
    // lives for that round only.
    desktop->on_error = [&](const std::string&) { console_at_box = console.str(); };
    press_run();

    const std::string& error = c.error;
    const std::string line = "Error al ejecutar " + engine() + ": " + error + "\n";
    EXPECT_EQ(console_at_box, kEchoOfInitialSettings + line) << c.name;
    EXPECT_EQ(console.str(), kEchoOfInitialSettings + line) << c.name;
    EXPECT_EQ(desktop->errors,
              std::vector<std::string>{"Error with " + engine() + ": " + error +
                                       ".\n\nCheck that the name of the executable is "
                                       "Velutra_v1.2.2_U and it is in the same folder as the "
                                       "VelutraDesk executable."})
        << c.name;
    EXPECT_TRUE(desktop->infos.empty()) << c.name;
    EXPECT_FALSE(run_enabled()) << c.name;
    EXPECT_FALSE(probe().pb.is_gridded()) << c.name;
    // No run has succeeded in this window, so the results area was never shown and a failed start
    // must not bring it up.
    EXPECT_FALSE(probe().frame_borde4.is_gridded()) << c.name;
  }
}

TEST_F(RunTest, SuccessWithoutASummaryStillShowsTheTitleAndSwitchesRunOn) {
  folder.script("Velutra_v1.2.2_U", "exit 0");
  press_run();
  EXPECT_EQ(console.str(), std::string(kEchoOfInitialSettings) +
                               "\xE2\x9A\xA0\xEF\xB8\x8F Summary file not found: " + summary() +
                               "\n\xE2\x9D\x8C ERROR: No se pudo abrir el archivo " + summary() +
                               "\n");
  EXPECT_EQ(desktop->infos, std::vector<std::string>{"Velutra finished!"});
  EXPECT_TRUE(desktop->errors.empty());
  // An exit status of 0 counts as success even with no summary, so the title goes in and RUN comes
  // back on; the console alone tells of the absent file.
  EXPECT_EQ(pane(), "RESULTS\n\n");
  EXPECT_TRUE(probe().frame_borde4.is_gridded());
  EXPECT_TRUE(run_enabled());
}

TEST_F(RunTest, TheEngineHoldsNoDescriptorOfTheWindow) {
  // The window holds its X connection and whatever the toolkit opened; the
  // engine must see its three standard streams only (and the listing's own).
  ASSERT_GT(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                          std::filesystem::directory_iterator()),
            4);
  // exec replaces the shell with ls, so the descriptors listed are those the engine was given,
  // plus number 3, which ls opens to read the folder.
  folder.script("Velutra_v1.2.2_U", "exec ls /proc/self/fd > \"$(dirname \"$0\")/fds\"");
  press_run();
  EXPECT_EQ(folder.read("fds"), "0\n1\n2\n3\n");
}

// ---- a run that lasts ----

class LongRunTest : public RunTest {
 protected:
  using Clock = std::chrono::steady_clock;

  // Runs `action` `ms` milliseconds from now, from the event loop.
  void at(int ms, std::function<void()> action) {
    // The command objects stay in later_ for the life of the fixture, as the timer calls them
    // after this function has returned. A deque does not move its existing elements when another
    // is added at the end.
    later_.push_back(interp().command([action = std::move(action)](const tk::Args&) {
      action();
      return std::string();
    }));
    interp().call({"after", ms, later_.back()});
  }

  // Kills, by the number it wrote to `file`, a process an engine left behind.
  void kill_left_behind(const std::string& file) {
    const std::string pid = folder.read(file);
    if (!pid.empty()) ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
  }

  // Whether the process numbered in `file` is gone (and collected).
  bool gone(const std::string& file) {
    const std::string pid = folder.read(file);
    // Signal 0 sends nothing and just tests for the process. One that has ended but has not been
    // waited for still answers, so ESRCH means it was collected as well. An empty file gives
    // false, not a match.
    return !pid.empty() && ::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH;
  }

  std::deque<tk::Command> later_;
};

TEST_F(LongRunTest, TheBarFollowsTheEnginesProgressAndUserInputDoesNothing) {
  // Progress rises to 0.75 and then drops to 0.25 at once. The looks at 500 and 1300 ms fall into
  // the two sleeps, so the second sees whether the lower value pulled the bar back from 75.
  folder.script("Velutra_v1.2.2_U",
                "dir=$(dirname \"$0\")\n"
                "echo 'Velutra: reading'; echo 'progress 0.5'; sleep 0.8; echo 'progress 0.75'; "
                "echo 'progress 0.25'; sleep 0.8\n"
                "mkdir -p \"$dir/VLT_Results\"; echo done > \"$dir/VLT_Results/VTSummary_$4.out\"; exit 0");
  std::vector<std::string> bar;
  std::vector<bool> greyed;
  const auto look = [&] { bar.push_back(probe().pb.cget("-value")); };
  at(500, [&] {
    look();
    // These six, the models list and the later second look at RUN make up the eight values
    // compared with true at the end.
    for (const tk::Widget* w : {&probe().input_button, &probe().run_button, &probe().alfa, &probe().alfaM, &probe().iter_, &probe().IC_}) {
      greyed.push_back(w->instate("disabled"));
    }
    greyed.push_back(interp().call({".models_box.inner.models.list", "cget", "-state"}) == "disabled");
    // A click on INPUT, Control-O, typing into Alpha, and RUN itself.
    interp().call({"event", "generate", probe().input_button.path(), "<ButtonPress-1>", "-x", 5, "-y", 5});
    interp().call({"event", "generate", probe().input_button.path(), "<ButtonRelease-1>", "-x", 5, "-y", 5});
    interp().call({"focus", "-force", probe().alfa.path()});
    interp().call({"event", "generate", probe().alfa.path(), "<KeyPress>", "-keysym", "o", "-state", 4});
    interp().call({"event", "generate", probe().alfa.path(), "<KeyPress>", "-keysym", "9"});
    interp().call({probe().run_button.path(), "invoke"});
    interp().call({"event", "generate", probe().alfa.path(), "<KeyPress>", "-keysym", "F5"});
    // The focus leaving a field (for a table, say) checks the field again,
    // which must not give RUN back while the run lasts.
    interp().call({"focus", "-force", probe().resultado_widget.path()});
    // Handles the pending focus events now, so that the field's check on losing focus has run
    // before RUN is looked at again.
    interp().update();
    greyed.push_back(probe().run_button.instate("disabled"));
  });
  at(1300, look);
  std::string at_info;
  bool run_greyed_at_info = false;
  desktop->on_info = [&](const std::string&) {
    at_info = probe().pb.cget("-value");
    run_greyed_at_info = probe().run_button.instate("disabled");
  };
  press_run();

  EXPECT_EQ(bar, (std::vector<std::string>{"50.0", "75.0"})) << "the engine's whole run, never back";
  EXPECT_EQ(at_info, "100") << "and to its end";
  EXPECT_EQ(greyed, std::vector<bool>(8, true));
  EXPECT_TRUE(run_greyed_at_info) << "RUN stays greyed until the box is closed";
  EXPECT_EQ(desktop->chooser_calls, 0);
  EXPECT_EQ(probe().alfa.call({"get"}), "0.05");
  EXPECT_EQ(desktop->infos, std::vector<std::string>{"Velutra finished!"}) << "one run only";
  EXPECT_EQ(pane(), "RESULTS\n\n done\n\n");
  EXPECT_TRUE(run_enabled());
  EXPECT_FALSE(probe().running());
  EXPECT_FALSE(probe().input_button.instate("disabled"));
  EXPECT_FALSE(probe().alfa.instate("disabled"));
  EXPECT_EQ(interp().call({".models_box.inner.models.list", "cget", "-state"}), "normal");
}

TEST_F(LongRunTest, EscapeCancelsTheRunWithoutABoxAndLeavesRunOn) {
  struct Case {
    const char* name;
    const char* engine;
    std::chrono::milliseconds at_least, at_most;  // from Escape to the end of the run
  };
  // The time limits tell the two ways of stopping apart. The first engine must be gone well before
  // the two-second wait is up, and the second cannot be gone sooner, since SIGTERM has no effect
  // on it.
  const Case cases[] = {
      {"an engine that ends on SIGTERM", "echo $$ > \"$dir/pid\"; exec sleep 30",
       std::chrono::milliseconds(0), std::chrono::milliseconds(1500)},
      // The shell ignores SIGTERM, so SIGKILL follows two seconds later, for
      // its child too (which ignores SIGTERM as well): the whole group has
      // both signals.
      {"an engine that ignores SIGTERM",
       "echo $$ > \"$dir/pid\"; trap '' TERM; sleep 30 & echo $! > \"$dir/left\"; wait; wait",
       std::chrono::milliseconds(2000), std::chrono::milliseconds(4500)},
  };
  probe().pane_insert("1.0", "RESULTS\n\n earlier\n", {});
  probe().frame_borde4.grid_show();
  for (const Case& c : cases) {
    folder.write("pid", "");
    // Emptied so that a number from another round is not taken for this one's. The first engine
    // starts no child and leaves the file empty, which skips the check on the child.
    folder.write("left", "");
    folder.script("Velutra_v1.2.2_U", std::string("dir=$(dirname \"$0\")\n") + c.engine);
    probe().set_run_enabled(true);
    console.str("");
    Clock::time_point escape{};
    at(400, [&] {
      escape = Clock::now();
      interp().call({"event", "generate", ".", "<KeyPress>", "-keysym", "Escape"});
    });
    press_run();
    // Measured from the Escape key, not from the press of RUN, so the pauses before the engine and
    // the 400 ms delay do not count.
    const auto took = Clock::now() - escape;
    if (const std::string left = folder.read("left"); !left.empty()) {
      EXPECT_TRUE(ended(static_cast<pid_t>(std::stol(left)))) << c.name << ": the engine's child ends with it";
    }
    // Runs even if the check above failed, as EXPECT does not leave the test, so a surviving child
    // does not sleep on for its 30 seconds.
    kill_left_behind("left");

    EXPECT_GE(took, c.at_least) << c.name;
    EXPECT_LE(took, c.at_most) << c.name;
    EXPECT_TRUE(gone("pid")) << c.name;
    EXPECT_EQ(console.str(), std::string(kEchoOfInitialSettings) + "run cancelled\n") << c.name;
    EXPECT_TRUE(desktop->errors.empty()) << c.name;
    EXPECT_TRUE(desktop->infos.empty()) << c.name;
    EXPECT_FALSE(desktop->exit_status) << c.name;
    EXPECT_TRUE(run_enabled()) << c.name;
    EXPECT_FALSE(probe().pb.is_gridded()) << c.name;
    EXPECT_TRUE(probe().time_left.is_gridded()) << c.name;
    // With no box to announce it, the cancellation is told by this label, which stays visible
    // after the bar has gone.
    EXPECT_EQ(probe().time_left.cget("-text"), "Run cancelled") << c.name;
    EXPECT_EQ(pane(), "RESULTS\n\n earlier\n") << c.name;
  }
}

// The child inherits the write ends of the pipes, so end of file would not arrive until its sleep
// is over. The window has to go by the engine's own end and still pick up the error line already
// written.
TEST_F(LongRunTest, AProcessTheEngineLeftBehindDoesNotKeepTheWindowWaiting) {
  // The engine ends at once; its background child holds both pipes for a
  // minute.
  folder.script("Velutra_v1.2.2_U",
                "sleep 60 & echo $! > \"$(dirname \"$0\")/left\"\necho 'cannot read the file' >&2\nexit 3");
  const auto start = Clock::now();
  Clock::duration to_box{};
  desktop->on_error = [&](const std::string&) { to_box = Clock::now() - start; };
  press_run();
  const auto took = Clock::now() - start;
  // Comes after the time is taken, so it cannot shorten the measurement, and before the checks, so
  // the child is gone whatever they find.
  kill_left_behind("left");

  EXPECT_EQ(desktop->errors, std::vector<std::string>{"Problem analyzing m1 $x.txt\n\ncannot read the file"});
  // The two pauses before the engine, then at most one second of reading.
  EXPECT_LT(to_box, std::chrono::milliseconds(2000));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  EXPECT_FALSE(run_enabled());
}

TEST_F(LongRunTest, TheFailureBoxAddsOnlyWhatTheEngineLastSaid) {
  struct Case {
    const char* name;
    std::string standard_error;
    std::string box;
  };
  // The box quotes the last line that is not blank. In the long case 401 characters come down to
  // 300: the replacement for the bad byte, 98 letters, the ellipsis and the final 200, which drops
  // 102 letters from the middle.
  const Case cases[] = {
      {"nothing said", "", "Problem analyzing m1 $x.txt"},
      {"only blank lines", "\n \n", "Problem analyzing m1 $x.txt"},
      {"the last line that says something",
       "Velutra: reading /home/u/m1.txt\nVelutra: row 3 has 2 counts, 3 expected\n\n",
       "Problem analyzing m1 $x.txt\n\nVelutra: row 3 has 2 counts, 3 expected"},
      {"a long line, with bytes that are not UTF-8", "\xFF" + std::string(400, 'e') + "\n",
       "Problem analyzing m1 $x.txt\n\n\xEF\xBF\xBD" + std::string(98, 'e') + "\xE2\x80\xA6" + std::string(200, 'e')},
  };
  for (const Case& c : cases) {
    // The script prints the text from a file, so blank lines and the byte 0xFF reach standard
    // error without passing through shell quoting.
    folder.write("said", c.standard_error);
    folder.script("Velutra_v1.2.2_U", "cat \"$(dirname \"$0\")/said\" >&2; exit 1");
    probe().set_run_enabled(true);
    desktop->errors.clear();
    press_run();
    EXPECT_EQ(desktop->errors, std::vector<std::string>{c.box}) << c.name;
  }
}

}  // namespace
}  // namespace velutra::testing
