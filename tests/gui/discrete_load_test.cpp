#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gui_fixture.hpp"
#include "tables/table_frame.hpp"

namespace velutra::testing {
namespace {

std::string fixture(const std::string& name) { return std::string(VELUTRA_TEST_DATA) + "/discrete/" + name; }

// A format-2 file of `females` x `males` types whose every value names its
// place: premating numbers m1, m2, ... and f1, f2, ..., mating counts "i.j".
std::string numbered_file(int females, int males) {
  std::string text = "#format\n2\n#number of types\n" + std::to_string(females) + " " + std::to_string(males) +
                     "\n#premating males\n";
  for (int j = 1; j <= males; ++j) text += "m" + std::to_string(j) + (j < males ? " " : "\n");
  text += "#premating females\n";
  for (int i = 1; i <= females; ++i) text += "f" + std::to_string(i) + (i < females ? " " : "\n");
  text += "#matings\n";
  for (int i = 1; i <= females; ++i) {
    for (int j = 1; j <= males; ++j) text += std::to_string(i) + "." + std::to_string(j) + (j < males ? " " : "\n");
  }
  return text;
}

// What the grid of numbered_file shows in cell (row, col), and its field colour.
std::string numbered_cell(int row, int col) {
  if (row == 0 && col == 0) return "F\\M";
  if (row == 0) return "m" + std::to_string(col);
  if (col == 0) return "f" + std::to_string(row);
  return std::to_string(row) + "." + std::to_string(col);
}
std::string numbered_colour(int row, int col) {
  if (row == 0 && col == 0) return "white";
  if (row == 0) return "lightblue";
  if (col == 0) return "pink";
  return "white";
}

class DiscreteLoadTest : public GuiTest {
 protected:
  TableFrame& grid() {
    auto* t = dynamic_cast<TableFrame*>(probe().table1.get());
    if (!t) throw std::runtime_error("no cell grid loaded");
    return *t;
  }

  std::vector<std::vector<std::string>> cells() {
    std::vector<std::vector<std::string>> out;
    TableFrame& t = grid();
    for (int i = 0; i < t.nrows; ++i) {
      out.emplace_back();
      for (int j = 0; j < t.ncols; ++j) out.back().push_back(t.get_cell_value(i, j));
    }
    return out;
  }

  // The entry that shows cell (row, col) now.
  const tk::Widget& entry(int row, int col) {
    const tk::Widget* e = grid().entry_showing(row, col);
    if (!e) throw std::runtime_error("no entry shows cell (" + std::to_string(row) + ", " + std::to_string(col) + ")");
    return *e;
  }

  std::string field_colour(int row, int col) {
    const tk::Widget& e = entry(row, col);
    return interp().call({"ttk::style", "lookup", e.cget("-style"), "-fieldbackground", e.call({"state"})});
  }

  int children_of_area() {
    return static_cast<int>(tk::split_list(interp(), probe().container3.winfo("children")).size());
  }

  // In a folder of the test's own: test programs of other builds on the
  // same machine may be writing files of the same names at the same time.
  std::string write(const std::string& name, const std::string& text) { return files.write(name, text); }
  TempFolder files{"velutra-discrete"};

  // A widget's place and size against what the canvas shows, whose top left
  // is (0, 0) and whose size is seen().
  struct Box {
    int x, y, w, h;
  };
  int canvas_edge() {
    const tk::Widget& c = grid().canvas;
    return std::stoi(c.cget("-highlightthickness")) + std::stoi(c.cget("-borderwidth"));
  }
  int area_edge() { return std::stoi(probe().frame_borde3.cget("-borderwidth")); }
  Box box(const tk::Widget& w) {
    const tk::Widget& c = grid().canvas;
    // The canvas places its window when it first draws, once it is mapped.
    EXPECT_TRUE(wait_until([&] { return grid().scrollable_frame.winfo("ismapped") == "1"; }));
    return {w.winfo_int("rootx") - c.winfo_int("rootx") - canvas_edge(),
            w.winfo_int("rooty") - c.winfo_int("rooty") - canvas_edge(), w.winfo_int("width"), w.winfo_int("height")};
  }
  std::pair<int, int> seen() {
    const tk::Widget& c = grid().canvas;
    return {c.winfo_int("width") - 2 * canvas_edge(), c.winfo_int("height") - 2 * canvas_edge()};
  }
  bool inside(const Box& b) {
    const auto [w, h] = seen();
    return b.x >= 0 && b.y >= 0 && b.x + b.w <= w && b.y + b.h <= h;
  }
  std::string describe(const Box& b) {
    const auto [w, h] = seen();
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" + std::to_string(b.h) +
           " in " + std::to_string(w) + "x" + std::to_string(h);
  }

