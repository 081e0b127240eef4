/*
 * Lays out and draws the page of figures for discrete and for continuous results. Each public
 * function turns the results into plot data, measures text on a scratch canvas, fixes every
 * position in a page struct and returns a Page whose draw function shares that struct. Drawing
 * happens later, perhaps once per surface, and only reads the struct, so nothing it needs may
 * refer to the caller's arguments. Heights reserved during layout must match what the draw
 * functions use, or panels overlap.
 */
#include "engine/figures/summary_figures.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/figures/forest_plot.hpp"
#include "engine/figures/heat_map.hpp"
#include "engine/figures/resampled_g.hpp"
#include "engine/figures/scatter.hpp"
#include "engine/figures/trait_distributions.hpp"
#include "engine/summary.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine::figures {
namespace {

std::string alpha_text(const Settings& s) { return s.given_text(contract::Option::SL); }

// The page's margins and its title lines: the file and its size, then
// what the randomizations were.
struct Frame {
  Sizes s;
  double width = kColumnWidth, margin = 12;
  std::string title, subtitle;

  double inner() const { return width - 2 * margin; }
  // Reserves one line of the title and one of the subtitle, in the text styles draw_heading uses,
  // plus two gaps, half a gap of which lies between the lines. A change to either method needs the
  // same change in the other.
  double heading_height(const Canvas& c) const {
    return c.measure("Tg", {s.heading() + 1 * s.unit, true}).h + c.measure("Tg", {s.tick()}).h + 2 * s.gap();
  }
  void draw_heading(Canvas& c) const {
    TextStyle t{s.heading() + 1 * s.unit, true};
    t.width = inner();
    const double h = c.text(margin, margin, title, t).h;
    TextStyle sub{s.tick()};
    sub.width = inner();
    sub.colour = kGrey;
    c.text(margin, margin + h + s.gap() / 2, subtitle, sub);
  }
};

// Page width, margin and text sizes all grow by the same unit, so a page with a unit of 1.5 is one
// and a half columns wide and keeps its proportions.
Frame frame_of(double unit, std::string title, std::string subtitle) {
  Frame f;
  f.s.unit = unit;
  f.width = kColumnWidth * unit;
  f.margin = 12 * unit;
  f.title = std::move(title);
  f.subtitle = std::move(subtitle);
  return f;
}

// Flattens the table row by row: the cell of female type i and male type j is at i * K2 + j in
// each of the lists, the same order as r.pairs.
HeatMapData heat_map_data(const Settings& settings, const DiscreteTable& t, const DiscreteResults& r) {
  HeatMapData d;
  d.rows = t.K1;
  d.columns = t.K2;
  for (int i = 0; i < t.K1; ++i) d.row_names.push_back(t.female_name(i));
  for (int j = 0; j < t.K2; ++j) d.column_names.push_back(t.male_name(j));
  const double alpha = settings.SL;
  d.alpha = alpha_text(settings);
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) {
      const PairResult& pr = r.pairs[static_cast<std::size_t>(i) * t.K2 + j];
      d.psi.push_back(pr.PSI.value);
      d.counts.push_back(pr.count);
      d.observed.push_back(pr.frequency);
      // The expected share is the product of the two margins: 0.5 and 0.3 give 0.15.
      d.expected.push_back(r.female_margin[i] * r.male_margin[j]);
      // A negative p_holm never counts as significant. The comparison is strict, so a p-value
      // equal to the level is not marked either.
      d.significant.push_back(pr.PSI.p_holm >= 0 && pr.PSI.p_holm < alpha);
    }
  }
  return d;
}

// Gives the tests in the order they are drawn, left to right: three when the table has premating
// counts, otherwise sexual isolation alone.
std::vector<ResampledG> resampled_of(const DiscreteTable& t, const DiscreteResults& r) {
  std::vector<ResampledG> out;
  const auto add = [&](const char* test, const GTest& g) {
    out.push_back({test, g.resampled.bottom, g.resampled.top, g.resampled.bins, g.G, p_text(g.p_randomization)});
  };
  if (t.has_premating()) add("Random mating", r.random_mating);
  add("Sexual isolation", r.isolation);
  if (t.has_premating()) add("Sexual selection", r.selection);
  return out;
}

// The most crosses and types the forest plot lists one by one; past them
// the workbook has them.
constexpr std::size_t kMostAsymmetries = 10;
constexpr std::size_t kMostSuccesses = 16;

