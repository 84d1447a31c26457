// Whole KestranoC runs on a rigid-body phase: a pattern calculated by the
// program at the generating values, counting noise of a fixed seed added,
// then a refinement from moved starts that brings the group centres,
// orientations, the free atom and the scale back.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

struct Rigid_Atom {
  std::string label, typ;
  std::array<double, 17> v{};  // P1..P16 (index 0 unused)
  bool head = false;
  int kind = 0;
};

using Codes = std::map<std::string, std::map<int, double>>;

std::string F(double x, int w = 9, int d = 5) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", w, d, x);
  return b;
}

const char* const Tls_Names[21] = {"T11", "T22", "T33", "T12", "T13", "T23", "L11",
                                   "L22", "L33", "L12", "L13", "L23", "S11", "S22",
                                   "S33", "S12", "S13", "S23", "S21", "S31", "S32"};

struct Model {
  std::vector<Rigid_Atom> atoms;
  double scale = 0.02;
  std::array<double, 21> tls{};
};

Model Generating_Model() {
  Model m;
  const double deg = 3.141592653589793 / 180;
  for (int j = 0; j < 6; ++j) {
    Rigid_Atom a{"C" + std::to_string(j + 1), "C"};
    a.v[4] = 1.2, a.v[5] = 1.0;
    a.v[9] = 1.39, a.v[10] = 90 * deg, a.v[11] = 60.0 * j * deg;
    if (j == 0) {
      a.head = true;
      a.v[6] = 1.0, a.v[7] = 0.6, a.v[8] = 0.9, a.v[12] = 0.21, a.v[13] = 0.33,
      a.v[14] = 0.41, a.v[15] = 0.3;
    }
    m.atoms.push_back(a);
  }
  // A TLS group of three atoms, Cartesian internal coordinates.
  const double xyz[3][3] = {{0.0, 0.0, 0.0}, {1.45, 0.0, 0.0}, {-0.4, 1.3, 0.2}};
  for (int j = 0; j < 3; ++j) {
    Rigid_Atom a{"N" + std::to_string(j + 1), "N"};
    a.v[4] = 1.0, a.v[5] = 1.0;
    a.v[9] = xyz[j][0], a.v[10] = xyz[j][1], a.v[11] = xyz[j][2];
    a.kind = 1;
    if (j == 0) {
      a.head = true;
      a.v[6] = 5.0, a.v[7] = 1.1, a.v[8] = -0.5, a.v[12] = 0.62, a.v[13] = 0.15,
      a.v[14] = 0.77, a.v[15] = 0.2;
    }
    m.atoms.push_back(a);
  }
  Rigid_Atom fe{"Fe", "FE"};
  fe.head = true;
  fe.v[1] = 0.13, fe.v[2] = 0.71, fe.v[3] = 0.38, fe.v[4] = 0.6, fe.v[5] = 1.0;
  m.atoms.push_back(fe);
  m.tls = {0.02, 0.025, 0.018, 0.002, -0.001, 0.0015, 0.002};
  return m;
}

