#include "engine/summary.hpp"

#include <cmath>

#include "base/utf8.hpp"
#include "engine/randomization.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {
namespace {

std::string type_name(int index) { return "T" + std::to_string(index + 1); }

std::string significance(double p, double alpha) { return p < alpha ? "significant" : "not significant"; }

std::string verdict(double p, double alpha) { return p < alpha ? "yes" : "no"; }

std::string section(const std::string& title) { return "\n" + title + "\n"; }

std::string alpha_text(const Settings& s, bool model) {
  for (const auto& [name, value] : s.given) {
    if (name == (model ? "-SLmodel" : "-SL")) return value;
  }
  return fixed(model ? s.SLmodel : s.SL, 2);
}

std::string settings_block(const Settings& s, const std::string& kind_note) {
  std::string out = section("SETTINGS");
  TextTable t({"Option", "Value", "Use"});
  t.set_align(1, TextTable::Align::left);
  t.set_align(2, TextTable::Align::left);
  const auto use_of = [](const std::string& name) -> std::string {
    if (name == "-SL") return "alpha of the tests";
    if (name == "-SLmodel") return "alpha of the model comparisons";
    if (name == "-numiter") return "iterations of each randomization";
    if (name == "-IC") return "criterion that ranks the frequency models";
    if (name == "-normalize") return "standardize each trait (measured traits only)";
    if (name == "-rdistrib") return "accepted; this engine makes no use of it";
    if (name == "-zeros") return "stands in for a zero frequency inside a logarithm";
    return "model family requested";
  };
  for (const auto& [name, value] : s.given) t.add_row({name, value, use_of(name)});
  out += t.render();
  out += "  Input file: " + printable(input_path(s)) + "\n";
  out += "  Randomization p-values are (1 + resampled values at least as extreme) / (1 + iterations),\n";
  out += "  from a fixed seed, so the same input and settings give the same summary.\n";
  if (!kind_note.empty()) out += kind_note;
  return out;
}

std::string index_text(const PairIndex& x) { return fixed(x.value, 4); }
std::string index_p(const PairIndex& x) { return x.p < 0 ? "-" : p_text(x.p); }

std::string requested_models_block(const Settings& s) {
  static const char* const names[] = {"Choice", "Bias", "FCompetition", "MCompetition",
                                      "Seppar", "Double", "All", "None"};
  std::string chosen;
  for (std::size_t k = 0; k < s.models.size(); ++k) {
    if (!s.models[k]) continue;
    if (!chosen.empty()) chosen += ", ";
    chosen += names[k];
  }
  std::string out = section("MODEL FAMILIES REQUESTED");
  out += "  Requested: " + (chosen.empty() ? std::string("none") : chosen) + "\n";
  out += "  This engine does not fit these model families; it fits the frequency models above instead.\n";
  return out;
}

// Line 1: the file, its format and its sizes.
std::string discrete_headline(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  return "Velutra summary of " + printable(s.file) + ": discrete format " + std::to_string(t.format) + ", " +
         std::to_string(t.K1) + " female x " + std::to_string(t.K2) + " male types, " + whole(r.n) + " matings" +
         (t.has_premating() ? "" : ", no premating numbers") + "\n";
}

// Line 2: the main conclusion in one sentence.
std::string discrete_conclusion(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const std::string alpha = alpha_text(s, false);
  const double p_iso = r.isolation.p_randomization;
  if (t.has_premating()) {
    const double p_rm = r.random_mating.p_randomization;
    const double p_sel = r.selection.p_randomization;
    return std::string(p_rm < s.SL ? "Mating is not random" : "Mating does not depart from random") + " (p = " +
           p_text(p_rm) + " at alpha " + alpha + "): sexual isolation is " + significance(p_iso, s.SL) +
           " (p = " + p_text(p_iso) + ") and sexual selection is " + significance(p_sel, s.SL) + " (p = " +
           p_text(p_sel) + ").\n";
  }
  return "Sexual isolation is " + significance(p_iso, s.SL) + " (p = " + p_text(p_iso) + " at alpha " + alpha +
         "); sexual selection cannot be measured without premating numbers.\n";
}

// The table as read.
std::string mating_table_block(const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("MATING TABLE (female types in rows, male types in columns)");
  std::vector<std::string> head{"F\\M"};
  for (int j = 0; j < t.K2; ++j) head.push_back(type_name(j));
  head.push_back("Total");
  if (premating) head.push_back("Premating");
  TextTable tt(head);
  std::vector<std::int64_t> col(t.K2, 0);
  for (int i = 0; i < t.K1; ++i) {
    std::vector<std::string> row{type_name(i)};
    std::int64_t sum = 0;
    for (int j = 0; j < t.K2; ++j) {
      row.push_back(whole(t.count(i, j)));
      sum += t.count(i, j);
      col[j] += t.count(i, j);
    }
    row.push_back(whole(sum));
    if (premating) row.push_back(plain(t.female_premating[i]));
    tt.add_row(row);
  }
  std::vector<std::string> total{"Total"};
  for (int j = 0; j < t.K2; ++j) total.push_back(whole(col[j]));
  total.push_back(whole(r.n));
  tt.add_row(total);
  if (premating) {
    std::vector<std::string> pre{"Premating"};
    for (int j = 0; j < t.K2; ++j) pre.push_back(plain(t.male_premating[j]));
    tt.add_row(pre);
  }
  out += tt.render();
  return out;
}

std::string type_frequencies_block(const DiscreteTable& t, const DiscreteResults& r) {
  std::string out = section("TYPE FREQUENCIES");
  TextTable ft({"Type", "Female mated f_i.", "Female pop. p_i", "Male mated f_.j", "Male pop. q_j"});
  const int types = std::max(t.K1, t.K2);
  for (int k = 0; k < types; ++k) {
    std::vector<std::string> row{type_name(k)};
    row.push_back(k < t.K1 ? fixed(r.female_margin[k], 4) : "");
    row.push_back(k < t.K1 ? fixed(r.p[k], 4) : "");
    row.push_back(k < t.K2 ? fixed(r.male_margin[k], 4) : "");
    row.push_back(k < t.K2 ? fixed(r.q[k], 4) : "");
    ft.add_row(row);
  }
  out += ft.render();
  if (!t.has_premating()) {
    out += "  The file carries no premating numbers: the margins of the matings stand in for the\n";
    out += "  population frequencies, so PSS is 1, PTI equals PSI and only isolation can be measured.\n";
  }
  return out;
}

std::string pair_indices_block(const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("PAIR INDICES (PTI = PSI x PSS; p-values two-sided, from randomizations)");
  std::vector<std::string> head{"Pair", "Count", "f_ij", "PTI", "p(PTI)", "PSI", "p(PSI)"};
  if (premating) {
    head.push_back("PSS");
    head.push_back("p(PSS)");
  }
  TextTable pt(head);
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) {
      const PairResult& pr = r.pairs[static_cast<std::size_t>(i) * t.K2 + j];
      std::vector<std::string> row{type_name(i) + " x " + type_name(j), whole(pr.count), fixed(pr.frequency, 4),
                                   index_text(pr.PTI), index_p(pr.PTI), index_text(pr.PSI), index_p(pr.PSI)};
      if (premating) {
        row.push_back(index_text(pr.PSS));
        row.push_back(index_p(pr.PSS));
      }
      pt.add_row(row);
    }
  }
  out += pt.render();
  out += "  Female type first. PTI: total index, PSI: sexual isolation, PSS: sexual selection;\n";
  out += "  a value above 1 means more matings of the pair than expected. \"inf\" marks an index\n";
  out += "  whose expected frequency is 0, \"-\" one with nothing observed or expected.\n";
  return out;
}

