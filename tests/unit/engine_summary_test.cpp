// The summary text: its first two lines and the conclusions they draw, the
// notes that qualify them, its tables and prose as the results pane shows
// them, and that it is the same whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/summary_pane.hpp"
#include "base/utf8.hpp"
#include "engine/prose.hpp"
#include "engine/summary.hpp"
#include "engine/text_table.hpp"
#include "engine_tables.hpp"
#include "summary_checks.hpp"

namespace velutra::engine {
namespace {

using testing::expect_fits_pane;
using testing::lines_of;

Settings settings_for(const std::string& file, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"-path", "/data/", "-input", file};
  args.insert(args.end(), extra.begin(), extra.end());
  auto parsed = parse_command_line(args);
  return std::get<Settings>(parsed);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text with its prose lines joined, so a phrase is found wherever the
// pane's width cut it.
std::string flat(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

DiscreteResults analysed(const Settings& s, const DiscreteTable& t, int threads = 2) {
  AnalysisOptions o = analysis_options(s);
  o.threads = threads;
  return analyse_discrete(t, o);
}

std::string discrete_text(const Settings& s, const DiscreteTable& t, int threads = 2) {
  return discrete_summary(s, t, analysed(s, t, threads));
}

TEST(DiscreteSummary, HeadlineConclusionSectionsAndSettings) {
  const Settings s = settings_for("mates.txt", {"-numiter", "2000", "-IC", "bic"});
  const std::string text = discrete_text(s, testing::format2_table());
  const auto lines = lines_of(text);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "mates.txt: 78 matings, 2 x 3 types");
  // Strong assortment against even premating numbers: everything departs.
  EXPECT_EQ(lines[1], "Not random: sexual isolation and selection.");
  EXPECT_EQ(lines[2].rfind("Format 2, with premating numbers", 0), 0u) << lines[2];
  for (const char* heading : {"MATING TABLE", "TYPE FREQUENCIES", "PAIR INDICES", "JEFFREYS DIVERGENCES", "G TESTS",
                              "MODELS", "LIKELIHOOD RATIOS", "BEST MODEL", "SETTINGS"}) {
    EXPECT_TRUE(contains(text, "\n\n" + std::string(heading) + "\n")) << heading;
  }
  EXPECT_TRUE(contains(text, "\n-IC\tBIC\tranks the models\n"));
  EXPECT_TRUE(contains(text, "\nMCompetition\t1\t-models_malecompet\n"));
  EXPECT_TRUE(contains(flat(text), "Fitted by maximum likelihood, ranked by BIC."));
  EXPECT_TRUE(contains(text, "\nInput file: /data/mates.txt\n"));
  EXPECT_TRUE(contains(flat(text), "Format 2, with premating numbers, taken as exact population frequencies"));
  // Premating numbers are called exact once.
  std::size_t exact = 0;
  for (std::size_t at = text.find("exact"); at != std::string::npos; at = text.find("exact", at + 1)) ++exact;
  EXPECT_EQ(exact, 1u);
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) << int(c);
  expect_fits_pane(text);
}

// Tables are one tab between cells: the G test table has six cells a line,
// its verdict column named by alpha, and its rows follow the randomization.
TEST(DiscreteSummary, TablesAreTabSeparated) {
  const Settings s = settings_for("a.txt", {"-numiter", "500", "-SL", "0.010"});
  const DiscreteResults r = analysed(s, testing::format2_table());
  const auto lines = lines_of(discrete_summary(s, testing::format2_table(), r));
  const auto g = std::find(lines.begin(), lines.end(), "G TESTS");
  ASSERT_LT(g + 4, lines.end());
  EXPECT_EQ(g[1], "Test\tG\tdf\tp chi2\tp rand\tp < 0.010");
  EXPECT_EQ(g[3], "Sexual isolation\t" + fixed(r.isolation.G, 4) + "\t2\t" + p_text(r.isolation.p_chi_square) + "\t" +
                      p_text(r.isolation.p_randomization) + "\tyes");
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(std::count(g[k].begin(), g[k].end(), '\t'), 5) << g[k];
  const auto m = std::find(lines.begin(), lines.end(), "F\\M\tT1\tT2\tT3\tTotal\tPremating") - 2;
  ASSERT_LT(m + 7, lines.end());
  EXPECT_EQ(m[2], "F\\M\tT1\tT2\tT3\tTotal\tPremating");
  EXPECT_EQ(m[3], "T1\t30\t5\t4\t39\t11");
  EXPECT_EQ(m[6], "Premating\t10\t12\t9");  // no blank cells at the end
}

TEST(TextTable, OneTabBetweenCellsAndNoneInside) {
  TextTable t({"Name", "A", "B"});
  t.add_row({"x\ty", "1"});
  t.add_row({"line\nend", "", "3"});
  EXPECT_EQ(t.render(), "Name\tA\tB\nx y\t1\nline end\t\t3\n");
}

// Line 2 for each outcome of the three tests: random mating (the whole
// table) and its two parts, isolation and selection. A part found while the
// whole is not is said as two facts, not as a contradiction.
TEST(DiscreteSummary, ConclusionForEachOutcome) {
  struct Case {
    double whole, isolation, selection;
    const char* line2;
  } cases[] = {
      {0.001, 0.001, 0.001, "Not random: sexual isolation and selection."},
      {0.001, 0.001, 0.5, "Not random: sexual isolation, no selection."},
      {0.001, 0.5, 0.001, "Not random: sexual selection, no isolation."},
      {0.01, 0.2, 0.3, "Not random, yet in neither part alone."},
      {0.2, 0.01, 0.5, "Sexual isolation; total test not significant."},
      {0.2, 0.5, 0.02, "Sexual selection; total test not significant."},
      {0.06, 0.03, 0.04, "Isolation and selection; total test is not."},
      {0.5, 0.5, 0.5, "Mating does not depart from random."},
  };
  const Settings s = settings_for("m.txt", {"-numiter", "100"});
  for (const Case& c : cases) {
    DiscreteResults r = analysed(s, testing::format2_table());
    r.random_mating.p_randomization = c.whole;
    r.isolation.p_randomization = c.isolation;
    r.selection.p_randomization = c.selection;
    const std::string text = discrete_summary(s, testing::format2_table(), r);
    const auto lines = lines_of(text);
    EXPECT_EQ(lines[1], c.line2);
    const bool part_without_whole = c.whole >= 0.05 && (c.isolation < 0.05 || c.selection < 0.05);
    EXPECT_EQ(contains(flat(text), "the narrower test can find what the total test misses"), part_without_whole) << c.line2;
    EXPECT_EQ(contains(flat(text), "Neither isolation nor selection is significant on its own"),
              c.whole < 0.05 && c.isolation >= 0.05 && c.selection >= 0.05)
        << c.line2;
  }
}

TEST(DiscreteSummary, WithoutPrematingNumbersSaysOnlyIsolationIsMeasured) {
  DiscreteTable t = testing::format2_table();
  t.format = 3;
  t.female_premating.clear();
  t.male_premating.clear();
  const Settings s = settings_for("m3.dat", {"-numiter", "500"});
  const DiscreteResults r = analysed(s, t);
  const std::string text = discrete_summary(s, t, r);
  const auto lines = lines_of(text);
  EXPECT_EQ(lines[0], "m3.dat: 78 matings, 2 x 3 types");
  EXPECT_EQ(lines[1], "Sexual isolation (p = " + p_text(r.isolation.p_randomization) + ").");
  EXPECT_TRUE(contains(flat(text), "only isolation can be measured, not selection"));
  EXPECT_FALSE(contains(text, "exact"));
  EXPECT_FALSE(contains(text, "Sexual selection\t"));
  EXPECT_FALSE(contains(text, "J_PSS\t"));
}

// The chi-square and the randomization on two sides of alpha: the summary
// warns, says why when expected counts are small, and follows the
// randomization in line 2 and in the table.
TEST(DiscreteSummary, WarnsWhenChiSquareAndRandomizationDisagree) {
  const Settings s = settings_for("m.txt", {"-numiter", "100"});
  DiscreteTable t = testing::format2_table();
  t.female_premating.clear();
  t.male_premating.clear();
  DiscreteResults r = analysed(s, t);
  r.isolation.p_chi_square = 0.03;
  r.isolation.p_randomization = 0.08;
  r.isolation.cells = 6;
  r.isolation.sparse_cells = 2;
  std::string text = discrete_summary(s, t, r);
  EXPECT_EQ(lines_of(text)[1], "No sexual isolation shown (p = 0.0800).");
  EXPECT_TRUE(contains(flat(text), "Warning: for isolation the chi-square p = 0.0300 and the randomization "
                                   "p = 0.0800 disagree at alpha 0.05. 2 of 6 cells of mated types expect fewer "
                                   "than 5 matings, too few for the chi-square. The verdict follows the randomization."))
      << text;
  EXPECT_TRUE(contains(text, "Sexual isolation\t"));
  EXPECT_TRUE(contains(text, "\t0.0300\t0.0800\tno\n"));

  // With few small expectations the warning does not blame them.
  r.isolation.sparse_cells = 1;
  text = discrete_summary(s, t, r);
  EXPECT_TRUE(contains(flat(text), "Warning: for isolation"));
  EXPECT_FALSE(contains(flat(text), "too few for the chi-square"));
  // Agreeing verdicts: no warning.
  r.isolation.p_chi_square = 0.07;
  EXPECT_FALSE(contains(discrete_summary(s, t, r), "Warning"));
}

// A p-value of 1 / (1 + iterations) says that fewer iterations cannot show
// a smaller one; in the notes and after the pair table (two-sided floor).
TEST(DiscreteSummary, PValueAtTheFloorSaysSo) {
  DiscreteTable t;
  t.format = 1;
  t.K1 = t.K2 = 2;
  t.counts = {40, 0, 0, 40};
  const Settings s = settings_for("strong.txt", {"-numiter", "99"});
  const std::string text = discrete_text(s, t);
  EXPECT_TRUE(contains(flat(text), "0.0100 is the smallest p-value that 99 iterations can give: the true one may be smaller."))
      << text;
  EXPECT_TRUE(contains(flat(text), "0.0200 is the smallest p-value that 99 iterations can give"));
  EXPECT_FALSE(contains(discrete_text(settings_for("m.txt", {"-numiter", "99"}), [] {
                          DiscreteTable weak = testing::format2_table();
                          weak.counts = {5, 6, 5, 6, 5, 6};
                          return weak;
                        }()),
                        "smallest"));
}

// A zero count against a positive expectation: the divergence takes ln of
// "-zeros" for it, and the summary names the pair and its share.
TEST(DiscreteSummary, ZeroCellsOfADivergenceAreNamed) {
  DiscreteTable t;
  t.format = 1;
  t.K1 = t.K2 = 2;
  t.counts = {2, 0, 1, 3};
  const Settings s = settings_for("z.txt", {"-numiter", "100", "-zeros", "0.001"});
  const DiscreteResults r = analysed(s, t);
  ASSERT_EQ(r.zeros_PSI.cells, std::vector<std::size_t>{1});
  // PSI's expected frequency there is 1/6: its term is (1/6) ln(1 / (6 zeros)).
  EXPECT_NEAR(r.zeros_PSI.part, std::log(1 / (6 * 0.001)) / 6, 1e-12);
  const std::string text = discrete_summary(s, t, r);
  EXPECT_TRUE(contains(flat(text), "J_PSI: the pair T1 x T2 has a frequency of 0 against one that is not, "
                                   "replaced by -zeros (0.001) in the logarithm;"))
      << text;
  EXPECT_TRUE(contains(flat(text), "of J_PSI, whose value depends on -zeros."));
  EXPECT_FALSE(contains(discrete_text(s, testing::format2_table()), "depends on -zeros"));
}

// Types left out of a file are named with the names the file gave them,
// and the types kept keep theirs.
TEST(DiscreteSummary, LeftOutTypesAreNamed) {
  DiscreteTable t = testing::format2_table();
  t.K2 = 2;
  t.counts = {30, 4, 6, 8};
  t.male_premating = {10, 9};
  t.male_names = {"T1", "T3"};
  t.left_out = {"male type T2 (no matings, none present before mating)"};
  const std::string text = discrete_text(settings_for("m.txt", {"-numiter", "100"}), t);
  EXPECT_TRUE(contains(flat(text), "Left out: male type T2 (no matings, none present before mating).")) << text;
  EXPECT_TRUE(contains(text, "\nF\\M\tT1\tT3\tTotal\tPremating\n"));
  EXPECT_TRUE(contains(text, "\nT2 x T3\t8\t"));
}

TEST(HolmAdjustment, StepsDownAndSkipsUntestedEntries) {
  const std::vector<double> adjusted = holm_adjusted({0.01, -1, 0.04, 0.03, 0.5});
  // Sorted 0.01, 0.03, 0.04, 0.5 over four tests: 0.04, 0.09, 0.09 (kept
  // from falling below the one before), 0.5.
  const std::vector<double> want{0.04, -1, 0.09, 0.09, 0.5};
  ASSERT_EQ(adjusted.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(adjusted[k], want[k], 1e-12) << k;
  EXPECT_EQ(holm_adjusted({0.6, 0.7}), (std::vector<double>{1.0, 1.0}));
  EXPECT_TRUE(holm_adjusted({}).empty());
}

TEST(DiscreteSummary, PairTableShowsRawAndHolmPValues) {
  const Settings s = settings_for("m.txt", {"-numiter", "1000"});
  const DiscreteResults r = analysed(s, testing::format2_table());
  const auto lines = lines_of(discrete_summary(s, testing::format2_table(), r));
  const auto head = std::find(lines.begin(), lines.end(), "PAIR INDICES");
  ASSERT_LT(head + 2, lines.end());
  EXPECT_EQ(head[1], "Pair\tCount\tf_ij\tPTI\tp(PTI)\tHolm\tPSI\tp(PSI)\tHolm\tPSS\tp(PSS)\tHolm");
  const PairResult& first = r.pairs[0];
  EXPECT_EQ(head[2], "T1 x T1\t30\t" + fixed(first.frequency, 4) + "\t" + fixed(first.PTI.value, 4) + "\t" +
                         p_text(first.PTI.p) + "\t" + p_text(first.PTI.p_holm) + "\t" + fixed(first.PSI.value, 4) +
                         "\t" + p_text(first.PSI.p) + "\t" + p_text(first.PSI.p_holm) + "\t" +
                         fixed(first.PSS.value, 4) + "\t" + p_text(first.PSS.p) + "\t" + p_text(first.PSS.p_holm));
  for (const PairResult& p : r.pairs) EXPECT_GE(p.PSI.p_holm, p.PSI.p);
}

// Same input and settings, 1 or 8 threads: the same summary byte for byte.
// 20000 iterations span several blocks, so the threads share the work.
TEST(DiscreteSummary, SameForOneAndEightThreads) {
  const Settings s = settings_for("mates.txt", {"-numiter", "20000"});
  EXPECT_EQ(discrete_text(s, testing::format2_table(), 1), discrete_text(s, testing::format2_table(), 8));

  ContinuousData d;
  d.format = 4;
  for (int i = 0; i < 40; ++i) {
    d.population_females.push_back(10 + (i * 7) % 13);
    d.population_males.push_back(20 + (i * 5) % 11);
  }
  for (int i = 0; i < 25; ++i) {
    d.mated_females.push_back(11 + (i * 3) % 9);
    d.mated_males.push_back(22 + (i * 3) % 9 * 0.5 + (i % 4));
  }
  const auto text = [&](int threads) {
    AnalysisOptions o;
    o.iterations = s.numiter;
    o.threads = threads;
    return continuous_summary(s, d, analyse_continuous(d, testing::normalized(o, false)));
  };
  EXPECT_EQ(text(1), text(8));
}

ContinuousData pairs_with_slope(double slope) {
  ContinuousData d;
  d.format = 4;
  d.population_females = {1, 2, 3, 4, 5, 6};
  d.population_males = {10, 20, 30};
  d.mated_females = {2, 4, 4, 6, 5, 3, 1, 2};
  for (double f : d.mated_females) d.mated_males.push_back(20 + slope * f + (f == 4 ? 1 : 0));
  return d;
}

// A positive correlation of the mates' traits is assortative mating, a
// negative one disassortative; neither is claimed when not significant.
TEST(ContinuousSummary, ConclusionFollowsTheSignOfTheCorrelation) {
  const Settings s = settings_for("traits.csv", {"-numiter", "2000"});
  AnalysisOptions o;
  o.iterations = 2000;
  struct Case {
    double slope;
    const char* starts;
  } cases[] = {{3, "Assortative mating (r = "}, {-3, "Disassortative (r = -"}};
  for (const Case& c : cases) {
    const ContinuousData d = pairs_with_slope(c.slope);
    const ContinuousResults r = analyse_continuous(d, testing::normalized(o, false));
    ASSERT_LT(r.p_r, 0.05) << c.slope;
    const std::string text = continuous_summary(s, d, r);
    const auto lines = lines_of(text);
    EXPECT_EQ(lines[0], "traits.csv: 8 mated pairs");
    EXPECT_EQ(lines[1].rfind(c.starts, 0), 0u) << lines[1];
    // Line 2 gives p for either sign.
    EXPECT_TRUE(contains(lines[1], ", p = ")) << lines[1];
    EXPECT_EQ(contains(flat(text), "(disassortative in sign)"), c.slope < 0);
    expect_fits_pane(text);
  }
  ContinuousResults r = analyse_continuous(pairs_with_slope(-3), testing::normalized(o, false));
  r.p_r = 0.3;
  EXPECT_EQ(lines_of(continuous_summary(s, pairs_with_slope(-3), r))[1].rfind("No assortment shown (r = -", 0), 0u);
  EXPECT_FALSE(contains(continuous_summary(s, pairs_with_slope(-3), r), "Disassortative"));
}

TEST(ContinuousSummary, HeadlineFindingsAndTables) {
  ContinuousData d;
  d.format = 4;
  d.population_females = {1, 2, 3, 4, 5, 6};
  d.population_males = {10, 20, 30};
  d.mated_females = {2, 4, 4, 6, 5};
  d.mated_males = {15, 25, 26, 35, 30};
  AnalysisOptions o;
  o.iterations = 1000;
  const Settings s = settings_for("traits.csv", {"-normalize", "1"});
  const std::string text = continuous_summary(s, d, analyse_continuous(d, testing::normalized(o, true)));
  const auto lines = lines_of(text);
  EXPECT_EQ(lines[0], "traits.csv: 5 mated pairs");
  EXPECT_TRUE(contains(flat(text), "Format 4: 5 mated pairs from a population of 6 females and 3 males."));
  EXPECT_TRUE(contains(flat(text), "The selection differential is "));
  EXPECT_TRUE(contains(flat(text), "standardized by the mean and SD of its population"));
  EXPECT_TRUE(contains(text, "\nSELECTION DIFFERENTIALS\nSex\tS\tS/SD\tp\tp < 0.05\nFemales\t"));
  EXPECT_TRUE(contains(text, "\nTRAIT VALUES\nGroup\tn\tMean\tSD\nFemales, pop.\t6\t"));
  expect_fits_pane(text);
}

// A file name is shown as valid UTF-8 on one line, whatever its bytes, and
// a long one is cut in its middle so line 1 still fits the pane.
TEST(Summary, FileNameIsMadePrintableAndFitsLineOne) {
  EXPECT_EQ(printable("a\nb\tc.txt"), "a?b?c.txt");
  EXPECT_EQ(printable("caf\xC3\xA9.txt"), "caf\xC3\xA9.txt");
  EXPECT_TRUE(is_valid_utf8(printable("bad\xFF\xFE.txt")));
  const auto lines = lines_of(discrete_text(settings_for("x\ny.txt", {"-numiter", "10"}), testing::format2_table()));
  EXPECT_EQ(lines[0], "x?y.txt: 78 matings, 2 x 3 types");

  std::string long_name;
  for (int k = 0; k < 30; ++k) long_name += "\xC3\xA9W";  // wide letters, two-byte characters
  long_name += ".txt";
  const std::string text = discrete_text(settings_for(long_name, {"-numiter", "10"}), testing::format2_table());
  const std::string line1 = lines_of(text)[0];
  EXPECT_TRUE(fits_pane(line1)) << line1;
  EXPECT_TRUE(is_valid_utf8(line1));
  EXPECT_EQ(line1.rfind("\xC3\xA9W", 0), 0u) << line1;
  EXPECT_TRUE(contains(line1, "\xE2\x80\xA6"));  // the ellipsis where it was cut
  EXPECT_TRUE(contains(line1, ".txt: 78 matings, 2 x 3 types"));
  std::string unwrapped = text;  // whole in the settings block, cut into lines that fit
  std::erase(unwrapped, '\n');
  EXPECT_TRUE(contains(unwrapped, "Input file:/data/" + long_name));
}

// Prose is cut at spaces into lines no wider than the pane; held spaces
// stay inside a line; a word wider than the pane is cut after a slash.
TEST(Prose, LinesFitThePane) {
  std::string words;
  for (int k = 0; k < 40; ++k) words += "word" + std::to_string(k) + " ";
  const std::string text = paragraph(words + unbroken("p = 0.0001") + " end");
  const auto lines = lines_of(text);
  ASSERT_GT(lines.size(), 3u);
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_TRUE(fits_pane(l)) << l;
    EXPECT_NE(l.back(), ' ');
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, words + "p = 0.0001 end");
  EXPECT_TRUE(contains(text, "p = 0.0001"));
  // Four hundred pixels of "m" at most per line.
  EXPECT_FALSE(fits_pane(std::string(60, 'm')));
  EXPECT_TRUE(fits_pane(std::string(29, 'm')));
  EXPECT_EQ(summary_pane::text_width("m"), 14);

  const std::string path = "/home/someone/a_rather_long_folder_name/" + std::string(30, 'x') + "/mates.txt";
  const auto cut = lines_of(paragraph("Input: " + path));
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[0], "Input:");
  for (const std::string& l : cut) EXPECT_TRUE(fits_pane(l)) << l;
  EXPECT_EQ(cut[1].back(), '/') << cut[1];
}

