// The codeword listing of the profile parameters of a phase in a pattern.
#include <gtest/gtest.h>

#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;

// Checks the codeword listing as text: the tests set a few fields of phase 1 and pattern 1, call
// Write_Profile_Codewords and compare what Lines() returns. Because SetUp derives the code from
// the slot number, a printed value names its source: 171 comes from slot 17 and 601 from slot 60.
// A wrong slot or a changed order therefore shows directly in the compared text. Many checks
// address a line by its index, so a line added to or removed from the listing shifts the ones
// after it.
class Profile_Codewords_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  void SetUp() override {
    // Runs before the codes are stored, so nothing it does to the records can overwrite them.
    Phase_Setup_Fixture::SetUp();
    // Codeword of slot s: 10 s + 1, so that every listed slot shows itself.
    for (int s = 1; s <= 120; ++s) Phase_Pattern(1, 1).Phase_Codes[s] = 10.0f * s + 1.0f;
  }
};

TEST_F(Profile_Codewords_Test, ConstantWavelength) {
  // With Str 1 the codes from slot 18 onwards belong to the generalized block. That is why the
  // plain strain line is expected as zeros although slots 18 to 20 hold 181, 191 and 201.
  Phase(1).Str = 1;
  Phase(1).Strain_Model = 0;
  Run_Setup::Write_Profile_Codewords(1, 1);
  const std::vector<std::string> expected = {
      "",
      " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1",
      "",
      " => Overall scale factor:   11.000",
      " => ETA (p-Voigt) OR M (Pearson VII):  171.000",
      " => Overall temperature factor:   21.000",
      " => Halfwidth U,V,W:   31.000  41.000  51.000",
      " => X and Y parameters:  151.000 161.000",
      " => Direct cell parameters:   61.000  71.000  81.000  91.000 101.000 111.000",
      " => Preferred orientation parameters:  121.000 131.000",
      " => Asymmetry parameters     :  141.000 351.000 361.000 371.000",
      " => Strain parameters        :    0.000   0.000   0.000",
      " => Size   parameters        :  341.000 511.000",
      // Str 1: the generalized strain block.
      "",
      "",
      " => Generalized Strain parameters and codes",
      "",
      "",
  };
  const auto lines = Lines();
  ASSERT_GE(lines.size(), expected.size());
  // The 18 expected lines are indices 0 to 17. Index 18 is not compared, and index 19 must hold
  // the codes of slots 18 to 22.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 18), expected);
  EXPECT_EQ(lines[19], "    181.000000    191.000000    201.000000    211.000000    221.000000");
}

TEST_F(Profile_Codewords_Test, TimeOfFlightListsTheStrainCodesAlways) {
  Pattern(1).IXUNIT = 1;
  // Str 2 lists no generalized strain, yet the codes of slots 18 to 20 must still appear on the
  // plain strain line.
  Phase(1).Str = 2;
  Phase_Pattern(1, 1).Npr = 10;
  Run_Setup::Write_Profile_Codewords(1, 1);
  const auto lines = Lines();
  EXPECT_EQ(lines[3], " => Codeword - Overall scale factor:   11.0000");
  EXPECT_EQ(lines[14],
            " => Codewords - Strain parameters s2,s1,s0:    181.00000   191.00000"
            "   201.00000");
  EXPECT_EQ(lines[15], "");
  // The thermal codes come from slots 60 to 63, for example 10 * 60 + 1 = 601. They are expected
  // here with Npr set to 10.
  EXPECT_EQ(lines[16],
            " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (Sorbeline "
            "formulation):   601.0000  611.0000  621.0000  631.0000");
  // Str 2: the size block only.
  EXPECT_EQ(lines[19], " => Generalized Size parameters and codes");
}

