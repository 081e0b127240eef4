// The real program, started as a user would, on a private X server: it
// ignores its arguments but --help and --version, opens its window with the
// class its desktop entry names, and exits with status 0 when the window is
// closed; without a display it says so and exits with status 1.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, Status...) must come after the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/child_process.hpp"
#include "helpers/x_window.hpp"

namespace {

// An Xvfb of the test's own.
struct PrivateDisplay {
  pid_t pid = -1;
  std::string name = velutra::testing::start_xvfb(pid);
  ~PrivateDisplay() { velutra::testing::stop(pid); }
};

using velutra::testing::ask_to_close;
using velutra::testing::find_window_named;
using velutra::testing::wait_for_exit;

// The value of `key` in the desktop entry.
std::string desktop_entry_value(const std::string& key) {
  std::ifstream in(VELUTRA_DESKTOP_ENTRY);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

TEST(ProgramEntry, IgnoresItsArgumentsAndExitsWithZeroWhenTheWindowIsClosed) {
  PrivateDisplay x;
  ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
  // After "--" even --help is an argument like any other.
  const pid_t desk = velutra::testing::spawn(
      {VELUTRA_DESK_PATH, "-path", "[exit 7]", "$HOME", "--helps", "-version", "--", "--help"}, {"DISPLAY=" + x.name});
  ASSERT_GT(desk, 0);

  Display* display = nullptr;
  std::optional<Window> window;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!window && std::chrono::steady_clock::now() < end) {
    if (!display) display = XOpenDisplay(x.name.c_str());
    if (display) window = find_window_named(display, DefaultRootWindow(display), "VELUTRA_v1.2.2");
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!window) kill(desk, SIGKILL);
  ASSERT_TRUE(window) << "no window titled VELUTRA_v1.2.2";
  // Still running: the arguments did not end it.
  EXPECT_FALSE(wait_for_exit(desk, std::chrono::seconds(1)).has_value());

  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, *window, &attributes));
  EXPECT_EQ(attributes.width, 1024);
  EXPECT_EQ(attributes.height, 700);

  // The class a desktop uses to tie the window to its entry.
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(display, *window, &hint));
  EXPECT_STREQ(hint.res_class, "VelutraDesk");
  EXPECT_EQ(desktop_entry_value("StartupWMClass"), hint.res_class);
  XFree(hint.res_name);
  XFree(hint.res_class);

  ask_to_close(display, *window);
  const std::optional<int> status = wait_for_exit(desk, std::chrono::seconds(20));
  if (!status) kill(desk, SIGKILL);
  XCloseDisplay(display);
  ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
  EXPECT_EQ(*status, 0);
}

// What the program prints and its status, started without a display.
struct Answer {
  int status = -1;
  std::string out, err;
};

Answer run_without_display(const std::vector<std::string>& args) {
  char out_name[] = "/tmp/velutra-entry-out-XXXXXX";
  char err_name[] = "/tmp/velutra-entry-err-XXXXXX";
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  std::vector<std::string> argv{VELUTRA_DESK_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  Answer answer;
  const pid_t pid = velutra::testing::spawn(argv, {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid > 0) {
    const std::optional<int> status = wait_for_exit(pid, std::chrono::seconds(20));
    if (!status) kill(pid, SIGKILL);
    answer.status = status.value_or(-1);
  }
  const auto slurp = [](int fd) {
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
  };
  answer.out = slurp(out_fd);
  answer.err = slurp(err_fd);
  unlink(out_name);
  unlink(err_name);
  return answer;
}

TEST(ProgramEntry, AnswersHelpAndVersionBeforeItNeedsADisplay) {
  const Answer help = run_without_display({"file.txt", "--help", "--version"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: VelutraDesk [--help | --version]\n", 0), 0u) << help.out;
  for (const char* part : {"  --help ", "  --version ", "Velutra_v1.2.2_U", "VLT_Results", "Exit status:"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.err, "");

  const Answer version = run_without_display({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "VelutraDesk 1.2.2\n");

  // Anything else needs the window, and so a display.
  const Answer window = run_without_display({"--helps"});
  EXPECT_EQ(window.status, 1);
  EXPECT_EQ(window.out, "");
  EXPECT_EQ(window.err.rfind("VelutraDesk: ", 0), 0u) << window.err;
  EXPECT_NE(window.err.find("display"), std::string::npos) << window.err;
  EXPECT_EQ(window.err.find('\n'), window.err.size() - 1) << window.err;
}

}  // namespace
