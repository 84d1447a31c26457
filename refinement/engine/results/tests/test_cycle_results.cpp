// One cycle's results: when the listing and the summary are written, the
// parameter published for constrained copies, the atom lines with their
// truncated deviations and layer factors, the phase records of the
// parameter file, the limit warning at the end of the cycle, the general
// linear restraints and the displacement waves of a modulated phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/results/cycle_results.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;

// Matches by substring, so a wanted text may be just part of a line and padding at either end does
// not matter. When a test expects false, the text must not occur inside any line of the capture.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Stands in for the solver of a refinement cycle. A test first ties a value to a parameter with
// one of the Refine helpers, then gives that parameter a shift and a deviation through Solution,
// opens the captures and calls Cycle_Results. The order matters: Solution needs the number the
// helper returns, and the captures must be open before the results are written.
class Cycle_Results_Test : public Engine_Test::Quiet_Test<> {
 protected:
  // NaCl-like phase of two atoms (the second at z = 0.1 on the 4-fold
  // axis of P 4/m m m) on a short pattern; parameter k's solution and
  // variance set directly.
  void SetUp() override {
    Quiet_Test::SetUp();
    // The c length of 12.5 differs from a and b and turns the second atom's z of 0.1 into exactly
    // 1.25 angstrom. A layer factor taken from the wrong axis would give 0.4 and show up at once
    // in the expected atom lines.
    Engine_Test::Phase_Setup phase{"P 4/m m m",
                                   {4.0f, 4.0f, 12.5f, 90, 90, 90},
                                   {{"Na1", "Na", 0, 0, 0, 0.6f}, {"Cl1", "Cl", 0, 0, 0.1f, 0.8f}},
                                   0,
                                   7,
                                   0,
                                   1e-3f};
    // From 20 to 40 in steps of 0.05 makes 401 points, which fits the MaxPOINT of 500 given below.
    // Widening the range or refining the step means raising that limit too, and MaxPARAM of 20
    // must stay above the ten parameters of the linear-restraint test.
    Engine_Test::Pattern_Setup pattern;
    pattern.thmin = 20.0f;
    pattern.step = 0.05f;
    pattern.thmax = 40.0f;
    Engine_Test::Build_Calculation(
        {phase}, {pattern},
        {.NPAT = 1, .MaxPOINT = 500, .MaxREFLT = 100, .MaxPARAM = 20, .MaxOVERL = 50});
    Engine_Test::Set_Points(1);
    Engine_Test::Generate_Reflections(1);
    Phase(1).SG_Symbol = "P 4/m m m";
    Phase(1).Phase_Title = "test phase";
    // Five cycles make a call with cycle 5 the last one. Many tests pass 5 for that reason, since
    // the summary and parameter-file blocks they look for belong to the last cycle; changing this
    // number would empty their captures.
    Global().NCY = 5;
  }
  // Puts parameter k's result where Cycle_Results reads it. The diagonal element takes the
  // variance, hence the square: a sigma of 0.02 is stored as 0.0004 and comes back as 0.02 in
  // SVALX. Nothing moves yet; the shift reaches the atom or pattern value during the Cycle_Results
  // call. k is the number counted from 1 that the Refine helpers return.
  static void Solution(int k, float shift, float sigma) {
    Arrays().VX(k) = shift;
    Arrays().RJAC(k, k) = sigma * sigma;
  }
};

// Runs a middle cycle and the last one with the same set-up, and uses whether the cycle is the
// last as the expected answer for the listing and the summary. The chi-squared message on the
// screen is expected in both passes.
TEST_F(Cycle_Results_Test, WithShortOutputOnlyTheLastCycleIsListedAndTheScreenGetsEveryChi2) {
  Global().ISHOR = 1;
  const int k = Engine_Test::Refine_Atom(2, 3);
  Solution(k, 0.001f, 0.0001f);
  for (const int cycle : {3, 5}) {
    // The sink outlives a pass of the loop, so without clearing it the message of cycle 3 would
    // satisfy the check for cycle 5. The captures need no such step because they are built anew in
    // each pass.
    Run_Services::Message_Sink::Clear();
    Engine_Test::Unit_Capture listing(7), summary(8);
    Results::Cycle_Results(cycle, 0);
    const bool last = cycle == 5;
    EXPECT_EQ(Has(listing.Lines(), " => CYCLE No.:    5"), last) << cycle;
    EXPECT_EQ(Has(listing.Lines(), " Cl1    "), last) << cycle;
    EXPECT_EQ(Has(summary.Lines(), " ==> RESULTS OF REFINEMENT:"), last) << cycle;
    EXPECT_TRUE(
        Has(Run_Services::Message_Sink::Lines(), " => Global user-weigthed Chi2 (Bragg contrib.):"))
        << cycle;
  }
  // Two calls moved z twice.
  EXPECT_NEAR(Atom(2).Atom_Values[3], 0.102f, 1e-6f);
}

TEST_F(Cycle_Results_Test, AConstrainedCopyWithANegativeMultiplierNeverPublishes) {
  // Atom 1's B refined with -1 (met first), atom 2's with +1.
  const int k = Engine_Test::Refine_Atom(1, 4, -1.0f);
  // Passing k makes atom 2's B a further copy of the existing parameter instead of giving it a
  // number of its own. One solution then moves both atoms.
  Engine_Test::Refine_Atom(2, 4, 1.0f, k);
  Solution(k, 0.05f, 0.02f);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(1, 0);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[4], 0.55f);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[4], 0.85f);
  // The published value, shift and deviation belong together: 0.85 was reached by +0.05.
  // Publishing atom 1's 0.55 beside that shift would give 0.50 as the value before the cycle,
  // where the atom really had 0.6. The restraint equations rely on such a subtraction.
  EXPECT_FLOAT_EQ(Arrays().VALX(k), 0.85f);
  EXPECT_FLOAT_EQ(Arrays().DVX(k), 0.05f);
  EXPECT_FLOAT_EQ(Arrays().SVALX(k), 0.02f);
}

// Both shifts are zero, so the expected lines depend only on the starting values, the layer factor
// and the deviations. The listing and the summary treat the same deviation differently: 0.000123 x
// 12.5 = 0.0015375 is rounded to 0.00154 in the listing, while the summary cuts 153.75 down to 153
// where rounding would give 154.
TEST_F(Cycle_Results_Test, AtomLinesWithLayerFactorsAndTruncatedDeviations) {
  Phase(1).Layer_Axis = 3;  // z given in angstrom along c (12.5)
  const int kz = Engine_Test::Refine_Atom(2, 3);
  const int kx = Engine_Test::Refine_Atom(2, 4);
  Solution(kz, 0.0f, 0.000123f);
  Solution(kx, 0.0f, 0.0123f);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);  // the last cycle: listing and summary
  const auto l = listing.Lines();
  const auto s = summary.Lines();
  // Listing: z, its shift and sigma times 12.5.
  EXPECT_TRUE(Has(l,
                  " Cl1      0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  1.25000 0.00000 "
                  "0.00154  0.80000 0.00000 0.01230"))
      << l.size();
  // Summary: trunc(0.000123 x 1e5 x 12.5) = 153 and trunc(0.0123 x 1000) = 12;
  // multiplicity 2 of (0, 0, z) in P 4/m m m.
  EXPECT_TRUE(
      Has(s, " Cl1     0.00000(   0)  0.00000(   0)  1.25000( 153)  0.800( 12)  0.125(  0)    2"));
  EXPECT_TRUE(Has(s, " => Phase No.  1 test phase"));
  EXPECT_TRUE(Has(s, " =>  No. of reflections for pattern#:   1:"));
}

