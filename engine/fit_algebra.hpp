// The linear algebra of the model fits, safe for information matrices that
// are singular or nearly so (terms that cannot be told apart, parameters
// running off to infinity).
#pragma once

#include <Eigen/Core>
#include <vector>

namespace velutra::engine {

// The 97.5% point of the standard normal: 95% intervals are +- kZ95 SE.
inline constexpr double kZ95 = 1.959963984540054;

// x with A x = b for a symmetric positive semidefinite A: by Cholesky when
// A is safely positive definite, otherwise the minimum-norm solution over
// the directions A can resolve.
Eigen::VectorXd solve_semidefinite(const Eigen::MatrixXd& a, const Eigen::VectorXd& b);

// The diagonal of the inverse of a symmetric positive semidefinite A; NaN
// for an entry that leans on a direction A does not resolve.
Eigen::VectorXd inverse_diagonal(const Eigen::MatrixXd& a);

// The parameters (columns) that take part in a linear dependence among the
// columns of a Gram matrix; empty when it has full rank.
std::vector<int> dependent_parameters(const Eigen::MatrixXd& gram);

}  // namespace velutra::engine
