// A phase of symmetry modes in whole KestranoC runs: a polar mode of
// amplitude 0.05 moves Ti and O along c.  The calculated pattern is that
// of the same structure given by its displaced atoms; the run leaves the
// scene file of the mode (the reference structure with displacement
// arrows), the CFL file of the final positions, which the library's CFL
// reader reads back, and a structure CIF whose atoms are the final ones
// (also as gemmi and PyCifRW read it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/final_output/scene_file.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

const fs::path Data = fs::path(ORBX_TEST_DATA_DIR) / "tests/data";

std::string Text_Of(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void Replace(std::string& s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}
// The calculated column of a profile file (x, Yobs, Ycal, ...).
std::vector<double> Calculated(const fs::path& prf) {
  std::vector<double> y;
  const auto lines = Engine_Test::Read_Lines(prf);
  for (std::size_t i = 4; i < lines.size(); ++i) {
    std::string l = lines[i];
    for (char& c : l) c = c == '\t' ? ' ' : c;
    std::istringstream w(l);
    double x = 0, yo = 0, yc = 0;
    if (!(w >> x >> yo >> yc)) break;
    y.push_back(yc);
  }
  return y;
}

// The phase of the fixture with its atoms placed by hand: Ti and O at z
// (no modes), the control file of a calculation.
std::string Atoms_At(double z_ti, double z_o) {
  char ti[9], o[9];
  std::snprintf(ti, sizeof ti, "%8.5f", z_ti);
  std::snprintf(o, sizeof o, "%8.5f", z_o);
  std::string atoms = Text_Of(Data / "mode_phase.pcr");
  Replace(atoms, "   3   0   0 0.0 0.0 1.0   6", "   3   0   0 0.0 0.0 1.0   0");
  Replace(atoms, "0.50000  0.50000  0.50000  0.40000", std::string("0.50000  0.50000 ") + ti + "  0.40000");
  Replace(atoms, "0.50000  0.50000  0.00000  0.60000", std::string("0.50000  0.50000 ") + o + "  0.60000");
  atoms.erase(atoms.find("! Polarisation"), atoms.find("!-------> Profile") - atoms.find("! Polarisation"));
  return atoms;
}

// The calculated counts of a run of `code`, rounded, as a data file.
std::string Counts_Of(const std::string& code, const std::string& title) {
  const std::vector<double> y = Calculated(code + ".prf");
  EXPECT_EQ(y.size(), 2201u);
  std::ostringstream dat;
  dat << title << "\n10.0000 0.0500 120.0000\n";
  for (std::size_t i = 0; i < y.size(); ++i)
    dat << std::lround(y[i]) << (i % 10 == 9 || i + 1 == y.size() ? "\n" : " ");
  return dat.str();
}

class Mode_Structures : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

TEST_F(Mode_Structures, APolarModeMovesTheAtomsOfEveryOutput) {
  std::string modes = Text_Of(Data / "mode_phase.pcr");
  // The same structure with its atoms where the mode puts them.
  std::string atoms = modes;
  Replace(atoms, "   3   0   0 0.0 0.0 1.0   6", "   3   0   0 0.0 0.0 1.0   0");
  Replace(atoms, "0.50000  0.50000  0.50000  0.40000", "0.50000  0.50000  0.55000  0.40000");
  Replace(atoms, "0.50000  0.50000  0.00000  0.60000", "0.50000  0.50000 -0.02500  0.60000");
  const std::size_t from = atoms.find("! Polarisation"), to = atoms.find("!-------> Profile");
  atoms.erase(from, to - from);
  for (const auto& [dir, text] : {std::pair{"modes", &modes}, std::pair{"atoms", &atoms}}) {
    fs::create_directory(dir);
    std::ofstream(fs::path(dir) / "m.pcr") << *text;
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "m"), 0) << dir;
  }
  const std::vector<double> a = Calculated("modes/m.prf"), b = Calculated("atoms/m.prf");
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 100u);
  double largest = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i], b[i], 2e-3 + 1e-5 * b[i]) << i;
    largest = std::max(largest, b[i]);
  }
  EXPECT_GT(largest, 150.0);  // the peaks stand above the background of 100

  EXPECT_EQ(Engine_Test::Read_Lines("modes/m_1_mode_1.vtl"),
            Engine_Test::Read_Lines(Data / "golden/m_1_mode_1.vtl"));
  EXPECT_EQ(Engine_Test::Read_Lines("modes/m_1.cfl"), Engine_Test::Read_Lines(Data / "golden/m_1.cfl"));

  // The scene: the reference atoms and the arrows of the displacements,
  // ten times a, b, c times the displacement, along c.
  Scene_File::Scene scene;
  std::string error;
  ASSERT_TRUE(Scene_File::Read_Scene_File("modes/m_1_mode_1.vtl", scene, error)) << error;
  ASSERT_EQ(scene.atoms.size(), 3u);
  EXPECT_EQ(scene.atoms[1].x, (Scene_File::Vec3{0.5, 0.5, 0.5}));
  ASSERT_EQ(scene.sections.size(), 1u);
  const Scene_File::Magnetic_Section& arrows = scene.sections[0];
  EXPECT_TRUE(arrows.arrows);
  EXPECT_EQ(arrows.symmetry.size(), 8u);
  ASSERT_EQ(arrows.sites.size(), 2u);  // Ba does not move
  EXPECT_EQ(arrows.sites[0].label, "Ti");
  ASSERT_EQ(arrows.sites[0].moments.size(), 1u);
  EXPECT_NEAR(arrows.sites[0].moments[0].re[2], 10 * 4.1 * 0.05, 1e-5);
  EXPECT_NEAR(arrows.sites[1].moments[0].re[2], -10 * 4.1 * 0.025, 1e-5);

  // The CFL file and the CIF hold the final positions.
  using namespace ORBX_Structure_Input;
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array cfl_atoms;
  Structure_Input_Error = false;
  Read_Structure_File("modes/m_1.cfl", cell, group, cfl_atoms, "CFL");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  ASSERT_EQ(cfl_atoms.natoms, 3);
  EXPECT_NEAR(cfl_atoms.atom[1].x[2], 0.55f, 1e-6);
  EXPECT_NEAR(cfl_atoms.atom[2].x[2], -0.025f, 1e-6);
  EXPECT_EQ(group.Multiplicity, 8);
  ORBX_Atoms::Atom_Array cif_atoms;
  Read_Structure_File("modes/m.cif", cell, group, cif_atoms, "CIF");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  ASSERT_EQ(cif_atoms.natoms, 3);
  EXPECT_NEAR(cif_atoms.atom[1].x[2], 0.55f, 1e-6);
  EXPECT_NEAR(cif_atoms.atom[2].x[2], -0.025f, 1e-6);
  // gemmi's and PyCifRW's reading of the CIF (tools/final_output/read_cif_files.py).
  const std::string script =
      std::string(ORBX_TEST_DATA_DIR) + "/../../../tools/final_output/read_cif_files.py";
  ASSERT_EQ(OS::Run_Program_To_File({"/usr/bin/python3", script, "modes", "m.cif"}, "reading.txt"), 0);
  std::vector<std::string> read_atoms;
  bool pycifrw = false;
  for (const std::string& l : Engine_Test::Read_Lines("reading.txt")) {
    if (l.rfind("atom ", 0) == 0) read_atoms.push_back(l.substr(0, l.find(" uiso")));
    pycifrw = pycifrw || l.rfind("pycifrw ", 0) == 0;
  }
  EXPECT_TRUE(pycifrw);
  EXPECT_EQ(read_atoms, (std::vector<std::string>{"atom Ba BA 0.000000 0.000000 0.000000",
                                                  "atom Ti TI 0.500000 0.500000 0.550000",
                                                  "atom O O 0.500000 0.500000 -0.025000"}));
}