std::string Control_File(const Model& m, const Codes& codes, int ncy, int nref,
                         double scale_code) {
  std::ostringstream o;
  o << "COMM rigid-body model, simulated pattern\n"
       "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
       "   0   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0\n!\n"
       "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
       "   0   0   1   1   1   0  -4   0   0   3   0   0   0   0   0   0   0\n!\n"
       "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR "
       "-> Patt# 1\n"
       " 1.540560 1.540560  0.00000   70.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000\n"
       "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
    << " " << std::setw(2) << ncy
    << "  0.01  1.00  1.00  1.00  1.00    10.0000   0.020000    90.0000   0.000   0.000\n!\n!\n"
    << "      " << nref << "    !Number of refined parameters\n!\n"
    << "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
       "  0.0000   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0\n"
       "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
       "  100.00  0.00  0.00  0.00  0.00  0.00\n"
       "    0.00  0.00  0.00  0.00  0.00  0.00\n"
       "!-------------------------------------------------------------------------------\n"
       "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
       "!-------------------------------------------------------------------------------\n"
       "Rigid-body model\n!\n"
       "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    << "  " << m.atoms.size() << "   0   0 0.0 0.0 1.0   4   0   0   0  21        0.000   0   7   0\n"
    << "!\nP 1 21/c 1               <--Space group symbol\n"
       "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
       "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n";
  for (const Rigid_Atom& a : m.atoms) {
    const auto c = codes.count(a.label) ? codes.at(a.label) : std::map<int, double>{};
    const auto code = [&](int k) { return c.count(k) ? c.at(k) : 0.0; };
    o << a.label << std::string(7 - a.label.size(), ' ') << a.typ
      << std::string(5 - a.typ.size(), ' ');
    for (int k = 1; k <= 8; ++k) o << F(a.v[k]);
    o << "   0\n        ";
    for (int k = 1; k <= 8; ++k) o << F(code(k), 9, 2);
    o << "\n  ";
    if (a.head) {
      for (int k = 9; k <= 16; ++k) o << F(a.v[k]);
      o << "   0 " << std::setw(4) << a.kind << "\n        ";
      for (int k = 9; k <= 15; ++k) o << F(code(k), 9, 2);
    } else {
      for (int k = 9; k <= 11; ++k) o << F(a.v[k]);
      for (int k = 0; k < 5; ++k) o << F(0.0);
      o << "\n        ";
      for (int k = 9; k <= 11; ++k) o << F(code(k), 9, 2);
      for (int k = 0; k < 4; ++k) o << F(0.0, 9, 2);
    }
    o << "\n";
  }
  o << "!-------> Profile Parameters for Pattern #  1\n"
       "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    << "  " << F(m.scale, 9, 6) << "   0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
    << "  " << F(scale_code, 10, 5) << "     0.000     0.000     0.000     0.000     0.000\n"
    << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
       "   0.015600  -0.004900   0.007200   0.049000   0.010800   0.000000   0.000000    0\n"
       "       0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
       "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
       "   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000\n"
       "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "! TLS parameters:\n";
  const auto tc = codes.count("TLS") ? codes.at("TLS") : std::map<int, double>{};
  for (int k = 0; k < 21; ++k)
    o << Tls_Names[k] << std::string(10 - std::string(Tls_Names[k]).size(), ' ')
      << F(m.tls[static_cast<std::size_t>(k)], 10, 5) << F(tc.count(k) ? tc.at(k) : 0.0, 9, 2)
      << "\n";
  o << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n     10.000     90.000       1\n";
  return o.str();
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

void Write_Data(const fs::path& p, const std::vector<double>& y) {
  std::ofstream o(p);
  o << "Rigid-body model, simulated pattern\n10.0000 0.0200 90.0000\n";
  for (std::size_t i = 0; i < y.size(); ++i)
    o << static_cast<long>(std::lround(y[i])) << ((i + 1) % 10 == 0 ? "\n" : " ");
  o << "\n";
}

int Run_In(const fs::path& dir, const std::string& code) {
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  const int rc = OS::Run_Program({std::getenv("KESTRANOC"), code}, true);
  fs::current_path(back);
  return rc;
}

// The calculated pattern of the tabbed profile file.
std::vector<double> Calculated(const fs::path& prf) {
  const std::vector<std::string> l = Engine_Test::Read_Lines(prf);
  std::size_t at = 0;
  while (at < l.size() && l[at].rfind(" 2Theta\t", 0) != 0) ++at;
  std::vector<double> y;
  for (++at; at < l.size(); ++at) {
    std::vector<double> v;
    std::istringstream w(l[at]);
    for (std::string f; std::getline(w, f, '\t');) {
      const std::size_t b = f.find_first_not_of(' ');
      if (b != std::string::npos && f[b] != '(') v.push_back(std::stod(f));
    }
    if (v.size() >= 5) y.push_back(v[2]);
  }
  return y;
}

// The atom lines of a rigid-body control file: label -> P1..P16.
std::map<std::string, std::array<double, 17>> Read_Atoms(const fs::path& pcr) {
  const std::vector<std::string> l = Engine_Test::Read_Lines(pcr);
  std::map<std::string, std::array<double, 17>> out;
  std::size_t i = 0;
  while (i < l.size() && l[i].rfind("!    r/xc/rho", 0) != 0) ++i;
  for (++i; i + 3 < l.size() && l[i][0] != '!'; i += 4) {
    std::istringstream a(l[i]), b(l[i + 2]);
    std::string label, typ;
    a >> label >> typ;
    std::array<double, 17> v{};
    for (int k = 1; k <= 8; ++k) a >> v[static_cast<std::size_t>(k)];
    for (int k = 9; k <= 16; ++k) b >> v[static_cast<std::size_t>(k)];
    out[label] = v;
  }
  return out;
}

class Rigid_Body_Run : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch_;
};

