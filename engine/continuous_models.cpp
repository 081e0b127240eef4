/*
 * Fits normal models of a measured trait by maximum likelihood and ranks them. The data are first
 * reduced to counts, means and sums of squares; a layout then gives each free parameter a place in
 * one vector. The log-likelihood is computed on jets, which carry exact first and second
 * derivatives, and a Newton search with step halving climbs it from the maximum of random mating.
 * fit_continuous_models picks the forms, fits them in order so that later ones can be tested
 * against random mating, then ranks and averages them.
 */
#include "engine/continuous_models.hpp"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/fit_algebra.hpp"

namespace velutra::engine {
namespace {

constexpr double kLog2Pi = 1.8378770664093453;
// The richest layout: two means, two SDs, two shifts, two mated SDs and r. A further parameter in
// layout_of needs a higher limit, as the jets' arrays have this fixed size.
constexpr int kMaxParameters = 9;

// A value with its gradient and Hessian in the free parameters, so that the
// log-likelihood written once gives the Newton step and the information
// exactly.
struct Jet {
  // Only the first k places are in use, and the operators loop over the left operand's k, so both
  // operands must be built with the same k.
  int k = 0;
  double v = 0;
  std::array<double, kMaxParameters> g{};
  std::array<double, kMaxParameters * kMaxParameters> h{};

