// The peak shapes against values and areas computed independently
// (tools/calculators/profile_reference.py, scipy's quad), and their
// derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/grenalt/profile_shape_functions.h"

namespace psf = Profile_Shape_Functions;

namespace {

using Value_Form = float (*)(float, psf::Params);
using Der_Form = void (*)(float, psf::Params, float&, psf::Derivs);

// Pairs the two forms of one shape: value returns the profile, der writes the same value and, when
// a span is given, the derivatives: d[0] by x, then one for each parameter in the order of the
// parameters.
struct Shape {
  Value_Form value;
  Der_Form der;
};

// Lookups use at(), which throws on an unknown name, so a shape added to the reference file needs
// an entry here too.
const std::map<std::string, Shape>& Shapes() {
  static const std::map<std::string, Shape> shapes = {
      {"BackToBack_Exp", {psf::BackToBack_Exp_Profile, psf::BackToBack_Exp_Profile_Der}},
      {"Exponential", {psf::Exponential_Profile, psf::Exponential_Profile_Der}},
      {"Gaussian", {psf::Gaussian_Profile, psf::Gaussian_Profile_Der}},
      {"Hat", {psf::Hat_Profile, psf::Hat_Profile_Der}},
      {"Ikeda_Carpenter", {psf::Ikeda_Carpenter_Profile, psf::Ikeda_Carpenter_Profile_Der}},
      {"Lorentzian", {psf::Lorentzian_Profile, psf::Lorentzian_Profile_Der}},
      {"Pseudo_Voigt", {psf::Pseudo_Voigt_Profile, psf::Pseudo_Voigt_Profile_Der}},
      {"Split_Pseudo_Voigt",
       {psf::Split_Pseudo_Voigt_Profile, psf::Split_Pseudo_Voigt_Profile_Der}},
      {"TCH_Pseudo_Voigt", {psf::TCH_Pseudo_Voigt_Profile, psf::TCH_Pseudo_Voigt_Profile_Der}},
  };
  return shapes;
}

struct Reference_Case {
  std::string name;
  double area = 0.0;
  std::vector<float> params;
  std::vector<std::pair<float, double>> points;
};

// A case is a name, the area, the number of parameters and their values, then the number of points
// and their pairs of x and value. An unopened file gives no cases, which the count in the first
// test reports.
std::vector<Reference_Case> Read_Reference() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/profile_reference.txt");
  std::vector<Reference_Case> cases;
  Reference_Case c;
  int np = 0, npts = 0;
  while (in >> c.name >> c.area >> np) {
    c.params.assign(np, 0.0f);
    for (float& p : c.params) in >> p;
    in >> npts;
    c.points.assign(npts, {});
    for (auto& [x, v] : c.points) in >> x >> v;
    cases.push_back(c);
  }
  return cases;
}

// Trapezoid sum in double precision over a fine grid.
double Area(const Shape& s, const std::vector<float>& p) {
  // Floats near 400 are 3e-5 apart, finer than h, so neighbouring points stay distinct after the
  // cast. The end points count in full, which makes no difference for shapes that have died away
  // there.
  const double X = 400.0, h = 2.0e-4;
  double sum = 0.0;
  for (double x = -X; x <= X; x += h) sum += s.value(static_cast<float>(x), p);
  return sum * h;
}

}  // namespace

TEST(ProfileShapes, ValuesAndAreasMatchTheIndependentReference) {
  const auto cases = Read_Reference();
  ASSERT_EQ(cases.size(), 10u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Shape& s = Shapes().at(c.name);
    EXPECT_NEAR(c.area, c.name == "BackToBack_Exp" ? 0.5 : 1.0, 1e-8);
    for (const auto& [x, v] : c.points) {
      EXPECT_NEAR(s.value(x, c.params), v, 3e-6 * std::max(1.0, std::fabs(v))) << "x=" << x;
      // The -1 marks a value not written. The two forms must agree exactly, not just closely,
      // whether derivatives are asked for or not.
      float dv = -1.0f;
      std::vector<float> d(c.params.size() + 1);
      s.der(x, c.params, dv, std::span<float>(d));
      EXPECT_EQ(dv, s.value(x, c.params));
      float only = -1.0f;
      s.der(x, c.params, only, std::nullopt);
      EXPECT_EQ(only, dv);
    }
  }
}

