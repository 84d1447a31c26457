// Whole KestranoC runs on a rigid-body phase: a pattern calculated by the
// program at the generating values, counting noise of a fixed seed added,
// then a refinement from moved starts that brings the group centres,
// orientations, the free atom and the scale back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/profiles/profiles.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/recorded_observations.h"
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
  int deg = 0;  // the DEG of the group heads: 1, their angles in degrees
};

// Atoms N1, N2, ... of a group with Cartesian internal coordinates `xyz`
// and Biso `biso`; N1 the head with P6, theta, phi, the centre and chi of
// `head`.
void Add_Cartesian_Group(Model& m, const std::vector<std::array<double, 3>>& xyz, double biso,
                         const std::array<double, 7>& head) {
  for (std::size_t j = 0; j < xyz.size(); ++j) {
    Rigid_Atom a{"N" + std::to_string(j + 1), "N"};
    a.v[4] = biso, a.v[5] = 1.0;
    a.v[9] = xyz[j][0], a.v[10] = xyz[j][1], a.v[11] = xyz[j][2];
    a.kind = 1;
    if (j == 0) {
      a.head = true;
      a.v[6] = head[0], a.v[7] = head[1], a.v[8] = head[2], a.v[12] = head[3],
      a.v[13] = head[4], a.v[14] = head[5], a.v[15] = head[6];
    }
    m.atoms.push_back(a);
  }
}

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
  Add_Cartesian_Group(m, {{0.0, 0.0, 0.0}, {1.45, 0.0, 0.0}, {-0.4, 1.3, 0.2}}, 1.0,
                      {5.0, 1.1, -0.5, 0.62, 0.15, 0.77, 0.2});
  Rigid_Atom fe{"Fe", "FE"};
  fe.head = true;
  fe.v[1] = 0.13, fe.v[2] = 0.71, fe.v[3] = 0.38, fe.v[4] = 0.6, fe.v[5] = 1.0;
  m.atoms.push_back(fe);
  m.tls = {0.02, 0.025, 0.018, 0.002, -0.001, 0.0015, 0.002};
  return m;
}

// The four lines of each atom of the phase, with the codes of `codes`.
std::string Atom_Lines(const Model& m, const Codes& codes) {
  std::ostringstream o;
  const int w = m.deg ? 10 : 9;  // room for angles in degrees
  for (const Rigid_Atom& a : m.atoms) {
    const auto c = codes.count(a.label) ? codes.at(a.label) : std::map<int, double>{};
    const auto code = [&](int k) { return c.count(k) ? c.at(k) : 0.0; };
    o << a.label << std::string(7 - a.label.size(), ' ') << a.typ
      << std::string(5 - a.typ.size(), ' ');
    for (int k = 1; k <= 8; ++k) o << F(a.v[k], w);
    o << "   0\n        ";
    for (int k = 1; k <= 8; ++k) o << F(code(k), 9, 2);
    o << "\n  ";
    if (a.head) {
      for (int k = 9; k <= 16; ++k) o << F(a.v[k], w);
      o << "   " << m.deg << " " << std::setw(4) << a.kind << "\n        ";
      for (int k = 9; k <= 15; ++k) o << F(code(k), 9, 2);
    } else {
      for (int k = 9; k <= 11; ++k) o << F(a.v[k], w);
      for (int k = 0; k < 5; ++k) o << F(0.0, w);
      o << "\n        ";
      for (int k = 9; k <= 11; ++k) o << F(code(k), 9, 2);
      for (int k = 0; k < 4; ++k) o << F(0.0, 9, 2);
    }
    o << "\n";
  }
  return o.str();
}

// The 21 TLS values of the phase's further parameters.
std::string Tls_Lines(const Model& m, const Codes& codes) {
  std::ostringstream o;
  const auto tc = codes.count("TLS") ? codes.at("TLS") : std::map<int, double>{};
  for (int k = 0; k < 21; ++k)
    o << Tls_Names[k] << std::string(10 - std::string(Tls_Names[k]).size(), ' ')
      << F(m.tls[static_cast<std::size_t>(k)], 10, 5) << F(tc.count(k) ? tc.at(k) : 0.0, 9, 2)
      << "\n";
  return o.str();
}

// The phase's symmetry, cell, propagation vector ("" for none) and, in
// single-crystal files, Shelx extinction (kept at its value); the job of a
// powder pattern (0 X-rays, 1 neutrons).
struct Phase_Frame {
  std::string group = "P 1 21/c 1";
  std::string cell = "   7.200000   9.100000  10.300000  90.000000 104.500000  90.000000";
  std::string ext1 = "1.0000";
  std::string kvec;
  std::string kvec_codes = "    0.000000    0.000000    0.000000";
  int job = 0;
};

// The lines of the phase's propagation vector (none without one).
std::string Vector_Lines(const Phase_Frame& phase) {
  if (phase.kvec.empty()) return "";
  return "! Propagation vectors:\n   " + phase.kvec + "           Propagation Vector  1\n" +
         phase.kvec_codes + "\n";
}

// The phase's header line from Nat to More (job type 4, Irf `irf`) and its
// space group line.
std::string Phase_Header(const Model& m, const Phase_Frame& phase, int irf, int npr) {
  std::ostringstream o;
  o << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    << std::setw(4) << m.atoms.size() << "   0   0 0.0 0.0 1.0   4" << std::setw(4) << irf
    << "   0   0  21        0.000" << std::setw(4) << (phase.kvec.empty() ? 0 : 1)
    << std::setw(4) << npr << "   0\n!\n"
    << phase.group << std::string(phase.group.size() < 25 ? 25 - phase.group.size() : 1, ' ')
    << " <--Space group symbol\n";
  return o.str();
}

std::string Control_File(const Model& m, const Codes& codes, int ncy, int nref,
                         double scale_code, const Phase_Frame& phase = {}, int hkl = 0) {
  std::ostringstream o;
  o << "COMM rigid-body model, simulated pattern\n"
       "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
    << std::setw(4) << phase.job
    << "   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0\n!\n"
       "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
       "   0   0   1   1   1   0  -4   0   0   3   0   0   0"
    << std::setw(4) << hkl << "   0   0   0\n!\n"
    << 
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
    << Phase_Header(m, phase, 0, 7)
    << "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
       "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n";
  o << Atom_Lines(m, codes);
  o << "!-------> Profile Parameters for Pattern #  1\n"
       "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    << "  " << F(m.scale, 9, 6) << "   0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
    << "  " << F(scale_code, 10, 5) << "     0.000     0.000     0.000     0.000     0.000\n"
    << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
       "   0.015600  -0.004900   0.007200   0.049000   0.010800   0.000000   0.000000    0\n"
       "       0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
       "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    << phase.cell << "\n"
    << "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "! TLS parameters:\n";
  o << Tls_Lines(m, codes) << Vector_Lines(phase);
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

// The TLS values of a control file's further parameters, by name.
std::map<std::string, double> Tls_Values(const fs::path& pcr) {
  std::map<std::string, double> tls;
  for (const std::string& l : Engine_Test::Read_Lines(pcr)) {
    std::istringstream w(l);
    std::string name;
    double v = 0;
    if (w >> name >> v)
      for (const char* n : Tls_Names)
        if (name == n) tls[name] = v;
  }
  return tls;
}

// The refinements' starts: the scale times `scale_by`, both group centres
// and orientations, the free atom, T11..T33 and L11 moved from the
// generating values; their codes, parameters 1 to 19 after the scale.
Model Moved_Start(const Model& truth, double scale_by) {
  Model start = truth;
  start.scale *= scale_by;
  auto& ring = start.atoms[0].v;
  ring[12] += 0.01, ring[13] -= 0.008, ring[14] += 0.006, ring[7] += 0.05, ring[8] -= 0.04,
  ring[15] += 0.05;
  auto& head = start.atoms[6].v;
  head[12] -= 0.008, head[13] += 0.01, head[7] -= 0.04, head[8] += 0.05;
  auto& fe = start.atoms[9].v;
  fe[1] += 0.006, fe[2] -= 0.005, fe[3] += 0.004;
  start.tls[0] += 0.01, start.tls[1] -= 0.01, start.tls[2] += 0.008, start.tls[6] += 0.002;
  return start;
}

Codes Moved_Codes() {
  return {{"C1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}},
          {"N1", {{12, 81}, {13, 91}, {14, 101}, {7, 111}, {8, 121}, {15, 131}}},
          {"Fe", {{1, 141}, {2, 151}, {3, 161}}},
          {"TLS", {{0, 171}, {1, 181}, {2, 191}, {6, 201}}}};
}

// The pattern the program calculates for `m` (run `code` in calc/ on a flat
// pattern of 100 counts, in the frame `phase`, its reflection file Hkl
// `hkl` beside it), and the same with counting noise of a fixed seed.
std::vector<double> Program_Pattern(const Model& m, const std::string& code,
                                    const Phase_Frame& phase = {}, int hkl = 0) {
  fs::create_directories("calc");
  Write("calc/" + code + ".pcr", Control_File(m, {}, 1, 0, 0.0, phase, hkl));
  Write_Data("calc/" + code + ".dat", std::vector<double>(4001, 100.0));
  EXPECT_EQ(Engine_Test::Run_KestranoC_In("calc", code), 0);
  const std::vector<double> y = Calculated("calc/" + code + ".prf");
  EXPECT_EQ(y.size(), 4001u);
  return y;
}
std::vector<double> With_Noise(const std::vector<double>& ycalc, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<double> yobs;
  for (double y : ycalc)
    yobs.push_back(std::max(0.0, y + std::normal_distribution<double>(0, std::sqrt(y))(random)));
  return yobs;
}

class Rigid_Body_Run : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch_;
};

TEST_F(Rigid_Body_Run, GroupsRefineBackFromMovedStarts) {
  const Model truth = Generating_Model();
  const std::vector<double> ycalc = Program_Pattern(truth, "rb");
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

  const std::vector<double> yobs = With_Noise(ycalc, 48);

  const Model start = Moved_Start(truth, 1.05);
  const Codes codes = Moved_Codes();
  fs::create_directories("fit");
  Write("fit/rb.pcr", Control_File(start, codes, 15, 20, 11.0));
  Write_Data("fit/rb.dat", yobs);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("fit", "rb"), 0);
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
  std::map<std::string, double> tls = Tls_Values("fit/rb.pcr");
  double scale = 0;
  for (std::size_t i = 1; i < l.size(); ++i)
    if (l[i - 1].rfind("!  Scale", 0) == 0) scale = std::stod(l[i]);
  EXPECT_NEAR(scale, truth.scale, 0.01 * truth.scale);
  for (int k : {0, 1, 2})
    EXPECT_NEAR(tls[Tls_Names[k]], truth.tls[static_cast<std::size_t>(k)], 3e-3) << Tls_Names[k];
  EXPECT_NEAR(tls["L11"], truth.tls[6], 1e-3);
  EXPECT_NEAR(tls["S22"], -(tls["S11"] + tls["S33"]), 1e-6) << "S22 kept dependent";
}


