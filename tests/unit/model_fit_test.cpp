// The model fits against an independent reference: the estimates, ln L and
// standard errors that tests/reference/model_reference.py found for a few
// small inputs by its own route (scipy on the likelihood, finite-difference
// Hessians), read from tests/data/engine/model_reference.tsv. Beside them,
// what the reference cannot show: the closed form of choice, the ties
// with the G tests, the ranking, and fits that do not converge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "engine/continuous_models.hpp"
#include "engine/discrete_analysis.hpp"
#include "engine/model_fit.hpp"
#include "reference_fields.hpp"

namespace velutra::engine {
namespace {

using testing::number;
using testing::numbers;
using testing::split;

struct ExpectedParameter {
  std::string name;
  double estimate, se;
};

struct ExpectedModel {
  std::string key, status;
  int k = 0;
  double log_likelihood = 0;
  std::vector<ExpectedParameter> parameters;
};

struct Reference {
  std::map<std::string, DiscreteTable> tables;
  std::map<std::string, ContinuousData> traits;
  std::map<std::string, std::vector<ExpectedModel>> models;  // by case, in file order
};

const Reference& reference() {
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(std::string(VELUTRA_TEST_DATA) + "/engine/model_reference.tsv");
    EXPECT_TRUE(in) << "missing model_reference.tsv";
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const auto f = split(line, '\t');
      if (f[0] == "table") {
        DiscreteTable t;
        t.format = std::stoi(f[2]);
        t.K1 = std::stoi(f[3]);
        t.K2 = std::stoi(f[4]);
        for (double v : numbers(f[5])) t.counts.push_back(static_cast<std::int64_t>(v));
        t.female_premating = numbers(f[6]);
        t.male_premating = numbers(f[7]);
        for (double v : numbers(f[8])) t.female_types.push_back(static_cast<int>(v));
        for (double v : numbers(f[9])) t.male_types.push_back(static_cast<int>(v));
        t.file_K1 = std::stoi(f[10]);
        t.file_K2 = std::stoi(f[11]);
        r.tables[f[1]] = t;
      } else if (f[0] == "traits") {
        ContinuousData d;
        d.format = std::stoi(f[2]);
        d.population_females = numbers(f[3]);
        d.population_males = numbers(f[4]);
        d.mated_females = numbers(f[5]);
        d.mated_males = numbers(f[6]);
        r.traits[f[1]] = d;
      } else if (f[0] == "model") {
        r.models[f[1]].push_back({f[2], f[3], std::stoi(f[4]), number(f[5]), {}});
      } else if (f[0] == "param") {
        r.models[f[1]].back().parameters.push_back({f[3], number(f[4]), number(f[5])});
      }
    }
    return r;
  }();
  return ref;
}

ModelOptions all_models(Criterion ic = Criterion::AIC) {
  ModelOptions s;
  s.families = {false, false, false, false, false, false, true, false};
  s.criterion = ic;
  return s;
}

const char* status_name(FitStatus s) {
  switch (s) {
    case FitStatus::fitted: return "fitted";
    case FitStatus::boundary: return "boundary";
    case FitStatus::not_converged: return "not_converged";
    case FitStatus::not_fitted: return "not_fitted";
  }
  return "?";
}

