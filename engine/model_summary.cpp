/*
 * Writes the MODELS part of the summary as text from a finished ModelReport; it fits and ranks
 * nothing itself. model_section splits the models into ranked and unranked, sorts the ranked ones
 * by rank and hands them to the section writers, whose texts are joined in reading order. The
 * report must therefore be ranked and averaged beforehand. Sections with nothing to say return an
 * empty string, heading included. Discrete tables and measured traits share the layout and differ
 * in wording, chosen by report.continuous.
 */
#include "engine/model_summary.hpp"

#include <algorithm>
#include <cmath>

#include "engine/model_families.hpp"
#include "engine/prose.hpp"
#include "engine/text_table.hpp"

namespace velutra::engine {
namespace {

// Sentences in words for at most this many parameters of the best model.
constexpr std::size_t kMostSentences = 10;

std::string times(double log_ratio) { return factor_text(std::exp(log_ratio)); }

// An interval that ends exactly at 0 counts as holding it. Without an SE the answer is false, so
// the parameter is worded as a plain effect and the interval helpers leave the interval out.
bool holds_zero(const ParameterEstimate& p) { return !std::isnan(p.se) && p.low <= 0.0 && p.high >= 0.0; }

// The 95% interval of a ratio e^(factor x) after the sentence that gives
// the ratio, saying so when it holds 1.
std::string interval_of_ratio(const ParameterEstimate& p, double factor) {
  // The sentence before this text is still open, so every return here has to close it with a full
  // stop.
  if (std::isnan(p.se)) return ".";
  // The ends are on the log scale and are multiplied by the factor before the exponential: with
  // factor 2, an interval of 0.1 to 0.5 reads as e^0.2 to e^1, about 1.22 to 2.72. As 0 on the log
  // scale is a ratio of 1, holds_zero serves for any factor used here.
  const std::string ends = times(factor * p.low) + " to " + times(factor * p.high);
  if (holds_zero(p)) return ", but its 95% interval, " + ends + ", holds 1: no clear departure from chance.";
  return " (95%: " + ends + ").";
}

// Unlike interval_of_ratio this adds no full stop; the callers put their own after it.
std::string interval_of(const ParameterEstimate& p) {
  if (std::isnan(p.se)) return "";
  return " (95%: " + number_text(p.low) + " to " + number_text(p.high) + ")";
}

// A parameter with no finite value: at the boundary or undetermined, and
// which empty cells make it so.
std::string without_value(const ParameterEstimate& p) {
  // Infinity and NaN mean different things here: an infinite estimate is a limit that ln L
  // approaches, with the sign giving the direction, while NaN means the data do not settle the
  // value. Callers must have sent finite estimates elsewhere, since those would also be called
  // undetermined.
  if (std::isinf(p.estimate)) {
    return p.label.name + " is at the boundary: it runs to " + (p.estimate > 0 ? "+" : "-") + "infinity" +
           (p.note.empty() ? "" : ", as " + p.note) + "; no finite value fits best, and ln L is the limit it approaches.";
  }
  return p.label.name + " is undetermined" + (p.note.empty() ? "" : ": " + p.note + ",") +
         " and then any value of it fits as well.";
}

// The head, such as "c = 0.42: ", goes in front of the sentence, and may be empty when in_words
// only asks whether the kind has a sentence. Estimates are logs of ratios, so each case takes the
// exponential. Kinds not listed give an empty string, which callers read as nothing to say.
std::string discrete_in_words(const ParameterEstimate& p, const std::string& head) {
  const ParameterLabel& l = p.label;
  switch (l.kind) {
    case ParameterKind::choice:
      return head + "like pairs mate e^" + fixed(p.estimate, 2) + " = " + times(p.estimate) +
             " times as often as unlike pairs, against chance" + interval_of_ratio(p, 1.0);
    case ParameterKind::separate_choice:
      return head + l.type + " x " + l.type + " pairs mate " + times(p.estimate) +
             " times as often as unlike pairs, against chance" + interval_of_ratio(p, 1.0);
    case ParameterKind::asymmetry:
      // The estimate is doubled because the sentence compares the two reciprocal crosses with each
      // other: d = 0.35 gives e^0.7, about 2.01. The interval needs the same factor 2, or it would
      // not match the ratio.
      return head + l.type + " females with " + l.other + " males mate e^(2d) = " + times(2.0 * p.estimate) +
             " times as often as " + l.other + " females with " + l.type + " males, for the numbers of each type" +
             interval_of_ratio(p, 2.0);
    case ParameterKind::female_competition:
      return head + l.type + " females mate " + times(p.estimate) + " times as often as " + l.other +
             " females for their numbers, whoever the partner" + interval_of_ratio(p, 1.0);
    case ParameterKind::male_competition:
      return head + l.type + " males mate " + times(p.estimate) + " times as often as " + l.other +
             " males for their numbers, whoever the partner" + interval_of_ratio(p, 1.0);
    default:
      return "";
  }
}

// " mm" after a value, or nothing when the file names no unit.
std::string unit_of(const ModelReport& r) { return r.unit.empty() ? "" : " " + r.unit; }
// "1.29 mm", held on one line.
std::string with_unit(double v, const ModelReport& r) { return unbroken(fixed(v, 2) + unit_of(r)); }
// " of body length" after "the population mean", or nothing.
std::string of_trait(const ModelReport& r) { return r.trait.empty() ? "" : " of " + r.trait; }

std::string mated_sd_in_words(const ParameterEstimate& p, const ModelResult& model, const ModelReport& report,
                              const std::string& head) {
  const bool f = p.label.kind == ParameterKind::female_mated_sd;
  // The population's SD is looked up by name among the same model's parameters. Where the model
  // does not hold it there is nothing to compare with, and the empty result drops the sentence.
  const ParameterEstimate* pop = model.parameter(f ? "sd_f" : "sd_m");
  if (!pop) return "";
  // A difference is clear when the whole interval lies on one side of the population's estimate:
  // 1.10 to 1.40 against 1.60 reads as "less". The population's SD enters as a plain number,
  // without its own error.
  const bool clear = !std::isnan(p.se) && (p.high < pop->estimate || p.low > pop->estimate);
  if (clear) {
    return head + (f ? "mated females" : "mated males") + " vary " + (p.estimate < pop->estimate ? "less" : "more") +
           " than the population's " + with_unit(pop->estimate, report) + interval_of(p) + ".";
  }
  // This sentence opens with the value itself, so the head is left out; with it the value would
  // appear twice.
  return p.label.name + " = " + with_unit(p.estimate, report) + " against the population's " +
         with_unit(pop->estimate, report) + ": no clear difference" + interval_of(p) + ".";
}

std::string trait_in_words(const ParameterEstimate& p, const ModelResult& model, const ModelReport& report,
                           const std::string& head) {
  const ParameterLabel& l = p.label;
  switch (l.kind) {
    case ParameterKind::correlation: {
      const std::string what = report.trait.empty() ? "the traits of mates" : "mates' " + report.trait;
      // An interval that holds 0 is dealt with first, so that the sign of the estimate is put into
      // words only when the interval excludes 0 or there is no SE to judge by.
      if (holds_zero(p)) return head + "no clear correlation between " + what + interval_of(p) + ".";
      return head + what + (report.trait.empty() ? " are " : " is ") +
             (p.estimate >= 0 ? std::string("positively correlated, like with like: assortative mating")
                              : std::string("negatively correlated, unlike with unlike: disassortative mating")) +
             interval_of(p) + ".";
    }
    case ParameterKind::female_shift:
    case ParameterKind::male_shift: {
      const std::string who = l.kind == ParameterKind::female_shift ? "mated females" : "mated males";
      if (holds_zero(p)) {
        return head + "no clear shift of " + who + " from the population mean" + of_trait(report) + interval_of(p) +
               ".";
      }
      // The size is given without its sign because "above" or "below" carries it: a shift of -1.29
      // becomes "1.29 below".
      return head + who + " average " + with_unit(std::fabs(p.estimate), report) +
             (p.estimate >= 0 ? " above" : " below") + " the population mean" + of_trait(report) + interval_of(p) +
             ".";
    }
    case ParameterKind::female_mated_sd:
    case ParameterKind::male_mated_sd:
      return mated_sd_in_words(p, model, report, head);
    default:
      return "";
  }
}

// One parameter of the best model in words; empty for those that need none.
std::string in_words(const ParameterEstimate& p, const ModelResult& model, const ModelReport& report) {
  // The writers are first called with an empty head to learn whether this parameter gets a
  // sentence at all. This must come before the test for a finite value, or a parameter that needs
  // no words would get the boundary or undetermined sentence. The text of this first call is
  // thrown away, so an infinite or NaN estimate does no harm in it.
  const bool sayable = report.continuous ? trait_in_words(p, model, report, "") != ""
                                         : discrete_in_words(p, "") != "";
  if (!sayable) return "";
  if (!std::isfinite(p.estimate)) return without_value(p);
  // A correlation is a pure number, so it takes no unit even when the trait has one.
  const bool in_units = report.continuous && p.label.kind != ParameterKind::correlation;
  const std::string head =
      p.label.name + " = " + (in_units ? with_unit(p.estimate, report) : fixed(p.estimate, 2)) + ": ";
  return report.continuous ? trait_in_words(p, model, report, head) : discrete_in_words(p, head);
}

// The comparison is strict: a p equal to alpha gives "no", and so does a NaN.
std::string verdict(double p, double alpha) { return p < alpha ? "yes" : "no"; }

// A criterion or a log-likelihood in a cell of the pane's width: two
// decimals, fewer once the number grows.
std::string criterion_text(double v) {
  // The limits apply to the size, not the sign, as log-likelihoods are often negative: -1234.56 is
  // shown with one decimal, like 1234.56.
  const double a = std::fabs(v);
  return fixed(v, a < 1000 ? 2 : a < 100000 ? 1 : 0);
}

// An estimate, its SE or an end of its interval in a cell of the pane:
// three decimals for small values, fewer as they grow. Purisa's digits are
// wide, so a cell keeps to six or seven characters.
std::string estimate_text(double v) {
  const double a = std::fabs(v);
  return fixed(v, a < 100 ? 3 : a < 10000 ? 1 : 0);
}

// The model's name in a table's first column, starred on the boundary.
std::string table_label(const ModelResult& m) { return m.name + (m.status == FitStatus::boundary ? " *" : ""); }

std::string names_listed(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The last name is joined by "and", the earlier ones by commas: "A", "A and B", "A, B and C".
    if (k > 0) out += k + 1 == names.size() ? " and " : ", ";
    out += names[k];
  }
  return out;
}

// The models that stand for others: one model, fitted and counted once.
std::string same_model_notes(const std::vector<const ModelResult*>& ranked) {
  std::string out;
  for (const ModelResult* m : ranked) {
    if (m->same_as.empty()) continue;
    std::vector<std::string> names;
    // The saturated form is held back from the list so that it is named last, wherever it stands
    // in same_as, and so that it can change the reason given after the colon.
    bool saturated = false;
    for (const ModelForm& f : m->same_as) {
      if (f.saturated) saturated = true;
      else names.push_back(model_name(f));
    }
    if (saturated) names.push_back("the saturated model");
    std::string why = saturated ? " with as many parameters as the table has free cells, it fits the table exactly"
                                : " the same shares of every pair in other parameters";
    out += paragraph(m->name + " stands also for " + names_listed(names) + ":" + why +
                     "; fitted, listed and weighted once.");
  }
  return out;
}

std::string models_table(const ModelReport& report, const std::vector<const ModelResult*>& ranked,
                         const std::string& ic) {
  TextTable t({"Model", "k", "AIC", "KIC", "BIC", "d" + ic, "Weight", "Rank", "ln L"});
  TextTable terms({"Model", "Terms"});
  // Both flags are gathered over all rows, so that the legend explains the star and the short
  // names of combined models only when the table has them.
  bool any_boundary = false, combined = false;
  for (const ModelResult* m : ranked) {
    any_boundary = any_boundary || m->status == FitStatus::boundary;
    combined = combined || (m->form.choice != ChoicePart::none && m->form.competition != CompetitionPart::none);
    t.add_row({table_label(*m), std::to_string(m->k), criterion_text(m->AIC), criterion_text(m->KIC),
               criterion_text(m->BIC), criterion_text(m->delta), fixed(m->weight, 3), std::to_string(m->rank),
               criterion_text(m->log_likelihood)});
    terms.add_row({table_label(*m), m->terms});
  }
  std::string out = t.render();
  out += paragraph("k: free parameters. KIC = -2 ln L + 3k, BIC = -2 ln L + k ln n with n = " +
                   plain(report.sample_size) + " " + report.sample_unit + ". Weights are exp(-d" + ic +
                   " / 2), summed to 1.");
  out += paragraph(report.continuous
                       ? "ln L is the whole log-density of the normal model, its constants included: another "
                         "program that leaves them out gives ln L shifted by a constant, with the same differences "
                         "and weights."
                       : "ln L includes the multinomial constant ln(n! / prod n_ij!): another program that leaves "
                         "it out gives ln L shifted by that constant, with the same differences and weights.");
  out += same_model_notes(ranked);
  out += "\n" + terms.render();
  std::string legend =
      report.continuous
          ? "s_f, s_m shift the mated mean of each sex (competition); r correlates mates (choice); mated SDs free "
            "each sex's mated SD (separate choice)."
          : "c choice, c_i one per like pair, d_ij asymmetry of reciprocal crosses, a_i female and b_j male "
            "competition.";
  if (combined) legend += " Sep.: separate choice, Asym.: asymmetric choice; F, M: female, male competition.";
  out += paragraph(legend);
  if (any_boundary) {
    out += paragraph("* On the boundary: a parameter runs to infinity, so ln L is the limit it approaches (see the "
                     "notes below).");
  }
  return out;
}

std::string likelihood_ratios(const std::vector<const ModelResult*>& ranked, const ModelReport& report,
                              const Settings& s) {
  const std::string model_alpha = s.given_text(contract::Option::SLmodel);
  TextTable lr({"Model", "G", "df", "p", "p < " + model_alpha});
  bool tested = false;
  for (const ModelResult* m : ranked) {
    // Passes over random mating, which has df 0, and models without a finite ratio. If no row is
    // left, the whole section is dropped with its heading.
    if (m->lr_df <= 0 || !std::isfinite(m->lr_G)) continue;
    // The heading shows alpha as text from the settings, while the verdict compares with the
    // number s.SLmodel; the two have to stand for the same setting.
    lr.add_row({table_label(*m), fixed(m->lr_G, 2), std::to_string(m->lr_df), p_text(m->lr_p),
                verdict(m->lr_p, s.SLmodel)});
    tested = true;
  }
  if (!tested) return "";
  std::string out = "\nLIKELIHOOD RATIOS\n";
  out += paragraph("Each model against random mating.");
  out += lr.render();
  const std::string statistic = report.continuous ? "G = 2 (ln L - ln L of random mating)"
                                                  : "G = 2 sum n ln(m / m0), m0 random mating's frequencies";
  out += paragraph(statistic + "; chi-square with df the extra parameters, judged at Model's Alpha " + model_alpha +
                   ".");
  return out;
}

std::string fit_notes(const std::vector<const ModelResult*>& ranked, const std::vector<const ModelResult*>& unranked,
                      const ModelReport& report) {
  std::vector<std::string> notes;
  // Notes come in a fixed order: models without a fit, then those on the boundary, then the
  // report's own sentences. The first two groups put the full stop after the reason, so a reason
  // should not end with one.
  for (const ModelResult* m : unranked) {
    const char* what = m->status == FitStatus::not_converged ? " did not converge: " : " not fitted: ";
    notes.push_back(m->name + what + m->reason + ".");
  }
  for (const ModelResult* m : ranked) {
    if (m->status == FitStatus::boundary) notes.push_back(m->name + " on the boundary: " + m->reason + ".");
  }
  for (const std::string& n : report.notes) notes.push_back(n);
  if (notes.empty()) return "";
  std::string out = "\n";
  for (const std::string& n : notes) out += paragraph(n);
  return out;
}

// The rows of a parameter table: all of them, or for a large table the
// `most` whose estimates stand furthest from 0 in standard errors, in
// their order, with how many were left out.
template <class Parameter>
std::vector<const Parameter*> rows_shown(const std::vector<Parameter>& all, std::size_t most, std::size_t& left) {
  // The result points into `all`, so that vector must outlive it and stay unchanged. The template
  // serves both parameter types, as it needs no more than their estimate and se.
  std::vector<const Parameter*> rows;
  for (const Parameter& p : all) rows.push_back(&p);
  left = 0;
  if (rows.size() <= most) return rows;
  const auto strength = [](const Parameter* p) {
    // Parameters that run to infinity come before all others, so the cut keeps them first, and
    // undetermined ones come last at -1.
    if (!std::isfinite(p->estimate)) return std::isinf(p->estimate) ? 1e300 : -1.0;
    // A finite estimate without a usable SE counts as 0. Strength is relative to the error: 0.8
    // with SE 0.2 scores 4 and outranks 3.0 with SE 1.0, which scores 3.
    return std::isfinite(p->se) && p->se > 0 ? std::fabs(p->estimate) / p->se : 0.0;
  };
  std::vector<const Parameter*> by_strength = rows;
  // The stable sort settles equal strengths by table order, so the choice of rows is the same on
  // every run.
  std::stable_sort(by_strength.begin(), by_strength.end(),
                   [&](const Parameter* a, const Parameter* b) { return strength(a) > strength(b); });
  by_strength.resize(most);
  std::vector<const Parameter*> kept;
  // Walking the original list again, instead of returning the sorted one, puts the kept rows back
  // in table order.
  for (const Parameter* p : rows) {
    if (std::find(by_strength.begin(), by_strength.end(), p) != by_strength.end()) kept.push_back(p);
  }
  left = rows.size() - most;
  return kept;
}

std::string rows_left_note(std::size_t left, const SummaryScope& scope) {
  if (left == 0) return "";
  return paragraph("The " + std::to_string(left) + " other parameters, those closest to 0 in standard errors, are in " +
                   scope.full_tables + ".");
}

std::string best_model(const ModelResult& best, const ModelReport& report, const std::string& ic,
                       const SummaryScope& scope) {
  std::string out = "\nBEST MODEL\n" + paragraph("By " + ic + ": " + best.name + ", weight " + fixed(best.weight, 2) + ".");
  // A simpler family can be the same model as the saturated one and be listed in its place, so
  // same_as has to be searched as well as the model's own form.
  const bool saturated = best.form.saturated ||
                         std::any_of(best.same_as.begin(), best.same_as.end(), [](const ModelForm& f) { return f.saturated; });
  if (best.form.random_mating()) {
    out += paragraph("Random mating fits best: no term improves the fit enough to earn its parameters.");
  } else if (saturated && report.continuous) {
    out += paragraph("The saturated model fits best: the shifts, the mated SDs and r together earn their "
                     "parameters (with All, the combined models compete with it too).");
  } else if (saturated) {
    out += paragraph("The saturated model fits best: none of the simpler families describes the table; the pair "
                     "indices show where it departs from random mating.");
  }
  // A model without parameters has no table and no sentences, so the section ends with the
  // paragraphs above.
  if (best.parameters.empty()) return out;
  TextTable e({"Parameter", "Value", "SE", "95% low", "95% high"});
  std::size_t left = 0;
  for (const ParameterEstimate* p : rows_shown(best.parameters, scope.most_rows, left)) {
    e.add_row({p->label.name, estimate_text(p->estimate), estimate_text(p->se), estimate_text(p->low),
               estimate_text(p->high)});
  }
  out += e.render();
  out += rows_left_note(left, scope);
  out += paragraph(report.continuous
                       ? "SE from the observed information; SDs and r are fitted on the log and atanh scales and "
                         "their intervals carried over. sd_f and sd_m are the model's maximum-likelihood SDs "
                         "(divisor n), not the sample SDs of TRAIT VALUES (divisor n - 1)."
                       : "SE from the observed information; 95% interval: value +- 1.96 SE. \"inf\": the "
                         "parameter runs to infinity; \"-\": no value.");
  std::size_t said = 0, sayable = 0;
  std::string words;
  // This goes through all of the model's parameters, not just the rows shown in the table.
  // Counting goes on after the limit so that the rest can be announced: with 14 that have a
  // sentence, 10 are written and the closing line speaks of the other 4.
  for (const ParameterEstimate& p : best.parameters) {
    const std::string w = in_words(p, best, report);
    if (w.empty()) continue;
    ++sayable;
    if (said < kMostSentences) {
      words += paragraph(w);
      ++said;
    }
  }
  if (!words.empty()) out += "\n" + words;
  if (sayable > said) out += paragraph("The other " + std::to_string(sayable - said) + " parameters read the same way.");
  return out;
}

// Which models an average leaves out, grouped so that parameters left out
// of the same models share one sentence.
std::string left_out_notes(const std::vector<AveragedParameter>& averaged) {
  std::vector<std::pair<std::vector<std::string>, std::vector<const AveragedParameter*>>> groups;
  for (const AveragedParameter& a : averaged) {
    if (a.left_out.empty()) continue;
    // Groups are matched on the list of model names, order included. That works because
    // average_parameters fills each list in the order of the models, so the same set of models
    // gives the same list. Groups keep the order in which they first appear.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == a.left_out; });
    if (it == groups.end()) groups.push_back({a.left_out, {&a}});
    else it->second.push_back(&a);
  }
  std::string out;
  for (const auto& [models, params] : groups) {
    std::vector<std::string> names;
    for (const AveragedParameter* a : params) names.push_back(a->label.name);
    // Six names are still written out; from seven on, five remain and the rest are counted: nine
    // names become five and "4 more". The count comes from params, as names has already been cut.
    if (names.size() > 6) {
      names.resize(5);
      names.push_back(std::to_string(params.size() - 5) + " more");
    }
    // The "no average" wording needs every parameter of the group to lack one; if a single one has
    // an average, the group gets the "left out of" sentence.
    const bool none = std::all_of(params.begin(), params.end(), [](const AveragedParameter* a) { return !a->averaged(); });
    const bool one = params.size() == 1;
    // One weight serves the whole group, since its parameters were left out of the same models and
    // so have the same sum.
    const std::string where = names_listed(models) + ", weight " + fixed(params.front()->left_out_weight, 3);
    if (none) {
      out += paragraph(names_listed(names) + (one ? " has" : " have") + " no average: " + (one ? "it runs" : "they run") +
                       " to infinity or " + (one ? "is" : "are") + " undetermined in every model that holds " +
                       (one ? "it" : "them") + " (" + where + ").");
    } else {
      out += paragraph(names_listed(names) + ": left out of " + where + ", where " + (one ? "it runs" : "they run") +
                       " to infinity or " + (one ? "is" : "are") + " undetermined.");
    }
  }
  return out;
}

std::string averaged_section(const ModelReport& report, const SummaryScope& scope) {
  if (report.averaged.empty()) return "";
  std::string out = "\nMODEL-AVERAGED PARAMETERS\n";
  TextTable a({"Parameter", "Value", "SE", "Weight", "Models"});
  std::size_t left = 0;
  // The same row limit as for the best model's table applies, but the choice is made anew from the
  // averaged estimates and SEs, so the two tables can show different parameters.
  for (const AveragedParameter* p : rows_shown(report.averaged, scope.most_rows, left)) {
    a.add_row({p->label.name, estimate_text(p->estimate), estimate_text(p->se), fixed(p->weight, 3),
               std::to_string(p->models)});
  }
  out += a.render();
  out += rows_left_note(left, scope);
  out += paragraph("Each averaged over the ranked models that hold it and in which it is finite and determined, by "
                   "their weights renormalized over those models; Weight is their sum, Models their number. The SE "
                   "includes the spread between models.");
  // The notes are built from all averaged parameters, so they can name one whose row the limit has
  // cut.
  out += left_out_notes(report.averaged);
  return out;
}

}  // namespace

