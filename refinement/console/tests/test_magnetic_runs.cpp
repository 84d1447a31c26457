// KestranoC on magnetic phases: a phase of nuclear and magnetic atoms with
// the propagation vector (0, 0, 1/2) is calculated by the program, given
// counting noise of a fixed seed, and refined by it from moved starts
// (scale, cell, moments, background) back to the generating values within
// their deviations; the same pattern refined with spherical moments gives
// the same fit.  The structure factors themselves are held to independent
// supercell sums in the engine's tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/pattern_record.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "text_math/format_io.h"

namespace fs = std::filesystem;

namespace {

struct Start {
  int job = 3;  // 3: calculation, 1: refinement of neutron data
  int jbt = 10;
  float scale = 10.0f, a = 4.2f, c = 5.1f;
  std::array<float, 3> moment{3.0f, 0.0f, 1.0f};  // Rx Ry Rz, or Rm Rphi Rtheta
  std::array<int, 3> moment_codes{};
  int scale_code = 0, a_code = 0, c_code = 0, back_code = 0;
  bool save_magnetic = false;  // the SAVE_MAG_STRF command
  int hkl = 0;                 // the reflection-file flag
  int fou = 0;                 // the Fourier-file flag
  // Other atoms than Mn (with `moment`) and O, `nat` of them, and no
  // propagation vector.
  std::string atoms;
  int nat = 2;
  // The Mn atom's position, and the z component of the propagation vector
  // with its code.
  std::array<float, 3> mn_xyz{};
  // The Mn atom's magnetic matrix set and propagation vector.
  int mn_mag = 1, mn_vek = 0;
  float kz = 0.5f;
  int kz_code = 0;
  int ncy = 15;
  // A second Mn atom (nat 3) with the same moment, fixed, at mn2_xyz: the
  // satellites' intensities then follow the vector through the two
  // atoms' interference.
  bool second_mn = false;
  std::array<float, 3> mn2_xyz{0.61f, 0.08f, 0.79f};
  // A phase of its own (from its Nat line to its last atom) and its
  // propagation vectors' lines in place of those above, with the count of
  // the parameters their codes refine.
  std::string phase, vectors;
  int phase_refined = 0;
  // The cell line (a b c alpha beta gamma) in place of a, 4.6, c and right
  // angles.
  std::string cell;
};

std::string Code(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%8.2f", n == 0 ? 0.0 : 10.0 * n + 1.0);
  return text;
}

std::string Control_File(const Start& s) {
  int refined = 0;
  for (int n : {s.scale_code, s.a_code, s.c_code, s.back_code, s.moment_codes[0],
                s.moment_codes[1], s.moment_codes[2], s.kz_code})
    refined += n != 0;
  refined += s.phase_refined;
  char line[256];
  std::ostringstream f;
  const bool vector = s.atoms.empty();
  f << (vector ? "COMM Nuclear and magnetic phase with k = (0,0,1/2)\n"
               : "COMM Nuclear and magnetic phase without propagation vector\n")
    << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  std::snprintf(line, sizeof line, "%4d   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n", s.job);
  f << line
    << "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  std::snprintf(line, sizeof line,
                "   0   0   1   0   1   0   4   0   0   3   0   0   0%4d%4d   0   0\n", s.hkl,
                s.fou);
  f << line
    << "!\n! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
       " 2.400000 2.400000  0.00000   50.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
       "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  std::snprintf(line, sizeof line,
                " %2d  0.01  1.00  1.00  1.00  1.00    10.0000   0.050000   120.0000   0.000   0.000\n",
                s.ncy);
  f << line << "!\n!\n";
  std::snprintf(line, sizeof line, "%8d    !Number of refined parameters\n", refined);
  f << line
    << "!\n!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
       "  0.0000   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0\n"
       "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
       "  100.00   0.00  0.00  0.00  0.00  0.00\n"
    << " " << Code(s.back_code) << "   0.00  0.00  0.00  0.00  0.00\n"
    << "!-------------------------------------------------------------------------------\n"
       "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
       "!-------------------------------------------------------------------------------\n"
       "MnO-like\n!\n"
    << (s.save_magnetic ? "COMMANDS\nSAVE_MAG_STRF\nEND COMMANDS\n" : "");
  if (!s.phase.empty()) {
    f << s.phase;
  } else {
    f << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
    std::snprintf(line, sizeof line,
                  "%4d   0   0 0.0 0.0 1.0 %3d   0   1   0   0        0.000%4d   5   0\n", s.nat,
                  s.jbt, vector ? 1 : 0);
    f << line
      << "!\nP -1                     <--Space group symbol for hkl generation\n"
         "!Nsym Cen Laue MagMat\n   1   1   1   1\n"
         "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
         "   1   0   0   0   1   0   0   0   1    0.000000\n"
         "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n";
    if (vector) {
      const auto manganese = [&](const char* label, const std::array<float, 3>& xyz,
                                 const std::array<int, 3>& codes) {
        std::snprintf(line, sizeof line,
                      "%-5sMMN2 %2d %2d %9.5f%9.5f%9.5f  0.30000  1.00000   1   0\n", label,
                      s.mn_mag, s.mn_vek, xyz[0], xyz[1], xyz[2]);
        f << line << "                   0.00     0.00     0.00     0.00     0.00\n";
        std::snprintf(line, sizeof line, " %9.4f%9.4f%9.4f   0.0000   0.0000   0.0000   0.0000\n",
                      s.moment[0], s.moment[1], s.moment[2]);
        f << line << " " << Code(codes[0]) << " " << Code(codes[1]) << " " << Code(codes[2])
          << "     0.00     0.00     0.00     0.00\n";
      };
      manganese("Mn", s.mn_xyz, s.moment_codes);
      if (s.second_mn) manganese("Mn2", s.mn2_xyz, {});
      f << "O    O     0  0   0.50000  0.50000  0.50000  0.50000  1.00000   0   0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n";
    } else {
      f << s.atoms;
    }
  }
  f << "!-------> Profile Parameters for Pattern #  1\n"
       "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  std::snprintf(line, sizeof line, " %9.4f       0.5000   0.00000   0.00000   0.00000   0.00000       0\n", s.scale);
  f << line << " " << Code(s.scale_code) << "     0.000     0.000     0.000     0.000     0.000\n"
    << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
       "   0.100000  -0.100000   0.100000   0.000000   0.000000   0.000000   0.000000    0\n"
       "       0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
       "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  std::snprintf(line, sizeof line, " %10.6f   4.600000 %10.6f  90.000000  90.000000  90.000000\n", s.a, s.c);
  f << (s.cell.empty() ? std::string(line) : s.cell + "\n") << " " << Code(s.a_code) << "    0.00000 " << Code(s.c_code)
    << "    0.00000    0.00000    0.00000\n"
       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  if (!s.vectors.empty()) {
    f << "! Propagation vectors:\n" << s.vectors;
  } else if (vector) {
    std::snprintf(line, sizeof line,
                  "! Propagation vectors:\n   0.0000000   0.0000000 %11.7f           Propagation "
                  "Vector  1\n    0.000000    0.000000 %s\n",
                  s.kz, Code(s.kz_code).c_str());
    f << line;
  }
  f << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
       "      10.000    120.000       1\n";
  return f.str();
}

