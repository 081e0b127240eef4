// The keyboard reaches INPUT and RUN: Control-O and Alt-I press INPUT;
// Control-R, F5 and Alt-R press RUN while it is enabled. The keys are real
// key events, sent to whatever holds the focus, through the bindings a user
// would meet.
#include <gtest/gtest.h>
#include <X11/X.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

// Types into the window: needs the display's keyboard focus (see the lock
// in tests/CMakeLists.txt).
class ShortcutsKeyboardTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // An engine that counts its runs.
    folder.script("Velutra_v1.2.2_U", "echo run >> \"$(dirname \"$0\")/runs\"");
    probe().set_engine_folder(folder.path());
    probe().set_console(console);
    ASSERT_TRUE(wait_until([&] { return interp().call({"winfo", "viewable", probe().alfa.path()}) == "1"; }));
  }

  // A key press and release with modifiers (Xlib's state bits), sent to the
  // widget with the focus as the window system would send it.
  void press(const std::string& focus, const std::string& keysym, int state) {
    ASSERT_TRUE(take_focus(focus));
    interp().call({"event", "generate", focus, "<KeyPress>", "-keysym", keysym, "-state", state});
    interp().call({"event", "generate", focus, "<KeyRelease>", "-keysym", keysym, "-state", state});
    settle();
  }

  int runs() {
    const std::string log = folder.read("runs");
    int n = 0;
    for (const char c : log) n += c == '\n';
    return n;
  }

  TempFolder folder;
  std::ostringstream console;
};

TEST_F(ShortcutsKeyboardTest, TheButtonsUnderlineTheirKeyAndStillTakeNoFocus) {
  EXPECT_EQ(probe().input_button.cget("-underline"), "0");
  EXPECT_EQ(probe().run_button.cget("-underline"), "0");
  EXPECT_EQ(probe().input_button.cget("-takefocus"), "0");
  EXPECT_EQ(probe().run_button.cget("-takefocus"), "0");
  // Tab still goes round the fields only.
  press(probe().IC_.path(), "Tab", 0);
  EXPECT_EQ(interp().call({"focus"}), probe().NormCheck.path());
}

TEST_F(ShortcutsKeyboardTest, ControlOAndAltIPressInputFromAnyWidget) {
  struct Case {
    std::string focus;
    const char* keysym;
    int state;
  };
  const std::string list = ".models_box.inner.models.list";
  const Case cases[] = {
      {probe().alfa.path(), "o", ControlMask},
      {probe().iter_.path(), "O", ControlMask | LockMask},  // with Caps Lock on
      {list, "o", ControlMask},
      {probe().NormCheck.path(), "i", Mod1Mask},
      {probe().IC_.path(), "I", Mod1Mask | ShiftMask},
      // The results pane is a text, whose own Control-O would add a line.
      {probe().resultado_widget.path(), "o", ControlMask},
  };
  probe().frame_borde4.grid_show();
  probe().pane_insert("1.0", "RESULTS", {});
  int expected = 0;
  for (const Case& c : cases) {
    press(c.focus, c.keysym, c.state);
    EXPECT_EQ(desktop->chooser_calls, ++expected) << c.focus << " " << c.keysym;
  }
  // Nothing was typed anywhere.
  EXPECT_EQ(probe().alfa.call({"get"}), "0.05");
  EXPECT_EQ(probe().iter_.call({"get"}), "10000");
  EXPECT_EQ(probe().IC_.call({"get"}), "AIC");
  EXPECT_EQ(probe().dic.at("-normalize"), "0");
  EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "RESULTS");
}

TEST_F(ShortcutsKeyboardTest, ControlRF5AndAltRPressRunOnlyWhileItIsEnabled) {
  struct Case {
    const char* keysym;
    int state;
  };
  const Case keys[] = {{"r", ControlMask}, {"R", ControlMask | LockMask}, {"F5", 0}, {"r", Mod1Mask}};

  // No file: RUN is off and the keys do nothing.
  for (const Case& k : keys) press(probe().alfa.path(), k.keysym, k.state);
  EXPECT_EQ(runs(), 0);
  EXPECT_TRUE(desktop->errors.empty());

  choose("/nonexistent/folder/notes.md");  // a file the window does not read: RUN comes on
  ASSERT_TRUE(run_enabled());
  int expected = 0;
  for (const Case& k : keys) {
    press(probe().alfa.path(), k.keysym, k.state);
    EXPECT_EQ(runs(), ++expected) << k.keysym;
    EXPECT_EQ(probe().alfa.call({"get"}), "0.05") << k.keysym;
  }
  EXPECT_EQ(desktop->infos.size(), std::size(keys));
}

}  // namespace
}  // namespace velutra::testing
