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

void Profile_Pseudo_Voigt(float x, float x0, float eta, float H, float& dP_dx0, float& dP_dH,
                          float& dP_deta, float& P) {
  const Voigt_Value p = pseudo_voigt(x - x0, eta, H);
  dP_dx0 = p.d_x0;
  dP_dH = p.d_H;
  dP_deta = p.d_eta;
  P = p.value;
}

float Erfc_Approx(float x) { return erfc_fit<float>(x); }
double Erfc_Approx_Dp(double x) { return erfc_fit<double>(x); }

float Erfc_Derivative(float x) { return -1.1283792f * std::exp(-x * x); }
double Erfc_Derivative_Dp(double x) { return -Two_Over_Sqrt_Pi * std::exp(-x * x); }

std::complex<double> Detail::exp_e1(std::complex<double> z) {
  using C = std::complex<double>;
  constexpr double Euler_Gamma = 0.5772156649015328;
  const long double r = std::abs(std::complex<long double>(z.real(), z.imag()));
  if (r == 0.0L) return {1.0e300, 0.0};
  if (r <= 10.0L || (z.real() <= 0.0 && r < 20.0L)) {
    C s = 1.0, c = 1.0;
    for (int k = 1; k <= 150; ++k) {
      const double kd = k;
      c = -c * kd * z / ((kd + 1.0) * (kd + 1.0));
      s += c;
      if (std::abs(c) <= 1.0e-15 * std::abs(s)) break;
    }
    const C e1 = -Euler_Gamma - std::log(z) + z * s;
    return std::exp(z) * e1;
  }
  C t = 0.0;
  for (int k = 120; k >= 1; --k) {
    const double kd = k;
    t = kd / (1.0 + kd / (z + t));
  }
  C f = 1.0 / (z + t);
  // The fraction is continuous across the negative real axis; the cut of
  // E1 lies there, and the value from above is the principal one.
  if (z.real() <= 0.0 && std::abs(z.imag()) <= 1.0e-9) f -= C(0.0, ORBX_Kit::Pi) * std::exp(z);
  return f;
}

std::complex<double> Exp_E1_Complex(std::complex<double> z) { return exp_e1(z); }

}  // namespace ORBX_Peak_Shapes
