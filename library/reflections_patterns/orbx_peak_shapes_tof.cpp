// Time-of-flight back-to-back exponentials convoluted with a Gaussian, and
// with the Lorentzian part of a pseudo-Voigt through exp(z) E1(z).
#include <cmath>
#include <complex>

#include "orbx_peak_shapes.h"
#include "orbx_peak_shapes_internal.h"

namespace ORBX_Peak_Shapes {

namespace {

using Detail::exp_erfc;
using Detail::gauss_slope;
using Detail::Two_Over_Sqrt_Pi;

constexpr double Sigma2_Per_H2 = 0.18033688011112042;  // 1/(8 ln 2)
constexpr double Two_Over_Pi = 0.6366197723675814;
constexpr double Gauss_Floor = 1.0e-30;  // below it the Gaussian derivatives are 0

struct Gauss_Part {
  double value = 0.0;
  double d_alpha = 0.0, d_beta = 0.0, d_delta = 0.0;
  double d_sigma2_core = 0.0;  // alpha^2 E + beta^2 M + 2/r^3 (...), times N
};

// Omega_G = N (E + M) with E = exp(u) erfc(y), M = exp(v) erfc(z).
Gauss_Part gauss_part(double delta, double alpha, double beta, double sigma2, bool derivatives) {
  Gauss_Part g;
  const double sum = alpha + beta;
  if (sum == 0.0) return g;
  const double N = alpha * beta / (2.0 * sum);
  const double r = std::sqrt(2.0 * sigma2);
  const double u = alpha / 2.0 * (alpha * sigma2 + 2.0 * delta);
  const double y = (delta + alpha * sigma2) / r;
  const double v = beta / 2.0 * (beta * sigma2 - 2.0 * delta);
  const double z = (beta * sigma2 - delta) / r;
  // The asymptotic branch for y, z >= 27 mends the text's product, which
  // gives 0 where the Gaussian is much wider than 1/alpha or 1/beta.
  const double E = exp_erfc(u, y);
  const double M = exp_erfc(v, z);
  g.value = N * (E + M);
  if (!derivatives || g.value <= Gauss_Floor) return g;
  // R = -2/sqrt(pi) exp(-y^2) exp(u) and S likewise with z and v; since
  // u - y^2 = v - z^2 = -delta^2/(2 sigma^2) both are one exponential that
  // can neither overflow nor need the stepped product.
  const double R = gauss_slope(delta, sigma2);
  const double S = R;
  // dN/dalpha (E + M) = 2 N Omega_G / alpha^2 = (E + M) beta^2 / (2 (alpha+beta)^2),
  // written without the division by alpha.
  g.d_delta = N * (alpha * E - beta * M);  // the (R - S)/r term is zero
  g.d_alpha = N * r * (y * E + R / 2.0) + (E + M) * beta * beta / (2.0 * sum * sum);
  g.d_beta = N * r * (z * M + S / 2.0) + (E + M) * alpha * alpha / (2.0 * sum * sum);
  g.d_sigma2_core =
      N * (alpha * alpha * E + beta * beta * M +
           2.0 / (r * r * r) * ((alpha * sigma2 - delta) * R + (beta * sigma2 + delta) * S));
  return g;
}

}  // namespace

namespace {

void btb_gauss(float delta, float alpha, float beta, float H, float eta, float& omega,
               Tof_Derivatives* record) {
  const double h = H;
  const double sigma2 = h * h * Sigma2_Per_H2;
  const Gauss_Part g = gauss_part(delta, alpha, beta, sigma2, record != nullptr);
  double gd[6] = {g.d_alpha, g.d_beta, g.d_delta, 0.0, g.d_sigma2_core * h * Sigma2_Per_H2, 0.0};
  if (!Tof_Lorentzian_On) {
    omega = static_cast<float>(g.value);
    if (record) {
      *record = {static_cast<float>(gd[0]), static_cast<float>(gd[1]),
                 static_cast<float>(gd[2]), static_cast<float>(gd[4] / (2.0 * Sigma2_Per_H2 * h)),
                 static_cast<float>(gd[4]), 0.0f};
    }
    return;
  }
  const double sum = static_cast<double>(alpha) + beta;
  const double N = sum == 0.0 ? 0.0 : static_cast<double>(alpha) * beta / (2.0 * sum);
  const std::complex<double> z1(static_cast<double>(alpha) * delta, alpha * h / 2.0);
  const std::complex<double> z2(-static_cast<double>(beta) * delta, beta * h / 2.0);
  const std::complex<double> f1 = Detail::exp_e1(z1), f2 = Detail::exp_e1(z2);
  const double L1 = -Two_Over_Pi * f1.imag(), L2 = -Two_Over_Pi * f2.imag();
  const double omega_L = N * (L1 + L2);
  const double e = eta;
  omega = static_cast<float>((1.0 - e) * g.value + e * omega_L);
  if (!record) return;
  // The -1/z terms of d/dz [exp(z) E1(z)] cancel between the two sides for
  // delta and H; the alpha and beta terms of N are written without 1/alpha^2.
  const double sq = sum * sum;
  const double ld[6] = {
      N * (delta * L1 + h / 2.0 * (-Two_Over_Pi * f1.real())) +
          (L1 + L2) * static_cast<double>(beta) * beta / (2.0 * sq),
      N * (-delta * L2 + h / 2.0 * (-Two_Over_Pi * f2.real())) +
          (L1 + L2) * static_cast<double>(alpha) * alpha / (2.0 * sq),
      N * (alpha * L1 - beta * L2),
      0.0,
      N / 2.0 * (alpha * (-Two_Over_Pi * f1.real()) + beta * (-Two_Over_Pi * f2.real())),
      0.0};
  double mixed[6];
  for (int i = 0; i < 6; ++i) mixed[i] = (1.0 - e) * gd[i] + e * ld[i];
  mixed[5] = omega_L - g.value;
  mixed[3] = mixed[4] / (2.0 * Sigma2_Per_H2 * h);
  *record = {
      {static_cast<float>(mixed[0]), static_cast<float>(mixed[1]), static_cast<float>(mixed[2]),
       static_cast<float>(mixed[3]), static_cast<float>(mixed[4])},
      static_cast<float>(mixed[5])};
}

void btb_gauss_dp(float delta, float alpha, float beta, float sigma2, float& omega,
                  Tof_Gauss_Derivatives* record) {
  const Gauss_Part g = gauss_part(delta, alpha, beta, sigma2, record != nullptr);
  omega = static_cast<float>(g.value);
  if (!record) return;
  const double ds2 = g.d_sigma2_core / 2.0;
  const double dH = ds2 * 2.0 * std::sqrt(Sigma2_Per_H2 * static_cast<double>(sigma2));
  *record = {static_cast<float>(g.d_alpha), static_cast<float>(g.d_beta),
             static_cast<float>(g.d_delta), static_cast<float>(ds2), static_cast<float>(dH)};
}

}  // namespace

void Profile_TOF_BtB_Gauss(float delta, float alpha, float beta, float H, float eta, float& omega) {
  btb_gauss(delta, alpha, beta, H, eta, omega, nullptr);
}
void Profile_TOF_BtB_Gauss(float delta, float alpha, float beta, float H, float eta, float& omega,
                           Tof_Derivatives& record) {
  btb_gauss(delta, alpha, beta, H, eta, omega, &record);
}
void Profile_TOF_BtB_Gauss_Dp(float delta, float alpha, float beta, float sigma2, float& omega) {
  btb_gauss_dp(delta, alpha, beta, sigma2, omega, nullptr);
}
void Profile_TOF_BtB_Gauss_Dp(float delta, float alpha, float beta, float sigma2, float& omega,
                              Tof_Gauss_Derivatives& record) {
  btb_gauss_dp(delta, alpha, beta, sigma2, omega, &record);
}

}  // namespace ORBX_Peak_Shapes
