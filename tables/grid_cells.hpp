// The cells of a grid as the table keeps them, apart from the widgets that
// show them: each cell's text, its look (a style of the table's, or colours
// of a style of the cell's own) and whether it is locked against typing, and
// the checks of the operations on cells, rows and columns with their
// messages. The widget shows what this holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/cell_texts.hpp"

namespace velutra {

class GridCells {
 public:
  // A look: a style by name, or (style empty) the colours of the style of
  // the cell's own position.
  struct Look {
    std::string style;
    std::string fg, bg;
  };
  // The looks every grid has, by number.
  static constexpr std::uint32_t kCellStyle = 0;  // the table's cell style
  static constexpr std::uint32_t kCustom = 1;     // "Custom.TEntry", the unlocked cell's
  static constexpr std::uint32_t kBold = 2;       // "Bold.TEntry"

  GridCells() = default;
  // rows x cols empty, editable cells in `cell_style`.
  GridCells(std::size_t rows, std::size_t cols, std::string cell_style);

  std::size_t rows() const { return texts_.rows(); }
  std::size_t cols() const { return texts_.cols(); }
  std::size_t index(std::size_t row, std::size_t col) const { return row * cols() + col; }

  // A position outside the grid: std::out_of_range, a failed lookup with no
  // message of the table's.
  void check_cell(int row, int col) const;
  // The refusals of the operations on a row or a column, with their fixed
  // (Spanish) messages: std::invalid_argument.
  void check_row_values(std::size_t count) const;
  void check_col_values(std::size_t count) const;
  void check_row(int row) const;
  void check_col(int col) const;

  const CellTexts& texts() const { return texts_; }
  std::string_view text(std::size_t row, std::size_t col) const { return texts_.at(row, col); }
  void set_text(std::size_t row, std::size_t col, std::string_view text) { texts_.set(row, col, text); }
  void clear_texts() { texts_.clear(); }

  // Each cell's look number, with the lock in its top bit.
  const std::vector<std::uint32_t>& raw_looks() const { return looks_of_cells_; }
  static constexpr std::uint32_t kLocked = 1u << 31;
  std::uint32_t look_of(std::size_t cell) const { return looks_of_cells_[cell] & ~kLocked; }
  bool locked(std::size_t cell) const { return (looks_of_cells_[cell] & kLocked) != 0; }
  const Look& look(std::uint32_t number) const { return looks_[number]; }
  // The style a look is sized by: its own, or the theme's entry style for
  // the colour looks, which differ only in colours.
  const std::string& sizing_style(std::uint32_t number) const;

  // The look of these colours, made at its first use.
  std::uint32_t colour_look(const std::string& fg, const std::string& bg);
  // Gives a cell a look, keeping its lock; true when the cell's size may
  // change with it (a look of another style).
  bool set_look(std::size_t cell, std::uint32_t look);
  void set_locked(std::size_t cell, bool locked);
  void lock_all();
  // Every cell editable in "Custom.TEntry"; true when a size may change.
  bool unlock_all();

 private:
  CellTexts texts_;
  std::vector<std::uint32_t> looks_of_cells_;
  std::vector<Look> looks_;
  std::map<std::pair<std::string, std::string>, std::uint32_t> colour_looks_;
};

}  // namespace velutra
