// The scene files of the structure viewer that KestranoC leaves at the end
// of a run: the bundled example with a view, a background, a compound
// name, a box, display items and a BOND line typed in its control file,
// and a nuclear and magnetic phase (components, spherical and helical
// moments); the atom-coordinate file against gemmi's orbits.
// Each is held to its golden file and read back by the viewer's reader,
// whose values are those of the run's records; the reader's own rules
// (case, comments, sections) on small texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/basis_functions.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/scene_file.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace fs = std::filesystem;

namespace {

const fs::path Example = fs::path(ORBX_TEST_DATA_DIR) / "examples" / "nacl";
const fs::path Golden = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "scenes";

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

std::string Text_Of(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Scene_File::Scene Read(const std::string& path) {
  Scene_File::Scene scene;
  std::string error;
  EXPECT_TRUE(Scene_File::Read_Scene_File(path, scene, error)) << error;
  return scene;
}

// The cell of the control file that the run wrote at its end.
std::vector<double> Final_Cell(const std::string& pcr) {
  std::ifstream in(pcr);
  std::string line;
  while (std::getline(in, line) && line.find("#Cell Info") == std::string::npos) {
  }
  std::getline(in, line);
  std::istringstream w(line);
  std::vector<double> cell(6);
  for (double& v : cell) w >> v;
  return cell;
}

int Run_Program_On(const std::string& code) {
  return OS::Run_Program({std::getenv("KESTRANOC"), code, code, "run"}, true);
}

class Scene_Files : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
};

TEST_F(Scene_Files, TheExampleWithViewBackgroundBoxAndDisplayItems) {
  fs::copy_file(Example / "nacl.dat", "nacl.dat");
  std::string pcr = Text_Of(Example / "nacl.pcr");
  pcr = Replaced(pcr, "NaCl\n!\n!Nat", "NaCl VIEW 1 1 0 BKG WHITE\n!\n!Nat");
  pcr = Replaced(pcr, "0.020833   0   0   0    0\n",
                 "0.020833   0   0   0    0  # RADIUS 0.8 COLOR RED BOND Na1 Cl1 0.0 3.0\n");
  pcr = Replaced(pcr, "90.000000  90.000000  90.000000\n",
                 "90.000000  90.000000  90.000000 # rock salt BOX -0.1 1.1 -0.1 1.1 -0.1 1.1\n");
  Engine_Test::Write_Text_File("nacl.pcr", pcr);
  ASSERT_EQ(Run_Program_On("nacl"), 0);
  EXPECT_EQ(Engine_Test::Read_Lines("nacl1.vtl"), Engine_Test::Read_Lines(Golden / "nacl1.vtl"));

  const Scene_File::Scene s = Read("nacl1.vtl");
  EXPECT_EQ(s.title, "NaCl VIEW 1 1 0 BKG WHITE");
  EXPECT_EQ(s.space_group, "F m -3 m");
  const std::vector<double> cell = Final_Cell("nacl.pcr");
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(s.cell[i], cell[i], 1e-6) << i;
  EXPECT_EQ(s.cell_tail, "rock salt");
  EXPECT_EQ(s.box, (std::array<double, 6>{-0.1, 1.1, -0.1, 1.1, -0.1, 1.1}));
  EXPECT_EQ(s.view, "VIEW 1 1 0");
  EXPECT_EQ(s.background, "1.00 1.00 1.00 1.00");
  ASSERT_EQ(s.atoms.size(), 2u);
  EXPECT_EQ(s.atoms[0].label, "Na1");
  EXPECT_EQ(s.atoms[0].species, "NA");
  EXPECT_EQ(s.atoms[0].text, "RADIUS 0.8 COLOR  1.00 0.00 0.00 1.00");
  EXPECT_EQ(s.atoms[1].x, (Scene_File::Vec3{0.5, 0.5, 0.5}));
  EXPECT_EQ(s.bonds, std::vector<std::string>{"BOND Na1 Cl1 0.0 3.0"});
  EXPECT_TRUE(s.sections.empty());
}

// The head and tail of a calculated neutron pattern of one phase with the
// propagation vector (0, 0, 1/2), the phase's lines between them.
std::string One_Phase_File(const std::string& phase_lines,
                           const std::string& title = "One magnetic phase with k = (0,0,1/2)") {
  return "COMM " + title + "\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   3   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n"
         "!\n! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 2.400000 2.400000  0.00000   50.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         "  1  0.01  1.00  1.00  1.00  1.00    10.0000   0.050000   120.0000   0.000   0.000\n"
         "!\n!\n       0    !Number of refined parameters\n"
         "!\n!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
         "  0.0000   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0\n"
         "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
         "  100.00   0.00  0.00  0.00  0.00  0.00\n"
         "    0.00   0.00  0.00  0.00  0.00  0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
         "!-------------------------------------------------------------------------------\n" +
         phase_lines +
         "!-------> Profile Parameters for Pattern #  1\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "   10.0000       0.5000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.100000  -0.100000   0.100000   0.000000   0.000000   0.000000   0.000000    0\n"
         "       0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   4.200000   4.600000   5.100000  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "! Propagation vectors:\n"
         "   0.0000000   0.0000000   0.5000000           Propagation Vector  1\n"
         "    0.000000    0.000000    0.000000\n"
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
         "      10.000    120.000       1\n";
}

// A nuclear and magnetic phase (Jbt 10, or -10 with spherical moments) of
// the propagation vector (0, 0, 1/2), calculated only.
// Hel 2 gives the moments as a helix: Mr Mi Chi, then Phi Theta.
std::string Magnetic_Control_File(int jbt, const char* moment, int hel = 0) {
  std::ostringstream f;
  f << "MnO-like rotax 0 0 1 30\n!\n"
       "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "   3   0   0 0.0 0.0 1.0 %3d   0   1   0   0        0.000   1   5   %d\n", jbt,
                hel != 0 ? 1 : 0);
  f << line;
  if (hel != 0) {
    std::snprintf(line, sizeof line,
                  "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift "
                  "N_Domains\n   0   0 %3d   0   0   0  1.0000 0.0000 0.0000 0.0000   1      0       0"
                  "       0\n",
                  hel);
    f << line;
  }
  f
    << "!\nP -1                     <--Space group symbol for hkl generation\n"
       "!Nsym Cen Laue MagMat\n   1   1   1   1\n"
       "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
       "   1   0   0   0   1   0   0   0   1    0.000000\n"
       "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n"
       "Mn   MMN2  1  0   0.00000  0.00000  0.00000  0.30000  1.00000   1   0 # COLOR gold\n"
       "                   0.00     0.00     0.00     0.00     0.00\n"
    << moment
    << "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "Fe   MFE3  1  0   0.25000  0.25000  0.50000  0.30000  1.00000   1   0 # ENVELOP 1 2\n"
       "                   0.00     0.00     0.00     0.00     0.00\n"
       "   0.0000   0.0000   2.0000   0.0000   0.0000   0.0000   0.0000\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "O    O     0  0   0.50000  0.50000  0.50000  0.50000  1.00000   0   0 # POLY Mn\n"
       "                   0.00     0.00     0.00     0.00     0.00\n";
  return One_Phase_File(f.str(), "Nuclear and magnetic phase with k = (0,0,1/2)");
}

