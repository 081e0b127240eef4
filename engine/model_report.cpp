/*
 * Scores fitted models, ranks them and averages their parameters. The steps depend on one another:
 * set_criteria turns ln L and k into the three criteria, rank_fitted_models picks one of them and
 * writes rank, delta and weight, and average_parameters reads those deltas and weights, so they
 * must run in that order. Models without a fit stay in the list but take no part in ranks or
 * averages. The lookups return pointers into the vectors they search, which hold until those
 * vectors change.
 */
#include "engine/model_report.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include "engine/distributions.hpp"

namespace velutra::engine {

const ParameterEstimate* ModelResult::parameter(const std::string& name) const {
  for (const ParameterEstimate& p : parameters) {
    if (p.label.name == name) return &p;
  }
  return nullptr;
}

const ModelResult* ModelReport::best() const {
  for (const ModelResult& m : models) {
    if (m.rank == 1) return &m;
  }
  return nullptr;
}

const ModelResult* ModelReport::find(const std::string& key) const {
  for (const ModelResult& m : models) {
    if (model_key(m.form) == key) return &m;
    for (const ModelForm& f : m.same_as) {
      if (model_key(f) == key) return &m;
    }
  }
  return nullptr;
}

double rounded_criterion(double value) {
  // Zero has no logarithm, and NaN and infinities pass through unchanged.
  if (!std::isfinite(value) || value == 0.0) return value;
  // The scale leaves nine digits before the decimal point: for 1234.567891 the logarithm's floor
  // is 3, the scale 10^5, and the result 1234.56789.
  const double scale = std::pow(10.0, 8 - std::floor(std::log10(std::fabs(value))));
  return std::nearbyint(value * scale) / scale;
}

void set_criteria(ModelResult& m, double sample_size) {
  const double k = m.k;
  m.AIC = -2.0 * m.log_likelihood + 2.0 * k;
  m.KIC = -2.0 * m.log_likelihood + 3.0 * k;
  m.BIC = -2.0 * m.log_likelihood + k * std::log(sample_size);
  // Without a ratio, or with df 0 as for random mating, lr_p is left as it was.
  if (!std::isnan(m.lr_G) && m.lr_df > 0) {
    // Rounding can leave a model that nests random mating a hair below it.
    m.lr_G = std::max(0.0, m.lr_G);
    m.lr_p = chi_square_p(m.lr_G, m.lr_df);
  }
}

void rank_fitted_models(std::vector<ModelResult>& models, Criterion criterion) {
  std::vector<std::size_t> order;
  for (std::size_t m = 0; m < models.size(); ++m) {
    ModelResult& r = models[m];
    // Clearing first lets a list be ranked again by another criterion, and leaves models without a
    // fit at rank 0, which best() passes over.
    r.rank = 0;
    r.weight = 0;
    r.IC = r.delta = kNoValue;
    if (!r.ranked()) continue;
    r.IC = criterion == Criterion::AIC ? r.AIC : criterion == Criterion::KIC ? r.KIC : r.BIC;
    order.push_back(m);
  }
  if (order.empty()) return;
  // Each criterion is rounded on its own and then compared exactly, so the
  // order is a strict weak ordering whatever the values.
  std::vector<double> key(models.size(), 0.0);
  for (std::size_t m : order) key[m] = rounded_criterion(models[m].IC);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const ModelResult& x = models[a];
    const ModelResult& y = models[b];
    if (key[a] != key[b]) return key[a] < key[b];
    if (x.k != y.k) return x.k < y.k;
    return x.name < y.name;
  });
  const double best = models[order.front()].IC;
  double total = 0.0;
  for (std::size_t r = 0; r < order.size(); ++r) {
    ModelResult& m = models[order[r]];
    m.rank = static_cast<int>(r) + 1;
    // The order came from rounded criteria but the difference uses the unrounded ones, so a model
    // tied with the first can lie a hair below it; the clamp keeps its delta from going negative.
    m.delta = std::max(0.0, m.IC - best);
    // Deltas of 0 and 2 give 1 and 0.368, which the total of 1.368 turns into weights of 0.731 and
    // 0.269.
    m.weight = std::exp(-0.5 * m.delta);
    total += m.weight;
  }
  for (std::size_t m : order) models[m].weight /= total;
}

std::vector<AveragedParameter> average_parameters(const std::vector<ModelResult>& models,
                                                  const std::vector<ParameterKind>& kinds) {
  std::vector<AveragedParameter> out;
  for (const ModelResult& m : models) {
    if (!m.ranked()) continue;
    for (const ParameterEstimate& p : m.parameters) {
      if (std::find(kinds.begin(), kinds.end(), p.label.kind) == kinds.end()) continue;
      const bool known = std::any_of(out.begin(), out.end(),
                                     [&](const AveragedParameter& a) { return a.label.name == p.label.name; });
      if (known) continue;
      AveragedParameter a;
      a.label = p.label;
      out.push_back(a);
    }
  }
  // Orders parameters by their kind's position in `kinds`, then by the label's i and j, so the
  // order of the models does not decide the order of the rows.
  const auto place = [&](const ParameterLabel& l) {
    return std::make_tuple(std::find(kinds.begin(), kinds.end(), l.kind) - kinds.begin(), l.i, l.j);
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const AveragedParameter& a, const AveragedParameter& b) { return place(a.label) < place(b.label); });

  for (AveragedParameter& a : out) {
    std::vector<std::pair<const ModelResult*, const ParameterEstimate*>> used;
    for (const ModelResult& m : models) {
      if (!m.ranked()) continue;
      const ParameterEstimate* p = m.parameter(a.label.name);
      if (!p) continue;
      if (p->determined()) {
        used.emplace_back(&m, p);
      } else {
        a.left_out.push_back(m.name);
        a.left_out_weight += m.weight;
      }
    }
    a.models = static_cast<int>(used.size());
    // With no model to average over, estimate and se stay NaN, while left_out still tells which
    // models held the parameter.
    if (used.empty()) continue;
    // The weights renormalized over these models, from their criteria's
    // differences to the best of them: the same as the weights divided by
    // their sum, and defined even where every weight is too small for a double.
    double least = used.front().first->delta;
    for (const auto& [m, p] : used) {
      a.weight += m->weight;
      least = std::min(least, m->delta);
    }
    std::vector<double> share;
    double total = 0.0;
    for (const auto& [m, p] : used) {
      share.push_back(std::exp(-0.5 * (m->delta - least)));
      total += share.back();
    }
    for (double& w : share) w /= total;
    double mean = 0.0;
    for (std::size_t u = 0; u < used.size(); ++u) mean += share[u] * used[u].second->estimate;
    a.estimate = mean;
    double se = 0.0;
    for (std::size_t u = 0; u < used.size(); ++u) {
      const ParameterEstimate& p = *used[u].second;
      // Each model adds its own error and its distance from the mean: two equal shares with
      // estimates 1 and 3 and no error of their own still give an SE of 1.
      se += share[u] * std::sqrt(p.se * p.se + (p.estimate - mean) * (p.estimate - mean));
    }
    a.se = se;
  }
  return out;
}

}  // namespace velutra::engine
