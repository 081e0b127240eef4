// A page of figures and the three files it is written as. The page is laid
// out once, in points; its drawing is handed each surface in turn, so the
// SVG, the PDF and the PNG show the same picture.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/figures/canvas.hpp"

namespace velutra::engine::figures {

// The width of a page column a figure is made for: 17 cm.
inline constexpr double kColumnWidth = 17.0 / 2.54 * 72.0;

// The surface a page is being drawn on: a figure may draw an image at
// another resolution for each (an SVG viewer smooths an image it enlarges,
// a PDF viewer is told not to).
enum class Surface { svg, pdf, png };

struct Page {
  double width = kColumnWidth, height = 0;  // points
  std::string title;                        // the PDF's title
  std::time_t made = 0;                     // the PDF's date; 0: now
  // Draws the whole page on a canvas whose units are points.
  std::function<void(Canvas&, Surface)> draw;
};

using ByteSink = std::function<void(std::string_view)>;

// Each gives the message of what failed, or nothing.
std::optional<std::string> write_svg(const Page& page, const ByteSink& sink);
std::optional<std::string> write_pdf(const Page& page, const ByteSink& sink);
// At `dpi` pixels an inch (300 for print), its resolution recorded in the
// file so that it prints at the page's size.
std::optional<std::string> write_png(const Page& page, const ByteSink& sink, double dpi = 300);

}  // namespace velutra::engine::figures