TEST_F(Scene_Files, ANuclearAndMagneticPhaseCarriesItsMagneticSection) {
  struct Case {
    const char* code;
    int jbt, hel;
    const char* moment;
    Scene_File::Vec3 mn, mn_im;  // the moment of Mn along the axes
  };
  const double d = std::acos(-1.0) / 180.0;
  // The helix: columns 1 and 2 of Rz(Phi) Ry(Theta) Rz(Chi), times Mr and
  // Mi (the cell is orthogonal: Cartesian and axis components agree).
  using M3 = std::array<std::array<double, 3>, 3>;
  const auto rz = [](double a) {
    return M3{{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
  };
  const auto ry = [](double a) {
    return M3{{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
  };
  const auto mul = [](const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
  };
  const M3 e = mul(mul(rz(30 * d), ry(40 * d)), rz(20 * d));
  const Case cases[] = {
      {"comp", 10, 0, "   3.0000   0.0000   1.0000   0.0000   0.0000   0.0000   0.0000\n",
       {3.0, 0.0, 1.0}, {}},
      {"sph", -10, 0, "   2.5000  30.0000  65.0000   0.0000   0.0000   0.0000   0.0000\n",
       {2.5 * std::sin(65 * d) * std::cos(30 * d), 2.5 * std::sin(65 * d) * std::sin(30 * d),
        2.5 * std::cos(65 * d)},
       {}},
      {"hel", 10, 2, "   3.0000   2.0000  20.0000  30.0000  40.0000   0.0000   0.0000\n",
       {3 * e[0][0], 3 * e[1][0], 3 * e[2][0]}, {2 * e[0][1], 2 * e[1][1], 2 * e[2][1]}},
  };
  for (const Case& c : cases) {
    const std::string code = c.code;
    Engine_Test::Write_Text_File(code + ".pcr", Magnetic_Control_File(c.jbt, c.moment, c.hel));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code}, true), 0) << code;
    EXPECT_EQ(Engine_Test::Read_Lines(code + "1.vtl"),
              Engine_Test::Read_Lines(Golden / (code + "1.vtl")))
        << code;
    const Scene_File::Scene s = Read(code + "1.vtl");
    EXPECT_EQ(s.view, "rotax 0 0 1 30");
    ASSERT_EQ(s.atoms.size(), 3u) << code;
    EXPECT_EQ(s.atoms[0].species, "MN");  // the element of MMN2
    EXPECT_EQ(s.atoms[2].species, "O");
    EXPECT_EQ(s.polyhedra, std::vector<std::string>{"POLY Mn"});
    ASSERT_EQ(s.sections.size(), 1u) << code;
    const Scene_File::Magnetic_Section& m = s.sections[0];
    EXPECT_EQ(m.lattice, 'P');
    ASSERT_EQ(m.k.size(), 1u);
    EXPECT_EQ(m.k[0], (Scene_File::Vec3{0.0, 0.0, 0.5}));
    ASSERT_EQ(m.sites.size(), 2u) << code;  // the magnetic atoms only
    EXPECT_EQ(m.sites[0].label, "Mn");
    EXPECT_EQ(m.sites[0].envelope, "");
    EXPECT_EQ(m.sites[1].envelope, "ENVELOP 1 2");
    EXPECT_EQ(m.sites[1].x, (Scene_File::Vec3{0.25, 0.25, 0.5}));
    ASSERT_EQ(m.sites[0].moments.size(), 1u);
    const Scene_File::Scene_Moment& mn = m.sites[0].moments[0];
    EXPECT_EQ(mn.k, 1);
    EXPECT_EQ(mn.mag, 1);
    EXPECT_EQ(mn.text, "COLOR  1.00 0.84 0.00 1.00");
    for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(mn.re[q], c.mn[q], 1e-5) << code << q;
    for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(mn.im[q], c.mn_im[q], 1e-5) << code << q;
    if (c.hel == 0) {
      const Scene_File::Vec3 fe = c.jbt == 10 ? Scene_File::Vec3{0, 0, 2} : Scene_File::Vec3{};
      for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(m.sites[1].moments[0].re[q], fe[q], 1e-5) << code;
    }
  }
}

// A phase of basis functions (two operators, two functions of one
// representation with imaginary parts, the second coefficient imaginary),
// a cone and a nuclear and magnetic phase whose symmetry carries time
// reversal: their magnetic sections, against moments and operators worked
// out by hand from the same numbers.
// A phase of two basis functions in P 2 with one iron site; the text
// ends the atom's line.
std::string Basis_Phase(const std::string& atom_text = "") {
  return "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   1   0   0 0.0 0.0 1.0   1   0  -2   0   0        0.000   1   5   0\n!\n"
         "P 2                      <--Space group symbol for hkl generation\n"
         "! Nsym   Cen  Laue Ireps N_Bas\n     2     1     2    -1     2\n"
         "! Real(0)-Imaginary(1) indicator for Ci\n  0  1\n!\n"
         "SYMM x,y,z\nBASR  1 0 0  0 1 0\nBASI  0 0 0  0 0 0\n"
         "SYMM -x,y,-z\nBASR -1 0 0  0 1 0\nBASI  0 0 1  0 0 0.5\n!\n"
         "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ      C1      C2      C3\n"
         "Fe   MFE3  1  1   0.10000  0.20000  0.30000  0.30000  1.00000   2.000   1.500   0.000" +
         atom_text +
         "\n"
         "                   0.00     0.00     0.00     0.00     0.00     0.00    0.00    0.00\n"
         "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.2500\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

TEST_F(Scene_Files, BasisFunctionsConesAndTimeReversal) {
  const std::string basis = "Basis functions\n!\n" + Basis_Phase(" # COLOR red");
  const std::string cone =
      "A cone\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   2   0   0 0.0 0.0 1.0   5   0   0   0   0        0.000   1   5   0\n!\n"
      "P 1                      <--Space group symbol for hkl generation\n"
      "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ     Mom    Phic   Phase\n"
      "Mn   MMN2  1  1   0.10000  0.20000  0.30000  0.30000  1.00000   4.000  30.000   0.100\n"
      "                   0.00     0.00     0.00     0.00     0.00     0.00    0.00    0.00\n"
      "  90.0000  60.0000   0.0000   0.0000   0.0000   0.0000   0.0500\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "Mn2  MMN2  1  1   0.50000  0.50000  0.50000  0.30000  1.00000   2.000  90.000   0.000\n"
      "                   0.00     0.00     0.00     0.00     0.00     0.00    0.00    0.00\n"
      "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  const std::string reversal =
      "Time reversal\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   1   0   0 0.0 0.0 1.0  10   0   0   0   0        0.000   1   5   0\n!\n"
      "P 1 2/m 1            Magnetic symmetry below\n"
      "! Time Reversal Operations on Crystal Space Group\n  1 -1 -1\n"
      "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n"
      "Fe   MFE3  1  1   0.10000  0.20000  0.30000  0.30000  1.00000   1   0\n"
      "                   0.00     0.00     0.00     0.00     0.00\n"
      "   0.0000   3.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  const double d = std::acos(-1.0) / 180.0;
  struct Case {
    const char* code;
    const std::string* phase;
  };
  for (const Case& c : {Case{"basis", &basis}, Case{"cone", &cone}, Case{"trev", &reversal}}) {
    const std::string code = c.code;
    SCOPED_TRACE(code);
    Engine_Test::Write_Text_File(code + ".pcr", One_Phase_File(*c.phase));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code}, true), 0);
    EXPECT_EQ(Engine_Test::Read_Lines(code + "1.vtl"),
              Engine_Test::Read_Lines(Golden / (code + "1.vtl")));
    const Scene_File::Scene s = Read(code + "1.vtl");
    ASSERT_EQ(s.sections.size(), 1u);
    const Scene_File::Magnetic_Section& m = s.sections[0];
    const auto expect_vec = [](const Scene_File::Vec3& got, const Scene_File::Vec3& want) {
      for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(got[q], want[q], 2e-5) << q;
    };
    if (code == "basis") {
      // M = C1 B1 + i C2 B2 on each operator's image of the site.
      ASSERT_EQ(m.sites.size(), 2u);
      EXPECT_EQ(m.sites[0].label, "Fe_1");
      EXPECT_EQ(m.sites[1].label, "Fe_2");
      expect_vec(m.sites[1].x, {-0.1, 0.2, -0.3});
      ASSERT_EQ(m.sites[1].moments.size(), 1u);
      expect_vec(m.sites[0].moments[0].re, {2.0, 0.0, 0.0});
      expect_vec(m.sites[0].moments[0].im, {0.0, 1.5, 0.0});
      expect_vec(m.sites[1].moments[0].re, {-2.0, 0.0, -0.75});
      expect_vec(m.sites[1].moments[0].im, {0.0, 1.5, 2.0});
      EXPECT_EQ(m.sites[1].moments[0].phase, 0.25);
      EXPECT_EQ(m.sites[1].moments[0].text, "COLOR  1.00 0.00 0.00 1.00");
    } else if (code == "cone") {
      // The frame of the first atom's axis (Phi 90, Theta 60): e1, e2 and
      // the axis e3; the cell is orthogonal, so crystal components along
      // the axes are the Cartesian ones.
      const Scene_File::Vec3 e1{0.0, 0.5, -std::sqrt(0.75)}, e2{-1.0, 0.0, 0.0},
          e3{0.0, std::sqrt(0.75), 0.5};
      ASSERT_EQ(m.k.size(), 2u);
      EXPECT_EQ(m.k[0], (Scene_File::Vec3{0, 0, 0}));
      ASSERT_EQ(m.sites.size(), 2u);
      for (std::size_t a = 0; a < 2; ++a) {
        const double mom = a == 0 ? 4.0 : 2.0, psi = (a == 0 ? 30.0 : 90.0) * d;
        const auto& mo = m.sites[a].moments;
        ASSERT_EQ(mo.size(), 2u);
        EXPECT_EQ(mo[0].k, 1);
        EXPECT_EQ(mo[1].k, 2);
        for (std::size_t q = 0; q < 3; ++q) {
          EXPECT_NEAR(mo[0].re[q], mom * std::cos(psi) * e3[q], 2e-5);
          EXPECT_NEAR(mo[1].re[q], mom * std::sin(psi) * e1[q], 2e-5);
          EXPECT_NEAR(mo[1].im[q], mom * std::sin(psi) * e2[q], 2e-5);
        }
      }
      // k1 . r + Phase + MagPh.
      EXPECT_NEAR(m.sites[0].moments[1].phase, 0.5 * 0.3 + 0.1 + 0.05, 2e-5);
      EXPECT_NEAR(m.sites[1].moments[1].phase, 0.25, 2e-5);
    } else {
      // The reduced set of P 2/m and its products with the centre, each
      // with its time reversal: s R, s = tau for a rotation and -tau for
      // an improper one.
      std::vector<std::pair<std::string, std::string>> pairs;
      for (const auto& p : m.symmetry) pairs.push_back({p.symm, p.msym});
      EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                           {"x,y,z", "u,v,w,0.0"},
                           {"-x,y,-z", "u,-v,w,0.0"},
                           {"-x,-y,-z", "-u,-v,-w,0.0"},
                           {"x,-y,z", "-u,v,-w,0.0"}}));
      ASSERT_EQ(m.sites.size(), 1u);
      expect_vec(m.sites[0].moments[0].re, {0.0, 3.0, 0.0});
    }
  }
}

