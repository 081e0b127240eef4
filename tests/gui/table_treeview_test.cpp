#include "tables/table_treeview.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "list_geometry.hpp"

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
  // A list in a box of a fixed size, which gives it that room and no other.
  std::unique_ptr<TableTreeview> make_in_box(TableTreeview::Settings s, int width, int height) {
    if (!room) room = tk::Widget::create(interp(), "toplevel", ".room");
    static int boxes = 0;
    const tk::Widget box = tk::Widget::create(interp(), "frame", ".room.box" + std::to_string(++boxes),
                                              {"-width", width, "-height", height});
    interp().call({"grid", "propagate", box.path(), 0});
    interp().call({"grid", "rowconfigure", box.path(), 0, "-weight", 1});
    interp().call({"grid", "columnconfigure", box.path(), 0, "-weight", 1});
    box.grid({"-row", 0, "-column", 0});
    auto t = std::make_unique<TableTreeview>(box, std::move(s));
    t->widget().grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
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

// The list judges the room its parent really gives it: whatever that room,
// the rows it counts as in view are seen whole, it has scrollbars exactly
// when some of it would be out of view, and at the right and bottom ends its
// last column and last row are seen whole.
TEST_F(TableTreeviewTest, ListsSeeTheRoomTheyAreGiven) {
  // The room the canvas asks for: the visible area and its outline.
  auto probe = make(columns(4));
  const int inset = std::stoi(probe->canvas.cget("-highlightthickness"));
  const int bar = winfo("reqwidth", probe->scroll_y.path());
  const int asked_w = probe->max_width() + 2 * inset;
  const int asked_h = probe->max_height() + 2 * inset;
  const int heading = probe->heading_height();
  const int row = probe->row_height();
  probe->destroy_table();

  struct Case {
    const char* what;
    int ncols, colwidth, rows;
    int width, height;  // of the room, less what the canvas asks for
    bool bars;
  };
  const Case cases[] = {
      {"a short list in the room it asks for", 4, 0, 3, 0, 0, false},
      {"a short two-column list in the room it asks for", 2, 0, 3, 0, 0, false},
      {"a short list in a room too narrow for its last column", 4, 0, 3, -20, 0, true},
      {"a list that fits its area in a room too low for it", 2, 0, 15, 0, -40, true},
      {"the same list in a room higher than its area", 2, 0, 15, 0, 100, false},
      {"a list wider than its area", 4, 150, 3, 0, 0, true},
      {"a long list with room for its scrollbars", 4, 0, 1000, bar, bar, true},
      {"a long list in a room lower than its area", 4, 0, 1000, 0, -60, true},
      {"a long list in a room higher than its area", 4, 0, 1000, bar, 200, true},
  };
  for (const Case& c : cases) {
    TableTreeview::Settings s = columns(c.ncols);
    s.colwidth = c.colwidth;
    auto t = make_in_box(std::move(s), asked_w + c.width, asked_h + c.height);
    for (int i = 0; i < c.rows; ++i) t->insert_row(row_of(i, c.ncols));
    t->update();
    settle();
    EXPECT_EQ(bars_shown(*t), c.bars) << c.what;
    expect_start_seen(interp(), *t, c.what);
    expect_rows_seen_whole(interp(), *t, c.what);
    if (!c.bars) {
      EXPECT_EQ(static_cast<std::size_t>(t->shown_rows()), t->row_count()) << c.what;
      expect_last_column_seen_whole(interp(), *t, c.what);
    }
    if (c.width >= (c.bars ? bar : 0) && c.height >= (c.bars ? bar : 0)) {
      EXPECT_GE(winfo("width", t->canvas.path()), winfo("reqwidth", t->canvas.path())) << c.what;
      EXPECT_GE(winfo("height", t->canvas.path()), winfo("reqheight", t->canvas.path())) << c.what;
    }
    // Every row that fits the room is in view.
    const int seen_h = visible_canvas(interp(), *t).height();
    EXPECT_EQ(t->shown_rows(), std::min(c.rows, (seen_h - heading) / row)) << c.what << ", " << seen_h << " high";
    expect_ends_seen_whole(interp(), *t, c.what);
    t->destroy_table();
  }
}

// The heading style is global: a later list with a larger heading font makes
// the headings of an earlier one taller, and that list still shows its rows
// whole.
TEST_F(TableTreeviewTest, AListRestyledByAnotherStillShowsItsRowsWhole) {
  auto first = make(columns(4));
  for (int i = 0; i < 100; ++i) first->insert_row(row_of(i, 4));
  first->update();
  settle();
  const int heading = first->heading_height();
  TableTreeview::Settings s = columns(2);
  s.header_font = {"TkDefaultFont", "24", "bold"};
  auto second = make(std::move(s));
  settle();
  EXPECT_GT(first->heading_height(), heading + 10);
  expect_rows_seen_whole(interp(), *first, "after the restyling");
  expect_ends_seen_whole(interp(), *first, "after the restyling");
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

  interp().call({t->scroll_y.cget("-command"), "scroll", "-5", "pages"});
  interp().call({t->scroll_y.cget("-command"), "moveto", "-2"});
  EXPECT_EQ(shown(*t).front(), row_of(0, 4));
  // Steps past the ends stop there; words that are no view change nothing.
  interp().call({t->scroll_y.cget("-command"), "scroll", "9223372036854775807", "pages"});
  EXPECT_EQ(shown(*t).back(), row_of(199999, 4));
  interp().call({t->scroll_y.cget("-command"), "scroll", "-9223372036854775807", "units"});
  EXPECT_EQ(t->first_shown(), 0u);
  for (const char* junk : {"nan", "x"}) interp().call({t->scroll_y.cget("-command"), "moveto", junk});
  EXPECT_EQ(t->first_shown(), 0u);
  // Asked for nothing, the view tells where it is, as Tk's views do.
  interp().call({t->scroll_y.cget("-command"), "moveto", "1"});
  const std::vector<std::string> fractions =
      tk::split_list(interp(), interp().call({t->scroll_y.cget("-command")}));
  ASSERT_EQ(fractions.size(), 2u);
  EXPECT_DOUBLE_EQ(std::stod(fractions[1]), 1.0);
  EXPECT_DOUBLE_EQ(std::stod(fractions[0]), 1.0 - static_cast<double>(page) / 200000.0);
}

// Keyboard users move through every row, and the view follows the row they
// are on. (The suite's name gives it the display's keyboard to itself.)
class TableTreeviewKeyboardTest : public TableTreeviewTest {
 protected:
  // Tk hands a key only to the window that has the display's focus in this
  // program; other programs' windows may take that focus at any moment, so
  // the key is sent once the focus is seen here, with no event in between.
  void press(const TableTreeview& t, const std::string& keysym) {
    ASSERT_TRUE(wait_until([&] {
      interp().call({"focus", "-force", t.tree.path()});
      interp().update();
      return interp().call({"focus"}) == t.tree.path();
    })) << "the list never got the keyboard focus";
    interp().call({"event", "generate", t.tree.path(), "<KeyPress-" + keysym + ">"});
    settle();
  }
  // The row the keyboard is on is chosen, and wholly seen.
  void expect_on_row(const TableTreeview& t, std::size_t row, const std::string& after) {
    ASSERT_EQ(t.cursor_row(), std::optional<std::size_t>(row)) << after;
    ASSERT_GE(row, t.first_shown()) << after;
    ASSERT_LT(row, t.first_shown() + static_cast<std::size_t>(t.shown_rows())) << after << ": out of view";
    const std::string item = items_of(interp(), t).at(row - t.first_shown());
    EXPECT_EQ(t.tree.call({"selection"}), item) << after;
    EXPECT_EQ(t.tree.call({"focus"}), item) << after;
    const auto box = item_box(interp(), t, item);
    ASSERT_TRUE(box) << after;
    const ScreenBox seen = visible_canvas(interp(), t);
    EXPECT_TRUE(box->top >= seen.top && seen.holds_y(box->bottom)) << after << ": row at " << *box << " in " << seen;
  }
};

TEST_F(TableTreeviewKeyboardTest, KeysMoveThroughEveryRowAndTheViewFollows) {
  auto t = make(columns(4));
  for (int i = 0; i < 200; ++i) t->insert_row(row_of(i, 4));
  t->update();
  settle();
  const std::size_t page = static_cast<std::size_t>(t->shown_rows());
  ASSERT_GT(page, 5u);

  press(*t, "Down");  // no row yet: the first row in view
  expect_on_row(*t, 0, "Down");
  for (std::size_t i = 1; i < page; ++i) press(*t, "Down");
  expect_on_row(*t, page - 1, "Down to the last row in view");
  EXPECT_EQ(t->first_shown(), 0u);
  press(*t, "Down");
  expect_on_row(*t, page, "Down past the view");
  EXPECT_EQ(t->first_shown(), 1u);
  press(*t, "Next");
  expect_on_row(*t, 2 * page, "Page Down");
  EXPECT_EQ(t->first_shown(), 1u + page);
  press(*t, "Prior");
  expect_on_row(*t, page, "Page Up");
  press(*t, "End");
  expect_on_row(*t, 199, "End");
  EXPECT_EQ(t->first_shown(), 200u - page);
  press(*t, "Down");
  expect_on_row(*t, 199, "Down at the end");
  press(*t, "Home");
  expect_on_row(*t, 0, "Home");
  press(*t, "Up");
  expect_on_row(*t, 0, "Up at the start");

  // Scrolled away with the scrollbar, the row keeps the keyboard, and the
  // next key brings it back into view.
  interp().call({t->scroll_y.cget("-command"), "moveto", "0.5"});
  settle();
  EXPECT_EQ(t->tree.call({"selection"}), "");
  EXPECT_EQ(t->cursor_row(), std::optional<std::size_t>(0));
  press(*t, "Down");
  expect_on_row(*t, 1, "Down after scrolling away");

  // A click puts the keyboard on the row clicked.
  const std::string third = items_of(interp(), *t).at(3);
  const auto box = item_box(interp(), *t, third);
  ASSERT_TRUE(box);
  const int x = box->left + 10 - winfo("rootx", t->tree.path());
  const int y = (box->top + box->bottom) / 2 - winfo("rooty", t->tree.path());
  interp().call({"event", "generate", t->tree.path(), "<ButtonPress-1>", "-x", x, "-y", y});
  interp().call({"event", "generate", t->tree.path(), "<ButtonRelease-1>", "-x", x, "-y", y});
  settle();
  expect_on_row(*t, t->first_shown() + 3, "a click");
  const std::size_t clicked = t->first_shown() + 3;
  press(*t, "Down");
  expect_on_row(*t, clicked + 1, "Down after a click");
}

// Sideways the keys move a list wider than its area.
TEST_F(TableTreeviewKeyboardTest, LeftAndRightMoveAWideList) {
  TableTreeview::Settings s = columns(4);
  s.colwidth = 150;
  auto t = make(std::move(s));
  t->insert_row(row_of(0, 4));
  t->update();
  settle();
  ASSERT_TRUE(t->scroll_x.is_gridded());
  const auto left_fraction = [&] { return std::stod(tk::split_list(interp(), t->canvas.call({"xview"})).at(0)); };
  EXPECT_EQ(left_fraction(), 0.0);
  press(*t, "Right");
  EXPECT_GT(left_fraction(), 0.0);
  press(*t, "Left");
  EXPECT_EQ(left_fraction(), 0.0);
}

}  // namespace
}  // namespace velutra::testing
