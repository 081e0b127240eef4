// However the window ends in the middle of a run, the engine and the
// processes it started end with it within two seconds: the window killed,
// asked to end by a signal, left without its X server, or closed by its
// user. Each case runs the real window in a process of its own, on an X
// server of its own.
#include <gtest/gtest.h>
// Xlib's macros must come after the test framework.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "helpers/child_process.hpp"
#include "helpers/processes.hpp"
#include "helpers/temp_folder.hpp"
#include "helpers/wait.hpp"
#include "helpers/x_window.hpp"

namespace velutra::testing {
namespace {

using Clock = std::chrono::steady_clock;

enum class Way { killed, terminated, display_lost, closed };

// Does to the window what `way` says; false when it could not.
bool end_window(Way way, pid_t window, pid_t& xvfb, const std::string& display_name) {
  switch (way) {
    case Way::killed: return ::kill(window, SIGKILL) == 0;
    case Way::terminated: return ::kill(window, SIGTERM) == 0;
    case Way::display_lost: stop(xvfb); return true;
    case Way::closed: {
      Display* display = XOpenDisplay(display_name.c_str());
      if (!display) return false;
      std::optional<Window> found;
      wait_until([&] { return (found = find_window_named(display, DefaultRootWindow(display), "VELUTRA_v1.2.2")).has_value(); });
      if (found) ask_to_close(display, *found);
      XCloseDisplay(display);
      return found.has_value();
    }
  }
  return false;
}

TEST(WindowEnd, EveryWayOfEndingTheWindowEndsTheEngineAndItsChild) {
  struct Case {
    const char* name;
    Way way;
    int window_status;  // 128 + signal for a window ended by one
  };
  const Case cases[] = {
      {"SIGKILL", Way::killed, 128 + SIGKILL},
      {"SIGTERM", Way::terminated, 128 + SIGTERM},
      // Xlib ends a program whose server is gone with status 1.
      {"X server lost", Way::display_lost, 1},
      {"closed", Way::closed, 0},
  };
  for (const Case& c : cases) {
    pid_t xvfb = -1;
    const std::string display_name = start_xvfb(xvfb);
    ASSERT_FALSE(display_name.empty()) << "Xvfb did not start";
    TempFolder folder("velutra-window-end");
    folder.script("Velutra_v1.2.2_U", kEngineWithChild);
    // A file of no known kind: chosen, not read, and RUN is on.
    const std::string input = folder.write("notes.md", "");
    // The settings echo stays off the test's output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const pid_t window = spawn({VELUTRA_RUN_CHILD, folder.path(), input}, {"DISPLAY=" + display_name}, &quiet);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_GT(window, 0);
    const pid_t engine = pid_in(folder, "engine.pid"), child = pid_in(folder, "child.pid");
    ASSERT_GT(engine, 0) << c.name << ": the run did not start";
    ASSERT_GT(child, 0) << c.name;
    ASSERT_EQ(stat_of(engine)->parent, window) << c.name;

    const auto start = Clock::now();
    ASSERT_TRUE(end_window(c.way, window, xvfb, display_name)) << c.name;
    EXPECT_TRUE(wait_until([&] { return ended(engine) && ended(child); }, std::chrono::seconds(2))) << c.name;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 2000)
        << c.name;
    EXPECT_EQ(wait_for_exit(window, std::chrono::seconds(10)), c.window_status) << c.name;

    for (const pid_t left : {window, engine, child}) {
      if (!ended(left)) ::kill(left, SIGKILL);
    }
    stop(xvfb);
  }
}

}  // namespace
}  // namespace velutra::testing
