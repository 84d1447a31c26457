// The reflections that reach each point, the background of a cycle, the
// Fourier-filtered background and the per-phase contribution files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace pf = Profiles;
namespace sink = Run_Services::Message_Sink;

using Points_Test = Engine_Test::Quiet_Test<>;

TEST_F(Points_Test, EveryPointKnowsItsFirstAndLastReflection) {
  Profile_Test::Build_Cubic_Pattern(5, 2, 25.0f, 0.02f, 60.0f, 6.0f);
  Pattern_Record& pr = Pattern(1);
  pr.NEXCRG = 1;
  pr.Excl_Low[1] = 40.0f;
  pr.Excl_High[1] = 42.0f;
  pf::Order_Contributing_Reflections(1, pr.NPTS);
  const int maxreflt = Limits().MaxREFLT;
  const int nref = pf::Pattern_Reflection_Count(1);
  bool first_raised = false;  // the first point whose first reflection is above 1 takes 1
  for (int i = 1; i <= pr.NPTS; ++i) {
    const float x = Arrays().TXV(i, 1);
    const KR_Code kr = Arrays().KR(i, 1);
    if (x >= 40.0f && x <= 42.0f) {
      EXPECT_EQ(kr, maxreflt) << x;  // excluded
      continue;
    }
    const auto [first, last] = Unpack_KR(kr, maxreflt);
    // The reflections whose window covers the point, by their positions.
    int want_first = 0, want_last = 0;
    for (int r = 1; r <= nref; ++r) {
      const float w = Arrays().REFS(r, 1, 1) * pr.Wdt;
      const float p = Arrays().REFS(r, 2, 1);
      const int b = pf::Point_Index(1, p - w), e = pf::Point_Index(1, p + w);
      if (i >= b && i <= e) {
        if (want_first == 0) want_first = r;
        want_last = r;
      }
    }
    if (want_first > 1 && !first_raised) {
      want_first = 1;
      first_raised = true;
    }
    EXPECT_EQ(last, want_last) << x;
    EXPECT_EQ(first, want_first) << x;
  }
  // The reflections are in order of position.
  for (int r = 2; r <= nref; ++r) EXPECT_LE(Arrays().REFS(r - 1, 2, 1), Arrays().REFS(r, 2, 1));
}

TEST_F(Points_Test, TheReflectionListingHasItsHeaderEveryHundredReflections) {
  Profile_Test::Build_Cubic_Pattern(5, 2, 25.0f, 0.02f, 60.0f, 6.0f);
  Pattern(1).LST3 = 1;
  Engine_Test::Unit_Capture listing(7);
  pf::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const auto lines = listing.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].substr(0, 30), "    1   1      1   1   1     1");
}

using Points_Fault_Test = Points_Test;

TEST_F(Points_Fault_Test, ARunThatCannotWorkStops) {
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* box;
  };
  const Case cases[] = {
      {"overlap", [] { Limits().MaxOVERL = 1; }, "Excessive peak overlap"},
      {"no reflections",
       [] { Pattern(1).NEXCRG = 1, Pattern(1).Excl_Low[1] = 0, Pattern(1).Excl_High[1] = 100; },
       "NO REFLECTIONS FOUND -> Check your input data"},
      {"asymmetry", [] { Pattern(1).AsyLim = 0.0f, Engine_Test::Refine_Phase(1, 1, 14); },
       "Asymmetry parameters usage invalid !!"},
      {"preferred orientation", [] { Engine_Test::Refine_Phase(1, 1, 13); },
       "Preferred orientation usage invalid !!"}};
  for (const Case& c : cases) {
    Profile_Test::Build_Cubic_Pattern(5, 2, 25.0f, 0.02f, 60.0f, 6.0f);
    c.set();
    EXPECT_THAT(Engine_Test::Fault_Text([&] {
                  sink::Set_Echo(true);
                  pf::Order_Contributing_Reflections(1, Pattern(1).NPTS);
                }),
                ::testing::ContainsRegex(c.box))
        << c.what;
  }
}