TEST_F(Rigid_Body_Run, GroupsRefineBackFromMovedStarts) {
  const Model truth = Generating_Model();
  fs::create_directories("calc");
  Write("calc/rb.pcr", Control_File(truth, {}, 1, 0, 0.0));
  Write_Data("calc/rb.dat", std::vector<double>(4001, 100.0));
  ASSERT_EQ(Run_In("calc", "rb"), 0);
  const std::vector<double> ycalc = Calculated("calc/rb.prf");
  ASSERT_EQ(ycalc.size(), 4001u);
  double peak = 0;
  for (double y : ycalc) peak = std::max(peak, y);
  ASSERT_GT(peak, 2000.0) << "a pattern with peaks";
  // The atom file of the phase: the TLS atoms and the free atom, two lines
  // each, at the values of the first set-up.
  const std::vector<std::string> ort = Engine_Test::Read_Lines("calc/rb1.ort");
  ASSERT_EQ(ort.size(), 8u);
  EXPECT_EQ(ort[0].substr(0, 14), "ATOM      N  7");
  EXPECT_EQ(ort[6], "ATOM      FE10 0.13000 0.71000 0.38000");
  EXPECT_EQ(ort[7], "BETA      FE10  0.00000 0.00000 0.00000 0.00000 0.00000 0.00000");

  std::mt19937 random(48);
  std::vector<double> yobs;
  for (double y : ycalc) yobs.push_back(std::max(0.0, y + std::normal_distribution<double>(0, std::sqrt(y))(random)));

  Model start = truth;
  start.scale *= 1.05;
  auto& ring = start.atoms[0].v;
  ring[12] += 0.01, ring[13] -= 0.008, ring[14] += 0.006, ring[7] += 0.05, ring[8] -= 0.04,
  ring[15] += 0.05;
  auto& head = start.atoms[6].v;
  head[12] -= 0.008, head[13] += 0.01, head[7] -= 0.04, head[8] += 0.05;
  auto& fe = start.atoms[9].v;
  fe[1] += 0.006, fe[2] -= 0.005, fe[3] += 0.004;
  const Codes codes = {{"C1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}},
                       {"N1", {{12, 81}, {13, 91}, {14, 101}, {7, 111}, {8, 121}, {15, 131}}},
                       {"Fe", {{1, 141}, {2, 151}, {3, 161}}},
                       {"TLS", {{0, 171}, {1, 181}, {2, 191}, {6, 201}}}};
  start.tls[0] += 0.01, start.tls[1] -= 0.01, start.tls[2] += 0.008, start.tls[6] += 0.002;
  fs::create_directories("fit");
  Write("fit/rb.pcr", Control_File(start, codes, 15, 20, 11.0));
  Write_Data("fit/rb.dat", yobs);
  ASSERT_EQ(Run_In("fit", "rb"), 0);
  const auto fitted = Read_Atoms("fit/rb.pcr");
  const auto check = [&](const std::string& label, int slot, double want, double tol) {
    ASSERT_TRUE(fitted.count(label)) << label;
    EXPECT_NEAR(fitted.at(label)[static_cast<std::size_t>(slot)], want, tol)
        << label << " P" << slot;
  };
  for (int k : {12, 13, 14}) check("C1", k, truth.atoms[0].v[static_cast<std::size_t>(k)], 1e-3);
  for (int k : {7, 8, 15}) check("C1", k, truth.atoms[0].v[static_cast<std::size_t>(k)], 1e-2);
  for (int k : {12, 13, 14}) check("N1", k, truth.atoms[6].v[static_cast<std::size_t>(k)], 1e-3);
  for (int k : {7, 8, 15}) check("N1", k, truth.atoms[6].v[static_cast<std::size_t>(k)], 2e-2);
  for (int k : {1, 2, 3}) check("Fe", k, truth.atoms[9].v[static_cast<std::size_t>(k)], 1e-3);
  // The scale and the TLS tensors of the phase block.
  const std::vector<std::string> l = Engine_Test::Read_Lines("fit/rb.pcr");
  std::map<std::string, double> tls;
  double scale = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    std::istringstream w(l[i]);
    std::string name;
    double value = 0;
    if (w >> name >> value)
      for (const char* n : Tls_Names)
        if (name == n) tls[name] = value;
    if (i > 0 && l[i - 1].rfind("!  Scale", 0) == 0) scale = std::stod(l[i]);
  }
  EXPECT_NEAR(scale, truth.scale, 0.01 * truth.scale);
  for (int k : {0, 1, 2})
    EXPECT_NEAR(tls[Tls_Names[k]], truth.tls[static_cast<std::size_t>(k)], 3e-3) << Tls_Names[k];
  EXPECT_NEAR(tls["L11"], truth.tls[6], 1e-3);
  EXPECT_NEAR(tls["S22"], -(tls["S11"] + tls["S33"]), 1e-6) << "S22 kept dependent";
}

}  // namespace
