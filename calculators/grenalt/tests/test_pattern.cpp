// The pattern calculation against cctbx's reflections
// (tools/calculators/pattern_reference.py), the peak areas, the data file
// and the refusals before any file is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "calculators/grenalt/grenalt_job.h"
#include "calculators/grenalt/profile_shape_functions.h"
#include "calculators/test_support/calculator_test_support.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

using namespace Grenalt_Job;
using Calculator_Test::Scratch_Dir;

namespace {

struct Ref_Line {
  int h, k, l, m;
  double tth, f2;
};

// Reading ends at the first line that does not give all six values. A file that cannot be opened
// gives an empty list, which shows up in the caller as a different number of groups.
std::vector<Ref_Line> Read_Ref(const std::string& name) {
  std::ifstream in(Calculator_Test::Data(name));
  std::vector<Ref_Line> v;
  Ref_Line r{};
  while (in >> r.h >> r.k >> r.l >> r.m >> r.tth >> r.f2) v.push_back(r);
  return v;
}

// Groups of reflections at one 2theta (within 2e-4 degrees): position and
// summed m |F|^2.
std::vector<std::pair<double, double>> Groups(std::vector<std::pair<double, double>> v) {
  // The loop looks back at the last group only, so equal angles must be neighbours. A group keeps
  // the position of its first member: 30.0000 and 30.00015 join, while 30.0003 lies 3e-4 from that
  // first one and opens the next group, so a chain of close lines cannot run together.
  std::sort(v.begin(), v.end());
  std::vector<std::pair<double, double>> g;
  for (const auto& [t, i] : v) {
    if (!g.empty() && t - g.back().first < 2e-4)
      g.back().second += i;
    else
      g.push_back({t, i});
  }
  return g;
}

// A failed read is recorded and the state is returned all the same, since the ASSERT forms need a
// function returning void. Radiation (0 for X-rays, 1 for neutrons) and wavelength are set after
// the read, so they replace what the job file says. data_file has no directory: tests that write
// files make a Scratch_Dir first.
Job_State Job_From(const std::string& cfl, int job_type, float lambda) {
  Job_State s;
  Reset_Job_Defaults(s);
  s.job_file = Calculator_Test::Data(cfl);
  std::string msg;
  EXPECT_EQ(Read_Pattern_Job(s, msg), 0) << msg;
  s.job.job_type = job_type;
  s.job.lambda = lambda;
  s.code = "job";
  s.data_file = "job_grenalt.dat";
  return s;
}

}  // namespace

