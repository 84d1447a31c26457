// The atom part of a phase: the atom lines of each phase kind, the site
// information in the symmetry file, and the cell content they lead to.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_fixture.h"
#include "symmetry/orbx_cell.h"
#include "text_math/orbx_numerics.h"

namespace {

using namespace Data_Model;
using Lines_Of = std::vector<std::string>;

// Builds phase 1 directly in the data model, without reading a control file. The tests then run
// the atom set-up and compare the listing, often by line number, so an added or dropped line
// shifts the indices they use.
class Phase_Atoms_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  // Nat is raised before it is used, since atoms count from 1. Slots 1 to 5 take x, y, z, B and
  // the occupation. Nothing else is written: a test that sets Nat back to 0 and adds again gets
  // the same record with its other slots as they were. The reference returned lets the caller fill
  // those.
  static Atom_Param_Record& Add_Atom(const char* label, const char* type,
                                     std::array<float, 5> values) {
    Phase_Record& ph = Phase(1);
    Atom_Param_Record& a = Atom(++ph.Nat);
    a.Atom_Label = label;
    a.Typ = type;
    for (int i = 1; i <= 5; ++i) a.Atom_Values[i] = values[static_cast<std::size_t>(i - 1)];
    return a;
  }
  // Angles are in degrees. The metrics go straight into phase 1; the tests that do not depend on
  // the cell leave this call out.
  static void Cell(float a, float b, float c, float alpha, float beta, float gamma) {
    ORBX_Cell::Build_Cell_Metrics({a, b, c}, {alpha, beta, gamma}, Phase(1).Phase_Cell);
  }
};

// Rock salt with both sites full (Occ = m/M = 4/192).
TEST_F(Phase_Atoms_Test, NuclearPhaseAtomLinesAndDensity) {
  Set_Group(1, "F m -3 m");
  Cell(5.6402f, 5.6402f, 5.6402f, 90, 90, 90);
  // Code 41 belongs to slot 4, the B factor. It is the reason why Na gets a "Codes:" line in the
  // expected listing and Cl, with all codes zero, gets none.
  Add_Atom("Na", "Na+", {0, 0, 0, 0.5f, 4.0f / 192.0f}).Atom_Codes[4] = 41.0f;
  Add_Atom("Cl", "Cl-", {0.5f, 0.5f, 0.5f, 0.7f, 4.0f / 192.0f});
  Run_Setup::Phase_Atom_Setup(1);
  const Lines_Of lines = Lines();
  const Lines_Of head = {
      "",
      " => Initial parameters ==>",
      " Atom    Ntyp                  X         Y         Z         B         occ.         in  "
      "fin  Spc  Mult",
      "                             B11       B22       B33       B12       B13       B23",
      " Na     Na+ " + std::string(12, ' ') + "   0.00000   0.00000   0.00000   0.50000   0.02083" +
          std::string(7, ' ') + "    0    0    0    4",
      std::string(17, ' ') + "Codes:    0.00000   0.00000   0.00000  41.00000   0.00000",
      " Cl     Cl- " + std::string(12, ' ') + "   0.50000   0.50000   0.50000   0.70000   0.02083" +
          std::string(7, ' ') + "    0    0    0    4"};
  // Guards the seven-line comparison below, which would otherwise run past the end of a short
  // listing.
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(Lines_Of(lines.begin(), lines.begin() + 7), head);
  EXPECT_EQ(lines[12],
            "    The given occupation factors have been obtained mutiplying m/M by   1.0000");
  EXPECT_EQ(lines[13], "      -> Atom: Na+ ,  Chemical element: NA  Atomic Mass:    22.9898");
  // gemmi's volume and weights give 2.16355 g/cm3.
  EXPECT_EQ(lines.back(), " => The density (volumic mass) of the compound is:    2.164 g/cm3");
  EXPECT_EQ(Atom(1).Site_Multiplicity, 4);
  // The given 4/192 equals the site multiplicity 4 over the general 192, so the occupation number
  // comes out as 1.
  EXPECT_FLOAT_EQ(Atom(2).Occupation_Number, 1.0f);
  // The cell content is four formula units: 4 * (22.99 + 35.45), about 233.8.
  EXPECT_NEAR(Phase(1).ATZ, 233.77f, 0.01f);
  EXPECT_NEAR(Atom(2).Covalent_Radius, 1.02f, 1e-6f);
  // The tolerance is shared by the symmetry code, so the set-up must have it at this value when it
  // returns.
  EXPECT_FLOAT_EQ(ORBX_Numerics::Comparison_Tolerance, 1.0e-5f);
}

