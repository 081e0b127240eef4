/*
 * Builds the summary's text on the models from a finished ModelReport; nothing is fitted or ranked
 * here. Models are split into ranked and unranked. The ranked ones, sorted by rank, feed the main
 * table, the likelihood-ratio table and the best-model part, while the unranked ones appear only
 * as notes. Small helpers choose the decimals of each cell and turn one estimate into a sentence,
 * and `paragraph` wraps the prose. Ranks, differences, weights and criteria are read as they
 * stand, so the criteria and the ranking must have been set before the call.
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

// The first entry of `given` under this name wins and its text is shown unchanged, so 0.001 stays
// 0.001. The fallback is cut to two decimals.
std::string given_text(const Settings& s, const char* name, double fallback) {
  for (const auto& [key, value] : s.given) {
    if (key == name) return value;
  }
  return fixed(fallback, 2);
}

// Turns a log-scale estimate into a ratio: 0.69 gives e^0.69 = 1.99.
std::string times(double log_ratio) { return fixed(std::exp(log_ratio), 2); }

// The ends count as inside. Without a standard error there is no interval, so the answer is false
// and the caller words the estimate as it stands.
bool holds_zero(const ParameterEstimate& p) { return !std::isnan(p.se) && p.low <= 0.0 && p.high >= 0.0; }

// The 95% interval of a ratio e^(factor x) after the sentence that gives
// the ratio, saying so when it holds 1.
std::string interval_of_ratio(const ParameterEstimate& p, double factor) {
  // With no interval to quote, this only closes the caller's sentence.
  if (std::isnan(p.se)) return ".";
  // The ends are scaled before exp(), as the estimate is: with factor 2, 0.10 to 0.40 becomes
  // e^0.2 = 1.22 to e^0.8 = 2.23.
  const std::string ends = times(factor * p.low) + " to " + times(factor * p.high);
  // A ratio of 1 is x = 0 whatever the factor, so the test can be made on the log scale.
  if (holds_zero(p)) return ", but its 95% interval, " + ends + ", holds 1: no clear departure from chance.";
  return " (95%: " + ends + ").";
}

// For parameters read on their own scale, not as ratios. It ends without a full stop, which the
// callers add.
std::string interval_of(const ParameterEstimate& p) {
  if (std::isnan(p.se)) return "";
  return " (95%: " + fixed(p.low, 2) + " to " + fixed(p.high, 2) + ")";
}

// One parameter of the best model in words; empty for those that need none.
std::string in_words(const ParameterEstimate& p, const ModelResult& model) {
  const ParameterLabel& l = p.label;
  const std::string head = l.name + " = " + fixed(p.estimate, 2) + ": ";
  // Must come before the switch: exp() of an infinite estimate gives no readable ratio. The note
  // it points to is the boundary note that model_section writes for the model.
  if (std::isinf(p.estimate)) {
    return l.name + " runs to " + std::string(p.estimate > 0 ? "+" : "-") +
           "infinity: no finite value fits best (see the note on " + model.name + ").";
  }
  // A negative index means the label names no type on that side, so type_label is not called for
  // it.
  const std::string ti = l.i >= 0 ? type_label(l.i) : "";
  const std::string tj = l.j >= 0 ? type_label(l.j) : "";
  switch (l.kind) {
    case ParameterKind::choice:
      return head + "like pairs mate e^" + fixed(p.estimate, 2) + " = " + times(p.estimate) +
             " times as often as unlike pairs, against chance" + interval_of_ratio(p, 1.0);
    case ParameterKind::separate_choice:
      return head + ti + " x " + ti + " pairs mate " + times(p.estimate) +
             " times as often as unlike pairs, against chance" + interval_of_ratio(p, 1.0);
    // Two reciprocal crosses differ by e^(2d), so the estimate and both interval ends are doubled:
    // d = 0.35 reads as e^0.70 = 2.01 times.
    case ParameterKind::asymmetry:
      return head + ti + " females with " + tj + " males mate e^(2d) = " + times(2.0 * p.estimate) +
             " times as often as " + tj + " females with " + ti + " males" + interval_of_ratio(p, 2.0);
    // Competition is told relative to type T1, the reference. Females take their type from index
    // i, males from index j.
    case ParameterKind::female_competition:
      return head + ti + " females mate " + times(p.estimate) + " times as often as T1 females for their numbers, " +
             "whoever the partner" + interval_of_ratio(p, 1.0);
    case ParameterKind::male_competition:
      return head + tj + " males mate " + times(p.estimate) + " times as often as T1 males for their numbers, " +
             "whoever the partner" + interval_of_ratio(p, 1.0);
    case ParameterKind::correlation:
      // The direction is told only when the interval leaves zero out, or when there is no interval
      // at all.
      if (holds_zero(p)) return head + "no clear correlation between the traits of mates" + interval_of(p) + ".";
      return head + "the traits of mates are " +
             (p.estimate >= 0 ? std::string("positively correlated, like with like (assortative)")
                              : std::string("negatively correlated, unlike with unlike (disassortative)")) +
             interval_of(p) + ".";
    case ParameterKind::female_shift:
    case ParameterKind::male_shift: {
      const bool f = l.kind == ParameterKind::female_shift;
      if (holds_zero(p)) {
        return head + "no clear shift of " + (f ? "mated females" : "mated males") + " from the population mean" +
               interval_of(p) + ".";
      }
      // The sign goes into the wording and the number is printed without it: -0.30 reads "average
      // 0.30 below".
      return head + (f ? "mated females" : "mated males") + " average " + fixed(std::fabs(p.estimate), 2) +
             (p.estimate >= 0 ? " above" : " below") + " the population mean" + interval_of(p) + ".";
    }
    case ParameterKind::female_mated_sd:
    case ParameterKind::male_mated_sd: {
      const bool f = l.kind == ParameterKind::female_mated_sd;
      // A mated SD means little alone, so it is compared with the same model's population SD,
      // found by name. Without that parameter there is no sentence.
      const ParameterEstimate* pop = model.parameter(f ? "sd_f" : "sd_m");
      if (!pop) return "";
      // Clear only when the whole interval lies on one side of the population's SD: against 1.00,
      // 0.70 to 0.90 is clear and 0.85 to 1.05 is not. The population's own standard error plays
      // no part.
      const bool clear = !std::isnan(p.se) && (p.high < pop->estimate || p.low > pop->estimate);
      const std::string interval =
          std::isnan(p.se) ? "" : " (95%: " + fixed(p.low, 2) + " to " + fixed(p.high, 2) + ")";
      std::string out;
      if (clear) {
        out = head + (f ? "mated females" : "mated males") + " vary " +
              (p.estimate < pop->estimate ? "less" : "more") + " than the population's " + fixed(pop->estimate, 2) +
              interval;
      } else {
        out = l.name + " = " + fixed(p.estimate, 2) + " against the population's " + fixed(pop->estimate, 2) +
              ": no clear difference" + interval;
      }
      return out + ".";
    }
    // An empty string tells model_section to leave the parameter out of the sentences and out of
    // their count.
    default:
      return "";
  }
}

// The comparison is strict: a p equal to alpha gives "no".
std::string verdict(double p, double alpha) { return p < alpha ? "yes" : "no"; }

// A criterion or a log-likelihood in a cell of the pane's width: two
// decimals, fewer once the number grows.
std::string criterion_text(double v) {
  // The size before rounding decides: 12.345 keeps two decimals, 1234.56 becomes 1234.6 and
  // 123456.7 becomes 123457.
  const double a = std::fabs(v);
  return fixed(v, a < 1000 ? 2 : a < 100000 ? 1 : 0);
}

// An estimate, its SE or an end of its interval in a cell of the pane:
// three decimals for small values, fewer as they grow. Purisa's digits are
// wide, so a cell keeps to six or seven characters.
std::string estimate_text(double v) {
  // For example 12.3456 becomes 12.346, 123.456 becomes 123.5 and 12345.6 becomes 12346.
  const double a = std::fabs(v);
  return fixed(v, a < 100 ? 3 : a < 10000 ? 1 : 0);
}

// A p-value of the likelihood-ratio tests in a cell: four decimals, or two
// significant digits with a short exponent below 0.001.
std::string lr_p_text(double p) {
  // The threshold itself still prints in fixed form, as 0.0010.
  if (p >= 0.001) return fixed(p, 4);
  std::string text = p_text(p);
  const std::size_t e = text.find("e-0");
  // Drops the zero that pads a one-digit exponent: 8.2e-05 becomes 8.2e-5, while 8.2e-12 has no
  // "e-0" and stays.
  if (e != std::string::npos) text.erase(e + 2, 1);
  return text;
}

// The model's name in a table's first column, starred on the boundary.
std::string table_label(const ModelResult& m) {
  return model_label(m.form) + (m.status == FitStatus::boundary ? " *" : "");
}

}  // namespace

// Appends the sections in a fixed order: models, likelihood ratios, notes, best model, averages. A
// section with nothing to show is left out together with its heading, except MODELS, which then
// says that no model could be fitted.
std::string model_section(const ModelReport& report, const Settings& s) {
  const std::string ic = criterion_name(report.criterion);
  // Used as text only, in the column heading and the sentence below the table; the verdicts
  // compare with the number s.SLmodel.
  const std::string model_alpha = given_text(s, "-SLmodel", s.SLmodel);
  std::string out = "\nMODELS\n" + paragraph("Fitted by maximum likelihood, ranked by " + ic + ".");

  // These point into report.models, so nothing is copied. The unranked keep the order in which
  // they were fitted.
  std::vector<const ModelResult*> ranked, unranked;
  for (const ModelResult& m : report.models) (m.ranked() ? ranked : unranked).push_back(&m);
  // The report holds the models in fitting order; `best` below relies on rank 1 coming first.
  std::sort(ranked.begin(), ranked.end(), [](const ModelResult* a, const ModelResult* b) { return a->rank < b->rank; });
  const ModelResult* best = ranked.empty() ? nullptr : ranked.front();
  bool any_boundary = false;
  bool combined = false;

  if (ranked.empty()) {
    out += paragraph("No model could be fitted to this input.");
  } else {
    TextTable t({"Model", "k", "AIC", "KIC", "BIC", "d" + ic, "Weight", "Rank", "ln L"});
    TextTable terms({"Model", "Terms"});
    for (const ModelResult* m : ranked) {
      any_boundary = any_boundary || m->status == FitStatus::boundary;
      // Set once a short table label differs from the model's full name, so that the legend
      // explains the abbreviations.
      combined = combined || model_label(m->form) != m->name;
      t.add_row({table_label(*m), std::to_string(m->k), criterion_text(m->AIC), criterion_text(m->KIC),
                 criterion_text(m->BIC), criterion_text(m->delta), fixed(m->weight, 3), std::to_string(m->rank),
                 criterion_text(m->log_likelihood)});
      terms.add_row({table_label(*m), m->terms});
    }
    out += t.render();
    // Example of the weights: two models with differences 0 and 2 have exp(0) = 1 and exp(-1) =
    // 0.368, hence weights 0.731 and 0.269.
    out += paragraph("k: free parameters. KIC = -2 ln L + 3k, BIC = -2 ln L + k ln n with n = " +
                     plain(report.sample_size) + " " + report.sample_unit + ". Weights are exp(-d" + ic +
                     " / 2), summed to 1.");
    out += "\n" + terms.render();
    std::string legend =
        report.continuous
            ? "s_f, s_m shift the mated mean of each sex (competition); r correlates mates (choice); mated SDs free "
              "each sex's mated SD (separate choice)."
            : "c choice, c_i one per like pair, d_ij asymmetry of reciprocal crosses, a_i female and b_j male "
              "competition.";
    if (combined) legend += " Sep.: separate choice, Asym.: asymmetric choice; F, M: female, male competition.";
    out += paragraph(legend);
    // Printed only when a row carries the star that table_label adds.
    if (any_boundary) {
      out += paragraph("* On the boundary: a parameter runs to infinity, so ln L is the limit it approaches (see the "
                       "notes below).");
    }
  }

  TextTable lr({"Model", "G", "df", "p", "p < " + model_alpha});
  // The table is filled before its heading is written, so with no testable model the whole section
  // disappears.
  bool tested = false;
  for (const ModelResult* m : ranked) {
    // Skips random mating itself, which has df 0, and models without a finite G.
    if (m->lr_df <= 0 || !std::isfinite(m->lr_G)) continue;
    lr.add_row({table_label(*m), fixed(m->lr_G, 2), std::to_string(m->lr_df), lr_p_text(m->lr_p),
                verdict(m->lr_p, s.SLmodel)});
    tested = true;
  }
  if (tested) {
    out += "\nLIKELIHOOD RATIOS\n";
    out += paragraph("Each model against random mating.");
    out += lr.render();
    const std::string statistic = report.continuous ? "G = 2 (ln L - ln L of random mating)"
                                                    : "G = 2 sum n ln(m / m0), m0 random mating's frequencies";
    out += paragraph(statistic + "; chi-square with df the extra parameters, judged at Model's Alpha " + model_alpha +
                     ".");
  }

  std::vector<std::string> notes;
  // `reason` is set into a sentence that gets its full stop here, so it must be a phrase without
  // one. The report's own notes are complete sentences and go in unchanged.
  for (const ModelResult* m : unranked) {
    const char* what = m->status == FitStatus::not_converged ? " did not converge: " : " not fitted: ";
    notes.push_back(m->name + what + m->reason + ".");
  }
  // These are the notes that the star's footnote and the sentences on infinite estimates refer to.
  for (const ModelResult* m : ranked) {
    if (m->status == FitStatus::boundary) notes.push_back(m->name + " on the boundary: " + m->reason + ".");
  }
  for (const std::string& n : report.notes) notes.push_back(n);
  if (!notes.empty()) {
    out += "\n";
    for (const std::string& n : notes) out += paragraph(n);
  }

  if (best) {
    out += "\nBEST MODEL\n" + paragraph("By " + ic + ": " + best->name + ", weight " + fixed(best->weight, 2) + ".");
    // Random mating is tested first because it may have no parameters either; only another model
    // with an empty list is taken for the saturated one.
    if (best->form.random_mating()) {
      out += paragraph("Random mating fits best: no term improves the fit enough to earn its parameters.");
    } else if (best->parameters.empty()) {
      out += paragraph("The saturated model fits best: none of the fitted families describes the table; the pair "
                       "indices show where it departs from random mating.");
    }
    // Depends on the parameters alone, so a random mating model that has estimates still gets its
    // table.
    if (!best->parameters.empty()) {
      TextTable e({"Parameter", "Value", "SE", "95% low", "95% high"});
      for (const ParameterEstimate& p : best->parameters) {
        e.add_row({p.label.name, estimate_text(p.estimate), estimate_text(p.se), estimate_text(p.low),
                   estimate_text(p.high)});
      }
      out += e.render();
      out += paragraph(report.continuous
                           ? "SE from the observed information; SDs and r are fitted on the log and atanh scales and "
                             "their intervals carried over."
                           : "SE from the observed information; 95% interval: value +- 1.96 SE.");
      // `sayable` counts the parameters that have a sentence and `said` those printed: with 14
      // sentences, 10 are printed and the closing line speaks of the other 4.
      std::size_t said = 0, sayable = 0;
      std::string words;
      for (const ParameterEstimate& p : best->parameters) {
        const std::string w = in_words(p, *best);
        if (w.empty()) continue;
        ++sayable;
        if (said < kMostSentences) {
          words += paragraph(w);
          ++said;
        }
      }
      if (!words.empty()) out += "\n" + words;
      if (sayable > said) {
        out += paragraph("The other " + std::to_string(sayable - said) + " parameters read the same way.");
      }
    }
  }

  if (!report.averaged.empty()) {
    out += "\nMODEL-AVERAGED PARAMETERS\n";
    TextTable a({"Parameter", "Value", "SE", "Weight", "Models"});
    // If models of weight 0.5 and 0.3 hold a parameter, its row shows Weight 0.800 and Models 2,
    // and the first counts for 0.5 / 0.8 = 0.625 of the average.
    for (const AveragedParameter& p : report.averaged) {
      a.add_row({p.label.name, estimate_text(p.estimate), estimate_text(p.se), fixed(p.weight, 3),
                 std::to_string(p.models)});
    }
    out += a.render();
    out += paragraph("Each averaged over the ranked models that hold it, by their weights; Weight is their sum. "
                     "The SE includes the spread between models.");
  }
  return out;
}

}  // namespace velutra::engine
