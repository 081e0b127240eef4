#include "tk/events.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <tk.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tk {

// ---- FileWatch ----

FileWatch::FileWatch(int fd, std::function<void()> on_readable)
    : fd_(fd), on_readable_(std::move(on_readable)) {
  Tcl_CreateFileHandler(fd_, TCL_READABLE, &FileWatch::ready, this);
}

FileWatch::~FileWatch() { Tcl_DeleteFileHandler(fd_); }

void FileWatch::ready(ClientData data, int) {
  try {
    static_cast<FileWatch*>(data)->on_readable_();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VelutraDesk: internal error in a file handler: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "VelutraDesk: internal error in a file handler\n");
  }
}

// ---- process_one_event ----

namespace {
void wake(ClientData) {}
}  // namespace

void process_one_event(std::chrono::milliseconds longest) {
  // A timer of our own bounds the wait; Tcl_DoOneEvent then handles whatever
  // comes first, the timer included.
  const Tcl_TimerToken timer = Tcl_CreateTimerHandler(static_cast<int>(longest.count()), &wake, nullptr);
  Tcl_DoOneEvent(TCL_ALL_EVENTS);
  Tcl_DeleteTimerHandler(timer);
}

void process_pending_events(int most) {
  for (int i = 0; i < most && Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT); ++i) {
  }
}

// ---- EscapeAndClose ----

EscapeAndClose::EscapeAndClose(Interp& interp, std::function<void()> on_escape, std::function<void()> on_close)
    : on_escape_(std::move(on_escape)), on_close_(std::move(on_close)) {
  const Tk_Window main = Tk_MainWindow(interp.raw());
  protocols_ = Tk_InternAtom(main, "WM_PROTOCOLS");
  delete_window_ = Tk_InternAtom(main, "WM_DELETE_WINDOW");
  Tk_CreateGenericHandler(&EscapeAndClose::filter, this);
}

EscapeAndClose::~EscapeAndClose() { Tk_DeleteGenericHandler(&EscapeAndClose::filter, this); }

namespace {
void call_safely(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    std::fprintf(stderr, "VelutraDesk: internal error in an event filter\n");
  }
}
}  // namespace

int EscapeAndClose::filter(ClientData data, XEvent* event) {
  auto* self = static_cast<EscapeAndClose*>(data);
  switch (event->type) {
    case KeyPress:
      if (XLookupKeysym(&event->xkey, 0) != XK_Escape) return 0;
      call_safely(self->on_escape_);
      return 1;
    case KeyRelease:
      return XLookupKeysym(&event->xkey, 0) == XK_Escape ? 1 : 0;
    case ClientMessage:
      if (event->xclient.message_type == self->protocols_ && event->xclient.format == 32 &&
          static_cast<unsigned long>(event->xclient.data.l[0]) == self->delete_window_) {
        call_safely(self->on_close_);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// ---- PingAnswer ----

PingAnswer::PingAnswer(Interp& interp) : interp_(interp) {
  const Tk_Window main = Tk_MainWindow(interp.raw());
  // What the answer needs, kept apart from the window, which may go first.
  display_ = Tk_Display(main);
  root_ = RootWindow(Tk_Display(main), Tk_ScreenNumber(main));
  protocols_ = Tk_InternAtom(main, "WM_PROTOCOLS");
  ping_ = Tk_InternAtom(main, "_NET_WM_PING");
  Tk_CreateGenericHandler(&PingAnswer::answer, this);
  // Tk writes the protocol list when it maps the main window; the ping is
  // added to it then.
  on_map_ = interp.command([this](const Args& args) {
    if (!args.empty() && args[0] == ".") announce();
    return std::string();
  });
  interp.bind(".", "<Map>", {on_map_, "%W"});
}

PingAnswer::~PingAnswer() { Tk_DeleteGenericHandler(&PingAnswer::answer, this); }

void PingAnswer::announce() {
  // The protocols are listed on Tk's wrapper of the main window, its parent
  // in the X window tree (whether or not a window manager reparents it).
  const Window inner = std::strtoul(interp_.call({"winfo", "id", "."}).c_str(), nullptr, 0);
  Window root = 0, wrapper = 0, *children = nullptr;
  unsigned count_children = 0;
  if (inner == 0 || !XQueryTree(display_, inner, &root, &wrapper, &children, &count_children)) return;
  if (children) XFree(children);
  if (wrapper == 0 || wrapper == root) return;
  Atom* listed = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display_, wrapper, &listed, &count)) count = 0;
  std::vector<Atom> protocols(listed, listed + count);
  if (listed) XFree(listed);
  for (const Atom a : protocols) {
    if (a == ping_) return;
  }
  protocols.push_back(ping_);
  XSetWMProtocols(display_, wrapper, protocols.data(), static_cast<int>(protocols.size()));
  XFlush(display_);
}

int PingAnswer::answer(ClientData data, XEvent* event) {
  const auto* self = static_cast<const PingAnswer*>(data);
  if (event->type != ClientMessage || event->xclient.format != 32) return 0;
  if (event->xclient.display != self->display_ || event->xclient.message_type != self->protocols_ ||
      static_cast<unsigned long>(event->xclient.data.l[0]) != self->ping_) {
    return 0;
  }
  // The answer is the same message, sent back to the root window.
  XEvent reply = *event;
  reply.xclient.window = self->root_;
  XSendEvent(self->display_, self->root_, False, SubstructureNotifyMask | SubstructureRedirectMask,
             &reply);
  XFlush(self->display_);
  return 1;
}

}  // namespace tk