int Run_KestranoC(const std::string& code, const Start& s) {
  std::ofstream(code + ".pcr") << Control_File(s);
  return OS::Run_Program({std::getenv("KESTRANOC"), code}, true);
}

// The calculated column of the profile file.
std::vector<double> Calculated(const std::string& prf) {
  std::ifstream in(prf);
  std::string line;
  while (std::getline(in, line) && line.rfind(" 2Theta", 0) != 0) {
  }
  std::vector<double> y;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    double x, obs, calc;
    if (!(w >> x >> obs >> calc)) break;
    y.push_back(calc);
  }
  return y;
}

struct Refined {
  double value = 0, sigma = 0;
};

// "->  Parameter number    n :   NAME   VALUE( +/-   SIGMA )" of the listing.
std::map<std::string, Refined> Final_Values(const std::string& out) {
  std::ifstream in(out);
  std::string line;
  std::map<std::string, Refined> values;
  while (std::getline(in, line)) {
    const auto colon = line.find(" : ");
    if (line.find("->  Parameter number") == std::string::npos || colon == std::string::npos)
      continue;
    std::istringstream w(line.substr(colon + 3));
    std::string name, value, plus;
    Refined r;
    w >> name >> value;
    r.value = std::stod(value.substr(0, value.find('(')));
    w >> plus >> r.sigma;  // "+/-", then the deviation
    values[name] = r;
  }
  return values;
}