TEST(ProfileShapes, OurOwnSumsGiveTheAreas) {
  // Shapes without long tails only: the Lorentzian's tails are checked by
  // the reference above.
  for (const auto& c : Read_Reference()) {
    if (c.name != "BackToBack_Exp" && c.name != "Exponential" && c.name != "Gaussian" &&
        c.name != "Hat" && c.name != "Ikeda_Carpenter")
      continue;
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Area(Shapes().at(c.name), c.params), c.area, 2e-3);
  }
}

TEST(ProfileShapes, DerivativesEqualCentralDifferences) {
  // No point lies within the step of 1e-3 from 0, where the one-sided shapes begin: a difference
  // taken across that edge would say nothing about the derivative.
  const float xs[] = {-0.7f, -0.13f, 0.11f, 0.2f, 0.45f, 1.2f};
  for (const auto& c : Read_Reference()) {
    SCOPED_TRACE(c.name);
    const Shape& s = Shapes().at(c.name);
    for (float x : xs) {
      std::vector<float> d(c.params.size() + 1);
      float f = 0.0f;
      s.der(x, c.params, f, std::span<float>(d));
      for (std::size_t k = 0; k < d.size(); ++k) {
        const double h = 1.0e-3;
        std::vector<float> pp = c.params, pm = c.params;
        float xp = x, xm = x;
        if (k == 0) {
          xp = static_cast<float>(x + h);
          xm = static_cast<float>(x - h);
        } else {
          pp[k - 1] = static_cast<float>(pp[k - 1] + h);
          pm[k - 1] = static_cast<float>(pm[k - 1] - h);
          // The clamped-at-zero TCH Gaussian width has a one-sided neighbourhood.
          if (pm[k - 1] < 0.0f) continue;
        }
        // The cast comes before the subtraction, but the values themselves are floats: a rounding
        // of 6e-8 near 1, divided by 2 h = 0.002, is already 3e-5, so a much smaller h would make
        // the difference worse.
        const double fd = (static_cast<double>(s.value(xp, pp)) - s.value(xm, pm)) / (2.0 * h);
        const double scale = std::max({1.0, std::fabs(fd), std::fabs(static_cast<double>(f))});
        EXPECT_NEAR(d[k], fd, 2e-3 * scale) << "x=" << x << " derivative " << k;
      }
    }
  }
}

TEST(ProfileShapes, StatedConstants) {
  const double ln2 = std::log(2.0), pi = std::acos(-1.0);
  // A Gaussian of full width H at half maximum is CG / H * exp(-kG (x / H)^2): at x = H / 2 the
  // exponent is -ln 2, and CG = 0.939 makes the area 1. In the same way CL / H = 2 / (pi H) is the
  // height of the Lorentzian.
  EXPECT_FLOAT_EQ(psf::CG, static_cast<float>(2.0 * std::sqrt(ln2 / pi)));
  EXPECT_FLOAT_EQ(psf::kG, static_cast<float>(4.0 * ln2));
  EXPECT_FLOAT_EQ(psf::CL, static_cast<float>(2.0 / pi));
  EXPECT_FLOAT_EQ(psf::SG, static_cast<float>(std::sqrt(pi / ln2)));
  EXPECT_FLOAT_EQ(psf::SL, static_cast<float>(pi - std::sqrt(pi / ln2)));
  EXPECT_FLOAT_EQ(psf::SL_Quarter, psf::SL / 4.0f);
}

