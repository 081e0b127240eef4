/*
 * Writes the summary's sections on the joint figures of a mating table and picks the rows that a
 * large table shows. joint_section strings the sections together from local helpers, which return
 * finished text, or an empty string where they have nothing to say. The figures arrive ready in
 * DiscreteResults and are only read here. The pair list and the SummaryScope are passed in, in the
 * form that pairs_listed and summary_scope return. Where rows are cut, they are ranked first and
 * then put back into the table's order.
 */
#include "engine/joint_summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/contract.hpp"
#include "engine/prose.hpp"
#include "engine/summary_parts.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {
namespace {

using namespace summary_parts;

std::string value_text(double v) { return fixed(v, 4); }

// A figure's row: its value, SE and 95% interval, "-" where there is none.
std::vector<std::string> figure_cells(const std::string& label, const BootstrapFigure& b) {
  return {label, value_text(b.value), value_text(b.se), value_text(b.low), value_text(b.high)};
}

std::string bootstrap_note(const DiscreteResults& r) {
  // The percentages and the fixed seed are plain words, while the two counts are read from the
  // results, so a change to the bootstrap's interval or seeding has to be repeated here.
  return paragraph("SE, and Low to High, the 95% interval: the standard deviation and the 2.5% and 97.5% points of "
                   "each figure over " +
                   whole(r.joint.iterations) + " bootstrap tables, each of " + whole(r.n) +
                   " matings drawn with replacement from the table's matings, from a fixed seed.");
}

// Figures not defined in some bootstrap tables (a type drew no matings
// there): those tables are left out of their spread.
std::string undefined_note(const DiscreteResults& r) {
  const JointIndices& j = r.joint;
  // Starts at the full count and is lowered to that of the figure defined in the fewest tables.
  // With 10000 iterations and figures defined in 10000, 9990 and 9700 of them, it ends at 9700 and
  // the note says up to 300.
  long fewest = j.iterations;
  const auto look = [&](const BootstrapFigure& b) {
    if (b.measured() && j.iterations > 0) fewest = std::min(fewest, b.resampled);
  };
  look(j.I_PSI);
  look(j.I_PTI);
  for (const AsymmetryIndex& a : j.asymmetry) look(a.index);
  for (const MatingSuccess& m : j.female_success) look(m.relative);
  for (const MatingSuccess& m : j.male_success) look(m.relative);
  for (const PairResult& p : r.pairs) look(p.PSI_spread);
  if (fewest >= j.iterations) return "";
  return paragraph("In up to " + whole(j.iterations - fewest) + " of the bootstrap tables a type drew no matings, so "
                   "some figures were not defined there; those tables are left out of their spread.");
}

std::string joint_table(const DiscreteResults& r) {
  const JointIndices& j = r.joint;
  if (!j.not_measured.empty()) {
    return paragraph("I_PSI and I_PTI are not measured: " + j.not_measured + ".");
  }
  TextTable t({"Index", "Value", "SE", "Low", "High"});
  t.add_row(figure_cells("I_PSI", j.I_PSI));
  t.add_row(figure_cells("I_PTI", j.I_PTI));
  std::string out = t.render();
  out += paragraph("I_PSI = (L - U) / (L + U), L the mean PSI of the " + std::to_string(j.like_pairs) +
                   " like pairs and U that of the " + std::to_string(j.unlike_pairs) +
                   " unlike pairs of types that mated: 0 under random mating, 1 when only like pairs mate, -1 when "
                   "only unlike pairs do. I_PTI: the same from PTI.");
  return out;
}

// For a large table, the kMostRows asymmetries furthest from 0 in their
// standard errors, in their order; those without spread (a cross without
// matings stays without them in every bootstrap table) after the rest.
std::vector<const AsymmetryIndex*> asymmetries_listed(const JointIndices& j, bool large) {
  // Pointers into j.asymmetry, later compared by address: they hold only while that vector is left
  // as it is.
  std::vector<const AsymmetryIndex*> all;
  for (const AsymmetryIndex& a : j.asymmetry) all.push_back(&a);
  if (!large || all.size() <= kMostRows) return all;
  const auto spread = [](const AsymmetryIndex* a) { return a->index.se > 0.0; };
  // An A of 0.5 with SE 0.1 scores 5 and goes before one of 0.9 with SE 0.6, which scores 1.5.
  // Without an SE the score is the plain size of A, on another scale, so the sort separates the
  // two groups first. The -1 keeps NaN out of the comparisons, where it would break the sort's
  // ordering.
  const auto distance = [](const AsymmetryIndex* a) {
    const BootstrapFigure& x = a->index;
    if (std::isnan(x.value)) return -1.0;
    return x.se > 0.0 ? std::fabs(x.value) / x.se : std::fabs(x.value);
  };
  std::vector<const AsymmetryIndex*> ranked = all;
  std::stable_sort(ranked.begin(), ranked.end(), [&](const AsymmetryIndex* a, const AsymmetryIndex* b) {
    if (spread(a) != spread(b)) return spread(a);
    return distance(a) > distance(b);
  });
  ranked.resize(kMostRows);
  std::vector<const AsymmetryIndex*> out;
  for (const AsymmetryIndex* a : all) {
    if (std::find(ranked.begin(), ranked.end(), a) != ranked.end()) out.push_back(a);
  }
  return out;
}

std::string asymmetry_table(const DiscreteTable& t, const DiscreteResults& r, const SummaryScope& scope) {
  const JointIndices& j = r.joint;
  // Returns before the heading is written, so that no section stands empty.
  if (j.asymmetry.empty()) return "";
  std::string out = section("ASYMMETRY");
  TextTable a({"Types", "A", "SE", "Low", "High"});
  const std::vector<const AsymmetryIndex*> listed = asymmetries_listed(j, large_table(t));
  for (const AsymmetryIndex* x : listed) a.add_row(figure_cells("A(" + x->name_a + "," + x->name_b + ")", x->index));
  out += a.render();
  out += paragraph("A(Ti,Tj) = (PSI_ij - PSI_ji) / (PSI_ij + PSI_ji), female type first: above 0, Ti females take "
                   "Tj males more readily than Tj females take Ti males; 0 when the two crosses are alike, -1 to 1.");
  if (listed.size() < j.asymmetry.size()) {
    out += paragraph("Listed: the " + std::to_string(listed.size()) + " asymmetries furthest from 0 in standard "
                     "errors; the other " + whole(static_cast<long long>(j.asymmetry.size() - listed.size())) +
                     " are in " + scope.full_tables + ".");
  }
  return out;
}

// Needs one entry of female_success per row of the table and one of male_success per column, in
// the table's order, because the positions from type_rows index them. Only the first is tested for
// being empty, so both must be filled together.
std::string success_table(const DiscreteTable& t, const DiscreteResults& r) {
  const JointIndices& j = r.joint;
  if (j.female_success.empty()) return "";
  std::string out = section("RELATIVE MATING SUCCESS");
  TextTable s({"Type", "Females", "SE", "Low", "High", "Males", "SE", "Low", "High"});
  for (const TypeRow& row : type_rows(t)) {
    std::vector<std::string> cells{row.name};
    for (const auto& [at, side] : {std::pair{row.row, &j.female_success}, std::pair{row.column, &j.male_success}}) {
      if (at < 0) {
        // Four blanks stand for the sex that lacks this type, so that the male figures stay under
        // their own headings: each row has 1 + 4 + 4 cells.
        cells.insert(cells.end(), 4, "");
        continue;
      }
      const std::vector<std::string> c = figure_cells("", (*side)[static_cast<std::size_t>(at)].relative);
      cells.insert(cells.end(), c.begin() + 1, c.end());
    }
    s.add_row(cells);
  }
  out += s.render();
  out += paragraph("Each type's share among the mated over its share before mating (f_i. / p_i, f_.j / q_j), "
                   "against the most successful type of its sex: 1 for that type, 0 for one that never mated.");
  return out;
}

std::string psi_intervals_table(const DiscreteTable& t, const DiscreteResults& r,
                                const std::vector<std::size_t>& pairs, const SummaryScope& scope) {
  std::string out = section("PSI INTERVALS");
  TextTable p({"Pair", "PSI", "SE", "Low", "High"});
  // `pairs` holds cell numbers, counted row by row, that index r.pairs directly.
  for (std::size_t k : pairs) p.add_row(figure_cells(pair_name(t, k), r.pairs[k].PSI_spread));
  out += p.render();
  out += paragraph("Each pair's PSI over the same bootstrap tables. A pair without matings has PSI 0 in every one: "
                   "the bootstrap draws only matings of the table.");
  out += pairs_left_note(t, pairs.size(), scope);
  return out;
}

}  // namespace

