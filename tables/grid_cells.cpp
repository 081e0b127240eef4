/*
 * Keeps each cell's look as a 32-bit number: the low 31 bits index a table of looks, the top bit
 * is the lock. Setting the look or the lock rewrites its own part and leaves the other alone. New
 * colour pairs are added at the end of the table, so numbers already given to cells keep their
 * meaning.
 */
#include "tables/grid_cells.hpp"

#include <stdexcept>

namespace velutra {

// The three looks must stand in the order of kCellStyle, kCustom and kBold, since a look is found
// by its position.
GridCells::GridCells(std::size_t rows, std::size_t cols, std::string cell_style)
    : texts_(rows, cols),
      looks_of_cells_(rows * cols, kCellStyle),
      looks_{{std::move(cell_style), {}, {}}, {"Custom.TEntry", {}, {}}, {"Bold.TEntry", {}, {}}} {}

void GridCells::check_cell(int row, int col) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows() || col < 0 || static_cast<std::size_t>(col) >= cols()) {
    throw std::out_of_range("no cell (" + std::to_string(row) + ", " + std::to_string(col) + ")");
  }
}

void GridCells::check_row_values(std::size_t count) const {
  if (count != cols()) {
    throw std::invalid_argument("El número de valores (" + std::to_string(count) +
                                ") no coincide con el número de columnas (" + std::to_string(cols()) + ").");
  }
}

void GridCells::check_col_values(std::size_t count) const {
  if (count != rows()) {
    throw std::invalid_argument("El número de valores (" + std::to_string(count) +
                                ") no coincide con el número de filas (" + std::to_string(rows()) + ").");
  }
}

void GridCells::check_row(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows()) {
    // The count is made signed before the subtraction, so a grid without rows reports "0 a -1"
    // instead of a huge wrapped number.
    throw std::invalid_argument("La fila " + std::to_string(row) + " está fuera de rango (0 a " +
                                std::to_string(static_cast<long long>(rows()) - 1) + ").");
  }
}

void GridCells::check_col(int col) const {
  if (col < 0 || static_cast<std::size_t>(col) >= cols()) {
    throw std::invalid_argument("La columna " + std::to_string(col) + " está fuera de rango (0 a " +
                                std::to_string(static_cast<long long>(cols()) - 1) + ").");
  }
}

const std::string& GridCells::sizing_style(std::uint32_t number) const {
  static const std::string theme_entry = "TEntry";
  return looks_[number].style.empty() ? theme_entry : looks_[number].style;
}

// The size before the push is the new look's index: the first pair gets 3, the next 4, and the
// first pair asked for again gets 3. The push may move the table, which ends references from
// look() and sizing_style().
std::uint32_t GridCells::colour_look(const std::string& fg, const std::string& bg) {
  const auto key = std::make_pair(fg, bg);
  const auto it = colour_looks_.find(key);
  if (it != colour_looks_.end()) return it->second;
  const auto number = static_cast<std::uint32_t>(looks_.size());
  looks_.push_back({{}, fg, bg});
  colour_looks_.emplace(key, number);
  return number;
}

bool GridCells::set_look(std::size_t cell, std::uint32_t look) {
  std::uint32_t& raw = looks_of_cells_[cell];
  const std::uint32_t before = raw & ~kLocked;
  if (before == look) return false;
  raw = (raw & kLocked) | look;
  // From one colour look to another this is false, as both are sized as "TEntry"; from
  // "Custom.TEntry" to a colour look it is true.
  return sizing_style(before) != sizing_style(look);
}

void GridCells::set_locked(std::size_t cell, bool locked) {
  std::uint32_t& raw = looks_of_cells_[cell];
  raw = locked ? raw | kLocked : raw & ~kLocked;
}

void GridCells::lock_all() {
  for (std::uint32_t& raw : looks_of_cells_) raw |= kLocked;
}

bool GridCells::unlock_all() {
  bool resized = false;
  for (std::size_t cell = 0; cell < looks_of_cells_.size(); ++cell) {
    // set_look stands left of the || so that it runs for each cell; the other way round, the first
    // true would leave the later cells unchanged.
    resized = set_look(cell, kCustom) || resized;
    looks_of_cells_[cell] &= ~kLocked;
  }
  return resized;
}

}  // namespace velutra
