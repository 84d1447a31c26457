// The blocks of a phase after its space-group line: symmetry operators and
// magnetic symmetry, atoms of every layout, symmetry modes, rigid groups,
// the per-pattern phase parameters of powder and integrated-intensity
// patterns, propagation vectors and soft constraints; the automatic
// constraints of the set-up after the reading; and the small operations of
// the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;
using Pcr_Fixtures::Error_Lines;
using Pcr_Fixtures::Get;
namespace sink = Run_Services::Message_Sink;
namespace sg = ORBX_Space_Groups;

// Adds no members: it gives the reading tests a suite name of their own on top of Reading_Test.
// The tests of labels, integer formats and cell limits at the end are plain TESTs, as they need no
// reading of a control file.
class Phase_Block_Test : public Pcr_Fixtures::Reading_Test {};

// The warnings and notes of the reading, as given to the message services
// (the question for a data file that the fixtures do not have left out).
std::vector<std::string> Warnings() {
  // The texts stay in the order of the records, so a test that compares the whole list also checks
  // the order and the number of the messages. Both prefixes begin with a blank, and a text without
  // it is passed over.
  std::vector<std::string> w;
  for (const sink::Record& r : sink::Records())
    if (r.call == sink::Call::Entry &&
        (r.text.starts_with(" Warning") || r.text.starts_with(" Values")))
      w.push_back(r.text);
  return w;
}

// Gives the table index of the rotation part of an operator text. The tests compare a stored index
// with this one instead of with a typed number, so they hold for whatever place the matrix has in
// the table. The phase that comes with the text is dropped, and the magnetic phases are checked in
// rows of their own.
int Rotation_Index(const char* op) {
  sg::Int_Matrix3 r{};
  float phase = 0.0f;
  sg::Read_SymOp_Text(op, r, phase);
  int index = 0;
  sg::Rotation_Symbol_Index(r, 1, 36, index);
  return index;
}

// The meaning of a slot depends on the kind of pattern: 17 is the shape for constant wavelength
// but the extinction for time of flight, and 35 is Asy2 in one and x-Lambda/2 for integrated
// intensities. A row must therefore be read together with its fixture and its pattern number.
float Slot(int phase, int pattern, int slot) {
  return Phase_Pattern(phase, pattern).Phase_Values[slot];
}
// A code holds ten times the number of the parameter plus its multiplier: 21 is parameter 2 with
// multiplier 1, 200.5 is parameter 20 with 0.5, and -301 is parameter 30 with -1. Code 0 means
// fixed.
float Code(int phase, int pattern, int slot) {
  return Phase_Pattern(phase, pattern).Phase_Codes[slot];
}
// Angles written in radians are kept in degrees, so the expected value is converted from the
// digits of the fixture: 0.7854 gives 45.0001, not exactly 45. The result is rounded to float, the
// precision of the slots.
float Deg(double r) { return static_cast<float>(r * 180.0 / std::numbers::pi); }

// One row of a table for Check. A row that tests a condition returns a bool, which becomes 1 or 0,
// so its expected value is 1. The text in `what` often continues the row above it ("its code"), so
// rows should not be moved apart.
struct Value_Case {
  const char* fixture;
  const char* what;
  // A function and not a number, because the table is built before the fixture is read: a plain
  // Atom(1) in the row would be taken from the state before the reading. Check calls it once the
  // reading has succeeded.
  std::function<double()> value;
  double expected;
};

// Reads the fixtures named by the rows and compares the values row by row. A failed ASSERT in here
// returns from Check alone: the remaining rows are skipped, but the calling test goes on to its
// own expectations after the table.
void Check(const std::vector<Value_Case>& cases) {
  // Name of the fixture whose data are now in the records; empty before the first row, so the
  // first row starts a reading.
  std::string read;
  for (const Value_Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + ": " + c.what);
    // The comparison is by text, and successive rows of the same fixture share one reading. Rows
    // of one fixture belong together: with another fixture between them it would be read a second
    // time.
    if (read != c.fixture) {
      // Without this the messages of an earlier reading could mix with the new ones, and the tests
      // that compare Warnings() after the table would see both.
      sink::Clear();
      ASSERT_EQ(Pcr_Fixtures::Read(Get(c.fixture)), 0)
          << (Error_Lines().empty() ? "" : Error_Lines()[0]);
      read = c.fixture;
    }
    // The tolerance is relative, with an absolute floor for small values: an expected 99.2 may
    // differ by 0.00099, while an expected 0 or 0.0003 may differ by 0.00001. A row whose expected
    // value is far below 1e-5 would prove nothing.
    EXPECT_NEAR(c.value(), c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected)));
  }
}

// ---- atoms -------------------------------------------------------------------------

TEST_F(Phase_Block_Test, NuclearAtomsFormFactorsAndSASH) {
  // The betas lie in atom slots 13 to 18 (beta23 in 18) and the fourteen form factors in 19 to 32.
  // A negative kind stays negative and has no betas read, but -5 still has its form factors. One
  // row checks two integers at once: In 1 and Fin 2 give 10 * 1 + 2 = 12. Spc links an atom to its
  // SASH record, counted from 1: atom 4 to record 1, atom 5 to record 2.
  Check({
      {"atoms_nuclear", "label", [] { return Atom(1).Atom_Label == "Fe1"; }, 1},
      {"atoms_nuclear", "In and Fin kept", [] { return 10 * Atom(1).In + Atom(1).Fin; }, 12},
      {"atoms_nuclear", "comment from its #",
       [] { return Atom(1).Atom_Comment == "# anisotropic iron"; }, 1},
      {"atoms_nuclear", "code of y", [] { return Atom(1).Atom_Codes[2]; }, 31},
      {"atoms_nuclear", "beta23", [] { return Atom(1).Atom_Values[18]; }, 0.0003},
      {"atoms_nuclear", "its code", [] { return Atom(1).Atom_Codes[18]; }, 101},
      {"atoms_nuclear", "kind -2 reads no betas", [] { return Atom(2).Atom_Values[13]; }, 0},
      {"atoms_nuclear", "and keeps its kind", [] { return Atom(2).N_t; }, -2},
      {"atoms_nuclear", "form factor 1", [] { return Atom(3).Atom_Values[19]; }, 0.3},
      {"atoms_nuclear", "its code", [] { return Atom(3).Atom_Codes[19]; }, 111},
      {"atoms_nuclear", "form factor 14", [] { return Atom(3).Atom_Values[32]; }, 1.7},
      {"atoms_nuclear", "its code", [] { return Atom(3).Atom_Codes[32]; }, 121},
      {"atoms_nuclear", "SASH records", [] { return Records().Atom_Blocks.SASH_Count; }, 2},
      {"atoms_nuclear", "record of the first", [] { return Atom(4).Spc; }, 1},
      {"atoms_nuclear", "of the second", [] { return Atom(5).Spc; }, 2},
      {"atoms_nuclear", "kind in lower case",
       [] { return Records().Atom_Blocks.SASH[1].Kind == "klj"; }, 1},
      {"atoms_nuclear", "terms", [] { return Records().Atom_Blocks.SASH[1].N; }, 3},
      {"atoms_nuclear", "klj pair 3", [] { return Records().Atom_Blocks.SASH[1].Index(2, 3); }, 6},
      {"atoms_nuclear", "third index of klj stays 0",
       [] { return Records().Atom_Blocks.SASH[1].Index(3, 1); }, 0},
      {"atoms_nuclear", "zero frame is the identity",
       [] { return Records().Atom_Blocks.SASH[1].Frame(2, 2); }, 1},
      {"atoms_nuclear", "a frame summing below 1 too",
       [] { return Records().Atom_Blocks.SASH[2].Frame(3, 3); }, 1},
      {"atoms_nuclear", "ylmp triple 2", [] { return Records().Atom_Blocks.SASH[2].Index(2, 2); },
       -1},
      {"atoms_nuclear", "kind 5 reads betas", [] { return Atom(4).Atom_Values[13]; }, 0.6},
      {"atoms_nuclear", "kind -5 reads none", [] { return Atom(6).Atom_Values[13]; }, 0},
      {"atoms_nuclear", "but its form factors", [] { return Atom(6).Atom_Values[26]; }, 0.6},
      {"atoms_nuclear", "cell transformation", [] { return Phase(1).Cell_Transformation(2, 2); },
       2},
      {"atoms_nuclear", "its origin", [] { return Phase(1).Cell_Transformation_Origin[2]; }, 0.5},
      {"atoms_nuclear", "identity without Jdi 2", [] { return Phase(2).Cell_Transformation(3, 3); },
       1},
      {"atoms_nuclear", "profile matching fixes the atoms", [] { return Atom(7).Atom_Codes[1]; },
       0},
      {"atoms_nuclear", "every code", [] { return Atom(7).Atom_Codes[5]; }, 0},
      {"atoms_nuclear", "layered phase", [] { return Phase(2).Layer_Axis; }, 3},
  });
  // A coordinate beyond 1.2 and a strongly negative B warn; an occupancy of
  // -0.5 does not in this layout; a beta beyond 0.5 does; the layered
  // phase's coordinate of 1.3 does not.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            " Warning!!, Fractional coordidate of atom O1     exceeds 1.2!",
                            " Warning!!, Isotropic temperature factor of atom O1     is strongly "
                            "negative !",
                            " Warning!!, Some anisotropic Beta of atom C1     exceeds 0.5!"}));
}

