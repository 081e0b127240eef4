#include "tables/table_treeview.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui_fixture.hpp"

namespace velutra::testing {
namespace {

class TableTreeviewTest : public GuiTest {
 protected:
  // Lists go into a window of their own, which leaves them all the room they ask for.
  std::unique_ptr<TableTreeview> make(TableTreeview::Settings s) {
    if (!room) room = tk::Widget::create(interp(), "toplevel", ".room");
    auto t = std::make_unique<TableTreeview>(room, std::move(s));
    t->widget().grid({"-row", 0, "-column", 0});
    settle();
    return t;
  }
  static TableTreeview::Settings columns(int n) {
    TableTreeview::Settings s;
    s.ncols = n;
    return s;
  }
  // The rows the treeview shows, top to bottom, as their cells.
  std::vector<std::vector<std::string>> shown(const TableTreeview& t) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& item : tk::split_list(interp(), t.tree.call({"children", ""}))) {
      std::vector<std::string>& row = out.emplace_back();
      for (const std::string& heading : t.col_headers) row.push_back(t.tree.call({"set", item, heading}));
    }
    return out;
  }
  bool bars_shown(const TableTreeview& t) {
    const bool x = t.scroll_x.is_gridded();
    EXPECT_EQ(x, t.scroll_y.is_gridded()) << "the scrollbars come and go together";
    return x;
  }
  static std::vector<std::string> row_of(int n, int cols) {
    std::vector<std::string> r;
    for (int c = 0; c < cols; ++c) r.push_back(std::to_string(n) + "." + std::to_string(c));
    return r;
  }
  tk::Widget room;
};

TEST_F(TableTreeviewTest, SizeRules) {
  struct Case {
    int ncols, colwidth, max_width;
    int want_colwidth, want_max_width;
  };
  const Case cases[] = {
      {4, 0, 400, 95, 400},
      {2, 0, 400, 195, 400},
      {3, 30, 0, 30, 120},
      {3, 0, 0, 5, 30},
      {3, 50, 200, 50, 200},
  };
  for (const Case& c : cases) {
    TableTreeview::Settings s = columns(c.ncols);
    s.colwidth = c.colwidth;
    s.max_width = c.max_width;
    auto t = make(std::move(s));
    EXPECT_EQ(t->colwidth, c.want_colwidth) << c.ncols << " " << c.colwidth << " " << c.max_width;
    EXPECT_EQ(t->max_width(), c.want_max_width);
    EXPECT_EQ(t->get_treewidth(), c.want_max_width);
    EXPECT_EQ(t->max_height(), 350);
    EXPECT_EQ(t->tree.call({"column", t->col_headers.back(), "-width"}), std::to_string(c.want_colwidth));
    EXPECT_EQ(winfo("reqwidth", t->canvas.path()), c.want_max_width + 2 * std::stoi(t->canvas.cget("-highlightthickness")));
    t->destroy_table();
  }
  TableTreeview::Settings none;
  EXPECT_THROW(make(std::move(none)), std::invalid_argument);
}

TEST_F(TableTreeviewTest, HeadingsStylesAndLayout) {
  auto plain = make(columns(3));
  EXPECT_EQ(plain->col_headers, (std::vector<std::string>{"Col 1", "Col 2", "Col 3"}));
  EXPECT_EQ(plain->tree.call({"heading", "Col 2", "-text"}), "Col 2");

  TableTreeview::Settings s = columns(2);
  s.col_headers = {"Mat Fem", "Mat Male"};
  auto t = make(std::move(s));
  EXPECT_EQ(t->tree.cget("-show"), "headings");
  EXPECT_EQ(t->tree.cget("-style"), "mystyle.Treeview");
  EXPECT_EQ(t->tree.call({"heading", "Mat Male", "-anchor"}), "center");
  EXPECT_EQ(t->tree.call({"column", "Mat Fem", "-anchor"}), "center");
  EXPECT_EQ(interp().call({"ttk::style", "lookup", "mystyle.Treeview.Heading", "-background"}), "green3");
  EXPECT_EQ(interp().call({"ttk::style", "lookup", "mystyle.Treeview.Heading", "-font"}), "TkDefaultFont 11 bold");
  EXPECT_EQ(grid_options(t->canvas)["-sticky"], "nesw");
  EXPECT_EQ(grid_options(t->tree)["-sticky"], "nesw");
  EXPECT_EQ(winfo("reqheight", t->canvas.path()), 350 + 2 * std::stoi(t->canvas.cget("-highlightthickness")));
  EXPECT_EQ(t->tree_frame.winfo("parent"), t->canvas.path());
}

