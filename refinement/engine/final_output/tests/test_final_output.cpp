// The final outputs: weight fractions, the observed intensities and
// agreement factors of a phase, their listing block, the correlations and
// the parameter list, and the profile file of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/final_output/final_output_internal.h"
#include "engine/profiles/profiles.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;

// gtest builds a new fixture object for each TEST_F, so each test gets its own scratch member. The
// tests that write files name them by bare relative paths such as nacl.prf.
class Final_Output_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
};

// Matches a substring of a single line, so an expected text may leave out the start or end of its
// line. An empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST_F(Final_Output_Test, WeightFractionsFromScaleVolumeAtzAndBrindley) {
  Engine_Test::Fresh_Run({.NPAT = 1});
  Global().NPHASE = 4;
  // w = S V ATZ / Brindley: 2 and 6; a magnetic phase and a phase with
  // contribution flag 2 count nothing.
  struct Phase_Values {
    int jbt, contributes;
    float scale, volume, atz, brindley;
  } phases[] = {{0, 1, 1.0f, 2.0f, 1.0f, 0.0f},  // Brindley below 1e-4 reads as 1
                {0, 1, 3.0f, 4.0f, 1.0f, 2.0f},
                {1, 1, 5.0f, 5.0f, 5.0f, 1.0f},
                {0, 2, 5.0f, 5.0f, 5.0f, 1.0f}};
  // The phase records count from 1 and the table from 0, hence phases[k - 1].
  for (int k = 1; k <= 4; ++k) {
    const Phase_Values& v = phases[k - 1];
    Phase(k).JBT = v.jbt;
    Phase(k).ATZ = v.atz;
    Phase_Pattern_Record& pp = Phase_Pattern(k, 1);
    pp.Phase_Contributes = v.contributes;
    pp.Phase_Values[1] = v.scale;
    pp.Cell_Volume = v.volume;
    pp.Brind = v.brindley;
    // 10 + 20 + 30 + 40 gives the 100 expected in r below: the count includes the two phases that
    // get no weight fraction.
    pp.Reflection_Counts = 10 * k;
  }
  // Relative variances 0.01 (scale) and 0.0004 (volume) of phase 2.
  Phase_Pattern(2, 1).Scale_Variance = 0.09f;
  // Relative variances divide by the square of the value: 0.09 / 3^2 = 0.01 and 0.0064 / 4^2 =
  // 0.0004, which add up to v_2 = 0.0104.
  Phase_Pattern(2, 1).Cell_Volume_Variance = 0.0064f;
  int r = 0;
  const Final_Output::Fractions f = Final_Output::Weight_Fractions(Data_Model::Records(), 1, r);
  EXPECT_EQ(r, 100);
  // The replaced Brindley factor is written back into the record, not just used in the sum.
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Brind, 1.0f);
  // w_1 = 1 x 2 x 1 / 1 = 2 and w_2 = 3 x 4 x 1 / 2 = 6, so W = 8 and the fractions are 2/8 and
  // 6/8. Phases 3 and 4 would each bring 125 or so if they were counted, and would swamp both.
  EXPECT_FLOAT_EQ(f.fraction[1], 25.0f);
  EXPECT_FLOAT_EQ(f.fraction[2], 75.0f);
  EXPECT_FLOAT_EQ(f.fraction[3], 0.0f);
  EXPECT_FLOAT_EQ(f.fraction[4], 0.0f);
  // sigma_k = f_k sqrt(v_k + sum w^2 v / W^2): v_2 = 0.0104, Q/W^2 = 36 x 0.0104 / 64.
  EXPECT_NEAR(f.sigma[2], 75.0 * std::sqrt(0.0104 + 36 * 0.0104 / 64), 1e-4);
  // Phase 1 was given no variance of its own, so its deviation comes from the shared sum alone: 25
  // x sqrt(0.00585) = 1.91, against 75 x sqrt(0.01625) = 9.56 for phase 2.
  EXPECT_NEAR(f.sigma[1], 25.0 * std::sqrt(36 * 0.0104 / 64), 1e-4);
}

