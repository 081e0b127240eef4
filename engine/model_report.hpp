// The outcome of fitting a set of models to one input, shared by discrete
// tables and measured traits: each model's fit or the reason it has none,
// the ranking by an information criterion, the likelihood-ratio tests
// against random mating and the model-averaged parameters.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/command_line.hpp"
#include "engine/model_families.hpp"

namespace velutra::engine {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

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

  bool ranked() const { return status == FitStatus::fitted || status == FitStatus::boundary; }
  const ParameterEstimate* parameter(const std::string& name) const;
};

// A parameter averaged over the ranked models that hold it, each by its
// weight (renormalized over those models); the standard error is the
// unconditional one, sum of w sqrt(se^2 + (estimate - average)^2).
struct AveragedParameter {
  ParameterLabel label;
  double estimate = kNoValue;  // +-inf (or NaN) when it runs off (or is undetermined) in a model that holds it
  double se = kNoValue;
  double weight = 0;  // summed weight of the models that hold it
  int models = 0;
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

  const ModelResult* best() const;  // rank 1, or null when nothing is ranked
  const ModelResult* find(const std::string& key) const;
};

// AIC, KIC (-2 ln L + 3k) and BIC (k ln n) of a fitted model, and the
// p-value of its likelihood ratio when `lr_G` is set.
void set_criteria(ModelResult& model, double sample_size);

// Ranks the ranked models by the criterion (ties by k, then by name),
// with their differences to the best and their Akaike-type weights.
void rank_fitted_models(std::vector<ModelResult>& models, Criterion criterion);

// Averages over the ranked models every parameter whose kind is in `kinds`.
std::vector<AveragedParameter> average_parameters(const std::vector<ModelResult>& models,
                                                  const std::vector<ParameterKind>& kinds);

}  // namespace velutra::engine
