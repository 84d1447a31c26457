// The magnetic block of a cycle's results: moment lines with the modulus
// and its deviation propagated from the covariance (against numpy,
// tools/results/make_moment_sigma_reference.py), spherical moments with
// their components along the axes, the fractional magnetic phase, the
// domain populations, and a helix constraint whose rule has no value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/results/cycle_results.h"
#include "engine/tests/support/calculation_fixture.h"

namespace {

using namespace Data_Model;

std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& start,
                              std::size_t count) {
  const auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(start) != std::string::npos; });
  if (it == lines.end()) return {};
  return {it, it + static_cast<std::ptrdiff_t>(std::min<std::size_t>(count, lines.end() - it))};
}

class Magnetic_Results_Test : public Engine_Test::Quiet_Test<> {
 protected:
  void Build(int jbt, const std::array<float, 6>& cell) {
    Engine_Test::Phase_Setup phase{"P 1", cell, {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, 0.4f}}, jbt, 7, 1};
    Engine_Test::Pattern_Setup pattern;
    pattern.jobtyp = 1;
    pattern.thmin = 20.0f, pattern.step = 0.05f, pattern.thmax = 40.0f;
    Engine_Test::Build_Calculation(
        {phase}, {pattern}, {.NPAT = 1, .MaxPOINT = 500, .MaxREFLT = 100, .MaxPARAM = 20, .MaxOVERL = 50});
    Engine_Test::Set_Points(1);
    Phase(1).Phase_Title = "magnetic";
    Phase(1).MagMat = 1;
    Atom(1).N_t = 1;
    Atom(1).Mag = 1;
    Global().NCY = 5;
  }
  // Slots 6..8 refined with covariance C; each value lands on `target`
  // after its shift.
  std::array<int, 3> Refine_Moment(const std::array<float, 3>& target,
                                   const std::array<std::array<double, 3>, 3>& C) {
    std::array<int, 3> k{};
    for (int i = 0; i < 3; ++i) k[i] = Engine_Test::Refine_Atom(1, 6 + i);
    for (int i = 0; i < 3; ++i) {
      const float shift = 0.01f * static_cast<float>(i + 1);
      Arrays().VX(k[i]) = shift / Global().R_at;
      Atom(1).Atom_Values[6 + i] = target[static_cast<std::size_t>(i)] - shift;
      for (int j = 0; j < 3; ++j) Arrays().RJAC(k[i], k[j]) = static_cast<float>(C[i][j]);
    }
    return k;
  }
};

TEST_F(Magnetic_Results_Test, ComponentsWithTheModulusAndItsPropagatedDeviation) {
  Build(1, {5.1f, 6.3f, 7.4f, 90, 101.5f, 90});
  Refine_Moment({1.5f, -0.7f, 2.2f},
                {{{4e-4, 1e-4, -2e-4}, {1e-4, 9e-4, 3e-4}, {-2e-4, 3e-4, 1.6e-3}}});
  const int kp = Engine_Test::Refine_Atom(1, 12);
  Atom(1).Atom_Values[12] = 1.25f;  // shifted by 0: folded to 0.25
  Arrays().RJAC(kp, kp) = 1e-6f;
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  // numpy: modulus 2.502833, sigma 0.028023.  The summary truncates
  // 1000 sigma (the single-precision 0.02 shows 19).
  EXPECT_EQ(From(listing.Lines(), " Atom        Mx     dMx", 2),
            (std::vector<std::string>{
                " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M "
                "        sM   MPhas dMPhas sMPhas",
                " Fe1       1.500  0.010  0.020  -0.700  0.020  0.030   2.200  0.030  0.040   2.5028 "
                "  0.0280  0.2500 0.0000 0.0010"}));
  EXPECT_EQ(From(summary.Lines(), " ==> MAGNETIC MOMENT PARAMETERS:", 5),
            (std::vector<std::string>{
                " ==> MAGNETIC MOMENT PARAMETERS:", "",
                "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas", "",
                " Fe1      1.500( 19)  -0.700( 29)   2.200( 39)    2.5028( 280)    0.2500(  10)"}));
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[12], 0.25f);
  // The parameter is recorded as it left its shift, before the fold.
  EXPECT_FLOAT_EQ(Arrays().VALX(kp), 1.25f);
}

TEST_F(Magnetic_Results_Test, SphericalMomentsWithTheirComponentsAlongTheAxes) {
  Build(-1, {5.1f, 6.3f, 7.4f, 90, 90, 90});
  Refine_Moment({2.5f, 30.0f, 65.0f}, {{{9e-4, 2e-4, 0.0}, {2e-4, 0.25, 0.05}, {0.0, 0.05, 0.36}}});
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  // numpy: 1.962214(0.026575), 1.132885(0.023376), 1.056546(0.026902).
  EXPECT_EQ(From(summary.Lines(), "    2.500( 0.030)", 2),
            (std::vector<std::string>{
                " Fe1       2.500( 0.030)   30.000( 0.500)   65.000( 0.600)    0.0000(   0)",
                "         1.962( 0.027)    1.133( 0.023)    1.057( 0.027)"}));
  EXPECT_EQ(From(listing.Lines(), " Atom         Mom", 2)[1],
            " Fe1        2.500   0.010   0.030   30.000   0.020   0.500   65.000   0.030   0.600  "
            "0.0000 0.0000 0.0000");
}

TEST_F(Magnetic_Results_Test, OneDomainIsWholeAndAnUndefinedHelixRuleLeavesItsSlot) {
  Build(1, {5.0f, 5.0f, 5.0f, 90, 90, 90});
  Phase(1).Hel = 1;
  Phase(1).MagDom_Index = 1;
  MagDom_Record& d = Records().MagDom[1];
  d.Domain_Count = 1;
  d.Population(1, 1) = 0.7f;
  // Real part along nothing that fixes the imaginary z: Mx = My = Mz = 0
  // after the shift, so the rule's denominator vanishes.
  Refine_Moment({0.0f, 0.0f, 0.0f}, {{{1e-4, 0, 0}, {0, 1e-4, 0}, {0, 0, 1e-4}}});
  Atom(1).Atom_Values[11] = 0.6f;
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  EXPECT_FLOAT_EQ(d.Population(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[11], 0.6f);
  EXPECT_EQ(From(summary.Lines(), "      Domain #", 1),
            (std::vector<std::string>{"      Domain # 1 Pop:     1.00000     0.00000"}));
}

}  // namespace
