// The cycle loop: a simulated pattern refined back to its generating values
// from perturbed starts, and every way the loop ends, with its messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/least_squares/cycle_stages.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;

// The contents of the data file: the generating values by name, and the points as two parallel
// vectors in file order.
struct Simulated {
  std::map<std::string, double> values;
  std::vector<float> x, y;
};

// The expectation on the stream does not end the function. With an unreadable file the result is
// empty, and the first values.at in Build_Simulated then throws.
Simulated Read_Simulated() {
  Simulated s;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/simulated_nacl.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    // Each line is chosen by its first word; lines with any other tag are skipped.
    if (tag == "value") {
      std::string name;
      double v;
      w >> name >> v;
      s.values[name] = v;
    } else if (tag == "point") {
      float x, y;
      w >> x >> y;
      s.x.push_back(x);
      s.y.push_back(y);
    }
  }
  return s;
}

// The numbers of the refined parameters.
struct Refined {
  // One number serves the whole cell, since the three equal axes of the cubic phase are refined
  // together.
  int scale, metric, u, v, w, x, y, zero, b0, b1, b2;
};

// The simulated pattern with the model that made it; the reflections (with
// their Lorentz-polarisation factors) set up at the generating cell.
Refined Build_Simulated(const Simulated& s, float thmax) {
  Engine_Test::Phase_Setup phase{
      "F m -3 m",
      {5.6402f, 5.6402f, 5.6402f, 90, 90, 90},
      {{"Na1", "Na", 0, 0, 0, 0.64f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.82f}},
      0,
      7,
      0,
      static_cast<float>(s.values.at("scale"))};
  Engine_Test::Pattern_Setup pattern;
  pattern.thmin = 10.0f;
  pattern.step = 0.01f;
  pattern.thmax = thmax;
  pattern.wdt = 10.0f;
  pattern.cthm = 0.8f;
  // From 10 to 110 in steps of 0.01 there are 10001 points, which fit into the 12000 reserved; a
  // longer range or finer step needs a larger limit.
  Engine_Test::Build_Calculation(
      {phase}, {pattern},
      {.NPAT = 1, .MaxPOINT = 12000, .MaxREFLT = 300, .MaxPARAM = 20, .MaxOVERL = 300});
  Engine_Test::Set_Points(1);
  Engine_Test::Generate_Reflections(1);
  Pattern_Record& pr = Pattern(1);
  // The engine's arrays count points from 1 and the vector from 0. A shorter range uses just the
  // beginning of the file's points, so every range has to start at the file's first angle.
  for (int i = 1; i <= pr.NPTS; ++i) {
    Arrays().Y(i, 1) = s.y[static_cast<std::size_t>(i - 1)];
    // The intensity serves as its own variance, with a floor of 1: a point of 400 gets 400, one of
    // 0.2 gets 1, so weak points do not receive excessive weights.
    Arrays().VAR(i, 1) = std::max(1.0f, s.y[static_cast<std::size_t>(i - 1)]);
  }
  pr.YMAX = *std::max_element(s.y.begin(), s.y.end());
  // The slots filled here are the ones given parameter numbers further down; both lists have to
  // agree.
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  v[3] = static_cast<float>(s.values.at("U"));
  v[4] = static_cast<float>(s.values.at("V"));
  v[5] = static_cast<float>(s.values.at("W"));
  v[15] = static_cast<float>(s.values.at("X"));
  v[16] = static_cast<float>(s.values.at("Y"));
  pr.GLB_Value[1] = static_cast<float>(s.values.at("zero"));
  pr.GLB_Value[14] = static_cast<float>(s.values.at("bck0"));
  pr.GLB_Value[15] = static_cast<float>(s.values.at("bck1"));
  pr.GLB_Value[16] = static_cast<float>(s.values.at("bck2"));
  Refined r{};
  // The order of these calls fixes the numbering: scale 1, cell 2, U, V, W 3 to 5, X and Y 6 and
  // 7, zero 8, background 9 to 11. Tests pick parameters by these numbers, {1} for the scale and
  // {9} for the constant background, so a call moved or inserted here changes what they refine.
  r.scale = Engine_Test::Refine_Phase(1, 1, 1);
  r.metric = Engine_Test::Refine_Phase(1, 1, 6);
  // Slots 7 and 8 reuse the number of slot 6, which keeps the three axes equal through the
  // refinement.
  Engine_Test::Refine_Phase(1, 1, 7, 1.0f, r.metric);
  Engine_Test::Refine_Phase(1, 1, 8, 1.0f, r.metric);
  r.u = Engine_Test::Refine_Phase(1, 1, 3);
  r.v = Engine_Test::Refine_Phase(1, 1, 4);
  r.w = Engine_Test::Refine_Phase(1, 1, 5);
  r.x = Engine_Test::Refine_Phase(1, 1, 15);
  r.y = Engine_Test::Refine_Phase(1, 1, 16);
  r.zero = Engine_Test::Refine_Global(1, 1);
  r.b0 = Engine_Test::Refine_Global(1, 14);
  r.b1 = Engine_Test::Refine_Global(1, 15);
  r.b2 = Engine_Test::Refine_Global(1, 16);
  Global_Control& g = Global();
  g.IASG = 1;
  g.NCY = 30;
  g.Eps = 0.1f;
  return r;
}