  static Jet constant(int k, double v) {
    Jet j;
    j.k = k;
    j.v = v;
    return j;
  }
  static Jet variable(int k, int at, double v) {
    Jet j = constant(k, v);
    j.g[static_cast<std::size_t>(at)] = 1.0;
    return j;
  }
  // Rows are kMaxParameters apart whatever k is.
  double& hess(int a, int b) { return h[static_cast<std::size_t>(a * kMaxParameters + b)]; }
  double hess(int a, int b) const { return h[static_cast<std::size_t>(a * kMaxParameters + b)]; }
};

Jet operator+(Jet a, const Jet& b) {
  a.v += b.v;
  for (int x = 0; x < a.k; ++x) {
    a.g[x] += b.g[x];
    for (int y = 0; y < a.k; ++y) a.hess(x, y) += b.hess(x, y);
  }
  return a;
}
Jet operator*(double s, Jet a) {
  a.v *= s;
  for (int x = 0; x < a.k; ++x) {
    a.g[x] *= s;
    for (int y = 0; y < a.k; ++y) a.hess(x, y) *= s;
  }
  return a;
}
Jet operator+(Jet a, double s) {
  a.v += s;
  return a;
}
Jet operator*(const Jet& a, const Jet& b) {
  Jet out = Jet::constant(a.k, a.v * b.v);
  for (int x = 0; x < a.k; ++x) {
    out.g[x] = a.v * b.g[x] + b.v * a.g[x];
    for (int y = 0; y < a.k; ++y) {
      // The product rule applied twice. For x * x at x = 3 the value is 9, the gradient 3 + 3 = 6
      // and the second derivative 1 + 1 = 2.
      out.hess(x, y) = a.v * b.hess(x, y) + b.v * a.hess(x, y) + a.g[x] * b.g[y] + b.g[x] * a.g[y];
    }
  }
  return out;
}
// f(a) from f, f' and f'' at a.v.
Jet apply(const Jet& a, double f, double f1, double f2) {
  Jet out = Jet::constant(a.k, f);
  for (int x = 0; x < a.k; ++x) {
    out.g[x] = f1 * a.g[x];
    // The chain rule's second derivative: f' times the inner Hessian plus f'' times the product of
    // the inner slopes.
    for (int y = 0; y < a.k; ++y) out.hess(x, y) = f1 * a.hess(x, y) + f2 * a.g[x] * a.g[y];
  }
  return out;
}
Jet exp(const Jet& a) {
  const double e = std::exp(a.v);
  return apply(a, e, e, e);
}
Jet square(const Jet& a) { return apply(a, a.v * a.v, 2.0 * a.v, 2.0); }
Jet log_cosh(const Jet& a) {
  // Uses ln cosh a = |a| + ln(1 + exp(-2|a|)) - ln 2, because cosh itself overflows for a large a.
  // At 0 it gives ln 2 - ln 2 = 0.
  const double z = std::fabs(a.v);
  const double t = std::tanh(a.v);
  return apply(a, z + std::log1p(std::exp(-2.0 * z)) - std::log(2.0), t, 1.0 - t * t);
}
Jet cosh_squared(const Jet& a) {
  // The derivatives come from the double angle: the slope of cosh^2 a is sinh 2a, and the slope of
  // that is 2 cosh 2a.
  const double c = std::cosh(a.v);
  return apply(a, c * c, std::sinh(2.0 * a.v), 2.0 * std::cosh(2.0 * a.v));
}
Jet sinh_cosh(const Jet& a) {
  return apply(a, 0.5 * std::sinh(2.0 * a.v), std::cosh(2.0 * a.v), 2.0 * std::sinh(2.0 * a.v));
}

// Sample size, mean and sum of squared deviations of a column.
struct Column {
  double n = 0, mean = 0, ss = 0;
};

Column column_of(const std::vector<double>& v) {
  Column c;
  c.n = static_cast<double>(v.size());
  // An empty column stays all zero; log_likelihood skips a population with n = 0, and pooling
  // gives it no weight.
  if (v.empty()) return c;
  for (double x : v) c.mean += x;
  c.mean /= c.n;
  for (double x : v) c.ss += (x - c.mean) * (x - c.mean);
  return c;
}

// All that the likelihood needs from the data, so a Newton step costs the same for ten pairs as
// for ten thousand.
struct TraitData {
  int format = 5;
  Column pop_f, pop_m, mated_f, mated_m;
  double sxy = 0;  // sum of cross products of the mated pairs about their means
  double pairs = 0;
};

TraitData trait_data(const ContinuousData& d) {
  TraitData t;
  t.format = d.format;
  if (d.format == 4) {
    t.pop_f = column_of(d.population_females);
    t.pop_m = column_of(d.population_males);
  }
  t.mated_f = column_of(d.mated_females);
  t.mated_m = column_of(d.mated_males);
  t.pairs = t.mated_f.n;
  // Walks both mated columns by the female count, so they must have the same length.
  for (std::size_t i = 0; i < d.mated_females.size(); ++i) {
    t.sxy += (d.mated_females[i] - t.mated_f.mean) * (d.mated_males[i] - t.mated_m.mean);
  }
  return t;
}

// The model actually fitted: the saturated model of a measured trait is
// the richest of the families.
ModelForm effective(const ModelForm& form, int format) {
  // Used for the fit and the list of terms, while the result keeps the form that was asked for.
  // For mated pairs alone the saturated model becomes plain choice and so passes the format check
  // in fit_continuous_model.
  if (!form.saturated) return form;
  if (format == 4) return {ChoicePart::separate, CompetitionPart::both, false};
  return {ChoicePart::choice, CompetitionPart::none, false};
}

// Names what a model adds to random mating, for example "s_f, r" for female competition with
// choice.
std::string continuous_terms(const ModelForm& form, int format) {
  const ModelForm m = effective(form, format);
  std::string out;
  const auto add = [&](const char* t) {
    if (!out.empty()) out += ", ";
    out += t;
  };
  if (m.female_competition()) add("s_f");
  if (m.male_competition()) add("s_m");
  if (m.choice == ChoicePart::separate) add("mated SDs");
  if (m.choice != ChoicePart::none) add("r");
  return out.empty() ? "none" : out;
}

// Where each parameter sits in the free vector, -1 when it is fixed.
struct Layout {
  int mean_f = -1, sd_f = -1, mean_m = -1, sd_m = -1;  // sd as ln sd
  int s_f = -1, s_m = -1, mated_sd_f = -1, mated_sd_m = -1;
  int z = -1;  // atanh r
  int k = 0;
  std::vector<ParameterLabel> labels;
};

Layout layout_of(const ModelForm& m) {
  Layout l;
  const auto add = [&](int& at, const char* name, ParameterKind kind) {
    // A parameter's place in the vector is also the place of its label; the estimates are paired
    // with their labels by this index.
    at = l.k++;
    ParameterLabel label;
    label.name = name;
    label.kind = kind;
    l.labels.push_back(label);
  };
  // These four are in every model, random mating included, which is why the likelihood ratio test
  // takes 4 from the parameter count.
  add(l.mean_f, "mean_f", ParameterKind::female_mean);
  add(l.sd_f, "sd_f", ParameterKind::female_sd);
  add(l.mean_m, "mean_m", ParameterKind::male_mean);
  add(l.sd_m, "sd_m", ParameterKind::male_sd);
  if (m.female_competition()) add(l.s_f, "s_f", ParameterKind::female_shift);
  if (m.male_competition()) add(l.s_m, "s_m", ParameterKind::male_shift);
  if (m.choice == ChoicePart::separate) {
    add(l.mated_sd_f, "sd_f(mated)", ParameterKind::female_mated_sd);
    add(l.mated_sd_m, "sd_m(mated)", ParameterKind::male_mated_sd);
  }
  if (m.choice != ChoicePart::none) add(l.z, "r", ParameterKind::correlation);
  return l;
}

Jet log_likelihood(const TraitData& d, const Layout& l, const Eigen::VectorXd& theta) {
  const int k = l.k;
  // A fixed parameter becomes the constant 0: no shift of the mean, and z = 0 means r = 0.
  const auto var = [&](int at) { return at < 0 ? Jet::constant(k, 0.0) : Jet::variable(k, at, theta[at]); };
  const Jet mean_f = var(l.mean_f), mean_m = var(l.mean_m), sd_f = var(l.sd_f), sd_m = var(l.sd_m);
  const Jet s_f = var(l.s_f), s_m = var(l.s_m);
  // An SD cannot fall back on 0, which on the log scale would mean an SD of 1. Without its own
  // parameter the mated SD is the population's.
  const Jet mated_sd_f = l.mated_sd_f < 0 ? sd_f : var(l.mated_sd_f);
  const Jet mated_sd_m = l.mated_sd_m < 0 ? sd_m : var(l.mated_sd_m);
  const Jet z = var(l.z);

  Jet ll = Jet::constant(k, 0.0);
  const auto population = [&](const Column& c, const Jet& mean, const Jet& log_sd) {
    if (c.n <= 0) return;
    const Jet spread = square((-1.0) * mean + c.mean);
    // The sum of squares about the model's mean, without the single values. Values 1 and 3 have
    // mean 2 and ss 2; about 0 this gives 2 * 4 + 2 = 10 = 1 + 9.
    const Jet ss = c.n * spread + c.ss;
    ll = ll + (-c.n) * log_sd + (-0.5 * c.n * kLog2Pi) + (-0.5) * (ss * exp((-2.0) * log_sd));
  };
  if (d.format == 4) {
    population(d.pop_f, mean_f, sd_f);
    population(d.pop_m, mean_m, sd_m);
  }
  const double n = d.pairs;
  // The mated mean is the population mean plus the shift; dx and dy are what the observed means
  // leave over.
  const Jet dx = (-1.0) * (mean_f + s_f) + d.mated_f.mean;
  const Jet dy = (-1.0) * (mean_m + s_m) + d.mated_m.mean;
  // A, B and C are the pairs' sums of squares and of cross products about the model's means, in
  // units of the mated SDs.
  const Jet A = (n * square(dx) + d.mated_f.ss) * exp((-2.0) * mated_sd_f);
  const Jet B = (n * square(dy) + d.mated_m.ss) * exp((-2.0) * mated_sd_m);
  const Jet C = (n * (dx * dy) + d.sxy) * exp((-1.0) * (mated_sd_f + mated_sd_m));
  // ln of the bivariate normal density, with r = tanh z:
  // 1 / (1 - r^2) = cosh^2 z and r / (1 - r^2) = sinh z cosh z.
  ll = ll + (-n * kLog2Pi) + (-n) * (mated_sd_f + mated_sd_m) + n * log_cosh(z) +
       (-0.5) * (cosh_squared(z) * (A + B)) + sinh_cosh(z) * C;
  return ll;
}

// Random mating's maximum: each sex one normal over all its values.
Eigen::VectorXd random_mating_start(const TraitData& d, const Layout& l) {
  const auto pooled = [&](const Column& pop, const Column& mated) {
    const double n = pop.n + mated.n;
    const double mean = (pop.n * pop.mean + mated.n * mated.mean) / n;
    // Adds the spread between the two groups to the spread within them. Two values at 1 and two at
    // 3 have ss 0 each but 2 + 2 = 4 together, a variance of 4 / 4 = 1. The division is by n, not
    // n - 1, as maximum likelihood asks.
    const double ss = pop.ss + mated.ss + pop.n * (pop.mean - mean) * (pop.mean - mean) +
                      mated.n * (mated.mean - mean) * (mated.mean - mean);
    return std::make_pair(mean, 0.5 * std::log(ss / n));
  };
  const Column none;
  const auto [mf, lf] = pooled(d.format == 4 ? d.pop_f : none, d.mated_f);
  const auto [mm, lm] = pooled(d.format == 4 ? d.pop_m : none, d.mated_m);
  // Shifts and z start at 0 and the mated SDs at the pooled ones, so every model starts at random
  // mating's own likelihood. As the search accepts no lower value, a richer model cannot end below
  // it.
  Eigen::VectorXd theta = Eigen::VectorXd::Zero(l.k);
  theta[l.mean_f] = mf;
  theta[l.sd_f] = lf;
  theta[l.mean_m] = mm;
  theta[l.sd_m] = lm;
  if (l.mated_sd_f >= 0) theta[l.mated_sd_f] = lf;
  if (l.mated_sd_m >= 0) theta[l.mated_sd_m] = lm;
  return theta;
}

Eigen::VectorXd gradient(const Jet& j) {
  Eigen::VectorXd g(j.k);
  for (int x = 0; x < j.k; ++x) g[x] = j.g[static_cast<std::size_t>(x)];
  return g;
}

// Minus the Hessian: the observed information.
Eigen::MatrixXd information(const Jet& j) {
  Eigen::MatrixXd info(j.k, j.k);
  for (int x = 0; x < j.k; ++x) {
    for (int y = 0; y < j.k; ++y) info(x, y) = -j.hess(x, y);
  }
  // Rounding can leave entries (x, y) and (y, x) slightly different, while the eigenvalue solver
  // reads one triangle only.
  return 0.5 * (info + info.transpose());
}

// An ascent direction even where ln L is not concave: Newton's step on the
// information with each eigenvalue replaced by its size.
Eigen::VectorXd ascent_step(const Eigen::MatrixXd& info, const Eigen::VectorXd& g) {
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(info);
  const Eigen::VectorXd& values = eig.eigenvalues();
  // When every eigenvalue is clearly positive the plain Newton step already goes uphill.
  if (values.minCoeff() > 1e-12 * std::max(1.0, values.cwiseAbs().maxCoeff())) return solve_semidefinite(info, g);
  // An eigenvalue of -4 would turn the step downhill; taken as 4 it keeps its length and goes up.
  // The floor of 1e-8 prevents a division by 0 in flat directions.
  Eigen::MatrixXd fixed = eig.eigenvectors() * values.cwiseAbs().cwiseMax(1e-8).asDiagonal() *
                          eig.eigenvectors().transpose();
  return solve_semidefinite(fixed, g);
}

ModelResult base_result(const ModelForm& form, int format) {
  ModelResult r;
  r.form = form;
  r.name = model_name(form);
  r.terms = continuous_terms(form, format);
  return r;
}

}  // namespace

// A form that cannot be fitted to these data comes back with a reason and no estimates. A NaN for
// random_log_likelihood means there is nothing to test against, and the likelihood ratio is left
// unset.
ModelResult fit_continuous_model(const ModelForm& form, const ContinuousData& data, const FitControl& control,
                                 double random_log_likelihood) {
  ModelResult r = base_result(form, data.format);
  const ModelForm m = effective(form, data.format);
  const Layout l = layout_of(m);
  // Set before the checks, so a refused model still reports its number of parameters.
  r.k = l.k;
  if (m.choice == ChoicePart::asymmetric) {
    r.reason = "asymmetric choice is not defined for a measured trait";
    return r;
  }
  if (data.format != 4 && (m.competition != CompetitionPart::none || m.choice == ChoicePart::separate)) {
    r.reason = "it needs the population values of format 4";
    return r;
  }
  const TraitData d = trait_data(data);
  // A column without spread has no finite ln sd to fit. The negated comparisons turn away NaN as
  // well.
  if (d.pairs < 3 || !(d.mated_f.ss > 0) || !(d.mated_m.ss > 0) ||
      (d.format == 4 && (d.pop_f.n < 2 || d.pop_m.n < 2 || !(d.pop_f.ss > 0) || !(d.pop_m.ss > 0)))) {
    r.reason = d.format == 4 ? "it needs 3 mated pairs and 2 population values of each sex, all varying"
                             : "it needs 3 mated pairs whose values vary";
    return r;
  }

  Eigen::VectorXd theta = random_mating_start(d, l);
  Jet ll = log_likelihood(d, l, theta);
  bool converged = false;
  std::string failure;
  int iteration = 0;
  while (iteration < control.max_iterations) {
    ++iteration;
    const Eigen::VectorXd g = gradient(ll);
    const Eigen::VectorXd step = ascent_step(information(ll), g);
    if (!step.allFinite()) {
      failure = "the Newton step is not a number";
      break;
    }
    // Relative to the size of ln L, but never finer than for a size of 1: at ln L = -250 the
    // allowed change is 250 times the tolerance.
    const double scale = control.tolerance * std::max(1.0, std::fabs(ll.v));
    // The gain a full step promises if ln L were quadratic; it tells a true maximum from a failed
    // search below.
    const double predicted = 0.5 * g.dot(step);
    double length = 1.0;
    bool accepted = false;
    Jet next;
    for (int halving = 0; halving <= 60; ++halving, length *= 0.5) {
      next = log_likelihood(d, l, theta + length * step);
      // Also rejects steps so long that the exponentials overflow. Equal values are accepted, so a
      // step at the maximum can still end the search normally.
      if (std::isfinite(next.v) && next.v >= ll.v) {
        accepted = true;
        break;
      }
    }
    if (!accepted) {
      // No step goes higher: with almost nothing left to gain this is the maximum within rounding,
      // otherwise the search has failed.
      if (predicted <= scale) converged = true;
      else failure = "step halving found no higher likelihood";
      break;
    }
    const double change = next.v - ll.v;
    theta += length * step;
    ll = next;
    // |r| this close to 1 means the pairs lie on a line the model allows,
    // and ln L grows without bound.
    if (l.z >= 0 && std::fabs(theta[l.z]) > 15.0) {
      failure = "ln L grows without bound as r goes to " + std::string(theta[l.z] > 0 ? "1" : "-1") +
                " (the mated pairs lie on a line)";
      break;
    }
    // A small change after a shortened step may only reflect its shortness, so it counts as
    // convergence only if the full step promised little too.
    if (change <= scale && (length == 1.0 || predicted <= scale)) {
      converged = true;
      break;
    }
  }
  r.iterations = iteration;
  // The result leaves here without a likelihood or estimates, so the last point of a failed search
  // is not shown as a fit.
  if (!converged) {
    r.status = FitStatus::not_converged;
    r.reason = failure.empty() ? "no convergence in " + std::to_string(control.max_iterations) + " iterations"
                               : failure;
    return r;
  }

  r.status = FitStatus::fitted;
  r.log_likelihood = ll.v;
  if (!std::isnan(random_log_likelihood)) {
    // With ln L of -100 against -104, G is 8; a model with 7 parameters is tested on 7 - 4 = 3
    // degrees of freedom.
    r.lr_G = 2.0 * (ll.v - random_log_likelihood);
    r.lr_df = l.k - 4;
  }
  // Taken at the final point: the inverse of the observed information estimates the variances on
  // the fitted scale.
  const Eigen::VectorXd variance = inverse_diagonal(information(ll));
  for (int a = 0; a < l.k; ++a) {
    ParameterEstimate pe;
    pe.label = l.labels[static_cast<std::size_t>(a)];
    const double t = theta[a];
    // A negative or infinite variance has no root to report, so the standard error becomes
    // kNoValue.
    const double se = std::isfinite(variance[a]) && variance[a] >= 0.0 ? std::sqrt(variance[a]) : kNoValue;
    // Standard deviations are fitted as ln sd and r as atanh r; their
    // standard errors follow by the delta method, their intervals are
    // those of the fitted scale carried over.
    const ParameterKind kind = pe.label.kind;
    if (kind == ParameterKind::correlation) {
      pe.estimate = std::tanh(t);
      // The slope of tanh is 1 - r^2: r = 0.6 with a fitted-scale error of 0.1 gives 0.64 * 0.1 =
      // 0.064. The limits below stay between -1 and 1.
      pe.se = (1.0 - pe.estimate * pe.estimate) * se;
      pe.low = std::tanh(t - kZ95 * se);
      pe.high = std::tanh(t + kZ95 * se);
    } else if (kind == ParameterKind::female_sd || kind == ParameterKind::male_sd ||
               kind == ParameterKind::female_mated_sd || kind == ParameterKind::male_mated_sd) {
      pe.estimate = std::exp(t);
      // The slope of exp is the SD itself. The limits below stay positive and lie unevenly around
      // the estimate.
      pe.se = pe.estimate * se;
      pe.low = std::exp(t - kZ95 * se);
      pe.high = std::exp(t + kZ95 * se);
    } else {
      pe.estimate = t;
      pe.se = se;
      pe.low = t - kZ95 * se;
      pe.high = t + kZ95 * se;
    }
    r.parameters.push_back(pe);
  }
  return r;
}

// Fits the requested forms on a standardized or plain copy of the data. Refused and failed models
// stay in the report with their reasons, but get no criteria.
ModelReport fit_continuous_models(const ContinuousData& raw, const ModelOptions& s, const FitControl& control) {
  ModelReport report;
  report.continuous = true;
  report.criterion = s.criterion;
  ContinuousData data = raw;
  // The same standardizing as the correlation analysis.
  const bool standardized = s.normalize && standardize_traits(data);
  // A mated pair counts once: 40 females, 50 males and 30 pairs make 120.
  report.sample_size = static_cast<double>(data.population_females.size() + data.population_males.size() +
                                           data.mated_females.size());
  report.sample_unit = data.format == 4 ? "population values and mated pairs" : "mated pairs";
  report.trait = data.trait;
  // Standardized values have no unit.
  if (!standardized) report.unit = data.unit;

  std::vector<ModelForm> forms;
  if (data.format == 4) {
    const ModelForm richest{ChoicePart::separate, CompetitionPart::both, false};
    for (const ModelForm& form : requested_models(s.families)) {
      // The saturated model is fitted as this very form, so listing both would enter one fit
      // twice.
      if (!(form == richest)) forms.push_back(form);
    }
  } else {
    // Mated pairs alone: choice against none, whatever else is asked for.
    forms.push_back(ModelForm{});
    for (const ModelForm& form : requested_models(s.families)) {
      // Random mating is already in the list, and the saturated model would repeat the choice
      // model added below.
      if (form.saturated || form.random_mating()) continue;
      // Forms with competition or separate choice are kept although pairs alone cannot fit them:
      // fit_continuous_model gives each its reason for the report.
      if (!(form == ModelForm{ChoicePart::choice, CompetitionPart::none, false})) forms.push_back(form);
    }
    // Second place, right after random mating; the push above makes sure that there is a first
    // element to insert behind.
    forms.insert(forms.begin() + 1, ModelForm{ChoicePart::choice, CompetitionPart::none, false});
  }

  // Stays without a value until random mating has been fitted, so only the models after it in the
  // list get a likelihood ratio test.
  double random_ll = kNoValue;
  for (const ModelForm& form : forms) {
    ModelResult r = fit_continuous_model(form, data, control, random_ll);
    if (form.random_mating() && r.ranked()) {
      random_ll = r.log_likelihood;
      r.lr_df = 0;
    }
    if (r.ranked()) set_criteria(r, report.sample_size);
    report.models.push_back(std::move(r));
  }
  // Needs the whole list, since a model's rank depends on all the others.
  rank_fitted_models(report.models, s.criterion);
  // The population means and SDs, which every model has, are left out of the averaging.
  report.averaged = average_parameters(
      report.models, {ParameterKind::correlation, ParameterKind::female_shift, ParameterKind::male_shift,
                      ParameterKind::female_mated_sd, ParameterKind::male_mated_sd});

  if (data.format == 4) {
    report.notes.push_back(
        "Every model fits a normal mean and SD to each sex's population; the saturated model frees the mated "
        "means, SDs and r (sep. choice with both competitions).");
  } else {
    report.notes.push_back(
        "Without population values only choice can be measured: for mated pairs alone choice is the "
        "saturated model.");
  }
  return report;
}

}  // namespace velutra::engine
