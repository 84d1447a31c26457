// Tests of the SHELX and control-file phase readers.
#include <gtest/gtest.h>

#include "structure_files/orbx_structure_input.h"
#include "support/atoms_test_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace ORBX_Structure_Input;
namespace SG = ORBX_Space_Groups;

using Atoms_Test::Structure;

// Runs one reader over lines held in memory and returns what it filled in. Both error states are
// cleared first because they are shared by the whole program: without that, a failed read in one
// case would still show in the next. The outcome stays in Structure_Input_Error after the return,
// so callers check it there. The phase number matters only for "pcr", and any mode other than the
// two gives back an unfilled Structure.
Structure Read_Lines_As(const std::vector<std::string>& lines, const char* mode, int phase = 1) {
  Structure s;
  Reset_Error_Structure_Input();
  SG::Reset_Symmetry_Error();
  const int n = static_cast<int>(lines.size());
  if (std::string(mode) == "shx") Shx_Get_Structure(lines, n, s.cell, s.group, s.atoms);
  if (std::string(mode) == "pcr")
    Pcr_Get_Structure(lines, n, s.cell, s.group, s.atoms, std::nullopt, phase);
  return s;
}

// Returns a pointer into the atom list of s, so s must outlive it and the list must not change
// meanwhile. With duplicate labels the first match wins; an absent label gives null. The tests
// below dereference the result at once, so they may only ask for labels that their data file
// holds.
const Atom_Record* Find(const Structure& s, const std::string& label) {
  for (const Atom_Record& a : s.atoms.atom) {
    if (a.label == label) return &a;
  }
  return nullptr;
}

// ------------------------------------------------------------------ SHELX

