// The profile parameters of a phase in a pattern: the blocks by kind of
// data, the corrections they make, the size, strain and shift models, the
// Laue class, the cell metrics once per phase and the working matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_fixture.h"
#include "symmetry/orbx_cell.h"

namespace {

using namespace Data_Model;
using Lines_Of = std::vector<std::string>;

// Runs the profile step for a phase and pattern and checks both what it prints and what it changes
// in the shared records. SetUp prepares a cubic 4 Angstrom phase with a small set of profile
// values, and each test alters a few fields before the call. Output is read through Lines(),
// warnings through the message sink, and corrections directly from the phase-pattern record. The
// last test also watches a global coefficient array that outlives a single call.
class Phase_Profiles_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  // The base SetUp must come first, since the lines after it write into the records it prepares.
  // The group and the cell metrics are set here directly, because the profile step is called on
  // its own.
  void SetUp() override {
    Phase_Setup_Fixture::SetUp();
    Set_Group(1, "P m -3 m");
    ORBX_Cell::Build_Cell_Metrics({4, 4, 4}, {90, 90, 90}, Phase(1).Phase_Cell);
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    // The defaults of phase 1 hold starting values in some slots.
    for (float& v : pp.Phase_Values) v = 0.0f;
    // The cell constants are held as three lengths followed by three angles, indexed from 1.
    for (int m = 1; m <= 3; ++m) pp.Cell_Constants[m] = 4.0f;
    for (int m = 4; m <= 6; ++m) pp.Cell_Constants[m] = 90.0f;
    pp.Phase_Values[1] = 0.5f;
    pp.Phase_Values[3] = 0.01f;
    pp.Phase_Values[15] = 0.02f;
    pp.Npr = 5;
  }
  // Matches a whole line, not a part of one, and returns lines.size() when there is none. Callers
  // therefore compare the result with lines.size() to ask whether a line was printed.
  static std::size_t Find(const Lines_Of& lines, std::string_view text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return i;
    return lines.size();
  }
};

TEST_F(Phase_Profiles_Test, ConstantWavelengthBlock) {
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  const Lines_Of lines = Lines();
  const Lines_Of expected = {
      "",
      " =>-------> PROFILE PARAMETERS FOR PATTERN:  1",
      "",
      " => Overall scale factor:   0.500000E+00",
      " => ETA (p-Voigt) OR M (Pearson VII):   0.0000",
      " => Overall temperature factor:      0.00000",
      " => Halfwidth U,V,W:      0.01000     0.00000     0.00000",
      " => X and Y parameters:       0.0200      0.0000",
      " => Direct cell parameters:    4.0000   4.0000   4.0000  90.0000  90.0000  90.0000",
      " => Preferred orientation parameters:   0.0000  0.0000",
      " => Asymmetry parameters     :      0.00000     0.00000     0.00000     0.00000",
      " => Strain parameters        :      0.00000     0.00000     0.00000",
      " => Size   parameters        :      0.00000     0.00000"};
  // Guards the iterator range below, which would run past the end if fewer than 13 lines were
  // printed.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(Lines_Of(lines.begin(), lines.begin() + 13), expected);
  EXPECT_NE(Find(lines, " => Cell constraints according to Laue symmetry: m-3m"), lines.size());
  EXPECT_NE(Find(lines, "        Metric information:"), lines.size());
  // The volume is 4 x 4 x 4 = 64. For this right-angled cell the two working matrices are
  // diagonal, with 4 one way and 1/4 = 0.25 the other.
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Cell_Volume, 64.0f);
  EXPECT_FLOAT_EQ(Phase(1).Work_Cr_Orth(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(Phase(1).Work_Orth_Cr(2, 2), 0.25f);
}

TEST_F(Phase_Profiles_Test, CellMetricsOnlyAtTheFirstPatternOfThePhase) {
  Global().NPATT = 2;
  Pattern(2).Pattern_Used = 1;
  // Pattern 2 needs the same cell constants and profile values, so the record is copied before
  // either call.
  Phase_Pattern(1, 2) = Phase_Pattern(1, 1);
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  Run_Setup::Phase_Pattern_Profiles(1, 2);
  const Lines_Of lines = Lines();
  // The metrics belong to the phase and are printed with its first pattern. The Laue constraints
  // are printed for both patterns, hence the count of 2 below.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "        Metric information:"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       " => Cell constraints according to Laue symmetry: m-3m"),
            2);
}

