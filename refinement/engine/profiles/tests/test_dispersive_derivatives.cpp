// The calculated pattern of time-of-flight and energy-dispersive data and
// its derivatives by every refined parameter of each profile law, against
// central differences of the pattern itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/engine_profiles_internal.h"
#include "engine/profiles/profiles.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "reflections_patterns/orbx_hkl.h"

namespace {

using namespace Data_Model;
using Profile_Test::Kind;
using Profile_Test::Mover;
using Profile_Test::Parameter;
using Profile_Test::Refine;
using Profile_Test::Run_Sweep;
using Profile_Test::Sweep;

// NaCl on a time-of-flight bank (unit 1: TOF 5000..16000 us, Dtt1 6000)
// or an energy-dispersive detector (unit 2: 20..60 keV, StE1 71), fixed
// intensities 1000 (profile matching), the reflections in the range and
// the order of those reaching each point.
void Build_Dispersive_Pattern(int unit, int npr, int jbt = 2) {
  Engine_Test::Phase_Setup phase{"F m -3 m",
                                 {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
                                 {{"Na1", "Na", 0, 0, 0, 0.6f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.8f}},
                                 jbt,
                                 npr,
                                 unit == 1 ? 1 : 0,
                                 1e-4f};
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = unit == 1 ? 1 : 0;
  Engine_Test::Build_Calculation(
      {phase}, {pattern},
      {.NPAT = 1, .MaxPOINT = 40000, .MaxREFLT = 600, .MaxPARAM = 80, .MaxOVERL = 200});
  Pattern_Record& pr = Pattern(1);
  pr.IXUNIT = unit;
  pr.NPROF = npr;
  auto& G = pr.GLB_Value;
  if (unit == 1) {
    pr.Thmin = 5000.0f, pr.Step = 2.0f, pr.Thmax = 16000.0f, pr.Wdt = 8.0f;
    G[1] = 3.0f, G[2] = 6000.0f, G[3] = -2.0f, G[9] = 1.9318517f;
  } else {
    pr.Thmin = 20.0f, pr.Step = 0.01f, pr.Thmax = 60.0f, pr.Wdt = 10.0f;
    G[1] = 0.02f, G[2] = 71.1f, G[3] = 0.05f;
  }
  Engine_Test::Set_Points(1);
  Dynamic_Arrays& A = Arrays();
  const Phase_Record& ph = Phase(1);
  ORBX_Hkl::Reflection_Array list;
  ORBX_Hkl::Generate_Hkl_Sorted_Alloc(ph.Phase_Cell, ph.Phase_SpaceGroup, true, 0.0f, 0.7f, "s",
                                      Limits().MaxREFLT, list);
  // In increasing position: decreasing s for time of flight.
  std::vector<int> order;
  for (int r = 0; r < list.NRef; ++r) order.push_back(r);
  if (unit == 1) std::reverse(order.begin(), order.end());
  int n = 0;
  for (int r : order) {
    const auto& ref = list.Ref[static_cast<std::size_t>(r)];
    if (ref.S <= 0.0f) continue;
    const float d = 0.5f / ref.S;
    const float x = unit == 1 ? G[2] * d : G[2] / d;
    if (x < pr.Thmin - 300.0f * pr.Step || x > pr.Thmax + 300.0f * pr.Step) continue;
    ++n;
    A.IREFS(n, 1) = Profiles::Encode_Reflection({1, 1, ref.H[0], ref.H[1], ref.H[2]});
    A.MLT(n, 1) = ref.Mult;
    A.REFS(n, 2, 1) = x;
    A.REFS(n, 3, 1) = static_cast<float>(ref.Mult) * (unit == 1 ? d * d * d * d : d * d);
    A.REFS(n, 4, 1) = d;
    A.FF(n, 1) = 1000.0f;
    A.CORR(n, 1) = 1.0f;
  }
  Phase_Pattern(1, 1).Reflection_Counts = n;
  Global().ICRYG = 0;
}

// The widths, exponentials and background of each case.
struct Case {
  int unit, npr;
  std::vector<std::pair<int, float>> values;  // phase slots
  std::vector<std::pair<int, float>> globals;
  std::vector<Parameter> own;
};
void PrintTo(const Case& c, std::ostream* os) { *os << "unit " << c.unit << " profile " << c.npr; }

void Set_Values(const Case& c) {
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  Pattern_Record& pr = Pattern(1);
  for (const auto& [slot, value] : c.values) v[slot] = value;
  for (const auto& [slot, value] : c.globals) pr.GLB_Value[slot] = value;
  Phase_Pattern(1, 1).Phase_Values[1] = 0.05f;
  pr.Background_Tabulated = true;
  pr.Bkpos = 0.5f * (pr.Thmin + pr.Thmax);
  pr.GLB_Value[14] = 20.0f, pr.GLB_Value[15] = -5.0f;
}

// The peak parameters of every reflection, then the order of those
// reaching each point (from the windows just computed).
void Order() {
  Profiles::Cycle_State st;
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  for (int r = 1; r <= Phase_Pattern(1, 1).Reflection_Counts; ++r)
    Profiles::Peak_Parameters(c, r, st);
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
}

// Energy peaks end at WDT widths: points near an edge are left out.
bool Core(int i) {
  const Dynamic_Arrays& A = Arrays();
  const Pattern_Record& pr = Pattern(1);
  if (pr.IXUNIT != X_Unit::Energy) return true;
  const int maxreflt = Limits().MaxREFLT;
  const auto [first, last] = Unpack_KR(A.KR(i, 1), maxreflt);
  for (int k = first; first != 0 && k <= last; ++k) {
    const float d = A.REFS(k, 4, 1);
    const float t = A.REFS(k, 2, 1) + Profiles::Dispersive_Position_Offset(pr, Phase_Pattern(1, 1).Npr, d);
    const float x = std::abs(A.TXV(i, 1) - t) / (A.REFS(k, 1, 1) * pr.Wdt);
    if (x > 0.9f && x < 1.1f) return false;
  }
  return true;
}

void Expect_Derivatives(const Case& c, const std::vector<Parameter>& params,
                        const std::function<void()>& configure, int jbt = 2) {
  Build_Dispersive_Pattern(c.unit, c.npr, jbt);
  Set_Values(c);
  configure();
  std::vector<int> numbers;
  for (const Parameter& p : params) numbers.push_back(Refine(p));
  Order();
  const Sweep base = Run_Sweep(true);
  std::vector<int> core;
  for (int i = 1; i <= Pattern(1).NPTS; ++i)
    if (Core(i)) core.push_back(i);
  for (std::size_t q = 0; q < params.size(); ++q) {
    const auto move = Mover(params[q]);
    const float step = params[q].step;
    move(step);
    const Sweep up = Run_Sweep(false);
    move(-2.0f * step);
    const Sweep down = Run_Sweep(false);
    move(step);
    double worst = 0, largest = 0;
    for (int i : core) {
      const std::size_t n = static_cast<std::size_t>(i - 1);
      const double fd = (static_cast<double>(up.yc[n]) - down.yc[n]) / (2.0 * step);
      const double an = base.deriv[n][static_cast<std::size_t>(numbers[q] - 1)];
      worst = std::max(worst, std::abs(fd - an));
      largest = std::max(largest, std::abs(an));
    }
    EXPECT_GT(largest, 0.0) << params[q].name;
    // The moderator shape (13) is a four-term difference of convolved
    // exponentials: its value carries the error of the erfc fit (1e-7)
    // magnified some hundredfold, its derivatives are exact.
    const double tolerance = c.npr == 13 ? 1e-2 : 4e-3;
    EXPECT_LE(worst, tolerance * largest) << params[q].name << " worst " << worst << " largest "
                                     << largest;
  }
}

// Parameters of every time-of-flight law: the intensity, the Gaussian
// variance, the Lorentzian width and the position.
const std::vector<Parameter> Tof_Common = {
    {"Scale", Kind::Phase, 1, 1e-6f},      {"Sig-2", Kind::Phase, 3, 0.4f},
    {"Sig-1", Kind::Phase, 4, 2.0f},       {"Sig-0", Kind::Phase, 5, 2.0f},
    {"Z1", Kind::Phase, 34, 0.4f},        {"Gam-2", Kind::Phase, 46, 0.02f},
    {"Gam-1", Kind::Phase, 47, 0.02f},     {"Gam-0", Kind::Phase, 48, 0.02f},
    {"LStr", Kind::Phase, 49, 0.02f},      {"LSiz", Kind::Phase, 50, 0.02f},
    {"Zero", Kind::Global, 1, 0.5f},       {"Dtt2", Kind::Global, 3, 0.2f},
    {"Bck0", Kind::Global, 14, 10.0f},     {"Bck1", Kind::Global, 15, 10.0f},
};
const std::vector<std::pair<int, float>> Tof_Widths = {
    {3, 4.0f}, {4, 40.0f}, {5, 10.0f}, {34, 1.0f}, {46, 0.3f}, {47, 1.5f}, {48, 0.4f},
    {49, 0.2f}, {50, 0.1f}};

// Parameters of every energy law: the intensity, the width and the position.
const std::vector<Parameter> Energy_Common = {
    {"Scale", Kind::Phase, 1, 1e-6f},   {"U", Kind::Phase, 3, 2e-6f},
    {"V", Kind::Phase, 4, 2e-5f},       {"W", Kind::Phase, 5, 2e-4f},
    {"GauSiz", Kind::Phase, 34, 2e-4f}, {"Zero", Kind::Global, 1, 4e-3f},
    {"StE2", Kind::Global, 3, 1e-2f}};

const std::vector<Case> Cases = {
    {1, 9, {{14, 0.0f}, {36, 0.6f}, {35, 0.03f}, {37, 0.005f}}, {},
     {{"alph0", Kind::Phase, 14, 0.002f},
      {"alph1", Kind::Phase, 36, 0.002f},
      {"beta0", Kind::Phase, 35, 2e-4f},
      {"beta1", Kind::Phase, 37, 2e-4f}}},
    {1, 13, {{14, 2.0f}, {36, 3.0f}, {35, 30.0f}, {37, 100.0f}}, {},
     {{"alph0", Kind::Phase, 14, 0.02f},
      {"alph1", Kind::Phase, 36, 0.02f},
      {"beta0", Kind::Phase, 35, 0.2f},
      {"Kappa", Kind::Phase, 37, 1.0f}}},
    {1, 10,
     {{14, 2.0f}, {36, 1.0f}, {35, 20.0f}, {37, 5.0f}, {60, 3.0f}, {62, 0.5f}, {61, 25.0f},
      {63, 3.0f}},
     {{4, 2.0f}, {5, 5990.0f}, {6, 3.0f}, {7, 0.8f}, {8, 5.0f}},
     {{"alph0", Kind::Phase, 14, 0.01f},
      {"alph1", Kind::Phase, 36, 0.01f},
      {"beta0", Kind::Phase, 35, 0.1f},
      {"beta1", Kind::Phase, 37, 0.1f},
      {"alph0t", Kind::Phase, 60, 0.01f},
      {"beta0t", Kind::Phase, 61, 0.1f},
      {"alph1t", Kind::Phase, 62, 0.01f},
      {"beta1t", Kind::Phase, 63, 0.1f},
      {"Zerot", Kind::Global, 4, 0.5f},
      {"Dtt1t", Kind::Global, 5, 0.5f},
      {"Dtt2t", Kind::Global, 6, 0.5f}}},
    {1, 7, {}, {}, {}},
    {2, 5, {{3, 5e-5f}, {4, 1e-3f}, {5, 0.02f}, {34, 0.002f}, {17, 0.3f}, {15, 0.002f}}, {},
     {{"Shape1", Kind::Phase, 17, 1e-3f},
      {"X", Kind::Phase, 15, 2e-5f},
      {"Bck1", Kind::Global, 15, 10.0f}}},
    // Pearson VII: m = Shape1 + 100 X/E + 10^4 Y/E^2 (about 2.2 here).
    {2, 6, {{3, 5e-5f}, {4, 1e-3f}, {5, 0.02f}, {34, 0.002f}, {17, 1.5f}, {15, 0.05f}, {16, 0.1f}},
     {},
     {{"Shape1", Kind::Phase, 17, 1e-2f},
      {"X", Kind::Phase, 15, 5e-3f},
      {"Y", Kind::Phase, 16, 1e-2f}}},
    {2, 7, {{3, 5e-5f}, {4, 1e-3f}, {5, 0.02f}, {34, 0.002f}, {15, 0.002f}, {16, 0.02f}}, {},
     {{"X", Kind::Phase, 15, 1e-4f},
      {"Y", Kind::Phase, 16, 1e-3f},
      {"Bck0", Kind::Global, 14, 10.0f}}},
};

using Dispersive_Derivative_Test = Engine_Test::Quiet_Test<::testing::TestWithParam<Case>>;

TEST_P(Dispersive_Derivative_Test, ProfileParametersAgreeWithCentralDifferences) {
  const Case& c = GetParam();
  std::vector<Parameter> params = c.own;
  // Profile 10 has no d^2 term in its position.
  if (c.unit == 1)
    for (const Parameter& p : Tof_Common)
      if (c.npr != 10 || p.slot != 3 || p.kind != Kind::Global) params.push_back(p);
  if (c.unit == 2) params.insert(params.end(), Energy_Common.begin(), Energy_Common.end());
  Expect_Derivatives(c, params, [&] {
    if (c.unit == 1)
      for (const auto& [slot, value] : Tof_Widths) Phase_Pattern(1, 1).Phase_Values[slot] = value;
  });
}

// The strain of the Lorentzian and Gaussian widths, with the share of the
// Lorentzian strain coefficient.
TEST_P(Dispersive_Derivative_Test, StrainParametersAgreeWithCentralDifferences) {
  const Case& c = GetParam();
  // The Lorentzian share of the strain exists with the TCH widths and in
  // time of flight.
  std::vector<Parameter> params = {{"Str1", Kind::Phase, 18, 1e-2f},
                                   {"Str2", Kind::Phase, 19, 1e-2f}};
  if (c.unit == 1 || c.npr == 7) params.push_back({"xi", Kind::Phase, 33, 1e-3f});
  Expect_Derivatives(c, params,
                     [&] {
                       auto& v = Phase_Pattern(1, 1).Phase_Values;
                       if (c.unit == 1)
                         for (const auto& [slot, value] : Tof_Widths) v[slot] = value;
                       Phase(1).Str = 1;
                       Phase(1).Strain_Model = 13;
                       v[18] = c.unit == 1 ? 20.0f : 0.5f, v[19] = c.unit == 1 ? 10.0f : 0.3f;
                       v[33] = 0.4f;
                     });
}

// The metric and the d-to-position constants move the peaks alone when the
// widths and exponentials do not follow d.
TEST_P(Dispersive_Derivative_Test, TheMetricAndPositionLawAgreeWithCentralDifferences) {
  const Case& c = GetParam();
  std::vector<Parameter> params = {{"A=B=C", Kind::Metric, 6, c.unit == 1 ? 2e-6f : 2e-6f},
                                   {"Dtt1", Kind::Global, 2, c.unit == 1 ? 0.5f : 0.005f}};
  if (c.npr == 10) {
    params.push_back({"x-cross", Kind::Global, 7, 0.01f});
    params.push_back({"Width", Kind::Global, 8, 0.2f});
  }
  Expect_Derivatives(c, params, [&] {
    auto& v = Phase_Pattern(1, 1).Phase_Values;
    if (c.unit == 1) {
      v[3] = v[4] = 0.0f, v[5] = 200.0f;
      v[46] = v[47] = 0.0f, v[48] = 3.0f;
      v[36] = 0.0f;
      if (c.npr == 9) v[14] = 0.4f, v[37] = 0.0f;
      if (c.npr == 10) v[60] = v[14], v[61] = v[35], v[62] = v[63] = v[37] = 0.0f;
    } else {
      v[3] = v[4] = 0.0f;
      v[15] = 0.0f;
    }
  });
}

// Satellites h + k of a crystal structure: a refined component of the
// vector moves both their positions and their structure factors F(h + k)
// (the energy widths, which follow d, held as in the metric's case).
TEST_P(Dispersive_Derivative_Test, APropagationVectorAgreesWithCentralDifferences) {
  const Case& c = GetParam();
  Expect_Derivatives(
      c, {{"Kz", Kind::Vector, 3, 5e-4f}, {"Scale", Kind::Phase, 1, 1e-4f}},
      [&] {
        auto& v = Phase_Pattern(1, 1).Phase_Values;
        if (c.unit == 1)
          for (const auto& [slot, value] : Tof_Widths) v[slot] = value;
        else
          v[3] = v[4] = v[15] = 0.0f;
        Phase(1).Nvk = 1;
        Phase(1).Kvec_Values(1, 3) = 0.13f;
        // Every other reflection a satellite of its own indices.
        for (int r = 2; r <= Phase_Pattern(1, 1).Reflection_Counts; r += 2) Arrays().IHKL(r, 1) = 1;
      },
      0);
}

// The Debye-like background terms (amplitude and distance) with the
// time-of-flight or energy constant taken from the resolution file: Q of
// each point follows the effective constant, not the shift of 0.
TEST_P(Dispersive_Derivative_Test, DebyeLikeTermsWithTheConstantOfTheResolutionFile) {
  const Case& c = GetParam();
  namespace G_Slot = Data_Model::Global_Slot;
  Expect_Derivatives(c,
                     {{"Bc1", Kind::Global, G_Slot::Debye_Amplitude(1), 2.0f},
                      {"D1", Kind::Global, G_Slot::Debye_Distance(1), 2e-2f}},
                     [&] {
                       Pattern_Record& pr = Pattern(1);
                       pr.Resolution.Dtt1_i = pr.GLB_Value[G_Slot::Dtt1];
                       pr.GLB_Value[G_Slot::Dtt1] = 0.0f;
                       pr.NBCKGD = 1;
                       pr.NBCKGD_Sign = -1;
                       pr.GLB_Value[G_Slot::Debye_Amplitude(1)] = 40.0f;  // the background stays above 0
                       pr.GLB_Value[G_Slot::Debye_Distance(1)] = 2.7f;
                       if (c.unit == 1)
                         for (const auto& [slot, value] : Tof_Widths)
                           Phase_Pattern(1, 1).Phase_Values[slot] = value;
                     });
}

// A special reflection's own Gaussian and Lorentzian terms and shift
// (slots s .. s + 4: D-HG^2, D-HL, Shift, Del_U/sig1, Del_Y/gam2) act on
// it alone.
// (Energy data have no special reflections.)
using Tof_Special_Test = Dispersive_Derivative_Test;
TEST_P(Tof_Special_Test, SpecialReflectionParametersAgreeWithCentralDifferences) {
  const Case& c = GetParam();
  constexpr int s = 100;
  Expect_Derivatives(c,
                     {{"D-HG^2", Kind::Phase, s, 2.0f},
                      {"D-HL", Kind::Phase, s + 1, 0.05f},
                      {"Shift", Kind::Phase, s + 2, 0.5f},
                      {"Del_U", Kind::Phase, s + 3, 1.0f},
                      {"Del_Y", Kind::Phase, s + 4, 0.05f}},
                     [&] {
                       for (const auto& [slot, value] : Tof_Widths)
                         Phase_Pattern(1, 1).Phase_Values[slot] = value;
                       auto& v = Phase_Pattern(1, 1).Phase_Values;
                       v[s] = 5.0f, v[s + 1] = 0.3f, v[s + 2] = 1.0f, v[s + 3] = 2.0f,
                       v[s + 4] = 0.1f;
                       // The strongest reflections of the middle of the range.
                       for (int r = 1; r <= Phase_Pattern(1, 1).Reflection_Counts; ++r)
                         if (Arrays().REFS(r, 2, 1) > 9000.0f && Arrays().REFS(r, 2, 1) < 11000.0f) {
                           Arrays().SPEC_REF(r, 1) = true;
                           Arrays().ICOD(r, 1) = s;
                         }
                     });
}

std::string Case_Name(const ::testing::TestParamInfo<Case>& p) {
  return std::string(p.param.unit == 1 ? "Tof" : "Energy") + "Npr" + std::to_string(p.param.npr);
}
INSTANTIATE_TEST_SUITE_P(Laws, Dispersive_Derivative_Test, ::testing::ValuesIn(Cases), Case_Name);
INSTANTIATE_TEST_SUITE_P(Laws, Tof_Special_Test,
                         ::testing::ValuesIn(Cases.begin(), Cases.begin() + 4), Case_Name);

}  // namespace
