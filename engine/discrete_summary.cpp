// The summary of a discrete file: line 1 and 2, the findings, the table,
// the type frequencies, the pair and joint indices, the divergences, the G
// tests, the models and the settings.
#include <algorithm>
#include <cmath>

#include "base/contract.hpp"
#include "engine/joint_summary.hpp"
#include "engine/model_summary.hpp"
#include "engine/prose.hpp"
#include "engine/randomization.hpp"
#include "engine/summary.hpp"
#include "engine/summary_parts.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {
namespace {

using namespace summary_parts;

// The value goes to fixed() unfiltered, so +inf (only the denominator is 0) and NaN (numerator and
// denominator both 0) arrive here as well as ordinary indices. The note under the pair table tells
// the reader how to take such entries.
std::string index_text(const PairIndex& x) { return fixed(x.value, 4); }
// A p below 0 marks an index that was not tested, as with the default of -1, and shows as a dash.
// The test is strict, so a p of exactly 0 would still print as a number.
std::string index_p(const PairIndex& x) { return x.p < 0 ? "-" : p_text(x.p); }
// The adjusted p carries its own mark for "not tested", so it is checked by itself and not through
// p.
std::string index_holm(const PairIndex& x) { return x.p_holm < 0 ? "-" : p_text(x.p_holm); }


// Line 1: the file and its sizes.
std::string discrete_headline(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  // K1 and K2 are the sizes of the table as analysed. Types left out of it are not counted here;
  // the findings list them.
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
  // This case must return before the other two tests are read: random mating and selection are
  // measured only with premating numbers, so their p-values mean nothing here.
  if (!t.has_premating()) {
    // The wordings run from the fullest to the shortest, the second giving up the p-value to save
    // room on a line that must stay single.
    return iso ? one_line({"Sexual isolation (p = " + p_text(r.isolation.p_randomization) + ").", "Sexual isolation."})
               : one_line({"No sexual isolation shown (p = " + p_text(r.isolation.p_randomization) + ").",
                           "No sexual isolation shown."});
  }
  const bool whole_table = r.random_mating.p_randomization < s.SL;
  const bool sel = r.selection.p_randomization < s.SL;
  // Three yes-or-no results make eight cases, four in this block and four after it. With alpha
  // 0.05 and p-values of 0.03 for the whole table, 0.20 for isolation and 0.01 for selection, the
  // line reads "Not random: sexual selection, no isolation."
  if (whole_table) {
    if (iso && sel) return one_line({"Not random: sexual isolation and selection."});
    if (iso) return one_line({"Not random: sexual isolation, no selection."});
    if (sel) return one_line({"Not random: sexual selection, no isolation."});
    return one_line({"Not random, yet in neither part alone.", "Not random as a whole."});
  }
  // From here on the whole-table test is not significant, so each line that reports a part must
  // also say that the total test does not share its result.
  if (iso && sel) return one_line({"Isolation and selection; total test is not."});
  if (iso) return one_line({"Sexual isolation; total test not significant."});
  if (sel) return one_line({"Sexual selection; total test not significant."});
  return one_line({"Mating does not depart from random."});
}

// A test whose chi-square and randomization p-values fall on two sides of
// alpha: the randomization is exact for the table, the chi-square only an
// approximation, poor when many expected counts are small.
std::string disagreement_warning(const Settings& s, const char* name, const GTest& g, const char* counted) {
  // Each side is true when its p-value is below alpha, and equal sides mean the same verdict. At
  // alpha 0.05, 0.01 and 0.04 give no warning although they differ, while 0.04 and 0.06 do.
  if ((g.p_chi_square < s.SL) == (g.p_randomization < s.SL)) return "";
  std::string text = std::string("Warning: for ") + name + " the chi-square " + p_is(g.p_chi_square) +
                     " and the randomization " + p_is(g.p_randomization) + " disagree at alpha " + alpha_text(s, false) +
                     ". ";
  // True when more than a fifth of the cells are sparse, worked in integers to avoid rounding.
  // With 2 of 9 cells, 10 > 9 adds the sentence; with 1 of 5, 5 > 5 does not.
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
      // When both parts are significant, isolation is the one quoted. The name in the sentence
      // below is chosen by the same flag, so the degrees of freedom and the name belong to one
      // test.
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
  out += joint_finding(r);
  // The floor depends on the number of iterations, since a randomization cannot show an
  // arbitrarily small p. These are the whole-table tests; the pair table uses two_sided_floor()
  // because its p-values are two-sided.
  const double floor = p_floor(r.iterations);
  bool floored = at_floor(r.isolation.p_randomization, floor);
  // The other two tests count only when they were measured. The flag gathers all of them, so the
  // note appears once however many p-values sit at the floor.
  if (premating) floored = floored || at_floor(r.random_mating.p_randomization, floor) || at_floor(r.selection.p_randomization, floor);
  if (floored) out += floor_note(floor, r.iterations);
  // The last argument names what the test counts as its cells, which differs: all cells of the
  // table, only cells of types that mated, or, for selection, the margins, one per type.
  if (premating) out += disagreement_warning(s, "random mating", r.random_mating, "cells");
  out += disagreement_warning(s, "isolation", r.isolation, "cells of mated types");
  if (premating) out += disagreement_warning(s, "selection", r.selection, "types");
  if (!t.left_out.empty()) out += paragraph("Left out: " + listed(t.left_out) + ".");
  return out;
}

// The table as read.
std::string mating_table_block(const DiscreteTable& t, const DiscreteResults& r, const SummaryScope& scope) {
  const bool premating = t.has_premating();
  std::string out = section("MATING TABLE");
  // A large table is replaced by a pointer to where the full counts are, and the function ends
  // before any row is built.
  if (large_table(t)) {
    return out + paragraph("The " + std::to_string(t.K1) + " x " + std::to_string(t.K2) + " counts, with their totals" +
                           (premating ? " and the premating numbers" : "") + ", are in " + scope.full_tables + ".");
  }
  out += paragraph("Female types in rows, male types in columns.");
  // The heading fixes the column order: name, one column per male type, total, then premating
  // numbers if known. Each row below must push its cells in that same order.
  std::vector<std::string> head{"F\\M"};
  for (int j = 0; j < t.K2; ++j) head.push_back(t.male_name(j));
  head.push_back("Total");
  if (premating) head.push_back("Premating");
  TextTable tt(head);
  // Column totals build up while the rows are written, so one pass over the counts gives both
  // margins. Counts of 10, 5 and 3, 12 give row totals 15 and 15 and column totals 13 and 17.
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
  // The corner takes the analysis's own n, the figure shown in the headline, and not a sum made
  // here.
  total.push_back(whole(r.n));
  tt.add_row(total);
  if (premating) {
    // The males' premating numbers form a row, as the females' form a column. The row ends after
    // the last male type, with no cell for the total or the premating column.
    std::vector<std::string> pre{"Premating"};
    for (int j = 0; j < t.K2; ++j) pre.push_back(plain(t.male_premating[j]));
    tt.add_row(pre);
  }
  out += tt.render();
  return out;
}

// Puts both sexes of a type on one line, using type_rows() to match them by number. Row and column
// positions cannot serve for this, since a type left out of one sex shifts the positions after it.
std::string type_frequencies_block(const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("TYPE FREQUENCIES");
  TextTable ft(premating ? std::vector<std::string>{"Type", "f_i.", "p_i", "f_.j", "q_j"}
                         : std::vector<std::string>{"Type", "f_i.", "f_.j"});
  // One row a type, by its number in the file; a type left out of one sex
  // has blanks there.
  for (const TypeRow& type : type_rows(t)) {
    // A negative index means the type is absent from that sex and must not be used to read the
    // margins.
    const int i = type.row, j = type.column;
    std::vector<std::string> row{type.name};
    // An absent sex still pushes an empty cell. Skipping it would move the male figures under the
    // female headings.
    row.push_back(i >= 0 ? fixed(r.female_margin[i], 4) : "");
    if (premating) row.push_back(i >= 0 ? fixed(r.p[i], 4) : "");
    row.push_back(j >= 0 ? fixed(r.male_margin[j], 4) : "");
    if (premating) row.push_back(j >= 0 ? fixed(r.q[j], 4) : "");
    ft.add_row(row);
  }
  out += ft.render();
  out += paragraph(premating ? "f_i. and f_.j: frequencies among the mated females and males; p_i and q_j: in the "
                               "population before mating."
                             : "f_i. and f_.j: frequencies among the mated females and males, which stand in for "
                               "the population: PSS is 1 and PTI equals PSI.");
  return out;
}

// Shows the indices of the pairs chosen by the caller. Each entry k is a position in r.pairs, row
// by row: with 3 male types, k = 5 is row 1, column 2, counted from 0.
std::string pair_indices_block(const DiscreteTable& t, const DiscreteResults& r, const std::vector<std::size_t>& pairs,
                               const SummaryScope& scope) {
  const bool premating = t.has_premating();
  std::string out = section("PAIR INDICES");
  std::vector<std::string> head{"Pair", "Count", "f_ij", "PTI", "p(PTI)", "Holm", "PSI", "p(PSI)", "Holm"};
  if (premating) {
    for (const char* h : {"PSS", "p(PSS)", "Holm"}) head.push_back(h);
  }
  TextTable pt(head);
  bool floored = false;
  const double floor = two_sided_floor(r.iterations);
  for (std::size_t k : pairs) {
    const PairResult& pr = r.pairs[k];
    std::vector<std::string> row{pair_name(t, k), whole(pr.count), fixed(pr.frequency, 4)};
    // The three indices share one layout of value, p and adjusted p, matching the heading. PSS
    // stands last so that the loop can stop before it when its columns were not added.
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
  // The note gets the number of pairs shown, from which it can tell how many of the table's pairs
  // the reader does not see here.
  out += pairs_left_note(t, pairs.size(), scope);
  return out;
}

// Names the pairs whose zero frequency enters a divergence through "-zeros".
std::string zero_cells_note(const Settings& s, const DiscreteTable& t, const char* name, double value,
                            const ZeroCells& z) {
  if (z.cells.empty()) return "";
  std::vector<std::string> pairs;
  for (std::size_t k : z.cells) {
    // Five names and a count are used only from seven pairs up: seven give five names and "2
    // more". Six are all named, since "1 more" would take the place of the last name.
    if (pairs.size() == 5 && z.cells.size() > 6) {
      pairs.push_back(whole(static_cast<long long>(z.cells.size() - 5)) + " more");
      break;
    }
    pairs.push_back(pair_name(t, k));
  }
  // The share is rounded to a whole percent: a part of 0.03 in a divergence of 0.12 gives 25. A
  // divergence of 0 cannot be divided by, so the share is then set to 100.
  const int share = value != 0.0 ? static_cast<int>(std::lround(100.0 * z.part / value)) : 100;
  const std::string zeros = s.given_text(contract::Option::zeros);
  return paragraph(std::string(name) + ": " + (pairs.size() == 1 ? "the pair " : "the pairs ") + listed(pairs) +
                   (pairs.size() == 1 ? " has" : " have") + " a frequency of 0 against one that is not, replaced by "
                   "-zeros (" + zeros + ") in the logarithm; " + (pairs.size() == 1 ? "its term makes " : "their terms make ") +
                   std::to_string(share) + "% of " + name + ", whose value depends on -zeros.");
}

// Lists the divergences, then warns of each one that leans on the replacement for zero
// frequencies. The selection and remainder rows appear only with premating numbers.
std::string jeffreys_block(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::string out = section("JEFFREYS DIVERGENCES");
  TextTable jt({"Divergence", "Value", "Measures"});
  // Five decimals, four for a negative remainder, whose sign would carry it
  // past its column.
  const auto value = [](double v) { return fixed(v, v < 0.0 ? 4 : 5); };
  // The shorter form keeps the widths equal: 0.05000 and -0.0500 both take seven characters.
  jt.add_row({"J_PTI", value(r.J_PTI), "total"});
  jt.add_row({"J_PSI", value(r.J_PSI), "isolation"});
  if (premating) {
    jt.add_row({"J_PSS", value(r.J_PSS), "selection"});
    // The remainder is what the two parts leave of the total and can fall below 0: 0.50 - 0.30 -
    // 0.25 gives -0.05.
    jt.add_row({"Remainder", value(r.J_remainder), "J_PTI - J_PSI - J_PSS"});
  }
  out += jt.render();
  // Without premating numbers J_PTI is J_PSI and J_PSS is 0.
  if (premating) out += zero_cells_note(s, t, "J_PTI", r.J_PTI, r.zeros_PTI);
  out += zero_cells_note(s, t, "J_PSI", r.J_PSI, r.zeros_PSI);
  if (premating) out += zero_cells_note(s, t, "J_PSS", r.J_PSS, r.zeros_PSS);
  return out;
}

// Tabulates the G tests and states how each was resampled. Without premating numbers isolation is
// the only row, and the text under the table changes with it.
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
  // Types that never mated add no degrees of freedom: with 4 female types of which 3 mated, and 3
  // mated male types, the rule gives 2 x 2 = 4.
  out += paragraph("The verdict follows the randomization. Isolation counts only the types that mated: its "
                   "degrees of freedom are " + unbroken("(mated female types - 1)") + " x " +
                   unbroken("(mated male types - 1)."));
  return out;
}


}  // namespace

std::string discrete_summary(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  std::string out = discrete_headline(s, t, r);
  out += discrete_conclusion(s, t, r);
  out += discrete_findings(s, t, r);
  const SummaryScope scope = summary_scope(s, t);
  // The pairs are chosen once, with alpha taking part in the choice, and handed to both the pair
  // table and the joint section, so the two work from the same list.
  const std::vector<std::size_t> pairs = pairs_listed(t, r, s.SL);
  out += mating_table_block(t, r, scope);
  out += type_frequencies_block(t, r);
  out += pair_indices_block(t, r, pairs, scope);
  out += joint_section(t, r, pairs, scope);
  out += jeffreys_block(s, t, r);
  out += g_tests_block(s, t, r);
  out += model_section(r.models, s, scope);
  out += settings_block(s, "");
  return out;
}

}  // namespace velutra::engine
