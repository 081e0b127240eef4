// How the window's results pane shows the engine's summary, shared by both
// sides: the pane shows each line after one leading space in Purisa 12, on
// a text area 431 pixels wide; tables are one tab between cells, laid on the
// pane's tab stops. The engine keeps its prose lines and table cells within
// these widths; the window sets the tab stops from here.
#pragma once

#include <string_view>

namespace velutra::summary_pane {

// Pixels a summary line may take after the pane's leading space. The text
// area holds 431 pixels; the rest is room for rounding in the estimate below.
inline constexpr int line_width = 415;

// Tab stops, in pixels of a 96-dpi screen: the first cell of a table row
// (a label) gets `label_column` pixels, every later cell `value_column`.
inline constexpr int label_column = 170;
inline constexpr int value_column = 80;

// Room a cell needs beside its column's width to keep clear of the next cell.
inline constexpr int cell_gap = 10;

// The width of `text` (UTF-8) in Purisa 12 as Tk lays it out on the screens
// the window is tested on, from the font's advance widths. Characters outside
// ASCII count as the widest ASCII character, so the estimate errs long.
int text_width(std::string_view text);

}  // namespace velutra::summary_pane
