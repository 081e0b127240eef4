/*
 * Draws shapes and Pango text on a cairo context, and measures text without drawing it. Measuring
 * and drawing build their layout through the same Text::layout, which is what keeps a measured
 * size equal to the drawn one. Plain text is cleaned on its way in, while markup goes to Pango as
 * given, so input placed in it has to pass through markup_escaped first. Colour and line width are
 * set on the shared context by each shape before it draws, whereas dashes, turns and scaling are
 * wrapped in a save and restore so they don't reach later calls.
 */
#include "engine/figures/canvas.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/utf8.hpp"

namespace velutra::engine::figures {
namespace {

// Valid UTF-8 without control characters: Pango refuses the one and draws
// boxes for the other.
std::string printable_text(std::string_view text) {
  std::string s = repair_utf8(text);
  for (char& c : s) {
    // Without the cast, bytes of multi-byte characters would be negative where char is signed and
    // would turn into '?'. Tabs and newlines are replaced too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return s;
}

// Gives back the one reference that pango_layout_new hands out.
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

}  // namespace

// The Pango state behind one Canvas: a context and a regular and a bold font description, made
// once and used for every layout. The three are owned here and released in the destructor.
struct Canvas::Text {
  PangoContext* context = nullptr;
  PangoFontDescription* regular = nullptr;
  PangoFontDescription* bold = nullptr;

  explicit Text(cairo_t* cr) {
    context = pango_cairo_create_context(cr);
    // Unhinted metrics: glyph advances do not snap to the device's pixels,
    // so a text is as wide in the PNG as in the PDF it was laid out for.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    // The context keeps its own copy of the options.
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72.0);  // 1 unit is 1 point
    regular = pango_font_description_new();
    pango_font_description_set_family(regular, kFontFamily);
    bold = pango_font_description_copy(regular);
    pango_font_description_set_weight(bold, PANGO_WEIGHT_BOLD);
  }
  ~Text() {
    pango_font_description_free(regular);
    pango_font_description_free(bold);
    g_object_unref(context);
  }

  LayoutPtr layout(std::string_view content, bool is_markup, const TextStyle& style) const {
    LayoutPtr l(pango_layout_new(context));
    PangoFontDescription* font = style.bold ? bold : regular;
    // Pango counts in 1/1024 of a point, so 8.5 points become 8704. The shared description is
    // resized for each layout, which leaves earlier layouts alone because Pango copies the
    // description when it is set.
    pango_font_description_set_size(font, static_cast<int>(std::lround(style.size * PANGO_SCALE)));
    pango_layout_set_font_description(l.get(), font);
    if (is_markup) {
      // The byte length is passed because a string_view need not end in a null.
      pango_layout_set_markup(l.get(), content.data(), static_cast<int>(content.size()));
    } else {
      const std::string s = printable_text(content);
      pango_layout_set_text(l.get(), s.data(), static_cast<int>(s.size()));
    }
    if (style.width > 0) {
      pango_layout_set_width(l.get(), static_cast<int>(style.width * PANGO_SCALE));
      // With a width alone Pango would wrap the text onto more lines; ellipsizing cuts it instead.
      pango_layout_set_ellipsize(l.get(), PANGO_ELLIPSIZE_MIDDLE);
    }
    return l;
  }
};

namespace {

// Uses the logical extents, not the ink, so the height comes from the font's line rather than from
// which letters have tails, and spaces count towards the width.
TextSize logical_size(PangoLayout* l) {
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE,
          static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE};
}

// The anchor becomes the origin, so a turned text pivots about it, and the offsets are then taken
// along the text's own directions. A centred text 40 wide starts at -20. The size returned is that
// before the turn.
TextSize show(cairo_t* cr, PangoLayout* l, double x, double y, const TextStyle& style) {
  const TextSize size = logical_size(l);
  const double dx = style.across == Across::left ? 0 : style.across == Across::centre ? -size.w / 2 : -size.w;
  const double dy = style.up == Up::top        ? 0
                    : style.up == Up::middle   ? -size.h / 2
                    : style.up == Up::baseline ? -size.baseline
                                               : -size.h;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Cairo's positive angles run clockwise on a page whose y grows downwards, hence the minus.
  if (style.turn != 0) cairo_rotate(cr, -style.turn * std::numbers::pi / 180.0);
  cairo_move_to(cr, dx, dy);
  cairo_set_source_rgb(cr, style.colour.r, style.colour.g, style.colour.b);
  pango_cairo_show_layout(cr, l);
  cairo_restore(cr);
  return size;
}

}  // namespace

Canvas::Canvas(cairo_t* cr) : cr_(cr), text_(std::make_unique<Text>(cr)) {}
// Defined here because the unique_ptr can only delete Text where that type is complete.
Canvas::~Canvas() = default;

TextSize Canvas::measure(std::string_view text, const TextStyle& style) const {
  return logical_size(text_->layout(text, false, style).get());
}