// The SYMM/MSYM pairs of the magnetic section of a Jbt 10 phase with time
// reversal, for a primitive, a centred and an orthorhombic group: applied
// to the site, the operators give gemmi's orbit, and each magnetic matrix
// is s det(R) R with signs that multiply as the operators do
// (tools/final_output/check_scene_symmetry.py).
TEST_F(Scene_Files, MagneticSymmetryPairsAreAMagneticGroupOfGemmisOperators) {
  struct Case {
    const char *code, *group, *reversal;
  };
  const Case cases[] = {{"msym_p2m", "P 1 2/m 1", "  1 -1 -1"},
                        {"msym_c2c", "C 1 2/c 1", "  1 -1  1"},
                        {"msym_pnma", "P n m a", "  1 -1  1 -1 -1"}};
  const std::string script =
      std::string(ORBX_TEST_DATA_DIR) + "/../../tools/final_output/check_scene_symmetry.py";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string phase =
        std::string("Time reversal\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    "
                    "Nvk Npr More\n"
                    "   1   0   0 0.0 0.0 1.0  10   0   0   0   0        0.000   1   5   0\n!\n") +
        Format_IO::Write("(a,t22,a)", c.group, "Magnetic symmetry below") + "\n" +
        "! Time Reversal Operations on Crystal Space Group\n" + c.reversal + "\n" +
        "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n"
        "Fe   MFE3  1  1   0.10000  0.20000  0.30000  0.30000  1.00000   1   0\n"
        "                   0.00     0.00     0.00     0.00     0.00\n"
        "   1.0000   2.0000   3.0000   0.0000   0.0000   0.0000   0.0000\n"
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    const std::string code = c.code;
    Engine_Test::Write_Text_File(code + ".pcr", One_Phase_File(phase));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code}, true), 0)
        << Engine_Test::Log_Tail(code + ".out");
    EXPECT_EQ(OS::Run_Program({"/usr/bin/python3", script, code + "1.vtl"}, true), 0);
  }
  // The check itself: one magnetic matrix of the other sign breaks the group.
  std::string text = Text_Of("msym_pnma1.vtl");
  text = Replaced(text, "MSYM -u,v,w,0.0", "MSYM u,v,w,0.0");
  Engine_Test::Write_Text_File("broken.vtl", text);
  EXPECT_EQ(OS::Run_Program({"/usr/bin/python3", script, "broken.vtl"}, true), 1);
}

