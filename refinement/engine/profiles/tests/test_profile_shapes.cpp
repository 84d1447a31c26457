// Peak shapes, the TCH and Pearson VII relations, and the broadening and
// shift models with their derivatives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace pf = Profiles;
namespace sink = Run_Services::Message_Sink;

class Shape_Test : public Engine_Test::Quiet_Test<> {
 protected:
  void SetUp() override {
    Quiet_Test::SetUp();
    Engine_Test::Build_Calculation(
        {{"P 1", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f}, {}}}, {Engine_Test::Pattern_Setup{}},
        {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 5, .MaxOVERL = 5});
  }
  Profile_Shape_State& shape() { return Phase_Pattern(1, 1).Shape; }
};

// Omega of one profile at a distance delta from the peak of width H.
float Omega(int npr, float delta, float H, pf::Profile_Work& w) {
  w.phase = 1;
  w.delta = delta;
  w.fwhm = H;
  w.x_point = 40.0f + delta;
  w.x_peak = 40.0f;
  const float Hs = npr == 11 && delta > 0 ? w.fwhm_right : H;
  w.shape = Phase_Pattern(1, 1).Shape;
  return pf::Profile_Value(Run_Pattern_Calculation(1), npr, delta * delta / (Hs * Hs), w,
                           w.x_point);
}

// Far in the tail of a pure Gaussian pseudo-Voigt (eta 0) the value
// underflows to 0; its slope factor stays finite (it was 0/0, NaN).
TEST_F(Shape_Test, AGaussianTailThatUnderflowsHasAFiniteSlope) {
  pf::Profile_Work w;
  for (const float eta : {0.0f, 0.3f}) {
    shape().ETA_SHAPE = eta;
    for (const float delta : {0.1f, 2.0f, 5.0f, 40.0f}) {
      SCOPED_TRACE(std::to_string(eta) + " " + std::to_string(delta));
      const float value = Omega(5, delta, 0.2f, w);
      EXPECT_TRUE(std::isfinite(value));
      EXPECT_TRUE(std::isfinite(w.dlog_factor));
    }
  }
  // Within the peak the factor of eta 0 is that of the Gaussian.
  shape().ETA_SHAPE = 0.0f;
  Omega(5, 0.1f, 0.2f, w);
  EXPECT_NEAR(w.dlog_factor, 2.7725887f, 1e-5f);
}

TEST_F(Shape_Test, ProfilesHaveUnitAreaTheirConstantsAndHalfHeights) {
  shape().ETA_SHAPE = 0.4f;
  shape().ETA_SHAPE_R = 0.7f;
  struct Case {
    int npr;
    float peak;  // Omega H at delta = 0
  };
  const Case cases[] = {{0, 0.93943727f}, {1, 0.63661975f}, {2, 0.81944966f}, {3, 0.76642096f}};
  const float H = 0.2f;
  pf::Profile_Work w;
  for (const Case& c : cases) {
    EXPECT_NEAR(Omega(c.npr, 0.0f, H, w) * H, c.peak, 1e-6f) << c.npr;
    EXPECT_NEAR(Omega(c.npr, H / 2, H, w) * H, c.peak / 2, 1e-6f) << c.npr;
  }
  // Areas: a wide sum of small steps; the Lorentzian-like shapes keep their
  // far tails outside it.
  struct Area_Case {
    int npr;
    float tolerance;
  };
  const Area_Case areas[] = {{0, 1e-5f}, {1, 2e-3f}, {2, 2e-4f}, {3, 1e-3f},
                             {4, 1e-3f}, {5, 2e-3f}, {6, 1e-3f}, {11, 2e-3f}};
  for (const Area_Case& a : areas) {
    if (a.npr == 6) {
      shape().ETA_SHAPE = 1.7f;
      pf::Pearson_Vii_Constants(Phase_Pattern(1, 1).Shape);
    } else {
      shape().ETA_SHAPE = 0.4f;
    }
    w.weight_plus = 0.2f, w.weight_minus = 0.1f, w.offset = 0.05f, w.fwhm_right = 0.3f;
    double area = 0;
    const double step = 0.0005;
    for (double d = -150.0; d <= 150.0; d += step)
      area += Omega(a.npr, static_cast<float>(d), H, w) * step;
    EXPECT_NEAR(area, 1.0, a.tolerance) << a.npr;
  }
  // The split pseudo-Voigt takes the left side at delta = 0 exactly.
  shape().ETA_SHAPE = 0.0f;
  shape().ETA_SHAPE_R = 1.0f;
  w.fwhm_right = 0.3f;
  const float N = 0.25f * (2.128934f * H + (1.0126586f + 2.128934f) * 0.3f);
  EXPECT_NEAR(Omega(11, 0.0f, H, w), 1.0f / N, 1e-5f);
}

