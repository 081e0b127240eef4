// The keyboard after loads, runs, cancels and boxes: the focus is always on a
// widget of the window in view that takes keys, so Tab and the shortcuts
// work without a click. A message box gives the focus back, when it closes,
// to the widget that had it when it opened: the fake boxes here do the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

std::string fixture(const std::string& name) { return std::string(VELUTRA_TEST_DATA) + "/" + name; }

class FocusKeyboardTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    probe().set_engine_folder(folder.path());
    probe().set_console(console);
    ASSERT_TRUE(wait_until([&] { return interp().call({"winfo", "viewable", probe().alfa.path()}) == "1"; }));
  }

  // A run's results on view, as after a first run.
  void show_results() {
    folder.write("VLT_Results/VTSummary_m.txt.out", "a summary\nthe verdict\n");
    probe().name_input_file("m.txt");
    gui->show_results(folder / "engine", "");
    settle();
  }

  std::string pane() const { return probe().resultado_widget.path(); }
  // The window's focus: where its keys go, also while another program on
  // the display holds the keyboard for a moment.
  std::string focus() { return interp().call({"focus", "-lastfor", "."}); }
  bool viewable(const std::string& path) { return interp().call({"winfo", "viewable", path}) == "1"; }

  // One key, with its modifier ("Control-", or none), to whatever has the focus.
  void key(const std::string& keysym, const std::string& modifier = "") {
    // The press may move the focus, or destroy the widget that had it.
    for (const char* kind : {"KeyPress", "KeyRelease"}) {
      interp().call({"event", "generate", focus(), "<" + modifier + kind + ">", "-keysym", keysym});
    }
  }

  // The focus on a widget in view; Tab moves it on to another one.
  void expect_keys_work(const std::string& where) {
    const std::string now = focus();
    EXPECT_NE(now, "") << where;
    EXPECT_NE(now, ".") << where;
    EXPECT_TRUE(viewable(now)) << where << ": " << now;
    ASSERT_TRUE(take_focus(now));
    key("Tab");
    settle();
    EXPECT_NE(focus(), now) << where << ": Tab moves on";
    EXPECT_TRUE(viewable(focus())) << where << ": " << focus();
  }

  TempFolder folder{"velutra-focus"};
  std::ostringstream console;
};

TEST_F(FocusKeyboardTest, AfterALoadFromTheResultsPaneTheFirstFieldTakesTheKeys) {
  const std::string files[] = {fixture("discrete/format2.txt"), fixture("continuous/format4.csv")};
  for (const std::string& file : files) {
    show_results();
    ASSERT_TRUE(take_focus(pane()));
    desktop->choices.push_back(file);
    key("o", "Control-");  // the chooser, as Control-O opens it from the pane
    settle();
    ASSERT_TRUE(probe().table1) << file;
    EXPECT_FALSE(viewable(pane())) << file;
    EXPECT_EQ(focus(), probe().alfa.path()) << file;
    expect_keys_work(file);
  }
  // From a cell of the table, destroyed by the next load, likewise.
  const std::string cell = interp().call({"tk_focusNext", probe().table1->widget().path()});
  ASSERT_TRUE(take_focus(cell));
  desktop->choices.push_back(files[0]);
  key("o", "Control-");
  settle();
  EXPECT_EQ(focus(), probe().alfa.path());
  expect_keys_work("after a load from a cell");
}

TEST_F(FocusKeyboardTest, AfterARefusedLoadOrACancelTheKeysStillWork) {
  show_results();
  ASSERT_TRUE(take_focus(pane()));
  // The box opened over the pane gives the focus back to it, hidden by then.
  desktop->on_error = [&](const std::string&) { interp().call({"focus", pane()}); };
  desktop->choices.push_back(fixture("discrete/format4.txt"));
  key("o", "Control-");
  settle();
  ASSERT_EQ(desktop->errors.size(), 1u);
  EXPECT_EQ(focus(), probe().alfa.path());
  EXPECT_FALSE(run_enabled());
  expect_keys_work("after a refused load");
  EXPECT_EQ(focus(), probe().alfaM.path());

  // A cancel leaves a focus that works where it is.
  ASSERT_TRUE(take_focus(probe().iter_.path()));
  key("o", "Control-");
  settle();
  EXPECT_EQ(focus(), probe().iter_.path());
}

TEST_F(FocusKeyboardTest, AfterARunItsBoxesOrACancelTheKeysStillWork) {
  struct Case {
    const char* name;
    const char* engine;
    bool cancel;
    bool run_after;
  };
  const Case cases[] = {
      {"a success", "mkdir -p \"$(dirname \"$0\")/VLT_Results\"; echo done > \"$(dirname \"$0\")/VLT_Results/VTSummary_notes.md.out\"",
       false, true},
      {"a failure", "exit 2", false, false},
      {"a cancel", "exec sleep 30", true, true},  // the user's choice: RUN stays on
  };
  choose("/nonexistent/folder/notes.md");
  ASSERT_TRUE(run_enabled());
  for (const Case& c : cases) {
    folder.script("Velutra_v1.2.2_U", c.engine);
    probe().set_run_enabled(true);
    // Each box, on closing, gives the focus back to a widget gone meanwhile.
    const auto lost = [&](const std::string&) {
      interp().call({"frame", ".gone"});
      interp().call({"focus", ".gone"});
      interp().call({"destroy", ".gone"});
    };
    desktop->on_error = lost;
    desktop->on_info = lost;
    ASSERT_TRUE(take_focus(probe().IC_.path()));
    tk::Command escape = interp().command([&](const tk::Args&) {
      interp().call({"event", "generate", ".", "<KeyPress>", "-keysym", "Escape"});
      return std::string();
    });
    if (c.cancel) interp().call({"after", 300, escape});
    key("r", "Control-");
    settle();
    // The focus the window gave (its focus-in handled above) changed no RUN,
    // nor does Tab into a field: after a failed run only an edit turns it on.
    EXPECT_EQ(run_enabled(), c.run_after) << c.name;
    expect_keys_work(c.name);
    EXPECT_EQ(run_enabled(), c.run_after) << c.name;
    ASSERT_TRUE(take_focus(probe().iter_.path()));
    key("End");
    key("0");
    EXPECT_TRUE(run_enabled()) << c.name;
    interp().set_var(probe().iter_.cget("-textvariable"), "10000");
  }
}

}  // namespace
}  // namespace velutra::testing
