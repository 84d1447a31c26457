// Tesquin: the name rules, the CELL and XYZ_Frame scans, and whole runs on
// files the tests write: the frame and the internal coordinates against a
// numpy conversion (tests/data/tesquin_reference.txt, made by
// tools/bond_valence/make_tesquin_reference.py), every coordinate form,
// the block columns, and the frames that are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bond_valence/tesquin/tesquin.h"
#include "bond_valence/tests/support/program_run.h"
#include "reflections_patterns/tests/support/reference_data.h"
#include "text_math/tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using Text_Math_Test_Support::Read_Lines;

TEST(TesquinNames, Rules) {
  struct Case {
    std::vector<std::string> args;
    std::string cfl, tpcr;
    bool error;
  };
  const std::vector<Case> cases = {
      {{"mol"}, "mol.cfl", "mol.tpcr", false},
      {{"mol.cfl", "out"}, "mol.cfl", "out.tpcr", false},
      {{"mol.cfl", "out.lst"}, "mol.cfl", "out.tpcr", false},
      {{"../x/mol"}, "../x/mol.cfl", "../x/mol.tpcr", false},
      {{"..\\x\\mol"}, "..\\x\\mol.cfl", "..\\x\\mol.tpcr", false},
      {{"run.d/mol"}, "run.d/mol.cfl", "run.d/mol.tpcr", false},
      {{"a.b.c"}, "a.b.c", "a.tpcr", false},
      {{"run.d/a.b.c"}, "run.d/a.b.c", "run.d/a.tpcr", false},
      {{"  mol  "}, "mol.cfl", "mol.tpcr", false},
      {{""}, "", "", true},
      {{"a", "b", "c"}, "", "", true},
  };
  for (const Case& c : cases) {
    const auto n = Tesquin::Get_File_Names(c.args);
    EXPECT_EQ(n.Names_Error, c.error) << c.args[0];
    if (c.error) continue;
    EXPECT_EQ(n.Cfl_File_Name, c.cfl) << c.args[0];
    EXPECT_EQ(n.Tpcr_File_Name, c.tpcr) << c.args[0];
  }
}

TEST(TesquinScans, FrameAndCellLines) {
  struct Case {
    std::string line;
    bool frame, cell;
  };
  const std::vector<Case> cases = {
      {"XYZ_Frame 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9", true, false},
      {"  xyz_frame 0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9 trailing words", true, false},
      {"XYZ_Frame 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8", false, false},  // eight numbers
      {"XYZ_Frame 0.1 0.2 0.3 0.4 0.5 x 0.7 0.8 0.9", false, false},
      {"XYZ_Frame", false, false},
      {"XYZ_Framx 1 2 3 4 5 6 7 8 9", false, false},
      {"Cell 10 11 12 90 100 90", false, true},
      {"  CELL 10 11 12 90 100 90", false, true},
      {"Cell 10 11 12 90 100", false, false},
      {"Celx 10 11 12 90 100 90", false, true},  // "cel" and numbers from the fifth character
      {"Cexl 10 11 12 90 100 90", false, false},
      {"Cel", false, false},
  };
  for (const Case& c : cases) {
    Tesquin::Frame_Points p{};
    std::array<float, 6> v{};
    EXPECT_EQ(Tesquin::Read_Frame_Line(c.line, p), c.frame) << c.line;
    EXPECT_EQ(Tesquin::Read_Cell_Values(c.line, v), c.cell) << c.line;
  }
  Tesquin::Frame_Points p{};
  ASSERT_TRUE(Tesquin::Read_Frame_Line("xyz_frame 1 2 3 4 5 6 7 8 9", p));
  EXPECT_EQ(p[1][2], 6.0f);
  EXPECT_EQ(p[2][0], 7.0f);
}

class Tesquin_Run : public Bond_Valence_Test_Support::Program_Run {
 protected:
  Tesquin_Run() : Program_Run("TESQUIN", "tesquin") {}
};

// The lines of the block under `title`, up to the next empty line after its
// atom lines (5 + 4n lines from the empty line before the title).
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& title,
                               int n, int which = 0) {
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i] == title && which-- == 0)
      return {lines.begin() + static_cast<long>(i - 1),
              lines.begin() + static_cast<long>(i - 1 + 5 + 4 * n)};
  return {};
}