// "0.550(3)" gives 0.550 and 0.003.
std::pair<double, double> Value_And_Sigma(const std::string& text) {
  const std::size_t open = text.find('(');
  const std::string v = text.substr(0, open);
  if (open == std::string::npos) return {std::stod(v), 0.0};
  const std::size_t dot = v.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(v.size() - dot - 1);
  return {std::stod(v), std::stod(text.substr(open + 1)) * std::pow(10.0, -decimals)};
}

// The amplitude refined from 0.03 against the pattern of the displaced
// atoms (its calculated counts as the observed ones) comes back to 0.05;
// the final positions carry the deviation of the amplitude times the
// coefficient and component of each vector (1 for Ti, 1/2 for O).
TEST_F(Mode_Structures, TheAmplitudeRefinesBackAndItsDeviationReachesThePositions) {
  Engine_Test::Write_Text_File("atoms.pcr", Atoms_At(0.55, -0.025));
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(".", "atoms"), 0);
  Engine_Test::Write_Text_File("ref.dat", Counts_Of("atoms", "The displaced atoms"));

  std::string pcr = Text_Of(Data / "mode_phase.pcr");
  Replace(pcr, "\n   3   5   1   0", "\n   1   5   1   0");
  Replace(pcr, "       0    !Number of refined", "       1    !Number of refined");
  Replace(pcr, "Q1          0.05000     0.00", "Q1          0.03000    11.00");
  Replace(pcr, "\n  1  0.01  1.00", "\n  9  0.01  1.00");
  Engine_Test::Write_Text_File("ref.pcr", pcr);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(".", "ref"), 0);

  double q = std::nan(""), sq = 0.0;
  for (const std::string& l : Engine_Test::Read_Lines("ref.out")) {
    const std::size_t at = l.find("Q1_ph1_pat1");
    const std::size_t pm = l.find("( +/-");
    if (at == std::string::npos || pm == std::string::npos) continue;
    q = std::stod(l.substr(at + 11, pm - at - 11));
    sq = std::stod(l.substr(pm + 5));
  }
  ASSERT_GT(sq, 0.0);
  EXPECT_NEAR(q, 0.05, 3.0 * sq);
  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : Engine_Test::Read_Lines("ref_1.cfl")) {
    std::istringstream w(l);
    std::vector<std::string> words;
    for (std::string t; w >> t;) words.push_back(t);
    if (!words.empty() && words[0] == "Atom") rows.push_back(words);
  }
  ASSERT_EQ(rows.size(), 3u);
  const auto ti = Value_And_Sigma(rows[1].at(5)), o = Value_And_Sigma(rows[2].at(5));
  EXPECT_NEAR(ti.first, 0.5 + q, 1e-3);
  EXPECT_NEAR(o.first, -0.5 * q, 1e-4);
  // The value texts round the deviation to its leading digit(s).
  EXPECT_NEAR(ti.second, sq, 0.3 * sq);
  EXPECT_NEAR(o.second, 0.5 * sq, 0.3 * 0.5 * sq);
  EXPECT_EQ(Value_And_Sigma(rows[0].at(5)).second, 0.0);  // Ba has no mode
}