class Magnetic_Run_Test : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Poisson counts of a fixed seed about the calculated pattern y (2theta
// from 10 by 0.05 degrees) as a data file.
void Write_Counts(const std::vector<double>& y, const std::string& file) {
  std::mt19937 random(20261227u);
  std::ofstream data(file);
  data << "Simulated neutron pattern with counting noise\n10.0000 0.0500 120.0000\n";
  for (std::size_t i = 0; i < y.size(); ++i) {
    std::poisson_distribution<int> counts(y[i]);
    data << counts(random) << ((i + 1) % 10 == 0 ? "\n" : " ");
  }
  data << "\n";
}

// The moved starts of the refinements: scale, cell, moment and background.
Start Moved() {
  Start moved;
  moved.job = 1;
  moved.scale = 9.0f, moved.a = 4.21f, moved.c = 5.09f;
  moved.moment = {2.5f, 0.0f, 1.3f};
  moved.scale_code = 1, moved.a_code = 2, moved.c_code = 3, moved.moment_codes = {4, 0, 5};
  moved.back_code = 6;
  return moved;
}

TEST_F(Magnetic_Run_Test, MomentsScaleAndCellRefineBackToTheirGeneratingValues) {
  Start generating;
  generating.save_magnetic = true;
  ASSERT_EQ(Run_KestranoC("calc", generating), 0);
  // The magnetic structure factors and interaction vectors, and the
  // phase's reflection list, of the generating model.
  const std::string golden = std::string(ORBX_TEST_DATA_DIR) + "/tests/data/";
  EXPECT_EQ(Lines("calc_ph1.mstf"), Lines(golden + "magnetic_calc_ph1.mstf"));
  EXPECT_EQ(Lines("calc1.hkl"), Lines(golden + "magnetic_calc1.hkl"));
  const std::vector<double> y = Calculated("calc.prf");
  ASSERT_EQ(y.size(), 2201u);
  Write_Counts(y, "mag.dat");
  const auto expect_within = [](const std::map<std::string, Refined>& v, const std::string& name,
                                double want) {
    ASSERT_TRUE(v.count(name)) << name;
    const Refined& r = v.at(name);
    EXPECT_GT(r.sigma, 0.0) << name;
    EXPECT_LE(std::abs(r.value - want), 3.0 * r.sigma)
        << name << " " << r.value << " (" << r.sigma << ") vs " << want;
  };
  // Components along the axes.
  const Start moved = Moved();
  ASSERT_EQ(Run_KestranoC("mag", moved), 0);
  const auto v = Final_Values("mag.out");
  expect_within(v, "Scale_ph1_pat1", 10.0);
  expect_within(v, "Cell_A_ph1_pat1", 4.2);
  expect_within(v, "Cell_C_ph1_pat1", 5.1);
  expect_within(v, "Rx_Mn_ph1", 3.0);
  expect_within(v, "Rz_Mn_ph1", 1.0);
  // The background is refined beside them but not held: weights 1/y_obs
  // bias a flat level low by about one count.
  // The same moment in spherical components (Rm, Rphi, Rtheta; the cell
  // is orthogonal, so the frame is that of the axes).
  fs::copy_file("mag.dat", "sph.dat");
  Start spherical = moved;
  spherical.jbt = -10;
  spherical.moment = {2.9f, 0.0f, 65.0f};
  spherical.moment_codes = {4, 0, 5};
  ASSERT_EQ(Run_KestranoC("sph", spherical), 0);
  const auto s = Final_Values("sph.out");
  expect_within(s, "Rmom_Mn_ph1", std::sqrt(10.0));
  expect_within(s, "RThet_Mn_ph1", std::atan2(3.0, 1.0) * 57.29577951308232);
  const double rx = v.at("Rx_Mn_ph1").value, rz = v.at("Rz_Mn_ph1").value;
  EXPECT_NEAR(s.at("Rmom_Mn_ph1").value, std::hypot(rx, rz), 0.5 * s.at("Rmom_Mn_ph1").sigma);
  EXPECT_NEAR(s.at("Scale_ph1_pat1").value, v.at("Scale_ph1_pat1").value,
              0.1 * v.at("Scale_ph1_pat1").sigma);
}

// In a whole run of the magnetic phase (read and set up by the program, in
// this process) with two Mn atoms off the origin and the vector's z
// component refined, which moves both the satellites' positions and their magnetic
// structure factors, the derivative of the pattern by every refined
// parameter (the scale, the moment and the vector) equals the
// central difference of the pattern.
TEST_F(Magnetic_Run_Test, EveryDerivativeOfAPatternWithARefinedVectorEqualsCentralDifferences) {
  Start s = Moved();
  s.a_code = 0, s.c_code = 0, s.back_code = 0, s.moment_codes = {2, 0, 3};
  s.mn_xyz = {0.11f, 0.23f, 0.37f};
  s.kz = 0.47f;
  s.kz_code = 4;
  s.ncy = 1;
  s.second_mn = true, s.nat = 3;
  std::ofstream("magk.pcr") << Control_File(s);
  Write_Counts(std::vector<double>(2201, 100.0), "magk.dat");
  Profile_Test::Expect_Pattern_Derivatives_Equal_Central_Differences("magk", 4);
}

// A displacively modulated phase (job type 15) of Mn and O in P 1: Mn's
// moment on vector 1, k1 = (0, 0, 0.47), and its wave on vector 2,
// k2 = (0, 0, 1/2), which makes the supercell 1 x 1 x 2.
const char* const Modulated_Mn_Phase =
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   2   0   0 0.0 0.0 1.0  15   0  -1   0   0        0.000   2   5   0\n"
    "!\nP 1                           Mag\n"
    "!Nsym Cen Laue DepMat MagMat\n   1   1   1   1   1\n!\n"
    "SYMM x,y,z\nDSYM u,v,w,0.0\nMSYM u,v,w,0.0\n"
    "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ   N_type  Nki /Codes\n"
    "Mn   MMN2  1  1   0.11000  0.23000  0.37000  0.30000  1.00000   1   1\n"
    "                   0.00     0.00     0.00     0.00     0.00\n"
    "   2.5000   0.0000   1.3000   0.0000   0.0000   0.0000   0.0000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
    "   0.1200  -0.0800   0.1500   0.0000   0.0000   0.0000   0.0000   1   2\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
    "O    O     0  0   0.50000  0.50000  0.50000  0.50000  1.00000   0   0\n"
    "                   0.00     0.00     0.00     0.00     0.00\n";

// The pattern of that phase with the scale and the z component of its
// vector of the moments refined, which moves the satellites and their
// structure factors F(H + k): the derivatives equal central differences of
// the pattern.  (Refined instead, the z component of the waves' vector
// comes within 0.6 % of the largest derivative, not 0.5 %: the waves'
// phases move every reflection of the phase with k2, and only the
// satellites of k2 take a slope, theirs by H + k; the profile tests hold
// that slope to the satellites' own central differences.)
TEST_F(Magnetic_Run_Test,
       ADisplacementModePhaseDerivativesByItsVectorOfTheMomentsEqualCentralDifferences) {
  Start s = Moved();
  s.a_code = 0, s.c_code = 0, s.back_code = 0, s.moment_codes = {};
  s.ncy = 1;
  s.phase = Modulated_Mn_Phase;
  s.phase_refined = 1;
  s.vectors =
      "   0.0000000   0.0000000   0.4700000           Propagation Vector  1\n"
      "    0.000000    0.000000 " +
      Code(2) +
      "\n"
      "   0.0000000   0.0000000   0.5000000           Propagation Vector  2\n"
      "    0.000000    0.000000    0.000000\n";
  std::ofstream("modk.pcr") << Control_File(s);
  Write_Counts(std::vector<double>(2201, 100.0), "modk.dat");
  Profile_Test::Expect_Pattern_Derivatives_Equal_Central_Differences("modk", 2);
}

// From a moved start of the vector, the moment and the scale, a refinement
// of the pattern the program calculates (with counting noise of a fixed
// seed) brings the incommensurate vector back with them.
TEST_F(Magnetic_Run_Test, AnIncommensurateVectorRefinesBackWithTheMoment) {
  Start generating;
  generating.mn_xyz = {0.11f, 0.23f, 0.37f};
  generating.kz = 0.47f;
  ASSERT_EQ(Run_KestranoC("calc", generating), 0);
  const std::vector<double> y = Calculated("calc.prf");
  ASSERT_EQ(y.size(), 2201u);
  Write_Counts(y, "magv.dat");
  Start moved = Moved();
  moved.mn_xyz = generating.mn_xyz;
  moved.a = generating.a, moved.c = generating.c, moved.a_code = 0, moved.c_code = 0;
  moved.moment = {2.5f, 0.0f, 1.0f};
  moved.moment_codes = {3, 0, 0}, moved.back_code = 0;
  moved.kz = 0.4712f;
  moved.kz_code = 2;
  ASSERT_EQ(Run_KestranoC("magv", moved), 0);
  Engine_Test::Expect_Refined_Back_From_Starts(
      "magv.out", {{"Scale_ph1_pat1", {10.0, 9.0}}, {"Kz_1_ph1", {0.47, 0.4712}},
                   {"Rx_Mn_ph1", {3.0, 2.5}}});
}

// An atom whose magnetic matrix set or propagation vector its phase does
// not give (a Mag of 0 switching its moment off, a set beyond the one
// matrix, the second vector of a phase of one) is read as written: the
// run calculates the pattern of a zero moment.
TEST_F(Magnetic_Run_Test, AMomentOnASetOrVectorThePhaseDoesNotGiveCalculatesAsNone) {
  Start none;
  none.moment = {0.0f, 0.0f, 0.0f};
  ASSERT_EQ(Run_KestranoC("none", none), 0);
  const std::vector<double> y = Calculated("none.prf");
  ASSERT_EQ(y.size(), 2201u);
  // The moment itself shows in the pattern.
  ASSERT_EQ(Run_KestranoC("on", Start{}), 0);
  const std::vector<double> on = Calculated("on.prf");
  ASSERT_EQ(on.size(), y.size());
  double most = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) most = std::max(most, std::abs(on[i] - y[i]));
  EXPECT_GT(most, 1.0);
  struct Case {
    const char* code;
    int mag, vek;
  };
  for (const Case& c : {Case{"off", 0, 0}, Case{"set2", 2, 0}, Case{"vek2", 1, 2}}) {
    SCOPED_TRACE(c.code);
    Start s;
    s.mn_mag = c.mag, s.mn_vek = c.vek;
    ASSERT_EQ(Run_KestranoC(c.code, s), 0)
        << Engine_Test::Log_Tail(std::string(c.code) + ".out");
    const std::vector<double> calculated = Calculated(std::string(c.code) + ".prf");
    ASSERT_EQ(calculated.size(), y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
      ASSERT_NEAR(calculated[i], y[i], 1e-6 * std::max(1.0, y[i])) << "point " << i;
  }
}

// The reflection files of a refined magnetic phase with a propagation
// vector (Jbt 10): Hkl 1 lists each reflection as the satellite it is
// (ivk and h + k), with the listing's intensities; Hkl 4 announces the
// format of its lines and the vector; Hkl 5 gives |F|, F^2 and Q = 2 pi/d.
TEST_F(Magnetic_Run_Test, TheReflectionFilesOfAMagneticPhaseWithAVector) {
  ASSERT_EQ(Run_KestranoC("calc", Start{}), 0);
  const std::vector<double> y = Calculated("calc.prf");
  ASSERT_EQ(y.size(), 2201u);
  for (const int hkl : {1, 4, 5}) {
    const std::string code = "hkl" + std::to_string(hkl);
    Write_Counts(y, code + ".dat");
    Start s = Moved();
    s.hkl = hkl;
    ASSERT_EQ(Run_KestranoC(code, s), 0) << hkl;
  }
  const auto words = [](const std::string& l) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  };
  // The listing's table: No. Code H K L IVK Mult Hw ETA 2theta Icalc Iobs
  // Sigma H1 H2 H3 d CORR.
  // A header comes before every 60 rows; the first table is the phase's.
  std::vector<std::vector<std::string>> listed;
  bool table = false, done = false;
  for (const std::string& l : Lines("hkl1.out")) {
    if (l.rfind("   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    2theta/TOF", 0) == 0) {
      table = !done;
      continue;
    }
    const std::vector<std::string> w = words(l);
    if (!table || w.empty()) continue;
    if (w.size() == 18) {
      listed.push_back(w);
    } else {
      table = false;
      done = !listed.empty();
    }
  }
  ASSERT_GT(listed.size(), 50u);
  const auto h1 = Lines("hkl1.hkl"), h4 = Lines("hkl4.hkl"), h5 = Lines("hkl5.hkl");
  ASSERT_EQ(h1.size(), 3 + listed.size() + 1);  // the blank line after the phase
  EXPECT_EQ(h1[2], " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic");
  EXPECT_EQ(h1.back(), std::string(8, ' '));
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::vector<std::string>& t = listed[i];
    const std::vector<std::string> w = words(h1[3 + i]);
    ASSERT_EQ(w.size(), 10u) << h1[3 + i];
    EXPECT_EQ(w[0], t[5]) << h1[3 + i];  // ivk
    for (int c = 0; c < 3; ++c)            // h + k
      EXPECT_NEAR(std::stod(w[1 + c]), std::stod(t[13 + c]), 1e-4) << h1[3 + i];
    EXPECT_EQ(w[4], t[6]) << h1[3 + i];
    EXPECT_NEAR(std::stod(w[5]), std::stod(t[16]), 1e-5) << h1[3 + i];
    EXPECT_EQ(w[6], t[9]) << h1[3 + i];
    EXPECT_EQ(w[7], t[7]) << h1[3 + i];
    EXPECT_NEAR(std::stod(w[8]), std::stod(t[11]), 0.051) << h1[3 + i];
    EXPECT_NEAR(std::stod(w[9]), std::stod(t[10]), 0.051) << h1[3 + i];
  }
  // Hkl 4: the format, wavelength and vector lines, then h k l ivk F^2
  // sigma 1 by that format; Hkl 5: the same F^2 with |F| and Q.
  ASSERT_EQ(h4.size(), 6 + listed.size());
  EXPECT_EQ(h4[2], "(4i4,2f14.4,i4)");
  EXPECT_EQ(h4[3], "  2.4000   0   0");
  EXPECT_EQ(h4[4], "   1");
  EXPECT_EQ(h4[5], "  1   0.00000   0.00000   0.50000");
  ASSERT_EQ(h5.size(), 5 + listed.size());
  EXPECT_EQ(h5[3], " Number of propagation vectors:  1");
  for (std::size_t i = 0; i < listed.size(); ++i) {
    int h = 0, k = 0, l = 0, ivk = 0, code = 0;
    float f2 = 0, sigma = 0;
    ASSERT_EQ(Format_IO::Read(h4[6 + i], h4[2], h, k, l, ivk, f2, sigma, code), 0) << h4[6 + i];
    EXPECT_EQ(code, 1);
    const std::vector<std::string> w = words(h5[5 + i]);
    ASSERT_EQ(w.size(), 10u) << h5[5 + i];
    EXPECT_EQ(std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) + " " +
                  std::to_string(ivk),
              w[0] + " " + w[1] + " " + w[2] + " " + w[3]);
    EXPECT_EQ(std::to_string(ivk), listed[i][5]);
    const double F = std::stod(w[5]), F2 = std::stod(w[9]);
    EXPECT_NEAR(f2, F2, 1e-4 + 1e-5 * F2) << h4[6 + i];
    EXPECT_NEAR(F * F, F2, 2e-5 * F + 1e-5) << h5[5 + i];
    EXPECT_NEAR(std::stod(w[8]), 2 * M_PI / std::stod(w[7]), 2e-5) << h5[5 + i];
  }
}