// The first three records are compared whole, so the blanks that pad the title and the space group
// are part of the expected layout. The atom and cell records are matched by substring, which
// leaves their place among the records open.
TEST_F(Cycle_Results_Test, ThePhaseRecordsOfTheParameterFile) {
  // With JCIL at 1 the last cycle writes its records to unit 2, which the third capture collects.
  // The tests that check parameter-file lines set it after SetUp, because SetUp rebuilds the
  // calculation.
  Global().JCIL = 1;
  Engine_Test::Unit_Capture listing(7), summary(8), rpa(2);
  Results::Cycle_Results(5, 0);
  const auto p = rpa.Lines();
  // Stops the test here when records are missing; the three lines below index the vector directly
  // and would read past its end.
  ASSERT_GE(p.size(), 4u);
  EXPECT_EQ(p[0], "PHAS1 test phase                    ");
  EXPECT_EQ(p[1], "SPGR P 4/m m m           ");
  EXPECT_EQ(p[2], "NATM    2");
  EXPECT_TRUE(Has(p, "ATOM Na1      0.00000   0.00000   0.00000   0.60000"));
  EXPECT_TRUE(Has(p, "CELL    4.00000   4.00000  12.50000  90.00000  90.00000  90.00000"));
}

// The shift would carry the value from 0.95 to 1.05, beyond the upper limit of 1, so it is set to
// 1 and reported. The call is for cycle 2 of 5, which shows that the warning does not wait for the
// last cycle.
TEST_F(Cycle_Results_Test, AParameterSetToItsLimitIsReportedBeforeTheChi2Line) {
  // One limit entry is in force. NUMPAR, VLIM1 and VLIM2 below share the index k, and NUMPAR holds
  // the parameter number that the warning prints as "Parameter no.:   1".
  Global().NRELL = 1;
  const int k = Engine_Test::Refine_Atom(2, 5);
  Arrays().NUMPAR(k) = 1;
  Arrays().VLIM1(k) = 0.0f;
  Arrays().VLIM2(k) = 1.0f;
  Atom(2).Atom_Values[5] = 0.95f;
  Solution(k, 0.1f, 0.01f);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(2, 0);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[5], 1.0f);
  const auto l = listing.Lines();
  const auto warning = std::find(l.begin(), l.end(),
                                 " => WARNING!! the following parameters have gone out of limits!");
  const auto chi2 = std::find_if(l.begin(), l.end(), [](const std::string& s) {
    return s.find(" => Global user-weigthed Chi2") != std::string::npos;
  });
  // The order check below compares positions, so the warning has to be found first; an end
  // iterator would say nothing about where it stands.
  ASSERT_NE(warning, l.end());
  EXPECT_LT(warning, chi2);
  EXPECT_TRUE(Has(l, "  -> Parameter no.:   1 Fixed to:     1.0000"));
}

}  // namespace