TEST(GrenaltPattern, ReflectionsAndIntensitiesEqualCctbx) {
  Scratch_Dir dir("cctbx");
  // The usual jobs, then those at the edges: one atom, a triclinic cell
  // near 60 degrees, P 1 1 21/a, I 1 2/m 1, R -3 on rhombohedral axes,
  // occupancies of 0, and the unique axis c of a C-centred cell (C 1 1 2,
  // and the Hall symbol C 2c).
  for (const char* name : {"srtio3", "p21c", "hexa", "one_atom", "triclinic60", "p1121a", "i12m1",
                           "r3_rhombohedral", "occupancy_zero", "c112", "c1121_hall"}) {
    // In the acentric C 1 1 2 of Zn and O the anomalous terms of X-rays
    // part |F(h)| and |F(-h)|: a powder line holds the mean of the two.
    for (int kind = 0; kind < 2; ++kind) {
      SCOPED_TRACE(std::string(name) + (kind == 0 ? " X-rays" : " neutrons"));
      const float lambda = kind == 0 ? 1.5406f : 1.56f;
      Job_State s = Job_From(std::string(name) + ".cfl", kind, lambda);
      Pattern_Result r;
      std::string msg;
      ASSERT_TRUE(Calc_Powder_Pattern(s, r, msg)) << msg;
      std::vector<std::pair<double, double>> ours, theirs;
      for (int i = 0; i < r.reflections.NRef; ++i) {
        const auto& ref = r.reflections.Ref[i];
        // ref.S is sin(theta) / lambda: S = 0.25 at 1.56 angstroms gives sin(theta) = 0.39 and
        // 2theta = 45.9 degrees.
        const double tth = 2.0 * std::asin(ref.S * lambda) * 180.0 / M_PI;
        if (tth <= 140.0) ours.push_back({tth, ref.Mult * double(ref.Fc) * ref.Fc});
      }
      for (const auto& c : Read_Ref(std::string(name) + (kind == 0 ? "_xra.ref" : "_nuc.ref")))
        theirs.push_back({c.tth, c.m * c.f2});
      // Different hkl can share one d: in a cubic cell 300 and 221 both have h^2 + k^2 + l^2 = 9.
      // The two lists need not order or split such lines alike, so only the sums at each angle are
      // compared.
      const auto a = Groups(ours), b = Groups(theirs);
      if (a.size() != b.size()) {
        for (auto& g : a) std::printf("ours %f %g\n", g.first, g.second);
        for (auto& g : b) std::printf("theirs %f %g\n", g.first, g.second);
      }
      ASSERT_EQ(a.size(), b.size());
      double top = 0.0;
      for (const auto& g : b) top = std::max(top, g.second);
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].first, b[i].first, 1e-3) << i;
        // One part in a thousand of the line itself, plus a millionth of the strongest: without
        // the second term a line of intensity near 0 would fail on rounding alone.
        EXPECT_NEAR(a[i].second, b[i].second, 1e-3 * b[i].second + 1e-6 * top) << i;
      }
    }
  }
}

TEST(GrenaltPattern, IsolatedPeakAreaIsTheIntegratedIntensity) {
  Job_State s = Job_From("srtio3.cfl", 1, 1.56f);
  s.job.Step = 0.01f;
  s.job.Thmin = 1.0f;
  s.job.Thmax = 179.0f;
  ORBX_Hkl::Reflection_Array one;
  one.NRef = 1;
  one.Ref.resize(1);
  const float rv = 1.0f / 59.319f;
  for (float tth : {23.07f, 62.5f, 118.0f}) {
    SCOPED_TRACE(tth);
    auto& ref = one.Ref[0];
    ref.Mult = 6;
    ref.Fc = 22.25f;
    ref.S = std::sin(tth * M_PI / 360.0) / 1.56;
    ORBX_Powder_Data::Diffraction_Pattern p;
    std::string msg;
    ASSERT_TRUE(Compute_Pattern_Profile(s, one, rv, p, msg)) << msg;
    double area = 0.0;
    for (float v : p.Ycalc) area += v * s.job.Step;
    const double th = tth * M_PI / 360.0;
    // The profile has unit area, so what is left is multiplicity * rv * |F|^2 times the Lorentz
    // factor 1 / (2 cos(theta) sin^2(theta)). The 1 % allowed below covers the tails, which are
    // cut off at a finite number of widths.
    const double expect =
        6.0 * rv * 22.25 * 22.25 * 0.5 / (std::cos(th) * std::sin(th) * std::sin(th));
    EXPECT_NEAR(area, expect, 0.01 * expect);
  }
}

TEST(GrenaltPattern, AReflectionAtBackscatteringStopsTheProfile) {
  // sin(theta) = 1: the Lorentz factor and the widths divide by cos(theta).
  Job_State s = Job_From("srtio3.cfl", 1, 1.56f);
  s.job.Thmax = 179.9f;
  ORBX_Hkl::Reflection_Array one;
  one.NRef = 1;
  one.Ref.resize(1);
  one.Ref[0].Mult = 6;
  one.Ref[0].Fc = 22.25f;
  one.Ref[0].S = 1.0f / 1.56f;
  ORBX_Powder_Data::Diffraction_Pattern p;
  std::string msg;
  EXPECT_FALSE(Compute_Pattern_Profile(s, one, 1.0f / 59.319f, p, msg));
  EXPECT_NE(msg.find("cos(Theta) = 0"), std::string::npos) << msg;
  // A refusal must not leave an infinity or a NaN in the pattern; a pattern without points passes
  // as well.
  for (float v : p.Ycalc) ASSERT_TRUE(std::isfinite(v));
}