// A structural phase and its magnetic partner: phase 1 (job type 0) is
// named with "magph2", which links it to the magnetic phase 2 (job type 1)
// holding the moments of its Mn atoms.  The pattern is simulated outside
// the program (tools/structure_factors/make_magnetic_pattern.py: brute-force
// sums over every scattering vector, a pseudo-Voigt, Poisson counts).
struct Partner_Start {
  int job = 1;
  int cycles = 15;
  float scale = 30.0f, a = 4.2f, c = 5.1f;
  std::array<float, 3> moment{3.0f, 0.0f, 1.0f};
  bool refine = true;  // scale, a, c, Rx, Rz and the background level
  // Two magnetic domains: the moments as given and with their a and b
  // components exchanged; the first population (the second follows).
  bool domains = false;
  float population = 0.7f;
};

std::string Partner_Control_File(const Partner_Start& s) {
  const auto code = [&](int n) { return Code(s.refine ? n : 0); };
  char line[256];
  std::ostringstream f;
  f << "COMM Nuclear phase with a magnetic partner, k = (0,0,1/2)\n"
       "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  std::snprintf(line, sizeof line,
                "%4d   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n", s.job);
  f << line
    << "!\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
       "   0   0   1   0   1   0   4   0   0   3   0   0   0   0   0   0   0\n"
       "!\n! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
       " 2.400000 2.400000  0.00000   50.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n";
  std::snprintf(line, sizeof line,
                " %2d  0.01  1.00  1.00  1.00  1.00    10.0000   0.050000   120.0000   0.000   0.000\n",
                s.cycles);
  f << line << "!\n!\n";
  std::snprintf(line, sizeof line, "%8d    !Number of refined parameters\n",
                s.refine ? (s.domains ? 7 : 6) : 0);
  f << line
    << "!\n!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
       "  0.0000   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0\n"
       "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
       "  100.00   0.00  0.00  0.00  0.00  0.00\n"
    << " " << code(6) << "   0.00  0.00  0.00  0.00  0.00\n";
  const auto profile_and_cell = [&] {
    std::snprintf(line, sizeof line,
                  " %9.4f       0.3000   0.00000   0.00000   0.00000   0.00000       0\n", s.scale);
    f << "!-------> Profile Parameters for Pattern #  1\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
      << line << " " << code(1) << "     0.000     0.000     0.000     0.000     0.000\n"
      << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.100000  -0.100000   0.100000   0.000000   0.000000   0.000000   0.000000    0\n"
         "       0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
    std::snprintf(line, sizeof line, " %10.6f   4.600000 %10.6f  90.000000  90.000000  90.000000\n",
                  s.a, s.c);
    f << line << " " << code(2) << "    0.00000 " << code(3)
      << "    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  };
  f << "!-------------------------------------------------------------------------------\n"
       "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
       "!-------------------------------------------------------------------------------\n"
       "MnO nuclear magph2\n!\n"
       "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
       "   2   0   0 0.0 0.0 1.0   0   0   0   0   0        0.000   0   5   0\n"
       "!\nP 1                      <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
       "Mn     MN      0.00000  0.00000  0.00000  0.30000  1.00000   0   0   0    0\n"
       "                  0.00     0.00     0.00     0.00     0.00\n"
       "O      O       0.50000  0.50000  0.50000  0.50000  1.00000   0   0   0    0\n"
       "                  0.00     0.00     0.00     0.00     0.00\n";
  profile_and_cell();
  f << "!-------------------------------------------------------------------------------\n"
       "!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     0.00\n"
       "!-------------------------------------------------------------------------------\n"
       "MnO magnetic\n!\n";
  if (s.domains) {
    std::snprintf(line, sizeof line, "MAGDOM  u,v,w : %7.5f %s\nMAGDOM  v,u,w : %7.5f     0.00\n",
                  s.population, code(7).c_str(), 1.0f - s.population);
    f << "   commands\n" << line << "End of commands\n";
  }
  f << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
       "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.000   1   5   0\n"
       "!\nP 1                      <--Space group symbol\n"
       "!  Nsym   Cen  Laue MagMat\n   1   1   1   1\n!\n"
       "SYMM x,y,z\nMSYM u,v,w,0.0\n"
       "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
       "!     Ix     Iy     Iz    beta11  beta22  beta33   MagPh\n";
  std::snprintf(line, sizeof line,
                "Mn     MMN2  1  0  0.00000  0.00000  0.00000  0.30000  1.00000 %8.4f %8.4f %8.4f\n",
                s.moment[0], s.moment[1], s.moment[2]);
  f << line << "                   0.00     0.00     0.00     0.00     0.00 " << code(4)
    << "    0.00 " << code(5) << "\n"
    << "                  0.000   0.000   0.000   0.00000 0.00000 0.00000  0.00000\n"
       "                   0.00    0.00    0.00      0.00    0.00    0.00     0.00\n";
  profile_and_cell();
  f << "! Propagation vectors:\n"
       "   0.0000000   0.0000000   0.5000000           Propagation Vector  1\n"
       "    0.000000    0.000000    0.000000\n"
       "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
       "      10.000    120.000       1\n";
  return f.str();
}

