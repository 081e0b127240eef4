// The window on X servers of the test's own: at 96 and 192 dpi, and with a
// second client that covers it, asks it to close and pings it during a run.
// Nothing else draws on these screens, so what is read back from them is the
// window's own drawing.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, Status...) must come after the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/child_process.hpp"
#include "helpers/private_screen.hpp"
#include "helpers/temp_folder.hpp"
#include "tk/events.hpp"

namespace velutra::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A private screen of the kind given; it lasts as long as the test process.
struct PrivateScreen {
  PrivateScreen(const std::string& size, int dpi) : name(private_screen(dpi, size)) {}
  std::string name;
};

// The program's window on `screen`, with a fake desktop: Tk takes its
// display from the environment when it starts, which is put back at once.
struct WindowOn {
  explicit WindowOn(const PrivateScreen& screen) {
    const char* old = std::getenv("DISPLAY");
    const std::string before = old ? old : "";
    setenv("DISPLAY", screen.name.c_str(), 1);
    auto fake = std::make_unique<FakeDesktop>();
    desktop = fake.get();
    gui = std::make_unique<GUI>(std::move(fake));
    before.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", before.c_str(), 1);
    gui->interp.call({".", "configure", "-background", kCream});
  }
  // Handles the window's events until `done`, for at most `timeout`.
  bool until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > end) return false;
      tk::process_one_event(std::chrono::milliseconds(10));
    }
    return true;
  }
  int winfo(const std::string& what, const std::string& path) {
    return std::stoi(gui->interp.call({"winfo", what, path}));
  }
  // Tk's wrapper of the main window, where the window manager's messages go:
  // the parent of "." in the X window tree.
  Window wrapper(Display* d) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, std::stoul(gui->interp.call({"winfo", "id", "."}), nullptr, 0), &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;
  }

  FakeDesktop* desktop = nullptr;
  std::unique_ptr<GUI> gui;
};

// The sizes of the window's layout at 96 dpi, in pixels: the window, the
// areas, their spacing and the bar.
std::vector<std::pair<std::string, int>> layout_sizes(WindowOn& w) {
  GUI& gui = *w.gui;
  GuiProbe probe(gui);
  probe.frame_borde4.grid_show();
  probe.pb.grid_show();
  w.until([&] { return w.winfo("viewable", probe.pb.path()) == 1 && w.winfo("width", ".") > 1; });
  gui.interp.update_idletasks();
  const auto x = [&](const std::string& p) { return w.winfo("rootx", p) - w.winfo("rootx", "."); };
  const auto y = [&](const std::string& p) { return w.winfo("rooty", p) - w.winfo("rooty", "."); };
  const auto width = [&](const std::string& p) { return w.winfo("width", p); };
  const auto height = [&](const std::string& p) { return w.winfo("height", p); };
  const auto right_gap = [&](const std::string& inner, const std::string& outer) {
    return x(outer) + width(outer) - x(inner) - width(inner);
  };
  const auto bottom_gap = [&](const std::string& inner, const std::string& outer) {
    return y(outer) + height(outer) - y(inner) - height(inner);
  };
  const std::string input = ".input_box", models = ".models_box", table = ".frame_borde3",
                    results = ".frame_borde4", strip = ".container5", run = probe.run_button.path(),
                    bar = probe.pb.path(), button = probe.input_button.path(),
                    parameters = ".input_box.inner.parameters";
  const int row0_bottom = std::max(y(input) + height(input), y(models) + height(models));
  return {
      {"window width", width(".")},
      {"window height", height(".")},
      {"input box left", x(input)},
      {"input box top", y(input)},
      {"models box right gap", right_gap(models, ".")},
      {"outline", std::stoi(gui.interp.call({input, "cget", "-highlightthickness"}))},
      {"INPUT left in its box", x(button) - x(input)},
      {"INPUT top in its box", y(button) - y(input)},
      {"PARAMETERS below INPUT", y(parameters) - y(button) - height(button)},
      {"input table area left", x(table)},
      {"input table area below the top row", y(table) - row0_bottom},
      {"input table area width", width(table)},
      {"input table area height", height(table)},
      {"results area right gap", right_gap(results, ".")},
      {"results area inner width", width(".frame_borde4.inner")},
      {"results area inner height", height(".frame_borde4.inner")},
      {"results scroll bar width", width(".frame_borde4.inner.y_scroll")},
      {"strip left", x(strip)},
      {"strip right gap", right_gap(strip, ".")},
      {"strip bottom gap", bottom_gap(strip, ".")},
      {"RUN right gap", right_gap(run, strip)},
      {"RUN bottom gap", bottom_gap(run, strip)},
      {"bar left gap", x(bar) - x(strip)},
      {"bar bottom gap", bottom_gap(bar, strip)},
      {"bar length", width(bar)},
      {"bar thickness", height(bar)},
  };
}