// Slots 6 to 8 hold 1/a^2 for this cell, so a = 1/sqrt(A): about 0.031435 gives 5.6402.
float Cell_Of(float A) { return 1.0f / std::sqrt(A); }

// The scratch directory is where the tests put the request file kestrano.tmp that the cycles look
// for.
class Cycle_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

// Searches for a part of a line, so leading arrows and trailing numbers need not be given, but
// blanks inside the text count. It sees only lines that reached the message sink.
bool Has_Line(const std::string& text) {
  const auto lines = sink::Lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST_F(Cycle_Test, TheSimulatedPatternIsRefinedBackToItsGeneratingValues) {
  const Simulated s = Read_Simulated();
  Build_Simulated(s, 110.0f);
  // Opened before the cycles run, so that what they write to units 7 and 8 is caught.
  Engine_Test::Unit_Capture listing(7), summary(8);
  // Perturbed starts.
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  // The model is disturbed only after Build_Simulated has set up the reflections at the generating
  // cell.
  Pattern_Record& pr = Pattern(1);
  v[1] *= 1.15f;
  const float a0 = 5.6402f + 0.004f;
  // All three slots get the same start: they share one number and receive the same shift, so a
  // difference between them would remain to the end.
  v[6] = v[7] = v[8] = 1.0f / (a0 * a0);
  v[3] *= 1.3f, v[4] *= 0.7f, v[5] *= 1.2f, v[15] *= 1.4f, v[16] *= 0.6f;
  pr.GLB_Value[1] += 0.02f;
  pr.GLB_Value[14] *= 1.1f, pr.GLB_Value[15] *= 0.8f, pr.GLB_Value[16] *= 1.2f;
  int abnormal = 0, n = Global().NREF_Count;
  Least_Squares::Lsq_Cycles(abnormal, n);
  EXPECT_EQ(abnormal, 0);
  EXPECT_TRUE(Has_Line("Convergence reached at this CYCLE !!!!: CYCLE No."));
  EXPECT_TRUE(Has_Line("Normal end, final calculations and writing..."));
  struct Expect {
    const char* name;
    double got, want, tolerance;
  };
  // The tolerance of the scale is relative, 2e-4 of its value; the others are absolute. All lie
  // far inside the perturbations, so values left at their starts would fail.
  const Expect expect[] = {
      {"a", Cell_Of(v[6]), s.values.at("a"), 2e-5},
      {"scale", v[1], s.values.at("scale"), 2e-4 * s.values.at("scale")},
      {"U", v[3], s.values.at("U"), 2e-4},
      {"V", v[4], s.values.at("V"), 2e-4},
      {"W", v[5], s.values.at("W"), 5e-5},
      {"X", v[15], s.values.at("X"), 2e-4},
      {"Y", v[16], s.values.at("Y"), 1e-4},
      {"zero", pr.GLB_Value[1], s.values.at("zero"), 2e-4},
      {"bck0", pr.GLB_Value[14], s.values.at("bck0"), 0.05},
      {"bck1", pr.GLB_Value[15], s.values.at("bck1"), 0.1},
      {"bck2", pr.GLB_Value[16], s.values.at("bck2"), 0.2},
  };
  for (const Expect& e : expect) EXPECT_NEAR(e.got, e.want, e.tolerance) << e.name;
  // At the generating values the model reproduces the simulated pattern almost exactly, so both
  // factors must come close to zero. This catches an error that happens to leave the parameters
  // within tolerance.
  EXPECT_LT(pr.Agreement.All.Rwp, 0.1f);
  EXPECT_LT(Phase_Pattern(1, 1).R_Bragg, 0.1f);
  // The summary of the last pass.
  const auto lines = summary.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1"),
            lines.end());
}