TEST_F(Shape_Test, PearsonSevenConstants) {
  struct Case {
    float m;
    double norm;
  };
  // m = 1: the Lorentzian, 2/pi; m = 2: 2 (2/sqrt(pi)) sqrt(sqrt(2) - 1)/sqrt(pi).
  const Case cases[] = {{1.0f, 0.63661975},
                        {2.0f, 2.0 * 1.1283792 * std::sqrt(std::sqrt(2.0) - 1.0) / 1.7724539},
                        {0.6f, 2.0 * std::tgamma(0.6) / std::tgamma(0.1) *
                                   std::sqrt(std::pow(2.0, 1.0 / 0.6) - 1.0) / 1.7724539}};
  for (const Case& c : cases) {
    shape().ETA_SHAPE = c.m;
    pf::Pearson_Vii_Constants(Phase_Pattern(1, 1).Shape);
    EXPECT_NEAR(shape().PVII_NORM, c.norm, 1e-6 * c.norm) << c.m;
    if (c.m < 0.61f) continue;  // the smallest exponent there is
    // d ln NORM/dm against a central difference.
    shape().ETA_SHAPE = c.m + 1e-3f;
    pf::Pearson_Vii_Constants(Phase_Pattern(1, 1).Shape);
    const double up = std::log(shape().PVII_NORM);
    shape().ETA_SHAPE = c.m - 1e-3f;
    pf::Pearson_Vii_Constants(Phase_Pattern(1, 1).Shape);
    const double down = std::log(shape().PVII_NORM);
    shape().ETA_SHAPE = c.m;
    pf::Pearson_Vii_Constants(Phase_Pattern(1, 1).Shape);
    EXPECT_NEAR(shape().PVII_DLOGNORM, (up - down) / 2e-3, 2e-3) << c.m;
  }
}

using Shape_Fault_Test = Shape_Test;

TEST_F(Shape_Fault_Test, AnUnacceptableExponentOrProfileStops) {
  shape().ETA_SHAPE = 0.5f;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                sink::Set_Echo(true);
                pf::Pearson_Vii_Constants(Phase_Pattern(1, 1).Shape);
              }),
              ::testing::ContainsRegex("Pearson VII M-value unacceptable!"));
  pf::Profile_Work w;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                sink::Set_Echo(true);
                Omega(14, 0.0f, 0.1f, w);
              }),
              ::testing::ContainsRegex("Illegal profile function request"));
}

TEST_F(Shape_Test, ThompsonCoxHastingsRelations) {
  // The width derivatives of the TCH relations against differences of them.
  const float hg = 0.07f, hl = 0.04f, step = 1e-5f;
  float h, eta, dh_dg, dh_dl, de_dg, de_dl;
  pf::Tch_Eta(hg, hl, h, eta);
  pf::Tch_Fwhm(hg, hl, h, dh_dg, dh_dl, de_dg, de_dl);
  float hp, ep, hm, em;
  pf::Tch_Eta(hg + step, hl, hp, ep);
  pf::Tch_Eta(hg - step, hl, hm, em);
  EXPECT_NEAR(dh_dg, (hp - hm) / (2 * step), 1e-3f);
  EXPECT_NEAR(de_dg, (ep - em) / (2 * step), 2e-2f);
  pf::Tch_Eta(hg, hl + step, hp, ep);
  pf::Tch_Eta(hg, hl - step, hm, em);
  EXPECT_NEAR(dh_dl, (hp - hm) / (2 * step), 1e-3f);
  EXPECT_NEAR(de_dl, (ep - em) / (2 * step), 2e-2f);
  // A Gaussian alone: H = HG and eta at its floor.
  pf::Tch_Eta(0.1f, 0.0f, h, eta);
  EXPECT_NEAR(h, 0.1f, 1e-7f);
  EXPECT_EQ(eta, 1e-6f);
  float g, l;
  pf::Pv_To_Voigt_Widths(1.0f, 0.0f, g, l);
  EXPECT_NEAR(g, 1.0028f, 2e-4f);
  EXPECT_NEAR(l, 0.0017f, 2e-4f);
}

