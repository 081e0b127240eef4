/*
 * Builds the text of a continuous run's summary by joining strings: `continuous_summary` calls one
 * builder after another, and each reads the settings, data or results and returns its own piece of
 * text. The builders share no state, so the order of the calls alone sets the order of the
 * sections. The helpers in `summary_parts` hold the rules that the sections must agree on, such as
 * the strict test of p against alpha and the choice of a line that fits the pane. File names pass
 * through `printable` before they are measured or placed.
 */
#include "engine/summary.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/utf8.hpp"
#include "engine/model_summary.hpp"
#include "engine/prose.hpp"
#include "engine/randomization.hpp"
#include "engine/summary_parts.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {
namespace summary_parts {

// The comparison is strict: p = 0.05 at alpha 0.05 is "not significant". `verdict` and
// `continuous_conclusion` draw the line at the same place, so change all three together or the
// sections will contradict each other.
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
// The tiny relative margin absorbs rounding, so a p computed by another route still counts as
// equal to the floor. A negative p or a NaN is never at the floor.
bool at_floor(double p, double floor) { return p >= 0.0 && p <= floor * (1.0 + 1e-9); }

std::string floor_note(double floor, long iterations) {
  return paragraph(p_text(floor) + " is the smallest p-value that " + whole(iterations) +
                   " iterations can give: the true one may be smaller.");
}

// "p = 0.0082", held on one line.
std::string p_is(double p) { return unbroken(p > 0.0 ? "p = " + p_text(p) : "p " + p_text(p)); }

// The first of `candidates` that fits the pane as one line (the last one
// when none does), ended by "\n".
std::string one_line(std::initializer_list<std::string> candidates) {
  // Callers list the candidates from the fullest to the shortest, since the first that fits wins.
  for (const std::string& c : candidates) {
    if (fits_pane(c)) return c + "\n";
  }
  // The list needs at least one entry, because the last is read without a check.
  return *(candidates.end() - 1) + "\n";
}

// Line 1 names the input file; a name too long for the pane is cut in its
// middle, where the name is least telling. The settings block names it whole.
std::string headline(const std::string& file, const std::string& rest) {
  // The name is made printable first, so the width is measured on the text that is shown and the
  // cut below works on valid UTF-8.
  const std::string name = printable(file);
  if (fits_pane(name + rest)) return name + rest + "\n";
  // Cut by whole characters: code points are counted from each end.
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < name.size();) {
    // A byte of the form 10xxxxxx continues a character, so it stays with the byte before it. "é",
    // two bytes long, becomes one entry of `chars`.
    std::size_t n = 1;
    while (i + n < name.size() && (static_cast<unsigned char>(name[i + n]) & 0xC0) == 0x80) ++n;
    chars.push_back(name.substr(i, n));
    i += n;
  }
  // `keep` is compared before it is lowered, so the tries run from one character less than the
  // whole name down to two. With 10 characters the first try keeps 9: five from the front and four
  // from the end. A name of one or two characters skips the loop.
  for (std::size_t keep = chars.size(); keep-- > 2;) {
    std::string cut;
    for (std::size_t k = 0; k < (keep + 1) / 2; ++k) cut += chars[k];
    cut += "\xE2\x80\xA6";  // U+2026, an ellipsis
    for (std::size_t k = chars.size() - keep / 2; k < chars.size(); ++k) cut += chars[k];
    if (fits_pane(cut + rest)) return cut + rest + "\n";
  }
  return "\xE2\x80\xA6" + rest + "\n";
}

std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t k = 0; k < items.size(); ++k) {
    // Only the gap before the last item gets "and": two items give "a and b", one stands alone,
    // and an empty list gives an empty string.
    if (k > 0) out += k + 1 == items.size() ? " and " : ", ";
    out += items[k];
  }
  return out;
}