// A pattern of ten points at 10, 11, ... 19 and its background.
void Ten_Points() {
  Engine_Test::Pattern_Setup p;
  p.thmin = 10.0f, p.step = 1.0f, p.thmax = 19.0f;
  Engine_Test::Build_Calculation(
      {}, {p}, {.NPAT = 1, .MaxPOINT = 20, .MaxREFLT = 5, .MaxPARAM = 5, .MaxOVERL = 5});
  Engine_Test::Set_Points(1);
}

float BK(int i) { return Arrays().BK(i, 1); }

TEST_F(Points_Test, TheBackgroundOfEachModel) {
  Ten_Points();
  Pattern_Record& pr = Pattern(1);
  auto& G = pr.GLB_Value;
  // Interpolation: flat before the first point and after the last, a flat
  // segment where two points are closer than 1e-4.
  pr.Background_Interpolated = true;
  pr.NBCKGD = 4;
  pr.Bkg_Position = {12.0f, 14.0f, 14.00005f, 17.0f};
  G[14] = 10, G[15] = 20, G[16] = 40, G[17] = 70;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  const float interpolated[] = {10, 10, 10, 15, 20, 50, 60, 70, 70, 70};
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(BK(i), interpolated[i - 1], 1e-3f) << i;
  // The polynomial, with the abscissa held at 0.1 or more.
  pr.Background_Interpolated = false;
  pr.NBCKGD = 0;
  pr.Bkpos = 10.0f;
  G[14] = 5, G[15] = 2, G[16] = 0, G[17] = 0, G[23] = 10;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  EXPECT_FLOAT_EQ(BK(3), 5 + 2 * (12.0f / 10 - 1) + 10 / 12.0f);
  Arrays().TXV(1, 1) = 0.0f;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  EXPECT_FLOAT_EQ(BK(1), 5 + 2 * (0.1f / 10 - 1) + 10 / 0.1f);
  Arrays().TXV(1, 1) = 10.0f;
  // Chebyshev: x' = 2 (x - 14.5)/9.
  pr.NBCKGD = 5;
  pr.NBCKGD_Sign = -1;
  G[23] = 0;
  G[14] = 10, G[15] = 2, G[16] = 3;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  const float t = 2 * (12.0f - 14.5f) / 9;
  EXPECT_NEAR(BK(3), 10 + 2 * t + 3 * (2 * t * t - 1), 1e-5f);
  // Cosine series (degrees).
  pr.NBCKGD = 4;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  EXPECT_NEAR(BK(3), 10 + 2 * std::cos(12.0f / 57.29578f) + 3 * std::cos(24.0f / 57.29578f), 1e-5f);
  // Debye-like terms on the polynomial.
  pr.NBCKGD = 1;
  G[14] = 50, G[15] = 0, G[16] = 0, G[26] = 100, G[32] = 2.5f;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  const float Q = 12.566371f * std::sin(6.0f / 57.29578f) / pr.Lambda1;
  EXPECT_NEAR(BK(3), 50 + 100 * std::sin(2.5f * Q) / (2.5f * Q), 1e-3f);
  // A negative value is stored as 0 in a refinement, kept in a calculation.
  pr.NBCKGD = 0, pr.NBCKGD_Sign = 0;
  G[14] = -3, G[26] = 0;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  EXPECT_EQ(BK(3), 0.0f);
  pr.JOBTYP = 2;
  pf::Tabulate_Background(Run_Pattern_Calculation(1));
  EXPECT_FLOAT_EQ(BK(3), -3.0f);
}

