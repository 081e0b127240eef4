#include "engine/model_fit.hpp"

#include <Eigen/Cholesky>
#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/fit_algebra.hpp"

namespace velutra::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Each Newton step solves a dense k x k system: beyond this many parameters
// (asymmetric choice for more than 45 types) a fit would take minutes and
// gigabytes.
constexpr int kMostParameters = 1000;

std::string cell_label(const TypeLayout& t, int i, int j) { return t.female_names[i] + " x " + t.male_names[j]; }

// Names joined with commas, the first few only.
std::string listing(const std::vector<std::string>& names, std::size_t most = 4) {
  std::string out;
  for (std::size_t k = 0; k < names.size() && k < most; ++k) out += (k ? ", " : "") + names[k];
  if (names.size() > most) out += " and " + std::to_string(names.size() - most) + " more";
  return out;
}

// The cells a model can give matings to (p_i q_j > 0), with what each
// needs for the likelihood and the terms of its log weight.
struct Cells {
  std::vector<double> count;         // n_c
  std::vector<double> log_weight0;   // ln(p_i q_j / sum of p_k q_l)
  std::vector<std::vector<DesignEntry>> terms;
  std::vector<int> at;               // index in the whole table
  double n = 0;
};

// The part of ln L that a model's terms change: sum n_c eta_c - n ln Z,
// with Z = sum_c pi_c e^eta_c over normalized pi. It is half the
// likelihood-ratio statistic against random mating, summed cell by cell.
struct Evaluation {
  double half_G = 0;
  std::vector<double> eta;
  double log_Z = 0;
};

Evaluation evaluate(const Cells& cells, const Eigen::VectorXd& theta) {
  Evaluation e;
  const std::size_t m = cells.count.size();
  e.eta.assign(m, 0.0);
  double top = -kInf;
  for (std::size_t c = 0; c < m; ++c) {
    double eta = 0.0;
    for (const DesignEntry& d : cells.terms[c]) eta += d.sign * theta[d.parameter];
    e.eta[c] = eta;
    top = std::max(top, cells.log_weight0[c] + eta);
  }
  double sum = 0.0;
  for (std::size_t c = 0; c < m; ++c) sum += std::exp(cells.log_weight0[c] + e.eta[c] - top);
  e.log_Z = top + std::log(sum);
  double h = 0.0;
  for (std::size_t c = 0; c < m; ++c) {
    if (cells.count[c] > 0) h += cells.count[c] * (e.eta[c] - e.log_Z);
  }
  e.half_G = h;
  return e;
}

// Score and observed information at an evaluation: with fitted counts
// mu_c = n m_c, g = X'(n - mu) and I = X' diag(mu) X - s s' / sum mu,
// s = X' mu; over the cells marked in `use` when it is given.
void score_and_information(const Cells& cells, const Evaluation& e, int k, Eigen::VectorXd& g,
                           Eigen::MatrixXd& info, const std::vector<bool>* use = nullptr) {
  g = Eigen::VectorXd::Zero(k);
  info = Eigen::MatrixXd::Zero(k, k);
  Eigen::VectorXd s = Eigen::VectorXd::Zero(k);
  double total = 0.0;
  for (std::size_t c = 0; c < cells.count.size(); ++c) {
    if (use && !(*use)[c]) continue;
    const double mu = cells.n * std::exp(cells.log_weight0[c] + e.eta[c] - e.log_Z);
    total += mu;
    const auto& t = cells.terms[c];
    for (const DesignEntry& a : t) {
      g[a.parameter] += a.sign * (cells.count[c] - mu);
      s[a.parameter] += a.sign * mu;
      for (const DesignEntry& b : t) info(a.parameter, b.parameter) += a.sign * b.sign * mu;
    }
  }
  if (total > 0.0) info.noalias() -= s * s.transpose() / total;
}

// The Gram matrix of the design over the cells marked in `use`, each term
// less its mean over them: singular exactly when some change of the
// parameters leaves every used cell's share unchanged.
Eigen::MatrixXd centered_gram(const Cells& cells, const std::vector<bool>& use, int k) {
  Eigen::MatrixXd gram = Eigen::MatrixXd::Zero(k, k);
  Eigen::VectorXd sum = Eigen::VectorXd::Zero(k);
  double used = 0.0;
  for (std::size_t c = 0; c < cells.terms.size(); ++c) {
    if (!use[c]) continue;
    used += 1.0;
    for (const DesignEntry& a : cells.terms[c]) {
      sum[a.parameter] += a.sign;
      for (const DesignEntry& b : cells.terms[c]) gram(a.parameter, b.parameter) += a.sign * b.sign;
    }
  }
  if (used > 0) gram -= sum * sum.transpose() / used;
  return gram;
}