TEST_F(TableTreeviewTest, InsertRowRefusesAWrongCountAndUpdateShowsEveryRow) {
  auto t = make(columns(4));
  try {
    t->insert_row({"a", "b", "c"});
    FAIL() << "three values accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Row must have 4 values.");
  }
  EXPECT_EQ(t->row_count(), 0u);

  for (int i = 0; i < 10; ++i) t->insert_row(row_of(i, 4));
  settle();
  EXPECT_TRUE(shown(*t).empty()) << "rows beyond the display height wait for update";
  const int headings_only = winfo("reqheight", t->tree.path());

  t->update();
  settle();
  const auto rows = shown(*t);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front(), row_of(0, 4));
  EXPECT_EQ(rows.back(), row_of(9, 4));
  EXPECT_GT(winfo("reqheight", t->tree.path()), headings_only);
  EXPECT_FALSE(bars_shown(*t));
}

TEST_F(TableTreeviewTest, ScrollbarsShowOnAnyStrictOverflow) {
  // Measure a list of ten rows, then build lists exactly that size and a
  // pixel smaller in each direction (with a column width of their own, since
  // the size rules would derive it from the visible width).
  TableTreeview::Settings fixed = columns(3);
  fixed.colwidth = 100;
  auto probe = make(fixed);
  for (int i = 0; i < 10; ++i) probe->insert_row(row_of(i, 3));
  probe->update();
  settle();
  const int w = winfo("reqwidth", probe->tree.path());
  const int h = winfo("reqheight", probe->tree.path());
  probe->destroy_table();

  struct Case {
    int max_width, max_height;
    bool bars;
  };
  const Case cases[] = {{w, h, false}, {w - 1, h, true}, {w, h - 1, true}, {w + 50, h + 50, false}};
  for (const Case& c : cases) {
    TableTreeview::Settings s = fixed;
    s.max_width = c.max_width;
    s.max_height = c.max_height;
    auto t = make(std::move(s));
    for (int i = 0; i < 10; ++i) t->insert_row(row_of(i, 3));
    t->update();
    settle();
    EXPECT_EQ(bars_shown(*t), c.bars) << c.max_width << "x" << c.max_height << " for " << w << "x" << h;
    t->destroy_table();
  }
}

TEST_F(TableTreeviewTest, SetRowClearHideShowAndColor) {
  auto t = make(columns(2));
  for (int i = 0; i < 5; ++i) t->insert_row(row_of(i, 2));
  t->update();
  for (const long long bad : {5LL, -1LL}) {
    try {
      t->set_row(bad, {"x", "y"});
      FAIL() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "La fila " + std::to_string(bad) + " está fuera de rango");
    }
  }
  t->set_row(4, {"x", "y"});
  settle();
  EXPECT_EQ(shown(*t).back(), (std::vector<std::string>{"x", "y"}));

  t->color_row(2, "pink");
  const std::string item = tk::split_list(interp(), t->tree.call({"children", ""}))[2];
  EXPECT_EQ(t->tree.call({"item", item, "-tags"}), "row_2");
  EXPECT_EQ(t->tree.call({"tag", "configure", "row_2", "-background"}), "pink");
  EXPECT_THROW(t->color_row(5), std::out_of_range);

  t->hide_table();
  EXPECT_FALSE(t->tree.is_gridded());
  t->show_table();
  EXPECT_EQ(grid_options(t->tree)["-row"], "0");

  t->clear_table();
  settle();
  EXPECT_TRUE(shown(*t).empty());
  EXPECT_EQ(t->row_count(), 0u);
  EXPECT_FALSE(bars_shown(*t));
}

TEST_F(TableTreeviewTest, CellsShowAsTheyStand) {
  auto t = make(columns(4));
  const std::vector<std::string> cells = {"[exit 7]", "$env(HOME)", "{", " \xF0\x9F\x90\x9D x"};
  t->insert_row(cells);
  t->update();
  settle();
  ASSERT_EQ(shown(*t).size(), 1u);
  std::vector<std::string> back;
  const std::string item = t->tree.call({"children", ""});
  for (const std::string& h : t->col_headers)
    back.push_back(t->tree.call({"set", item, h}));
  EXPECT_EQ(back, cells);
}

// A cell of megabytes: the treeview shows its beginning, the row keeps it whole.
TEST_F(TableTreeviewTest, AHugeCellShowsItsBeginning) {
  auto t = make(columns(2));
  const std::string huge = "x" + [] {
    std::string s;
    for (int i = 0; i < 2000000; ++i) s += "\xC3\xA9";
    return s;
  }();
  const auto start = std::chrono::steady_clock::now();
  t->insert_row({huge, "1"});
  t->update();
  settle();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  const std::string item = t->tree.call({"children", ""});
  const std::string seen = t->tree.call({"set", item, "Col 1"});
  ASSERT_GT(seen.size(), 1000u);
  ASSERT_LT(seen.size(), 1100u);
  EXPECT_EQ(seen.substr(seen.size() - 3), "\xE2\x80\xA6");
  EXPECT_EQ(huge.compare(0, seen.size() - 3, seen, 0, seen.size() - 3), 0) << "cut inside a character";
  EXPECT_EQ(t->row(0).front(), huge);
}

