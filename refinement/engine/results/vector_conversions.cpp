// Vector and angle conversions of the end-of-run writers.
#include "engine/results/vector_conversions.h"

#include <cmath>

namespace Results {

namespace {

// cos and sin of an angle in degrees, computed in double precision.
float Cos_Degrees(float angle) {
  // The product is formed in double and narrowed only at the end, so the degree-to-radian step
  // adds no float rounding of its own.
  return static_cast<float>(std::cos(static_cast<double>(angle) * 0.017453292519943295));
}
float Sin_Degrees(float angle) {
  return static_cast<float>(std::sin(static_cast<double>(angle) * 0.017453292519943295));
}

}  // namespace

// The component along the second axis is u / sin(gamma), and that axis's slant takes cot(gamma) u
// off the first. For r 1, phi 90, theta 90 and gamma 120, u is 1 and c is -0.577, so the result is
// (0.577, 1.155, 0).
Vector3 Angles_To_Vector(float r, float phi, float theta, float gamma) {
  const float c = Cos_Degrees(gamma) / Sin_Degrees(gamma);
  const float u = r * Sin_Degrees(phi) * Sin_Degrees(theta);
  return {r * Cos_Degrees(phi) * Sin_Degrees(theta) - c * u, u / Sin_Degrees(gamma),
          r * Cos_Degrees(theta)};
}

Vector3 Spherical_To_Crystal(float r, float phi, float theta, const Matrix3& M, const Vector3& s) {
  const Vector3 v{Cos_Degrees(phi) * Sin_Degrees(theta) * r,
                  Sin_Degrees(theta) * Sin_Degrees(phi) * r, Cos_Degrees(theta) * r};
  Vector3 out{};
  for (std::size_t i = 0; i < 3; ++i)
    out[i] = (M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2]) * s[i];
  return out;
}

Vector3 Cartesian_To_Crystal(const Matrix3& M, const Vector3& v, const Vector3& t, int k) {
  Vector3 out{};
  for (std::size_t i = 0; i < 3; ++i)
    out[i] = ((static_cast<float>(k) * t[i] + M[i][0] * v[0]) + M[i][1] * v[1]) + M[i][2] * v[2];
  return out;
}

void Apply_Matrix_Vector(const Matrix3& M, const Vector3& o, Vector3& x) {
  // The difference is complete before x is written, because each new component needs all three old
  // ones.
  const Vector3 d{x[0] - o[0], x[1] - o[1], x[2] - o[2]};
  for (std::size_t i = 0; i < 3; ++i) x[i] = M[0][i] * d[0] + M[1][i] * d[1] + M[2][i] * d[2];
}

}  // namespace Results