// Where Newton's method with step halving ends: the parameters, the last
// full Newton step (it shows parameters running off) and the evaluation
// there.
struct NewtonRun {
  Eigen::VectorXd theta, step;
  Evaluation at;
  int iterations = 0;
  bool converged = false;
  std::string failure;
};

// From w = 1 (every parameter 0) until a full step changes ln L by less
// than `control.tolerance` of itself. ln L is concave in the parameters,
// so a step cut by halving still climbs and the run ends at the maximum,
// or near the supremum when there is none.
NewtonRun run_newton(const Cells& cells, int k, double log_likelihood0, const FitControl& control) {
  NewtonRun run;
  run.theta = Eigen::VectorXd::Zero(k);
  run.step = Eigen::VectorXd::Zero(k);
  run.at = evaluate(cells, run.theta);
  Eigen::VectorXd g;
  Eigen::MatrixXd info;
  while (run.iterations < control.max_iterations) {
    ++run.iterations;
    const double ll = log_likelihood0 + run.at.half_G;
    score_and_information(cells, run.at, k, g, info);
    run.step = solve_semidefinite(info, g);
    if (!run.step.allFinite()) {
      run.failure = "the Newton step is not a number";
      return run;
    }
    const double scale = control.tolerance * std::max(1.0, std::fabs(ll));
    const double predicted = 0.5 * g.dot(run.step);
    double length = 1.0;
    bool accepted = false;
    Evaluation next;
    for (int halving = 0; halving <= 60; ++halving, length *= 0.5) {
      next = evaluate(cells, run.theta + length * run.step);
      if (std::isfinite(next.half_G) && next.half_G >= run.at.half_G) {
        accepted = true;
        break;
      }
    }
    if (!accepted) {
      run.converged = predicted <= scale;
      if (!run.converged) run.failure = "step halving found no higher likelihood";
      return run;
    }
    const double change = next.half_G - run.at.half_G;
    run.theta += length * run.step;
    run.at = std::move(next);
    // A step cut short says nothing about how close the maximum is.
    if (change <= scale && (length == 1.0 || predicted <= scale)) {
      run.converged = true;
      return run;
    }
  }
  return run;
}

ModelResult not_fitted(ModelResult r, std::string reason) {
  r.status = FitStatus::not_fitted;
  r.reason = std::move(reason);
  return r;
}

}  // namespace

