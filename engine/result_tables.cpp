/*
 * Turns the results of a discrete or a continuous analysis into a list of titled tables whose
 * cells carry a value together with the way it is to be shown. The two public functions at the end
 * fix the order of the tables and call one builder for each, or one that appends several. Short
 * tables are built whole and handed to a helper that holds their rows; tables that grow with the
 * number of types or pairs fill a row only when asked, reading the analysis results by reference.
 * In both forms a row must have as many cells, in the same order, as the table has headings, so
 * the two are edited together.
 */
#include "engine/result_tables.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/joint_summary.hpp"
#include "engine/model_families.hpp"
#include "engine/summary.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {

// Whole, fixed and p-value cells are made through here too, so NaN and infinity are sorted out in
// one place. Both return before the kind is set to number, which means a number cell from these
// makers has a finite value.
Cell Cell::number(double value, Shown shown, int decimals) {
  Cell c;
  if (std::isnan(value)) return c;
  if (std::isinf(value)) return label(value > 0 ? "inf" : "-inf");
  c.kind = Kind::number;
  c.value = value;
  c.shown = shown;
  c.decimals = decimals;
  return c;
}

// NaN fails both comparisons, so it goes on to number() and comes back blank. A p of 0.03 stays
// numeric; only an exact 0 becomes text.
Cell Cell::p(double value) {
  if (value < 0) return Cell{};
  return value == 0 ? label(p_text(value)) : number(value, Shown::p_value);
}

// The kind is text even for an empty string, so label("") is not the same as Cell{}: display_text
// gives the first its own text and the second "-". The tables use the first where a figure does
// not apply and the second where it was not measured.
Cell Cell::label(std::string text) {
  Cell c;
  c.kind = Kind::text;
  c.text = printable(text);
  return c;
}

std::string ResultTable::file_name() const {
  std::string out;
  // A separator is only remembered here and written when the next letter or digit arrives, so none
  // appears at the start or end of the name. The letter ranges are spelled out, so the locale has
  // no say and each byte of a non-ASCII character counts as a separator.
  bool gap = false;
  for (char c : title) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out + ".csv";
}

std::string display_text(const Cell& c) {
  switch (c.kind) {
    case Cell::Kind::blank: return "-";
    case Cell::Kind::text: return c.text;
    // Leaves this switch only; the second one then picks the format.
    case Cell::Kind::number: break;
  }
  switch (c.shown) {
    case Shown::whole: return fixed(c.value, 0);
    case Shown::fixed: return fixed(c.value, c.decimals);
    case Shown::p_value: return p_text(c.value);
    case Shown::plain: return plain(c.value);
  }
  return "";
}

