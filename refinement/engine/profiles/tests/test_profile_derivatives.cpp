// The derivatives of a calculated constant-wavelength pattern, for every
// profile number of the constant-wavelength path, against central
// differences of the pattern itself.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/engine_profiles_internal.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/run_services/message_sink.h"

namespace {

using namespace Profile_Test;

// The profile's own shape parameters, and those that act through the
// intensity, the widths, the position and the asymmetry factor.
const std::vector<Parameter> Common = {
    {"Scale", Kind::Phase, 1, 1e-6f},   {"U", Kind::Phase, 3, 2e-4f},
    {"V", Kind::Phase, 4, 2e-4f},       {"W", Kind::Phase, 5, 2e-4f},
    {"GauSiz", Kind::Phase, 34, 1e-4f}, {"Str1", Kind::Phase, 18, 1e-2f},
    {"Zero", Kind::Global, 1, 1e-3f},   {"SyCos", Kind::Global, 2, 1e-3f},
    {"SySin", Kind::Global, 3, 1e-3f},  {"Asy1", Kind::Phase, 14, 2e-3f},
    {"Asy2", Kind::Phase, 35, 2e-3f},   {"Asy3", Kind::Phase, 36, 2e-3f},
    {"Asy4", Kind::Phase, 37, 2e-3f},   {"Shift1", Kind::Phase, 64, 2e-3f},
    {"U-Lam2", Kind::Phase, 43, 2e-4f}, {"Bck0", Kind::Global, 14, 1e-1f},
    {"Bck1", Kind::Global, 15, 1e-1f},  {"Bck 1/x", Kind::Global, 23, 1.0f},
};

struct Profile_Case {
  int npr;
  std::vector<std::pair<int, float>> values;  // phase slots
  std::vector<Parameter> own;
};
// Named by its profile in the test listing.
void PrintTo(const Profile_Case& c, std::ostream* os) { *os << "profile " << c.npr; }

void Set_General(const Profile_Case& c) {
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  Pattern_Record& pr = Pattern(1);
  auto& v = pp.Phase_Values;
  v[3] = 0.02f, v[4] = -0.01f, v[5] = 0.01f;
  v[43] = 0.025f, v[44] = -0.01f, v[45] = 0.012f;
  pr.Lambda2_UVW = 1;
  v[34] = 0.001f;
  v[14] = 0.03f, v[35] = 0.01f, v[36] = 0.01f, v[37] = 0.005f;
  pr.AsyLim = 45.0f;
  pr.GLB_Value[1] = 0.01f, pr.GLB_Value[2] = 0.01f, pr.GLB_Value[3] = 0.005f;
  Phase(1).Str = 1;
  Phase(1).Strain_Model = 13;
  v[18] = 0.5f, v[19] = 0.3f;
  Phase(1).ModS = 113;
  v[64] = 0.3f;
  pr.Background_Tabulated = true;
  pr.GLB_Value[14] = 20.0f, pr.GLB_Value[15] = -5.0f, pr.GLB_Value[23] = 40.0f;
  for (const auto& [slot, value] : c.values) v[slot] = value;
}

// The numerical profile of profile 8: two columns of a Gaussian and a
// broader pseudo-Voigt, each of unit area in u = delta/H.
void Fill_Profile_Table() {
  Tabulated_Profile_Record& t = Records().Profile_Table;
  t.Columns = 2;
  t.Two_Theta[1] = 20.0f;
  t.Two_Theta[2] = 70.0f;
  t.Abscissas = 150;
  for (int i = 1; i <= 150; ++i) {
    const float u = -12.0f + 24.0f * static_cast<float>(i - 1) / 149.0f;
    t.U[i] = u;
    t.Value(i, 1) = 0.93943727f * std::exp(-2.7725887f * u * u);
    t.Value(i, 2) = 0.6f * 0.93943727f * std::exp(-2.7725887f * u * u) +
                    0.4f * 0.63661975f / (1.0f + 4.0f * u * u);
  }
}

void Expect_Derivatives(const Profile_Case& c, const std::vector<Parameter>& params, int jbt,
                        const std::function<void()>& configure) {
  Build_Cubic_Pattern(c.npr, jbt, 25.0f, 0.005f, 75.0f, 12.0f);
  if (c.npr == 8) Fill_Profile_Table();
  configure();
  std::vector<int> numbers;
  for (const Parameter& p : params) numbers.push_back(Refine(p));
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  for (std::size_t q = 0; q < params.size(); ++q) {
    // The numerical profile is linear between its abscissas: its slope
    // jumps there, and one weighted sum over the points is compared.
    // (with smaller steps, which cross fewer abscissas).
    const bool tabulated = c.npr == 8;
    const Difference d = Compare(numbers[q], Mover(params[q]),
                                 params[q].step * (tabulated ? 0.25f : 1.0f), tabulated);
    EXPECT_GT(d.largest, 0.0) << "profile " << c.npr << " " << params[q].name;
    EXPECT_LE(d.worst, 4e-3 * d.largest) << "profile " << c.npr << " " << params[q].name
                                         << " worst " << d.worst << " largest " << d.largest;
  }
}

using Profile_Derivative_Test = Engine_Test::Quiet_Test<::testing::TestWithParam<Profile_Case>>;

TEST_P(Profile_Derivative_Test, ProfileParametersAgreeWithCentralDifferences) {
  const Profile_Case& c = GetParam();
  std::vector<Parameter> params = Common;
  params.insert(params.end(), c.own.begin(), c.own.end());
  Expect_Derivatives(c, params, 2, [&] { Set_General(c); });
}

// The metric moves the peaks only when the widths, the shape and the
// intensity do not follow the Bragg angle: fixed W, no asymmetry, strain
// or shift, fixed intensities.
TEST_P(Profile_Derivative_Test, TheMetricAgreesWithCentralDifferences) {
  const Profile_Case& c = GetParam();
  Expect_Derivatives(c, {{"A=B=C", Kind::Metric, 6, 2e-6f}}, 2, [&] {
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    auto& v = pp.Phase_Values;
    v[5] = 0.012f;
    v[46] = v[47] = 0.0f, v[48] = 0.02f;
    v[49] = 0.5f, v[17] = 0.4f;
    v[16] = c.npr == 4 ? 0.1f : 0.0f;
    v[15] = c.npr == 4 ? 0.1f : 0.0f;
    if (c.npr == 6) v[17] = 2.0f;
    Pattern(1).GLB_Value[1] = 0.01f;
    if (c.npr == 7) {
      v[15] = v[16] = 0.0f;
      for (int r = 1; r <= Profiles::Pattern_Reflection_Count(1); ++r) Arrays().CCI(r, 1) = 0.02f;
    }
  });
}

// Atom parameters act through the structure factor's intensity.
TEST_P(Profile_Derivative_Test, AtomParametersAgreeWithCentralDifferences) {
  const Profile_Case& c = GetParam();
  Expect_Derivatives(c, {{"B(Cl)", Kind::Atom, 4, 1e-2f, 2}, {"Occ(Na)", Kind::Atom, 5, 1e-4f, 1}},
                     0, [&] { Set_General(c); });
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, Profile_Derivative_Test,
    ::testing::Values(
        Profile_Case{0, {}, {}}, Profile_Case{1, {}, {}}, Profile_Case{2, {}, {}},
        Profile_Case{3, {}, {}},
        Profile_Case{4,
                     {{17, 0.5f}, {15, 0.1f}, {16, 0.1f}, {41, 0.02f}, {42, 0.1f}},
                     {{"Shape1", Kind::Phase, 17, 1e-3f},
                      {"X (w1)", Kind::Phase, 15, 1e-3f},
                      {"Y (w2)", Kind::Phase, 16, 1e-3f},
                      {"Shp1", Kind::Phase, 41, 1e-4f},
                      {"Shp2", Kind::Phase, 42, 1e-3f}}},
        Profile_Case{5,
                     {{17, 0.3f}, {15, 0.002f}, {33, 0.5f}},
                     {{"Shape1", Kind::Phase, 17, 1e-3f},
                      {"X", Kind::Phase, 15, 1e-5f},
                      {"P33", Kind::Phase, 33, 1e-3f}}},
        Profile_Case{6,
                     {{17, 1.5f}, {15, 0.1f}, {16, 0.1f}},
                     {{"Shape1", Kind::Phase, 17, 1e-3f},
                      {"X", Kind::Phase, 15, 1e-3f},
                      {"Y", Kind::Phase, 16, 1e-3f}}},
        Profile_Case{7,
                     {{15, 0.02f}, {16, 0.01f}, {33, 0.3f}, {41, 0.02f}, {42, 0.01f}, {51, 0.05f}},
                     {{"X", Kind::Phase, 15, 1e-4f},
                      {"Y", Kind::Phase, 16, 1e-4f},
                      {"P33", Kind::Phase, 33, 1e-3f},
                      {"S_L", Kind::Phase, 41, 1e-4f},
                      {"D_L", Kind::Phase, 42, 1e-4f}}},
        Profile_Case{8, {}, {}},
        Profile_Case{11,
                     {{17, 0.3f},
                      {15, 0.002f},
                      {49, 0.5f},
                      {50, 0.001f},
                      {46, 0.03f},
                      {47, -0.01f},
                      {48, 0.015f},
                      {41, 0.0005f},
                      {42, 0.0005f},
                      {33, 0.2f}},
                     {{"Shape1", Kind::Phase, 17, 1e-3f},
                      {"X", Kind::Phase, 15, 1e-5f},
                      {"EtaRght0", Kind::Phase, 49, 1e-3f},
                      {"X-Rght", Kind::Phase, 50, 1e-5f},
                      {"U-Rght", Kind::Phase, 46, 2e-4f},
                      {"V-Rght", Kind::Phase, 47, 2e-4f},
                      {"W-Rght", Kind::Phase, 48, 2e-4f},
                      {"Shp1", Kind::Phase, 41, 1e-5f},
                      {"P33", Kind::Phase, 33, 1e-3f}}},
        Profile_Case{12,
                     {{17, 0.3f}, {15, 0.002f}, {33, 0.2f}, {41, 0.02f}, {42, 0.01f}},
                     {{"Shape1", Kind::Phase, 17, 1e-3f},
                      {"X", Kind::Phase, 15, 1e-5f},
                      {"P33", Kind::Phase, 33, 1e-3f},
                      {"S_L", Kind::Phase, 41, 1e-4f},
                      {"D_L", Kind::Phase, 42, 1e-4f}}}),
    [](const ::testing::TestParamInfo<Profile_Case>& p) {
      return "Npr" + std::to_string(p.param.npr);
    });

// A displacively modulated phase (job type 15): Na at a general site with
// one wave on vector 2, k2 = (0, 0, 1/2), which makes the supercell;
// vector 1 carries moments (K_Used) and enters only through H + k.  The
// satellites of both vectors take slopes by their components from H + k,
// and those equal central differences of the intensity as the vector
// itself moves: for k2 by steps that keep its supercell (within 0.001 of
// 1/2), over which the waves' phases and the supercell's sums move
// together and leave the slope by h.  (A component of k2 at 0 has no such
// step: any move of it gives the supercell some 800 cells along it.)
TEST(Satellite_Slopes, DisplacementModesTakeThemByTheVectorsOfTheWavesAndOfTheMoments) {
  Build_Cubic_Pattern(5, 15, 10.0f, 0.05f, 120.0f, 8.0f);
  Phase_Record& ph = Phase(1);
  ph.Nsym = 1, ph.Cen = 1, ph.DepMat = 1, ph.MagMat = 0;
  ph.Nvk = 2, ph.Nvk_Pair_Flag = "N";
  ph.K_Used[1] = 1, ph.K_Used[2] = 0;
  const float k[2][3] = {{0.1f, 0.05f, 0.13f}, {0.0f, 0.0f, 0.5f}};
  for (int v = 1; v <= 2; ++v)
    for (int e = 1; e <= 3; ++e) {
      ph.Kvec_Values(v, e) = k[v - 1][e - 1];
      Engine_Test::Refine_Vector(1, v, e);
    }
  Atom_Param_Record& na = Atom(1);
  na.Atom_Values[1] = 0.11f, na.Atom_Values[2] = 0.23f, na.Atom_Values[3] = 0.37f;
  na.Nki = 1, na.K_Line_Mag[1] = 1, na.K_Line_Vek[1] = 2;
  na.Atom_Values[19] = 0.1f, na.Atom_Values[20] = -0.05f, na.Atom_Values[21] = 0.08f;
  const auto& g = Phase_Pattern(1, 1).Phase_Values;
  Structure_Factors::Sf_Workspace sf;
  // I(H + k) as the vector's components stand.
  const auto intensity = [&](int kv, const int(&H)[3]) {
    float h[3];
    for (int e = 0; e < 3; ++e) h[e] = static_cast<float>(H[e]) + ph.Kvec_Values(kv, e + 1);
    const float Q =
        g[Phase_Slot::Metric(1)] * h[0] * h[0] + g[Phase_Slot::Metric(2)] * h[1] * h[1] +
        g[Phase_Slot::Metric(3)] * h[2] * h[2] + g[Phase_Slot::Metric(4)] * h[1] * h[2] +
        g[Phase_Slot::Metric(5)] * h[0] * h[2] + g[Phase_Slot::Metric(6)] * h[0] * h[1];
    return Profiles::Job_Intensity(Run_Pattern_Calculation(1), 1, 1, {h[0], h[1], h[2]}, 0.25f * Q,
                                   sf);
  };
  struct Component {
    int kv, e;
    float step;
  };
  const Component components[] = {{1, 1, 1e-3f}, {1, 2, 1e-3f}, {1, 3, 1e-3f}, {2, 3, 2e-4f}};
  for (const auto& H : {std::array<int, 3>{1, 2, -1}, {2, 0, 3}}) {
    const int h[3] = {H[0], H[1], H[2]};
    for (const Component& m : components) {
      SCOPED_TRACE(testing::Message() << "vector " << m.kv << ", component " << m.e);
      const float hr[3] = {h[0] + ph.Kvec_Values(m.kv, 1), h[1] + ph.Kvec_Values(m.kv, 2),
                           h[2] + ph.Kvec_Values(m.kv, 3)};
      const Profiles::Vector_Slopes slopes =
          Profiles::Intensity_Slopes_By_Vector(Run_Pattern_Calculation(1), 1, 1, m.kv, hr, sf);
      ASSERT_TRUE(slopes.any);
      const float I = intensity(m.kv, h);
      const double fd = Engine_Test::Central_Difference(ph.Kvec_Values(m.kv, m.e), m.step,
                                                        [&] { return intensity(m.kv, h); });
      EXPECT_GT(std::abs(fd), 1e-3 * I);
      EXPECT_NEAR(slopes.d[m.e - 1], fd, 3e-3 * std::abs(fd) + 5e-4 * I);
    }
  }
}

}  // namespace
