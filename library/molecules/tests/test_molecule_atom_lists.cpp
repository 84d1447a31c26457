// Tests of molecules and molecular crystals as atom lists, their formulae
// and their listings: a CFL file with a molecule of each coordinate kind
// against numpy (tools/molecules/make_zmatrix_reference.py), the table of
// stored kind by requested kind, the formula counts and weights, and the
// listings line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "structure_files/orbx_structure_input.h"
#include "structure_files/tests/support/atoms_test_support.h"
#include "molecules/orbx_molecules.h"
#include "molecules/tests/reference_blocks.h"
#include "scattering_tables/orbx_element_data.h"

namespace {

using namespace ORBX_Molecules;
using Molecules_Test::Rows;
using Molecules_Test::Stale_Flag;
using Molecules_Test::Symbol_Of;

// Ties the shared helper to the one reference file of these tests. Besides the two matrices the
// cell stays as constructed, which is why the crystal listing below builds its cell from lengths
// and angles instead.
ORBX_Cell::Cell_Type Reference_Cell() {
  return Molecules_Test::Reference_Cell("zmatrix_reference.txt");
}
Mat3 Matrix(const Rows& r) { return Molecules_Test::Matrix(r); }
using ORBX_Atoms::Atom_Array;

// The reference returned points into the shared helper's static cache, so it stays valid for the
// whole run and callers may hold it. An unknown name records a failure and yields an empty block,
// so the name must exist wherever a caller indexes the rows directly.
const Rows& Block(const std::string& name) {
  return Molecules_Test::Block("zmatrix_reference.txt", name);
}

class Atom_Lists : public ::testing::Test {
 protected:
  // The error flag and message are shared by the whole module and outlive a test. Some cases below
  // end with the flag set, so without this reset the result of a test would depend on which one
  // ran before it.
  void SetUp() override { Reset_Error_Molecules(); }
};

// Every stored kind in a triclinic cell, read by the structure-file reader,
// gives the fractional atoms numpy gives.
TEST_F(Atom_Lists, CflFileOfFourMoleculeKindsAsOneAtomList) {
  Molecular_Crystal_Record crystal;
  ORBX_Structure_Input::Read_Molecular_Crystal_File(
      std::string(ORBX_TEST_DATA_DIR) + "/tests/data/molecular_crystal.cfl", crystal);
  ASSERT_FALSE(ORBX_Structure_Input::Structure_Input_Error)
      << ORBX_Structure_Input::Structure_Input_Message;
  // The cell is compared first and with ASSERT: with other axes every fractional coordinate below
  // would differ, and the atom messages would hide the cause.
  const Mat3 cr = Matrix(Block("cfl_cr_orth"));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) ASSERT_NEAR(crystal.Cell.Cr_Orth_cel[i][j], cr[i][j], 1e-5);
  }
  // Two free atoms come first in the list, so index 2 below is the first atom of the first
  // molecule.
  ASSERT_EQ(crystal.N_Free, 2);
  ASSERT_EQ(crystal.N_Mol, 4);
  const Molecular_Crystal_Record before = crystal;
  Atom_Array atoms;
  Molecular_Crystal_To_Atom_List(crystal, atoms);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  const Rows& expected = Block("crystal_atoms");
  ASSERT_EQ(atoms.natoms, static_cast<int>(expected.size()));
  // The count and the array length are separate, and both must match before the loop may index up
  // to the expected size.
  ASSERT_EQ(atoms.atom.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(atoms.atom[i].x[k], expected[i][k], 1e-4) << "atom " << i + 1 << " " << k;
    }
  }
  EXPECT_EQ(atoms.atom[0].label, "Fe1");  // a free atom as it was read
  // Labels of molecule atoms come out blank-filled to 20 characters, here 2 + 18, whereas the free
  // atom above keeps its label at the length it was read with.
  EXPECT_EQ(atoms.atom[2].label, "C1" + std::string(18, ' '));
  EXPECT_EQ(atoms.atom[2].chem_symbol, "C ");
  EXPECT_EQ(atoms.atom[4].chem_symbol, "O ");
  EXPECT_EQ(atoms.atom[2].biso, 0.5f);  // the reader's default
  // The crystal record is not changed.
  ASSERT_EQ(crystal.Molecules.size(), before.Molecules.size());
  for (std::size_t k = 0; k < crystal.Molecules.size(); ++k) {
    EXPECT_EQ(crystal.Molecules[k], before.Molecules[k]);
  }
}

