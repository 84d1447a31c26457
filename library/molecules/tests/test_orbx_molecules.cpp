// Tests of the molecule and free-atom readers and the orientation routines.
#include "molecules/orbx_molecules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "structure_files/orbx_structure_input.h"
#include "structure_files/tests/support/atoms_test_support.h"
#include "text_math/file_units.h"

namespace {

using namespace ORBX_Molecules;

// Each line, the last included, ends in a newline, so a table of lines can be written out and
// given to the file reader with the same line count as the line reader sees.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// The molecules of a file read one after another by the file reader.
std::vector<Molecule_Record> Read_File_Molecules(const std::string& path, int count) {
  // A unit above zero means the file was opened. The check is an EXPECT because a function that
  // returns a value cannot use the ASSERT macros, which leave with a plain return.
  const int unit = File_Units::Open_For_Reading(path);
  EXPECT_GT(unit, 0) << path;
  std::vector<Molecule_Record> mols(static_cast<std::size_t>(count));
  // The unit keeps its position between calls, so each block is looked for from where the one
  // before it ended. The caller has to know how many blocks to ask for.
  for (auto& m : mols) Read_Molecule_File(unit, m);
  File_Units::Close(unit);
  return mols;
}

Molecule_Record Read(const std::vector<std::string>& lines, int& first) {
  // first counts from 1 and works in both directions: on entry it is the line to start from, on
  // return the last line read, or one past the end if no block was found.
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
  // The atom lines stop after the coordinates, so the displacement parameter and the occupancy
  // take their defaults, 0.5 and 1.
  EXPECT_FLOAT_EQ(mol.Atom_Biso[0], 0.5f);
  EXPECT_FLOAT_EQ(mol.Atom_Occ[2], 1.0f);
  EXPECT_FALSE(mol.Connectivity_Valid);  // atom 3 without N1
  EXPECT_FALSE(mol.Is_Positioned);
  EXPECT_FALSE(mol.Euler_Matrix_Set);
}

TEST(MoleculeLines, MolexBlockWithTensorsAndCodes) {
  // The order of the lines is fixed: header, centre with angles, their codes, then T, L and S,
  // each followed by its codes, then the atoms. TLS on the second line announces the three
  // tensors; comments may stand between the lines.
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
  // Placement comes from the keyword: MOLEX brings a centre and an orientation with it, and the
  // matrix is built from the angles while reading.
  EXPECT_TRUE(mol.Is_Positioned);
  EXPECT_TRUE(mol.Euler_Matrix_Set);
  EXPECT_EQ(mol.Orientation_Type, 'E');
  EXPECT_EQ(mol.TLS_Type, "TLS");
  EXPECT_EQ(mol.Centre_Codes, (Vec3{11, 21, 31}));
  EXPECT_FLOAT_EQ(mol.T_Tensor[0], 0.01f);
  EXPECT_FLOAT_EQ(mol.L_Tensor[2], 1.0f);
  // The nine numbers fill the tensor row by row, so the single 9 at the end has to appear in the
  // last row and column.
  EXPECT_FLOAT_EQ(mol.S_Tensor[2][2], 9.0f);
  // After three coordinates the H1 line gives three references, then the displacement parameter
  // 1.2 and the occupancy 1.0; VARY announces that its codes stand on the line below.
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
  // Some pairs of rows mark a boundary. 1E30 is a number but no int, and 1E99 exceeds single
  // precision. In the Z-matrix rows the faulty atom is shown by the rest of its line: A3 lacks its
  // references, and A4 names atom 4, itself. With "-L" and "--S" the letters keep their places, so
  // the tensor that is present directly follows the position codes.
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
      {{"MOLEX 1 name C", "0 0 0 x 2 3 E T"},
       "Error reading the position and angles of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E T", "0 0 0 0 0"},
       "Error reading the position and angles of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E T", "0 0 0 0 0 0", "1 2 3 4 5 6", "1"},
       "Error reading the codes of tensor T of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E -L", "0 0 0 0 0 0", "1 2 3 4 5"},
       "Error reading the tensor L of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E -L", "0 0 0 0 0 0", "1 2 3 4 5 6", "1 2"},
       "Error reading the codes of the tensor L of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E --S", "0 0 0 0 0 0", "1 2 3 4 5 6"},
       "Error reading the tensor S of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E --S", "0 0 0 0 0 0", "1 2 3 4 5 6 7 8 9", "0"},
       "Error reading the code of tensor S of the molecule: name"},
      {{"MOLEX 1 name C", "0 0 0 1 2 3 E TLS"}, "Error reading Molecule information! "},
      {{"MOLE 4 z Z", "A1 C", "A2 C 1.5", "A3 C 1.5 109 0 2 1", "A4 C 1 2 3 3 2 4"},
       "The Z-matrix connectivity is wrong: 1 2 3 3 2 4"},
      {{"MOLE 1 name C", "A1 C 0 0 0 VARY"},
       "Error reading the refinement codes of atoms in the molecule: name"},
      // Atom lines that end at the next block, with lines after it to
      // make up the count or without.
      {{"MOLE 3 name C", "A1 C 0 0 0", "MOLE 2 next C", "B1 C 0 0 0", "B2 C 1 0 0"},
       "Fewer atom lines than the count of atoms before the next MOLE line, molecule: name (3 "
       "atoms)"},
      {{"MOLE 9 name C", "A1 C 0 0 0", "molex 1 next C", "B1 C 0 0 0"},
       "Fewer atom lines than the count of atoms before the next MOLE line, molecule: name (9 "
       "atoms)"},
      {{"MOLE 2 name C", "  Molecule 1 next C ! the next block", "B1 C 0 0 0"},
       "Fewer atom lines than the count of atoms before the next MOLE line, molecule: name (2 "
       "atoms)"},
      {{"MOLE 2 name C", "A1 C 0 0 0", "MOLECULAR 1 next C", "B1 C 0 0 0"},
       "Fewer atom lines than the count of atoms before the next MOLE line, molecule: name (2 "
       "atoms)"},
  };
  for (const Case& c : cases) {
    // A fresh start for each case, since the previous read has moved the number. The error state
    // is not cleared here, so each read has to set its own message.
    int first = 1;
    Read(c.lines, first);
    EXPECT_TRUE(Molecules_Error) << c.message;
    EXPECT_EQ(Molecules_Error_Message, c.message);
  }
  // The same blocks from a file: the texts of messages 1 and 2 name the file.
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("block.txt");
  for (const Case& c : cases) {
    std::string message = c.message;
    // The table holds the wording of the line reader; only the two messages about a block that was
    // not found are worded differently by the file reader, so they are exchanged here.
    if (message == "Not found Molecule") message = "Molecule not found in file! ";
    if (message.starts_with("Instruction:")) {
      message = "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ";
    }
    // The same path is written anew for each case, and the unit is closed again inside the helper
    // before the next write.
    Atoms_Test::Write_File(path, Joined(c.lines));
    Read_File_Molecules(path, 1);
    EXPECT_TRUE(Molecules_Error) << message;
    EXPECT_EQ(Molecules_Error_Message, message);
  }
  int first = 1;
  Read({"nothing here"}, first);
  EXPECT_EQ(first, 2);  // Last + 1
}

