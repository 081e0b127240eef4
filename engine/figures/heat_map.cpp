/*
 * Lays out and draws a matrix of coloured squares with its labels and legend. The constructor
 * pools the data when there are too many types, measures the text and fixes every position;
 * whether the numbers fit is settled first, since the square's size, the thinning of labels and
 * the choice between single boxes and one image follow from it. Drawing only reads the finished
 * layout, so one map can be painted on several surfaces, and the input data is not needed after
 * construction.
 */
#include "engine/figures/heat_map.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/figures/colour_scale.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine::figures {
namespace {

constexpr double kLargestSquare = 44;   // points, at unit 1
constexpr double kSmallestSquare = 1.5;  // points: 6 pixels at 300 dpi
constexpr double kLongestLabel = 72;    // points, at unit 1: longer names are cut
constexpr double kMapRoom = 330;        // points across a column left for the squares
// The limit counts squares, not types a side: 40 x 40 is 1600 and still drawn box by box, 41 x 40
// is 1640 and becomes an image when it shows no numbers.
constexpr int kVectorSquares = 1600;    // more squares are drawn as one image

// The squares as drawn: one per pair, or per block of b x b pairs.
struct Squares {
  int rows = 0, columns = 0, block = 1;
  std::vector<double> psi;
  std::vector<bool> significant;
};

// Takes the smallest block that brings the longer side to kMostSquares or fewer: 1000 types give
// ceil(2.5) = 3, so 334 squares, the last of them holding a single type. With a block of 1 the
// given PSI is kept as it is, and observed and expected are not read.
Squares pooled_squares(const HeatMapData& d) {
  Squares q;
  q.block = std::max(1, static_cast<int>(std::ceil(static_cast<double>(std::max(d.rows, d.columns)) / kMostSquares)));
  if (q.block == 1) {
    q.rows = d.rows;
    q.columns = d.columns;
    q.psi = d.psi;
    q.significant = d.significant;
    return q;
  }
  const int b = q.block;
  q.rows = (d.rows + b - 1) / b;
  q.columns = (d.columns + b - 1) / b;
  std::vector<double> observed(static_cast<std::size_t>(q.rows) * q.columns, 0.0), expected(observed.size(), 0.0);
  q.significant.assign(observed.size(), false);
  for (int i = 0; i < d.rows; ++i) {
    for (int j = 0; j < d.columns; ++j) {
      const std::size_t from = static_cast<std::size_t>(i) * d.columns + j;
      // With b = 3 and 334 columns, pair (7, 4) goes to square (2, 1), index 2 * 334 + 1 = 669.
      const std::size_t to = static_cast<std::size_t>(i / b) * q.columns + j / b;
      observed[to] += d.observed[from];
      expected[to] += d.expected[from];
      // One significant pair marks its whole square; the pooled frequencies are not tested
      // themselves.
      if (d.significant[from]) q.significant[to] = true;
    }
  }
  q.psi.resize(observed.size());
  for (std::size_t k = 0; k < observed.size(); ++k) {
    // A ratio of sums, not a mean of ratios: pairs of 2 over 1 and 0 over 3 give 2 / 4 = 0.5,
    // where the mean would be 1. Nothing expected gives NaN, which is drawn as undefined.
    q.psi[k] = expected[k] > 0 ? observed[k] / expected[k] : std::numeric_limits<double>::quiet_NaN();
  }
  return q;
}

}  // namespace

// At the smallest size 220 squares just fill kMapRoom, so growth starts above that: 400 types give
// 600 / 330 = 1.82. It drops back once pooling sets in, as 401 types make only 201 squares and
// need 1. The block must come out as in pooled_squares, or the figure is sized for another number
// of squares.
double heat_map_growth(int rows, int columns) {
  const int types = std::max(rows, columns);
  const int block = (types + kMostSquares - 1) / kMostSquares;
  const int squares = (types + block - 1) / block;
  return std::clamp(squares * kSmallestSquare / kMapRoom, 1.0, kMostGrowth);
}