// The domain scenes of a magnetic phase: a MAGDOM set turns the moments
// only, a MAGDOMT set the positions too (with its translation), a TWIN set
// writes none; against the rotations applied by hand to the moment
// (1, 2, 3) at (0.1, 0.2, 0.3).
TEST_F(Scene_Files, MagneticDomainScenes) {
  struct Case {
    const char* code;
    const char* commands;
    int files;
    Scene_File::Vec3 x, m;  // the site and moment of the last domain
  };
  const Case cases[] = {
      {"magdom", "MAGDOM  u,v,w : 0.60000     0.00\nMAGDOM  v,u,w : 0.40000     0.00\n", 2,
       {0.1, 0.2, 0.3}, {2.0, 1.0, 3.0}},
      {"magdomt", "MAGDOMT  x,y,z : 0.50000     0.00\nMAGDOMT  -x+1/2,y,-z : 0.50000     0.00\n",
       2, {0.4, 0.2, -0.3}, {-1.0, 2.0, -3.0}},
      {"twin", "MAGDOM  u,v,w : 0.50000     0.00 TWIN\nMAGDOM  -u,v,-w : 0.50000     0.00 TWIN\n",
       0, {}, {}},
  };
  for (const Case& c : cases) {
    const std::string code = c.code;
    SCOPED_TRACE(code);
    const std::string phase =
        "Domains\n   commands\n" + std::string(c.commands) +
        "End of commands\n"
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
        "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.000   1   5   0\n"
        "!\nP 1                      <--Space group symbol\n"
        "!  Nsym   Cen  Laue MagMat\n   1   1   1   1\n!\n"
        "SYMM x,y,z\nMSYM u,v,w,0.0\n"
        "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
        "Mn     MMN2  1  0  0.10000  0.20000  0.30000  0.30000  1.00000   1.0000   2.0000   3.0000\n"
        "                   0.00     0.00     0.00     0.00     0.00     0.00    0.00    0.00\n"
        "                  0.000   0.000   0.000   0.00000 0.00000 0.00000  0.00000\n"
        "                   0.00    0.00    0.00      0.00    0.00    0.00     0.00\n";
    Engine_Test::Write_Text_File(code + ".pcr", One_Phase_File(phase));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code}, true), 0);
    const std::string last = code + "_ph1_dom2.vtl";
    EXPECT_EQ(fs::exists(code + "_ph1_dom1.vtl"), c.files > 0);
    EXPECT_EQ(fs::exists(last), c.files > 1);
    if (c.files == 0) continue;
    EXPECT_EQ(Engine_Test::Read_Lines(last), Engine_Test::Read_Lines(Golden / last));
    const Scene_File::Scene first = Read(code + "_ph1_dom1.vtl"), s = Read(last);
    for (const Scene_File::Scene* scene : {&first, &s}) {
      ASSERT_EQ(scene->sections.size(), 1u);
      ASSERT_EQ(scene->sections[0].sites.size(), 1u);
      ASSERT_EQ(scene->sections[0].sites[0].moments.size(), 1u);
    }
    const auto& one = first.sections[0].sites[0];
    EXPECT_EQ(one.x, (Scene_File::Vec3{0.1, 0.2, 0.3}));
    EXPECT_EQ(one.moments[0].re, (Scene_File::Vec3{1.0, 2.0, 3.0}));
    EXPECT_EQ(s.sections[0].sites[0].x, c.x);
    EXPECT_EQ(s.sections[0].sites[0].moments[0].re, c.m);
  }
}

