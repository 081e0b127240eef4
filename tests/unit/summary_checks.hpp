// Checks of summary text the engine's tests share.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/summary_pane.hpp"
#include "engine/prose.hpp"

namespace velutra::engine::testing {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line of prose fits the results pane; in a table row every cell but
// the last keeps within its column, so the next one starts on its tab stop.
// `what` names the text in the failures.
inline void expect_fits_pane(const std::string& text, const std::string& what = "") {
  const std::string named = what.empty() ? "" : what + ": ";
  for (const std::string& line : lines_of(text)) {
    if (line.find('\t') == std::string::npos) {
      EXPECT_TRUE(fits_pane(line)) << named << line;
      continue;
    }
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    for (std::size_t k = 0; k + 1 < cells.size(); ++k) {
      const int room = (k == 0 ? summary_pane::label_column : summary_pane::value_column) - summary_pane::cell_gap;
      EXPECT_LE(summary_pane::text_width(cells[k]), room) << named << cells[k] << " in " << line;
    }
  }
}

}  // namespace velutra::engine::testing