// Atoms are numbered through all phases, so atom 3 belongs to phase 3 and atom 7 to phase 4. The
// same atom slots serve several layouts: slot 26 holds a QUAD value of atom 6, while slots 19 and
// 27 of atom 7 hold items of its first and second line, eight slots apart. A change of slots for
// one layout has to be weighed against the others.
TEST_F(Phase_Block_Test, MagneticLayoutsAndSymmetry) {
  // Rows that compare with Rotation_Index expect 1 for "equal", so a failure shows 0 against 1 and
  // not the two indices. The four phases differ in how their symmetry is given, and the rows
  // follow that order.
  Check({
      // Operators as matrices, two magnetic matrices each.
      {"magnetic_layouts", "operators", [] { return Phase(1).Nsym; }, 2},
      {"magnetic_layouts", "identity", [] { return Phase(1).SymOp_Index[1]; }, 1},
      {"magnetic_layouts", "inversion", [] { return Phase(1).SymOp_Index[2]; }, -1},
      {"magnetic_layouts", "magnetic matrix", [] { return Phase(1).MagOp_Index(2, 1); }, -1},
      {"magnetic_layouts", "its phase", [] { return Phase(1).MPhas(2, 1); }, 0.5},
      {"magnetic_layouts", "a matrix of the table",
       [] { return Phase(1).MagOp_Index(2, 2) == Rotation_Index("v,u,-w"); }, 1},
      {"magnetic_layouts", "group from the operators",
       [] { return Phase(1).Phase_SpaceGroup.Multiplicity; }, 2},
      {"magnetic_layouts", "vector of the atom kept", [] { return Atom(1).Vek; }, 2},
      {"magnetic_layouts", "it carries a moment", [] { return Phase(1).K_Used[2]; }, 1},
      {"magnetic_layouts", "Rz", [] { return Atom(1).Atom_Values[8]; }, 15},
      {"magnetic_layouts", "Ix", [] { return Atom(1).Atom_Values[9]; }, -14.5},
      {"magnetic_layouts", "MagPh last on its line", [] { return Atom(1).Atom_Values[12]; }, 0.25},
      {"magnetic_layouts", "its code", [] { return Atom(1).Atom_Codes[12]; }, 31},
      {"magnetic_layouts", "vectors not equivalent to their opposites",
       [] { return Phase(1).K_Not_Equiv; }, 1},
      {"magnetic_layouts", "chiral fraction", [] { return Slot(1, 1, 39); }, 0.7},
      {"magnetic_layouts", "its code", [] { return Code(1, 1, 39); }, 41},
      {"magnetic_layouts", "Irf 0 of a magnetic phase", [] { return Phase_Pattern(1, 1).Irf; }, -1},
      // Shubnikov operators: the centring copy is kept.
      {"magnetic_layouts", "Shubnikov operators", [] { return Phase(2).Nsym; }, 3},
      {"magnetic_layouts", "one magnetic matrix", [] { return Phase(2).MagMat; }, 1},
      {"magnetic_layouts", "multiplicity of the centring", [] { return Phase(2).Mult_Factor; }, 2},
      {"magnetic_layouts", "mx,my,-mz",
       [] { return Phase(2).MagOp_Index(1, 2) == Rotation_Index("u,v,-w"); }, 1},
      {"magnetic_layouts", "lines kept", [] { return Phase(2).Sym_Line_Count; }, 3},
      {"magnetic_layouts", "an equivalent opposite needs no chiral line",
       [] { return Phase(2).K_Not_Equiv; }, 0},
      // Time reversal of the symbol's operators.
      {"magnetic_layouts", "centric", [] { return Phase(3).Cen; }, 2},
      {"magnetic_layouts", "reduced set", [] { return Phase(3).Nsym; }, 1},
      {"magnetic_layouts", "time reversal of the centre", [] { return Phase(3).Time_Reversal[2]; },
       -1},
      {"magnetic_layouts", "MagMat", [] { return Phase(3).MagMat; }, 1},
      {"magnetic_layouts", "magnetic operator", [] { return Phase(3).MagOp_Index(1, 1); }, 1},
      // Nuclear and magnetic atoms.
      {"magnetic_layouts", "Vek without vectors", [] { return Atom(3).Vek; }, 0},
      {"magnetic_layouts", "moment of kind 1", [] { return Atom(3).Atom_Values[8]; }, 3},
      {"magnetic_layouts", "kind 3: moment", [] { return Atom(4).Atom_Codes[8]; }, 21},
      {"magnetic_layouts", "and betas", [] { return Atom(4).Atom_Values[15]; }, 0.01},
      {"magnetic_layouts", "vector 1 marked", [] { return Phase(3).K_Used[1]; }, 1},
      {"magnetic_layouts", "MULT: five pairs", [] { return Atom(5).Atom_Values[53]; }, 5.3},
      {"magnetic_layouts", "code of the last", [] { return Atom(5).Atom_Codes[53]; }, 51},
      {"magnetic_layouts", "exponents",
       [] { return Records().Atom_Blocks.Multipole[1].Exponents[5]; }, 4},
      {"magnetic_layouts", "missing exponent",
       [] { return Records().Atom_Blocks.Multipole[1].Exponents[6]; }, 0},
      {"magnetic_layouts", "frame by labels",
       [] { return Records().Atom_Blocks.Multipole[1].Frame_Mode; }, -1},
      {"magnetic_layouts", "frame text",
       [] {
         // The blanks count, as the text is compared as a whole: a reader that trimmed the front
         // or closed up the columns of the labels would make this row 0.
         return Records().Atom_Blocks.Multipole[1].Frame_Text == "   2   3 Ni1    Fe1    Fe2    O1";
       },
       1},
      {"magnetic_layouts", "zero axis is c",
       [] { return Records().Atom_Blocks.Multipole[1].Axis[3]; }, 1},
      {"magnetic_layouts", "QUAD: two pairs", [] { return Atom(6).Atom_Values[26]; }, 0.2},
      {"magnetic_layouts", "its record", [] { return Atom(6).Spc; }, 2},
      {"magnetic_layouts", "angle", [] { return Records().Atom_Blocks.Multipole[2].Angle; }, 30},
      // Lines per propagation vector, displacement matrices.
      {"magnetic_layouts", "kept lines with the comment", [] { return Phase(4).Sym_Line_Count; },
       4},
      {"magnetic_layouts", "displacement phase", [] { return Phase(4).DPhas(1, 1); }, 0.25},
      {"magnetic_layouts", "displacement matrix", [] { return Phase(4).DispOp_Index(1, 1); }, 1},
      {"magnetic_layouts", "magnetic matrix",
       [] { return Phase(4).MagOp_Index(1, 1) == Rotation_Index("u,-v,w"); }, 1},
      {"magnetic_layouts", "its phase", [] { return Phase(4).MPhas(1, 1); }, 0.5},
      {"magnetic_layouts", "block begun", [] { return Phase(4).K_Used_15[0]; }, 1},
      {"magnetic_layouts", "line with a moment", [] { return Phase(4).K_Used_15[2]; }, 1},
      {"magnetic_layouts", "line without", [] { return Phase(4).K_Used_15[1]; }, 0},
      {"magnetic_layouts", "line 1, slot 19", [] { return Atom(7).Atom_Values[19]; }, 1},
      {"magnetic_layouts", "line 2, slot 27", [] { return Atom(7).Atom_Values[27]; }, 2},
      {"magnetic_layouts", "Mag of line 1", [] { return Atom(7).K_Line_Mag[1]; }, 1},
      {"magnetic_layouts", "Vek of line 2", [] { return Atom(7).K_Line_Vek[2]; }, 1},
  });
  // The moment warning of Co comes twice because it is given by component and judged by size
  // without sign: Rz of 15 and Ix of -14.5 both lie beyond 14. The negative occupancy of Mn1,
  // -0.2, warns in this layout, whereas the nuclear layout lets -0.5 pass.
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{
                " Warning!!, Some magnetic moment component of atom Co     exceeds 14 muB!",
                " Warning!!, Some magnetic moment component of atom Co     exceeds 14 muB!",
                " Warning!!, Fractional coordinate of atom Fe1    exceeds 1.2!",
                " Warning!!, Occupation factor of atom Mn1    is negative !",
                " Warning!!, Some anisotropic Beta of atom Mn1    exceeds 0.5!"}));
}

// Mag and Vek stay as written, whatever sets and vectors the phase gives;
// an atom with Mag 0 marks no vector, one with another Mag marks max(Vek, 1).
TEST_F(Phase_Block_Test, MagneticAtomsKeepTheirSetAndVectorAsWritten) {
  // One change of the fixture's text and what must be stored after reading it. The replacements
  // are pairs of the text to find and the text to put there, so the first of each pair has to
  // match the fixture to the blank.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> replacements;
    int phase, atom, mag, vek;
    std::vector<int> marked;  // K_Used(phase, 1..3)
  };
  // With vector -2 the mark goes to max(-2, 1) = 1, hence {1, 0, 0}. The last case sets both iron
  // atoms to Mag 0: had Fe2 kept Mag 1 with Vek 0, it would mark vector max(0, 1) = 1 and hide
  // what Fe1 does.
  const std::vector<Case> cases = {
      {"a set beyond the two matrices", {{"Co   MCO2  1  2", "Co   MCO2  3  2"}}, 1, 1, 3, 2,
       {0, 1, 0}},
      {"a vector beyond the two given", {{"Co   MCO2  1  2", "Co   MCO2  1  3"}}, 1, 1, 1, 3,
       {0, 0, 1}},
      {"a negative vector whose next one is missing",
       {{"Co   MCO2  1  2", "Co   MCO2  1 -2"}},
       1,
       1,
       1,
       -2,
       {1, 0, 0}},
      {"Mag 0", {{"Co   MCO2  1  2", "Co   MCO2  0  2"}}, 1, 1, 0, 2, {0, 0, 0}},
      {"Mag 0 in the nuclear-and-magnetic layout",
       {{"Fe1  MFE3  1  2", "Fe1  MFE3  0  2"}, {"Fe2  MFE3  1  0", "Fe2  MFE3  0  0"}},
       3,
       3,
       0,
       0,
       {0, 0, 0}},
  };
  // The fixture itself is left as it is; Variant returns a changed copy of its text, so the cases
  // do not build on one another.
  const auto& f = Get("magnetic_layouts");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the body of a test a failed ASSERT ends the whole test, so the cases after an unreadable
    // one are not tried.
    ASSERT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, c.replacements)), 0)
        << (Error_Lines().empty() ? "" : Error_Lines()[0]);
    EXPECT_EQ(Atom(c.atom).Mag, c.mag);
    EXPECT_EQ(Atom(c.atom).Vek, c.vek);
    // The three marks are put in one vector so that a failure shows them together. Going from {0,
    // 1, 0} to {0, 0, 1} also proves that the marks of the reading before do not stay.
    EXPECT_EQ((std::vector<int>{Phase(c.phase).K_Used[1], Phase(c.phase).K_Used[2],
                                Phase(c.phase).K_Used[3]}),
              c.marked);
  }
}