namespace {

// The global-parameter blocks of each background kind and of the
// microabsorption, on the listing, the summary and the parameter file of
// the last cycle.  Slot s holds s / 100 before the cycle; the refined slot
// moves by 0.01 with a deviation of 0.002.
struct Global_Block_Case {
  // Labels the failures of a case through SCOPED_TRACE, since the cases run in one test body.
  const char* what;
  // These go to NBCKGD, NBCKGD_Sign, MORE and N_Bkg_Profiles of the pattern. The kind depends on
  // number and sign together: 3 with sign 1 lists interpolation points, while 3 with sign -1 lists
  // the twelve-term polynomial.
  int nba, sign, more, profiles;
  bool points_refined;
  // Index into GLB_Value of the one value that gets a parameter. The other slots must print with
  // zero shift and zero deviation, which shows that the solution reached the right slot.
  int refined_slot;
  // Texts looked up one by one with Has, so neither their order nor their neighbours are checked,
  // and an empty list checks nothing for that output.
  std::vector<std::string> listing, summary, rpa;
};

// Adds nothing to the fixture; it gives the tests of the global blocks a suite name of their own
// while they keep SetUp and Solution.
class Global_Blocks_Test : public Cycle_Results_Test {};

TEST_F(Global_Blocks_Test, EveryBackgroundKindAndTheMicroabsorption) {
  // Expected numbers follow from the slot. With slot 14 refined, 0.14 + 0.01 prints as 0.15 with
  // its shift, and the next line is slot 15, also 0.15 but with zeros; the shift column tells them
  // apart. In the polynomial, slot 25 closes the row with 0.26. The coefficient c of the
  // transformed background is the exception: its slot 16 starts at 0.16, is found out of range,
  // and is listed as 0 with the deviation replaced by 0.9999 while the shift of 0.01 still shows.
  const Global_Block_Case cases[] = {
      {"interpolation points, the first refined",
       3,
       1,
       0,
       0,
       true,
       14,
       {" => Background Parameters (linear interpolation)  ==>",
        "        0.150000E+00   0.100000E-01   0.200000E-02",
        "        0.150000E+00   0.000000E+00   0.000000E+00",
        "        0.160000E+00   0.000000E+00   0.000000E+00"},
       {" => Background Parameters (linear interpolation)  ==>",
        "                                0.150000E+00   0.200000E-02"},
       {}},
      {"twelve-term polynomial",
       3,
       -1,
       0,
       0,
       false,
       25,
       {" => Background Polynomial Parameters ==>", "      0.14000E+00 0.00000E+00 0.00000E+00",
        "      0.26000E+00 0.10000E-01 0.20000E-02"},
       {" => Background Polynomial Parameters ==>",
        "                              0.26000E+00 0.20000E-02"},
       {"BACK   0.1400E+00  0.1500E+00  0.1600E+00  0.1700E+00  0.1800E+00  0.1900E+00",
        "BACK   0.2000E+00  0.2100E+00  0.2200E+00  0.2300E+00  0.2400E+00  0.2600E+00",
        "SIGM   0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.2000E-02"}},
      {"Debye-like terms",
       1,
       -1,
       0,
       0,
       false,
       32,
       {" => Background Debye-Parameters ==>",
        "     Bc       DBc       SBc           d       Dd        Sd",
        "    0.2600    0.0000    0.0000      0.3300    0.0100    0.0020",
        "    0.2700    0.0000    0.0000      0.3300    0.0000    0.0000"},
       {"      Bc        SBc            d       Sd", "    0.2600    0.0000      0.3300    0.0020"},
       {"BACQ   0.2600E+00  0.2700E+00  0.2800E+00  0.2900E+00  0.3000E+00  0.3100E+00",
        "BACD   0.3300E+00  0.3300E+00  0.3400E+00  0.3500E+00  0.3600E+00  0.3700E+00"}},
      {"cosine Fourier series",
       4,
       -1,
       0,
       0,
       false,
       31,
       {" =>  Cosine Fourier Background Parameters ==>",
        "      0.32000E+00 0.10000E-01 0.20000E-02"},
       {" => Cosine Fourier Background Parameters ==>",
        "                              0.32000E+00 0.20000E-02"},
       {"BACK   0.2000E+00  0.2100E+00  0.2200E+00  0.2300E+00  0.2400E+00  0.2500E+00"}},
      {"Chebychev polynomials",
       5,
       -1,
       0,
       0,
       false,
       37,
       {" =>  Chebychev Polynomials Background Parameters ==>",
        "      0.38000E+00 0.10000E-01 0.20000E-02"},
       {" => Chebychev Polynomials Background Parameters ==>",
        "                              0.38000E+00 0.20000E-02"},
       {}},
      {"user-given profiles",
       0,
       1,
       2,
       2,
       false,
       292,
       {" => Additional background coefficients (linear combination of user-given profiles)",
        "            2.910000       0.000000       0.000000",
        "            2.930000       0.010000       0.002000"},
       {"                                    2.930000       0.002000"},
       {}},
      {"transformed background file, c out of range",
       1,
       1,
       0,
       0,
       false,
       16,
       {" => Background transforming coefficients ==>",
        "                  0.140000        0.000000        0.000000",
        "                  0.000000        0.010000        0.999900"},
       {"         a/Sa          b/Sb          c/Sc          d/Sd ",
        "       0.14000       0.15000       0.00000       0.17000",
        "       0.00000       0.00000       0.99990       0.00000"},
       {"BACT   0.1400E+00  0.1500E+00  0.0000E+00  0.1700E+00",
        "SIGM   0.0000E+00  0.0000E+00  0.9999E+00  0.0000E+00"}},
      {"microabsorption",
       0,
       1,
       1,
       0,
       false,
       11,
       {" => Microabsorption parameters ==> ", "      0.10000     0.00000     0.00000",
        "      0.12000     0.01000     0.00200", "      0.12000     0.00000     0.00000"},
       {" => Microabsorption parameters ==> ",
        "                                  0.12000     0.00200"},
       {"MICR    0.10000   0.00000   0.12000   0.00200   0.12000   0.00000"}},
  };
  for (const Global_Block_Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Rebuilds the calculation for each case. Without it the parameter number, the shifted value
    // and the model flags of the case before would carry over, and the refined slot would no
    // longer start at s / 100.
    SetUp();
    Global().JCIL = 1;
    Pattern_Record& pr = Pattern(1);
    pr.NBCKGD = k.nba;
    pr.NBCKGD_Sign = k.sign;
    pr.MORE = k.more;
    pr.N_Bkg_Profiles = k.profiles;
    pr.Bkg_Refined = k.points_refined;
    // Giving each slot a value of its own lets a wrong slot show up as a wrong number. The filling
    // has to come before Cycle_Results and after SetUp, which would otherwise replace the pattern
    // record.
    for (int s = 10; s <= NGL; ++s) pr.GLB_Value[s] = static_cast<float>(s) / 100.0f;
    const int n = Engine_Test::Refine_Global(1, k.refined_slot);
    Solution(n, 0.01f, 0.002f);
    // Opened after the set-up, so the captures hold what this one call writes, and closed at the
    // end of the pass, so units 7, 8 and 2 are free for the next case.
    Engine_Test::Unit_Capture listing(7), summary(8), rpa(2);
    Results::Cycle_Results(5, 0);
    for (const std::string& line : k.listing) EXPECT_TRUE(Has(listing.Lines(), line)) << line;
    for (const std::string& line : k.summary) EXPECT_TRUE(Has(summary.Lines(), line)) << line;
    for (const std::string& line : k.rpa) EXPECT_TRUE(Has(rpa.Lines(), line)) << line;
  }
}

// A negative microabsorption value takes its shift back and halves its
// multiplier, with the warning on the listing and the screen; so does P0
// above 1.
TEST_F(Global_Blocks_Test, AMicroabsorptionParameterOutOfRangeKeepsItsValue) {
  // Each case steps just over a bound: 0.005 - 0.01 gives -0.005, below zero, and 0.995 + 0.01
  // gives 1.005, above one. The start values must come back unchanged.
  struct Case {
    int slot;
    float start, shift;
    const char* listing;
  } cases[] = {
      {12, 0.005f, -0.01f, " ----> Warning! Some microabsorption parameter is negative!"},
      {10, 0.995f, 0.01f, " ----> Warning! Microabsorption parameter P0 >1 !"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slot);
    SetUp();
    // Both cases look for the same "Warning! " on the screen, so a message left from the first
    // would hide a missing one in the second.
    Run_Services::Message_Sink::Clear();
    Pattern_Record& pr = Pattern(1);
    pr.MORE = 1;
    // Keeps P0 inside its range while slot 12 is tested, so that just one warning can be the
    // cause. The next line has to follow this one: in the second case the slot is 10 itself, and
    // 0.995 must replace the 0.5.
    pr.GLB_Value[10] = 0.5f;
    pr.GLB_Value[k.slot] = k.start;
    const int n = Engine_Test::Refine_Global(1, k.slot);
    Solution(n, k.shift, 0.002f);
    Engine_Test::Unit_Capture listing(7), summary(8);
    Results::Cycle_Results(5, 0);
    EXPECT_FLOAT_EQ(pr.GLB_Value[k.slot], k.start);
    // The code starts as a multiplier of 1 and is halved to 0.5, so the same solution would move
    // the value by half as much in a following cycle.
    EXPECT_FLOAT_EQ(pr.GLB_Code[k.slot], 0.5f);
    EXPECT_TRUE(Has(listing.Lines(), k.listing));
    EXPECT_TRUE(Has(Run_Services::Message_Sink::Lines(), "Warning! "));
  }
}

}  // namespace

namespace {

// The restraints of a phase with the sums of the cycle loop, on the listing
// and the summary alike; a restraint without a deviation shows no misfit.
TEST_F(Cycle_Results_Test, DistanceAndAngleRestraintsWithTheirSums) {
  // The records are filled by hand because no cycle loop runs here; both tables count from 1. The
  // misfits are (2.75 - 2.5) / 0.125 = 2 for the first distance and (90 - 89.5) / 0.25 = 2 for the
  // angle. The second distance gives no Sigma, and its misfit prints as 0 although target and
  // calculated value differ by 0.5.
  Phase_Record& ph = Phase(1);
  ph.Dis = 2;
  ph.Distance_Restraint[1] = {
      .Atom1 = "Na1", .Atom2 = "Cl1", .Target = 2.75f, .Sigma = 0.125f, .Calculated = 2.5f};
  ph.Distance_Restraint[2] = {.Atom1 = "Cl1", .Atom2 = "Cl1", .Target = 3.0f, .Calculated = 3.5f};
  ph.Ang = 1;
  ph.Angle_Restraint[1] = {.Atom1 = "Na1",
                           .Atom2 = "Cl1",
                           .Atom3 = "Na1",
                           .Target = 90.0f,
                           .Sigma = 0.25f,
                           .Calculated = 89.5f};
  // Each entry holds the number of restraints, the mean weighted square and the root mean square.
  // SM is rebuilt from them: 1.5 x 2.0 x 2 = 6 for the distances and 1.5 x 4.0 x 1 = 6 for the
  // angle. Divided by the weighted residual of 100, both give the ratio 0.06.
  ph.Restraint_Stats[Restraint_Distance] = {2, 2.0f, 0.25f};
  ph.Restraint_Stats[Restraint_Angle] = {1, 4.0f, 0.5f};
  Global().Chi2_Final = 1.5f;
  Global().Weighted_Residual_Total = 100.0f;
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  const std::vector<std::string> want = {
      " => Distance  restraints:      Dobs     Dcalc  diff/sigma",
      "    (Na1  - Cl1 ):          2.75000   2.50000     2.00000",
      "    (Cl1  - Cl1 ):          3.00000   3.50000     0.00000",
      " => Restraints(dist):",
      "         Sum{W(Dobs-Dcal)**2}/  2 =   0.200E+01     SM/S2 =     0.06000",
      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =   0.600E+01",
      "    S2=      Sum{w(yobs-ycal)**2} =   0.100E+03",
      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  2}=    0.2500",
      " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ",
      "    (Na1  - Cl1  - Na1 ):     90.00     89.50     2.00000",
      "         Sum{W(Angobs-Angcal)**2}/  1 =   0.400E+01     SM/S2 =     0.06000",
      "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =   0.600E+01",
      "   Rms=Sqrt{Sum[Angobs-Angcal]**2/  1}=    0.5000",
  };
  for (const auto& lines : {listing.Lines(), summary.Lines()}) {
    auto at = lines.begin();
    // Each search starts at the line found before, so the wanted lines must appear in this order,
    // though others may stand between them. The comparison is of whole lines, trailing blanks
    // included. The loop stops at the first miss, as a search from the end would report the
    // remaining lines as missing too.
    for (const std::string& w : want) {
      at = std::find(at, lines.end(), w);
      EXPECT_NE(at, lines.end()) << "missing or out of order: " << w;
      if (at == lines.end()) break;
    }
  }
}

}  // namespace