// The texts of a domain scene keep their columns.  A cell note before the
// user's BOX is the CELL line's tail and the box line runs from BOX to
// column 80 of the cell text; a note without BOX runs to column 80 on the
// CELL line.  A magnetic-atom line without an envelope ends with the blank
// after "GROUP", one with an envelope with its text.  The first file is
// golden, which Vistrelle's reader reads too.
TEST_F(Scene_Files, DomainScenesKeepTheColumnsOfTheirTexts) {
  struct Case {
    const char* code;
    const char* info;       // after the cell's six values
    std::string tail, box;  // of the CELL line, and the box line
  };
  const std::string standard_box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  const Case cases[] = {
      // The cell text from "#" has BOX at its 15th column.
      {"boxdom", "   # a cell note BOX -0.2 1.2 -0.2 1.2 0 1", " a cell note ",
       ORBX_Kit::Padded_To_Width("BOX -0.2 1.2 -0.2 1.2 0 1", 80 - 14)},
      {"notedom", "   # a cell note", ORBX_Kit::Padded_To_Width(" a cell note", 79), standard_box},
  };
  const std::string codes =
      "                   0.00     0.00     0.00     0.00     0.00     0.00    0.00    0.00\n"
      "                  0.000   0.000   0.000   0.00000 0.00000 0.00000  0.00000\n"
      "                   0.00    0.00    0.00      0.00    0.00    0.00     0.00\n";
  const std::string phase =
      "Domains\n   commands\nMAGDOM  u,v,w : 0.60000     0.00\nMAGDOM  v,u,w : 0.40000     0.00\n"
      "End of commands\n"
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   2   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.000   1   5   0\n"
      "!\nP 1                      <--Space group symbol\n"
      "!  Nsym   Cen  Laue MagMat\n   1   1   1   1\n!\n"
      "SYMM x,y,z\nMSYM u,v,w,0.0\n"
      "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
      "Mn     MMN2  1  0  0.10000  0.20000  0.30000  0.30000  1.00000   1.0000   2.0000   "
      "3.0000\n" +
      codes +
      "Mn2    MMN2  1  0  0.60000  0.70000  0.80000  0.30000  1.00000   1.0000   2.0000   3.0000"
      " # ENVELOP 1 2\n" +
      codes;
  const std::string cell = "   4.200000   4.600000   5.100000  90.000000  90.000000  90.000000";
  for (const Case& c : cases) {
    const std::string code = c.code;
    SCOPED_TRACE(code);
    Engine_Test::Write_Text_File(
        code + ".pcr", Replaced(One_Phase_File(phase), cell + "\n", cell + c.info + "\n"));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code}, true), 0)
        << Engine_Test::Log_Tail(code + ".out");
    const std::vector<std::string> lines = Engine_Test::Read_Lines(code + "_ph1_dom1.vtl");
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[3],
              "CELL     4.200000    4.600000    5.100000  90.0000  90.0000  90.0000  " + c.tail);
    EXPECT_EQ(lines[4], c.box);
    std::vector<std::string> matoms;
    for (const std::string& l : lines)
      if (l.rfind("MATOM", 0) == 0) matoms.push_back(l);
    EXPECT_EQ(matoms, (std::vector<std::string>{
                          "MATOM Mn      MN      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
                          "MATOM Mn2     MN      0.60000  0.70000  0.80000  SCALE 1.0 GROUP "
                          "ENVELOP 1 2"}));
  }
  EXPECT_EQ(Engine_Test::Read_Lines("boxdom_ph1_dom1.vtl"),
            Engine_Test::Read_Lines(Golden / "boxdom_ph1_dom1.vtl"));
}

