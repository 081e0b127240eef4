#include "tables/table_frame.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "gui_fixture.hpp"

namespace velutra::testing {
namespace {

class TableFrameTest : public GuiTest {
 protected:
  std::unique_ptr<TableFrame> make(int nrows, int ncols, TableFrameOptions options = {}) {
    auto table = std::make_unique<TableFrame>(interp(), gui->container3.path(), nrows, ncols, std::move(options));
    table->widget().grid({"-row", 0, "-column", 0});
    settle();
    return table;
  }

  // What a cell shows now: its style's setting for its current state.
  std::string shown(const TableFrame& t, int row, int col, const std::string& option) {
    const tk::Widget& e = t.cell(row, col);
    return interp().call({"ttk::style", "lookup", e.cget("-style"), option, e.call({"state"})});
  }

  std::vector<std::string> children(const tk::Widget& w) {
    return tk::split_list(interp(), w.winfo("children"));
  }

  // The message of the invalid-argument error `action` raises.
  template <class Action>
  std::string refusal(Action action) {
    try {
      action();
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "(nothing raised)";
  }
};

TEST_F(TableFrameTest, WidthRuleGivesFiftyTwoPerColumnUpTo400UnlessGiven) {
  struct Case {
    int ncols, max_width, expected;
  };
  const Case cases[] = {{1, 0, 104}, {3, 0, 208}, {6, 0, 364}, {7, 0, 400}, {30, 0, 400}, {3, 500, 500}, {30, 500, 500}};
  for (const Case& c : cases) {
    TableFrameOptions options;
    options.max_width = c.max_width;
    const auto t = make(1, c.ncols, options);
    EXPECT_EQ(t->max_width(), c.expected) << c.ncols << " " << c.max_width;
    EXPECT_EQ(t->max_height(), 275);
    EXPECT_EQ(t->canvas.winfo_int("reqwidth") - 2 * std::stoi(t->canvas.cget("-highlightthickness")) -
                  2 * std::stoi(t->canvas.cget("-borderwidth")),
              c.expected);
  }
}

TEST_F(TableFrameTest, BuildsHeadersAndCellsInKeyboardOrder) {
  {
    const auto t = make(2, 3);
    const std::vector<std::string> kids = children(t->scrollable_frame);
    ASSERT_EQ(kids.size(), 3u + 2u * 4u);
    std::vector<std::string> seen;
    for (const std::string& kid : kids) {
      const std::string cls = interp().call({"winfo", "class", kid});
      seen.push_back(cls == "Label" ? interp().call({kid, "cget", "-text"}) : cls);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Col 1", "Col 2", "Col 3", "Row 1", "TEntry", "TEntry", "TEntry",
                                              "Row 2", "TEntry", "TEntry", "TEntry"}));
    EXPECT_EQ(grid_options(tk::Widget(interp(), kids[0]))["-column"], "1");
    EXPECT_EQ(grid_options(tk::Widget(interp(), kids[0]))["-row"], "0");
    EXPECT_EQ(grid_options(tk::Widget(interp(), kids[7]))["-column"], "0");
    EXPECT_EQ(grid_options(tk::Widget(interp(), kids[7]))["-row"], "2");
    // Cell (1, 2) sits below header column 3 and beside header row 2.
    auto place = grid_options(t->cell(1, 2));
    EXPECT_EQ(place["-row"], "2");
    EXPECT_EQ(place["-column"], "3");
    EXPECT_EQ(place["-sticky"], "nesw");
    EXPECT_EQ(place["-padx"], "1");
    EXPECT_EQ(place["-pady"], "1");
    EXPECT_EQ(t->cell(0, 0).cget("-font"), t->boldFont);
    EXPECT_EQ(t->cell(0, 1).cget("-justify"), "center");
    EXPECT_EQ(t->cell(0, 1).cget("-width"), "5");
    EXPECT_EQ(t->cell(0, 1).cget("-style"), "Custom.TEntry");
    EXPECT_EQ(interp().call({"font", "actual", t->boldFont, "-weight"}), "bold");
  }
}

TEST_F(TableFrameTest, HeaderTextsOfTheWrongCountNeitherCrashNorShift) {
  TableFrameOptions options;
  options.row_headers = {"only"};
  options.col_headers = {"a", "b", "c", "d"};
  const auto t = make(3, 2, options);
  int labels = 0;
  for (const std::string& kid : children(t->scrollable_frame)) {
    if (interp().call({"winfo", "class", kid}) == "Label") ++labels;
  }
  EXPECT_EQ(labels, 4 + 3);  // one per column text, one per row
  EXPECT_EQ(interp().call({t->scrollable_frame.path() + ".r0", "cget", "-text"}), "only");
  EXPECT_EQ(interp().call({t->scrollable_frame.path() + ".r2", "cget", "-text"}), "");
  EXPECT_EQ(grid_options(t->cell(2, 1))["-column"], "2");
}

TEST_F(TableFrameTest, ShowsBothScrollbarsOnlyWhenTheGridIsStrictlyLarger) {
  const auto probe = make(3, 4);
  const int w = probe->scrollable_frame.winfo_int("reqwidth");
  const int h = probe->scrollable_frame.winfo_int("reqheight");
  probe->destroy_table();
  struct Case {
    int max_width, max_height;
    bool scrollbars;
  };
  const Case cases[] = {{w, h, false}, {w - 1, h, true}, {w, h - 1, true}, {w + 50, h + 50, false}};
  for (const Case& c : cases) {
    TableFrameOptions options;
    options.max_width = c.max_width;
    options.max_height = c.max_height;
    const auto t = make(3, 4, options);
    EXPECT_EQ(t->scroll_x.is_gridded(), c.scrollbars) << c.max_width << "x" << c.max_height;
    EXPECT_EQ(t->scroll_y.is_gridded(), c.scrollbars) << c.max_width << "x" << c.max_height;
    const std::string region = t->canvas.cget("-scrollregion");
    EXPECT_EQ(region, "0 0 " + std::to_string(w) + " " + std::to_string(h));
    // show_cells brings both back until the rule runs again.
    t->hide_cells();
    EXPECT_FALSE(t->canvas.is_gridded());
    t->show_cells();
    EXPECT_TRUE(t->scroll_x.is_gridded());
    t->update_scroll_region();
    EXPECT_EQ(t->scroll_y.is_gridded(), c.scrollbars);
  }
}

TEST_F(TableFrameTest, RefusesWrongLengthsAndPositionsInSpanishChangingNothing) {
  const auto t = make(4, 3);
  t->set_row(1, {"a", "b", "c"});
  EXPECT_EQ(refusal([&] { t->set_row(1, {"x", "y"}); }),
            "El número de valores (2) no coincide con el número de columnas (3).");
  EXPECT_EQ(refusal([&] { t->set_col(0, {"x", "y", "z"}); }),
            "El número de valores (3) no coincide con el número de filas (4).");
  EXPECT_EQ(refusal([&] { t->color_row(4); }), "La fila 4 está fuera de rango (0 a 3).");
  EXPECT_EQ(refusal([&] { t->color_row(-1); }), "La fila -1 está fuera de rango (0 a 3).");
  EXPECT_EQ(refusal([&] { t->color_col(3); }), "La columna 3 está fuera de rango (0 a 2).");
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(t->get_cell_value(1, col), std::string(1, static_cast<char>('a' + col)));
  }
  EXPECT_EQ(t->get_cell_value(0, 0), "");
  EXPECT_EQ(t->cell(3, 0).cget("-style"), "Custom.TEntry");
  // Other operations test no position of their own: the lookup fails.
  EXPECT_THROW(t->set_cell_value(4, 0, "x"), std::out_of_range);
  EXPECT_THROW(t->get_cell_value(0, -1), std::out_of_range);
  EXPECT_THROW(t->color_cell(0, 3), std::out_of_range);
}