void compare(const std::string& name, const ModelReport& report, bool continuous) {
  const auto& expected = reference().models.at(name);
  ASSERT_FALSE(expected.empty());
  for (const ExpectedModel& want : expected) {
    SCOPED_TRACE(name + " " + want.key);
    const ModelResult* got = report.find(want.key);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(status_name(got->status), want.status) << got->reason;
    if (want.status == "not_fitted") {
      EXPECT_FALSE(got->reason.empty());
      continue;
    }
    EXPECT_EQ(got->k, want.k);
    EXPECT_NEAR(got->log_likelihood, want.log_likelihood, 1e-6);
    // A model that is another one, in other parameters, is fitted and
    // listed as that one: its ln L is the reference's, its parameters are
    // the other's.
    if (model_key(got->form) != want.key) continue;
    ASSERT_EQ(got->parameters.size(), want.parameters.size());
    for (std::size_t a = 0; a < want.parameters.size(); ++a) {
      const ExpectedParameter& w = want.parameters[a];
      const ParameterEstimate& g = got->parameters[a];
      SCOPED_TRACE(w.name);
      EXPECT_EQ(g.label.name, w.name);
      if (!std::isfinite(w.estimate)) {
        // Running off or left undetermined; where the reference saw it run
        // off, the direction must agree.
        EXPECT_FALSE(std::isfinite(g.estimate));
        if (std::isinf(w.estimate) && std::isinf(g.estimate)) {
          EXPECT_EQ(w.estimate, g.estimate);
        }
        EXPECT_TRUE(std::isnan(g.se));
        continue;
      }
      EXPECT_NEAR(g.estimate, w.estimate, continuous ? 2e-5 : 1e-5);
      EXPECT_NEAR(g.se, w.se, 2e-4 * w.se);
      if (!continuous) {
        EXPECT_NEAR(g.high - g.low, 2 * 1.959963984540054 * w.se, 1e-3);
      }
    }
  }
}

TEST(ModelFitReference, DiscreteTablesMatchTheReference) {
  ASSERT_GE(reference().tables.size(), 5u);
  for (const auto& [name, table] : reference().tables) compare(name, fit_discrete_models(table, all_models()), false);
}

TEST(ModelFitReference, MeasuredTraitsMatchTheReference) {
  ASSERT_EQ(reference().traits.size(), 2u);
  for (const auto& [name, data] : reference().traits) compare(name, fit_continuous_models(data, all_models()), true);
}

// m_like = F at the maximum, so e^c = F (1 - D) / ((1 - F) D) with D the
// chance share of like pairs, sum p_i q_i, and F the observed one; the
// information of c is n F (1 - F).
TEST(ModelFit, ChoiceHasItsClosedForm) {
  const DiscreteTable& t = reference().tables.at("two_by_two");
  const double n = 80, F = 58.0 / 80, D = 0.5 * 0.4 + 0.5 * 0.6;
  const ModelResult m = fit_discrete_model({ChoicePart::choice}, t, {0.5, 0.5}, {0.4, 0.6});
  ASSERT_EQ(m.status, FitStatus::fitted);
  EXPECT_NEAR(m.parameters[0].estimate, std::log(F * (1 - D) / ((1 - F) * D)), 1e-10);
  EXPECT_NEAR(m.parameters[0].se, 1 / std::sqrt(n * F * (1 - F)), 1e-10);
  // ln L = ln(n! / prod n_ij!) + sum n_ij ln m_ij, m_ij = p_i q_j e^{c [i = j]} / Z.
  const double ec = F * (1 - D) / ((1 - F) * D), Z = D * ec + 1 - D;
  const double ll = std::lgamma(81.0) - std::lgamma(31.0) - std::lgamma(11.0) - std::lgamma(13.0) - std::lgamma(29.0) +
                    30 * std::log(0.2 * ec / Z) + 10 * std::log(0.3 / Z) + 12 * std::log(0.2 / Z) +
                    28 * std::log(0.3 * ec / Z);
  EXPECT_NEAR(m.log_likelihood, ll, 1e-9);
  EXPECT_LT(m.iterations, 10);
}

// The saturated model against random mating is the random-mating G test;
// without premating numbers random mating is the margins' product and the
// same statistic is the isolation G test.
TEST(ModelFit, LikelihoodRatiosAgreeWithTheGTests) {
  AnalysisOptions o;
  o.iterations = 10;
  for (const char* name : {"zero_cell", "margins", "two_by_three"}) {
    const DiscreteTable& t = reference().tables.at(name);
    const DiscreteResults g = analyse_discrete(t, o);
    const ModelReport r = fit_discrete_models(t, all_models());
    const ModelResult* sat = r.find("saturated");
    ASSERT_NE(sat, nullptr);
    EXPECT_NEAR(sat->lr_G, t.has_premating() ? g.random_mating.G : g.isolation.G, 1e-9) << name;
    const ModelResult* random = r.find("random");
    for (const ModelResult& m : r.models) {
      if (!m.ranked()) continue;
      EXPECT_NEAR(m.lr_G, 2 * (m.log_likelihood - random->log_likelihood), 1e-8) << name << " " << m.name;
      EXPECT_NEAR(m.KIC, -2 * m.log_likelihood + 3 * m.k, 1e-9);
      EXPECT_NEAR(m.BIC, -2 * m.log_likelihood + m.k * std::log(r.sample_size), 1e-9);
    }
  }
}