  // Drags a scrollbar's thumb: its command with "moveto fraction", as Tk calls it.
  void drag(const tk::Widget& bar, double fraction) {
    std::vector<tk::Obj> words;
    for (const std::string& w : tk::split_list(interp(), bar.cget("-command"))) words.emplace_back(w);
    words.insert(words.end(), {"moveto", fraction});
    interp().call(words);
    settle();
  }
};

using Grid = std::vector<std::vector<std::string>>;

TEST_F(DiscreteLoadTest, ShowsAFormat2FileColouredAndLockedAndEnablesRun) {
  choose(fixture("format2.txt"));
  ASSERT_TRUE(desktop->errors.empty()) << desktop->errors[0];
  EXPECT_EQ(cells(), (Grid{{"F\\M", "10", "12", "9"}, {"11", "3", "1", "0"}, {"8", "2", "4", "1"}}));
  TableFrame& t = grid();
  EXPECT_EQ(t.col_headers, (std::vector<std::string>{" ", "T1", "T2", "T3"}));
  EXPECT_EQ(t.row_headers, (std::vector<std::string>{" ", "T1", "T2"}));
  const tk::Widget* header = t.header_showing(true, 1);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->cget("-text"), "T1");
  EXPECT_EQ(header->cget("-background"), "white");
  EXPECT_EQ(interp().call({"font", "actual", header->cget("-font"), "-size"}), "13");
  EXPECT_EQ(interp().call({"font", "actual", header->cget("-font"), "-weight"}), "bold");
  EXPECT_EQ(t.header_showing(false, 2)->cget("-background"), "white");

  EXPECT_EQ(field_colour(0, 0), "white");
  EXPECT_EQ(field_colour(0, 2), "lightblue");
  EXPECT_EQ(field_colour(2, 0), "pink");
  EXPECT_EQ(field_colour(1, 1), "white");
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_TRUE(entry(i, j).instate("readonly")) << i << "," << j;
      EXPECT_EQ(entry(i, j).call({"get"}), cells()[i][j]) << i << "," << j;
    }
  }

  EXPECT_EQ(probe().input.filename, "format2.txt");
  EXPECT_TRUE(probe().input.isfile);
  EXPECT_TRUE(run_enabled());
  // The canvas shows 52 pixels a type and two more; the area holds it, its
  // edge and the table's padding of 10 on each side.
  EXPECT_EQ(grid_options(t.widget())["-padx"], "10");
  EXPECT_EQ(seen(), std::make_pair(52 * (3 + 2), 275));
  EXPECT_EQ(winfo("width", probe().frame_borde3.path()), 52 * (3 + 2) + 2 * canvas_edge() + 20 + 2 * area_edge());
  EXPECT_EQ(winfo("height", probe().frame_borde3.path()), 275 + 2 * canvas_edge() + 20 + 2 * area_edge());
}