ForestRow row_of(std::string label, std::string subscript, const BootstrapFigure& b) {
  return {std::move(label), std::move(subscript), b.value, b.low, b.high};
}

// The joint figures with their 95% intervals, as the summary's JOINT
// INDICES gives them, in groups that share an axis.
std::vector<ForestGroup> joint_groups(const DiscreteResults& r) {
  const JointIndices& j = r.joint;
  std::vector<ForestGroup> groups;
  // Each group is added only if it has something to show and is short enough, so the list may come
  // back empty; the page then has no joint panel.
  if (j.not_measured.empty()) {
    groups.push_back({"Joint isolation", "Index", 0, -1, 1,
                      {row_of("I", "PSI", j.I_PSI), row_of("I", "PTI", j.I_PTI)}});
  }
  // A group over its limit is left out whole, not cut short.
  if (!j.asymmetry.empty() && j.asymmetry.size() <= kMostAsymmetries) {
    ForestGroup g{"Asymmetry of reciprocal crosses", "A", 0, -1, 1, {}};
    for (const AsymmetryIndex& a : j.asymmetry) g.rows.push_back(row_of("A(" + a.name_a + "," + a.name_b + ")", "", a.index));
    groups.push_back(std::move(g));
  }
  // Both sexes share one group and count together: 8 female and 8 male types are listed, 9 and 8
  // are not.
  const std::size_t types = j.female_success.size() + j.male_success.size();
  if (types > 0 && types <= kMostSuccesses) {
    ForestGroup g{"Relative mating success", "Relative success", std::nan(""), 0, 1, {}};
    // The female and male signs keep rows apart when both sexes have a type of the same name.
    for (const MatingSuccess& m : j.female_success) g.rows.push_back(row_of("\u2640 " + m.name, "", m.relative));
    for (const MatingSuccess& m : j.male_success) g.rows.push_back(row_of("\u2642 " + m.name, "", m.relative));
    groups.push_back(std::move(g));
  }
  return groups;
}

// The finished layout of a discrete page. The joint positions are set only when there are joint
// groups, and draw_discrete reads them only then.
struct DiscretePage {
  Frame frame;
  std::unique_ptr<HeatMap> map;
  std::vector<ResampledG> tests;
  std::vector<ForestGroup> joint;
  bool joint_beside = false;   // right of the heat map, or below the G statistics
  double map_top = 0, tests_top = 0, tests_h = 0;
  double joint_x = 0, joint_top = 0, joint_w = 0;
};

// The forest plot's width: its labels, a plot of some room and its numbers.
constexpr double kForestWidth = 215;
constexpr double kForestBelowWidth = 330;

void draw_discrete(const DiscretePage& p, Canvas& c, Surface surface) {
  const Frame& f = p.frame;
  f.draw_heading(c);
  // The height this heading takes also offsets the forest plot, so that the two start level when
  // side by side.
  const double heading = draw_panel_heading(c, f.margin, p.map_top, p.map->width(), "A",
                                            "Sexual isolation: PSI per pair", f.s);
  p.map->draw(c, f.margin, p.map_top + heading, surface);
  // Letters in reading order: a forest plot beside the map is B.
  const char* const tests_letter = p.joint_beside ? "C" : "B";
  if (!p.joint.empty()) {
    draw_panel_heading(c, p.joint_x, p.joint_top, p.joint_w, p.joint_beside ? "B" : "C",
                       "Joint indices, 95% intervals", f.s);
    draw_forest(c, {p.joint_x, p.joint_top + heading, p.joint_w, 0}, p.joint, f.s);
  }
  draw_panel_heading(c, f.margin, p.tests_top, f.inner(), tests_letter, "Resampled G statistics, the observed G marked", f.s);
  const double gap = 3 * f.s.gap();
  // The width is a third of the row however many tests there are, so a lone test fills the left
  // third. With 460 inside and gaps of 20, each is 140 wide and they start at 0, 160 and 320.
  const double w = (f.inner() - 2 * gap) / 3;
  for (std::size_t k = 0; k < p.tests.size(); ++k) {
    const double x = f.margin + static_cast<double>(k) * (w + gap);
    const double y = p.tests_top + panel_heading_room(c, f.s);
    TextStyle name{f.s.title(), true};
    name.width = w;
    const double h = c.text(x, y, p.tests[k].test, name).h;
    // The name's height comes out of the plot's, so the plot still ends at the bottom that the
    // layout reserved.
    draw_resampled_g(c, {x, y + h, w, p.tests_h - h}, p.tests[k], f.s);
  }
}

}  // namespace