TEST(ModelFit, RankingWeightsAndTies) {
  const DiscreteTable& t = reference().tables.at("zero_cell");
  for (Criterion c : {Criterion::AIC, Criterion::KIC, Criterion::BIC}) {
    const ModelReport r = fit_discrete_models(t, all_models(c));
    double total = 0;
    std::vector<int> ranks;
    for (const ModelResult& m : r.models) {
      if (!m.ranked()) {
        EXPECT_EQ(m.rank, 0);
        continue;
      }
      total += m.weight;
      ranks.push_back(m.rank);
      const double ic = c == Criterion::AIC ? m.AIC : c == Criterion::KIC ? m.KIC : m.BIC;
      EXPECT_NEAR(m.delta, ic - r.best()->IC, 1e-9);
      EXPECT_NEAR(m.weight / r.best()->weight, std::exp(-m.delta / 2), 1e-9);
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    std::sort(ranks.begin(), ranks.end());
    for (std::size_t k = 0; k < ranks.size(); ++k) EXPECT_EQ(ranks[k], static_cast<int>(k) + 1);
  }

  // Equal criteria: fewer parameters first, then the name.
  std::vector<ModelResult> tied(3);
  const std::pair<const char*, int> named[] = {{"Zeta", 2}, {"Beta", 3}, {"Alpha", 3}};
  for (std::size_t k = 0; k < 3; ++k) {
    tied[k].name = named[k].first;
    tied[k].k = named[k].second;
    tied[k].status = FitStatus::fitted;
    tied[k].AIC = 40.0;
  }
  rank_fitted_models(tied, Criterion::AIC);
  EXPECT_EQ(tied[0].rank, 1);
  EXPECT_EQ(tied[2].rank, 2);
  EXPECT_EQ(tied[1].rank, 3);
  EXPECT_NEAR(tied[0].weight, 1.0 / 3, 1e-12);
}

// Criteria that differ by rounding alone tie, and the order is the same
// however the models come: each criterion is rounded on its own before any
// comparison, so no three models can make a cycle (a tolerance between
// pairs would: a ties b and b ties c while a stays below c).
TEST(ModelFit, RankingIsTheSameWhateverTheOrder) {
  std::vector<ModelResult> models(4);
  const std::tuple<const char*, int, double> named[] = {
      {"A", 3, 50.0}, {"B", 2, 50.00000004}, {"C", 1, 50.00000008}, {"D", 1, 49.0}};
  for (std::size_t k = 0; k < 4; ++k) {
    models[k].name = std::get<0>(named[k]);
    models[k].k = std::get<1>(named[k]);
    models[k].status = FitStatus::fitted;
    models[k].AIC = std::get<2>(named[k]);
  }
  const auto order_of = [](std::vector<ModelResult> m) {
    rank_fitted_models(m, Criterion::AIC);
    std::sort(m.begin(), m.end(), [](const ModelResult& a, const ModelResult& b) { return a.rank < b.rank; });
    std::string out;
    for (const ModelResult& r : m) out += r.name;
    return out;
  };
  // D is best; A and B round to the same 50.0000000 and tie, B first with
  // fewer parameters; C rounds to 50.0000001.
  const std::string expected = "DBAC";
  std::vector<std::size_t> p{0, 1, 2, 3};
  do {
    std::vector<ModelResult> m;
    for (std::size_t k : p) m.push_back(models[k]);
    EXPECT_EQ(order_of(m), expected);
  } while (std::next_permutation(p.begin(), p.end()));
  EXPECT_EQ(rounded_criterion(50.00000004), 50.0);
  EXPECT_EQ(rounded_criterion(-1234.56789012), -1234.56789);
}

// Asymmetric choice with female or with male competition is one model in
// two parametrizations (the antisymmetric part of a_i is a d_ij): fitted
// and listed once, as the first of the two. With both competitions its
// terms are tied. A model with a parameter for every free cell is the
// saturated model.
TEST(ModelFit, EquivalentAndTiedParametrizations) {
  const ModelReport r = fit_discrete_models(reference().tables.at("zero_cell"), all_models());
  const ModelResult* asym = r.find("asymmetric+female");
  ASSERT_EQ(asym->same_as.size(), 1u);
  EXPECT_EQ(model_key(asym->same_as[0]), "asymmetric+male");
  EXPECT_EQ(r.find("asymmetric+male"), asym);
  EXPECT_EQ(std::count_if(r.models.begin(), r.models.end(),
                          [](const ModelResult& m) { return model_key(m.form) == "asymmetric+male"; }),
            0);
  const ModelResult* tied = r.find("asymmetric+both");
  EXPECT_EQ(tied->status, FitStatus::not_fitted);
  EXPECT_NE(tied->reason.find("cannot be told apart"), std::string::npos) << tied->reason;

  const ModelReport small = fit_discrete_models(reference().tables.at("two_by_two"), all_models());
  EXPECT_EQ(small.find("separate+both")->reason, "4 parameters but only 3 free cells");
  // In a 2 x 2 table choice with both competitions has 3 parameters for 3
  // free cells: it is the saturated model, which is not counted again.
  const ModelResult* full = small.find("saturated");
  EXPECT_EQ(model_key(full->form), "choice+both");
  EXPECT_NEAR(full->log_likelihood, -6.3462345808, 1e-6);
  double total = 0;
  for (const ModelResult& m : small.models) total += m.weight;
  EXPECT_NEAR(total, 1.0, 1e-12);
  const ModelReport uneven = fit_discrete_models(reference().tables.at("two_by_three"), all_models());
  EXPECT_EQ(uneven.find("choice")->reason, "choice terms need like pairs, and the file lists 2 female and 3 male types");
  EXPECT_EQ(uneven.find("both")->status, FitStatus::fitted);
}

// A parameter running off: the status, what it runs to and which cells
// the fit empties are all in the reason; ln L is the finite supremum.
TEST(ModelFit, ParameterRunningOffIsReportedAsSuch) {
  const ModelReport r = fit_discrete_models(reference().tables.at("empty_like_pair"), all_models());
  const ModelResult* m = r.find("separate");
  ASSERT_EQ(m->status, FitStatus::boundary);
  EXPECT_EQ(m->reason, "c(T2) to -inf; the fit sends T2 x T2 (no matings) to 0 and ln L is its limit");
  EXPECT_GT(m->rank, 0);  // ranked by its supremum
  EXPECT_TRUE(std::isfinite(m->AIC));
  // The choice parameter shared by all like pairs stays finite.
  EXPECT_EQ(r.find("choice")->status, FitStatus::fitted);

  const ModelReport u = fit_discrete_models(reference().tables.at("unmated_females"), all_models());
  EXPECT_EQ(u.find("separate+female")->reason,
            "a(T3) to -inf; c(T3) undetermined; the fit sends T3 x T1, T3 x T2, T3 x T3 (no matings) to 0 and ln L is "
            "its limit");
  // Each parameter that runs off or is left undetermined says which cells make it so.
  const ModelResult* sf = u.find("separate+female");
  EXPECT_EQ(sf->parameter("a(T3)")->note, "the fit sends T3 x T1, T3 x T2, T3 x T3 (no matings) to 0");
  EXPECT_TRUE(std::isnan(sf->parameter("c(T3)")->estimate));
  EXPECT_EQ(sf->parameter("c(T3)")->note, sf->parameter("a(T3)")->note);
  // No model holds a(T3) finite: it has no average, and the models left out
  // are named with their weight. c is averaged over the models that
  // determine it.
  for (const AveragedParameter& a : u.averaged) {
    if (a.label.name == "a(T3)") {
      EXPECT_FALSE(a.averaged());
      EXPECT_TRUE(std::isnan(a.estimate));
      EXPECT_EQ(a.left_out.size(), 7u);
      EXPECT_GT(a.left_out_weight, 0.9);
    }
    if (a.label.name == "c") {
      EXPECT_TRUE(std::isfinite(a.estimate));
      EXPECT_TRUE(a.left_out.empty());
    }
  }
}

TEST(ModelFit, ModelThatDoesNotConvergeHasNoNumbers) {
  FitControl few;
  few.max_iterations = 3;
  const ModelReport r = fit_discrete_models(reference().tables.at("empty_like_pair"), all_models(), few);
  const ModelResult* m = r.find("separate");
  EXPECT_EQ(m->status, FitStatus::not_converged);
  EXPECT_EQ(m->reason, "no convergence in 3 iterations");
  EXPECT_EQ(m->rank, 0);
  EXPECT_TRUE(std::isnan(m->log_likelihood));
  EXPECT_TRUE(m->parameters.empty());

  // Mated pairs on a line: r runs to 1 and ln L grows without bound.
  ContinuousData d;
  d.format = 5;
  d.mated_females = {1, 2, 3, 4, 5};
  d.mated_males = {3, 5, 7, 9, 11};
  const ModelReport c = fit_continuous_models(d, all_models());
  const ModelResult* choice = c.find("choice");
  EXPECT_EQ(choice->status, FitStatus::not_converged);
  EXPECT_EQ(choice->reason, "ln L grows without bound as r goes to 1 (the mated pairs lie on a line)");
  EXPECT_EQ(c.best()->name, "Random mating");
}

// Types absent before mating: a mating of such a type is impossible under
// every model but the saturated one; with no matings, the type's cells
// drop out and its parameters cannot be estimated.
TEST(ModelFit, TypesAbsentBeforeMating) {
  DiscreteTable t;
  t.format = 2;
  t.K1 = t.K2 = 3;
  t.counts = {10, 2, 1, 3, 8, 0, 1, 2, 0};
  t.female_premating = {10, 10, 10};
  t.male_premating = {10, 10, 0};
  const ModelReport r = fit_discrete_models(t, all_models());
  EXPECT_EQ(r.find("random")->status, FitStatus::not_fitted);
  EXPECT_EQ(r.find("choice")->reason, "it cannot give matings to T1 x T3, where a type was absent before mating");
  EXPECT_EQ(r.find("saturated")->status, FitStatus::fitted);
  EXPECT_TRUE(std::isinf(r.find("saturated")->lr_G));

  t.counts = {10, 2, 0, 3, 8, 0, 1, 2, 0};
  const ModelReport q = fit_discrete_models(t, all_models());
  EXPECT_EQ(q.find("male")->status, FitStatus::not_fitted);  // b(T3) touches no possible cell
  EXPECT_EQ(q.find("male")->reason, "b(T3) acts only on pairs with a type absent before mating");
  EXPECT_EQ(q.find("female")->status, FitStatus::fitted);
  EXPECT_EQ(q.find("saturated")->k, 5);  // six cells can hold matings
}

TEST(ModelFamilies, FlagsAskForModels) {
  const auto keys = [](std::array<bool, 8> flags) {
    std::string out;
    for (const ModelForm& m : requested_models(flags)) out += (out.empty() ? "" : " ") + model_key(m);
    return out;
  };
  struct Case {
    std::array<bool, 8> flags;
    const char* models;
  } cases[] = {
      {{true, true, true, true, true, false, false, false}, "random female male choice separate asymmetric saturated"},
      {{false, false, false, false, false, true, false, false}, "random choice+both saturated"},
      {{false, false, false, false, false, false, false, true}, "random saturated"},
      {{true, false, false, false, false, false, false, true}, "random choice saturated"},
      {{false, false, false, false, false, false, false, false}, "random saturated"},
  };
  for (const Case& c : cases) EXPECT_EQ(keys(c.flags), c.models);
  std::array<bool, 8> all{};
  all[6] = true;
  EXPECT_EQ(requested_models(all).size(), 17u);
}

}  // namespace
}  // namespace velutra::engine
