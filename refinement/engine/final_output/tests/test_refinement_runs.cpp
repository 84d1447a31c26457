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
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calculation_fixture.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/final_output/final_output.h"
#include "engine/least_squares/least_squares.h"
#include "engine/least_squares/profiles.h"
#include "engine/run/front_end_state.h"
#include "engine_test_support.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;

struct Simulated {
  std::map<std::string, double> values;
  std::vector<float> x, y;
};

Simulated Read_Simulated(const std::string& name) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name);
  EXPECT_TRUE(in.good()) << name;
  Simulated s;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "value") {
      std::string key;
      double v;
      w >> key >> v;
      s.values[key] = v;
    } else if (tag == "point") {
      float x, y;
      w >> x >> y;
      s.x.push_back(x);
      s.y.push_back(y);
    }
  }
  return s;
}

Engine_Test::Phase_Setup NaCl(float scale) {
  return {"F m -3 m",
          {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
          {{"Na1", "Na", 0, 0, 0, 0.64f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.82f}},
          0,
          7,
          0,
          scale};
}
Engine_Test::Phase_Setup MgO(float scale) {
  return {"F m -3 m",
          {4.2112f, 4.2112f, 4.2112f, 90, 90, 90},
          {{"Mg1", "Mg", 0, 0, 0, 0.31f}, {"O1", "O", 0.5f, 0.5f, 0.5f, 0.45f}},
          0,
          7,
          0,
          scale};
}

// Refined-parameter numbers of one phase (scale, metric) and of the
// shared profile, zero and background.
struct Numbers {
  std::vector<int> scale, metric;
  int u = 0, v = 0, w = 0, x = 0, y = 0, zero = 0, b0 = 0, b1 = 0, b2 = 0;
};

// The pattern with the generating model, perturbed starts and every
// parameter refined; the profile parameters of all phases are one set.
Numbers Build(const Simulated& s, int nphase) {
  std::vector<Engine_Test::Phase_Setup> phases = {NaCl(s.values.at("scale1"))};
  if (nphase == 2) phases.push_back(MgO(s.values.at("scale2")));
  Engine_Test::Pattern_Setup pattern;
  pattern.thmin = 10.0f;
  pattern.step = 0.02f;
  pattern.thmax = 110.0f;
  pattern.wdt = 10.0f;
  pattern.cthm = 0.8f;
  Engine_Test::Build_Calculation(
      phases, {pattern},
      {.NPAT = 1, .MaxPOINT = 6000, .MaxREFLT = 400, .MaxPARAM = 30, .MaxOVERL = 300});
  Engine_Test::Set_Points(1);
  Engine_Test::Generate_Reflections(1);
  Pattern_Record& pr = Pattern(1);
  float top = 0.0f;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const float y = s.y[static_cast<std::size_t>(i - 1)];
    Arrays().Y(i, 1) = y;
    Arrays().VAR(i, 1) = std::max(1.0f, y);
    top = std::max(top, y);
  }
  pr.YMAX = top;
  Numbers n;
  for (int ph = 1; ph <= nphase; ++ph) {
    auto& v = Phase_Pattern(ph, 1).Phase_Values;
    v[3] = static_cast<float>(s.values.at("U")) * 1.3f;
    v[4] = static_cast<float>(s.values.at("V")) * 0.7f;
    v[5] = static_cast<float>(s.values.at("W")) * 1.2f;
    v[15] = static_cast<float>(s.values.at("X")) * 1.4f;
    v[16] = static_cast<float>(s.values.at("Y")) * 0.6f;
    v[1] *= ph == 1 ? 1.15f : 0.85f;
    const float a = static_cast<float>(s.values.at("a" + std::to_string(ph))) + 0.004f;
    v[6] = v[7] = v[8] = 1.0f / (a * a);
    Phase_Pattern(ph, 1).Brind = 1.0f;
    if (s.values.count("atz" + std::to_string(ph)))
      Phase(ph).ATZ = static_cast<float>(s.values.at("atz" + std::to_string(ph)));
    n.scale.push_back(Engine_Test::Refine_Phase(ph, 1, 1));
    n.metric.push_back(Engine_Test::Refine_Phase(ph, 1, 6));
    Engine_Test::Refine_Phase(ph, 1, 7, 1.0f, n.metric.back());
    Engine_Test::Refine_Phase(ph, 1, 8, 1.0f, n.metric.back());
  }
  pr.GLB_Value[1] = static_cast<float>(s.values.at("zero")) + 0.02f;
  pr.GLB_Value[14] = static_cast<float>(s.values.at("bck0")) * 1.1f;
  pr.GLB_Value[15] = static_cast<float>(s.values.at("bck1")) * 0.8f;
  pr.GLB_Value[16] = static_cast<float>(s.values.at("bck2")) * 1.2f;
  int* shared[] = {&n.u, &n.v, &n.w, &n.x, &n.y};
  const int slots[] = {3, 4, 5, 15, 16};
  for (int k = 0; k < 5; ++k) {
    *shared[k] = Engine_Test::Refine_Phase(1, 1, slots[k]);
    for (int ph = 2; ph <= nphase; ++ph)
      Engine_Test::Refine_Phase(ph, 1, slots[k], 1.0f, *shared[k]);
  }
  n.zero = Engine_Test::Refine_Global(1, 1);
  n.b0 = Engine_Test::Refine_Global(1, 14);
  n.b1 = Engine_Test::Refine_Global(1, 15);
  n.b2 = Engine_Test::Refine_Global(1, 16);
  Global().NPHASE = nphase;
  Global().IASG = 1;
  Global().NCY = 30;
  Global().Eps = 0.1f;
  Run_Services::Front_End().pcr_code = "sim";
  pr.PL_PRF = 3;
  return n;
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
  const Simulated s = Read_Simulated("simulated_nacl_noisy.txt");
  const Numbers n = Build(s, 1);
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
}

TEST_F(Refinement_Run_Test, TwoPhasesRefineToTheirGeneratingWeightFractions) {
  const Simulated s = Read_Simulated("simulated_nacl_mgo.txt");
  const Numbers n = Build(s, 2);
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
  const Simulated s = Read_Simulated("simulated_nacl_noisy.txt");
  Build(s, 1);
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
