// The rigid-body blocks of a real Tesquin run pasted into the control file of
// a rigid-group phase: the engine's control-file reader takes each block to
// the same rigid body (one group, its atoms, internal coordinates, centre
// and orientation angles to the printed digits), and KestranoC runs a
// calculation job with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <array>
#include <cstdio>
#include <vector>

#include "bond_valence/tests/support/program_run.h"
#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/phase_record.h"
#include "os/os.h"
#include "text_math/tests/support/test_files.h"

namespace {

using namespace Data_Model;

using Bond_Valence_Test_Support::Numbers;

// The block under `title`: its two header lines and 4n atom lines.
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& title, int n) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == title && i + 3 + 4 * n <= lines.size())
      return {lines.begin() + static_cast<long>(i + 2), lines.begin() + static_cast<long>(i + 4 + 4 * n)};
  return {};
}

// The control file of the rigid-group phase of the reader's fixture with
// its atoms replaced by `block` of n atoms.
std::string Pasted(const Pcr_Fixtures::Fixture& f, const std::vector<std::string>& block, int n) {
  std::string text = Pcr_Fixtures::Text(f);
  const std::string nat = "   6   0   0 0.0 0.0 1.0   4";
  const std::size_t h = text.find(nat);
  EXPECT_NE(h, std::string::npos);
  text.replace(h, 4, (n < 10 ? "   " : "  ") + std::to_string(n));
  const std::size_t from = text.find("!Atom   Typ", h);
  const std::size_t to = text.find("!-------> Profile Parameters", from);
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos);
  std::string atoms;
  for (const auto& l : block) atoms += l + "\n";
  return text.replace(from, to - from, atoms);
}

// Tesquin on the ketone: labels of further atoms that read as group heads
// (O1, H1) and a first atom whose label starts no group (C5), so that each
// block must still be one group.  The lines of its ketone.tpcr.
std::vector<std::string> Run_Tesquin_On_Ketone() {
  const std::vector<std::string> cfl = {
      "Title pasted blocks",   "Cell 10 11 12 90 100 90",        "MOLE 5 ketone F",
      "C5 C 0.1 0.2 0.3 0 0 0 1.5 1.0", "O1 O 0.22 0.2 0.3 0 0 0 1.5 1.0", "C2 C 0.03 0.31 0.3 0 0 0 1.5 1.0",
      "C3 C 0.03 0.09 0.35 0 0 0 1.5 1.0", "H1 H 0.15 0.28 0.41 0 0 0 1.5 1.0",
      "XYZ_Frame 0.15 0.28 0.41 0.03 0.09 0.35 0.03 0.31 0.3"};
  {
    std::ofstream o("ketone.cfl");
    for (const auto& l : cfl) o << l << "\n";
  }
  const char* exe = std::getenv("TESQUIN");
  EXPECT_EQ(OS::Run_Program_To_File({exe ? exe : "tesquin", "ketone"}, "terminal.txt"), 0);
  return Text_Math_Test_Support::Read_Lines("ketone.tpcr");
}

class Tesquin_Pasted_Blocks : public Pcr_Fixtures::Reading_Test {};

