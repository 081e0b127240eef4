// The figures: round ticks, the colour scale, the heat map's layout for
// many types, and the three files a page is written as.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <random>

#include "engine/figures/axes.hpp"
#include "engine/figures/colour_scale.hpp"
#include "engine/figures/heat_map.hpp"
#include "engine/figures/summary_figures.hpp"
#include "engine_tables.hpp"

namespace velutra::engine::figures {
namespace {

struct TickCase {
  double lo, hi;
  std::vector<double> ticks;
  int decimals;
};

TEST(NiceTicks, RoundValuesInsideTheRange) {
  // The histograms once had ticks at 14.50, 13.08 and 9.57.
  const TickCase cases[] = {
      {0, 14.5, {0, 2, 4, 6, 8, 10, 12, 14}, 0},
      {0, 29.0, {0, 5, 10, 15, 20, 25}, 0},
      {0.1, 0.3, {0.1, 0.15, 0.2, 0.25, 0.3}, 2},
      {-1, 1, {-1, -0.5, 0, 0.5, 1}, 1},
      {87286, 106290, {90000, 95000, 100000, 105000}, 0},
  };
  for (const TickCase& c : cases) {
    const Ticks t = nice_ticks(c.lo, c.hi, 5);
    ASSERT_EQ(t.values.size(), c.ticks.size()) << c.lo << " " << c.hi;
    for (std::size_t k = 0; k < t.values.size(); ++k) EXPECT_NEAR(t.values[k], c.ticks[k], 1e-12) << c.lo << " " << c.hi;
    EXPECT_EQ(t.decimals, c.decimals) << c.lo << " " << c.hi;
  }
  // One value: widened around it.
  const Ticks one = nice_ticks(3, 3, 5);
  EXPECT_LT(one.values.front(), 3);
  EXPECT_GT(one.values.back(), 3);
  EXPECT_EQ(tick_label(0.30000000000000004, 2), "0.30");
  EXPECT_EQ(tick_label(-0.0001, 2), "0.00");
  EXPECT_EQ(tick_label(-2, 0), "\xE2\x88\x92" "2");
  // A nice range ends on ticks.
  const NiceRange r = nice_range(0, 1337, 4);
  EXPECT_EQ(r.lo, 0);
  EXPECT_EQ(r.hi, r.ticks.values.back());
  EXPECT_GE(r.hi, 1337);
}

TEST(NiceTicks, WideLabelsGetFewerTicks) {
  Measure m;
  const Sizes s;
  const NiceRange wide = nice_range_across(m.canvas(), 50000, 200000, 100, s);
  double widest = 0;
  for (double v : wide.ticks.values) widest = std::max(widest, m.canvas().measure(tick_label(v, 0), {s.tick()}).w);
  EXPECT_LE(static_cast<double>(wide.ticks.values.size()) * widest, 100.0);
  EXPECT_GE(wide.ticks.values.size(), 2u);
}

// The colour scale keeps its order in grey print: lightness and luminance
// fall steadily from 1/4 to 4, as they do for readers who see no red or
// green, since the two sides part along the yellow-blue axis.
TEST(PsiColours, LighterToDarkerThroughANeutralOne) {
  double last_lightness = 101, last_luma = 2;
  for (int k = -60; k <= 60; ++k) {
    const Rgb c = psi_colour(std::exp2(2.5 * k / 50.0));
    const double lightness = lightness_of(c);
    const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    EXPECT_LE(lightness, last_lightness + 1e-9) << k;
    EXPECT_LE(luma, last_luma + 1e-9) << k;
    last_lightness = lightness;
    last_luma = luma;
  }
  const Rgb one = psi_colour(1.0);
  EXPECT_NEAR(one.r, one.g, 1e-6);
  EXPECT_NEAR(one.g, one.b, 1e-6);
  const Rgb fewer = psi_colour(0.5), more = psi_colour(2.0);
  EXPECT_GT(fewer.r, fewer.b);  // warm below 1
  EXPECT_GT(more.b, more.r);    // cool above
  // Beyond the ends the colour holds; as far on either side of 1, the
  // lightness is as far from that of 1.
  const double end = lightness_of(psi_colour(4.0));
  EXPECT_NEAR(lightness_of(psi_colour(100.0)), end, 1e-9);
  EXPECT_NEAR(lightness_of(psi_colour(0.0)), lightness_of(psi_colour(0.25)), 1e-9);
  EXPECT_NEAR(lightness_of(psi_colour(2.0)) - lightness_of(one), lightness_of(one) - lightness_of(psi_colour(0.5)), 0.5);
  const Rgb undefined = psi_colour(std::nan(""));
  EXPECT_EQ(undefined.r + undefined.g + undefined.b, 3.0);
  // Seen without red and green, the two sides still part along yellow and
  // blue, far apart: yellow below 1, blue above.
  for (ColourBlindness kind : {ColourBlindness::protanopia, ColourBlindness::deuteranopia}) {
    for (double psi : {0.25, 0.5, 0.7}) EXPECT_GT(lab_of(as_seen_with(kind, psi_colour(psi))).b, 10) << psi;
    for (double psi : {1.4, 2.0, 4.0}) EXPECT_LT(lab_of(as_seen_with(kind, psi_colour(psi))).b, -10) << psi;
    EXPECT_NEAR(lab_of(as_seen_with(kind, one)).b, 0, 1.0);
  }
  // Text reads on every colour of the scale.
  EXPECT_EQ(text_on(psi_colour(0.25)).r, kBlack.r);
  EXPECT_EQ(text_on(psi_colour(4.0)).r, kWhite.r);
}

HeatMapData square_map(int types, bool significant_diagonal) {
  HeatMapData d;
  d.rows = d.columns = types;
  std::mt19937 draw(5);
  for (int i = 0; i < types; ++i) {
    d.row_names.push_back("T" + std::to_string(i + 1));
    d.column_names.push_back("T" + std::to_string(i + 1));
  }
  for (int i = 0; i < types; ++i) {
    for (int j = 0; j < types; ++j) {
      d.psi.push_back(0.25 + (draw() % 1000) / 250.0);
      d.counts.push_back(draw() % 40);
      d.observed.push_back(1.0 / types / types);
      d.expected.push_back(1.0 / types / types);
      d.significant.push_back(significant_diagonal && i == j);
    }
  }
  d.alpha = "0.05";
  return d;
}

// Small maps carry their numbers; past 30 types the labels thin out so that
// k squares are at least a label's height, the squares keep a visible size,
// and past kMostSquares types squares pool blocks of pairs.
TEST(HeatMapLayout, NumbersWhileTheyFitLabelsThatNeverTouch) {
  Measure m;
  struct Case {
    int types;
    bool numbers;
    int pooled;
  };
  for (const Case c : {Case{3, true, 1}, Case{10, true, 1}, Case{31, false, 1}, Case{300, false, 1}, Case{400, false, 1},
                       Case{1300, false, 4}, Case{2000, false, 5}}) {
    Sizes s;
    s.unit = heat_map_growth(c.types, c.types);
    const HeatMap map(square_map(c.types, true), m.canvas(), s, kColumnWidth * s.unit - 24 * s.unit);
    EXPECT_EQ(map.shows_numbers(), c.numbers) << c.types;
    EXPECT_EQ(map.pooled(), c.pooled) << c.types;
    if (c.types <= 30) EXPECT_EQ(map.row_label_step(), 1) << c.types;
    EXPECT_GE(map.row_label_step() * map.square(), map.label_height()) << c.types;
    EXPECT_GE(map.column_label_step() * map.square(), map.label_height()) << c.types;
    // A square of about a point and a half at least: six pixels of the
    // 300-dpi PNG.
    EXPECT_GE(map.square(), 1.45) << c.types;
    EXPECT_LE(map.width(), kColumnWidth * s.unit) << c.types;
  }
}

DiscreteResults analysed(const DiscreteTable& t, long iterations) {
  AnalysisOptions o;
  o.iterations = iterations;
  o.threads = 2;
  return analyse_discrete(t, o);
}

Settings settings_for(const std::string& file) {
  return std::get<Settings>(parse_command_line({"-path", "/d/", "-input", file}));
}

// What a page draws, on a recording surface: its ink's extent and the
// smallest text it sets.
struct Drawing {
  double x = 0, y = 0, w = 0, h = 0;
  double smallest_text = 0;
};

Drawing record(const Page& page) {
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  Drawing d;
  {
    Canvas canvas(cr);
    page.draw(canvas, Surface::pdf);
    d.smallest_text = canvas.smallest_text();
  }
  cairo_destroy(cr);
  cairo_recording_surface_ink_extents(surface, &d.x, &d.y, &d.w, &d.h);
  cairo_surface_destroy(surface);
  return d;
}

DiscreteTable table_of(int types) {
  DiscreteTable t;
  t.format = 0;
  t.K1 = t.K2 = types;
  std::mt19937 draw(11);
  for (int i = 0; i < types; ++i) {
    for (int j = 0; j < types; ++j) t.counts.push_back(draw() % 4 + (i == j ? 8 : 0));
    t.female_premating.push_back(20 + draw() % 40);
    t.male_premating.push_back(20 + draw() % 40);
  }
  return t;
}

ContinuousData pairs_of(std::size_t n, int format) {
  ContinuousData d;
  d.format = format;
  std::mt19937 draw(3);
  std::normal_distribution<double> trait(10, 1);
  for (std::size_t k = 0; k < n; ++k) {
    const double f = trait(draw);
    d.mated_females.push_back(f);
    d.mated_males.push_back(0.5 * f + 0.5 * trait(draw));
    if (format == 4) {
      d.population_females.push_back(trait(draw));
      d.population_males.push_back(trait(draw));
    }
  }
  d.trait = "wing length";
  d.unit = "mm";
  return d;
}

// Every page stays on its page, however long the file's name, and sets no
// text smaller than 8 pt once printed a column (17 cm) wide.
TEST(SummaryFigures, OnThePageAndReadableInPrint) {
  const std::string long_name(300, 'n');
  std::vector<Page> pages;
  for (int types : {3, 40, 300}) {
    const DiscreteTable t = table_of(types);
    pages.push_back(discrete_figures(settings_for(long_name + ".txt"), t, analysed(t, 20)));
  }
  for (auto [n, format] : {std::pair{20, 4}, std::pair{6000, 4}, std::pair{200, 5}}) {
    const ContinuousData d = pairs_of(static_cast<std::size_t>(n), format);
    AnalysisOptions o;
    o.iterations = 20;
    pages.push_back(continuous_figures(settings_for(long_name + ".csv"), d, analyse_continuous(d, o)));
  }
  for (const Page& page : pages) {
    const Drawing d = record(page);
    EXPECT_GE(d.x, -0.01) << page.width;
    EXPECT_GE(d.y, -0.01) << page.width;
    EXPECT_LE(d.x + d.w, page.width + 0.01) << page.width;
    EXPECT_LE(d.y + d.h, page.height + 0.01) << page.width;
    EXPECT_GE(d.smallest_text * kColumnWidth / page.width, 8.0 - 1e-9) << page.width;
  }
}

std::string written(std::optional<std::string> (*writer)(const Page&, const ByteSink&), const Page& page) {
  std::string bytes;
  const auto failed = writer(page, [&](std::string_view chunk) { bytes.append(chunk); });
  EXPECT_FALSE(failed) << *failed;
  return bytes;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

// One page, three files: an SVG that fetches and runs nothing, a PDF, and a
// PNG of 300 pixels an inch that says so.
TEST(SummaryFigures, OnePageThreeFiles) {
  DiscreteTable t = testing::format2_table();
  t.female_names = {"<T1>", "T&2"};
  Page page = discrete_figures(settings_for("<m&n> \"x\".txt"), t, analysed(t, 300));
  page.title = "<m&n> \xff";  // a file's name need not be UTF-8
  page.made = 1767225600;  // dated, or the PDF gives the time it is written
  const std::string svg = written(write_svg, page);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("pt\""), std::string::npos);  // sized in points
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("<foreignObject"), std::string::npos);
  for (std::size_t at = svg.find("href=\""); at != std::string::npos; at = svg.find("href=\"", at + 1)) {
    const std::string target = svg.substr(at + 6, 11);
    EXPECT_TRUE(target[0] == '#' || target.rfind("data:image/", 0) == 0) << target;
  }
  const std::string pdf = written(write_pdf, page);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);

