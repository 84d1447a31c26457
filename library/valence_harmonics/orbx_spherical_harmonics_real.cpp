// Associated Legendre functions by upward recurrence in the order, and the
// real spherical harmonics built on them.
#include <algorithm>
#include <cmath>

#include "orbx_spherical_harmonics_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Spherical_Harmonics {

namespace Internal {

double Normalisation(int l, int m) {
  double f = 2.0 * l + 1.0;
  if (m == 0) return std::sqrt(f / (4.0 * ORBX_Kit::Pi));
  for (int i = l - m + 1; i <= l + m; ++i) f /= static_cast<double>(i);
  return std::sqrt(f / (2.0 * ORBX_Kit::Pi));
}

}  // namespace Internal

namespace {

// c P_l^m(z) in single precision, times N in double, rounded to single.
float Harmonic_Value(int l, int m, float c, float z) {
  if (l < 0 || m < 0 || m > l) return 0.0f;
  return static_cast<float>(static_cast<double>(c * Legendre_Plm(l, m, z)) *
                            Internal::Normalisation(l, m));
}

}  // namespace

float Legendre_Plm(int l, int m, float x) {
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  float p = 1.0f;
  if (m > 0) {
    const float s = std::sqrt((1.0f - x) * (1.0f + x));
    float f = 1.0f;
    for (int i = 0; i < m; ++i) {
      p = -p * f * s;
      f += 2.0f;
    }
  }
  if (l == m) return p;
  float q = x * static_cast<float>(2 * m + 1) * p;
  if (l == m + 1) return q;
  float r = q;
  for (int n = m + 2; n <= l; ++n) {
    r = (x * static_cast<float>(2 * n - 1) * q - static_cast<float>(n + m - 1) * p) /
        static_cast<float>(n - m);
    p = q;
    q = r;
  }
  return r;
}

float Real_Spherical_Harmonic_Angles(int l, int m, int p, float theta, float phi) {
  const float x = static_cast<float>(std::cos(theta * ORBX_Kit::Degrees_To_Radians));
  const float a = static_cast<float>(m) * phi;
  const double ar = a * ORBX_Kit::Degrees_To_Radians;
  const float c = static_cast<float>(p > 0 ? std::cos(ar) : std::sin(ar));
  return Harmonic_Value(l, m, c, x);
}

float Real_Spherical_Harmonic(int l, int m, int p, const Vector3& v) {
  Vector3 u = v;
  const float g = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (std::fabs(g - 1.0f) > 2e-5f) {
    if (g <= 1e-5f) return 0.0f;
    const float s = std::sqrt(g);
    for (float& c : u) c /= s;
  }
  // A vector within rounding of unit length along the axis may carry a z a
  // little beyond 1, where the Legendre function would give 0 for every
  // order; the direction is the axis itself.
  const float z = std::clamp(u[2], -1.0f, 1.0f);
  const bool on_axis = std::fabs(1.0f - z) < 1e-5f || std::fabs(z + 1.0f) < 1e-5f;
  const float phi = on_axis ? 0.0f : std::atan2(u[1], u[0]);
  const float a = static_cast<float>(m) * phi;
  const float c = p > 0 ? std::cos(a) : std::sin(a);
  return Harmonic_Value(l, m, c, z);
}

float Density_Normalized_Harmonic(int l, int m, int p, const Vector3& v) {
  if (l < 0 || m < 0 || l > Max_Density_Order || m > l) return 0.0f;
  const int plane = p >= 1 ? 1 : 2;
  return static_cast<float>(static_cast<double>(Real_Spherical_Harmonic(l, m, p, v)) *
                            Density_Harmonic_Factor(l, m, plane));
}

}  // namespace ORBX_Spherical_Harmonics