TEST_F(TableFrameTest, CellsHoldTheirTextAsItStands) {
  const auto t = make(2, 2);
  EXPECT_EQ(t->get_cell_value(1, 1), "");
  t->set_cell_value(1, 1, "12");
  t->set_cell_value(1, 1, "7");
  EXPECT_EQ(t->get_cell_value(1, 1), "7");
  for (const std::string value : {"[exit 7]", "$env(HOME)", "{a b", "\\", "\xF0\x9F\x90\x9D x", ""}) {
    t->set_cell_value(0, 1, value);
    EXPECT_EQ(t->get_cell_value(0, 1), value);
  }
  t->set_col(0, {"p", "q"});
  EXPECT_EQ(t->get_cell_value(1, 0), "q");
  t->clear_table();
  EXPECT_EQ(t->get_cell_value(1, 0), "");
}

TEST_F(TableFrameTest, LockingTurnsPlainCellsWhiteAndKeepsColouredOnes) {
  const auto t = make(3, 3);
  t->color_row(0, "black", "lightblue");
  t->color_col(0, "black", "pink");
  t->color_cell(0, 0, "black", "white");
  t->color_cell(2, 2, "red", "yellow");
  t->color_cell(2, 2, "blue", "green");  // the later call wins

  struct Look {
    int row, col;
    const char* field;
    const char* text;
  };
  const Look before[] = {{1, 1, "#fffdd0", "black"}, {0, 0, "white", "black"}, {0, 1, "lightblue", "black"},
                         {1, 0, "pink", "black"},    {2, 2, "green", "blue"}};
  const Look after[] = {{1, 1, "white", "black"}, {0, 0, "white", "black"}, {0, 1, "lightblue", "black"},
                        {1, 0, "pink", "black"},  {2, 2, "green", "blue"}};
  for (const Look& l : before) {
    EXPECT_EQ(shown(*t, l.row, l.col, "-fieldbackground"), l.field) << l.row << "," << l.col;
    EXPECT_EQ(shown(*t, l.row, l.col, "-foreground"), l.text) << l.row << "," << l.col;
  }
  t->lock_cells();
  for (const Look& l : after) {
    EXPECT_EQ(shown(*t, l.row, l.col, "-fieldbackground"), l.field) << l.row << "," << l.col;
    EXPECT_EQ(shown(*t, l.row, l.col, "-foreground"), l.text) << l.row << "," << l.col;
    EXPECT_TRUE(t->cell(l.row, l.col).instate("readonly"));
  }
  EXPECT_EQ(t->cell(0, 0).cget("-style"), "Cell0_0.TEntry");
  EXPECT_EQ(t->cell(0, 0).cget("-font"), t->boldFont);  // colouring keeps the corner bold

  // The user can no longer type into a locked cell.
  t->cell(1, 1).call({"insert", "end", "typed"});
  EXPECT_EQ(t->get_cell_value(1, 1), "");

  t->unlock_cells();
  EXPECT_EQ(t->cell(2, 2).cget("-style"), "Custom.TEntry");
  EXPECT_EQ(shown(*t, 2, 2, "-fieldbackground"), "#fffdd0");
  t->set_cell_editable(1, 1, false);
  EXPECT_TRUE(t->cell(1, 1).instate("readonly"));
  t->set_cell_bold(1, 2);
  EXPECT_EQ(t->cell(1, 2).cget("-style"), "Bold.TEntry");
}

TEST_F(TableFrameTest, DestroyTakesTheWidgetsAndTheFont) {
  auto t = make(2, 2);
  const std::string frame = t->widget().path();
  const std::string font = t->boldFont;
  t->hide_table();
  EXPECT_FALSE(t->widget().is_gridded());
  t->show_table();
  EXPECT_TRUE(t->widget().is_gridded());
  t->destroy_table();
  t->destroy_table();
  EXPECT_EQ(interp().call({"winfo", "exists", frame}), "0");
  EXPECT_EQ(interp().call({"lsearch", "-exact", interp().call({"font", "names"}), font}), "-1");
  // A table dropped without destroy_table takes its widgets along.
  auto u = make(1, 1);
  const std::string other = u->widget().path();
  u.reset();
  EXPECT_EQ(interp().call({"winfo", "exists", other}), "0");
}

}  // namespace
}  // namespace velutra::testing
