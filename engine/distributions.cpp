/*
 * Computes chi-square p-values from the upper regularized incomplete gamma function. The p-value
 * routine halves both the statistic and the degrees of freedom. The gamma routine settles zero and
 * infinity itself, then takes the series below a + 1 and the continued fraction from there on.
 */
#include "engine/distributions.hpp"

#include <cmath>
#include <limits>

namespace velutra::engine {
namespace {

constexpr int kMaxTerms = 100000;
constexpr double kEpsilon = 1e-15;

// Lower regularized P(a, x) by its power series; converges fast for x < a + 1.
double lower_series(double a, double x) {
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < kMaxTerms; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * kEpsilon) break;
  }
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Upper Q(a, x) by its continued fraction (modified Lentz); for x >= a + 1.
double upper_fraction(double a, double x) {
  // Replaces a vanishing c or d below, so neither division meets a zero.
  constexpr double tiny = std::numeric_limits<double>::min() / kEpsilon;
  double b = x + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < kMaxTerms; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < kEpsilon) break;
  }
  return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double upper_gamma_q(double a, double x) {
  // The negated test sends NaN here too.
  if (!(x > 0.0)) return 1.0;
  if (std::isinf(x)) return 0.0;
  if (x < a + 1.0) return 1.0 - lower_series(a, x);
  return upper_fraction(a, x);
}

double chi_square_p(double x, int df) {
  if (df <= 0) return x > 1e-9 ? 0.0 : 1.0;
  if (!(x > 0.0)) return 1.0;
  // With x = 3.84 and df = 1 this asks for Q(0.5, 1.92); 1.92 is above 1.5, so the fraction
  // answers, about 0.05.
  const double q = upper_gamma_q(0.5 * df, 0.5 * x);
  return q < 0.0 ? 0.0 : (q > 1.0 ? 1.0 : q);
}

}  // namespace velutra::engine