  const std::string png = written([](const Page& p, const ByteSink& sink) { return write_png(p, sink, 300); }, page);
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(big_endian(png, 16), static_cast<std::uint32_t>(std::ceil(page.width * 300 / 72)));
  EXPECT_EQ(big_endian(png, 20), static_cast<std::uint32_t>(std::ceil(page.height * 300 / 72)));
  const std::size_t phys = png.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  EXPECT_EQ(big_endian(png, phys + 4), 11811u);  // 300 per inch, in pixels a metre

  // The same page gives the same bytes. (An SVG names its parts by numbers
  // cairo counts across the process, so only its first writing in a
  // process is the same from run to run.)
  EXPECT_EQ(written(write_pdf, page), pdf);
}

// Inputs a figure cannot show as it would like: a trait that does not
// vary, a single pair, a type that never mated. Nothing fails and nothing
// is drawn outside the page.
TEST(SummaryFigures, DegenerateInputsDrawWithoutFailing) {
  ContinuousData flat;
  flat.format = 5;
  flat.mated_females = {1, 2, 3, 4};
  flat.mated_males = {2, 2, 2, 2};
  ContinuousData one;
  one.format = 4;
  one.mated_females = {5};
  one.mated_males = {6};
  one.population_females = {5, 5};
  one.population_males = {6};
  AnalysisOptions o;
  o.iterations = 50;
  for (const ContinuousData& d : {flat, one}) {
    const Page page = continuous_figures(settings_for("f.csv"), d, analyse_continuous(d, o));
    const Drawing drawn = record(page);
    EXPECT_LE(drawn.x + drawn.w, page.width + 0.01);
    EXPECT_FALSE(written(write_svg, page).empty());
  }
  DiscreteTable unmated = table_of(3);
  for (int j = 0; j < 3; ++j) unmated.counts[3 + j] = 0;
  const Page page = discrete_figures(settings_for("u.txt"), unmated, analysed(unmated, 50));
  EXPECT_LE(record(page).y + record(page).h, page.height + 0.01);
}

TEST(SummaryFigures, AxesNamedByTheTraitWhereTheFileNamesIt) {
  EXPECT_EQ(trait_title("Female", "body length", "mm"), "Female body length (mm)");
  EXPECT_EQ(trait_title("", "body length", "mm"), "Body length (mm)");
  EXPECT_EQ(trait_title("Male", "", ""), "Male trait");
  EXPECT_EQ(trait_title("", "", ""), "Trait");
  EXPECT_EQ(trait_title("Female", "size", "standard units"), "Female size (standard units)");
}

}  // namespace
}  // namespace velutra::engine::figures
