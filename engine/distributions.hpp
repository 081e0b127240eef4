// Tail probabilities the tests report.
#pragma once

namespace velutra::engine {

// Upper regularized incomplete gamma function Q(a, x), a > 0, x >= 0.
double upper_gamma_q(double a, double x);

// P(X >= x) for X chi-square with `df` degrees of freedom. With no degrees
// of freedom the statistic is 0 and the p-value 1.
double chi_square_p(double x, int df);

}  // namespace velutra::engine
