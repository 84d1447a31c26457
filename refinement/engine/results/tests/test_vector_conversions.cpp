// Vector and angle conversions: oblique axes, spherical moments into
// components along the axes of a cell, and the affine helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/results/vector_conversions.h"
#include "symmetry/orbx_cell.h"

namespace {

using Results::Matrix3;
using Results::Vector3;

const Matrix3 Unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

void Expect_Near(const Vector3& got, const Vector3& want, float tol, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " " << i;
}

TEST(Vector_Conversions, AnglesOnObliqueAxes) {
  // Orthogonal axes give the Cartesian components; 120 degrees the
  // components along hexagonal a and b.
  const float r = 2.0f, phi = 35.0f, theta = 70.0f;
  const float d = 0.017453292519943295f;
  Expect_Near(Results::Angles_To_Vector(r, phi, theta, 90.0f),
              {r * std::sin(theta * d) * std::cos(phi * d), r * std::sin(theta * d) * std::sin(phi * d),
               r * std::cos(theta * d)},
              1e-6f, "gamma 90");
  Expect_Near(Results::Angles_To_Vector(1.0f, 90.0f, 90.0f, 120.0f), {0.57735f, 1.1547f, 0.0f}, 1e-4f,
              "gamma 120");
}

TEST(Vector_Conversions, SphericalMomentsAlongTheAxesOfACell) {
  Expect_Near(Results::Spherical_To_Crystal(2.0f, 30.0f, 60.0f, Unit, {1, 1, 1}),
              {2.0f * 0.8660254f * 0.8660254f, 2.0f * 0.8660254f * 0.5f, 1.0f}, 1e-6f, "unit");
  // A hexagonal cell: a moment along Cartesian y (phi 90, theta 90) has
  // components along the unit vectors a and b whose sum a/|a| m_a + b/|b|
  // m_b is the moment itself.
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 120.0f}, cell);
  Matrix3 M{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = static_cast<float>(cell.Orth_Cr_cel[i][j]);
  const Vector3 m = Results::Spherical_To_Crystal(3.0f, 90.0f, 90.0f, M, {4.0f, 4.0f, 6.0f});
  Vector3 back{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      back[i] += static_cast<float>(cell.Cr_Orth_cel[i][j]) * m[j] / cell.lengths[j];
  const double norm = std::sqrt(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]);
  EXPECT_NEAR(norm, 3.0, 1e-5);
  Vector3 direct{};
  const Vector3 cart_y{0.0f, 3.0f, 0.0f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) direct[i] += static_cast<float>(cell.Orth_Cr_cel[i][j]) * cart_y[j];
  Expect_Near(m, {direct[0] * 4.0f, direct[1] * 4.0f, direct[2] * 6.0f}, 1e-5f, "hexagonal");
}

TEST(Vector_Conversions, AffineHelpers) {
  const Matrix3 M{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}}};
  Expect_Near(Results::Cartesian_To_Crystal(M, {1, 2, 3}, {10, 20, 30}, 0), {2, -1, 6}, 0, "k 0");
  Expect_Near(Results::Cartesian_To_Crystal(M, {1, 2, 3}, {10, 20, 30}, 1), {12, 19, 36}, 0, "k 1");
  Vector3 x{1, 2, 3};
  Results::Apply_Matrix_Vector(M, {1, 2, 3}, x);
  Expect_Near(x, {0, 0, 0}, 0, "o = x");
  x = {2, 3, 4};
  Results::Apply_Matrix_Vector(M, {1, 1, 1}, x);
  // M^T (1, 2, 3) = (-2, 1, 6).
  Expect_Near(x, {-2, 1, 6}, 0, "transpose");
}

}  // namespace
