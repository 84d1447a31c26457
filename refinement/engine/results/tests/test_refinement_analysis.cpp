// The refinement analysis: the advice at its boundaries, the effective
// numbers of reflections of one and two phases, the expected Rp against
// numpy's Poisson simulation of the same pattern
// (tools/refinement_analysis/make_expected_rp_reference.py), a run
// reproducible by its seeds, and the summary block of a whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/pattern_files.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Analysis_Advice, BoundariesFallAsTheInequalitiesSay) {
  // The lines the cases look for.
  const std::string very_good = " => Your refinement seems to be very good!",
                    could = " => Your refinement could still be improved!",
                    rather = " => Your refinement seems to be rather good!",
                    not_high = " => Your Chi-square is NOT HIGH but the model could be improved",
                    low = " => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
                    too_high = "  Reduced Chi-square and average R-Bragg are TOO HIGH",
                    systematic = "  Reduced Chi-square  TOO HIGH, the model is probably good but",
                    shape = "  Try to improve the peak shape model!",
                    eclectic = "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
                    check = " => Please, check carefully what are you doing!";
  struct Case {
    double chi2, rb, ratio;
    int w;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {2.0, 4.0, 4.0, 0, {very_good}, {eclectic}},            // ratio 4: no warning
      {3.0, 4.0, 10.0, 0, {could}, {very_good, rather}},      // chi2 exactly 3
      {5.0, 4.0, 10.0, 0, {rather}, {}},                      // chi2 above 3
      {10.0, 4.0, 10.0, 0, {rather}, {systematic}},           // chi2 10 is not above 10
      {10.0, 5.0, 10.0, 0, {could}, {}},                      // RB 5: 5 <= RB < 8
      {2.0, 8.0, 10.0, 0, {low}, {could}},                    // RB 8, chi2 < 3: remark 5
      {5.0, 8.0, 10.0, 0, {not_high}, {}},                    // RB 8, chi2 >= 3: remark 1
      {5.0, 15.0, 10.0, 0, {not_high}, {low}},                // RB 15
      {10.5, 8.0, 10.0, 0, {too_high}, {shape, check}},       // w 1: verdict 0
      {10.5, 6.0, 10.0, 0, {systematic, shape}, {too_high}},  // RB above 5
      {10.5, 5.0, 10.0, 0, {systematic}, {shape}},            // RB exactly 5
      {2.0, 4.0, 3.9, 0, {eclectic}, {very_good}},            // w 1: "very good" needs w 0
      {2.0, 4.0, 10.0, 4, {check}, {very_good}},              // a parameter of distinct kinds
      {0.5, 4.0, 10.0, 0, {"  Reduced Chi-square  TOO LOW, probably the standard deviations"}, {very_good}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> l = Pattern_Files::Analysis_Advice(c.w, c.chi2, c.rb, false, c.ratio);
    for (const std::string& s : c.present) EXPECT_TRUE(Has(l, s)) << c.chi2 << " " << c.rb << ": " << s;
    for (const std::string& s : c.absent) EXPECT_FALSE(Has(l, s)) << c.chi2 << " " << c.rb << ": " << s;
  }
  EXPECT_TRUE(Has(Pattern_Files::Analysis_Advice(0, 2.0, 4.0, true, 10.0),
                  "  Are you really dealing with a preferred orientation problem?"));
}

class Analysis_Test : public Engine_Test::Quiet_Test<> {
 protected:
  // n points from 10 degrees by 0.01 with Y from `y`, YC = Y - 1, variance
  // Y; every point reached by every reflection.
  void Build(int n, const std::function<float(int)>& y, const std::vector<std::array<float, 3>>& refl,
             int nphase) {
    Engine_Test::Fresh_Run({.NPAT = 1, .MaxPOINT = 2100, .MaxREFLT = 50});
    Global().NPHASE = nphase;
    Global().NPATT = 1;
    Pattern_Record& pr = Pattern(1);
    pr = {.JOBTYP = 0, .Lambda1 = 1.5406f, .Wdt = 8.0f, .Thmin = 10.0f, .Step = 0.01f,
          .Thmax = 10.0f + 0.01f * static_cast<float>(n - 1), .NPTS = n, .ConstantStep = 1};
    const int maxreflt = Limits().MaxREFLT;
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
      Arrays().TXV(i, 1) = 10.0f + 0.01f * static_cast<float>(i - 1);
      Arrays().Y(i, 1) = y(i);
      Arrays().VAR(i, 1) = y(i);
      Arrays().YC(i, 1) = y(i) - 1.0f;
      Arrays().KR(i, 1) = refl.empty() ? 0 : Pack_KR(1, static_cast<int>(refl.size()), maxreflt);
      sum += y(i);
    }
    pr.Agreement.All.Sum_Yobs = static_cast<float>(sum);
    pr.Agreement.All.Sum_Ynet = static_cast<float>(sum);
    pr.Agreement.All.Rp = 5.0f;
    pr.Agreement.All.Chi2 = 1.0f;
    for (int k = 1; k <= nphase; ++k) Phase_Pattern(k, 1).Phase_Contributes = 1;
    for (std::size_t j = 0; j < refl.size(); ++j) {
      const int m = static_cast<int>(j) + 1;
      Arrays().IREFS(m, 1) = Profiles::Encode_Reflection({static_cast<int>(refl[j][0]), 1, 1, 0, m});
      Arrays().REFS(m, 2, 1) = refl[j][1];
      Arrays().REFS(m, 1, 1) = refl[j][2];
      Arrays().REFS(m, 4, 1) = 2.0f;
    }
    input = {.pattern = 1, .phase_count = nphase, .parameter_count = 0,
             .reflection_count = static_cast<int>(refl.size()), .seeds = {12345, 67890}};
    for (auto* v : {&input.phase_chi2, &input.phase_rbragg, &input.phase_rf, &input.phase_weight})
      v->assign(static_cast<std::size_t>(nphase + 1), 1.0f);
  }
  Pattern_Files::Analysis_Input input;
};

