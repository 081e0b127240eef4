#include "tables/table_frame.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gui_fixture.hpp"

namespace velutra::testing {
namespace {

class TableFrameTest : public GuiTest {
 protected:
  // Tables go into a window of their own, which gives them all the room they ask for.
  std::unique_ptr<TableFrame> make(int nrows, int ncols, TableFrameOptions options = {}) {
    if (!room) room = tk::Widget::create(interp(), "toplevel", ".room");
    auto table = std::make_unique<TableFrame>(interp(), room.path(), nrows, ncols, std::move(options));
    table->widget().grid({"-row", 1, "-column", 0});
    settle();
    // The canvas places its window when it first draws, once it is mapped:
    // until then the cells are not viewable and Tab passes them by.
    EXPECT_TRUE(wait_until([&] { return table->scrollable_frame.winfo("ismapped") == "1"; }));
    return table;
  }

  // A table whose every cell names its place, "row.col".
  std::unique_ptr<TableFrame> numbered(int nrows, int ncols) {
    auto t = make(nrows, ncols);
    for (int r = 0; r < nrows; ++r)
      for (int c = 0; c < ncols; ++c) t->set_cell_value(r, c, std::to_string(r) + "." + std::to_string(c));
    settle();
    return t;
  }

  const tk::Widget& entry(const TableFrame& t, int row, int col) {
    const tk::Widget* e = t.entry_showing(row, col);
    if (!e) throw std::runtime_error("no entry shows cell (" + std::to_string(row) + ", " + std::to_string(col) + ")");
    return *e;
  }

  // What a cell shows now: its style's setting for its current state.
  std::string shown(const TableFrame& t, int row, int col, const std::string& option) {
    const tk::Widget& e = entry(t, row, col);
    return interp().call({"ttk::style", "lookup", e.cget("-style"), option, e.call({"state"})});
  }

  // Where a widget is inside the table's canvas, and its size.
  struct Box {
    int x, y, w, h;
  };
  Box box(const TableFrame& t, const tk::Widget& w) {
    const int edge = std::stoi(t.canvas.cget("-highlightthickness"));
    return {w.winfo_int("rootx") - t.canvas.winfo_int("rootx") - edge,
            w.winfo_int("rooty") - t.canvas.winfo_int("rooty") - edge, w.winfo_int("width"), w.winfo_int("height")};
  }

