// What the sources of ORBX_Peak_Shapes share: the profile kernels that the
// asymmetric convolution evaluates per node, the error-function fit in both
// precisions and the overflow-safe product exp(u) f.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

#include "text_math/kit_math.h"

namespace ORBX_Peak_Shapes::Detail {

// 2 sqrt(ln2/pi), 4 ln2 under the square root, 8 ln2, 2/pi, 16/pi.
inline constexpr float Gauss_Norm = 0.93943727f;
inline constexpr float Gauss_Root = 1.6651093f;
inline constexpr float Gauss_Slope = 5.545178f;
inline constexpr float Lorentz_Norm = 0.63661975f;
inline constexpr float Lorentz_Slope = 5.092958f;
inline constexpr float Gauss_Cut = 6.0f;  // FWHMs beyond which the Gaussian is 0

struct Kernel_Value {
  float value = 0.0f;
  float d_x0 = 0.0f;
  float d_H = 0.0f;
};

inline Kernel_Value gaussian(float d, float H) {
  Kernel_Value g;
  if (std::abs(d) / H > Gauss_Cut) return g;
  const float q = Gauss_Root * d / H;
  const float b = q * q;
  g.value = Gauss_Norm * std::exp(-b) / H;
  g.d_H = (2.0f * b - 1.0f) * g.value / H;
  g.d_x0 = Gauss_Slope * d * g.value / (H * H);
  return g;
}

inline Kernel_Value lorentzian(float d, float H) {
  Kernel_Value l;
  const float D = H * H + 4.0f * d * d;
  l.value = Lorentz_Norm * H / D;
  l.d_x0 = Lorentz_Slope * H * d / (D * D);
  l.d_H = Lorentz_Norm * (4.0f * d * d - H * H) / (D * D);
  return l;
}

struct Voigt_Value {
  float value = 0.0f;
  float d_x0 = 0.0f;
  float d_H = 0.0f;
  float d_eta = 0.0f;  // L - G
};

inline Voigt_Value pseudo_voigt(float d, float eta, float H) {
  const Kernel_Value g = gaussian(d, H);
  const Kernel_Value l = lorentzian(d, H);
  const float w = 1.0f - eta;
  return {w * g.value + eta * l.value, w * g.d_x0 + eta * l.d_x0, w * g.d_H + eta * l.d_H,
          l.value - g.value};
}

// Numerical Recipes' erfc fit; T = float computes in single precision with
// the constants rounded to it.
template <class T>
T erfc_fit(T x) {
  const T a = std::abs(x);
  const T t = T(1) / (T(1) + a / T(2));
  const T p =
      t *
      (T(1.00002368) +
       t * (T(0.37409196) +
            t * (T(0.09678418) +
                 t * (T(-0.18628806) +
                      t * (T(0.27886807) + t * (T(-1.13520398) +
                                                t * (T(1.48851587) + t * (T(-0.82215223) +
                                                                          t * T(0.17087277)))))))));
  const T e = t * std::exp(-a * a - T(1.26551223) + p);
  return x >= T(0) ? e : T(2) - e;
}

inline constexpr double Two_Over_Sqrt_Pi = 1.128379167096;

// exp(u) f without an overflowing intermediate: f g^n with g = exp(u/n),
// n = max(1, nint(0.003 u)).  The steps stop once the product is 0 or
// infinite, so that no argument makes the loop long.
inline double exp_times(double u, double f) {
  if (f == 0.0) return 0.0;
  const double steps = std::clamp(0.003 * u, 1.0, 1.0e6);
  const long n = std::max(1L, std::lround(steps));
  const double g = std::exp(u / static_cast<double>(n));
  double e = f * g;
  for (long i = 1; i < n && e != 0.0 && std::isfinite(e); ++i) e *= g;
  return e;
}

// -2/sqrt(pi) exp(-y^2) exp(u) of a convolved exponential: for every rate
// a, u - y^2 = -delta^2 / (2 sigma^2).
inline double gauss_slope(double delta, double sigma2) {
  return -Two_Over_Sqrt_Pi * std::exp(-delta * delta / (2.0 * sigma2));
}

// exp(u) erfc(y) of a convolved exponential (u - y^2 = -delta^2/(2 sigma^2)
// <= 0).  From y = 27 on erfc(y) underflows in double precision although
// the product does not: there the asymptotic series of erfc is used.
inline constexpr double Asymptotic_From = 27.0;
inline double exp_erfc(double u, double y) {
  if (y >= Asymptotic_From) {
    const double w = 2.0 * y * y;
    return std::exp(u - y * y) / (ORBX_Kit::Sqrt_Pi * y) *
           (1.0 - 1.0 / w + 3.0 / (w * w) - 15.0 / (w * w * w));
  }
  return exp_times(u, erfc_fit(y));
}

// exp(z) E1(z) by its power series (|z| <= 10, or Re z <= 0 and |z| < 20)
// or a 120-level continued fraction.
std::complex<double> exp_e1(std::complex<double> z);

}  // namespace ORBX_Peak_Shapes::Detail