TEST_F(TableTreeviewTest, DestroyTwiceDoesNothingTheSecondTime) {
  auto t = make(columns(2));
  const std::string path = t->widget().path();
  t->destroy_table();
  EXPECT_FALSE(t->widget().exists());
  EXPECT_NO_THROW(t->destroy_table());
  EXPECT_EQ(interp().call({"winfo", "exists", path}), "0");
}

// A long list stays inside the visible area, scrolls in even steps and
// reaches its last row.
TEST_F(TableTreeviewTest, ALongListScrollsInsideItsArea) {
  auto t = make(columns(4));
  for (int i = 0; i < 200000; ++i) t->insert_row(row_of(i, 4));
  t->update();
  settle();
  EXPECT_TRUE(bars_shown(*t));
  EXPECT_LE(winfo("height", t->tree.path()), t->max_height());
  EXPECT_LE(winfo("reqheight", t->widget().path()), t->max_height() + 40);
  const std::size_t page = static_cast<std::size_t>(t->shown_rows());
  ASSERT_GT(page, 5u);
  EXPECT_EQ(shown(*t).size(), page);

  interp().call({t->scroll_y.cget("-command"), "scroll", "1", "units"});
  EXPECT_EQ(shown(*t).front(), row_of(1, 4));
  interp().call({t->scroll_y.cget("-command"), "scroll", "1", "pages"});
  EXPECT_EQ(shown(*t).front(), row_of(static_cast<int>(1 + page), 4));
  interp().call({"event", "generate", t->tree.path(), "<Button-5>"});
  EXPECT_EQ(t->first_shown(), 4 + page);

  const auto start = std::chrono::steady_clock::now();
  interp().call({t->scroll_y.cget("-command"), "moveto", "1.0"});
  settle();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(100));
  EXPECT_EQ(shown(*t).back(), row_of(199999, 4));
  const std::vector<std::string> bar = tk::split_list(interp(), t->scroll_y.call({"get"}));
  EXPECT_EQ(std::stod(bar.at(1)), 1.0);

  interp().call({t->scroll_y.cget("-command"), "moveto", "0.5"});
  EXPECT_EQ(shown(*t).front(), row_of(100000, 4));

  // The selection stays with its row while the rows move through the view.
  auto items = [&] { return tk::split_list(interp(), t->tree.call({"children", ""})); };
  t->tree.call({"selection", "set", items()[2]});
  settle();
  interp().call({t->scroll_y.cget("-command"), "scroll", "1", "pages"});
  settle();
  EXPECT_EQ(t->tree.call({"selection"}), "");
  interp().call({t->scroll_y.cget("-command"), "scroll", "-1", "pages"});
  settle();
  EXPECT_EQ(t->tree.call({"selection"}), items()[2]);

  // The arrow keys move the rows when the focus is at the edge of the view.
  const auto press = [&](const char* event) {
    std::vector<tk::Obj> words;
    for (const std::string& w : tk::split_list(interp(), interp().call({"bind", t->tree.path(), event})))
      words.emplace_back(w);
    interp().call(words);
  };
  t->tree.call({"focus", items().back()});
  press("<Down>");
  EXPECT_EQ(t->first_shown(), 100001u);
  t->tree.call({"focus", items()[3]});
  press("<Up>");
  EXPECT_EQ(t->first_shown(), 100001u);
  press("<Next>");
  EXPECT_EQ(t->first_shown(), 100001u + page);
  interp().call({t->scroll_y.cget("-command"), "scroll", "-5", "pages"});
  interp().call({t->scroll_y.cget("-command"), "moveto", "-2"});
  EXPECT_EQ(shown(*t).front(), row_of(0, 4));
  // Steps past the ends stop there; words that are no view change nothing.
  interp().call({t->scroll_y.cget("-command"), "scroll", "9223372036854775807", "pages"});
  EXPECT_EQ(shown(*t).back(), row_of(199999, 4));
  interp().call({t->scroll_y.cget("-command"), "scroll", "-9223372036854775807", "units"});
  EXPECT_EQ(t->first_shown(), 0u);
  for (const char* junk : {"nan", "x"}) interp().try_call({t->scroll_y.cget("-command"), "moveto", junk});
  EXPECT_EQ(t->first_shown(), 0u);
}

}  // namespace
}  // namespace velutra::testing
