// The hkl generator's marks against gemmi's reflections of the same cells
// and groups (tools/plotter/hklgen_reference.py), in each x-space, and the
// refusals of its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/hklgen.h"
#include "plotter/dravelin/tests/dravelin_runs.h"

namespace {

using namespace Dravelin;
using ORBX_Powder_Data::Diffraction_Pattern;

// Entry j of hkl and entry j of d describe one reflection. The tests lean on the descending order:
// d.front() is the largest spacing, and d[j] is compared with the generated mark j. The cell holds
// three lengths, then three angles in degrees.
struct Reference_Case {
  std::string name, symbol;
  std::array<float, 6> cell{};
  std::vector<std::array<int, 3>> hkl;
  std::vector<double> d;  // descending
};

// A CASE line opens a crystal, and each later line of h k l d is added to the crystal opened last,
// so the data must begin with a CASE line or cases.back() has nothing to refer to.
std::vector<Reference_Case> Read_Reference() {
  std::vector<Reference_Case> cases;
  for (const std::string& line : Engine_Test::Read_Lines(Dravelin_Runs::Data / "hklgen_reference.txt")) {
    std::istringstream in(line);
    if (line.rfind("CASE", 0) == 0) {
      Reference_Case c;
      std::string key;
      int n;
      in >> key >> c.name >> c.symbol;
      for (float& v : c.cell) in >> v;
      in >> n;
      // Extraction with >> stops at a blank, so the symbol is stored with underscores: P_m_-3_m is
      // read as one word and becomes P m -3 m.
      std::replace(c.symbol.begin(), c.symbol.end(), '_', ' ');
      cases.push_back(c);
      continue;
    }
    std::array<int, 3> h{};
    double d;
    in >> h[0] >> h[1] >> h[2] >> d;
    cases.back().hkl.push_back(h);
    cases.back().d.push_back(d);
  }
  return cases;
}

// 1/d^2 of h k l in the cell, in double precision.
double Inverse_D2(const std::array<float, 6>& c, const std::array<int, 3>& h) {
  const double r = std::numbers::pi / 180.0;
  const double ca = std::cos(c[3] * r), cb = std::cos(c[4] * r), cg = std::cos(c[5] * r);
  const double sa = std::sin(c[3] * r), sb = std::sin(c[4] * r), sg = std::sin(c[5] * r);
  const double v = c[0] * c[1] * c[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  const double as = c[1] * c[2] * sa / v, bs = c[0] * c[2] * sb / v, cs = c[0] * c[1] * sg / v;
  const double cas = (cb * cg - ca) / (sb * sg), cbs = (ca * cg - cb) / (sa * sg), cgs = (ca * cb - cg) / (sa * sb);
  const double x = h[0], y = h[1], z = h[2];
  return x * x * as * as + y * y * bs * bs + z * z * cs * cs + 2 * x * y * as * bs * cgs + 2 * x * z * as * cs * cbs +
         2 * y * z * bs * cs * cas;
}

// Both ends are included, hence 1001 points. The heights rise by one per point, so a height tells
// which point it came from: Y = 200 is point 100. For time of flight, lambda and dtt2 carry the
// two conversion coefficients instead of a wavelength.
Diffraction_Pattern First_Profile(float from, float to, float lambda, float dtt2 = 0.0f) {
  Diffraction_Pattern p;
  for (int i = 0; i <= 1000; ++i) {
    p.X.push_back(from + (to - from) * static_cast<float>(i) / 1000.0f);
    p.Y.push_back(100.0f + static_cast<float>(i));
  }
  p.Npts = 1001;
  p.Lambda1 = lambda;
  p.Lambda2 = dtt2;
  return p;
}

// The generator takes no crystal argument, so this shared state must be set before each call to
// HklGen_Generate_Marks. It outlives a test, which is why each generating test sets its own.
void Set_Crystal(const Reference_Case& c) {
  HklGen_State().Symbol = c.symbol;
  HklGen_State().Cell = c.cell;
}

// The marks of each crystal in 2theta 10..110 at 1.5406 A: as many as gemmi
// gives, at its positions, each label's hkl with the same d-spacing.
TEST(HklGen_Marks, EqualGemmiReflectionsOfTheThreeCrystals) {
  const float lambda = 1.5406f;
  const Diffraction_Pattern first = First_Profile(5.0f, 115.0f, lambda);
  for (const Reference_Case& c : Read_Reference()) {
    Set_Crystal(c);
    // Starts at a value other than 0, so that success has to be reported by the call itself.
    int error = 1;
    std::string message;
    HklGen_Generate_Marks("2theta", 10.0f, 110.0f, first, error, message);
    ASSERT_EQ(error, 0) << c.name << " " << message;
    const HKL_Gen_List& g = Generated_Reflections();
    // Has to stop the test on a mismatch, since the loop below uses the generated index on the
    // reference list as well.
    ASSERT_EQ(g.N_Refl, static_cast<int>(c.d.size())) << c.name;
    EXPECT_EQ(HklGen_State().Crystal_System.substr(0, 5), c.name == "cubic" ? "Cubic" : c.name == "hexagonal" ? "Hexag" : "Monoc");
    for (int j = 0; j < g.N_Refl; ++j) {
      const auto k = static_cast<std::size_t>(j);
      // Bragg's law: for d equal to lambda, asin(0.5) is 30 degrees and the mark stands at 60.
      const double expected = 2.0 * std::asin(lambda / (2.0 * c.d[k])) * 180.0 / std::numbers::pi;
      EXPECT_NEAR(g.Position[k], expected, 2e-3) << c.name << " " << j;
      std::istringstream label(g.Label[k]);
      std::array<int, 3> h{};
      label >> h[0] >> h[1] >> h[2];
      EXPECT_EQ(g.Label[k].size(), 30u);
      // Labels are compared through their d-spacing because symmetry-equivalent indices, such as 1
      // 0 0 and 0 1 0 in a cubic cell, name the same reflection.
      EXPECT_NEAR(1.0 / std::sqrt(Inverse_D2(c.cell, h)), c.d[k], 1e-4 * c.d[k]) << c.name << " " << g.Label[k];
      // The height of the first profile at the last point below the mark.
      const auto i = std::lower_bound(first.X.begin(), first.X.end(), g.Position[k]) - first.X.begin();
      // The step is 0.11 from 5, so a mark at 16.05 lies between points 100 (16.00) and 101
      // (16.11); lower_bound gives 101 and the height is that of point 100, 200. The max keeps the
      // index valid for a mark at or before the first point.
      EXPECT_EQ(g.Tick_Top[k], first.Y[static_cast<std::size_t>(std::max<long>(i - 1, 0))]);
    }
    if (c.name == "monoclinic") {  // blank-separated, a minus sign before its digit
      EXPECT_NE(std::find(g.Label.begin(), g.Label.end(), " -1 0 2" + std::string(23, ' ')), g.Label.end());
    }
  }
}

// The same cubic reflections in the other x-spaces, each at its own
// conversion of gemmi's d.
TEST(HklGen_Marks, EachXSpaceTakesItsWindowAndPositions) {
  const Reference_Case c = Read_Reference().front();
  Set_Crystal(c);
  const double d_lo = c.d.back(), d_hi = c.d.front();  // the window around them
  struct Case {
    const char* space;
    float c1, c2;
    std::function<double(double)> x_of_d;
  };
  const double dtt1 = 7000.0, dtt2 = -3.0;
  for (const Case& k : std::vector<Case>{
           {"d-space", 0, 0, [](double d) { return d; }},
           {"q-space", 0, 0, [](double d) { return 2.0 * std::numbers::pi / d; }},
           {"s-space", 0, 0, [](double d) { return 1.0 / d; }},
           {"TOF", 7000.0f, 0.0f, [](double d) { return 7000.0 * d; }},
           {"TOF", 7000.0f, -3.0f, [dtt1, dtt2](double d) { return dtt1 * d + dtt2 * d * d; }}}) {
    // The window reaches 2% beyond the outermost reflections, and must not take in a further one
    // or the count would differ. q and s fall as d grows while d and TOF rise, so min and max put
    // the limits in order.
    const double a = k.x_of_d(0.98 * d_lo), b = k.x_of_d(1.02 * d_hi);
    const float lo = static_cast<float>(std::min(a, b)), hi = static_cast<float>(std::max(a, b));
    const Diffraction_Pattern first = First_Profile(lo, hi, k.c1, k.c2);
    int error = 1;
    std::string message;
    HklGen_Generate_Marks(k.space, lo, hi, first, error, message);
    ASSERT_EQ(error, 0) << k.space << " " << message;
    const HKL_Gen_List& g = Generated_Reflections();
    ASSERT_EQ(g.N_Refl, static_cast<int>(c.d.size())) << k.space;
    // Ascending s: d descending.
    for (std::size_t j = 0; j < c.d.size(); ++j)
      EXPECT_NEAR(g.Position[j], k.x_of_d(c.d[j]), 2e-5 * std::fabs(k.x_of_d(c.d[j]))) << k.space << " " << j;
  }
}

// The refusals, each leaving the previous marks in place.
TEST(HklGen_Marks, WindowAndCellRefusalsKeepThePreviousMarks) {
  const Reference_Case c = Read_Reference().front();
  Set_Crystal(c);
  const Diffraction_Pattern first = First_Profile(0.0f, 120.0f, 1.5406f);
  int error = 1;
  std::string message;
  HklGen_Generate_Marks("2theta", 0.0f, 110.0f, first, error, message);  // s_lo raised to 2e-4
  ASSERT_EQ(error, 0) << message;
  // A copy, so that the later comparisons do not read the list they are checking.
  const std::vector<float> kept = Generated_Reflections().Position;
  struct Case {
    const char* space;
    float lo, hi, c1, c2;
    std::array<float, 6> cell;
    std::string message;
  };
  const std::array<float, 6> good = c.cell;
  std::array<float, 6> bad = c.cell;
  bad[0] = 0.0f;
  // With s as sin(theta)/lambda and s_lo at 2e-4, the upper limit 110 above gives a product of
  // 1.06e-4 and passes, while 90 gives 0.92e-4 and is refused. In the TOF row, 7000 d - 1000 d^2
  // peaks at 12250 for d = 3.5, so no d reaches 16000.
  for (const Case& k : std::vector<Case>{
           {"2theta", 0.0f, 90.0f, 1.5406f, 0.0f, good, "Error liminf*limsup < 0.0001"},
           {"energy", 1.0f, 2.0f, 1.5406f, 0.0f, good, "xspace not permited"},
           {"q-space", -2.0f, -1.0f, 0.0f, 0.0f, good, "Bad window limits"},
           {"2theta", 10.0f, 110.0f, 1.5406f, 0.0f, bad, "Wrong cell parameters"},
           {"d-space", 0.001f, 5.0f, 0.0f, 0.0f, good, "The window asks for more than 200000 reflections"},
           {"TOF", 9000.0f, 16000.0f, 7000.0f, -1000.0f, good, "No d-spacing for the TOF window"}}) {
    // Set for every row, so the zero length of the bad cell does not carry over into the rows
    // after it.
    HklGen_State().Cell = k.cell;
    Diffraction_Pattern p = first;
    p.Lambda1 = k.c1, p.Lambda2 = k.c2;
    HklGen_Generate_Marks(k.space, k.lo, k.hi, p, error, message);
    EXPECT_EQ(error, -1) << k.message;
    // Only the beginning has to match; the message may go on after it.
    EXPECT_EQ(message.rfind(k.message, 0), 0u) << message;
    EXPECT_EQ(Generated_Reflections().Position, kept) << k.message;
  }
}

TEST(HklGen_Marks, CrystalSystemRuleTiesTheCell) {
  struct Case {
    const char* system;
    std::array<bool, 6> free;
    std::array<float, 6> tied;
  };
  // Lengths all differ and no angle is 90 or 120, so every tie shows as a changed value.
  const std::array<float, 6> cell = {4, 5, 6, 80, 100, 110};
  for (const Case& c : std::vector<Case>{
           {"Triclinic", {1, 1, 1, 1, 1, 1}, {4, 5, 6, 80, 100, 110}},
           {"Monoclinic", {1, 1, 1, 0, 1, 0}, {4, 5, 6, 90, 100, 90}},
           {"Orthorhombic", {1, 1, 1, 0, 0, 0}, {4, 5, 6, 90, 90, 90}},
           {"Tetragonal", {1, 0, 1, 0, 0, 0}, {4, 4, 6, 90, 90, 90}},
           {"Trigonal", {1, 0, 1, 0, 0, 0}, {4, 4, 6, 90, 90, 120}},
           {"Hexagonal   ", {1, 0, 1, 0, 0, 0}, {4, 4, 6, 90, 90, 120}},
           {"Cubic", {1, 0, 0, 0, 0, 0}, {4, 4, 4, 90, 90, 90}}}) {
    std::array<bool, 6> free{};
    ASSERT_TRUE(Free_Cell_Parameters(c.system, free)) << c.system;
    EXPECT_EQ(free, c.free) << c.system;
    std::array<float, 6> v = cell;
    Tie_Cell(c.system, v);
    EXPECT_EQ(v, c.tied) << c.system;
  }
  std::array<bool, 6> free{};
  // Names are case-sensitive, though the padded Hexagonal above is accepted.
  EXPECT_FALSE(Free_Cell_Parameters("cubic", free));
  std::array<float, 6> v = cell;
  // An unknown system leaves the cell as it was.
  Tie_Cell("Rhombic", v);
  EXPECT_EQ(v, cell);
}

}  // namespace
