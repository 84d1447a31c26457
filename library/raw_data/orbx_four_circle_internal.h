// Small vector helpers shared by the sources of ORBX_Four_Circle.
#pragma once

#include <cmath>

#include "orbx_four_circle.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Four_Circle::Internal {

// The degree wrappers and the by-value vector and matrix helpers hold no state; angles stay in
// degrees and single precision throughout.
inline float Sind(float a) { return ORBX_Numerics::Sine_Degrees_sp(a); }
inline float Cosd(float a) { return ORBX_Numerics::Cosine_Degrees_sp(a); }
inline float Asind(float x) { return ORBX_Numerics::Arcsin_Degrees_sp(x); }
inline float Acosd(float x) { return ORBX_Numerics::Arccos_Degrees_sp(x); }
inline float Atan2d(float y, float x) { return ORBX_Numerics::Arctan2_Degrees_sp(y, x); }

inline float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Zero for a null vector, so test the result before dividing by it.
inline float Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// Right-handed: (0,1,0) x (0,0,1) gives (1,0,0), the laboratory rule x = y x z.
inline Vec3 Cross(const Vec3& u, const Vec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
inline Vec3 Scaled(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vec3 Apply(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
// Dots the columns of m with v; for a rotation matrix this undoes Apply without building the
// transpose.
inline Vec3 Apply_Transposed(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  return r;
}
// Order matters: applying Product(a, b) to a vector acts with b first, then a.
inline Mat3 Product(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}
inline Mat3 Transposed(const Mat3& a) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[j][i];
  return r;
}
// Zero counts as positive, so the result is never 0 and can serve as a factor.
inline float Sign_Of(float x) { return x < 0.0f ? -1.0f : 1.0f; }

}  // namespace ORBX_Four_Circle::Internal