// The derivative array of a model against central differences of its value
// by each slot, for the slots the model uses.
using Model = std::function<float(pf::Model_Derivatives*)>;
void Expect_Model_Derivatives(const Model& model, int first_slot, int count, const char* what) {
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  pf::Model_Derivatives d{};
  const float value = model(&d);
  for (int m = 1; m <= count; ++m) {
    float& p = v[first_slot + m - 1];
    // The models are at most quadratic in most of their slots, where the
    // central difference is exact: a large step keeps the rounding small.
    const float step = 2e-2f * std::max(1.0f, std::abs(p));
    const double fd = Engine_Test::Central_Difference(p, step, [&] { return model(nullptr); });
    EXPECT_NEAR(d[static_cast<std::size_t>(m - 1)], fd,
                2e-3 * std::abs(fd) + 1e-5 * std::abs(value))
        << what << " slot " << first_slot + m - 1;
  }
}

TEST_F(Shape_Test, StrainModelsAndTheirDerivatives) {
  Phase_Record& ph = Phase(1);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  const Real33 M = pf::Phase_Metric(1, 1);
  ph.Strain_Axis = {1.0f, 1.0f, 0.0f, M(1, 1) + M(2, 2) + M(1, 2)};
  for (int m = 1; m <= 15; ++m) v[17 + m] = 0.3f + 0.05f * m;
  const float h = 2, k = 1, l = 3;
  const float s2 = M(1, 1) * h * h + M(2, 2) * k * k + M(3, 3) * l * l + M(1, 3) * h * l;
  struct Case {
    int str, model, laue;
    int slots;
  };
  const Case cases[] = {{0, 1, 0, 1},  {0, 2, 0, 1},  {0, 3, 0, 1}, {0, 4, 0, 2},  {0, 5, 0, 3},
                        {0, 6, 0, 3},  {0, 7, 0, 1},  {0, 8, 0, 3}, {0, 9, 0, 4},  {0, 10, 0, 6},
                        {0, 11, 0, 8}, {1, 1, 0, 15}, {1, 2, 0, 9}, {1, -2, 0, 9}, {1, 5, 0, 4},
                        {1, 7, 0, 4},  {1, 14, 0, 2}, {4, 2, 0, 9}, {4, 13, 0, 5}, {4, 7, 0, 7},
                        {2, 0, 9, 3},  {2, 0, 2, 10}};
  for (const Case& c : cases) {
    ph.Str = c.str;
    ph.Strain_Model = c.model;
    ph.Laue = c.laue;
    const std::string what = "Str " + std::to_string(c.str) + " model " + std::to_string(c.model) +
                             " Laue " + std::to_string(c.laue);
    Expect_Model_Derivatives(
        [&](pf::Model_Derivatives* d) {
          float vs;
          pf::STRAIN(Run_Pattern_Calculation(1), 1, h, k, l, 1, vs, s2, M, d);
          return vs;
        },
        18, c.slots, what.c_str());
  }
  // Along the microstrain axis the law 7 gives f_u S1^2, across it 0.
  ph.Str = 0, ph.Strain_Model = 7;
  float vs;
  const float along = M(1, 1) + M(2, 2) + M(1, 2);
  pf::STRAIN(Run_Pattern_Calculation(1), 1, 1, 1, 0, 1, vs, along, M, nullptr);
  EXPECT_NEAR(vs, 1.8203743e-4f * v[18] * v[18], 1e-9f);
  // The cubic quartic form: (h00) sees only S_400.
  ph.Str = 1, ph.Strain_Model = 13;
  pf::STRAIN(Run_Pattern_Calculation(1), 1, 2, 0, 0, 1, vs, 4.0f * M(1, 1), M, nullptr);
  EXPECT_NEAR(vs, 1.8203743e-4f * v[18] * 16.0f / (16.0f * M(1, 1) * M(1, 1)), 1e-6f * vs);
  ph.Str = 0, ph.Strain_Model = 12;
  pf::STRAIN(Run_Pattern_Calculation(1), 1, 2, 0, 0, 1, vs, 4.0f * M(1, 1), M, nullptr);
  EXPECT_EQ(vs, 0.0f);
}

