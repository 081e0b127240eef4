#include "engine/summary.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/utf8.hpp"
#include "engine/continuous_models.hpp"
#include "engine/model_fit.hpp"
#include "engine/model_summary.hpp"
#include "engine/prose.hpp"
#include "engine/randomization.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {
namespace {

std::string significance(double p, double alpha) { return p < alpha ? "significant" : "not significant"; }

std::string verdict(double p, double alpha) { return p < alpha ? "yes" : "no"; }

std::string section(const std::string& title) { return "\n" + title + "\n"; }

std::string alpha_text(const Settings& s, bool model) {
  return s.given_text(model ? contract::Option::SLmodel : contract::Option::SL);
}

// The heading of a table's verdict column: "p < 0.05".
std::string verdict_heading(const Settings& s) { return "p < " + alpha_text(s, false); }

// The smallest p-value a randomization of `iterations` can give, one-sided
// (a G test, |r|) or two-sided (a pair index).
double p_floor(long iterations) { return randomization_p(0, iterations); }
double two_sided_floor(long iterations) { return two_sided_p(0, 0, iterations); }
bool at_floor(double p, double floor) { return p >= 0.0 && p <= floor * (1.0 + 1e-9); }

std::string floor_note(double floor, long iterations) {
  return paragraph(p_text(floor) + " is the smallest p-value that " + whole(iterations) +
                   " iterations can give: the true one may be smaller.");
}

// "p = 0.0082", held on one line.
std::string p_is(double p) { return unbroken("p = " + p_text(p)); }

// The first of `candidates` that fits the pane as one line (the last one
// when none does), ended by "\n".
std::string one_line(std::initializer_list<std::string> candidates) {
  for (const std::string& c : candidates) {
    if (fits_pane(c)) return c + "\n";
  }
  return *(candidates.end() - 1) + "\n";
}

// Line 1 names the input file; a name too long for the pane is cut in its
// middle, where the name is least telling. The settings block names it whole.
std::string headline(const std::string& file, const std::string& rest) {
  const std::string name = printable(file);
  if (fits_pane(name + rest)) return name + rest + "\n";
  // Cut by whole characters: code points are counted from each end.
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t n = 1;
    while (i + n < name.size() && (static_cast<unsigned char>(name[i + n]) & 0xC0) == 0x80) ++n;
    chars.push_back(name.substr(i, n));
    i += n;
  }
  for (std::size_t keep = chars.size(); keep-- > 2;) {
    std::string cut;
    for (std::size_t k = 0; k < (keep + 1) / 2; ++k) cut += chars[k];
    cut += "\xE2\x80\xA6";  // U+2026, an ellipsis
    for (std::size_t k = chars.size() - keep / 2; k < chars.size(); ++k) cut += chars[k];
    if (fits_pane(cut + rest)) return cut + rest + "\n";
  }
  return "\xE2\x80\xA6" + rest + "\n";
}

std::string index_text(const PairIndex& x) { return fixed(x.value, 4); }
std::string index_p(const PairIndex& x) { return x.p < 0 ? "-" : p_text(x.p); }
std::string index_holm(const PairIndex& x) { return x.p_holm < 0 ? "-" : p_text(x.p_holm); }

std::string pair_name(const DiscreteTable& t, std::size_t k) {
  const int i = static_cast<int>(k / static_cast<std::size_t>(t.K2));
  const int j = static_cast<int>(k % static_cast<std::size_t>(t.K2));
  return t.female_name(i) + " x " + t.male_name(j);
}

std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += k + 1 == items.size() ? " and " : ", ";
    out += items[k];
  }
  return out;
}