// The polynomial background of a long pattern (its points four at a time
// and the last ones apart): the bits of the polynomial point by point, with
// and without the inverse terms, the abscissa held at 0.1, values outside
// 0..YMAX set to 0 in a refinement and kept in a calculation.
TEST_F(Points_Test, ThePolynomialBackgroundOfALongPatternPointByPoint) {
  Engine_Test::Pattern_Setup setup;
  setup.thmin = 0.0f, setup.step = 0.05f, setup.thmax = 50.1f;
  Engine_Test::Build_Calculation(
      {}, {setup}, {.NPAT = 1, .MaxPOINT = 1100, .MaxREFLT = 5, .MaxPARAM = 5, .MaxOVERL = 5});
  Engine_Test::Set_Points(1);
  Pattern_Record& pr = Pattern(1);
  ASSERT_EQ(pr.NPTS % 4, 3);
  pr.Background_Interpolated = false;
  pr.NBCKGD = 0, pr.NBCKGD_Sign = 0;
  pr.Bkpos = 20.0f;
  pr.YMAX = 200.0f;
  auto& G = pr.GLB_Value;
  struct Case {
    const char* what;
    std::array<float, 12> terms;
    int jobtyp;
  };
  const Case cases[] = {
      {"every term", {100, -140, 30, 5, -2, 0.5f, -0.1f, 0.02f, -0.003f, 2, -0.5f, 0.01f}, 0},
      {"no inverse terms", {100, -140, 30, 5, -2, 0.5f, -0.1f, 0.02f, -0.003f, 0, -0.0f, 0}, 0},
      {"a calculation", {100, -140, 30, 5, -2, 0.5f, -0.1f, 0.02f, -0.003f, 2, -0.5f, 0.01f}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pr.JOBTYP = c.jobtyp;
    for (int k = 0; k <= 11; ++k) G[Global_Slot::Bkg_Term(k)] = c.terms[static_cast<std::size_t>(k)];
    const auto& a = c.terms;
    pf::Tabulate_Background(Run_Pattern_Calculation(1));
    int zeros = 0;
    for (int i = 1; i <= pr.NPTS; ++i) {
      const float xx = std::max(0.1f, Arrays().TXV(i, 1));
      const float t = xx / pr.Bkpos - 1.0f;
      float power = 1.0f, want = 0.0f;
      for (int k = 0; k <= 8; ++k) {
        want += k == 0 ? a[0] : a[static_cast<std::size_t>(k)] * power;
        power *= t;
      }
      want += a[9] != 0.0f || a[10] != 0.0f || a[11] != 0.0f
                  ? a[9] / xx + a[10] / (xx * xx) + a[11] / (xx * xx * xx)
                  : a[9] + a[10] + a[11];
      if (c.jobtyp == 0 && (want < 0.0f || want > pr.YMAX)) want = 0.0f, ++zeros;
      ASSERT_EQ(BK(i), want) << i;
    }
    if (c.jobtyp == 0) EXPECT_GT(zeros, 10);
  }
}

TEST_F(Points_Test, TheDebyeLikeTermsTakeTheScatteringVectorOfEachAbscissaUnit) {
  // One term of amplitude 100 at 2.5 A on a flat 50: BK = 50 + 100 sin(Qr)/(Qr)
  // with Q = 2 pi / d of the point, whatever unit its abscissa is in.  The
  // time-of-flight and energy constants are the control file's shift plus
  // the resolution file's instrumental value.
  struct Case {
    int unit;
    float x;
    float Q;
    float shift = 5000.0f, instrumental = 0.0f;
    float want = 0.0f;  // when given, BK itself
  };
  const float dtt1 = 5000.0f;
  const float two_theta_q = 12.566371f * std::sin(6.0f / 57.29578f) / 1.54056f;
  const Case cases[] = {
      {X_Unit::Two_Theta, 12.0f, two_theta_q},
      {X_Unit::Time_Of_Flight, 2500.0f, 6.2831853f * dtt1 / 2500.0f},  // d = 0.5 A
      {X_Unit::Energy, 20.0f, 6.2831853f * 20.0f / dtt1},
      {X_Unit::Q, 2.0f, 2.0f},
      {X_Unit::Inverse_D, 0.5f, 3.1415927f},  // d = 2 A
      // Dtt1 5000 (StE1 20) from the resolution file, a shift of 0.
      {X_Unit::Time_Of_Flight, 7000.0f, 0.0f, 0.0f, 5000.0f, 41.3108f},
      {X_Unit::Time_Of_Flight, 10000.0f, 0.0f, 0.0f, 5000.0f, 62.7324f},
      {X_Unit::Energy, 15.0f, 0.0f, 0.0f, 20.0f, 43.998f},
      // The file's value moved by a refined shift.
      {X_Unit::Time_Of_Flight, 7000.0f, 0.0f, 1200.0f, 3800.0f, 41.3108f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " at " + std::to_string(c.x));
    Ten_Points();
    Pattern_Record& pr = Pattern(1);
    pr.IXUNIT = c.unit;
    pr.Lambda1 = 1.54056f;
    pr.Bkpos = 10.0f;
    pr.NBCKGD = 1;
    pr.NBCKGD_Sign = -1;
    pr.Resolution.Dtt1_i = c.instrumental;
    auto& G = pr.GLB_Value;
    G[Global_Slot::Dtt1] = c.shift;
    G[Global_Slot::Bkg_Origin_Term] = 50.0f;
    G[Global_Slot::Debye_Amplitude(1)] = 100.0f;
    G[Global_Slot::Debye_Distance(1)] = 2.5f;
    Arrays().TXV(3, 1) = c.x;
    pf::Tabulate_Background(Run_Pattern_Calculation(1));
    const float qr = c.Q * 2.5f;
    EXPECT_NEAR(BK(3), c.want != 0.0f ? c.want : 50.0f + 100.0f * std::sin(qr) / qr, 1e-3f);
  }
}

TEST_F(Points_Test, ABackgroundFileWithScaleAndShift) {
  Ten_Points();
  Pattern_Record& pr = Pattern(1);
  pr.NBCKGD = 1;
  for (int i = 1; i <= 10; ++i) Arrays().BK(i, 1) = static_cast<float>(i * i);
  auto& G = pr.GLB_Value;
  G[14] = 1, G[15] = 0, G[16] = 0, G[17] = 0;
  for (int i = 1; i <= 10; ++i)
    EXPECT_FLOAT_EQ(pf::Background_At_Point(i, 1), static_cast<float>(i * i));
  G[14] = 2, G[15] = 1, G[17] = 0.5f;  // shifted by half a step
  EXPECT_FLOAT_EQ(pf::Background_At_Point(3, 1), (9 + 0.5f * 7) * 2 + 1);
  EXPECT_FLOAT_EQ(pf::Background_At_Point(10, 1), (81 + 1.5f * 19) * 2 + 1);  // the last interval
}

TEST_F(Points_Test, AFourierFilterOfWindowZeroGivesTheResidualBack) {
  Ten_Points();
  Pattern_Record& pr = Pattern(1);
  pr.Fourier_Window = 0.0f;
  pr.NEXCRG = 1;
  pr.Excl_Low[1] = 13.0f, pr.Excl_High[1] = 14.0f;
  for (int i = 1; i <= 10; ++i) {
    Arrays().Y(i, 1) = 100.0f + static_cast<float>(i);
    Arrays().YC(i, 1) = 30.0f;
    Arrays().BK(i, 1) = 50.0f;
  }
  pf::Fourier_Filter_Driver(1, 4 * 10);
  for (int i = 1; i <= 10; ++i) {
    const bool excluded = i == 4 || i == 5;
    EXPECT_NEAR(BK(i), excluded ? 50.0f : 70.0f + static_cast<float>(i), 1e-3f) << i;
  }
}

TEST_F(Points_Test, ThePhaseContributionFile) {
  Engine_Test::Scratch_Directory scratch;
  Profile_Test::Build_Cubic_Pattern(0, 2, 30.0f, 0.02f, 33.0f, 6.0f);
  Run_Services::Front_End().pcr_code = "nacl";
  Phase(1).Phase_Title = "Sodium chloride";
  Pattern(1).IOT = 2;  // the phase alone
  pf::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const Profile_Test::Sweep s = Profile_Test::Run_Sweep(false);
  pf::Write_Phase_Contributions(1, 1);
  const auto lines = Engine_Test::Read_Lines(scratch.Path() / "nacl1.sub");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "   30.0000  0.020000   33.0000   ! Phase No:   1 Sodium chloride               ");
  // Ten integer values a line, as the calculated pattern holds them.
  EXPECT_EQ(lines.size(), 1u + (s.yc.size() + 9) / 10);
  std::vector<int> values;
  for (std::size_t l = 1; l < lines.size(); ++l)
    for (std::size_t c = 0; c + 8 <= lines[l].size(); c += 8)
      values.push_back(std::stoi(lines[l].substr(c, 8)));
  ASSERT_EQ(values.size(), s.yc.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(values[i], static_cast<int>(s.yc[i])) << i;
}

}  // namespace
