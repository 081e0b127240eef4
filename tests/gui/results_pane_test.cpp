// The results pane as a reader uses it: nothing typed changes it, the keys
// move the view and leave the pane, each run is seen from its first line,
// and its menu opens and saves the run's files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/X.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/held_to_permissions.hpp"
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
    probe().set_engine_folder(folder.path());
    probe().set_console(console);
    probe().hold_loaded_file(folder.path() + "/", "mates.txt");
    probe().set_run_enabled(true);
  }
  std::string pane() { return probe().resultado_widget.call({"get", "1.0", "end-1c"}); }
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
    interp().call({probe().run_button.path(), "invoke"});
    settle();
  }
  // The first fraction of the pane's vertical and horizontal views.
  double yview() { return std::stod(tk::split_list(interp(), probe().resultado_widget.call({"yview"}))[0]); }
  double xview() { return std::stod(tk::split_list(interp(), probe().resultado_widget.call({"xview"}))[0]); }
  std::string top_line() { return probe().resultado_widget.call({"index", "@0,0"}); }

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
    ASSERT_TRUE(wait_until([&] { return interp().call({"winfo", "viewable", probe().resultado_widget.path()}) == "1"; }));
  }
  void key(const std::string& keysym, int state = 0) {
    const std::string pane = probe().resultado_widget.path();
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
  const std::string pane_path = probe().resultado_widget.path();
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
      if (selected) probe().resultado_widget.call({"tag", "add", "sel", "5.1", "6.4"});
      else probe().resultado_widget.call({"tag", "remove", "sel", "1.0", "end"});
      probe().resultado_widget.call({"mark", "set", "insert", "5.3"});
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
  ASSERT_NE(probe().resultado_widget.call({"tag", "ranges", "sel"}), "") << "Control-A";
  EXPECT_EQ(probe().resultado_widget.call({"get", "sel.first", "sel.last"}), shown + "\n");
  key("c", ControlMask);
  EXPECT_EQ(interp().call({"clipboard", "get"}), shown + "\n");
  // Shift with an arrow extends a selection from the insertion point.
  probe().resultado_widget.call({"tag", "remove", "sel", "1.0", "end"});
  probe().resultado_widget.call({"mark", "set", "insert", "3.1"});
  key("Right", ShiftMask);
  key("Right", ShiftMask);
  ASSERT_NE(probe().resultado_widget.call({"tag", "ranges", "sel"}), "") << "Shift-Right";
  EXPECT_EQ(probe().resultado_widget.call({"get", "sel.first", "sel.last"}), "Su");
  // A double click selects a word, a triple click its line.
  probe().resultado_widget.call({"see", "3.0"});
  settle();
  const std::vector<std::string> box = tk::split_list(interp(), probe().resultado_widget.call({"bbox", "3.3"}));
  ASSERT_EQ(box.size(), 4u);
  for (int click = 1; click <= 3; ++click) {
    interp().call({"event", "generate", pane_path, "<ButtonPress-1>", "-x", box[0], "-y", box[1]});
    interp().call({"event", "generate", pane_path, "<ButtonRelease-1>", "-x", box[0], "-y", box[1]});
  }
  settle();
  ASSERT_NE(probe().resultado_widget.call({"tag", "ranges", "sel"}), "") << "triple click";
  EXPECT_EQ(probe().resultado_widget.call({"get", "sel.first", "sel.last"}), " Summary of mates.txt\n");
  EXPECT_EQ(pane(), shown);
}

TEST_F(ResultsPaneKeyboardTest, TabAndShiftTabLeaveThePane) {
  const std::string path = probe().resultado_widget.path();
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
  EXPECT_EQ(std::stod(tk::split_list(interp(), probe().resultado_widget.call({"yview"}))[1]), 1.0);
  key("Home");
  EXPECT_EQ(yview(), 0.0);
  key("Right");
  EXPECT_GT(xview(), 0.0);
  key("Left");
  EXPECT_EQ(xview(), 0.0);
  interp().call({"event", "generate", probe().resultado_widget.path(), "<ButtonPress-5>", "-x", 20, "-y", 20});
  interp().call({"event", "generate", probe().resultado_widget.path(), "<ButtonRelease-5>", "-x", 20, "-y", 20});
  settle();
  EXPECT_GT(yview(), 0.0) << "the wheel";
}

