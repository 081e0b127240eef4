// The summary text: its first two lines, its tables, and that it is the same
// whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/utf8.hpp"
#include "engine/summary.hpp"

namespace velutra::engine {
namespace {

Settings settings_for(const std::string& file, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"-path", "/data/", "-input", file};
  args.insert(args.end(), extra.begin(), extra.end());
  auto parsed = parse_command_line(args);
  return std::get<Settings>(parsed);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

DiscreteTable format2() {
  DiscreteTable t;
  t.format = 2;
  t.K1 = 2;
  t.K2 = 3;
  t.counts = {30, 5, 4, 6, 25, 8};
  t.female_premating = {11, 8};
  t.male_premating = {10, 12, 9};
  return t;
}

std::string discrete_text(const Settings& s, const DiscreteTable& t, int threads) {
  AnalysisOptions o;
  o.iterations = s.numiter;
  o.zeros = s.zeros;
  o.threads = threads;
  return discrete_summary(s, t, analyse_discrete(t, o));
}

TEST(DiscreteSummary, HeadlineConclusionSectionsAndSettings) {
  const Settings s = settings_for("mates.txt", {"-numiter", "2000", "-IC", "bic"});
  const std::string text = discrete_text(s, format2(), 2);
  const auto lines = lines_of(text);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Velutra summary of mates.txt: discrete format 2, 2 female x 3 male types, 78 matings");
  // Strong assortment: random mating and isolation are both rejected.
  EXPECT_EQ(lines[1].rfind("Mating is not random (p = ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("sexual isolation is significant"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].back(), '.');
  for (const char* heading : {"MATING TABLE", "PAIR INDICES", "JEFFREYS DIVERGENCES", "G TESTS",
                              "MODELS (maximum likelihood, ranked by BIC)", "BEST MODEL BY BIC: ",
                              "SETTINGS"}) {
    EXPECT_NE(text.find("\n" + std::string(heading)), std::string::npos) << heading;
  }
  const auto ic = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("  -IC ", 0) == 0; });
  ASSERT_NE(ic, lines.end());
  EXPECT_NE(ic->find(" BIC "), std::string::npos) << *ic;
  EXPECT_NE(text.find("Input file: /data/mates.txt"), std::string::npos);
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
}

// The columns of a table line up: every row of the G test table has its
// last column ending at the same place as the heading.
TEST(DiscreteSummary, TablesAreAligned) {
  const std::string text = discrete_text(settings_for("a.txt", {"-numiter", "500"}), format2(), 1);
  const auto lines = lines_of(text);
  std::size_t heading = 0;
  while (heading < lines.size() && lines[heading] != "G TESTS") ++heading;
  ASSERT_LT(heading + 4, lines.size());
  const std::size_t width = lines[heading + 1].size();
  for (std::size_t k = heading + 2; k <= heading + 4; ++k) EXPECT_EQ(lines[k].size(), width) << lines[k];
}

TEST(DiscreteSummary, WithoutPrematingNumbersSaysOnlyIsolationIsMeasured) {
  DiscreteTable t = format2();
  t.format = 3;
  t.female_premating.clear();
  t.male_premating.clear();
  const auto lines = lines_of(discrete_text(settings_for("m3.dat", {"-numiter", "500"}), t, 1));
  EXPECT_NE(lines[0].find("no premating numbers"), std::string::npos);
  EXPECT_EQ(lines[1].rfind("Sexual isolation is significant (p = ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("cannot be measured without premating numbers"), std::string::npos);
}

// Same input and settings, 1 or 8 threads: the same summary byte for byte.
// 20000 iterations span several blocks, so the threads share the work.
TEST(DiscreteSummary, SameForOneAndEightThreads) {
  const Settings s = settings_for("mates.txt", {"-numiter", "20000"});
  EXPECT_EQ(discrete_text(s, format2(), 1), discrete_text(s, format2(), 8));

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
    return continuous_summary(s, d, analyse_continuous(d, false, o));
  };
  EXPECT_EQ(text(1), text(8));
}

TEST(ContinuousSummary, HeadlineAndConclusion) {
  ContinuousData d;
  d.format = 4;
  d.population_females = {1, 2, 3, 4, 5, 6};
  d.population_males = {10, 20, 30};
  d.mated_females = {2, 4, 4, 6, 5};
  d.mated_males = {15, 25, 26, 35, 30};
  AnalysisOptions o;
  o.iterations = 1000;
  const Settings s = settings_for("traits.csv", {"-normalize", "1"});
  const std::string text = continuous_summary(s, d, analyse_continuous(d, true, o));
  const auto lines = lines_of(text);
  EXPECT_EQ(lines[0],
            "Velutra summary of traits.csv: continuous format 4, 5 mated pairs, 6 females and 3 males in the population");
  EXPECT_EQ(lines[1].rfind("Mating is assortative (r = ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("; the selection differential is "), std::string::npos);
  EXPECT_NE(text.find("standardized by the mean and SD of its population column"), std::string::npos);
  EXPECT_NE(text.find("SELECTION DIFFERENTIALS"), std::string::npos);
}

// A file name is shown as valid UTF-8 on one line, whatever its bytes.
TEST(Summary, FileNameIsMadePrintable) {
  EXPECT_EQ(printable("a\nb\tc.txt"), "a?b?c.txt");
  EXPECT_EQ(printable("caf\xC3\xA9.txt"), "caf\xC3\xA9.txt");
  EXPECT_TRUE(is_valid_utf8(printable("bad\xFF\xFE.txt")));
  const auto lines = lines_of(discrete_text(settings_for("x\ny.txt", {"-numiter", "10"}), format2(), 1));
  EXPECT_EQ(lines[0].rfind("Velutra summary of x?y.txt: ", 0), 0u);
}

}  // namespace
}  // namespace velutra::engine