// The betas are checked between their value and codes lines, so that a
// codes line that does not read still has its warnings; the
// nuclear-and-magnetic layout checks them once both lines are read.
TEST_F(Phase_Block_Test, BetaWarningsComeBeforeAnUnreadableCodesLine) {
  // The betas text has to be exactly the two lines of the fixture, as it is what Variant searches
  // for; `warned` tells whether the warning must come although the reading fails.
  struct Case {
    const char* what;
    const char* fixture;
    std::string betas;  // the value line and its codes line
    const char* label;
    bool warned;
  };
  // A codes line of six zeros in columns nine wide. The last case needs a seventh item, so it cuts
  // the line end off and adds one more column.
  const std::string six = "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  const std::vector<Case> cases = {
      {"kind 2, nuclear layout", "atoms_nuclear",
       "  0.00400  0.00500  0.00600  0.00010 -0.00020  0.00030\n"
       "                  51.00    61.00    71.00    81.00    91.00   101.00\n",
       "Fe1", true},
      {"kind 5 (SASH), nuclear layout", "atoms_nuclear",
       "  0.60000  0.00100  0.00100  0.00000  0.00000  0.00000\n" + six, "C1", true},
      {"kind 2, lines per vector", "magnetic_layouts",
       "  0.01000  0.01000  0.80000  0.00000  0.00000  0.00000\n" + six, "Mn1", true},
      {"kind 3, nuclear-and-magnetic layout", "magnetic_layouts",
       "  0.01000  0.01000  0.01000  0.00000  0.00000  0.00000\n" + six.substr(0, six.size() - 1) +
           "     0.00\n",
       "Fe2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& f = Get(c.fixture);
    // Puts 0.6, which is beyond the limit of 0.5, in place of the first beta and an "x" in place
    // of the codes line. The first column is 9 characters wide and the line end stands at position
    // 54, so substr(9, 46) takes the other five betas with their line end. The "x" then stands
    // alone on the next line.
    const std::string unreadable = "  0.60000" + c.betas.substr(9, c.betas.find('\n') - 8) + "x\n";
    // The reading that follows is meant to fail, and its warnings are wanted without those of the
    // case before.
    sink::Clear();
    EXPECT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{c.betas, unreadable}})), 7);
    // The label is padded to six characters, as the message writes it: "Fe1" gets three blanks,
    // then comes the blank before "exceeds". The label may not be longer than six, since the
    // unsigned difference 6 - strlen would wrap to a huge count.
    const std::string warning = " Warning!!, Some anisotropic Beta of atom " +
                                std::string(c.label) + std::string(6 - std::strlen(c.label), ' ') +
                                " exceeds 0.5!";
    const std::vector<std::string> w = Warnings();
    // Searches for the one message instead of comparing the list, because the fixtures give other
    // warnings of their own, such as the coordinate of O1, before the reading stops.
    EXPECT_EQ(std::find(w.begin(), w.end(), warning) != w.end(), c.warned) << warning;
  }
}

// In the nuclear-and-magnetic layout the codes line of the betas has seven
// items, as the moment codes line: a seventh that is no number makes it
// unreadable, a number there is not used.
TEST_F(Phase_Block_Test, NuclearMagneticBetaCodesLineHasSevenItems) {
  // The atom under test is the fourth, of kind 3, whose moments and betas are both read; the fifth
  // follows it in the file and serves as a check that the reader is still in step.
  const auto& f = Get("magnetic_layouts");
  const std::string betas = "  0.01000  0.01000  0.01000  0.00000  0.00000  0.00000\n";
  const std::string codes = "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  // Replaces the codes line by way of the betas above it: a line of seven zeros alone could belong
  // to another atom, but the two lines together name the place.
  const auto with_codes = [&](const std::string& line) {
    return Pcr_Fixtures::Variant(f, {{betas + codes, betas + line}});
  };
  ASSERT_EQ(Pcr_Fixtures::Read(f, with_codes("  11.00  21.00  31.00  41.00  51.00  61.00  71.00\n")),
            0);
  EXPECT_FLOAT_EQ(Atom(4).Atom_Codes[13], 11.0f);
  EXPECT_FLOAT_EQ(Atom(4).Atom_Codes[18], 61.0f);
  // The seven codes are 11 to 71. The first six go to slots 13 to 18, so a seventh that was stored
  // would show up here as 71 in slot 19.
  EXPECT_FLOAT_EQ(Atom(4).Atom_Codes[19], 0.0f);
  EXPECT_FLOAT_EQ(Atom(5).Atom_Values[53], 5.3f);  // the next atom read as before
  EXPECT_EQ(Pcr_Fixtures::Read(f, with_codes("  11.00  21.00  31.00  41.00  51.00  61.00  x\n")),
            7);
  // The first line is taken by subscript next, which is undefined for an empty list, so the test
  // must stop here if there is none.
  ASSERT_FALSE(Error_Lines().empty());
  EXPECT_EQ(Error_Lines()[0], " FindFMT: invalid character in a numeric field !");
}

// The writer puts the whole six-character label in front of every magnetic
// layout (its header columns are laid out for six), as the atoms dialogs
// take it: the reader takes six there too.
TEST_F(Phase_Block_Test, MagneticLayoutsTakeSixCharacterLabels) {
  const Pcr_Fixtures::Fixture& f = Get("magnetic_layouts");
  // Each new label fills the six characters and is followed by one blank, where the old text had
  // the label in five columns with no blank promised beyond them. The rest of the line moves two
  // columns to the right, so these texts also show that the items after the label are not tied to
  // fixed columns.
  const std::string text = Pcr_Fixtures::Variant(f, {{"Co   MCO2", "Co2sit MCO2"},
                                                     {"Mn   MMN3", "Mn3sit MMN3"},
                                                     {"Fe2  MFE3", "Fe2sit MFE3"},
                                                     {"Mn1  MMN2", "Mn1sit MMN2"}});
  ASSERT_EQ(Pcr_Fixtures::Read(f, text), 0) << (Error_Lines().empty() ? "" : Error_Lines()[0]);
  // One atom for each magnetic layout, with the label and the type it must have. A reader that
  // took five characters would leave the sixth to the type, so the two are checked together.
  struct Label_Case {
    int atom;
    const char* layout;
    const char* label;
    const char* typ;
  };
  for (const Label_Case& c : {Label_Case{1, "moments along the axes", "Co2sit", "MCO2"},
                              Label_Case{2, "spherical moments", "Mn3sit", "MMN3"},
                              Label_Case{4, "nuclear and magnetic", "Fe2sit", "MFE3"},
                              Label_Case{7, "lines per vector", "Mn1sit", "MMN2"}}) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(Atom(c.atom).Atom_Label, c.label);
    EXPECT_EQ(Atom(c.atom).Typ, c.typ);
  }
  // Values that stand behind the moved labels: the Rz of the first atom and the number of lines
  // per vector of the seventh. They prove that the longer label pushed no item into the place of
  // another.
  EXPECT_FLOAT_EQ(Atom(1).Atom_Values[8], 15.0f);
  EXPECT_EQ(Atom(7).Nki, 2);
}