TEST_F(Tesquin_Pasted_Blocks, EachBlockReadsToTheSameRigidBody) {
  const auto out = Run_Tesquin_On_Ketone();
  const int n = 5;
  struct Kind {
    const char* title;
    int kind;
  };
  for (const Kind& k : {Kind{" => Spherical internal coordinates r,the,phi", 0},
                        Kind{" => Cartesian internal coordinates xc,yc,zc", 1},
                        Kind{" => Z-matrix type: distance - bond angle - torsion angle", 3}}) {
    SCOPED_TRACE(k.title);
    const auto block = Block(out, k.title, n);
    ASSERT_EQ(block.size(), 2u + 4 * n);
    const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get("modes_rigid");
    ASSERT_EQ(Pcr_Fixtures::Read(f, Pasted(f, block, n)), 0) << ::testing::PrintToString(Pcr_Fixtures::Error_Lines());
    ASSERT_EQ(Phase(2).Nat, n);
    // Phase 1 of the fixture holds two atoms.
    const int first = 3;
    const auto head = Numbers(block[2].substr(11));
    const auto placement = Numbers(block[4]);
    const Atom_Param_Record& h = Atom(first);
    // Labels that do not make one group are renumbered under the head's prefix.
    const std::vector<std::string> labels = {"C1", "C2", "C3", "C4", "C5"};
    for (int j = 0; j < n; ++j) EXPECT_EQ(Atom(first + j).Atom_Label, labels[j]) << j;
    EXPECT_EQ(h.Mag, k.kind);
    EXPECT_EQ(h.Vek, 1);
    EXPECT_EQ(h.N_t, 0);
    for (int s = 1; s <= 8; ++s) EXPECT_NEAR(h.Atom_Values[s], head[s - 1], 1e-5) << s;
    for (int s = 9; s <= 15; ++s) EXPECT_NEAR(h.Atom_Values[s], placement[s - 9], 1e-5) << s;
    for (int j = 1; j < n; ++j) {
      const Atom_Param_Record& a = Atom(first + j);
      SCOPED_TRACE(a.Atom_Label);
      const auto line = Numbers(block[2 + 4 * j].substr(11));
      const auto internal = Numbers(block[2 + 4 * j + 2]);
      EXPECT_EQ(a.Mag, k.kind);
      EXPECT_EQ(a.Vek, 1);
      for (int s = 1; s <= 5; ++s) EXPECT_NEAR(a.Atom_Values[s], line[s - 1], 1e-5) << s;
      for (int s = 9; s <= 11; ++s) EXPECT_NEAR(a.Atom_Values[s], internal[s - 9], 1e-5) << s;
      if (k.kind == 3) {
        for (int s = 6; s <= 8; ++s) EXPECT_EQ(a.Atom_Values[s], line[s - 1]) << s;
      }
    }
    // A calculation job of the same file, in the molecule's cell, runs to
    // its end with the pasted group.
    std::string text = Pasted(f, block, n);
    text.replace(text.find("   1   5   2"), 12, "   3   5   2");
    const std::string cell = "   5.000000   6.000000   7.000000  90.000000  95.000000  90.000000";
    text.replace(text.find(cell), cell.size(), "  10.000000  11.000000  12.000000  90.000000 100.000000  90.000000");
    // Its own directory: the readers' small dimension file stays out of it.
    const std::string code = "pasted" + std::to_string(k.kind);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directory(code);
    std::filesystem::current_path(code);
    std::ofstream(code + ".pcr") << text;
    const int rc = OS::Run_Program_To_File({std::getenv("KESTRANOC"), code}, code + ".term");
    const auto term = Text_Math_Test_Support::Read_Lines(code + ".term");
    const auto vtl = Text_Math_Test_Support::Read_Lines(code + "2.vtl");
    std::filesystem::current_path(here);
    ASSERT_EQ(rc, 0) << ::testing::PrintToString(term);
    int atoms = 0;
    for (const auto& l : vtl) atoms += l.starts_with("ATOM C");
    EXPECT_EQ(atoms, n) << "the group's atoms in the scene file of the phase";
  }
}

// The molecule of the Z-matrix block turned by (THETA, PHI, CHI) about its
// first atom: where numpy places it (tools/bond_valence/
// make_pasted_zmatrix_reference.py), and its Z-matrix.
struct Zmatrix_Reference {
  float theta = 0, phi = 0, chi = 0;
  std::vector<std::array<double, 3>> atoms;
  struct Row {
    int atom, n1, n2, n3;
    double d, angle, torsion;
  };
  std::vector<Row> rows;
};

Zmatrix_Reference Read_Reference() {
  Zmatrix_Reference r;
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/pasted_zmatrix_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string key, label;
    w >> key;
    if (key == "angles") w >> r.theta >> r.phi >> r.chi;
    if (key == "atom") {
      std::array<double, 3> x{};
      w >> label >> x[0] >> x[1] >> x[2];
      r.atoms.push_back(x);
    }
    if (key == "zmat") {
      Zmatrix_Reference::Row row{};
      w >> label >> row.n1 >> row.n2 >> row.n3 >> row.d >> row.angle >> row.torsion;
      row.atom = std::stoi(label.substr(1));
      r.rows.push_back(row);
    }
  }
  return r;
}

// Fractional positions of the atoms C1 .. C5 in a control file, with the
// head's THETA and PHI (its first line) and CHI (its third line).
struct Written_Group {
  std::vector<std::array<double, 3>> atoms;
  std::vector<std::array<double, 3>> internal;  // P9 .. P11 of each atom
  double theta = 0, phi = 0, chi = 0;
};

Written_Group Read_Group(const std::vector<std::string>& lines) {
  Written_Group g;
  for (int j = 1; j <= 5; ++j)
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
      if (!lines[i].starts_with("C" + std::to_string(j) + " ")) continue;
      const auto x = Numbers(lines[i].substr(11));
      const auto p = Numbers(lines[i + 2]);
      if (x.size() < 3 || p.size() < 3) break;
      g.atoms.push_back({x[0], x[1], x[2]});
      g.internal.push_back({p[0], p[1], p[2]});
      if (j == 1 && x.size() >= 8 && p.size() >= 7) g.theta = x[6], g.phi = x[7], g.chi = p[6];
      break;
    }
  return g;
}

