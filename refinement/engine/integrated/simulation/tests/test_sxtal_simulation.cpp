// Simulated single-crystal values: the intensities equal those of the
// least-squares calculation, the ratio of observed to calculated sums by
// phase (groups, thresholds), and the set-up's scale estimate from it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/search_terms.h"
#include "engine/integrated/simulation/sxtal_simulation.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/tests/support/calculation_fixture.h"

namespace {

using namespace Data_Model;
namespace sim = Sxtal_Simulation;

// Anisotropic Fe, isotropic O and Mn in P 21/c, neutrons.
void Build(int icryg) {
  // One phase in one pattern, with room for 100 reflections. Every call rebuilds the whole state,
  // so a test can call it again to start afresh.
  Engine_Test::Site fe{"Fe1", "Fe", 0.1234f, 0.2311f, 0.3412f, 0.0f, 1.0f,
                       {0.004f, 0.003f, 0.0025f, 0.0004f, 0.0008f, -0.0003f}, 2};
  Engine_Test::Site o{"O1", "O", 0.4321f, 0.1111f, 0.2222f, 0.6f};
  Engine_Test::Site mn{"Mn1", "Mn", 0.7f, 0.33f, 0.05f, 1.1f};
  Engine_Test::Phase_Setup p{"P 1 21/c 1", {7.2f, 9.1f, 10.3f, 90, 104.5f, 90}, {fe, o, mn}};
  p.jtyp = 1;
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Engine_Test::Build_Calculation({p}, {pattern},
                                 {.NPAT = 1, .MaxPOINT = 200, .MaxREFLT = 100, .MaxPARAM = 60, .MaxOVERL = 5});
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  // Irf 4 is what selects the phase when ICRYG is 1, since the run kind alone does not. RMub 0
  // puts the threshold at 0, so every observation that is not negative is accepted.
  pp.Irf = 4, pp.Jtyp = 1, pp.Lambda = 1.2f, pp.RMua = 1.0f, pp.RMub = 0.0f;
  // The reflection count restarts at 0; Add_Reflections counts up from it to find its slots.
  pp.Int_Stats = {};
  // A scale other than 1 makes a missing or doubled scale show up in the ratios.
  pp.Phase_Values[1] = 3.0f;
  Phase(1).Ext_Model = 1;
  pp.Phase_Values[13] = 2.0f;  // Ext1 of the isotropic model
  Pattern(1).IWGT = 0;
  Global().ICRYG = icryg;
}

const std::vector<std::array<int, 3>> Indices = {{1, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}, {-1, 2, 1},
                                                 {2, 0, 2}, {0, 3, 1}, {1, 0, -2}, {2, 2, -1}};

// Stores the reflections from the top slot down. Observations missing from fobs become 100, so an
// empty list gives nine equal observations.
void Add_Reflections(const std::vector<float>& fobs) {
  Dynamic_Arrays& A = Arrays();
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  for (std::size_t i = 0; i < Indices.size(); ++i) {
    // The count is raised first, so the first reflection lands in slot 100 - 1 + 1 = 100 and the
    // ninth in slot 92.
    const int s = Limits().MaxREFLT - ++pp.Int_Stats.NREF_INT + 1;
    const auto [h, k, l] = Indices[i];
    A.IREFS(s, 1) = Reflection_Terms::Encode_Reflection({1, 1, h, k, l});
    // Code 1 gives each reflection a calculated value with the first scale; IWW 0 below means no
    // harmonic until a test sets one.
    A.ICOD(s, 1) = 1;
    A.IHKL(s, 1) = 0;
    A.IWW(s, 1) = 0;
    A.FOBS(s, 1) = i < fobs.size() ? fobs[i] : 100.0f;
    A.SIGM(s, 1) = 1.0f;
    const Global_Search::Real3 hv = {float(h), float(k), float(l)};
    const Global_Search::Metric m = Global_Search::Reciprocal_Metric(Run_Pattern_Calculation(1), 1);
    // Column 4 of REFS holds sin(theta)/lambda, the root of what Stl2 returns, from the same
    // metric the calculation uses.
    A.REFS(s, 4, 1) = std::sqrt(Global_Search::Stl2(m, hv));
  }
}

// The inverse of the slot rule in Add_Reflections: index 0 is slot 100, index 8 is slot 92.
int Slot(std::size_t i) { return Limits().MaxREFLT - static_cast<int>(i); }

using Simulation_Test = Engine_Test::Quiet_Test<>;

// Runs the least-squares calculation first, keeps its FF and CORR, then requires the cached route
// of the simulation to reproduce them within single-precision tolerances.
TEST_F(Simulation_Test, SimulatedIntensitiesEqualTheLeastSquaresOnes) {
  Build(1);
  Add_Reflections({});
  Arrays().DERIV.Fill(0.0f);
  Sxtal_Intensities::Calculate_Observations(Run_Pattern_Calculation(1), 0, false,
                                            [](const Sxtal_Intensities::Observation&) {});
  std::vector<float> ff, corr;
  for (std::size_t i = 0; i < Indices.size(); ++i) {
    ff.push_back(Arrays().FF(Slot(i), 1));
    corr.push_back(Arrays().CORR(Slot(i), 1));
    // Both arrays are spoiled with -1, so that a later match proves the simulation wrote the
    // values itself.
    Arrays().FF(Slot(i), 1) = Arrays().CORR(Slot(i), 1) = -1.0f;
  }
  Global().ICRYG = 4;
  sim::Simulate_Sxtal_Intensities(1);
  for (std::size_t i = 0; i < Indices.size(); ++i) {
    EXPECT_NEAR(Arrays().FF(Slot(i), 1), ff[i], 2e-5f * ff[i] + 1e-6f) << i;
    EXPECT_NEAR(Arrays().CORR(Slot(i), 1), corr[i], 1e-6f) << i;
    EXPECT_LT(corr[i], 1.0f) << i;  // the extinction is applied
  }
}

// A job type without an intensity service stores 0, not the value an
// earlier reflection left.
TEST_F(Simulation_Test, AJobTypeWithoutAServiceStoresZero) {
  Build(4);
  Add_Reflections({});
  Phase(1).JBT = 2;
  // The 7 stands for a value left by earlier work; reading 0 afterwards shows that each slot was
  // written and not merely skipped.
  for (std::size_t i = 0; i < Indices.size(); ++i) Arrays().FF(Slot(i), 1) = 7.0f;
  sim::Simulate_Sxtal_Intensities(1);
  for (std::size_t i = 0; i < Indices.size(); ++i) EXPECT_EQ(Arrays().FF(Slot(i), 1), 0.0f) << i;
}

// The calculated value of reflection i (scale, F^2, extinction).
float Calculated(std::size_t i) {
  return Phase_Pattern(1, 1).Phase_Values[1] * Arrays().FF(Slot(i), 1) * Arrays().CORR(Slot(i), 1);
}

TEST_F(Simulation_Test, TheRatioOfObservedToCalculatedSumsByPhase) {
  Build(1);
  Add_Reflections({});
  std::array<float, NPHT> ratio{};
  // This run serves to fill FF and CORR; its ratio is not checked. The calculated values then
  // serve to construct observations with known ratios.
  sim::Simulate_Flipping_Ratios(1, ratio);
  std::vector<float> calc;
  for (std::size_t i = 0; i < Indices.size(); ++i) calc.push_back(Calculated(i));
  struct Case {
    const char* name;
    std::vector<float> fobs;
    float rmub;
    double ratio;
  };
  std::vector<float> twice, grouped, last_only;
  double sum_fo = 0, sum_ic = 0;
  for (std::size_t i = 0; i < calc.size(); ++i) {
    twice.push_back(2.0f * calc[i]);
    // Reflections 2 and 3 observed together with 4 (-1, -1, F).
    grouped.push_back(i == 2 || i == 3 ? -1.0f : calc[i]);
    // Members add to neither sum here; their calculated values enter with reflection 4, as G
    // carries them in the routine.
    if (grouped.back() >= 0) sum_fo += grouped.back(), sum_ic += i == 4 ? calc[2] + calc[3] + calc[4] : calc[i];
  }
  // In the last case the threshold is 1e9 times a sigma of 1, which no observation reaches, so the
  // calculated sum stays 0 and the ratio must be 0.
  const std::vector<Case> cases = {
      {"twice", twice, 0.0f, 2.0},
      {"groups", grouped, 0.0f, sum_fo / sum_ic},
      {"none observed", twice, 1e9f, 0.0},
  };
  for (const Case& c : cases) {
    // Rebuilding is needed for each case, because Add_Reflections would otherwise append nine more
    // reflections below the first nine.
    Build(1);
    Add_Reflections(c.fobs);
    Phase_Pattern(1, 1).RMub = c.rmub;
    ratio.fill(-1.0f);
    sim::Simulate_Flipping_Ratios(1, ratio);
    EXPECT_NEAR(ratio[0], c.ratio, 1e-5 * c.ratio + 1e-9) << c.name;
    EXPECT_EQ(ratio[1], -1.0f) << c.name;  // phases not processed keep their value
  }
}

// With a lambda/2 fraction, the harmonic of every reflection with an IWW
// (one of code 0 among them) is evaluated into its scratch slot below the
// pattern's reflections, one slot a harmonic, as the least-squares
// calculation evaluates it; the ratio stays that of the reflections' own
// calculated values.
TEST_F(Simulation_Test, TheHarmonicsAreEvaluatedIntoTheirScratchSlots) {
  const auto build = [] {
    Build(1);
    Add_Reflections({});
    Phase_Pattern(1, 1).Phase_Values[Sxtal_Intensities::Slot::Lambda_Half] = 0.1f;
    // Three reflections get a harmonic. The one at index 4 then loses its code, so its own value
    // is 0 while its harmonic still has to be evaluated.
    for (std::size_t i : {0u, 2u, 4u}) Arrays().IWW(Slot(i), 1) = 1;
    Arrays().ICOD(Slot(4), 1) = 0;
  };
  build();
  Arrays().DERIV.Fill(0.0f);
  Sxtal_Intensities::Calculate_Observations(Run_Pattern_Calculation(1), 0, false,
                                            [](const Sxtal_Intensities::Observation&) {});
  // With nine reflections below is 91, so harmonics 1, 2 and 3 are looked for in slots 90, 89 and
  // 88.
  const int below = Limits().MaxREFLT - static_cast<int>(Indices.size());
  std::array<float, 3> ff{}, corr{};
  for (int n = 1; n <= 3; ++n) {
    ff[n - 1] = Arrays().FF(below - n, 1), corr[n - 1] = Arrays().CORR(below - n, 1);
    EXPECT_GT(ff[n - 1], 0.0f) << n;
    EXPECT_LT(corr[n - 1], 1.0f) << n;
  }
  double sum_ic = 0;
  for (std::size_t i = 0; i < Indices.size(); ++i) sum_ic += Calculated(i);
  build();
  // Four slots are spoiled for three harmonics: the first three must be overwritten and the fourth
  // must keep its -7.
  for (int n = 1; n <= 4; ++n) Arrays().FF(below - n, 1) = Arrays().CORR(below - n, 1) = -7.0f;
  std::array<float, NPHT> ratio{};
  sim::Simulate_Flipping_Ratios(1, ratio);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NEAR(Arrays().FF(below - n, 1), ff[n - 1], 1e-6f * ff[n - 1]) << n;
    EXPECT_NEAR(Arrays().CORR(below - n, 1), corr[n - 1], 1e-6f) << n;
  }
  EXPECT_EQ(Arrays().FF(below - 4, 1), -7.0f);  // no fourth harmonic
  // All nine observations of 100 count, 900 in total, including that of the code 0 reflection,
  // whose calculated value is 0. The harmonics are absent from sum_ic, so a ratio that included
  // them would fail here.
  EXPECT_NEAR(ratio[0], 100.0 * Indices.size() / sum_ic, 1e-5 * ratio[0]);
}

