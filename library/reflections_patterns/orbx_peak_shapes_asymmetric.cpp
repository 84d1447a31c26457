// The pseudo-Voigt convoluted with the axial-divergence weight of Finger,
// Cox and Jephcoat (J. Appl. Cryst. 27 (1994) 892-900), by Gauss-Legendre
// quadrature over 2phi_min .. 2theta0 (2theta0 .. 2phi_min beyond 90
// degrees, where the weight is the mirror image of that at 180 - 2theta0).
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "orbx_peak_shapes.h"
#include "orbx_peak_shapes_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Peak_Shapes {

namespace {

using ORBX_Kit::Pi;
constexpr float Same_Peak = 1.0e-6f;     // a change of 2theta0, S_L or D_L that is none
constexpr float Small_Ratio = 1.0e-6f;   // below it an asymmetry ratio counts as zero
constexpr float Equal_Ratios = 1.0e-5f;  // P1 and P2 closer than this are equal
// Below this extent (degrees) of 2theta0 - 2phi_min the weight has no
// support: at 2theta0 = 90 degrees, where the normalisation terms have
// ln|sin(delta) - 1| at delta = pi/2, and without any divergence.
constexpr double Collapsed_Extent = 1.0e-4;

float to_rad(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * Pi / 180.0);
}

// psi and lambda in double precision: near 2theta0 = 90 degrees the
// arguments 1 - sin(delta) lose every digit in single precision.  1 - sin
// is formed as 2 sin^2((pi/2 - delta)/2), exact to rounding.
double psi_term(double delta, double t) {
  if (std::abs(delta - t) < 1.0e-5) return Pi / 2.0;
  const double s = std::sin(t), s2 = s * s, sd = std::sin(delta);
  const double h = std::sin((Pi / 2.0 - delta) / 2.0);
  const double one_minus = 2.0 * h * h;  // 1 - sin(delta)
  const double first = std::min(1.0, (sd - s2) / std::abs(s * one_minus));
  const double second = std::max(-1.0, -(s2 + sd) / std::abs(s * (sd + 1.0)));
  return 0.5 * (std::asin(first) - std::asin(second));
}

double log_term(double delta) {
  const double h = std::sin((Pi / 2.0 - delta) / 2.0);
  return 0.25 * (std::log(std::abs(1.0 + std::sin(delta))) - std::log(2.0 * h * h));
}

