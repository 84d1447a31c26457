// The final checks of the set-up: holes, zero counts, room for points and
// reflections, the scale estimate and the calculation modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/run_setup/phase_setup_internal.h"
#include "engine/tests/support/fault_text.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;

class Phase_Final_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  // The step with its lines echoed on standard error too (a failed test
  // shows what the run said).
  static void Echoed_Final_Checks() {
    Run_Services::Message_Sink::Set_Echo(true);
    Run_Setup::Final_Checks();
  }
  void SetUp() override {
    Phase_Setup_Fixture::SetUp();
    Pattern(1).JOBTYP = 0;
    Global().Opt = true;
  }
};

TEST_F(Phase_Final_Test, CalculationModes) {
  struct Case {
    const char* what;
    int jbt, jtyp, npr, uni, size_model;
    int phase_mode, mode;
  };
  // The pattern's mode adds 1 or 5 only when every phase has that kind.
  const Case cases[] = {
      {"neutrons, simple", 0, 1, 5, 0, 0, 1, 1},
      {"neutrons, pseudo-Voigt", 0, 1, 7, 0, 0, 1, 11},
      {"neutrons, size model", 0, 1, 5, 0, 3, 3, 0},
      {"X-rays, simple", 0, 0, 12, 0, 0, 5, 5},
      {"X-rays, pseudo-Voigt on TOF", 2, 2, 7, 1, 0, 6, 10},
      {"rigid body, X-rays", 4, 0, 5, 0, 0, 7, 0},
      {"rigid body, neutrons", 4, -1, 5, 0, 0, 4, 0},
      {"magnetic", -1, 1, 5, 0, 0, 2, 0},
      {"combined", 10, 1, 7, 0, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phase(1).JBT = c.jbt;
    Phase(1).Size_Model = c.size_model;
    Phase_Pattern(1, 1).Jtyp = c.jtyp;
    Phase_Pattern(1, 1).Npr = c.npr;
    Pattern(1).IXUNIT = c.uni;
    Run_Setup::Write_Calculation_Modes();
    EXPECT_EQ(Phase(1).Calc_Mode, c.phase_mode);
    EXPECT_EQ(Pattern(1).Calc_Mode, c.mode);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], " => Calculation mode for patter#:   1  " +
                            std::string(Run_Setup::Calculation_Mode_Name(c.mode)));
  }
  // Kind 5 of X-rays, simple: mode 5 for the phase and 5 added for the pattern.
  Phase(1).JBT = 0;
  Phase_Pattern(1, 1).Jtyp = 0;
  Phase_Pattern(1, 1).Npr = 5;
  Run_Setup::Write_Calculation_Modes();
  EXPECT_EQ(Pattern(1).Calc_Mode, 5);
  EXPECT_EQ(Run_Setup::Calculation_Mode_Name(5), "CM_XRAYS");
}

TEST_F(Phase_Final_Test, TwoPhasesOfDifferentKinds) {
  Global().NPHASE = 2;
  Phase_Pattern(2, 1).Phase_Contributes = 1;
  Phase_Pattern(1, 1).Jtyp = Phase_Pattern(2, 1).Jtyp = 1;
  Phase_Pattern(1, 1).Npr = Phase_Pattern(2, 1).Npr = 5;
  Phase(2).JBT = 1;
  Run_Setup::Write_Calculation_Modes();
  EXPECT_EQ(Pattern(1).Calc_Mode, 0);
  Phase_Pattern(1, 1).Npr = Phase_Pattern(2, 1).Npr = 7;
  Run_Setup::Write_Calculation_Modes();
  EXPECT_EQ(Pattern(1).Calc_Mode, 10);
}

