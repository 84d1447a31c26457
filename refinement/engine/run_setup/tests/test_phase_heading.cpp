// The heading of a phase, its lines in each pattern, the magnetic-domain
// file, and the data heading with its counts and symmetry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/tests/support/fault_text.h"
#include "phase_setup_fixture.h"

namespace {

using namespace Data_Model;
using Lines_Of = std::vector<std::string>;

class Phase_Heading_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  // The base set-up has to run first, because the values below are written into the records it
  // prepares.
  void SetUp() override {
    Phase_Setup_Fixture::SetUp();
    Phase(1).Phase_Title = "NaCl";
    // Job and profile of the pattern equal those of the phase (0 and 7), so the lines about a
    // different job or profile stay out until a test makes them differ.
    Pattern(1).JOBTYP = 0;
    Pattern(1).NPROF = 7;
    Phase_Pattern(1, 1).Jtyp = 0;
    Phase_Pattern(1, 1).Npr = 7;
    // With Irf at 0, a test that sets ABS(JBT) to 3 on profile data must also set Irf to 2, or the
    // heading ends in a fault.
    Phase_Pattern(1, 1).Irf = 0;
  }
  static std::string Rule() { return " " + std::string(80, '-'); }
};

TEST_F(Phase_Heading_Test, NuclearPhase) {
  Phase_Pattern(1, 1).PO_Axis_Hkl(3, 1) = 1.0f;
  Run_Setup::Phase_Heading_Lines(1);
  const Lines_Of expected = {Rule(),
                             " => Phase  No. 1",
                             "      NaCl",
                             Rule(),
                             " =>-------> Pattern#  1",
                             " => Crystal Structure Refinement",
                             " => Preferred orientation vector:   0.0000  0.0000  1.0000"};
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(Lines(8),
            (Lines_Of{" =>-------> Pattern#  1", " => Crystal Structure Refinement for phase: 1"}));
}

TEST_F(Phase_Heading_Test, PhaseInNoPatternWritesOnlyItsHeading) {
  Phase_Pattern(1, 1).Phase_Contributes = 0;
  Run_Setup::Phase_Heading_Lines(1);
  // The four lines are rule, phase number, title and rule; the pattern line and all that follows
  // it depend on the phase contributing.
  EXPECT_EQ(Lines().size(), 4u);
}

TEST_F(Phase_Heading_Test, DifferentJobAndProfileOfThePhase) {
  // Jtyp 1 against JOBTYP 0 brings the job lines at 5 and 6, and Npr 5 against NPROF 7 brings the
  // profile line at 8.
  Phase_Pattern(1, 1).Jtyp = 1;
  Phase_Pattern(1, 1).Npr = 5;
  Run_Setup::Phase_Heading_Lines(1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[5], " => Different job for phase: 1");
  EXPECT_EQ(lines[6], "    Neutron diffraction data");
  EXPECT_EQ(lines[8], " => The    5th profile function was selected for phase no.  1");
  EXPECT_EQ(Lines(8)[1], " => Different job for phase: 1");
}

TEST_F(Phase_Heading_Test, ModelLinesByKind) {
  struct Case {
    int jbt, layer, hel;
    Lines_Of lines;  // after the pattern line, up to the orientation vector
  };
  const Case cases[] = {
      {15,
       0,
       0,
       {" => Modulated structure description",
        " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"}},
      {-15,
       0,
       0,
       {" => Modulated structure description",
        " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"}},
      {-1,
       2,
       0,
       {" => Layered structure along b: y-coordinates in Angstroms trasformed to fractional",
        " => Magnetic Structure Refinement (Spherical)"}},
      {1,
       0,
       1,
       {" => Magnetic Structure Refinement",
        " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
        "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )"}},
      {-3, 0, 0, {" => Profile Matching (variable scale)", " => Input data if irf=2: F(H)^2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    Phase(1).JBT = c.jbt;
    Phase(1).Layer_Axis = c.layer;
    Phase(1).Hel = c.hel;
    // The case with JBT -3 needs Irf 2 to get past the check on variable-scale profile matching;
    // the other cases share the value.
    Phase_Pattern(1, 1).Irf = 2;
    Run_Setup::Phase_Heading_Lines(1);
    const Lines_Of lines = Lines();
    // Five lines come before the model text and at least one, the orientation vector, after it,
    // hence 6 plus the expected count. The assertion also keeps the iterators below within the
    // vector.
    ASSERT_GE(lines.size(), 6u + c.lines.size());
    EXPECT_EQ(Lines_Of(lines.begin() + 5, lines.begin() + 5 + c.lines.size()), c.lines);
    // The summary lines of this case are read and dropped, so they do not pile up for the next
    // one.
    Lines(8);
  }
}

TEST_F(Phase_Heading_Test, RigidBodyLinesFollowTheAbsoluteJbt) {
  Phase(1).JBT = -4;
  Run_Setup::Phase_Heading_Lines(1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[5], " => Structural model: Rigid-Body refinement");
  EXPECT_EQ(lines[8], " ==>  Rigid Body constraints for phase  1");
  EXPECT_EQ(Lines(8)[1], " => Rigid-Body refinement for phase: 1");
}

TEST_F(Phase_Heading_Test, FixedScaleProfileMatchingClearsTheCycleFlag) {
  Phase(1).JBT = 2;
  Run_Setup::Phase_Heading_Lines(1);
  EXPECT_EQ(Global().Cycle_Scale_Flag, 0);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[5], " => Profile Matching (fixed scale)");
  EXPECT_EQ(lines[6], " => Input data if irf=2: Integrated Intensities");
}

// Irf is still 0 from the set-up, which JBT 3 does not allow. Echo is switched on inside the
// callable so that the listed messages appear in the captured text ahead of the fault itself; the
// pattern therefore expects the "Illegal" text twice, with line breaks allowed between.
TEST_F(Phase_Heading_Test, VariableScaleNeedsIrf2) {
  Phase(1).JBT = 3;
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] {
        Run_Services::Message_Sink::Set_Echo(true);
        Run_Setup::Phase_Heading_Lines(1);
      }),
      ::testing::ContainsRegex(
          "Illegal JBT and IRF for phase:(.|\n)*If ABS\\(JBT\\)=3 then IRF must be = 2(.|\n)*"
          "Illegal JBT and IRF"));
}

