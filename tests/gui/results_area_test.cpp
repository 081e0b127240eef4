// The results area grows with the window on screens of the test's own, and
// keeps the base size at the default window size.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "gui_fixture.hpp"
#include "helpers/private_screen.hpp"
#include "helpers/temp_folder.hpp"
#include "tk/events.hpp"

namespace velutra::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Builds a real GUI on the named display and shows it a one-line summary from a temporary folder,
// so that the results area is on screen before a test measures it. Tests change the size through
// resize(), which pumps Tk events by way of until(), and then read the geometry with winfo().
struct Window {
  explicit Window(const std::string& display) {
    const char* old = std::getenv("DISPLAY");
    const std::string before = old ? old : "";
    // DISPLAY is changed only while the GUI is constructed, then put back for the rest of the
    // process; a former value that was empty ends up unset.
    setenv("DISPLAY", display.c_str(), 1);
    auto fake = std::make_unique<FakeDesktop>();
    gui = std::make_unique<GUI>(std::move(fake));
    before.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", before.c_str(), 1);
    GuiProbe probe(*gui);
    probe.set_engine_folder(folder.path());
    probe.set_console(console);
    probe.name_input_file("m.txt");
    folder.write("VLT_Results/VTSummary_m.txt.out", "a summary\n");
    gui->show_results(folder / "engine", "");
  }
  // Handles events until done() holds, or gives up after about 5 seconds. The condition is tested
  // before the clock, so one already true succeeds without handling an event. On success the idle
  // tasks run too, since Tk defers layout work to them.
  bool until(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (Clock::now() > end) return false;
      tk::process_one_event(std::chrono::milliseconds(10));
    }
    gui->interp.update_idletasks();
    return true;
  }
  int winfo(const std::string& what, const std::string& path) {
    return std::stoi(gui->interp.call({"winfo", what, path}));
  }
  // Sets the window's size and waits for it.
  bool resize(int width, int height) {
    gui->interp.call({"wm", "geometry", ".", std::to_string(width) + "x" + std::to_string(height) + "+0+0"});
    // The second wait is true at once: it only runs the idle tasks again.
    return until([&] { return winfo("width", ".") == width && winfo("height", ".") == height; }) &&
           until([&] { return true; });
  }
  // Members are destroyed in reverse order, so the GUI goes before the console and folder it was
  // given.
  TempFolder folder;
  std::ostringstream console;
  std::unique_ptr<GUI> gui;
};

TEST(ResultsArea, TakesTheWindowsExtraRoomAndGivesItBack) {
  struct Case {
    const char* screen;
    int dpi;
    int scale;
  };
  for (const Case& c : {Case{"1920x1080x24", 96, 1}, Case{"3840x2160x24", 192, 2}}) {
    const std::string& display = private_screen(c.dpi, c.screen);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    Window w(display);
    const int s = c.scale;
    const std::string inner = ".frame_borde4.inner";
    ASSERT_TRUE(w.resize(1024 * s, 700 * s));
    const int table_x = w.winfo("rootx", ".frame_borde3"), table_width = w.winfo("width", ".frame_borde3");
    EXPECT_EQ(w.winfo("width", inner), 450 * s) << c.dpi;
    EXPECT_EQ(w.winfo("height", inner), 350 * s) << c.dpi;
    struct Size {
      int width, height;
    };
    // Maximised on 1280 x 1024 and 1920 x 1080 (less a title bar), then back.
    for (const Size size : {Size{1280, 1000}, Size{1920, 1050}, Size{1024, 700}}) {
      ASSERT_TRUE(w.resize(size.width * s, size.height * s));
      // All the extra room goes to the area: at 1280 x 1000 and scale 1, 450 + 256 = 706 wide and
      // 350 + 300 = 650 high.
      EXPECT_EQ(w.winfo("width", inner), (450 + size.width - 1024) * s) << c.dpi << " " << size.width;
      EXPECT_EQ(w.winfo("height", inner), (350 + size.height - 700) * s) << c.dpi << " " << size.width;
      // The input table area keeps its place and size; the area its right margin.
      EXPECT_EQ(w.winfo("rootx", ".frame_borde3"), table_x) << size.width;
      EXPECT_EQ(w.winfo("width", ".frame_borde3"), table_width) << size.width;
      EXPECT_EQ(w.winfo("rootx", ".") + w.winfo("width", ".") - w.winfo("rootx", ".frame_borde4") -
                    w.winfo("width", ".frame_borde4"),
                25 * s)
          << size.width;
    }
  }
}

}  // namespace
}  // namespace velutra::testing
