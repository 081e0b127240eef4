// The real program and the real engine side by side: both executables
// copied into one folder, started on a private X server, and driven the way
// a user would: INPUT, the file chooser, RUN, the "Info" box. The test talks
// to the program through Tk's send, which needs an X server with access
// control, so the server gets an authorization cookie of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "helpers/child_process.hpp"
#include "helpers/remote_window.hpp"
#include "helpers/temp_folder.hpp"
#include "tk/interp.hpp"

namespace velutra::testing {
namespace {

const std::string kExamples = VELUTRA_EXAMPLES;

class EngineEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* exe : {VELUTRA_DESK_PATH, VELUTRA_ENGINE_EXE}) {
      const std::filesystem::path from(exe);
      std::filesystem::copy_file(from, folder / from.filename().string());
    }
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    // The program's console lines go to a file of the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    desk = spawn({folder / "VelutraDesk"}, {"DISPLAY=" + x.name, "XAUTHORITY=" + x.auth}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(desk, 0);

    // The test's own interpreter on the same display.
    driver = x.driver();

    const std::string self = driver->call({"tk", "appname"});
    ASSERT_TRUE(wait_until([&] {
      for (const std::string& name : tk::split_list(*driver, driver->call({"winfo", "interps"}))) {
        if (name != self) app = name;
      }
      return !app.empty() && remote({"winfo", "ismapped", "."}) == "1";
    })) << "the program did not come up";
  }

  void TearDown() override {
    if (driver && !app.empty()) driver->try_call({"send", app, "after 0 {destroy .}"});
    if (desk > 0) {
      for (int i = 0; i < 100 && waitpid(desk, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      stop(desk);
    }
    driver.reset();
  }

  // One command run in the program, given as words; its result.
  std::string remote(std::initializer_list<tk::Obj> words) {
    std::string result;
    if (!try_remote(words, result)) throw tk::TclError(result);
    return result;
  }
  bool try_remote(std::initializer_list<tk::Obj> words, std::string& result) {
    try {
      result = driver->call({"send", app, tk::Obj::list(words).str()});
      return true;
    } catch (const tk::TclError& e) {
      result = e.what();
      return false;
    }
  }
  // The same from the program's own event loop, without waiting for it: for
  // commands that open a modal box. (Run inside the command that Tk's send
  // delivers, a modal box would take later sends into its own loop.)
  void remote_later(std::initializer_list<tk::Obj> words) {
    driver->call({"send", app, tk::Obj::list({"after", "0", tk::Obj::list(words)}).str()});
  }
  bool remote_true(std::initializer_list<tk::Obj> words) {
    std::string result;
    return try_remote(words, result) && result == "1";
  }

  bool wait_until(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
  }

  // INPUT, then the chooser answered with `path` and its Open button.
  void choose(const std::string& path) {
    remote_later({".input_box.inner.input", "invoke"});
    ASSERT_TRUE(wait_until([&] {
      return remote_true({"winfo", "exists", ".__tk_filedialog"}) && remote_true({"winfo", "ismapped", ".__tk_filedialog"});
    })) << "no file chooser";
    remote({".__tk_filedialog.contents.f2.ent", "delete", "0", "end"});
    remote({".__tk_filedialog.contents.f2.ent", "insert", "0", path});
    remote_later({".__tk_filedialog.contents.f2.ok", "invoke"});
    ASSERT_TRUE(wait_until([&] {
      return !remote_true({"winfo", "ismapped", ".__tk_filedialog"}) &&
             !remote_true({"winfo", "ismapped", ".frame_borde4"}) && !remote_true({".container5.run", "instate", "disabled"});
    })) << path << " did not load; an error box: " << box_text();
  }

  std::string box_text() {
    std::string text;
    if (remote_true({"winfo", "exists", ".__tk__messagebox"})) try_remote({".__tk__messagebox.msg", "cget", "-text"}, text);
    return text;
  }

  // RUN, then the "Info" box closed with OK.
  void run_and_close_info() {
    remote_later({".container5.run", "invoke"});
    ASSERT_TRUE(wait_until([&] {
      return remote_true({"winfo", "exists", ".__tk__messagebox"}) && remote_true({"winfo", "ismapped", ".__tk__messagebox"});
    })) << "no box after RUN";
    EXPECT_EQ(remote({"wm", "title", ".__tk__messagebox"}), "Info");
    EXPECT_EQ(box_text(), "Velutra finished!");
    remote_later({".__tk__messagebox.ok", "invoke"});
    ASSERT_TRUE(wait_until([&] { return remote_true({"winfo", "ismapped", ".frame_borde4"}); })) << "no results";
  }

  std::string pane_line(int n) {
    return remote({".frame_borde4.inner.resultado", "get", std::to_string(n) + ".0", std::to_string(n) + ".end"});
  }
  std::string tags_at(const std::string& index) {
    return remote({".frame_borde4.inner.resultado", "tag", "names", index});
  }

  TempFolder folder{"velutra end to end [1] $x"};
  AuthorizedDisplay x{folder};
  pid_t desk = -1;
  std::unique_ptr<tk::Interp> driver;
  std::string app;
};

TEST_F(EngineEndToEnd, DiscreteAndContinuousFilesRunAndShowTheirSummaries) {
  struct Case {
    const char* file;
    const char* headline;
    const char* conclusion_start;
  } cases[] = {
      {"wing_pattern.txt", " Velutra summary of wing_pattern.txt: discrete format 0, 3 female x 3 male types, 69 matings",
       " Mating is not random (p = "},
      {"body_length.csv",
       " Velutra summary of body_length.csv: continuous format 4, 20 mated pairs, 30 females and 24 males in the "
       "population",
       " Mating is assortative (r = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    choose(kExamples + "/" + c.file);
    if (HasFatalFailure()) return;
    run_and_close_info();
    if (HasFatalFailure()) return;

    EXPECT_TRUE(std::filesystem::is_regular_file(folder / ("VLT_Results/VTSummary_" + std::string(c.file) + ".out")));
    EXPECT_EQ(pane_line(1), "RESULTS");
    EXPECT_EQ(pane_line(3), c.headline);
    EXPECT_EQ(pane_line(5).rfind(c.conclusion_start, 0), 0u) << pane_line(5);
    EXPECT_EQ(tags_at("3.1"), "normal");
    EXPECT_EQ(tags_at("5.1"), "normal verde");  // the conclusion, in green
    EXPECT_EQ(tags_at("7.1"), "normal");
    EXPECT_FALSE(remote_true({".container5.run", "instate", "disabled"}));
  }
  EXPECT_NE(folder.read("console").find("Summary file found: " + folder.path() + "/VLT_Results/VTSummary_body_length.csv.out"),
            std::string::npos)
      << folder.read("console");

  // Closing the window ends the program with status 0.
  remote_later({"destroy", "."});
  int status = -1;
  ASSERT_TRUE(wait_until([&] { return waitpid(desk, &status, WNOHANG) == desk; }));
  desk = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  app.clear();
}

}  // namespace
}  // namespace velutra::testing
