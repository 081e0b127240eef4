// The row list on a screen of twice the resolution: the same list at twice
// the size. Each window runs on an X server of the test's own, started at 96
// and at 192 dpi, so that Tk starts as it would on such a screen (its
// scaling and its fonts measured from the screen) instead of being told a
// scaling after its fonts were made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gui.hpp"
#include "gui_fixture.hpp"
#include "helpers/private_screen.hpp"
#include "helpers/temp_folder.hpp"
#include "list_geometry.hpp"
#include "tables/table_treeview.hpp"

namespace velutra::testing {
namespace {

struct Window {
  FakeDesktop* desktop = nullptr;
  std::unique_ptr<GUI> gui;
};

class ListResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const int dpi : {96, 192}) {
      const std::string& display = private_screen(dpi);
      ASSERT_FALSE(display.empty()) << "Xvfb at " << dpi << " dpi did not start";
      const char* old = std::getenv("DISPLAY");
      const std::string old_display = old ? old : "";
      setenv("DISPLAY", display.c_str(), 1);
      auto fake = std::make_unique<FakeDesktop>();
      Window& w = windows[dpi];
      w.desktop = fake.get();
      w.gui = std::make_unique<GUI>(std::move(fake));
      old_display.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", old_display.c_str(), 1);
      w.gui->interp.update();
    }
  }
  void TearDown() override {
    // As in the window tests' fixture: the focus record goes with the window.
    for (auto& [dpi, w] : windows)
      if (w.gui) w.gui->interp.try_call({"focus", "-force", "."});
    windows.clear();
  }

  TableTreeview* load(int dpi, const std::string& path) {
    Window& w = windows.at(dpi);
    w.desktop->choices.push_back(path);
    w.gui->open();
    w.gui->interp.update();
    return dynamic_cast<TableTreeview*>(GuiProbe(*w.gui).table1.get());
  }
  tk::Interp& interp(int dpi) { return windows.at(dpi).gui->interp; }
  int req(int dpi, const tk::Widget& w, const char* what) { return winfo_of(interp(dpi), what, w.path()); }

  TempFolder folder{"velutra-resolution"};
  std::map<int, Window> windows;
};

// Each size at 192 dpi against the same at 96: `exact` ones are twice as
// large to the pixel, the others to within one (the fonts the toolkit picks
// for twice the points are a pixel short or long at times).
void expect_twice(const std::string& what, int at_96, int at_192, bool exact) {
  if (exact) {
    EXPECT_EQ(at_192, 2 * at_96) << what << ": " << at_96 << " at 96 dpi";
  } else {
    EXPECT_NEAR(at_192, 2 * at_96, 1) << what << ": " << at_96 << " at 96 dpi";
  }
}

