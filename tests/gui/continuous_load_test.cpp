#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gui_fixture.hpp"
#include "list_geometry.hpp"
#include "tables/table_treeview.hpp"

namespace velutra::testing {
namespace {

namespace fs = std::filesystem;

class ContinuousLoadTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    dir = fs::temp_directory_path() / ("velutra_continuous_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    GuiTest::TearDown();
    fs::remove_all(dir);
  }

  static std::string fixture(const std::string& name) {
    return std::string(VELUTRA_TEST_DATA) + "/continuous/" + name;
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  TableTreeview* list() { return dynamic_cast<TableTreeview*>(probe().table1.get()); }

  std::vector<std::vector<std::string>> shown() {
    std::vector<std::vector<std::string>> out;
    TableTreeview* t = list();
    for (const std::string& item : tk::split_list(interp(), t->tree.call({"children", ""}))) {
      auto& row = out.emplace_back();
      for (const std::string& h : t->col_headers) row.push_back(t->tree.call({"set", item, h}));
    }
    return out;
  }

  int area(const char* option) { return std::stoi(probe().frame_borde3.cget(option)); }
  std::size_t container_children() {
    return tk::split_list(interp(), interp().call({"winfo", "children", probe().container3.path()})).size();
  }

  fs::path dir;
};

TEST_F(ContinuousLoadTest, Format4FileLoadsIntoAList) {
  choose(fixture("format4.csv"));
  EXPECT_TRUE(desktop->errors.empty()) << desktop->errors.front();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(probe().input.format, 4);
  EXPECT_EQ(list()->col_headers, (std::vector<std::string>{"Pop Fem", "Pop Males", "Mat Fem", "Mat Male"}));
  const auto rows = shown();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"10", "12", "3", "4"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"10", "12", "2", ""}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{" 8", "9", "1", "1"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"7,5", "9", "1", "x"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"[exit 7]", "$env(HOME)", "{", "say \"hi\""}));
  // The area holds the list (its canvas of 400 x 350, the canvas's edge, any
  // scrollbars), the padding of 10 on each side and its own border, and the
  // 15 pixels a format-4 list has more.
  EXPECT_EQ(area("-width"), winfo("reqwidth", list()->widget().path()) + 2 * (10 + area("-borderwidth")) + 15);
  EXPECT_EQ(area("-height"), winfo("reqheight", list()->widget().path()) + 2 * (10 + area("-borderwidth")));
  EXPECT_EQ(grid_options(list()->widget())["-padx"], "10");
  EXPECT_EQ(list()->widget().winfo("parent"), probe().container3.path());
  EXPECT_TRUE(list()->widget().winfo("ismapped") == "1");
  EXPECT_TRUE(probe().input.isfile);
  EXPECT_TRUE(run_enabled());
}

TEST_F(ContinuousLoadTest, Format5FileWithSemicolonsLoads) {
  choose(fixture("format5_semicolon.csv"));
  EXPECT_TRUE(desktop->errors.empty());
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(probe().input.format, 5);
  EXPECT_EQ(list()->col_headers, (std::vector<std::string>{"Mat Fem", "Mat Male"}));
  const auto rows = shown();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"3,5", "4"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"a;b", "c"}));
  EXPECT_EQ(area("-width"), winfo("reqwidth", list()->widget().path()) + 2 * (10 + area("-borderwidth")));
  EXPECT_EQ(area("-height"), winfo("reqheight", list()->widget().path()) + 2 * (10 + area("-borderwidth")));
  EXPECT_TRUE(run_enabled());
}

TEST_F(ContinuousLoadTest, OnlyTheLeadingRowsGiveAnEmptyList) {
  choose(fixture("six_rows.csv"));
  ASSERT_NE(list(), nullptr);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(run_enabled());
}