TEST_F(DiscreteLoadTest, ShowsEachFormatWithItsPrematingNumbersOrNone) {
  struct Case {
    const char* file;
    Grid cells;
    int canvas_width;
  };
  const Case cases[] = {
      {"format1.dat", {{"F\\M", "", ""}, {"", "1", "2"}, {"", "3", "4"}}, 208},
      {"format3.txt", {{"F\\M", "", "", "", "", ""}, {"", "x", "1.5e2", "[exit", "7]", "$env(HOME)"}, {"", "1", "2", "3", "4", "5"}}, 364},
      {"format0.txt", {{"F\\M", "5", "6", "7"}, {"8", "1", "2", "3"}, {"9", "4", "5", "6"}, {"10", "7", "8", "9"}}, 260},
      {"format15_crlf.dat", {{"F\\M", "4", "5"}, {"6", "7", "8"}}, 208},
      {"format2_cr.txt", {{"F\\M", "4"}, {"6", "7"}}, 156},
  };
  for (const Case& c : cases) {
    choose(fixture(c.file));
    ASSERT_TRUE(desktop->errors.empty()) << c.file << ": " << desktop->errors[0];
    EXPECT_EQ(cells(), c.cells) << c.file;
    EXPECT_EQ(seen().first, c.canvas_width) << c.file;
    EXPECT_TRUE(run_enabled()) << c.file;
    EXPECT_EQ(children_of_area(), 1) << c.file;  // the last table is gone
  }
}

TEST_F(DiscreteLoadTest, AnAreaForNineMaleTypesShows400Pixels) {
  choose(write("nine.txt", "#format\n3\n# types\n1 9\n#matings\n1 2 3 4 5 6 7 8 9\n"));
  ASSERT_TRUE(probe().table1);
  EXPECT_EQ(seen().first, 400);
  EXPECT_TRUE(grid().scroll_y.is_gridded());
  const int area = winfo("width", probe().frame_borde3.path());
  EXPECT_EQ(area, 400 + 2 * canvas_edge() + winfo("width", grid().scroll_y.path()) + 20 + 2 * area_edge());
  choose("/data/notes.md");
  EXPECT_EQ(winfo("width", probe().frame_borde3.path()), area);
  EXPECT_EQ(children_of_area(), 0);
}

// Whole tables: the last column and the last row lie inside what the canvas
// shows after loading, or, when they do not fit, after the first drag of each
// scrollbar to its end.
TEST_F(DiscreteLoadTest, TheLastColumnAndRowAreSeenWholeAtTheEnds) {
  std::vector<std::pair<int, int>> sizes;
  for (int n = 1; n <= 20; ++n) sizes.emplace_back(n, n);
  for (const auto& more : {std::pair{1, 20}, {20, 1}, {2, 7}, {9, 3}}) sizes.push_back(more);
  for (const auto& [females, males] : sizes) {
    SCOPED_TRACE(std::to_string(females) + " x " + std::to_string(males) + " types");
    choose(write("edge.txt", numbered_file(females, males)));
    ASSERT_TRUE(probe().table1);
    TableFrame& t = grid();
    EXPECT_EQ(seen(), std::make_pair(std::min(52 * (males + 2), 400), 275));
    EXPECT_EQ(t.first_row(), 0);
    EXPECT_EQ(t.first_col(), 0);
    const bool bars = t.scroll_x.is_gridded();
    EXPECT_EQ(bars, t.scroll_y.is_gridded());
    EXPECT_TRUE(inside(box(entry(0, 0))));
    if (bars) {
      drag(t.scroll_x, 1.0);
      drag(t.scroll_y, 1.0);
    }
    const tk::Widget* last = t.entry_showing(females, males);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(inside(box(*last))) << describe(box(*last)) << (bars ? " after the drags" : "");
    const tk::Widget* heading = t.header_showing(true, males);
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(inside(box(*heading))) << describe(box(*heading));
    EXPECT_EQ(box(*heading).x + box(*heading).w, box(*last).x + box(*last).w);
  }
}