// With K2 = 3, k = 5 is row 1 and column 2, counted from 0.
std::string pair_name(const DiscreteTable& t, std::size_t k) {
  const int i = static_cast<int>(k / static_cast<std::size_t>(t.K2));
  const int j = static_cast<int>(k % static_cast<std::size_t>(t.K2));
  return t.female_name(i) + " x " + t.male_name(j);
}

// One long side is enough: 20 x 20 is not large, while 21 x 2 is, though its 42 pairs fit within
// kMostRows and are all listed.
bool large_table(const DiscreteTable& t) { return std::max(t.K1, t.K2) > kLargeTable; }

SummaryScope summary_scope(const Settings& s, const DiscreteTable& t) {
  SummaryScope scope;
  scope.full_tables = "the workbook " + contract::run_file_name(contract::RunFile::workbook, s.file) +
                      " and the CSV files in " + contract::run_file_name(contract::RunFile::tables, s.file) +
                      ", beside the summary";
  if (large_table(t)) scope.most_rows = kMostRows;
  return scope;
}

std::vector<std::size_t> pairs_listed(const DiscreteTable& t, const DiscreteResults& r, double alpha) {
  std::vector<std::size_t> all(r.pairs.size());
  for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
  if (!large_table(t) || all.size() <= kMostRows) return all;
  const auto significant = [&](std::size_t k) {
    const PairResult& p = r.pairs[k];
    for (const PairIndex* x : {&p.PTI, &p.PSI, &p.PSS}) {
      // A negative p_holm is taken as no value; without the first test it would pass as
      // significant.
      if (x->p_holm >= 0.0 && x->p_holm < alpha) return true;
    }
    return false;
  };
  const auto least_holm = [&](std::size_t k) {
    double least = 2.0;
    for (const PairIndex* x : {&r.pairs[k].PTI, &r.pairs[k].PSI, &r.pairs[k].PSS}) {
      if (x->p_holm >= 0.0) least = std::min(least, x->p_holm);
    }
    return least;
  };
  // |ln PSI|, a pair without matings counted as half a mating, so that
  // among the many empty pairs of a sparse table those that expected the
  // most matings come first.
  const auto distance = [&](std::size_t k) {
    const PairResult& p = r.pairs[k];
    // NaN must not reach the sort; -1 is below each real distance and ranks such a pair last among
    // its equals.
    if (std::isnan(p.PSI.value)) return -1.0;
    if (std::isinf(p.PSI.value)) return std::numeric_limits<double>::infinity();
    if (p.count > 0) return std::fabs(std::log(p.PSI.value));
    const std::size_t i = k / static_cast<std::size_t>(t.K2), j = k % static_cast<std::size_t>(t.K2);
    // An empty pair that expected 200 x 0.2 x 0.2 = 8 matings scores |ln(0.5 / 8)| = 2.77, and one
    // that expected 1 scores 0.69. The logarithm of a PSI of 0 would be infinite and rank them all
    // alike.
    const double expected = static_cast<double>(r.n) * r.female_margin[i] * r.male_margin[j];
    return std::fabs(std::log(0.5 / expected));
  };
  std::vector<std::size_t> ranked = all;
  // Significant pairs come first, by their least Holm p value; ties there, and the pairs that are
  // not significant, go by distance. If more than kMostRows are significant, the cut below drops
  // those with the largest adjusted p values.
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
    if (significant(a) != significant(b)) return significant(a);
    if (significant(a) && least_holm(a) != least_holm(b)) return least_holm(a) < least_holm(b);
    return distance(a) > distance(b);
  });
  ranked.resize(kMostRows);
  // Cell numbers run row by row, so sorting them restores the table's order.
  std::sort(ranked.begin(), ranked.end());
  return ranked;
}