// The atom file and the listing's banner belong to the program, not to each
// run: in a series of two runs in one program (the second starting from the
// first's result, the free atom refined) the file holds the free atom where
// the first run started it, and the series' log shows the banner once.
TEST_F(Rigid_Body_Run, ASeriesInOneProgramWritesTheAtomFileAndTheBannerOnce) {
  const Model truth = Generating_Model();
  const std::vector<double> yobs = With_Noise(Program_Pattern(truth, "rb"), 48);
  Model start = truth;
  auto& fe = start.atoms.back().v;
  fe[1] += 0.006, fe[2] -= 0.005, fe[3] += 0.004;
  fs::create_directories("series");
  Write("series/ps.pcr", Control_File(start, {{"Fe", {{1, 11}, {2, 21}, {3, 31}}}}, 5, 3, 0.0));
  for (const char* name : {"series/d1.dat", "series/d2.dat"}) Write_Data(name, yobs);
  const fs::path back = fs::current_path();
  fs::current_path("series");
  const int rc =
      OS::Run_Program({std::getenv("KESTRANOC"), "seq", "ps", "d", "1", "2", "nnnnn", "n"}, true);
  fs::current_path(back);
  ASSERT_EQ(rc, 0);
  // The series went on from the first run's result.
  const auto fitted = Read_Atoms("series/ps.pcr");
  ASSERT_EQ(fitted.count("Fe"), 1u);
  EXPECT_GT(std::abs(fitted.at("Fe")[1] - fe[1]), 1e-3);
  const std::vector<std::string> ort = Engine_Test::Read_Lines("series/ps1.ort");
  ASSERT_EQ(ort.size(), 8u);
  EXPECT_EQ(ort[6], "ATOM      FE10 0.13600 0.70500 0.38400");
  const std::vector<std::string> log = Engine_Test::Read_Lines("series/ps.log");
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.find("Rigid-body-constraints / TLS option") !=
                                   std::string::npos;
                          }),
            1);
}

// Of two rigid-body phases only the first computed gets an atom file.
TEST_F(Rigid_Body_Run, OfTwoRigidBodyPhasesTheFirstAloneGetsAnAtomFile) {
  std::string text = Control_File(Generating_Model(), {}, 1, 0, 0.0);
  const std::string rule =
      "!-------------------------------------------------------------------------------\n";
  const std::size_t from = text.find(rule + "!  Data for PHASE number:   1");
  const std::size_t to = text.find("!  2Th1/TOF1");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::string second = text.substr(from, to - from);
  second.replace(second.find("number:   1"), 11, "number:   2");
  text.insert(to, second);
  const std::size_t head = text.find("\n", text.find("!Job")) + 1;
  ASSERT_EQ(text.substr(head + 4, 8), "   7   1");
  text.replace(head + 4, 8, "   7   2");
  fs::create_directories("two");
  Write("two/rb2p.pcr", text);
  Write_Data("two/rb2p.dat", std::vector<double>(4001, 100.0));
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("two", "rb2p"), 0);
  EXPECT_TRUE(fs::exists("two/rb2p1.ort"));
  EXPECT_FALSE(fs::exists("two/rb2p2.ort"));
}

// The screw tensor in a powder pattern: the generating model with S11, S12
// and S13 of the TLS group, calculated by the program with counting noise
// of a fixed seed; from S = 0 (S13 on the other side) with the scale, the
// group's centre and T, L refined too, the three come back to within four
// deviations and S22 stays -(S11 + S33) in the control file written.
TEST_F(Rigid_Body_Run, APowderRunRefinesTheScrewTensor) {
  Model truth = Generating_Model();
  truth.tls[12] = 0.004, truth.tls[15] = 0.003, truth.tls[16] = -0.002;  // S11, S12, S13
  const std::vector<double> ycalc = Program_Pattern(truth, "rbs");
  ASSERT_EQ(ycalc.size(), 4001u);
  const std::vector<double> yobs = With_Noise(ycalc, 4949);

  Model start = truth;
  start.scale *= 1.03;
  start.atoms[6].v[12] -= 0.004, start.atoms[6].v[13] += 0.004;
  start.tls[0] += 0.005, start.tls[6] += 0.001;
  start.tls[12] = 0.0, start.tls[15] = 0.0, start.tls[16] = 0.002;
  const Codes codes = {{"N1", {{12, 21}, {13, 31}}},
                       {"TLS", {{0, 41}, {6, 51}, {12, 61}, {15, 71}, {16, 81}}}};
  fs::create_directories("fit");
  Write("fit/rbs.pcr", Control_File(start, codes, 20, 8, 11.0));
  Write_Data("fit/rbs.dat", yobs);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("fit", "rbs"), 0);
  const auto& N1 = truth.atoms[6].v;
  const double none = std::nan("");
  Engine_Test::Expect_Refined_Back_From_Starts(
      "fit/rbs.out", {{"X_RGB_N1_ph1", {N1[12], none}},
                      {"Y_RGB_N1_ph1", {N1[13], none}},
                      {"Scale_ph1_pat1", {truth.scale, none}},
                      {"T11_ph1_pat1", {truth.tls[0], none}},
                      {"L11_ph1_pat1", {truth.tls[6], none}},
                      {"S11_ph1_pat1", {truth.tls[12], start.tls[12]}},
                      {"S12_ph1_pat1", {truth.tls[15], start.tls[15]}},
                      {"S13_ph1_pat1", {truth.tls[16], start.tls[16]}}});
  std::map<std::string, double> tls = Tls_Values("fit/rbs.pcr");
  ASSERT_EQ(tls.size(), 21u);
  EXPECT_NEAR(tls["S22"], -(tls["S11"] + tls["S33"]), 1e-6);
}

// ---- single-crystal intensities ------------------------------------------------------

// The single-crystal control file of the same phase: neutron F^2, the
// scale and a Shelx extinction kept at its value, then the TLS block of
// the phase (and its propagation vector).
std::string Sxtal_Control_File(const Model& m, const Codes& codes, int ncy, int nref,
                               double scale_code, const Phase_Frame& phase = {}) {
  std::ostringstream o;
  o << "COMM rigid-body model, simulated single-crystal intensities\n"
       "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
       "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n!\n"
       "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
       "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n!\n"
       "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
    << std::setw(4) << ncy
    << "  0.01  1.00  1.00  1.00  1.00     0.0000   0.000000     0.6000   0.000   0.000\n!\n"
    << std::setw(8) << nref << "    !Number of refined parameters\n"
    << "!  Data for PHASE number:   1\nRigid-body model\n!\n"
    << Phase_Header(m, phase, 4, 0)
    << "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
       "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n"
    << Atom_Lines(m, codes)
    << "!-------> Profile Parameters for Pattern #  1\n"
       "! Scale1   Scale2   Scale3   Scale4   Scale5   Scale6   Num_ScaleFact\n"
    << F(m.scale, 9, 4) << "   0.0000   0.0000   0.0000   0.0000   0.0000    1\n"
    << F(scale_code, 9, 2) << "     0.00     0.00     0.00     0.00     0.00\n"
    << "!  Ext1     Ext2     Ext3     Ext4     Ext5     Ext6     Ext7   Ext-Model\n"
    << "   " << phase.ext1 << "   0.0000   0.0000   0.0000   0.0000   0.0000   0.0000    1\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    << phase.cell << "\n"
    << "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
       "! x-Lambda/2  and spare parameters\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "     0.00     0.00     0.00     0.00     0.00\n"
       "! TLS parameters:\n"
    << Tls_Lines(m, codes) << Vector_Lines(phase);
  return o.str();
}