Page discrete_figures(const Settings& settings, const DiscreteTable& t, const DiscreteResults& r) {
  auto p = std::make_shared<DiscretePage>();
  p->frame = frame_of(heat_map_growth(t.K1, t.K2),
                      printable(settings.file) + ": " + whole(r.n) + " matings, " + std::to_string(t.K1) + " \xC3\x97 " +
                          std::to_string(t.K2) + " types",
                      whole(r.iterations) + " randomizations of each test; significance level " + alpha_text(settings));
  // Layout needs text sizes before any output surface exists. The canvas belongs to this object,
  // which therefore has to outlive each use of c below.
  Measure measure;
  const Canvas& c = measure.canvas();
  const Frame& f = p->frame;
  const HeatMapData map = heat_map_data(settings, t, r);
  // The map is first fitted to the full width, as the standard that a narrower one is compared
  // with.
  p->map = std::make_unique<HeatMap>(map, c, f.s, f.inner());
  p->tests = resampled_of(t, r);
  p->joint = joint_groups(r);
  const double heading = panel_heading_room(c, f.s), gap = 4 * f.s.gap();
  // The forest plot goes beside the map when both fit a row with the map's
  // numbers kept, else below the G statistics.
  const double beside_w = kForestWidth * f.s.unit;
  if (!p->joint.empty()) {
    if (p->map->width() + gap + beside_w > f.inner()) {
      // The second try leaves room for the forest plot: with 458 inside, a gap of 20 and 215 for
      // the forest, the map may take 223.
      auto narrower = std::make_unique<HeatMap>(map, c, f.s, f.inner() - gap - beside_w);
      const bool same_look = narrower->shows_numbers() == p->map->shows_numbers() &&
                             narrower->row_label_step() == p->map->row_label_step() &&
                             narrower->column_label_step() == p->map->column_label_step();
      // The narrower map is taken only if it loses no numbers or labels. Otherwise the wide one
      // stays, the test below fails, and the forest plot goes underneath.
      if (same_look && narrower->width() + gap + beside_w <= f.inner()) {
        p->map = std::move(narrower);
      }
    }
    p->joint_beside = p->map->width() + gap + beside_w <= f.inner();
  }
  const double forest_h = p->joint.empty() ? 0 : heading + forest_height(c, p->joint, f.s);
  p->map_top = f.margin + f.heading_height(c);
  double row_h = heading + p->map->height();
  if (p->joint_beside) {
    // The forest plot takes all the width the map leaves, which is at least beside_w here, and
    // ends at the right margin.
    p->joint_w = f.inner() - p->map->width() - gap;
    p->joint_x = f.margin + f.inner() - p->joint_w;
    p->joint_top = p->map_top;
    // The taller of the two sets the row's height, so the G statistics clear both.
    row_h = std::max(row_h, forest_h);
  }
  p->tests_top = p->map_top + row_h + gap;
  p->tests_h = 132 * f.s.unit;
  // tests_h leaves out the panel heading, so that is added here. A forest plot below the tests
  // then moves the bottom further down.
  double bottom = p->tests_top + heading + p->tests_h;
  if (!p->joint.empty() && !p->joint_beside) {
    p->joint_w = std::min(f.inner(), kForestBelowWidth * f.s.unit);
    p->joint_x = f.margin;
    p->joint_top = bottom + gap;
    bottom = p->joint_top + forest_h;
  }
  Page page;
  page.width = f.width;
  page.height = bottom + f.margin;
  page.title = f.title;
  // std::function needs something it can copy, and DiscretePage cannot be copied because it owns
  // its map through a unique_ptr. Sharing the pointer solves this and keeps the layout alive as
  // long as the Page or a copy of it.
  page.draw = [p](Canvas& canvas, Surface surface) { draw_discrete(*p, canvas, surface); };
  return page;
}

