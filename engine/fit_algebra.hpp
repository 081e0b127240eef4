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

// An orthonormal basis (as columns) of the null space of a Gram matrix of
// small whole numbers, such as that of a design; no columns at full rank.
Eigen::MatrixXd null_space(const Eigen::MatrixXd& gram);

// The parameters (rows) that a null space involves.
std::vector<int> involved_parameters(const Eigen::MatrixXd& null);

// The variances of the parameters when the information `a` leaves the
// directions of `null` undetermined: the inverse of `a` on the rest. NaN
// for a parameter those directions involve.
Eigen::VectorXd variances_off(const Eigen::MatrixXd& a, const Eigen::MatrixXd& null);

}  // namespace velutra::engine