  // Runs a scrollbar's command with these words, as Tk does.
  void bar(const tk::Widget& scrollbar, const std::vector<tk::Obj>& words) {
    std::vector<tk::Obj> all;
    for (const std::string& w : tk::split_list(interp(), scrollbar.cget("-command"))) all.emplace_back(w);
    all.insert(all.end(), words.begin(), words.end());
    interp().call(all);
    settle();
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

  tk::Widget room;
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

TEST_F(TableFrameTest, HeadersAndCellsLineUpWithOnePixelAroundEach) {
  TableFrameOptions options;
  options.row_height = 50;  // accepted and not read
  const auto t = make(2, 3, options);
  EXPECT_EQ(t->header_showing(true, 0)->cget("-text"), "Col 1");
  EXPECT_EQ(t->header_showing(true, 2)->cget("-text"), "Col 3");
  EXPECT_EQ(t->header_showing(false, 1)->cget("-text"), "Row 2");
  EXPECT_EQ(t->header_showing(true, 3), nullptr);

  // Cell (1, 2) lies below header column 3 and beside header row 2.
  const Box cell = box(*t, entry(*t, 1, 2));
  const Box above = box(*t, *t->header_showing(true, 2));
  const Box before = box(*t, *t->header_showing(false, 1));
  EXPECT_EQ(cell.x, above.x);
  EXPECT_EQ(cell.w, above.w);
  EXPECT_EQ(cell.y, before.y);
  EXPECT_EQ(cell.h, before.h);
  // One pixel on each side of every widget: two between neighbours.
  EXPECT_EQ(box(*t, entry(*t, 1, 1)).x + box(*t, entry(*t, 1, 1)).w + 2, cell.x);
  EXPECT_EQ(box(*t, entry(*t, 0, 2)).y + box(*t, entry(*t, 0, 2)).h + 2, cell.y);
  EXPECT_EQ(above.y + above.h + 2, box(*t, entry(*t, 0, 2)).y);
  EXPECT_EQ(before.x, 1);
  EXPECT_EQ(above.y, 1);
  // Without row 0 of headers in the corner, the first cell begins after both.
  EXPECT_EQ(box(*t, entry(*t, 0, 0)).x, before.x + before.w + 2);

  EXPECT_EQ(entry(*t, 0, 0).cget("-font"), t->boldFont);
  EXPECT_EQ(interp().call({"font", "actual", t->boldFont, "-weight"}), "bold");
  EXPECT_NE(entry(*t, 0, 1).cget("-font"), t->boldFont);
  // The bold corner makes its column wider than the others.
  EXPECT_GT(box(*t, entry(*t, 1, 0)).w, cell.w);
  EXPECT_EQ(entry(*t, 0, 1).cget("-justify"), "center");
  EXPECT_EQ(entry(*t, 0, 1).cget("-width"), "5");
  EXPECT_EQ(entry(*t, 0, 1).cget("-style"), "Custom.TEntry");
  EXPECT_EQ(t->header_showing(true, 0)->cget("-relief"), "solid");
  EXPECT_EQ(t->header_showing(true, 0)->cget("-background"), "lightgray");
}

// Cells are five characters wide; a longer text widens its column so that it
// shows whole (the entry's view holds all of it), under a header as wide, and
// a column of short texts keeps its width. A text too long for the area is
// given at most the area's room.
TEST_F(TableFrameTest, ALongTextWidensItsColumnToShowWhole) {
  TableFrameOptions options;
  options.col_headers = {"T1", "T2", "T3", "T4", "T5"};
  options.row_headers = {"T1", "T2", "T3"};
  const std::string very_long(300, '8');
  const struct {
    int row, col;
    std::string text;
  } cells[] = {{1, 1, "900001"}, {2, 1, "12"}, {1, 2, "1234567"}, {2, 2, "\xC3\xB1" "and\xC3\xBA" "es"}, {1, 3, "7"}, {1, 4, very_long}};
  // Filled before it is placed, as a file's grid is.
  room = tk::Widget::create(interp(), "toplevel", ".room");
  auto t = std::make_unique<TableFrame>(interp(), room.path(), 3, 5, options);
  for (const auto& c : cells) t->set_cell_value(c.row, c.col, c.text);
  t->widget().grid({"-row", 1, "-column", 0});
  settle();
  ASSERT_TRUE(wait_until([&] { return t->scrollable_frame.winfo("ismapped") == "1"; }));

  const int plain = box(*t, entry(*t, 1, 3)).w;
  for (const int col : {1, 2}) {
    SCOPED_TRACE(col);
    EXPECT_GT(box(*t, entry(*t, 1, col)).w, plain);
    EXPECT_EQ(box(*t, entry(*t, 1, col)).w, box(*t, *t->header_showing(true, col)).w);
    for (const int row : {1, 2}) {
      EXPECT_EQ(tk::split_list(interp(), entry(*t, row, col).call({"xview"})), (std::vector<std::string>{"0.0", "1.0"}))
          << t->get_cell_value(row, col);
    }
  }
  // The 300 eights get no more than the area beside the row headers.
  const int space = std::stoi(t->canvas.cget("-width")) - box(*t, *t->header_showing(false, 1)).w;
  bar(t->scroll_x, {"moveto", 1.0});
  EXPECT_LE(box(*t, entry(*t, 1, 4)).w, space);
  EXPECT_GT(box(*t, entry(*t, 1, 4)).w, space / 2);
}

TEST_F(TableFrameTest, HeaderTextsOfTheWrongCountNeitherCrashNorShift) {
  TableFrameOptions options;
  options.row_headers = {"only"};
  options.col_headers = {"a", "b", "c", "d"};
  const auto t = make(3, 2, options);
  EXPECT_EQ(t->header_showing(false, 0)->cget("-text"), "only");
  EXPECT_EQ(t->header_showing(false, 2)->cget("-text"), "");
  EXPECT_EQ(t->header_showing(true, 1)->cget("-text"), "b");
  EXPECT_EQ(t->header_showing(true, 2), nullptr);  // no column for it
  EXPECT_EQ(box(*t, *t->header_showing(true, 1)).x, box(*t, entry(*t, 2, 1)).x);
}

TEST_F(TableFrameTest, ShowsBothScrollbarsOnlyWhenTheGridIsStrictlyLarger) {
  TableFrameOptions roomy;
  roomy.max_width = roomy.max_height = 1000;
  const auto probe = make(3, 4, roomy);
  ASSERT_FALSE(probe->scroll_x.is_gridded());
  const int w = probe->scrollable_frame.winfo_int("width");
  const int h = probe->scrollable_frame.winfo_int("height");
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
    // The inner frame is the grid's size, or the visible area when larger.
    EXPECT_EQ(t->scrollable_frame.winfo_int("width"), std::min(w, c.max_width));
    EXPECT_EQ(t->scrollable_frame.winfo_int("height"), std::min(h, c.max_height));
    EXPECT_EQ(t->canvas.cget("-scrollregion"),
              "0 0 " + std::to_string(std::min(w, c.max_width)) + " " + std::to_string(std::min(h, c.max_height)));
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
  settle();
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(t->get_cell_value(1, col), std::string(1, static_cast<char>('a' + col)));
    EXPECT_EQ(entry(*t, 1, col).call({"get"}), std::string(1, static_cast<char>('a' + col)));
  }
  EXPECT_EQ(t->get_cell_value(0, 0), "");
  EXPECT_EQ(entry(*t, 3, 0).cget("-style"), "Custom.TEntry");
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
    settle();
    EXPECT_EQ(entry(*t, 0, 1).call({"get"}), value);
  }
  // A text past what an entry is given whole keeps all of it in the cell.
  const std::string long_text(5000, '7');
  t->set_cell_value(1, 0, long_text);
  settle();
  EXPECT_EQ(t->get_cell_value(1, 0), long_text);
  EXPECT_EQ(entry(*t, 1, 0).call({"get"}), shown_cell_text(long_text));
  t->set_col(0, {"p", "q"});
  EXPECT_EQ(t->get_cell_value(1, 0), "q");
  t->clear_table();
  EXPECT_EQ(t->get_cell_value(1, 0), "");
  settle();
  EXPECT_EQ(entry(*t, 1, 0).call({"get"}), "");
}

TEST_F(TableFrameTest, LockingTurnsPlainCellsWhiteAndKeepsColouredOnes) {
  const auto t = make(3, 3);
  t->color_row(0, "black", "lightblue");
  t->color_col(0, "black", "pink");
  t->color_cell(0, 0, "black", "white");
  t->color_cell(2, 2, "red", "yellow");
  t->color_cell(2, 2, "blue", "green");  // the later call wins
  settle();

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
  settle();
  for (const Look& l : after) {
    EXPECT_EQ(shown(*t, l.row, l.col, "-fieldbackground"), l.field) << l.row << "," << l.col;
    EXPECT_EQ(shown(*t, l.row, l.col, "-foreground"), l.text) << l.row << "," << l.col;
    EXPECT_TRUE(entry(*t, l.row, l.col).instate("readonly"));
  }
  EXPECT_EQ(entry(*t, 0, 0).cget("-style"), "Cell0_0.TEntry");
  EXPECT_EQ(entry(*t, 0, 0).cget("-font"), t->boldFont);  // colouring keeps the corner bold

  // The user can no longer type into a locked cell.
  entry(*t, 1, 1).call({"insert", "end", "typed"});
  EXPECT_EQ(t->get_cell_value(1, 1), "");

  t->unlock_cells();
  settle();
  EXPECT_EQ(entry(*t, 2, 2).cget("-style"), "Custom.TEntry");
  EXPECT_EQ(shown(*t, 2, 2, "-fieldbackground"), "#fffdd0");
  t->set_cell_editable(1, 1, false);
  t->set_cell_bold(1, 2);
  settle();
  EXPECT_TRUE(entry(*t, 1, 1).instate("readonly"));
  EXPECT_EQ(entry(*t, 1, 2).cget("-style"), "Bold.TEntry");
}

// An editable cell keeps what the user typed, also once its entry has gone
// to show other cells and it comes back into view.
TEST_F(TableFrameTest, TextTypedIntoAnEditableCellStaysWithTheCell) {
  auto t = numbered(60, 3);
  entry(*t, 1, 1).call({"insert", "end", "+typed"});
  EXPECT_EQ(t->get_cell_value(1, 1), "1.1+typed");
  bar(t->scroll_y, {"moveto", 1.0});
  EXPECT_EQ(t->entry_showing(1, 1), nullptr);
  EXPECT_EQ(t->get_cell_value(1, 1), "1.1+typed");
  bar(t->scroll_y, {"moveto", 0.0});
  EXPECT_EQ(entry(*t, 1, 1).call({"get"}), "1.1+typed");
  // The program's own write wins over what was typed.
  entry(*t, 2, 1).call({"insert", "end", "x"});
  t->set_cell_value(2, 1, "2.1");
  settle();
  EXPECT_EQ(entry(*t, 2, 1).call({"get"}), "2.1");
  EXPECT_EQ(t->get_cell_value(2, 1), "2.1");
}

// The scrollbars and the wheel drive one view, which moves in whole cells,
// and the pool of widgets is the same for any size of grid.
TEST_F(TableFrameTest, TheViewMovesInWholeCellsWhateverTheSize) {
  // Headers of one text, so that the columns and rows of both are alike.
  const auto alike = [](int n) {
    TableFrameOptions options;
    options.row_headers.assign(static_cast<std::size_t>(n), "H");
    options.col_headers.assign(static_cast<std::size_t>(n), "H");
    return options;
  };
  const std::size_t pool = tk::split_list(interp(), make(30, 30, alike(30))->body.winfo("children")).size();
  EXPECT_EQ(tk::split_list(interp(), make(500, 500, alike(500))->body.winfo("children")).size(), pool);
  EXPECT_LE(pool, 12u * 10u);
  auto t = numbered(500, 500);

  const auto first = [&] { return std::make_pair(t->first_row(), t->first_col()); };
  bar(t->scroll_x, {"scroll", 1, "units"});
  EXPECT_EQ(first(), std::make_pair(0, 1));
  const int page = static_cast<int>(t->col_axis().whole_in_view());
  bar(t->scroll_x, {"scroll", 1, "pages"});
  EXPECT_EQ(first(), std::make_pair(0, 1 + page));
  bar(t->scroll_y, {"moveto", 1.0});
  EXPECT_EQ(static_cast<int>(t->row_axis().end_in_view()), 500);
  // The first cell in view always begins at the left and top of the cells.
  const Box corner = box(*t, entry(*t, t->first_row(), t->first_col()));
  EXPECT_EQ(corner.x, box(*t, *t->header_showing(false, t->first_row())).w + 2 + 1);
  bar(t->scroll_y, {"scroll", -2, "units"});
  EXPECT_EQ(t->first_row(), static_cast<int>(t->row_axis().last_first()) - 2);
  EXPECT_EQ(entry(*t, t->first_row(), t->first_col()).call({"get"}),
            std::to_string(t->first_row()) + "." + std::to_string(t->first_col()));

  // The wheel: three rows a notch, and three columns with Shift.
  bar(t->scroll_y, {"moveto", 0.0});
  const tk::Widget& over = entry(*t, 2, t->first_col() + 1);
  const int col = t->first_col();
  interp().call({"event", "generate", over.path(), "<ButtonPress-5>"});
  EXPECT_EQ(first(), std::make_pair(3, col));
  interp().call({"event", "generate", t->header_showing(true, col)->path(), "<ButtonPress-4>"});
  EXPECT_EQ(first(), std::make_pair(0, col));
  interp().call({"event", "generate", t->canvas.path(), "<Shift-ButtonPress-5>"});
  EXPECT_EQ(first(), std::make_pair(0, col + 3));
  interp().call({"event", "generate", t->canvas.path(), "<MouseWheel>", "-delta", 120});
  EXPECT_EQ(first(), std::make_pair(0, col + 3));
  interp().call({"event", "generate", t->canvas.path(), "<MouseWheel>", "-delta", -120});
  EXPECT_EQ(first(), std::make_pair(3, col + 3));
  interp().call({"event", "generate", t->canvas.path(), "<Shift-MouseWheel>", "-delta", 120});
  EXPECT_EQ(first(), std::make_pair(3, col));

  // Words no view knows move nothing.
  for (const std::vector<std::string>& odd : {std::vector<std::string>{"z", "moveto", "1"}, {"x", "moveto", "nan"},
                                              {"x", "moveto", "half"}, {"y", "scroll", "x", "units"}, {"y"}}) {
    t->view(odd);
    EXPECT_EQ(first(), std::make_pair(3, col));
  }
}

// A long way through a wide grid one step at a time: the sheets that carry
// the widgets start again from the view before they near X's 32,767 pixels,
// and the cells stay under their headers all the way.
TEST_F(TableFrameTest, StepByStepFarAlongAWideGrid) {
  auto t = numbered(2, 1500);
  for (int step = 1; step <= 1400; ++step) {
    bar(t->scroll_x, {"scroll", 1, "units"});
    if (step % 350 != 0) continue;
    ASSERT_EQ(t->first_col(), step);
    const Box cell = box(*t, entry(*t, 1, step));
    const Box head = box(*t, *t->header_showing(true, step));
    EXPECT_EQ(cell.x, box(*t, *t->header_showing(false, 1)).w + 2 + 1) << step;
    EXPECT_EQ(head.x, cell.x) << step;
    EXPECT_EQ(entry(*t, 1, step).call({"get"}), "1." + std::to_string(step));
    for (const std::string& w : tk::split_list(interp(), t->body.winfo("children"))) {
      EXPECT_GT(std::stoi(interp().call({"winfo", "x", w})), -32768) << step;
      for (const std::string& e : tk::split_list(interp(), interp().call({"winfo", "children", w})))
        EXPECT_LT(std::stoi(interp().call({"winfo", "x", e})), 32767) << step;
    }
  }
}

TEST_F(TableFrameTest, PixelSizesGrowWithTheScreen) {
  struct Sizes {
    int max_width, max_height, canvas_edge, label_border, label_pad, gap;
  };
  const auto measure = [&](double scale) {
    interp().call({"tk", "scaling", scale * 96.0 / 72.0});
    auto t = make(2, 3);
    const tk::Widget& label = *t->header_showing(true, 1);
    const Box a = box(*t, entry(*t, 1, 1));
    const Box b = box(*t, entry(*t, 1, 2));
    return Sizes{t->max_width(), t->max_height(), std::stoi(t->canvas.cget("-highlightthickness")),
                 std::stoi(label.cget("-borderwidth")), std::stoi(label.cget("-padx")), b.x - (a.x + a.w)};
  };
  const double was = std::stod(interp().call({"tk", "scaling"}));
  const Sizes one = measure(1.0);
  const Sizes two = measure(2.0);
  interp().call({"tk", "scaling", was});
  EXPECT_EQ(one.max_width, 208);
  EXPECT_EQ(one.max_height, 275);
  EXPECT_EQ(two.max_width, 2 * one.max_width);
  EXPECT_EQ(two.max_height, 2 * one.max_height);
  EXPECT_EQ(two.canvas_edge, 2 * one.canvas_edge);
  EXPECT_EQ(two.label_border, 2 * one.label_border);
  EXPECT_EQ(two.label_pad, 2 * one.label_pad);
  EXPECT_EQ(two.gap, 2 * one.gap);
}

TEST_F(TableFrameTest, GridsWithoutRowsOrColumnsShowWhatTheyHave) {
  const auto no_cols = make(2, 0);
  EXPECT_EQ(no_cols->header_showing(false, 1)->cget("-text"), "Row 2");
  const auto no_rows = make(0, 3);
  EXPECT_EQ(no_rows->header_showing(true, 2)->cget("-text"), "Col 3");
  EXPECT_EQ(no_rows->entry_showing(0, 0), nullptr);
  no_rows->view({"x", "scroll", "1", "units"});
  no_rows->lock_cells();
  settle();
}

TEST_F(TableFrameTest, DestroyTakesTheWidgetsTheFontAndTheTexts) {
  auto t = make(2, 2);
  const std::string frame = t->widget().path();
  const std::string font = t->boldFont;
  const std::string variable = entry(*t, 0, 0).cget("-textvariable");
  const std::string tag = tk::split_list(interp(), interp().call({"bindtags", t->canvas.path()}))[1];
  EXPECT_NE(interp().call({"bind", tag}), "");
  EXPECT_EQ(interp().call({"info", "exists", variable}), "1");
  t->hide_table();
  EXPECT_FALSE(t->widget().is_gridded());
  t->show_table();
  EXPECT_TRUE(t->widget().is_gridded());
  t->set_cell_value(0, 0, "pending");  // a refill is waiting for the idle moment
  t->destroy_table();
  t->destroy_table();
  settle();
  EXPECT_EQ(interp().call({"winfo", "exists", frame}), "0");
  EXPECT_EQ(interp().call({"lsearch", "-exact", interp().call({"font", "names"}), font}), "-1");
  EXPECT_EQ(interp().call({"info", "exists", variable}), "0");
  EXPECT_EQ(interp().call({"bind", tag}), "");
  // A table dropped without destroy_table takes its widgets along.
  auto u = make(1, 1);
  const std::string other = u->widget().path();
  u.reset();
  EXPECT_EQ(interp().call({"winfo", "exists", other}), "0");
}

// The keyboard moves the focus from cell to cell and the view follows it; the
// focus enters and leaves the grid as Tab goes.
class GridKeyboardTest : public TableFrameTest {
 protected:
  void SetUp() override {
    TableFrameTest::SetUp();
    room = tk::Widget::create(interp(), "toplevel", ".room");
    before = tk::Widget::create(interp(), "ttk::entry", ".room.before");
    before.grid({"-row", 0, "-column", 0});
    t = numbered(40, 40);
    after = tk::Widget::create(interp(), "ttk::entry", ".room.after");
    after.grid({"-row", 2, "-column", 0});
    settle();
    ASSERT_TRUE(take_focus(before.path()));
  }
  void TearDown() override {
    t.reset();  // while its window is there
    TableFrameTest::TearDown();
  }