// Lists of both formats, short and long, with narrow and wide cells, as the
// INPUT command shows them.
std::vector<std::pair<std::string, std::string>> sample_lists() {
  struct Case {
    int format;
    int rows;
    std::string cell;
  };
  const std::string wide(40, '8');
  const Case cases[] = {
      {4, 3, "1"}, {4, 15, "1"}, {4, 16, wide}, {4, 40, "1"}, {4, 5000, wide},
      {5, 3, "1"}, {5, 15, wide}, {5, 16, "1"}, {5, 40, wide}, {5, 5000, "1"},
  };
  std::vector<std::pair<std::string, std::string>> out;
  for (const Case& c : cases) {
    const int ncols = c.format == 4 ? 4 : 2;
    std::string text = c.format == 4 ? "#format,,,\n4,,,\n3,2,1\n3,2,1\nx\nPF,PM,MF,MM\n" : "#format,\n5\n1\n1\nx\nMF,MM\n";
    for (int i = 1; i <= c.rows; ++i) {
      text += std::to_string(i);
      for (int k = 1; k < ncols; ++k) text += "," + c.cell;
      text += "\n";
    }
    out.emplace_back("format " + std::to_string(c.format) + ", " + std::to_string(c.rows) + " rows of " +
                         (c.cell.size() > 1 ? "wide" : "narrow") + " cells",
                     text);
  }
  return out;
}

// Whatever room the input table area gives, every row the list counts as in
// view is seen whole, a list without scrollbars shows all of itself, and
// at the right and bottom ends the last column and the last row are seen
// whole.
TEST_F(ContinuousLoadTest, TheLastColumnAndRowAreSeenWholeAtTheEnds) {
  for (const auto& [name, text] : sample_lists()) {
    choose(write("list.csv", text));
    TableTreeview* t = list();
    ASSERT_NE(t, nullptr) << name;
    expect_start_seen(interp(), *t, name + ", after loading");
    expect_rows_seen_whole(interp(), *t, name + ", after loading");
    if (!t->scroll_y.is_gridded()) {
      EXPECT_EQ(static_cast<std::size_t>(t->shown_rows()), t->row_count()) << name << ": rows out of reach";
      expect_last_column_seen_whole(interp(), *t, name + ", with no scrollbars");
    }
    expect_ends_seen_whole(interp(), *t, name);
  }
}

// The input table area gives the list the width it asks for (its canvas
// and, when shown, its vertical scrollbar), so after loading the last column
// is seen whole, and a list whose rows all fit has no scrollbars. (Its
// height cannot grow the same way at the window's default size, which has 8
// pixels to spare below a list area 350 high; the list fits its rows in view
// to the height it gets, as the test above shows.)
TEST_F(ContinuousLoadTest, TheListGetsTheWidthItAsksFor) {
  for (const auto& [name, text] : sample_lists()) {
    choose(write("list.csv", text));
    TableTreeview* t = list();
    ASSERT_NE(t, nullptr) << name;
    EXPECT_GE(winfo("width", t->canvas.path()), winfo("reqwidth", t->canvas.path())) << name;
    expect_last_column_seen_whole(interp(), *t, name + ", after loading");
    const bool all_rows = static_cast<std::size_t>(t->shown_rows()) == t->row_count();
    EXPECT_EQ(t->scroll_y.is_gridded(), !all_rows) << name << ": " << t->shown_rows() << " rows in view";
  }
}

