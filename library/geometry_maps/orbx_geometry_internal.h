// What the sources of ORBX_Geometry share: the error setter, small vector
// arithmetic in the evaluation order of the texts, and the degree factor.
#pragma once

#include <cmath>
#include <string_view>

#include "orbx_geometry.h"

namespace ORBX_Geometry::Internal {

// Flag true and the message cut to Err_Geom_Mess_Length.
void Set_Error(std::string_view message);

// pi/180 and 180/pi in double precision; conversions multiply in double and
// round the product to single precision.
inline constexpr double Degrees_To_Radians = 0.017453292519943295;
inline constexpr double Radians_To_Degrees = 57.295779513082323;

inline bool Flag_Degrees(std::string_view flag) {
  return !flag.empty() && (flag[0] == 'D' || flag[0] == 'd');
}
inline float To_Radians(float a) { return static_cast<float>(a * Degrees_To_Radians); }
inline float To_Degrees(float a) { return static_cast<float>(a * Radians_To_Degrees); }

// m v, each component ((m_i1 v_1 + m_i2 v_2) + m_i3 v_3).
inline Vec3 Times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
inline Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline Mat3 Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

}  // namespace ORBX_Geometry::Internal
