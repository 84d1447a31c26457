// Agreement factors of a pattern and of its phases, their listing, Scor and
// the direct cell from the refined metric.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/results/agreement.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;

using Agreement_Test = Engine_Test::Quiet_Test<>;

// Four points: yo, yc, bk as below, sigma^2 = yo; points 2 and 3 carry a
// reflection.
void Build_Four_Points() {
  Engine_Test::Build_Calculation(
      {}, {Engine_Test::Pattern_Setup{}},
      {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 5, .MaxOVERL = 5});
  Pattern_Record& pr = Pattern(1);
  pr.NPTS = 4;
  pr.Thmin = 10.0f;
  pr.Step = 0.1f;
  pr.ConstantStep = 1;
  pr.Npts_Used = 4;
  pr.Npts_Bragg = 2;
  const float yo[] = {100, 200, 150, 120}, yc[] = {10, 90, 60, 5}, bk[] = {85, 100, 80, 110};
  const int maxreflt = Limits().MaxREFLT;
  for (int i = 1; i <= 4; ++i) {
    Arrays().TXV(i, 1) = 10.0f + 0.1f * static_cast<float>(i - 1);
    Arrays().Y(i, 1) = yo[i - 1];
    Arrays().YC(i, 1) = yc[i - 1];
    Arrays().BK(i, 1) = bk[i - 1];
    Arrays().VAR(i, 1) = yo[i - 1];
    Arrays().KR(i, 1) = i == 2 || i == 3 ? 1 + maxreflt : 0;
  }
  Global().NREF_Count = 1;
  Global().NCY = 5;
  Global().Condition_Number = 2.5f;
}

TEST_F(Agreement_Test, TheReliabilityFactorListingOfAPattern) {
  Build_Four_Points();
  Engine_Test::Unit_Capture listing(7), summary(8);
  Agreement::Pattern_Residual_Sums(1, 3, 0);
  Agreement::Pattern_Statistics(Records(), 1);
  Agreement::Reliability_Factors(Records(), 1, true, true, 3, "L.S.");
  const std::string all_title =
      " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1";
  const std::string bragg_title =
      " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:  1";
  const std::string header =
      " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition";
  const std::vector<std::string> want_listing = {
      "",
      all_title,
      "",
      " => R-Factors:   5.26      5.34     Chi2: 0.542     DW-Stat.:  0.1135   Patt#:  1",
      " => Expected :            7.25                               -0.5231",
      " => Deviance :  1.69         Dev*:  0.5617    ",
      " => GoF-index: 0.64         Sqrt(Residual/N)",
      " => N-P+C:     3",
      "",
      header,
      "      30.00         570.0         540.0         570.0         1.625         2.500    ",
      "",
      "",
      " => Conventional Rietveld Rp,Rwp,Re and Chi2:   15.4      13.8      18.7     0.5417    ",
      " => (Values obtained using Ynet, but true sigma(y))",
      " =>  SumYnet, Sum(w Ynet**2):      195.0         85.75    ",
      "",
      " => N-sigma of the GoF:   -0.561",
      "",
      bragg_title,
      "",
      " => R-Factors:   5.71      5.77     Chi2:  1.17     DW-Stat.:  0.0103   Patt#:  1",
      " => Expected :            5.35                               -1.0902",
      " => Deviance :  1.22         Dev*:   1.213    ",
      " => GoF-index: 0.76         Sqrt(Residual/N)",
      " => N-P+C:     1",
      "",
      header,
      "      20.00         350.0         330.0         350.0         1.167         2.500    ",
      "",
      "",
      " => Conventional Rietveld Rp,Rwp,Re and Chi2:   11.8      11.9      11.0      1.167    ",
      " => (Values obtained using Ynet, but true sigma(y))",
      " =>  SumYnet, Sum(w Ynet**2):      170.0         82.67    ",
      "",
      " => N-sigma of the GoF:        0.118",
  };
  EXPECT_EQ(listing.Lines(), want_listing);
  const std::vector<std::string> want_summary = {
      "",
      all_title,
      "",
      "  => Cycle:  3 => MaxCycle:  5",
      " => N-P+C:     3",
      " =>  R-factors (not corrected for background) for Pattern:  1",
      " => Rp:  5.26     Rwp:  5.34     Rexp:    7.25 Chi2: 0.542      L.S. refinement",
      " => Conventional Rietveld R-factors for Pattern:  1",
      " => Rp:  15.4     Rwp:  13.8     Rexp:   18.70 Chi2: 0.542    ",
      " => Deviance:   1.69         Dev*  :  0.5617    ",
      " => DW-Stat.:    0.1135     DW-exp:    -0.5231",
      " => N-sigma of the GoF:   -0.561",
      "",
      bragg_title,
      "",
      " => N-P+C:     1",
      " =>  R-factors (not corrected for background) for Pattern:  1",
      " => Rp:  5.71     Rwp:  5.77     Rexp:    5.35 Chi2:  1.17      L.S. refinement",
      " => Conventional Rietveld R-factors for Pattern:  1",
      " => Rp:  11.8     Rwp:  11.9     Rexp:   11.00 Chi2:  1.17    ",
      " => Deviance:   1.22         Dev*  :   1.213    ",
      " => DW-Stat.:    0.0103     DW-exp:    -1.0902",
      " => N-sigma of the GoF:        0.118",
  };
  EXPECT_EQ(summary.Lines(), want_summary);
  // The screen gets the first block's two lines and its conventional factors.
  EXPECT_EQ(
      sink::Lines(),
      (std::vector<std::string>{
          " => R-Factors:   5.26      5.34     Chi2: 0.542     DW-Stat.:  0.1135   Patt#:  1",
          " => Expected :            7.25                               -0.5231",
          " => Conventional Rietveld R-factors for Pattern:       1",
          " => Rp:  15.4     Rwp:  13.8     Rexp:   18.70                        Chi2: 0.542"}));
}

