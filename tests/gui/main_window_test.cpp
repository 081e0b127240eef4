/*
 * Builds the main window through the GuiTest fixture and asks Tk itself what it shows: title,
 * size, grid cells, colours and the text in the results pane. Widgets are reached either through
 * probe() or by their Tk path, so the paths written here must match the ones the window gives its
 * widgets. Tk works out geometry while it handles events, so tests that read sizes first call
 * settle() or poll with wait_until(). The later tests resize the window and check who gets the
 * extra room and how far it may shrink.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

using MainWindowTest = GuiTest;

TEST_F(MainWindowTest, OpensTitledAtItsSizeWithRunDisabledAndNothingShown) {
  EXPECT_EQ(interp().call({"wm", "title", "."}), "VELUTRA_v1.2.2");
  // The start size takes effect while events are handled, so the width is polled; the height on
  // the next line is read once the width has arrived.
  ASSERT_TRUE(wait_until([&] { return winfo("width", ".") == 1024; }));
  EXPECT_EQ(winfo("height", "."), 700);
  EXPECT_EQ(interp().call({"ttk::style", "theme", "use"}), "clam");
  EXPECT_EQ(interp().call({".", "cget", "-background"}), "#fffdd0");
  EXPECT_FALSE(run_enabled());
  EXPECT_FALSE(probe().pb.is_gridded());
  EXPECT_FALSE(probe().frame_borde4.is_gridded());
  // A Tk text widget keeps a newline of its own at the end; end-1c leaves it out, so an empty pane
  // reads as an empty string.
  EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "");
  EXPECT_FALSE(probe().input.isfile);
  EXPECT_EQ(probe().input.path, "./");
  EXPECT_EQ(probe().input.filename, "");
}

TEST_F(MainWindowTest, StartsWithTheOptionsAndModelFlagsThatAreSent) {
  // Both containers are flattened into one run of keys and values, so the comparison covers the
  // order of the entries too: 7 options and then 8 flags give 30 strings.
  std::vector<std::string> sent;
  for (const auto& [key, value] : probe().dic) sent.insert(sent.end(), {key, value});
  for (const auto& [key, value] : probe().modeltypes) sent.insert(sent.end(), {key, value});
  const std::vector<std::string> expected{
      "-SL", "0.05", "-SLmodel", "0.05", "-numiter", "10000", "-IC", "AIC", "-normalize", "0",
      "-rdistrib", "0", "-zeros", "1e-06", "-models_choice", "1", "-models_bias", "1",
      "-models_femcompet", "1", "-models_malecompet", "1", "-models_seppar", "1",
      "-models_double", "0", "-models_all", "0", "-models_none", "0"};
  EXPECT_EQ(sent, expected);
}

TEST_F(MainWindowTest, PlacesTheFiveAreasInTheirCells) {
  struct Area {
    std::string path;
    std::string row, column, sticky, padx, pady;
  };
  // A pad of two numbers is left and right, or top and bottom: "25 1" as -pady means 25 pixels
  // above and 1 below. The fifth area, the results, is hidden at the start and is checked further
  // down.
  const Area areas[] = {
      {".input_box", "0", "0", "nw", "25", "25 1"},
      {".models_box", "0", "1", "ne", "25", "25 1"},
      {".frame_borde3", "1", "0", "nw", "25 1", "25 10"},
      {".container5", "2", "0", "nesw", "25", "10"},
  };
  for (const Area& a : areas) {
    auto info = grid_options(tk::Widget(interp(), a.path));
    EXPECT_EQ(info["-row"], a.row) << a.path;
    EXPECT_EQ(info["-column"], a.column) << a.path;
    EXPECT_EQ(info["-sticky"], a.sticky) << a.path;
    EXPECT_EQ(info["-padx"], a.padx) << a.path;
    EXPECT_EQ(info["-pady"], a.pady) << a.path;
  }
  // Starting in column 0 and spanning two, the strip lies under both columns, which is how RUN can
  // stand below the right one.
  EXPECT_EQ(grid_options(probe().container5)["-columnspan"], "2");
  EXPECT_EQ(interp().call({".input_box", "cget", "-background"}), "#D3D3D3");
  EXPECT_EQ(interp().call({".models_box", "cget", "-highlightbackground"}), "green");
  EXPECT_EQ(interp().call({".models_box", "cget", "-highlightthickness"}), "1");

  // The results area keeps its cell while hidden, and comes back into it.
  probe().frame_borde4.grid_show();
  auto results = grid_options(probe().frame_borde4);
  EXPECT_EQ(results["-row"], "1");
  EXPECT_EQ(results["-column"], "1");
  EXPECT_EQ(results["-sticky"], "ne");
  settle();
  // Read only after settle(): until the layout has run, Tk reports 1 for the width and height of a
  // new widget.
  EXPECT_EQ(winfo("width", ".frame_borde4.inner"), 450);
  EXPECT_EQ(winfo("height", ".frame_borde4.inner"), 350);

  EXPECT_EQ(winfo("width", ".frame_borde3"), 300);
  EXPECT_EQ(winfo("height", ".frame_borde3"), 200);

  auto run = grid_options(probe().run_button);
  EXPECT_EQ(run["-row"], "2");
  EXPECT_EQ(run["-column"], "1");
  EXPECT_EQ(run["-sticky"], "es");
  // The bar starts out of the grid, and Tk has no grid options to give for a widget it does not
  // manage, so it is shown before they are read.
  probe().pb.grid_show();
  auto bar = grid_options(probe().pb);
  EXPECT_EQ(bar["-column"], "0");
  EXPECT_EQ(bar["-sticky"], "sw");
  EXPECT_EQ(probe().pb.cget("-style"), "green.Horizontal.TProgressbar");
  EXPECT_EQ(probe().pb.cget("-length"), "200");
}

TEST_F(MainWindowTest, SharesExtraWidthAndHeightEqually) {
  ASSERT_TRUE(wait_until([&] { return winfo("width", ".") == 1024; }));
  // Tk answers with x, y, width and height of the cell, so [2] is the column's width and [3] the
  // row's height.
  const auto bbox = [&](int column, int row) {
    return tk::split_list(interp(), interp().call({"grid", "bbox", ".", column, row}));
  };
  const auto before_col0 = std::stoi(bbox(0, 0)[2]);
  const auto before_col1 = std::stoi(bbox(1, 0)[2]);
  const auto before_row1 = std::stoi(bbox(0, 1)[3]);
  const auto before_row2 = std::stoi(bbox(0, 2)[3]);
  const auto before_row0 = std::stoi(bbox(0, 0)[3]);

  // 200 pixels more each way than 1024x700: the two columns get 100 each, rows 1 and 2 get 100
  // each, and row 0 keeps its height.
  interp().call({"wm", "geometry", ".", "1224x900"});
  ASSERT_TRUE(wait_until([&] { return winfo("width", ".") == 1224 && winfo("height", ".") == 900; }));
  EXPECT_EQ(std::stoi(bbox(0, 0)[2]) - before_col0, 100);
  EXPECT_EQ(std::stoi(bbox(1, 0)[2]) - before_col1, 100);
  EXPECT_EQ(std::stoi(bbox(0, 0)[3]), before_row0);
  EXPECT_EQ(std::stoi(bbox(0, 1)[3]) - before_row1, 100);
  EXPECT_EQ(std::stoi(bbox(0, 2)[3]) - before_row2, 100);

  // The models box stays at the top right, RUN at the bottom right of the strip.
  const int models_right = winfo("rootx", ".models_box") + winfo("width", ".models_box");
  // The gap left at the right is the models box's own outer padding of 25.
  EXPECT_EQ(winfo("rootx", ".") + 1224 - models_right, 25);
  const int strip_right = winfo("rootx", ".container5") + winfo("width", ".container5");
  const int run_right = winfo("rootx", probe().run_button.path()) + winfo("width", probe().run_button.path());
  EXPECT_EQ(strip_right - run_right, 5);
  const int strip_bottom = winfo("rooty", ".container5") + winfo("height", ".container5");
  const int run_bottom = winfo("rooty", probe().run_button.path()) + winfo("height", probe().run_button.path());
  EXPECT_EQ(strip_bottom - run_bottom, 5);
}

TEST_F(MainWindowTest, ClearTextEmptiesThePaneAndLeavesTheAreaAlone) {
  // The pane is still empty here: clearing it must work with nothing to delete.
  gui->clear_text();
  EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "");
  probe().pane_insert("end", "some\nlines", {});
  probe().frame_borde4.grid_show();
  gui->clear_text();
  EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "");
  EXPECT_TRUE(probe().frame_borde4.is_gridded());
}

TEST_F(MainWindowTest, InputAndRunNeverTakeTheFocus) {
  EXPECT_EQ(probe().input_button.cget("-takefocus"), "0");
  EXPECT_EQ(probe().run_button.cget("-takefocus"), "0");
}

// The bottom right corner of a widget, and of the window, on the screen.
struct Corner {
  // Position plus size, so both lie just outside the widget; two widgets that end together have
  // equal corners.
  int right, bottom;
};

TEST_F(MainWindowTest, AWindowMadeSmallerKeepsEveryAreaAndRunInSight) {
  TempFolder folder;
  folder.write("VLT_Results/VTSummary_m.txt.out", "a summary\n");
  probe().set_engine_folder(folder.path());
  std::ostringstream console;
  probe().set_console(console);
  probe().name_input_file("m.txt");
  const auto corner = [&](const std::string& path) {
    return Corner{winfo("rootx", path) + winfo("width", path), winfo("rooty", path) + winfo("height", path)};
  };

  // At its start size the window has room for everything: results change nothing.
  ASSERT_TRUE(wait_until([&] { return winfo("width", ".") == 1024; }));
  gui->show_results(folder / "engine", "");
  settle();
  EXPECT_EQ(winfo("width", "."), 1024);
  EXPECT_EQ(winfo("height", "."), 700);

  // Made smaller than its content needs, it stops at what the content needs.
  interp().call({"wm", "geometry", ".", "800x600"});
  settle();
  // The size asked for may not be granted in full, so this waits for the window to shrink at all,
  // not for 800.
  ASSERT_TRUE(wait_until([&] { return winfo("width", ".") < 1024; }));
  settle();
  // The requested size of the toplevel is what its content asks for, so the window may not become
  // smaller than that.
  EXPECT_GE(winfo("width", "."), winfo("reqwidth", "."));
  EXPECT_GE(winfo("height", "."), winfo("reqheight", "."));
  const Corner window = corner(".");
  for (const std::string& path : {probe().run_button.path(), std::string(".frame_borde4"), std::string(".frame_borde3"),
                                   std::string(".models_box"), std::string(".input_box")}) {
    const Corner c = corner(path);
    EXPECT_LE(c.right, window.right) << path;
    EXPECT_LE(c.bottom, window.bottom) << path;
    // Tk never makes a window smaller than one pixel, so a height of 1 would mean an area squeezed
    // away to nothing while its corner still passed the checks above.
    EXPECT_GT(winfo("height", path), 1) << path;
  }
  EXPECT_EQ(winfo("height", probe().run_button.path()), winfo("reqheight", probe().run_button.path()));

  // Without the results area the window may shrink further.
  choose("/nonexistent/notes.md");
  // Tk gives the least width and then the least height; [1] is compared with the 600 that was
  // asked for above.
  const std::vector<std::string> least = tk::split_list(interp(), interp().call({"wm", "minsize", "."}));
  ASSERT_EQ(least.size(), 2u);
  EXPECT_LT(std::stoi(least[1]), 600);
}

}  // namespace
}  // namespace velutra::testing