// Amplitude n lies in phase slot 97 + n, and so do the TLS values: amplitude 5 is in slot 102, L11
// in 98. The slots in use follow from it, 97 + 6 = 103 for the mode phase and 99 for the rigid
// phase. Names and flags of amplitudes count from 1, but Mode_Vectors counts from 0. A flag is 1
// for selected, 0 for deselected and -1 when the file says nothing.
TEST_F(Phase_Block_Test, SymmetryModesAndRigidGroups) {
  // In the rigid phase the conversion of a head reaches its members: the members after atoms 3 and
  // 7 are converted as well, while atom 6, in the group whose head keeps kind 0, stays as written.
  // The angles in radians are expected in degrees through Deg, but a cylindrical z is a length and
  // must not be scaled.
  Check({
      {"modes_rigid", "modes present", [] { return Global().Modes_Present; }, 1},
      {"modes_rigid", "vectors", [] { return Phase(1).N_vector_modes; }, 3},
      {"modes_rigid", "vector atom", [] { return Phase(1).Mode_Vectors[1].Atm == "O"; }, 1},
      {"modes_rigid", "its representation", [] { return Phase(1).Mode_Vectors[2].Irrep == "GM4-"; },
       1},
      {"modes_rigid", "component", [] { return Phase(1).Mode_Vectors[1].Vz; }, -1},
      {"modes_rigid", "coefficient", [] { return Phase(1).Mode_Vectors[2].Coeff; }, 0.5},
      {"modes_rigid", "mode of the vector", [] { return Phase(1).Mode_Vectors[0].Nm; }, 1},
      {"modes_rigid", "amplitudes", [] { return Phase(1).Num_Amplitudes; }, 6},
      {"modes_rigid", "Furth", [] { return Phase(1).Furth; }, 6},
      {"modes_rigid", "flag 1 unspecified", [] { return Phase(1).Amplitude_Flags[1]; }, -1},
      {"modes_rigid", "flag 2 selected", [] { return Phase(1).Amplitude_Flags[2]; }, 1},
      {"modes_rigid", "flag 4 deselected", [] { return Phase(1).Amplitude_Flags[4]; }, 0},
      {"modes_rigid", "flag 5 selected", [] { return Phase(1).Amplitude_Flags[5]; }, 1},
      {"modes_rigid", "flag 6 unspecified", [] { return Phase(1).Amplitude_Flags[6]; }, -1},
      {"modes_rigid", "maximum amplitude", [] { return Phase(1).Max_Amplitude; }, 0.75},
      {"modes_rigid", "its flag", [] { return Phase(1).Max_Amplitude_Flag; }, -1},
      {"modes_rigid", "amplitude name", [] { return Phase(1).Amplitude_Name[5] == "Q5"; }, 1},
      {"modes_rigid", "amplitude 5", [] { return Slot(1, 1, 102); }, 0.3},
      {"modes_rigid", "its code", [] { return Code(1, 1, 102); }, 21},
      {"modes_rigid", "slots in use", [] { return Phase(1).Phase_Param_Count; }, 103},
      {"modes_rigid", "transformation after the modes",
       [] { return Phase(1).Cell_Transformation(2, 1); }, -1},
      {"modes_rigid", "its origin", [] { return Phase(1).Cell_Transformation_Origin[3]; }, 0.25},
      // Rigid groups.
      {"modes_rigid", "spherical to Cartesian: x", [] { return Atom(3).Atom_Values[9]; }, 1},
      {"modes_rigid", "y", [] { return Atom(3).Atom_Values[10]; }, 0},
      {"modes_rigid", "kind afterwards", [] { return Atom(3).Mag; }, 1},
      {"modes_rigid", "head with a digit 1", [] { return Atom(3).N_t; }, 0},
      {"modes_rigid", "origin of the group", [] { return Atom(3).Atom_Values[13]; }, 0.2},
      {"modes_rigid", "member converted", [] { return Atom(4).Atom_Values[10]; }, 1.5},
      {"modes_rigid", "member's kind", [] { return Atom(4).Mag; }, 1},
      {"modes_rigid", "head without digits", [] { return Atom(5).N_t; }, 2},
      {"modes_rigid", "keeps kind 0", [] { return Atom(5).Mag; }, 0},
      {"modes_rigid", "and unit 0", [] { return Atom(5).Vek; }, 0},
      {"modes_rigid", "member of that group unchanged", [] { return Atom(6).Atom_Values[10]; }, 3},
      {"modes_rigid", "theta of a head in radians", [] { return Atom(7).Atom_Values[7]; },
       Deg(1.57079)},
      {"modes_rigid", "chi", [] { return Atom(7).Atom_Values[15]; }, Deg(0.5236)},
      {"modes_rigid", "cylindrical phi", [] { return Atom(7).Atom_Values[10]; }, Deg(0.7854)},
      {"modes_rigid", "cylindrical z untouched", [] { return Atom(7).Atom_Values[11]; }, 2},
      {"modes_rigid", "unit made positive", [] { return Atom(7).Vek; }, 1},
      {"modes_rigid", "member H1A (no flag digit)", [] { return Atom(8).Atom_Values[10]; },
       Deg(1.5708)},
      {"modes_rigid", "its kind", [] { return Atom(8).Mag; }, 2},
      {"modes_rigid", "TLS name", [] { return Phase(2).Amplitude_Name[1] == "L11"; }, 1},
      {"modes_rigid", "TLS value", [] { return Slot(2, 1, 98); }, 0.01},
      {"modes_rigid", "its code", [] { return Code(2, 1, 98); }, 41},
      {"modes_rigid", "slots of the rigid phase", [] { return Phase(2).Phase_Param_Count; }, 99},
  });
  // The command at the end of the title is kept there. The title must have at least 7 characters:
  // for a shorter one size() - 7 wraps round and substr throws, which would fail the test by an
  // exception.
  EXPECT_EQ(Phase(1).Phase_Title.substr(Phase(1).Phase_Title.size() - 7), "FIX xyz");
}

// ---- phase parameters ------------------------------------------------------------------

// The reciprocal metric of a cell: A = G*11 ... and E = 2 G*13.
ORBX_Cell::Cell_Type Metric(float a, float b, float c, float alpha, float beta, float gamma) {
  // Gives expected values from the cell constants, so that the monoclinic rows need no typed
  // digits. The array GR counts from 0: the element called G*13 is GR[0][2].
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {alpha, beta, gamma}, cell, "A");
  return cell;
}

// The metric lies in slots 6 to 11 in the order A, B, C, F, E, D. For hexagonal axes D equals A,
// because 2 G*12 = 2 a*^2 cos 60 = a*^2; with a = 5 both are 4/75. Special reflections take five
// slots each from 98 on and run through the phases: the two of phase 1 fill 98 to 107, so phase 2
// starts at 108 and its three end at 122.
TEST_F(Phase_Block_Test, ConstantWavelengthBlocks) {
  // These constants repeat the cell of phase 1 in cw_options and must change with it, as the rows
  // on the metric and on 1/d^2 of the axes are compared with the result.
  static const ORBX_Cell::Cell_Type mono = Metric(5.15f, 5.21f, 5.31f, 90.0f, 99.2f, 90.0f);
  // Each preferred orientation axis has two slots from 85 on, first r and then its fraction, and
  // the code of the last fraction is 0 because it follows from the others. With the two axes of
  // phase 1 that is slot 88; with the single axis of phase 2 it is slot 86, which in phase 1 keeps
  // its code 31.
  Check({
      {"cw_options", "shape of Npr 7 is 0", [] { return Slot(1, 1, 17); }, 0},
      {"cw_options", "its code kept", [] { return Code(1, 1, 17); }, 21},
      {"cw_options", "strain model", [] { return Phase(1).Strain_Model; }, 2},
      {"cw_options", "size model", [] { return Phase(1).Size_Model; }, -2},
      {"cw_options", "LorSiz", [] { return Slot(1, 1, 51); }, 5},
      {"cw_options", "cell info", [] { return Phase(1).Cell_Info == "# baddeleyite"; }, 1},
      {"cw_options", "Asy1", [] { return Slot(1, 1, 14); }, 0.01},
      {"cw_options", "Asy2", [] { return Slot(1, 1, 35); }, 0.02},
      {"cw_options", "S_L", [] { return Slot(1, 1, 41); }, 0.05},
      {"cw_options", "D_L", [] { return Slot(1, 1, 42); }, 0.06},
      {"cw_options", "Zero_ph", [] { return Slot(1, 1, 95); }, 0.001},
      {"cw_options", "SySin_ph", [] { return Slot(1, 1, 97); }, 0.003},
      {"cw_options", "axes", [] { return Phase_Pattern(1, 1).naxes; }, 2},
      {"cw_options", "steps stay 0 with Nor 2", [] { return Phase_Pattern(1, 1).N_Int_steps; }, 0},
      {"cw_options", "axis 2", [] { return Phase_Pattern(1, 1).PO_Axis_Hkl(3, 2); }, 1},
      {"cw_options", "MD-r 0 becomes 1", [] { return Slot(1, 1, 85); }, 1},
      {"cw_options", "fraction 1", [] { return Slot(1, 1, 86); }, 0.7},
      {"cw_options", "its code", [] { return Code(1, 1, 86); }, 31},
      {"cw_options", "last fraction follows", [] { return Code(1, 1, 88); }, 0},
      {"cw_options", "1/d^2 of axis 1", [] { return Phase_Pattern(1, 1).PO_Axis_Hkl(4, 1); },
       mono.GR[0][0]},
      {"cw_options", "of axis 2", [] { return Phase_Pattern(1, 1).PO_Axis_Hkl(4, 2); },
       mono.GR[2][2]},
      {"cw_options", "W2", [] { return Slot(1, 1, 45); }, 0.03},
      {"cw_options", "Shift3", [] { return Slot(1, 1, 40); }, 0.003},
      {"cw_options", "ModS", [] { return Phase(1).ModS; }, -2},
      {"cw_options", "n4 of condition 1", [] { return Phase(1).Shift_Cond(4, 1); }, 2},
      {"cw_options", "n3 of condition 2", [] { return Phase(1).Shift_Cond(3, 2); }, 1},
      {"cw_options", "shift of condition 2", [] { return Slot(1, 1, 65); }, 0.02},
      {"cw_options", "its code", [] { return Code(1, 1, 65); }, 51},
      {"cw_options", "size conditions of zeros", [] { return Phase(1).Size_Cond_Zero_Count; }, 1},
      {"cw_options", "size condition 2", [] { return Phase(1).Size_Cond_Values(4, 2); }, 2},
      {"cw_options", "its parameter", [] { return Slot(1, 1, 52); }, 6},
      {"cw_options", "its code", [] { return Code(1, 1, 52); }, 61},
      {"cw_options", "strain of 2/m", [] { return Slot(1, 1, 22); }, 5},
      {"cw_options", "second line", [] { return Slot(1, 1, 26); }, 9},
      {"cw_options", "its code", [] { return Code(1, 1, 26); }, 71},
      {"cw_options", "Lorentzian strain", [] { return Slot(1, 1, 33); }, 0.5},
      {"cw_options", "its code", [] { return Code(1, 1, 33); }, 81},
      {"cw_options", "special reflection 2",
       [] { return Phase_Pattern(1, 1).Special_Reflections[1].l; }, 1},
      {"cw_options", "its values from slot 98", [] { return Slot(1, 1, 103); }, 1.1},
      {"cw_options", "a code among them", [] { return Code(1, 1, 105); }, 91},
      {"cw_options", "metric A", [] { return Slot(1, 1, 6); }, mono.GR[0][0]},
      {"cw_options", "metric B", [] { return Slot(1, 1, 7); }, mono.GR[1][1]},
      {"cw_options", "metric F of unique axis b", [] { return Slot(1, 1, 9); }, 0},
      {"cw_options", "metric E", [] { return Slot(1, 1, 10); }, 2 * mono.GR[0][2]},
      {"cw_options", "metric D", [] { return Slot(1, 1, 11); }, 0},
      {"cw_options", "cell constant beta", [] { return Phase_Pattern(1, 1).Cell_Constants[5]; },
       99.2},
      {"cw_options", "second wavelength widths", [] { return Pattern(1).Lambda2_UVW; }, 1},
      // The hexagonal phase.
      {"cw_options", "A = 4/(3 a^2)", [] { return Slot(2, 1, 6); }, 4.0 / 75.0},
      {"cw_options", "B = A", [] { return Slot(2, 1, 7); }, 4.0 / 75.0},
      {"cw_options", "C", [] { return Slot(2, 1, 8); }, 1.0 / 64.0},
      {"cw_options", "F", [] { return Slot(2, 1, 9); }, 0},
      {"cw_options", "E", [] { return Slot(2, 1, 10); }, 0},
      {"cw_options", "D = A", [] { return Slot(2, 1, 11); }, 4.0 / 75.0},
      {"cw_options", "code of D follows a", [] { return Code(2, 1, 11); }, 101},
      {"cw_options", "size axis", [] { return Phase(2).Size_Axis[3]; }, 1},
      {"cw_options", "its 1/d^2", [] { return Phase(2).Size_Axis[4]; }, 1.0 / 64.0},
      {"cw_options", "five more strain terms", [] { return Slot(2, 1, 25); }, 5},
      {"cw_options", "second-order shift of 6/mmm", [] { return Slot(2, 1, 65); }, 0.2},
      {"cw_options", "fourth-order", [] { return Slot(2, 1, 72); }, 0.5},
      {"cw_options", "Lorentzian strain", [] { return Slot(2, 1, 33); }, 0.25},
      {"cw_options", "single fraction follows", [] { return Code(2, 1, 86); }, 0},
      {"cw_options", "reflections after those of phase 1", [] { return Slot(2, 1, 108); }, 2.1},
      {"cw_options", "the last of them", [] { return Slot(2, 1, 122); }, 4.5},
  });
}