// A cubic pattern whose observed counts above background are `factor`
// times the calculated ones.
void Build_Observed(float factor) {
  Profile_Test::Build_Cubic_Pattern(7, 0, 25.0f, 0.01f, 60.0f, 8.0f);
  Pattern(1).JOBTYP = 0;
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const Profile_Test::Sweep s = Profile_Test::Run_Sweep(false);
  // Collects the highest observed count, which goes into YMAX after the loop; the start at 0 means
  // that YMAX is never negative.
  float top = 0;
  for (int i = 1; i <= Pattern(1).NPTS; ++i) {
    const float b = Profiles::Background_At_Point(i, 1);
    // The sweep's vector counts from 0, the engine's arrays from 1.
    const float yc = s.yc[static_cast<std::size_t>(i - 1)];
    // YC is stored here with its background included. A test that runs the whole final output has
    // to take the background off again first.
    Arrays().YC(i, 1) = yc;
    // Only the part above the background is scaled: with b = 60 and yc = 100, a factor of 2 gives
    // 60 + 2 x 40 = 140. A factor of 1 gives the calculated point back, apart from rounding.
    Arrays().Y(i, 1) = b + factor * (yc - b);
    // The variance of a count is the count itself, held at 1 or more so that an empty or very low
    // point does not get a variance near zero.
    Arrays().VAR(i, 1) = std::max(1.0f, Arrays().Y(i, 1));
    top = std::max(top, Arrays().Y(i, 1));
  }
  Pattern(1).YMAX = top;
}

TEST_F(Final_Output_Test, IntensitiesTwiceTheCalculatedOnesGiveRBragg50AndRf29) {
  Build_Observed(2.0f);
  // Read before the call, so that the check on FOBS compares with the structure factor that went
  // in.
  const float ff = Arrays().FF(3, 1);
  const Final_Output::Phase_Agreement a = Final_Output::Reflection_Agreement(
      Data_Model::Records(), 1, 1, Profiles::Pattern_Reflection_Count(1));
  // |Iobs - Icalc| / Iobs = 1/2; |Fobs - Fcalc| / Fobs = 1 - 1/sqrt(2).
  EXPECT_NEAR(a.r_bragg, 50.0f, 0.05f);
  // 100 x (1 - 0.7071) = 29.29. Amplitudes go as the square root of intensities, so a doubled
  // intensity moves this factor less than the Bragg one.
  EXPECT_NEAR(a.r_f, 100.0 * (1.0 - 1.0 / std::sqrt(2.0)), 0.05);
  EXPECT_GT(a.chi_sum, 0.0f);
  // FOBS = FF / D with D = sqrt(w / a) = 1/sqrt(2).
  EXPECT_NEAR(Arrays().FOBS(3, 1), ff * std::sqrt(2.0f), 2e-3f * ff);
}

TEST_F(Final_Output_Test, APerfectFitHasZeroAgreementFactors) {
  Build_Observed(1.0f);
  const Final_Output::Phase_Agreement a = Final_Output::Reflection_Agreement(
      Data_Model::Records(), 1, 1, Profiles::Pattern_Reflection_Count(1));
  EXPECT_NEAR(a.r_bragg, 0.0f, 1e-3f);
  EXPECT_NEAR(a.r_f, 0.0f, 1e-3f);
  EXPECT_NEAR(a.chi_sum, 0.0f, 1e-6f);
}