TEST_F(Agreement_Test, WithoutListingAndSummaryOnlyTheScreenLinesAppear) {
  Build_Four_Points();
  Engine_Test::Unit_Capture listing(7), summary(8);
  Agreement::Pattern_Residual_Sums(1, 3, 0);
  Agreement::Pattern_Statistics(Records(), 1);
  Agreement::Reliability_Factors(Records(), 1, false, false, 3, "M.L.");
  EXPECT_TRUE(listing.Lines().empty());
  EXPECT_TRUE(summary.Lines().empty());
  EXPECT_EQ(sink::Lines().size(), 4u);
}

TEST_F(Agreement_Test, ExcludedPointsCountNowhere) {
  Build_Four_Points();
  Pattern(1).NEXCRG = 1;
  Pattern(1).Excl_Low[1] = 10.05f;
  Pattern(1).Excl_High[1] = 10.15f;  // the second point
  Agreement::Pattern_Residual_Sums(1, 3, 0);
  EXPECT_FLOAT_EQ(Pattern(1).Agreement.All.Sum_Yobs, 370.0f);
  EXPECT_FLOAT_EQ(Pattern(1).Agreement.Bragg.Sum_Yobs, 150.0f);
}

// A pattern of n points from 10 degrees by 0.01 with excluded regions over
// the point ranges `excluded` (both ends included).
Pattern_Record& Long_Pattern(int n, int maxreflt, std::span<const std::array<int, 2>> excluded) {
  Engine_Test::Build_Calculation(
      {}, {Engine_Test::Pattern_Setup{}},
      {.NPAT = 1, .MaxPOINT = n, .MaxREFLT = maxreflt, .MaxPARAM = 5, .MaxOVERL = 5});
  Pattern_Record& pr = Pattern(1);
  pr.NPTS = n;
  pr.Thmin = 10.0f;
  pr.Step = 0.01f;
  pr.ConstantStep = 1;
  pr.NEXCRG = static_cast<int>(excluded.size());
  for (int r = 1; r <= pr.NEXCRG; ++r) {
    const auto [lo, hi] = excluded[static_cast<std::size_t>(r - 1)];
    pr.Excl_Low[r] = 10.0f + 0.01f * (static_cast<float>(lo) - 1.4f);
    pr.Excl_High[r] = 10.0f + 0.01f * (static_cast<float>(hi) - 0.6f);
  }
  return pr;
}