TEST(ShelxReader, InstructionsFreeVariablesAndRidingAtoms) {
  const auto lines = Atoms_Test::Read_Lines(Atoms_Test::Data_File("shelx_p21c.ins"));
  Structure s = Read_Lines_As(lines, "shx");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(s.cell.angles[1], 101.527f);
  EXPECT_FLOAT_EQ(s.cell.length_sigmas[2], 0.0006f);
  EXPECT_EQ(s.group.Group_Number, 14);
  ASSERT_EQ(s.atoms.natoms, 7);  // UNIT, FVAR and the other instructions are no atoms
  const Atom_Record& o1 = *Find(s, "O1");
  EXPECT_EQ(o1.chem_symbol, "O");
  EXPECT_EQ(o1.thermal_type, "aniso");
  // The stored values go through the beta-to-U conversion with the cell just read before they are
  // compared, so a wrong cell would show up here as well as a wrong tensor.
  const auto u = ORBX_Cell::Aniso_Beta_to_U(o1.u, s.cell);
  const float expected[6] = {0.0391f, 0.0452f, 0.0398f, -0.0041f, 0.0107f, 0.0023f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(u[i], expected[i], 1e-7f) << i;
  const Atom_Record& c1 = *Find(s, "C1");
  EXPECT_FLOAT_EQ(c1.occ, 1.0f);
  EXPECT_FLOAT_EQ(c1.u_equiv, 0.0321f);
  // Riding hydrogens take their factor times the U of the carbon before them.
  EXPECT_NEAR(Find(s, "H1")->u_equiv, 1.2f * 0.0321f, 1e-7f);
  // The factor applies to the U of C1, not to that of the hydrogen before it: 1.5 * 0.0321 =
  // 0.04815, whereas riding on H1 (0.03852) would give 0.05778.
  EXPECT_NEAR(Find(s, "H2")->u_equiv, 1.5f * 0.0321f, 1e-7f);
  EXPECT_NEAR(Find(s, "H2")->biso, 78.95683f * 1.5f * 0.0321f, 1e-5f);
  // Free variable 2 = 0.7: 21 gives 0.7 and -21 its complement 0.3.
  EXPECT_NEAR(Find(s, "N1A")->occ, 0.7f, 1e-6f);
  EXPECT_NEAR(Find(s, "N1B")->occ, 0.3f, 1e-6f);
  const Atom_Record& c2 = *Find(s, "C2");
  // SHELX fixes a parameter by adding 10 to it, so a coordinate held at 0.25 is written 10.25 and
  // the 10 has to come off again.
  EXPECT_FLOAT_EQ(c2.x[0], 0.25f);  // a fixed coordinate
  EXPECT_FLOAT_EQ(c2.occ, 0.5f);
  // With x = 0.25 the atom lies on no inversion centre of group 14, so it keeps the general
  // multiplicity of 4 and its occupancy of 0.5 is a real half occupancy.
  EXPECT_EQ(c2.mult, 4);
}

TEST(ShelxReader, LatticeCodesAndFilesWithoutFvar) {
  struct Case {
    const char* latt;
    int order;
    bool centric;
  };
  const Case cases[] = {{"LATT -4", 4, false},
                        {"LATT 1", 2, true},
                        {"LATT 2", 4, true},
                        {"LATT -7", 2, false},
                        {"", 2, true}};
  for (const Case& c : cases) {
    // UNIT carries four numbers for two elements, which gives it the shape of an atom line: a
    // label, an element number and three coordinates. The occupancy 11.0 means 1 held fixed, so it
    // needs no FVAR. The O1 line ends after its occupancy to bring out the default U.
    const std::vector<std::string> lines = {"TITL t",
                                            "CELL 1.0 5 5 5 90 90 90",
                                            c.latt,
                                            "SFAC C O",
                                            "UNIT 4 4 4 4",
                                            "C1 1 0.1 0.2 0.3 11.0 0.02",
                                            "O1 2 0.3 0.2 0.1 11.0",
                                            "HKLF 4",
                                            "END"};
    Structure s = Read_Lines_As(lines, "shx");
    ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
    EXPECT_EQ(s.group.Multiplicity, c.order) << c.latt;
    EXPECT_EQ(s.group.Centrosymmetry_Code != 1, c.centric) << c.latt;
    ASSERT_EQ(s.atoms.natoms, 2) << c.latt;           // no atom named UNIT
    EXPECT_FLOAT_EQ(s.atoms.atom[1].u_equiv, 0.05f);  // no U given: the default
  }
}

TEST(ShelxReader, SfacNumbersOutsideTheListAreErrors) {
  // SFAC numbers count from 1, so with two elements 3 is just above the valid range and 0 just
  // below it.
  for (const char* atom : {"C1 3 0.1 0.2 0.3 11.0 0.02", "C1 0 0.1 0.2 0.3 11.0 0.02"}) {
    const std::vector<std::string> lines = {"CELL 1.0 5 5 5 90 90 90", "SFAC C O", "FVAR 1", atom};
    Read_Lines_As(lines, "shx");
    EXPECT_TRUE(Structure_Input_Error) << atom;
    EXPECT_EQ(Structure_Input_Line, 4);
  }
  // The message left after the loop belongs to the last case, so this text depends on the atom
  // with number 0 standing second in the list.
  EXPECT_EQ(Structure_Input_Message, "SFAC number 0 of atom C1 is outside the 2 SFAC elements");
}

TEST(ShelxReader, ItemReaders) {
  const auto lines = Atoms_Test::Read_Lines(Atoms_Test::Data_File("shelx_p21c.ins"));
  const int n = static_cast<int>(lines.size());
  // Lines are numbered from 1 up to n. Setting start back to 1 before each call makes every search
  // cover the whole file, wherever the previous one ended.
  int start = 1;
  std::string title;
  Shx_Get_Title(lines, start, n, title);
  EXPECT_EQ(title, "test structure in P2(1)/c");
  start = 1;
  std::array<float, 6> cell{}, dev{};
  float wavelength = 0;
  int z = 0;
  // One call gathers values from two instructions: CELL gives the wavelength and the cell, ZERR
  // gives Z and the deviations. Index 4 of dev is the second angle, after three lengths.
  Shx_Get_Cell(lines, start, n, cell, &dev, &wavelength, &z);
  EXPECT_FLOAT_EQ(wavelength, 0.71073f);
  EXPECT_EQ(z, 4);
  EXPECT_FLOAT_EQ(dev[4], 0.003f);
  start = 1;
  int count = 0;
  std::vector<std::string> elements;
  std::vector<float> units;
  Shx_Get_Sfac_Unit(lines, start, n, count, elements, &units);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(elements[3], "O");
  EXPECT_FLOAT_EQ(units[1], 32.0f);
  start = 1;
  std::vector<float> fvar;
  Shx_Get_Fvar(lines, start, n, count, fvar);
  EXPECT_EQ(count, 2);
  // Free variable n sits at index n - 1, so this is the 0.7 behind the occupancy codes 21 and -21.
  EXPECT_FLOAT_EQ(fvar[1], 0.7f);
  start = 1;
  std::vector<std::string> symm;
  Shx_Get_Symm(lines, start, n, count, symm);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(symm[0], "-X, 0.5+Y, 0.5-Z");
  int latt = 0;
  start = 1;
  Shx_Get_Latt(lines, start, n, latt);
  EXPECT_EQ(latt, 1);
  // The long form of SFAC: one element per line with its coefficients.
  const std::vector<std::string> long_form = {"SFAC Fe 11.77 4.76 7.36 0.31 3.52 15.35 2.3 81.7",
                                              "SFAC O 3.05 13.28 2.29 5.70 1.55 0.32 0.87 32.9"};
  start = 1;
  // Both count and elements still hold the four entries read earlier. Getting 2 here shows that
  // the reader replaces old contents instead of appending, and that coefficients are not taken for
  // elements.
  Shx_Get_Sfac_Unit(long_form, start, 2, count, elements);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(elements[1], "O");
}

// ------------------------------------------------------------------ control files

TEST(PcrReader, PhasesOfAClassicFile) {
  const auto lines = Atoms_Test::Read_Lines(Atoms_Test::Data_File("pcr_two_phases.pcr"));
  Structure p1 = Read_Lines_As(lines, "pcr", 1);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(p1.cell.lengths[0], 5.4307f);
  EXPECT_EQ(p1.group.Group_Number, 227);
  ASSERT_EQ(p1.atoms.natoms, 2);
  EXPECT_EQ(p1.atoms.atom[0].chem_symbol, "Si");
  EXPECT_EQ(p1.atoms.atom[0].mult, 8);
  EXPECT_FLOAT_EQ(p1.atoms.atom[0].occ, 0.08333f);  // as written
  const Atom_Record& o = p1.atoms.atom[1];
  EXPECT_EQ(o.chem_symbol, "O-");  // the second character lower-cased, whatever it is
  EXPECT_EQ(o.thermal_type, "aniso");
  // Unlike in the SHELX test, the numbers are compared directly as beta, with no conversion
  // through the cell.
  EXPECT_EQ(o.u_type, "beta");
  EXPECT_FLOAT_EQ(o.u[5], 0.0003f);

  Structure p2 = Read_Lines_As(lines, "pcr", 2);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(p2.cell.angles[2], 93.0f);
  EXPECT_EQ(p2.group.Group_Number, 2);
  ASSERT_EQ(p2.atoms.natoms, 2);
  EXPECT_EQ(p2.atoms.atom[1].label, "FE1");
  // Only the symbol is recased, while the label stays FE1.
  EXPECT_EQ(p2.atoms.atom[1].chem_symbol, "Fe");

  // A phase the file does not hold is an error, not another phase or an
  // empty structure read without fault.
  for (int p : {3, 0}) {
    // Phases count from 1, so in a file of two, 3 lies past the end and 0 before the start.
    Structure none = Read_Lines_As(lines, "pcr", p);
    EXPECT_TRUE(Structure_Input_Error) << p;
    EXPECT_EQ(Structure_Input_Message, " => Phase " + std::to_string(p) +
                                           " was asked for, but this PCR file holds 2 phases");
    EXPECT_EQ(none.atoms.natoms, 0);
    EXPECT_EQ(none.group.Group_Number, 0);
  }

  // A count above the atom lines of a phase that ends with them: the last
  // records keep their defaults.
  const std::vector<std::string> short_phase = {"COMM",
                                                "1 7 1 0",
                                                "Data for PHASE 1",
                                                "title",
                                                "!Nat",
                                                "3",
                                                "!Atom Typ",
                                                "C1 C 0.1 0.2 0.3 1 1 0 0 0",
                                                "  0 0 0 0 0",
                                                "O1 O 0.3 0.2 0.1 1 1 0 0 0",
                                                "  0 0 0 0 0"};
  // The declared count of 3 sets the size of the list, though only two atoms follow, each taking
  // two lines. The phase also has no cell or space group line, and that alone is no error.
  Structure p3 = Read_Lines_As(short_phase, "pcr");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  ASSERT_EQ(p3.atoms.natoms, 3);
  EXPECT_EQ(p3.atoms.atom[1].label, "O1");
  EXPECT_EQ(p3.atoms.atom[2].label, "");
}

TEST(PcrReader, MultiPatternHeaderAndFailures) {
  // In this layout the phase count is the first number on the line under !Nph, while in the
  // single-pattern headers of the other cases it is the third number after COMM.
  std::vector<std::string> multi = {
      "COMM multi",
      "NPATT 2 1 1",
      "!Nph Dum Ias Nre",
      "   1   0   0   0",
      "!  Data for PHASE number:   1",
      "Only phase",
      "P 1                  <--Space group symbol",
      "!     a          b         c        alpha      beta       gamma",
      "  3 4 5 90 90 90"};
  Structure s = Read_Lines_As(multi, "pcr");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_FLOAT_EQ(s.cell.lengths[2], 5.0f);
  EXPECT_EQ(s.group.Group_Number, 1);

  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  // Each row stops the reader at a different step: no phase count at all; two phases announced but
  // one present; five cell numbers instead of six; a space group marker with no symbol before it;
  // an atom line cut short with no second line after it.
  const Case cases[] = {
      {{"COMM none", "! only comments"},
       " No Phase information was found in this PCR file. Please, check it! "},
      {{"COMM", "1 7 2 0", "Data for PHASE 1", "title"},
       " Locating Phases failed in this PCR. Please, check it!"},
      {{"COMM", "1 7 1 0", "Data for PHASE 1", "title", "! alpha gamma", "1 2 3 4 5"},
       " => Problems reading Cell Parameters on PCR file "},
      {{"COMM", "1 7 1 0", "Data for PHASE 1", "title", "  <--Space group"},
       " => Problems reading Space group on PCR file "},
      {{"COMM", "1 7 1 0", "Data for PHASE 1", "title", "!Nat", "1", "!Atom Typ", "C1 C 0 0 0 1"},
       " => Problems reading Atoms on PCR file "},
  };
  for (const Case& c : cases) {
    Read_Lines_As(c.lines, "pcr");
    EXPECT_TRUE(Structure_Input_Error);
    // The whole text is compared, including its leading and trailing spaces.
    EXPECT_EQ(Structure_Input_Message, c.message);
  }
}

TEST(PcrReader, SplittingPhases) {
  // There is room for three phases while the file has two, so n must come from the file and not
  // from the array size.
  std::array<std::string, 3> names;
  std::array<std::array<int, 2>, 3> ranges{};
  int n = 0;
  // This call takes a path and reads the file itself. No reset comes before it, so the check below
  // also needs it to clear an error left by an earlier test.
  Split_Structure_File(Atoms_Test::Data_File("pcr_two_phases.pcr"), n, names, ranges);
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  ASSERT_EQ(n, 2);
  EXPECT_EQ(names[0], "Silicon and an oxygen");
  EXPECT_EQ(names[1], "A triclinic phase");
  // Ranges hold first and last line, both inclusive and counted from 1; phase 1 ends right before
  // phase 2 begins, with no gap or overlap.
  EXPECT_EQ(ranges[0][1], ranges[1][0] - 1);
  EXPECT_EQ(ranges[1][1], 40);  // the last line of the file
}

}  // namespace