  // One key press and release, at whatever holds the focus in the room. The
  // room takes the keyboard back first: windows of other tests on the same
  // display may have taken it.
  void key(const std::string& keysym, int state = 0) {
    const std::string at = focused();
    ASSERT_TRUE(take_focus(at)) << at;
    interp().call({"event", "generate", at, "<KeyPress>", "-keysym", keysym, "-state", state});
    interp().call({"event", "generate", at, "<KeyRelease>", "-keysym", keysym, "-state", state});
    settle();
  }
  std::string focused() { return interp().call({"focus", "-lastfor", room.path()}); }
  // The table's own move of the focus to a cell, with the keyboard at the room.
  void start_at(int row, int col) {
    t->focus_cell(row, col);
    settle();
    ASSERT_TRUE(take_focus(focused()));
  }
  // The cell whose entry holds the focus, checked against the table's own record.
  std::pair<int, int> focus_cell() {
    const auto [r, c] = t->focused_cell();
    const tk::Widget* e = t->entry_showing(r, c);
    EXPECT_NE(e, nullptr);
    if (e) EXPECT_EQ(focused(), e->path());
    return {r, c};
  }
  // The focused cell lies wholly inside what the canvas shows.
  bool in_sight() {
    const auto [r, c] = t->focused_cell();
    const tk::Widget* e = t->entry_showing(r, c);
    if (!e) return false;
    const Box b = box(*t, *e);
    const int edge = std::stoi(t->canvas.cget("-highlightthickness"));
    return b.x >= 0 && b.y >= 0 && b.x + b.w <= t->canvas.winfo_int("width") - 2 * edge &&
           b.y + b.h <= t->canvas.winfo_int("height") - 2 * edge;
  }