// Splits the given settings into two tables in one pass: a key found in `contract::models` goes to
// the model table, any other to the option table. Both keep the order of `s.given`.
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
      // Leading spaces in the list label would upset the column here. For a label of spaces only,
      // `find_first_not_of` gives npos and the whole label is erased.
      label.erase(0, label.find_first_not_of(' '));
      m.add_row({label, g.value, g.key});
    }
  }
  out += t.render();
  out += "\n" + m.render();
  out += "\n" + paragraph("Input file: " + printable(input_path(s)));
  // The two halves of the formula are each held together, so a line can break only between them
  // and not inside a bracketed sum.
  out += paragraph("Randomization p-values are " + unbroken("(1 + resampled") + " values at least as extreme) / " +
                   unbroken("(1 + iterations),") + " from a fixed seed, so the same input and settings give the same summary.");
  if (!kind_note.empty()) out += kind_note;
  return out;
}

}  // namespace summary_parts

namespace {

using namespace summary_parts;

// ---- Continuous files ----

std::string continuous_headline(const Settings& s, const ContinuousData&, const ContinuousResults& r) {
  return headline(s.file, ": " + std::to_string(r.pairs) + " mated pairs");
}

// Line 2: assortative mating (a positive correlation of the mates' traits)
// or disassortative mating (a negative one), when significant.
std::string continuous_conclusion(const Settings& s, const ContinuousData&, const ContinuousResults& r) {
  // The reason is chosen from the number of pairs alone: under 3 it is too few pairs, otherwise a
  // trait without variation. `continuous_findings` words the same two conditions.
  if (!r.correlation_measured) {
    return one_line({r.pairs < 3 ? "Assortment not measurable: too few pairs." : "Assortment not measurable: no variation.",
                     "Assortment not measurable."});
  }
  const std::string rr = "r = " + fixed(r.r, 2);
  const std::string both = " (" + rr + ", p = " + p_text(r.p_r) + ").";
  // Equality falls on the "not shown" side, as it does in `verdict`.
  if (r.p_r >= s.SL) {
    return one_line({"No assortment shown" + both, "No assortment shown (" + rr + ").", "No assortment shown."});
  }
  // A negative correlation gives its p as a positive one does, in fewer
  // words when the line would not fit.
  const std::string kind = r.r > 0 ? "Assortative mating" : "Disassortative mating";
  const std::string brief = r.r > 0 ? "Assortative" : "Disassortative";
  // The word "mating" is given up first, then the p-value, and r last, so a narrow pane still
  // shows the direction.
  return one_line({kind + both, brief + both, kind + " (" + rr + ").", kind + "."});
}

// Puts the main results into sentences ahead of the tables. Format 4 carries population columns
// and so gets a selection sentence; the other branch has mated pairs only.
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
  // `floored` gathers whether any p-value named in this section is at the smallest possible value.
  // A correlation that was not measured must not count, as its p has no meaning.
  bool floored = r.correlation_measured && at_floor(r.p_r, p_floor(r.iterations));
  if (d.format == 4) {
    // Besides wording one sex's result, `part` updates `floored` by reference. The note after it
    // must therefore come later than both calls; their order does not matter, since the flag is
    // only ever raised.
    const auto part = [&](const SelectionDifferential& sd) {
      floored = floored || (sd.measured && at_floor(sd.p, p_floor(r.iterations)));
      return sd.measured ? significance(sd.p, s.SL) + " (" + p_is(sd.p) + ")" : std::string("not measured");
    };
    out += paragraph("The selection differential is " + part(r.female) + " in females and " + part(r.male) +
                     " in males.");
  }
  // One note serves the correlation and both sexes, because they share the same number of
  // iterations and so the same floor.
  if (floored) out += floor_note(p_floor(r.iterations), r.iterations);
  return out;
}

// " (mm)" after a heading, or nothing: standardized values have no unit.
std::string unit_note(const ContinuousData& d, const ContinuousResults& r) {
  if (r.normalized) return " (standard units)";
  return d.unit.empty() ? "" : " (" + d.unit + ")";
}