// A long pattern goes in blocks to the threads: its sums are those of its
// points in order whatever the number of threads, with the Durbin-Watson
// terms across the blocks' ends, an excluded region across an end and one
// that takes a whole block.
TEST_F(Agreement_Test, TheSumsOfALongPatternAreThoseOfItsPointsOnAnyThreads) {
  constexpr int n = 6500, maxreflt = 5;
  // Points 250..262, 513..768 (the third block of 256) and 6400..6500.
  const std::array<std::array<int, 2>, 3> excluded = {{{250, 262}, {513, 768}, {6400, n}}};
  Pattern_Record& pr = Long_Pattern(n, maxreflt, excluded);
  std::mt19937 rng(391);
  std::uniform_real_distribution<float> u(0.5f, 1.5f);
  for (int i = 1; i <= n; ++i) {
    Arrays().TXV(i, 1) = 10.0f + 0.01f * static_cast<float>(i - 1);
    Arrays().Y(i, 1) = 200.0f * u(rng);
    Arrays().YC(i, 1) = 150.0f * u(rng);
    Arrays().BK(i, 1) = 50.0f * u(rng);
    Arrays().VAR(i, 1) = Arrays().Y(i, 1);
    // Runs of 37 points with a reflection and 37 without.
    Arrays().KR(i, 1) = (i / 37) % 2 == 0 ? 1 + maxreflt : 0;
  }
  // The sums in double, point after point.
  double all[10] = {}, bragg[10] = {};
  bool have = false, have_bragg = false;
  double d_prev = 0, d_prev_bragg = 0;
  for (int i = 1; i <= n; ++i) {
    if (std::any_of(excluded.begin(), excluded.end(),
                    [i](const auto& x) { return x[0] <= i && i <= x[1]; }))
      continue;
    const double yo = Arrays().Y(i, 1), bk = Arrays().BK(i, 1), yt = Arrays().YC(i, 1) + bk;
    const double r = yo - yt, w = 1.0 / Arrays().VAR(i, 1), d = r * std::sqrt(w);
    const bool reflections = Arrays().KR(i, 1) != 0;
    const double terms[10] = {std::abs(r),
                              yo,
                              yt,
                              yo * yo * w,
                              r * r * w,
                              yo - bk,
                              (yo - bk) * (yo - bk) * w,
                              2 * (yo * std::log(yo / yt) - r),
                              1 / yt / 6,
                              have ? (d - d_prev) * (d - d_prev) : 0.0};
    for (int k = 0; k < 10; ++k) all[k] += terms[k];
    if (reflections) {
      for (int k = 0; k < 9; ++k) bragg[k] += terms[k];
      if (have_bragg) bragg[9] += (d - d_prev_bragg) * (d - d_prev_bragg);
      d_prev_bragg = d;
      have_bragg = true;
    }
    d_prev = d;
    have = true;
  }
  const auto values = [](const Agreement_Sums& s) {
    return std::array<double, 10>{s.Sum_Ydif,     s.Sum_Yobs,    s.Sum_Ycal,   s.Sum_wYobs2,
                                  s.Residual,     s.Sum_Ynet,    s.Sum_wYnet2, s.Deviance,
                                  s.Sum_Inv_Ycal, s.DW_Numerator};
  };
  std::vector<Pattern_Agreement> by_threads;
  for (const char* threads : {"1", "4"}) {
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    Agreement::Pattern_Residual_Sums(1, 1, 0);
    by_threads.push_back(pr.Agreement);
  }
  EXPECT_EQ(by_threads[0], by_threads[1]);
  for (int k = 0; k < 10; ++k) {
    EXPECT_NEAR(values(pr.Agreement.All)[static_cast<std::size_t>(k)], all[k],
                2e-6 * std::abs(all[k]))
        << k;
    EXPECT_NEAR(values(pr.Agreement.Bragg)[static_cast<std::size_t>(k)], bragg[k],
                2e-6 * std::abs(bragg[k]))
        << k;
  }
}