TEST(GrenaltPattern, DataFileAndListing) {
  Scratch_Dir dir("files");
  Job_State s = Job_From("srtio3.cfl", 1, 1.56f);
  s.background = 20.0f;
  s.reflection_list = true;
  Pattern_Result r;
  std::string msg;
  ASSERT_TRUE(Calc_Powder_Pattern(s, r, msg)) << msg;
  // (140 - 1) / 0.05 = 2780 steps, and one more point for the start.
  EXPECT_EQ(r.pattern.Npts, 2781);
  const auto lines = Calculator_Test::Lines("job_grenalt.dat");
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("!Test job srtio3  => lambda,Ls,Gs:  1.5600 4900.0 4900.0", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1], "    1.0000    0.0500  140.0000");
  std::vector<float> values;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    for (float v; in >> v;) values.push_back(v);
  }
  ASSERT_EQ(values.size(), 2781u);
  // The background is added in the file only and Ycalc stays without it, hence the + 20. As 97 is
  // no multiple of the eight values to a line, the samples fall in different columns.
  for (int i = 0; i < 2781; i += 97) EXPECT_NEAR(values[i], r.pattern.Ycalc[i] + 20.0f, 1e-3);
  // Two header lines, then eight values to a line, rounded up: 347 full lines hold 2776 values and
  // one more the last 5, which makes 350 lines.
  EXPECT_EQ(lines.size(), 2u + (2781 + 7) / 8);
  const auto listing = Calculator_Test::Lines("job.powder");
  bool neutron = false, sf = false;
  for (const auto& l : listing) {
    neutron |= l == " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN";
    sf |= l.find("LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)") != std::string::npos;
  }
  EXPECT_TRUE(neutron);
  EXPECT_TRUE(sf);

  // An end that is no grid point: the same points, the header keeps it.
  s.job.Thmax = 140.03f;
  // 139.03 / 0.05 = 2780.6 is cut to 2780 steps, so the last point stays at 1 + 2780 * 0.05 = 140.
  ASSERT_TRUE(Calc_Powder_Pattern(s, r, msg)) << msg;
  EXPECT_EQ(r.pattern.Npts, 2781);
  EXPECT_FLOAT_EQ(r.pattern.X[2780], 140.0f);
  EXPECT_EQ(Calculator_Test::Lines("job_grenalt.dat")[1], "    1.0000    0.0500  140.0300");
}

