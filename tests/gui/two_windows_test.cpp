// Two windows of one user analysing files of the same name share one
// results folder: neither may show the other's summary as its own. The
// real engine, copied beside a folder of the test's, writes both.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <sstream>
#include <string>

#include "app/engine_runner.hpp"
#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

class TwoWindowsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    std::filesystem::copy_file(VELUTRA_ENGINE_EXE, folder / "real_engine");
    // Ours, a 3 x 3 table, and the other window's, a 10 x 10 one: both mates.txt.
    std::filesystem::create_directories(folder / "ours");
    std::filesystem::create_directories(folder / "theirs");
    std::filesystem::copy_file(std::string(VELUTRA_EXAMPLES) + "/wing_pattern.txt", folder / "ours/mates.txt");
    std::filesystem::copy_file(std::string(VELUTRA_EXAMPLES) + "/../bench/table_10x10.txt", folder / "theirs/mates.txt");
    probe().set_engine_folder(folder.path());
    probe().set_console(console);
    probe().hold_loaded_file(folder / "ours/", "mates.txt");
    probe().set_option("-numiter", "1000");
    probe().set_run_enabled(true);
  }
  // The other window's run: the same engine, the same results folder.
  void other_window_runs() {
    const EngineRun run = run_engine_process(contract::engine_arguments(
        folder / "real_engine", folder / "theirs/", "mates.txt", probe().dic, probe().modeltypes));
    ASSERT_TRUE(run.succeeded());
  }
  std::string first_line() { return probe().resultado_widget.call({"get", "3.0", "3.end"}); }

  TempFolder folder;
  std::ostringstream console;
};

TEST_F(TwoWindowsTest, TheOtherWindowsRunAfterOursEndedDoesNotReplaceWhatWeShow) {
  folder.script("Velutra_v1.2.2_U", "exec \"$(dirname \"$0\")/real_engine\" \"$@\"");
  // The other window's run ends while our "Velutra finished!" box is open.
  desktop->on_info = [&](const std::string&) { other_window_runs(); };
  interp().call({probe().run_button.path(), "invoke"});
  settle();
  ASSERT_EQ(desktop->infos, std::vector<std::string>{"Velutra finished!"});
  EXPECT_EQ(first_line(), " mates.txt: 69 matings, 3 x 3 types");
  // The results folder now holds theirs.
  EXPECT_EQ(folder.read("VLT_Results/VTSummary_mates.txt.out").substr(0, 38), "mates.txt: 1199 matings, 10 x 10 types");
}

TEST_F(TwoWindowsTest, AnOtherWindowsSummaryInPlaceOfOursIsReportedNotShown) {
  // The other window's run puts its set in place between the end of ours
  // and our reading it: our engine said what it wrote, and that is gone.
  folder.script("Velutra_v1.2.2_U",
                "dir=$(dirname \"$0\")\n\"$dir/real_engine\" \"$@\" || exit\n"
                "\"$dir/real_engine\" -path \"$dir/theirs/\" -input mates.txt -numiter 1000 > /dev/null");
  probe().pane_insert("1.0", "RESULTS\n\n an earlier run\n", {});
  interp().call({probe().run_button.path(), "invoke"});
  settle();
  EXPECT_TRUE(desktop->infos.empty());
  ASSERT_EQ(desktop->errors.size(), 1u);
  EXPECT_EQ(desktop->errors[0], "The results of this run are not shown: VTSummary_mates.txt.out has been changed since "
                                "the engine wrote it (a later run on a file of the same name?).");
  EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "RESULTS\n\n an earlier run\n");
  EXPECT_TRUE(run_enabled());
}

TEST_F(TwoWindowsTest, AnEngineThatDoesNotReportHasOnlyASummaryNewerThanTheRunShown) {
  // An engine of another build: it writes nothing, and says nothing; the
  // summary there is the other window's, from before our run.
  other_window_runs();
  // Files are stamped from a clock that moves in ticks of a few ms: ours
  // must start on a later one.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  folder.script("Velutra_v1.2.2_U", "exit 0");
  interp().call({probe().run_button.path(), "invoke"});
  settle();
  EXPECT_TRUE(desktop->infos.empty());
  ASSERT_EQ(desktop->errors.size(), 1u);
  EXPECT_EQ(desktop->errors[0].find("The results of this run are not shown: VTSummary_mates.txt.out in " +
                                    folder / "VLT_Results" + " was not written by this run: it was last changed on "),
            0u)
      << desktop->errors[0];
  EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "");
}

}  // namespace
}  // namespace velutra::testing