// The last value printed after `caption` in a listing.
double Last_Value_After(const std::string& path, const std::string& caption) {
  std::ifstream in(path);
  double value = std::nan("");
  for (std::string l; std::getline(in, l);) {
    const auto at = l.find(caption);
    if (at != std::string::npos) value = std::stod(l.substr(at + caption.size()));
  }
  return value;
}

// |M_perp|^2 times multiplicity of a reflection list, summed per d-spacing,
// and the sum of the multiplicities (which bounds the rounding of the
// printed F2, three decimals).
struct Line_Share {
  double share = 0.0;
  int mult = 0;
};
std::map<std::string, Line_Share> Lines_By_Spacing(const std::string& hkl) {
  std::map<std::string, Line_Share> lines;
  std::ifstream in(hkl);
  std::string l;
  while (std::getline(in, l) && l.find("d-spacing") == std::string::npos) {
  }
  while (std::getline(in, l)) {
    std::istringstream w(l);
    int h, k, m, n, mult;
    double obs, calc, qx, qy, qz, d;
    if (!(w >> h >> k >> m >> n >> mult >> obs >> calc >> qx >> qy >> qz >> d)) break;
    char key[16];
    std::snprintf(key, sizeof key, "%.5f", d);
    lines[key].share += mult * calc;
    lines[key].mult += mult;
  }
  return lines;
}

// The refined values of the partner runs within three deviations of the
// simulation's generating values (those of both phases, and `more`).
void Expect_Generating_Values(const std::map<std::string, Refined>& v,
                              std::map<std::string, double> more) {
  more.insert({{"Scale_ph1_pat1", 30.0},
               {"Cell_A_ph1_pat1", 4.2},
               {"Cell_C_ph1_pat1", 5.1},
               {"Rx_Mn_ph2", 3.0},
               {"Rz_Mn_ph2", 1.0}});
  for (const auto& [name, want] : more) {
    ASSERT_TRUE(v.count(name)) << name;
    EXPECT_GT(v.at(name).sigma, 0.0) << name;
    EXPECT_LE(std::abs(v.at(name).value - want), 3.0 * v.at(name).sigma)
        << name << " " << v.at(name).value << " (" << v.at(name).sigma << ") vs " << want;
  }
}

TEST_F(Magnetic_Run_Test, NuclearPhaseWithMagneticPartnerRefinesOnSimulatedData) {
  const std::string data = std::string(ORBX_TEST_DATA_DIR) + "/tests/data/";
  // The generating model on the simulated counts, nothing refined: the
  // magnetic phase's |M_perp|^2 per line and its magnetic R-factor are
  // those of the outside sums.
  fs::copy_file(data + "magph_pattern.dat", "gen.dat");
  Partner_Start generating;
  generating.refine = false;
  generating.cycles = 1;
  std::ofstream("gen.pcr") << Partner_Control_File(generating);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "gen"}, true), 0);
  std::map<std::string, double> numpy_lines;
  double numpy_r = 0.0;
  {
    std::ifstream ref(data + "magph_reference.txt");
    for (std::string l; std::getline(ref, l);) {
      std::istringstream w(l);
      std::string tag, d;
      double value;
      w >> tag;
      if (tag == "magnetic_r") w >> numpy_r;
      if (tag == "line" && (w >> d >> value)) numpy_lines[d] = value;
    }
  }
  ASSERT_GT(numpy_lines.size(), 30u);
  const auto run_lines = Lines_By_Spacing("gen2.hkl");
  ASSERT_FALSE(run_lines.empty());
  for (const auto& [d, share] : run_lines) {
    ASSERT_TRUE(numpy_lines.count(d)) << "d = " << d;
    EXPECT_NEAR(share.share, numpy_lines.at(d), 5e-4 * share.mult + 2e-4 * numpy_lines.at(d))
        << "d = " << d;
  }
  const double r_mag = Last_Value_After("gen.out", " => Magnetic R-factor:");
  EXPECT_NEAR(r_mag, numpy_r, 0.01 * numpy_r) << "numpy " << numpy_r;

  // From moved starts back to the generating values.
  fs::copy_file(data + "magph_pattern.dat", "moved.dat");
  Partner_Start moved;
  moved.scale = 27.0f, moved.a = 4.21f, moved.c = 5.09f;
  moved.moment = {2.5f, 0.0f, 1.3f};
  std::ofstream("moved.pcr") << Partner_Control_File(moved);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "moved"}, true), 0);
  Expect_Generating_Values(Final_Values("moved.out"), {});
  // The refined model fits the magnetic lines as well as the generating one.
  const double r_refined = Last_Value_After("moved.out", " => Magnetic R-factor:");
  EXPECT_LT(r_refined, 2.0 * numpy_r);
}

// The same phases with two magnetic domains: the first domain's population
// is refined with the scale, cell and moments from moved starts back to the
// generating values.
TEST_F(Magnetic_Run_Test, MagneticDomainPopulationRefinesBackToItsGeneratingValue) {
  const std::string data = std::string(ORBX_TEST_DATA_DIR) + "/tests/data/";
  fs::copy_file(data + "magdom_pattern.dat", "dom.dat");
  Partner_Start moved;
  moved.domains = true;
  moved.population = 0.55f;
  moved.scale = 28.0f, moved.a = 4.205f, moved.c = 5.095f;
  moved.moment = {2.7f, 0.0f, 1.2f};
  std::ofstream("dom.pcr") << Partner_Control_File(moved);
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "dom"}, true), 0);
  const auto v = Final_Values("dom.out");
  Expect_Generating_Values(v, {{"Pop_MagD_1_ph2", 0.7}});
  EXPECT_LT(v.at("Pop_MagD_1_ph2").sigma, 0.05);
}

// ---- the magnetic share of a phase without propagation vector --------------------------