// A refused file after a good one: its box (or none), no list, nothing left
// behind in the area, RUN off.
TEST_F(ContinuousLoadTest, RefusedFilesEndInTheLoadReset) {
  struct Case {
    std::string path;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {fixture("tabs.tsv"), {"Wrong continuous format in tabs.tsv"}},
      {fixture("format5_row4.csv"), {}},
      {write("short.csv", "#format,\n4\n1,2,3\n"), {"Too few rows in short.csv: the file ends before row 6"}},
      {write("[exit 7].csv", "#format,\n4\n1,2\n"), {"Wrong number of items 2, in row 3 for format 4 [exit 7].csv"}},
      {write("bad4.csv", "#format,\n4\n1,2,3\n1,2,3\n\na,b,c,d\n1,2,3,4\n\n"),
       {"Wrong number of columns in row 8 of format 4 file bad4.csv"}},
      {write("binary.csv", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe,;", 15)), {"Cannot read binary.csv: line 1 is not UTF-8 text"}},
      {write("nul.csv", std::string("#format,\n4\n1,\0,3\n", 17)), {"Cannot read nul.csv: line 3 holds a NUL character"}},
      {write("open.csv", "#format,\n5\n1\n1\n\"x\na,b\n"), {"Cannot read open.csv: the quoted cell in row 5 (line 5) is never closed"}},
      {dir.string() + "/missing.csv", {"Cannot open missing.csv: No such file or directory"}},
      // Where the message says too little, what mends the file after two line ends.
      {write("empty.csv", ""), {"Wrong continuous format in empty.csv\n\nThe file is empty."}},
      {write("saved.csv", "#format\n1\n# types\n2\n#matings\n5 1\n2 6\n"),
       {"Wrong continuous format in saved.csv\n\nIt reads as a discrete mating file (its lines #format, "
        "#matings and the others): save it with the extension .txt or .dat, since the extension decides how a "
        "file is read."}},
      {write("wide.csv", std::string("\xff\xfe#\0f\0o\0r\0m\0a\0t\0,\0\n\0", 18)),
       {"Cannot read wide.csv: line 1 is not UTF-8 text\n\nThe file is saved as UTF-16; save it as UTF-8."}},
      {write("comma.csv", "#format,\n5\n1\n1\n\nMat Fem,Mat Male\n1,2\n12,5,13\n"),
       {"Wrong number of columns in format 5 file comma.csv\n\nRow 8 has 3 cells where 2 are expected. If "
        "12,5 (cells 1 and 2) is one number with a decimal comma, write it with a decimal point (12.5), or "
        "separate the cells with semicolons."}},
      {write("two.csv", "#format,\n2\n"),
       {"Wrong continuous format number in two.csv\n\nThe format numbers of a continuous mating file (.csv, "
        ".tsv) are 4 and 5; 0, 1, 2, 3 and 15 are those of a discrete file (.txt, .dat). A discrete file is "
        "read only from a file with the extension .txt or .dat."}},
  };
  for (const Case& c : cases) {
    choose(fixture("format4.csv"));
    ASSERT_NE(list(), nullptr);
    desktop->errors.clear();
    choose(c.path);
    EXPECT_EQ(desktop->errors, c.errors) << c.path;
    EXPECT_EQ(probe().table1, nullptr) << c.path;
    EXPECT_EQ(container_children(), 0u) << c.path;
    EXPECT_EQ(probe().input.filename, "") << c.path;
    EXPECT_FALSE(probe().input.isfile) << c.path;
    EXPECT_FALSE(run_enabled()) << c.path;
  }
  choose("");
  EXPECT_FALSE(run_enabled());
}

// A million rows load through INPUT, and the last one is reached with the
// scrollbar.
TEST_F(ContinuousLoadTest, AMillionRowsLoadAndTheLastIsReachable) {
  std::string text = "#format,,,\n4,,,\n3,2,1\n3,2,1\nx\nPF,PM,MF,MM\n";
  text.reserve(text.size() + 30000000);
  char line[64];
  for (int i = 0; i < 1000000; ++i) {
    std::snprintf(line, sizeof line, "%d,%d,%d,%d\n", i, i % 97, i % 13, i % 7);
    text += line;
  }
  const std::string path = write("million.csv", text);
  const auto start = std::chrono::steady_clock::now();
  choose(path);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_NE(list(), nullptr) << (desktop->errors.empty() ? "" : desktop->errors.front());
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ(list()->row_count(), 1000000u);
  EXPECT_TRUE(list()->scroll_y.is_gridded());
  EXPECT_LE(winfo("height", list()->tree.path()), 350);

  interp().call({list()->scroll_y.cget("-command"), "moveto", "1"});
  settle();
  EXPECT_EQ(shown().back(), (std::vector<std::string>{"999999", std::to_string(999999 % 97),
                                                      std::to_string(999999 % 13), std::to_string(999999 % 7)}));
  expect_rows_seen_whole(interp(), *list(), "a million rows, at the end");
  interp().call({list()->scroll_y.cget("-command"), "scroll", "1", "units"});
  EXPECT_EQ(shown().back()[0], "999999");
  interp().call({list()->scroll_y.cget("-command"), "scroll", "-1", "units"});
  // The treeview may hold one more row below the view, hidden by the canvas.
  EXPECT_EQ(shown().at(static_cast<std::size_t>(list()->shown_rows()) - 1)[0], "999998");
}

}  // namespace
}  // namespace velutra::testing
