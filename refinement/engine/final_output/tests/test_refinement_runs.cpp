// Whole refinements of simulated patterns with counting noise (made
// independently by tools/refinement_examples/make_simulated_examples.py):
// the cycles from perturbed starts back to the generating values within
// their deviations, then the final outputs; the agreement factors of the
// listing against the same definitions evaluated on the profile file's
// columns, and the weight fractions of a two-phase pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/final_output/final_output.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;

using Engine_Test::Example_Numbers;
using Engine_Test::Simulated_Pattern;

Simulated_Pattern Read_Simulated(const std::string& name) {
  const Simulated_Pattern s =
      Engine_Test::Read_Simulated_Pattern(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name);
  EXPECT_FALSE(s.y.empty()) << name;
  return s;
}

class Refinement_Run_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};

  static void Refine_And_Finish() {
    int abnormal = 0, n = Global().NREF_Count;
    Least_Squares::Lsq_Cycles(abnormal, n);
    ASSERT_EQ(abnormal, 0);
    Final_Output::Final_Output(NPHT);
  }
  // |value - want| within `k` standard deviations of parameter `number`.
  static void Expect_Within(const char* what, double value, double want, int number,
                            double k = 3.0) {
    const double sigma = Arrays().SVALX(number);
    EXPECT_GT(sigma, 0.0) << what;
    EXPECT_LE(std::abs(value - want), k * sigma)
        << what << ": " << value << " vs " << want << " sigma " << sigma;
  }
};

// The tabbed profile file's columns: x, Yobs, Ycal (with background).
struct Columns {
  std::vector<double> yobs, ycal;
};
Columns Read_Prf(const std::string& name) {
  const auto lines = Engine_Test::Read_Lines(name);
  Columns c;
  std::size_t n = 0;
  while (n < lines.size() && lines[n].rfind(" 2Theta", 0) != 0) ++n;
  for (++n; n < lines.size(); ++n) {
    const std::string& s = lines[n];
    if (s.substr(12, 37) == "\t        \t        \t        \t        \t") break;
    c.yobs.push_back(std::stod(s.substr(13, 8)));
    c.ycal.push_back(std::stod(s.substr(22, 8)));
  }
  return c;
}

TEST_F(Refinement_Run_Test, ANoisyPatternRefinesBackToItsGeneratingValues) {
  const Simulated_Pattern s = Read_Simulated("simulated_nacl_noisy.txt");
  const Example_Numbers n = Engine_Test::Build_Simulated_Example(s, 1);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Refine_And_Finish();
  const Pattern_Record& pr = Pattern(1);
  const auto& v = Phase_Pattern(1, 1).Phase_Values;
  Expect_Within("a", Phase_Pattern(1, 1).Cell_Constants[1], s.values.at("a1"), n.metric[0] + 0);
  Expect_Within("scale", v[1], s.values.at("scale1"), n.scale[0]);
  Expect_Within("U", v[3], s.values.at("U"), n.u);
  Expect_Within("V", v[4], s.values.at("V"), n.v);
  Expect_Within("W", v[5], s.values.at("W"), n.w);
  Expect_Within("X", v[15], s.values.at("X"), n.x);
  Expect_Within("Y", v[16], s.values.at("Y"), n.y);
  Expect_Within("zero", pr.GLB_Value[1], s.values.at("zero"), n.zero);
  Expect_Within("bck0", pr.GLB_Value[14], s.values.at("bck0"), n.b0);
  Expect_Within("bck1", pr.GLB_Value[15], s.values.at("bck1"), n.b1);
  Expect_Within("bck2", pr.GLB_Value[16], s.values.at("bck2"), n.b2);
  // With Poisson noise the fit reaches chi-squared near 1.
  EXPECT_NEAR(pr.Agreement.All.Chi2, 1.0f, 0.1f);

  // Rp, Rwp, Rexp and chi-squared from the profile file's columns, with
  // the variances of the counts (max(1, Yobs)) and N - P of the listing.
  const Columns c = Read_Prf("sim.prf");
  ASSERT_EQ(static_cast<int>(c.yobs.size()), pr.NPTS);
  double sum_dif = 0, sum_obs = 0, sum_w_res = 0, sum_w_obs = 0;
  for (std::size_t i = 0; i < c.yobs.size(); ++i) {
    const double w = 1.0 / std::max(1.0, c.yobs[i]), r = c.yobs[i] - c.ycal[i];
    sum_dif += std::abs(r);
    sum_obs += c.yobs[i];
    sum_w_res += w * r * r;
    sum_w_obs += w * c.yobs[i] * c.yobs[i];
  }
  const double np = pr.NPTS - Global().NREF_Count;
  const double rp = 100 * sum_dif / sum_obs, rwp = 100 * std::sqrt(sum_w_res / sum_w_obs);
  const double rexp = 100 * std::sqrt(np / sum_w_obs), chi2 = (rwp / rexp) * (rwp / rexp);
  EXPECT_NEAR(pr.Agreement.All.Rp, rp, 2e-3 * rp);
  EXPECT_NEAR(pr.Agreement.All.Rwp, rwp, 2e-3 * rwp);
  EXPECT_NEAR(pr.Agreement.All.Rexp, rexp, 2e-3 * rexp);
  EXPECT_NEAR(pr.Agreement.All.Chi2, chi2, 4e-3 * chi2);
  // The summary of the last cycle lists them, with the phase's results.
  const auto lines = summary.Lines();
  const auto has = [&](const std::string& t) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(t) != std::string::npos; });
  };
  EXPECT_TRUE(has(" ==> RESULTS OF REFINEMENT:"));
  EXPECT_TRUE(has(" => Cell parameters      :"));
  EXPECT_TRUE(has("     BRAGG R-Factors and weight fractions for Pattern #  1"));
  // The control file is written again with the refined values.
  const auto pcr = Engine_Test::Read_Lines("sim.pcr");
  const std::string cell = Format_IO::Write("(f11.6)", Phase_Pattern(1, 1).Cell_Constants[1]);
  EXPECT_TRUE(std::any_of(pcr.begin(), pcr.end(), [&](const std::string& l) {
    return l.find(cell) != std::string::npos;
  })) << cell;
}

