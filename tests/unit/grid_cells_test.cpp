#include "tables/grid_cells.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace velutra {
namespace {

// The refusals of the grid's operations on rows and columns, each with its
// message exactly; a position outside the grid in the others is a lookup
// failure without a message of the table's.
TEST(GridCells, RefusesWrongLengthsAndPositionsWithTheirMessages) {
  const GridCells g(4, 3, "Custom.TEntry");
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  };
  const Case cases[] = {
      {"a row of two values", [&] { g.check_row_values(2); },
       "El número de valores (2) no coincide con el número de columnas (3)."},
      {"a column of five", [&] { g.check_col_values(5); },
       "El número de valores (5) no coincide con el número de filas (4)."},
      {"row 4", [&] { g.check_row(4); }, "La fila 4 está fuera de rango (0 a 3)."},
      {"row -1", [&] { g.check_row(-1); }, "La fila -1 está fuera de rango (0 a 3)."},
      {"column 3", [&] { g.check_col(3); }, "La columna 3 está fuera de rango (0 a 2)."},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  EXPECT_NO_THROW(g.check_row_values(3));
  EXPECT_NO_THROW(g.check_col_values(4));
  EXPECT_NO_THROW(g.check_row(3));
  EXPECT_NO_THROW(g.check_cell(3, 2));
  EXPECT_THROW(g.check_cell(4, 0), std::out_of_range);
  EXPECT_THROW(g.check_cell(0, -1), std::out_of_range);
}

TEST(GridCells, LooksKeepTheLockAndSayWhenASizeMayChange) {
  GridCells g(2, 2, "Custom.TEntry");
  const std::uint32_t pink = g.colour_look("black", "pink");
  EXPECT_EQ(g.colour_look("black", "pink"), pink) << "one look a pair of colours";
  EXPECT_NE(g.colour_look("black", "lightblue"), pink);
  EXPECT_EQ(g.look(pink).fg, "black");
  EXPECT_EQ(g.sizing_style(pink), "TEntry");  // the position's style is based on the theme's

  // A colour look has the theme's style, not the table's: another size may come.
  EXPECT_TRUE(g.set_look(0, pink));
  EXPECT_FALSE(g.set_look(0, pink)) << "no change";
  EXPECT_FALSE(g.set_look(0, g.colour_look("white", "black"))) << "colours alone";

  g.lock_all();
  EXPECT_TRUE(g.locked(3));
  EXPECT_EQ(g.look_of(0), g.colour_look("white", "black")) << "the lock keeps the look";
  EXPECT_TRUE(g.set_look(3, GridCells::kBold));
  EXPECT_TRUE(g.locked(3)) << "a look keeps the lock";
  g.set_locked(3, false);
  EXPECT_FALSE(g.locked(3));

  EXPECT_TRUE(g.unlock_all());
  for (std::size_t cell = 0; cell < 4; ++cell) {
    EXPECT_FALSE(g.locked(cell));
    EXPECT_EQ(g.look_of(cell), GridCells::kCustom);
  }
}

TEST(GridCells, KeepsEachCellsText) {
  GridCells g(2, 3, "Custom.TEntry");
  EXPECT_EQ(g.text(1, 2), "");
  g.set_text(1, 2, "12");
  g.set_text(1, 2, "7");
  EXPECT_EQ(g.text(1, 2), "7");
  EXPECT_EQ(g.index(1, 2), 5u);
  g.clear_texts();
  EXPECT_EQ(g.text(1, 2), "");
}

}  // namespace
}  // namespace velutra