// The special reflections count in the memory figure as one table of h, k,
// l and the vector number, 4-byte integers, for at least 200 reflections by
// phase and by pattern, made once: the two phases that have some (2 and 3)
// add it once between them.
TEST_F(Phase_Block_Test, SpecialReflectionsCountOnceInTheMemoryFigure) {
  ASSERT_EQ(Pcr_Fixtures::Read(Get("cw_options")), 0);
  // The numbers of phases and patterns are factors of the expected size below, so the test stops
  // if the fixture no longer has these.
  ASSERT_EQ(Global().NPHASE, 2);
  ASSERT_EQ(Global().NPATT, 1);
  // The figure has to be taken before the arrays are given back and made again, as both steps
  // change the counter.
  const long long read = Arrays().Array_Memory_Counter;
  Deallocate_Arrays();
  Allocate_Arrays();  // the arrays of the reading alone
  // What remains is the table alone: 4 integers of 4 bytes for 200 reflections, 2 phases and 1
  // pattern, 6400 bytes. If both phases had added it, the difference would be 12800.
  EXPECT_EQ(read - Arrays().Array_Memory_Counter, 4 * 4 * 200 * 2 * 1);
}

// In the pattern of integrated intensities the scale factors skip two slots. Sc6 is in slot 12,
// Ext1 takes 13, Sc7 to Sc21 lie in slot 13 + n (20 to 34), x-Lambda/2 takes 35, and Sc22 to Sc24
// lie in 14 + n (36 to 38). The rows test both sides of each gap, so that a plain loop over the
// slots would fail.
TEST_F(Phase_Block_Test, TimeOfFlightAndIntegratedIntensityBlocks) {
  // The three patterns have cells that differ slightly, 3.21 and 3.22 for a, so a value taken from
  // the wrong pattern shows. For pattern 2 the expected A is 4 / (3 * 3.22^2) = 0.1286.
  Check({
      {"phase_kinds", "cell of pattern 1", [] { return Phase_Pattern(1, 1).Cell_Constants[1]; },
       3.21},
      {"phase_kinds", "of pattern 2", [] { return Phase_Pattern(1, 2).Cell_Constants[1]; }, 3.22},
      {"phase_kinds", "of pattern 3", [] { return Phase_Pattern(1, 3).Cell_Constants[3]; }, 5.23},
      {"phase_kinds", "metric of pattern 2", [] { return Slot(1, 2, 6); },
       4.0 / (3.0 * 3.22 * 3.22)},
      {"phase_kinds", "phase cell from pattern 1", [] { return Phase(1).Phase_Cell.lengths[0]; },
       3.21},
      {"phase_kinds", "reflections of phase 1", [] { return Slot(1, 1, 107); }, 1.5},
      {"phase_kinds", "of phase 2 after them", [] { return Slot(2, 1, 112); }, 7.5},
      {"phase_kinds", "its code", [] { return Code(2, 1, 112); }, 61},
      {"phase_kinds", "extinction of time of flight", [] { return Slot(1, 2, 17); }, 0.3},
      {"phase_kinds", "its code", [] { return Code(1, 2, 17); }, 21},
      {"phase_kinds", "none for profile matching", [] { return Slot(2, 2, 17); }, 0},
      {"phase_kinds", "nor its code", [] { return Code(2, 2, 17); }, 0},
      {"phase_kinds", "Gamma-1", [] { return Slot(1, 2, 47); }, 1.5},
      {"phase_kinds", "beta1t", [] { return Slot(1, 2, 63); }, 0.4},
      {"phase_kinds", "absorption pair", [] { return Slot(1, 2, 42); }, 0.02},
      {"phase_kinds", "integrated kind", [] { return Phase_Pattern(1, 3).Irf; }, 4},
      {"phase_kinds", "Sc6", [] { return Slot(1, 3, 12); }, 1.5},
      {"phase_kinds", "Sc7", [] { return Slot(1, 3, 20); }, 1.6},
      {"phase_kinds", "Sc13", [] { return Slot(1, 3, 26); }, 2.2},
      {"phase_kinds", "Sc21", [] { return Slot(1, 3, 34); }, 3.0},
      {"phase_kinds", "Sc22 after x-Lambda/2", [] { return Slot(1, 3, 36); }, 3.1},
      {"phase_kinds", "Sc24", [] { return Slot(1, 3, 38); }, 3.3},
      {"phase_kinds", "x-Lambda/2", [] { return Slot(1, 3, 35); }, 0.05},
      {"phase_kinds", "Ext1", [] { return Slot(1, 3, 13); }, 0.1},
      {"phase_kinds", "its code asks for the model", [] { return Phase(1).Ext_Model; }, 1},
      {"phase_kinds", "cell not refined on intensities", [] { return Code(1, 3, 6); }, 0},
      {"phase_kinds", "metric of intensities", [] { return Slot(1, 3, 8); }, 1.0 / (5.23 * 5.23)},
      {"phase_kinds", "no strain model there", [] { return Phase(1).Strain_Model; }, 0},
  });
}

// ---- automatic constraints -------------------------------------------------------------

TEST_F(Phase_Block_Test, AutomaticConstraintsOfThePhases) {
  // For a cubic cell beta11 = B a*^2 / 4 with a* = 1/a. Here B is 0.8 and a is 3.9, which gives
  // 0.01315.
  const float b_to_beta = 0.8f / 4.0f / (3.9f * 3.9f);
  // The codes show the order in which numbers are given. The file uses numbers up to 7; the SAME
  // pair takes 8 (81), the cell 9 (91), B of O1 16 (161), the shared y 20 (200.5), and the general
  // position 24 (240.5). The five betas after beta11 take 25 to 29 (251 to 291) and the vector
  // takes 30 (301), the final maximum. A step moved in the set-up shifts the numbers after it.
  Check({
      {"auto_constraints", "numbers in use", [] { return Global().Maximum_Lcode; }, 30},
      {"auto_constraints", "cell a", [] { return Code(1, 1, 6); }, 91},
      {"auto_constraints", "cubic b follows", [] { return Code(1, 1, 7); }, 91},
      {"auto_constraints", "angles fixed", [] { return Code(1, 1, 9); }, 0},
      {"auto_constraints", "centre of m-3m", [] { return Atom(1).Atom_Codes[1]; }, 0},
      {"auto_constraints", "B code kept", [] { return Atom(1).Atom_Codes[4]; }, 21},
      {"auto_constraints", "VARY b_O1", [] { return Atom(3).Atom_Codes[4]; }, 161},
      {"auto_constraints", "FIX x_Fe1", [] { return Atom(4).Atom_Codes[1]; }, 0},
      {"auto_constraints", "y of x,y,y with the multiplier", [] { return Atom(4).Atom_Codes[2]; },
       200.5},
      {"auto_constraints", "z follows y", [] { return Atom(4).Atom_Codes[3]; }, 200.5},
      {"auto_constraints", "SAME sets B", [] { return Atom(4).Atom_Values[4]; }, 0.5},
      {"auto_constraints", "and ties it", [] { return Atom(4).Atom_Codes[4]; }, 81},
      {"auto_constraints", "mixed site shares y", [] { return Atom(5).Atom_Codes[2]; }, 200.5},
      {"auto_constraints", "and B", [] { return Atom(5).Atom_Codes[4]; }, 81},
      {"auto_constraints", "but keeps its B value", [] { return Atom(5).Atom_Values[4]; }, 0.7},
      {"auto_constraints", "fixed type", [] { return Atom(6).Atom_Codes[4]; }, 0},
      {"auto_constraints", "fixed type positions", [] { return Atom(6).Atom_Codes[2]; }, 0},
      {"auto_constraints", "B to betas", [] { return Atom(7).N_t; }, 2},
      {"auto_constraints", "B then 0", [] { return Atom(7).Atom_Values[4]; }, 0},
      {"auto_constraints", "beta11", [] { return Atom(7).Atom_Values[13]; }, b_to_beta},
      {"auto_constraints", "takes B's code", [] { return Atom(7).Atom_Codes[13]; }, 0},
      {"auto_constraints", "beta22 numbered", [] { return Atom(7).Atom_Codes[14]; }, 251},
      {"auto_constraints", "beta23", [] { return Atom(7).Atom_Codes[18]; }, 291},
      {"auto_constraints", "general position", [] { return Atom(7).Atom_Codes[3]; }, 240.5},
      {"auto_constraints", "dlim of the command after the title's",
       [] { return Phase_Pattern(1, 1).dlim; }, 0.9},
      {"auto_constraints", "SAME line loses its minus",
       [] { return Phase(1).Phase_Commands[4] == "SAME_TYP FE  0.5"; }, 1},
      {"auto_constraints", "vector and its opposite", [] { return Phase(2).Nvk; }, 2},
      {"auto_constraints", "opposite", [] { return Phase(2).Kvec_Values(2, 1); }, -0.3333333},
      {"auto_constraints", "numbered code", [] { return Phase(2).Kvec_Codes(1, 1); }, 301},
      {"auto_constraints", "negated", [] { return Phase(2).Kvec_Codes(2, 1); }, -301},
  });
  // Two notes, in the order of the steps: the dlim of the title first, then that of the command,
  // which is the one that stays in the record.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{" Values of n_pat and dlim:   1   0.800",
                                                  " Values of n_pat and dlim:   1   0.900"}));
}