TEST_F(Final_Output_Test, APhaseWithoutReflectionsInRangeIsWarnedAndGoesOn) {
  Build_Observed(1.0f);
  // Set after the build, so the points and counts are those of the full pattern and only the range
  // open to the reflections shrinks.
  Pattern(1).Thmax = 20.0f;  // every reflection beyond the end of the pattern
  const Final_Output::Phase_Agreement a = Final_Output::Reflection_Agreement(
      Data_Model::Records(), 1, 1, Profiles::Pattern_Reflection_Count(1));
  // The empty sum comes back as 1 instead of 0, which keeps it usable as a divisor: the Bragg
  // factor is then 0 and not the NaN of 0/0.
  EXPECT_FLOAT_EQ(a.sum_iobs, 1.0f);
  EXPECT_FLOAT_EQ(a.r_bragg, 0.0f);
  EXPECT_TRUE(
      Contains(Run_Services::Message_Sink::Lines(), "Sum(Iobs)=0: have you really reflections?"));
}

TEST_F(Final_Output_Test, TheAgreementBlockOfAStructuralAndAMagneticPhase) {
  Engine_Test::Fresh_Run({.NPAT = 1});
  Global().NPHASE = 2;
  // The trailing blanks are deliberate: the expected title line ends right after NaCl.
  Phase(1).Phase_Title = "NaCl  ";
  Phase(1).ATZ = 233.768f;
  Phase(2).Phase_Title = "Magnetic";
  // JBT 1 selects the short magnetic form, which has a single R-factor line. No fraction, volume
  // or rf is therefore filled in for this phase.
  Phase(2).JBT = 1;
  Phase_Pattern(1, 1).Cell_Volume = 179.425f;
  // The listing shows the square root of this variance: sqrt(0.0001) = 0.010, in brackets after
  // the volume.
  Phase_Pattern(1, 1).Cell_Volume_Variance = 0.0001f;
  Phase_Pattern(1, 1).Brind = 1.0f;
  Final_Output::Fractions f;
  f.fraction[1] = 100.0f;
  f.sigma[1] = 0.5f;
  Slots<float, NPHT> rb{}, rf{};
  rb[1] = 3.25f, rf[1] = 2.5f, rb[2] = 7.5f;
  Engine_Test::Unit_Capture listing(7), summary(8);
  Final_Output::Write_Agreement_Blocks(Data_Model::Records(), 1, f, rb, rf);
  const std::vector<std::string> want = {
      "",
      "     -----------------------------------------------------",
      "     BRAGG R-Factors and weight fractions for Pattern #  1",
      "     -----------------------------------------------------",
      "",
      " => Phase:  1     NaCl",
      " => Bragg R-factor:  0.325E+01   Vol:  179.425( 0.010)  Fract(%):  100.00( 0.50)",
      " => Rf-factor= 0.250E+01         ATZ:         233.768   Brindley:  1.0000",
      "",
      " => Phase:  2     Magnetic",
      " => Magnetic R-factor:  0.750E+01"};
  // Units 7 and 8 must receive the same block, line for line.
  EXPECT_EQ(listing.Lines(), want);
  EXPECT_EQ(summary.Lines(), want);
}