TEST(PrivateScreen, At192DpiEverySizeOfTheLayoutIsTwiceItsSizeAt96Dpi) {
  PrivateScreen low("1280x1024x24", 96), high("2560x1600x24", 192);
  ASSERT_FALSE(low.name.empty() || high.name.empty()) << "Xvfb did not start";
  std::vector<std::pair<std::string, int>> at96, at192;
  {
    WindowOn w(low);
    EXPECT_EQ(w.gui->interp.screen_scale(), 1.0);
    at96 = layout_sizes(w);
  }
  {
    WindowOn w(high);
    EXPECT_EQ(w.gui->interp.screen_scale(), 2.0);
    at192 = layout_sizes(w);
  }
  // At 96 dpi they are the sizes the layout is drawn to.
  const std::vector<std::pair<std::string, int>> expected96 = {
      {"window width", 1024}, {"window height", 700}, {"input box left", 25}, {"input box top", 25},
      {"models box right gap", 25}, {"outline", 1}, {"INPUT left in its box", 6}, {"INPUT top in its box", 6},
      {"PARAMETERS below INPUT", 26}, {"input table area left", 25}, {"input table area below the top row", 26},
      {"input table area width", 300}, {"input table area height", 200}, {"results area right gap", 25},
      {"results area inner width", 450}, {"results area inner height", 350}, {"results scroll bar width", 13},
      {"strip left", 25}, {"strip right gap", 25}, {"strip bottom gap", 10}, {"RUN right gap", 5},
      {"RUN bottom gap", 5}, {"bar left gap", 5}, {"bar bottom gap", 5}, {"bar length", 200},
      {"bar thickness", 18},
  };
  EXPECT_EQ(at96, expected96);
  ASSERT_EQ(at96.size(), at192.size());
  for (std::size_t i = 0; i < at96.size(); ++i) {
    EXPECT_NEAR(at192[i].second, 2 * at96[i].second, 1) << at96[i].first;
  }
}

// On a screen smaller than the window's content needs (800 x 600, with the
// results shown), the window may still be made to fit the screen, as a
// window manager does; the row of the tables gives up the room and RUN stays
// whole inside the window.
TEST(PrivateScreen, OnASmallScreenTheWindowFitsAndRunStaysInSight) {
  PrivateScreen small("800x600x24", 96);
  ASSERT_FALSE(small.name.empty()) << "Xvfb did not start";
  WindowOn w(small);
  GUI& gui = *w.gui;
  GuiProbe probe(gui);
  TempFolder folder;
  folder.write("VLT_Results/VTSummary_m.txt.out", "a summary\n");
  probe.set_engine_folder(folder.path());
  std::ostringstream console;
  probe.set_console(console);
  probe.name_input_file("m.txt");
  gui.show_results(folder / "engine", "");
  ASSERT_TRUE(w.until([&] { return w.winfo("viewable", probe.run_button.path()) == 1; }));
  // More than the screen holds at this size.
  ASSERT_GT(w.winfo("reqheight", "."), 600 - 80);

  gui.interp.call({"wm", "geometry", ".", "790x520+0+0"});
  ASSERT_TRUE(w.until([&] { return w.winfo("height", ".") == 520; })) << w.winfo("height", ".");
  gui.interp.update_idletasks();
  const std::string run = probe.run_button.path();
  EXPECT_LE(w.winfo("rooty", run) + w.winfo("height", run), w.winfo("rooty", ".") + 520);
  EXPECT_EQ(w.winfo("height", run), w.winfo("reqheight", run));
  EXPECT_GT(w.winfo("height", ".frame_borde4"), 100);
}