// The same file with the automatic numbering switched off. It separates what depends on the switch
// from what the set-up does in any case, which is the dlim of the title and the opposite of a
// propagation vector.
TEST_F(Phase_Block_Test, WithoutAutomaticNumberingOnlyPairsAndDlim) {
  const auto& f = Get("auto_constraints");
  // The last figure of the line is the switch, 1 in the fixture and 0 here; the other figures stay
  // as they are.
  const std::string no_aut = Pcr_Fixtures::Variant(
      f, {{"   0   0   0   0   0   0   0   0   1\n", "   0   0   0   0   0   0   0   0   0\n"}});
  ASSERT_EQ(Pcr_Fixtures::Read(f, no_aut), 0);
  // The highest number written in the file itself, from code 71. Nothing is added to it, where the
  // numbering would go on to 30.
  EXPECT_EQ(Global().Maximum_Lcode, 7);
  EXPECT_FLOAT_EQ(Code(1, 1, 6), 0.0f);
  EXPECT_FLOAT_EQ(Atom(4).Atom_Codes[2], 0.0f);
  // The fixed type is left alone here and keeps its code 71; with the numbering on, the same code
  // becomes 0.
  EXPECT_FLOAT_EQ(Atom(6).Atom_Codes[4], 71.0f);
  EXPECT_EQ(Atom(7).N_t, -2);
  EXPECT_EQ(Phase(2).Nvk, 2);
  // The opposite vector gets the negated code even without a number: 1 becomes -1, as 301 becomes
  // -301 when the codes are numbered.
  EXPECT_FLOAT_EQ(Phase(2).Kvec_Codes(2, 1), -1.0f);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).dlim, 0.8f);  // the title's; commands need Aut
}

// A SAME pair takes the number after the highest in use at the start of
// the set-up, whatever its atoms' B codes hold: a number of their own, one
// they share with another atom, or the highest of all.
TEST_F(Phase_Block_Test, SamePairsTakeTheNextNumbersWhateverTheirCodes) {
  // The fixture is read with three different B codes for Fe1, the first of the two iron atoms that
  // the SAME command ties.
  const auto& f = Get("auto_constraints");
  // The end of the value line of Fe1 together with the start of its codes line, up to the code of
  // B. The values in front make the place unique, and the text must end with the four characters
  // of that code.
  const std::string fe1 =
      "0.70000  0.50000   0   0   0    0\n                   0.00     0.00     0.00     0.00";
  // Cuts the last four characters, the "0.00" of the B code, and puts the wanted code in their
  // place; the codes for x, y and z before it stay zero.
  const auto fe1_b = [&](const std::string& code) {
    return Pcr_Fixtures::Variant(f, {{fe1, fe1.substr(0, fe1.size() - 4) + code}});
  };
  struct Case {
    const char* what;
    const char* fe1_code;
    float tied;   // the B code of both iron atoms
    int highest;  // Maximum_Lcode at the end of the set-up
  };
  // In the first two cases 7 is the highest number at the start, so the pair takes 8 and the end
  // is 30. In the third Fe1 holds 351, number 35, so the pair takes 36 and its code is 361. The 22
  // numbers given after the pair (9 to 30) then become 37 to 58.
  const Case cases[] = {
      {"a number of Fe1's own", "51.00", 81.0f, 30},
      {"the number of Sr1's B", "21.00", 81.0f, 30},
      {"a number above all others", "351.00", 361.0f, 58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Pcr_Fixtures::Read(f, fe1_b(c.fe1_code)), 0);
    EXPECT_FLOAT_EQ(Atom(4).Atom_Codes[4], c.tied);
    EXPECT_FLOAT_EQ(Atom(5).Atom_Codes[4], c.tied);
    // Sr1 must keep number 2 even where Fe1 had the same one: tying the pair takes Fe1 out of the
    // shared number and does not carry Sr1 along.
    EXPECT_FLOAT_EQ(Atom(1).Atom_Codes[4], 21.0f);
    EXPECT_EQ(Global().Maximum_Lcode, c.highest);
  }
}

// ---- soft constraints --------------------------------------------------------------------

TEST_F(Phase_Block_Test, SoftConstraintsAndTheirAtoms) {
  const auto& f = Get("multi_tof_energy");
  ASSERT_EQ(Pcr_Fixtures::Read(f), 0);
  // This reference and the one to the angle are used up to the next reading and not after it; the
  // checks behind the second reading fetch the records again.
  const Distance_Restraint_Record& d = Phase(1).Distance_Restraint[1];
  EXPECT_EQ(d.Atom1, "Fe1");
  // The labels are turned into atom numbers, which count from 1, and so do the places within the
  // restraint. That leaves 0 free to say that no atom has the label.
  EXPECT_EQ(d.Atom_Numbers[1], 1);
  EXPECT_EQ(d.Atom_Numbers[2], 2);
  EXPECT_FLOAT_EQ(d.Target, 2.0f);
  const Angle_Restraint_Record& a = Phase(1).Angle_Restraint[1];
  EXPECT_EQ(a.Atom_Numbers[3], 1);
  EXPECT_FLOAT_EQ(a.Target, 120.0f);
  // Vanishing deviations get their floors; an unknown label is reported.
  sink::Clear();
  ASSERT_EQ(
      Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, {{"2.0000   0.0100", "2.0000   0.0000"},
                                                      {"120.0000   1.0000", "120.0000   0.0000"},
                                                      {"Fe1  O1   Fe1 ", "Fe1  O9   Fe1 "}})),
      0);
  // A deviation written as 0 is raised to 1e-5 for distances and 1e-4 for angles, so the stored
  // one is not zero. The two floors differ, and each is tested on its own kind of restraint.
  EXPECT_FLOAT_EQ(Phase(1).Distance_Restraint[1].Sigma, 1e-5f);
  EXPECT_FLOAT_EQ(Phase(1).Angle_Restraint[1].Sigma, 1e-4f);
  // The middle label O9 is unknown, so its number is 0. The reading still returned 0: an unknown
  // label is a warning and not a fault, and the restraint stays in the list.
  EXPECT_EQ(Phase(1).Angle_Restraint[1].Atom_Numbers[2], 0);
  EXPECT_EQ(
      Warnings(),
      (std::vector<std::string>{" Warning!!, no atom of phase 1 is labelled O9 (restraint 1)"}));
  // Moments of a magnetic phase, stored as read.
  ASSERT_EQ(Pcr_Fixtures::Read(Get("magnetic_magdom")), 0);
  // The second restraint of the second phase, both counted from 1, so that an error in either
  // count would give another item.
  EXPECT_EQ(Phase(2).Moment_Restraint[2].Item, "Mn");
  EXPECT_FLOAT_EQ(Phase(2).Moment_Restraint[2].Sigma, 0.2f);
}

// ---- variants of the fixtures --------------------------------------------------------------