ModelResult fit_discrete_model(const ModelForm& form, const DiscreteTable& t, const std::vector<double>& p,
                               const std::vector<double>& q, const FitControl& control) {
  ModelResult r;
  r.form = form;
  r.name = model_name(form);
  r.terms = discrete_terms(form);
  const int K1 = t.K1, K2 = t.K2;
  const TypeLayout types = type_layout(t);

  double n = 0.0, Z0 = 0.0;
  double log_coefficient = 0.0;  // ln of n! / prod n_c!
  std::vector<std::string> impossible;  // cells with matings that p_i q_j = 0 rules out
  int possible = 0, holding = 0;
  for (int i = 0; i < K1; ++i) {
    for (int j = 0; j < K2; ++j) {
      const double x = static_cast<double>(t.count(i, j));
      const double pi = p[i] * q[j];
      n += x;
      Z0 += pi;
      log_coefficient -= std::lgamma(x + 1.0);
      if (pi > 0.0) ++possible;
      if (pi > 0.0 || x > 0) ++holding;
      if (!(pi > 0.0) && x > 0) impossible.push_back(cell_label(types, i, j));
    }
  }
  log_coefficient += std::lgamma(n + 1.0);

  if (form.saturated) {
    // m_c = n_c / n; every cell that holds matings or could hold them is free.
    r.k = std::max(0, holding - 1);
    double ll = log_coefficient, half_G = 0.0;
    for (int i = 0; i < K1; ++i) {
      for (int j = 0; j < K2; ++j) {
        const double x = static_cast<double>(t.count(i, j));
        if (x <= 0) continue;
        ll += x * std::log(x / n);
        half_G += x * (std::log(x / n) - std::log(p[i] * q[j] / Z0));
      }
    }
    r.status = FitStatus::fitted;
    r.log_likelihood = ll;
    r.lr_df = r.k;
    r.lr_G = impossible.empty() ? 2.0 * half_G : kInf;
    return r;
  }

  if (!impossible.empty()) {
    return not_fitted(r, "it cannot give matings to " + listing(impossible) + ", where a type was absent before mating");
  }
  const std::vector<ParameterLabel> labels = discrete_parameters(form, types);
  const int k = static_cast<int>(labels.size());
  r.k = k;
  r.lr_df = k;
  if (form.choice != ChoicePart::none && types.like.empty()) {
    return not_fitted(r, "choice terms need like pairs, and " + types.no_like_pairs);
  }
  const auto design = discrete_design(form, types);
  if (k > possible - 1) {
    const int free = std::max(0, possible - 1);
    return not_fitted(r, std::to_string(k) + (k == 1 ? " parameter" : " parameters") + " but only " +
                             std::to_string(free) + (free == 1 ? " free cell" : " free cells"));
  }
  if (k > kMostParameters) {
    return not_fitted(r, std::to_string(k) + " parameters, more than the " + std::to_string(kMostParameters) +
                             " this fit takes");
  }

  Cells cells;
  cells.n = n;
  for (int i = 0; i < K1; ++i) {
    for (int j = 0; j < K2; ++j) {
      const double pi = p[i] * q[j];
      if (!(pi > 0.0)) continue;
      const int at = i * K2 + j;
      cells.count.push_back(static_cast<double>(t.count(i, j)));
      cells.log_weight0.push_back(std::log(pi / Z0));
      cells.terms.push_back(design[static_cast<std::size_t>(at)]);
      cells.at.push_back(at);
    }
  }
  double log_likelihood0 = log_coefficient;  // ln L of random mating
  for (std::size_t c = 0; c < cells.count.size(); ++c) {
    if (cells.count[c] > 0) log_likelihood0 += cells.count[c] * cells.log_weight0[c];
  }

  // Identifiability: the terms, less their mean over the possible cells,
  // must be linearly independent, or two parameter values give one table.
  {
    std::vector<bool> idle(static_cast<std::size_t>(k), true);
    for (const auto& terms : cells.terms) {
      for (const DesignEntry& d : terms) idle[static_cast<std::size_t>(d.parameter)] = false;
    }
    std::vector<std::string> names;
    for (int a = 0; a < k; ++a) {
      if (idle[static_cast<std::size_t>(a)]) names.push_back(labels[static_cast<std::size_t>(a)].name);
    }
    if (!names.empty()) {
      return not_fitted(r, listing(names) + (names.size() == 1 ? " acts" : " act") +
                               " only on pairs with a type absent before mating");
    }
    std::vector<bool> all(cells.count.size(), true);
    for (int a : involved_parameters(null_space(centered_gram(cells, all, k)))) {
      names.push_back(labels[static_cast<std::size_t>(a)].name);
    }
    if (!names.empty()) return not_fitted(r, "its terms cannot be told apart in this table (" + listing(names) + ")");
  }

  const NewtonRun run = run_newton(cells, k, log_likelihood0, control);
  r.iterations = run.iterations;
  if (!run.converged) {
    r.status = FitStatus::not_converged;
    r.reason = run.failure.empty() ? "no convergence in " + std::to_string(control.max_iterations) + " iterations"
                                   : run.failure;
    return r;
  }
  const Eigen::VectorXd& theta = run.theta;
  const Eigen::VectorXd& step = run.step;
  const Evaluation& e = run.at;

  r.log_likelihood = log_likelihood0 + e.half_G;
  r.lr_G = 2.0 * e.half_G;
  r.status = FitStatus::fitted;
  r.parameters.resize(static_cast<std::size_t>(k));
  for (int a = 0; a < k; ++a) {
    r.parameters[static_cast<std::size_t>(a)].label = labels[static_cast<std::size_t>(a)];
    r.parameters[static_cast<std::size_t>(a)].estimate = theta[a];
  }

  // Near a finite maximum Newton's method converges quadratically and its
  // last step is negligible. Where ln L only approaches its supremum, some
  // parameters run off to infinity: the steps stay near 1 in them while
  // the gain in ln L shrinks geometrically, and the log weights of some
  // cells without matings fall by about 1 a step. Those cells make up the
  // boundary the fit approaches; the parameters that the remaining cells
  // do not determine are the ones that run off.
  std::vector<int> moving;
  for (int a = 0; a < k; ++a) {
    if (std::fabs(step[a]) > 1e-2) moving.push_back(a);
  }
  std::vector<bool> kept(cells.count.size(), true);
  std::vector<std::string> emptied;
  if (!moving.empty()) {
    std::vector<double> change(cells.count.size(), 0.0);
    double on_matings = -kInf;
    for (std::size_t c = 0; c < cells.count.size(); ++c) {
      for (const DesignEntry& d : cells.terms[c]) change[c] += d.sign * step[d.parameter];
      if (cells.count[c] > 0) on_matings = std::max(on_matings, change[c]);
    }
    for (std::size_t c = 0; c < cells.count.size(); ++c) {
      if (cells.count[c] == 0 && change[c] < on_matings - 0.5) {
        kept[c] = false;
        emptied.push_back(cell_label(types, cells.at[c] / K2, cells.at[c] % K2));
      }
    }
  }
  Eigen::VectorXd g;
  Eigen::MatrixXd info;
  Eigen::MatrixXd undetermined(k, 0);
  // At the boundary the information is that of the cells that keep
  // matings; the others hold next to nothing already.
  score_and_information(cells, e, k, g, info, &kept);
  if (!emptied.empty()) undetermined = null_space(centered_gram(cells, kept, k));
  const Eigen::VectorXd variance = variances_off(info, undetermined);
  for (int a = 0; a < k; ++a) {
    ParameterEstimate& pe = r.parameters[static_cast<std::size_t>(a)];
    if (std::isfinite(variance[a]) && variance[a] >= 0.0) {
      pe.se = std::sqrt(variance[a]);
      pe.low = pe.estimate - kZ95 * pe.se;
      pe.high = pe.estimate + kZ95 * pe.se;
    }
  }

  std::vector<std::string> running, loose;
  const std::string sent = "the fit sends " + listing(emptied, 3) + " (no matings) to 0";
  for (int a : involved_parameters(undetermined)) {
    ParameterEstimate& pe = r.parameters[static_cast<std::size_t>(a)];
    pe.note = sent;
    if (std::fabs(step[a]) > 1e-2) {
      pe.estimate = step[a] > 0 ? kInf : -kInf;
      running.push_back(pe.label.name + (step[a] > 0 ? " to +inf" : " to -inf"));
    } else {
      // Its cells have all gone to 0: any value fits as well.
      pe.estimate = kNoValue;
      loose.push_back(pe.label.name);
    }
  }
  if (!running.empty() || !loose.empty()) {
    r.status = FitStatus::boundary;
    r.reason = listing(running);
    if (!loose.empty()) r.reason += std::string(running.empty() ? "" : "; ") + listing(loose) + " undetermined";
    r.reason += "; " + sent + " and ln L is its limit";
  }
  return r;
}