// What a block stores before it fails stays in the record, read from lines
// and from a file alike: the arrays of the count as given, the name, the
// atoms read, and the torsion of the atom that fails as written.
TEST(MoleculeLines, AFailureKeepsWhatWasStoredBeforeIt) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;  // empty: the block reads
    std::string name;
    // Its length is also the expected number of atoms, so five empty strings mean that the arrays
    // were sized but no atom was read.
    std::vector<std::string> atom_names;  // one per atom of the record
    std::vector<Vec3> coords;
  };
  // In the Z-matrix case the fourth atom names itself and fails, yet its torsion stays at 200 with
  // both readers: the failure comes before the file reader would have brought it to -160. The last
  // case announces two billion atoms with one line to follow, and the record gets a single place.
  const Case cases[] = {
      {{"MOLEX 5 w C", "0.1 0.2 E", "O1 O 0 0 0"},
       "Error reading the position and angles of the molecule: w",
       "w",
       std::vector<std::string>(5),
       std::vector<Vec3>(5)},
      {{"MOLE 3 w C", "O1 O 0.5 0 0"},
       "Error reading Molecule information! ",
       "w",
       {"O1", "", ""},
       {{0.5f, 0, 0}, {}, {}}},
      {{"MOLE 5 w Q", "O1 O 0 0 0"},
       "Coordinates Type for Molecule Unknown! ",
       "w",
       std::vector<std::string>(5),
       std::vector<Vec3>(5)},
      {{"MOLE 4 w Z", "O1 O 0 0 0", "H1 H 1 0 0 1", "H2 H 1 100 0 1 2", "H3 H 1 100 200 1 2 4"},
       "The Z-matrix connectivity is wrong: 1 100 200 1 2 4",
       "w",
       {"O1", "H1", "H2", "H3"},
       {{0, 0, 0}, {1, 0, 0}, {1, 100, 0}, {1, 100, 200}}},
      // An atom whose name begins with the letters of the keyword.
      {{"MOLE 2 a C", "O1 O 0 0 0", "Molec O 1 1 1"},
       "",
       "a",
       {"O1", "Molec"},
       {{0, 0, 0}, {1, 1, 1}}},
      // Named as the keyword itself: its second word is no count.
      {{"MOLE 2 a C", "O1 O 0 0 0", "Mole O 1 1 1"},
       "",
       "a",
       {"O1", "Mole"},
       {{0, 0, 0}, {1, 1, 1}}},
      // A count no input of this size could fill gets the atoms its lines
      // could give.
      {{"MOLE 2000000000 big C", "A1 C 1 2 3"},
       "Error reading Molecule information! ",
       "big",
       {"A1"},
       {{1, 2, 3}}},
  };
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("kept.txt");
  for (const Case& c : cases) {
    // The argument is evaluated before the body runs, so the shared error flag and message looked
    // at here are those of the read that produced mol.
    auto expect = [&c](const Molecule_Record& mol, const char* reader) {
      const std::string what = c.lines[0] + " (" + reader + ")";
      EXPECT_EQ(Molecules_Error_Message, c.message) << what;
      // Ties the flag to the text: it must be raised exactly when a message is expected, and stay
      // down for the two blocks whose atoms merely look like the keyword.
      EXPECT_EQ(Molecules_Error, !c.message.empty()) << what;
      EXPECT_EQ(mol.Molecule_Name, c.name) << what;
      EXPECT_EQ(mol.N_Atoms, static_cast<int>(c.atom_names.size())) << what;
      EXPECT_EQ(mol.Atom_Names, c.atom_names) << what;
      EXPECT_EQ(mol.Atom_Coords, c.coords) << what;
    };
    int first = 1;
    expect(Read(c.lines, first), "lines");
    Atoms_Test::Write_File(path, Joined(c.lines));
    // The vector returned here is a temporary that lives until the end of the full expression, so
    // its first element can be passed by reference.
    expect(Read_File_Molecules(path, 1)[0], "file");
  }
}