// On small screens, with the largest tables the window shows (a format-4
// list, a 300-type grid) and results: the window fits the screen and every
// area lies whole inside it, the tables and the results pane showing less
// and scrolling.
TEST(PrivateScreen, OnSmallScreensEveryAreaIsWholeInsideTheWindow) {
  TempFolder folder;
  std::string grid = "#format\n3\n# types\n300 300\n#matings\n";
  for (int i = 0; i < 300; ++i) {
    for (int j = 0; j < 300; ++j) grid += (j ? " " : "") + std::to_string((i + j) % 4);
    grid += "\n";
  }
  folder.write("grid300.txt", grid);
  const std::string files[] = {std::string(VELUTRA_TEST_DATA) + "/continuous/format4.csv", folder / "grid300.txt"};
  for (const char* size : {"800x600x24", "1024x600x24"}) {
    PrivateScreen screen(size, 96);
    ASSERT_FALSE(screen.name.empty()) << "Xvfb did not start";
    for (const std::string& file : files) {
      WindowOn w(screen);
      GUI& gui = *w.gui;
      GuiProbe probe(gui);
      std::ostringstream console;
      probe.set_console(console);
      probe.set_engine_folder(folder.path());
      w.desktop->choices.push_back(file);
      gui.open();
      ASSERT_TRUE(probe.table1) << file;
      const bool grid_file = file.ends_with(".txt");
      const std::string name = probe.input.filename;
      folder.write("VLT_Results/VTSummary_" + name + ".out", "the file\nthe verdict\n" + std::string(60, 'x') + "\n");
      gui.show_results(folder / "engine", "");
      const std::string where = std::string(size) + ", " + name;
      ASSERT_TRUE(w.until([&] { return w.winfo("viewable", probe.run_button.path()) == 1; })) << where;
      gui.interp.update_idletasks();

      const int screen_w = w.winfo("screenwidth", "."), screen_h = w.winfo("screenheight", ".");
      const int left = w.winfo("rootx", "."), top = w.winfo("rooty", ".");
      const int right = left + w.winfo("width", "."), bottom = top + w.winfo("height", ".");
      EXPECT_LE(right, screen_w) << where;
      EXPECT_LE(bottom, screen_h) << where;
      const tk::Widget& table = probe.table1->widget();
      const std::string table_bar = gui.interp.call({"grid", "slaves", table.path(), "-row", 0, "-column", 1});
      EXPECT_EQ(table_bar.empty(), !grid_file) << where << ": the grid scrolls, the short list fits";
      for (const std::string& path : {std::string(".input_box"), std::string(".models_box"),
                                      std::string(".frame_borde3"), std::string(".frame_borde4"), table.path(),
                                      table_bar, probe.run_button.path(), probe.resultado_widget.path(),
                                      std::string(".frame_borde4.inner.y_scroll")}) {
        if (path.empty()) continue;  // a table that fits shows no scrollbar
        const int x = w.winfo("rootx", path), y = w.winfo("rooty", path);
        EXPECT_GE(x, left) << where << ": " << path;
        EXPECT_GE(y, top) << where << ": " << path;
        EXPECT_LE(x + w.winfo("width", path), right) << where << ": " << path;
        EXPECT_LE(y + w.winfo("height", path), bottom) << where << ": " << path;
        EXPECT_GT(w.winfo("height", path), 10) << where << ": " << path;
      }
      // Nothing is squeezed below what it needs but the two that scroll.
      for (const std::string& path : {std::string(".models_box"), probe.run_button.path(), std::string(".input_box")}) {
        EXPECT_EQ(w.winfo("width", path), w.winfo("reqwidth", path)) << where << ": " << path;
        EXPECT_EQ(w.winfo("height", path), w.winfo("reqheight", path)) << where << ": " << path;
      }
    }
  }
}

// ---- a run watched by a second client ----

// The pixels of `colour` (0xRRGGBB) in a rectangle of a 24-bit screen.
int pixels_of(Display* d, unsigned long colour, int x, int y, int width, int height) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return -1;
  int n = 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) n += (XGetPixel(image, i, j) & 0xFFFFFF) == colour;
  }
  XDestroyImage(image);
  return n;
}

void send_protocol(Display* d, Window to, const char* protocol) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, protocol, False));
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = static_cast<long>(to);
  XSendEvent(d, to, False, NoEventMask, &event);
  XFlush(d);
}