namespace {

using Cells = std::vector<Cell>;

// A table of rows made in advance: for the short tables, whose rows are a
// few dozen at most.
ResultTable listed(std::string title, std::vector<std::string> headings, std::vector<Cells> rows) {
  // std::function needs a callable that can be copied, and copies of the table then share this one
  // set of rows instead of duplicating it. The rows live as long as some copy of the function
  // does.
  auto held = std::make_shared<std::vector<Cells>>(std::move(rows));
  ResultTable t{std::move(title), std::move(headings), held->size(), {}};
  t.row = [held](std::size_t k, Cells& cells) { cells = (*held)[k]; };
  return t;
}

// The heading quotes the level as text from the settings, while the yes or no below it is decided
// with the number s.SL.
std::string verdict_heading(const Settings& s) { return "p < " + s.given_text(contract::Option::SL); }
// The comparison is strict: with alpha 0.05, a p of exactly 0.05 gives "no".
Cell verdict(double p, double alpha) { return Cell::label(p < alpha ? "yes" : "no"); }

// ---- Discrete files ----

ResultTable mating_table(const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::vector<std::string> head{"F\\M"};
  for (int j = 0; j < t.K2; ++j) head.push_back(t.male_name(j));
  head.push_back("Total");
  if (premating) head.push_back("Premating");
  // The female types come first, then the totals, then the premating counts if there are any. With
  // K1 = 3 and premating data there are 5 rows: 0 to 2 are types, 3 is the total and 4 is
  // premating.
  const std::size_t rows = static_cast<std::size_t>(t.K1) + (premating ? 2 : 1);
  ResultTable out{"Mating table", std::move(head), rows, {}};
  // The table and the results are captured by reference and must stay alive while rows are asked
  // for; premating is a local, so it is captured by value.
  out.row = [&t, &r, premating](std::size_t k, Cells& cells) {
    cells.clear();
    // k is compared with t.K1, an int, to choose the kind of row.
    const int i = static_cast<int>(k);
    if (i < t.K1) {
      cells.push_back(Cell::label(t.female_name(i)));
      std::int64_t sum = 0;
      for (int j = 0; j < t.K2; ++j) {
        cells.push_back(Cell::whole(t.count(i, j)));
        sum += t.count(i, j);
      }
      cells.push_back(Cell::whole(sum));
      if (premating) cells.push_back(Cell::number(t.female_premating[i], Shown::plain));
    } else if (i == t.K1) {
      cells.push_back(Cell::label("Total"));
      for (int j = 0; j < t.K2; ++j) {
        std::int64_t sum = 0;
        for (int f = 0; f < t.K1; ++f) sum += t.count(f, j);
        cells.push_back(Cell::whole(sum));
      }
      // The grand total comes from the results and is not summed from the cells above.
      cells.push_back(Cell::whole(r.n));
      if (premating) cells.push_back(Cell::label(""));
    } else {
      cells.push_back(Cell::label("Premating"));
      for (int j = 0; j < t.K2; ++j) cells.push_back(Cell::number(t.male_premating[j], Shown::plain));
      // These two fill the "Total" and "Premating" columns, bringing the row to the K2 + 3 cells
      // of the headings.
      cells.push_back(Cell::label(""));
      cells.push_back(Cell::label(""));
    }
  };
  return out;
}

ResultTable type_frequencies(const DiscreteTable& t, const DiscreteResults& r) {
  const bool premating = t.has_premating();
  std::vector<Cells> rows;
  // One row a type, by its number in the file; a type left out of one sex
  // has blanks there.
  for (const TypeRow& type : type_rows(t)) {
    // A negative index marks a type missing from that sex. It has to be tested before the margins
    // are indexed, as is done for each cell below.
    const int i = type.row, j = type.column;
    Cells row{Cell::label(type.name)};
    row.push_back(i >= 0 ? Cell::fixed(r.female_margin[i], 4) : Cell::label(""));
    if (premating) row.push_back(i >= 0 ? Cell::fixed(r.p[i], 4) : Cell::label(""));
    row.push_back(j >= 0 ? Cell::fixed(r.male_margin[j], 4) : Cell::label(""));
    if (premating) row.push_back(j >= 0 ? Cell::fixed(r.q[j], 4) : Cell::label(""));
    rows.push_back(std::move(row));
  }
  return listed("Type frequencies",
                premating ? std::vector<std::string>{"Type", "f_i.", "p_i", "f_.j", "q_j"}
                          : std::vector<std::string>{"Type", "f_i.", "f_.j"},
                std::move(rows));
}

// Every pair, the female type first, with its PSI's bootstrap spread (the
// summary's PSI INTERVALS) after the summary's columns.
ResultTable pair_indices(const DiscreteTable& t, const DiscreteResults& r) {
  // Both flags decide the headings and, captured by value, the cells of each row, so the two
  // agree: 9 columns, 3 more for PSS and 3 more for the spread, 15 at most.
  const bool premating = t.has_premating();
  const bool spread = r.joint.iterations > 0;
  std::vector<std::string> head{"Pair", "Count", "f_ij", "PTI", "p(PTI)", "Holm", "PSI", "p(PSI)", "Holm"};
  if (premating) {
    for (const char* h : {"PSS", "p(PSS)", "Holm"}) head.push_back(h);
  }
  if (spread) {
    for (const char* h : {"PSI SE", "PSI Low", "PSI High"}) head.push_back(h);
  }
  ResultTable out{"Pair indices", std::move(head), r.pairs.size(), {}};
  out.row = [&t, &r, premating, spread](std::size_t k, Cells& cells) {
    cells.clear();
    const PairResult& pr = r.pairs[k];
    cells.push_back(Cell::label(pair_name(t, k)));
    cells.push_back(Cell::whole(pr.count));
    cells.push_back(Cell::fixed(pr.frequency, 4));
    // Gives three cells an index in the order of the headings. PSS stands last so that the break
    // can leave it out without losing another index.
    for (const PairIndex* x : {&pr.PTI, &pr.PSI, &pr.PSS}) {
      if (x == &pr.PSS && !premating) break;
      cells.push_back(Cell::fixed(x->value, 4));
      cells.push_back(Cell::p(x->p));
      cells.push_back(Cell::p(x->p_holm));
    }
    if (spread) {
      const BootstrapFigure& b = pr.PSI_spread;
      for (double v : {b.se, b.low, b.high}) cells.push_back(Cell::fixed(v, 4));
    }
  };
  return out;
}

ResultTable divergences(const DiscreteTable& t, const DiscreteResults& r) {
  // Five decimals, four for a negative remainder, as the summary gives them.
  const auto value = [](double v) { return Cell::fixed(v, v < 0.0 ? 4 : 5); };
  std::vector<Cells> rows{{Cell::label("J_PTI"), value(r.J_PTI), Cell::label("total")},
                          {Cell::label("J_PSI"), value(r.J_PSI), Cell::label("isolation")}};
  if (t.has_premating()) {
    rows.push_back({Cell::label("J_PSS"), value(r.J_PSS), Cell::label("selection")});
    rows.push_back({Cell::label("Remainder"), value(r.J_remainder), Cell::label("J_PTI - J_PSI - J_PSS")});
  }
  return listed("Jeffreys divergences", {"Divergence", "Value", "Measures"}, std::move(rows));
}

ResultTable g_tests(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  std::vector<Cells> rows;
  const auto add = [&](const char* name, const GTest& g) {
    // The verdict follows the randomization p-value, not the chi-square one beside it.
    rows.push_back({Cell::label(name), Cell::fixed(g.G, 4), Cell::whole(g.df), Cell::p(g.p_chi_square),
                    Cell::p(g.p_randomization), verdict(g.p_randomization, s.SL)});
  };
  if (t.has_premating()) add("Random mating", r.random_mating);
  add("Sexual isolation", r.isolation);
  if (t.has_premating()) add("Sexual selection", r.selection);
  return listed("G tests", {"Test", "G", "df", "p chi2", "p rand", verdict_heading(s)}, std::move(rows));
}

// A bootstrap figure's cells, as the summary gives them: four decimals.
void add_figure(Cells& row, const BootstrapFigure& b) {
  // The order value, SE, low, high is what the headings of each table using this rely on.
  for (double v : {b.value, b.se, b.low, b.high}) row.push_back(Cell::fixed(v, 4));
}

// The joint figures with their bootstrap spread: I_PSI and I_PTI, each
// cross's asymmetry and each type's relative mating success, every row of
// them (a large table's summary lists some). Each pair's PSI spread is in
// the pair indices.
void add_joint_tables(const DiscreteTable& t, const DiscreteResults& r, std::vector<ResultTable>& out) {
  const JointIndices& j = r.joint;
  const std::vector<std::string> spread{"SE", "Low", "High"};
  const auto headings = [&](std::vector<std::string> first) {
    first.insert(first.end(), spread.begin(), spread.end());
    return first;
  };
  // The two joint indices are shown only when nothing is listed as not measured; the tables after
  // this one have conditions of their own.
  if (j.not_measured.empty()) {
    std::vector<Cells> rows(2);
    rows[0].push_back(Cell::label("I_PSI"));
    add_figure(rows[0], j.I_PSI);
    rows[1].push_back(Cell::label("I_PTI"));
    add_figure(rows[1], j.I_PTI);
    out.push_back(listed("Joint indices", headings({"Index", "Value"}), std::move(rows)));
  }
  if (!j.asymmetry.empty()) {
    ResultTable a{"Asymmetry", headings({"Types", "A"}), j.asymmetry.size(), {}};
    // j is itself a reference to r.joint, so the captured reference leads to the results and stays
    // good after this function returns, as long as they live.
    a.row = [&j](std::size_t k, Cells& cells) {
      const AsymmetryIndex& x = j.asymmetry[k];
      cells = {Cell::label("A(" + x.name_a + "," + x.name_b + ")")};
      add_figure(cells, x.index);
    };
    out.push_back(std::move(a));
  }
  if (!j.female_success.empty()) {
    std::vector<Cells> rows;
    for (const TypeRow& type : type_rows(t)) {
      Cells row{Cell::label(type.name)};
      // The same step serves females and then males, pairing the type's index in that sex with the
      // list it indexes. Each side adds four cells, which with the name makes the nine headings.
      for (const auto& [at, side] : {std::pair{type.row, &j.female_success}, std::pair{type.column, &j.male_success}}) {
        if (at < 0) {
          // Four empty cells stand in for the four of add_figure, so the male figures stay under
          // their own headings when a type has no females.
          row.insert(row.end(), 4, Cell::label(""));
        } else {
          add_figure(row, (*side)[static_cast<std::size_t>(at)].relative);
        }
      }
      rows.push_back(std::move(row));
    }
    out.push_back(listed("Relative mating success",
                         {"Type", "Females", "SE", "Low", "High", "Males", "SE", "Low", "High"},
                         std::move(rows)));
  }
}

// ---- Continuous files ----

ResultTable trait_values(const ContinuousData& d, const ContinuousResults& r) {
  std::vector<Cells> rows;
  const auto add = [&](const char* group, std::size_t n, double mean, double sd) {
    rows.push_back({Cell::label(group), Cell::whole(static_cast<long long>(n)), Cell::fixed(mean, 4), Cell::fixed(sd, 4)});
  };
  // Population rows exist only for format 4, and each goes before the mated row of its sex. Both
  // mated rows have the number of pairs as their n.
  if (d.format == 4) add("Females, pop.", r.female.population, r.female.population_mean, r.female.population_sd);
  add("Females, mated", r.pairs, r.female_mean, r.female_sd);
  if (d.format == 4) add("Males, pop.", r.male.population, r.male.population_mean, r.male.population_sd);
  add("Males, mated", r.pairs, r.male_mean, r.male_sd);
  return listed("Trait values", {"Group", "n", "Mean", "SD"}, std::move(rows));
}

ResultTable assortative_mating(const Settings& s, const ContinuousResults& r) {
  Cells row{Cell::label("Pearson r")};
  if (r.correlation_measured) {
    row.insert(row.end(), {Cell::fixed(r.r, 4), Cell::p(r.p_r), verdict(r.p_r, s.SL)});
  } else {
    // Blanks keep the row at four cells, and no verdict is given on a correlation that was not
    // measured.
    row.insert(row.end(), {Cell{}, Cell{}, Cell{}});
  }
  return listed("Assortative mating", {"Statistic", "Value", "p", verdict_heading(s)}, {row});
}

ResultTable selection_differentials(const Settings& s, const ContinuousResults& r) {
  std::vector<Cells> rows;
  const auto add = [&](const char* sex, const SelectionDifferential& sd) {
    // Without a measured differential the row still appears, with the sex and four blanks, so both
    // sexes are listed whatever the data.
    if (!sd.measured) {
      rows.push_back({Cell::label(sex), Cell{}, Cell{}, Cell{}, Cell{}});
      return;
    }
    rows.push_back({Cell::label(sex), Cell::fixed(sd.S, 4), Cell::fixed(sd.standardized, 4), Cell::p(sd.p),
                    verdict(sd.p, s.SL)});
  };
  add("Females", r.female);
  add("Males", r.male);
  return listed("Selection differentials", {"Sex", "S", "S/SD", "p", verdict_heading(s)},
                std::move(rows));
}

// ---- Both ----

// The decimals the summary gives a criterion or a log-likelihood, and an
// estimate: fewer as the number grows.
int criterion_decimals(double v) {
  // The choice is made on the size before rounding: 1234.56 shows as 1234.6, but 999.996 is below
  // 1000, keeps two decimals and shows as 1000.00.
  const double a = std::fabs(v);
  return a < 1000 ? 2 : a < 100000 ? 1 : 0;
}
int estimate_decimals(double v) {
  // For example, 12.3456 gets three decimals, 250.25 one and 12000.4 none.
  const double a = std::fabs(v);
  return a < 100 ? 3 : a < 10000 ? 1 : 0;
}
Cell criterion(double v) { return Cell::fixed(v, criterion_decimals(v)); }
Cell estimate(double v) { return Cell::fixed(v, estimate_decimals(v)); }

std::string table_label(const ModelResult& m) { return m.name + (m.status == FitStatus::boundary ? " *" : ""); }

// The pointers lead into report.models, so they are good only while the report lives and that list
// is unchanged. std::sort is not stable: models of equal rank may come in either order.
std::vector<const ModelResult*> ranked_models(const ModelReport& report) {
  std::vector<const ModelResult*> ranked;
  for (const ModelResult& m : report.models) {
    if (m.ranked()) ranked.push_back(&m);
  }
  std::sort(ranked.begin(), ranked.end(), [](const ModelResult* a, const ModelResult* b) { return a->rank < b->rank; });
  return ranked;
}

void add_model_tables(const Settings& s, const ModelReport& report, std::vector<ResultTable>& out) {
  const std::string ic = criterion_name(report.criterion);
  const std::vector<const ModelResult*> ranked = ranked_models(report);
  if (!ranked.empty()) {
    // Both lists are filled in one pass, so the terms are in the same order as the models they
    // explain.
    std::vector<Cells> rows, terms;
    for (const ModelResult* m : ranked) {
      rows.push_back({Cell::label(table_label(*m)), Cell::whole(m->k), criterion(m->AIC), criterion(m->KIC),
                      criterion(m->BIC), criterion(m->delta), Cell::fixed(m->weight, 3), Cell::whole(m->rank),
                      criterion(m->log_likelihood)});
      terms.push_back({Cell::label(table_label(*m)), Cell::label(m->terms)});
    }
    out.push_back(listed("Models", {"Model", "k", "AIC", "KIC", "BIC", "d" + ic, "Weight", "Rank", "ln L"},
                         std::move(rows)));
    out.push_back(listed("Model terms", {"Model", "Terms"}, std::move(terms)));
  }
  std::vector<Cells> lr;
  for (const ModelResult* m : ranked) {
    // A model without a usable test, with no degrees of freedom or a G that is not finite, gets no
    // row; if that leaves none, the table is dropped.
    if (m->lr_df <= 0 || !std::isfinite(m->lr_G)) continue;
    // Models are judged at s.SLmodel, the level named in this table's heading, and not at the s.SL
    // of the other tests.
    lr.push_back({Cell::label(table_label(*m)), Cell::fixed(m->lr_G, 2), Cell::whole(m->lr_df), Cell::p(m->lr_p),
                  verdict(m->lr_p, s.SLmodel)});
  }
  if (!lr.empty()) {
    out.push_back(listed("Likelihood ratios",
                         {"Model", "G", "df", "p", "p < " + s.given_text(contract::Option::SLmodel)}, std::move(lr)));
  }
  // The list is sorted by rank, so its first entry is the best model; it is null when no model was
  // ranked, which the next test relies on.
  const ModelResult* best = ranked.empty() ? nullptr : ranked.front();
  if (best && !best->parameters.empty()) {
    std::vector<Cells> rows;
    for (const ParameterEstimate& p : best->parameters) {
      // Each figure picks its decimals by its own size, so a row can mix them: an estimate of 99.5
      // shows as 99.500 beside an upper limit of 120.3.
      rows.push_back({Cell::label(p.label.name), estimate(p.estimate), estimate(p.se), estimate(p.low), estimate(p.high)});
    }
    out.push_back(listed("Best model", {"Parameter", "Value", "SE", "95% low", "95% high"}, std::move(rows)));
  }
  if (!report.averaged.empty()) {
    std::vector<Cells> rows;
    for (const AveragedParameter& p : report.averaged) {
      rows.push_back({Cell::label(p.label.name), estimate(p.estimate), estimate(p.se), Cell::fixed(p.weight, 3),
                      Cell::whole(p.models)});
    }
    out.push_back(listed("Model-averaged parameters",
                         {"Parameter", "Value", "SE", "Weight", "Models"}, std::move(rows)));
  }
}

void add_settings_tables(const Settings& s, std::vector<ResultTable>& out) {
  std::vector<Cells> options, families;
  for (const Settings::Given& g : s.given) {
    // A given option whose key is that of a model family goes to the second table, and any other
    // to the first, both in the order of s.given.
    const auto family = std::find_if(contract::models.begin(), contract::models.end(),
                                     [&](const contract::ModelRule& r) { return r.key == g.key; });
    if (family == contract::models.end()) {
      options.push_back({Cell::label(g.key), Cell::label(g.value), Cell::label(g.use)});
    } else {
      std::string label(family->list_label);
      // Drops the leading spaces of the list label. A label of spaces alone would become empty,
      // since erase takes npos as "to the end".
      label.erase(0, label.find_first_not_of(' '));
      families.push_back({Cell::label(label), Cell::label(g.value), Cell::label(g.key)});
    }
  }
  // Both tables are added even when they have no rows.
  out.push_back(listed("Settings", {"Option", "Value", "Use"}, std::move(options)));
  out.push_back(listed("Model families", {"Model family", "Value", "Option"}, std::move(families)));
}

}  // namespace

// The mating table, the pair indices and the asymmetry table read t and r whenever a row is asked
// for; the others hold finished rows. Some tables are left out when they have nothing to show, so
// find a table by its title, not by its place in the list.
std::vector<ResultTable> discrete_tables(const Settings& s, const DiscreteTable& t, const DiscreteResults& r) {
  std::vector<ResultTable> out;
  out.push_back(mating_table(t, r));
  out.push_back(type_frequencies(t, r));
  out.push_back(pair_indices(t, r));
  add_joint_tables(t, r, out);
  out.push_back(divergences(t, r));
  out.push_back(g_tests(s, t, r));
  add_model_tables(s, r.models, out);
  add_settings_tables(s, out);
  return out;
}

std::vector<ResultTable> continuous_tables(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  std::vector<ResultTable> out;
  out.push_back(trait_values(d, r));
  out.push_back(assortative_mating(s, r));
  // Uses the same format test as the population rows of the trait values, so the differentials
  // appear together with the population figures.
  if (d.format == 4) out.push_back(selection_differentials(s, r));
  add_model_tables(s, r.models, out);
  add_settings_tables(s, out);
  return out;
}

}  // namespace velutra::engine
