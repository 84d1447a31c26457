// The symmetry block of a phase: groups from their symbols, operators of
// the control file with magnetic, displacement and basis-function lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/data_model/basis_functions.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/tests/support/fault_text.h"
#include "phase_setup_fixture.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
using Lines_Of = std::vector<std::string>;

class Phase_Symmetry_Test : public Phase_Setup_Test::Phase_Setup_Fixture {};

TEST_F(Phase_Symmetry_Test, GroupFromItsSymbolListsTheReducedSet) {
  Set_Group(1, "P 21/c");
  Run_Setup::Write_Phase_Symmetry(1, 7);
  const Lines_Of expected = {
      "",
      " => Symmetry information on space group: P 21/c",
      " -> The multiplicity of the general position is:   4",
      " -> The space group is Centric (-1 at origin)",
      " -> Lattice type  P: { 000 }",
      " -> Reduced set of symmetry operators:",
      "",
      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
      "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
      "   2: ( 3)   2 ( 0, y, 0) -->     (-x, y,-z) + {  0.0000  0.5000  0.5000}",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(Phase(1).Laue, 2);
  EXPECT_EQ(Phase(1).Cen, 2);
  EXPECT_FALSE(ORBX_Space_Groups::Hexagonal_Axes_Flag);
}

TEST_F(Phase_Symmetry_Test, FieldsKeepTheirWidths) {
  Set_Group(1, "P n n n:1");
  Run_Setup::Write_Phase_Symmetry(1, 7);
  const Lines_Of lines = Raw_Lines();
  // The 20-character symbol, the 25 kept characters of the centrosymmetry
  // text and the 51-character lattice description.
  EXPECT_EQ(lines[1].size(), 41u + 20u);
  EXPECT_EQ(lines[3], " -> The space group is Centric (-1 not at origin");
  EXPECT_EQ(lines[4].size(), 16u + 51u);
  // Centric off the origin is treated as acentric.
  EXPECT_EQ(Phase(1).Cen, 1);
  EXPECT_EQ(Phase(1).Laue, 3);
}

TEST_F(Phase_Symmetry_Test, HexagonalGroupListsHexagonalOperations) {
  Set_Group(1, "P 63/m m c");
  Run_Setup::Write_Phase_Symmetry(1, 7);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[8], "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}");
  // The 6_3 screw axis.
  EXPECT_EQ(lines[9], "   2: ( 6)  6+ ( 0, 0, z) --> ( x-y, x  , z) + {  0.0000  0.0000  0.5000}");
  EXPECT_TRUE(ORBX_Space_Groups::Hexagonal_Axes_Flag);
}

// A magnetic phase whose operators came from the control file on
// hexagonal axes (Laue 11): code 25 is hexagonal operation 1 and -25 its
// inverse, 13; the magnetic matrices are written in 19 characters.
TEST_F(Phase_Symmetry_Test, OperatorsReadFromTheFileWithMagneticMatrices) {
  Phase_Record& ph = Phase(1);
  ph.JBT = 1;
  ph.Isy = 1;
  ph.Laue = 11;
  ph.Cen = 1;
  ph.Nsym = 2;
  ph.MagMat = 1;
  ph.SymOp_Index[1] = 25;
  ph.SymOp_Index[2] = -26;
  ph.SymOp_Trans[2][3] = 0.5f;
  ph.MagOp_Index(1, 1) = 25;
  ph.MagOp_Index(1, 2) = -26;
  ph.MPhas(1, 2) = 0.25f;
  ph.Time_Reversal[2] = -1;
  Run_Setup::Write_Phase_Symmetry(1, 7);
  const Lines_Of expected = {
      "",
      " => Symmetry operators read from file",
      "",
      "  => NUMSPG: 11 NMAGR:  1",
      "",
      " -> The multiplicity of the general position is:   2",
      " -> The structure is treated as non-centrosymmetric",
      "",
      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
      "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}",
      "      ( 1): ( Mx   ,    My, Mz) MPhas:       0.0000",
      "   2: (14) -3+ ( 0, 0, z) --> (   y,-x+y,-z) + {  0.0000  0.0000  0.5000}",
      "      ( 1): (    My,-Mx+My,-Mz) MPhas:       0.2500",
      "",
      " => The magnetic structure is non-centrosymmetric",
      "",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_TRUE(ORBX_Space_Groups::Hexagonal_Axes_Flag);
}

// Cubic codes: -3 is operation 27, the mirror "m ( x, 0, z)"; a |Jbt| 15
// phase lists its displacement matrices before its magnetic ones, in 13
// characters on cubic axes; code 24 is the last cubic rotation.
TEST_F(Phase_Symmetry_Test, DisplacementThenMagneticMatricesOnCubicAxes) {
  Phase_Record& ph = Phase(1);
  ph.JBT = 15;
  ph.Isy = 1;
  ph.Laue = 13;
  ph.Cen = 2;
  ph.Nsym = 1;
  ph.MagMat = 1;
  ph.DepMat = 1;
  ph.SymOp_Index[1] = -3;
  ph.DispOp_Index(1, 1) = 24;
  ph.DPhas(1, 1) = 0.5f;
  ph.MagOp_Index(1, 1) = -3;
  Run_Setup::Write_Phase_Symmetry(1, 7);
  const Lines_Of lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[6], " -> The structure is treated as     centrosymmetric");
  EXPECT_EQ(lines[9], "   1: (27)   m ( x, 0, z) -->     ( x,-y, z) + {  0.0000  0.0000  0.0000}");
  EXPECT_EQ(lines[10], "      ( 1): (-Dz,-Dy,-Dx) DPhas:       0.5000");
  EXPECT_EQ(lines[11], "      ( 1): ( Mx,-My, Mz) MPhas:       0.0000");
  EXPECT_FALSE(ORBX_Space_Groups::Hexagonal_Axes_Flag);
}