// The same molecule (ethanol in its own Z-matrix frame, placed in the cell)
// stored in each kind and asked for in each kind.
TEST_F(Atom_Lists, DispatcherTableOverStoredAndRequestedKinds) {
  const auto cell = Reference_Cell();
  const Rows& fz = Block("frame_zmatrix");
  const std::size_t n = fz.size();
  // Builds the molecule from scratch on each call with the same values, so a second call also
  // serves as the untouched copy when the input is checked after a conversion.
  auto stored = [&](char kind) {
    Molecule_Record m;
    Setup_Molecule_Arrays(m, static_cast<int>(n));
    m.Molecule_Name = "ethanol";
    m.Coordinates_Type = kind;
    m.Is_Positioned = true;
    m.Orientation_Type = 'E';
    const auto& c = Block("centre")[0];
    const auto& e = Block("euler")[0];
    m.Centre = {float(c[0]), float(c[1]), float(c[2])};
    m.Orientation = {float(e[0]), float(e[1]), float(e[2])};
    // The four blocks describe the same atoms in the same order, which lets one index pick type,
    // coordinates and connectivity. The last branch serves 'Z'.
    const Rows& x = Block(kind == 'C'   ? "frame_cartesian"
                          : kind == 'F' ? "frame_fractional"
                          : kind == 'S' ? "frame_spherical"
                                        : "frame_zmatrix");
    for (std::size_t i = 0; i < n; ++i) {
      m.Atom_Names[i] = "E" + std::to_string(i + 1);
      m.Atom_Types[i] = Symbol_Of(int(Block("frame_types")[i][0]));
      m.Atom_Coords[i] = {float(x[i][0]), float(x[i][1]), float(x[i][2])};
      // The values differ from atom to atom, so a property that landed on the wrong atom would
      // show. The third atom (i = 2) has 1.2 here and the codes 21, 0, -2 below; the negative code
      // also checks the change from float to int.
      m.Atom_Biso[i] = 1.0f + 0.1f * float(i);
      m.Atom_Occ[i] = 0.5f;
      m.Atom_Coord_Codes[i] = {float(10 * i + 1), 0, -float(i)};
      m.Atom_Occ_Codes[i] = 21.0f;
      // Columns 3 to 5 of the block hold the reference atoms. Only a stored Z-matrix is given
      // them; the other kinds, when asked for as a Z-matrix, must still arrive at the same
      // distances and angles.
      if (kind == 'Z') {
        m.Atom_Connectivity[i] = {int(fz[i][3]), int(fz[i][4]), int(fz[i][5])};
        m.Connectivity_Valid = true;
      }
    }
    return m;
  };
  // The expected coordinates per target (spherical compared as positions).
  auto expect = [&](const Atom_Array& atoms, char target, const std::string& what) {
    ASSERT_EQ(atoms.natoms, static_cast<int>(n)) << what;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& a = atoms.atom[i];
      // The label is filled to 20 characters: \"E1\" takes 18 blanks, \"E10\" takes 17.
      EXPECT_EQ(a.label, "E" + std::to_string(i + 1) + std::string(i + 1 >= 10 ? 17 : 18, ' '));
      EXPECT_EQ(a.occ, 0.5f);
      EXPECT_EQ(a.occ_code, 21);
      EXPECT_FLOAT_EQ(a.biso, 1.0f + 0.1f * float(i));
      EXPECT_EQ(a.x_code, (std::array<int, 3>{int(10 * i + 1), 0, -int(i)}));
      EXPECT_EQ(a.u_type, "none");
      EXPECT_EQ(a.mult, 1);
      Vec3 x = a.x;
      Rows ref;
      double tol = 1e-4;
      switch (target) {
        case 'C':
          ref = Block("frame_cartesian");
          break;
        case 'F':
          ref = Block("frame_fractional");
          tol = 1e-5;
          break;
        // The angles lose their meaning at the origin, and phi does on the z axis, so comparing
        // them directly could reject a correct atom. Theta is measured from z and phi from x:
        // distance 2, theta 90, phi 90 becomes (0, 2, 0) and is compared with the Cartesian block.
        case 'S': {
          ref = Block("frame_cartesian");
          const double t = x[1] * M_PI / 180, p = x[2] * M_PI / 180;
          x = {float(x[0] * std::sin(t) * std::cos(p)), float(x[0] * std::sin(t) * std::sin(p)),
               float(x[0] * std::cos(t))};
          break;
        }
        default:
          ref = fz;
          // Near 180 degrees the cosine hardly changes: 0.05 degrees away from it differs by about
          // 4e-7, only a few steps of single precision, so an angle recovered from a cosine cannot
          // be held to 1e-4. Distances in the first column share this wider limit.
          tol = 0.05;  // degrees of angles next to 180
          break;
      }
      for (int k = 0; k < 3; ++k) {
        double d = std::fabs(x[k] - ref[i][k]);
        // A torsion is periodic, so 179.99 against -179.99 gives d = 359.98 and is taken as 0.02.
        // The bond angle in column 1 gets no such treatment.
        if (target == 'Z' && k == 2) d = std::min(d, 360 - d);
        EXPECT_LE(d, tol) << what << " atom " << i + 1 << " " << k;
      }
    }
  };
  for (char from : {'C', 'F', 'S', 'Z'}) {
    // Beyond the plain letters the list has a word with leading blanks, a lower-case word, and an
    // empty entry that stands for leaving the argument out.
    for (std::string_view kind : {"C", "F", "S", "Z", "  Z-matrix", "zmatrix", ""}) {
      const std::string what =
          std::string("stored ") + from + ", asked '" + std::string(kind) + "'";
      Reset_Error_Molecules();
      const Molecule_Record mol = stored(from);
      Atom_Array atoms;
      if (kind.empty()) {
        Convert_Molecule_Coordinates(mol, atoms, std::nullopt, &cell);
      } else {
        Convert_Molecule_Coordinates(mol, atoms, kind, &cell);
      }
      ASSERT_FALSE(Molecules_Error) << what << ": " << Molecules_Error_Message;
      EXPECT_EQ(mol, stored(from)) << what;
      // An omitted kind means fractional. The lower-case \"zmatrix\" is not taken as a request and
      // leaves the stored kind; it must be tested before the next branch, since it too ends in
      // 'x'.
      const char target = kind.empty()         ? 'F'
                          : kind == "zmatrix"  ? from
                          : kind.back() == 'x' ? 'Z'
                                               : kind[0];
      expect(atoms, target, what);
      // Without a cell: only what needs no fractional coordinates.
      Reset_Error_Molecules();
      Atom_Array no_cell;
      // A count that does not fit the empty array is put in on purpose, so the zero expected after
      // a failure proves that the routine cleared the list.
      no_cell.natoms = 3;
      if (kind.empty()) {
        Convert_Molecule_Coordinates(mol, no_cell);
      } else {
        Convert_Molecule_Coordinates(mol, no_cell, kind);
      }
      EXPECT_EQ(mol, stored(from)) << what;
      // The cell is needed exactly when one side is fractional and the other is not. Stored 'F'
      // asked as 'F' passes without it, as does 'C' to 'S'; 'F' to 'C' fails.
      if ((target == 'F' || from == 'F') && target != from) {
        EXPECT_TRUE(Molecules_Error) << what;
        EXPECT_EQ(Molecules_Error_Message, "You need the Cell_Type on this routine") << what;
        EXPECT_EQ(no_cell.natoms, 0) << what;
        EXPECT_TRUE(no_cell.atom.empty()) << what;
      } else {
        ASSERT_FALSE(Molecules_Error) << what << ": " << Molecules_Error_Message;
        expect(no_cell, target, what + " without a cell");
      }
    }
  }
  // Symbols from the types; no atoms; a stale flag.
  Molecule_Record ions = stored('C');
  // The element symbol drops charge and digits and is set as two characters, capital first, while
  // the scattering symbol keeps the type, blank-filled to four: \"C12\" gives \"C \" and \"C12 \".
  ions.Atom_Types[0] = "FE3+";
  ions.Atom_Types[1] = "C12";
  Atom_Array atoms;
  Convert_Molecule_Coordinates(ions, atoms, "C");
  EXPECT_EQ(atoms.atom[0].chem_symbol, "Fe");
  EXPECT_EQ(atoms.atom[0].scatt_symbol, "FE3+");
  EXPECT_EQ(atoms.atom[1].chem_symbol, "C ");
  EXPECT_EQ(atoms.atom[1].scatt_symbol, "C12 ");
  // The atomic numbers travel with the atoms into their integer tags.
  ions.Atom_Aux_A = {26, 6, 8};
  Convert_Molecule_Coordinates(ions, atoms, "C");
  EXPECT_EQ(atoms.atom[0].int_tag, 26);
  EXPECT_EQ(atoms.atom[2].int_tag, 8);

  Molecule_Record empty;
  // Sets the flag on purpose, to show which requests look at it. A molecule without atoms empties
  // the list that the calls above filled and leaves the flag alone.
  Stale_Flag();
  Convert_Molecule_Coordinates(empty, atoms);
  EXPECT_EQ(atoms.natoms, 0);
  EXPECT_TRUE(Molecules_Error);                      // left as it was
  // Stored fractional and asked for the default, which is fractional too, so no conversion runs
  // and the atoms are delivered although the flag is set.
  Convert_Molecule_Coordinates(stored('F'), atoms);  // nothing to convert
  EXPECT_EQ(atoms.natoms, static_cast<int>(n));
  const std::string stale = Molecules_Error_Message;
  // Stored data and cell are the ones that succeeded in the table above, yet the list comes back
  // empty: once a conversion is involved, a flag set earlier counts as a failure. Callers must
  // therefore reset the error before such a call.
  Convert_Molecule_Coordinates(stored('Z'), atoms, "F", &cell);  // a conversion runs
  EXPECT_EQ(atoms.natoms, 0);
  EXPECT_EQ(Molecules_Error_Message, stale);  // the earlier message
  EXPECT_TRUE(Molecules_Error);
}

