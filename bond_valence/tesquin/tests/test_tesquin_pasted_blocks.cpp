// The rigid-body blocks of a real Tesquin run pasted into the control file of
// a rigid-group phase: the engine's control-file reader takes each block to
// the same rigid body (one group, its atoms, internal coordinates, centre
// and orientation angles to the printed digits), and KestranoC runs a
// calculation job with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

class Tesquin_Pasted_Blocks : public Pcr_Fixtures::Reading_Test {};

TEST_F(Tesquin_Pasted_Blocks, EachBlockReadsToTheSameRigidBody) {
  // Labels of further atoms that read as group heads (O1, H1) and a first
  // atom whose label starts no group (C5): the block must still be one group.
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
  ASSERT_EQ(OS::Run_Program_To_File({exe ? exe : "tesquin", "ketone"}, "terminal.txt"), 0);
  const auto out = Text_Math_Test_Support::Read_Lines("ketone.tpcr");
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
      if (k.kind == 3)
        for (int s = 6; s <= 8; ++s) EXPECT_EQ(a.Atom_Values[s], line[s - 1]) << s;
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

}  // namespace
