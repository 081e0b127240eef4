// Watches how soon a window answers: finds the window titled TITLE on the
// display (DISPLAY), then sends it the window manager's ping (_NET_WM_PING)
// every 5 ms, one at a time, until the window goes, and prints how many
// pings were answered and the longest wait for an answer, which is the
// longest time the window went without handling its events.
//   answer_watch [TITLE]     (default VELUTRA_v1.2.2)
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "helpers/x_window.hpp"

namespace {

using velutra::testing::find_window_named;

using Clock = std::chrono::steady_clock;

bool window_gone = false;
int on_error(Display*, XErrorEvent*) {
  window_gone = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string title = argc > 1 ? argv[1] : "VELUTRA_v1.2.2";
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "answer_watch: no display\n");
    return 1;
  }
  XSetErrorHandler(on_error);
  const Window root = DefaultRootWindow(display);
  std::optional<Window> window;
  for (const auto end = Clock::now() + std::chrono::seconds(60); !window && Clock::now() < end;) {
    window = find_window_named(display, root, title);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!window) {
    std::fprintf(stderr, "answer_watch: no window titled %s\n", title.c_str());
    return 1;
  }
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

  long answered = 0;
  double longest_ms = 0;
  const auto first = Clock::now();
  for (long sequence = 1; !window_gone; ++sequence) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = sequence;  // the answer carries it back
    event.xclient.data.l[2] = static_cast<long>(*window);
    XSendEvent(display, *window, False, NoEventMask, &event);
    XSync(display, False);
    const auto sent = Clock::now();
    bool back = false;
    while (!back && !window_gone) {
      while (XPending(display)) {
        XEvent got;
        XNextEvent(display, &got);
        if (got.type == DestroyNotify && got.xdestroywindow.window == *window) window_gone = true;
        if (got.type == ClientMessage && static_cast<Atom>(got.xclient.data.l[0]) == ping &&
            got.xclient.data.l[1] == sequence) {
          back = true;
        }
      }
      if (!back) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!back) break;  // the window went before it answered
    ++answered;
    const double waited = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    if (waited > longest_ms) longest_ms = waited;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double watched = std::chrono::duration<double>(Clock::now() - first).count();
  std::printf("answered=%ld watched_s=%.1f longest_unanswered_ms=%.0f\n", answered, watched, longest_ms);
  XCloseDisplay(display);
  return 0;
}