// The simulated pattern to 60 degrees with only the listed numbers refined,
// numbered again from 1 in their order (the others fixed at their
// generating values).
void Build_Fixed(const Simulated& s, const std::vector<int>& refined) {
  Build_Simulated(s, 60.0f);
  // A number's place in the list becomes its new number, and one not listed becomes 0, which fixes
  // the slot. With {9}, number 9 becomes 1 and the rest 0. Slots that shared a number still share
  // it afterwards.
  const auto renumber = [&](int& n) {
    const auto at = std::find(refined.begin(), refined.end(), n);
    n = at == refined.end() ? 0 : static_cast<int>(at - refined.begin()) + 1;
  };
  // Only the numbers change; the values set by Build_Simulated stay.
  for (int slot = 1; slot <= MPAR; ++slot) renumber(Phase_Pattern(1, 1).Phase_Numbers[slot]);
  for (int slot = 1; slot <= NGL; ++slot) renumber(Pattern(1).GLB_Number[slot]);
  Global().NREF_Count = static_cast<int>(refined.size());
}

// Replaces the cycle limit set by Build_Simulated and returns the abnormal flag, 0 for a normal
// end and 1 for an abnormal one.
int Run_Cycles(int ncy) {
  Global().NCY = ncy;
  int abnormal = 0, n = Global().NREF_Count;
  Least_Squares::Lsq_Cycles(abnormal, n);
  return abnormal;
}

TEST_F(Cycle_Test, AFirstShiftAgainstTheSignOfTheLastAcceptedOneIsHalved) {
  const Simulated s = Read_Simulated();
  const double truth = s.values.at("scale");
  // The intensity is linear in the scale: one cycle gives the exact shift.
  struct Case {
    double start, after;
  };
  // A first shift meets a previous accepted shift of 0, which counts as
  // positive: a negative shift is halved, a positive one accepted.
  const Case cases[] = {{1.2 * truth, 1.1 * truth}, {0.8 * truth, truth}};
  // The model is rebuilt for each case, so that neither the scale nor the shift of the first case
  // carries over. From 1.2 the exact shift of -0.2 is halved and gives 1.1; from 0.8 the full +0.2
  // gives 1.
  for (const Case& c : cases) {
    Build_Fixed(s, {1});
    Phase_Pattern(1, 1).Phase_Values[1] = static_cast<float>(c.start);
    EXPECT_EQ(Run_Cycles(1), 0);
    EXPECT_NEAR(Phase_Pattern(1, 1).Phase_Values[1], c.after, 1e-4 * truth) << c.start / truth;
  }
}