std::string jeffreys_block(const DiscreteTable& t, const DiscreteResults& r) {
  std::string out = section("JEFFREYS DIVERGENCES");
  TextTable jt({"Divergence", "Value"});
  jt.add_row({"J_PTI (total)", fixed(r.J_PTI, 6)});
  jt.add_row({"J_PSI (isolation)", fixed(r.J_PSI, 6)});
  if (t.has_premating()) {
    jt.add_row({"J_PSS (selection)", fixed(r.J_PSS, 6)});
    jt.add_row({"Remainder J_PTI - J_PSI - J_PSS", fixed(r.J_remainder, 6)});
  }
  out += jt.render();
  return out;
}

std::string g_tests_block(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  const std::string alpha = alpha_text(s, false);
  std::string out = section("G TESTS");
  TextTable gt({"Test", "G", "df", "p (chi-square)", "p (randomization)", "Significant at " + alpha});
  const auto add = [&](const char* name, const GTest& g) {
    gt.add_row({name, fixed(g.G, 4), std::to_string(g.df), p_text(g.p_chi_square), p_text(g.p_randomization),
                verdict(g.p_randomization, s.SL)});
  };
  if (premating) add("Random mating (against p_i q_j)", r.random_mating);
  add("Sexual isolation (against f_i. f_.j)", r.isolation);
  if (premating) add("Sexual selection (margins against p_i, q_j)", r.selection);
  out += gt.render();
  if (premating) {
    out += "  Random mating is resampled as multinomial tables of " + whole(r.n) +
           " matings from p_i q_j; isolation by re-pairing\n";
    out += "  the same females and males at random. " + whole(r.iterations) + " iterations each.\n";
  } else {
    out += "  Isolation is resampled by re-pairing the same females and males at random, " + whole(r.iterations) +
           " iterations.\n";
  }
  return out;
}