TEST_F(Agreement_Test, ScorOfCorrelatedAndAlternatingResiduals) {
  Engine_Test::Unit_Capture listing(7), summary(8);
  struct Case {
    std::vector<float> residuals;
    double want;
  };
  // Alternating signs: Scor^2 = (sum r^2/s^2 but the last) / S_B.
  const Case cases[] = {{{1, -1, 1, -1, 1}, std::sqrt(4.0 / 5.0)}, {{2}, 0.0}};
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.residuals.size()) + 1;
    Engine_Test::Build_Calculation(
        {}, {Engine_Test::Pattern_Setup{}},
        {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 5, .MaxOVERL = 5});
    Pattern(1).NPTS = n;
    // Point 1 is not a Bragg point (Scor starts at point 2).
    for (int i = 1; i <= n; ++i) {
      Arrays().Y(i, 1) = 100.0f + (i >= 2 ? c.residuals[static_cast<std::size_t>(i - 2)] : 0.0f);
      Arrays().YC(i, 1) = 100.0f;
      Arrays().VAR(i, 1) = 1.0f;
      Arrays().KR(i, 1) = i >= 2 ? 1 + 5 : 0;
    }
    Global().NCY = 1;
    Agreement::Pattern_Residual_Sums(1, 1, 0);
    EXPECT_NEAR(Pattern(1).Agreement.Scor, c.want, 1e-5);
  }
  const auto lines = listing.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "   Standard deviations have to be multiplied by: 0.8944");
  EXPECT_EQ(summary.Lines()[0], " => Scor: 0.8944");
}

// Scor of a long pattern, its steps worked out block by block: runs of like
// signs that cross the blocks' ends, a block all excluded, blocks without
// Bragg points, points without a positive variance.  The same bits as the
// sums point after point, on one thread and on four, of a pattern that
// stays on one thread and of one that does not.
TEST_F(Agreement_Test, ScorOfALongPatternAsThePointsInOrder) {
  Engine_Test::Unit_Capture listing(7), summary(8);
  constexpr int maxreflt = 5;
  // Of 80 000 points the blocks go to several threads, and the calling
  // thread adds the steps of those ready while the others work.
  for (const int n : {3000, 80000}) {
    SCOPED_TRACE(n);
    // Points 300..310 and 769..1024 (the fourth block of 256).
    const std::array<std::array<int, 2>, 2> excluded = {{{300, 310}, {769, 1024}}};
    Pattern_Record& pr = Long_Pattern(n, maxreflt, excluded);
    std::mt19937 rng(3939);
    std::uniform_real_distribution<float> u(0.5f, 1.5f);
    std::uniform_int_distribution<int> run_length(1, 700);
    float sign = 1.0f;
    int run_end = 0;
    for (int i = 1; i <= n; ++i) {
      if (i > run_end) sign = -sign, run_end = i + run_length(rng);
      Arrays().TXV(i, 1) = 10.0f + 0.01f * static_cast<float>(i - 1);
      Arrays().BK(i, 1) = 50.0f * u(rng);
      Arrays().YC(i, 1) = 150.0f * u(rng);
      Arrays().Y(i, 1) = Arrays().YC(i, 1) + Arrays().BK(i, 1) + sign * 20.0f * u(rng);
      Arrays().VAR(i, 1) = i % 97 == 0 ? 0.0f : Arrays().Y(i, 1);
      // Points 1500..1900 (blocks 6 and 7 all) without reflections, and
      // every 13th point.
      Arrays().KR(i, 1) = (i >= 1500 && i <= 1900) || i % 13 == 0 ? 0 : 1 + maxreflt * 2;
    }
    // The sums point after point.
    double E = 0.0, v = 0.0, r_prev = 0.0, s2_prev = 1.0;
    bool in_run = false;
    for (int i = 2; i <= n; ++i) {
      if (Arrays().KR(i, 1) == 0 ||
          std::any_of(excluded.begin(), excluded.end(),
                      [i](const auto& x) { return x[0] <= i && i <= x[1]; }))
        continue;
      const double r =
          static_cast<double>(Arrays().Y(i, 1)) - Arrays().BK(i, 1) - Arrays().YC(i, 1);
      const double s2 = Arrays().VAR(i, 1) > 0.0f ? Arrays().VAR(i, 1) : 1.0;
      if (r_prev * r > 0.0) {
        if (!in_run) E += v * v, v = 0.0, in_run = true;
        const double a = r_prev * r_prev / s2_prev;
        double t = std::sqrt(6.283185307179586 * (r * r / s2 + a));
        t = t / (2.0 + t);
        v += std::sqrt(a) * t;
        E += a * (1.0 - t * t);
      } else {
        E += v * v;
        v = std::abs(r_prev) / std::sqrt(s2_prev);
        in_run = false;
      }
      r_prev = r, s2_prev = s2;
    }
    Global().NCY = 1;
    for (const char* threads : {"1", "4"}) {
      const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
      Agreement::Pattern_Residual_Sums(1, 1, 0);
      ASSERT_GT(pr.Agreement.Bragg.Residual, 0.0f);
      EXPECT_EQ(pr.Agreement.Scor,
                static_cast<float>(std::sqrt((E + v * v) / pr.Agreement.Bragg.Residual)))
          << threads;
    }
    // Not the last cycle: no Scor.
    pr.Agreement.Scor = -1.0f;
    Global().NCY = 2;
    Agreement::Pattern_Residual_Sums(1, 1, 0);
    EXPECT_EQ(pr.Agreement.Scor, -1.0f);
  }
}