TEST_F(Shape_Test, SizeModels) {
  Phase_Record& ph = Phase(1);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  for (int m = 1; m <= 9; ++m) v[50 + m] = 0.2f + 0.1f * m;
  const Real33 M = pf::Phase_Metric(1, 1);
  ph.Size_Axis = {0.0f, 0.0f, 1.0f, M(3, 3)};
  const float fu = Pattern(1).Lambda1 * 0.036475625f;
  struct Case {
    int model, str;
    float h, k, l;
    float want;  // in units of f_u c1
  };
  const Case cases[] = {{0, 0, 1, 2, 3, 0.0f},   {2, 0, 0, 0, 2, 1.0f},   {2, 0, 1, 0, 2, 0.0f},
                        {12, 0, 2, 0, 0, 0.0f},  {12, 0, 3, 0, 0, 1.0f},  {-14, 0, 1, 1, 0, 1.0f},
                        {-14, 0, 1, 1, 1, 0.0f}, {-12, 0, 1, 2, 3, 1.0f}, {-1, 0, 0, 0, 1, 0.0f},
                        {-1, 0, 0, 1, 0, 1.0f},  {1, 0, 0, 0, 1, 1.0f}};
  for (const Case& c : cases) {
    ph.Size_Model = c.model;
    ph.Str = c.str;
    const float s2 =
        M(1, 1) * c.h * c.h + M(2, 2) * c.k * c.k + M(3, 3) * c.l * c.l + M(1, 3) * c.h * c.l;
    float ys;
    pf::Size_Broadening(Run_Pattern_Calculation(1), 1, 1, c.h, c.k, c.l, 1, ys, s2, M, nullptr);
    EXPECT_NEAR(ys, c.want * fu * v[51], 1e-4f * fu) << c.model << " " << c.h << c.k << c.l;
  }
  // Selective conditions: the first that holds sets the term.
  const auto size_condition = [&](int c, std::array<int, 3> sign, std::array<float, 5> n) {
    for (int i = 1; i <= 3; ++i) ph.Size_Cond_Hkl(i, c) = sign[static_cast<std::size_t>(i - 1)];
    for (int i = 1; i <= 5; ++i) ph.Size_Cond_Values(i, c) = n[static_cast<std::size_t>(i - 1)];
  };
  size_condition(1, {0, 0, 0}, {1, 1, 1, 2, 1});  // h + k + l odd
  size_condition(2, {1, 0, 0}, {1, 0, 0, 0, 0});  // h > 0, k = l = 0, h = 0 ... never
  ph.Size_Model = -2;
  float ys;
  pf::Size_Broadening(Run_Pattern_Calculation(1), 1, 1, 1, 1, 1, 1, ys, 0.2f, M, nullptr);
  EXPECT_NEAR(ys, fu * v[51], 1e-6f);
  pf::Size_Broadening(Run_Pattern_Calculation(1), 1, 1, 1, 1, 0, 1, ys, 0.2f, M, nullptr);
  EXPECT_NEAR(ys, fu * v[52] * 0.0f, 1e-6f);
  // Harmonics and the quadratic form against central differences.
  const float h = 1, k = 2, l = 2;
  const float s2 = M(1, 1) * h * h + M(2, 2) * k * k + M(3, 3) * l * l + M(1, 3) * h * l;
  for (int model : {15, 17, 18, 22}) {
    ph.Size_Model = model;
    Expect_Model_Derivatives(
        [&](pf::Model_Derivatives* d) {
          float y;
          pf::Size_Broadening(Run_Pattern_Calculation(1), 1, 1, h, k, l, 1, y, s2, M, d);
          return y;
        },
        51, 5, ("size model " + std::to_string(model)).c_str());
  }
  ph.Size_Model = 0, ph.Str = 2;
  Expect_Model_Derivatives(
      [&](pf::Model_Derivatives* d) {
        float y;
        pf::Size_Broadening(Run_Pattern_Calculation(1), 1, 1, h, k, l, 1, y, s2, M, d);
        return y;
      },
      51, 6, "quadratic form");
}