TEST(GrenaltPattern, BadValuesStopBeforeAnyFileIsWritten) {
  struct Case {
    const char* what;
    std::function<void(Job_State&)> set;
    const char* message = nullptr;  // how it starts, when it matters
  };
  // The edge is replaced after the job file has been read, so it is the calculation and not the
  // reader that has to refuse it.
  const auto cell = [](float a) {
    return [a](Job_State& s) { ORBX_Cell::Build_Cell_Metrics({a, 3.9f, 3.9f}, {90, 90, 90}, s.cell); };
  };
  // In the last case the size term adds only (1.56 * 57.3 / 4900)^2 = 0.00033 degrees^2 at small
  // angles, so W = -0.5 leaves the variance negative.
  const Case cases[] = {
      {"cell edge of 0", cell(0.0f), "Bad cell parameters: the edge a is not above 0!"},
      {"negative cell edge", cell(-5.64f), "Bad cell parameters: the edge a is not above 0!"},
      {"infinite cell edge", cell(std::numeric_limits<float>::infinity()),
       "Bad cell parameters: the edge a is not a finite number!"},
      {"cell far beyond a crystal's", cell(1.0e30f), "Too many reflections in the range: the cell of volume"},
      {"zero step", [](Job_State& s) { s.job.Step = 0.0f; }},
      {"negative step", [](Job_State& s) { s.job.Step = -0.05f; }},
      {"range ending below its start", [](Job_State& s) { s.job.Thmax = 0.5f; }},
      {"zero wavelength", [](Job_State& s) { s.job.lambda = 0.0f; }},
      {"negative Gaussian variance",
       [](Job_State& s) { s.job.U = 0.0f, s.job.V = 0.0f, s.job.W = -0.5f; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case: in a shared one, a file left by one case would be counted
    // against the next.
    Scratch_Dir dir("bad");
    Job_State s = Job_From("srtio3.cfl", 1, 1.56f);
    c.set(s);
    Pattern_Result r;
    std::string msg;
    EXPECT_FALSE(Calc_Powder_Pattern(s, r, msg));
    EXPECT_FALSE(msg.empty());
    if (c.message) EXPECT_EQ(msg.rfind(c.message, 0), 0u) << msg;
    EXPECT_TRUE(dir.Files().empty());
  }
}

TEST(GrenaltPattern, UndisplacedSupercellGivesTheCellsPattern) {
  Scratch_Dir dir("supercell");
  Job_State s = Job_From("p21c.cfl", 1, 1.56f);
  s.job.Thmax = 60.0f;
  Pattern_Result plain;
  std::string msg;
  ASSERT_TRUE(Calc_Powder_Pattern(s, plain, msg)) << msg;
  s.supercell = true;
  s.supercell_size = {1, 2, 1};
  s.random_box = 0.0f;
  Pattern_Result super;
  ASSERT_TRUE(Calc_Powder_Pattern(s, super, msg, 12345, 678)) << msg;
  // Two cells, four symmetry positions, three atoms. The cells are the outer loop, so atom 12 is
  // the first of the second cell. The digits of a label go in pairs, one pair for each axis:
  // 000100 is cell 0, 1, 0.
  EXPECT_EQ(super.atoms.natoms, 2 * 4 * 3);
  EXPECT_EQ(super.atoms.atom[0].label, "Fe_000000");
  EXPECT_EQ(super.atoms.atom[12].label, "Fe_000100");
  EXPECT_FLOAT_EQ(super.atoms.atom[2 * 4 + 4].occ, 1.0f);
  // The occupancy-0.5 carbon comes in with occupancy 1: compare with a cell
  // that has its carbon full.  The supercell's |F|^2 is (N1 N2 N3)^2 times
  // the cell's over N1 N2 N3 times its volume: twice the cell's pattern.
  s.supercell = false;
  s.atoms.atom[2].occ = 1.0f;
  ASSERT_TRUE(Calc_Powder_Pattern(s, plain, msg)) << msg;
  // The tolerance follows the highest point of the whole pattern; taken from each point it would
  // be far too tight where the pattern is nearly 0.
  double top = 0.0;
  for (float v : plain.pattern.Ycalc) top = std::max(top, double(v));
  ASSERT_EQ(super.pattern.Npts, plain.pattern.Npts);
  for (int i = 0; i < plain.pattern.Npts; ++i)
    EXPECT_NEAR(super.pattern.Ycalc[i], 2.0f * plain.pattern.Ycalc[i], 4e-3 * top) << i;
}

TEST(GrenaltPattern, SeededSupercellDrawsTheGeneratorsNumbersInLoopOrder) {
  Scratch_Dir dir("seeded");
  Job_State s = Job_From("p21c.cfl", 1, 1.56f);
  s.supercell = true;
  s.supercell_size = {1, 2, 1};
  s.random_box = 0.0f;
  Pattern_Result ideal, moved;
  std::string msg;
  // With a box of 0 the atoms stay on their sites whatever the seeds, which gives the positions to
  // subtract below.
  ASSERT_TRUE(Generate_Supercell_Atoms(s, ideal, 1, 1, msg)) << msg;
  s.random_box = 0.3f;
  ASSERT_TRUE(Generate_Supercell_Atoms(s, moved, 12345, 678, msg)) << msg;
  std::ifstream in(Calculator_Test::Data("lecuyer_12345_678.txt"));
  std::vector<double> u;
  for (double v; in >> v;) u.push_back(v);
  // 24 atoms times 3 axes. The numbers are used for x, y and z of one atom before the next atom,
  // so atom 2 takes numbers 6, 7 and 8, counted from 0.
  ASSERT_EQ(u.size(), 72u);
  ASSERT_EQ(moved.atoms.natoms, 24);
  const float n[3] = {1.0f, 2.0f, 1.0f};
  for (int m = 0; m < 24; ++m)
    for (int c = 0; c < 3; ++c) {
      // x = (i + (2 r - 1) h + x_n) / N
      const double d = (moved.atoms.atom[m].x[c] - ideal.atoms.atom[m].x[c]) * n[c];
      // The formula above solved for r, with d = (2 r - 1) h once the factor N is taken out. No
      // shift gives r = 0.5, a shift of +h gives 1 and one of -h gives 0.
      const double r = (d / moved.box[c] + 1.0) / 2.0;
      EXPECT_NEAR(r, u[3 * m + c], 2e-4) << "atom " << m << " axis " << c;
    }
  // box holds half the width as a fraction of the edge: 0.3 / 2 = 0.15 angstroms over an edge of
  // 7.2 is 0.0208.
  EXPECT_NEAR(moved.box[0], 0.15 / 7.2, 1e-6);
}

TEST(GrenaltPattern, XrayPeaksStandWherePymatgenPutsThem) {
  Scratch_Dir dir("pymatgen");
  for (const char* name : {"srtio3", "p21c", "hexa"}) {
    SCOPED_TRACE(name);
    Job_State s = Job_From(std::string(name) + ".cfl", 0, 1.5406f);
    Pattern_Result r;
    std::string msg;
    ASSERT_TRUE(Calc_Powder_Pattern(s, r, msg)) << msg;
    std::vector<double> ours;
    for (int i = 0; i < r.reflections.NRef; ++i)
      ours.push_back(2.0 * std::asin(r.reflections.Ref[i].S * 1.5406) * 180.0 / M_PI);
    std::ifstream in(Calculator_Test::Data(std::string(name) + "_pymatgen.ref"));
    int n = 0;
    // The check goes one way: each pymatgen line needs one of ours within 1e-3 degrees, while
    // lines of ours without a partner are let through. Intensities are not compared here.
    for (double t; in >> t; ++n) {
      double best = 1e9;
      for (double o : ours) best = std::min(best, std::fabs(o - t));
      EXPECT_LT(best, 1e-3) << t;
    }
    // With an absent or empty reference file the loop would not run at all; the count catches
    // that.
    EXPECT_GT(n, 10);
  }
}

namespace {

// The pattern as a plain sum: every peak's pseudo-Voigt, exponential and
// all, at every point of its range, reflection after reflection.
std::vector<float> Plain_Sum(const Job_State& s, const ORBX_Hkl::Reflection_Array& refs,
                             const std::vector<float>& x) {
  // The arithmetic has to stay in float and in this order: the result is compared bit for bit, and
  // regrouping a product or a sum can change the last bit.
  const Pattern_Job& j = s.job;
  const int n = static_cast<int>(x.size());
  std::vector<float> y(x.size(), 0.0f);
  const float to_deg = static_cast<float>(57.29577951308232);
  // Widths from the crystallite sizes, in degrees: 1.56 * 57.3 / 4900 = 0.0182 at theta = 0,
  // growing as 1 / cos(theta) below.
  const float g = j.lambda * to_deg / j.Gaussian_Size, l = j.lambda * to_deg / j.Lorentzian_Size;
  for (int r = 0; r < refs.NRef; ++r) {
    const auto& ref = refs.Ref[r];
    const float sn = ref.S * j.lambda, cs = std::sqrt(std::fabs(1.0f - sn * sn)), tn = sn / cs;
    const float tth = 2.0f * ORBX_Numerics::Arcsin_Degrees_sp(sn);
    // U tan^2 + V tan + W in nested form, with the size width added in squares. A negative sum
    // would give NaN here; the test calls this only after Calc_Powder_Pattern has accepted the
    // job.
    const float hg = std::sqrt(g * g / (cs * cs) + j.W + (j.U * tn + j.V) * tn);
    const float hl = l / cs + j.X * tn;
    const float H = Profile_Shape_Functions::TCH_Width(hg, hl);
    const float eta = Profile_Shape_Functions::TCH_Mixing(hl, H);
    // The more Lorentzian the peak, the farther it is followed: eta = 0.14 rounds to 1 and reaches
    // 25 widths to each side, 0.5 gives 45, 0.6 gives 60 and 0.8 gives 90.
    const int k = static_cast<int>(std::lround(10.0f * eta));
    const float f = k <= 2 ? 25.0f : k <= 5 ? 45.0f : k <= 7 ? 60.0f : 90.0f;
    // The indices count from 1, hence x[i - 1] below, and are held within 1 to n for peaks that
    // stick out of the range at either end.
    const int i1 = std::max(ORBX_Numerics::Bisect_Interval_Index(x, n, tth - f * H), 1);
    const int i2 = std::min(ORBX_Numerics::Bisect_Interval_Index(x, n, tth + f * H), n);
    const float I =
        static_cast<float>(ref.Mult) * s.job.Rcell_Volume * ref.Fc * ref.Fc * 0.5f / (cs * sn * sn);
    const float p[] = {H, eta};
    for (int i = i1; i <= i2; ++i)
      y[i - 1] += I * Profile_Shape_Functions::Pseudo_Voigt_Profile(x[i - 1] - tth, p);
  }
  return y;
}

// Stricter than == on floats, as 0 and -0 differ here. The sizes are compared first, so memcmp
// does not read past the shorter vector.
bool Same_Bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

TEST(GrenaltPattern, PeaksOutsideTheirGaussianReachSumAsThePlainSum) {
  // A 40 x 35 x 30 angstrom cell: thousands of overlapping peaks, whose
  // far tails the Gaussian no longer reaches.  Each resolution puts the
  // peaks in another range factor (25 to 90 widths): narrow Gaussian
  // peaks, the usual ones, broad Lorentzian ones with long tails, a fine
  // step and a coarse one.
  struct Resolution {
    const char* what;
    float U, V, W, X, Ls, Gs, tmin, step, tmax;
  };
  const Resolution table[] = {
      {"usual", 0.02f, -0.02f, 0.12f, 0.0015f, 4900, 4900, 1, 0.05f, 60},
      {"Lorentzian, long tails", 0.001f, 0, 0.001f, 0.3f, 150, 9000, 5, 0.02f, 50},
      {"mixed", 0.01f, -0.005f, 0.01f, 0.02f, 800, 2000, 2, 0.03f, 55},
      {"Gaussian, narrow", 0.0001f, 0, 0.00001f, 0, 99999, 99999, 10, 0.002f, 30},
      {"coarse step", 0.02f, -0.02f, 0.12f, 0.0015f, 4900, 4900, 0, 0.5f, 100},
  };
  Scratch_Dir dir("window");
  for (int kind = 0; kind < 2; ++kind)
    for (const Resolution& t : table) {
      SCOPED_TRACE(std::string(t.what) + (kind == 0 ? " X-rays" : " neutrons"));
      Job_State s = Job_From("large_monoclinic.cfl", kind, kind == 0 ? 1.5406f : 1.56f);
      s.job.U = t.U, s.job.V = t.V, s.job.W = t.W, s.job.X = t.X;
      s.job.Lorentzian_Size = t.Ls, s.job.Gaussian_Size = t.Gs;
      s.job.Thmin = t.tmin, s.job.Step = t.step, s.job.Thmax = t.tmax;
      Pattern_Result r;
      std::string msg;
      ASSERT_TRUE(Calc_Powder_Pattern(s, r, msg)) << msg;
      ASSERT_GT(r.reflections.NRef, 1000);
      // Reflections and grid are taken from the result, so only the summing of the profiles is
      // compared.
      EXPECT_TRUE(Same_Bits(r.pattern.Ycalc, Plain_Sum(s, r.reflections, r.pattern.X)));
    }
}

TEST(GrenaltPattern, ThePatternIsTheSameOnAnyNumberOfThreads) {
  Scratch_Dir dir("threads");
  Job_State s = Job_From("large_monoclinic.cfl", 1, 1.56f);
  s.job.X = 0.1f;  // long Lorentzian tails cross many chunks of points
  Pattern_Result r;
  std::string msg;
  ASSERT_TRUE(Calc_Powder_Pattern(s, r, msg)) << msg;
  ORBX_Powder_Data::Diffraction_Pattern one;
  // The last argument is the number of threads. One thread gives the reference, both for the runs
  // below and for the whole calculation above, which was left to its default.
  ASSERT_TRUE(Compute_Pattern_Profile(s, r.reflections, s.job.Rcell_Volume, one, msg, 1)) << msg;
  EXPECT_TRUE(Same_Bits(one.Ycalc, r.pattern.Ycalc));
  // Float addition depends on the order of the terms, so equal bits ask that a point adds its
  // reflections in the same order however the work is shared out.
  for (int threads : {2, 3, 8, 13}) {
    SCOPED_TRACE(threads);
    ORBX_Powder_Data::Diffraction_Pattern p;
    ASSERT_TRUE(Compute_Pattern_Profile(s, r.reflections, s.job.Rcell_Volume, p, msg, threads))
        << msg;
    EXPECT_TRUE(Same_Bits(one.Ycalc, p.Ycalc));
  }
}

TEST(GrenaltPattern, TheFirstRefusedReflectionOfTheListIsNamed) {
  // Reflections far apart in the list, in different chunks of threads:
  // the variance turns negative beyond 2theta = 53.3 degrees; the message
  // names the first such reflection of the list whatever thread met it.
  Job_State s = Job_From("srtio3.cfl", 1, 1.56f);
  s.job.U = -0.2f, s.job.V = 0.0f, s.job.W = 0.05f;
  ORBX_Hkl::Reflection_Array list;
  list.NRef = 100000;
  list.Ref.resize(list.NRef);
  // Reflection i stands at 20 + i / 1000 degrees, so the variance first turns negative near i =
  // 33300, well inside the list.
  for (int i = 0; i < list.NRef; ++i) {
    auto& ref = list.Ref[i];
    ref.Mult = 1;
    ref.Fc = 1.0f;
    ref.S = std::sin((20.0 + 100.0 * i / list.NRef) * M_PI / 360.0) / 1.56;
  }
  // g^2 / cos^2 + W + U tan^2 = 0, g the size's width.
  const double g2 = std::pow(1.56 * 57.29577951308232 / 4900.0, 2);
  // With 1 / cos^2 = 1 + tan^2 the condition becomes tan^2 = (W + g^2) / (-U - g^2) = 0.0503 /
  // 0.1997, so tan(theta) = 0.502 and 2theta = 53.3.
  const double edge = 2.0 * std::atan(std::sqrt((0.05 + g2) / (0.2 - g2))) * 180.0 / M_PI;
  std::string first;
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    ORBX_Powder_Data::Diffraction_Pattern p;
    std::string msg;
    EXPECT_FALSE(Compute_Pattern_Profile(s, list, 1.0f, p, msg, threads));
    const std::string head = "Negative Gaussian variance at 2Theta = ";
    ASSERT_EQ(msg.rfind(head, 0), 0u) << msg;
    EXPECT_NEAR(std::stod(msg.substr(head.size())), edge, 0.01) << msg;
    if (first.empty()) first = msg;
    EXPECT_EQ(msg, first);
  }
}