// Every cell of grids up to 500 types a side is reached by dragging the
// scrollbars to each corner, and shows there its own text and colour, locked,
// under its own column header and beside its own row header; the headers stay
// in view at the top and the left while the cells move.
TEST_F(DiscreteLoadTest, EveryCornerOfAnySizeShowsItsOwnCells) {
  for (const int n : {1, 3, 20, 100, 500}) {
    SCOPED_TRACE(std::to_string(n) + " types");
    choose(write("corners.txt", numbered_file(n, n)));
    ASSERT_TRUE(probe().table1) << (desktop->errors.empty() ? "" : desktop->errors.front());
    TableFrame& t = grid();
    ASSERT_EQ(t.nrows, n + 1);
    const bool bars = t.scroll_x.is_gridded();
    EXPECT_EQ(bars, n > 3);
    int checked = 0;
    for (const double down : {0.0, 1.0}) {
      for (const double across : {0.0, 1.0}) {
        if (bars) {
          drag(t.scroll_x, across);
          drag(t.scroll_y, down);
        }
        const int rows_end = static_cast<int>(t.row_axis().end_in_view());
        const int cols_end = static_cast<int>(t.col_axis().end_in_view());
        if (across == 1.0) EXPECT_EQ(cols_end, n + 1);
        if (down == 1.0) EXPECT_EQ(rows_end, n + 1);
        if (across == 0.0) EXPECT_EQ(t.first_col(), 0);
        if (down == 0.0) EXPECT_EQ(t.first_row(), 0);
        for (int r = t.first_row(); r < rows_end; ++r) {
          const tk::Widget* row_head = t.header_showing(false, r);
          ASSERT_NE(row_head, nullptr) << r;
          EXPECT_EQ(row_head->cget("-text"), r == 0 ? " " : "T" + std::to_string(r));
          for (int c = t.first_col(); c < cols_end; ++c) {
            const std::string at = std::to_string(r) + "," + std::to_string(c);
            EXPECT_EQ(entry(r, c).call({"get"}), numbered_cell(r, c)) << at;
            EXPECT_EQ(field_colour(r, c), numbered_colour(r, c)) << at;
            EXPECT_TRUE(entry(r, c).instate("readonly")) << at;
            const tk::Widget* col_head = t.header_showing(true, c);
            ASSERT_NE(col_head, nullptr) << c;
            EXPECT_EQ(col_head->cget("-text"), c == 0 ? " " : "T" + std::to_string(c));
            const Box cell = box(entry(r, c));
            EXPECT_EQ(box(*col_head).x, cell.x) << at;
            EXPECT_EQ(box(*col_head).w, cell.w) << at;
            EXPECT_LT(box(*col_head).y, cell.y) << at;
            EXPECT_EQ(box(*row_head).y, cell.y) << at;
            EXPECT_EQ(box(*row_head).h, cell.h) << at;
            EXPECT_LT(box(*row_head).x, cell.x) << at;
            ++checked;
          }
          // The row headers stay at the left edge, the column headers at the top.
          EXPECT_EQ(box(*row_head).x, 1);
        }
        EXPECT_EQ(box(*t.header_showing(true, t.first_col())).y, 1);
      }
    }
    EXPECT_GE(checked, std::min((n + 1) * (n + 1), 4 * 6 * 8));
    // The last cell, at the bottom right, lies inside what the canvas shows.
    EXPECT_TRUE(inside(box(entry(n, n)))) << describe(box(entry(n, n)));
  }
}