// Atom i lies at (0.1 i, 0.2, 0.05 i * i), so as Cartesian or fractional points no two coincide
// and no three are on a line. Connectivity and B values stay as the setup leaves them; tests that
// need them set their own.
Molecule_Record Small_Molecule(char kind, bool placed, int n = 5) {
  Molecule_Record m;
  Setup_Molecule_Arrays(m, n);
  m.Molecule_Name = "small";
  m.Coordinates_Type = kind;
  m.Is_Positioned = placed;
  m.Orientation_Type = 'P';
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    m.Atom_Names[k] = "M" + std::to_string(i + 1);
    m.Atom_Types[k] = "C";
    m.Atom_Coords[k] = {0.1f * float(i), 0.2f, 0.05f * float(i * i)};
    m.Atom_Occ[k] = 1.0f;
  }
  return m;
}

ORBX_Atoms::Atom_Record Free_Atom(const std::string& label, const std::string& symbol,
                                  const Vec3& x) {
  ORBX_Atoms::Atom_Record a;
  // The initial values must go in first; set after the assignments below they would overwrite
  // them.
  ORBX_Atoms::Init_Atom_Record(a);
  a.label = label;
  a.chem_symbol = symbol;
  a.x = x;
  a.occ = 1.0f;
  a.biso = 0.5f;
  return a;
}