// Basis functions: six vectors on the first line, the rest after 26
// blanks; imaginary parts for a negative Ireps; indicators nine to a line,
// numbers from 10 on as an asterisk.
TEST_F(Phase_Symmetry_Test, BasisFunctionsAndTheirIndicators) {
  Phase_Record& ph = Phase(1);
  ph.JBT = 1;
  ph.Isy = -2;
  ph.Laue = 3;
  ph.Nsym = 1;
  ph.MagMat = -1;
  ph.N_Bas = 10;
  ph.SymOp_Index[1] = 1;
  for (int i = 1; i <= 10; ++i) {
    Records().Basis.BASR(1, i, 1, 1) = 0.5f;
    Records().Basis.BASI(3, i, 1, 1) = -1.0f;
    ph.Coef_Imag_Flags[i] = i % 2;
  }
  ph.Time_Reversal[1] = 1;
  Run_Setup::Write_Phase_Symmetry(1, 7);
  const Lines_Of lines = Lines();
  const std::string real = "(  0.5000  0.0000  0.0000) ";
  const std::string imag = "(  0.0000  0.0000 -1.0000) ";
  std::string six_real, four_real, six_imag, four_imag;
  for (int i = 0; i < 6; ++i) six_real += real, six_imag += imag;
  for (int i = 0; i < 4; ++i) four_real += real, four_imag += imag;
  const Lines_Of expected = {
      "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
      "   Basis Vectors (Real) : " + six_real.substr(0, six_real.size() - 1),
      std::string(26, ' ') + four_real.substr(0, four_real.size() - 1),
      "   Basis Vectors (Imag) : " + six_imag.substr(0, six_imag.size() - 1),
      std::string(26, ' ') + four_imag.substr(0, four_imag.size() - 1),
      "",
      " => Real(0)-Imaginary(1) indicators of basis functions coefficients",
      "      C1:1,  C2:0,  C3:1,  C4:0,  C5:1,  C6:0,  C7:1,  C8:0,  C9:1,",
      // The format's groups start again on the next line without its 4X.
      "  C*:0,",
      "",
      " => The magnetic structure is centrosymmetric",
      "",
  };
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(Lines_Of(lines.begin() + 9, lines.end()), expected);
}

TEST_F(Phase_Symmetry_Test, NonMagneticPhaseWithoutTimeReversalEndsAtItsOperators) {
  Set_Group(1, "P -1");
  Run_Setup::Write_Phase_Symmetry(1, 7);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines.back(),
            "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}");
}

TEST_F(Phase_Symmetry_Test, UnknownSymbolStopsTheRun) {
  Phase(1).SG_Symbol = "Q 9";
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                Run_Services::Message_Sink::Set_Echo(true);
                Run_Setup::Write_Phase_Symmetry(1, 7);
              }),
              ::testing::ContainsRegex(
                  "Space Group Symbol Q 9 is illegal: reflections cannot be generated!"));
}

}  // namespace