// A crystal phase whose atoms are not all species of coefficient form
// factors (a unit scatterer, a special site, a tabulated form factor)
// stays out of modes 1 and 5: the pattern takes the general mode, or 10
// with the pseudo-Voigt.
TEST_F(Phase_Final_Test, AtomsWithoutCoefficientFormFactorsKeepTheGeneralMode) {
  Phase(1).Nat = 2;
  Phase_Pattern(1, 1).Jtyp = 0;
  Pattern(1).Species.Count = 2;
  Atom(1).Atom_Species_Index(1, 1) = 1;
  Atom(2).Atom_Species_Index(1, 1) = 2;
  struct Case {
    const char* what;
    int species, nscat, table_points, npr;
    int mode;
  };
  const Case cases[] = {
      {"coefficients", 2, 0, 0, 5, 5},
      {"coefficients, pseudo-Voigt", 2, 0, 0, 7, 15},
      {"unit scatterer", 0, 0, 0, 5, 0},
      {"special site", -3, 0, 0, 5, 0},
      {"special site, pseudo-Voigt", -3, 0, 0, 7, 10},
      {"tabulated form factor", 2, -2, 12, 5, 0},
      {"additional species with coefficients", 2, -2, 0, 12, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Atom(2).Atom_Species_Index(1, 1) = c.species;
    Pattern(1).NSCAT = c.nscat;
    Pattern(1).Species.Table_Points[2] = c.table_points;
    Phase_Pattern(1, 1).Npr = c.npr;
    Run_Setup::Write_Calculation_Modes();
    EXPECT_EQ(Pattern(1).Calc_Mode, c.mode);
    EXPECT_EQ(Phase(1).Calc_Mode, c.mode % 10);
  }
}

TEST_F(Phase_Final_Test, WithoutOptimisationEveryModeIsZero) {
  Global().Opt = false;
  Phase_Pattern(1, 1).Jtyp = 1;
  Phase_Pattern(1, 1).Npr = 5;
  Run_Setup::Write_Calculation_Modes();
  EXPECT_EQ(Pattern(1).Calc_Mode, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", " => No optimization for routine tasks"}));
}

TEST_F(Phase_Final_Test, PatternCalculationReturnsAtOnce) {
  Pattern(1).JOBTYP = 2;
  Run_Setup::Final_Checks();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Phase_Final_Test, ZeroCountsAreRepaired) {
  Pattern(1).NPTS = 3;
  const float var[] = {1.0e-6f, 1.1e-6f, 0.0f};
  for (int i = 1; i <= 3; ++i) {
    Arrays().TXV(i, 1) = 10.0f + i;
    Arrays().Y(i, 1) = 0.0f;
    Arrays().VAR(i, 1) = var[i - 1];
  }
  Run_Setup::Final_Checks();
  EXPECT_FLOAT_EQ(Arrays().Y(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(Arrays().VAR(1, 1), 1.0e6f);
  EXPECT_FLOAT_EQ(Arrays().VAR(2, 1), 1.1e-6f);
  EXPECT_FLOAT_EQ(Arrays().VAR(3, 1), 1.0e6f);
  const auto lines = Lines();
  EXPECT_EQ(lines[0],
            " => Zero counts at step no.      1 at 2theta/TOF/E(KeV):        11.0000  "
            "Intensity fixed to 1.0 and variance to 1E6");
  EXPECT_EQ(lines[1].substr(0, 34), " => Zero counts at step no.      3");
}

// In a long pattern the zero counts are found and listed in order wherever
// they lie: first and last points, both sides of a block edge, a NaN
// variance, and a point past NPTS that stays as it is.
TEST_F(Phase_Final_Test, ZeroCountsOfALongPatternAreRepairedInOrder) {
  Engine_Test::Fresh_Run({2, 6000, 100, 40, 10});
  Global().NPHASE = 1;
  Global().NPATT = 1;
  Pattern(1).Pattern_Used = 1;
  Phase_Pattern(1, 1).Phase_Contributes = 1;
  Pattern(1).JOBTYP = 0;
  Global().Opt = true;
  const int n = 5000;
  Pattern(1).NPTS = n;
  for (int i = 1; i <= 6000; ++i) {
    Arrays().TXV(i, 1) = 0.01f * static_cast<float>(i);
    Arrays().Y(i, 1) = 7.0f;
    Arrays().VAR(i, 1) = 2.0e-6f;
  }
  const int zero[] = {1, 256, 257, 513, 4000, 4999, 5000};
  for (int i : zero) Arrays().VAR(i, 1) = 0.0f;
  Arrays().VAR(3000, 1) = std::numeric_limits<float>::quiet_NaN();
  Arrays().VAR(5001, 1) = 0.0f;
  Run_Setup::Final_Checks();
  std::vector<int> want(std::begin(zero), std::end(zero));
  want.insert(want.begin() + 4, 3000);
  std::vector<std::string> listed;
  for (const std::string& l : Lines())
    if (l.rfind(" => Zero counts at step no.", 0) == 0) listed.push_back(l.substr(0, 34));
  std::vector<std::string> expected;
  for (int i : want) {
    char text[40];
    std::snprintf(text, sizeof text, " => Zero counts at step no.%7d", i);
    expected.emplace_back(text);
  }
  EXPECT_EQ(listed, expected);
  for (int i = 1; i <= 5001; ++i) {
    const bool fixed = std::find(want.begin(), want.end(), i) != want.end();
    ASSERT_EQ(Arrays().Y(i, 1), fixed ? 1.0f : 7.0f) << i;
    if (fixed) {
      ASSERT_EQ(Arrays().VAR(i, 1), 1.0e6f) << i;
    }
  }
  EXPECT_EQ(Arrays().VAR(5001, 1), 0.0f);
}

TEST_F(Phase_Final_Test, ParameterInAnAtomIsNoHoleAndIsCounted) {
  Global().NREF_Count = 2;
  Phase(1).Nat = 1;
  Pattern(1).GLB_Number[1] = 1;
  Atom(1).Atom_Numbers[4] = 2;
  Run_Setup::Final_Checks();
  EXPECT_EQ(Phase(1).Refined_Atom_Parameters, 1);
}

TEST_F(Phase_Final_Test, HoleStopsTheRun) {
  Global().NREF_Count = 2;
  Phase_Pattern(1, 1).Phase_Numbers[1] = 1;
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { Echoed_Final_Checks(); }),
      ::testing::ContainsRegex(
          "Hole in the matrix!, missing element:       2(.|\n)*Hole\\(s\\) in the Normal Matrix"));
}

TEST_F(Phase_Final_Test, TooManyReflectionsOrPoints) {
  Phase_Pattern(1, 1).Reflection_Counts = 5;
  Pattern(1).NPTS = Limits().MaxPOINT - 5;
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Echoed_Final_Checks(); }),
              ::testing::ContainsRegex("Too many reflections or too many points!"));
}

