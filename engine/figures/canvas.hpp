// A cairo context with the few things the figures draw: boxes, lines,
// marks and text laid out by Pango. Text is measured and drawn with
// unhinted metrics, so a layout made once is the same on every surface
// (SVG, PDF, PNG) and at every resolution.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velutra::engine::figures {

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0 to 1
};

inline constexpr Rgb kBlack{0.1, 0.1, 0.1};
inline constexpr Rgb kWhite{1, 1, 1};
inline constexpr Rgb kGrey{0.45, 0.45, 0.45};
inline constexpr Rgb kLightGrey{0.82, 0.82, 0.82};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

// Where a text stands against the point it is drawn at: its left edge,
// centre or right edge across; its top, middle, baseline or bottom up.
enum class Across { left, centre, right };
enum class Up { top, middle, baseline, bottom };

struct TextStyle {
  double size = 8;  // points
  bool bold = false;
  Across across = Across::left;
  Up up = Up::top;
  Rgb colour = kBlack;
  double turn = 0;       // degrees, anticlockwise: 90 for a y axis's title
  double width = 0;      // > 0: cut with an ellipsis in its middle past this width
};

struct TextSize {
  double w = 0, h = 0;
  double baseline = 0;  // from the top
};

// The font family of every figure: Pango's generic sans-serif, whichever
// font fontconfig gives it on the machine.
inline constexpr const char* kFontFamily = "Sans";

class Canvas {
 public:
  // Draws on `cr`, which stays the caller's.
  explicit Canvas(cairo_t* cr);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cairo() const { return cr_; }
  // The smallest text size drawn so far, in points: what a test holds
  // against the smallest size allowed in print.
  double smallest_text() const { return smallest_; }

  // The text's extent as drawn, before any turn; text is UTF-8, made valid
  // and printable first.
  TextSize measure(std::string_view text, const TextStyle& style) const;
  // Draws `text` with its anchor at (x, y) and gives its extent.
  TextSize text(double x, double y, std::string_view text, const TextStyle& style);
  // Pango markup (for sub- and superscripts and the sex symbols); the
  // caller escapes what comes from the input.
  TextSize markup(double x, double y, std::string_view markup, const TextStyle& style);
  TextSize measure_markup(std::string_view markup, const TextStyle& style) const;

  void fill_box(const Box& b, Rgb colour);
  void stroke_box(const Box& b, Rgb colour, double line_width);
  void line(double x1, double y1, double x2, double y2, Rgb colour, double line_width);
  void dashed_line(double x1, double y1, double x2, double y2, Rgb colour, double line_width);
  void dot(double x, double y, double radius, Rgb fill);
  void ring(double x, double y, double radius, Rgb colour, double line_width);
  // A grid of `columns` x `rows` coloured cells filling `box`, drawn as one
  // image of `pixels` x `pixels` per cell without smoothing: far smaller in
  // a vector file than a shape per cell.
  void cells(const Box& box, int columns, int rows, const std::vector<Rgb>& colours, int pixels);

 private:
  struct Text;
  cairo_t* cr_;
  std::unique_ptr<Text> text_;
  double smallest_ = 1e9;
};

// A canvas to measure text with before there is a surface to draw on; its
// measures are those of every drawing canvas.
class Measure {
 public:
  Measure();
  ~Measure();
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  Canvas& canvas() { return *canvas_; }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::unique_ptr<Canvas> canvas_;
};

// A colour as one pixel of a cairo RGB24 image, and such an image painted
// into `box` without smoothing.
std::uint32_t packed_pixel(Rgb c);
void paint_image(cairo_t* cr, cairo_surface_t* image, const Box& box);

// `text` safe inside Pango markup.
std::string markup_escaped(std::string_view text);

}  // namespace velutra::engine::figures