struct Sxtal_Reflection {
  int h = 0, k = 0, l = 0;
  double f2 = 0, sigma = 1;
};

// The reflections of P 1 21/c 1 up to sin(theta)/lambda 0.45 (h >= 0,
// k >= 0; the screw's and the glide's absences left out).
std::vector<Sxtal_Reflection> Reflection_List() {
  const double a = 7.2, b = 9.1, c = 10.3, beta = 104.5 * 3.141592653589793 / 180;
  const double sb = std::sin(beta), cb = std::cos(beta);
  std::vector<Sxtal_Reflection> out;
  for (int h = 0; h <= 7; ++h)
    for (int k = 0; k <= 9; ++k)
      for (int l = -10; l <= 10; ++l) {
        if (h == 0 && k == 0 && l <= 0) continue;
        if (h == 0 && l < 0) continue;
        if (k == 0 && l % 2 != 0) continue;
        if (h == 0 && l == 0 && k % 2 != 0) continue;
        const double d2 = (h * h / (a * a) + l * l / (c * c) - 2.0 * h * l * cb / (a * c)) /
                              (sb * sb) + k * k / (b * b);
        if (std::sqrt(d2) / 2 <= 0.45) out.push_back({h, k, l});
      }
  return out;
}

void Write_Intensities(const fs::path& p, const std::vector<Sxtal_Reflection>& r) {
  std::ofstream o(p);
  o << "Rigid-body model, simulated single-crystal intensities\n(3i4,2f12.2,i5,3f8.4)\n"
       "  1.2000   0   0   0.0000   0.0000   0   0   0\n";
  char line[128];
  for (const Sxtal_Reflection& x : r) {
    std::snprintf(line, sizeof line, "%4d%4d%4d%12.2f%12.2f%5d  0.0000  0.0000  0.0000\n", x.h,
                  x.k, x.l, x.f2, x.sigma, 1);
    o << line;
  }
}

// The calculated F^2 of the listing's reflection table, by h k l and the
// number of the propagation vector.
std::map<std::array<int, 4>, double> Listed_F2cal_With_Vectors(const fs::path& listing) {
  const std::vector<std::string> l = Engine_Test::Read_Lines(listing);
  std::map<std::array<int, 4>, double> out;
  std::size_t i = 0;
  while (i < l.size() && l[i].find(" => F2cal= scale*Corr*F2") == std::string::npos) ++i;
  for (i += 2; i < l.size(); ++i) {
    std::istringstream w(l[i]);
    std::array<int, 4> hkl{};
    int cod = 0;
    double obs = 0, cal = 0;
    if (!(w >> hkl[0] >> hkl[1] >> hkl[2] >> hkl[3] >> cod >> obs >> cal)) break;
    out[hkl] = cal;
  }
  return out;
}
// The same of a list without satellites, by h k l.
std::map<std::array<int, 3>, double> Listed_F2cal(const fs::path& listing) {
  std::map<std::array<int, 3>, double> out;
  for (const auto& [hkl, cal] : Listed_F2cal_With_Vectors(listing))
    out[{hkl[0], hkl[1], hkl[2]}] = cal;
  return out;
}

// The reflections of Reflection_List with the F^2 the program calculates
// for `truth` (a run in "calc/") and noise of a fixed seed, sigma 3 % + 0.5.
std::vector<Sxtal_Reflection> Simulated_Intensities(const Model& truth, const std::string& code,
                                                    unsigned seed) {
  std::vector<Sxtal_Reflection> list = Reflection_List();
  EXPECT_GT(list.size(), 300u);
  for (Sxtal_Reflection& r : list) r.f2 = 100.0;
  fs::create_directories("calc");
  Write("calc/" + code + ".pcr", Sxtal_Control_File(truth, {}, 1, 0, 0.0));
  Write_Intensities("calc/" + code + ".int", list);
  EXPECT_EQ(Engine_Test::Run_KestranoC_In("calc", code), 0);
  const auto calculated = Listed_F2cal("calc/" + code + ".out");
  EXPECT_EQ(calculated.size(), list.size());
  std::mt19937 random(seed);
  for (Sxtal_Reflection& r : list) {
    const auto c = calculated.find({r.h, r.k, r.l});
    const double f2 = c == calculated.end() ? 0.0 : c->second;
    r.sigma = 0.03 * f2 + 0.5;
    r.f2 = f2 + std::normal_distribution<double>(0, r.sigma)(random);
  }
  return list;
}

// Single-crystal intensities of the rigid-body phase, calculated by the
// program at the generating values with noise of a fixed seed: centres,
// orientations, T, L, S, the free atom and the scale refine back from
// moved starts to within four deviations.
TEST_F(Rigid_Body_Run, SingleCrystalIntensitiesRefineTheGroupsAndTheirTls) {
  Model truth = Generating_Model();
  truth.scale = 2.0;
  truth.tls[12] = 0.002, truth.tls[15] = 0.0015, truth.tls[16] = -0.001;  // S11, S12, S13
  std::vector<Sxtal_Reflection> list;
  ASSERT_NO_FATAL_FAILURE(list = Simulated_Intensities(truth, "rbx", 4848));

  Model start = Moved_Start(truth, 1.06);
  start.tls[6] = truth.tls[6] + 0.006;
  start.tls[12] = 0, start.tls[15] = 0, start.tls[16] = 0.003;
  Codes codes = Moved_Codes();
  codes["TLS"].insert({{12, 211}, {15, 221}, {16, 231}});
  fs::create_directories("fit");
  Write("fit/rbx.pcr", Sxtal_Control_File(start, codes, 20, 23, 11.0));
  Write_Intensities("fit/rbx.int", list);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("fit", "rbx"), 0);
  const auto& C1 = truth.atoms[0].v;
  const auto& N1 = truth.atoms[6].v;
  const auto& Fe = truth.atoms[9].v;
  const auto& c1 = start.atoms[0].v;
  const auto& n1 = start.atoms[6].v;
  const auto& fe = start.atoms[9].v;
  const double none = std::nan("");
  Engine_Test::Expect_Refined_Back_From_Starts(
      "fit/rbx.out",
      {{"X_RGB_C1", {C1[12], c1[12]}}, {"Y_RGB_C1", {C1[13], c1[13]}}, {"Z_RGB_C1", {C1[14], c1[14]}},
       {"ThRGB_C1", {C1[7], c1[7]}},   {"PhRGB_C1", {C1[8], c1[8]}},   {"ChRGB_C1", {C1[15], c1[15]}},
       {"X_RGB_N1", {N1[12], n1[12]}}, {"Y_RGB_N1", {N1[13], n1[13]}}, {"Z_RGB_N1", {N1[14], none}},
       {"ThRGB_N1", {N1[7], n1[7]}},   {"PhRGB_N1", {N1[8], n1[8]}},   {"ChRGB_N1", {N1[15], none}},
       {"X_Fe", {Fe[1], fe[1]}},       {"Y_Fe", {Fe[2], fe[2]}},       {"Z_Fe", {Fe[3], fe[3]}},
       {"Scale1", {truth.scale, start.scale}},
       {"T11", {truth.tls[0], start.tls[0]}}, {"T22", {truth.tls[1], start.tls[1]}},
       {"T33", {truth.tls[2], start.tls[2]}}, {"L11", {truth.tls[6], start.tls[6]}},
       {"S11", {truth.tls[12], start.tls[12]}}, {"S12", {truth.tls[15], start.tls[15]}},
       {"S13", {truth.tls[16], start.tls[16]}}});
  // S22 stays -(S11 + S33) in the control file the run wrote, beside the
  // refined S12 of the listing.
  std::map<std::string, double> tls = Tls_Values("fit/rbx.pcr");
  ASSERT_EQ(tls.size(), 21u);
  EXPECT_NEAR(tls["S22"], -(tls["S11"] + tls["S33"]), 1e-6);
  double s12 = std::nan("");
  for (const Engine_Test::Listed_Parameter& p : Engine_Test::Listed_Parameters("fit/rbx.out"))
    if (p.name == "S12") s12 = p.value;
  EXPECT_NEAR(tls["S12"], s12, 1e-5);
}

// ---- single-crystal data of an independent model --------------------------------------

