// The real program, started as a user would, on a private X server: it
// ignores its arguments, opens its window, and exits with status 0 when the
// window is closed.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, Status...) must come after the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/child_process.hpp"

namespace {

// An Xvfb of the test's own.
struct PrivateDisplay {
  pid_t pid = -1;
  std::string name = velutra::testing::start_xvfb(pid);
  ~PrivateDisplay() { velutra::testing::stop(pid); }
};

std::optional<Window> find_window_named(Display* display, Window root, const std::string& title) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (!found) found = find_window_named(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// What a window manager sends when the user clicks the close button.
void ask_to_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

std::optional<int> wait_for_exit(pid_t pid, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

TEST(ProgramEntry, IgnoresItsArgumentsAndExitsWithZeroWhenTheWindowIsClosed) {
  PrivateDisplay x;
  ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
  const pid_t desk = velutra::testing::spawn({VELUTRA_DESK_PATH, "--help", "-path", "[exit 7]", "$HOME"},
                           {"DISPLAY=" + x.name});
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

  ask_to_close(display, *window);
  const std::optional<int> status = wait_for_exit(desk, std::chrono::seconds(20));
  if (!status) kill(desk, SIGKILL);
  XCloseDisplay(display);
  ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
  EXPECT_EQ(*status, 0);
}

}  // namespace