namespace {

// The further profile blocks of a phase in a pattern on the last cycle:
// split pseudo-Voigt, time-of-flight widths, the second wavelength's U V W,
// the propagation vectors and the integrated-intensity scale, domain and
// extinction blocks.  Phase slot s holds s / 100 before the cycle; the
// refined one moves by 0.01 with a deviation of 0.002.
struct Profile_Block_Case {
  const char* what;
  // Run after SetUp and after the common slots are filled, so a case can select its model and
  // overwrite single slots without losing the rest.
  std::function<void()> set;
  // Selects how the solution is assigned. A slot number refines that phase slot; with 0 the
  // solution goes to the last parameter that the case's own function counted, if it counted one.
  int refined_slot;  // 0: none
  // The absent texts must be missing from the listing and from the summary; the parameter file is
  // not searched for them.
  std::vector<std::string> listing, summary, rpa, absent = {};
};

TEST_F(Cycle_Results_Test, TheFurtherProfileBlocksOfEachKind) {
  const std::string k_note = "K non-equivalent to -K (1/2 * Fourier_C)";
  // The neighbouring slots act as controls, as in the global blocks. The refined slot 47 of the
  // split profile goes from 0.47 to 0.48, while slot 46 stays at 0.46 with zeros behind it.
  // Headers are listed beside the values because some blocks write a header even when the model
  // has no coefficients.
  const Profile_Block_Case cases[] = {
      {"split pseudo-Voigt",
       [] { Phase_Pattern(1, 1).Npr = 11; },
       47,
       {" => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ", "       0.460000  0.000000  0.000000",
        "       0.480000  0.010000  0.002000"},
       {" => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ",
        std::string(27, ' ') + "   0.48000   0.00200"},
       {}},
      {"time-of-flight widths",
       [] { Pattern(1).IXUNIT = 1; },
       46,
       {" => T.O.F. FWHM: GAM2,GAM1,GAM0: ", "       0.470000  0.010000  0.002000",
        " => STRAIN PARAMETER  LSTR : ", "       0.490000  0.000000  0.000000"},
       {" => T.O.F. FWHM gam-2,1,0:    0.47000   0.00200",
        " => Strain parameter LSTR:    0.49000   0.00000"},
       {}},
      {"U V W of the second wavelength",
       [] { Pattern(1).Lambda2_UVW = 1; },
       44,
       {" => U,V,W for Lambda(2): ", "      0.43000 0.00000 0.00000",
        "      0.45000 0.01000 0.00200"},
       {" => U,V,W for Lambda(2)  : ", std::string(27, ' ') + "   0.45000   0.00200"},
       {}},
      {"a propagation vector",
       [] {
         Phase_Record& ph = Phase(1);
         // The refined component is wired by hand, since Refine_Phase works on phase slots and not
         // on vectors. Component 3 takes the next free parameter number and a multiplier of 1, so
         // 0.25 becomes 0.26. The counter has to be raised with it, because the loop below finds
         // the parameter through NREF_Count.
         ph.Nvk = 1;
         ph.Kvec_Values(1, 1) = 0.5f;
         ph.Kvec_Values(1, 3) = 0.25f;
         ph.Kvec_Numbers(1, 3) = ++Global().NREF_Count;
         ph.Kvec_Codes(1, 3) = 1.0f;
       },
       0,
       {std::string(35, ' ') +
            "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz",
        " => Propagation Vector  1 [K]=  0.5000  0.0000  0.0000   0.0000  0.0000  0.0000   "
        "0.2600  0.0100  0.0020  -> " +
            k_note},
       {" => Propagation vectors [K]:", "    1   0.50000   0.00000   0.26000 ->" + k_note,
        "        0.00000   0.00000   0.00200"},
       {"VECK 1   0.50000   0.00000   0.26000", "SIGM    0.00000   0.00000   0.00200"}},
      {"integrated intensities with two domains",
       [] {
         // The refined fraction of the first domain goes from 0.3 to 0.31. The last domain has no
         // slot of its own in this case: its fraction is the remainder, 1 - 0.31 = 0.69, and it
         // takes over the deviation of 0.002.
         Phase_Pattern(1, 1).Irf = 4;
         Phase_Pattern(1, 1).Phase_Values[1] = 2.0f;
         Phase_Pattern(1, 1).Phase_Values[2] = 0.3f;
         Phase(1).N_Domains = 2;
       },
       2,
       {" => Scale factor :         2.000000        0.000000        0.000000",
        " => Domain Fractions ( 1: 5): ", "             0.310000        0.010000        0.002000",
        " => Domain Fraction  (  2):         0.690000        0.002000",
        " => Extinction Parameters: ", " => Lambda/2 param: "},
       {" ==> OVERALL PARAMETERS:", " => Scale factor           :         2.000000        0.000000",
        " => Domain fraction (  1):          0.310000        0.002000",
        " => Domain fraction (  2):          0.690000        0.002000",
        " => Extinction parameters: "},
       {},
       {" => Overall scale factor:", " => Cell parameters      :"}},
      {"integrated intensities with seven scale factors",
       [] {
         Phase_Pattern(1, 1).Irf = 4;
         // Seven factors need two rows of six, so the headers 1: 6 and 7:12 appear and 13:18 does
         // not. The seventh is slot 20, which moves from 0.20 to 0.21.
         Phase_Pattern(1, 1).Num_ScaleFact = 7;
       },
       20,
       {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
        "             0.210000        0.010000        0.002000"},
       {" => Scale factors ( 7:12): ", "             0.210000        0.002000"},
       {},
       {" => Scale factors (13:18): ", " => Domain Fraction"}},
      {"mode amplitudes under their bound",
       [] {
         Phase_Record& ph = Phase(1);
         // With 99 phase parameters and two amplitudes, the amplitudes are the last two slots, 98
         // and 99. A change of either count moves them.
         ph.JBT = 6, ph.Furth = 2, ph.Phase_Param_Count = 99;
         ph.Amplitude_Name[1] = "A1", ph.Amplitude_Name[2] = "A2";
         // The bound of 0.5 cuts the first amplitude from 0.8 to 0.5 with no shift shown. The
         // second goes from -0.009 to 0.001, less than its deviation of 0.002, and the summary
         // marks it as a candidate to be nullified.
         ph.Max_Amplitude_Flag = -1, ph.Max_Amplitude = 0.5f;
         Phase_Pattern(1, 1).Phase_Values[98] = 0.8f;
         Phase_Pattern(1, 1).Phase_Values[99] = -0.009f;
       },
       99,
       {" => Amplitudes of symmetry modes ==>",
        "        Name             Value         Shift         Sigma",
        "    A1                  0.500000      0.000000      0.000000",
        "    A2                  0.001000      0.010000      0.002000"},
       {" => Amplitudes of symmetry modes  ==>", "          Name            Value         Sigma",
        "     A1                  0.500000      0.000000 ",
        "     A2                  0.001000      0.002000 => Amplitude candidate to be nullified"},
       {"A1                  0.500000      0.000000", "A2                  0.001000      0.002000"}},
      {"shift conditions",
       [] {
         Phase_Record& ph = Phase(1);
         ph.Sol = 1, ph.ModS = -3;
         // One row per condition: the factors of H, K and L, the multiple of n and the offset.
         // Shift_Cond takes the component first and the condition second, so the copy below swaps
         // the indices. The three coefficients sit in slots 64 to 66, where 0.65 + 0.01 equals the
         // 0.66 of its neighbour and the shift column tells them apart.
         const int q[3][5] = {{1, 0, 0, 2, 0}, {0, 1, 0, 2, 1}, {0, 0, 1, 1, 0}};
         for (int j = 1; j <= 3; ++j)
           for (int i = 1; i <= 5; ++i) ph.Shift_Cond(i, j) = q[j - 1][i - 1];
         for (int s = 64; s <= 66; ++s) Phase_Pattern(1, 1).Phase_Values[s] = s / 100.0f;
       },
       65,
       {" => Additional Shift Parameters",
        "     1H +   0K +   0L =   2n +/-   0   Shift-param:     0.64000     0.00000     0.00000",
        "     0H +   1K +   0L =   2n +/-   1   Shift-param:     0.66000     0.01000     0.00200",
        "     0H +   0K +   1L =   1n +/-   0   Shift-param:     0.66000     0.00000     0.00000"},
       {" => Additional Shift Parameters",
        "     0H +   1K +   0L =   2n +/-   1   Shift-param:     0.66000     0.00200"},
       {}},
      {"selective size conditions",
       [] {
         Phase_Record& ph = Phase(1);
         ph.Size_Model = -2;
         // Same layout as the shift conditions, but with real numbers, so an offset of 0.5 is
         // possible and prints with two decimals. The two sizes are slots 51 and 52; the refined
         // one goes from 0.52 to 0.53.
         const float q[2][5] = {{1, 0, 0, 2, 0}, {0, 0, 1, 1, 0.5f}};
         for (int j = 1; j <= 2; ++j)
           for (int i = 1; i <= 5; ++i) ph.Size_Cond_Values(i, j) = q[j - 1][i - 1];
         Phase_Pattern(1, 1).Phase_Values[51] = 0.51f;
         Phase_Pattern(1, 1).Phase_Values[52] = 0.52f;
       },
       52,
       {" => Size-broadening parameters + hkl-conditions:",
        "     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   0.00   Size-param:     0.51000     "
        "0.00000     0.00000",
        "     0.00 H +   0.00 K +   1.00 L =   1.00 n +/-   0.50   Size-param:     0.53000     "
        "0.01000     0.00200"},
       {" => Size-broadening parameters + hkl-conditions:",
        "     0.00 H +   0.00 K +   1.00 L =   1.00 n +/-   0.50   Size-param:     0.53000     "
        "0.00200"},
       {}},
      {"a shift model without coefficients lists its headers only",
       [] { Phase(1).Sol = 1, Phase(1).ModS = 50; },
       0,
       {" => Additional Shift Parameters"},
       {" => Additional Shift Parameters"},
       {},
       {"   Shift1   delta   Sigma", " Shift1    Shift2    Shift3", "Shift-param:"}},
      {"the S_HKL strain of 4/m and the generalized size",
       [] {
         Phase(1).Str = 3, Phase(1).Strain_Model = 4;
         // The four strain terms of 4/m are slots 18 to 21. Just the first two are set here,
         // because the loop over the cases has already filled 20 and 21. S_004 in slot 19 moves
         // from 0.19 to 0.20, the same number as the untouched S_220.
         for (int s = 18; s <= 19; ++s) Phase_Pattern(1, 1).Phase_Values[s] = s / 100.0f;
         for (int s = 51; s <= 56; ++s) Phase_Pattern(1, 1).Phase_Values[s] = s / 100.0f;
       },
       19,
       {" => Generalized S_HKL strain parameters:",
        " =>             S_400                        S_004                        S_220       "
        "                 S_202",
        "     0.180000    0.000000    0.000000     0.200000    0.010000    0.002000     0.200000 "
        "   0.000000    0.000000     0.210000    0.000000    0.000000",
        " => Generalized size parameters ==>",
        "        0.5100      0.0000      0.0000      0.5200      0.0000      0.0000      0.5300  "
        "    0.0000      0.0000"},
       {" => Generalized S_HKL strain parameters ==>",
        " =>    S_400       S_004       S_220       S_202",
        "    0.180000    0.200000    0.200000    0.210000",
        "    0.000000    0.002000    0.000000    0.000000", " => Generalized size parameters ==>",
        "    0.510000    0.520000    0.530000    0.540000    0.550000    0.560000"},
       {"GSTR     0.180000    0.200000    0.200000    0.210000",
        "SIGM     0.000000    0.002000    0.000000    0.000000",
        "    0.510000    0.520000    0.530000    0.540000    0.550000    0.560000"}},
      {"additional strain and the Lorentzian mixing",
       [] {
         // The additional strains are slots 21 to 25, filled by the common loop. The mixing
         // parameter in slot 33 is not filled, so it starts at 0 and ends at its shift of 0.01.
         Phase(1).Strain_Model = 9;
         Phase_Pattern(1, 1).Npr = 7;
       },
       33,
       {" => Additional strain parameters:",
        "     0.21    0.00    0.00     0.22    0.00    0.00     0.23    0.00    0.00     0.24  "
        "  0.00    0.00     0.25    0.00    0.00",
        " =>   Lorentzian-Anisotropic-Strain Mixing Parameter",
        "         0.010000    0.010000    0.002000"},
       {" => Additional strain parameters ==>", "   0.21000   0.22000   0.23000   0.24000   0.25000",
        " =>   Lorentzian-Anisotropic-Strain Mixing Parameter", "         0.010000    0.002000"},
       {}},
      {"spherical harmonics of the size",
       [] {
         Phase(1).Size_Model = 15;
         // No slot is refined here and the case counts no parameter, so no solution is set and the
         // shifts and deviations in the expected rows are zero.
         for (int s = 51; s <= 59; ++s) Phase_Pattern(1, 1).Phase_Values[s] = s / 100.0f;
       },
       0,
       {" => Spherical Harmonics coeff.(size):",
        "       0.510000      0.000000      0.000000       0.520000      0.000000      0.000000 "
        "      0.530000      0.000000      0.000000"},
       {" => Spherical Harmonics coeff.(size):",
        "     0.51000    0.00000     0.52000    0.00000     0.53000    0.00000"},
       {}},
      {"a strain model without coefficients lists its headers only",
       [] { Phase(1).Str = 1, Phase(1).Strain_Model = 15; },
       0,
       {" => Generalized S_HKL strain parameters:"},
       {" => Generalized S_HKL strain parameters ==>"},
       {},
       {" =>    S_400", "GSTR", " => Size-broadening", " => Spherical Harmonics"}},
      {"special reflections",
       [] {
         Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
         pp.Nsp_Ref = 2;
         // Each reflection gives h, k, l and the number of its propagation vector, and owns five
         // consecutive slots: 98 to 102 for the first and 103 to 107 for the second. The refined
         // slot 103 is thus the first coefficient of the second reflection, which goes from 1.03
         // to 1.04.
         pp.Special_Reflections = {{1, 0, 0, 0}, {1, 1, 0, 1}};
         for (int s = 98; s <= 107; ++s) pp.Phase_Values[s] = s / 100.0f;
       },
       103,
       {" => Parameters of special reflections selected by the user:",
        "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma"
        "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma",
        "   1   0   0    0     0.98000     0.00000     0.99000     0.00000     1.00000     0.00000"
        "     1.01000     0.00000     1.02000     0.00000",
        "   1   1   0    1     1.04000     0.00200     1.04000     0.00000     1.05000     0.00000"
        "     1.06000     0.00000     1.07000     0.00000"},
       {},
       {}},
  };
  for (const Profile_Block_Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    Global().JCIL = 1;
    // Common starting values for the profile and strain slots. They are set before the case's own
    // function runs, because some cases replace a few of them or depend on them as they are.
    for (int s = 41; s <= 50; ++s) Phase_Pattern(1, 1).Phase_Values[s] = s / 100.0f;
    for (int s = 20; s <= 25; ++s) Phase_Pattern(1, 1).Phase_Values[s] = s / 100.0f;
    k.set();
    if (k.refined_slot != 0) {
      const int n = Engine_Test::Refine_Phase(1, 1, k.refined_slot);
      Solution(n, 0.01f, 0.002f);
    } else if (Global().NREF_Count > 0) {
      // Reached when a case numbers a parameter itself, as the propagation vector does. Cases
      // without any parameter skip it, since there is no index 0 to write to.
      Solution(Global().NREF_Count, 0.01f, 0.002f);
    }
    Engine_Test::Unit_Capture listing(7), summary(8), rpa(2);
    Results::Cycle_Results(5, 0);
    for (const std::string& line : k.listing) EXPECT_TRUE(Has(listing.Lines(), line)) << line;
    for (const std::string& line : k.summary) EXPECT_TRUE(Has(summary.Lines(), line)) << line;
    for (const std::string& line : k.rpa) EXPECT_TRUE(Has(rpa.Lines(), line)) << line;
    for (const std::string& line : k.absent) {
      EXPECT_FALSE(Has(listing.Lines(), line)) << line;
      EXPECT_FALSE(Has(summary.Lines(), line)) << line;
    }
  }
}

}  // namespace