TEST_F(Cycle_Test, ConvergenceOnChiSquaredEndsWithTheFinalPass) {
  const Simulated s = Read_Simulated();
  Build_Fixed(s, {1});
  // The scale already starts at its generating value, so chi-squared hardly changes between the
  // first two cycles. The second is the earliest that has a previous value to compare with, and no
  // third may begin.
  Global().Conv_By_Shifts = false;
  EXPECT_EQ(Run_Cycles(10), 0);
  EXPECT_TRUE(Has_Line("Convergence reached at this CYCLE !!!!: CYCLE No.       2"));
  EXPECT_FALSE(Has_Line("CYCLE:       3"));
}

TEST_F(Cycle_Test, StrongDivergenceEndsTheCyclesAbnormally) {
  const Simulated s = Read_Simulated();
  Build_Fixed(s, {1});
  Engine_Test::Unit_Capture listing(7);
  Global().R_pr = 1000.0f;  // a shift a thousand times too large
  // The start is 0.1 percent off, so the solved shift is tiny, but a thousand times that is
  // comparable with the scale itself. The damage shows only when the pattern is calculated again,
  // which is why the message names cycle 2.
  Phase_Pattern(1, 1).Phase_Values[1] *= 1.001f;
  EXPECT_EQ(Run_Cycles(5), 1);
  const auto lines = listing.Lines();
  const std::vector<std::string> want = {
      " ==> Strong DIVERGENCE!!, at cycle no.:  2",
      "  -> Please, fix some parameters in order to determine the origin of divergence",
      "  -> Check wrong box constraints, 0-initial values, etc"};
  // Looks for the three lines directly after one another; the two chi-squared lines must follow
  // them at once.
  const auto at = std::search(lines.begin(), lines.end(), want.begin(), want.end());
  // A fatal check, because the lines below read through the iterator.
  ASSERT_NE(at, lines.end());
  // Only the first 19 characters, the label, are compared; the number after it is left open.
  EXPECT_EQ(at[3].substr(0, 19), " => Chi2_Previous: ");
  EXPECT_EQ(at[4].substr(0, 19), " => Chi2__Current: ");
  EXPECT_TRUE(Has_Line("==> Strong DIVERGENCE!!, at cycle no.:"));
  EXPECT_TRUE(Has_Line("Unrecoverable divergence!!"));
  EXPECT_TRUE(Has_Line("WARNING: Abnormal end, final calculations and writing..."));
  EXPECT_FALSE(Has_Line("Normal end"));
}

TEST_F(Cycle_Test, AParameterWithoutInfluenceIsNamedInTheSingularMatrixMessage) {
  const Simulated s = Read_Simulated();
  Build_Fixed(s, {1});
  // Added after Build_Fixed, which would otherwise renumber the slot to 0. It becomes parameter 2,
  // and since the pattern does not depend on it, its derivatives vanish and the matrix is
  // singular.
  const int idle = Engine_Test::Refine_Phase(1, 1, 49);  // a slot profile 7 does not use
  Engine_Test::Unit_Capture listing(7);
  EXPECT_EQ(Run_Cycles(3), 1);
  const auto lines = listing.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " ==> Singular matrix!!, problem with parameter no.:    " +
                          std::to_string(idle) + " ->par_" + std::to_string(idle)),
            lines.end());
  EXPECT_TRUE(
      Has_Line("==> Singular matrix!!, problem with par_" + std::to_string(idle) + " no.:"));
  EXPECT_TRUE(Has_Line("Singular Matrix!!"));
}