TEST_F(Final_Output_Test, ARunLeavesItsProfileFileCorrelationsAndParameterList) {
  Build_Observed(1.0f);
  // The cycles leave the calculated pattern without its background.
  for (int i = 1; i <= Pattern(1).NPTS; ++i)
    Arrays().YC(i, 1) -= Profiles::Background_At_Point(i, 1);
  Run_Services::Front_End().pcr_code = "nacl";
  Pattern(1).PL_PRF = 3;
  Global().MAT = 1;
  // Has to agree with the four names, values and deviations filled in below.
  Global().NREF_Count = 4;
  const char* names[] = {"Scale_ph1_pat1", "Cell_A_ph1_pat1", "Zero_pat1", "W_ph1_pat1"};
  for (int i = 1; i <= 4; ++i) {
    Arrays().NAMPAR(i).Set(names[i - 1]);
    Arrays().VALX(i) = 0.5f * static_cast<float>(i);
    Arrays().SVALX(i) = 0.01f;
    // RJAC stands for the correlation matrix here: ones on the diagonal and zeros elsewhere,
    // before single pairs are set symmetrically.
    for (int j = 1; j <= 4; ++j) Arrays().RJAC(i, j) = i == j ? 1.0f : 0.0f;
  }
  // Correlations: 1-2 rounds to 51 (listed), 1-3 to 50 (not), 2-4 is -90 (not).
  Arrays().RJAC(1, 2) = Arrays().RJAC(2, 1) = 0.5051f;
  // 0.5 is exact in binary and gives 50 without rounding, so this pair tests the limit itself,
  // while 50.51 of the pair above rounds to 51 and passes it.
  Arrays().RJAC(1, 3) = Arrays().RJAC(3, 1) = 0.5f;
  Arrays().RJAC(2, 4) = Arrays().RJAC(4, 2) = -0.9f;
  Engine_Test::Unit_Capture listing(7), summary(8);
  Final_Output::Final_Output(Data_Model::Records(), NPHT);
  const auto lines = listing.Lines();
  const auto correlation = [&](const std::string& a) { return Contains(lines, a); };
  EXPECT_TRUE(
      correlation(" -> Correlation of parameter:       Scale_ph1_pat1      with:      "
                  "Cell_A_ph1_pat1  ->   51%"));
  // The arrow is part of the text searched for, because the bare name also appears in the
  // parameter list, where no arrow follows it.
  EXPECT_FALSE(correlation("Zero_pat1  ->"));
  EXPECT_FALSE(correlation("W_ph1_pat1  ->"));
  EXPECT_TRUE(
      Contains(lines, "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"));
  // VALX(3) is 0.5 x 3 = 1.5. The deviation 0.01 has no exact float, and its nearest one prints as
  // 0.99999998E-02 at eight digits.
  EXPECT_TRUE(Contains(lines,
                       "      ->  Parameter number    3 :            Zero_pat1    0.15000000E+01( "
                       "+/-    0.99999998E-02 )"));
  EXPECT_TRUE(Contains(lines, "     BRAGG R-Factors and weight fractions for Pattern #  1"));
  ASSERT_TRUE(std::filesystem::exists("nacl.prf"));
  const auto prf = Engine_Test::Read_Lines("nacl.prf");
  // One line for each point and one for each reflection, besides four others.
  EXPECT_EQ(static_cast<int>(prf.size()),
            4 + Pattern(1).NPTS + Profiles::Pattern_Reflection_Count(1));
  // The calculated pattern now holds its background.
  for (int i = 1; i <= Pattern(1).NPTS; i += 97)
    EXPECT_NEAR(Arrays().YC(i, 1), Arrays().Y(i, 1), 1e-3) << i;
}

TEST_F(Final_Output_Test, AnUnknownLayoutLeavesAnEmptyProfileFileAndZeroNone) {
  for (const int layout : {8, -2, 0}) {
    // Rebuilt on each pass, because the final output changes the arrays, adding the background to
    // YC among other things.
    Build_Observed(1.0f);
    Run_Services::Front_End().pcr_code = "empty";
    // All passes share one file name. Without this, the file left by layout -2 would still be
    // there for layout 0, which must create none.
    std::filesystem::remove("empty.prf");
    Pattern(1).PL_PRF = layout;
    Engine_Test::Unit_Capture listing(7), summary(8);
    Final_Output::Final_Output(Data_Model::Records(), NPHT);
    EXPECT_EQ(std::filesystem::exists("empty.prf"), layout != 0) << layout;
    if (layout != 0) {
      EXPECT_EQ(std::filesystem::file_size("empty.prf"), 0u) << layout;
    }
  }
}

