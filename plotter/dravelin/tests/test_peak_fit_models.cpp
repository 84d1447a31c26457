// The two profile models of the peak fits: their analytic derivatives
// against central differences, the parameter names, the Voigt widths of
// the resolution step and the listing's root name.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plotter/dravelin/peak_fit_cw.h"
#include "plotter/dravelin/peak_fit_tof.h"
#include "reflections_patterns/orbx_peak_shapes.h"

namespace {

using namespace Dravelin;

// Two doublets, every parameter refined; the asymmetry on or off.
void Set_Up_Model(bool asymmetric, float lambda_ratio = 1.54439f / 1.54060f) {
  CW_Fit_Work& w = CW_Work();
  w.NB = 2;
  w.Bgr_X = {38.0f, 52.0f};
  w.NPK = 2;
  w.Lambda_Ratio = lambda_ratio;
  w.Asymmetry_On = asymmetric;
  w.DL_Zero = false;
  const std::vector<float> values = {0.48f, 0.03f, 0.02f, 0.012f, -0.008f, 0.006f, 0.004f, 0.35f, 0.004f,
                                     300.0f, 220.0f,
                                     40.3f, 900.0f, 0.01f, 0.05f,
                                     47.3f, 500.0f, -0.005f, -0.03f};
  w.State.Param_Count = static_cast<int>(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    w.State.Values[k] = values[k];
    w.State.Codes[k] = 1;
  }
  w.P.clear();
}

double Model_At(float x, std::vector<float>& free, std::vector<float>* d,
                const ORBX_Fitting::Model_Routine& model = XRay_Profile_Model) {
  float y = 0;
  model(1, x, y, free, d ? std::span<float>(*d) : std::span<float>());
  return y;
}

// Every derivative of the model at each x against the central difference
// of steps that the model's single precision resolves; `fine` marks the
// parameters (positions) stepped by an absolute amount.
void Check_Derivatives(const ORBX_Fitting::Model_Routine& model, const ORBX_Fitting::Fit_State& state,
                       const std::vector<float>& xs, const std::function<float(int k, float v)>& step,
                       const std::string& what) {
  // The refined parameters (those with a code) in order, as the engine
  // hands them over.
  std::vector<float> free;
  std::vector<int> index;
  for (int k = 0; k < state.Param_Count; ++k)
    if (state.Codes[static_cast<std::size_t>(k)] != 0) {
      free.push_back(state.Values[static_cast<std::size_t>(k)]);
      index.push_back(k);
    }
  const int np = static_cast<int>(free.size());
  for (float x : xs) {
    std::vector<float> d(static_cast<std::size_t>(np), 0.0f);
    const double y = Model_At(x, free, &d, model);
    EXPECT_GT(y, 0.0);
    for (int k = 0; k < np; ++k) {
      std::vector<float> up = free, down = free;
      const float h = step(index[static_cast<std::size_t>(k)], free[static_cast<std::size_t>(k)]);
      up[static_cast<std::size_t>(k)] += h;
      down[static_cast<std::size_t>(k)] -= h;
      const double numeric = (Model_At(x, up, nullptr, model) - Model_At(x, down, nullptr, model)) / (2.0 * h);
      const double scale = std::max({std::fabs(numeric), std::fabs(static_cast<double>(d[static_cast<std::size_t>(k)])), 2.0e-2 * y});
      EXPECT_NEAR(d[static_cast<std::size_t>(k)], numeric, 0.03 * scale) << what << " x " << x << " parameter " << index[static_cast<std::size_t>(k)] + 1;
    }
  }
}

TEST(CW_Profile_Model, AnalyticDerivativesEqualCentralDifferences) {
  for (bool asymmetric : {false, true}) {
    Set_Up_Model(asymmetric);
    Check_Derivatives(XRay_Profile_Model, CW_Work().State, {40.25f, 40.36f, 40.41f, 47.2f, 47.33f, 47.45f, 45.0f},
                      [](int k, float v) {
                        const bool position = k >= 11 && (k - 11) % 4 == 0;
                        return position ? 2.0e-4f : std::max(1.0e-2f * std::fabs(v), 2.0e-4f);
                      },
                      asymmetric ? "asymmetric" : "symmetric");
  }
}

// Two TOF peaks, every parameter refined, with and without the
// Lorentzian part.
TEST(TOF_Profile_Model, AnalyticDerivativesEqualCentralDifferences) {
  for (float eta : {0.0f, 0.3f}) {
    TOF_Fit_Work& w = TOF_Work();
    w.NB = 2;
    w.Bgr_X = {9000.0f, 16000.0f};
    w.DTT = 7000.0f;
    w.NPK = 2;
    w.P.clear();
    const float e1 = eta > 0.0f ? 0.02f : 0.0f, e2 = eta > 0.0f ? -0.01f : 0.0f;
    const std::vector<float> values = {0.09f, 0.035f, 0.5f, 22.0f, 15.0f, eta, 400.0f, 320.0f,
                                       11250.0f, 22000.0f, 3.0f, 0.01f, 0.002f, e1,
                                       12600.0f, 40000.0f, -2.0f, -0.005f, 0.001f, e2};
    w.State.Param_Count = static_cast<int>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
      w.State.Values[k] = values[k];
      w.State.Codes[k] = eta > 0.0f || (k != 5 && k != 13 && k != 19) ? 1 : 0;
    }
    Check_Derivatives(Tof_Profile_Model, w.State, {11230.0f, 11250.0f, 11262.0f, 11300.0f, 12590.0f, 12620.0f},
                      [](int k, float v) {
                        const bool position = k >= 8 && (k - 8) % 6 == 0;
                        return position ? 0.05f : std::max(1.0e-2f * std::fabs(v), 1.0e-4f);
                      },
                      eta > 0.0f ? "with the Lorentzian part" : "Gaussian");
    EXPECT_EQ(w.Lorentzian, eta > 0.0f);
  }
}