// A phase of basis functions with domains: each domain's file names the
// operators' images of a site in the ten columns the phase's own scene
// gives them, and the first domain, the identity, repeats that scene's
// magnetic-atom lines but for the blank after "GROUP" that a domain's line
// keeps without an envelope (the phase's own scene trims the whole line).
TEST_F(Scene_Files, DomainScenesOfBasisFunctionsNameTheImagesInTenColumns) {
  Engine_Test::Write_Text_File("bplain.pcr", One_Phase_File("Basis functions\n!\n" + Basis_Phase()));
  Engine_Test::Write_Text_File(
      "bdom.pcr", One_Phase_File("Basis domains\n   commands\n"
                                 "MAGDOM  u,v,w : 0.60000     0.00\n"
                                 "MAGDOM  -u,v,-w : 0.40000     0.00\n"
                                 "End of commands\n" +
                                 Basis_Phase()));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "bplain"}, true), 0);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "bdom"}, true), 0);
  const auto matoms = [](const std::string& file) {
    std::vector<std::string> lines;
    for (const std::string& l : Engine_Test::Read_Lines(file))
      if (l.rfind("MATOM", 0) == 0) lines.push_back(l);
    return lines;
  };
  const auto plain = matoms("bplain1.vtl");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].rfind("MATOM Fe_1        FE      0.10000", 0), 0u) << plain[0];
  std::vector<std::string> identity;
  for (const std::string& l : plain) identity.push_back(l + " ");
  EXPECT_TRUE(plain[0].ends_with("SCALE 1.0 GROUP")) << plain[0];
  EXPECT_EQ(matoms("bdom_ph1_dom1.vtl"), identity);
  const auto second = matoms("bdom_ph1_dom2.vtl");
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].rfind("MATOM Fe_2        FE     -0.10000", 0), 0u) << second[1];
}

// The atom-coordinate file of the example (Jdi 1) with Cl moved to a
// position of multiplicity 96: the positions of each atom are, modulo the
// centring, the orbit gemmi generates for the group (duplicates within
// 2e-4 kept once, the special position of Na giving one).
TEST_F(Scene_Files, AtomCoordinatesAreTheOrbitsOfTheGroup) {
  fs::copy_file(Example / "nacl.dat", "nacl.dat");
  std::string pcr = Text_Of(Example / "nacl.pcr");
  pcr = Replaced(pcr, "   0   7   0\n!\nF m -3 m",
                 "   0   7   1\n!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref "
                 "Ph_Shift N_Domains\n   0   1   0   0   0   0  1.0000 0.0000 0.0000 0.0000   0      0"
                 "       0       0\n!\nF m -3 m");
  pcr = Replaced(pcr, "Cl1    CL      0.50000  0.50000  0.50000", "Cl1    CL      0.50000  0.25000  0.10000");
  // One cycle: with Cl moved the example no longer fits its pattern, and a
  // long refinement of it ends where the profile checks stop it.
  pcr = Replaced(pcr, "\n 30  0.10  1.00", "\n  1  0.10  1.00");
  Engine_Test::Write_Text_File("nacl.pcr", pcr);
  ASSERT_EQ(Run_Program_On("nacl"), 0);
  const std::vector<std::string> lines = Engine_Test::Read_Lines("nacl1.atm");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TITLE  Atom coordinates of phase no:  1");
  EXPECT_EQ(lines[2], "SPGR F m -3 m            ");
  EXPECT_EQ(lines[3], "Na1_1     0.00000 0.00000 0.00000");
  EXPECT_EQ(lines.size(), 3u + 1u + 24u);
  const std::string script =
      std::string(ORBX_TEST_DATA_DIR) + "/../../tools/final_output/check_atm.py";
  EXPECT_EQ(OS::Run_Program({"/usr/bin/python3", script, "--modulo-centring", "nacl1.atm", "Na1", "0",
                             "0", "0", "Cl1", "0.5", "0.25", "0.1"},
                            true),
            0);
}