TEST_F(Tesquin_Pasted_Blocks, AZmatrixBlockIsPlacedByItsGeometryAndRewrittenInDegrees) {
  // Tesquin's Z-matrix block of the ketone, its head turned.
  const int n = 5;
  auto block = Block(Run_Tesquin_On_Ketone(), " => Z-matrix type: distance - bond angle - torsion angle", n);
  ASSERT_EQ(block.size(), 2u + 4 * n);
  const Zmatrix_Reference ref = Read_Reference();
  ASSERT_EQ(ref.atoms.size(), 5u);
  ASSERT_EQ(ref.rows.size(), 4u);
  // THETA and PHI in columns 66-83 of the head's line, CHI in 57-65 of its
  // third line (the block's layout).
  char angles[32];
  std::snprintf(angles, sizeof angles, "%9.3f%9.3f", ref.theta, ref.phi);
  block[2].replace(65, 18, angles);
  std::snprintf(angles, sizeof angles, "%9.3f", ref.chi);
  block[4].replace(56, 9, angles);

  const Pcr_Fixtures::Fixture& f = Pcr_Fixtures::Get("modes_rigid");
  std::string text = Pasted(f, block, n);
  text.replace(text.find("   1   5   2"), 12, "   3   5   2");
  const std::string cell = "   5.000000   6.000000   7.000000  90.000000  95.000000  90.000000";
  text.replace(text.find(cell), cell.size(), "  10.000000  11.000000  12.000000  90.000000 100.000000  90.000000");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::create_directory("turned");
  std::filesystem::current_path("turned");
  std::ofstream("turned.pcr") << text;
  // The run places the group and rewrites its control file; a second run of
  // the rewritten file must place it again at the same positions.
  std::vector<Written_Group> runs;
  for (int run = 0; run < 2; ++run) {
    const int rc = OS::Run_Program_To_File({std::getenv("KESTRANOC"), "turned"}, "turned.term");
    ASSERT_EQ(rc, 0) << ::testing::PrintToString(Text_Math_Test_Support::Read_Lines("turned.term"));
    runs.push_back(Read_Group(Text_Math_Test_Support::Read_Lines("turned.pcr")));
    ASSERT_EQ(runs.back().atoms.size(), 5u) << run;
  }
  std::filesystem::current_path(here);
  const double a = 10, b = 11, c = 12, beta = 100 * 3.141592653589793 / 180;
  const auto cartesian = [&](const std::array<double, 3>& x) {
    return std::array<double, 3>{a * x[0] + c * std::cos(beta) * x[2], b * x[1], c * std::sin(beta) * x[2]};
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "pasted block" : "rewritten control file");
    const Written_Group& g = runs[static_cast<std::size_t>(run)];
    // The angles as the block gives them, in degrees.
    EXPECT_NEAR(g.theta, ref.theta, 1e-3);
    EXPECT_NEAR(g.phi, ref.phi, 1e-3);
    EXPECT_NEAR(g.chi, ref.chi, 1e-3);
    for (const auto& row : ref.rows) {
      const auto& p = g.internal[static_cast<std::size_t>(row.atom - 1)];
      EXPECT_NEAR(p[0], row.d, 2e-5) << row.atom;
      EXPECT_NEAR(p[1], row.angle, 2e-3) << row.atom;
      EXPECT_NEAR(p[2], row.torsion, 2e-3) << row.atom;
    }
    for (int j = 0; j < 5; ++j)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(g.atoms[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)],
                    ref.atoms[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)], 2e-5)
            << "C" << j + 1 << " " << k;
    // The placed atoms' distances, angles and torsions are those of numpy.
    const auto at = [&](int j) { return cartesian(g.atoms[static_cast<std::size_t>(j - 1)]); };
    const auto sub = [](std::array<double, 3> u, std::array<double, 3> v) {
      return std::array<double, 3>{u[0] - v[0], u[1] - v[1], u[2] - v[2]};
    };
    const auto dot = [](std::array<double, 3> u, std::array<double, 3> v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const auto cross = [](std::array<double, 3> u, std::array<double, 3> v) {
      return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    const double deg = 180 / 3.141592653589793;
    for (const auto& row : ref.rows) {
      const auto p = at(row.atom), q = at(row.n1);
      EXPECT_NEAR(std::sqrt(dot(sub(p, q), sub(p, q))), row.d, 5e-4) << row.atom;
      if (row.n2 == 0) continue;
      const auto r = at(row.n2);
      EXPECT_NEAR(std::acos(dot(sub(p, q), sub(r, q)) / std::sqrt(dot(sub(p, q), sub(p, q)) * dot(sub(r, q), sub(r, q)))) * deg,
                  row.angle, 0.05) << row.atom;
      if (row.n3 == 0) continue;
      const auto b0 = sub(q, p), b1 = sub(r, q), b2 = sub(at(row.n3), r);
      const auto m1 = cross(b0, b1), m2 = cross(b1, b2);
      EXPECT_NEAR(-std::atan2(dot(cross(m1, m2), b1) / std::sqrt(dot(b1, b1)), dot(m1, m2)) * deg, row.torsion, 0.1)
          << row.atom;
    }
  }
}

}  // namespace