// A wavelength ratio that sends K-alpha2 beyond 90 degrees drops that
// component (no NaN), also for its derivatives.
TEST(CW_Profile_Model, KAlpha2BeyondNinetyDegreesIsDropped) {
  Set_Up_Model(false, 1.5f);  // sin(T) * 1.5 > 1 for the peak at 47.3 deg? no: at 40.3 0.52
  CW_Work().State.Values[15] = 100.0f;  // second peak at 100 deg: 1.5 sin 50 > 1
  const int np = CW_Work().State.Param_Count;
  std::vector<float> free(CW_Work().State.Values.begin(), CW_Work().State.Values.begin() + np);
  std::vector<float> d(static_cast<std::size_t>(np), 0.0f);
  const double y = Model_At(100.0f, free, &d);
  EXPECT_TRUE(std::isfinite(y));
  for (float v : d) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(CW_Work().Peaks[0].Defined2);
  EXPECT_FALSE(CW_Work().Peaks[1].Defined2);
  EXPECT_TRUE(CW_Work().Peaks[1].Defined1);
}

// A negative (U t + V) t + W leaves that component out at every point.
TEST(CW_Profile_Model, UndefinedWidthContributesNothing) {
  Set_Up_Model(false);
  CW_Work().State.Values[5] = -1.0f;  // W
  const int np = CW_Work().State.Param_Count;
  std::vector<float> free(CW_Work().State.Values.begin(), CW_Work().State.Values.begin() + np);
  const float x = 40.3f;
  const double y = Model_At(x, free, nullptr);
  const float t = (x - 38.0f) / 14.0f;
  EXPECT_NEAR(y, 300.0f + t * (220.0f - 300.0f), 1e-3);
}

TEST(CW_Profile_Model, ParameterNamesFollowTheVectorOrder) {
  Set_XRay_Param_Names(2, 3);
  const auto& n = CW_Work().State.Names;
  const auto trimmed = [&n](int k) {
    std::string s = n[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(s.size(), 40u);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(trimmed(1), "Ka2/Ka1-ratio");
  EXPECT_EQ(trimmed(9), "X-PV");
  EXPECT_EQ(trimmed(11), "background_2");
  EXPECT_EQ(trimmed(12), "Bragg_Pos_1");
  EXPECT_EQ(trimmed(22), "Shf_Gamma_3");
  EXPECT_EQ(trimmed(23), "Shf_EtaPV_3");  // np = 11 + 4 npk
  EXPECT_EQ(trimmed(24), "");
}

// The Voigt widths satisfy the two relations they were solved from.
TEST(CW_Profile_Model, VoigtWidthsInvertThePseudoVoigtRelations) {
  for (float eta : {1.0e-6f, 0.2f, 0.5f, 0.8f, 0.999f}) {
    const float H = 0.12f;
    float hg = 0, hl = 0;
    TCH_Voigt_Widths(H, eta, hg, hl);
    const double g = hg, l = hl;
    const double h = std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                                  4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                              0.2);
    const double q = l / H;
    EXPECT_NEAR(h, H, 2e-6) << eta;
    EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 2e-6) << eta;
  }
  bool bracketed = true;
  Brent_Root_Find([](float x) { return x * x + 1.0f; }, 0.0f, 1.0f, 1e-6f, bracketed);
  EXPECT_FALSE(bracketed);
}

TEST(TOF_Profile_Model, ParameterNamesFollowTheVectorOrder) {
  Set_Tof_Param_Names(2, 2);
  const auto& n = TOF_Work().State.Names;
  const auto name = [&n](int k) { return n[static_cast<std::size_t>(k - 1)].substr(0, 12); };
  EXPECT_EQ(name(6), "Global-eta  ");
  EXPECT_EQ(name(8), "background_2");
  EXPECT_EQ(name(9), "TOF___Pos_1 ");
  EXPECT_EQ(name(19), "Shf__Beta_2 ");
  EXPECT_EQ(name(20), "Shf___Eta_2 ");  // np = 8 + 6 npk
  EXPECT_EQ(name(21), std::string(12, ' '));
}

TEST(CW_Profile_Model, RootNameEndsBeforeTheLastDot) {
  for (const auto& [name, root] : std::vector<std::pair<std::string, std::string>>{
           {"si.dat   ", "si"}, {"si", "si"}, {".pat", ".pat"}, {"a.b/c", "a"}, {"run.1.xy", "run.1"}, {"x.", "x"}})
    EXPECT_EQ(Fit_Root_Name(name), root) << name;
}

}  // namespace

namespace {

// The points strictly inside the range, weighted 1/sigma^2; a variance of
// zero (or below) weighs 1/max(|y|, 1) instead of dividing by zero.
TEST(CW_Profile_Model, FitPointsTakeTheInsideAndAFloorWeight) {
  ORBX_Powder_Data::Diffraction_Pattern p;
  p.X = {1, 2, 3, 4, 5};
  p.Y = {10, 20, 0.5f, 40, 50};
  p.Sigma = {4, 0, 0, -1, 25};
  p.Npts = 5;
  const Fit_Points f = Points_Inside(p, 1.0f, 5.0f);
  EXPECT_EQ(f.X, (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(f.W, (std::vector<float>{1.0f / 20.0f, 1.0f, 1.0f / 40.0f}));
  EXPECT_EQ(f.Index, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_TRUE(Points_Inside(p, 5.0f, 9.0f).X.empty());
}

}  // namespace
