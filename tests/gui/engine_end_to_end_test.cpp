// The real program and the real engine side by side: both executables
// copied into one folder, started on a private X server, and driven the way
// a user would: INPUT, the file chooser, RUN, the "Info" box.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "base/contract.hpp"
#include "base/utf8.hpp"
#include "helpers/child_process.hpp"
#include "helpers/remote_window.hpp"
#include "helpers/temp_folder.hpp"
#include "helpers/wait.hpp"

namespace velutra::testing {
namespace {

const std::string kExamples = VELUTRA_EXAMPLES;

class EngineEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* exe : {VELUTRA_DESK_PATH, VELUTRA_ENGINE_EXE}) {
      const std::filesystem::path from(exe);
      std::filesystem::copy_file(from, folder / from.filename().string());
    }
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    driver = x.driver();
    const std::vector<std::string> known{driver->call({"tk", "appname"})};
    // The program's console lines go to a file of the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    desk = spawn({folder / "VelutraDesk"}, {"DISPLAY=" + x.name, "XAUTHORITY=" + x.auth}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(desk, 0);
    const std::string app = new_application(*driver, known);
    ASSERT_FALSE(app.empty()) << "the program did not come up";
    window = std::make_unique<RemoteWindow>(*driver, app);
  }

  void TearDown() override {
    if (window) window->close();
    if (desk > 0) {
      wait_until([&] { return waitpid(desk, nullptr, WNOHANG) != 0; }, std::chrono::seconds(2));
      stop(desk);
    }
    window.reset();
    driver.reset();
  }

  std::string tags_at(const std::string& index) {
    return window->remote({".frame_borde4.inner.resultado", "tag", "names", index});
  }
  void expect_summary_reads_in_pane(const std::string& summary);
  // Tk counts characters, not bytes: the character index of byte `byte`.
  static std::size_t tk_index(const std::string& line, std::size_t byte) {
    std::size_t chars = 0;
    for (std::size_t b = 0; b < byte && b < line.size(); ++b) chars += (static_cast<unsigned char>(line[b]) & 0xC0) != 0x80;
    return chars;
  }

  TempFolder folder{"velutra end to end [1] $x"};
  const AuthorizedDisplay& x = AuthorizedDisplay::shared();
  pid_t desk = -1;
  std::unique_ptr<tk::Interp> driver;
  std::unique_ptr<RemoteWindow> window;
};

