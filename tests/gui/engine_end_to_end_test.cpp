// The real program and the real engine side by side: both executables
// copied into one folder, started on a private X server, and driven the way
// a user would: INPUT, the file chooser, RUN, the "Info" box. The test talks
// to the program through Tk's send, which needs an X server with access
// control, so the server gets an authorization cookie of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "helpers/child_process.hpp"
#include "helpers/temp_folder.hpp"
#include "tk/interp.hpp"

namespace velutra::testing {
namespace {

const std::string kExamples = VELUTRA_EXAMPLES;

// An Xvfb with an authorization file; the display number comes back
// through a pipe.
struct AuthorizedDisplay {
  pid_t pid = -1;
  std::string name;
  std::string auth;

  explicit AuthorizedDisplay(const TempFolder& folder) : auth(folder / "xauth") {
    std::random_device random;
    char cookie[33];
    for (int i = 0; i < 32; ++i) cookie[i] = "0123456789abcdef"[random() % 16];
    cookie[32] = '\0';
    // The server takes every cookie of its file at start; the client looks
    // one up by display number, added once the number is known.
    folder.write("xauth", "", 0600);
    if (!xauth_add(":0", cookie)) return;
    const std::string started = start_xvfb(pid, auth);
    if (!started.empty() && xauth_add(started, cookie)) name = started;
  }
  ~AuthorizedDisplay() { stop(pid); }

  bool xauth_add(const std::string& display, const char* cookie) const {
    const pid_t p = spawn({"/usr/bin/xauth", "-q", "-f", auth, "add", display, "MIT-MAGIC-COOKIE-1", cookie}, {});
    return p > 0 && wait_for(p) == 0;
  }
};

class EngineEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* exe : {VELUTRA_DESK_PATH, VELUTRA_ENGINE_EXE}) {
      const std::filesystem::path from(exe);
      std::filesystem::copy_file(from, folder / from.filename().string());
    }
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    // The program's console lines go to a file of the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    desk = spawn({folder / "VelutraDesk"}, {"DISPLAY=" + x.name, "XAUTHORITY=" + x.auth}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(desk, 0);

    // The test's own interpreter on the same display; the environment is
    // put back at once, Tk has connected by then.
    const std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string old_auth = std::getenv("XAUTHORITY") ? std::getenv("XAUTHORITY") : "";
    setenv("DISPLAY", x.name.c_str(), 1);
    setenv("XAUTHORITY", x.auth.c_str(), 1);
    driver = std::make_unique<tk::Interp>();
    old_display.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", old_display.c_str(), 1);
    old_auth.empty() ? unsetenv("XAUTHORITY") : setenv("XAUTHORITY", old_auth.c_str(), 1);
    driver->call({"wm", "withdraw", "."});