TEST(ProfileShapes, TchWithoutGaussianIsTheLorentzianAndMixingHasAFloor) {
  EXPECT_NEAR(psf::TCH_Mixing(0.3f, psf::TCH_Width(0.0f, 0.3f)), 1.0f, 1e-6);
  for (float x : {-0.4f, 0.0f, 0.17f, 1.5f}) {
    const float p[] = {0.0f, 0.3f}, h[] = {0.3f};
    EXPECT_NEAR(psf::TCH_Pseudo_Voigt_Profile(x, p), psf::Lorentzian_Profile(x, h), 1e-6);
  }
  // Without a Lorentzian part the mixing is 1e-6 and not 0.
  EXPECT_FLOAT_EQ(psf::TCH_Mixing(0.0f, 0.2f), 1.0e-6f);
}

TEST(ProfileShapes, EdgesAndOneSidedShapes) {
  const float hat[] = {0.6f};
  // The hat includes its edges: 0.3 is exactly half of the width 0.6, also in float, and still
  // gives the height 1 / 0.6 = 1.667.
  EXPECT_FLOAT_EQ(psf::Hat_Profile(0.3f, hat), 1.0f / 0.6f);
  EXPECT_FLOAT_EQ(psf::Hat_Profile(-0.3f, hat), 1.0f / 0.6f);
  EXPECT_EQ(psf::Hat_Profile(0.31f, hat), 0.0f);
  const float ik[] = {1.3f, 0.4f, 0.3f}, ex[] = {0.7f};
  // Filled with nines, so that the zeros found below x = 0 must have been written by the call.
  // Three parameters and x make four derivatives.
  std::vector<float> d(4, 9.0f);
  float f = 9.0f;
  psf::Ikeda_Carpenter_Profile_Der(-0.01f, ik, f, std::span<float>(d));
  EXPECT_EQ(f, 0.0f);
  for (float v : d) EXPECT_EQ(v, 0.0f);
  d.assign(2, 9.0f);
  psf::Exponential_Profile_Der(-0.01f, ex, f, std::span<float>(d));
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_EQ(d[1], 0.0f);
}

TEST(ProfileShapes, NonPositiveWidthsAndEqualDecaysAreRefused) {
  struct Bad {
    std::string name;
    std::vector<float> p;
  };
  const Bad bad[] = {
      {"Gaussian", {0.0f}},          {"Lorentzian", {-0.1f}},
      {"Hat", {0.0f}},               {"Pseudo_Voigt", {0.0f, 0.5f}},
      {"Split_Pseudo_Voigt", {0.3f, 0.0f, 0.2f, 0.2f}},
      {"TCH_Pseudo_Voigt", {0.0f, 0.0f}},
      {"Ikeda_Carpenter", {0.5f, 0.5f, 0.3f}},
      {"Exponential", {0.0f}},       {"BackToBack_Exp", {0.8f, -0.3f}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    const Shape& s = Shapes().at(b.name);
    std::vector<float> d(b.p.size() + 1, 5.0f);
    float f = 5.0f;
    s.der(0.1f, b.p, f, std::span<float>(d));
    EXPECT_TRUE(psf::Profile_Error);
    EXPECT_FALSE(psf::Profile_Error_Message.empty());
    EXPECT_EQ(f, 0.0f);
    for (float v : d) EXPECT_EQ(v, 0.0f);
    // The flag is cleared by hand between the two calls, so that the value form is seen to raise
    // it by itself.
    psf::Profile_Error = false;
    EXPECT_EQ(s.value(0.1f, b.p), 0.0f);
    EXPECT_TRUE(psf::Profile_Error);
  }
  const float good[] = {0.4f};
  // The loop leaves the flag raised; a call with a good width has to lower it again, or one
  // refusal would mark the later results too.
  psf::Gaussian_Profile(0.1f, good);
  EXPECT_FALSE(psf::Profile_Error);
}
