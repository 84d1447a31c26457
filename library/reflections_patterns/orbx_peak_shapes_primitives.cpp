// Gaussian, Lorentzian and pseudo-Voigt peaks, the error function and the
// scaled exponential integral.
#include "orbx_peak_shapes.h"

#include <cmath>
#include <complex>

#include "orbx_peak_shapes_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Peak_Shapes {

using namespace Detail;

void Profile_Gaussian(float x, float x0, float H, float& dG_dx0, float& dG_dH, float& G) {
  const Kernel_Value g = gaussian(x - x0, H);
  dG_dx0 = g.d_x0;
  dG_dH = g.d_H;
  G = g.value;
}

void Profile_Lorentzian(float x, float x0, float H, float& dL_dx0, float& dL_dH, float& L) {
  const Kernel_Value l = lorentzian(x - x0, H);
  dL_dx0 = l.d_x0;
  dL_dH = l.d_H;
  L = l.value;
}

float Erfc_Approx(float x) { return erfc_fit<float>(x); }
double Erfc_Approx_Dp(double x) { return erfc_fit<double>(x); }

float Erfc_Derivative(float x) { return -1.1283792f * std::exp(-x * x); }
double Erfc_Derivative_Dp(double x) { return -Two_Over_Sqrt_Pi * std::exp(-x * x); }

std::complex<double> Detail::exp_e1(std::complex<double> z) {
  using C = std::complex<double>;
  constexpr double Euler_Gamma = 0.5772156649015328;
  // The time-of-flight profiles take two of these at every point of every
  // peak: the complex operations are written out (the library's checked
  // complex division and hypot cost several times the arithmetic), and
  // moduli are compared squared.
  const long double x = z.real(), y = z.imag();
  const long double r = std::sqrt(x * x + y * y);
  if (r == 0.0L) return {1.0e300, 0.0};
  if (r <= 10.0L || (z.real() <= 0.0 && r < 20.0L)) {
    C s = 1.0, c = 1.0;
    for (int k = 1; k <= 150; ++k) {
      const double kd = k;
      c = -c * kd * z / ((kd + 1.0) * (kd + 1.0));
      s += c;
      if (std::norm(c) <= 1.0e-30 * std::norm(s)) break;
    }
    const C e1 = -Euler_Gamma - std::log(z) + z * s;
    return std::exp(z) * e1;
  }
  // exp(z) E1(z) = 1/g, g = z + 1/(1 + 1/(z + 2/(1 + 2/(z + ...)))): the
  // fraction of partial numerators a_j = ceil(j/2) and denominators 1, z,
  // 1, z, ... after z, evaluated forwards (modified Lentz) to the
  // precision of a double, at most to the depth of 120 pairs.
  constexpr double Tiny = 1.0e-150, Eps2 = 9.0e-32;  // (3e-16)^2
  const double a = z.real(), b = z.imag();
  double gr = a, gi = b, cr = a, ci = b, dr = 0.0, di = 0.0;
  for (int j = 1; j <= 240; ++j) {
    const double aj = static_cast<double>((j + 1) / 2);
    const double br = j % 2 == 1 ? 1.0 : a, bi = j % 2 == 1 ? 0.0 : b;
    // D = 1/(b + a D)
    double xr = br + aj * dr, xi = bi + aj * di;
    if (std::abs(xr) + std::abs(xi) < Tiny) xr = Tiny;
    double n = 1.0 / (xr * xr + xi * xi);
    dr = xr * n, di = -xi * n;
    // C = b + a/C
    n = aj / (cr * cr + ci * ci);
    cr = br + cr * n, ci = bi - ci * n;
    if (std::abs(cr) + std::abs(ci) < Tiny) cr = Tiny;
    // g = g C D
    const double er = cr * dr - ci * di, ei = cr * di + ci * dr;
    const double hr = gr * er - gi * ei;
    gi = gr * ei + gi * er, gr = hr;
    if ((er - 1.0) * (er - 1.0) + ei * ei < Eps2) break;
  }
  const double inv = 1.0 / (gr * gr + gi * gi);
  C f(gr * inv, -gi * inv);
  // The fraction is continuous across the negative real axis; the cut of
  // E1 lies there, and the value from above is the principal one.
  if (z.real() <= 0.0 && std::abs(z.imag()) <= 1.0e-9) f -= C(0.0, ORBX_Kit::Pi) * std::exp(z);
  return f;
}

std::complex<double> Exp_E1_Complex(std::complex<double> z) { return exp_e1(z); }

}  // namespace ORBX_Peak_Shapes