TEST_F(Phase_Heading_Test, IntegratedIntensityPatternStopsAfterTheDomains) {
  // With Int_Flag set, JBT 3 passes with an Irf other than 2, and the block ends after two lines
  // (5 + 2 = 7), without an orientation vector.
  Pattern(1).Int_Flag = true;
  Phase(1).JBT = 3;  // no check of Irf
  Phase_Pattern(1, 1).Irf = -4;
  Run_Setup::Phase_Heading_Lines(1);
  const Lines_Of lines = Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], " => Integrated intensities or Flipping Ratios as observations for phase: 1");
  EXPECT_EQ(lines[6], "    Partial Structure Factors, Fp=A+iB, read from file");
}

TEST_F(Phase_Heading_Test, MagneticDomainsAndTheirFile) {
  Run_Services::Front_End().pcr_code = "mno";
  Phase(1).JBT = 1;
  Phase(1).MagDom_Index = 1;
  Pattern(1).JLKH = 10;
  MagDom_Record& d = Records().MagDom[1];
  d.Domain_Count = 3;
  d.Chirality = true;
  // The second index of Population is 1 for the domain itself and 2 for its chirality partner. The
  // values add up to 3 x 0.5 + 3 x 0.25 = 2.25, and the listing still shows 0.5000 and 0.2500:
  // they are printed as given, not normalised.
  for (int k = 1; k <= 3; ++k) {
    d.Population(k, 1) = 0.5f;
    d.Population(k, 2) = 0.25f;
    for (int i = 1; i <= 3; ++i) d.Rotation[k](i, i) = 1;
  }
  Run_Setup::Phase_Heading_Lines(1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[6], " => Magnetic Domains read for phase: 1");
  EXPECT_EQ(lines[7], "    Chirality domains are included for this phase");
  EXPECT_EQ(lines[8],
            "      Matrix of Magnetic Domain #: 1 -> Populations:       0.5000      "
            "0.2500  Codes:      0.0000      0.0000");
  EXPECT_EQ(lines[9], "                       1   0   0");
  // The heading leaves unit 30 open, so it is closed here before the file is read back by name.
  File_Units::Close(30);
  const Lines_Of file = Engine_Test::Read_Lines(scratch_.Path() / "mno_mdom.hkl");
  ASSERT_EQ(file.size(), 20u);
  EXPECT_EQ(file[2], "  => Chirality domains are included for this phase");
  EXPECT_EQ(file[17],
            "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality "
            "domain =");
  // Labels take ten columns each after 31 blanks, first the three domains and then their three
  // chirality partners, so the line is 31 + 6 x 10 = 91 characters long.
  EXPECT_EQ(file[19],
            std::string(31, ' ') + "      D: 1      D: 2      D: 3     Ch: 1     Ch: 2     Ch: 3");
}

TEST_F(Phase_Heading_Test, CountsAndSymmetryIntoTheSymmetryFile) {
  Set_Group(1, "P 21/c");
  Phase(1).Nat = 2;
  Phase(1).Dis = 1;
  Global().JSY = 1;
  Run_Setup::Phase_Symmetry_And_Counts(1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(Lines_Of(lines.begin(), lines.begin() + 5),
            (Lines_Of{"", " =>-------> Data for PHASE: 1", " => Number of atoms:    2",
                      " => Number of distance  constraints:    1",
                      " => Number of angle     constraints:    0"}));
  EXPECT_EQ(lines[6], " => Symmetry information on space group: P 21/c");
  const Lines_Of sym = Lines(3);
  EXPECT_EQ(sym[2], "            SYMMETRY INFORMATION ON PHASE: 1");
  EXPECT_EQ(sym[6], " => Symmetry information on space group: P 21/c");
  // Counted from the end, so the check does not depend on how many lines the symmetry of the group
  // takes.
  EXPECT_EQ(sym[sym.size() - 3], "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE: 1");
}

TEST_F(Phase_Heading_Test, MagneticCounts) {
  Set_Group(1, "P 21/c");
  // For this magnetic kind the fifth line counts moment constraints (Mom) where a crystal phase
  // counts angle constraints, and the distance label is spaced differently.
  Phase(1).JBT = 5;
  Phase(1).Mom = 3;
  Run_Setup::Phase_Symmetry_And_Counts(1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[3], " => Number   of   distance    constraints:    0");
  EXPECT_EQ(lines[4], " => Number of magnetic moment constraints:    3");
}

}  // namespace