std::string settings_block(const Settings& s, const std::string& kind_note) {
  std::string out = section("SETTINGS");
  TextTable t({"Option", "Value", "Use"});
  TextTable m({"Model family", "Value", "Option"});
  for (const Settings::Given& g : s.given) {
    const auto family = std::find_if(contract::models.begin(), contract::models.end(),
                                     [&](const contract::ModelRule& r) { return r.key == g.key; });
    if (family == contract::models.end()) {
      t.add_row({g.key, g.value, g.use});
    } else {
      std::string label(family->list_label);
      label.erase(0, label.find_first_not_of(' '));
      m.add_row({label, g.value, g.key});
    }
  }
  out += t.render();
  out += "\n" + m.render();
  out += "\n" + paragraph("Input file: " + printable(input_path(s)));
  out += paragraph("Randomization p-values are " + unbroken("(1 + resampled") + " values at least as extreme) / " +
                   unbroken("(1 + iterations),") + " from a fixed seed, so the same input and settings give the same summary.");
  if (!kind_note.empty()) out += kind_note;
  return out;
}

// ---- Discrete files ----

// Line 1: the file and its sizes.
std::string discrete_headline(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  return headline(s.file, ": " + whole(r.n) + " matings, " + std::to_string(t.K1) + " x " + std::to_string(t.K2) +
                              " types");
}

// Line 2: the main conclusion, one line in the pane. Random mating is the
// whole-table test; isolation and selection are its two parts, each tested
// on its own. A part can be significant while the whole is not (the whole
// spreads the same departure over more degrees of freedom), and the line
// says so plainly.
std::string discrete_conclusion(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const bool iso = r.isolation.p_randomization < s.SL;
  if (!t.has_premating()) {
    return iso ? one_line({"Sexual isolation (p = " + p_text(r.isolation.p_randomization) + ").", "Sexual isolation."})
               : one_line({"No sexual isolation shown (p = " + p_text(r.isolation.p_randomization) + ").",
                           "No sexual isolation shown."});
  }
  const bool whole_table = r.random_mating.p_randomization < s.SL;
  const bool sel = r.selection.p_randomization < s.SL;
  if (whole_table) {
    if (iso && sel) return one_line({"Not random: sexual isolation and selection."});
    if (iso) return one_line({"Not random: sexual isolation, no selection."});
    if (sel) return one_line({"Not random: sexual selection, no isolation."});
    return one_line({"Not random, yet in neither part alone.", "Not random as a whole."});
  }
  if (iso && sel) return one_line({"Isolation and selection; total test is not."});
  if (iso) return one_line({"Sexual isolation; total test not significant."});
  if (sel) return one_line({"Sexual selection; total test not significant."});
  return one_line({"Mating does not depart from random."});
}

// A test whose chi-square and randomization p-values fall on two sides of
// alpha: the randomization is exact for the table, the chi-square only an
// approximation, poor when many expected counts are small.
std::string disagreement_warning(const Settings& s, const char* name, const GTest& g, const char* counted) {
  if ((g.p_chi_square < s.SL) == (g.p_randomization < s.SL)) return "";
  std::string text = std::string("Warning: for ") + name + " the chi-square " + p_is(g.p_chi_square) +
                     " and the randomization " + p_is(g.p_randomization) + " disagree at alpha " + alpha_text(s, false) +
                     ". ";
  if (g.cells > 0 && 5 * g.sparse_cells > g.cells) {
    text += std::to_string(g.sparse_cells) + " of " + std::to_string(g.cells) + " " + counted +
            " expect fewer than 5 matings, too few for the chi-square. ";
  }
  return paragraph(text + "The verdict follows the randomization.");
}