TEST_F(Cycle_Test, AFinishRequestEndsTheCyclesNormally) {
  const Simulated s = Read_Simulated();
  Build_Fixed(s, {1});
  // The request is in place before the first cycle, so the loop ends after cycle 1 although five
  // are allowed, and the end still counts as normal.
  Engine_Test::Write_Text_File(scratch.Path() / "kestrano.tmp", "KESTRANO FINISH REQUIRED\n");
  Pattern(1).LST2 = -4;
  EXPECT_EQ(Run_Cycles(5), 0);
  EXPECT_TRUE(Has_Line("Termination forced by user at cycle       1"));
  EXPECT_TRUE(Has_Line("The program proceeds with final calculations"));
  EXPECT_TRUE(Has_Line("Normal end, final calculations and writing..."));
  // An end on request must not be reported as convergence.
  EXPECT_FALSE(Has_Line("Convergence reached"));
  const auto& records = sink::Records();
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const sink::Record& r) {
    return r.call == sink::Call::Plot && r.ival == 1;
  }));
}

TEST_F(Cycle_Test, APatternCalculationLeavesAfterTheFirstCalculation) {
  const Simulated s = Read_Simulated();
  Build_Fixed(s, {1});
  Pattern(1).JOBTYP = 2;
  EXPECT_EQ(Run_Cycles(5), 0);
  EXPECT_FALSE(Has_Line("Solving L.S. equations"));
  EXPECT_TRUE(Has_Line("Normal end, final calculations and writing..."));
  // The calculated pattern has to be left filled although no equations were solved.
  EXPECT_GT(*std::max_element(Arrays().YC.Column(1).begin(), Arrays().YC.Column(1).end()), 1000.0f);
}

TEST_F(Cycle_Test, NoCycleLeavesOnlyTheEndLines) {
  const Simulated s = Read_Simulated();
  Build_Fixed(s, {1});
  EXPECT_EQ(Run_Cycles(0), 0);
  // Compares the complete list, so any extra line, such as a cycle heading, fails the test.
  EXPECT_EQ(sink::Lines(),
            std::vector<std::string>{" => Normal end, final calculations and writing..."});
}

// An observer that records every line and hook of the cycles.
struct Recording_Observer : Run_Services::Run_Observer {
  std::vector<std::string> screen, listing, summary, boxes;
  int plots = 0;
  void Screen(std::string_view text) override { screen.emplace_back(text); }
  void Screen_Values(std::string_view text, int ival, float, int) override {
    // Text and integer are joined by one blank, without padding, so the heading reads "CYCLE: 1"
    // here, while the message sink shows the number in a wide field.
    screen.push_back(std::string(text) + " " + std::to_string(ival));
  }
  void Warning_Box(std::string_view text) override { boxes.emplace_back(text); }
  void Listing(const std::string& line) override { listing.push_back(line); }
  void Summary(const std::string& line) override { summary.push_back(line); }
  void Terminal(const std::string&) override {}
  void Plot(int) override { ++plots; }
  void Stop_File(int&) override {}
  void User_Request(int&) override {}
};

// The cycles speak only through the observer they are given: its lines are
// those the message build shows, and none of the loop's reaches the build.
TEST_F(Cycle_Test, TheCyclesSpeakThroughTheObserverTheyAreGiven) {
  const Simulated s = Read_Simulated();
  Build_Fixed(s, {1});
  const int idle = Engine_Test::Refine_Phase(1, 1, 49);
  Global().NCY = 3;
  Pattern(1).LST2 = 4;
  Recording_Observer o;
  int abnormal = 0, n = Global().NREF_Count;
  Least_Squares::Lsq_Cycles(abnormal, n, o);
  EXPECT_EQ(abnormal, 1);
  const std::vector<std::string> head = {"   ", " ===================>>> CYCLE: 1", "   "};
  // Fatal, because the next line takes the first three elements.
  ASSERT_GE(o.screen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(o.screen.begin(), o.screen.begin() + 3), head);
  EXPECT_NE(std::find(o.screen.begin(), o.screen.end(), " Calculation for pattern: 1"),
            o.screen.end());
  const std::string singular =
      " ==> Singular matrix!!, problem with parameter no.:    " + std::to_string(idle) + " ->par_" +
      std::to_string(idle);
  // The whole summary is compared: the message must appear there exactly once and alone.
  EXPECT_EQ(o.summary, std::vector<std::string>{singular});
  EXPECT_NE(std::find(o.listing.begin(), o.listing.end(), singular), o.listing.end());
  EXPECT_EQ(o.boxes, std::vector<std::string>{" Singular Matrix!! "});
  EXPECT_EQ(o.plots, 0);  // the first cycle never reached its results
  // Nothing may have gone to the message sink as well; these texts belong to the observer alone.
  EXPECT_FALSE(Has_Line("CYCLE:"));
  EXPECT_FALSE(Has_Line("Singular"));
}