TEST_F(Atom_Lists, MolecularCrystalCases) {
  const auto cell = Reference_Cell();
  Molecular_Crystal_Record crystal;
  crystal.Cell = cell;
  Atom_Array atoms;
  Molecular_Crystal_To_Atom_List(crystal, atoms);
  EXPECT_EQ(atoms.natoms, 0);
  EXPECT_TRUE(atoms.atom.empty());

  // The counts and the arrays are separate fields of the crystal, so each case that changes one
  // has to set the other to match.
  crystal.N_Free = 2;
  crystal.Free_Atoms = {Free_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}),
                        Free_Atom("O1", "O", {0.4f, 0.5f, 0.6f})};
  Molecular_Crystal_To_Atom_List(crystal, atoms);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(atoms.atom[1].label, "O1");

  // A placed fractional molecule: its coordinates unchanged, names as labels.
  crystal.N_Mol = 1;
  crystal.Molecules = {Small_Molecule('F', true)};
  Molecular_Crystal_To_Atom_List(crystal, atoms);
  // Two free atoms and five of the molecule.
  ASSERT_EQ(atoms.natoms, 7);
  ASSERT_EQ(atoms.atom.size(), 7u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(atoms.atom[2 + i].x, crystal.Molecules[0].Atom_Coords[std::size_t(i)]);
    EXPECT_EQ(atoms.atom[2 + i].label, "M" + std::to_string(i + 1) + std::string(18, ' '));
  }
  // A molecule not placed adds no atoms, and no blank records either.
  crystal.N_Mol = 3;
  crystal.Molecules = {Small_Molecule('C', false), Small_Molecule('F', true, 4),
                       Small_Molecule('F', false)};
  Molecular_Crystal_To_Atom_List(crystal, atoms);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  // Two free atoms and the four of the placed molecule; the five atoms of each molecule without a
  // position are not counted.
  ASSERT_EQ(atoms.natoms, 6);
  ASSERT_EQ(atoms.atom.size(), 6u);
  EXPECT_EQ(atoms.atom[5].label, "M4" + std::string(18, ' '));

  // A conversion that fails stops at its molecule: the atoms before it
  // stay, and the list keeps the length of every atom, initial records
  // after them.
  Molecule_Record bad = Small_Molecule('Z', true, 4);
  // The numbers are those of atoms counted from 1, with 0 for no reference. Atom 4 takes its
  // distance from atom 3, its angle with atom 2 and its torsion with atom 1.
  bad.Atom_Connectivity = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
  // An angle of 180 puts atom 3 opposite atom 2 as seen from atom 1. The three references of atom
  // 4 then share a line and fix no plane for its torsion, so the failure comes at atom 4 and not
  // at atom 3.
  bad.Atom_Coords[2] = {1.0f, 180.0f, 0};  // atom 3 on the line of atoms 1 and 2
  crystal.N_Mol = 3;
  crystal.Molecules = {Small_Molecule('F', true, 3), bad, Small_Molecule('F', true, 2)};
  Molecular_Crystal_To_Atom_List(crystal, atoms);
  EXPECT_TRUE(Molecules_Error);
  EXPECT_EQ(Molecules_Error_Message,
            "Error in Zmatrix_to_Cartesian: the reference atoms of atom 4 are coincident or "
            "collinear");
  // 2 free + 3 + 4 + 2 atoms. Places 0 to 4 hold the free atoms and the first molecule; places 5
  // to 10 belong to the failed molecule and the one after it, which is not reached.
  ASSERT_EQ(atoms.natoms, 11);
  ASSERT_EQ(atoms.atom.size(), 11u);
  EXPECT_EQ(atoms.atom[4].label, "M3" + std::string(18, ' '));
  ORBX_Atoms::Atom_Record initial;
  ORBX_Atoms::Init_Atom_Record(initial);
  for (std::size_t i = 5; i < 11; ++i) EXPECT_EQ(atoms.atom[i].label, initial.label);

  // A flag already set stops at the first placed molecule, before its atoms.
  Reset_Error_Molecules();
  Stale_Flag();
  crystal.Molecules = {Small_Molecule('F', false, 3), Small_Molecule('F', true, 3),
                       Small_Molecule('F', true, 2)};
  Molecular_Crystal_To_Atom_List(crystal, atoms);
  // 2 + 3 + 3 + 2: on an early stop the length includes the molecule without a position, unlike
  // the completed list above, which is cut to the atoms delivered.
  EXPECT_EQ(atoms.natoms, 10);
  EXPECT_EQ(atoms.atom[1].label, "O1");
  EXPECT_EQ(atoms.atom[2].label, initial.label);
}

