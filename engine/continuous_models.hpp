// Maximum-likelihood fits of the model families to a measured trait.
// Format 4: each sex's population values are normal; the mated values of
// a sex are normal with the population's variance and a mean shifted by
// s_f (female competition) or s_m (male competition); the mated pairs have
// correlation r (choice); separate choice also frees the variance of the
// mated values of each sex. Format 5 holds mated pairs alone: choice
// (r) against independent traits.
#pragma once

#include "engine/continuous_analysis.hpp"
#include "engine/model_fit.hpp"
#include "engine/model_report.hpp"

namespace velutra::engine {

// One model by Newton's method with step halving, started from random
// mating's own maximum. The likelihood ratio against random mating is
// filled in when `random_log_likelihood` is given; the criteria are not.
ModelResult fit_continuous_model(const ModelForm& form, const ContinuousData& data, const FitControl& control = {},
                                 double random_log_likelihood = kNoValue);

// The models the options ask for, with random mating and the saturated
// model, fitted to the data (standardized first with `normalize`, as the
// correlation analysis does), ranked and averaged.
ModelReport fit_continuous_models(const ContinuousData& data, const ModelOptions& options,
                                  const FitControl& control = {});

}  // namespace velutra::engine