// Everything the drawing needs, filled in by the constructor. The sizes and squares must be set
// before place, whose measurements read them; as_image, map_w and map_h hold only after place has
// settled numbers and square.
struct HeatMap::Layout {
  Sizes s;
  Squares squares;
  std::vector<std::string> row_names, column_names;  // of the squares' first types
  std::vector<std::string> psi_text, count_text;     // while the numbers show
  std::string alpha;
  bool numbers = false, any_undefined = false, any_significant = false;
  bool columns_turned = false;
  int row_step = 1, column_step = 1;
  double square = 0, label_h = 0;
  double map_x = 0, map_y = 0;    // the squares' top left, from the panel's
  double row_label_w = 0, column_label_h = 0;
  double legend_x = 0, bar_h = 0;
  double width = 0, height = 0;
  // The squares as one image's pixels (cairo's RGB24), made once: the page
  // is drawn on several surfaces, at once on threads of their own, and a PNG
  // in bands, each of which draws the page.
  std::vector<std::uint32_t> pixels;
  int image_w = 0, image_h = 0;

  bool as_image() const { return !numbers && squares.rows * squares.columns > kVectorSquares; }
  double map_w() const { return square * squares.columns; }
  double map_h() const { return square * squares.rows; }
  TextStyle psi_style() const { return {s.tick() + 1.5 * s.unit, true, Across::centre, Up::bottom}; }
  TextStyle count_style() const { return {s.tick(), false, Across::centre, Up::top}; }

  void measure_numbers(const HeatMapData& d, const Canvas& c, double room);
  void place(const HeatMapData& d, const Canvas& c, double width_given);
  void draw_squares(Canvas& c, double x, double y) const;
  void make_image();
  void draw_image(Canvas& c, double x, double y) const;
  void draw_labels(Canvas& c, double x, double y) const;
  void draw_legend(Canvas& c, double x, double y) const;
};

// The numbers are written while PSI (two decimals) and the count fit a
// square no smaller than they need and the map its room.
void HeatMap::Layout::measure_numbers(const HeatMapData& d, const Canvas& c, double room) {
  // Each early return leaves numbers false and the texts empty, and place then sets the square's
  // size itself.
  if (squares.block != 1 || std::max(d.rows, d.columns) > kAllLabels) return;
  double widest = 0, lines = 0;
  std::vector<std::string> psi(d.psi.size()), counts(d.psi.size());
  for (std::size_t k = 0; k < d.psi.size(); ++k) {
    // An undefined PSI is left blank, while its count is still written.
    psi[k] = std::isnan(d.psi[k]) ? "" : fixed(d.psi[k], 2);
    counts[k] = whole(d.counts[k]);
    widest = std::max({widest, c.measure(psi[k], psi_style()).w, c.measure(counts[k], count_style()).w});
  }
  lines = c.measure("0", psi_style()).h + c.measure("0", count_style()).h;
  // The wider text sets the width and both lines together the height; the cell is square, so the
  // larger need counts for both sides.
  const double need = std::max(widest + 3 * s.unit, lines + 2 * s.unit);
  // Only the columns are held to the room; the rows may make the map as tall as they need. With a
  // need of 20, 10 columns and a room of 300 at unit 1, the square becomes 30.
  if (need * d.columns > room) return;
  numbers = true;
  square = std::clamp(room / d.columns, need, kLargestSquare * s.unit);
  psi_text = std::move(psi);
  count_text = std::move(counts);
}