TextSize Canvas::measure_markup(std::string_view markup, const TextStyle& style) const {
  return logical_size(text_->layout(markup, true, style).get());
}

TextSize Canvas::text(double x, double y, std::string_view text, const TextStyle& style) {
  // Only drawn text counts towards the smallest size; measuring leaves it alone, and so does an
  // empty string.
  if (!text.empty()) smallest_ = std::min(smallest_, style.size);
  return show(cr_, text_->layout(text, false, style).get(), x, y, style);
}

TextSize Canvas::markup(double x, double y, std::string_view markup, const TextStyle& style) {
  if (!markup.empty()) smallest_ = std::min(smallest_, style.size);
  return show(cr_, text_->layout(markup, true, style).get(), x, y, style);
}

void Canvas::fill_box(const Box& b, Rgb c) {
  cairo_set_source_rgb(cr_, c.r, c.g, c.b);
  cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
  cairo_fill(cr_);
}

void Canvas::stroke_box(const Box& b, Rgb c, double line_width) {
  cairo_set_source_rgb(cr_, c.r, c.g, c.b);
  cairo_set_line_width(cr_, line_width);
  cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
  cairo_stroke(cr_);
}

void Canvas::line(double x1, double y1, double x2, double y2, Rgb c, double line_width) {
  cairo_set_source_rgb(cr_, c.r, c.g, c.b);
  cairo_set_line_width(cr_, line_width);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

void Canvas::dashed_line(double x1, double y1, double x2, double y2, Rgb c, double line_width) {
  // Dashes scale with the line: at a width of 0.6 they are 1.8 long with gaps of 1.2.
  const double dashes[] = {3.0 * line_width, 2.0 * line_width};
  cairo_save(cr_);
  cairo_set_dash(cr_, dashes, 2, 0);
  line(x1, y1, x2, y2, c, line_width);
  cairo_restore(cr_);
}

void Canvas::dot(double x, double y, double radius, Rgb fill) {
  cairo_set_source_rgb(cr_, fill.r, fill.g, fill.b);
  // cairo_arc joins an existing current point to the start of the arc with a line; a new sub-path
  // drops that point.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x, y, radius, 0, 2 * std::numbers::pi);
  cairo_fill(cr_);
}

void Canvas::ring(double x, double y, double radius, Rgb c, double line_width) {
  cairo_set_source_rgb(cr_, c.r, c.g, c.b);
  cairo_set_line_width(cr_, line_width);
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x, y, radius, 0, 2 * std::numbers::pi);
  cairo_stroke(cr_);
}

// Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Channels outside 0 to 1 are
// clamped, so {1, 0.5, 0} gives 0xFF8000.
std::uint32_t packed_pixel(Rgb c) {
  const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

void paint_image(cairo_t* cr, cairo_surface_t* image, const Box& box) {
  const double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  cairo_save(cr);
  cairo_translate(cr, box.x, box.y);
  // Makes one user unit one image pixel: an image 20 wide in a box 100 wide is scaled by 5.
  cairo_scale(cr, box.w / w, box.h / h);
  cairo_set_source_surface(cr, image, 0, 0);
  // The filter belongs to the source pattern, so it can only be set after the image has become the
  // source.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

// `colours` runs row by row from the top left and must hold columns * rows entries; `pixels` must
// be at least 1.
void Canvas::cells(const Box& box, int columns, int rows, const std::vector<Rgb>& colours, int pixels) {
  if (columns <= 0 || rows <= 0) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * pixels, rows * pixels);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int py = 0; py < rows * pixels; ++py) {
    // Rows are found by cairo's stride in bytes, which may be longer than the pixels of a row.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(py) * stride);
    for (int px = 0; px < columns * pixels; ++px) {
      // Whole-number division maps a block of pixels to one cell: with 3 columns and 2 pixels per
      // cell, px = 5 and py = 2 read entry 1 * 3 + 2 = 5.
      row[px] = packed_pixel(colours[static_cast<std::size_t>(py / pixels) * columns + px / pixels]);
    }
  }
  // Cairo has to be told of pixels written directly before it uses the surface again.
  cairo_surface_mark_dirty(image);
  paint_image(cr_, image, box);
  cairo_surface_destroy(image);
}

// One pixel is enough, as the surface only serves to give Pango a context. The members are
// initialised in the order they are declared, each from the one before.
Measure::Measure()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)),
      cr_(cairo_create(surface_)),
      canvas_(std::make_unique<Canvas>(cr_)) {}

Measure::~Measure() {
  // The canvas goes first because it was built on cr_; left to its own destructor, it would
  // outlive the context.
  canvas_.reset();
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::string markup_escaped(std::string_view text) {
  std::string out;
  // One pass over the cleaned text, so the ampersands that the escapes add are not escaped again.
  for (char c : printable_text(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace velutra::engine::figures