// The tests of a cycle's end, as results: a strong divergence is 5000
// times the first chi-squared; by chi-squared, a change of at most 0.001
// from the best converges; by shifts with IDUM 2, a chi-squared not below
// the best is a divergence.
TEST_F(Cycle_Test, TheTestsOfACyclesEndGiveTheirVerdict) {
  // The current chi-squared comes first and the previous one second; 4999 and 5001 lie on either
  // side of the limit for a previous value of 1.
  EXPECT_FALSE(Least_Squares::Test_Strong_Divergence(4999.0f, 1.0f).diverged);
  const Least_Squares::Divergence_Result d = Least_Squares::Test_Strong_Divergence(5001.0f, 1.0f);
  EXPECT_TRUE(d.diverged);
  EXPECT_EQ(d.previous, 1.0f);
  EXPECT_EQ(d.current, 5001.0f);
  using Least_Squares::Convergence;
  struct Case {
    bool by_shifts;
    int idum;
    float best, chi2;
    Convergence verdict;
    float best_after;
  } cases[] = {
      {false, 0, 2.0f, 1.5f, Convergence::Continue, 1.5f},
      {false, 0, 2.0f, 1.9995f, Convergence::Converged, 2.0f},
      {true, 2, 2.0f, 2.5f, Convergence::Diverged, 2.0f},
      {true, 2, 2.0f, 1.5f, Convergence::Converged, 1.5f},  // no parameter: no shift
  };
  for (const Case& c : cases) {
    Global().Conv_By_Shifts = c.by_shifts;
    Global().IDUM = c.idum;
    // Test_Convergence may change its last argument, so each case works on a copy that is then
    // compared with best_after.
    float best = c.best;
    EXPECT_EQ(Least_Squares::Test_Convergence(0, c.chi2, best).verdict, c.verdict) << c.chi2;
    EXPECT_EQ(best, c.best_after) << c.chi2;
  }
  Global().IDUM = 0;
}

using Cycle_Fault_Test = Cycle_Test;

TEST_F(Cycle_Fault_Test, StopRequestsAndDivergenceWithIdum2StopTheRun) {
  const Simulated s = Read_Simulated();
  // The background's constant term with a shift 2.5 times its solution:
  // chi-squared grows from the first cycle to the second.
  Build_Fixed(s, {9});
  Pattern(1).GLB_Value[14] += 5.0f;
  Global().R_gl = 2.5f;
  Global().IDUM = 2;
  // The pattern asks for the phrases in this order with anything between them, line breaks
  // included.
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                sink::Set_Echo(true);
                Run_Cycles(5);
              }),
              ::testing::ContainsRegex(
                  "STOP at cycle(.|\n)*because of divergence(.|\n)*STOP because of divergence"));
  // Both settings go back to normal, so that the second run is stopped by the request file and not
  // by another divergence.
  Global().IDUM = 0;
  Global().R_gl = 1.0f;
  Engine_Test::Write_Text_File(scratch.Path() / "kestrano.tmp", "KESTRANO STOP REQUIRED\n");
  Pattern(1).LST2 = -4;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                sink::Set_Echo(true);
                Run_Cycles(5);
              }),
              ::testing::ContainsRegex("KESTRANO INTERRUPTED"));
}

}  // namespace