TEST_F(Phase_Profiles_Test, PseudoVoigtCorrectsNegativeXAndY) {
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Npr = 7;
  // Only the negative value is replaced, by 0.001; the positive one beside it must come back
  // unchanged.
  pp.Phase_Values[15] = -0.5f;
  pp.Phase_Values[16] = 0.02f;
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  EXPECT_FLOAT_EQ(pp.Phase_Values[15], 0.001f);
  EXPECT_FLOAT_EQ(pp.Phase_Values[16], 0.02f);
  const auto messages = Run_Services::Message_Sink::Lines();
  EXPECT_NE(
      std::find(messages.begin(), messages.end(), " => Input X and/or Y parameters negative!"),
      messages.end());
  const Lines_Of lines = Lines();
  EXPECT_NE(Find(lines, "    S_L is source width/detector distance"), lines.size());
}

TEST_F(Phase_Profiles_Test, PreferredOrientationStuckAtOne) {
  Pattern(1).NORI = 1;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  // About eight float steps above 1, so EXPECT_FLOAT_EQ, which accepts four, can still tell it
  // from exactly 1.
  pp.Phase_Values[12] = 1.000001f;
  // The non-zero code is what triggers the move to 0.999. With code 0, in the second half of the
  // test, the same value is left alone.
  pp.Phase_Codes[12] = 21.0f;
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  EXPECT_FLOAT_EQ(pp.Phase_Values[12], 0.999f);
  // Set again because the first call has overwritten it.
  pp.Phase_Values[12] = 1.000001f;
  pp.Phase_Codes[12] = 0.0f;
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  EXPECT_FLOAT_EQ(pp.Phase_Values[12], 1.000001f);
}

// With JBT 2 the code of the scale factor is cleared to 0, even though 11 was put in beforehand.
TEST_F(Phase_Profiles_Test, FixedScaleOfProfileMatching) {
  Phase(1).JBT = 2;
  Phase_Pattern(1, 1).Phase_Codes[1] = 11.0f;
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Phase_Codes[1], 0.0f);
}

TEST_F(Phase_Profiles_Test, IntegratedIntensityBlock) {
  Phase_Pattern(1, 1).Irf = -4;  // the ordinary heading, the scale lines
  Phase(1).N_Domains = 2;
  // Two domains give one printed fraction, taken from slot 2, next to the scale in slot 1.
  Phase_Pattern(1, 1).Phase_Values[2] = 0.3f;
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[1], " =>-------> PROFILE PARAMETERS FOR PATTERN:  1");
  EXPECT_EQ(lines[3], " ==> Scale and Domain Fractions:");
  EXPECT_EQ(lines[7], " => Domain Fractions ( 1: 5):    0.300");
}

// One call covers the three models together. The negative model numbers, -2, make the step print a
// list of reflection conditions, each with its own parameter; the strain model prints its axis
// instead.
TEST_F(Phase_Profiles_Test, SizeStrainAndShiftModels) {
  Phase_Record& ph = Phase(1);
  ph.Size_Model = -2;
  // Rows 1 to 3 hold the factors of H, K and L and row 4 the factor of n, so this condition reads
  // 1 H = 2 n.
  ph.Size_Cond_Values(1, 1) = 1.0f;
  ph.Size_Cond_Values(4, 1) = 2.0f;
  ph.Strain_Model = 7;
  ph.Strain_Axis[3] = 1.0f;
  ph.ModS = -2;
  // The first shift condition has zero H, K and L factors and 1 for n; the second has 1 for H and
  // nothing else. Exactly one of the two is counted as a null condition at the end.
  ph.Shift_Cond(4, 1) = 1;
  ph.Shift_Cond(1, 2) = 1;
  // Slot 51 is the first size parameter and slot 64 the first shift parameter, as the two printed
  // lines show.
  Phase_Pattern(1, 1).Phase_Values[51] = 0.25f;
  Phase_Pattern(1, 1).Phase_Values[64] = 0.5f;
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  const Lines_Of lines = Lines();
  EXPECT_NE(Find(lines, " => The -2th model for size is used"), lines.size());
  // Found by a fragment and then compared whole, so that a mismatch shows the line that was really
  // printed.
  const auto size = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Size-param:") != std::string::npos;
  });
  ASSERT_NE(size, lines.end());
  EXPECT_EQ(*size,
            "     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   0.00 ;    Size-param:"
            "     0.25000  Code:      0.000  Additional condition:  0  0  0");
  EXPECT_NE(Find(lines, " => Microstrain axis:   0.0000  0.0000  1.0000"), lines.size());
  EXPECT_NE(Find(lines, " => The -2th model for hkl-dependent Shift is used"), lines.size());
  EXPECT_NE(Find(lines,
                 "     0H +   0K +   0L =   1n +/-   0 ;    Shift-param:     0.50000"
                 "  Code:      0.000"),
            lines.size());
  EXPECT_EQ(ph.Shift_Null_Conditions, 1);
}