TEST_F(Phase_Block_Test, ProfileAndCellVariants) {
  // Each variant below is a fresh reading of a fixture with some of its text replaced, and the
  // checks after it refer to the latest reading.
  const auto& cw = Get("cw_single");
  // Npr 3: no shape, and the codes of Shape1 and the three Str cleared.
  ASSERT_EQ(Pcr_Fixtures::Read(
                cw, Pcr_Fixtures::Variant(cw, {{"0.000   0   5   0", "0.000   0   3   0"},
                                               {"61.00000     0.000", "61.00000    21.000"}})),
            0);
  EXPECT_FLOAT_EQ(Slot(1, 1, 17), 0.0f);
  // The variant writes 21 as the code of the shape, so the 0 here shows that it was cleared. Npr 7
  // in cw_options is different: there the value becomes 0 but the code 21 is kept.
  EXPECT_FLOAT_EQ(Code(1, 1, 17), 0.0f);
  // Npr 5 keeps a shape of at least 1e-5.
  ASSERT_EQ(Pcr_Fixtures::Read(
                cw, Pcr_Fixtures::Variant(cw, {{"1.2000       0.5000", "1.2000       0.0000"}})),
            0);
  // The shape was written as exactly 0 and is raised to the smallest one allowed.
  EXPECT_FLOAT_EQ(Slot(1, 1, 17), 1e-5f);
  // Zero widths need a resolution file.
  EXPECT_EQ(Pcr_Fixtures::Read(
                cw, Pcr_Fixtures::Variant(
                        cw, {{"   0.010000  -0.010000   0.010000   0.000000   0.050000",
                              "   0.000000   0.000000   0.000000   0.000000   0.000000"}})),
            100);
  // The list is compared in full, so no further message may come after these two: the reading ends
  // with them and returns 100.
  EXPECT_EQ(Error_Lines(),
            (std::vector<std::string>{
                " Zero half-width parameters for phase 1 and NO resolution-file provided!",
                " Please provide a resolution file (Res/=0) or give appropriate values for "
                "U,V,W,X,Y .."}));
  // A phase of reflections takes the cell of its file when it differs by
  // more than 4 in all.
  const auto& hkl = Get("file_hkl");
  // The unchanged fixture gives the starting point, with a = 5 in the control file.
  ASSERT_EQ(Pcr_Fixtures::Read(hkl), 0);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Cell_Constants[1], 5.0f);
  ASSERT_EQ(
      Pcr_Fixtures::Read(hkl, Pcr_Fixtures::Variant(hkl, {{"   5.000000   6.000000   7.000000",
                                                           "   9.500000   6.000000   7.000000"}})),
      0);
  // Here the control file says 9.5. The difference in a alone is 4.5, more than 4, so the 5 of the
  // reflection file replaces it.
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Cell_Constants[1], 5.0f);
  ASSERT_EQ(
      Pcr_Fixtures::Read(hkl, Pcr_Fixtures::Variant(hkl, {{"   5.000000   6.000000   7.000000",
                                                           "   8.000000   6.000000   7.000000"}})),
      0);
  // Here the difference in a is 3, which stays within the limit, and the 8 of the control file is
  // kept although the reflection file has another value.
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Cell_Constants[1], 8.0f);
  // No chiral line after the vectors: the line is left for the next reader.
  const auto& mag = Get("magnetic_layouts");
  ASSERT_EQ(
      Pcr_Fixtures::Read(mag, Pcr_Fixtures::Variant(
                                  mag, {{"! Chiral fraction + code\n  0.70000    41.00\n", ""}})),
      0);
  // The same phase has the flag set when the line is there. Without it the reading must still
  // succeed, which shows that the line after the vectors was not used up in the search for a
  // chiral fraction.
  EXPECT_FALSE(Phase(1).K_Not_Equiv);
}

// One damaged fixture with the code that Read must return and the error lines it must leave.
struct Fault_Case {
  const char* what;
  const char* fixture;
  std::vector<std::pair<std::string, std::string>> replacements;
  int code;
  std::vector<std::string> lines;  // the whole list, or its first lines with `first_only`
  // False by default, so a row that leaves it out demands the exact list. An empty `lines` with it
  // set checks the code alone; with it unset it would demand that there are no error lines.
  bool first_only = false;
};

// The codes differ by kind: an item that cannot be read as a number gives 7, the label that is too
// long 10, the two checks on axes and on a single vector -2, and the others 100. Some messages
// carry a line number of the control file, so a line added to a fixture above such a place changes
// the expected text.
TEST_F(Phase_Block_Test, EachFaultGivesItsListAndCode) {
  // Some rows sit just beyond a limit: 13 terms for 12, 7 lines per vector for 6, 6 axes for 5. In
  // the row of four announced vectors the line after the third is taken for a vector and fails as
  // a number. The row of the long label keeps the length of the text replaced, 13 characters, so
  // the columns behind it do not move.
  const std::vector<Fault_Case> cases = {
      {"SASH kind",
       "atoms_nuclear",
       {{"KLJ    3", "YLM    3"}},
       100,
       {" Error in the type of SASH! allowed types: ylmp or klj !"}},
      {"SASH terms beyond 12",
       "atoms_nuclear",
       {{"KLJ    3", "KLJ   13"}},
       100,
       {" Number of SASH terms outside 0..12 for atom C1",
        " => Please check your input file at line:     51 !"}},
      {"no vector modes",
       "modes_rigid",
       {{"V_MODES   3", "V_MODES   0"}},
       100,
       {" Number of vector modes equal to ZERO !"}},
      {"more vectors announced than given",
       "modes_rigid",
       {{"V_MODES   3", "V_MODES   4"}},
       7,
       {" FindFMT: invalid character in a numeric field !"},
       true},
      {"an atom before the first head",
       "modes_rigid",
       {{"C1     C ", "C3     C "}},
       100,
       {" Atom C3 of a rigid-group phase comes before the first head of a group",
        " => Please check your input file at line:     80 !"}},
      {"more lines per vector than slots",
       "magnetic_layouts",
       {{"0.50000 -0.20000   2   2", "0.50000 -0.20000   2   7"}},
       100,
       {" More than 6 lines per propagation vector (Nki) for atom Mn1",
        " => Please check your input file at line:    178 !"}},
      {"five words of a Shubnikov operator",
       "magnetic_layouts",
       {{"mx,my,-mz  +1", "mx,my,-mz  +1 more"}},
       100,
       {" Error in Shubnikov operator: SHUB  -x,-y,z        mx,my,-mz  +1 more, for phase:  2"}},
      {"too many magnetic matrices",
       "magnetic_layouts",
       {{"   2   1   1   2\n", "   2   1   1   9\n"}},
       100,
       {" Too many magnetic rotation matrices in phase  1"}},
      {"a time-reversal symbol 0",
       "magnetic_layouts",
       {{"  1 -1\n", "  1  0\n"}},
       100,
       {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first  2 "
        "symmetry operators"}},
      {"an operator outside the rotation table",
       "magnetic_layouts",
       {{"   1   0   0    0.000000   0   1   0", "   2   0   0    0.000000   0   1   0"}},
       100,
       {" Symmetry operator 1 of phase  1 is not a rotation of its Laue class: 2x,y,z"},
       true},
      {"an unreadable operator",
       "magnetic_layouts",
       {{"SYMM x,y,z\n! displ", "SYMM x,y,q\n! displ"}},
       100,
       {" Error in a symmetry operator of phase  4: SYMM x,y,q (Invalid character... q in operator "
        "string)"},
       true},
      {"more operators than the table",
       "magnetic_layouts",
       {{"   2   1   1   2\n", " 400   1   1   2\n"}},
       100,
       {" Number of symmetry operators of phase  1 outside 0..384"},
       true},
      {"fewer basis functions than asked",
       "sa",
       {{"BASR  1 0 0", "BASR  1 0"}},
       100,
       {" Error Reading BASR! ...less Basis Functions than asked. Phase:  1"}},
      {"too many representations",
       "sa",
       {{"   1   1   1   1   1\n", "   1   1   1  10   1\n"}},
       100,
       {" Too many irreducible representations. Phase:   1"}},
      {"too many shift conditions",
       "cw_options",
       {{"0.00300   -2\n", "0.00300  -11\n"}},
       100,
       {" Too many shift conditions!"}},
      {"more than five axes",
       "cw_options",
       {{"   2   0\n!  Pref-hkl", "   6   0\n!  Pref-hkl"}},
       -2,
       {"  Maximum 5 preferred orientation directions"}},
      {"a single vector not equivalent to its opposite",
       "magnetic_magdom",
       {{"   0.5000000   0.5000000   0.5000000", "   0.0000000   0.0000000   0.5000000"}},
       -2,
       {"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"}},
      {"an unreadable special reflection stays a fault",
       "cw_options",
       {{"   0   1   1   0   1.1", "   0   x   1   0   1.1"}},
       7,
       {" FindFMT: invalid character in a numeric field !"},
       true},
      {"a label of seven characters",
       "atoms_nuclear",
       {{"Ni1    NI    ", "Ni12345 NI   "}},
       10,
       {},
       true},
  };
  for (const Fault_Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& f = Get(c.fixture);
    // An EXPECT, so that a wrong code does not keep the error lines of the case, or the cases
    // after it, from being checked.
    EXPECT_EQ(Pcr_Fixtures::Read(f, Pcr_Fixtures::Variant(f, c.replacements)), c.code);
    const std::vector<std::string> lines = Error_Lines();
    if (c.first_only) {
      // The loop below takes lines by subscript, so the list must be at least as long as the
      // expected beginning. Lines beyond it are allowed and not looked at.
      ASSERT_GE(lines.size(), c.lines.size());
      for (std::size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(lines[k], c.lines[k]);
    } else {
      // The exact comparison also shows that a reading starts with an empty list: the lines of the
      // case before would otherwise still be in front.
      EXPECT_EQ(lines, c.lines);
    }
  }
}

// ---- small operations -------------------------------------------------------------------------

// A profile line of reflections first..last and its factor lines in
// (24x,8f12.4), the factors k/100 for reflection k.
std::string Profile_Group(int first, int last, float yobs, float fourth) {
  // The two small integers take eight columns in front of the formatted part. After the bounds of
  // the group come the observed intensity, the value that enters the mean, nine tenths of the
  // observed one as the calculated value, the background 1 and the position 30.5.
  std::string text =
      "   1   1" +
      Format_IO::Write("(2i5,5f10.4)", first, last, yobs, fourth, 0.9f * yobs, 1.0f, 30.5f) + "\n";
  // Up to eight factors go on a line. For the group 9..17 the first pass writes 9 to 16 and the
  // second writes 17 alone, while a group of exactly eight gets no second, empty line.
  for (int k = first; k <= last; k += 8) {
    text += std::string(24, ' ');
    for (int j = k; j <= std::min(last, k + 7); ++j)
      text += Format_IO::Write("(f12.4)", static_cast<float>(j) / 100.0f);
    text += "\n";
  }
  return text;
}

TEST_F(Phase_Block_Test, ProfileIntensityGroups) {
  const std::string head = "title\n";
  const std::string headers = "! header\n!\n";
  struct Case {
    const char* what;
    // The count of reflections before the reading. With 0 the count of the file is taken, 25 or
    // 18; with 12 the earlier count stays, although the file announces 18.
    int num_ref_before;
    std::string file;
    int num_ref, clusters;
    // For the three groups the sum is 100 + 50 + 10 = 160 and the mean (4 + 2 + 3) / 3 = 3. In the
    // cut case the sum has the first group alone, 100, but the mean is (4 + 2) / 3 = 2.
    float sum_yobs, mean_fourth;
  };
  const std::vector<Case> cases = {
      {"no groups", 0, head + "   0   25 more words\n" + headers, 25, 0, 0.0f, 0.0f},
      // 8 factors on one line, 9 on two; the group after them is read in step.
      {"groups of 8, 9 and 1", 0,
       head + "   3   18\n" + headers + Profile_Group(1, 8, 100.0f, 4.0f) +
           Profile_Group(9, 17, 50.0f, 2.0f) + Profile_Group(18, 18, 10.0f, 3.0f),
       18, 3, 160.0f, 3.0f},
      // The second group reaches beyond Num_Ref: the list ends there, the
      // third is not read although it fits, and the mean still counts the
      // second group over the three announced.
      {"cut at Num_Ref", 12,
       head + "   3   18\n" + headers + Profile_Group(1, 8, 100.0f, 4.0f) +
           Profile_Group(9, 17, 50.0f, 2.0f) + Profile_Group(10, 11, 10.0f, 3.0f),
       12, 1, 100.0f, 2.0f},
  };
  Dynamic_Limits limits;
  // The reflection positions checked below are counted back from this limit, so the expected 100
  // and 93 change with it.
  limits.MaxREFLT = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count and the list of groups are global, so each case needs a new state. The values of
    // the case are set after this call, as they belong to the new state.
    Engine_Test::Fresh_Run(limits);
    Global().Num_Ref = c.num_ref_before;
    // The name has no extension, and the file written next is groups.spr: the reader has to add
    // the extension itself.
    Pattern(1).Spr_File = "groups";
    Engine_Test::Write_Text_File("groups.spr", c.file);
    ASSERT_TRUE(Control_File::Read_Profile_Intensity_File(1));
    const Profile_Intensity_Data& t = Global().Profile_Intensities;
    EXPECT_EQ(Global().Num_Ref, c.num_ref);
    // This and the next check stop the test before the groups are taken by subscript; the stored
    // number and the real length of the list must agree.
    ASSERT_EQ(t.N_Clusters, c.clusters);
    ASSERT_EQ(t.Clusters.size(), static_cast<std::size_t>(c.clusters));
    EXPECT_FLOAT_EQ(t.Sum_Yobs, c.sum_yobs);
    EXPECT_FLOAT_EQ(t.Mean_Sigma2, c.mean_fourth);
    // Without groups there is no first one to look at. The checks below hold for both other cases,
    // as their files begin with the same group.
    if (c.clusters == 0) continue;
    const Profile_Intensity_Record& g = t.Clusters[0];
    EXPECT_EQ(g.NRef, 8);
    // Reflection k has position 100 + 1 - k, so a group runs backwards through the positions:
    // reflection 1 is at 100 and reflection 8 at 93.
    EXPECT_EQ(g.Last_Position, 93);
    EXPECT_EQ(g.First_Position, 100);
    EXPECT_FLOAT_EQ(g.ycal, 90.0f);
    EXPECT_FLOAT_EQ(g.backg, 1.0f);
    EXPECT_FLOAT_EQ(g.Cluster_Position, 30.5f);
    // The factors count from 0, so place 7 is the eighth and last one of the group, that of
    // reflection 8.
    EXPECT_FLOAT_EQ(g.jLPC_x_Omega[7], 0.08f);
    if (c.clusters < 3) continue;
    // Nine factors from two lines must end up in one list without a gap. The comparison is exact:
    // the reader must give the same float as the literal.
    EXPECT_EQ(t.Clusters[1].jLPC_x_Omega,
              (std::vector<float>{0.09f, 0.10f, 0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f, 0.17f}));
    EXPECT_EQ(t.Clusters[2].NRef, 1);
    EXPECT_FLOAT_EQ(t.Clusters[2].jLPC_x_Omega[0], 0.18f);
  }
}

