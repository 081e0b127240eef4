// Maximum-likelihood fits of the model families to a table of mating
// counts. Every model gives each pair the expected frequency
// m_ij = p_i q_j w_ij / sum_kl p_k q_l w_kl, where log w_ij is the sum of
// the model's terms, and the table its multinomial likelihood.
#pragma once

#include <vector>

#include "engine/discrete_analysis.hpp"
#include "engine/model_report.hpp"

namespace velutra::engine {

struct FitControl {
  int max_iterations = 200;
  double tolerance = 1e-12;  // on the relative change of ln L
};

// One model by Newton's method with step halving from w = 1. `p` and `q`
// are the population frequencies that weight the cells; a cell with
// p_i q_j = 0 can hold no matings under any model but the saturated one.
// The likelihood ratio against random mating under the same p and q is
// filled in; the criteria are not.
ModelResult fit_discrete_model(const ModelForm& form, const DiscreteTable& table, const std::vector<double>& p,
                               const std::vector<double>& q, const FitControl& control = {});

// The models the options ask for, with random mating and the saturated
// model, fitted, ranked by the options' criterion and averaged. Models that
// are one model (the same shares for every table) are fitted once and listed
// once. Without premating numbers the mating margins weight the cells and no
// competition model is fitted.
ModelReport fit_discrete_models(const DiscreteTable& table, const ModelOptions& options,
                                const FitControl& control = {});

// The table's types as the models see them: names, and like pairs by the
// types' numbers in the file.
TypeLayout type_layout(const DiscreteTable& table);

}  // namespace velutra::engine