TEST_F(Phase_Atoms_Test, BetasAndFormFactorLinesByKind) {
  Set_Group(1, "P 1");
  for (int kind : {2, 5, 4}) {
    SCOPED_TRACE(kind);
    // Starts the atom list afresh, so each kind is written into record 1 and the listing positions
    // stay the same.
    Phase(1).Nat = 0;
    Atom_Param_Record& a = Add_Atom("C1", "C", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f});
    a.N_t = kind;
    // Each slot holds a hundredth of its own number, so the printed values tell the slots: 0.13 to
    // 0.18 are the betas in 13 to 18, and the form factor starts at 0.19 in slot 19.
    for (int s = 13; s <= 32; ++s) a.Atom_Values[s] = 0.01f * s;
    Run_Setup::Phase_Atom_Setup(1);
    const Lines_Of lines = Lines();
    // For kind 4 the seven values of slots 19 to 25 fill the first form-factor line, and the
    // second one goes on with slot 26.
    if (kind == 4) {
      EXPECT_EQ(lines[6], std::string(17, ' ') +
                              "Formf:    0.19000   0.20000   0.21000   "
                              "0.22000   0.23000   0.24000   0.25000");
      EXPECT_EQ(lines[8].substr(0, 34), std::string(17, ' ') + "Formf:    0.26000");
    } else {
      // Kind 5 gets the betas only.
      EXPECT_EQ(lines[6], std::string(17, ' ') +
                              "Betas:    0.13000   0.14000   0.15000   "
                              "0.16000   0.17000   0.18000");
      EXPECT_EQ(lines[8], "");
    }
  }
}

TEST_F(Phase_Atoms_Test, MagneticAtomLines) {
  Set_Group(1, "P -1");
  Phase(1).JBT = 5;
  Phase(1).Isy = -2;
  Phase(1).Nvk = 1;
  Atom_Param_Record& a = Add_Atom("Fe1", "MFE3", {0.1f, 0.2f, 0.3f, 0.5f, 1.0f});
  a.Mag = 1;
  a.Vek = 1;
  // Slots hold their own number, which makes the order of the second line visible: slot 12 is
  // printed last, after 13 to 15.
  for (int s = 6; s <= 15; ++s) a.Atom_Values[s] = static_cast<float>(s);
  // Slot 6 is the first of the magnetic values, so 21 must appear sixth on the "Codes:" line.
  a.Atom_Codes[6] = 21.0f;
  Add_Atom("O1", "O", {0, 0, 0, 0, 1.0f});
  Run_Setup::Phase_Atom_Setup(1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[1], " => Initial parameters ==>");
  EXPECT_EQ(lines[4],
            " Fe1    MFE3      1   1    0.10000   0.20000   0.30000   0.50000   1.00000"
            "   6.00000   7.00000   8.00000");
  EXPECT_EQ(lines[5], std::string(17, ' ') +
                          "Codes:       0.00      0.00      0.00      0.00  "
                          "    0.00     21.00      0.00      0.00");
  // |Jbt| 5 labels the second line "P9-15->" whatever Isy; slots 9-11,
  // 13-15, 12.
  EXPECT_EQ(lines[6], std::string(17, ' ') +
                          "P9-15->   9.00000  10.00000  11.00000  13.00000  "
                          "14.00000  15.00000  12.00000");
  // The atom refers to propagation vector 1 through Vek, and the set-up marks that vector as used.
  EXPECT_EQ(Phase(1).K_Used[1], 1);
  // |Jbt| 5 has no cell content.
  EXPECT_EQ(lines.size(), 12u);
}