using Bond_Valence_Test_Support::Numbers;

struct Reference {
  std::vector<std::string> cfl;
  std::vector<float> matrix, frame;
  std::vector<std::vector<float>> cart, sph;
  int n = 0;
};

Reference Read_Reference() {
  const auto ref = Test_Support::Read_Reference("tesquin_reference.txt");
  Reference r;
  const auto& c = ref.at("cell")[0];
  r.cfl.push_back("Title numpy frame");
  r.cfl.push_back("Cell " + c[0] + " " + c[1] + " " + c[2] + " " + c[3] + " " + c[4] + " " + c[5]);
  r.n = static_cast<int>(ref.at("atom").size());
  r.cfl.push_back("MOLE " + std::to_string(r.n) + " ketone F");
  for (const auto& a : ref.at("atom"))
    r.cfl.push_back(a[0] + " " + a[1] + " " + a[2] + " " + a[3] + " " + a[4] + " 0 0 0 1.5 1.0");
  std::string frame = "XYZ_Frame";
  for (const auto& f : ref.at("frame")[0]) {
    frame += " " + f;
    r.frame.push_back(std::stof(f));
  }
  r.cfl.push_back(frame);
  for (const auto& m : ref.at("matrix")[0]) r.matrix.push_back(std::stof(m));
  for (const auto& a : ref.at("cart"))
    r.cart.push_back({std::stof(a[1]), std::stof(a[2]), std::stof(a[3])});
  for (const auto& a : ref.at("sph"))
    r.sph.push_back({std::stof(a[1]), std::stof(a[2]), std::stof(a[3])});
  return r;
}

// The internal coordinates of line G (or C) of each atom of a block.
std::vector<std::vector<float>> Internal(const std::vector<std::string>& block, int n) {
  std::vector<std::vector<float>> v;
  for (int j = 0; j < n; ++j) {
    const auto x = Numbers(block[5 + 4 * j + 2]);
    v.push_back({x.begin(), x.begin() + 3});
  }
  return v;
}

TEST_F(Tesquin_Run, FrameAndInternalCoordinatesAgreeWithNumpy) {
  const Reference r = Read_Reference();
  Write("ketone.cfl", r.cfl);
  ASSERT_EQ(Run({"ketone"}), 0);
  const auto out = Lines("ketone.tpcr");
  ASSERT_FALSE(out.empty());
  // The frame table: the matrix (orthonormal), the points, Cr_Orth_cel.
  std::size_t t = 0;
  while (t < out.size() && out[t].rfind(" => Euler Matrix (get_euler_from_fract)", 0) != 0) ++t;
  ASSERT_LT(t + 3, out.size());
  float R[3][3];
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(out[t + 1 + k].size(), 120u);
    const auto x = Numbers(out[t + 1 + k]);
    ASSERT_EQ(x.size(), 9u);
    for (int c = 0; c < 3; ++c) {
      R[k][c] = x[c];
      EXPECT_NEAR(x[c], r.matrix[3 * k + c], 2e-5) << k << c;
      EXPECT_NEAR(x[3 + c], r.frame[3 * k + c], 1e-5);
    }
  }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double row = 0, col = 0;
      for (int c = 0; c < 3; ++c) {
        row += R[a][c] * R[b][c];
        col += R[c][a] * R[c][b];
      }
      EXPECT_NEAR(row, a == b ? 1 : 0, 1e-4);
      EXPECT_NEAR(col, a == b ? 1 : 0, 1e-4);
    }
  // The placed input molecule has P3 as its centre.
  EXPECT_TRUE(
      Has(out, "         Fractional coordinates of centre:     0.03000    0.31000    0.30000"));
  const auto cart = Internal(Block(out, " => Cartesian internal coordinates xc,yc,zc", r.n), r.n);
  const auto sph = Internal(Block(out, " => Spherical internal coordinates r,the,phi", r.n), r.n);
  ASSERT_EQ(cart.size(), r.cart.size());
  for (int j = 0; j < r.n; ++j)
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(cart[j][c], r.cart[j][c], 2e-3) << j << " " << c;
      // Angles of atoms at the origin or on the z axis are arbitrary.
      if (c == 0 || r.sph[j][0] * std::sin(r.sph[j][1] * M_PI / 180) > 0.01) {
        EXPECT_NEAR(sph[j][c], r.sph[j][c], c == 0 ? 2e-3 : 0.02) << j << " " << c;
      }
    }
  // Z-matrix distances are those of the numpy coordinates.
  const auto zb = Block(out, " => Z-matrix type: distance - bond angle - torsion angle", r.n);
  ASSERT_FALSE(zb.empty());
  for (int j = 1; j < r.n; ++j) {
    const auto e = Numbers(zb[5 + 4 * j].substr(64, 12));
    ASSERT_EQ(e.size(), 3u) << zb[5 + 4 * j];
    const int n1 = static_cast<int>(e[0]) - 1;
    ASSERT_GE(n1, 0);
    double d2 = 0;
    for (int c = 0; c < 3; ++c) d2 += std::pow(r.cart[j][c] - r.cart[n1][c], 2);
    EXPECT_NEAR(Numbers(zb[5 + 4 * j + 2])[0], std::sqrt(d2), 2e-3) << j;
  }
}