TEST_F(ListResolutionTest, AtTwiceTheResolutionTheListIsTwiceTheSize) {
  ASSERT_EQ(interp(96).screen_scale(), 1.0);
  ASSERT_EQ(interp(192).screen_scale(), 2.0);
  expect_twice("the rows' font", std::stoi(interp(96).call({"font", "metrics", "Calibri 11", "-linespace"})),
               std::stoi(interp(192).call({"font", "metrics", "Calibri 11", "-linespace"})), false);

  std::string long4 = "#format,,,\n4,,,\n3,2,1\n3,2,1\nx\nPF,PM,MF,MM\n";
  for (int i = 1; i <= 40; ++i) long4 += std::to_string(i) + ",12,3,4\n";
  const std::string files[] = {folder.write("long4.csv", long4),
                               folder.write("short5.csv", "#format,\n5\n1\n1\nx\nMF,MM\n3,4\n5,6\n7,8\n")};
  for (const std::string& file : files) {
    TableTreeview* l96 = load(96, file);
    TableTreeview* l192 = load(192, file);
    ASSERT_NE(l96, nullptr) << file;
    ASSERT_NE(l192, nullptr) << file;
    const auto twice = [&](const std::string& what, int a, int b, bool exact = true) {
      expect_twice(file + ": " + what, a, b, exact);
    };
    twice("max_width", l96->max_width(), l192->max_width());
    twice("max_height", l96->max_height(), l192->max_height());
    twice("colwidth", l96->colwidth, l192->colwidth);
    const std::string last = l96->col_headers.back();
    twice("a column's width", std::stoi(l96->tree.call({"column", last, "-width"})),
          std::stoi(l192->tree.call({"column", last, "-width"})));
    twice("the canvas's width", req(96, l96->canvas, "reqwidth"), req(192, l192->canvas, "reqwidth"));
    twice("the canvas's height", req(96, l96->canvas, "reqheight"), req(192, l192->canvas, "reqheight"));
    twice("the treeview's width", req(96, l96->tree, "reqwidth"), req(192, l192->tree, "reqwidth"));
    twice("the headings' height", l96->heading_height(), l192->heading_height(), false);
    twice("a row's height", l96->row_height(), l192->row_height());
    twice("the vertical scrollbar", req(96, l96->scroll_y, "reqwidth"), req(192, l192->scroll_y, "reqwidth"));
    twice("the horizontal scrollbar", req(96, l96->scroll_x, "reqheight"), req(192, l192->scroll_x, "reqheight"));
    // A cell of the first row, where the treeview draws it.
    draw_now(interp(96), *l96);
    draw_now(interp(192), *l192);
    const std::string item96 = items_of(interp(96), *l96).at(0);
    const std::string item192 = items_of(interp(192), *l192).at(0);
    const auto box96 = tk::split_list(interp(96), l96->tree.call({"bbox", item96, last}));
    const auto box192 = tk::split_list(interp(192), l192->tree.call({"bbox", item192, last}));
    ASSERT_EQ(box96.size(), 4u) << file;
    ASSERT_EQ(box192.size(), 4u) << file;
    const char* parts[] = {"x", "y", "width", "height"};
    for (int k = 0; k < 4; ++k)
      twice(std::string("the last cell's ") + parts[k], std::stoi(box96[k]), std::stoi(box192[k]), k == 0 || k == 2);
  }
}

// Given the room it asks for, the list shows the same rows on both screens,
// and its last column and row are seen whole at its ends.
TEST_F(ListResolutionTest, GivenItsRoomTheListShowsTheSameRows) {
  std::map<int, std::unique_ptr<TableTreeview>> lists;
  for (const int dpi : {96, 192}) {
    const tk::Widget room = tk::Widget::create(interp(dpi), "toplevel", ".room");
    TableTreeview::Settings s;
    s.ncols = 4;
    s.col_headers = {"Pop Fem", "Pop Males", "Mat Fem", "Mat Male"};
    auto t = std::make_unique<TableTreeview>(room, std::move(s));
    for (int i = 1; i <= 100; ++i) t->insert_row({std::to_string(i), "2", "3", "4"});
    t->update();
    t->widget().grid({"-row", 0, "-column", 0});
    interp(dpi).update();
    expect_start_seen(interp(dpi), *t, std::to_string(dpi) + " dpi");
    expect_rows_seen_whole(interp(dpi), *t, std::to_string(dpi) + " dpi");
    expect_ends_seen_whole(interp(dpi), *t, std::to_string(dpi) + " dpi");
    lists[dpi] = std::move(t);
  }
  EXPECT_EQ(lists[192]->shown_rows(), lists[96]->shown_rows());
  EXPECT_EQ(lists[192]->scroll_y.is_gridded(), lists[96]->scroll_y.is_gridded());
  expect_twice("the list's width", req(96, lists[96]->widget(), "reqwidth"),
               req(192, lists[192]->widget(), "reqwidth"), true);
  expect_twice("the list's height", req(96, lists[96]->widget(), "reqheight"),
               req(192, lists[192]->widget(), "reqheight"), true);
  EXPECT_EQ(visible_canvas(interp(192), *lists[192]).width(), 2 * visible_canvas(interp(96), *lists[96]).width());
  EXPECT_EQ(visible_canvas(interp(192), *lists[192]).height(), 2 * visible_canvas(interp(96), *lists[96]).height());
}

}  // namespace
}  // namespace velutra::testing
