// The summary's model section: what it says follows from the fits, and its
// prose fits the results pane.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "base/utf8.hpp"
#include "engine/continuous_models.hpp"
#include "engine/model_fit.hpp"
#include "engine/model_summary.hpp"

#include "base/summary_pane.hpp"
#include "engine/prose.hpp"
#include "engine/text_table.hpp"
#include "summary_checks.hpp"

namespace velutra::engine {
namespace {

// Callers give K x K counts, 9 for K = 3, with the like pairs on the diagonal at places 0, 4 and
// 8. The premating lists default to empty, which is how the case without premating numbers is
// made.
DiscreteTable table(int format, int K, std::vector<std::int64_t> counts, std::vector<double> females = {},
                    std::vector<double> males = {}) {
  DiscreteTable t;
  t.format = format;
  t.K1 = t.K2 = K;
  t.counts = std::move(counts);
  t.female_premating = std::move(females);
  t.male_premating = std::move(males);
  return t;
}

// Mated pairs alone: the population lists are left unset. The two lists run in parallel, the
// female at place i with the male at place i, so they need equal lengths.
ContinuousData pairs(std::vector<double> females, std::vector<double> males) {
  ContinuousData d;
  d.format = 5;
  d.mated_females = std::move(females);
  d.mated_males = std::move(males);
  return d;
}

// Goes through the real parser, so a setting that a test does not name has the value the parser
// gives it. If the parser returns something other than Settings, std::get throws and the test
// fails there.
Settings settings(std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"-path", "/d/", "-input", "x.txt"};
  args.insert(args.end(), extra.begin(), extra.end());
  return std::get<Settings>(parse_command_line(args));
}

// The counts add up to the 69 matings that the first case looks for, and 42 of them (18 + 15 + 9)
// are like pairs. Each premating list adds up to 100.
const DiscreteTable kWings = table(0, 3, {18, 6, 4, 5, 15, 5, 3, 4, 9}, {38, 37, 25}, {40, 35, 25});

// The phrases are matched against the unwrapped text, so they are written with a single space
// wherever the pane may break a line. The section is a function, so a fit runs when a test asks
// for it and not while the list is built.
struct Case {
  const char* what;
  std::function<std::string()> section;
  std::vector<std::string> says;
  std::vector<std::string> never;
};

// Two tests walk this list, so a case added here is checked both for its words and for its fit in
// the pane.
std::vector<Case> cases() {
  return {
      {"choice best",
       [] { return model_section(fit_discrete_models(kWings, analysis_options(settings()).models), settings()); },
       {"MODELS Fitted by maximum likelihood, ranked by AIC.", "BEST MODEL By AIC: Choice, weight 0.82.",
        "c = 1.09: like pairs mate e^1.09 = 2.97 times as often as unlike pairs, against chance (95%: 1.83 to 4.81)",
        "n = 69 matings", "LIKELIHOOD RATIOS Each model against random mating.", "p < 0.05"},
       {"On the boundary", "not fitted"}},
      {"a parameter running off",
       [] {
         // The centre count, T2 x T2, is 0 here where kWings has 15. The likelihood keeps rising
         // as that pair's rate falls to 0, and the logarithm of 0 is -infinity, so c(T2) has no
         // finite estimate.
         const DiscreteTable t = table(0, 3, {18, 6, 4, 5, 0, 5, 3, 4, 9}, {38, 37, 25}, {40, 35, 25});
         return model_section(fit_discrete_models(t, analysis_options(settings()).models), settings());
       },
       {"Sep. choice *", "* On the boundary: a parameter runs to infinity", "Sep. choice on the boundary: c(T2) to -inf;",
        "c(T2) is at the boundary: it runs to -infinity, as the fit sends T2 x T2 (no matings) to 0; no finite value "
        "fits best"},
       {}},
      {"no premating numbers",
       [] {
         // Both calls get the same -IC setting, so the fit and the section written from it are
         // asked for one criterion.
         const DiscreteTable t = table(1, 3, {20, 5, 3, 4, 14, 6, 2, 5, 11});
         return model_section(fit_discrete_models(t, analysis_options(settings({"-IC", "BIC"})).models), settings({"-IC", "BIC"}));
       },
       {"ranked by BIC", "Fem. comp. not fitted: competition needs premating numbers",
        "the mating margins stand in for the population frequencies", "only the choice families are fitted"},
       {"a(T2)"}},
      {"like pairs of one type only",
       [] {
         // With equal premating numbers the expected ratios can be worked by hand. The six unlike
         // counts add up to 29, a mean of 4.83, so T1 x T1 gives 30 / 4.83 = 6.21 and T2 x T2
         // gives 7 / 4.83 = 1.45.
         const DiscreteTable t = table(0, 3, {30, 4, 4, 5, 7, 6, 4, 6, 8}, {1, 1, 1}, {1, 1, 1});
         return model_section(fit_discrete_models(t, analysis_options(settings()).models), settings());
       },
       {"BEST MODEL By AIC: Sep. choice,", "T1 x T1 pairs mate 6.21 times as often as unlike pairs, against chance "
        "(95%: 3.73 to 10.34).", "T2 x T2 pairs mate 1.45 times as often as unlike pairs, against chance, but its 95% "
        "interval, 0.63 to 3.31, holds 1: no clear departure from chance."},
       {}},
      {"choice parameter near 0",
       [] {
         // 24 like pairs against 21 unlike ones give a choice parameter of ln(24 / 21) = 0.13. It
         // raises 2 ln L by only about 0.2, less than the 2 that AIC charges for a parameter, so
         // random mating must win.
         const DiscreteTable t = table(0, 2, {12, 10, 11, 12}, {1, 1}, {1, 1});
         const Settings s = settings({"-models_bias", "0", "-models_femcompet", "0", "-models_malecompet", "0",
                                      "-models_seppar", "0"});
         return model_section(fit_discrete_models(t, analysis_options(s).models), s);
       },
       {"BEST MODEL By AIC: Random mating,", "Random mating fits best"},
       {"c = "}},
      {"mated values that vary less",
       [] {
         // Both sexes keep nearly their population means (10.05 against 10, 5.95 against 6), so
         // only a spread can differ. The females' standard deviation falls from about 2.4 to 0.2,
         // the males' only from about 1.2 to 0.9. The eight pairs have r = 0.30, but its interval
         // holds 0, so the text must not call the mating assortative.
         ContinuousData d;
         d.format = 4;
         d.population_females = {8, 12, 9, 13, 7, 11, 10, 14, 6, 10};
         d.population_males = {5, 7, 6, 4, 8, 6, 5, 7};
         d.mated_females = {10.2, 9.8, 10.1, 10.4, 9.7, 10.0, 9.9, 10.3};
         d.mated_males = {6.5, 4.9, 7.1, 5.6, 4.6, 7.3, 6.2, 5.4};
         const Settings s = settings({"-models_all", "1"});
         return model_section(fit_continuous_models(d, analysis_options(s).models), s);
       },
       {"mated females vary less than the population's", "against the population's",
        ": no clear difference (95%:", "r = 0.30: no clear correlation between the traits of mates (95%: -0.37 to"},
       {"mated males vary", "assortative"}},
      {"disassortative traits",
       [] {
         // The males fall as the females rise, but for the swapped 6.5 and 7, which gives r of
         // about -0.96 and keeps the fit off the boundary at -1.
         const ContinuousData d = pairs({1, 2, 3, 4, 5, 6, 7}, {9, 8.5, 8, 6.5, 7, 5, 4.8});
         return model_section(fit_continuous_models(d, analysis_options(settings()).models), settings());
       },
       {"negatively correlated, unlike with unlike: disassortative mating", "Asym. choice not fitted: asymmetric choice is not defined for a measured trait", "for mated pairs alone choice is the saturated model", "n = 7 mated pairs"},
       {"positively"}},
      {"pairs on a line",
       [] {
         // Each male is twice the female plus 1, so r is exactly 1 and the likelihood has no
         // maximum. That leaves no fitted model to set against random mating, hence no ratios.
         const ContinuousData d = pairs({1, 2, 3, 4, 5}, {3, 5, 7, 9, 11});
         return model_section(fit_continuous_models(d, analysis_options(settings()).models), settings());
       },
       {"Choice did not converge: ln L grows without bound as r goes to 1", "Random mating fits best"},
       {"LIKELIHOOD RATIOS"}},
  };
}

// The text with its prose lines joined again, so that a phrase is found
// wherever the wrapping broke it.
std::string unwrapped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    // A line break and the indent after it become one space: "a\n   b" gives "a b". A blank line
    // leaves two spaces, so a phrase cannot match across it.
    out += ' ';
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

TEST(ModelSection, SaysWhatTheFitsShow) {
  for (const Case& c : cases()) {
    const std::string text = unwrapped(c.section());
    for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << c.what << ": " << s << "\n" << text;
    for (const std::string& s : c.never) EXPECT_EQ(text.find(s), std::string::npos) << c.what << ": " << s << "\n" << text;
  }
}

// Prose and headings fit the results pane; in a table row every cell but
// the last keeps within its column, so the next one starts on its tab stop.
TEST(ModelSection, FitsThePane) {
  // Takes the section as written, since unwrapping would remove the line breaks that set the
  // widths.
  for (const Case& c : cases()) testing::expect_fits_pane(c.section(), c.what);
}

// The words about the best model agree with its printed estimate: e^c of
// the table's c, and the interval's ends.
TEST(ModelSection, WordsAgreeWithTheEstimates) {
  // The Choice model has to be the best one for this table, as the first case also expects;
  // otherwise there may be no parameter "c" to look up.
  const ModelReport r = fit_discrete_models(kWings, analysis_options(settings()).models);
  const ParameterEstimate* c = r.best()->parameter("c");
  ASSERT_NE(c, nullptr);
  const std::string text = model_section(r, settings());
  // The power is taken from the full estimate and rounded afterwards, not worked from the printed
  // 1.09. Since e^x rises with x, the low end of c's interval stays the low end of the ratio's.
  EXPECT_NE(text.find("e^" + fixed(c->estimate, 2) + " = " + fixed(std::exp(c->estimate), 2)), std::string::npos);
  EXPECT_NE(text.find("(95%: " + fixed(std::exp(c->low), 2) + " to " + fixed(std::exp(c->high), 2) + ")"),
            std::string::npos);
}

}  // namespace
}  // namespace velutra::engine