// Cells at the edges a user's file may hold (triclinic with angles near 60
// and near 120 degrees, a 100 A cube) and a molecule of one atom, each
// written to an output name with a blank: the Cartesian internal
// coordinates equal numpy's (tests/data/tesquin_edge_reference.txt, made
// by tools/bond_valence/make_tesquin_reference.py).
TEST_F(Tesquin_Run, EdgeCellsAndOneAtomAgreeWithNumpy) {
  const auto ref = Test_Support::Read_Reference("tesquin_edge_reference.txt");
  std::map<std::string, std::vector<std::string>> cfl;
  std::map<std::string, std::vector<std::vector<float>>> cart;
  std::map<std::string, int> atoms;
  for (const auto& c : ref.at("cell"))
    cfl[c[0]].push_back("Cell " + c[1] + " " + c[2] + " " + c[3] + " " + c[4] + " " + c[5] + " " +
                        c[6]);
  for (const auto& a : ref.at("atom")) ++atoms[a[0]];
  for (auto& [name, lines] : cfl)
    lines.push_back("MOLE " + std::to_string(atoms[name]) + " " + name + " F");
  for (const auto& a : ref.at("atom"))
    cfl[a[0]].push_back(a[1] + " " + a[2] + " " + a[3] + " " + a[4] + " " + a[5]);
  for (const auto& f : ref.at("frame")) {
    std::string l = "XYZ_Frame";
    for (std::size_t i = 1; i < f.size(); ++i) l += " " + f[i];
    cfl[f[0]].push_back(l);
  }
  for (const auto& c : ref.at("cart"))
    cart[c[0]].push_back({std::stof(c[2]), std::stof(c[3]), std::stof(c[4])});
  ASSERT_EQ(cfl.size(), 4u);
  for (const auto& [name, lines] : cfl) {
    SCOPED_TRACE(name);
    Write(name + ".cfl", lines);
    ASSERT_EQ(Run({name + ".cfl", name + " out.tpcr"}), 0);
    EXPECT_TRUE(Has(Terminal(), " => Program finished ... see output file: " + name + " out.tpcr"));
    const int n = atoms[name];
    const auto got = Internal(
        Block(Lines(name + " out.tpcr"), " => Cartesian internal coordinates xc,yc,zc", n), n);
    ASSERT_EQ(got.size(), cart[name].size());
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[j][c], cart[name][j][c], 2e-3) << j << " " << c;
  }
}