// The local axes of the multipolar atoms of the phase, headed by the label
// in its six columns and the code ("MPOL" atoms get none).
TEST_F(Phase_Profiles_Test, LocalAxesOfMultipolarAtoms) {
  const char* labels[] = {"Cu1", "O2", "Fe1234"};
  const char* codes[] = {"MULT", "MPOL", "QUAD"};
  Atom_Block_Records& blocks = Atom_Blocks();
  blocks.Multipole_Count = 3;
  Phase(1).Nat = 3;
  for (int i = 1; i <= 3; ++i) {
    Atom(i).Atom_Label = labels[i - 1];
    Atom(i).Typ = codes[i - 1];
    // Ties atom i to multipole record i, whose axis is set on the next line.
    Atom(i).Spc = i;
    blocks.Multipole[i].Axis[3] = 1.0f;
  }
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  const Lines_Of lines = Lines();
  const std::string head = " => Rotation matrix to local cartesian axis for atom: ";
  // "Cu1" is padded to six characters and followed by two blanks, which makes five blanks before
  // the code.
  const std::size_t cu = Find(lines, head + "Cu1     MULT");
  // Covers both a missing heading and a heading with nothing after it, before the next line is
  // read.
  ASSERT_LT(cu + 1, lines.size());
  EXPECT_EQ(lines[cu + 1], "      1.0000      0.0000      0.0000");
  EXPECT_NE(Find(lines, head + "Fe1234  QUAD"), lines.size());
  // Three atoms but two headings, since the "MPOL" atom is skipped.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(head); }),
            2);
}

// Even the leading blank line of the block would make Lines() non-empty, so the step has to leave
// before it prints.
TEST_F(Phase_Profiles_Test, ProfileOutsideThePatternWritesNothing) {
  Phase_Pattern(1, 1).Phase_Contributes = 0;
  Run_Setup::Phase_Pattern_Profiles(1, 1);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace

// The cylinder-absorption coefficients of time-of-flight data, at the sine
// of the bank's Bragg angle: a bank at 2theta = 150 degrees is held as
// 2 sin(75) by the reader, and c1 = 1.71133 - 0.0368 sin^2(75),
// c9 = 1.163198 - 0.13576 sin(75) + 1.933433 / (1 + 23.12967 sin^2(75))^1.686715
// by hand.
TEST_F(Phase_Profiles_Test, CylinderAbsorptionOfTimeOfFlightBanks) {
  struct Case {
    int npr, uni, iabscor;
    bool computed;
  };
  // The coefficients are computed when Npr is 4, 9 or 13, Uni is 1 and Iabscor is 2 or 4. The rows
  // marked false each break one of these conditions and keep the others.
  const Case cases[] = {
      {9, 1, 2, true},  {4, 1, 4, true},  {13, 1, 4, true}, {9, 1, 1, false}, {9, 1, 3, false},
      {5, 1, 2, false}, {7, 1, 2, false}, {6, 1, 4, false}, {9, 0, 2, false}, {9, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "Npr " << c.npr << " Uni " << c.uni << " Iabscor " << c.iabscor);
    Pattern(1).IXUNIT = c.uni;
    Pattern(1).Iabscor = c.iabscor;
    // Stored as 2 sin(75) = 1.93185, so the code must halve it: sin = 0.96593, sin^2 = 0.93301,
    // and c1 = 1.71133 - 0.03433 = 1.67700.
    Pattern(1).GLB_Value[9] = 2.0f * std::sin(75.0f * 3.14159265f / 180.0f);
    Phase_Pattern(1, 1).Npr = c.npr;
    // The array is global and keeps the results of the case before, so it is refilled with a
    // marker. A case that computes nothing must leave the marker in place.
    for (float& v : Global().Cyl_Abs_Coeffs) v = -99.0f;
    Run_Setup::Phase_Pattern_Profiles(1, 1);
    const auto& k = Global().Cyl_Abs_Coeffs;
    if (c.computed) {
      EXPECT_NEAR(k[1], 1.6769951f, 2e-6f);
      EXPECT_FLOAT_EQ(k[3], 1.697653f);
      EXPECT_NEAR(k[9], 1.0421326f, 2e-6f);
    } else {
      EXPECT_EQ(k[1], -99.0f);
      EXPECT_EQ(k[9], -99.0f);
    }
    // Takes the output of this case away so that it does not pile up for the next one.
    Lines();
  }
}
