// What the sources of ORBX_Peak_Shapes share besides the profile kernels of
// the public header (which the asymmetric convolution evaluates per node):
// the error-function fit in both precisions and the overflow-safe product
// exp(u) f.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

#include "orbx_peak_shapes.h"
#include "text_math/kit_math.h"

namespace ORBX_Peak_Shapes::Detail {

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