// One phase holds two kinds of atom: N_t 3 brings the magnetic parameters and the betas, N_t 4
// with the type "MULT" brings the form factor and the multipole description.
TEST_F(Phase_Atoms_Test, CombinedPhaseSubBlocks) {
  Set_Group(1, "P -1");
  Cell(5, 5, 5, 90, 90, 90);
  Phase(1).JBT = 10;
  Atom_Param_Record& a = Add_Atom("Ni1", "NI2", {0, 0, 0, 0.3f, 0.5f});
  a.N_t = 3;
  Atom_Param_Record& m = Add_Atom("Cu1", "MULT", {0.5f, 0.5f, 0.5f, 0.3f, 0.5f});
  m.N_t = 4;
  // Spc 1 goes with record 1 of the multipole table, the one filled below. The count has to be set
  // as well, since the record is written directly.
  m.Spc = 1;
  Records().Atom_Blocks.Multipole_Count = 1;
  Multipole_Record& r = Records().Atom_Blocks.Multipole[1];
  // Six different exponents, so that a swapped pair would show in the listing.
  for (int i = 1; i <= 6; ++i) r.Exponents[i] = i;
  r.Angle = 30.0f;
  r.Axis[3] = 1.0f;
  Run_Setup::Phase_Atom_Setup(1);
  const Lines_Of lines = Lines();
  EXPECT_EQ(lines[2],
            " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.  "
            "   Icod  Spc  Mult");
  EXPECT_EQ(lines[3],
            " Ni1    NI2       0   0    0.00000   0.00000   0.00000   0.30000   0.50000"
            "       3    0    1");
  EXPECT_EQ(lines[5].substr(0, 24), std::string(16, ' ') + "Mag Par ");
  EXPECT_EQ(lines[7].substr(0, 24), std::string(17, ' ') + "Betas: ");
  // A "MULT" atom: five form-factor pairs, the multipolar description and
  // its axes.
  int formf = 0;
  // Each line with the label adds 1, the comparison being counted as a number.
  for (const std::string& l : lines) formf += l.find("Formf: ") != std::string::npos;
  EXPECT_EQ(formf, 5);
  EXPECT_EQ(lines[21], "   Scattering density approximated by multipolar development");
  EXPECT_EQ(lines[28], "   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  1  2  3  4  5  6");
  EXPECT_EQ(lines[29], "   Rotation to local cartesian axes:");
  EXPECT_EQ(lines[30], std::string(15, ' ') +
                           " -> Angle:  30.0000    -> Axis:   0.0000  0.0000"
                           "  1.0000");
}

TEST_F(Phase_Atoms_Test, SiteInformationInTheSymmetryFile) {
  Set_Group(1, "P 21/c");
  Cell(5, 6, 7, 90, 100, 90);
  Global().JSY = 1;
  // The origin of this group lies on an inversion centre, so the multiplicity is 2 out of 4 and
  // the site has a second operator, -x, to list. O1 is placed off every symmetry element to reach
  // the text for a general position.
  Add_Atom("Fe1", "Fe", {0, 0, 0, 0.5f, 0.5f});
  Add_Atom("O1", "O", {0.1f, 0.2f, 0.3f, 0.5f, 1.0f});
  Run_Setup::Phase_Atom_Setup(1);
  const Lines_Of sym = Lines(3);
  EXPECT_EQ(sym[1],
            "  -> Information on Atom: Fe1 at position:    0.00000   0.00000   0.00000"
            "  Multiplicity:   2");
  EXPECT_EQ(sym[2],
            "     List of symmetry operators and symmetry elements of the site point group:");
  EXPECT_EQ(sym[3].substr(0, 21), "     Operator  2:  -x");
  // The symbol of the symmetry element starts in column 49, counted from 0, after the padded
  // operator.
  EXPECT_EQ(sym[3].substr(49), "-1 0,0,0");
  EXPECT_EQ(sym[5], "     --> Complete orbit of the atom: Fe1");
  EXPECT_EQ(sym[7].substr(0, 19), "         Fe1(  1)  ");
  const auto general = std::find(sym.begin(), sym.end(),
                                 "     The above atom is in a general position (no constraints in "
                                 "atom positions)");
  EXPECT_NE(general, sym.end());
}