// A file named with an extension is opened as named; a damaged factor line
// is a fault of the file's line.
TEST_F(Phase_Block_Test, ProfileIntensityNamesAndFaults) {
  Dynamic_Limits limits;
  limits.MaxREFLT = 100;
  // A new state is made before each of the two readings, so the error code and the error lines
  // checked at the end come from the damaged file.
  Engine_Test::Fresh_Run(limits);
  Pattern(1).Spr_File = "clusters.int";
  Engine_Test::Write_Text_File("clusters.int",
                               "t\n   1   8\n!\n!\n" + Profile_Group(1, 8, 5.0f, 1.0f));
  EXPECT_TRUE(Control_File::Read_Profile_Intensity_File(1));
  EXPECT_EQ(Global().Profile_Intensities.N_Clusters, 1);

  Engine_Test::Fresh_Run(limits);
  Pattern(1).Spr_File = "clusters.int";
  std::string damaged = "t\n   1   8\n!\n!\n" + Profile_Group(1, 8, 5.0f, 1.0f);
  // The text ends with "0.0800" and a line end, so the third character from the end is the third
  // decimal: the last factor becomes "0.08x0". The length of the line does not change.
  damaged[damaged.size() - 3] = 'x';
  Engine_Test::Write_Text_File("clusters.int", damaged);
  EXPECT_FALSE(Control_File::Read_Profile_Intensity_File(1));
  // The return value only says that the reading failed; the code and the lines are left with the
  // message services. Four lines stand before the group, its own line is the fifth, and the factor
  // line is the sixth, the number given in the message.
  EXPECT_EQ(Run_Services::Error_Code(), 100);
  EXPECT_EQ(Error_Lines(),
            (std::vector<std::string>{" Error reading the profile intensity file: clusters.int",
                                      " => Please check the file at line:      6 !"}));
}

// The two questions asked about a label in a rigid-group phase. No_Nonzero_Digit is true if none
// of 1 to 9 occurs, so "C0" and the empty label count. Read_Flag_Digit is true for the labels here
// that end in 1 with something before it: "Fe1" and "21" do, but "1" alone, "C10" and "C1A" do
// not. The last three fail both.
TEST(Label_Digits, RigidGroupHeads) {
  const struct {
    const char* label;
    bool no_digit, flag;
  } cases[] = {
      {"O", true, false},    {"C0", true, false}, {"C10", false, false}, {"O2", false, false},
      {"1", false, false},   {"C1", false, true}, {"Fe1", false, true},  {"C12", false, false},
      {"C1A", false, false}, {"C", true, false},  {"21", false, true},   {"C01", false, true},
      {"", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Control_File::No_Nonzero_Digit(c.label), c.no_digit);
    EXPECT_EQ(Control_File::Read_Flag_Digit(c.label), c.flag);
  }
}

// The width follows the number of digits from 1 to 8. Longer numbers get 9, and so do 0 and
// negative numbers, which fall through to the widest format: -5 gives 9 and not 2.
TEST(Select_Int_Format, WidthOfTheNumber) {
  const struct {
    int n;
    const char* format;
    int digits;
  } cases[] = {{9, "(a,i1)", 1},         {10, "(a,i2)", 2}, {99999999, "(a,i8)", 8},
               {100000000, "(a,i9)", 9}, {0, "(a,i9)", 9},  {-5, "(a,i9)", 9}};
  for (const auto& c : cases) {
    // The format comes back through a reference and the width through a pointer. Both start empty
    // for each case, so a value left from the case before cannot pass.
    std::string format;
    int digits = 0;
    Control_File::Select_Int_Format(c.n, format, &digits);
    EXPECT_EQ(format, c.format) << c.n;
    EXPECT_EQ(digits, c.digits) << c.n;
  }
}

// Limits given for the cell of a phase must reach the limits of the refined parameters by way of
// the parameter numbers. Three parameters are set up, of which one should receive them; the other
// two stand for the ways to be left out, not being a cell parameter and belonging to a pattern not
// in use.
TEST(Apply_Cell_Limits, OnlyCellParametersOfRefinedPatterns) {
  Dynamic_Limits limits;
  limits.NPAT = 2;
  limits.MaxPARAM = 10;
  Engine_Test::Fresh_Run(limits);
  Global().NPHASE = 1;
  Global().NRELL = 3;
  Pattern(1).Pattern_Used = 1;
  Pattern(2).Pattern_Used = 0;
  Dynamic_Arrays& a = Arrays();
  // The numbers 4, 5 and 6 given here return in Phase_Numbers below; the two sets must agree, as
  // together they tell which slot a refined parameter belongs to.
  a.ILI(1) = 4;  // the a of pattern 1
  a.ILI(2) = 5;  // a scale
  a.ILI(3) = 6;  // the c of pattern 2, not refined
  // Slot 6 is the first of the six cell slots and takes the limits with j = 1, so slot 5 + j goes
  // with column j. Slot 1 lies outside the cell, and slot 8 of pattern 2 would take column 3.
  Phase_Pattern(1, 1).Phase_Numbers[6] = 4;
  Phase_Pattern(1, 1).Phase_Numbers[1] = 5;
  Phase_Pattern(1, 2).Phase_Numbers[8] = 6;
  // The lower limits are 1 to 6 and the upper ones 10 to 60, so each value tells from which column
  // it came.
  for (int j = 1; j <= 6; ++j) {
    Phase(1).Cell_Limits(1, j) = static_cast<float>(j);
    Phase(1).Cell_Limits(2, j) = static_cast<float>(10 * j);
  }
  // -1 occurs in none of the limits above, so a parameter that still has it was not touched.
  for (int n = 1; n <= 10; ++n) a.VLIM1(n) = a.VLIM2(n) = -1.0f;
  Control_File::Apply_Cell_Limits();
  EXPECT_FLOAT_EQ(a.VLIM1(4), 1.0f);
  EXPECT_FLOAT_EQ(a.VLIM2(4), 10.0f);
  EXPECT_FLOAT_EQ(a.VLIM1(5), -1.0f);
  // Had the unused pattern been taken into account, this would be 3, the lower limit of c.
  EXPECT_FLOAT_EQ(a.VLIM1(6), -1.0f);
}

}  // namespace