TEST_F(ResultsPaneKeyboardTest, ControlSSavesFromThePaneAndFromAField) {
  key("s", ControlMask);
  EXPECT_EQ(desktop->folder_chooser_calls, 1);
  ASSERT_TRUE(take_focus(probe().alfa.path()));
  interp().call({"event", "generate", probe().alfa.path(), "<KeyPress>", "-keysym", "S", "-state", ControlMask | LockMask});
  settle();
  EXPECT_EQ(desktop->folder_chooser_calls, 2);
  EXPECT_EQ(probe().alfa.call({"get"}), "0.05");
}

TEST_F(ResultsPaneKeyboardTest, EachRunIsSeenFromItsNewestBlocksFirstLine) {
  // Read to the end of the first run, and to its right.
  key("End", ControlMask);
  key("Right");
  ASSERT_GT(yview(), 0.0);
  write_engine(long_summary("Second summary"));
  key("F5");  // RUN from the keyboard
  ASSERT_EQ(desktop->infos.size(), 2u);
  EXPECT_EQ(top_line(), "1.0");
  EXPECT_EQ(xview(), 0.0);
  EXPECT_EQ(probe().resultado_widget.call({"get", "3.0", "3.end"}), " Second summary");
}

// ---- the menu ----

class ResultsMenuTest : public PaneFixture {
 protected:
  void SetUp() override {
    PaneFixture::SetUp();
    // A fake xdg-open, first on PATH, that records its arguments, the
    // process it was started from and its session, and stays open as a
    // viewer would.
    bin.script("xdg-open",
               "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
               "echo $$ > \"$(dirname \"$0\")/pid\"\n"
               "ps -o ppid= -o sid= -p $$ > \"$(dirname \"$0\")/parent\"\n"
               "exec sleep 30 >/dev/null 2>&1");
    const char* path = std::getenv("PATH");
    old_path = path ? path : "";
    setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    kill_viewer();
    PaneFixture::TearDown();
  }
  // Ends the viewer the fake left running, by its number.
  void kill_viewer() {
    const std::string pid = bin.read("pid");
    if (!pid.empty()) ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    bin.write("pid", "");
  }
  std::string menu_state(const std::string& label) {
    gui->interp.call({probe().pane_menu.path(), "entrycget", label, "-state"});
    return gui->interp.call({probe().pane_menu.path(), "entrycget", label, "-state"});
  }
  void choose_entry(const std::string& label) { interp().call({probe().pane_menu.path(), "invoke", label}); }
  std::string results() const { return folder / "VLT_Results"; }

  TempFolder bin{"velutra-fake-bin"};
  std::string old_path;
};

TEST_F(ResultsMenuTest, ItemsThatNeedARunAreOffBeforeTheFirstRun) {
  // Posting the menu sets its entries; it is unposted at once.
  const auto post = [&] {
    interp().call({"event", "generate", probe().resultado_widget.path(), "<KeyPress>", "-keysym", "F10", "-state", ShiftMask});
    interp().call({probe().pane_menu.path(), "unpost"});
  };
  probe().frame_borde4.grid_show();
  settle();
  post();
  for (const char* label : {"Copy", "Open summary", "Open figure", "Open tables", "Open results folder",
                            "Save results as\xE2\x80\xA6"}) {
    EXPECT_EQ(interp().call({probe().pane_menu.path(), "entrycget", label, "-state"}), "disabled") << label;
  }
  EXPECT_EQ(interp().call({probe().pane_menu.path(), "entrycget", "Select all", "-state"}), "normal");
  write_engine("a summary\n");
  press_run();
  post();
  for (const char* label : {"Open summary", "Open figure", "Open tables", "Open results folder",
                            "Save results as\xE2\x80\xA6"}) {
    EXPECT_EQ(interp().call({probe().pane_menu.path(), "entrycget", label, "-state"}), "normal") << label;
  }
  // A new input file empties the pane: its runs' files go with it.
  choose("/nonexistent/other.md");
  post();
  EXPECT_EQ(interp().call({probe().pane_menu.path(), "entrycget", "Open summary", "-state"}), "disabled");
}

TEST_F(ResultsMenuTest, OpenHandsEachFileToXdgOpenDetachedFromTheWindow) {
  write_engine("a summary\n");
  press_run();
  struct Case {
    const char* entry;
    std::string opened;
  };
  const Case cases[] = {
      {"Open summary", results() + "/VTSummary_mates.txt.out"},
      {"Open figure", results() + "/VTSummary_mates.txt.pdf"},
      {"Open tables", results() + "/VTTables_mates.txt.xlsx"},
      {"Open results folder", results()},
  };
  for (const Case& c : cases) {
    bin.write("args", "");
    bin.write("parent", "");
    const auto start = std::chrono::steady_clock::now();
    choose_entry(c.entry);
    // The viewer stays open; the window does not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.entry;
    ASSERT_TRUE(wait_until([&] { return !bin.read("parent").empty(); })) << c.entry;
    EXPECT_EQ(bin.read("args"), c.opened + "\n") << c.entry;
    std::istringstream parent(bin.read("parent"));
    pid_t ppid = 0, sid = 0;
    parent >> ppid >> sid;
    EXPECT_NE(ppid, ::getpid()) << c.entry << ": not a child of the window";
    EXPECT_NE(sid, ::getsid(0)) << c.entry << ": in a session of its own";
    EXPECT_TRUE(desktop->errors.empty()) << c.entry;
    kill_viewer();
  }
}