// What line 2 rests on, and what a reader must know before the tables.
std::string discrete_findings(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out;
  if (premating) {
    out += paragraph("Format " + std::to_string(t.format) +
                     ", with premating numbers, taken as exact population frequencies: the tests allow for "
                     "no sampling error in them.");
    out += paragraph("At alpha " + alpha_text(s, false) + ", " + whole(r.iterations) +
                     " randomizations each: random mating " + p_is(r.random_mating.p_randomization) + ", isolation " +
                     p_is(r.isolation.p_randomization) + ", selection " + p_is(r.selection.p_randomization) + ".");
    const bool whole_table = r.random_mating.p_randomization < s.SL;
    const bool iso = r.isolation.p_randomization < s.SL;
    const bool sel = r.selection.p_randomization < s.SL;
    if (!whole_table && (iso || sel)) {
      const GTest& part = iso ? r.isolation : r.selection;
      out += paragraph(std::string("The total test spreads the departure over ") + std::to_string(r.random_mating.df) +
                       " degrees of freedom, the " + (iso ? "isolation" : "selection") + " test over " +
                       std::to_string(part.df) + ", so the narrower test can find what the total test misses.");
    } else if (whole_table && !iso && !sel) {
      out += paragraph("Neither isolation nor selection is significant on its own: the departure is spread over "
                       "both.");
    }
  } else {
    out += paragraph("Format " + std::to_string(t.format) +
                     ", without premating numbers: the mating margins stand in for the population, so only "
                     "isolation can be measured, not selection.");
    out += paragraph("At alpha " + alpha_text(s, false) + ", " + whole(r.iterations) + " randomizations: isolation " +
                     p_is(r.isolation.p_randomization) + ".");
  }
  const double floor = p_floor(r.iterations);
  bool floored = at_floor(r.isolation.p_randomization, floor);
  if (premating) floored = floored || at_floor(r.random_mating.p_randomization, floor) || at_floor(r.selection.p_randomization, floor);
  if (floored) out += floor_note(floor, r.iterations);
  if (premating) out += disagreement_warning(s, "random mating", r.random_mating, "cells");
  out += disagreement_warning(s, "isolation", r.isolation, "cells of mated types");
  if (premating) out += disagreement_warning(s, "selection", r.selection, "types");
  if (!t.left_out.empty()) out += paragraph("Left out: " + listed(t.left_out) + ".");
  return out;
}

