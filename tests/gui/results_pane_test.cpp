// The results pane as a reader uses it: nothing typed changes it, the keys
// move the view and leave the pane, each run is seen from its first line,
// and its menu opens and saves the run's files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <X11/X.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

// A summary longer and wider than the pane.
std::string long_summary(const std::string& first, int lines = 200) {
  std::string text = first + "\nVerdict line\n";
  for (int i = 3; i <= lines; ++i) text += "line " + std::to_string(i) + " " + std::string(150, 'w') + "\n";
  return text;
}

class PaneFixture : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    gui->engine_folder = folder.path();
    gui->console = &console;
    gui->input.path = folder.path() + "/";
    gui->input.filename = "mates.txt";
    gui->input.isfile = true;
    gui->set_run_enabled(true);
  }
  std::string pane() { return gui->resultado_widget.call({"get", "1.0", "end-1c"}); }
  std::string summary_name() const { return "VTSummary_mates.txt.out"; }
  // An engine that writes `summary` (and a figure and a workbook) where the
  // window reads them, as an engine that does not report does.
  void write_engine(const std::string& summary) {
    folder.write("summary_source", summary);
    folder.script("Velutra_v1.2.2_U",
                  "dir=$(dirname \"$0\"); mkdir -p \"$dir/VLT_Results\"\n"
                  "cat \"$dir/summary_source\" > \"$dir/VLT_Results/VTSummary_$4.out\"\n"
                  "echo figure > \"$dir/VLT_Results/VTSummary_$4.pdf\"\n"
                  "echo workbook > \"$dir/VLT_Results/VTTables_$4.xlsx\"\n");
  }
  void press_run() {
    interp().call({gui->run_button.path(), "invoke"});
    settle();
  }
  // The first fraction of the pane's vertical and horizontal views.
  double yview() { return std::stod(tk::split_list(interp(), gui->resultado_widget.call({"yview"}))[0]); }
  double xview() { return std::stod(tk::split_list(interp(), gui->resultado_widget.call({"xview"}))[0]); }
  std::string top_line() { return gui->resultado_widget.call({"index", "@0,0"}); }

  TempFolder folder;
  std::ostringstream console;
};

// ---- keys (the display's keyboard focus) ----

class ResultsPaneKeyboardTest : public PaneFixture {
 protected:
  void SetUp() override {
    PaneFixture::SetUp();
    write_engine(long_summary("Summary of mates.txt"));
    press_run();
    ASSERT_TRUE(wait_until([&] { return interp().call({"winfo", "viewable", gui->resultado_widget.path()}) == "1"; }));
  }
  void key(const std::string& keysym, int state = 0) {
    const std::string pane = gui->resultado_widget.path();
    ASSERT_TRUE(take_focus(pane));
    interp().call({"event", "generate", pane, "<KeyPress>", "-keysym", keysym, "-state", state});
    interp().call({"event", "generate", pane, "<KeyRelease>", "-keysym", keysym, "-state", state});
    settle();
  }
};