// Angles of the rigid body are given in degrees and used in radians. All slots from 6 to 16 start
// at 90, so a converted slot reads 1.5708 and an untouched one still reads 90.
TEST_F(Phase_Atoms_Test, RigidBodyAnglesBecomeRadians) {
  Set_Group(1, "P 1");
  Cell(5, 5, 5, 90, 90, 90);
  Phase(1).JBT = 4;
  Global().ICRYG = 3;
  // Two entries of parameter 4, which the reader names by its number.
  Global().NRELL = 2;
  // Both entries point to the same parameter, which makes its limits shared while each entry has a
  // step of its own.
  Arrays().ILI(1) = 4;
  Arrays().ILI(2) = 4;
  Arrays().NAMPAR(4).Set("ThRGB_C1");
  Arrays().VLIM1(4) = 0.0f;
  Arrays().VLIM2(4) = 180.0f;
  Arrays().DVX(1) = 10.0f;
  Arrays().DVX(2) = 5.0f;
  for (const char* label : {"C1", "C2"}) {
    Atom_Param_Record& a = Add_Atom(label, "C", {0, 0, 0, 0, 1});
    a.Vek = 1;
    for (int s = 6; s <= 16; ++s) a.Atom_Values[s] = 90.0f;
  }
  Run_Setup::Phase_Atom_Setup(1);
  const float half_pi = 1.5707964f;
  // "C1" passes the flag-digit test: P7, P8, P15; Imag 0: P10 and P11.
  EXPECT_NEAR(Atom(1).Atom_Values[7], half_pi, 1e-6f);
  EXPECT_NEAR(Atom(1).Atom_Values[15], half_pi, 1e-6f);
  EXPECT_NEAR(Atom(1).Atom_Values[10], half_pi, 1e-6f);
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[9], 90.0f);
  // The label "C2" does not pass the test that "C1" passes, so slot 7 keeps its degrees, while
  // slot 11 is converted for both atoms.
  EXPECT_FLOAT_EQ(Atom(2).Atom_Values[7], 90.0f);
  EXPECT_NEAR(Atom(2).Atom_Values[11], half_pi, 1e-6f);
  // The limit once, though both atoms and both entries reach the test;
  // each entry's step.
  EXPECT_NEAR(Arrays().VLIM2(4), 3.1415927f, 1e-6f);
  EXPECT_NEAR(Arrays().DVX(1), 0.17453292f, 1e-7f);
  EXPECT_NEAR(Arrays().DVX(2), 0.08726646f, 1e-7f);
  const Lines_Of lines = Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       std::string(15, ' ') +
                           "WARNING! (Angular parameters changed internally to radians:"),
            2);
}

TEST_F(Phase_Atoms_Test, SymmetryModeOnAnUnknownAtom) {
  Set_Group(1, "P 1");
  Cell(5, 5, 5, 90, 90, 90);
  Phase(1).JBT = 6;
  Add_Atom("Ti1", "Ti", {0, 0, 0, 0.5f, 1.0f});
  Mode_Vector_Record m;
  m.Nm = 1;
  // The mode names "TI1" while the atom is "Ti1". The difference in case alone is enough for the
  // label not to be found.
  m.Atm = "TI1";
  m.Irrep = "GM4-";
  m.Vx = 1.0f;
  m.Coeff = 0.5f;
  Phase(1).Mode_Vectors.push_back(m);
  // The vector and its count are separate, so both are updated when a mode is added by hand.
  Phase(1).N_vector_modes = 1;
  Run_Setup::Phase_Atom_Setup(1);
  const Lines_Of lines = Lines();
  const auto at = std::find(lines.begin(), lines.end(),
                            "  W A R N I N G! The following polarisation vector contribution not "
                            "applied");
  // The mode is left out and the run goes on. The reason appears in the listing two lines below
  // the heading and again as the last message of the sink.
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 2), "  The atom label TI1    is not in the asymmetric unit!");
  EXPECT_EQ(Run_Services::Message_Sink::Records().back().text,
            "  W A R N I N G! The atom label TI1    is not in the asymmetric unit! ");
}

