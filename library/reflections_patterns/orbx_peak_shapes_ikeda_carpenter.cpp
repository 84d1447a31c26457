// The Ikeda-Carpenter moderator shape (J. Appl. Cryst. 18 (1985) 381)
// convoluted with a Gaussian or a pseudo-Voigt.  Its t^2 exp(-alpha t)
// term is the second difference of exp(-a t) over a = 0.95, 1.0 and 1.05
// alpha, so the shape is a sum of four convolved exponentials.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "orbx_peak_shapes.h"
#include "orbx_peak_shapes_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Peak_Shapes {

namespace {

using Detail::exp_erfc;
using Detail::gauss_slope;

constexpr double Sigma2_Per_H2 = 0.18033688011112042;
constexpr double Two_Over_Pi = 0.6366197723675814;
using ORBX_Kit::Pi;
constexpr double Step = 0.05;          // k: the fast rates are (1 -+ k) alpha and alpha
constexpr double Norm_Factor = 99.75;  // N = alpha (1 - k^2)/4 / k^2
constexpr double Storage_Constant = 81.799;
constexpr double Gauss_Floor = 1.0e-35;
// beta closer than this (relative to alpha) to 0.95, 1 or 1.05 alpha makes
// a coefficient's denominator vanish although the shape stays finite.
constexpr double Near_Pole = 1.0e-4;

struct Result {
  double omega = 0.0;
  std::array<double, 7> d{};  // alpha, beta, delta, sigma2, H, eta, kappa
};

// exp(u) erfc(y) of one rate and its partial derivatives.
struct Rate_Term {
  double Q = 0.0, dQ_da = 0.0, dQ_ddelta = 0.0, dQ_dsigma2 = 0.0;
};

Rate_Term rate_term(double a, double delta, double sigma2, double r, double slope) {
  Rate_Term t;
  const double u = a * (a * sigma2 - 2.0 * delta) / 2.0;
  const double y = (a * sigma2 - delta) / r;
  t.Q = exp_erfc(u, y);
  t.dQ_da = r * (y * t.Q + slope / 2.0);
  t.dQ_ddelta = -a * t.Q - slope / r;
  t.dQ_dsigma2 = a * a * t.Q / 2.0 + slope * (a * sigma2 + delta) / (r * r * r);
  return t;
}

Result ikeda_carpenter(double delta, double alpha, double beta, double H, double eta, double kappa,
                       double lambda, bool derivatives) {
  Result res;
  if (alpha == 0.0) return res;  // no moderator pulse: N = 0
  const double lambda2 = lambda * lambda;
  const double R = std::exp(-Storage_Constant / (kappa * lambda2));
  const double dR_dkappa = R == 0.0 ? 0.0 : R * Storage_Constant / (kappa * kappa * lambda2);
  const double k2 = Step * Step;
  const std::array<double, 4> a = {(1.0 - Step) * alpha, (1.0 + Step) * alpha, alpha, beta};
  const std::array<double, 4> da_dalpha = {1.0 - Step, 1.0 + Step, 1.0, 0.0};
  const double x1 = a[0] - beta, x2 = alpha - beta, x3 = a[1] - beta;
  const double x123 = x1 * x2 * x3;
  const std::array<double, 4> C = {1.0 - R * a[0] / x1, 1.0 - R * a[1] / x3,
                                   -2.0 * (1.0 - R * alpha / x2),
                                   2.0 * R * k2 * alpha * alpha * beta / x123};
  const double N = Norm_Factor * alpha;

  const double sigma2 = H * H * Sigma2_Per_H2;
  const double r = std::sqrt(2.0 * sigma2);
  const double slope = gauss_slope(delta, sigma2);
  std::array<Rate_Term, 4> q;
  double omega_G = 0.0;
  for (int i = 0; i < 4; ++i) {
    q[i] = rate_term(a[i], delta, sigma2, r, slope);
    omega_G += C[i] * q[i].Q;
  }

  const bool lorentz = Tof_Lorentzian_On;
  std::array<std::complex<double>, 4> f{};
  double omega_L = 0.0;
  if (lorentz) {
    for (int i = 0; i < 4; ++i) {
      f[i] = Detail::exp_e1({-a[i] * delta, a[i] * H / 2.0});
      omega_L += C[i] * (-Two_Over_Pi * f[i].imag());
    }
  }
  const double mix_G = lorentz ? 1.0 - eta : 1.0, mix_L = lorentz ? eta : 0.0;
  const double combined = mix_G * omega_G + mix_L * omega_L;
  res.omega = N * combined;
  if (!derivatives) return res;

  // Coefficient derivatives by alpha, beta and R.
  const std::array<double, 4> dC_dalpha = {
      (1.0 - Step) * R * beta / (x1 * x1), (1.0 + Step) * R * beta / (x3 * x3),
      -2.0 * R * beta / (x2 * x2),
      C[3] * (2.0 / alpha - (1.0 - Step) / x1 - 1.0 / x2 - (1.0 + Step) / x3)};
  const std::array<double, 4> dC_dbeta = {
      -R * a[0] / (x1 * x1), -R * a[1] / (x3 * x3), 2.0 * R * alpha / (x2 * x2),
      2.0 * R * k2 * alpha * alpha / x123 + C[3] * (1.0 / x1 + 1.0 / x2 + 1.0 / x3)};
  const std::array<double, 4> dC_dR = {-a[0] / x1, -a[1] / x3, 2.0 * alpha / x2,
                                       2.0 * k2 * alpha * alpha * beta / x123};

  // alpha, beta, delta, sigma2, kappa
  std::array<double, 5> g{}, l{};
  if (omega_G > Gauss_Floor) {
    for (int i = 0; i < 4; ++i) {
      g[0] += dC_dalpha[i] * q[i].Q + C[i] * da_dalpha[i] * q[i].dQ_da;
      g[1] += dC_dbeta[i] * q[i].Q + (i == 3 ? C[i] * q[i].dQ_da : 0.0);
      g[2] += C[i] * q[i].dQ_ddelta;
      g[3] += C[i] * q[i].dQ_dsigma2;
      g[4] += dC_dR[i] * q[i].Q * dR_dkappa;
    }
  }
  if (lorentz) {
    // a Im(1/z) and a Re(1/z) do not depend on the rate.
    const std::complex<double> w = 1.0 / std::complex<double>(-delta, H / 2.0);
    const double c_sum = C[0] + C[1] + C[2] + C[3];
    for (int i = 0; i < 4; ++i) {
      const double L = -Two_Over_Pi * f[i].imag();
      const double dL_da = -delta * L - H / Pi * f[i].real();
      l[0] += dC_dalpha[i] * L + C[i] * da_dalpha[i] * dL_da;
      l[1] += dC_dbeta[i] * L + (i == 3 ? C[i] * dL_da : 0.0);
      l[2] += C[i] * (-a[i] * L);
      l[3] += C[i] * (-a[i] / Pi * f[i].real());  // the H derivative, collected below
      l[4] += dC_dR[i] * L * dR_dkappa;
    }
    l[2] += c_sum * (-Two_Over_Pi * w.imag());
    l[3] += c_sum * (w.real() / Pi);
  }
  const double dH_G = g[3] * 2.0 * H * Sigma2_Per_H2;
  const double dH = N * (mix_G * dH_G + mix_L * l[3]);
  // d/dalpha takes Omega/alpha from N, written as 99.75 times the mixture.
  res.d[0] = N * (mix_G * g[0] + mix_L * l[0]) + Norm_Factor * combined;
  res.d[1] = N * (mix_G * g[1] + mix_L * l[1]);
  res.d[2] = N * (mix_G * g[2] + mix_L * l[2]);
  res.d[4] = dH;
  res.d[3] = dH / (2.0 * Sigma2_Per_H2 * H);
  res.d[5] = lorentz ? N * (omega_L - omega_G) : 0.0;
  res.d[6] = N * (mix_G * g[4] + mix_L * l[4]);
  return res;
}

// Near a vanishing denominator the shape is evaluated on both sides of the
// pole, where the coefficients are finite, and the two are averaged: the
// limit to O(step^2), far below single precision.
Result ikeda_carpenter_guarded(double delta, double alpha, double beta, double H, double eta,
                               double kappa, double lambda, bool derivatives) {
  const double gap = std::min({std::abs((1.0 - Step) * alpha - beta), std::abs(alpha - beta),
                               std::abs((1.0 + Step) * alpha - beta)});
  if (!(gap < Near_Pole * std::abs(alpha)))
    return ikeda_carpenter(delta, alpha, beta, H, eta, kappa, lambda, derivatives);
  const double step = 2.0 * Near_Pole * std::abs(alpha);
  const Result lo = ikeda_carpenter(delta, alpha, beta - step, H, eta, kappa, lambda, derivatives);
  const Result hi = ikeda_carpenter(delta, alpha, beta + step, H, eta, kappa, lambda, derivatives);
  Result mean;
  mean.omega = (lo.omega + hi.omega) / 2.0;
  for (std::size_t i = 0; i < mean.d.size(); ++i) mean.d[i] = (lo.d[i] + hi.d[i]) / 2.0;
  return mean;
}

void evaluate(float delta, float lambda_1, float alpha, float beta, float H, float eta, float kappa,
              float lambda_2, float& omega, Ikeda_Carpenter_Derivatives* record) {
  const double lambda = static_cast<double>(lambda_1) * lambda_2;
  const Result r =
      ikeda_carpenter_guarded(delta, alpha, beta, H, eta, kappa, lambda, record != nullptr);
  omega = static_cast<float>(r.omega);
  if (record) {
    *record = {{{static_cast<float>(r.d[0]), static_cast<float>(r.d[1]), static_cast<float>(r.d[2]),
                 static_cast<float>(r.d[3]), static_cast<float>(r.d[4])},
                static_cast<float>(r.d[5])},
               static_cast<float>(r.d[6])};
  }
}

}  // namespace

void Profile_TOF_BtB_PV(float delta, float lambda_1, float alpha, float beta, float H, float eta,
                        float kappa, float lambda_2, float& omega) {
  evaluate(delta, lambda_1, alpha, beta, H, eta, kappa, lambda_2, omega, nullptr);
}

void Profile_TOF_BtB_PV(float delta, float lambda_1, float alpha, float beta, float H, float eta,
                        float kappa, float lambda_2, float& omega,
                        Ikeda_Carpenter_Derivatives& record) {
  evaluate(delta, lambda_1, alpha, beta, H, eta, kappa, lambda_2, omega, &record);
}

}  // namespace ORBX_Peak_Shapes
