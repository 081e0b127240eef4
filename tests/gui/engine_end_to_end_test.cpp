// The real program and the real engine side by side: both executables
// copied into one folder, started on a private X server, and driven the way
// a user would: INPUT, the file chooser, RUN, the "Info" box.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "helpers/child_process.hpp"
#include "helpers/remote_window.hpp"
#include "helpers/temp_folder.hpp"
#include "helpers/wait.hpp"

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
    driver = x.driver();
    const std::vector<std::string> known{driver->call({"tk", "appname"})};
    // The program's console lines go to a file of the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    desk = spawn({folder / "VelutraDesk"}, {"DISPLAY=" + x.name, "XAUTHORITY=" + x.auth}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(desk, 0);
    const std::string app = new_application(*driver, known);
    ASSERT_FALSE(app.empty()) << "the program did not come up";
    window = std::make_unique<RemoteWindow>(*driver, app);
  }

  void TearDown() override {
    if (window) window->close();
    if (desk > 0) {
      wait_until([&] { return waitpid(desk, nullptr, WNOHANG) != 0; }, std::chrono::seconds(2));
      stop(desk);
    }
    window.reset();
    driver.reset();
  }

  std::string tags_at(const std::string& index) {
    return window->remote({".frame_borde4.inner.resultado", "tag", "names", index});
  }

  TempFolder folder{"velutra end to end [1] $x"};
  const AuthorizedDisplay& x = AuthorizedDisplay::shared();
  pid_t desk = -1;
  std::unique_ptr<tk::Interp> driver;
  std::unique_ptr<RemoteWindow> window;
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
  RemoteWindow& w = *window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(w.choose(kExamples + "/" + c.file)) << "did not load; an error box: " << w.box_text();
    w.press_run();
    ASSERT_TRUE(wait_until([&] { return w.box_is_open(); })) << "no box after RUN";
    EXPECT_EQ(w.remote({"wm", "title", ".__tk__messagebox"}), "Info");
    EXPECT_EQ(w.box_text(), "Velutra finished!");
    ASSERT_TRUE(w.close_box_and_wait_for_results()) << "no results";

    EXPECT_TRUE(std::filesystem::is_regular_file(folder / ("VLT_Results/VTSummary_" + std::string(c.file) + ".out")));
    EXPECT_EQ(w.pane_line(1), "RESULTS");
    EXPECT_EQ(w.pane_line(3), c.headline);
    EXPECT_EQ(w.pane_line(5).rfind(c.conclusion_start, 0), 0u) << w.pane_line(5);
    EXPECT_EQ(tags_at("3.1"), "normal");
    EXPECT_EQ(tags_at("5.1"), "normal verde");  // the conclusion, in green
    EXPECT_EQ(tags_at("7.1"), "normal");
    EXPECT_FALSE(w.remote_true({".container5.run", "instate", "disabled"}));
  }
  EXPECT_NE(folder.read("console").find("Summary file found: " + folder.path() + "/VLT_Results/VTSummary_body_length.csv.out"),
            std::string::npos)
      << folder.read("console");

  // Closing the window ends the program with status 0.
  w.remote_later({"destroy", "."});
  int status = -1;
  ASSERT_TRUE(wait_until([&] { return waitpid(desk, &status, WNOHANG) == desk; }));
  desk = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  window.reset();
}

}  // namespace
}  // namespace velutra::testing