// The deviations of the final positions carry the correlation of the
// amplitudes.  Two modes move Ti and O along c (z_Ti = 1/2 + A1 + A2,
// z_O = -A1/2 + A2/2), so the positions are a linear, invertible function of
// the amplitudes, and a refinement of the two z coordinates themselves on
// the same data must give the deviations that the covariance of A1 and A2
// gives to them (J C J^T); the amplitudes alone, as if uncorrelated, would
// not.
TEST_F(Mode_Structures, PositionDeviationsFollowTheCovarianceOfTheAmplitudes) {
  const double a1 = 0.04, a2 = 0.02;
  const double zti = 0.5 + a1 + a2, zo = -0.5 * a1 + 0.5 * a2;
  const std::string base = Text_Of(Data / "mode_phase.pcr");
  const std::string atoms = Atoms_At(zti, zo);
  Engine_Test::Write_Text_File("truth.pcr", atoms);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(".", "truth"), 0);
  const std::string counts = Counts_Of("truth", "Two modes");
  Engine_Test::Write_Text_File("modes.dat", counts);
  Engine_Test::Write_Text_File("direct.dat", counts);

  // The refinement of the amplitudes, from moved starts.
  std::string modes = base;
  Replace(modes, "\n   3   5   1   0", "\n   1   5   1   0");
  Replace(modes, "       0    !Number of refined", "       2    !Number of refined");
  Replace(modes, "\n  1  0.01  1.00", "\n 12  0.01  1.00");
  Replace(modes,
          "V_MODES   2\n"
          "   1  Ti     GM4-     0.00000  0.00000  1.00000  1.00000\n"
          "   1  O      GM4-     0.00000  0.00000 -1.00000  0.50000\n",
          "V_MODES   4\n"
          "   1  Ti     GM4-     0.00000  0.00000  1.00000  1.00000\n"
          "   1  O      GM4-     0.00000  0.00000 -1.00000  0.50000\n"
          "   2  Ti     GM4-     0.00000  0.00000  1.00000  1.00000\n"
          "   2  O      GM4-     0.00000  0.00000  1.00000  0.50000\n");
  Replace(modes, "A_MODES   1   1\nQ1          0.05000     0.00",
          "A_MODES   2   2\nQ1          0.03500    11.00\nQ2          0.02500    21.00");
  Engine_Test::Write_Text_File("modes.pcr", modes);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(".", "modes"), 0) << Engine_Test::Log_Tail("modes.out");

  // The refinement of the coordinates, from the positions of the same starts.
  std::string direct = atoms;
  Replace(direct, "\n   3   5   1   0", "\n   1   5   1   0");
  Replace(direct, "       0    !Number of refined", "       2    !Number of refined");
  Replace(direct, "\n  1  0.01  1.00", "\n 12  0.01  1.00");
  Replace(direct, "0.50000  0.50000  0.56000  0.40000  0.12500   0   0   0    0 # COLOR blue\n"
                  "                   0.00     0.00     0.00",
          "0.50000  0.50000  0.56500  0.40000  0.12500   0   0   0    0 # COLOR blue\n"
          "                   0.00     0.00    11.00");
  Replace(direct, "0.50000  0.50000 -0.01000  0.60000  0.12500   0   0   0    0 # RED POLY Ti\n"
                  "                   0.00     0.00     0.00",
          "0.50000  0.50000 -0.00500  0.60000  0.12500   0   0   0    0 # RED POLY Ti\n"
          "                   0.00     0.00    21.00");
  Engine_Test::Write_Text_File("direct.pcr", direct);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(".", "direct"), 0) << Engine_Test::Log_Tail("direct.out");

  // The last listed value and deviation of a parameter.
  const auto listed = [](const std::string& out, const std::string& name) {
    std::pair<double, double> v{std::nan(""), 0.0};
    for (const std::string& l : Engine_Test::Read_Lines(out)) {
      const std::size_t at = l.find(name), pm = l.find("( +/-");
      if (at == std::string::npos || pm == std::string::npos) continue;
      v = {std::stod(l.substr(at + name.size(), pm - at - name.size())), std::stod(l.substr(pm + 5))};
    }
    return v;
  };
  const auto q1 = listed("modes.out", "Q1_ph1_pat1"), q2 = listed("modes.out", "Q2_ph1_pat1");
  const auto ti = listed("direct.out", "Z_Ti_ph1"), o = listed("direct.out", "Z_O_ph1");
  ASSERT_GT(ti.second, 0.0);
  ASSERT_GT(o.second, 0.0);
  EXPECT_NEAR(q1.first, a1, 1e-4);
  EXPECT_NEAR(q2.first, a2, 1e-4);
  EXPECT_NEAR(ti.first, zti, 0.1 * ti.second);
  EXPECT_NEAR(o.first, zo, 0.1 * o.second);

  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : Engine_Test::Read_Lines("modes_1.cfl")) {
    std::istringstream w(l);
    std::vector<std::string> words;
    for (std::string t; w >> t;) words.push_back(t);
    if (!words.empty() && words[0] == "Atom") rows.push_back(words);
  }
  ASSERT_EQ(rows.size(), 3u);
  const auto mti = Value_And_Sigma(rows[1].at(5)), mo = Value_And_Sigma(rows[2].at(5));
  EXPECT_NEAR(mti.first, zti, 1e-4);
  EXPECT_NEAR(mo.first, zo, 1e-4);
  // The value texts round a deviation to one or two digits.
  EXPECT_NEAR(mti.second, ti.second, 0.15 * ti.second);
  EXPECT_NEAR(mo.second, o.second, 0.15 * o.second);
  // The amplitudes taken as uncorrelated would miss both by a third or more.
  const double plain = std::hypot(q1.second, q2.second);
  EXPECT_GT(std::abs(plain - ti.second), 0.3 * ti.second);
  EXPECT_GT(std::abs(0.5 * plain - o.second), 0.2 * o.second);
}

}  // namespace
