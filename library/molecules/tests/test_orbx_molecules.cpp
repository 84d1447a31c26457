// Tests of the molecule block reader and the orientation routines.
#include "molecules/orbx_molecules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ORBX_Molecules;

Molecule_Record Read(const std::vector<std::string>& lines, int& first) {
  Molecule_Record mol;
  Read_Molecule_Lines(lines, first, static_cast<int>(lines.size()), mol);
  return mol;
}

TEST(MoleculeLines, CartesianBlockWithDefaults) {
  const std::vector<std::string> lines = {
      "! a benzene fragment", "MOLECULE 3 benzene C", "C1 C 0 0 0",     "! comment",
      "C2 C 1.39 0 0",        "C3 C 2.0 1.2 0",       "ATOM X1 X 0 0 0"};
  int first = 1;
  Molecule_Record mol = Read(lines, first);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  EXPECT_EQ(first, 6);  // the last atom line
  EXPECT_EQ(mol.N_Atoms, 3);
  EXPECT_EQ(mol.Coordinates_Type, 'C');
  EXPECT_EQ(mol.Atom_Names[2], "C3");
  EXPECT_EQ(mol.Atom_Coords[1], (Vec3{1.39f, 0, 0}));
  EXPECT_FLOAT_EQ(mol.Atom_Biso[0], 0.5f);
  EXPECT_FLOAT_EQ(mol.Atom_Occ[2], 1.0f);
  EXPECT_FALSE(mol.Connectivity_Valid);  // atom 3 without N1
  EXPECT_FALSE(mol.Is_Positioned);
  EXPECT_FALSE(mol.Euler_Matrix_Set);
}

TEST(MoleculeLines, MolexBlockWithTensorsAndCodes) {
  const std::vector<std::string> lines = {"MOLEX 2 \"water molecule\" Z",
                                          "0.25 0.25 0.5  30.0 45.0 60.0  E TLS",
                                          "11.0 21.0 31.0 0.0 0.0 0.0",
                                          "0.01 0.01 0.01 0.0 0.0 0.0",
                                          "0 0 0 0 0 0",
                                          "! libration",
                                          "1.0 1.0 1.0 0.0 0.0 0.0",
                                          "0 0 0 0 0 0",
                                          "0 0 0 0 0 0 0 0 9",
                                          "0 0 0 0 0 0 0 0 0",
                                          "O1 O 0.0 0.0 0.0",
                                          "H1 H 0.96 0.0 0.0 1 0 0 1.2 1.0 VARY",
                                          "11.0 0.0 0.0 0.0 0.0"};
  int first = 1;
  Molecule_Record mol = Read(lines, first);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  EXPECT_EQ(mol.Molecule_Name, "water molecule");
  EXPECT_TRUE(mol.Is_Positioned);
  EXPECT_TRUE(mol.Euler_Matrix_Set);
  EXPECT_EQ(mol.Orientation_Type, 'E');
  EXPECT_EQ(mol.TLS_Type, "TLS");
  EXPECT_EQ(mol.Centre_Codes, (Vec3{11, 21, 31}));
  EXPECT_FLOAT_EQ(mol.T_Tensor[0], 0.01f);
  EXPECT_FLOAT_EQ(mol.L_Tensor[2], 1.0f);
  EXPECT_FLOAT_EQ(mol.S_Tensor[2][2], 9.0f);
  EXPECT_EQ(mol.Atom_Connectivity[1], (std::array<int, 3>{1, 0, 0}));
  EXPECT_FLOAT_EQ(mol.Atom_Biso[1], 1.2f);
  EXPECT_FLOAT_EQ(mol.Atom_Coord_Codes[1][0], 11.0f);
  EXPECT_EQ(first, 13);
}

TEST(MoleculeLines, Failures) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const Case cases[] = {
      {{"ATOM only"}, "Not found Molecule"},
      {{"MOLE 2 name"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! "},
      {{"MOLE 0 name C"}, "Error reading the number of atoms in a molecule: MOLE 0 name C"},
      {{"MOLE -1 name C"}, "Error reading the number of atoms in a molecule: MOLE -1 name C"},
      {{"MOLE x name C"}, "Error reading the number of atoms in a molecule: MOLE x name C"},
      {{"MOLE 1E30 name C"}, "Error reading the number of atoms in a molecule: MOLE 1E30 name C"},
      // A count that fits an int but not the lines: refused before any allocation.
      {{"MOLE 2000000000 name C", "A1 C 0 0 0"}, "Error reading Molecule information! "},
      {{"MOLE 1 name Q"}, "Coordinates Type for Molecule Unknown! "},
      {{"MOLE 2 name C", "A1 C 0 0 0"}, "Error reading Molecule information! "},
      {{"MOLE 1 name C", "A1 C VARY"}, "Error reading Molecule information (II)! "},
      {{"MOLE 1 name C", "A1 C 1 2 3 4 5 6 7 8 9"},
       "Error reading the atoms in the molecule: name"},
      {{"MOLE 2 name C", "A1 C 0 0 0", "A2 C 1 0 0 1E99"},
       "Error reading the atoms in the molecule: name"},
      {{"MOLE 3 z Z", "A1 C", "A2 C 1.5", "A3 C 1.5 109"},
       "The Z-matrix connectivity is wrong: 1.5 109"},
      {{"MOLE 1 name C", "A1 C 0 0 0 VARY", "1 2"},
       "Error reading the refinement codes of atoms in the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E"},
       "Error reading the position and angles of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E T", "0 0 0 0 0 0", "1 2 3"},
       "Error reading the tensor T of the molecule: name"},
  };
  for (const Case& c : cases) {
    int first = 1;
    Read(c.lines, first);
    EXPECT_TRUE(Molecules_Error) << c.message;
    EXPECT_EQ(Molecules_Error_Message, c.message);
  }
  int first = 1;
  Read({"nothing here"}, first);
  EXPECT_EQ(first, 2);  // Last + 1
}

TEST(MoleculeOrientation, RotationMatrixOfAngles) {
  struct Case {
    char kind;
    Vec3 angles;
    Mat3 expected;
  };
  const Case cases[] = {
      {'P', {0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {'E', {0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {'P', {30, 0, 60}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
      {'P', {0, 90, 0}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
  };
  for (const Case& c : cases) {
    Mat3 m{};
    Molecule_Rotation_Matrix(c.kind, c.angles[0], c.angles[1], c.angles[2], m);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], c.expected[i][j], 1e-6f) << c.kind;
    }
  }
  Mat3 e{}, p{};
  Molecule_Rotation_Matrix('E', 10, 20, 30, e);
  Molecule_Rotation_Matrix('P', 100, 20, -60, p);
  Molecule_Rotation_Matrix('e', 10, 20, 30, p);  // lower case: polar angles
  Mat3 q{};
  Molecule_Rotation_Matrix('P', 10, 20, 30, q);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(p[i][j], q[i][j]);
  }
  Molecule_Rotation_Matrix('P', 100, 20, -60, q);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(e[i][j], q[i][j], 1e-6f);
  }
}

}  // namespace
