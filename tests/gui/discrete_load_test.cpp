#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "gui_fixture.hpp"
#include "tables/table_frame.hpp"

namespace velutra::testing {
namespace {

std::string fixture(const std::string& name) { return std::string(VELUTRA_TEST_DATA) + "/discrete/" + name; }

class DiscreteLoadTest : public GuiTest {
 protected:
  TableFrame& grid() {
    auto* t = dynamic_cast<TableFrame*>(gui->table1.get());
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

  std::string field_colour(int row, int col) {
    const tk::Widget& e = grid().cell(row, col);
    return interp().call({"ttk::style", "lookup", e.cget("-style"), "-fieldbackground", e.call({"state"})});
  }

  int children_of_area() {
    return static_cast<int>(tk::split_list(interp(), gui->container3.winfo("children")).size());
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
  const std::string header = t.scrollable_frame.path() + ".c1";
  EXPECT_EQ(interp().call({header, "cget", "-background"}), "white");
  EXPECT_EQ(interp().call({"font", "actual", interp().call({header, "cget", "-font"}), "-size"}), "13");
  EXPECT_EQ(interp().call({"font", "actual", interp().call({header, "cget", "-font"}), "-weight"}), "bold");

  EXPECT_EQ(field_colour(0, 0), "white");
  EXPECT_EQ(field_colour(0, 2), "lightblue");
  EXPECT_EQ(field_colour(2, 0), "pink");
  EXPECT_EQ(field_colour(1, 1), "white");
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(t.cell(i, j).instate("readonly")) << i << "," << j;
  }

  EXPECT_EQ(gui->input.filename, "format2.txt");
  EXPECT_TRUE(gui->input.isfile);
  EXPECT_TRUE(run_enabled());
  EXPECT_EQ(grid_options(t.widget())["-padx"], "10");
  EXPECT_EQ(winfo("width", gui->frame_borde3.path()), 52 * (3 + 2));
  EXPECT_EQ(winfo("height", gui->frame_borde3.path()), 275);
}

TEST_F(DiscreteLoadTest, ShowsEachFormatWithItsPrematingNumbersOrNone) {
  struct Case {
    const char* file;
    Grid cells;
    int area_width;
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
    EXPECT_EQ(winfo("width", gui->frame_borde3.path()), c.area_width) << c.file;
    EXPECT_TRUE(run_enabled()) << c.file;
    EXPECT_EQ(children_of_area(), 1) << c.file;  // the last table is gone
  }
}

TEST_F(DiscreteLoadTest, AnAreaForNineMaleTypesIs400Wide) {
  const TempFolder folder;
  const std::string path = folder.write("nine.txt", "#format\n3\n# types\n1 9\n#matings\n1 2 3 4 5 6 7 8 9\n");
  choose(path);
  ASSERT_TRUE(gui->table1);
  EXPECT_EQ(winfo("width", gui->frame_borde3.path()), 400);
  choose("/data/notes.md");
  EXPECT_EQ(winfo("width", gui->frame_borde3.path()), 400);
  EXPECT_EQ(children_of_area(), 0);
}

TEST_F(DiscreteLoadTest, ARefusedFileAfterAGoodOneLeavesNoTableAndRunOff) {
  struct Case {
    const char* file;
    const char* box;  // empty: no box
  };
  const Case cases[] = {
      {"empty.txt", "Cant find tag for format number in empty.txt"},
      {"format4.txt", "Wrong discrete format number in format4.txt"},
      {"first_row_silent.txt", ""},
      {"short_row.txt", "Mating row 2 of short_row.txt does not hold 3 counts, one per male type"},
      {"short_males.txt", "short_males.txt holds 2 premating male numbers for 3 male types"},
      {"not_utf8.txt", "Line 6 of not_utf8.txt is not UTF-8 text"},
      {"nul_byte.txt", "Line 6 of nul_byte.txt holds a NUL byte: this is not a text file"},
      // Once fatal: a typo in a file must not close the window.
      {"fatal_format.txt", "wrong format number 7in fatal_format.txt"},
      {"fatal_rows.txt", "number of rows 2 do not match number of female types 3 in fatal_rows.txt"},
  };
  for (const Case& c : cases) {
    choose(fixture("format2.txt"));
    ASSERT_TRUE(gui->table1);
    desktop->errors.clear();
    choose(fixture(c.file));
    EXPECT_EQ(desktop->errors, c.box[0] ? std::vector<std::string>{c.box} : std::vector<std::string>{})
        << c.file;
    EXPECT_FALSE(gui->table1) << c.file;
    EXPECT_EQ(children_of_area(), 0) << c.file;
    EXPECT_EQ(gui->input.filename, "") << c.file;
    EXPECT_FALSE(gui->input.isfile) << c.file;
    EXPECT_FALSE(run_enabled()) << c.file;
    EXPECT_FALSE(desktop->exit_status) << c.file;
  }
  choose("");
  EXPECT_FALSE(run_enabled());
}

TEST_F(DiscreteLoadTest, TooManyTypesToShowGetABoxNotAHang) {
  const TempFolder folder;
  const std::string path = folder.write("huge.txt", "#format\n1\n# types\n100000\n#matings\n1\n");
  choose(path);
  EXPECT_EQ(desktop->errors,
            std::vector<std::string>{"huge.txt has 100000 female and 100000 male types: too many to show (at most 10201 cells, and 500 types "
                                     "of each)"});
  EXPECT_FALSE(gui->table1);
  EXPECT_FALSE(run_enabled());

  // A table the engine analyses whole is still too large for the grid.
  std::string rows;
  for (int i = 0; i < 120; ++i) {
    for (int j = 0; j < 120; ++j) rows += j ? " 1" : "1";
    rows += "\n";
  }
  const std::string wide = folder.write("wide.txt", "#format\n1\n# types\n120\n#matings\n" + rows);
  desktop->errors.clear();
  choose(wide);
  EXPECT_EQ(desktop->errors,
            std::vector<std::string>{"wide.txt has 120 female and 120 male types: too many to show (at most 10201 cells, "
                                     "and 500 types of each)"});
  EXPECT_FALSE(gui->table1);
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