// The pane shows each summary line after one space in Purisa 12: lines of
// prose must fit its text area whole, and each cell of a table (cells
// parted by one tab) must start on its own tab stop, not pushed past it by
// the cell before.
void EngineEndToEnd::expect_summary_reads_in_pane(const std::string& summary) {
  RemoteWindow& w = *window;
  const std::string pane = ".frame_borde4.inner.resultado";
  ASSERT_EQ(w.remote({"font", "actual", tk::Obj::list({"Purisa", 12}), "-family"}), "Purisa")
      << "the Purisa font is missing (Debian's fonts-tlwg-purisa)";
  int inset = 0;
  for (const char* option : {"-borderwidth", "-highlightthickness", "-padx"}) {
    inset += std::stoi(w.remote({pane, "cget", option}));
  }
  const int text_area = std::stoi(w.remote({"winfo", "width", pane})) - 2 * inset;
  std::vector<int> stops;
  for (const std::string& stop : tk::split_list(*driver, w.remote({pane, "cget", "-tabs"}))) stops.push_back(std::stoi(stop));
  ASSERT_EQ(stops.size(), 2u);
  std::vector<std::string> lines;
  std::istringstream in(summary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 20u);
  int tables = 0;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const int at = r == 0 ? 3 : r == 1 ? 5 : static_cast<int>(r) + 4;
    const std::string shown = w.pane_line(at);
    ASSERT_EQ(shown, " " + lines[r]) << "pane line " << at;
    if (lines[r].find('\t') == std::string::npos) {
      EXPECT_LE(std::stoi(w.remote({"font", "measure", tk::Obj::list({"Purisa", 12}), shown})), text_area) << shown;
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
      const int x = std::stoi(w.remote({pane, "count", "-update", "-xpixels", std::to_string(at) + ".0", start}));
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
  RemoteWindow& w = *window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(w.choose(kExamples + "/" + c.file)) << "did not load; an error box: " << w.box_text();
    w.press_run();
    ASSERT_TRUE(wait_until([&] { return w.box_is_open(); })) << "no box after RUN";
    EXPECT_EQ(w.remote({"wm", "title", ".__tk__messagebox"}), "Info");
    EXPECT_EQ(w.box_text(), "Velutra finished!");
    ASSERT_TRUE(w.close_box_and_wait_for_results()) << "no results";

    const std::string summary_name = "VLT_Results/VTSummary_" + std::string(c.file) + ".out";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / summary_name));
    EXPECT_EQ(w.pane_line(1), "RESULTS");
    EXPECT_EQ(w.pane_line(3), c.headline);
    EXPECT_EQ(w.pane_line(5), c.conclusion);
    EXPECT_EQ(tags_at("3.1"), "normal");
    EXPECT_EQ(tags_at("5.1"), "normal verde");  // the conclusion, in green
    EXPECT_EQ(tags_at("7.1"), "normal");
    EXPECT_FALSE(w.remote_true({".container5.run", "instate", "disabled"}));
    expect_summary_reads_in_pane(folder.read(summary_name));
  }
  EXPECT_NE(folder.read("console").find("Summary file found: " + folder.path() + "/VLT_Results/VTSummary_body_length.csv.out"),
            std::string::npos)
      << folder.read("console");

  // Closing the window ends the program with status 0.
  w.remote_later({"destroy", "."});
  int status = -1;
  ASSERT_TRUE(wait_until([&] { return waitpid(desk, &status, WNOHANG) == desk; }));
  desk = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  window.reset();
}

// Two names the engine and the window must both carry whole: one so long
// that the summary's name is cut with a hash, and one with a byte that is no
// UTF-8, picked in the real file chooser from its list. Each runs, and its
// summary is found under the name the contract gives it and shown.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(EngineEndToEnd, AVeryLongNameAndANameThatIsNotUtf8RunAndShowTheirSummaries) {
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"a name of 251 bytes", std::string(247, 'm') + ".txt"},
      {"a byte that is no UTF-8", "wing\xFF pattern.txt"},
  };
  RemoteWindow& w = *window;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string inputs = folder / ("inputs " + std::to_string(++n));
    std::filesystem::create_directories(inputs);
    std::filesystem::copy_file(kExamples + "/wing_pattern.txt", inputs + "/" + c.file);
    // The listed name as the test reads it: a byte that is no character as U+FFFD.
    ASSERT_TRUE(w.choose_only_file_in(inputs, repair_utf8(c.file))) << "did not load; an error box: " << w.box_text();
    w.press_run();
    ASSERT_TRUE(wait_until([&] { return w.box_is_open(); })) << "no box after RUN";
    EXPECT_EQ(w.box_text(), "Velutra finished!");
    ASSERT_TRUE(w.close_box_and_wait_for_results()) << "no results";
    const std::string summary = folder / ("VLT_Results/" + contract::summary_file_name(c.file));
    EXPECT_TRUE(std::filesystem::is_regular_file(summary));
    EXPECT_LE(contract::summary_file_name(c.file).size(), 255u);
    // The summary's headline, as the pane shows a line (a byte that is no
    // UTF-8 as U+FFFD).
    std::istringstream lines(read_file(summary));
    std::string headline;
    std::getline(lines, headline);
    EXPECT_NE(headline.find(": 69 matings, 3 x 3 types"), std::string::npos) << headline;
    EXPECT_EQ(w.pane_line(3), " " + repair_utf8(headline));
    EXPECT_NE(folder.read("console").find("Summary file found: " + summary), std::string::npos) << folder.read("console");
  }
}

}  // namespace
}  // namespace velutra::testing