// The phase of tools/rigid_bodies/make_rigid_body_sxtal_runs.py in
// P 21 21 21: one group of four N atoms (Cartesian internal coordinates,
// Biso 0.3), of TLS kind about its centre of mass or a standard one, at
// the script's generating values.
Model Numpy_Model(bool tls) {
  Model m;
  Add_Cartesian_Group(m, {{0.0, 0.0, 0.0}, {1.45, 0.0, 0.0}, {-0.4, 1.3, 0.2}, {0.3, -0.6, 1.2}},
                      0.3, {tls ? 5.01 : 1.0, 0.6, 0.9, 0.21, 0.33, 0.41, 0.3});
  m.scale = 2.0;
  // T, L, then S11 S22 S33 S12 S13 S23 S21 S31 S32 (S22 = -(S11 + S33)).
  if (tls)
    m.tls = {0.020,  0.025,  0.018,  0.002,  -0.001, 0.0015, 0.0020, 0.0015, 0.0025, 0.0004, -0.0003,
             0.0002, 0.0010, -0.0006, -0.0004, 0.0006, -0.0005, 0.0003, 0.0002, -0.0007, 0.0004};
  return m;
}

const Phase_Frame Numpy_Phase{"P 21 21 21",
                              "   7.500000   8.200000   9.400000  90.000000  90.000000  90.000000",
                              "4.0000", ""};

// The numpy model's frame with propagation vector `kvec`, refined on a
// powder pattern.
Phase_Frame Powder_Phase(const char* kvec) {
  Phase_Frame phase = Numpy_Phase;
  phase.kvec = kvec;
  phase.job = 1;
  return phase;
}

// The script's minimum of the cost of one case: name -> (minimum, sigma).
std::map<std::string, std::pair<double, double>> Numpy_Minimum(const std::string& name) {
  std::map<std::string, std::pair<double, double>> out;
  bool in_case = false;
  for (const std::string& l : Engine_Test::Read_Lines(fs::path(ORBX_TEST_DATA_DIR) / "tests" /
                                                      "data" / "rigid_body_sxtal_minimum.txt")) {
    std::istringstream w(l);
    std::string kind, what;
    w >> kind >> what;
    if (kind == "case") in_case = what == name;
    double truth = 0, minimum = 0, sigma = 0;
    if (kind == "param" && in_case && (w >> truth >> minimum >> sigma)) out[what] = {minimum, sigma};
  }
  return out;
}

// A whole run on the script's observations of case `data` from moved
// starts (`refined` parameters): the refined parameters end at the minimum
// of the cost of case `name` that scipy finds for the same numbers, within
// 2 % of a deviation.
void Expect_Numpy_Minimum(const std::string& name, const std::string& data_case, const Model& start,
                          const Codes& codes, const Phase_Frame& phase, std::size_t refined) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";
  const auto minimum = Numpy_Minimum(name);
  ASSERT_EQ(minimum.size(), refined) << name;
  fs::create_directories("fit_" + name);
  fs::copy_file(data / ("rigid_body_sxtal_" + data_case + ".int"), "fit_" + name + "/rbn.int");
  Write("fit_" + name + "/rbn.pcr",
        Sxtal_Control_File(start, codes, 40, static_cast<int>(refined), 11.0, phase));
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("fit_" + name, "rbn"), 0) << name;
  const std::vector<Engine_Test::Listed_Parameter> got =
      Engine_Test::Listed_Parameters("fit_" + name + "/rbn.out");
  ASSERT_EQ(got.size(), minimum.size()) << name;
  for (const Engine_Test::Listed_Parameter& p : got) {
    ASSERT_EQ(minimum.count(p.name), 1u) << name << " " << p.name;
    const auto [at, sigma] = minimum.at(p.name);
    EXPECT_NEAR(p.value, at, 0.02 * sigma) << name << " " << p.name << " (sigma " << sigma << ")";
  }
}

// A whole run on the script's observations of case `name`: at the
// generating values every calculated F^2 of the listing is the script's;
// from moved starts the refined parameters end at the minimum of the cost
// that scipy finds for the same numbers.
void Expect_Numpy_Case(const std::string& name, const Model& truth, const Model& start,
                       const Codes& codes, const Phase_Frame& phase) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";
  std::size_t refined = 1;  // the scale
  for (const auto& [label, c] : codes) refined += c.size();
  fs::create_directories("calc_" + name);
  fs::copy_file(data / ("rigid_body_sxtal_" + name + ".int"), "calc_" + name + "/rbn.int");
  Write("calc_" + name + "/rbn.pcr", Sxtal_Control_File(truth, {}, 1, 0, 0.0, phase));
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("calc_" + name, "rbn"), 0) << name;
  const auto listed = Listed_F2cal_With_Vectors("calc_" + name + "/rbn.out");
  const std::vector<std::string> calculated =
      Engine_Test::Read_Lines(data / ("rigid_body_sxtal_" + name + "_calc.txt"));
  EXPECT_EQ(listed.size(), calculated.size()) << name;
  for (const std::string& l : calculated) {
    std::istringstream w(l);
    std::array<int, 4> key{};
    double f2 = 0;
    w >> key[0] >> key[1] >> key[2] >> key[3] >> f2;
    ASSERT_EQ(listed.count(key), 1u) << name << " " << l;
    EXPECT_NEAR(listed.at(key), f2, 2e-4 * f2 + 0.011) << name << " " << l;
  }
  Expect_Numpy_Minimum(name, name, start, codes, phase, refined);
}

