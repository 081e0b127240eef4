/*
 * Solves and inverts the symmetric matrices of the model fits, including singular ones. Solving
 * and inverting try a Cholesky factor first and fall back on an eigendecomposition when its pivots
 * are too small or the result is not finite. When the undetermined directions are known
 * beforehand, a basis of them from the Gram matrix lets the variances be computed on the remaining
 * directions alone. Parameters touched by undetermined directions get NaN instead of a number.
 */
#include "engine/fit_algebra.hpp"

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <Eigen/QR>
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
  // For the matrix with rows (1, 1) and (1, 1 + 1e-13) the second squared pivot is about 1e-13:
  // enough for the 1e-15 share used in solving, too little for the 1e-12 used in inverting. The
  // negated comparisons also reject NaN.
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
  // The scale is at least 1, so the floor never drops below 1e-15, even for a matrix of tiny
  // entries.
  const double floor = 1e-15 * std::max(1.0, values.cwiseAbs().maxCoeff());
  const Eigen::VectorXd along = eig.eigenvectors().transpose() * b;
  Eigen::VectorXd scaled = Eigen::VectorXd::Zero(a.rows());
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    // Components left at 0 are what makes the solution the one of minimum norm.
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
    // Each eigenvector adds its squared share of the parameter over its eigenvalue. For diag(4, 0)
    // the first entry is 1/4, while the second lies wholly on the zero eigenvalue and becomes NaN.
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

Eigen::MatrixXd null_space(const Eigen::MatrixXd& gram) {
  const Eigen::Index k = gram.rows();
  if (k == 0) return Eigen::MatrixXd(0, 0);
  Eigen::FullPivLU<Eigen::MatrixXd> lu(gram);
  lu.setThreshold(1e-9);
  if (lu.rank() == k) return Eigen::MatrixXd(k, 0);
  const Eigen::MatrixXd kernel = lu.kernel();
  // The LU kernel spans the null space but is not orthonormal; QR makes it so.
  const Eigen::HouseholderQR<Eigen::MatrixXd> qr(kernel);
  return qr.householderQ() * Eigen::MatrixXd::Identity(k, kernel.cols());
}

std::vector<int> involved_parameters(const Eigen::MatrixXd& null) {
  std::vector<int> out;
  for (Eigen::Index p = 0; p < null.rows(); ++p) {
    // The column test comes first because `maxCoeff` may not be called on an empty row.
    if (null.cols() > 0 && null.row(p).cwiseAbs().maxCoeff() > 1e-8) out.push_back(static_cast<int>(p));
  }
  return out;
}

Eigen::VectorXd variances_off(const Eigen::MatrixXd& a, const Eigen::MatrixXd& null) {
  const Eigen::Index k = a.rows();
  if (null.cols() == 0) return inverse_diagonal(a);
  // An orthonormal basis of the directions the information determines.
  const Eigen::HouseholderQR<Eigen::MatrixXd> qr(null);
  const Eigen::MatrixXd full = qr.householderQ() * Eigen::MatrixXd::Identity(k, k);
  // The leading columns of the full Q span `null`, so the remaining ones span its orthogonal
  // complement.
  const Eigen::MatrixXd rest = full.rightCols(k - null.cols());
  const Eigen::MatrixXd reduced = rest.transpose() * a * rest;
  Eigen::VectorXd out(k);
  // Averaging with the transpose removes the asymmetry that rounding leaves in the product.
  Eigen::LLT<Eigen::MatrixXd> llt(0.5 * (reduced + reduced.transpose()));
  if (llt.info() != Eigen::Success) {
    out.setConstant(std::numeric_limits<double>::quiet_NaN());
    return out;
  }
  const Eigen::MatrixXd cov = rest * llt.solve(Eigen::MatrixXd::Identity(rest.cols(), rest.cols())) * rest.transpose();
  out = cov.diagonal();
  for (int p : involved_parameters(null)) out[p] = std::numeric_limits<double>::quiet_NaN();
  return out;
}

}  // namespace velutra::engine