TEST_F(Atom_Lists, FormulaAndWeight) {
  using ORBX_Element_Data::Atomic_Weight_Of;
  const float h = Atomic_Weight_Of("H"), o = Atomic_Weight_Of("O"), c = Atomic_Weight_Of("C");
  const float fe = Atomic_Weight_Of("FE");
  // Were the weights zero, the weight comparisons below would hold without proving anything.
  ASSERT_GT(h, 0.9f);
  Molecule_Record water = Small_Molecule('C', false, 3);
  water.Atom_Types = {"O", "H", "H"};
  std::string formula(20, ' ');
  // A value no weight can have, so an output left unwritten would be noticed.
  float weight = -1;
  Empirical_Formula_Text(water, formula, &weight);
  // The length of the text passed in is the width of the result: four characters and 16 blanks
  // make 20. Hydrogen comes first although the oxygen is the first atom.
  EXPECT_EQ(formula, "H2O1" + std::string(16, ' '));
  EXPECT_FLOAT_EQ(weight, 2.0f * h + o);
  // Table order, the count of 1 written; the weight optional.
  water.Atom_Types = {"O2-", "H", "FE3+"};
  formula = std::string(12, ' ');
  Empirical_Formula_Text(water, formula);
  EXPECT_EQ(formula, "H1O1Fe1     ");

  // An atom list: Fe, fe and FE are one element.
  Atom_Array atoms;
  ORBX_Atoms::Allocate_Atom_List(4, atoms);
  // \"Xx\" is no element of the table; it appears neither in the formula nor in the weight.
  for (auto [i, s] : {std::pair{0, "Fe"}, {1, "fe"}, {2, "FE"}, {3, "Xx"}}) {
    atoms.atom[std::size_t(i)].chem_symbol = s;
  }
  formula = std::string(8, ' ');
  Empirical_Formula_Text(atoms, formula, &weight);
  EXPECT_EQ(formula, "Fe3     ");
  EXPECT_FLOAT_EQ(weight, 3.0f * fe);

  // Cut to the text's length.
  Molecule_Record glucose = Small_Molecule('C', false, 24);
  for (int i = 0; i < 24; ++i)
    glucose.Atom_Types[std::size_t(i)] = i < 12 ? "H" : i < 18 ? "C" : "O";
  formula = "xxxx";
  Empirical_Formula_Text(glucose, formula, &weight);
  EXPECT_EQ(formula, "H12C");
  // The cut affects the text only: \"H12C6O6\" keeps its first four characters, but the weight
  // still sums all 24 atoms.
  EXPECT_FLOAT_EQ(weight, 12.0f * h + 6.0f * c + 6.0f * o);
  formula.clear();  // an empty text stays empty
  Empirical_Formula_Text(glucose, formula);
  EXPECT_EQ(formula, "");

  // Nothing counted: blank and weight 0.
  atoms.atom = {Free_Atom("Q1", "Qq", {})};
  // The array was replaced by a shorter one, so the count must follow. The weight still holds the
  // value of the molecule before, which makes the zero below a real check.
  atoms.natoms = 1;
  formula = "abc";
  Empirical_Formula_Text(atoms, formula, &weight);
  EXPECT_EQ(formula, "   ");
  EXPECT_EQ(weight, 0.0f);
  Empirical_Formula_Text(Molecule_Record{}, formula, &weight);
  EXPECT_EQ(formula, "   ");
  EXPECT_EQ(weight, 0.0f);

  // A molecular crystal: free atoms by symbol, every molecule's atoms (placed
  // or not) by the element of their type, O2- and C12 included.
  Molecular_Crystal_Record crystal;
  crystal.N_Free = 1;
  crystal.Free_Atoms = {Free_Atom("Fe1", "Fe", {})};
  crystal.N_Mol = 2;
  crystal.Molecules = {Small_Molecule('C', false, 2), Small_Molecule('F', true, 2)};
  crystal.Molecules[0].Atom_Types = {"O2-", "C12"};
  crystal.Molecules[1].Atom_Types = {"H", "O"};
  formula = std::string(16, ' ');
  Empirical_Formula_Text(crystal, formula, &weight);
  // Oxygen is 2, from \"O2-\" in the first molecule and \"O\" in the second, and \"C12\" counts as
  // one carbon.
  EXPECT_EQ(formula, "H1C1O2Fe1       ");
  EXPECT_FLOAT_EQ(weight, h + c + 2.0f * o + fe);
}

