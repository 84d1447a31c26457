// The listings after the phase loop: parameter limits with the converted
// cell limits, global-optimisation settings, varied parameters.
#include <gtest/gtest.h>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/run_setup/phase_setup_internal.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;

// Checks the listings that follow the phase loop: parameter limits, global-optimisation settings,
// varied parameters and the repeated decoding of the codewords. The tests fill the control record
// and the dynamic arrays by hand, call one step and compare its lines. Two outputs are involved:
// Lines gives the listing, while Message_Sink keeps the run's messages, where the closing and
// warning texts are looked for.
class Phase_Limits_Test : public Phase_Setup_Test::Phase_Setup_Fixture {};

TEST_F(Phase_Limits_Test, NoLimitsNoLines) {
  Run_Setup::Parameter_Limits_Listing();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Phase_Limits_Test, LimitsAndModifiedCellLimits) {
  Global().NPATT = 2;
  Pattern(2).Pattern_Used = 1;
  for (int p = 1; p <= 2; ++p) {
    Phase_Pattern(1, p).Phase_Contributes = 1;
    for (int m = 1; m <= 6; ++m) Phase_Pattern(1, p).Cell_Constants[m] = m <= 3 ? 5.0f : 90.0f;
    Phase_Pattern(1, p).Phase_Numbers[6] = 2;  // a shared by both patterns
  }
  // NRELL is the number of entries in ILI, and ILI holds parameter numbers. VLIM1 and VLIM2 are
  // indexed by the parameter number, but DVX and JPOUT by the position in the list: entry 1 is
  // parameter 2, so its step is DVX(1).
  Global().NRELL = 2;
  Arrays().ILI(1) = 2;
  Arrays().VLIM1(2) = 4.0f;
  Arrays().VLIM2(2) = 6.0f;
  Arrays().DVX(1) = 0.1f;
  Arrays().JPOUT(1) = 1;
  Arrays().ILI(2) = 3;  // not a cell parameter
  Arrays().VLIM1(3) = -0.5f;
  Arrays().VLIM2(3) = 0.5f;
  Run_Setup::Parameter_Limits_Listing();
  // The cell is orthogonal, so the limits on a become limits on 1/a^2 and change places: 6 gives
  // 1/36 = 0.02778 as the lower one and 4 gives 1/16 = 0.0625 as the upper one. Both patterns
  // share the parameter and print the same pair, so the second conversion must start from 4 and 6
  // again, not from converted values. Parameter 3 is no cell constant and gets no such line.
  const std::vector<std::string> expected = {
      "",
      " => The following parameter limits have been read:",
      "",
      "  -> Parameter no.:    2 Limits:     4.0000    6.0000 Step for SA & BoundaryCond:     "
      "0.1000    1",
      "  -> Parameter no.:    3 Limits:    -0.5000    0.5000 Step for SA & BoundaryCond:     "
      "0.0000    0",
      "  -> Modified internal limit for cell parameter no.:    2 Limits:      0.02778     0.06250",
      "  -> Modified internal limit for cell parameter no.:    2 Limits:      0.02778     0.06250"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(Phase_Limits_Test, MonteCarloAndAnnealingSettings) {
  Global_Control& g = Global();
  g.ICRYG = 2;
  g.Nconfg = 5000;
  g.Num_Ref = 120;
  g.Nsolu = 3;
  Run_Setup::Global_Optimisation_Settings();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "",
                         "  => A number of    5000 random configurations will be tested on  120 "
                         "observations",
                         "     The best   3 solutions will be printed"}));
  // The same record goes on to annealing, so the Monte Carlo values stay set; the count of 14
  // lines shows that only the annealing block is written.
  g.ICRYG = 3;
  g.T_ini = 2.5f;
  g.Anneal = 0.9f;
  g.Accept = 0.1f;
  g.NumTemps = 90;
  g.NumThCyc = 2;
  // Two coefficients are listed, taken from slots 1 and 2 of the switch list.
  g.Var_Real_Imag = 2;
  g.RealImag_Switch_List[1] = 4;
  g.RealImag_Switch_List[2] = 17;
  g.NAlgor = 1;
  Run_Setup::Global_Optimisation_Settings();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], "  => SIMULATED ANNELING PARAMETERS");
  EXPECT_EQ(lines[3], "  => The Initial temperature for SA is    :   2.500");
  EXPECT_EQ(lines[6], "  => The maximum number of temperatures is:      90");
  EXPECT_EQ(lines[7], "  => The initial configuration is selected at random");
  EXPECT_EQ(lines[11], " => Coefficients allowed to switch Real/Imaginary:       4      17");
  EXPECT_EQ(lines[12], "     The scale factor is fixed (or in the parameter set)");
  EXPECT_EQ(lines[13], "     The steps in parameter space are fixed by user");
  // The sign counts: -3 writes nothing, although every annealing value is still set.
  g.ICRYG = -3;
  Run_Setup::Global_Optimisation_Settings();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Phase_Limits_Test, NamesWithoutThePhaseSuffix) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // Everything from "_ph" on is cut, a pattern suffix included, and the rest is set right in eight
  // columns: "Scale" gets three blanks, "Cell_A" two. A name without the suffix comes back without
  // padding.
  const Case cases[] = {{"Scale_ph1", "   Scale"},
                        {"_ph1", ""},
                        {"X_Fe1", "X_Fe1"},
                        {"Cell_A_ph1_pat2", "  Cell_A"},
                        {"Bover_ph12", "   Bover"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Trailing blanks are trimmed before comparing, so "_ph1", which leaves only blanks, compares
    // equal to an empty string.
    EXPECT_EQ(
        std::string(ORBX_Kit::Trim_Right(Run_Setup::Internal::Name_Without_Phase_Suffix(c.name))),
        c.expected);
  }
}

TEST_F(Phase_Limits_Test, NoVariedParameterStillEndsThePreliminaries) {
  Run_Setup::Varied_Parameters_Listing();
  EXPECT_EQ(Lines(), (std::vector<std::string>{""}));
  EXPECT_EQ(Run_Services::Message_Sink::Lines().back(), " => End of preliminary calculations !");
}

}  // namespace

namespace {

TEST_F(Phase_Limits_Test, CodeErrorsEndTheSetUp) {
  EXPECT_TRUE(Run_Setup::Codes_Decoded_Again());
  // A codeword whose parameter number passes MaxPARAM.
  Data_Model::Phase_Pattern(1, 1).Phase_Codes[1] = 10.0f * 50 + 1.0f;
  // The codeword is 10 x 50 + 1 = 501, that is parameter 50 with a factor of 1. The failure comes
  // back as false with a warning, and the caller has to act on it.
  EXPECT_FALSE(Run_Setup::Codes_Decoded_Again());
  EXPECT_EQ(Run_Services::Message_Sink::Lines().back(),
            " => W A R N I N G : error after modifying codes!");
}

}  // namespace