TEST_F(ResultsMenuTest, WhatCannotBeOpenedIsSaidInABox) {
  write_engine("a summary\n");
  press_run();
  // A file the run left is gone.
  std::filesystem::remove(results() + "/VTSummary_mates.txt.pdf");
  choose_entry("Open figure");
  // One replaced since the run.
  folder.write("VLT_Results/VTTables_mates.txt.xlsx", "another run's workbook\n");
  choose_entry("Open tables");
  // No xdg-open at all.
  setenv("PATH", "/nonexistent", 1);
  choose_entry("Open summary");
  ASSERT_EQ(desktop->errors.size(), 3u);
  EXPECT_EQ(desktop->errors[0], "Cannot open VTSummary_mates.txt.pdf: this run did not leave it in " + results() +
                                    " (it is gone).");
  EXPECT_EQ(desktop->errors[1], "Cannot open VTTables_mates.txt.xlsx: it has been replaced since this run, by a "
                                "later run on a file of the same name.");
  EXPECT_EQ(desktop->errors[2], "Cannot open VTSummary_mates.txt.out: the program xdg-open was not found. Install "
                                "the package xdg-utils to open results from the window.");
  EXPECT_EQ(bin.read("args"), "");
}

TEST_F(ResultsMenuTest, SaveResultsAsCopiesTheRunAndAsksBeforeReplacing) {
  write_engine("the summary\n");
  press_run();
  TempFolder paper("velutra-paper");
  paper.write("VTSummary_mates.txt.out", "an older copy\n");
  paper.write("notes.txt", "mine\n");

  // Asked, and No: nothing there changes.
  desktop->folder_choices.push_back(paper.path());
  desktop->answers.push_back(false);
  choose_entry("Save results as\xE2\x80\xA6");
  ASSERT_EQ(desktop->questions.size(), 1u);
  EXPECT_EQ(desktop->questions[0], paper.path() + " already holds VTSummary_mates.txt.out.\n\nReplace it with this run's?");
  EXPECT_EQ(paper.read("VTSummary_mates.txt.out"), "an older copy\n");
  EXPECT_FALSE(std::filesystem::exists(paper / "VTSummary_mates.txt.pdf"));

  // Yes: every file of the run is there, and nothing else is touched.
  desktop->folder_choices.push_back(paper.path());
  desktop->answers.push_back(true);
  choose_entry("Save results as\xE2\x80\xA6");
  EXPECT_TRUE(desktop->errors.empty());
  EXPECT_EQ(paper.read("VTSummary_mates.txt.out"), "the summary\n");
  EXPECT_EQ(paper.read("VTSummary_mates.txt.pdf"), "figure\n");
  EXPECT_EQ(paper.read("VTTables_mates.txt.xlsx"), "workbook\n");
  EXPECT_EQ(paper.read("notes.txt"), "mine\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(paper.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"VTSummary_mates.txt.out", "VTSummary_mates.txt.pdf",
                                             "VTTables_mates.txt.xlsx", "notes.txt"}))
      << "no temporary file left";

  // A folder that cannot be written: said, and nothing lost. Root is held
  // to its permissions as anyone is.
  TempFolder locked("velutra-locked");
  ::chmod(locked.path().c_str(), 0555);
  desktop->folder_choices.push_back(locked.path());
  {
    const HeldToPermissions held;
    ASSERT_TRUE(held.ok());
    choose_entry("Save results as\xE2\x80\xA6");
  }
  ::chmod(locked.path().c_str(), 0755);
  ASSERT_EQ(desktop->errors.size(), 1u);
  EXPECT_EQ(desktop->errors[0], "Cannot save the results in " + locked.path() +
                                    ": VTTables_mates.txt.xlsx cannot be written there: Permission denied.");
  EXPECT_TRUE(std::filesystem::is_empty(locked.path()));
  EXPECT_EQ(folder.read("VLT_Results/VTSummary_mates.txt.out"), "the summary\n");
}

}  // namespace
}  // namespace velutra::testing