// Gives the body a unit number to write to and returns what was written, split into lines, so a
// listing can be compared as a vector.
std::vector<std::string> Listing(const std::function<void(int)>& body) {
  return Atoms_Test::Lines_Written(body);
}

TEST_F(Atom_Lists, MoleculeListings) {
  // Not placed, Cartesian, a DU atom: the centre of the two atoms summed.
  Molecule_Record m = Small_Molecule('C', false, 3);
  m.Molecule_Name = "dummy";
  m.Atom_Types = {"C", "C", "DU"};
  // The atoms at 0 and 3 on x average to 1.5; with the DU atom counted, the centre would be (1, 1,
  // 0).
  m.Atom_Coords = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
  m.Atom_Connectivity = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
  auto lines = Listing([&](int unit) { Write_Molecule_Info(m, unit); });
  // Without a position the listing has no centre, orientation or tensor lines and no Biso and Occ
  // columns. The Euler matrix is printed all the same, here as zeros because none was set.
  const std::vector<std::string> unplaced = {
      "",
      "",
      " =>  MOLECULE of name :  dummy",
      "            Type of Molecular description: CARTESIAN COORDINATES",
      "                          Number of atoms:   3",
      std::string(28, ' ') + "Atom    Type        XC          YC          ZC    N1  N2  N3 ",
      std::string(28, ' ') + "M1      C        0.00000     0.00000     0.00000   0   0   0",
      std::string(28, ' ') + "M2      C        3.00000     0.00000     0.00000   1   0   0",
      std::string(28, ' ') + "M3      DU       0.00000     3.00000     0.00000   1   2   0",
      "",
      "",
      "  => Geometrical centre of molecule ( dummy ):   1.50000   0.00000   0.00000",
      "",
      "  => Euler Matrix of molecule ( dummy ):",
      std::string(28, ' ') + "   0.00000   0.00000   0.00000",
      std::string(28, ' ') + "   0.00000   0.00000   0.00000",
      std::string(28, ' ') + "   0.00000   0.00000   0.00000",
  };
  EXPECT_EQ(lines, unplaced);

  // Placed, Z-matrix, with T, L and S tensors, Euler angles (90, 0, 0) and
  // one atom with codes above 1e-5.
  Molecule_Record z = Small_Molecule('Z', true, 2);
  z.Molecule_Name = "zm";
  z.Orientation_Type = 'E';
  z.Orientation = {90, 0, 0};
  z.Centre = {0.25f, 0.5f, 0.75f};
  z.Centre_Codes = {11, 0, 0};
  z.Orientation_Codes = {0, 21, 0};
  z.TLS_Type = "TLS";
  // The order is 11, 22, 33, 12, 13, 23, so 0.001 is the 23 element and must appear in the last
  // column.
  z.T_Tensor = {0.01f, 0.02f, 0.03f, 0, 0, 0.001f};
  z.L_Tensor = {1, 2, 3, 0, 0, 0};
  z.L_Codes = {31, 0, 0, 0, 0, 0};
  z.S_Tensor = {{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, -0.9f}}};
  // The S tensor is a full matrix with its codes printed beside it, so this code ends the third S
  // row.
  z.S_Codes[2][2] = 41;
  // The matrix is stored in the record next to the angles and has to be computed from them here,
  // before the listing prints it.
  Molecule_Rotation_Matrix('E', 90, 0, 0, z.Euler_Matrix);
  z.Euler_Matrix_Set = true;
  z.Atom_Coords = {{0, 0, 0}, {1.54f, 0, 0}};
  z.Atom_Connectivity = {{0, 0, 0}, {1, 0, 0}};
  z.Atom_Biso = {0.5f, 0.6f};
  // One value on each side of the limit: 0.000001 gives atom 1 no line of codes, 0.00002 gives
  // atom 2 one, with its B code of zero printed too.
  z.Atom_Occ_Codes = {0.000001f, 0.00002f};
  lines = Listing([&](int unit) { Write_Molecule_Info(z, unit); });
  const std::string t29(28, ' ');
  // Unlike the Cartesian listing above, a Z-matrix gets no line for the geometrical centre, since
  // averaging distances and angles would give no position.
  const std::vector<std::string> placed = {
      "",
      "",
      " =>  MOLECULE of name :  zm",
      "            Type of Molecular description: Z-MATRIX",
      "                          Number of atoms:   2",
      "         Fractional coordinates of centre:     0.25000    0.50000    0.75000",
      "                         Refinement codes:    11.00000    0.00000    0.00000",
      "   Orientation EULER angles (alp,bet,gam):    90.00000    0.00000    0.00000 (radians:"
      "  1.57080  0.00000  0.00000)",
      "                         Refinement codes:     0.00000   21.00000    0.00000",
      "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.02000    0.03000    0.00000"
      "    0.00000    0.00100",
      "                         Refinement codes:     0.00000    0.00000    0.00000    0.00000"
      "    0.00000    0.00000",
      "       L-tensor (L11,L22,L33,L12,L13,L23):     1.00000    2.00000    3.00000    0.00000"
      "    0.00000    0.00000",
      "                         Refinement codes:    31.00000    0.00000    0.00000    0.00000"
      "    0.00000    0.00000",
      "       S-tensor             (S11,S12,S13):     0.10000    0.20000    0.30000     "
      "    0.00000    0.00000    0.00000",
      "     + Refinement codes     (S21,S22,S23):     0.40000    0.50000    0.60000     "
      "    0.00000    0.00000    0.00000",
      "                            (S31,S32,S33):     0.70000    0.80000   -0.90000     "
      "    0.00000    0.00000   41.00000",
      t29 + "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ",
      t29 + "M1      C        0.00000     0.00000     0.00000   0   0   0     0.50000     1.00000",
      t29 + "M2      C        1.54000     0.00000     0.00000   1   0   0     0.60000     1.00000",
      std::string(40, ' ') + "     0.00000     0.00000     0.00000" + std::string(12, ' ') +
          "     0.00000     0.00002",
      "",
      "  => Euler Matrix of molecule ( zm ):",
      t29 + "   0.00000  -1.00000   0.00000",
      t29 + "   1.00000   0.00000   0.00000",
      t29 + "   0.00000   0.00000   1.00000",
  };
  // Equal lengths are needed before the loop, which indexes both vectors and subtracts 3 from an
  // unsigned size.
  ASSERT_EQ(lines.size(), placed.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= lines.size() - 3) {
      // The Euler matrix of (90, 0, 0), a quarter turn about z, up to the
      // rounding of cos 90 in single precision: -0.00000 may stand for 0.00000.
      std::string l = lines[i];
      // The replacement is as long as the text it replaces, so the columns stay in place, and it
      // no longer matches, so the loop ends. The -1.00000 of the first row is untouched.
      for (std::size_t p; (p = l.find(" -0.00000")) != std::string::npos;)
        l.replace(p, 9, "  0.00000");
      EXPECT_EQ(l, placed[i]) << "line " << i + 1;
    } else {
      EXPECT_EQ(lines[i], placed[i]) << "line " << i + 1;
    }
  }

  // Placed and fractional: a ZE atom is left out of the centre; no code lines.
  Molecule_Record f = Small_Molecule('F', true, 2);
  f.Molecule_Name = "frac";
  // Only the oxygen remains for the centre, which is therefore its own position; with both atoms
  // it would be (0.3, 0.35, 0.4).
  f.Atom_Types = {"ZE", "O"};
  f.Atom_Coords = {{0.5f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.3f}};
  lines = Listing([&](int unit) { Write_Molecule_Info(f, unit); });
  // Small_Molecule sets orientation 'P', hence the polar heading. Only the 43 characters before
  // the numbers are compared.
  EXPECT_EQ(lines[7].substr(0, 43), "   Orientation POLAR angles (PHI,THE,CHI): ");
  EXPECT_EQ(lines[9], t29 +
                          "Atom    Type        X           Y           Z     N1  N2  N3      "
                          "Biso        Occ ");
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[14],
            "  => Geometrical centre of molecule ( frac ):   0.10000   0.20000   0.30000");
  EXPECT_EQ(lines.size(), 20u);

  // Spherical and an unknown kind: their headers, no centre.
  for (const auto& [kind, header] :
       {std::pair{'s', "Atom    Type    distance      Theta       Phi     N1  N2  N3 "},
        {'Q', "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "}}) {
    Molecule_Record s = Small_Molecule(kind, false, 1);
    lines = Listing([&](int unit) { Write_Molecule_Info(s, unit); });
    EXPECT_EQ(lines[3], kind == 's' ? "            Type of Molecular description: SPHERICAL "
                                      "COORDINATES"
                                    : "            Type of Molecular description: UNKNOWN ");
    EXPECT_EQ(lines[5], t29 + header);
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "  => Euler Matrix of molecule ( small ):");
    EXPECT_EQ(lines.size(), 12u);
  }
}

