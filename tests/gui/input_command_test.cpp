#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <gtest/gtest.h>

#include "gui_fixture.hpp"

namespace velutra::testing {
namespace {

using InputCommandTest = GuiTest;

TEST_F(InputCommandTest, OffersOneVelutraFileTypeWithFourPatterns) {
  choose("");
  ASSERT_EQ(desktop->chooser_calls, 1);
  ASSERT_EQ(desktop->offered_types.size(), 1u);
  EXPECT_EQ(desktop->offered_types[0].label, "Velutra");
  EXPECT_EQ(desktop->offered_types[0].patterns,
            (std::vector<std::string>{"*.txt", "*.dat", "*.csv", "*.tsv"}));
}

TEST_F(InputCommandTest, CancelBeforeAnyLoadKeepsRunDisabled) {
  choose("");
  EXPECT_FALSE(run_enabled());
  EXPECT_FALSE(gui->input.isfile);
  EXPECT_EQ(gui->input.fh, "");
  EXPECT_EQ(gui->input.path, "./");
}

TEST_F(InputCommandTest, OtherExtensionsAreRecordedUnreadAndEnableRun) {
  for (const char* name : {"notes.md", "M1.TXT", "data.", "m.Csv"}) {
    gui->pane_insert("end", "an earlier run", {});
    gui->frame_borde4.grid_show();
    gui->pb.grid_show();
    choose(std::string("/nonexistent/folder/") + name);
    EXPECT_EQ(gui->input.filename, name);
    EXPECT_EQ(gui->input.path, "/nonexistent/folder/");
    EXPECT_TRUE(gui->input.isfile) << name;
    EXPECT_TRUE(run_enabled()) << name;
    EXPECT_FALSE(gui->table1) << name;
    EXPECT_FALSE(gui->frame_borde4.is_gridded()) << name;
    EXPECT_FALSE(gui->pb.is_gridded()) << name;
    EXPECT_EQ(gui->resultado_widget.call({"get", "1.0", "end-1c"}), "") << name;
  }
  EXPECT_TRUE(desktop->errors.empty());
}

TEST_F(InputCommandTest, CancelAfterALoadKeepsEverythingAndEnablesRun) {
  choose("/data/notes.md");
  gui->pane_insert("end", "results", {});
  gui->frame_borde4.grid_show();
  gui->set_run_enabled(false);  // as a field check with an invalid value would
  choose("");
  EXPECT_EQ(gui->input.fh, "");
  EXPECT_EQ(gui->input.filename, "notes.md");
  EXPECT_EQ(gui->input.path, "/data/");
  EXPECT_TRUE(gui->frame_borde4.is_gridded());
  EXPECT_EQ(gui->resultado_widget.call({"get", "1.0", "end-1c"}), "results");
  EXPECT_TRUE(run_enabled());
}

TEST_F(InputCommandTest, AFileInTheRootFolderGivesTwoSeparators) {
  choose("/notes.md");
  EXPECT_EQ(gui->input.path, "//");
  EXPECT_EQ(gui->input.filename, "notes.md");
}

TEST_F(InputCommandTest, TclSpecialTextInPathsIsRecordedAsItStands) {
  const std::string folder = "/tmp/[exit 7] $HOME {a\\ b}";
  const std::string name = "[exit 7]$env(HOME){.md";
  choose(folder + "/" + name);
  EXPECT_EQ(gui->input.path, folder + "/");
  EXPECT_EQ(gui->input.filename, name);
  EXPECT_TRUE(run_enabled());
  // The window is still alive and answering.
  EXPECT_EQ(interp().call({"wm", "title", "."}), "VELUTRA_v1.2.2");
}

TEST_F(InputCommandTest, AFileThatCannotBeOpenedEndsInTheLoadReset) {
  choose("/data/notes.md");
  ASSERT_TRUE(run_enabled());
  choose("/nonexistent/folder/[exit 7].txt");
  EXPECT_EQ(gui->input.filename, "");
  EXPECT_FALSE(gui->input.isfile);
  EXPECT_FALSE(run_enabled());
  EXPECT_EQ(gui->input.path, "/nonexistent/folder/");
  ASSERT_EQ(desktop->errors.size(), 1u);
  EXPECT_EQ(desktop->errors[0].rfind("Cannot open [exit 7].txt: ", 0), 0u) << desktop->errors[0];
  // A following cancel keeps RUN disabled.
  choose("");
  EXPECT_FALSE(run_enabled());
}

}  // namespace
}  // namespace velutra::testing

namespace velutra::testing {
namespace {

class NotRegularFileTest : public GuiTest {
 protected:
  const TempFolder temp{"velutra-input"};
  const std::string folder = temp.path();
};

TEST_F(NotRegularFileTest, AFifoOrAFolderIsRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo((folder + "/pipe.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder + "/folder.csv").c_str(), 0700), 0);
  for (const char* name : {"pipe.txt", "folder.csv"}) {
    desktop->errors.clear();
    choose(folder + "/" + name);  // would block forever on opening the FIFO
    ASSERT_EQ(desktop->errors.size(), 1u) << name;
    EXPECT_EQ(desktop->errors[0], std::string("Cannot read ") + name + ": it is not a regular file");
    EXPECT_EQ(gui->input.filename, "");
    EXPECT_FALSE(run_enabled());
  }
}

}  // namespace
}  // namespace velutra::testing