// The background added to a long pattern in pieces on the threads gives the
// points and the extremes (least background, highest count) of the fold
// point after point, to the bit, on one thread and on eight: with ties of
// +0 and -0 at the extreme, a NaN, and a pattern calculated only.
TEST(Final_Output_Extremes, ALongPatternHasTheExtremesOfTheFoldInOrderOnAnyThreads) {
  constexpr int N = 300000;
  struct Case {
    const char* name;
    float (*y)(int), (*yc)(int), (*bk)(int);
    bool calculated_only;
  };
  // The products in the first case are widened to long long because 299999 x 7919 is already
  // beyond a 32-bit int. The other cases place signed zeros and NaNs where joining pieces could
  // give a different extreme from a single pass.
  const Case cases[] = {
      {"counts", [](int i) { return 100.0f + static_cast<float>((static_cast<long long>(i) * 7919) % 1000); },
       [](int i) { return static_cast<float>((static_cast<long long>(i) * 104729) % 997) * 0.5f; },
       [](int i) { return 40.0f + 1e-4f * static_cast<float>(i % 5000); }, false},
      {"highest -0 in the first piece only", [](int i) { return i == 5 ? -0.0f : -1.0f; },
       [](int) { return -3.0f; }, [](int) { return 1.0f; }, false},
      {"least background -0", [](int i) { return static_cast<float>(i % 10); },
       [](int) { return 1.0f; }, [](int i) { return i % 4 == 0 ? -0.0f : 3.0f; }, false},
      {"a NaN",
       [](int i) {
         return i == N / 2 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(i % 50);
       },
       [](int) { return 2.0f; }, [](int) { return 5.0f; }, false},
      {"a NaN at a piece's end, then negative counts",
       [](int i) { return i == 8191 ? std::numeric_limits<float>::quiet_NaN() : -1.0f - (i % 9); },
       [](int) { return -4.0f; }, [](int) { return 1.0f; }, false},
      {"calculated only", [](int) { return 0.0f; },
       [](int i) { return static_cast<float>(i % 300); }, [](int i) { return 1.0f + (i % 7); },
       true},
  };
  // Comparing bits tells +0 from -0, which == takes as equal, and accepts a NaN that matches
  // exactly, which == would reject.
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  for (const Case& c : cases) {
    // The background is asked for by point number from 1, so bk has one slot more and slot 0 is
    // not filled from the case.
    std::vector<float> y0(N), yc0(N), bk(N + 1);
    for (int i = 0; i < N; ++i) y0[i] = c.y(i), yc0[i] = c.yc(i), bk[i + 1] = c.bk(i);
    const auto background = [&](int i) { return bk[static_cast<std::size_t>(i)]; };
    // Both routines work in place on their spans. The reference takes copies so that y0 and yc0
    // stay as the untouched input for each thread count.
    std::vector<float> y_in_order = y0, yc_in_order = yc0;
    Final_Output::Internal::Extremes in_order;
    Final_Output::Internal::Add_Background_In_Order(std::span<float>(y_in_order),
                                                    std::span<float>(yc_in_order), background,
                                                    c.calculated_only, in_order);
    for (const char* threads : {"1", "8"}) {
      // Must be in place before Add_Background is called below, as the thread count is passed by
      // the environment and not as an argument.
      const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
      std::vector<float> y = y0, yc = yc0;
      const Final_Output::Internal::Extremes e = Final_Output::Internal::Add_Background(
          std::span<float>(y), std::span<float>(yc), background, c.calculated_only);
      // Among equal extremes the sign of zero depends on which point is kept, so a wrong order in
      // joining the pieces shows up here even though the values compare equal.
      EXPECT_EQ(bits(e.ymax), bits(in_order.ymax)) << c.name << " on " << threads;
      EXPECT_EQ(bits(e.bg_min), bits(in_order.bg_min)) << c.name << " on " << threads;
      EXPECT_TRUE(std::equal(y.begin(), y.end(), y_in_order.begin(),
                             [&](float a, float b) { return bits(a) == bits(b); }))
          << c.name << " on " << threads;
      EXPECT_TRUE(std::equal(yc.begin(), yc.end(), yc_in_order.begin(),
                             [&](float a, float b) { return bits(a) == bits(b); }))
          << c.name << " on " << threads;
    }
  }
}

}  // namespace