// The order matters: the texts beside the map fix the room, the room gives the square, and the
// square decides the label steps and whether column labels are turned. Only then are map_y,
// legend_x and the total size known.
void HeatMap::Layout::place(const HeatMapData& d, const Canvas& c, double width_given) {
  const TextStyle label{s.tick()};
  const double line_h = c.measure("Tg", label).h;
  label_h = line_h;
  const double title_h = c.measure("Female type", {s.title()}).h;
  const double longest = kLongestLabel * s.unit;
  double widest_row = 0, widest_column = 0;
  for (const std::string& n : row_names) widest_row = std::max(widest_row, c.measure(n, label).w);
  for (const std::string& n : column_names) widest_column = std::max(widest_column, c.measure(n, label).w);
  row_label_w = std::min(widest_row, longest);
  legend_x = 0;  // set below, from the squares' size
  const double legend_w = std::max(psi_legend_width(c, s), c.measure("p(Holm) < " + alpha, label).w + 12 * s.unit);
  map_x = title_h + s.gap() + row_label_w + s.tick_length() + s.gap() / 2;
  // The floor of 10 points keeps the square above zero in a very narrow width, as step_for divides
  // by it.
  const double room = std::max(10.0, width_given - map_x - 3 * s.gap() - legend_w);
  measure_numbers(d, c, room);
  if (!numbers) {
    square = std::min({kLargestSquare * s.unit, room / squares.columns});
  }
  // Labels every k-th square once a label is taller than its square.
  const auto step_for = [&](int count) {
    if (count <= kAllLabels && square >= line_h) return 1;
    // The 15% keeps neighbouring labels apart: a line of 9 points over squares of 2 gives
    // ceil(5.175) = 6, so labels stand 12 points from each other. Past kAllLabels this also thins
    // squares only slightly taller than a line: at 1.1 lines the step is 2.
    return std::max(1, static_cast<int>(std::ceil(line_h * 1.15 / square)));
  };
  row_step = step_for(squares.rows);
  column_step = step_for(squares.columns);
  // A turned label takes up its line's height across the map instead of its length, so labels turn
  // when the widest would not fit its square with a unit to spare at each side.
  columns_turned = widest_column > square - 2 * s.unit || column_step > 1;
  column_label_h = columns_turned ? std::min(widest_column, longest) : line_h;
  map_y = title_h + s.gap() / 2 + column_label_h + s.tick_length() + s.gap() / 2;
  legend_x = map_x + map_w() + 3 * s.gap();
  bar_h = std::clamp(map_h(), 80 * s.unit, 150 * s.unit);
  // Room for three notes is set aside whether or not draw_legend has all three to write.
  const double legend_h = c.measure("PSI", {s.title(), true}).h + s.gap() + bar_h + 3 * (line_h + s.gap());
  width = legend_x + legend_w;
  height = std::max(map_y + map_h(), map_y - s.gap() + legend_h);
}

HeatMap::HeatMap(const HeatMapData& data, const Canvas& measure, const Sizes& sizes, double width)
    : layout_(std::make_unique<Layout>()) {
  Layout& l = *layout_;
  l.s = sizes;
  l.alpha = data.alpha;
  l.squares = pooled_squares(data);
  const int b = l.squares.block;
  // A pooled square bears the name of its first type: with a block of 3, square 5 shows type 15,
  // counted from 0.
  for (int i = 0; i < l.squares.rows; ++i) l.row_names.push_back(data.row_names[static_cast<std::size_t>(i) * b]);
  for (int j = 0; j < l.squares.columns; ++j) l.column_names.push_back(data.column_names[static_cast<std::size_t>(j) * b]);
  // Taken from the pooled squares, not from the data, so the legend explains only marks that the
  // map shows.
  for (std::size_t k = 0; k < l.squares.psi.size(); ++k) {
    l.any_undefined = l.any_undefined || std::isnan(l.squares.psi[k]);
    l.any_significant = l.any_significant || l.squares.significant[k];
  }
  l.place(data, measure, width);
  // Must follow place: the image depends on the square's size, and whether there is one depends on
  // the numbers.
  if (l.as_image()) l.make_image();
}

HeatMap::~HeatMap() = default;
// Defined here, where Layout is complete, as the unique_ptr needs. A map that has been moved from
// has no layout, so its accessors and draw must not be called.
HeatMap::HeatMap(HeatMap&&) noexcept = default;

double HeatMap::width() const { return layout_->width; }
double HeatMap::height() const { return layout_->height; }
bool HeatMap::shows_numbers() const { return layout_->numbers; }
int HeatMap::pooled() const { return layout_->squares.block; }
double HeatMap::square() const { return layout_->square; }
int HeatMap::row_label_step() const { return layout_->row_step; }
int HeatMap::column_label_step() const { return layout_->column_step; }
double HeatMap::label_height() const { return layout_->label_h; }