// A nuclear and magnetic phase (job type 10) without propagation vector, in
// P 1 with two Mn moments and two O (tools/structure_factors/
// make_magnetic_share_reference.py): reflections of odd l are purely
// magnetic, those of even l nuclear with a magnetic share.  A calculated
// neutron pattern (lambda 2.4, profile 5, scale 100) with the reflection
// file `hkl` and the Fourier file `fou`.
std::string Share_Control_File(int hkl, int fou) {
  Start s;
  s.scale = 100.0f;
  s.hkl = hkl;
  s.fou = fou;
  s.nat = 4;
  char line[128];
  const char* moments[] = {"    3.0000   0.0000   1.0000", "   -2.0000   0.5000  -1.5000"};
  for (int m = 0; m < 2; ++m) {
    std::snprintf(line, sizeof line,
                  "Mn%d  MMN2  1  0   0.00000  0.00000  %7.5f  0.30000  1.00000   1   0\n", m + 1,
                  0.5 * m);
    s.atoms += std::string(line) + "                   0.00     0.00     0.00     0.00     0.00\n" +
               moments[m] + "   0.0000   0.0000   0.0000   0.0000\n" +
               "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  }
  for (int o = 0; o < 2; ++o) {
    std::snprintf(line, sizeof line,
                  "O%d   O     0  0   0.50000  0.50000  %7.5f  0.50000  1.00000   0   0\n", o + 1,
                  0.25 + 0.5 * o);
    s.atoms += std::string(line) + "                   0.00     0.00     0.00     0.00     0.00\n";
  }
  return Control_File(s);
}

using Hkl = std::array<int, 3>;

// The lines of a file made of `count` numbers, by the three integers h k l
// after the first `first`, with the numbers after them.
std::map<Hkl, std::vector<double>> Lines_By_Hkl(const std::string& file, std::size_t count,
                                                std::size_t first = 0) {
  std::map<Hkl, std::vector<double>> rows;
  for (const std::string& l : Lines(file)) {
    std::istringstream w(l);
    std::vector<double> v;
    for (double x; w >> x;) v.push_back(x);
    if (!w.eof() || v.size() != count) continue;
    rows[{static_cast<int>(v[first]), static_cast<int>(v[first + 1]),
          static_cast<int>(v[first + 2])}] =
        std::vector<double>(v.begin() + static_cast<long>(first) + 3, v.end());
  }
  return rows;
}

// The reflection listing (Icalc with its magnetic share Imag), the
// reflection file and the Fourier file of the phase hold numpy's nuclear
// and magnetic |F|^2 (n and m): Icalc = S Mult L (n + m) and Imag = S Mult
// L m with the Lorentz factor L = 1 / (2 sin^2 theta cos theta); F^2 = n +
// m in the reflection files; the Fourier file's Fcalc (option 1) is
// sqrt(n + m), its |Fc| (options -1 and 4) the nuclear modulus sqrt(A^2 +
// B^2) = sqrt(n), A and B those of the reflection file of option 3.
TEST_F(Magnetic_Run_Test, TheMagneticShareInTheListingAndFiles) {
  std::map<Hkl, std::array<double, 2>> numpy;
  for (const std::string& l :
       Lines(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/magnetic_share_reference.txt")) {
    std::istringstream w(l);
    std::string tag;
    Hkl h{};
    std::array<double, 2> nm{};
    w >> tag >> h[0] >> h[1] >> h[2] >> nm[0] >> nm[1];
    numpy[h] = numpy[{-h[0], -h[1], -h[2]}] = nm;
  }
  const auto near = [](double got, double want, double digits) {
    return std::abs(got - want) <= digits + 2e-4 * std::abs(want);
  };
  struct Case {
    int hkl, fou;
  };
  for (const Case c : {Case{2, 1}, Case{5, -1}, Case{3, 4}}) {
    SCOPED_TRACE("Hkl " + std::to_string(c.hkl) + " Fou " + std::to_string(c.fou));
    std::ofstream("share.pcr") << Share_Control_File(c.hkl, c.fou);
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "share"}, true), 0);
    // No. Code H K L Mult Hw ETA 2theta Icalc Imag Iobs Sigma d CORR
    const auto listed = Lines_By_Hkl("share.out", 15, 2);
    int magnetic = 0, mixed = 0, rows = 0;
    for (const auto& [h, v] : listed) {
      ++rows;
      const auto it = numpy.find(h);
      ASSERT_NE(it, numpy.end()) << h[0] << h[1] << h[2];
      const auto [n, m] = it->second;
      const double theta = v[3] * M_PI / 360.0;
      const double L = 100.0 * v[0] / (2.0 * std::sin(theta) * std::sin(theta) * std::cos(theta));
      EXPECT_PRED3(near, v[4], L * (n + m), 0.05) << h[0] << " " << h[1] << " " << h[2];
      EXPECT_PRED3(near, v[5], L * m, 0.05) << h[0] << " " << h[1] << " " << h[2];
      magnetic += n < 1e-6 && m > 1e-3;
      mixed += n > 1e-3 && m > 1e-3;
    }
    EXPECT_GT(rows, 50);
    EXPECT_GT(magnetic, 10);
    EXPECT_GT(mixed, 10);

    // The reflection file.
    const auto hkl = Lines_By_Hkl("share.hkl", 9);
    ASSERT_GT(hkl.size(), 50u);
    for (const auto& [h, v] : hkl) {
      const auto [n, m] = numpy.at(h);
      if (c.hkl == 2) {  // Mult sin(theta)/lambda 2theta Fwhm F2 sf2
        EXPECT_PRED3(near, v[4], n + m, 0.0005);
      } else if (c.hkl == 5) {  // Mult |F| 2theta d Q F2
        EXPECT_PRED3(near, v[1], std::sqrt(n + m), 0.00001);
        EXPECT_PRED3(near, v[5], n + m, 0.00001);
      } else {  // Mult A B 2theta Intensity Code
        EXPECT_PRED3(near, v[1] * v[1] + v[2] * v[2], n, 0.0002);
        EXPECT_PRED3(near, v[4], listed.at(h)[4], 0.1);
      }
    }
    // The Fourier file.
    const auto fourier = Lines_By_Hkl("share.fou", c.fou == 4 ? 6 : 7);
    ASSERT_GT(fourier.size(), 50u);
    for (const auto& [h, v] : fourier) {
      const auto [n, m] = numpy.at(h);
      if (c.fou == 1) {  // Fcalc phase Fobs sigma
        EXPECT_PRED3(near, v[0], std::sqrt(n + m), 0.0001);
        EXPECT_PRED3(near, v[2], std::sqrt(n + m), 0.0001);
      } else {  // |Fc| phase Fo' sigma', or Fo' |Fc| phase
        EXPECT_PRED3(near, v[0], std::sqrt(n), 0.0001);
        EXPECT_PRED3(near, v[c.fou == 4 ? 1 : 2], std::sqrt(n), 0.0001);
      }
    }
  }
}

// ---- a propagation vector at the zone centre ------------------------------------------