TEST_F(Tesquin_Run, EveryFormWithAndWithoutFrameAndTheBlockColumns) {
  // A Cartesian, a spherical, a Z-matrix, a fractional with a label of six
  // characters and an overflowing position, and a MOLEX block; then a
  // fractional molecule without frame.
  Write("forms.cfl", {"CELL 8 9 10 90 90 90",
                      "MOLE 3 cart C",
                      "N1 N 0 0 0",
                      "C1 C 1.4 0 0",
                      "O1 O 1.4 1.2 0",
                      "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5",
                      "MOLE 3 sphere S",
                      "N1 N 0 0 0",
                      "C1 C 1.4 90 0",
                      "O1 O 1.8 90 40",
                      "xyz_frame 0.1 0.1 0.2 0.2 0.1 0.1 0.1 0.1 0.1",
                      "MOLE 3 zmat Z",
                      "O1 O 0 0 0 0 0 0",
                      "H1 H 0.96 0 0 1 0 0",
                      "H2 H 0.96 104.5 0 1 2 0",
                      "  Xyz_Frame 0.3 0.3 0.4 0.4 0.3 0.3 0.3 0.3 0.3",
                      "MOLE 3 frac F",
                      "Oxygen O 0.1 0.1 0.1 0 0 0 1 1",
                      "C1 C 0.25 0.1 0.1",
                      "H1 H 1000.5 0.2 0.1",
                      "XYZ_Frame 0.25 0.1 0.1 0.1 0.2 0.1 0.1 0.1 0.1",
                      "MOLEX 3 placed C",
                      "0.5 0.5 0.5 0 0 0 E N",
                      "0 0 0 0 0 0",
                      "C1 C 0 0 0",
                      "O1 O 1.2 0 0",
                      "H1 H 1.2 1.0 0",
                      "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5",
                      "MOLE 3 free F",
                      "C1 C 0.1 0.1 0.1",
                      "C2 C 0.2 0.1 0.1",
                      "C3 C 0.2 0.2 0.1"});
  ASSERT_EQ(Run({"forms.cfl", "forms.out"}), 0);
  const auto term = Terminal();
  EXPECT_TRUE(Has(term, " => Number of molecules read:  6"));
  EXPECT_TRUE(Has(term, "        Name of molecule # 3: zmat"));
  EXPECT_TRUE(Has(term, "        Type of coordinates : S"));
  EXPECT_TRUE(Has(term, " => No XYZ_Frame instruction has been given for molecule # 6"));
  EXPECT_FALSE(Has(term, "ERROR")) << "every form converts";
  const auto out = Lines("forms.tpcr");
  const std::array<std::string, 3> titles = {
      " => Spherical internal coordinates r,the,phi", " => Cartesian internal coordinates xc,yc,zc",
      " => Z-matrix type: distance - bond angle - torsion angle"};
  const std::array<int, 5> atoms = {3, 3, 3, 3, 3};
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(Count(out, titles[t]), 5) << titles[t];  // not for the molecule without frame
    for (int m = 0; m < 5; ++m) {
      const auto b = Block(out, titles[t], atoms[m], m);
      ASSERT_EQ(b.size(), static_cast<std::size_t>(5 + 4 * atoms[m])) << t << " " << m;
      const std::array<std::size_t, 4> first = {86, 83, 86, 65}, further = {86, 56, 29, 29};
      for (int j = 0; j < atoms[m]; ++j)
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(b[5 + 4 * j + k].size(), j == 0 ? first[k] : further[k]) << t << m << j << k;
      // The constants: P6, DEG and KIND.
      EXPECT_EQ(b[5].substr(56, 9), t == 2 ? "  4.00000" : "  1.00000");
      EXPECT_EQ(b[7].substr(74, 12), std::string("     1     ") + (t == 0   ? "0"
                                                                   : t == 1 ? "1"
                                                                            : "3"));
    }
  }
  // The label cut to four characters; nine asterisks for 1000.5 in F9.5.
  const auto fb = Block(out, titles[1], 3, 3);
  EXPECT_EQ(fb[5].substr(0, 9), "Oxyg O   ");
  EXPECT_EQ(fb[13].substr(11, 9), "*********");
  // A Z-matrix block shows the reference atoms of the further atoms.
  const auto zb = Block(out, titles[2], 3, 2);
  EXPECT_EQ(zb[9].substr(56, 20), "           1   0   0");
  EXPECT_EQ(zb[13].substr(56, 20), "           1   2   0");
}