void set_up(Asymmetric_Peak& p, float S_L, float D_L, float two_theta0, bool convert) {
  p.Two_Theta = two_theta0;
  p.S_L = S_L;
  p.D_L = D_L;
  ++p.Setup_Count;
  if (convert) {
    p.P1 = (S_L - D_L) / 2.0f;
    p.P2 = (S_L + D_L) / 2.0f;
  } else {
    p.P1 = S_L;
    p.P2 = D_L;
  }
  const float A = p.P1 + p.P2, B = p.P1 - p.P2;
  p.P_Sum = A;
  const float t = to_rad(two_theta0);
  const float c = std::cos(t);
  p.Cos_Two_Theta = c;

  float q = std::sqrt(1.0f + B * B) * c;
  if (std::abs(q) > 1.0f || std::abs(q) <= std::abs(c))
    p.Two_Phi_Infl = two_theta0;
  else
    p.Two_Phi_Infl = static_cast<float>(std::acos(q) * ORBX_Kit::Radians_To_Degrees);
  const bool equal = std::abs(p.P1 - p.P2) < Equal_Ratios;
  if (std::abs(p.P1) <= Small_Ratio || std::abs(p.P2) <= Small_Ratio || equal)
    p.Two_Phi_Infl = two_theta0;
  p.Cos_Two_Phi_Infl = std::cos(to_rad(p.Two_Phi_Infl));

  const float root = std::sqrt(1.0f + A * A);
  q = root * c;
  p.dPhi_dTwo_Theta = p.dPhi_dP_Sum = 0.0f;
  if (std::abs(q) <= 1.0f) {
    p.Two_Phi_Min = static_cast<float>(std::acos(q) * ORBX_Kit::Radians_To_Degrees);
    const float slope = 1.0f - q * q;
    if (slope > 0.0f) {
      // d acos(q) = -dq / sqrt(1 - q^2); q = sqrt(1 + A^2) cos(t).
      const float r = 1.0f / std::sqrt(slope);
      p.dPhi_dTwo_Theta = r * root * std::sin(t);
      p.dPhi_dP_Sum = static_cast<float>(-ORBX_Kit::Radians_To_Degrees) * r * (A / root) * c;
    }
  } else {
    p.Two_Phi_Min = q > 0.0f ? 0.0f : 180.0f;
  }

  // Quadrature order from the extent in millidegrees.  The weight of a
  // peak at 2theta0 is the mirror image of that at 180 - 2theta0 (cos
  // changes sign, 2phi_min and 2phi_infl become 180 minus theirs, the
  // nodes 180 minus theirs): beyond 90 degrees the extent is negative and
  // its size chooses the order, as below.  The signed extent once gave
  // every back-reflection peak the 6-point rule, 7 % of the peak off at
  // 165 degrees.
  const int k = static_cast<int>(std::abs(two_theta0 - p.Two_Phi_Min) * 1000.0f);
  std::size_t block = Quad_Order_Count - 1;
  for (std::size_t i = 0; i < Quad_Orders.size(); ++i) {
    if (k <= Quad_Orders[i]) {
      block = i;
      break;
    }
  }
  p.Order = Quad_Orders[block];
  p.Half_Order = p.Order / 2;
  p.Block_Start = Quad_Offsets[block];

  // The text divides by P2 and meets ln 0 at 2theta0 = 90 degrees; both are
  // the limit of no asymmetry, where the profile is the pseudo-Voigt.
  p.Collapsed = !(p.P2 > 0.0f) ||
                std::abs(static_cast<double>(two_theta0) - p.Two_Phi_Min) < Collapsed_Extent;
  if (p.Collapsed) {
    p.Norm = 1.0f;
    p.dNorm_dP1 = p.dNorm_dP2 = 0.0f;
    return;
  }

  const double td = t;
  const double dm = to_rad(p.Two_Phi_Min), di = to_rad(p.Two_Phi_Infl);
  const double psi_m = psi_term(dm, td), psi_i = psi_term(di, td);
  const double lambda_m = log_term(dm), lambda_i = log_term(di);
  const double P1 = p.P1, P2 = p.P2, f = 0.5 / P2;
  double norm, d1, d2;
  if (!equal) {
    norm = A * f * (psi_i - psi_m) - 2.0 * f * (lambda_i - lambda_m) +
           (std::min(P1, P2) / P2) * (Pi / 2.0 - psi_i);
    if (P1 > P2) {
      d1 = f * (psi_i - psi_m);
      d2 = f * (Pi - psi_m - psi_i) - 2.0 * f * norm;
    } else {
      d1 = f * (Pi - psi_m - psi_i);
      d2 = f * (psi_i - psi_m) - 2.0 * f * norm;
    }
  } else {
    norm = (Pi / 2.0 - psi_m) - 2.0 * f * (lambda_i - lambda_m);
    d1 = f * (Pi / 2.0 - psi_m);
    d2 = f * (Pi / 2.0 - psi_m) - 2.0 * f * norm;
  }
  p.Norm = static_cast<float>(norm);
  p.dNorm_dP1 = static_cast<float>(d1);
  p.dNorm_dP2 = static_cast<float>(d2);
  if (p.Norm <= 1.0e-6f) p.Norm = 1.0f;
}

}  // namespace

float Axial_Psi_Term(float delta, float two_theta0) {
  return static_cast<float>(psi_term(delta, two_theta0));
}

float Axial_Log_Term(float delta) { return static_cast<float>(log_term(delta)); }

bool Asymmetry_Collapsed(float S_L, float D_L, float two_theta0, bool sum_form) {
  Asymmetric_Peak p;
  set_up(p, S_L, D_L, two_theta0, sum_form || D_L < Small_Ratio);
  return p.Collapsed;
}

