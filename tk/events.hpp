// Event-loop pieces beyond plain commands: watching a file descriptor,
// handling events while a long task goes on, taking Escape and the close
// request meanwhile, and answering the window manager's pings.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "tk/interp.hpp"

union _XEvent;     // Xlib's XEvent
struct _XDisplay;  // Xlib's Display

namespace tk {

// Calls `on_readable` whenever `fd` can be read, for as long as the watch
// lives. The watch must go before the descriptor is closed.
class FileWatch {
 public:
  FileWatch(int fd, std::function<void()> on_readable);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

 private:
  static void ready(ClientData data, int mask);
  int fd_;
  std::function<void()> on_readable_;
};

// Handles the next event of any kind (window, file, timer, idle work),
// waiting for one at most `longest`.
void process_one_event(std::chrono::milliseconds longest);

// Handles every event waiting now (window, file, timer, idle work), and no
// more than `most` of them, without waiting for any.
void process_pending_events(int most = 1000);

// While it lives, Escape pressed anywhere in this program's windows calls
// `on_escape` (before any binding sees it, and the key goes no further),
// and the window manager's request to close a window calls `on_close`
// instead of closing it. Every other input goes on to the widgets as usual:
// the caller disables those that must not act. Neither callback may destroy
// widgets.
class EscapeAndClose {
 public:
  EscapeAndClose(Interp& interp, std::function<void()> on_escape, std::function<void()> on_close);
  ~EscapeAndClose();
  EscapeAndClose(const EscapeAndClose&) = delete;
  EscapeAndClose& operator=(const EscapeAndClose&) = delete;

 private:
  static int filter(ClientData data, union _XEvent* event);
  std::function<void()> on_escape_, on_close_;
  unsigned long protocols_ = 0, delete_window_ = 0;  // Xlib's Atom
};

// Announces the window manager's ping protocol (_NET_WM_PING) on the main
// window once it is mapped, and answers each ping, so a window manager can
// tell a live window from a hung one. (Tk lists only the protocols given
// commands, and refuses a command for this one.)
class PingAnswer {
 public:
  explicit PingAnswer(Interp& interp);
  ~PingAnswer();
  PingAnswer(const PingAnswer&) = delete;
  PingAnswer& operator=(const PingAnswer&) = delete;

 private:
  static int answer(ClientData data, union _XEvent* event);
  void announce();
  Interp& interp_;
  Command on_map_;
  ::_XDisplay* display_ = nullptr;
  unsigned long root_ = 0, protocols_ = 0, ping_ = 0;  // Xlib's Window and Atom
};

}  // namespace tk