// Each mated row shows `r.pairs` as its n, because a pair gives one female and one male value. The
// population rows appear for format 4 only, each above the mated row of its sex for comparison.
std::string trait_values_block(const ContinuousData& d, const ContinuousResults& r) {
  std::string out = section("TRAIT VALUES");
  if (!d.trait.empty()) out += paragraph("The trait: " + d.trait + unit_note(d, r) + ".");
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
  // The note is needed because two kinds of SD appear in one summary. For the values 1 and 3 the
  // squared deviations sum to 2: divisor n - 1 gives 1.4142, divisor n gives 1.
  out += paragraph(d.format == 4 ? "pop.: the population columns (" + unbroken("Pop Fem") + ", " + unbroken("Pop Males") +
                                   "); mated: the pairs (" + unbroken("Mat Fem") + ", " + unbroken("Mat Male") +
                                   "). SD: sample standard deviation (divisor n - 1); the models' sd_f and "
                                   "sd_m below are maximum-likelihood SDs (divisor n)."
                                 : "mated: the pairs (" + unbroken("Mat Fem") + ", " + unbroken("Mat Male") +
                                   "). SD: sample standard deviation (divisor n - 1); the models' sd_f and sd_m "
                                   "below are maximum-likelihood SDs (divisor n).");
  return out;
}

std::string assortative_mating_block(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  std::string out = section("ASSORTATIVE MATING");
  TextTable t({"Statistic", "Value", "p", verdict_heading(s)});
  if (r.correlation_measured) {
    t.add_row({"Pearson r", fixed(r.r, 4), p_text(r.p_r), verdict(r.p_r, s.SL)});
  } else {
    // Dashes keep the row and its four columns, so the reader sees that the statistic was
    // considered but not measured.
    t.add_row({"Pearson r", "-", "-", "-"});
  }
  out += t.render();
  const std::string trait = d.trait.empty() ? "trait" : d.trait;
  out += paragraph("r: the female's " + trait + " against her mate's; above 0 assortative, below 0 disassortative. "
                   "p: two-sided, the male values shuffled among the pairs " + whole(r.iterations) + " times.");
  return out;
}

// Gives each sex a row, with dashes when its differential was not measured. Only format 4 has the
// population values it compares with, so `continuous_summary` calls it for that format alone.
std::string selection_differentials_block(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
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
  // By this definition a mated mean of 5.2 against a population mean of 5.0 with SD 0.4 gives S =
  // 0.2 and S/SD = 0.5.
  out += paragraph("S: mated mean minus population mean" + unit_note(d, r) +
                   "; S/SD: the same in population standard deviations. "
                   "p: two-sided, population and mated values pooled and split at random " + whole(r.iterations) +
                   " times.");
  return out;
}

// The result becomes the `kind_note` of `settings_block`. It names the reference column by format,
// and is empty when the values were neither standardized nor refused for lack of variation.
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

// The repair comes first, so the loop sees valid UTF-8 and changes only single-byte characters. A
// line break turns into "?", which keeps the text on one line.
std::string printable(const std::string& text) {
  std::string s = repair_utf8(text);
  for (char& c : s) {
    // The cast matters where `char` is signed: without it, bytes from 0x80 up would be negative,
    // pass the test and break every accented letter.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return s;
}

// The first two calls must each give exactly one line, because the window's headline and
// conclusion are found by their position. `settings_block` stays last and carries the note on
// standardizing.
std::string continuous_summary(const Settings& s, const ContinuousData& d, const ContinuousResults& r) {
  std::string out = continuous_headline(s, d, r);
  out += continuous_conclusion(s, d, r);
  out += continuous_findings(s, d, r);
  out += trait_values_block(d, r);
  out += assortative_mating_block(s, d, r);
  if (d.format == 4) out += selection_differentials_block(s, d, r);
  out += model_section(r.models, s);
  out += settings_block(s, normalize_note(d, r));
  return out;
}

}  // namespace velutra::engine