TEST_F(DiscreteLoadTest, ARefusedFileAfterAGoodOneLeavesNoTableAndRunOff) {
  struct Case {
    const char* file;
    const char* box;  // empty: no box
  };
  const Case cases[] = {
      {"empty.txt", "Cant find tag for format number in empty.txt\n\nThe file is empty."},
      {"format4.txt",
       "Wrong discrete format number in format4.txt\n\nFormats 4 and 5 are continuous mating files, read from "
       "files with the extension .csv or .tsv; a discrete file (.txt, .dat) has the format 0, 1, 2, 3 or 15."},
      // Once without a box, which left an empty area and no word of why.
      {"first_row_silent.txt",
       "The first mating row of first_row_silent.txt does not hold 2 counts, one per male type\n\nIt holds more "
       "than 2: each mating row holds one count for each male type that the line after the types tag gives."},
      {"short_row.txt", "Mating row 2 of short_row.txt does not hold 3 counts, one per male type"},
      {"short_males.txt", "short_males.txt holds 2 premating male numbers for 3 male types"},
      {"not_utf8.txt", "Line 6 of not_utf8.txt is not UTF-8 text\n\nSave it as UTF-8 text."},
      {"nul_byte.txt", "Line 6 of nul_byte.txt holds a NUL byte: this is not a text file"},
      // Once fatal: a typo in a file must not close the window.
      {"fatal_format.txt",
       "wrong format number 7in fatal_format.txt\n\nThe format numbers of a discrete mating file (.txt, .dat) "
       "are 0, 1, 2, 3 and 15; 4 and 5 are those of a continuous file (.csv, .tsv)."},
      {"fatal_rows.txt", "number of rows 2 do not match number of female types 3 in fatal_rows.txt"},
  };
  for (const Case& c : cases) {
    choose(fixture("format2.txt"));
    ASSERT_TRUE(probe().table1);
    desktop->errors.clear();
    choose(fixture(c.file));
    EXPECT_EQ(desktop->errors, c.box[0] ? std::vector<std::string>{c.box} : std::vector<std::string>{})
        << c.file;
    EXPECT_FALSE(probe().table1) << c.file;
    EXPECT_EQ(children_of_area(), 0) << c.file;
    EXPECT_EQ(probe().input.filename, "") << c.file;
    EXPECT_FALSE(probe().input.isfile) << c.file;
    EXPECT_FALSE(run_enabled()) << c.file;
    EXPECT_FALSE(desktop->exit_status) << c.file;
  }
  choose("");
  EXPECT_FALSE(run_enabled());
}

TEST_F(DiscreteLoadTest, OnlyTablesPastTheReadersBoundAreRefused) {
  struct Case {
    const char* types;
    const char* box;
  };
  const Case cases[] = {
      {"1\n# types\n100000", "huge.txt has 100000 female and 100000 male types: too many to read (at most 4194304 cells, and "
                    "65536 types of each)"},
      {"3\n# types\n2048 2048", "huge.txt has 2048 female and 2048 male types: too many to read (at most 4194304 cells, and "
                       "65536 types of each)"},
  };
  for (const Case& c : cases) {
    desktop->errors.clear();
    choose(write("huge.txt", std::string("#format\n") + c.types + "\n#matings\n1\n"));
    EXPECT_EQ(desktop->errors, std::vector<std::string>{c.box});
    EXPECT_FALSE(probe().table1);
    EXPECT_FALSE(run_enabled());
  }

  // A table that once was too large for the grid is shown whole.
  desktop->errors.clear();
  choose(write("wide.txt", numbered_file(120, 120)));
  EXPECT_TRUE(desktop->errors.empty()) << desktop->errors.front();
  ASSERT_TRUE(probe().table1);
  EXPECT_EQ(grid().get_cell_value(120, 120), "120.120");
  EXPECT_TRUE(run_enabled());
}

// The real desktop in a helper program: the box is Tk's own message box,
// closed there by pressing its OK button; the helper then tells whether its
// window is still there, and its exit status is the program's.
TEST(DiscreteLoadRealBox, AFormerlyFatalFileLeavesTheWindowOpen) {
  const std::string command =
      "timeout 60 '" + std::string(VELUTRA_REAL_BOX_CHILD) + "' '" + fixture("fatal_format.txt") + "' 2>/dev/null";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, child)) output += buffer;
  const int status = pclose(child);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  const std::size_t box = output.find("box shown: wrong format number 7in fatal_format.txt");
  EXPECT_NE(box, std::string::npos) << output;
  const std::size_t still_open = output.find("still running, window 1, RUN off");
  EXPECT_NE(still_open, std::string::npos) << output;
  EXPECT_GT(still_open, box) << output;
}

}  // namespace
}  // namespace velutra::testing