TEST(PrivateScreen, DuringARunTheWindowRepaintsAnswersPingsAndClosesOnRequest) {
  PrivateScreen screen("1280x1024x24", 96);
  ASSERT_FALSE(screen.name.empty()) << "Xvfb did not start";
  TempFolder folder;
  WindowOn w(screen);
  GUI& gui = *w.gui;
  GuiProbe probe(gui);
  std::ostringstream console;
  probe.set_console(console);
  probe.set_engine_folder(folder.path());
  probe.hold_loaded_file("./", "m1.txt");
  probe.set_run_enabled(true);
  folder.script("Velutra_v1.2.2_U", "echo $$ > \"$(dirname \"$0\")/pid\"; echo 'progress 0.5'; exec sleep 60");
  ASSERT_TRUE(w.until([&] { return w.winfo("viewable", probe.run_button.path()) == 1; }));

  Display* other = XOpenDisplay(screen.name.c_str());
  ASSERT_NE(other, nullptr);
  const Window root = DefaultRootWindow(other);
  const Window frame = w.wrapper(other);
  // The window lists the ping among its protocols.
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(other, frame, &protocols, &count));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char* name = XGetAtomName(other, protocols[i]);
    names.emplace_back(name);
    XFree(name);
  }
  XFree(protocols);
  EXPECT_EQ(names, (std::vector<std::string>{"WM_DELETE_WINDOW", "_NET_WM_PING"}));
  XSelectInput(other, root, SubstructureNotifyMask);

  int green_before = -1, green_covered = -1, green_unrepainted = -1;
  bool repainted = false, ping_answered = false;
  Clock::time_point close_sent{};
  const tk::Command watch = gui.interp.command([&](const tk::Args&) {
    const std::string bar = probe.pb.path();
    // The bar's colour, "green", as Tk makes it.
    const std::vector<std::string> rgb = tk::split_list(gui.interp, gui.interp.call({"winfo", "rgb", ".", "green"}));
    const unsigned long green = ((std::stoul(rgb[0]) >> 8) << 16) | ((std::stoul(rgb[1]) >> 8) << 8) | (std::stoul(rgb[2]) >> 8);
    const auto bar_green = [&] {
      return pixels_of(other, green, w.winfo("rootx", bar), w.winfo("rooty", bar), w.winfo("width", bar),
                       w.winfo("height", bar));
    };
    w.until([&] { return probe.pb.cget("-value") == "60.0"; }, std::chrono::milliseconds(2000));
    w.until([] { return false; }, std::chrono::milliseconds(200));
    green_before = bar_green();
    // Another window covers the whole screen, then goes.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(other, DefaultScreen(other));
    const Window cover = XCreateWindow(other, root, 0, 0, 1280, 1024, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(other, cover);
    XSync(other, False);
    w.until([] { return false; }, std::chrono::milliseconds(200));
    green_covered = bar_green();
    XDestroyWindow(other, cover);
    XSync(other, False);
    green_unrepainted = bar_green();  // nothing but the window itself draws the bar again
    repainted = w.until([&] { return bar_green() > 0; }, std::chrono::milliseconds(2000));

    // A ping is answered on the root window.
    send_protocol(other, frame, "_NET_WM_PING");
    const Atom ping = XInternAtom(other, "_NET_WM_PING", False);
    ping_answered = w.until([&] {
      XEvent event;
      while (XCheckTypedEvent(other, ClientMessage, &event)) {
        if (event.xclient.window == root && static_cast<Atom>(event.xclient.data.l[0]) == ping &&
            static_cast<Window>(event.xclient.data.l[2]) == frame) {
          return true;
        }
      }
      return false;
    }, std::chrono::milliseconds(2000));

    send_protocol(other, frame, "WM_DELETE_WINDOW");
    close_sent = Clock::now();
    return std::string();
  });
  gui.interp.call({"after", 300, watch});
  gui.Velutra();
  const auto closing = Clock::now() - close_sent;
  XCloseDisplay(other);

  EXPECT_GT(green_before, 0) << "the bar at 60 shows green";
  EXPECT_EQ(green_covered, 0) << "the cover hides it";
  EXPECT_EQ(green_unrepainted, 0) << "the server keeps no copy of the window";
  EXPECT_TRUE(repainted) << "the window repaints the bar while the engine runs";
  EXPECT_TRUE(ping_answered);
  EXPECT_EQ(w.desktop->exit_status, 0) << "the close request ends the program";
  EXPECT_LT(closing, std::chrono::milliseconds(1500));
  const pid_t engine = static_cast<pid_t>(std::stol(folder.read("pid")));
  EXPECT_TRUE(::kill(engine, 0) != 0 && errno == ESRCH) << "the engine is ended and collected";
  EXPECT_TRUE(w.desktop->errors.empty());
  EXPECT_TRUE(w.desktop->infos.empty());
}

