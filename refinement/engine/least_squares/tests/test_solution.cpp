// The solution of the normal equations: the Cholesky path beside numpy's
// solution and inverse, and the Gauss-Jordan path for what Cholesky does
// not take (not symmetric, not positive definite, nearly singular).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/least_squares/least_squares.h"

namespace {

namespace ls = Least_Squares;

// A column-major matrix with leading dimension ld.
struct System {
  int n, ld;
  std::vector<float> a, b;
  float& A(int i, int j) { return a[static_cast<std::size_t>(i + j * ld)]; }
};

// The residuals of A x = b and A inv = I against the original matrix.
void Expect_Solved(System original, System solved, double tolerance, const char* what) {
  const int n = original.n;
  for (int i = 0; i < n; ++i) {
    double ax = 0;
    for (int j = 0; j < n; ++j) ax += original.A(i, j) * solved.b[static_cast<std::size_t>(j)];
    EXPECT_NEAR(ax, original.b[static_cast<std::size_t>(i)], tolerance) << what << " row " << i;
    for (int j = 0; j < n; ++j) {
      double ai = 0;
      for (int k = 0; k < n; ++k) ai += original.A(i, k) * solved.A(k, j);
      EXPECT_NEAR(ai, i == j ? 1.0 : 0.0, tolerance) << what << " " << i << " " << j;
    }
  }
}

// tools/least_squares/normal_solution_reference.py: an integer normal
// matrix (exact in single precision) with numpy's solution and inverse.
TEST(Solution, TheSolutionAndTheInverseAreNumpysRoundedToSingle) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/normal_solution.txt");
  int n = 0;
  ASSERT_TRUE(in >> n);
  System s{n, n + 2, std::vector<float>(static_cast<std::size_t>((n + 2) * n)),
           std::vector<float>(static_cast<std::size_t>(n))};
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) in >> s.A(r, c);
  for (float& v : s.b) in >> v;
  std::vector<double> x(static_cast<std::size_t>(n)), inv(static_cast<std::size_t>(n * n));
  for (double& v : x) in >> v;
  for (double& v : inv) in >> v;
  ASSERT_TRUE(in);
  float condition = 0;
  ls::Solve_Normal_Equations(s.a, s.ld, s.b, n, condition);
  // Both in double precision: the same to the last single-precision digit
  // but for a rounding boundary between them (one unit at most).
  for (int r = 0; r < n; ++r) {
    const float want = static_cast<float>(x[static_cast<std::size_t>(r)]);
    EXPECT_NEAR(s.b[static_cast<std::size_t>(r)], want, std::abs(want) * 1.2e-7f) << r;
    for (int c = 0; c < n; ++c) {
      const float w = static_cast<float>(inv[static_cast<std::size_t>(r * n + c)]);
      EXPECT_NEAR(s.A(r, c), w, std::abs(w) * 1.2e-7f) << r << " " << c;
    }
  }
  EXPECT_GT(condition, 1.0f);
}

// What the Cholesky factorisation does not take still has its solution.
TEST(Solution, MatricesForGaussJordanAreSolvedToo) {
  struct Case {
    const char* what;
    System s;
  };
  const float nearly_one = std::nextafter(1.0f, 0.0f);
  const Case cases[] = {
      {"not symmetric", {3, 3, {4, 1, 0, 2, 5, 1, 0, 3, 6}, {1, 2, 3}}},
      {"indefinite", {2, 2, {1, 2, 2, 1}, {1, -1}}},
      {"negative diagonal", {2, 2, {-2, 0.5f, 0.5f, 3}, {1, 1}}},
      {"nearly singular", {2, 2, {1, nearly_one, nearly_one, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    System s = c.s;
    float condition = 0;
    ls::Solve_Normal_Equations(s.a, s.ld, s.b, s.n, condition);
    // The nearly singular case loses what its condition (about 1e7) costs.
    Expect_Solved(c.s, s, std::string(c.what) == "nearly singular" ? 2.0 : 1e-5, c.what);
    EXPECT_GT(condition, 1.0f) << c.what;
  }
}

}  // namespace
