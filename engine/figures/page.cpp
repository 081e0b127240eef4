/*
 * Renders one page as SVG, PDF or PNG and passes the bytes to the caller's sink as they are made,
 * giving back an error text or nothing. SVG and PDF use a cairo stream surface on which the page
 * is drawn once. A PNG draws the page anew for each band, so the page's draw function must give
 * the same picture at every call. A libpng error jumps from png_failed back to write_png, which
 * then releases what it made.
 */
#include "engine/figures/page.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

#include "base/utf8.hpp"

namespace velutra::engine::figures {
namespace {

cairo_status_t to_sink(void* closure, const unsigned char* data, unsigned int length) {
  (*static_cast<const ByteSink*>(closure))(std::string_view(reinterpret_cast<const char*>(data), length));
  return CAIRO_STATUS_SUCCESS;
}

// The white box comes first because a new vector surface has no background. The inner scope ends
// the Canvas before the cairo_t it draws with is destroyed.
void draw_on(cairo_surface_t* surface, const Page& page, Surface kind) {
  cairo_t* cr = cairo_create(surface);
  {
    Canvas canvas(cr);
    canvas.fill_box({0, 0, page.width, page.height}, kWhite);
    page.draw(canvas, kind);
  }
  cairo_destroy(cr);
}

// Finishing sends the remaining output through to_sink, so the sink must still be alive here and
// the status means something only afterwards. It is read before the surface is given up.
std::optional<std::string> finished(cairo_surface_t* surface, const char* what) {
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::string("cannot draw the ") + what + ": " + cairo_status_to_string(status);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_svg(const Page& page, const ByteSink& sink) {
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(to_sink, const_cast<ByteSink*>(&sink), page.width, page.height);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
  draw_on(surface, page, Surface::svg);
  return finished(surface, "SVG figure");
}

std::optional<std::string> write_pdf(const Page& page, const ByteSink& sink) {
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(to_sink, const_cast<ByteSink*>(&sink), page.width, page.height);
  // cairo takes only valid UTF-8; a file's name need not be.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, repair_utf8(page.title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "VelutraDesk");
  // A time of 0 sets neither date. Otherwise the time is turned into UTC to agree with the Z, and
  // with a four-digit year its 20 characters fit the buffer.
  if (page.made != 0) {
    std::tm utc{};
    gmtime_r(&page.made, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, date);
  }
  draw_on(surface, page, Surface::pdf);
  return finished(surface, "PDF figure");
}

namespace {

// The PNG is drawn in bands of rows and each band handed to libpng as it
// is done, so a large figure never holds its whole image in memory: bands
// of about 16 MB, the whole page of a small figure in a few.
constexpr std::size_t kBandBytes = std::size_t(16) << 20;
// A row of 2000 pixels takes 8000 bytes, which gives 2097 rows; a width of 100000 would give 41
// and is raised to 64. The width must be at least 1, which write_png sees to.
int band_rows(int width) { return std::max(64, static_cast<int>(kBandBytes / (4 * static_cast<std::size_t>(width)))); }

struct PngWriter {
  const ByteSink* sink;
  std::string failure;
};

void png_write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
  (*w->sink)(std::string_view(reinterpret_cast<const char*>(data), length));
}
// Nothing is buffered here. The callback is still given because libpng's default would treat the
// io pointer, a PngWriter, as a FILE.
void png_flush(png_structp) {}
// libpng requires that this does not return. The message is stored before the jump, for write_png
// to report.
void png_failed(png_structp png, png_const_charp message) {
  static_cast<PngWriter*>(png_get_error_ptr(png))->failure = message;
  png_longjmp(png, 1);
}

// One band's rows, from cairo's 32-bit pixels (x, red, green, blue in a
// native word) to the PNG's three bytes.
void write_band(png_structp png, cairo_surface_t* band, int rows, std::vector<png_byte>& row) {
  const unsigned char* data = cairo_image_surface_get_data(band);
  const int stride = cairo_image_surface_get_stride(band), width = cairo_image_surface_get_width(band);
  for (int y = 0; y < rows; ++y) {
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Shifting the native word works in either byte order: 0x00102030 becomes the bytes 0x10,
      // 0x20, 0x30. The row must hold three bytes for each pixel of the band's width.
      row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
    }
    png_write_row(png, row.data());
  }
}

}  // namespace

namespace {

// What encode_png works on. The band and the row buffer belong to write_png, so a jump out of
// libpng does not lose them.
struct PngPlan {
  const Page* page;
  double scale;
  int width, height;
  cairo_surface_t* band;
  std::vector<png_byte> row;
};

void encode_png(png_structp png, png_infop info, PngPlan& plan, double dpi) {
  // A figure is mostly flat colour: fast compression with the filter that
  // suits repeated rows loses little against the best and takes a tenth of
  // the time.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, plan.width, plan.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  // PNG stores its resolution per metre: 300 dpi become 11811.
  const auto per_metre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  const int rows = cairo_image_surface_get_height(plan.band);
  for (int top = 0; top < plan.height; top += rows) {
    cairo_t* cr = cairo_create(plan.band);
    // Given before the scale, so the shift is in pixels: a point at y = 600 at 300 dpi lies on
    // pixel row 2500, which a band starting at 2000 holds as its row 500.
    cairo_translate(cr, 0, -top);
    cairo_scale(cr, plan.scale, plan.scale);
    {
      Canvas canvas(cr);
      // The band's surface is used again, so the white must cover the rows drawn before it.
      canvas.fill_box({0, 0, plan.page->width, plan.page->height}, kWhite);
      plan.page->draw(canvas, Surface::png);
    }
    // Context and Canvas are gone before write_band, whose libpng calls may jump out past any
    // cleanup left in this function.
    cairo_destroy(cr);
    // cairo asks for a flush before its pixels are read directly.
    cairo_surface_flush(plan.band);
    // The last band may be short: 2500 rows in bands of 1000 are written as 1000, 1000 and 500.
    write_band(png, plan.band, std::min(rows, plan.height - top), plan.row);
  }
  png_write_end(png, info);
}

}  // namespace

std::optional<std::string> write_png(const Page& page, const ByteSink& sink, double dpi) {
  PngPlan plan;
  plan.page = &page;
  plan.scale = dpi / 72.0;
  // Rounded up so that a part of a pixel at the edge is kept: 200.5 points at 300 dpi are 835.4
  // pixels, so 836.
  plan.width = std::max(1, static_cast<int>(std::ceil(page.width * plan.scale)));
  plan.height = std::max(1, static_cast<int>(std::ceil(page.height * plan.scale)));
  plan.band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, plan.width, std::min(plan.height, band_rows(plan.width)));
  plan.row.resize(static_cast<std::size_t>(plan.width) * 3);
  PngWriter writer{&sink, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, png_failed, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::optional<std::string> failure;
  if (!png || !info) {
    failure = "cannot write the PNG figure: out of memory";
  } else if (setjmp(png_jmpbuf(png))) {
    failure = "cannot write the PNG figure: " + writer.failure;
  } else {
    png_set_write_fn(png, &writer, png_write_bytes, png_flush);
    encode_png(png, info, plan, dpi);
  }
  // Reached after success and after a jump alike; info is null when only its own creation failed.
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  const cairo_status_t status = cairo_surface_status(plan.band);
  cairo_surface_destroy(plan.band);
  if (!failure && status != CAIRO_STATUS_SUCCESS) {
    failure = std::string("cannot draw the PNG figure: ") + cairo_status_to_string(status);
  }
  return failure;
}

}  // namespace velutra::engine::figures