std::string model_section(const ModelReport& report, const Settings& s, const SummaryScope& scope) {
  const std::string ic = criterion_name(report.criterion);
  std::string out = "\nMODELS\n" + paragraph("Fitted by maximum likelihood, ranked by " + ic + ".");

  std::vector<const ModelResult*> ranked, unranked;
  // Pointers are kept instead of copies; they stay good because the report is const and outlives
  // the call.
  for (const ModelResult& m : report.models) (m.ranked() ? ranked : unranked).push_back(&m);
  // Ranks must already be set and distinct, as rank_fitted_models leaves them. The first entry is
  // then the best model, which best_model is given below.
  std::sort(ranked.begin(), ranked.end(), [](const ModelResult* a, const ModelResult* b) { return a->rank < b->rank; });

  if (ranked.empty()) {
    out += paragraph("No model could be fitted to this input.");
  } else {
    out += models_table(report, ranked, ic);
  }
  // These two are called even when nothing is ranked: the ratios then come out empty, while the
  // notes still give the reason why each model has no fit.
  out += likelihood_ratios(ranked, report, s);
  out += fit_notes(ranked, unranked, report);
  if (!ranked.empty()) out += best_model(*ranked.front(), report, ic, scope);
  out += averaged_section(report, scope);
  return out;
}

}  // namespace velutra::engine