// The Bragg R-factor of a profile-matching phase with a scale that stays:
// the intensities take the observed ones and the factor falls to zero.
TEST_F(Agreement_Test, ProfileMatchingIntensitiesFollowTheObservedOnes) {
  Profile_Test::Build_Cubic_Pattern(5, 2, 25.0f, 0.01f, 60.0f, 8.0f);
  Phase_Pattern(1, 1).Phase_Values[17] = 0.5f;
  Pattern(1).YMAX = 1e6f;
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const int nref = Profiles::Pattern_Reflection_Count(1);
  // The observed pattern: the same model with every intensity doubled.
  for (int r = 1; r <= nref; ++r) Arrays().FF(r, 1) = 2000.0f;
  const Profile_Test::Sweep observed = Profile_Test::Run_Sweep(false);
  for (int i = 1; i <= Pattern(1).NPTS; ++i) {
    Arrays().Y(i, 1) = observed.yc[static_cast<std::size_t>(i - 1)];
    Arrays().BK(i, 1) = 0.0f;
  }
  for (int r = 1; r <= nref; ++r) Arrays().FF(r, 1) = 1000.0f;
  float previous = 1e9f;
  for (int cycle = 1; cycle <= 4; ++cycle) {
    Profile_Test::Run_Sweep(false);
    Agreement::Bragg_R_Factors(Records(), false, cycle);
    const float r = Phase_Pattern(1, 1).R_Bragg;
    EXPECT_LT(r, previous) << cycle;
    previous = r;
  }
  EXPECT_LT(previous, 0.5f);
  EXPECT_NEAR(Arrays().FF(3, 1), 2000.0f, 20.0f);
  // The lines come as a copy: one copy for the search's both ends.  The
  // screen's line of the pattern, as the observer indents it.
  const std::vector<std::string> lines = sink::Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.ends_with(" => ---------> Pattern#       1");
  }));
}