    const std::string self = driver->call({"tk", "appname"});
    ASSERT_TRUE(wait_until([&] {
      for (const std::string& name : tk::split_list(*driver, driver->call({"winfo", "interps"}))) {
        if (name != self) app = name;
      }
      return !app.empty() && remote({"winfo", "ismapped", "."}) == "1";
    })) << "the program did not come up";
  }

  void TearDown() override {
    if (driver && !app.empty()) driver->try_call({"send", app, "after 0 {destroy .}"});
    if (desk > 0) {
      for (int i = 0; i < 100 && waitpid(desk, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      stop(desk);
    }
    driver.reset();
  }

  // One command run in the program, given as words; its result.
  std::string remote(std::initializer_list<tk::Obj> words) {
    std::string result;
    if (!try_remote(words, result)) throw tk::TclError(result);
    return result;
  }
  bool try_remote(std::initializer_list<tk::Obj> words, std::string& result) {
    try {
      result = driver->call({"send", app, tk::Obj::list(words).str()});
      return true;
    } catch (const tk::TclError& e) {
      result = e.what();
      return false;
    }
  }
  // The same from the program's own event loop, without waiting for it: for
  // commands that open a modal box. (Run inside the command that Tk's send
  // delivers, a modal box would take later sends into its own loop.)
  void remote_later(std::initializer_list<tk::Obj> words) {
    driver->call({"send", app, tk::Obj::list({"after", "0", tk::Obj::list(words)}).str()});
  }
  bool remote_true(std::initializer_list<tk::Obj> words) {
    std::string result;
    return try_remote(words, result) && result == "1";
  }

  bool wait_until(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
  }

  // INPUT, then the chooser answered with `path` and its Open button.
  void choose(const std::string& path) {
    remote_later({".input_box.inner.input", "invoke"});
    ASSERT_TRUE(wait_until([&] {
      return remote_true({"winfo", "exists", ".__tk_filedialog"}) && remote_true({"winfo", "ismapped", ".__tk_filedialog"});
    })) << "no file chooser";
    remote({".__tk_filedialog.contents.f2.ent", "delete", "0", "end"});
    remote({".__tk_filedialog.contents.f2.ent", "insert", "0", path});
    remote_later({".__tk_filedialog.contents.f2.ok", "invoke"});
    ASSERT_TRUE(wait_until([&] {
      return !remote_true({"winfo", "ismapped", ".__tk_filedialog"}) &&
             !remote_true({"winfo", "ismapped", ".frame_borde4"}) && !remote_true({".container5.run", "instate", "disabled"});
    })) << path << " did not load; an error box: " << box_text();
  }

  std::string box_text() {
    std::string text;
    if (remote_true({"winfo", "exists", ".__tk__messagebox"})) try_remote({".__tk__messagebox.msg", "cget", "-text"}, text);
    return text;
  }

  // RUN, then the "Info" box closed with OK.
  void run_and_close_info() {
    remote_later({".container5.run", "invoke"});
    ASSERT_TRUE(wait_until([&] {
      return remote_true({"winfo", "exists", ".__tk__messagebox"}) && remote_true({"winfo", "ismapped", ".__tk__messagebox"});
    })) << "no box after RUN";
    EXPECT_EQ(remote({"wm", "title", ".__tk__messagebox"}), "Info");
    EXPECT_EQ(box_text(), "Velutra finished!");
    remote_later({".__tk__messagebox.ok", "invoke"});
    ASSERT_TRUE(wait_until([&] { return remote_true({"winfo", "ismapped", ".frame_borde4"}); })) << "no results";
  }

  std::string pane_line(int n) {
    return remote({".frame_borde4.inner.resultado", "get", std::to_string(n) + ".0", std::to_string(n) + ".end"});
  }
  void expect_summary_reads_in_pane(const std::string& summary);
  // Tk counts characters, not bytes: the character index of byte `byte`.
  static std::size_t tk_index(const std::string& line, std::size_t byte) {
    std::size_t chars = 0;
    for (std::size_t b = 0; b < byte && b < line.size(); ++b) chars += (static_cast<unsigned char>(line[b]) & 0xC0) != 0x80;
    return chars;
  }
  std::string tags_at(const std::string& index) {
    return remote({".frame_borde4.inner.resultado", "tag", "names", index});
  }

  TempFolder folder{"velutra end to end [1] $x"};
  AuthorizedDisplay x{folder};
  pid_t desk = -1;
  std::unique_ptr<tk::Interp> driver;
  std::string app;
};

// The pane shows each summary line after one space in Purisa 12: lines of
// prose must fit its text area whole, and each cell of a table (cells
// parted by one tab) must start on its own tab stop, not pushed past it by
// the cell before.
void EngineEndToEnd::expect_summary_reads_in_pane(const std::string& summary) {
  const std::string pane = ".frame_borde4.inner.resultado";
  ASSERT_EQ(remote({"font", "actual", tk::Obj::list({"Purisa", 12}), "-family"}), "Purisa")
      << "the Purisa font is missing (Debian's fonts-tlwg-purisa)";
  int inset = 0;
  for (const char* option : {"-borderwidth", "-highlightthickness", "-padx"}) {
    inset += std::stoi(remote({pane, "cget", option}));
  }
  const int text_area = std::stoi(remote({"winfo", "width", pane})) - 2 * inset;
  std::vector<int> stops;
  for (const std::string& stop : tk::split_list(*driver, remote({pane, "cget", "-tabs"}))) stops.push_back(std::stoi(stop));
  ASSERT_EQ(stops.size(), 2u);

  std::vector<std::string> lines;
  std::istringstream in(summary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 20u);
  int tables = 0;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const int at = r == 0 ? 3 : r == 1 ? 5 : static_cast<int>(r) + 4;
    const std::string shown = pane_line(at);
    ASSERT_EQ(shown, " " + lines[r]) << "pane line " << at;
    if (lines[r].find('\t') == std::string::npos) {
      EXPECT_LE(std::stoi(remote({"font", "measure", tk::Obj::list({"Purisa", 12}), shown})), text_area) << shown;
      continue;
    }
    ++tables;
    // Cell k (from 0) starts after the k-th tab; tab stop k - 1 is at
    // stops[0] + (k - 1) * (stops[1] - stops[0]).
    int cell = 0;
    for (std::size_t c = 0; c < shown.size(); ++c) {
      if (shown[c] != '\t') continue;
      ++cell;
      const std::string start = std::to_string(at) + "." + std::to_string(tk_index(shown, c + 1));
      const int x = std::stoi(remote({pane, "count", "-update", "-xpixels", std::to_string(at) + ".0", start}));
      EXPECT_EQ(x, stops[0] + (cell - 1) * (stops[1] - stops[0])) << "cell " << cell << " of: " << shown;
    }
  }
  EXPECT_GT(tables, 20);
}

TEST_F(EngineEndToEnd, DiscreteAndContinuousFilesRunAndShowTheirSummaries) {
  struct Case {
    const char* file;
    const char* headline;
    const char* conclusion;
  } cases[] = {
      {"wing_pattern.txt", " wing_pattern.txt: 69 matings, 3 x 3 types", " Not random: sexual isolation, no selection."},
      {"body_length.csv", " body_length.csv: 20 mated pairs", " Assortative mating (r = 0.70, p = 0.0008)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    choose(kExamples + "/" + c.file);
    if (HasFatalFailure()) return;
    run_and_close_info();
    if (HasFatalFailure()) return;

    const std::string summary_name = "VLT_Results/VTSummary_" + std::string(c.file) + ".out";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / summary_name));
    EXPECT_EQ(pane_line(1), "RESULTS");
    EXPECT_EQ(pane_line(3), c.headline);
    EXPECT_EQ(pane_line(5), c.conclusion);
    EXPECT_EQ(tags_at("3.1"), "normal");
    EXPECT_EQ(tags_at("5.1"), "normal verde");  // the conclusion, in green
    EXPECT_EQ(tags_at("7.1"), "normal");
    EXPECT_FALSE(remote_true({".container5.run", "instate", "disabled"}));
    expect_summary_reads_in_pane(folder.read(summary_name));
  }
  EXPECT_NE(folder.read("console").find("Summary file found: " + folder.path() + "/VLT_Results/VTSummary_body_length.csv.out"),
            std::string::npos)
      << folder.read("console");

  // Closing the window ends the program with status 0.
  remote_later({"destroy", "."});
  int status = -1;
  ASSERT_TRUE(wait_until([&] { return waitpid(desk, &status, WNOHANG) == desk; }));
  desk = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  app.clear();
}

}  // namespace
}  // namespace velutra::testing