TEST_F(Analysis_Test, EffectiveReflectionsOfOneAndTwoPhases) {
  struct Case {
    const char* what;
    std::vector<std::array<float, 3>> refl;  // phase, position, FWHM
    int nphase;
    std::vector<float> weights;  // summed intensities of phases 1, 2
    std::array<double, 3> eff;
  };
  const Case cases[] = {
      {"isolated", {{1, 11, 0.2f}, {1, 14, 0.2f}, {1, 17, 0.2f}}, 1, {1}, {3, 3, 3}},
      // Two closer than a quarter of their width count 1/2 each.
      {"close pair", {{1, 11, 0.2f}, {1, 14, 0.2f}, {1, 14.04f, 0.2f}}, 1, {1}, {2, 2, 2}},
      // Apart by 0.15: together at p = 1 (within 0.2), apart at 1/2 and 1/4.
      {"near pair", {{1, 14, 0.2f}, {1, 14.15f, 0.2f}}, 1, {1}, {1, 2, 2}},
      // Fractions 0.3 and 0.7: an isolated reflection adds its phase's x.
      {"two phases", {{1, 11, 0.2f}, {2, 17, 0.2f}}, 2, {3, 7}, {1, 1, 1}},
      {"phase 1 alone", {{1, 11, 0.2f}}, 2, {3, 7}, {0.3, 0.3, 0.3}},
  };
  for (const Case& c : cases) {
    Build(1000, [](int) { return 100.0f; }, c.refl, c.nphase);
    for (int k = 1; k <= c.nphase; ++k) input.phase_weight[k] = c.weights[k - 1];
    const Pattern_Files::Analysis_Result r =
        Pattern_Files::Refinement_Analysis_Lines(Data_Model::Records(), input);
    for (int l = 0; l < 3; ++l) EXPECT_NEAR(r.effective[l], c.eff[l], 1e-6) << c.what << " level " << l;
    if (c.nphase == 2) {
      EXPECT_FLOAT_EQ(r.fractions[1], 0.3f);
      EXPECT_FLOAT_EQ(r.fractions[2], 0.7f);
    }
  }
  // The phase's own effective number: the table row of phase 1.
  Build(1000, [](int) { return 100.0f; }, {{1, 11, 0.2f}, {2, 17, 0.2f}}, 2);
  input.phase_weight = {0, 3, 7};
  const auto r = Pattern_Files::Refinement_Analysis_Lines(Data_Model::Records(), input);
  EXPECT_TRUE(Has(r.summary, "     1   30.00       0       0       1    0.30    0.30    0.30")) << "table";
}

TEST_F(Analysis_Test, ExpectedRpAgreesWithNumpysPoissonSpreadAndFollowsItsSeeds) {
  Build(2000, [](int i) {
    return 100.0f + 900.0f * static_cast<float>(std::exp(-std::pow((i - 1000) / 40.0, 2)));
  }, {{1, 15, 0.2f}}, 1);
  std::ifstream in(std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests/data/expected_rp_reference.txt");
  double mean = 0, sd = 0;
  in >> mean >> sd;
  ASSERT_TRUE(in);
  const auto a = Pattern_Files::Refinement_Analysis_Lines(Data_Model::Records(), input);
  EXPECT_NEAR(a.expected_rp, mean, 4.0 * sd);
  // The same seeds give the same block; others another expected Rp.
  EXPECT_EQ(Pattern_Files::Refinement_Analysis_Lines(Data_Model::Records(), input).summary,
            a.summary);
  input.seeds = {777, 888};
  EXPECT_NE(Pattern_Files::Refinement_Analysis_Lines(Data_Model::Records(), input).expected_rp,
            a.expected_rp);
  // A point whose variance makes Y/VAR below 1e-4 adds no deviation.
  for (int i = 1; i <= 2000; ++i) Arrays().VAR(i, 1) = 1e8f;
  EXPECT_EQ(Pattern_Files::Refinement_Analysis_Lines(Data_Model::Records(), input).expected_rp,
            0.0);
}

TEST_F(Analysis_Test, APatternWithoutCountsOrReflectionsWritesDefinedFigures) {
  Build(10, [](int) { return 0.0f; }, {}, 1);
  Pattern(1).Agreement.All.Chi2 = 0.0f;
  const auto r = Pattern_Files::Refinement_Analysis_Lines(Data_Model::Records(), input);
  for (const std::string& s : r.summary) {
    EXPECT_EQ(s.find("NaN"), std::string::npos) << s;
    EXPECT_EQ(s.find("nan"), std::string::npos) << s;
    EXPECT_EQ(s.find("Inf"), std::string::npos) << s;
  }
  EXPECT_TRUE(Has(r.summary, " => Total number of \"independent\" reflections:      0"));
}

}  // namespace