std::string trait_title(const std::string& sex, const std::string& trait, const std::string& unit) {
  std::string name = trait.empty() ? "trait" : trait;
  // The fallback name makes name[0] a real character. Only a plain a to z is raised, so a name
  // that starts with a digit or an accented letter stays as it is; after a sex the name keeps its
  // own case.
  if (sex.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return (sex.empty() ? "" : sex + " ") + name + (unit.empty() ? "" : " (" + unit + ")");
}

namespace {

// Holds its own copies of the data and results, because drawing takes pointers into them after
// continuous_figures has returned.
struct ContinuousPage {
  Frame frame;
  ContinuousData data;  // as analysed: in standard units after -normalize
  ContinuousResults r;
  std::string unit;  // "standard units" after -normalize
  double top = 0, panel = 0;
};

void draw_continuous(const ContinuousPage& p, Canvas& c) {
  const Frame& f = p.frame;
  const ContinuousData& d = p.data;
  const ContinuousResults& r = p.r;
  f.draw_heading(c);
  const double left_w = f.inner() * 0.54, gap = 3 * f.s.gap();
  const double right_x = f.margin + left_w + gap, right_w = f.inner() - left_w - gap;
  const double heading = panel_heading_room(c, f.s);
  draw_panel_heading(c, f.margin, p.top, left_w, "A", "Mated pairs", f.s);
  ScatterData sd;
  sd.female = &d.mated_females;
  sd.male = &d.mated_males;
  sd.x_title = trait_title("Female", d.trait, p.unit);
  sd.y_title = trait_title("Male", d.trait, p.unit);
  // A zero spread among the females would divide by zero below. Without a line the note stays
  // empty too, and draw_note then draws nothing.
  if (r.correlation_measured && r.female_sd > 0) {
    sd.has_line = true;
    // The line passes through both means: r = 0.5 with spreads of 2 (male) and 4 (female) gives a
    // slope of 0.25, and means of 10 and 20 an intercept of 10 - 5 = 5.
    sd.slope = r.r * r.male_sd / r.female_sd;
    sd.intercept = r.male_mean - sd.slope * r.female_mean;
    sd.note = "r = " + fixed(r.r, 2) + ", p = " + p_text(r.p_r);
  }
  draw_scatter(c, {f.margin, p.top + heading, left_w, p.panel}, sd, f.s);

  // Each heading gives the sex's selection differential, where there is one.
  const auto heading_of = [&](const char* sex, const SelectionDifferential& s) {
    return d.format == 4 && s.measured ? std::string(sex) + ": S = " + fixed(s.S, 2) + ", p = " + p_text(s.p)
                                       : std::string(sex);
  };
  const std::vector<SexValues> sexes = {
      {heading_of("Females", r.female), &d.population_females, &d.mated_females, r.female.population_mean, r.female_mean},
      {heading_of("Males", r.male), &d.population_males, &d.mated_males, r.male.population_mean, r.male_mean}};
  // Both sexes go into the axis before either is drawn, so their panels can be compared by eye.
  const SharedAxis axis = shared_axis(sexes);
  // The two panels together are as high as the scatter plot and its heading: a panel of 240 and a
  // heading of 20 give 130 each, 110 of it for the plot.
  const double each = (p.panel + heading) / 2;
  for (std::size_t k = 0; k < sexes.size(); ++k) {
    const double y = p.top + each * static_cast<double>(k);
    draw_panel_heading(c, right_x, y, right_w, k == 0 ? "B" : "C", sexes[k].sex, f.s);
    draw_sex_values(c, {right_x, y + heading, right_w, each - heading}, sexes[k], axis, trait_title("", d.trait, p.unit),
                    f.s);
  }
}

}  // namespace

Page continuous_figures(const Settings& settings, const ContinuousData& data, const ContinuousResults& r) {
  auto p = std::make_shared<ContinuousPage>();
  p->frame = frame_of(1.0, printable(settings.file) + ": " + std::to_string(r.pairs) + " mated pairs",
                      whole(r.iterations) + " permutations of each test; significance level " + alpha_text(settings));
  p->data = data;
  // Changes the page's copy only; the caller's data stays in its own units.
  if (r.normalized) standardize_traits(p->data);
  p->r = r;
  // The drawing does not read the resampled values, so the page's copy drops them.
  p->r.resampled_r.clear();
  p->r.resampled_female_S.clear();
  p->r.resampled_male_S.clear();
  p->unit = r.normalized ? "standard units" : data.unit;
  Measure measure;
  const Canvas& c = measure.canvas();
  const Frame& f = p->frame;
  p->top = f.margin + f.heading_height(c);
  // The same 0.54 of the inner width as left_w in draw_continuous, which makes the scatter plot's
  // box square. Change the two together.
  p->panel = f.inner() * 0.54;
  Page page;
  page.width = f.width;
  page.height = p->top + panel_heading_room(c, f.s) + p->panel + f.margin;
  page.title = f.title;
  page.draw = [p](Canvas& canvas, Surface) { draw_continuous(*p, canvas); };
  return page;
}

}  // namespace velutra::engine::figures