std::string frequency_models_block(const Settings& s, const DiscreteResults& r) {
  const std::string model_alpha = alpha_text(s, true);
  const char* ic = criterion_name(s.IC);
  std::string out = section(std::string("FREQUENCY MODELS (maximum likelihood, ranked by ") + ic + ")");
  TextTable mt({"Model", "k", "ln L", "AIC", "KIC", "BIC", std::string("d") + ic, "Weight", "Rank", "LR G", "df",
                "p", "Better at " + model_alpha});
  for (std::size_t m = 0; m < r.models.size(); ++m) {
    const ModelFit& f = r.models[m];
    const bool base = m == 0;
    mt.add_row({f.name, std::to_string(f.parameters), fixed(f.log_likelihood, 4), fixed(f.AIC, 4), fixed(f.KIC, 4),
                fixed(f.BIC, 4), fixed(f.delta, 4), fixed(f.weight, 4), std::to_string(f.rank),
                base ? "-" : fixed(f.lr_G, 4), base ? "-" : std::to_string(f.lr_df), base ? "-" : p_text(f.lr_p),
                base ? "-" : verdict(f.lr_p, s.SLmodel)});
  }
  out += mt.render();
  for (const ModelFit& f : r.models) {
    if (f.rank == 1) out += "  Best model by " + std::string(ic) + ": " + f.name + ".\n";
  }
  out += "  k: free parameters; KIC = -2 ln L + 3k; LR: likelihood ratio against " + r.models.front().name +
         " (chi-square).\n";
  return out;
}

std::string continuous_headline(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  std::string out = "Velutra summary of " + printable(s.file) + ": continuous format " + std::to_string(d.format) +
                    ", " + std::to_string(r.pairs) + " mated pairs";
  if (d.format == 4) {
    out += ", " + std::to_string(d.population_females.size()) + " females and " +
           std::to_string(d.population_males.size()) + " males in the population";
  }
  return out + "\n";
}

std::string continuous_conclusion(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  const std::string alpha = alpha_text(s, false);
  std::string out;
  if (r.correlation_measured) {
    out += std::string(r.p_r < s.SL ? "Mating is assortative" : "Mating is not significantly assortative") +
           " (r = " + fixed(r.r, 4) + " over " + std::to_string(r.pairs) + " pairs, p = " + p_text(r.p_r) +
           " at alpha " + alpha + ")";
  } else {
    out += "Assortative mating cannot be measured (it needs 3 pairs or more and a trait that varies in both sexes)";
  }
  if (d.format == 4) {
    const auto part = [&](const SelectionDifferential& sd) {
      return sd.measured ? significance(sd.p, s.SL) + " (p = " + p_text(sd.p) + ")" : std::string("not measured");
    };
    out += "; the selection differential is " + part(r.female) + " in females and " + part(r.male) + " in males";
  }
  return out + ".\n";
}