// A long pattern of few reflections: their observed shares go on several
// threads, each reflection's sums in point order, so that the factors and
// the intensities that follow the observed ones are the same to the bit
// on any number of threads.
TEST_F(Agreement_Test, TheBraggFactorsOfALongPatternOfFewReflectionsOnAnyThreads) {
  Profile_Test::Build_Cubic_Pattern(5, 2, 25.0f, 0.001f, 60.0f, 8.0f);
  Pattern(1).YMAX = 1e6f;
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const int nref = Profiles::Pattern_Reflection_Count(1);
  ASSERT_LT(nref, 64);
  for (int r = 1; r <= nref; ++r) Arrays().FF(r, 1) = 1000.0f + 300.0f * static_cast<float>(r);
  const Profile_Test::Sweep observed = Profile_Test::Run_Sweep(false);
  for (int i = 1; i <= Pattern(1).NPTS; ++i) {
    Arrays().Y(i, 1) = observed.yc[static_cast<std::size_t>(i - 1)];
    Arrays().BK(i, 1) = 0.0f;
  }
  std::vector<std::vector<float>> by_threads;
  for (const char* threads : {"1", "4"}) {
    const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
    for (int r = 1; r <= nref; ++r) Arrays().FF(r, 1) = 1000.0f;
    Profile_Test::Run_Sweep(false);
    Agreement::Bragg_R_Factors(Records(), false, 1);
    std::vector<float> got{Phase_Pattern(1, 1).R_Bragg};
    for (int r = 1; r <= nref; ++r) got.push_back(Arrays().FF(r, 1));
    by_threads.push_back(got);
  }
  EXPECT_GT(by_threads[0][0], 1.0f);
  EXPECT_NE(by_threads[0][1], 1000.0f);
  EXPECT_EQ(by_threads[0], by_threads[1]);
}

TEST_F(Agreement_Test, DirectCellAndItsStandardDeviations) {
  Engine_Test::Build_Calculation(
      {}, {Engine_Test::Pattern_Setup{}},
      {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 6, .MaxOVERL = 5});
  Global().NPHASE = 1;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  auto& v = pp.Phase_Values;
  struct Case {
    const char* what;
    std::array<float, 6> metric;
    std::array<float, 6> cell;
  };
  // A monoclinic cell 5, 6, 7, 90, 110, 90: G* from the direct metric.
  const double a = 5, b = 6, c = 7, beta = 110.0 * 3.141592653589793 / 180.0;
  const double sb = std::sin(beta), cb = std::cos(beta);
  const Case cases[] = {
      {"orthogonal", {0.04f, 1.0f / 36.0f, 1.0f / 49.0f, 0, 0, 0}, {5, 6, 7, 90, 90, 90}},
      {"obtuse",
       {static_cast<float>(1 / (a * a * sb * sb)), static_cast<float>(1 / (b * b)),
        static_cast<float>(1 / (c * c * sb * sb)), 0.0f,
        static_cast<float>(-2 * cb / (a * c * sb * sb)), 0.0f},
       {5, 6, 7, 90, 110, 90}}};
  for (const Case& k : cases) {
    for (int i = 0; i < 6; ++i) v[6 + i] = k.metric[static_cast<std::size_t>(i)];
    Agreement::Matrix6 sig{};
    Agreement::Cell6 cell{};
    Agreement::Direct_Cell_And_Sigmas(Records(), 1, sig, cell, 1);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(cell[static_cast<std::size_t>(i)], k.cell[static_cast<std::size_t>(i)], 2e-4)
          << k.what << i;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(sig[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)], 0.0f) << k.what;
  }
  // A tetragonal metric with A and B sharing one parameter: sigma(a) =
  // sigma(b) = sigma(A) / (2 A^(3/2)).
  v[6] = v[7] = 0.04f, v[8] = 1.0f / 49.0f, v[9] = v[10] = v[11] = 0.0f;
  pp.Phase_Numbers[6] = pp.Phase_Numbers[7] = 1;
  pp.Phase_Codes[6] = pp.Phase_Codes[7] = 1.0f;
  Arrays().RJAC(1, 1) = 1e-8f;
  Agreement::Matrix6 sig{};
  Agreement::Cell6 cell{};
  Agreement::Direct_Cell_And_Sigmas(Records(), 1, sig, cell, 1);
  const float want = 1e-4f / (2.0f * std::pow(0.04f, 1.5f));
  EXPECT_NEAR(sig[0][0], want, 1e-3f * want);
  EXPECT_EQ(sig[0][0], sig[1][1]);
  EXPECT_EQ(sig[2][2], 0.0f);
  EXPECT_EQ(sig[5][5], 0.0f);  // gamma: F is not refined
}

}  // namespace