  std::unique_ptr<TableFrame> t;
  tk::Widget before, after;
};

TEST_F(GridKeyboardTest, ArrowsAndPagesMoveTheFocusAndTheViewFollows) {
  ASSERT_TRUE(take_focus(before.path()));
  key("Tab");
  EXPECT_EQ(focus_cell(), std::make_pair(0, 0));
  struct Step {
    const char* keysym;
    int times;
    std::pair<int, int> cell;
  };
  const Step steps[] = {{"Right", 12, {0, 12}}, {"Down", 15, {15, 12}}, {"Left", 13, {15, 0}},
                        {"Up", 3, {12, 0}},     {"Next", 1, {12 + static_cast<int>(t->row_axis().whole_in_view()), 0}},
                        {"Prior", 5, {0, 0}},   {"Up", 1, {0, 0}}};
  for (const Step& s : steps) {
    for (int k = 0; k < s.times; ++k) {
      key(s.keysym);
      EXPECT_TRUE(in_sight()) << s.keysym << " " << k;
    }
    EXPECT_EQ(focus_cell(), s.cell) << s.keysym;
  }
  // Control-End and Control-Home go to the last and the first cell.
  key("End", 4);
  EXPECT_EQ(focus_cell(), std::make_pair(39, 39));
  EXPECT_TRUE(in_sight());
  EXPECT_EQ(static_cast<int>(t->row_axis().end_in_view()), 40);
  key("Home", 4);
  EXPECT_EQ(focus_cell(), std::make_pair(0, 0));
  EXPECT_EQ(t->first_row(), 0);
}

TEST_F(GridKeyboardTest, TabGoesCellByCellRowByRowAndOnOutOfTheGrid) {
  start_at(3, 38);
  EXPECT_EQ(focus_cell(), std::make_pair(3, 38));
  key("Tab");
  key("Tab");
  EXPECT_EQ(focus_cell(), std::make_pair(4, 0));
  EXPECT_TRUE(in_sight());
  key("Tab", 1);
  EXPECT_EQ(focus_cell(), std::make_pair(3, 39));
  EXPECT_TRUE(in_sight());
  // The text of the focused cell is selected, and copies as it stands.
  EXPECT_EQ(entry(*t, 3, 39).call({"selection", "present"}), "1");
  EXPECT_EQ(interp().call({"selection", "get"}), "3.39");
  interp().call({"event", "generate", focused(), "<<Copy>>"});
  EXPECT_EQ(interp().call({"clipboard", "get"}), "3.39");

  start_at(39, 38);
  key("Tab");
  EXPECT_EQ(focus_cell(), std::make_pair(39, 39));
  key("Tab");
  EXPECT_EQ(focused(), after.path());
  // Back in: the cell last focused, still in view.
  key("Tab", 1);
  EXPECT_EQ(focus_cell(), std::make_pair(39, 39));
  start_at(0, 0);
  key("Tab", 1);
  EXPECT_EQ(focused(), before.path());
}

TEST_F(GridKeyboardTest, AFocusedCellScrolledAwayComesBackWithTheNextKey) {
  start_at(2, 2);
  bar(t->scroll_y, {"moveto", 1.0});
  bar(t->scroll_x, {"moveto", 1.0});
  // No entry that now shows another cell seems focused.
  EXPECT_EQ(t->entry_showing(2, 2), nullptr);
  EXPECT_EQ(focused(), t->canvas.path());
  key("Down");
  EXPECT_EQ(focus_cell(), std::make_pair(3, 2));
  EXPECT_TRUE(in_sight());
  // Coming in by Tab while the focused cell is out of view: the first cell in view.
  bar(t->scroll_y, {"moveto", 0.5});
  ASSERT_TRUE(take_focus(before.path()));
  key("Tab");
  EXPECT_EQ(focus_cell(), std::make_pair(t->first_row(), t->first_col()));
  EXPECT_TRUE(in_sight());
}

}  // namespace
}  // namespace velutra::testing