TEST_F(Phase_Final_Test, ProfileMatchingPhasesTakeIrf2) {
  Phase(1).JBT = -2;
  Run_Setup::Final_Checks();
  EXPECT_EQ(Phase_Pattern(1, 1).Irf, 2);
}

TEST_F(Phase_Final_Test, ScaleEstimateFarFromOne) {
  Phase_Pattern(1, 1).Irf = 4;
  std::array<float, NPHT> g{};
  g[0] = 4.0f;
  // The scale refined: the refined scale-factor slots take the estimate.
  Phase_Pattern(1, 1).Phase_Numbers[1] = 1;
  Phase_Pattern(1, 1).Phase_Values[1] = 2.0f;
  Phase_Pattern(1, 1).Phase_Values[12] = 3.0f;  // not refined
  Run_Setup::Internal::Apply_Scale_Estimate(Data_Model::Records(), 1, g);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[1], 8.0f);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[12], 3.0f);
  // The scale fixed, parameters refined: the refined moments of the
  // magnetic atoms take its square root (only 6 and 9 for a spherical
  // description).
  Phase_Pattern(1, 1).Phase_Numbers[1] = 0;
  Global().NREF_Count = 3;
  Phase(1).JBT = -1;
  Phase(1).Nat = 1;
  Atom(1).N_t = 1;
  for (int s = 6; s <= 11; ++s) {
    Atom(1).Atom_Values[s] = 1.0f;
    Atom(1).Atom_Numbers[s] = s;
  }
  Run_Setup::Internal::Apply_Scale_Estimate(Data_Model::Records(), 1, g);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[6], 2.0f);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[7], 1.0f);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[9], 2.0f);
  // Within 50 % nothing changes.
  g[0] = 1.4f;
  Run_Setup::Internal::Apply_Scale_Estimate(Data_Model::Records(), 1, g);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[6], 2.0f);
}

}  // namespace

namespace {

// Integrated intensities share the room of the points with the reflections.
TEST_F(Phase_Final_Test, IntegratedIntensitiesTakeRoomToo) {
  Phase_Pattern(1, 1).Reflection_Counts = 3;
  Phase_Pattern(1, 1).Int_Stats.NREF_INT = 2;
  Pattern(1).NPTS = Limits().MaxPOINT - 6;
  Run_Setup::Final_Checks();  // one place left
  Pattern(1).NPTS = Limits().MaxPOINT - 5;
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Echoed_Final_Checks(); }),
              ::testing::ContainsRegex("Too many reflections or too many points!"));
}

// The scale estimate is asked for only in a one-pattern run of
// integrated intensities (not simulated ones) without domains and not of
// Uni 10; an empty source leaves the scale factors as given.
TEST_F(Phase_Final_Test, ScaleEstimateIsAskedForOnlyWhereItApplies) {
  struct Case {
    const char* what;
    int irf, cry, patterns, domains, uni;
    bool asked;
  };
  const Case cases[] = {
      {"integrated intensities", 4, 0, 1, 0, 0, true},
      {"-4 is not 4", -4, 0, 1, 0, 0, false},
      {"profile data", 0, 0, 1, 0, 0, false},
      {"simulated intensities", 4, 4, 1, 0, 0, false},
      {"two patterns", 4, 0, 2, 0, 0, false},
      {"domains", 4, 0, 1, 2, 0, false},
      {"Uni 10", 4, 0, 1, 0, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phase_Pattern(1, 1).Irf = c.irf;
    Phase_Pattern(1, 1).Phase_Numbers[1] = 1;
    Phase_Pattern(1, 1).Phase_Values[1] = 2.0f;
    Pattern(1).GLB_Number[1] = 1;  // no hole
    Global().NREF_Count = 1;
    Global().ICRYG = c.cry;
    Global().NPATT = c.patterns;
    Pattern(2).JOBTYP = 0;
    Phase(1).N_Domains = c.domains;
    Pattern(1).IXUNIT = c.uni;
    int asked = 0;
    Run_Setup::Scale_Estimate_Source() = [&](Data_Model::Engine_Records& R, int p,
                                             std::array<float, NPHT>& g) {
      EXPECT_EQ(&R, &Data_Model::Records());
      ++asked;
      EXPECT_EQ(p, 1);
      g[0] = 3.0f;
    };
    Run_Setup::Final_Checks();
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[1], c.asked ? 6.0f : 2.0f);
    Run_Setup::Scale_Estimate_Source() = {};
    Phase_Pattern(1, 1).Phase_Values[1] = 2.0f;
    Run_Setup::Final_Checks();
    EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[1], 2.0f) << "empty source";
  }
}

}  // namespace