TEST(MoleculeOrientation, RotationMatrixOfAngles) {
  struct Case {
    char kind;
    Vec3 angles;
    Mat3 expected;
  };
  // With a middle angle of 0 the outer two turns share one axis and add up: 30 and 60 give a
  // quarter turn about z, which takes x to y. With only the middle angle at 90 the turn is about y
  // and takes x to -z, the first column of the last matrix.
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
    // Both matrices come from the same angles by the same route, so they must agree to within a
    // few units in the last place.
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(p[i][j], q[i][j]);
  }
  // The two kinds describe the same rotation when the first angle grows by 90 and the last shrinks
  // by 90: Eulerian 10, 20, 30 equals polar 100, 20, -60. The angles differ on the way, so the
  // comparison allows 1e-6.
  Molecule_Rotation_Matrix('P', 100, 20, -60, q);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(e[i][j], q[i][j], 1e-6f);
  }
}

// The water block of the format's description, with a quoted name, comment
// lines and comments after the data, VARY codes of 3 and 5 numbers and the
// T, L and S lines; then a Z-matrix whose torsions lie outside -180..180.
const std::vector<std::string> Water_Lines = {
    "! the water example",
    "MOLEX 3 \"water molecule\" Z   ! placed",
    "  0.25 0.25 0.5  30.0 45.0 60.0  E TLS",
    "11.0 21.0 31.0 0.0 0.0 0.0",
    "0.01 0.02 0.03 0.004 0.005 0.006",
    "1 2 3 4 5 6",
    "! libration",
    "1.0 1.1 1.2 0.1 0.2 0.3",
    "7 8 9 10 11 12",
    "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9",
    "21 22 23 24 25 26 27 28 29",
    "O1 O 0.0 0.0 0.0",
    "H1 H 0.96 0.0 0.0 1 0 0 1.2 1.0 VARY",
    "11.0 0.0 0.0 0.0 0.0",
    "H2 H 0.96 104.5 0.0 1 2 0 1.3 0.5 vary ! both hydrogens",
    "31.0 41.0 0.0",
    "MOLE 4 chain Z",
    "C1 C",
    "C2 C 1.5",
    "C3 C 1.5 109.5 0 2 1",
    "C4 C 1.5 109.5 200 3 2 1",
    "MOLE 4 other Z",
    "C1 C",
    "C2 C 1.5",
    "C3 C 1.5 109.5 0 2 1",
    "C4 C 1.5 109.5 -190 3 2 1",
};

