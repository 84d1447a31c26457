// Solution and inverse of the normal equations in one Gauss-Jordan pass.
//
// The rows are equilibrated (divided by their largest element) and never
// moved: a permutation records which row pivots each column.  The double
// precision work matrix is kept by rows so that the elimination sweeps
// contiguous memory.
#include <cmath>
#include <vector>

#include "engine/least_squares/least_squares.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"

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

}  // namespace

void Solve_Normal_Equations(std::span<float> matrix, int ld, std::span<float> vector, int n,
                            float& condition) {
  const auto M = [&](int r, int c) -> float& {
    return matrix[static_cast<std::size_t>(r) +
                  static_cast<std::size_t>(c) * static_cast<std::size_t>(ld)];
  };
  if (n <= 0) {
    condition = 0.0f;
    return;
  }
  if (n == 1) {
    M(0, 0) = 1.0f / M(0, 0);
    vector[0] *= M(0, 0);
    condition = 1.0f;
    return;
  }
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

}  // namespace Least_Squares
