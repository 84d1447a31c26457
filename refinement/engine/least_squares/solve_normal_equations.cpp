// Solution and inverse of the normal equations.
//
// A symmetric matrix that is clearly positive definite goes through LAPACK's
// Cholesky factorisation in double precision (dpotrf, dpotrs, dpotri of the
// optimised BLAS), after a symmetric equilibration by powers of two, which
// is exact.  Everything else - a matrix that is not symmetric, not finite,
// not positive definite or nearly singular - takes the Gauss-Jordan pass:
// the rows are equilibrated (divided by their largest element) and never
// moved, a permutation records which row pivots each column, and the double
// precision work matrix is kept by rows so that the elimination sweeps
// contiguous memory.  A singular pivot there stops the run as it always
// did.  Both give the inverse and the solution in double precision, rounded
// to single at the end, and the same condition estimate.
#include <cmath>
#include <vector>

#include "engine/least_squares/least_squares.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"

extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda,
             double* b, const int* ldb, int* info, std::size_t);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
}

namespace Least_Squares {

namespace {

// row(j) -= f pivot(j), j < n: the inner loop of the elimination, written
// for two independent lanes so that it runs at the machine's double width.
void Subtract_Multiple(double* __restrict row, const double* __restrict pivot, double f, int n) {
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    row[j] -= pivot[j] * f;
    row[j + 1] -= pivot[j + 1] * f;
    row[j + 2] -= pivot[j + 2] * f;
    row[j + 3] -= pivot[j + 3] * f;
  }
  for (; j < n; ++j) row[j] -= pivot[j] * f;
}

// Element (r, c) of the column-major matrix, counted from 0.
float& Element(std::span<float> matrix, int ld, int r, int c) {
  return matrix[static_cast<std::size_t>(r) +
                static_cast<std::size_t>(c) * static_cast<std::size_t>(ld)];
}

// The largest absolute row sum of the leading n x n block.
double Row_Sum_Norm(std::span<float> matrix, int ld, int n) {
  double norm = 0.0;
  for (int k = 0; k < n; ++k) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += std::abs(static_cast<double>(Element(matrix, ld, k, j)));
    norm = std::max(norm, sum);
  }
  return norm;
}

// The smallest square of a Cholesky pivot of the equilibrated matrix (whose
// diagonal is between 1/4 and 1).  Below it the equilibrated condition is
// about a million or more, and the two methods' rounding errors may reach
// the single-precision results: such a matrix goes to Gauss-Jordan, which
// gives what it always gave and says whether the matrix is singular.
constexpr double Smallest_Cholesky_Pivot = 1e-6;

// The Cholesky path; false (nothing changed) when the matrix is not one for
// it.
bool Cholesky_Solution(std::span<float> matrix, int ld, std::span<float> vector, int n,
                       float& condition) {
  const auto M = [&](int r, int c) -> float& { return Element(matrix, ld, r, c); };
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> d(un);
  for (int k = 0; k < n; ++k) {
    const double diagonal = M(k, k);
    if (!(diagonal > 0.0) || !std::isfinite(diagonal) ||
        !std::isfinite(vector[static_cast<std::size_t>(k)]))
      return false;
    int e = 0;
    std::frexp(diagonal, &e);
    const int half = e >= 0 ? (e + 1) / 2 : -(-e / 2);  // e/2 rounded up
    d[static_cast<std::size_t>(k)] = std::ldexp(1.0, -half);
  }
  std::vector<double> a(un * un);
  for (int c = 0; c < n; ++c)
    for (int r = c; r < n; ++r) {
      const float x = M(r, c);
      if (x != M(c, r) || !std::isfinite(x)) return false;
      a[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * un] =
          static_cast<double>(x) * d[static_cast<std::size_t>(r)] * d[static_cast<std::size_t>(c)];
    }
  int info = 0;
  dpotrf_("L", &n, a.data(), &n, &info, 1);
  if (info != 0) return false;
  for (int k = 0; k < n; ++k) {
    const double l = a[static_cast<std::size_t>(k) * (un + 1)];
    if (!(l * l >= Smallest_Cholesky_Pivot)) return false;
  }
  std::vector<double> b(un);
  for (int k = 0; k < n; ++k)
    b[static_cast<std::size_t>(k)] =
        static_cast<double>(vector[static_cast<std::size_t>(k)]) * d[static_cast<std::size_t>(k)];
  const int one = 1;
  dpotrs_("L", &n, &one, a.data(), &n, b.data(), &n, &info, 1);
  if (info != 0) return false;
  dpotri_("L", &n, a.data(), &n, &info, 1);
  if (info != 0) return false;
  const double norm = Row_Sum_Norm(matrix, ld, n);
  double inverse_norm = 0.0;
  for (int r = 0; r < n; ++r) {
    double sum = 0.0;
    for (int c = 0; c < n; ++c) {
      const std::size_t lo = static_cast<std::size_t>(std::max(r, c)),
                        hi = static_cast<std::size_t>(std::min(r, c));
      const float x = static_cast<float>(a[lo + hi * un] * d[static_cast<std::size_t>(r)] *
                                         d[static_cast<std::size_t>(c)]);
      M(r, c) = x;
      sum += std::abs(x);
    }
    inverse_norm = std::max(inverse_norm, sum);
    vector[static_cast<std::size_t>(r)] =
        static_cast<float>(b[static_cast<std::size_t>(r)] * d[static_cast<std::size_t>(r)]);
  }
  condition = static_cast<float>(norm * inverse_norm);
  return true;
}