// TLS single-crystal data of the independent model (with the Shelx
// extinction that F^2 drives): the centre, orientation, T, L diagonal and
// S11, S12 of the group and the scale end at the minimum of the cost.
TEST_F(Rigid_Body_Run, NumpyTlsIntensitiesRefineToTheMinimumOfTheCost) {
  const Model truth = Numpy_Model(true);
  Model start = truth;
  start.scale *= 1.05;
  auto& head = start.atoms[0].v;
  head[12] += 0.003, head[13] -= 0.002, head[14] += 0.002, head[7] += 0.03, head[8] -= 0.03,
  head[15] += 0.03;
  for (int k : {0, 1, 2}) start.tls[static_cast<std::size_t>(k)] *= 1.3;
  for (int k : {3, 4, 5}) start.tls[static_cast<std::size_t>(k)] = 0.0;
  for (int k : {6, 7, 8}) start.tls[static_cast<std::size_t>(k)] *= 1.5;
  start.tls[12] = 0, start.tls[15] = 0;
  start.tls[13] = -(start.tls[12] + start.tls[14]);
  const Codes codes = {{"N1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}},
                       {"TLS", {{0, 81}, {1, 91}, {2, 101}, {3, 111}, {4, 121}, {5, 131},
                                {6, 141}, {7, 151}, {8, 161}, {12, 171}, {15, 181}}}};
  Expect_Numpy_Case("tls", truth, start, codes, Numpy_Phase);
}

// The moved start of the runs on the satellites of the independent model:
// the scale, the group's centre and orientation.
Model Numpy_Satellites_Start() {
  Model start = Numpy_Model(false);
  start.scale *= 0.95;
  auto& head = start.atoms[0].v;
  head[12] -= 0.003, head[13] += 0.002, head[14] -= 0.002, head[7] -= 0.03, head[8] += 0.03,
      head[15] -= 0.03;
  return start;
}

// The frame of those runs with propagation vector `kvec` and its codes.
Phase_Frame Numpy_Satellites_Phase(const char* kvec,
                                   const char* codes = "    0.000000    0.000000    0.000000") {
  Phase_Frame phase = Numpy_Phase;
  phase.ext1 = "0.0000";
  phase.kvec = kvec;
  phase.kvec_codes = codes;
  return phase;
}

const Codes Numpy_Group_Codes = {
    {"N1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}}};

// A rigid-body phase with a propagation vector: the fundamentals and the
// satellites h + k of the independent model, the group's centre and
// orientation and the scale end at the minimum of the cost.
TEST_F(Rigid_Body_Run, NumpySatellitesOfARigidBodyRefineToTheMinimumOfTheCost) {
  Expect_Numpy_Case("satellites", Numpy_Model(false), Numpy_Satellites_Start(), Numpy_Group_Codes,
                    Numpy_Satellites_Phase("0.0000000   0.5000000   0.5000000"));
}

// The same satellites with the vector's components ky and kz refined as
// well, from k = (0, 0.47, 0.535): the vector, the group's centre and
// orientation and the scale end at the minimum of the cost over all of
// them, k within a deviation of (0, 1/2, 1/2).
TEST_F(Rigid_Body_Run, NumpySatellitesBringAnOffsetPropagationVectorBack) {
  Expect_Numpy_Minimum("satellites_k", "satellites", Numpy_Satellites_Start(), Numpy_Group_Codes,
                       Numpy_Satellites_Phase("0.0000000   0.4700000   0.5350000",
                                              "    0.000000   81.000000   91.000000"),
                       9);
  int vector = 0;
  for (const Engine_Test::Listed_Parameter& p :
       Engine_Test::Listed_Parameters("fit_satellites_k/rbn.out"))
    if (p.name.front() == 'K') {
      EXPECT_NEAR(p.value, 0.5, p.sigma) << p.name;
      ++vector;
    }
  EXPECT_EQ(vector, 2);
}

// A powder pattern of a rigid-body phase with a propagation vector: the
// |F|^2 of every fundamental and satellite that the run's reflection file
// lists (Hkl 5) is that of the independent numpy model at H, H + k or
// H - k; from moved starts the group's centre and orientation and the scale
// come back to the generating values of a pattern the program calculates,
// with counting noise of a fixed seed.
TEST_F(Rigid_Body_Run, APowderPatternWithSatellitesOfARigidBody) {
  Model truth = Numpy_Model(false);
  truth.scale = 0.05;
  Phase_Frame phase = Powder_Phase("0.0000000   0.5000000   0.5000000");
  std::vector<double> yobs;
  ASSERT_NO_FATAL_FAILURE(yobs = With_Noise(Program_Pattern(truth, "rbk", phase, 5), 7331));
  std::map<std::array<int, 3>, double> numpy;
  for (const std::string& l : Engine_Test::Read_Lines(fs::path(ORBX_TEST_DATA_DIR) / "tests" /
                                                      "data" / "rigid_body_powder_satellites_f2.txt")) {
    std::istringstream w(l);
    std::array<int, 3> h2{};
    double f2 = 0;
    if (w >> h2[0] >> h2[1] >> h2[2] >> f2) numpy[h2] = f2;
  }
  int fundamentals = 0, satellites = 0;
  const std::vector<std::string> hkl = Engine_Test::Read_Lines("calc/rbk.hkl");
  for (const std::string& l : hkl) {
    std::istringstream w(l);
    int h = 0, k = 0, l3 = 0, ivk = 0, mult = 0;
    double sf = 0, tt = 0, d = 0, q = 0, f2 = 0;
    if (!(w >> h >> k >> l3 >> ivk >> mult >> sf >> tt >> d >> q >> f2)) continue;
    const int s = ivk == 0 ? 0 : ivk > 0 ? 1 : -1;
    const std::array<int, 3> h2 = {2 * h, 2 * k + s, 2 * l3 + s};
    ASSERT_EQ(numpy.count(h2), 1u) << l;
    EXPECT_NEAR(f2, numpy.at(h2), 2e-4 * numpy.at(h2) + 2e-3) << l;
    ++(ivk == 0 ? fundamentals : satellites);
  }
  EXPECT_GT(fundamentals, 30);
  EXPECT_GT(satellites, 60);

  Model start = truth;
  start.scale *= 1.05;
  auto& head = start.atoms[0].v;
  head[12] += 0.004, head[13] -= 0.003, head[14] += 0.003, head[7] += 0.04, head[8] -= 0.04,
  head[15] += 0.04;
  fs::create_directories("fit");
  Write("fit/rbk.pcr",
        Control_File(start, {{"N1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}}},
                     20, 7, 11.0, phase));
  Write_Data("fit/rbk.dat", yobs);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("fit", "rbk"), 0);
  const auto& t = truth.atoms[0].v;
  Engine_Test::Expect_Refined_Back_From_Starts(
      "fit/rbk.out", {{"Scale_ph1_pat1", {truth.scale, start.scale}},
                      {"X_RGB_N1_ph1", {t[12], head[12]}}, {"Y_RGB_N1_ph1", {t[13], head[13]}},
                      {"Z_RGB_N1_ph1", {t[14], head[14]}}, {"ThRGB_N1_ph1", {t[7], head[7]}},
                      {"PhRGB_N1_ph1", {t[8], head[8]}}, {"ChRGB_N1_ph1", {t[15], head[15]}}});
}

// A rigid-body phase with a refined propagation vector: from moved starts
// two components of the vector, the scale and the group's centre come back
// to the generating values of a pattern the program calculates, with
// counting noise of a fixed seed.
TEST_F(Rigid_Body_Run, ARefinedVectorOfARigidBodyComesBackToThePattern) {
  Model truth = Numpy_Model(false);
  truth.scale = 0.02;
  Phase_Frame phase = Powder_Phase("0.0000000   0.4700000   0.5300000");
  std::vector<double> yobs;
  ASSERT_NO_FATAL_FAILURE(yobs = With_Noise(Program_Pattern(truth, "rbv", phase), 4127));
  Model start = truth;
  start.scale *= 1.04;
  auto& head = start.atoms[0].v;
  head[12] += 0.003, head[13] -= 0.002, head[14] += 0.002;
  phase.kvec = "0.0000000   0.4708000   0.5293000";
  phase.kvec_codes = "    0.000000   51.000000   61.000000";
  fs::create_directories("fit");
  Write("fit/rbv.pcr",
        Control_File(start, {{"N1", {{12, 21}, {13, 31}, {14, 41}}}}, 20, 6, 11.0, phase));
  Write_Data("fit/rbv.dat", yobs);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("fit", "rbv"), 0);
  const auto& t = truth.atoms[0].v;
  Engine_Test::Expect_Refined_Back_From_Starts(
      "fit/rbv.out", {{"Scale_ph1_pat1", {truth.scale, start.scale}},
                      {"X_RGB_N1_ph1", {t[12], head[12]}}, {"Y_RGB_N1_ph1", {t[13], head[13]}},
                      {"Z_RGB_N1_ph1", {t[14], head[14]}}, {"Ky_1_ph1", {0.47, 0.4708}},
                      {"Kz_1_ph1", {0.53, 0.5293}}});
}

// The calculated values of every observation of pattern 1 with the records
// as they stand (the groups set up anew, as in a new cycle).
std::vector<Engine_Test::Recorded_Observation> Observations_Now() {
  ++Data_Model::Global().Current_Cycle;
  return Engine_Test::Record_Observations(Sxtal_Intensities::Calculate_Observations, false);
}

// In a whole run of `run` (the control file read and the run set up by
// the program's own routines, in this process), the derivative of every
// observation's calculated value by each of the `refined` parameters
// equals the central difference of the calculated value along the
// parameter's shift.
void Expect_Run_Derivatives_Equal_Central_Differences(const std::string& run, int refined,
                                                      std::size_t observations) {
  int checked = 0;
  Profile_Test::Run_In_Process(run, [&] {
    const int cycle = Data_Model::Global().Current_Cycle;
    ASSERT_EQ(Data_Model::Global().NREF_Count, refined);
    const std::vector<Engine_Test::Recorded_Observation> at = Observations_Now();
    ASSERT_EQ(at.size(), observations);
    for (int q = 1; q <= refined; ++q) {
      const auto values = Profile_Test::Values_Of_Parameter(q);
      ASSERT_FALSE(values.empty()) << "parameter " << q;
      const float step = Profile_Test::Step_Of(values);
      const auto moved = [&](float by) {
        std::vector<float> kept;
        for (const auto& [v, code] : values) kept.push_back(*v), *v += code * by;
        const auto obs = Observations_Now();
        for (std::size_t j = 0; j < values.size(); ++j) *values[j].first = kept[j];
        return obs;
      };
      const auto plus = moved(step), minus = moved(-step);
      double diff = 0, norm = 0;
      for (std::size_t i = 0; i < at.size(); ++i) {
        const double fd = (static_cast<double>(plus[i].G) - minus[i].G) / (2.0 * step);
        const double got = at[i].d[static_cast<std::size_t>(q - 1)];
        diff += (got - fd) * (got - fd);
        norm += fd * fd;
      }
      EXPECT_GT(norm, 0.0) << "parameter " << q;
      EXPECT_LE(std::sqrt(diff), 2e-3 * std::sqrt(norm)) << "parameter " << q;
      ++checked;
    }
    Data_Model::Global().Current_Cycle = cycle;
  });
  EXPECT_EQ(checked, refined);
}

// In a whole run (the control file read and the run set up by the
// program's own routines, in this process), the derivative of every
// observation's calculated value by every refined parameter of the
// rigid-body phase (the centres, orientations and internal coordinates of
// a standard group and of a TLS group about its centre of mass, all 20
// free TLS elements, a free atom, Biso, the scale), with the extinction
// that F^2 drives, equals the central difference of the calculated value
// along the parameter's shift.
TEST_F(Rigid_Body_Run, EveryDerivativeOfAWholeRunEqualsCentralDifferences) {
  Model m = Generating_Model();
  m.atoms[6].v[6] = 5.01;  // TLS about the group's centre of mass
  m.tls = {0.020,   0.025,  0.018,   0.002,   -0.001, 0.0015,  0.0020,
           0.0015,  0.0025, 0.0004,  -0.0003, 0.0002, 0.0010,  -0.0006,
           -0.0004, 0.0006, -0.0005, 0.0003,  0.0002, -0.0007, 0.0004};
  Codes codes = {{"C1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}, {4, 81}}},
                 {"C2", {{9, 91}, {10, 101}, {11, 111}}},
                 {"N1", {{12, 121}, {13, 131}, {14, 141}, {7, 151}, {8, 161}, {15, 171}}},
                 {"N2", {{9, 181}, {10, 191}, {11, 201}}},
                 {"Fe", {{1, 211}, {2, 221}, {3, 231}, {4, 241}, {5, 251}}}};
  int number = 26;
  for (int k = 0; k < 21; ++k)
    if (k != 13) codes["TLS"][k] = 10.0 * number++ + 1.0;
  const int refined = number - 1;
  std::vector<Sxtal_Reflection> list = Reflection_List();
  list.resize(120);
  for (Sxtal_Reflection& r : list) r.f2 = 100.0, r.sigma = 5.0;
  Write("rbd.pcr", Sxtal_Control_File(m, codes, 1, refined, 11.0));
  Write_Intensities("rbd.int", list);

  Expect_Run_Derivatives_Equal_Central_Differences("rbd", refined, list.size());
}

// In a whole single-crystal run of the independent model's satellites
// with the vector moved off (0, 1/2, 1/2) and its three components refined
// beside the scale, the group's centre and orientation and an atom's
// internal coordinates and Biso, every derivative (those by k through the
// satellites' structure factors F(h + k)) equals the central difference.
TEST_F(Rigid_Body_Run, EveryDerivativeOfASingleCrystalRunWithSatellitesEqualsCentralDifferences) {
  Model m = Numpy_Model(false);
  m.atoms[1].v[4] = 1.5;
  const Phase_Frame phase = Numpy_Satellites_Phase("0.0300000   0.4900000   0.5200000",
                                                   "  121.000000  131.000000  141.000000");
  const Codes codes = {{"N1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}},
                       {"N2", {{9, 81}, {10, 91}, {11, 101}, {4, 111}}}};
  fs::copy_file(fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "rigid_body_sxtal_satellites.int",
                "rbk.int");
  Write("rbk.pcr", Sxtal_Control_File(m, codes, 1, 14, 11.0, phase));
  // The file's 768 observations, every one accepted.
  Expect_Run_Derivatives_Equal_Central_Differences("rbk", 14, 768);
}

// In a whole powder run (read and set up by the program, in this process)
// of a rigid-body phase with a propagation vector, the derivative of the
// calculated pattern at every point by every refined parameter (the scale,
// the group's centre and orientation, an atom's internal coordinates and
// Biso, and two components of the vector, which move both the satellites'
// positions and their structure factors F(h + k)) equals the central
// difference of the pattern along the parameter's shift.
TEST_F(Rigid_Body_Run, EveryDerivativeOfAPowderRunWithSatellitesEqualsCentralDifferences) {
  Model m = Numpy_Model(false);
  m.scale = 0.05;
  m.atoms[1].v[4] = 1.5;
  Phase_Frame phase = Powder_Phase("0.0000000   0.4900000   0.5100000");
  phase.kvec_codes = "    0.000000  121.000000  131.000000";
  const Codes codes = {{"N1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}},
                       {"N2", {{9, 81}, {10, 91}, {11, 101}, {4, 111}}}};
  const int refined = 13;
  Write("rbp.pcr", Control_File(m, codes, 1, refined, 11.0, phase));
  Write_Data("rbp.dat", std::vector<double>(4001, 100.0));
  Profile_Test::Expect_Pattern_Derivatives_Equal_Central_Differences("rbp", refined);
}

// A Z-matrix molecule of five atoms (distances, bond angles and torsions
// against earlier atoms) beside a free iron, in single-crystal intensities
// calculated by the program: the molecule's centre and orientation, the
// iron and the scale refine back from moved starts to within four
// deviations.
TEST_F(Rigid_Body_Run, AZmatrixMoleculeRefinesOnCentreAndOrientation) {
  const double deg = 3.141592653589793 / 180;
  Model truth;
  truth.scale = 2.0;
  const double z[5][6] = {{0, 0, 0, -4, 0.8, -0.6},    {1.50, 0, 0, 1, 0, 0},
                          {1.40, 110, 0, 1, 2, 0},     {1.30, 115, 60, 3, 1, 2},
                          {1.45, 105, -120, 4, 3, 1}};
  for (int j = 0; j < 5; ++j) {
    Rigid_Atom a{"Q" + std::to_string(j + 1), "C"};
    a.v[4] = 1.0, a.v[5] = 1.0;
    a.v[9] = z[j][0], a.v[10] = z[j][1] * deg, a.v[11] = z[j][2] * deg;
    a.v[6] = z[j][3], a.v[7] = z[j][4], a.v[8] = z[j][5];
    if (j == 0) {
      a.head = true;
      a.v[12] = 0.3, a.v[13] = 0.2, a.v[14] = 0.6, a.v[15] = 0.35;
    }
    truth.atoms.push_back(a);
  }
  Rigid_Atom fe{"Fe", "FE"};
  fe.head = true;
  fe.v[1] = 0.13, fe.v[2] = 0.71, fe.v[3] = 0.38, fe.v[4] = 0.6, fe.v[5] = 1.0;
  truth.atoms.push_back(fe);

  std::vector<Sxtal_Reflection> list;
  ASSERT_NO_FATAL_FAILURE(list = Simulated_Intensities(truth, "zm", 4849));

  Model start = truth;
  start.scale *= 1.06;
  auto& head = start.atoms[0].v;
  head[12] += 0.01, head[13] -= 0.008, head[14] += 0.006, head[7] += 0.05, head[8] -= 0.04,
  head[15] += 0.05;
  auto& iron = start.atoms[5].v;
  iron[1] += 0.006, iron[2] -= 0.005, iron[3] += 0.004;
  const Codes codes = {{"Q1", {{12, 21}, {13, 31}, {14, 41}, {7, 51}, {8, 61}, {15, 71}}},
                       {"Fe", {{1, 81}, {2, 91}, {3, 101}}}};
  fs::create_directories("fit");
  Write("fit/zm.pcr", Sxtal_Control_File(start, codes, 20, 10, 11.0));
  Write_Intensities("fit/zm.int", list);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In("fit", "zm"), 0);
  const auto& Q1 = truth.atoms[0].v;
  Engine_Test::Expect_Refined_Back_From_Starts(
      "fit/zm.out",
      {{"X_RGB_Q1", {Q1[12], head[12]}}, {"Y_RGB_Q1", {Q1[13], head[13]}},
       {"Z_RGB_Q1", {Q1[14], head[14]}}, {"ThRGB_Q1", {Q1[7], head[7]}},
       {"PhRGB_Q1", {Q1[8], head[8]}},   {"ChRGB_Q1", {Q1[15], head[15]}},
       {"X_Fe", {fe.v[1], iron[1]}},     {"Y_Fe", {fe.v[2], iron[2]}},
       {"Z_Fe", {fe.v[3], iron[3]}},     {"Scale1", {truth.scale, start.scale}}});

  // The first cycle lists the molecule three times, after the listing of
  // the groups: as read (Z-matrix, the first atom's
  // connectivity 0 0 0), in Cartesian coordinates of its own frame (atom 2
  // on x at its distance) and placed in the crystal (atom 1 at the centre);
  // later cycles list nothing.
  const std::vector<std::string> out = Engine_Test::Read_Lines("fit/zm.out");
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == " =>  MOLECULE of name :  RGB_Q") at.push_back(i);
  ASSERT_EQ(at.size(), 3u);
  // The group listing of that cycle (its phase line: the molecule asks for
  // its listing) comes before the molecules, not after them.
  const auto next = [&](const std::string& text) {
    return static_cast<std::size_t>(
        std::find_if(out.begin() + static_cast<std::ptrdiff_t>(at[0]), out.end(),
                     [&](const std::string& l) { return l.rfind(text, 0) == 0; }) -
        out.begin());
  };
  const std::size_t results = next(" => CYCLE No.:");
  ASSERT_LT(results, out.size());
  EXPECT_GT(next(" ==========> Phase  1"), results);
  const char* kinds[3] = {"Z-MATRIX", "CARTESIAN COORDINATES", "FRACTIONAL COORDINATES"};
  const auto atom_line = [&](std::size_t listing, int atom) {
    std::size_t i = at[listing];
    while (out[i].find("Atom    Type") == std::string::npos) ++i;
    std::istringstream w(out.at(i + static_cast<std::size_t>(atom)));
    std::string name, type;
    std::array<double, 3> x{};
    std::array<int, 3> n{};
    w >> name >> type >> x[0] >> x[1] >> x[2] >> n[0] >> n[1] >> n[2];
    return std::pair{x, n};
  };
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(out[at[k] + 1], std::string("            Type of Molecular description: ") + kinds[k]);
    EXPECT_EQ(out[at[k] + 2], "                          Number of atoms:   5");
    EXPECT_EQ(atom_line(k, 1).second, (std::array<int, 3>{0, 0, 0}));
  }
  EXPECT_EQ(atom_line(0, 4).second, (std::array<int, 3>{3, 1, 2}));
  EXPECT_NEAR(atom_line(0, 3).first[1], 110.0, 5e-4);
  EXPECT_NEAR(atom_line(1, 2).first[0], 1.5, 1e-5);
  for (std::size_t q = 0; q < 3; ++q)
    EXPECT_NEAR(atom_line(2, 1).first[q], start.atoms[0].v[12 + q], 1e-5) << q;
  // A bond length survives the placing: atoms 1 and 2 stand 1.5 A apart.
  const auto p1 = atom_line(2, 1).first, p2 = atom_line(2, 2).first;
  const double a = 7.2, b = 9.1, c = 10.3, beta = 104.5 * deg;
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1], dz = p2[2] - p1[2];
  const double d2 = a * a * dx * dx + b * b * dy * dy + c * c * dz * dz +
                    2 * a * c * std::cos(beta) * dx * dz;
  EXPECT_NEAR(std::sqrt(d2), 1.5, 2e-4);
}

// The set-up's listing of a whole run, for groups and a free atom that ask
// for it (negative P6): the banner, the standard group, two satellite
// groups (one reference atom; two), a group from given positions about its
// centre of mass, the TLS group with its tensors and
// principal axes, the free atom with its Uij turned into betas; in the last
// cycle the principal axes also on the summary.  Golden files (written
// anew when RIGID_GOLDEN is set).
TEST_F(Rigid_Body_Run, TheListingOfTheGroupsIsThatOfTheGoldenFiles) {
  Model m = Generating_Model();
  m.scale = 2.0;
  m.tls[12] = 0.002, m.tls[15] = 0.0015, m.tls[16] = -0.001;
  m.atoms[0].v[6] = -1.0;
  m.atoms[6].v[6] = -5.0;
  // Satellites on ring atom C2 (global 2): O with one reference, S with C2
  // and C3.
  const double deg = 3.141592653589793 / 180;
  const std::vector<Rigid_Atom> satellites = {
      {"O1", "O", {}, true}, {"O2", "O"}, {"S1", "S", {}, true}, {"S2", "S"}};
  std::vector<Rigid_Atom> atoms(m.atoms.begin(), m.atoms.begin() + 6);
  for (Rigid_Atom a : satellites) {
    a.v[4] = 1.5, a.v[5] = 1.0;
    a.v[9] = a.head ? 1.25 : 2.3, a.v[10] = (a.head ? 20 : 35) * deg,
    a.v[11] = (a.head ? 40 : -70) * deg;
    if (a.head) a.v[6] = -2.01, a.v[16] = a.label[0] == 'O' ? 2.0 : 2.03, a.v[15] = 0.3;
    atoms.push_back(a);
  }
  atoms.insert(atoms.end(), m.atoms.begin() + 6, m.atoms.end());
  // A group from given positions (kind -3) about its centre of mass
  // (sub-option 1): the frame from the head and the two points of P9-P14.
  const double given[3][3] = {{0.52, 0.48, 0.11}, {0.66, 0.50, 0.12}, {0.55, 0.63, 0.08}};
  for (int j = 0; j < 3; ++j) {
    Rigid_Atom k{"K" + std::to_string(j + 1), "C"};
    k.v[1] = given[j][0], k.v[2] = given[j][1], k.v[3] = given[j][2], k.v[4] = 0.9, k.v[5] = 1.0;
    if (j == 0) {
      k.head = true;
      k.v[6] = -3.01;
      k.v[9] = 0.60, k.v[10] = 0.48, k.v[11] = 0.11, k.v[12] = 0.52, k.v[13] = 0.58,
      k.v[14] = 0.13;
    }
    atoms.insert(atoms.end() - 1, k);
  }
  Rigid_Atom& fe = atoms.back();
  fe.v[6] = -1.0;
  fe.v[9] = 0.01, fe.v[10] = 0.012, fe.v[11] = 0.009, fe.v[12] = 0.001, fe.v[13] = -0.002,
  fe.v[14] = 0.0005, fe.v[15] = 1.0;
  m.atoms = atoms;
  std::vector<Sxtal_Reflection> list = Reflection_List();
  for (Sxtal_Reflection& r : list) r.f2 = 100.0;
  Write("rbl.pcr", Sxtal_Control_File(m, {}, 1, 0, 0.0));
  Write_Intensities("rbl.int", list);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(".", "rbl"), 0);
  const fs::path golden = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";
  // From the line holding `from` to the one before the first line that
  // begins with `to` (or, `with_end`, to the first line that is `to`).
  const auto block = [](const std::vector<std::string>& l, const std::string& from,
                        const std::string& to, bool with_end) {
    const auto b = std::find_if(l.begin(), l.end(),
                                [&](const std::string& x) { return x.find(from) != std::string::npos; });
    auto e = std::find_if(b, l.end(), [&](const std::string& x) {
      return with_end ? x == to : x.rfind(to, 0) == 0;
    });
    if (with_end && e != l.end()) ++e;
    return std::vector<std::string>(b, e);
  };
  const std::vector<std::string> out = block(Engine_Test::Read_Lines("rbl.out"),
                                             "Rigid-body-constraints / TLS option", " +++", false);
  const std::vector<std::string> sum =
      block(Engine_Test::Read_Lines("rbl.sum"), " => TL-tensors of RBG defined", " ", true);
  ASSERT_GT(out.size(), 30u);
  ASSERT_GT(sum.size(), 10u);
  for (const auto& [lines, name] : {std::pair{out, "rigid_body_listing.txt"},
                                    std::pair{sum, "rigid_body_summary.txt"}}) {
    if (std::getenv("RIGID_GOLDEN") != nullptr) {
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      Engine_Test::Write_Text_File(golden / name, text);
    }
    EXPECT_EQ(lines, Engine_Test::Read_Lines(golden / name)) << name;
  }
}

// The global option Dum of a single-pattern control file.
int Dum_Of(const fs::path& pcr) {
  const std::vector<std::string> l = Engine_Test::Read_Lines(pcr);
  const auto at = std::find_if(l.begin(), l.end(),
                               [](const std::string& x) { return x.rfind("!Job", 0) == 0; });
  if (at == l.end() || at + 1 == l.end()) return -1;
  std::istringstream w(*(at + 1));
  int v[8] = {};
  for (int& x : v) w >> x;
  return w ? v[7] : -1;
}

// A free atom listed (P6 -1) whose Uij are turned into betas (P15 1): the
// control file the run writes back holds its betas, 2 pi^2 W U W^T, with
// P15 0, keeps its P6, and carries the run's Dum 1 that marks the
// conversion.
TEST_F(Rigid_Body_Run, AFreeAtomsUijTurnedIntoBetasAreWrittenBack) {
  Model m = Generating_Model();
  m.scale = 2.0;
  auto& fe = m.atoms.back().v;
  const double U[6] = {0.01, 0.012, 0.009, 0.001, -0.002, 0.0005};  // 11 22 33 12 13 23
  fe[6] = -1.0, fe[15] = 1.0;
  for (int k = 0; k < 6; ++k) fe[static_cast<std::size_t>(9 + k)] = U[k];
  std::vector<Sxtal_Reflection> list = Reflection_List();
  for (Sxtal_Reflection& r : list) r.f2 = 100.0;
  Write("uij.pcr", Sxtal_Control_File(m, {}, 1, 0, 0.0));
  Write_Intensities("uij.int", list);
  ASSERT_EQ(Engine_Test::Run_KestranoC_In(".", "uij"), 0);
  // W of the monoclinic cell in the frame x along a, y along b.
  const double a = 7.2, b = 9.1, c = 10.3, beta = 104.5 * 3.141592653589793 / 180;
  const double w11 = 1 / a, w13 = -std::cos(beta) / (a * std::sin(beta)), w22 = 1 / b;
  const double w33 = 1 / (c * std::sin(beta)), two_pi2 = 19.739208802178716;
  const double b11 = two_pi2 * (w11 * w11 * U[0] + 2 * w11 * w13 * U[4] + w13 * w13 * U[2]);
  const double b22 = two_pi2 * w22 * w22 * U[1];
  const double b33 = two_pi2 * w33 * w33 * U[2];
  const auto atoms = Read_Atoms("uij.pcr");
  ASSERT_EQ(atoms.count("Fe"), 1u);
  const auto& written = atoms.at("Fe");
  EXPECT_NEAR(written[9], b11, 6e-6);
  EXPECT_NEAR(written[10], b22, 6e-6);
  EXPECT_NEAR(written[11], b33, 6e-6);
  EXPECT_EQ(written[15], 0.0);
  EXPECT_EQ(written[6], -1.0);
  EXPECT_EQ(Dum_Of("uij.pcr"), 1);
}

// The numbers of a listed line (its label left out), "(" and ")" read as
// blanks.
std::vector<double> Numbers(std::string line, bool labelled) {
  for (char& ch : line)
    if (ch == '(' || ch == ')') ch = ' ';
  std::istringstream w(line);
  std::vector<double> v;
  std::string word;
  if (labelled) w >> word;
  for (double x; w >> x;) v.push_back(x);
  return v;
}

// The lines after the last line of `lines` that begins with `heading`.
std::vector<std::string> After_Last(const std::vector<std::string>& lines,
                                    const std::string& heading) {
  auto at = lines.end();
  for (auto i = lines.begin(); i != lines.end(); ++i)
    if (i->rfind(heading, 0) == 0) at = i;
  return at == lines.end() ? std::vector<std::string>{}
                           : std::vector<std::string>(at + 1, lines.end());
}

// The line of an atom in a block of lines (" C1 ..."), and the lines after it.
std::vector<std::string> From_Atom(const std::vector<std::string>& block,
                                   const std::string& label) {
  const auto at = std::find_if(block.begin(), block.end(), [&](const std::string& l) {
    return l.rfind(" " + label + " ", 0) == 0;
  });
  return std::vector<std::string>(at, block.end());
}

// The last cycle's listing and the summary give the groups' angles in the
// unit of their control file: for a file in degrees the very values (three
// decimals) the rewritten file holds, in radians for a file in radians; the
// internal coordinates, centre and turn of the atoms follow in both.
TEST_F(Rigid_Body_Run, TheResultsListTheGroupsAnglesInTheUnitOfTheirFile) {
  const Model truth = Generating_Model();
  const std::vector<double> yobs = With_Noise(Program_Pattern(truth, "rb"), 7);
  constexpr double To_Degrees = 57.29577951308232;
  for (int deg : {0, 1}) {
    SCOPED_TRACE(deg ? "degrees" : "radians");
    Model start = Moved_Start(truth, 1.0);
    start.deg = deg;
    if (deg == 1)
      for (Rigid_Atom& a : start.atoms) {
        if (a.head)
          for (int k : {7, 8, 15}) a.v[static_cast<std::size_t>(k)] *= To_Degrees;
        if (a.kind == 0)
          for (int k : {10, 11}) a.v[static_cast<std::size_t>(k)] *= To_Degrees;
      }
    const fs::path dir = deg ? "degrees" : "radians";
    fs::create_directories(dir);
    Write(dir / "rb.pcr", Control_File(start, Moved_Codes(), 1, 20, 11.0));
    Write_Data(dir / "rb.dat", yobs);
    ASSERT_EQ(Engine_Test::Run_KestranoC_In(dir, "rb"), 0) << [&] {
      std::string tail;
      for (const std::string& l : Engine_Test::Read_Lines(dir / "rb.out")) tail += l + "\n";
      return tail.substr(tail.size() > 3000 ? tail.size() - 3000 : 0);
    }();
    const auto fitted = Read_Atoms(dir / "rb.pcr");
    ASSERT_TRUE(fitted.count("C1") && fitted.count("C2"));
    const auto& c1 = fitted.at("C1");
    const auto& c2 = fitted.at("C2");
    // Half the last printed digit, and the control file's own rounding.
    const double near = deg ? 6e-4 : 6e-6;
    const double wide = deg ? 2e-3 : 2e-5;
    EXPECT_GT(c1[7], deg ? 10.0 : 0.0);

    const std::vector<std::string> out = Engine_Test::Read_Lines(dir / "rb.out");
    const std::vector<std::string> listed =
        From_Atom(After_Last(out, " => New parameters, shifts, and standard deviations"), "C1");
    ASSERT_GE(listed.size(), 2u);
    const std::vector<double> angles = Numbers(listed[1], false);
    ASSERT_EQ(angles.size(), 6u) << listed[1];
    EXPECT_NEAR(angles[0], c1[7], near) << listed[1];
    EXPECT_NEAR(angles[3], c1[8], near) << listed[1];
    EXPECT_GT(angles[2], 0.0) << "a deviation";
    EXPECT_EQ(listed[1][9 + (deg ? 4 : 2)], '.') << listed[1];  // F8.3 or F8.5

    const std::vector<std::string> internal = After_Last(out, " Atom        r9       dr9");
    const std::vector<std::string> ring = From_Atom(internal, "C1");
    ASSERT_GE(ring.size(), 3u);
    const std::vector<double> first = Numbers(ring[0], true), third = Numbers(ring[2], false);
    ASSERT_EQ(first.size(), 9u) << ring[0];
    ASSERT_EQ(third.size(), 3u) << ring[2];
    EXPECT_NEAR(first[0], c1[9], 1e-5);
    EXPECT_NEAR(first[3], c1[10], wide);
    EXPECT_NEAR(third[0], c1[15], wide);  // Chi15
    const std::vector<double> other = Numbers(From_Atom(internal, "C2").at(0), true);
    ASSERT_EQ(other.size(), 9u);
    EXPECT_NEAR(other[6], c2[11], wide);  // phi11 of the second ring atom

    const std::vector<std::string> sum = Engine_Test::Read_Lines(dir / "rb.sum");
    const std::vector<std::string> atoms =
        From_Atom(After_Last(sum, "   ==> ATOM PARAMETERS (Rigid Body description) :"), "C1");
    ASSERT_GE(atoms.size(), 2u);
    const std::vector<double> summed = Numbers(atoms[1], false);
    ASSERT_EQ(summed.size(), 4u) << atoms[1];
    EXPECT_NEAR(summed[0], c1[7], near) << atoms[1];
    EXPECT_NEAR(summed[2], c1[8], near) << atoms[1];
    const std::vector<std::string> rigid = From_Atom(
        After_Last(sum, " =>  Rigid Body parameters (internal coordinates"), "C1");
    ASSERT_GE(rigid.size(), 2u);
    const std::vector<double> line1 = Numbers(rigid[0], true), line2 = Numbers(rigid[1], false);
    ASSERT_EQ(line1.size() + line2.size(), 14u) << rigid[0] << "\n" << rigid[1];
    // Degrees: value and deviation in pairs; radians: the values, then the
    // deviations.
    const double the10 = deg ? line1[2] : line1[1], chi15 = deg ? line2[6] : line2[0];
    EXPECT_NEAR(the10, c1[10], wide);
    EXPECT_NEAR(chi15, c1[15], wide);
  }
}

// A fault of the groups stops the set-up of a whole run: the screen shows
// the lines of the fault (none for a satellite placed before its main
// group) then the box, and the run ends with status 1; the listing holds
// them once.  The label of a group is shown in its two characters, a
// species in its four.
TEST_F(Rigid_Body_Run, AFaultOfTheGroupsShowsItsLinesAndItsBox) {
  struct Case {
    const char* what;
    std::function<void(Model&)> edit;
    std::vector<std::string> screen;  // the lines before the box, then the box, as logged
    std::string listed;               // on one line of the listing
  };
  // A satellite O1 after the free atom (atom 11), on group `main`, its
  // reference atom `ref`.
  const auto satellite = [](double main, double ref) {
    return [main, ref](Model& m) {
      Rigid_Atom o{"O1", "O", {}, true};
      o.v[4] = 1.5, o.v[5] = 1.0, o.v[6] = 2.0 + main / 100.0, o.v[9] = 1.25, o.v[16] = ref;
      m.atoms.push_back(o);
    };
  };
  const std::vector<Case> cases = {
      {"a member of another label", [](Model& m) { m.atoms[3].label = "O4"; },
       {" =>PB : Atoms in a group must have the same label i.e, \"C \"",
        " =>   Atoms in a group must have the same label"},
       "same label i.e"},
      {"a satellite whose reference is not of its main group", satellite(1, 8),
       {" => The satellite group No 3 has not a reference group",
        " =>    or the reference group is not correct", " =>  Satellite group without ref. group"},
       "has not a reference group"},
      {"a satellite that is its own main group", satellite(3, 11),
       {" => Put Main Group before its satellites"}, "Put Main Group"},
      {"a group of kind 6", [](Model& m) { m.atoms[0].v[6] = 6.0; },
       {" => Group No 1 unknown option", " =>  abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
       "unknown option"},
      {"an element without a mass in a centre of mass",
       [](Model& m) {
         m.atoms[0].v[6] = 1.01;
         m.atoms[2].typ = "XE";
       },
       {" => Undefined atom : XE   in centre of mass calculations",
        " =>  Problem with IPG=1 option"},
       "Undefined atom"},
      {"a free atom's Uij code other than 0 or 1",
       [](Model& m) {
         auto& fe = m.atoms.back().v;
         fe[9] = 0.01, fe[10] = 0.012, fe[11] = 0.009, fe[15] = 2.0;
       },
       {" => Error in converting atomic temperature factors",
        " => Parameter xl(iat,15) is 1 (Uij)"},
       "converting atomic temperature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m = Generating_Model();
    c.edit(m);
    Write("bad.pcr", Control_File(m, {}, 1, 0, 0.0));
    Write_Data("bad.dat", std::vector<double>(4001, 100.0));
    fs::remove("bad_run.log");
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "bad", "bad", "bad_run"}, true), 1);
    const std::vector<std::string> log = Engine_Test::Read_Lines("bad_run.log");
    const auto box = std::find(log.begin(), log.end(), c.screen.back());
    ASSERT_NE(box, log.end()) << Engine_Test::Log_Tail("bad_run.log");
    const std::ptrdiff_t before = static_cast<std::ptrdiff_t>(c.screen.size()) - 1;
    ASSERT_GE(box - log.begin(), before);
    // The lines of the fault come right before the box, and no other line
    // of the fault (an atom named) before them.
    EXPECT_EQ(std::vector<std::string>(box - before, box + 1), c.screen)
        << Engine_Test::Log_Tail("bad_run.log");
    if (box - before != log.begin()) {
      const std::string& previous = *(box - before - 1);
      EXPECT_EQ(previous.find("atom"), std::string::npos) << previous;
      EXPECT_EQ(previous.find("group"), std::string::npos) << previous;
    }
    const std::vector<std::string> out = Engine_Test::Read_Lines("bad.out");
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [&](const std::string& l) { return l.find(c.listed) != std::string::npos; }),
              1);
  }
}

}  // namespace