namespace {

// Form-factor atoms: the slots 13 to 32 of every model, the further slots
// of a multipolar one, the betas of N_t 5, and the moment of the magnetic
// models.  Slot s of the atom holds s / 100; the refined slot 19 moves by
// 0.01 with a deviation of 0.002.
TEST_F(Cycle_Results_Test, FormFactorAtomsOfEachModel) {
  struct Case {
    const char* typ;
    int n_t;
    // The absent texts are looked up in the listing alone. They serve the model with N_t 5, which
    // has no moment line.
    std::vector<std::string> listing, summary, absent;
  } cases[] = {
      {"DIPO",
       4,
       {" Form-Factor Parameters and ADPs:",
        " Cl1       0.130000    0.000000    0.000000    0.140000    0.000000    0.000000",
        "           0.200000    0.010000    0.002000    0.200000    0.000000    0.000000",
        "        Magnetic Moment:     0.2000 (+/-     0.0020) Bohr magnetons"},
       {" =>Form-Factor Parameters and ADPs:",
        "Atom        f1        f2        f3        f4        f5        f6        f7",
        " Cl1      0.20000   0.20000   0.21000   0.22000   0.23000   0.24000   0.25000",
        "          0.00200   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
        "        Magnetic Moment:     0.2000 (+/-     0.0020) Bohr magnetons"},
       {}},
      {"MULT",
       4,
       {"         0.330000    0.000000    0.000000    0.340000    0.000000    0.000000",
        "        Magnetic Moment:     0.4100 (+/-     0.0020) Bohr magnetons"},
       {"        0.33000   0.34000   0.35000   0.36000   0.37000   0.38000   0.39000"},
       {}},
      {"SASH",
       5,
       {},
       {" Cl1      0.13000   0.14000   0.15000   0.16000   0.17000   0.18000"},
       {"Magnetic Moment:"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typ);
    SetUp();
    // The form-factor blocks need this mode together with the N_t and Typ of the atom, so these
    // are set after SetUp and before the call. The other atom keeps its ordinary description.
    Phase(1).Aniso_Mode = 3;
    Atom(2).N_t = k.n_t;
    Atom(2).Typ = k.typ;
    // Covers the six betas in 13 to 18, the factors from 19 on and the further slots from 33 that
    // the multipolar type lists. Slot 19 moves from 0.19 to 0.20 and then equals slot 20, so the
    // deviation of 0.002 is what identifies it. In the dipolar case the moment of 0.2000 carries
    // this same deviation.
    for (int s = 13; s <= 50; ++s) Atom(2).Atom_Values[s] = s / 100.0f;
    const int n = Engine_Test::Refine_Atom(2, 19);
    Solution(n, 0.01f, 0.002f);
    Engine_Test::Unit_Capture listing(7), summary(8);
    Results::Cycle_Results(5, 0);
    for (const std::string& line : k.listing) EXPECT_TRUE(Has(listing.Lines(), line)) << line;
    for (const std::string& line : k.summary) EXPECT_TRUE(Has(summary.Lines(), line)) << line;
    for (const std::string& line : k.absent) EXPECT_FALSE(Has(listing.Lines(), line)) << line;
  }
}

// A form-factor shift beyond 10 is not applied: the value stays, the
// listing and the screen say so.
TEST_F(Cycle_Results_Test, AFormFactorParameterThatWouldJumpKeepsItsValue) {
  Phase(1).Aniso_Mode = 3;
  Atom(2).N_t = 4;
  Atom(2).Atom_Values[20] = 0.5f;
  const int n = Engine_Test::Refine_Atom(2, 20);
  // A shift of 12 lies above the bound of 10. The value must stay at exactly 0.5, with no part of
  // the shift applied and no cut to the bound.
  Solution(n, 12.0f, 0.002f);
  Run_Services::Message_Sink::Clear();
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[20], 0.5f);
  EXPECT_TRUE(Has(listing.Lines(),
                  " ----> Warning! Some form-factor parameter is undergoing a crazy variation!"));
  EXPECT_TRUE(Has(Run_Services::Message_Sink::Lines(),
                  "Warning! A form-factor parameter is undergoing a crazy variation!"));
}

}  // namespace