void Gauss_Jordan(std::span<float> matrix, int ld, std::span<float> vector, int n,
                  float& condition) {
  const auto M = [&](int r, int c) -> float& { return Element(matrix, ld, r, c); };
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> a(un * un), b(un), s(un);
  std::vector<int> perm(un);
  double norm = 0.0;
  for (int k = 0; k < n; ++k) {
    double big = 0.0, sum = 0.0;
    double* row = &a[static_cast<std::size_t>(k) * un];
    for (int j = 0; j < n; ++j) {
      row[j] = M(k, j);
      big = std::max(big, std::abs(row[j]));
      sum += std::abs(row[j]);
    }
    norm = std::max(norm, sum);
    s[static_cast<std::size_t>(k)] = big;
    b[static_cast<std::size_t>(k)] = vector[static_cast<std::size_t>(k)] / big;
    for (int j = 0; j < n; ++j) row[j] /= big;
    perm[static_cast<std::size_t>(k)] = k;
  }
  for (int v = 0; v < n; ++v) {
    int best = v;
    for (int m = v + 1; m < n; ++m)
      if (std::abs(a[static_cast<std::size_t>(perm[static_cast<std::size_t>(m)]) * un + v]) >
          std::abs(a[static_cast<std::size_t>(perm[static_cast<std::size_t>(best)]) * un + v]))
        best = m;
    std::swap(perm[static_cast<std::size_t>(v)], perm[static_cast<std::size_t>(best)]);
    const std::size_t pr = static_cast<std::size_t>(perm[static_cast<std::size_t>(v)]);
    double* prow = &a[pr * un];
    const double p = prow[v];
    if (!(std::abs(p) >= 1e-37))
      Run_Services::Raise_Fault(
          {.Screen_Lines = {" Singular matrix!!, fix some parameters!"},
           .Box_Text = " Singular Matrix!! ",
           .Listing_Lines = {" ==> Singular matrix!!, fix some parameters!"}});
    const double inv = 1.0 / p;
    for (int j = 0; j < n; ++j) prow[j] *= inv;
    prow[v] = inv;
    b[pr] *= inv;
    for (int m = 0; m < n; ++m) {
      if (m == v) continue;
      const std::size_t r = static_cast<std::size_t>(perm[static_cast<std::size_t>(m)]);
      double* row = &a[r * un];
      const double f = row[v];
      if (f == 0.0) continue;  // the row is unchanged by this column
      Subtract_Multiple(row, prow, f, n);
      row[v] = -prow[v] * f;
      b[r] -= b[pr] * f;
    }
  }
  // The work matrix holds, at row perm(v), row v of the inverse of the
  // pivot-ordered system: inverse(v, c) = work(perm(v), j) with perm(j) = c,
  // then each column divided by its row's scale.
  std::vector<int> position(un);
  for (int j = 0; j < n; ++j)
    position[static_cast<std::size_t>(perm[static_cast<std::size_t>(j)])] = j;
  double inverse_norm = 0.0;
  for (int v = 0; v < n; ++v) {
    const double* row = &a[static_cast<std::size_t>(perm[static_cast<std::size_t>(v)]) * un];
    double sum = 0.0;
    for (int c = 0; c < n; ++c) {
      const float x = static_cast<float>(row[position[static_cast<std::size_t>(c)]] /
                                         s[static_cast<std::size_t>(c)]);
      M(v, c) = x;
      sum += std::abs(x);
    }
    inverse_norm = std::max(inverse_norm, sum);
    vector[static_cast<std::size_t>(v)] =
        static_cast<float>(b[static_cast<std::size_t>(perm[static_cast<std::size_t>(v)])]);
  }
  condition = static_cast<float>(norm * inverse_norm);
}

}  // namespace

void Solve_Normal_Equations(std::span<float> matrix, int ld, std::span<float> vector, int n,
                            float& condition) {
  if (n <= 0) {
    condition = 0.0f;
    return;
  }
  if (n == 1) {
    float& a = Element(matrix, ld, 0, 0);
    a = 1.0f / a;
    vector[0] *= a;
    condition = 1.0f;
    return;
  }
  if (!Cholesky_Solution(matrix, ld, vector, n, condition))
    Gauss_Jordan(matrix, ld, vector, n, condition);
}

}  // namespace Least_Squares