TEST_F(Profile_Codewords_Test, PhaseOutsideThePatternWritesNothing) {
  // The codes from SetUp are still in place, so the empty output can come only from this flag.
  Phase_Pattern(1, 1).Phase_Contributes = 0;
  Run_Setup::Write_Profile_Codewords(1, 1);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Profile_Codewords_Test, ScaleFactorsOfIntegratedIntensities) {
  Global().ICRYG = 4;  // whatever Irf is
  // Eight factors need a second row, and that row is expected whole, with six codes rather than
  // two. The slots are not contiguous: factors 1 to 6 use slots 1 to 5 and 12, factors 7 to 12 use
  // slots 20 to 25, and the extinction codes fill slots 13 to 19.
  Phase_Pattern(1, 1).Num_ScaleFact = 8;
  Run_Setup::Write_Profile_Codewords(1, 1);
  const std::vector<std::string> expected = {
      "", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1",
      "", " => Scale factors ( 1: 6):   11.000  21.000  31.000  41.000  51.000 121.000",
      "", " => Scale factors ( 7:12):  201.000 211.000 221.000 231.000 241.000 251.000",
      "", " => Extinction parameters:  131.000 141.000 151.000 161.000 171.000 181.000 191.000",
      ""};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(Profile_Codewords_Test, DomainFractions) {
  struct Case {
    int domains;
    std::vector<std::string> lines;  // after the scale line
  };
  // N domains list N - 1 codes: two domains give slot 2 alone, six give slots 2 to 5 and 12, and
  // seven add slot 20. The seventh domain also widens the first row to ( 1: 6) and brings an empty
  // ( 7:12) row. For 25 domains only the heading and the scale line are compared.
  const Case cases[] = {
      {2, {"", " => Domain Fractions ( 1: 5):   21.000"}},
      {6, {"", " => Domain Fractions ( 1: 5):   21.000  31.000  41.000  51.000 121.000"}},
      {7,
       {"", " => Domain Fractions ( 1: 6):   21.000  31.000  41.000  51.000 121.000 201.000",
        "                     ( 7:12):"}},
      {25, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.domains);
    Phase(1).N_Domains = k.domains;
    Phase_Pattern(1, 1).Irf = 4;
    Run_Setup::Write_Profile_Codewords(1, 1);
    // The indices restart at 0 in each pass, which needs Lines() to return only the output written
    // since its previous call.
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 4u + k.lines.size());
    EXPECT_EQ(lines[1], " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
    EXPECT_EQ(lines[3], " => Scale factor :   11.000");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 4 + k.lines.size()),
              k.lines);
  }
}

TEST_F(Profile_Codewords_Test, TetragonalStrainThenSize) {
  Phase(1).Str = 3;
  // Model 5 selects the 4/mmm terms, four codes from slots 18 to 21. Str 3 asks for both blocks,
  // strain first.
  Phase(1).Strain_Model = 5;
  Run_Setup::Write_Profile_Codewords(1, 1);
  const auto lines = Lines();
  const std::vector<std::string> tail = {
      "",
      "",
      " => Generalized S_HKL Strain parameters and codes for Laue Class 4/mmm",
      "        S_400         S_004         S_220         S_202",
      "      0.000000      0.000000      0.000000      0.000000",
      "    181.000000    191.000000    201.000000    211.000000",
      "",
      "",
      " => Generalized Size parameters and codes",
      "",
      "",
  };
  ASSERT_GE(lines.size(), 13u + tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 13, lines.begin() + 13 + tail.size()), tail);
}

TEST_F(Profile_Codewords_Test, LimitedModeAmplitudesAreClamped) {
  Phase(1).JBT = 6;
  Phase(1).Furth = 2;
  Phase(1).Max_Amplitude_Flag = 1;
  Phase(1).Max_Amplitude = 1.5f;
  // Writing the listing also changes the phase: 1.7 lies above the limit and is cut to 1.5, while
  // -0.2 lies inside -1.5 to 1.5 and stays.
  Phase_Pattern(1, 1).Phase_Values[98] = 1.7f;
  Phase_Pattern(1, 1).Phase_Values[99] = -0.2f;
  Run_Setup::Write_Profile_Codewords(1, 1);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[98], 1.5f);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Values[99], -0.2f);
  const auto lines = Lines();
  EXPECT_EQ(lines[13], " => Amplitudes of symmetry modes limited to interval: ( -1.5000  1.5000 )");
}

}  // namespace