TypeLayout type_layout(const DiscreteTable& t) {
  TypeLayout out;
  out.K1 = t.K1;
  out.K2 = t.K2;
  for (int i = 0; i < t.K1; ++i) out.female_names.push_back(t.female_name(i));
  for (int j = 0; j < t.K2; ++j) out.male_names.push_back(t.male_name(j));
  if (!t.has_like_pairs()) {
    out.no_like_pairs = "the file lists " + std::to_string(t.file_K1 ? t.file_K1 : t.K1) + " female and " +
                        std::to_string(t.file_K2 ? t.file_K2 : t.K2) + " male types";
    return out;
  }
  for (int i = 0; i < t.K1; ++i) {
    const int j = t.like_column(i);
    if (j >= 0) out.like.push_back({i, j});
  }
  if (out.like.empty()) out.no_like_pairs = "no type is in the analysis as both a female and a male type";
  return out;
}

namespace {

// The population frequencies that weight the cells: the premating numbers,
// or the mating margins in their place.
void weights_of(const DiscreteTable& t, std::vector<double>& p, std::vector<double>& q) {
  if (t.has_premating()) {
    p = frequencies_of(t.female_premating);
    q = frequencies_of(t.male_premating);
    return;
  }
  std::vector<double> rows(static_cast<std::size_t>(t.K1), 0.0), cols(static_cast<std::size_t>(t.K2), 0.0);
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) {
      rows[static_cast<std::size_t>(i)] += static_cast<double>(t.count(i, j));
      cols[static_cast<std::size_t>(j)] += static_cast<double>(t.count(i, j));
    }
  }
  p = frequencies_of(rows);
  q = frequencies_of(cols);
}