void HeatMap::Layout::draw_squares(Canvas& c, double x, double y) const {
  // At unit 1 a square of 5 points gets a gap of 0.3; from 10 points on the gap stays at 0.6, so
  // small squares are not eaten up by white.
  const double gap = std::min(0.6 * s.unit, square * 0.06);
  for (int i = 0; i < squares.rows; ++i) {
    for (int j = 0; j < squares.columns; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * squares.columns + j;
      const Box cell{x + square * j, y + square * i, square, square};
      const Rgb colour = psi_colour(squares.psi[k]);
      c.fill_box({cell.x + gap / 2, cell.y + gap / 2, cell.w - gap, cell.h - gap}, colour);
      // The colour of an undefined pair is white like the page, so without an outline its square
      // would not be seen.
      if (std::isnan(squares.psi[k])) c.stroke_box({cell.x + gap, cell.y + gap, cell.w - 2 * gap, cell.h - 2 * gap}, kLightGrey, s.line());
      const Rgb ink = text_on(colour);
      if (squares.significant[k]) {
        const double inset = gap / 2 + 1.2 * s.unit;
        c.stroke_box({cell.x + inset, cell.y + inset, cell.w - 2 * inset, cell.h - 2 * inset}, ink, 1.2 * s.unit);
      }
      if (!numbers) continue;
      TextStyle psi = psi_style(), count = count_style();
      psi.colour = count.colour = ink;
      // PSI stands with its bottom on this line and the count hangs from it. The line lies a
      // little below the centre because PSI is set larger.
      const double middle = cell.y + cell.h * 0.55;
      c.text(cell.x + cell.w / 2, middle, psi_text[k], psi);
      c.text(cell.x + cell.w / 2, middle, count_text[k], count);
    }
  }
}

// Many squares as one image, each square n x n pixels with a mark of its
// middle third in the contrasting colour where it is significant; drawn
// without smoothing.
void HeatMap::Layout::make_image() {
  // Aims at 300 dpi: a square of 1.5 points gives 6 pixels. At least 3 leave a middle third of one
  // pixel for the mark; at most 12 hold the image to 4800 pixels a side for 400 squares.
  const int n = std::clamp(static_cast<int>(std::lround(square * 300.0 / 72.0)), 3, 12);
  image_w = squares.columns * n;
  image_h = squares.rows * n;
  pixels.assign(static_cast<std::size_t>(image_w) * image_h, 0);
  // Cutting the same third from both ends centres the mark: it covers pixels 2 and 3 of 6, or 2 to
  // 4 of 7.
  const int mark_from = n / 3, mark_to = n - n / 3;
  // On 129 steps of the scale, which the eye cannot tell from a smooth one
  // and which an image of many squares packs far smaller; each step's
  // colour and mark made once.
  constexpr int kSteps = 64;
  // Steps 0 to 128 run from PSI 1/4 to 4 with 1 at step 64; the one slot after them is for
  // undefined pairs.
  std::array<std::uint32_t, 2 * kSteps + 2> fills{}, marks{};
  for (int step = 0; step <= 2 * kSteps; ++step) {
    const Rgb colour = psi_colour(std::exp2(2.0 * (step - kSteps) / kSteps));
    fills[step] = packed_pixel(colour);
    marks[step] = packed_pixel(text_on(colour));
  }
  fills.back() = packed_pixel(kUndefined);
  marks.back() = packed_pixel(text_on(kUndefined));
  for (int i = 0; i < squares.rows; ++i) {
    for (int j = 0; j < squares.columns; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * squares.columns + j;
      const double psi = squares.psi[k];
      // Undoes the exp2 above: PSI 2 stands at 0.5, so step 32 + 64 = 96, whose colour was made
      // from exp2(1) = 2. Positions stay within -1 and 1, so a PSI of 0 or a very large one still
      // lands on an end step.
      const std::size_t step = std::isnan(psi) ? fills.size() - 1
                                                : static_cast<std::size_t>(std::lround(psi_position(psi) * kSteps) + kSteps);
      const std::uint32_t fill = fills[step], mark = marks[step];
      for (int py = 0; py < n; ++py) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(i * n + py) * image_w + j * n;
        const bool marked_row = squares.significant[k] && py >= mark_from && py < mark_to;
        for (int px = 0; px < n; ++px) row[px] = marked_row && px >= mark_from && px < mark_to ? mark : fill;
      }
    }
  }
}