std::string mated_pairs_block(const ContinuousResults& r) {
  std::string out = section("MATED PAIRS");
  TextTable t({"Trait", "Pairs", "Mean", "SD"});
  t.add_row({"Female (Mat Fem)", std::to_string(r.pairs), fixed(r.female_mean, 4), fixed(r.female_sd, 4)});
  t.add_row({"Male (Mat Male)", std::to_string(r.pairs), fixed(r.male_mean, 4), fixed(r.male_sd, 4)});
  out += t.render();
  return out;
}

std::string assortative_mating_block(const Settings& s, const ContinuousResults& r) {
  const std::string alpha = alpha_text(s, false);
  std::string out = section("ASSORTATIVE MATING");
  TextTable t({"Statistic", "Value", "p (permutation)", "Significant at " + alpha});
  if (r.correlation_measured) {
    t.add_row({"Pearson r, female x male trait", fixed(r.r, 4), p_text(r.p_r), verdict(r.p_r, s.SL)});
  } else {
    t.add_row({"Pearson r, female x male trait", "-", "-", "-"});
  }
  out += t.render();
  out += "  Two-sided; the male values are shuffled among the pairs " + whole(r.iterations) + " times.\n";
  return out;
}

std::string selection_differentials_block(const Settings& s, const ContinuousResults& r) {
  const std::string alpha = alpha_text(s, false);
  std::string out = section("SELECTION DIFFERENTIALS (mated mean minus population mean)");
  TextTable t({"Sex", "Population", "Mated", "Pop. mean", "Pop. SD", "Mated mean", "S", "S / SD",
               "p (permutation)", "Significant at " + alpha});
  const auto add = [&](const char* sex, const SelectionDifferential& sd) {
    if (!sd.measured) {
      t.add_row({sex, std::to_string(sd.population), std::to_string(sd.mated), "-", "-", "-", "-", "-", "-", "-"});
      return;
    }
    t.add_row({sex, std::to_string(sd.population), std::to_string(sd.mated), fixed(sd.population_mean, 4),
               fixed(sd.population_sd, 4), fixed(sd.mated_mean, 4), fixed(sd.S, 4), fixed(sd.standardized, 4),
               p_text(sd.p), verdict(sd.p, s.SL)});
  };
  add("Females", r.female);
  add("Males", r.male);
  out += t.render();
  out += "  Two-sided; population and mated values are pooled and split at random " + whole(r.iterations) +
         " times.\n";
  return out;
}

std::string normalize_note(const ContinuousData& d, const ContinuousResults& r) {
  if (r.normalized) {
    return d.format == 4 ? "  Each trait was standardized by the mean and SD of its population column before the analysis.\n"
                         : "  Each trait was standardized by the mean and SD of its mated column before the analysis.\n";
  }
  if (r.normalize_skipped) return "  Standardizing was asked for but not done: a trait's reference column does not vary.\n";
  return "";
}

}  // namespace

std::string printable(const std::string& text) {
  std::string s = repair_utf8(text);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return s;
}

std::string discrete_summary(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  std::string out = discrete_headline(s, t, r);
  out += discrete_conclusion(s, t, r);
  out += mating_table_block(t, r);
  out += type_frequencies_block(t, r);
  out += pair_indices_block(t, r);
  out += jeffreys_block(t, r);
  out += g_tests_block(s, t, r);
  out += frequency_models_block(s, r);
  out += requested_models_block(s);
  out += settings_block(s, "");
  return out;
}

std::string continuous_summary(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  std::string out = continuous_headline(s, d, r);
  out += continuous_conclusion(s, d, r);
  out += mated_pairs_block(r);
  out += assortative_mating_block(s, r);
  if (d.format == 4) out += selection_differentials_block(s, r);
  out += settings_block(s, normalize_note(d, r));
  return out;
}

}  // namespace velutra::engine