// The polyhedra-program files of the example (F m -3 m: the inversion and
// the three centring translations) in both layouts, with the labels Na1
// and Cl of layout 2 split into element and number; no scene file then.
TEST_F(Scene_Files, PolyhedraFilesOfBothLayouts) {
  for (int jvi : {1, 2}) {
    const std::string code = "abc" + std::to_string(jvi);
    SCOPED_TRACE(code);
    fs::copy_file(Example / "nacl.dat", code + ".dat");
    std::string pcr = Text_Of(Example / "nacl.pcr");
    pcr = Replaced(pcr, "   0   7   0\n!\nF m -3 m",
                   "   0   7   1\n!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  "
                   "Nsp_Ref Ph_Shift N_Domains\n   " +
                       std::to_string(jvi) +
                       "   0   0   0   0   0  1.0000 0.0000 0.0000 0.0000   0      0       0       0"
                       "\n!\nF m -3 m");
    pcr = Replaced(pcr, "Cl1    CL  ", "Cl     CL  ");
    Engine_Test::Write_Text_File(code + ".pcr", pcr);
    ASSERT_EQ(Run_Program_On(code), 0);
    EXPECT_EQ(Engine_Test::Read_Lines(code + "1.sch"),
              Engine_Test::Read_Lines(Golden / (code + "1.sch")));
    EXPECT_FALSE(fs::exists(code + "1.vtl"));
  }
}

// The atom-coordinate file of a nuclear and magnetic phase of P 1 2/m 1
// whose two-fold axis and centre carry time reversal (1 -1 -1), for Jdi 1
// (the control file's atom lines) and -1 (ATOM and MK_P lines): the four
// images of the site with the moment each operator gives it, worked out by
// hand (the centre reverses the moment, the two-fold turns it and reverses
// it) and with the phase k . tau of the translation that brings each image
// into the cell.  A displacively modulated phase (Jbt 15) whose only
// vector is that of the moments has the supercell of one cell: the same
// records after its supercell lines.
TEST_F(Scene_Files, MagneticAtomCoordinatesCarryTheOperatorsMoments) {
  struct Image {
    Scene_File::Vec3 x;
    double my, phase;
  };
  const Image want[] = {{{0.1, 0.2, 0.3}, 3.0, 0.0},
                        {{0.9, 0.2, 0.7}, -3.0, 0.5},
                        {{0.9, 0.8, 0.7}, -3.0, 0.5},
                        {{0.1, 0.8, 0.3}, 3.0, 0.0}};
  const struct {
    const char* code;
    int jbt, jdi;
  } cases[] = {{"trev_atm", 10, 1}, {"trev_mkp", 10, -1}, {"trev_mod", 15, 1}};
  for (const auto& c : cases) {
    const int jdi = c.jdi;
    const std::string code = c.code;
    SCOPED_TRACE(code);
    const std::string phase =
        "Time reversal\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
        "   1   0   0 0.0 0.0 1.0" + Format_IO::Write("(i4)", c.jbt) +
        "   0   0   0   0        0.000   1   5   1\n"
        "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
        "   0" + Format_IO::Write("(i4)", jdi) +
        "   0   0   0   0  1.0000 0.0000 0.0000 0.0000   0      0       0       0\n!\n"
        "P 1 2/m 1            Magnetic symmetry below\n"
        "! Time Reversal Operations on Crystal Space Group\n  1 -1 -1\n"
        "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n"
        "Fe   MFE3  1  1   0.10000  0.20000  0.30000  0.30000  1.00000   1   0\n"
        "                   0.00     0.00     0.00     0.00     0.00\n"
        "   0.0000   3.0000   0.0000   0.0000   0.0000   0.0000   0.0000\n"
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    Engine_Test::Write_Text_File(code + ".pcr", One_Phase_File(phase));
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code}, true), 0);
    const std::vector<std::string> lines = Engine_Test::Read_Lines(code + "1.atm");
    if (c.jbt == 10) { EXPECT_EQ(lines, Engine_Test::Read_Lines(Golden / (code + "1.atm"))); }
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3], "JBTV   1");
    EXPECT_EQ(lines[4], "VECK   1");
    std::size_t first = 6;
    if (c.jbt == 15) {
      ASSERT_GE(lines.size(), 11u);
      EXPECT_EQ(lines[6], "M_CEL   1   1   1");
      EXPECT_EQ(lines[7], "CELL_T   1.0   0.0   0.0   0.000");
      EXPECT_EQ(lines[9], "CELL_T   0.0   0.0   1.0   0.000");
      first = 10;
    }
    // The records: position, moment and phase of each image.
    std::vector<std::vector<double>> got;
    for (std::size_t n = first; n < lines.size(); ++n) {
      std::istringstream w(lines[n]);
      std::string word, second;
      w >> word >> second;  // the label and type, or ATOM and the label
      std::vector<double> v;
      for (double x; w >> x;) v.push_back(x);
      if (jdi == 1 && word == "Fe") {
        // Mag Vek x y z B occ mR; codes; mI betas phase; codes.
        ASSERT_GE(v.size(), 10u);
        std::istringstream third(lines.at(n + 2));
        std::vector<double> t;
        for (double x; third >> x;) t.push_back(x);
        ASSERT_EQ(t.size(), 7u);
        got.push_back({v[2], v[3], v[4], v[7], v[8], v[9], t[6]});
      } else if (jdi == -1 && word == "ATOM") {
        std::istringstream next(lines.at(n + 1));
        std::string mk;
        int number = 0;
        next >> mk >> number;
        EXPECT_EQ(mk, "MK_P");
        std::vector<double> t;
        for (double x; next >> x;) t.push_back(x);
        ASSERT_EQ(t.size(), 7u);
        // x y z B occ, then the type.
        got.push_back({v[0], v[1], v[2], t[0], t[1], t[2], t[6]});
      }
    }
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      for (std::size_t q = 0; q < 3; ++q) EXPECT_NEAR(got[i][q], want[i].x[q], 1e-5) << i;
      EXPECT_NEAR(got[i][3], 0.0, 1e-3) << i;
      EXPECT_NEAR(got[i][4], want[i].my, 1e-3) << i;
      EXPECT_NEAR(got[i][5], 0.0, 1e-3) << i;
      EXPECT_NEAR(got[i][6], want[i].phase, 1e-5) << i;
    }
  }
}