// ---- a large load watched by a second client ----

// While a large continuous file loads, the window handles its events
// between the reading's steps: it answers a ping, INPUT is greyed, Escape
// ends the load with the load reset and no box, and a request to close ends
// the program.
TEST(PrivateScreen, DuringALargeLoadTheWindowAnswersAndEscapeOrClosingEndsIt) {
  PrivateScreen screen("1280x1024x24", 96);
  ASSERT_FALSE(screen.name.empty()) << "Xvfb did not start";
  TempFolder folder;
  std::string text = "#format,,,\n4,,,\n3,2,1\n3,2,1\nnotes\nPF,PM,MF,MM\n";
  const std::string row = "21.37,22.05,23.61,20.98\n";
  while (text.size() < (std::size_t(40) << 20)) text += row;
  const std::string file = folder.write("large.csv", text);
  text = {};
  WindowOn w(screen);
  GUI& gui = *w.gui;
  GuiProbe probe(gui);
  ASSERT_TRUE(w.until([&] { return w.winfo("viewable", probe.run_button.path()) == 1; }));
  Display* other = XOpenDisplay(screen.name.c_str());
  ASSERT_NE(other, nullptr);
  const Window root = DefaultRootWindow(other), frame = w.wrapper(other);
  XSelectInput(other, root, SubstructureNotifyMask);

  // The first turn of the events comes between two steps of the reading.
  bool loading = false, escaped_while_loading = false, input_greyed = false;
  const tk::Command escape = gui.interp.command([&](const tk::Args&) {
    escaped_while_loading = loading;
    input_greyed = probe.input_button.instate("disabled");
    gui.interp.call({"event", "generate", ".", "<KeyPress>", "-keysym", "Escape"});
    return std::string();
  });
  gui.interp.call({"after", 0, escape});
  w.desktop->choices.push_back(file);
  loading = true;
  gui.open();
  loading = false;
  EXPECT_TRUE(escaped_while_loading);
  EXPECT_TRUE(input_greyed) << "INPUT does nothing while a file loads";
  EXPECT_FALSE(probe.input_button.instate("disabled"));
  EXPECT_FALSE(probe.table1);
  EXPECT_EQ(probe.input.filename, "");
  EXPECT_TRUE(w.desktop->errors.empty());
  EXPECT_FALSE(w.desktop->exit_status);

  bool ping_answered_while_loading = false, closed_while_loading = false;
  const Atom ping = XInternAtom(other, "_NET_WM_PING", False);
  const tk::Command send_ping = gui.interp.command([&](const tk::Args&) {
    send_protocol(other, frame, "_NET_WM_PING");
    return std::string();
  });
  // Looks for the answer every few milliseconds (on a loaded machine it may
  // take a while to come); once it has come, or the load is over, asks the
  // window to close.
  tk::Command look_and_close;
  look_and_close = gui.interp.command([&](const tk::Args&) {
    XEvent event;
    while (XCheckTypedEvent(other, ClientMessage, &event)) {
      if (event.xclient.window == root && static_cast<Atom>(event.xclient.data.l[0]) == ping) {
        ping_answered_while_loading = loading;
      }
    }
    if (loading && !ping_answered_while_loading) {
      gui.interp.call({"after", 10, look_and_close});
      return std::string();
    }
    closed_while_loading = loading;
    send_protocol(other, frame, "WM_DELETE_WINDOW");
    return std::string();
  });
  gui.interp.call({"after", 0, send_ping});
  gui.interp.call({"after", 10, look_and_close});
  w.desktop->choices.push_back(file);
  loading = true;
  gui.open();
  loading = false;
  XCloseDisplay(other);
  EXPECT_TRUE(ping_answered_while_loading);
  EXPECT_TRUE(closed_while_loading);
  EXPECT_EQ(w.desktop->exit_status, 0) << "the close request ends the program";
  EXPECT_FALSE(probe.table1);
}

}  // namespace
}  // namespace velutra::testing