// The amplitudes of the modes are kept with the first pattern of the run,
// whichever patterns the phase contributes to.
TEST_F(Phase_Atoms_Test, SymmetryModeAmplitudesOfTheFirstPattern) {
  Set_Group(1, "P 1");
  Cell(5, 5, 5, 90, 90, 90);
  Phase(1).JBT = 6;
  Add_Atom("Ti1", "Ti", {0, 0, 0, 0.5f, 1.0f});
  Phase(1).Num_Amplitudes = 2;
  Phase(1).Amplitude_Name[1] = "Q1";
  Phase(1).Amplitude_Name[2] = "Q2";
  Global().NPATT = 2;
  Pattern(2).Pattern_Used = 1;
  // Pattern 1 gets nothing from the phase and pattern 2 does, yet the values are stored with
  // pattern 1. Taking them from the first contributing pattern would miss them.
  Phase_Pattern(1, 1).Phase_Contributes = 0;
  Phase_Pattern(1, 2).Phase_Contributes = 1;
  Phase_Pattern(1, 1).Phase_Values[Phase_Slot::Further(1)] = 0.1f;
  Phase_Pattern(1, 1).Phase_Values[Phase_Slot::Further(2)] = -0.25f;
  // Q2 alone has a refinement code, so the two lines of the table differ in this column too.
  Phase_Pattern(1, 1).Phase_Codes[Phase_Slot::Further(2)] = 31.0f;
  Run_Setup::Phase_Atom_Setup(1);
  const Lines_Of lines = Lines();
  const auto at = std::find(lines.begin(), lines.end(),
                            "   Amplitude_Name         Amplitude_value      Refinement_code");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 3);
  EXPECT_EQ(*(at + 1), "      Q1                     0.100000              0.0000");
  EXPECT_EQ(*(at + 2), "      Q2                    -0.250000             31.0000");
}

// The harmonics of a "SASH" atom: the kind in its four columns, the frame
// and the indices of each coefficient.
TEST_F(Phase_Atoms_Test, HarmonicsOfASashAtom) {
  // The kind decides how many of the three stored indices are printed: klj shows two, giving "4 1"
  // and "6 2", and ylmp shows three, with the sign of the last.
  struct Case {
    const char* kind;
    const char* head;
    const char* indices;
  };
  const Case cases[] = {
      {"klj", "  Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   2",
       "  Indices of Klj (l,j):   4  1    6  2"},
      {"ylmp", "  Symmetry Adapted Spherical Harmonics: ylmp   Number of coefficients:   2",
       "  Indices of ylmp (l,m,p):   4  1  1    6  2 -1"}};
  Set_Group(1, "P 1");
  Cell(5, 5, 5, 90, 90, 90);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    Phase(1).Nat = 0;
    Atom_Param_Record& a = Add_Atom("Fe2", "SASH", {0.3f, 0.2f, 0.1f, 0.4f, 0.5f});
    a.N_t = 4;
    a.Spc = 1;
    Atom_Block_Records& blocks = Atom_Blocks();
    // The record is filled directly, so the count is set with it; Spc 1 of the atom goes with
    // record 1.
    blocks.SASH_Count = 1;
    SASH_Record& h = blocks.SASH[1];
    h.Kind = k.kind;
    h.N = 2;
    const int index[2][3] = {{4, 1, 1}, {6, 2, -1}};
    for (int c = 1; c <= 2; ++c)
      for (int i = 1; i <= 3; ++i) h.Index(i, c) = index[c - 1][i - 1];
    // Sets the diagonal of the frame, which makes its first printed row 1 0 0.
    for (int i = 1; i <= 3; ++i) h.Frame(i, i) = 1.0f;
    Run_Setup::Phase_Atom_Setup(1);
    const Lines_Of lines = Lines();
    const auto at = std::find(lines.begin(), lines.end(), k.head);
    ASSERT_NE(at, lines.end());
    // Six lines are needed from the heading on: the heading, the title of the matrix, its three
    // rows and the indices, which are therefore found at offset 5.
    ASSERT_GE(lines.end() - at, 6);
    EXPECT_EQ(*(at + 1), "  Transformation matrix to local cartesian axes:");
    EXPECT_EQ(*(at + 2), std::string(15, ' ') + "    1.0000    0.0000    0.0000");
    EXPECT_EQ(*(at + 5), k.indices);
  }
}

}  // namespace