// Numbers as the free-format reader sums their digits: to single precision.
template <class A>
void Expect_Near(const A& got, std::vector<float> want) {
  // The sizes are compared first, which keeps the loop inside got; the template takes both the
  // arrays of the tensors and the vectors of the atoms.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << i;
}

// Shared by the tests of the line reader, the file reader and the structure file reader, so the
// three paths are held to one list of fields. It leaves the error flag to the caller.
void Expect_Water(const Molecule_Record& m) {
  EXPECT_EQ(m.Molecule_Name, "water molecule");
  EXPECT_EQ(m.N_Atoms, 3);
  EXPECT_EQ(m.Coordinates_Type, 'Z');
  EXPECT_TRUE(m.Is_Positioned);
  EXPECT_TRUE(m.Euler_Matrix_Set);
  EXPECT_TRUE(m.Connectivity_Valid);
  EXPECT_EQ(m.Orientation_Type, 'E');
  EXPECT_EQ(m.TLS_Type, "TLS");
  // A quarter and a half have exact binary forms, so plain equality holds here, while decimals
  // such as 0.01 go through Expect_Near.
  EXPECT_EQ(m.Centre, (Vec3{0.25f, 0.25f, 0.5f}));
  EXPECT_EQ(m.Orientation, (Vec3{30, 45, 60}));
  EXPECT_EQ(m.Centre_Codes, (Vec3{11, 21, 31}));
  EXPECT_EQ(m.Orientation_Codes, (Vec3{0, 0, 0}));
  Expect_Near(m.T_Tensor, {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f});
  EXPECT_EQ(m.T_Codes, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  Expect_Near(m.L_Tensor, {1.0f, 1.1f, 1.2f, 0.1f, 0.2f, 0.3f});
  EXPECT_EQ(m.L_Codes, (std::array<float, 6>{7, 8, 9, 10, 11, 12}));
  Expect_Near(m.S_Tensor[0], {0.1f, 0.2f, 0.3f});
  Expect_Near(m.S_Tensor[2], {0.7f, 0.8f, 0.9f});
  // Codes 21 to 29 are laid out row by row like the tensor itself, so the middle row holds 24, 25
  // and 26.
  EXPECT_EQ(m.S_Codes[1], (Vec3{24, 25, 26}));
  Mat3 e{};
  Molecule_Rotation_Matrix('E', 30, 45, 60, e);
  // Exact equality is sound because the stored matrix is compared with the same function applied
  // to the same three angles.
  EXPECT_EQ(m.Euler_Matrix, e);
  EXPECT_EQ(m.Atom_Names, (std::vector<std::string>{"O1", "H1", "H2"}));
  EXPECT_EQ(m.Atom_Types, (std::vector<std::string>{"O", "H", "H"}));
  Expect_Near(m.Atom_Coords[2], {0.96f, 104.5f, 0.0f});
  // O1 gives no references and H1 gives only its first. These zeros are allowed for the first
  // three atoms, and the connectivity still counts as valid.
  EXPECT_EQ(m.Atom_Connectivity,
            (std::vector<std::array<int, 3>>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
  EXPECT_EQ(m.Atom_Biso, (std::vector<float>{0.5f, 1.2f, 1.3f}));
  EXPECT_EQ(m.Atom_Occ, (std::vector<float>{1.0f, 1.0f, 0.5f}));
  // H1 is followed by five codes and H2 by three. Either way the first three go to the
  // coordinates; with three, the codes of the displacement parameter and the occupancy stay at 0.
  // The lower-case "vary" on the H2 line is accepted as well.
  EXPECT_EQ(m.Atom_Coord_Codes, (std::vector<Vec3>{{0, 0, 0}, {11, 0, 0}, {31, 41, 0}}));
  EXPECT_EQ(m.Atom_Biso_Codes, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(m.Atom_Occ_Codes, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(m.Atom_Aux_D.size(), 3u);
}

TEST(MoleculeFile, BlocksOfAFileGiveTheFieldsOfTheLineReader) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("water.txt");
  Atoms_Test::Write_File(path, Joined(Water_Lines));
  const auto from_file = Read_File_Molecules(path, 3);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  Expect_Water(from_file[0]);
  int first = 1;
  std::vector<Molecule_Record> from_lines;
  // Each read leaves first on the last line of its block, so it has to be stepped on by one before
  // the next block is looked for.
  for (int k = 0; k < 3; ++k, ++first) from_lines.push_back(Read(Water_Lines, first));
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  // After the loop first stands one past the last line read; equality with the size shows that the
  // three blocks used up the whole list.
  EXPECT_EQ(first - 1, static_cast<int>(Water_Lines.size()));
  EXPECT_EQ(from_file[0], from_lines[0]);
  // Only the file reader brings the torsion into -180..180.
  EXPECT_FLOAT_EQ(from_file[1].Atom_Coords[3][2], -160.0f);
  // One turn is taken off or added as needed: 200 - 360 = -160 and -190 + 360 = 170. The line
  // reader keeps both numbers as written.
  EXPECT_FLOAT_EQ(from_lines[1].Atom_Coords[3][2], 200.0f);
  EXPECT_FLOAT_EQ(from_file[2].Atom_Coords[3][2], 170.0f);
  EXPECT_FLOAT_EQ(from_lines[2].Atom_Coords[3][2], -190.0f);
  // With the torsion set by hand the whole records are compared, which shows that it was the only
  // field in which the two readers differ.
  from_lines[1].Atom_Coords[3][2] = -160.0f;
  EXPECT_EQ(from_file[1], from_lines[1]);
}

TEST(MoleculeFile, FileStandsAfterTheLastLineRead) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("two.txt");
  // The second block's count is refused at its atom line: the file is left
  // after that line, not after the lines read ahead for the count.
  Atoms_Test::Write_File(path,
                         "MOLE 3 m C\nA1 C 0 0 0 1 2 3 4 5 6\nA2 C 0 0 0\nA3 C 0 0 0\nnext\n");
  const int unit = File_Units::Open_For_Reading(path);
  Molecule_Record mol;
  Read_Molecule_File(unit, mol);
  // The A1 line carries nine numbers, one more than the three coordinates, three references,
  // displacement parameter and occupancy an atom can have.
  EXPECT_EQ(Molecules_Error_Message, "Error reading the atoms in the molecule: m");
  std::string line;
  // A return of 0 means that a line was read. It has to be the A2 line, directly after the one
  // refused, so a caller can go on from a known place.
  ASSERT_EQ(File_Units::Read_Line(unit, line), 0);
  EXPECT_EQ(line, "A2 C 0 0 0");
  File_Units::Close(unit);
}

TEST(MoleculeFile, StructureFileReaderHandsItsBlocksToTheLineReader) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("water.cfl");
  std::vector<std::string> cfl = {"Title water", "Cell 7 8 9 90 95 90", "Spgr P 1 21/c 1",
                                  "Atom Fe1 Fe 0 0 0"};
  // The blocks follow the cell, the space group and a free atom, so the structure file reader has
  // to find where the molecules begin.
  cfl.insert(cfl.end(), Water_Lines.begin(), Water_Lines.end());
  Atoms_Test::Write_File(path, Joined(cfl));
  Molecular_Crystal_Record crystal;
  ORBX_Structure_Input::Read_Molecular_Crystal_File(path, crystal);
  ASSERT_FALSE(ORBX_Structure_Input::Structure_Input_Error)
      << ORBX_Structure_Input::Structure_Input_Message;
  // Stops the test if a block was missed, because the checks below index the second molecule.
  ASSERT_EQ(crystal.N_Mol, 3);
  Expect_Water(crystal.Molecules[0]);
  int first = 1;
  EXPECT_EQ(crystal.Molecules[0], Read(Water_Lines, first));
  // The torsion is still 200. The file reader for molecules would have stored -160, so this value
  // shows which of the two readers was used.
  EXPECT_FLOAT_EQ(crystal.Molecules[1].Atom_Coords[3][2], 200.0f);
  // The Fe1 line before the blocks counts as a free atom, and none of the atom lines inside the
  // molecules is counted along with it.
  EXPECT_EQ(crystal.N_Free, 1);
}

TEST(MoleculeRecords, SetUpReplacesEveryField) {
  Molecule_Record mol;
  int first = 1;
  // The record starts out with every kind of content, including tensors, codes and a stored
  // matrix, so a field that the set-up forgot would still hold a value of the water molecule.
  mol = Read(Water_Lines, first);
  Setup_Molecule_Arrays(mol, 2);
  EXPECT_EQ(mol.N_Atoms, 2);
  EXPECT_TRUE(mol.Molecule_Name.empty());
  EXPECT_FALSE(mol.Is_Positioned || mol.Euler_Matrix_Set || mol.Connectivity_Valid);
  // The kind becomes a blank and not a default such as 'C', so code that sizes a record has to set
  // the kind afterwards.
  EXPECT_EQ(mol.Coordinates_Type, ' ');
  EXPECT_EQ(mol.Euler_Matrix, Mat3{});
  EXPECT_EQ(mol.Atom_Coords, (std::vector<Vec3>(2)));
  EXPECT_EQ(mol.Atom_Aux_D, (std::vector<std::array<int, Molecule_Aux_Slots>>(2)));
  EXPECT_EQ(mol.Atom_Names, (std::vector<std::string>(2)));
  // A count of zero and a negative one both give the same record as a newly created one, with no
  // arrays at all.
  for (int n : {0, -3}) {
    Setup_Molecule_Arrays(mol, n);
    EXPECT_EQ(mol, Molecule_Record{});
    EXPECT_TRUE(mol.Atom_Connectivity.empty());
  }
}

// Free atoms: each line of the table is a file; the atom list holds two
// atoms whose fields the block does not give keep the caller's values.
TEST(FreeAtoms, ReadsTheBlockIntoTheCallersList) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("free.txt");
  Atoms_Test::Write_File(path,
                         "title\n  atom  3 ! free\nO1_long_label O2- 0.1 0.2\n"
                         "Fe1 Fe 0.1 0.2 0.3 1.5 vary 0.7\n! codes follow\n11 21 31\n"
                         "Na1 Na 0.5 0.5 0.5 0.8 0.25 VARY\n1 2 3 4 5\nrest\n");
  // The reader fills the places it is given and does not enlarge the list, so it must be as long
  // as the announced count before the call.
  std::vector<ORBX_Atoms::Atom_Record> atoms(3);
  for (auto& a : atoms) a.info = "kept";
  const int unit = File_Units::Open_For_Reading(path);
  // Starting from -1 makes sure that the 3 found below was written by the reader.
  int n = -1;
  Read_Free_Atoms(unit, atoms, n);
  ASSERT_FALSE(Molecules_Error) << Molecules_Error_Message;
  EXPECT_EQ(n, 3);
  // Fixed widths apply: the label is cut to six characters, and of the type "O2-" only the first
  // two are kept as the symbol.
  EXPECT_EQ(atoms[0].label, "O1_lon");
  EXPECT_EQ(atoms[0].chem_symbol, "O2");
  EXPECT_EQ(atoms[0].x, (Vec3{0, 0, 0}));  // two numbers give no position
  // The line gives too few numbers for a position, and the remaining values take their defaults. A
  // free atom starts from a displacement parameter of 0, unlike the 0.5 of an atom in a molecule.
  EXPECT_FLOAT_EQ(atoms[0].biso, 0.0f);
  EXPECT_FLOAT_EQ(atoms[0].occ, 1.0f);
  EXPECT_EQ(atoms[1].x, (Vec3{0.1f, 0.2f, 0.3f}));
  EXPECT_FLOAT_EQ(atoms[1].biso, 1.5f);
  // The 0.7 stands after the word vary and is not taken as the occupancy, so the default 1
  // remains.
  EXPECT_FLOAT_EQ(atoms[1].occ, 1.0f);
  // The comment line between the atom and its codes is skipped. Three codes are enough; they
  // belong to the coordinates.
  EXPECT_EQ(atoms[1].x_code, (std::array<int, 3>{11, 21, 31}));
  EXPECT_FLOAT_EQ(atoms[2].occ, 0.25f);
  // When five codes are given, the fourth belongs to the displacement parameter and the fifth to
  // the occupancy.
  EXPECT_EQ(atoms[2].biso_code, 4);
  EXPECT_EQ(atoms[2].occ_code, 5);
  EXPECT_EQ(atoms[2].info, "kept");
  std::string line;
  File_Units::Read_Line(unit, line);
  // The unit has to stand directly behind the code line of the last atom, so the next reader
  // starts at the line after the block.
  EXPECT_EQ(line, "rest");
  File_Units::Close(unit);
}

TEST(FreeAtoms, Failures) {
  struct Case {
    std::string text;
    std::string message;
    int n;  // the count returned
  };
  // The count that comes back depends on how far the reader got. If it was refused, or does not
  // fit the list, 0 is returned; once the atoms are being read it stays as announced, so "ATOM 2"
  // with a single atom line gives 2 together with the error.
  const Case cases[] = {
      {"title\nMOLE 1 x C\n", "Atoms Information not found in file! ", 0},
      {"ATOM\n", "Number of Free atoms not found in file! ", 0},
      {"ATOM 2 3\n", "Number of Free atoms not found in file! ", 0},
      {"ATOM 1E30\n", "Number of Free atoms not found in file! ", 0},
      {"ATOM 2\nO1 O 0 0 0\n", "Free atoms Information was incomplete ", 2},
      {"ATOM 1\nO1 O 0 0 0 VARY\n", "Error reading the refinement codes of free atoms", 1},
      {"ATOM 1\nO1 O 0 0 0 VARY\n! none\n1 2\n", "Error reading the refinement codes of free atoms",
       1},
      // The list holds two atoms: a larger count reads nothing.
      {"ATOM 3\nO1 O 0 0 0\nO2 O 0 0 0\nO3 O 0 0 0\n",
       "Number of free atoms 3 beyond the 2 places of the atom list ", 0},
      {"ATOM 1\nO1 O 0 0 0 1 1 7\n", "More than five numbers on the line of free atom O1", 1},
      {"ATOM 1\nO1 O 0 0 0 1 1 a b c d\n", "More than ten words on the line of free atom O1", 1},
  };
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("free.txt");
  for (const Case& c : cases) {
    Atoms_Test::Write_File(path, c.text);
    // Two places are what the case with "ATOM 3" needs: its three atom lines are complete, so only
    // the length of the list can stop it.
    std::vector<ORBX_Atoms::Atom_Record> atoms(2);
    const int unit = File_Units::Open_For_Reading(path);
    int n = -1;
    Read_Free_Atoms(unit, atoms, n);
    // The unit is closed before the checks, so the file can be written again for the next case
    // whatever their outcome.
    File_Units::Close(unit);
    EXPECT_TRUE(Molecules_Error) << c.message;
    EXPECT_EQ(Molecules_Error_Message, c.message);
    EXPECT_EQ(n, c.n) << c.message;
  }
  Atoms_Test::Write_File(path, "ATOM -2\n");
  std::vector<ORBX_Atoms::Atom_Record> none;
  const int unit = File_Units::Open_For_Reading(path);
  int n = 0;
  Read_Free_Atoms(unit, none, n);
  File_Units::Close(unit);
  // The last case above left an error behind, so a lowered flag shows that the reader clears it at
  // the start.
  EXPECT_FALSE(Molecules_Error);
  // A negative count is handed back as read and is no error, so a caller that sizes or loops by n
  // has to allow for values below zero.
  EXPECT_EQ(n, -2);
}

}  // namespace
