// The outcome of fitting a set of models to one input, shared by discrete
// tables and measured traits: each model's fit or the reason it has none,
// the ranking by an information criterion, the likelihood-ratio tests
// against random mating and the model-averaged parameters.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/contract.hpp"
#include "engine/model_families.hpp"

namespace velutra::engine {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

using contract::Criterion;

// What the model fits take from the settings.
struct ModelOptions {
  // The model families asked for, one per flag of the contract, in its order.
  std::array<bool, contract::models.size()> families = initial_families();
  Criterion criterion = Criterion::AIC;
  bool normalize = false;  // measured traits: put each in standard units first

  static constexpr std::array<bool, contract::models.size()> initial_families() {
    std::array<bool, contract::models.size()> out{};
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = contract::models[k].initially_selected;
    return out;
  }
};

enum class FitStatus {
  fitted,         // the maximum is reached at finite parameters
  boundary,       // ln L reaches its supremum only as some parameters run to +-infinity
  not_converged,  // no maximum found; the model has no numbers
  not_fitted,     // not identifiable or not defined for this input; `reason` says why
};

struct ParameterEstimate {
  ParameterLabel label;
  double estimate = kNoValue;  // +-inf for a parameter that runs off, NaN when left undetermined
  double se = kNoValue;        // from the observed information; NaN when it has none
  double low = kNoValue, high = kNoValue;  // 95% interval
  // Why a parameter that runs off or is undetermined has no value: "the fit
  // sends T3 x T1, T3 x T2 (no matings) to 0"; empty otherwise.
  std::string note;
  bool determined() const { return std::isfinite(estimate) && std::isfinite(se); }
};

struct ModelResult {
  ModelForm form;
  std::string name;
  std::string terms;
  int k = 0;  // free parameters
  FitStatus status = FitStatus::not_fitted;
  std::string reason;  // for every status but `fitted`
  int iterations = 0;
  double log_likelihood = kNoValue;
  double AIC = kNoValue, KIC = kNoValue, BIC = kNoValue;
  // Set by the ranking, for ranked models only.
  double IC = kNoValue, delta = kNoValue, weight = 0;
  int rank = 0;
  // Likelihood ratio against random mating; df 0 for random mating itself.
  double lr_G = kNoValue;
  int lr_df = 0;
  double lr_p = kNoValue;
  std::vector<ParameterEstimate> parameters;
  // Other models of the request that are this very model, in another
  // parametrization or as the saturated model: fitted once, listed once.
  std::vector<ModelForm> same_as;

  bool ranked() const { return status == FitStatus::fitted || status == FitStatus::boundary; }
  const ParameterEstimate* parameter(const std::string& name) const;
};

// A parameter averaged over the ranked models that hold it and in which it
// is finite and determined, each by its weight (renormalized over those
// models); the standard error is the unconditional one, sum of
// w sqrt(se^2 + (estimate - average)^2).
struct AveragedParameter {
  ParameterLabel label;
  double estimate = kNoValue;  // NaN when no model holding it determines it
  double se = kNoValue;
  double weight = 0;  // summed weight of the models averaged over
  int models = 0;     // how many
  // The ranked models that hold it but leave it undetermined or send it to
  // infinity, so that it is not averaged over them, and their summed weight.
  std::vector<std::string> left_out;
  double left_out_weight = 0;
  bool averaged() const { return models > 0; }
};

struct ModelReport {
  bool continuous = false;
  Criterion criterion = Criterion::AIC;
  double sample_size = 0;  // n of BIC
  std::string sample_unit;  // what it counts: "matings", "mated pairs", ...
  std::vector<ModelResult> models;  // random mating first, in the order fitted
  std::vector<AveragedParameter> averaged;
  // Sentences the summary adds under the table of models.
  std::vector<std::string> notes;
  // A measured trait's name and unit, as the file gives them ("body
  // length", "mm"); empty when it gives none.
  std::string trait, unit;

  const ModelResult* best() const;  // rank 1, or null when nothing is ranked
  const ModelResult* find(const std::string& key) const;  // also by a key it stands for
};

// AIC, KIC (-2 ln L + 3k) and BIC (k ln n) of a fitted model, and the
// p-value of its likelihood ratio when `lr_G` is set.
void set_criteria(ModelResult& model, double sample_size);

// Ranks the ranked models by the criterion, rounded to 9 significant
// digits so that criteria equal but for rounding tie; ties by k, then by
// name. Sets their differences to the best and their Akaike-type weights.
void rank_fitted_models(std::vector<ModelResult>& models, Criterion criterion);

// Averages over the ranked models every parameter whose kind is in `kinds`.
std::vector<AveragedParameter> average_parameters(const std::vector<ModelResult>& models,
                                                  const std::vector<ParameterKind>& kinds);

// A criterion rounded to 9 significant digits: the key of the ranking.
double rounded_criterion(double value);

}  // namespace velutra::engine