TEST_F(Shape_Test, PeakShiftModels) {
  Phase_Record& ph = Phase(1);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  const Real33 M = pf::Phase_Metric(1, 1);
  for (int s = 64; s <= 84; ++s) v[s] = 0.01f * static_cast<float>(s - 60);
  v[38] = 0.05f;
  const float h = 1, k = 2, l = 3, x = 0.4f;
  const float s2 = M(1, 1) * h * h + M(2, 2) * k * k + M(3, 3) * l * l + M(1, 3) * h * l;
  for (int mods : {101, 102, -102, 103, 105, 107, 112, 114}) {
    ph.ModS = mods;
    Expect_Model_Derivatives(
        [&](pf::Model_Derivatives* d) {
          float shift;
          pf::Peak_Shift(Run_Pattern_Calculation(1), 1, 1, h, k, l, 1, x, shift, s2, M, d);
          if (d) {
            // The model's coefficients are slots 64 on: element e is slot 63 + e.
            pf::Model_Derivatives e{};
            for (int i = 0; i < 21; ++i)
              e[static_cast<std::size_t>(i)] = (*d)[static_cast<std::size_t>(i)];
            *d = e;
          }
          return shift;
        },
        64, 21, ("shift model " + std::to_string(mods)).c_str());
  }
  float shift;
  ph.ModS = 0;
  pf::Model_Derivatives d;
  d.fill(9.0f);
  pf::Peak_Shift(Run_Pattern_Calculation(1), 1, 1, h, k, l, 1, x, shift, s2, M, &d);
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  // Along the axis the model -1 gives no shift; model 1 gives Shift1.
  ph.Shift_Axis = {0.0f, 0.0f, 1.0f, M(3, 3)};
  ph.ModS = -1;
  pf::Peak_Shift(Run_Pattern_Calculation(1), 1, 1, 0, 0, 2, 1, x, shift, 4 * M(3, 3), M, nullptr);
  EXPECT_NEAR(shift, 0.0f, 1e-6f);
  ph.ModS = 1;
  pf::Peak_Shift(Run_Pattern_Calculation(1), 1, 1, 0, 0, 2, 1, x, shift, 4 * M(3, 3), M, nullptr);
  EXPECT_NEAR(shift, 0.05f, 1e-6f);
  // Selective shifts: with n4 != n5 a sum of 0 ends the search unshifted.
  const int conditions[2][5] = {{1, -1, 0, 2, 1}, {0, 0, 1, 1, 1}};
  for (int c = 1; c <= 2; ++c)
    for (int i = 1; i <= 5; ++i) ph.Shift_Cond(i, c) = conditions[c - 1][i - 1];
  ph.ModS = -2;
  pf::Peak_Shift(Run_Pattern_Calculation(1), 1, 1, 1, 1, 3, 1, x, shift, s2, M, nullptr);
  EXPECT_EQ(shift, 0.0f);
  pf::Peak_Shift(Run_Pattern_Calculation(1), 1, 1, 2, 1, 3, 1, x, shift, s2, M, nullptr);
  EXPECT_NEAR(shift, 0.02f * x / s2 * v[64], 1e-7f);
}

}  // namespace