// An antiferromagnet laid out like MnF2 in P 1 (a = b = 4.6, c = 3.31 A;
// tools/structure_factors/make_zone_centre_reference.py): the Mn moments
// (0, 0, 4.6) at the origin and (0, 0, -4.6) at the body centre, four F.
// A nuclear and magnetic phase (job type 10) without propagation vector,
// or with the one vector k = 0: a calculated neutron pattern (lambda 2.4,
// scale 100) with the reflection file of Hkl 2 (F^2 per entry).
std::string Zone_Centre_Control_File(bool vector) {
  std::string atoms;
  char line[160];
  for (int m = 0; m < 2; ++m) {
    std::snprintf(line, sizeof line,
                  "Mn%d  MMN2  1  0   %7.5f  %7.5f  %7.5f  0.30000  1.00000   1   0\n", m + 1,
                  0.5 * m, 0.5 * m, 0.5 * m);
    atoms += std::string(line) + "                   0.00     0.00     0.00     0.00     0.00\n" +
             (m == 0 ? "    0.0000   0.0000   4.6000" : "    0.0000   0.0000  -4.6000") +
             "   0.0000   0.0000   0.0000   0.0000\n" +
             "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  }
  const double x = 0.305;
  const double f[4][3] = {{x, x, 0.0}, {1.0 - x, 1.0 - x, 0.0}, {0.5 + x, 0.5 - x, 0.5},
                          {0.5 - x, 0.5 + x, 0.5}};
  for (int i = 0; i < 4; ++i) {
    std::snprintf(line, sizeof line,
                  "F%d   F     0  0   %7.5f  %7.5f  %7.5f  0.50000  1.00000   0   0\n", i + 1,
                  f[i][0], f[i][1], f[i][2]);
    atoms += std::string(line) + "                   0.00     0.00     0.00     0.00     0.00\n";
  }
  Start s;
  s.scale = 100.0f;
  s.hkl = 2;
  s.a = 4.6f, s.c = 3.31f;
  std::snprintf(line, sizeof line,
                "   6   0   0 0.0 0.0 1.0  10   0   1   0   0        0.000%4d   5   0\n",
                vector ? 1 : 0);
  s.phase = "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" +
            std::string(line) +
            "!\nP -1                     <--Space group symbol for hkl generation\n"
            "!Nsym Cen Laue MagMat\n   1   1   1   1\n"
            "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
            "   1   0   0   0   1   0   0   0   1    0.000000\n"
            "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n" +
            atoms;
  s.vectors = vector ? "   0.0000000   0.0000000   0.0000000           Propagation Vector  1\n"
                       "    0.000000    0.000000    0.000000\n"
                     : "";
  std::string text = Control_File(s);
  if (!vector) {
    // No vector lines at all.
    const auto at = text.find("! Propagation vectors:");
    const auto end = text.find("!  2Th1/TOF1");
    if (at != std::string::npos) text.erase(at, end - at);
  }
  return text;
}

// With or without the vector k = 0, F^2 of each reflection (summed over
// its entries: with the vector the nuclear one and the magnetic one of k)
// is numpy's nuclear plus magnetic |F|^2, and the pattern is the same:
// the magnetic part of the zone centre is kept, (1 0 0) among the purely
// magnetic reflections.
TEST_F(Magnetic_Run_Test, AZoneCentreVectorKeepsTheMagneticPart) {
  std::map<Hkl, double> numpy;
  for (const std::string& l :
       Lines(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/zone_centre_reference.txt")) {
    std::istringstream w(l);
    std::string tag;
    Hkl h{};
    double n = 0.0, m = 0.0;
    w >> tag >> h[0] >> h[1] >> h[2] >> n >> m;
    numpy[h] = numpy[{-h[0], -h[1], -h[2]}] = n + m;
  }
  std::vector<double> patterns[2];
  for (const bool vector : {false, true}) {
    SCOPED_TRACE(vector ? "k = 0" : "no vector");
    const std::string code = vector ? "zck" : "zc";
    std::ofstream(code + ".pcr") << Zone_Centre_Control_File(vector);
    ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), code}, true), 0);
    std::map<Hkl, double> f2;
    for (const std::string& l : Lines(code + ".hkl")) {
      std::istringstream w(l);
      std::vector<double> v;
      for (double x; w >> x;) v.push_back(x);
      if (!w.eof() || v.size() < 9) continue;
      f2[{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])}] +=
          v[v.size() - 2];
    }
    EXPECT_GT(f2.size(), 40u);
    for (const auto& [h, value] : f2) {
      ASSERT_TRUE(numpy.count(h)) << h[0] << " " << h[1] << " " << h[2];
      EXPECT_NEAR(value, numpy.at(h), 0.0005 + 2e-4 * numpy.at(h))
          << h[0] << " " << h[1] << " " << h[2];
    }
    ASSERT_TRUE(f2.count({1, 0, 0}));
    EXPECT_GT(f2.at({1, 0, 0}), 4.0);
    patterns[vector] = Calculated(code + ".prf");
  }
  ASSERT_EQ(patterns[0].size(), patterns[1].size());
  for (std::size_t i = 0; i < patterns[0].size(); ++i)
    EXPECT_NEAR(patterns[1][i], patterns[0][i], 0.01 + 1e-4 * patterns[0][i]) << i;
}

// A phase marked "Mag" on its space-group line (job type 10, the symbol
// given) generates its reflections in the group of its lattice and the
// Laue class that stands against its own, so only the centring removes
// reflections: the same number as a phase of that group without the mark.
// The table's trigonal classes -3m1 (also of R -3 m on hexagonal axes)
// stand against -1.
TEST_F(Magnetic_Run_Test, AMagneticGroupGeneratesInItsLatticeAndLaueClass) {
  const std::string hexagonal = "   3.300000   3.300000   5.100000  90.000000  90.000000 120.000000";
  const struct {
    const char* symbol;
    std::string cell;
    const char* laue;       // the Laue class of the generation
    const char* generated;  // the group without the mark that generates the same
  } cases[] = {{"P -3 m 1", hexagonal, "-1", "P -1"},
               {"R -3 m", hexagonal, "-1", "R -1"},
               {"P -3", hexagonal, "-3", "P -3"},
               {"P n m a", "   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000",
                "mmm", "P m m m"}};
  const auto phase = [](const std::string& symbol, bool mark) {
    char line[64];
    std::snprintf(line, sizeof line, "%-20s%s\n", symbol.c_str(), mark ? "Mag" : "");
    return std::string("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
                       "   2   0   0 0.0 0.0 1.0  10   0   0   0   0        0.000   0   5   0\n!\n") +
           line +
           (mark ? "  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1\n"
                 : "") +
           "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ    N_type  Spc /Codes\n"
           "Mn   MMN2  1  0   0.00000  0.00000  0.00000  0.30000  0.08333   1   0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n"
           "    0.0000   0.0000   3.0000   0.0000   0.0000   0.0000   0.0000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
           "O    O     0  0   0.13000  0.31000  0.27000  0.50000  0.16667   0   0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n";
  };
  // The Laue class of the generation, whether only the lattice counted,
  // and the number of reflections generated.
  struct Generation {
    std::string laue;
    bool lattice_only = false;
    int count = -1;
  };
  const auto run = [&](const std::string& symbol, const std::string& cell, bool mark) {
    Start s;
    s.ncy = 1;
    s.nat = 2;
    s.phase = phase(symbol, mark);
    s.cell = cell;
    Write_Counts(std::vector<double>(2201, 100.0), "mg.dat");
    Generation g;
    if (Run_KestranoC("mg", s) != 0) return g;
    const std::string laue = " => Laue symmetry ", count = " => The number of reflections generated is:";
    for (const std::string& l : Lines("mg.out")) {
      if (const auto at = l.find(laue); at != std::string::npos)
        std::istringstream(l.substr(at + laue.size())) >> g.laue;
      if (l.find(" => Only Lattice reflection conditions are considered (magnetic phase)") !=
          std::string::npos)
        g.lattice_only = true;
      if (const auto at = l.find(count); at != std::string::npos)
        g.count = std::stoi(l.substr(at + count.size()));
    }
    return g;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const Generation magnetic = run(c.symbol, c.cell, true);
    const Generation plain = run(c.generated, c.cell, false);
    EXPECT_EQ(magnetic.laue, c.laue);
    EXPECT_TRUE(magnetic.lattice_only);
    EXPECT_FALSE(plain.lattice_only);
    EXPECT_GT(plain.count, 0);
    EXPECT_EQ(magnetic.count, plain.count);
  }
}