// The table as read.
std::string mating_table_block(const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("MATING TABLE");
  out += paragraph("Female types in rows, male types in columns.");
  std::vector<std::string> head{"F\\M"};
  for (int j = 0; j < t.K2; ++j) head.push_back(t.male_name(j));
  head.push_back("Total");
  if (premating) head.push_back("Premating");
  TextTable tt(head);
  std::vector<std::int64_t> col(t.K2, 0);
  for (int i = 0; i < t.K1; ++i) {
    std::vector<std::string> row{t.female_name(i)};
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
  const bool premating = t.has_premating();
  std::string out = section("TYPE FREQUENCIES");
  TextTable ft(premating ? std::vector<std::string>{"Type", "f_i.", "p_i", "f_.j", "q_j"}
                         : std::vector<std::string>{"Type", "f_i.", "f_.j"});
  const int types = std::max(t.K1, t.K2);
  for (int k = 0; k < types; ++k) {
    // Rows pair the k-th female type with the k-th male type.
    std::string name = k < t.K1 ? t.female_name(k) : t.male_name(k);
    if (k < t.K1 && k < t.K2 && t.female_name(k) != t.male_name(k)) name += " / " + t.male_name(k);
    std::vector<std::string> row{name};
    row.push_back(k < t.K1 ? fixed(r.female_margin[k], 4) : "");
    if (premating) row.push_back(k < t.K1 ? fixed(r.p[k], 4) : "");
    row.push_back(k < t.K2 ? fixed(r.male_margin[k], 4) : "");
    if (premating) row.push_back(k < t.K2 ? fixed(r.q[k], 4) : "");
    ft.add_row(row);
  }
  out += ft.render();
  out += paragraph(premating ? "f_i. and f_.j: frequencies among the mated females and males; p_i and q_j: in the "
                               "population before mating."
                             : "f_i. and f_.j: frequencies among the mated females and males, which stand in for "
                               "the population: PSS is 1 and PTI equals PSI.");
  return out;
}

std::string pair_indices_block(const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("PAIR INDICES");
  std::vector<std::string> head{"Pair", "Count", "f_ij", "PTI", "p(PTI)", "Holm", "PSI", "p(PSI)", "Holm"};
  if (premating) {
    for (const char* h : {"PSS", "p(PSS)", "Holm"}) head.push_back(h);
  }
  TextTable pt(head);
  bool floored = false;
  const double floor = two_sided_floor(r.iterations);
  for (std::size_t k = 0; k < r.pairs.size(); ++k) {
    const PairResult& pr = r.pairs[k];
    std::vector<std::string> row{pair_name(t, k), whole(pr.count), fixed(pr.frequency, 4)};
    for (const PairIndex* x : {&pr.PTI, &pr.PSI, &pr.PSS}) {
      if (x == &pr.PSS && !premating) break;
      row.push_back(index_text(*x));
      row.push_back(index_p(*x));
      row.push_back(index_holm(*x));
      floored = floored || at_floor(x->p, floor);
    }
    pt.add_row(row);
  }
  out += pt.render();
  out += paragraph("Female type first. PTI: total index, PSI: sexual isolation, PSS: sexual selection; " +
                   unbroken("PTI = PSI x PSS.") + " Above 1: more matings of the pair than expected.");
  out += paragraph("p: two-sided, from the randomizations; Holm: the same adjusted by Holm's method over the "
                   "pairs of the index, for reading many pairs at once. \"inf\": expected frequency 0; "
                   "\"-\": nothing observed or expected.");
  if (floored) out += floor_note(floor, r.iterations);
  return out;
}

// Names the pairs whose zero frequency enters a divergence through "-zeros".
std::string zero_cells_note(const Settings& s, const DiscreteTable& t, const char* name, double value,
                            const ZeroCells& z) {
  if (z.cells.empty()) return "";
  std::vector<std::string> pairs;
  for (std::size_t k : z.cells) pairs.push_back(pair_name(t, k));
  const int share = value != 0.0 ? static_cast<int>(std::lround(100.0 * z.part / value)) : 100;
  const std::string zeros = s.given_text(contract::Option::zeros);
  return paragraph(std::string(name) + ": " + (pairs.size() == 1 ? "the pair " : "the pairs ") + listed(pairs) +
                   (pairs.size() == 1 ? " has" : " have") + " a frequency of 0 against one that is not, replaced by "
                   "-zeros (" + zeros + ") in the logarithm; " + (pairs.size() == 1 ? "its term makes " : "their terms make ") +
                   std::to_string(share) + "% of " + name + ", whose value depends on -zeros.");
}

std::string jeffreys_block(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("JEFFREYS DIVERGENCES");
  TextTable jt({"Divergence", "Value", "Measures"});
  jt.add_row({"J_PTI", fixed(r.J_PTI, 5), "total"});
  jt.add_row({"J_PSI", fixed(r.J_PSI, 5), "isolation"});
  if (premating) {
    jt.add_row({"J_PSS", fixed(r.J_PSS, 5), "selection"});
    jt.add_row({"Remainder", fixed(r.J_remainder, 5), "J_PTI - J_PSI - J_PSS"});
  }
  out += jt.render();
  // Without premating numbers J_PTI is J_PSI and J_PSS is 0.
  if (premating) out += zero_cells_note(s, t, "J_PTI", r.J_PTI, r.zeros_PTI);
  out += zero_cells_note(s, t, "J_PSI", r.J_PSI, r.zeros_PSI);
  if (premating) out += zero_cells_note(s, t, "J_PSS", r.J_PSS, r.zeros_PSS);
  return out;
}

std::string g_tests_block(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("G TESTS");
  TextTable gt({"Test", "G", "df", "p chi2", "p rand", verdict_heading(s)});
  const auto add = [&](const char* name, const GTest& g) {
    gt.add_row({name, fixed(g.G, 4), std::to_string(g.df), p_text(g.p_chi_square), p_text(g.p_randomization),
                verdict(g.p_randomization, s.SL)});
  };
  if (premating) add("Random mating", r.random_mating);
  add("Sexual isolation", r.isolation);
  if (premating) add("Sexual selection", r.selection);
  out += gt.render();
  if (premating) {
    out += paragraph("Random mating: the table against p_i q_j; isolation: against f_i. f_.j; selection: the "
                     "margins against p_i and q_j.");
    out += paragraph("Random mating is resampled as tables of " + whole(r.n) +
                     " matings drawn from p_i q_j, isolation by re-pairing the same females and males at random; " +
                     whole(r.iterations) + " iterations each.");
  } else {
    out += paragraph("Isolation: the table against f_i. f_.j, resampled by re-pairing the same females and males "
                     "at random, " + whole(r.iterations) + " iterations.");
  }
  out += paragraph("The verdict follows the randomization. Isolation counts only the types that mated: its "
                   "degrees of freedom are " + unbroken("(mated female types - 1)") + " x " +
                   unbroken("(mated male types - 1)."));
  return out;
}


// ---- Continuous files ----

std::string continuous_headline(const Settings& s, const ContinuousData&, const ContinuousResults& r) {
  return headline(s.file, ": " + std::to_string(r.pairs) + " mated pairs");
}

// Line 2: assortative mating (a positive correlation of the mates' traits)
// or disassortative mating (a negative one), when significant.
std::string continuous_conclusion(const Settings& s, const ContinuousData&, const ContinuousResults& r) {
  if (!r.correlation_measured) {
    return one_line({r.pairs < 3 ? "Assortment not measurable: too few pairs." : "Assortment not measurable: no variation.",
                     "Assortment not measurable."});
  }
  const std::string rr = "r = " + fixed(r.r, 2);
  const std::string both = " (" + rr + ", p = " + p_text(r.p_r) + ").";
  if (r.p_r >= s.SL) {
    return one_line({"No assortment shown" + both, "No assortment shown (" + rr + ").", "No assortment shown."});
  }
  const std::string kind = r.r > 0 ? "Assortative mating" : "Disassortative mating";
  return one_line({kind + both, kind + " (" + rr + ").", kind + "."});
}

std::string continuous_findings(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  std::string out;
  const std::string alpha = alpha_text(s, false);
  if (d.format == 4) {
    out += paragraph("Format 4: " + std::to_string(r.pairs) + " mated pairs from a population of " +
                     std::to_string(d.population_females.size()) + " females and " +
                     std::to_string(d.population_males.size()) + " males.");
  } else {
    out += paragraph("Format 5: mated pairs only, so selection cannot be measured.");
  }
  if (r.correlation_measured) {
    const char* kind = r.r > 0 ? "assortative" : r.r < 0 ? "disassortative" : "no";
    out += paragraph("At alpha " + alpha + ", " + whole(r.iterations) + " permutations: the correlation " +
                     unbroken("r = " + fixed(r.r, 4)) + " (" + kind + " in sign) has " + p_is(r.p_r) + ".");
  } else {
    out += paragraph("The correlation needs 3 pairs or more and a trait that varies in both sexes.");
  }
  bool floored = r.correlation_measured && at_floor(r.p_r, p_floor(r.iterations));
  if (d.format == 4) {
    const auto part = [&](const SelectionDifferential& sd) {
      floored = floored || (sd.measured && at_floor(sd.p, p_floor(r.iterations)));
      return sd.measured ? significance(sd.p, s.SL) + " (" + p_is(sd.p) + ")" : std::string("not measured");
    };
    out += paragraph("The selection differential is " + part(r.female) + " in females and " + part(r.male) +
                     " in males.");
  }
  if (floored) out += floor_note(p_floor(r.iterations), r.iterations);
  return out;
}

std::string trait_values_block(const ContinuousData& d, const ContinuousResults& r) {
  std::string out = section("TRAIT VALUES");
  TextTable t({"Group", "n", "Mean", "SD"});
  if (d.format == 4) {
    t.add_row({"Females, pop.", std::to_string(r.female.population), fixed(r.female.population_mean, 4),
               fixed(r.female.population_sd, 4)});
  }
  t.add_row({"Females, mated", std::to_string(r.pairs), fixed(r.female_mean, 4), fixed(r.female_sd, 4)});
  if (d.format == 4) {
    t.add_row({"Males, pop.", std::to_string(r.male.population), fixed(r.male.population_mean, 4),
               fixed(r.male.population_sd, 4)});
  }
  t.add_row({"Males, mated", std::to_string(r.pairs), fixed(r.male_mean, 4), fixed(r.male_sd, 4)});
  out += t.render();
  out += paragraph(d.format == 4 ? "pop.: the population columns (" + unbroken("Pop Fem") + ", " + unbroken("Pop Males") +
                                   "); mated: the pairs (" + unbroken("Mat Fem") + ", " + unbroken("Mat Male") +
                                   "). SD: sample standard deviation."
                                 : "mated: the pairs (" + unbroken("Mat Fem") + ", " + unbroken("Mat Male") +
                                   "). SD: sample standard deviation.");
  return out;
}

std::string assortative_mating_block(const Settings& s, const ContinuousResults& r) {
  std::string out = section("ASSORTATIVE MATING");
  TextTable t({"Statistic", "Value", "p", verdict_heading(s)});
  if (r.correlation_measured) {
    t.add_row({"Pearson r", fixed(r.r, 4), p_text(r.p_r), verdict(r.p_r, s.SL)});
  } else {
    t.add_row({"Pearson r", "-", "-", "-"});
  }
  out += t.render();
  out += paragraph("r: the female's trait against her mate's; above 0 assortative, below 0 disassortative. "
                   "p: two-sided, the male values shuffled among the pairs " + whole(r.iterations) + " times.");
  return out;
}

std::string selection_differentials_block(const Settings& s, const ContinuousResults& r) {
  std::string out = section("SELECTION DIFFERENTIALS");
  TextTable t({"Sex", "S", "S/SD", "p", verdict_heading(s)});
  const auto add = [&](const char* sex, const SelectionDifferential& sd) {
    if (!sd.measured) {
      t.add_row({sex, "-", "-", "-", "-"});
      return;
    }
    t.add_row({sex, fixed(sd.S, 4), fixed(sd.standardized, 4), p_text(sd.p), verdict(sd.p, s.SL)});
  };
  add("Females", r.female);
  add("Males", r.male);
  out += t.render();
  out += paragraph("S: mated mean minus population mean; S/SD: the same in population standard deviations. "
                   "p: two-sided, population and mated values pooled and split at random " + whole(r.iterations) +
                   " times.");
  return out;
}

std::string normalize_note(const ContinuousData& d, const ContinuousResults& r) {
  if (r.normalized) {
    return paragraph(d.format == 4
                         ? "Each trait was standardized by the mean and SD of its population column before the analysis."
                         : "Each trait was standardized by the mean and SD of its mated column before the analysis.");
  }
  if (r.normalize_skipped) return paragraph("Standardizing was asked for but not done: a trait's reference column does not vary.");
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
  out += discrete_findings(s, t, r);
  out += mating_table_block(t, r);
  out += type_frequencies_block(t, r);
  out += pair_indices_block(t, r);
  out += jeffreys_block(s, t, r);
  out += g_tests_block(s, t, r);
  out += model_section(r.models, s);
  out += settings_block(s, "");
  return out;
}

std::string continuous_summary(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  std::string out = continuous_headline(s, d, r);
  out += continuous_conclusion(s, d, r);
  out += continuous_findings(s, d, r);
  out += trait_values_block(d, r);
  out += assortative_mating_block(s, r);
  if (d.format == 4) out += selection_differentials_block(s, r);
  out += model_section(r.models, s);
  out += settings_block(s, normalize_note(d, r));
  return out;
}

}  // namespace velutra::engine