TEST_F(Atom_Lists, FreeAtomsAndCrystalListings) {
  // The second label is longer than its column. The symbol is written over its characters 12 and
  // 13, so \"O_long_label_1\" shows as \"O_long_labe\", then \"O \" in place of \"l_\", then the
  // final \"1\".
  std::vector<ORBX_Atoms::Atom_Record> free = {Free_Atom("Fe1", "Fe", {0.125f, 0.25f, 0.5f}),
                                               Free_Atom("O_long_label_1", "O", {1, 2, 3})};
  auto lines = Listing([&](int unit) { Write_Free_Atoms(free, 2, unit); });
  const std::vector<std::string> table = {
      " ",
      " => Number of Free Atoms:    2",
      " ",
      "     Atom      Chem        x/a        y/b        z/c       Occ     Biso",
      "    " + std::string(68, '='),
      "    Fe1        Fe        0.1250     0.2500     0.5000     1.0000     0.5000",
      "    O_long_labeO 1       1.0000     2.0000     3.0000     1.0000     0.5000",
  };
  EXPECT_EQ(lines, table);
  // More than the array holds: only what it holds.
  lines = Listing([&](int unit) { Write_Free_Atoms(free, 5, unit); });
  // Five lines of heading and the two atoms present, although five were asked for.
  EXPECT_EQ(lines.size(), 7u);

  Molecular_Crystal_Record crystal;
  // The crystal listing gets a complete cell and a space group here, not the two matrices that
  // suffice for the conversions.
  ORBX_Cell::Build_Cell_Metrics({5, 6, 7}, {90, 90, 90}, crystal.Cell);
  ORBX_Space_Groups::Set_SpaceGroup("P 1", crystal.SpaceGroup);
  crystal.N_Mol = 1;
  crystal.Molecules = {Small_Molecule('C', false, 1)};
  lines = Listing([&](int unit) { Write_Molecular_Crystal(crystal, unit); });
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], "      Molecular Crystal Information  ");
  EXPECT_EQ(lines[3], "      ----------------------------- ");
  bool free_table = false;
  int molecules = 0;
  // Only the title and the presence of the parts are checked: no free-atom table while N_Free is
  // zero, and one molecule heading.
  for (const auto& l : lines) {
    free_table = free_table || l.find("Number of Free Atoms") != std::string::npos;
    molecules += l.find("MOLECULE of name") != std::string::npos;
  }
  EXPECT_FALSE(free_table);
  EXPECT_EQ(molecules, 1);
  const auto without = lines.size();
  crystal.N_Free = 2;
  crystal.Free_Atoms = free;
  lines = Listing([&](int unit) { Write_Molecular_Crystal(crystal, unit); });
  // The table of two free atoms is 7 lines by itself, as shown above; inside the crystal listing
  // it adds 9.
  EXPECT_EQ(lines.size(), without + 9);
}

}  // namespace