// The frame alone places a molecule: a MOLEX block given in Euler angles
// and the same block in polar angles (another orientation) come out placed
// alike, the listed matrix of the placed molecule is the frame's, and the
// Z-matrix block turns the molecule as the spherical and Cartesian blocks
// do.
TEST_F(Tesquin_Run, TheFramePlacesTheMoleculeWhateverItsOrientationKind) {
  auto molex = [](const std::string& orientation) {
    return std::vector<std::string>{"CELL 10 11 12 90 100 90",
                                    "MOLEX 3 water C",
                                    "0.25 0.25 0.5 " + orientation + " N",
                                    "0 0 0 0 0 0",
                                    "O1 O 0.0 0.0 0.0",
                                    "H1 H 0.96 0.0 0.0",
                                    "H2 H -0.24 0.93 0.0",
                                    "XYZ_Frame 0.1 0.2 0.3 0.2 0.2 0.3 0.1 0.3 0.3"};
  };
  Write("euler.cfl", molex("90.0 0.0 0.0 E"));
  Write("polar.cfl", molex("10.0 20.0 30.0 P"));
  ASSERT_EQ(Run({"euler"}), 0);
  ASSERT_EQ(Run({"polar"}), 0);
  const auto euler = Lines("euler.tpcr"), polar = Lines("polar.tpcr");
  const std::array<std::string, 3> titles = {
      " => Spherical internal coordinates r,the,phi", " => Cartesian internal coordinates xc,yc,zc",
      " => Z-matrix type: distance - bond angle - torsion angle"};
  for (const auto& t : titles) {
    const auto b = Block(euler, t, 3);
    ASSERT_EQ(b.size(), 17u) << t;
    EXPECT_EQ(b, Block(polar, t, 3)) << t;
  }
  // The frame's matrix, row by row, and the matrix listed for the placed
  // molecule.
  std::size_t f = 0;
  while (f < euler.size() && euler[f].rfind(" => Euler Matrix (get_euler_from_fract)", 0) != 0) ++f;
  ASSERT_LT(f + 3, euler.size());
  std::size_t m = f;
  while (m < euler.size() && euler[m] != "  => Euler Matrix of molecule ( water ):") ++m;
  ASSERT_LT(m + 3, euler.size());
  for (int k = 1; k <= 3; ++k) {
    const auto frame = Numbers(euler[f + k]), placed = Numbers(euler[m + k]);
    ASSERT_EQ(placed.size(), 3u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(placed[c], frame[c], 2e-5) << k << c;
  }
  const std::string polar_line = "   Orientation POLAR angles (PHI,THE,CHI): ";
  EXPECT_EQ(std::count_if(euler.begin(), euler.end(),
                          [&](const std::string& l) { return l.rfind(polar_line, 0) == 0; }),
            5);
  // H1 lies 0.96 along the frame's x (the crystal's x): 0.0960 in x from P3.
  const auto sb = Block(euler, titles[0], 3);
  const auto h1 = Numbers(sb[9].substr(11));
  EXPECT_NEAR(h1[0], 0.196, 1e-5);
  EXPECT_NEAR(h1[1], 0.3, 1e-5);
  EXPECT_NEAR(h1[2], 0.3, 1e-5);
}

// A molecule whose connectivity renumbers its atoms (atom 2 is bonded to no
// atom before it): the Z-matrix block lists them in the new order, each
// atom with its own position, B and occupancy, as the other blocks give
// them.
TEST_F(Tesquin_Run, RenumberedAtomsKeepTheirOwnPositionsInTheZmatrixBlock) {
  Write("ren.cfl", {"CELL 10 10 10 90 90 90", "MOLE 3 ren C", "A1 C 0 0 0 0 0 0 1.1 0.9",
                    "A2 O 3.2 0 0 0 0 0 1.2 0.8", "A3 N 1.6 0.5 0 0 0 0 1.3 0.7",
                    "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5"});
  ASSERT_EQ(Run({"ren"}), 0);
  const auto out = Lines("ren.tpcr");
  const auto sb = Block(out, " => Spherical internal coordinates r,the,phi", 3);
  const auto zb = Block(out, " => Z-matrix type: distance - bond angle - torsion angle", 3);
  ASSERT_EQ(sb.size(), 17u);
  ASSERT_EQ(zb.size(), 17u);
  // The new order: A1, A3 (bonded to A1), A2 (bonded to A3).
  EXPECT_EQ(zb[9].substr(0, 9), "A3   N   ");
  EXPECT_EQ(zb[13].substr(0, 9), "A2   O   ");
  std::map<std::string, std::string> placed;  // type: x, y, z, B, Occ of the spherical block
  for (int j = 0; j < 3; ++j) placed[sb[5 + 4 * j].substr(5, 4)] = sb[5 + 4 * j].substr(11, 45);
  for (int j = 0; j < 3; ++j) {
    const std::string& l = zb[5 + 4 * j];
    EXPECT_EQ(l.substr(11, 45), placed[l.substr(5, 4)]) << l;
  }
  EXPECT_EQ(zb[9].substr(11, 45), "  0.66000  0.55000  0.50000  1.30000  0.70000");
}

// Cartesian and spherical molecules whose first atom is not at their
// origin: the Z-matrix conversion has the cell, so the block is written,
// its centre on the first atom.
TEST_F(Tesquin_Run, AFirstAtomOffTheOriginGetsItsZmatrixBlockWithTheCell) {
  Write("off.cfl",
        {"CELL 10 10 10 90 90 90", "MOLE 3 water C", "O1 O 0.0 0.0 0.1", "H1 H 0.96 0.0 0.1",
         "H2 H -0.24 0.93 0.1", "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5", "MOLE 3 wsph S",
         "O1 O 0.1 0.0 0.0", "H1 H 0.96 90.0 0.0", "H2 H 0.96 90.0 104.5",
         "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5"});
  ASSERT_EQ(Run({"off"}), 0);
  EXPECT_FALSE(Has(Terminal(), " => ERROR for Molecule # 1"));
  EXPECT_FALSE(Has(Terminal(), " => ERROR for Molecule # 2"));
  const auto out = Lines("off.tpcr");
  const std::string title = " => Z-matrix type: distance - bond angle - torsion angle";
  ASSERT_EQ(Count(out, title), 2);
  for (int m = 0; m < 2; ++m) {
    const auto zb = Block(out, title, 3, m);
    ASSERT_EQ(zb.size(), 17u) << m;
    EXPECT_EQ(zb[7].substr(29, 27), zb[5].substr(11, 27)) << "the centre on the first atom";
  }
}

// The orientation line of a placed molecule: the angles in radians are
// those of the angles times pi/180 in double precision, to the last digit
// (angles whose single-precision product would round the other way).
TEST_F(Tesquin_Run, RadiansOfTheOrientationAreRoundedFromDoublePrecision) {
  Write("turned.cfl",
        {"CELL 10 11 12 90 100 90", "MOLEX 3 turned F", "0.25 0.25 0.5 4.282 7.333 10.223 P N",
         "0 0 0 0 0 0", "O1 O 0.25 0.25 0.5", "H1 H 0.34 0.25 0.5", "H2 H 0.23 0.33 0.5"});
  ASSERT_EQ(Run({"turned"}), 0);
  EXPECT_TRUE(Has(Lines("turned.tpcr"),
                  "   Orientation POLAR angles (PHI,THE,CHI):     4.28200    7.33300   10.22300 "
                  "(radians:  0.07473  0.12798  0.17843)"));
}

TEST_F(Tesquin_Run, RefusedFramesAndFailedConversions) {
  // No cell: the frame is refused, nothing is placed on a frame that was
  // never built.
  Write("nocell.cfl", {"MOLE 3 m C", "N1 N 0 0 0", "C1 C 1.4 0 0", "O1 O 1.4 1.2 0",
                       "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5"});
  ASSERT_EQ(Run({"nocell"}), 0);
  auto term = Terminal();
  EXPECT_TRUE(Has(term, " => No cell given! ... program interrupted!"));
  EXPECT_TRUE(Has(term, "    XYZ_Frame needs the cell: no valid CELL line has been given"));
  auto out = Lines("nocell.tpcr");
  EXPECT_FALSE(Has(out, "internal coordinates xc,yc,zc"));

  // Collinear points; then a two-atom molecule failing its Z-matrix and a
  // molecule converting cleanly.
  Write("bad.cfl",
        {"Cell 8 8 8 90 90 90", "MOLE 3 line C", "N1 N 0 0 0", "C1 C 1.4 0 0", "O1 O 1.4 1.2 0",
         "XYZ_Frame 0.1 0.1 0.1 0.2 0.2 0.2 0.3 0.3 0.3", "MOLE 2 pair C", "N1 N 0 0 0",
         "N2 N 1.1 0 0", "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5", "MOLE 3 good C",
         "N1 N 0 0 0", "C1 C 1.4 0 0", "O1 O 1.4 1.2 0",
         "XYZ_Frame 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5"});
  ASSERT_EQ(Run({"bad"}), 0);
  term = Terminal();
  out = Lines("bad.tpcr");
  EXPECT_TRUE(Has(out, " => ERROR for Molecule # 1"));
  EXPECT_TRUE(Has(out, "   The points P1, P2, P3 of XYZ_Frame span no plane: no reference frame"));
  EXPECT_TRUE(Has(out, " => ERROR for Molecule # 2"));
  EXPECT_TRUE(Has(out, "   Error in Cartesian_to_Zmatrix: You need at least three atoms"));
  EXPECT_FALSE(Has(out, " => ERROR for Molecule # 3"));
  EXPECT_TRUE(Has(term, "    Error in Cartesian_to_Zmatrix: You need at least three atoms"));
  // Molecule 2: spherical and Cartesian blocks only; molecule 3 all three.
  EXPECT_EQ(Count(out, " => Spherical internal coordinates r,the,phi"), 2);
  EXPECT_EQ(Count(out, " => Cartesian internal coordinates xc,yc,zc"), 2);
  EXPECT_EQ(Count(out, " => Z-matrix type: distance - bond angle - torsion angle"), 1);
  for (const auto& l : out) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

TEST_F(Tesquin_Run, MessagesAndLimits) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> cfl;
    int status;
    std::string terminal;
  };
  std::vector<std::string> twelve = {"Cell 8 8 8 90 90 90"};
  for (int i = 1; i <= 12; ++i) {
    twelve.push_back("MOLE 1 m" + std::to_string(i) + " C");
    twelve.push_back("N1 N 0 0 0");
  }
  const std::vector<Case> cases = {
      {{"a", "b", "c"}, {}, 1, " => No molecule is loaded!... program interrupted!"},
      {{"nomole"},
       {"Cell 8 8 8 90 90 90", "Title nothing"},
       1,
       "  Error in read_molecule: Molecule not found in file! (nomole.cfl)"},
      {{"zerocell"},
       {"MOLE 1 m C", "N1 N 0 0 0", "Cell 0 0 0 90 90 90"},
       1,
       " => Bad cell parameters at line 3 of zerocell.cfl: Cell 0 0 0 90 90 90"},
      {{"negcell"},
       {"Cell -8 8 8 90 90 90", "MOLE 1 m C", "N1 N 0 0 0"},
       1,
       " => Bad cell parameters at line 1 of negcell.cfl: Cell -8 8 8 90 90 90"},
      {{"flatcell"},
       {"Cell 8 8 8 10 10 170", "MOLE 1 m C", "N1 N 0 0 0"},
       1,
       " => Bad cell parameters at line 1 of flatcell.cfl: Cell 8 8 8 10 10 170"},
      {{"mol", "folder"},
       {"Cell 8 8 8 90 90 90", "MOLE 1 m C", "N1 N 0 0 0"},
       1,
       " => The output file folder.tpcr cannot be written: "},
      {{"badkind"},
       {"MOLE 1 m Q", "N1 N 0 0 0"},
       1,
       "  Error in read_molecule: Coordinates Type for Molecule Unknown!"},
      {{"missing"}, {}, 1, " => The input file missing.cfl cannot be opened"},
      {{"twelve"}, twelve, 0, " => Number of molecules read: 10"},
      // A count of atoms beyond the block's atom lines would take the next
      // molecules' lines for atoms: the run names the MOLE line it ran into.
      {{"cut2"},
       {"Cell 8 8 8 90 90 90", "MOLE 1 a C", "N1 N 0 0 0", "MOLE 9 b C", "N1 N 0 0 0",
        "MOLE 2 c C", "N1 N 0 0 0", "O1 O 1 0 0", "MOLE 3 d C", "N1 N 0 0 0", "O1 O 1 0 0",
        "C1 C 0 1 0", "C2 C 0 0 1"},
       1,
       " => At line 6 of cut2.cfl: MOLE 2 c C"},
      {{"cut3"},
       {"Cell 8 8 8 90 90 90", "MOLE 1 a C", "N1 N 0 0 0", "MOLE 1 b C", "N1 N 0 0 0",
        "MOLE 9 c C", "N1 N 0 0 0", "O1 O 1 0 0", "MOLE 1 d C", "N1 N 0 0 0"},
       1,
       " => At line 9 of cut3.cfl: MOLE 1 d C"},
      // An atom named Molec is an atom, not the next block: the first
      // molecule reads, and the line named is the one the second ran into.
      {{"molec"},
       {"Cell 8 8 8 90 90 90", "MOLE 2 a C", "N1 N 0 0 0", "Molec O 1 1 1"},
       0,
       " => Number of molecules read:  1"},
      {{"cutmolec"},
       {"Cell 8 8 8 90 90 90", "MOLE 2 a C", "N1 N 0 0 0", "Molec O 1 1 1", "MOLE 9 b C",
        "N1 N 0 0 0", "molecule 1 c C", "N1 N 0 0 0"},
       1,
       " => At line 7 of cutmolec.cfl: molecule 1 c C"},
      // A position line cut short is refused as such, with the name.
      {{"shortpos"},
       {"Cell 8 8 8 90 90 90", "MOLEX 5 w C", "0.1 0.2 E", "O1 O 0 0 0"},
       1,
       "  Error in read_molecule: Error reading the position and angles of the molecule: w "
       "(shortpos.cfl)"},
      // A later block that does not read ends the molecules, as it ends
      // them at the end of the file.
      {{"later"},
       {"Cell 8 8 8 90 90 90", "MOLE 1 a C", "N1 N 0 0 0", "MOLE 1 b C",
        "N1 N 1 2 3 4 5 6 7 8 9", "MOLE 1 c C", "N1 N 0 0 0"},
       0,
       " => Number of molecules read:  1"},
  };
  // A run that reads no molecule leaves the output of an earlier run as it
  // was, and makes no empty one.
  const std::vector<std::string> earlier = {"an earlier result"};
  Write("nomole.tpcr", earlier);
  Write("negcell.tpcr", earlier);
  fs::create_directory(dir_ / "folder.tpcr");
  for (const Case& c : cases) {
    if (!c.cfl.empty()) Write(c.args[0] + ".cfl", c.cfl);
    EXPECT_EQ(Run(c.args), c.status) << c.args[0];
    EXPECT_TRUE(Has(Terminal(), c.terminal)) << c.args[0];
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing.tpcr"));
  EXPECT_EQ(Lines("nomole.tpcr"), earlier);
  EXPECT_EQ(Lines("negcell.tpcr"), earlier);
  EXPECT_FALSE(fs::exists(dir_ / "zerocell.tpcr"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder.tpcr"));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  EXPECT_FALSE(fs::exists(dir_ / "badkind.tpcr"));
  EXPECT_FALSE(fs::exists(dir_ / "cut2.tpcr"));
}

TEST_F(Tesquin_Run, PromptsForTheNames) {
  Write("mol.cfl", {"Cell 8 8 8 90 90 90", "MOLE 1 m C", "N1 N 0 0 0"});
  EXPECT_EQ(Run_With_Input({}, {"mol", ""}), 0);  // the output named from the input
  EXPECT_TRUE(fs::exists(dir_ / "mol.tpcr"));
  const auto term = Terminal();
  ASSERT_FALSE(term.empty());
  EXPECT_EQ(term[0].rfind(" =>  Input Data File (.cfl ):  => Output Data File (.tpcr): ", 0), 0u)
      << term[0];
  EXPECT_EQ(Run_With_Input({}, {""}), 1);
  EXPECT_TRUE(Has(Terminal(), " => No molecule is loaded!... program interrupted!"));
}

}  // namespace