TEST_F(ResultsPaneKeyboardTest, NothingTypedPastedCutOrDeletedChangesThePane) {
  const std::string shown = pane();
  ASSERT_NE(shown.find("Verdict line"), std::string::npos);
  interp().call({"clipboard", "clear"});
  interp().call({"clipboard", "append", "pasted text"});
  const std::string pane_path = gui->resultado_widget.path();
  struct Key {
    const char* keysym;
    int state;
  };
  const Key keys[] = {
      {"x", 0}, {"Delete", 0}, {"BackSpace", 0}, {"Return", 0}, {"space", 0}, {"v", ControlMask},
      {"x", ControlMask}, {"k", ControlMask}, {"d", ControlMask}, {"h", ControlMask}, {"t", ControlMask},
      {"o", Mod1Mask}, {"Insert", 0}, {"Insert", ShiftMask}, {"z", ControlMask},
  };
  for (const Key& k : keys) {
    // With and without a selection: Delete and Control-X act on one.
    for (const bool selected : {false, true}) {
      if (selected) gui->resultado_widget.call({"tag", "add", "sel", "5.1", "6.4"});
      else gui->resultado_widget.call({"tag", "remove", "sel", "1.0", "end"});
      gui->resultado_widget.call({"mark", "set", "insert", "5.3"});
      key(k.keysym, k.state);
      EXPECT_EQ(pane(), shown) << k.keysym << " state " << k.state << (selected ? " with a selection" : "");
    }
  }
  // The middle button pastes the selection in a text: not here.
  interp().call({"event", "generate", pane_path, "<ButtonPress-2>", "-x", 30, "-y", 30});
  interp().call({"event", "generate", pane_path, "<ButtonRelease-2>", "-x", 30, "-y", 30});
  settle();
  EXPECT_EQ(pane(), shown);

  // Control-A selects everything and Control-C copies it.
  key("a", ControlMask);
  ASSERT_NE(gui->resultado_widget.call({"tag", "ranges", "sel"}), "") << "Control-A";
  EXPECT_EQ(gui->resultado_widget.call({"get", "sel.first", "sel.last"}), shown + "\n");
  key("c", ControlMask);
  EXPECT_EQ(interp().call({"clipboard", "get"}), shown + "\n");
  // Shift with an arrow extends a selection from the insertion point.
  gui->resultado_widget.call({"tag", "remove", "sel", "1.0", "end"});
  gui->resultado_widget.call({"mark", "set", "insert", "3.1"});
  key("Right", ShiftMask);
  key("Right", ShiftMask);
  ASSERT_NE(gui->resultado_widget.call({"tag", "ranges", "sel"}), "") << "Shift-Right";
  EXPECT_EQ(gui->resultado_widget.call({"get", "sel.first", "sel.last"}), "Su");
  // A double click selects a word, a triple click its line.
  gui->resultado_widget.call({"see", "3.0"});
  settle();
  const std::vector<std::string> box = tk::split_list(interp(), gui->resultado_widget.call({"bbox", "3.3"}));
  ASSERT_EQ(box.size(), 4u);
  for (int click = 1; click <= 3; ++click) {
    interp().call({"event", "generate", pane_path, "<ButtonPress-1>", "-x", box[0], "-y", box[1]});
    interp().call({"event", "generate", pane_path, "<ButtonRelease-1>", "-x", box[0], "-y", box[1]});
  }
  settle();
  ASSERT_NE(gui->resultado_widget.call({"tag", "ranges", "sel"}), "") << "triple click";
  EXPECT_EQ(gui->resultado_widget.call({"get", "sel.first", "sel.last"}), " Summary of mates.txt\n");
  EXPECT_EQ(pane(), shown);
}

TEST_F(ResultsPaneKeyboardTest, TabAndShiftTabLeaveThePane) {
  const std::string path = gui->resultado_widget.path();
  const std::string next = interp().call({"tk_focusNext", path});
  const std::string previous = interp().call({"tk_focusPrev", path});
  ASSERT_NE(next, path);
  ASSERT_NE(previous, path);
  key("Tab");
  EXPECT_EQ(interp().call({"focus"}), next);
  key("Tab", ShiftMask);
  EXPECT_EQ(interp().call({"focus"}), previous);
  key("ISO_Left_Tab", ShiftMask);  // what X gives for Shift-Tab on most keyboards
  EXPECT_EQ(interp().call({"focus"}), previous);
  EXPECT_EQ(pane().find('\t'), std::string::npos) << "no tab typed";
}

TEST_F(ResultsPaneKeyboardTest, TheMovementKeysAndTheWheelMoveTheView) {
  ASSERT_EQ(yview(), 0.0);
  key("Next");
  const double page = yview();
  EXPECT_GT(page, 0.0);
  key("Prior");
  EXPECT_EQ(yview(), 0.0);
  key("Down");
  EXPECT_EQ(top_line(), "2.0") << "one line a press";
  key("Up");
  EXPECT_EQ(top_line(), "1.0");
  key("End");
  EXPECT_EQ(std::stod(tk::split_list(interp(), gui->resultado_widget.call({"yview"}))[1]), 1.0);
  key("Home");
  EXPECT_EQ(yview(), 0.0);
  key("Right");
  EXPECT_GT(xview(), 0.0);
  key("Left");
  EXPECT_EQ(xview(), 0.0);
  interp().call({"event", "generate", gui->resultado_widget.path(), "<ButtonPress-5>", "-x", 20, "-y", 20});
  interp().call({"event", "generate", gui->resultado_widget.path(), "<ButtonRelease-5>", "-x", 20, "-y", 20});
  settle();
  EXPECT_GT(yview(), 0.0) << "the wheel";
}

}  // namespace
}  // namespace velutra::testing