void Profile_PV_Asymmetric(float eta, float H, float S_L, float D_L, float x, float two_theta0,
                           float& dF_d2theta0, float& dF_dH, float& dF_deta, float& dF_dSL,
                           float& dF_dDL, float& F, bool asymmetric, bool sum_form) {
  using Detail::pseudo_voigt;
  dF_dSL = dF_dDL = 0.0f;
  if (!asymmetric) {
    Profile_Pseudo_Voigt(x, two_theta0, eta, H, dF_d2theta0, dF_dH, dF_deta, F);
    return;
  }
  const bool convert = sum_form || D_L < Small_Ratio;
  Asymmetric_Peak& p = Remembered_Asymmetric_Peak;
  if (std::abs(two_theta0 - p.Two_Theta) > Same_Peak || std::abs(S_L - p.S_L) > Same_Peak ||
      std::abs(D_L - p.D_L) > Same_Peak)
    set_up(p, S_L, D_L, two_theta0, convert);
  if (p.Collapsed) {
    Profile_Pseudo_Voigt(x, two_theta0, eta, H, dF_d2theta0, dF_dH, dF_deta, F);
    return;
  }

  // F = sum w W p / sum w W over the nodes; each derivative is that of
  // this ratio, through W, through the points delta (which move with
  // 2theta0 and 2phi_min) and through p.  The text's asymmetry derivatives
  // left out the motion and missed the profile's own slope by up to 40 %.
  // Variables: 0 2theta0, 1 P1, 2 P2.
  // The geometry of the points is taken in double precision: near 2theta0
  // the weight goes as 1/sqrt(cos^2 delta - cos^2 2theta0), and single-
  // precision points and cosines make that difference, and with it the
  // profile, jagged at the per-cent level.
  const double T = two_theta0, Phi = p.Two_Phi_Min;
  const double cs = std::cos(T * Pi / 180.0), c = std::abs(cs), c2 = cs * cs;
  const double sign_c = cs < 0.0 ? -1.0 : 1.0;
  const double dc_dT = -std::sin(T * Pi / 180.0) * Pi / 180.0;
  const double mid = (T + Phi) / 2.0, half = (T - Phi) / 2.0;
  const double inner = std::abs(static_cast<double>(p.Two_Phi_Infl) - Phi);
  const bool p1_smaller = !(p.P1 > p.P2);
  const double smaller = p1_smaller ? p.P1 : p.P2;
  const double A = p.P_Sum;
  const double dA[3] = {0.0, 1.0, 1.0};
  const double dm[3] = {0.0, p1_smaller ? 1.0 : 0.0, p1_smaller ? 0.0 : 1.0};
  const double dPhi[3] = {p.dPhi_dTwo_Theta, p.dPhi_dP_Sum, p.dPhi_dP_Sum};
  const double dcos[3] = {dc_dT, 0.0, 0.0};
  double sw = 0.0, sp = 0.0, sH = 0.0, seta = 0.0;
  double sdW[3] = {0.0, 0.0, 0.0}, sdWp[3] = {0.0, 0.0, 0.0};
  const auto start = static_cast<std::size_t>(p.Block_Start);
  for (int k = 0; k < p.Half_Order; ++k) {
    const double xk = Quad_Abscissas[start + static_cast<std::size_t>(k)];
    const double wk = Quad_Weights[start + static_cast<std::size_t>(k)];
    for (const double xi : {xk, -xk}) {
      const double delta = mid + half * xi;
      const double delta_rad = delta * Pi / 180.0;
      double cd = std::cos(delta_rad);
      if (std::abs(cd) < 1.0e-15) cd = 1.0e-15;
      const double acd = std::abs(cd);
      const double sign_cd = cd < 0.0 ? -1.0 : 1.0;
      const double dcd_ddelta = -std::sin(delta_rad) * Pi / 180.0;
      const double gap = cd * cd - c2;
      const double root = gap > 0.0 ? std::sqrt(gap) : 0.0;
      const double a = gap > 0.0 ? c / root : 0.0;
      const bool in_inner = std::abs(delta - Phi) <= inner;
      const double W = in_inner ? (A * a - 1.0) / acd : 2.0 * smaller * a / acd;
      const Detail::Voigt_Value v = pseudo_voigt(x - static_cast<float>(delta), eta, H);
      const double ww = W * wk;
      sw += ww;
      sp += ww * v.value;
      sH += ww * v.d_H;
      seta += ww * v.d_eta;
      for (int j = 0; j < 3; ++j) {
        const double ddelta = (j == 0 ? (1.0 + xi) / 2.0 : 0.0) + (1.0 - xi) / 2.0 * dPhi[j];
        const double dcd = dcd_ddelta * ddelta;
        const double da =
            gap > 0.0 ? sign_c * dcos[j] / root - a * (cd * dcd - cs * dcos[j]) / gap : 0.0;
        const double dW = (in_inner ? dA[j] * a + A * da : 2.0 * (dm[j] * a + smaller * da)) / acd -
                          W * sign_cd * dcd / acd;
        sdW[j] += wk * dW;
        sdWp[j] += wk * (dW * v.value + W * v.d_x0 * ddelta);
      }
    }
  }
  if (std::abs(sw) <= 1.0e-6) sw = 1.0;
  const double f = sp / sw;
  F = static_cast<float>(f);
  dF_dH = static_cast<float>(sH / sw);
  dF_deta = static_cast<float>(seta / sw);
  float d[3];
  for (int j = 0; j < 3; ++j) d[j] = static_cast<float>((sdWp[j] - f * sdW[j]) / sw);
  dF_d2theta0 = d[0];
  if (convert) {
    dF_dSL = (d[1] + d[2]) / 2.0f;
    dF_dDL = (d[2] - d[1]) / 2.0f;
  } else {
    dF_dSL = d[1];
    dF_dDL = d[2];
  }
}

}  // namespace ORBX_Peak_Shapes