std::string pairs_left_note(const DiscreteTable& t, std::size_t listed, const SummaryScope& scope) {
  const std::size_t all = static_cast<std::size_t>(t.K1) * static_cast<std::size_t>(t.K2);
  if (listed >= all) return "";
  return paragraph("Listed: " + std::to_string(listed) + " of the " + whole(static_cast<long long>(all)) +
                   " pairs, those significant after Holm's adjustment and then those with the largest |ln PSI| (a "
                   "pair without matings counted as half a mating); the "
                   "other " + whole(static_cast<long long>(all - listed)) + " are in " + scope.full_tables + ".");
}

// Merges the types of both sexes into one list. Female types 0 and 2 with male types 0 and 1 give
// three rows: type 0 at row 0 and column 0, type 1 at column 1 only, type 2 at row 1 only.
std::vector<TypeRow> type_rows(const DiscreteTable& t) {
  std::vector<int> types;
  for (int i = 0; i < t.K1; ++i) types.push_back(t.female_type(i));
  for (int j = 0; j < t.K2; ++j) types.push_back(t.male_type(j));
  std::sort(types.begin(), types.end());
  // unique removes only equal neighbours, so the sort has to come first.
  types.erase(std::unique(types.begin(), types.end()), types.end());
  std::vector<TypeRow> rows;
  for (int type : types) {
    TypeRow row{type_label(type), -1, -1};
    for (int i = 0; i < t.K1; ++i) {
      if (t.female_type(i) == type) row.row = i;
    }
    for (int j = 0; j < t.K2; ++j) {
      if (t.male_type(j) == type) row.column = j;
    }
    // Each type came from a row or a column, so when row is -1, column is a valid index.
    row.name = row.row >= 0 ? t.female_name(row.row) : t.male_name(row.column);
    rows.push_back(row);
  }
  return rows;
}

std::string joint_finding(const DiscreteResults& r) {
  const BootstrapFigure& i = r.joint.I_PSI;
  // Adds nothing to the findings in this case; joint_table prints the reason where there is one.
  if (!r.joint.not_measured.empty() || !i.measured()) return "";
  std::string text = "Joint isolation " + unbroken("I_PSI = " + fixed(i.value, 2));
  if (r.joint.iterations > 0 && !std::isnan(i.low)) {
    text += " " + unbroken("(95%: " + number_text(i.low) + " to " + number_text(i.high) + ")");
  }
  return paragraph(text + ": 0 is random mating, 1 only like pairs.");
}

std::string joint_section(const DiscreteTable& t, const DiscreteResults& r, const std::vector<std::size_t>& pairs,
                          const SummaryScope& scope) {
  std::string out = section("JOINT INDICES");
  out += joint_table(r);
  out += asymmetry_table(t, r, scope);
  out += success_table(t, r);
  if (r.joint.iterations > 0) out += psi_intervals_table(t, r, pairs, scope);
  out += "\n";
  out += r.joint.iterations > 0 ? bootstrap_note(r) : paragraph("No bootstrap: no iterations.");
  out += undefined_note(r);
  return out;
}

}  // namespace velutra::engine