void HeatMap::Layout::draw_image(Canvas& c, double x, double y) const {
  // A surface of each drawing's own over the shared pixels: cairo may keep
  // caches on a source surface, which two threads must not share.
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.data())), CAIRO_FORMAT_RGB24, image_w, image_h,
      image_w * 4);
  // The image is scaled to the map's box in points, so its pixels a square need not match the
  // resolution of the page.
  paint_image(c.cairo(), image, {x, y, map_w(), map_h()});
  cairo_surface_destroy(image);
}

void HeatMap::Layout::draw_labels(Canvas& c, double x, double y) const {
  const double mx = x + map_x, my = y + map_y;
  TextStyle title{s.title()};
  title.across = Across::centre;
  title.width = std::max(map_w(), 60 * s.unit);
  c.text(mx + map_w() / 2, y, "Male type", title);
  title.turn = 90;
  title.width = std::max(map_h(), 60 * s.unit);
  c.text(x, my + map_h() / 2, "Female type", title);
  TextStyle label{s.tick()};
  label.width = kLongestLabel * s.unit;
  label.up = Up::middle;
  label.across = Across::right;
  for (int i = 0; i < squares.rows; i += row_step) {
    const double at = my + square * (i + 0.5);
    // Once labels are thinned, a tick shows which square each one names.
    if (row_step > 1) c.line(mx - s.tick_length(), at, mx, at, kBlack, s.line());
    c.text(mx - s.tick_length() - s.gap() / 2, at, row_names[i], label);
  }
  label.across = columns_turned ? Across::left : Across::centre;
  label.up = columns_turned ? Up::middle : Up::bottom;
  label.turn = columns_turned ? 90 : 0;
  for (int j = 0; j < squares.columns; j += column_step) {
    const double at = mx + square * (j + 0.5);
    if (column_step > 1) c.line(at, my - s.tick_length(), at, my, kBlack, s.line());
    c.text(at, my - s.tick_length() - s.gap() / 2, column_names[j], label);
  }
}

void HeatMap::Layout::draw_legend(Canvas& c, double x, double y) const {
  const double lx = x + legend_x, top = y + map_y;
  draw_psi_legend(c, {lx, top, 0, bar_h}, s);
  const TextStyle note{s.tick(), false, Across::left, Up::middle};
  const double line_h = c.measure("Tg", note).h + s.gap();
  // The middle of the next note's line. It moves on only after a note is written, so a missing
  // note leaves no hole.
  double at = top + bar_h + s.gap() + line_h / 2;
  const double key = 8 * s.unit;
  if (any_significant) {
    const Box b{lx, at - key / 2, key, key};
    c.fill_box(b, psi_colour(2.0));
    // The key copies the mark as this map draws it: an outline on single boxes, a filled middle
    // third on the image.
    if (!as_image()) {
      c.stroke_box({b.x + 1.5 * s.unit, b.y + 1.5 * s.unit, b.w - 3 * s.unit, b.h - 3 * s.unit}, kWhite, 1.2 * s.unit);
    } else {
      c.fill_box({b.x + b.w / 3, b.y + b.h / 3, b.w / 3, b.h / 3}, kWhite);
    }
    c.text(lx + key + s.gap(), at, "p(Holm) < " + alpha, note);
    at += line_h;
  }
  if (any_undefined) {
    c.stroke_box({lx, at - key / 2, key, key}, kLightGrey, s.line());
    c.text(lx + key + s.gap(), at, "not defined", note);
    at += line_h;
  }
  if (squares.block > 1) {
    c.text(lx, at, "a square: " + std::to_string(squares.block) + " \xC3\x97 " + std::to_string(squares.block) + " pairs", note);
  }
}

void HeatMap::draw(Canvas& c, double x, double y, Surface) const {
  const Layout& l = *layout_;
  if (l.as_image()) {
    l.draw_image(c, x + l.map_x, y + l.map_y);
  } else {
    l.draw_squares(c, x + l.map_x, y + l.map_y);
  }
  l.draw_labels(c, x, y);
  l.draw_legend(c, x, y);
}

}  // namespace velutra::engine::figures