// One format for every p-value of the summary; factors and interval ends
// that would round to 0 keep two significant digits.
TEST(SummaryNumbers, OneFormatForPValuesAndSignificantDigitsForSmallNumbers) {
  struct Case {
    std::string (*format)(double);
    double value;
    const char* text;
  };
  const Case cases[] = {
      {p_text, 0.0512, "0.0512"},   {p_text, 0.0001, "0.0001"},   {p_text, 7.6e-6, "7.6e-6"},
      {p_text, 3.8e-7, "3.8e-7"},   {p_text, 2e-5, "2.0e-5"},   {p_text, 1.2e-12, "1.2e-12"}, {factor_text, 2.9681, "2.97"},
      {factor_text, 0.00042, "0.00042"}, {factor_text, 0.0004, "0.0004"}, {factor_text, 0.072, "0.072"},
      {factor_text, 0.55, "0.55"},  {factor_text, 12345.0, "1.23e4"}, {number_text, -0.0031, "-0.0031"},
      {number_text, 1.9744, "1.97"}, {number_text, 0.0, "0.00"},   {p_text, 0.0, "<1e-300"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format(c.value), c.text) << c.value;
}

// The best model goes by one name in every section: the table of models,
// the likelihood ratios, the notes and BEST MODEL.
TEST(DiscreteSummary, TheBestModelHasOneName) {
  const Settings s = settings_for("f.txt", {"-numiter", "200", "-models_all", "1"});
  DiscreteTable t;
  t.format = 0;
  t.K1 = t.K2 = 3;
  t.counts = {18, 6, 0, 5, 15, 5, 3, 4, 9};
  t.female_premating = {38, 37, 25};
  t.male_premating = {40, 35, 25};
  const DiscreteResults r = analysed(s, t);
  const ModelResult* best = r.models.best();
  ASSERT_NE(best, nullptr);
  const std::string text = discrete_summary(s, t, r);
  const std::string name = best->name;
  EXPECT_NE(flat(text).find("By AIC: " + name + ", weight"), std::string::npos) << name;
  EXPECT_NE(text.find("\n" + name + "\t" + std::to_string(best->k) + "\t"), std::string::npos) << name;
  for (const ModelResult& m : r.models.models) {
    if (!m.ranked()) continue;
    EXPECT_NE(text.find("\n" + m.name + (m.status == FitStatus::boundary ? " *" : "") + "\t"), std::string::npos)
        << m.name;
  }
}

}  // namespace
}  // namespace velutra::engine