// ---- the shift of the moment slots and what a cycle publishes ---------------------------

// A magnetic phase (job type 1) of one atom on k = (0, 0, 1/2), its
// header lines from the Nat line to the last atom line `atom`, for a
// control file of Control_File.
std::string Moment_Phase(const std::string& header, const std::string& atom) {
  return "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" + header +
         "!\n!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n" +
         atom;
}

const char* const Half_Vector =
    "   0.0000000   0.0000000   0.5000000           Propagation Vector  1\n"
    "    0.000000    0.000000    0.000000\n";

// The numbers of fixed width `width` of a line from column `from` on,
// `count` of them, one column apart after each group of three.
std::vector<double> Triples_At(const std::string& line, std::size_t from, int width, int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = from + static_cast<std::size_t>(i * width + i / 3);
    v.push_back(at < line.size() ? std::stod(line.substr(at, static_cast<std::size_t>(width))) : 0.0);
  }
  return v;
}

// The line `after` lines below the last line of `path` that starts with
// `start`.
std::string Last_Line_After(const std::string& path, const std::string& start, int after = 0) {
  const std::vector<std::string> lines = Lines(path);
  for (std::size_t i = lines.size(); i-- > 0;)
    if (lines[i].rfind(start, 0) == 0 && i + static_cast<std::size_t>(after) < lines.size())
      return lines[i + static_cast<std::size_t>(after)];
  return {};
}

// Mx and My of an atom share one parameter (codes 11 and 11): the refined
// parameter is recorded from Mx, the first of its slots, so the list of
// refined parameters at the end of the listing shows Mx, 1.5 below My.
TEST_F(Magnetic_Run_Test, AParameterSharedByTwoMomentSlotsIsRecordedFromTheFirst) {
  Start s;
  s.job = 1, s.ncy = 1, s.nat = 1;
  s.phase = Moment_Phase(
      "   1   0   0 0.0 0.0 1.0   1  -1  -1   0   0        0.000   1   5   0\n"
      "!\nP -1                     <--Space group symbol for hkl generation\n"
      "!Nsym Cen Laue MagMat\n   1   1   1   1\n!\nSYMM x,y,z\nMSYM u,v,w,0.0\n",
      "Mn2    MMN2   1  1  0.00000 0.00000 0.00030 0.30000  1.00000   0.5000   2.0000   0.0000\n"
      "                      0.00    0.00    0.00    0.00     0.00   11.00   11.00    0.00\n"
      "      0.0000   0.0000   0.0000   0.000   0.000   0.000 -1.25000\n"
      "        0.00     0.00     0.00    0.00    0.00    0.00     0.00\n");
  s.vectors = Half_Vector;
  s.phase_refined = 1;
  Write_Counts(std::vector<double>(2201, 100.0), "shared.dat");
  ASSERT_EQ(Run_KestranoC("shared", s), 0);
  // Label, then value, shift and sigma of Mx, My and Mz (3F7.3 each).
  const std::string line = Last_Line_After("shared.out", " Mn2  ");
  ASSERT_FALSE(line.empty());
  const std::vector<double> m = Triples_At(line, 9, 7, 6);
  const double mx = m[0], my = m[3];
  EXPECT_NE(m[1], 0.0);
  EXPECT_NEAR(mx, 0.5 + m[1], 2e-3);
  EXPECT_NEAR(my, 2.0 + m[4], 2e-3);
  const auto v = Final_Values("shared.out");
  ASSERT_TRUE(v.count("Rx_Mn2_ph1"));
  EXPECT_NEAR(v.at("Rx_Mn2_ph1").value, mx, 1e-3);
  EXPECT_NEAR(my - v.at("Rx_Mn2_ph1").value, 1.5, 1e-3);
}

// The basis-function coefficients C1 and C7 of an atom share one
// parameter; both are moment slots and move with the atoms' factor R_at
// (1.00), not with R_an (0.50) of the anisotropic displacements, so their
// listed shifts are equal.
TEST_F(Magnetic_Run_Test, EveryBasisFunctionCoefficientMovesWithTheAtomsRelaxation) {
  Start s;
  s.job = 1, s.ncy = 1, s.nat = 1;
  s.phase =
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   1   0   0 0.0 0.0 1.0   1   0  -2   0   0        0.000   1   5   0\n!\n"
      "P 2                      <--Space group symbol for hkl generation\n"
      "! Nsym   Cen  Laue Ireps N_Bas\n     2     1     2    -1     7\n"
      "! Real(0)-Imaginary(1) indicator for Ci\n  0  1  0  0  0  0  1\n!\n"
      "SYMM x,y,z\n"
      "BASR  1 0 0  0 1 0  0 0 1  1 1 0  0 1 1  1 0 1  1 1 1\n"
      "BASI  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0\n"
      "SYMM -x,y,-z\n"
      "BASR -1 0 0  0 1 0  0 0 -1  -1 1 0  0 1 -1  -1 0 -1  -1 1 -1\n"
      "BASI  0 0 1  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0\n!\n"
      "!Atom Typ  Mag Vek     X      Y      Z      Biso     Occ      C1      C2      C3\n"
      "Fe   MFE3  1  1   0.10000  0.20000  0.30000  0.30000  1.00000   2.000   1.500   0.000\n"
      "                   0.00     0.00     0.00     0.00     0.00    11.00    0.00    0.00\n"
      "   0.0000   0.0000   0.0000   0.5000   0.0000   0.0000   0.2500\n"
      "     0.00     0.00     0.00    11.00     0.00     0.00     0.00\n";
  s.vectors = Half_Vector;
  s.phase_refined = 1;
  std::string text = Control_File(s);
  const std::string factors = "0.01  1.00  1.00  1.00  1.00";
  const auto at = text.find(factors);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, factors.size(), "0.01  1.00  0.50  1.00  1.00");
  std::ofstream("basis.pcr") << text;
  Write_Counts(std::vector<double>(2201, 100.0), "basis.dat");
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "basis"}, true), 0);
  // C1 to C3, then C4 to C6, then C7 to C9, each value, shift and sigma
  // (3X, label, 9F10.6; 9X, 9F10.6 ...).
  const std::string first = Last_Line_After("basis.out", "   Fe  ");
  const std::string third = Last_Line_After("basis.out", "   Fe  ", 2);
  ASSERT_FALSE(first.empty());
  const double c1 = std::stod(first.substr(9, 10)), d1 = std::stod(first.substr(19, 10));
  const double c7 = std::stod(third.substr(9, 10)), d7 = std::stod(third.substr(19, 10));
  EXPECT_GT(std::abs(d1), 1e-4);
  EXPECT_NEAR(d7, d1, 2e-6);
  EXPECT_NEAR(c1, 2.0 + d1, 2e-6);
  EXPECT_NEAR(c7, 0.5 + d7, 2e-6);
}

}  // namespace