// The reader's rules on texts of its own.
TEST(Scene_Reader, CaseCommentsSectionsAndErrorsNamingTheLine) {
  const std::string text =
      "! header\n#Cell Info CELL 1 2 3 4 5 6\n  spaceg P 1\ncell 3 4 5 90 90 120 display\n"
      "box 0 1 0 1 0 1\nAtom Fe1 FE 0.1 0.2 0.3 color 1 0 0 1\n"
      " \nARROW_DISP\n{\nlattice i\nK     0.00000   0.00000   0.00000\nk 0.5 0 0\n"
      "symm x,y,z\nmsym u,v,w,0.0\nmatom Fe1 FE 0.1 0.2 0.3 SCALE 2.0 GROUP\n"
      "skp 1 1 1 2 3 0 0 0 0.0\nskp 2 1 0 0 1 0 0 0 0.25 RADIUS 1\n}\n";
  Scene_File::Scene s;
  std::string error;
  ASSERT_TRUE(Scene_File::Read_Scene(text, s, error)) << error;
  EXPECT_EQ(s.space_group, "P 1");
  EXPECT_EQ(s.cell, (std::array<double, 6>{3, 4, 5, 90, 90, 120}));
  EXPECT_EQ(s.cell_tail, "display");
  EXPECT_EQ(s.atoms.at(0).text, "color 1 0 0 1");
  ASSERT_EQ(s.sections.size(), 1u);
  const Scene_File::Magnetic_Section& m = s.sections[0];
  EXPECT_TRUE(m.arrows);
  EXPECT_EQ(m.lattice, 'I');
  ASSERT_EQ(m.sites.size(), 1u);
  EXPECT_EQ(m.sites[0].scale, 2.0);
  ASSERT_EQ(m.sites[0].moments.size(), 2u);
  EXPECT_EQ(m.sites[0].moments[1].k, 2);
  EXPECT_EQ(m.sites[0].moments[1].phase, 0.25);
  EXPECT_EQ(m.sites[0].moments[1].text, "RADIUS 1");

  struct Bad {
    std::string text, error;
  };
  const Bad bad[] = {
      {"CELL 1 2 3\n", "line 1: CELL needs six numbers"},
      {"{\nK 0 0 0\nSKP 1 1 0 0 0 0 0 0 0\n}\n", "line 3: SKP before the first MATOM line of its section"},
      {"{\nK 0 0 0\nMATOM A B 0 0 0\nSKP 2 1 0 0 0 0 0 0 0\n}\n",
       "line 4: SKP refers to K line 2 of a section with 1"},
      {"{\nMSYM u,v,w,0.0\n}\n", "line 2: MSYM without its SYMM line"},
      {"{\nK 0 0 0\n", "line 2: magnetic section without its closing \"}\""},
      {"}\n", "line 1: \"}\" without \"{\""},
      {"ATOM A B 0 0 nan\n", "line 1: ATOM needs a label, a species and three coordinates"},
      {std::string(300, 'x') + "\n", "line 1: line longer than 256 characters"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(Scene_File::Read_Scene(b.text, s, error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

}  // namespace
