#include "engine/fit_algebra.hpp"

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <cmath>
#include <limits>

namespace velutra::engine {
namespace {

// Cholesky when every pivot keeps a fair share of its diagonal entry;
// below that the factor says more about rounding than about the matrix.
bool safe_cholesky(const Eigen::MatrixXd& a, Eigen::LLT<Eigen::MatrixXd>& llt, double least_share) {
  llt.compute(a);
  if (llt.info() != Eigen::Success) return false;
  const Eigen::MatrixXd& l = llt.matrixLLT();
  for (Eigen::Index i = 0; i < a.rows(); ++i) {
    if (!(a(i, i) > 0.0) || !(l(i, i) * l(i, i) > least_share * a(i, i))) return false;
  }
  return true;
}

}  // namespace

Eigen::VectorXd solve_semidefinite(const Eigen::MatrixXd& a, const Eigen::VectorXd& b) {
  if (a.rows() == 0) return Eigen::VectorXd(0);
  Eigen::LLT<Eigen::MatrixXd> llt;
  // Newton steps must follow directions of very little information too:
  // that is where a parameter running off shows.
  if (safe_cholesky(a, llt, 1e-15)) {
    Eigen::VectorXd x = llt.solve(b);
    if (x.allFinite()) return x;
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(a);
  const Eigen::VectorXd& values = eig.eigenvalues();
  const double floor = 1e-15 * std::max(1.0, values.cwiseAbs().maxCoeff());
  const Eigen::VectorXd along = eig.eigenvectors().transpose() * b;
  Eigen::VectorXd scaled = Eigen::VectorXd::Zero(a.rows());
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    if (values[i] > floor) scaled[i] = along[i] / values[i];
  }
  return eig.eigenvectors() * scaled;
}

Eigen::VectorXd inverse_diagonal(const Eigen::MatrixXd& a) {
  const Eigen::Index k = a.rows();
  Eigen::VectorXd out(k);
  if (k == 0) return out;
  Eigen::LLT<Eigen::MatrixXd> llt;
  if (safe_cholesky(a, llt, 1e-12)) {
    const Eigen::MatrixXd inverse = llt.solve(Eigen::MatrixXd::Identity(k, k));
    if (inverse.allFinite()) return inverse.diagonal();
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(a);
  const Eigen::VectorXd& values = eig.eigenvalues();
  const Eigen::MatrixXd& vectors = eig.eigenvectors();
  const double floor = 1e-12 * std::max(1e-300, values.cwiseAbs().maxCoeff());
  for (Eigen::Index p = 0; p < k; ++p) {
    double variance = 0.0, unresolved = 0.0;
    for (Eigen::Index i = 0; i < k; ++i) {
      const double u = vectors(p, i);
      if (values[i] > floor) variance += u * u / values[i];
      else unresolved += u * u;
    }
    out[p] = unresolved > 1e-10 ? std::numeric_limits<double>::quiet_NaN() : variance;
  }
  return out;
}

std::vector<int> dependent_parameters(const Eigen::MatrixXd& gram) {
  std::vector<int> out;
  if (gram.rows() == 0) return out;
  Eigen::FullPivLU<Eigen::MatrixXd> lu(gram);
  lu.setThreshold(1e-9);
  if (lu.rank() == gram.rows()) return out;
  const Eigen::MatrixXd kernel = lu.kernel();
  for (Eigen::Index p = 0; p < gram.rows(); ++p) {
    const double largest = kernel.row(p).cwiseAbs().maxCoeff();
    if (largest > 1e-8 * kernel.cwiseAbs().maxCoeff()) out.push_back(static_cast<int>(p));
  }
  return out;
}

}  // namespace velutra::engine
