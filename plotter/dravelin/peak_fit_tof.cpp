// The time-of-flight profile model and its parameter names.
#include "peak_fit_tof.h"

#include <cmath>
#include <string>

#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

// Computes a time-of-flight pattern as a background line plus back-to-back exponential peaks, with
// derivatives on request. Point 1 of a pass merges the parameters and works out each peak's
// variance from its d-spacing; later points read these terms from the single TOF_Work object. The
// peak shifts are then added to the globals point by point, so a global and its shift share one
// shape derivative. Whether the Lorentzian part is used is settled once per pass for all peaks
// together.
void Prepare_Pass(TOF_Fit_Work& w, std::span<const float> free, bool want) {
  const ORBX_Fitting::Fit_State& s = w.State;
  const auto code = [&s](int k) { return s.Codes[static_cast<std::size_t>(k - 1)]; };
  w.Lorentzian = std::fabs(s.Values[TOF_Param::Eta - 1]) > 1.0e-5f || code(TOF_Param::Eta) == 1;
  Take_Pass_Values(s, free, w.P);
  const auto p = [&w](int k) { return w.P[static_cast<std::size_t>(k)]; };
  w.Peaks.assign(static_cast<std::size_t>(w.NPK), TOF_Peak_Terms{});
  for (int n = 1; n <= w.NPK; ++n) {
    TOF_Peak_Terms& t = w.Peaks[static_cast<std::size_t>(n - 1)];
    const int b = w.NB + 7 + 6 * (n - 1);
    t.I = p(b + 1);
    // One peak with a nonzero or refined eta shift is enough to switch the Lorentzian part on for
    // the whole pass.
    if (std::fabs(p(b + 5)) > 1.0e-5f || code(b + 5) == 1) w.Lorentzian = true;
    const float d = w.DTT != 0.0f ? p(b) / w.DTT : 0.0f;
    const float d2 = d * d;
    // With DTT = 5000 a position of 10000 gives d = 2, so the variance is 16 Sig2 + 4 Sig1 + Sig0.
    t.Sigma2 = (p(TOF_Param::Sig2) * d2 + p(TOF_Param::Sig1)) * d2 + p(TOF_Param::Sig0);
    if (want && t.Sigma2 > 1.0e-4f) {
      t.dSigma2_dS2 = d2 * d2;
      t.dSigma2_dS1 = d2;
      t.dSigma2_dS0 = 1.0f;
    }
  }
}

}  // namespace

TOF_Fit_Work& TOF_Work() {
  static TOF_Fit_Work w;
  return w;
}

void Set_Tof_Param_Names(int nb, int npk) {
  Set_Fit_Names(TOF_Work().State,
                {"Global-alpha", "Global-beta", "Global-Sig-2", "Global-Sig-1", "Global-Sig-0", "Global-eta"}, nb,
                {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"}, npk);
}

void Tof_Profile_Model(int i, const float& x, float& y, std::span<const float> free,
                       std::span<float> derivatives) {
  TOF_Fit_Work& w = TOF_Work();
  const bool want = !derivatives.empty();
  if (i == 1 || w.P.size() != static_cast<std::size_t>(w.State.Param_Count) + 1) Prepare_Pass(w, free, want);
  ORBX_Peak_Shapes::Tof_Lorentzian_On = w.Lorentzian;
  const int np = w.State.Param_Count;
  std::vector<float> g(static_cast<std::size_t>(np) + 1, 0.0f);
  const auto p = [&w](int k) { return w.P[static_cast<std::size_t>(k)]; };
  y = Background_Line(w, 7, x, g);
  const auto add = [&g](int k, float v) { g[static_cast<std::size_t>(k)] += v; };
  for (int n = 1; n <= w.NPK; ++n) {
    const TOF_Peak_Terms& pk = w.Peaks[static_cast<std::size_t>(n - 1)];
    const int b = w.NB + 7 + 6 * (n - 1);
    const float delta = x - p(b);
    const float alpha = p(TOF_Param::Alpha) + p(b + 3), beta = p(TOF_Param::Beta) + p(b + 4);
    // The factor turns a standard deviation into a full width at half maximum. The absolute value
    // keeps the root defined when a negative shift outweighs the variance.
    const float H = 2.35482f * std::sqrt(std::fabs(pk.Sigma2 + p(b + 2)));
    const float eta = p(TOF_Param::Eta) + p(b + 5);
    const float rate = delta <= 0.0f ? alpha : beta;
    // The rising side decays with alpha and the falling side with beta. A rate of 0.1 and H = 10
    // give a reach of about 358 on that side.
    if (!(std::fabs(delta) <= 15.0f * (1.3862944f / rate + H))) continue;
    float omega = 0.0f;
    ORBX_Peak_Shapes::Tof_Derivatives d;
    if (want) ORBX_Peak_Shapes::Profile_TOF_BtB_Gauss(delta, alpha, beta, H, eta, omega, d);
    else ORBX_Peak_Shapes::Profile_TOF_BtB_Gauss(delta, alpha, beta, H, eta, omega);
    y += pk.I * omega;
    if (!want) continue;
    const float I = pk.I;
    add(TOF_Param::Alpha, I * d.D_Alpha);
    add(TOF_Param::Beta, I * d.D_Beta);
    add(TOF_Param::Sig2, I * d.D_Sigma2 * pk.dSigma2_dS2);
    add(TOF_Param::Sig1, I * d.D_Sigma2 * pk.dSigma2_dS1);
    add(TOF_Param::Sig0, I * d.D_Sigma2 * pk.dSigma2_dS0);
    add(TOF_Param::Eta, I * d.D_Eta);
    // Negative because delta is x minus the position: moving the peak up lowers delta.
    add(b, -I * d.D_Delta);
    add(b + 1, omega);
    add(b + 2, I * d.D_Sigma2);
    add(b + 3, I * d.D_Alpha);
    add(b + 4, I * d.D_Beta);
    add(b + 5, I * d.D_Eta);
  }
  if (want) Hand_Derivatives(w.State, g, derivatives);
}

}  // namespace Dravelin