namespace {

// A Laue pattern lists its absorption and detector-efficiency models, the
// detector's first coefficient named for X-rays; with no model at all it
// says that it has no global parameters.
TEST_F(Cycle_Results_Test, TheGlobalParametersOfALauePattern) {
  // The two models are switched separately. The first case has both, the second neither; in the
  // second the header of the block must be missing as well, although slot 2 is still a refined
  // parameter with a shift.
  struct Case {
    int absorption, detector;
    std::vector<std::string> listing, absent;
  } cases[] = {
      {2,
       1,
       {" => Global parameters of Laue pattern",
        " -> Absorption Coefficients for pseudo-spherical correction ",
        " Values:      0.13000     0.14000     0.15000     0.16000     0.17000     0.18000",
        " -> Detector Efficiency correction coefficients ",
        "    The First coefficient is the synchrotron polarisation: rho ",
        " Shifts:      0.00000     0.01000     0.00000     0.00000     0.00000     0.00000"},
       {"NO GLOBAL PARAMETERS", " -> Absorption Chebychev coefficients"}},
      {0,
       0,
       {" => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS"},
       {" => Global parameters of Laue pattern"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.absorption);
    SetUp();
    Pattern_Record& pr = Pattern(1);
    // Unit 10 marks the Laue pattern, and job type 0 is the X-ray case, for which the first
    // detector coefficient is explained as the polarisation.
    pr.IXUNIT = 10;
    pr.JOBTYP = 0;
    pr.Abs_Model = k.absorption;
    pr.Det_Eff = k.detector;
    // The absorption row shows slots 13 to 18 as 0.13 to 0.18. The shift of the refined slot 2 has
    // to stand second in its row of six.
    for (int s = 1; s <= 40; ++s) pr.GLB_Value[s] = s / 100.0f;
    pr.GLB_Value[2] = 0.01f;  // moves to 0.02 below
    const int n = Engine_Test::Refine_Global(1, 2);
    Solution(n, 0.01f, 0.002f);
    Engine_Test::Unit_Capture listing(7), summary(8);
    Results::Cycle_Results(5, 0);
    for (const std::string& line : k.listing) EXPECT_TRUE(Has(listing.Lines(), line)) << line;
    for (const std::string& line : k.absent) EXPECT_FALSE(Has(listing.Lines(), line)) << line;
  }
}

}  // namespace

namespace {

// Records without their trailing blanks, as a reader of the listing sees
// them.
std::vector<std::string> Trimmed(std::vector<std::string> lines) {
  // For a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole line
  // is erased. Blank records thus compare equal to the empty strings in the expected blocks.
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// Where `run` stands as consecutive lines of `lines` (lines.end() if not).
std::vector<std::string>::const_iterator Find_Run(const std::vector<std::string>& lines,
                                                  const std::vector<std::string>& run) {
  // Lines must be equal as a whole and follow each other without a gap, which is stricter than
  // Has. The iterator points into `lines`, so callers keep that vector in a variable while they
  // use the result; `run` may be a temporary.
  return std::search(lines.begin(), lines.end(), run.begin(), run.end());
}

// The lines, one per row with its number, for a failure's message.
std::string Shown(const std::vector<std::string>& lines) {
  std::string s;
  // The bar at the end of a row makes its length visible, so that a difference in blanks can be
  // seen in the failure message. Rows count from 0.
  for (std::size_t i = 0; i < lines.size(); ++i) s += std::to_string(i) + "|" + lines[i] + "|\n";
  return s;
}

// Restraints of 1, 3 and 10 terms: each equation shows every term's value
// as it was before this cycle's shift (parameter 1, Cl1's z, moves from
// 0.1 to 0.101 in this very call), the last "+" replaced by the calculated
// and observed values; the sums follow on the listing and the summary,
// after the global parameters and before the closing chi-squared.
TEST_F(Cycle_Results_Test, GeneralLinearRestraintsWithTheirEquationsAndSums) {
  const int kz = Engine_Test::Refine_Atom(2, 3);
  // The expected equations name parameter 1 as the z of Cl1, so the test makes no sense if the
  // helper gives another number.
  ASSERT_EQ(kz, 1);
  Solution(kz, 0.001f, 0.0001f);
  // Parameters 2 to 10 exist just as published values, not tied to an atom. Each value is set
  // 0.125 above a multiple of 0.25 with a last shift of 0.125, so that value minus shift gives
  // 0.25 k: 0.5 for parameter 2, 2.5 for parameter 10. An equation showing the shifted value would
  // print 0.625 for parameter 2.
  Global().NREF_Count = 10;
  for (int k = 2; k <= 10; ++k) {
    Arrays().VALX(k) = 0.25f * static_cast<float>(k) + 0.125f;
    Arrays().DVX(k) = 0.125f;
  }
  struct Case {
    const char* id;
    std::vector<float> coefficients;
    std::vector<int> parameters;
    float obs, calc, sigma;
    std::string identifier_line, equation_line;
  };
  // The misfit is observed minus calculated over sigma, with its sign: (0.12 - 0.1) / 0.01 = 2,
  // but (1.25 - 1.5) / 0.5 = -0.5. The calculated values fit the terms, as in 0.5 x 0.5 - 0.75 + 2
  // x 1 = 1.5. The last case has an identifier of nine characters, of which eight are printed, and
  // enough terms to make a long record that must stay on one line.
  const Case cases[] = {
      {"Sum1",
       {1.0f},
       {1},
       0.12f,
       0.1f,
       0.01f,
       "    Indentifier: Sum1             0.12000   0.10000     2.00000",
       "    - Equation# 1 ->    1.00000*   0.10000 =    0.10000        Obs:   0.12000"},
      {"Occ_sum",
       {0.5f, -1.0f, 2.0f},
       {2, 3, 4},
       1.25f,
       1.5f,
       0.5f,
       "    Indentifier: Occ_sum          1.25000   1.50000    -0.50000",
       "    - Equation# 2 ->    0.50000*   0.50000+  -1.00000*   0.75000+   2.00000*   1.00000 = "
       "   1.50000        Obs:   1.25000"},
      {"TenTermsX",
       std::vector<float>(10, 1.0f),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       13.5f,
       13.6f,
       0.25f,
       "    Indentifier: TenTerms        13.50000  13.60000    -0.40000",
       "    - Equation# 3 ->    1.00000*   0.10000+   1.00000*   0.50000+   1.00000*   0.75000+"
       "   1.00000*   1.00000+   1.00000*   1.25000+   1.00000*   1.50000+   1.00000*   1.75000+"
       "   1.00000*   2.00000+   1.00000*   2.25000+   1.00000*   2.50000 =   13.60000        Obs:"
       "  13.50000"},
  };
  Global().NLIN = 3;
  // Restraints and their terms count from 1 in the records and from 0 in the test's own tables,
  // hence the shifted indices.
  for (int i = 1; i <= 3; ++i) {
    const Case& k = cases[i - 1];
    Linear_Restraint& r = Global().Linear_Restraints[i];
    r.Identifier = k.id;
    r.N_Terms = static_cast<int>(k.coefficients.size());
    for (int j = 1; j <= r.N_Terms; ++j) {
      r.Coefficient[j] = k.coefficients[static_cast<std::size_t>(j - 1)];
      r.Parameter[j] = k.parameters[static_cast<std::size_t>(j - 1)];
    }
    // The calculated value is given and not worked out from the terms, as this step of a
    // refinement does not run here; the two have to agree in the case table.
    r.Value = k.obs;
    r.Calculated = k.calc;
    r.Sigma = k.sigma;
  }
  // This total already contains the factor chi-squared, unlike the means of the distance and angle
  // restraints. The listing prints it as LR = 6 and takes the mean from it: 6 / 1.5 / 3 = 1.33.
  // The ratio to the residual is 6 / 100 = 0.06.
  Global().Chi2_Linear_Restraints = 6.0f;
  Global().Chi2_Final = 1.5f;
  Global().Weighted_Residual_Total = 100.0f;
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  const std::vector<std::string> out = Trimmed(listing.Lines()), sum = Trimmed(summary.Lines());

  // The heading, the pairs of identifier and equation and the sums are joined into one run, so
  // that an extra or missing line between them fails the test.
  std::vector<std::string> block = {
      "", "", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm", ""};
  for (const Case& k : cases) {
    block.push_back(k.identifier_line);
    block.push_back(k.equation_line);
  }
  const std::vector<std::string> sums = {
      "",
      " => Sum Restraints(linear):",
      "         Sum{W(Vobs-Vcal)**2}/  3 =   0.133E+01     LR/S2 =     0.06000",
      "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =   0.600E+01",
      "    S2=      Sum{w(yobs-ycal)**2} =   0.100E+03",
  };
  block.insert(block.end(), sums.begin(), sums.end());
  const auto at = Find_Run(out, block);
  ASSERT_NE(at, out.end()) << Shown(out);
  const auto globals = std::find_if(out.begin(), out.end(), [](const std::string& l) {
    return l.find(" ==> GLOBAL PARAMETERS FOR PATTERN#") != std::string::npos;
  });
  const auto chi2 = std::find_if(out.begin(), out.end(), [](const std::string& l) {
    return l.find(" => Global user-weigthed Chi2") != std::string::npos;
  });
  EXPECT_LT(globals, at);
  EXPECT_GT(chi2, at);
  // The summary carries the same sums but none of the equations, so they are searched on their own
  // there. The spelling "Indentifier" is that of the listing and has to match it letter by letter.
  EXPECT_NE(Find_Run(sum, sums), sum.end()) << Shown(sum);
  EXPECT_FALSE(Has(sum, "Indentifier:"));
  // The atom has moved although its equation shows 0.1: the listing takes the published value of
  // 0.101 and goes back by the shift of 0.001.
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[3], 0.101f);
}

// Without a chi-squared or a deviation the sums and the misfit show 0
// instead of dividing by zero; a restraint without terms keeps its arrow.
TEST_F(Cycle_Results_Test, LinearRestraintSumsAndMisfitWithoutDeviations) {
  Global().NLIN = 1;
  Linear_Restraint& r = Global().Linear_Restraints[1];
  // The assignment replaces the whole record, so coefficients and parameter numbers fall back to
  // their defaults. With zero terms there is no last "+" to replace, and the equation line goes
  // from the arrow straight to the calculated value.
  r = {.Identifier = "Zero", .N_Terms = 0, .Value = 1.0f, .Sigma = 0.0f, .Calculated = 0.5f};
  Global().Chi2_Linear_Restraints = 0.0f;
  Global().Chi2_Final = 0.0f;
  Global().Weighted_Residual_Total = 0.0f;
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  const std::vector<std::string> out = Trimmed(listing.Lines());
  EXPECT_NE(Find_Run(out, {"    Indentifier: Zero             1.00000   0.50000     0.00000",
                           "    - Equation# 1 ->  =    0.50000        Obs:   1.00000"}),
            out.end())
      << Shown(out);
  EXPECT_TRUE(Has(out, "         Sum{W(Vobs-Vcal)**2}/  1 =   0.000E+00     LR/S2 =     0.00000"));
}

// The displacement waves of a modulated phase: Na1 has none, Cl1 two.
// Wave slots move with the atoms' relaxation factor (0.5 here, the
// anisotropic one being 1); a deviation of 1.5 prints as 0.999999.
TEST_F(Cycle_Results_Test, DisplacementWavesOfAModulatedPhase) {
  Phase(1).JBT = 15;
  // The two relaxation factors differ so that the result shows which one was used: 0.1 + 0.5 x
  // 0.01 = 0.105 and 0.5 + 0.5 x 0.02 = 0.51. With the other factor they would be 0.11 and 0.52.
  Global().R_at = 0.5f;
  Global().R_an = 1.0f;
  Atom_Param_Record& cl = Atom(2);
  cl.Nki = 2;
  // Seven slots per wave: the three real components, the three imaginary ones and the phase. The
  // first wave is slots 19 to 25 with phase 0.25, the second 26 to 32 with phase 0.5. The refined
  // slots are the very first and the very last, so both ends of the range are checked.
  const float waves[14] = {0.1f,  0.02f, 0.0f, 0.03f, 0.0f, 0.0f, 0.25f,
                           0.05f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.5f};
  for (int s = 19; s <= 32; ++s) cl.Atom_Values[s] = waves[s - 19];
  const int kd = Engine_Test::Refine_Atom(2, 19);
  const int kp = Engine_Test::Refine_Atom(2, 32);
  Solution(kd, 0.01f, 0.002f);
  // The capped 0.999999 rounds to 1.00000 with the five decimals of the listing. In the summary
  // the deviation is counted in the fifth decimal, where 0.002 gives 200, but the capped one needs
  // more than the four digits of the field and prints as asterisks.
  Solution(kp, 0.02f, 1.5f);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Cycle_Results(5, 0);
  const std::vector<std::string> out = Trimmed(listing.Lines()), sum = Trimmed(summary.Lines());
  const std::vector<std::string> want_listing = {
      "",
      "",
      " => Atomic Displacement parameters, shifts, and standard deviations",
      "",
      " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  "
      "dDPhas sDPhas",
      " Cl1      0.10500 0.00500 0.00200  0.02000 0.00000 0.00000  0.00000 0.00000 0.00000",
      "        0.03000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  0.25000 "
      "0.00000 0.00000   <-- imaginary component+phase",
      "          0.05000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000",
      "          0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  "
      "0.51000 "
      "0.01000 1.00000   <-- imaginary component+phase",
  };
  const std::vector<std::string> want_summary = {
      "",
      " ==> Atomic Displacement parameters:",
      "",
      "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas",
      "",
      " Cl1      0.10500( 200)  0.02000(   0)  0.00000(   0)",
      "          0.03000(   0)  0.00000(   0)  0.00000(   0)  0.25000(   0)  <-- imaginary "
      "components",
      " Cl1      0.05000(   0)  0.00000(   0)  0.00000(   0)",
      "        0.00000(   0)  0.00000(   0)  0.00000(   0)  0.51000(****)  <-- imaginary "
      "components",
  };
  // The run goes from the heading straight to Cl1, so a line for Na1, which has no waves, would
  // break it.
  EXPECT_NE(Find_Run(out, want_listing), out.end()) << Shown(out);
  EXPECT_NE(Find_Run(sum, want_summary), sum.end()) << Shown(sum);
  EXPECT_FLOAT_EQ(cl.Atom_Values[19], 0.105f);
  EXPECT_FLOAT_EQ(cl.Atom_Values[32], 0.51f);
  // The cap belongs to the printed value alone; the published deviation keeps the full 1.5.
  EXPECT_FLOAT_EQ(Arrays().SVALX(kp), 1.5f);
}

}  // namespace