TEST_F(Refinement_Run_Test, TwoPhasesRefineToTheirGeneratingWeightFractions) {
  const Simulated_Pattern s = Read_Simulated("simulated_nacl_mgo.txt");
  const Example_Numbers n = Engine_Test::Build_Simulated_Example(s, 2);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Refine_And_Finish();
  for (int ph = 1; ph <= 2; ++ph) {
    const std::string k = std::to_string(ph);
    Expect_Within(("scale" + k).c_str(), Phase_Pattern(ph, 1).Phase_Values[1],
                  s.values.at("scale" + k), n.scale[static_cast<std::size_t>(ph - 1)]);
    Expect_Within(("a" + k).c_str(), Phase_Pattern(ph, 1).Cell_Constants[1], s.values.at("a" + k),
                  n.metric[static_cast<std::size_t>(ph - 1)]);
  }
  int r = 0;
  const Final_Output::Fractions f = Final_Output::Weight_Fractions(1, r);
  for (int ph = 1; ph <= 2; ++ph) {
    const double want = s.values.at("fraction" + std::to_string(ph));
    EXPECT_GT(f.sigma[ph], 0.0f);
    EXPECT_LE(std::abs(f.fraction[ph] - want), 3.0 * f.sigma[ph])
        << ph << ": " << f.fraction[ph] << " +- " << f.sigma[ph] << " vs " << want;
  }
  EXPECT_NEAR(f.fraction[1] + f.fraction[2], 100.0f, 1e-3f);
  // The listing's blocks carry the same fractions.
  const auto lines = listing.Lines();
  const std::string fraction = Format_IO::Write("(f7.2)", f.fraction[2]);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find("Fract(%): " + fraction) != std::string::npos;
  }));
}

TEST_F(Refinement_Run_Test, AFinishRequestEndsTheCyclesWithEveryOutputWritten) {
  const Simulated_Pattern s = Read_Simulated("simulated_nacl_noisy.txt");
  Engine_Test::Build_Simulated_Example(s, 1);
  Pattern(1).LST2 = -4;  // the cycles read the stop-request file
  Engine_Test::Write_Text_File("kestrano.tmp", "KESTRANO FINISH REQUIRED\n");
  Engine_Test::Unit_Capture listing(7), summary(8);
  Refine_And_Finish();
  EXPECT_EQ(Global().Current_Cycle, Global().NCY + 1);
  EXPECT_TRUE(std::filesystem::exists("sim.prf"));
  const auto lines = listing.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("SYMBOLIC NAMES AND FINAL VALUES") != std::string::npos;
  }));
}

}  // namespace