// Whether two identifiable models of k parameters each give the cells that
// can hold matings the same family of shares: their terms, less their means
// over those cells, span the same space, so that the two are one model in
// two parametrizations. `possible` marks the cells with p_i q_j > 0.
bool same_design(const ModelForm& a, const ModelForm& b, int k, const TypeLayout& types,
                 const std::vector<bool>& possible) {
  const auto da = discrete_design(a, types), db = discrete_design(b, types);
  Cells joined;
  std::vector<bool> use;
  for (std::size_t c = 0; c < da.size(); ++c) {
    if (!possible[c]) continue;
    std::vector<DesignEntry> terms = da[c];
    for (DesignEntry e : db[c]) terms.push_back({e.parameter + k, e.sign});
    joined.terms.push_back(std::move(terms));
    use.push_back(true);
  }
  // Each alone has rank k; together they have rank k exactly when one
  // space holds the other.
  return null_space(centered_gram(joined, use, 2 * k)).cols() == k;
}

// Merges the ranked models that are one model: the first in the request
// stands for the others, which are dropped from the list and named in its
// `same_as`. A model with as many parameters as the table has free cells
// is the saturated model.
void merge_identical_models(std::vector<ModelResult>& models, const DiscreteTable& t, const std::vector<double>& p,
                            const std::vector<double>& q) {
  const TypeLayout types = type_layout(t);
  std::vector<bool> possible(t.counts.size());
  int free_cells = -1;
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) {
      possible[static_cast<std::size_t>(i) * t.K2 + j] = p[i] * q[j] > 0.0;
      free_cells += p[i] * q[j] > 0.0;
    }
  }
  std::vector<ModelResult> kept;
  for (ModelResult& m : models) {
    ModelResult* same = nullptr;
    if (m.ranked() && m.k > 0) {
      for (ModelResult& earlier : kept) {
        if (!earlier.ranked() || earlier.k != m.k) continue;
        const bool saturated = earlier.form.saturated || m.form.saturated;
        if (saturated ? m.k == free_cells : same_design(earlier.form, m.form, m.k, types, possible)) {
          same = &earlier;
          break;
        }
      }
    }
    if (same) {
      same->same_as.push_back(m.form);
    } else {
      kept.push_back(std::move(m));
    }
  }
  models = std::move(kept);
}

}  // namespace

ModelReport fit_discrete_models(const DiscreteTable& t, const ModelOptions& options, const FitControl& control) {
  ModelReport report;
  report.criterion = options.criterion;
  const bool premating = t.has_premating();
  std::vector<double> p, q;
  weights_of(t, p, q);
  for (std::int64_t v : t.counts) report.sample_size += static_cast<double>(v);
  report.sample_unit = "matings";

  const TypeLayout types = type_layout(t);
  for (const ModelForm& form : requested_models(options.families)) {
    if (!premating && form.competition != CompetitionPart::none) {
      ModelResult r;
      r.form = form;
      r.name = model_name(form);
      r.terms = discrete_terms(form);
      r.k = static_cast<int>(discrete_parameters(form, types).size());
      report.models.push_back(not_fitted(r, "competition needs premating numbers"));
      continue;
    }
    ModelResult r = fit_discrete_model(form, t, p, q, control);
    if (r.ranked()) set_criteria(r, report.sample_size);
    report.models.push_back(std::move(r));
  }
  merge_identical_models(report.models, t, p, q);
  rank_fitted_models(report.models, options.criterion);
  report.averaged = average_parameters(report.models, {ParameterKind::choice, ParameterKind::separate_choice,
                                                       ParameterKind::asymmetry, ParameterKind::female_competition,
                                                       ParameterKind::male_competition});

  if (!premating) {
    report.notes.push_back(
        "Without premating numbers the mating margins stand in for the population frequencies: "
        "competition cannot be measured, so only the choice families are fitted.");
  }
  return report;
}

}  // namespace velutra::engine