TEST_F(Simulation_Test, TheSetUpsScaleEstimateIsTheRatioOfTheSums) {
  Build(1);
  Add_Reflections({});
  std::array<float, NPHT> ratio{};
  sim::Simulate_Flipping_Ratios(1, ratio);
  std::vector<float> fobs;
  // Observations of four times the scaled calculated values make 4 the expected estimate, whatever
  // the structure.
  for (std::size_t i = 0; i < Indices.size(); ++i) fobs.push_back(4.0f * Calculated(i));
  Build(1);
  Add_Reflections(fobs);
  std::array<float, NPHT> g;
  g.fill(1.0f);
  // The source is a callable that may be empty; the assertion ends the test before an empty one
  // would be called.
  ASSERT_TRUE(static_cast<bool>(Run_Setup::Scale_Estimate_Source()));
  Run_Setup::Scale_Estimate_Source()(Data_Model::Records(), 1, g);
  EXPECT_NEAR(g[0], 4.0f, 1e-4f);
  // Nothing observed: no estimate (1), not a scale of 0.
  Phase_Pattern(1, 1).RMub = 1e9f;
  // The preset 1 is the value that must survive: the ratio is 0 when nothing is accepted, and the
  // estimate must not pass that on as a scale.
  g.fill(1.0f);
  Run_Setup::Scale_Estimate_Source()(Data_Model::Records(), 1, g);
  EXPECT_EQ(g[0], 1.0f);
}

}  // namespace
