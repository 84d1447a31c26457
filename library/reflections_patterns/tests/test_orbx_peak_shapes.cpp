// Tests of the peak shapes: values at their edges, unit areas, derivatives
// against central differences, and the special functions and quadrature
// tables against SciPy and NumPy (tests/data/peak_shapes_reference.txt).
#include "reflections_patterns/orbx_peak_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/reference_data.h"

using namespace ORBX_Peak_Shapes;
using Test_Support::Integrate;
using Test_Support::Number;

namespace {

const auto& Reference() {
  static const auto r = Test_Support::Read_Reference("peak_shapes_reference.txt");
  return r;
}

// Central difference of a single-precision function of one parameter.
double Central(const std::function<double(float)>& f, float at, float step) {
  return (f(at + step) - f(at - step)) / (2.0 * static_cast<double>(step));
}

// The spacing of floats at v.
double Ulp(double v) {
  const float f = static_cast<float>(v);
  return std::nextafter(f, std::numeric_limits<float>::infinity()) - f;
}

// Analytic and numerical derivative agree to `tol` relative to `scale`.
void Expect_Derivative(double analytic, double numeric, double scale, double tol,
                       const std::string& what) {
  EXPECT_LE(std::abs(analytic - numeric), tol * std::max(scale, std::abs(numeric)))
      << what << ": analytic " << analytic << " numeric " << numeric;
}

}  // namespace

// ---------------------------------------------------------------------------
// Gaussian, Lorentzian, pseudo-Voigt
// ---------------------------------------------------------------------------

TEST(Primitives, GaussianCutAtSixWidthsAndLorentzianNever) {
  float d0, dH, v;
  Profile_Gaussian(16.0f, 10.0f, 1.0f, d0, dH, v);  // exactly 6 H: still computed
  EXPECT_GT(v, 0.0f);
  EXPECT_NEAR(v, 0.93943727 * std::exp(-4 * std::log(2.0) * 36), 1e-40);
  Profile_Gaussian(16.001f, 10.0f, 1.0f, d0, dH, v);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(d0, 0.0f);
  EXPECT_EQ(dH, 0.0f);
  Profile_Gaussian(3.9f, 10.0f, 1.0f, d0, dH, v);  // the other side
  EXPECT_EQ(v, 0.0f);

  Profile_Lorentzian(110.0f, 10.0f, 1.0f, d0, dH, v);
  EXPECT_FLOAT_EQ(v, 0.63661975f * 1.0f / (1.0f + 40000.0f));
}

TEST(Primitives, PseudoVoigtEndsAreGaussianAndLorentzian) {
  struct Case {
    float x, x0, H;
  };
  for (const Case c :
       {Case{10.2f, 10.0f, 0.3f}, Case{12.5f, 10.0f, 0.3f}, Case{5.0f, 5.5f, 2.0f}}) {
    float g0, gH, g, l0, lH, l, p0, pH, pe, p;
    Profile_Gaussian(c.x, c.x0, c.H, g0, gH, g);
    Profile_Lorentzian(c.x, c.x0, c.H, l0, lH, l);
    Profile_Pseudo_Voigt(c.x, c.x0, 0.0f, c.H, p0, pH, pe, p);
    EXPECT_EQ(p, g);
    EXPECT_EQ(p0, g0);
    EXPECT_EQ(pH, gH);
    EXPECT_FLOAT_EQ(pe, l - g);
    Profile_Pseudo_Voigt(c.x, c.x0, 1.0f, c.H, p0, pH, pe, p);  // also beyond 6 H
    EXPECT_EQ(p, l);
    EXPECT_EQ(p0, l0);
    EXPECT_EQ(pH, lH);
  }
}

TEST(Primitives, UnitAreas) {
  const float x0 = 30.0f, H = 0.25f;
  auto pv = [&](float eta) {
    return [=](double x) {
      float a, b, c, p;
      Profile_Pseudo_Voigt(static_cast<float>(x), x0, eta, H, a, b, c, p);
      return static_cast<double>(p);
    };
  };
  EXPECT_NEAR(Integrate(pv(0.0f), x0 - 7 * H, x0 + 7 * H), 1.0, 1e-4);
  // The Lorentzian's tails: the range +-X holds (2/pi) atan(2X/H) of it.
  const double X = 2000.0 * H;
  const double lorentz_part = 2 / M_PI * std::atan(2 * X / H);
  EXPECT_NEAR(Integrate(pv(1.0f), x0 - X, x0 + X) / lorentz_part, 1.0, 1e-4);
  EXPECT_NEAR(Integrate(pv(0.4f), x0 - X, x0 + X), 0.6 + 0.4 * lorentz_part, 1e-4);
}

TEST(Primitives, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    float x, x0, eta, H;
  };
  for (const Case c : {Case{10.1f, 10.0f, 0.3f, 0.4f}, Case{9.2f, 10.0f, 0.7f, 0.5f},
                       Case{40.0f, 41.0f, 0.05f, 2.0f}, Case{10.0f, 10.0f, 0.5f, 0.2f}}) {
    float d0, dH, de, p;
    Profile_Pseudo_Voigt(c.x, c.x0, c.eta, c.H, d0, dH, de, p);
    auto value = [&](float x0, float eta, float H) {
      float a, b, e, v;
      Profile_Pseudo_Voigt(c.x, x0, eta, H, a, b, e, v);
      return static_cast<double>(v);
    };
    const double scale = p / c.H;
    Expect_Derivative(d0, Central([&](float t) { return value(t, c.eta, c.H); }, c.x0, 1e-3f),
                      scale, 2e-3, "dP/dx0");
    Expect_Derivative(dH, Central([&](float t) { return value(c.x0, c.eta, t); }, c.H, 1e-3f),
                      scale, 2e-3, "dP/dH");
    Expect_Derivative(de, Central([&](float t) { return value(c.x0, t, c.H); }, c.eta, 1e-2f), p,
                      2e-3, "dP/deta");
  }
}

// ---------------------------------------------------------------------------
// Special functions
// ---------------------------------------------------------------------------

TEST(SpecialFunctions, ErfcAgreesWithScipy) {
  for (const auto& r : Reference().at("erfc")) {
    const double x = Number(r[0]), ref = Number(r[1]);
    EXPECT_LE(std::abs(Erfc_Approx_Dp(x) - ref), 1.2e-7 * ref) << x;
    // Single precision: the fit's error, and exp(-x^2 - ...) of an exponent
    // rounded to a float (relative error x^2 times the rounding unit).
    const double single_tol = 1.2e-7 + 4 * x * x * 6e-8;
    EXPECT_LE(std::abs(Erfc_Approx(static_cast<float>(x)) - ref), single_tol * ref) << x;
  }
  EXPECT_NEAR(Erfc_Approx(0.0f), 1.0f, 1.2e-7f);
  for (const float x : {0.3f, 1.7f, 4.2f}) {
    EXPECT_EQ(Erfc_Approx(-x), 2.0f - Erfc_Approx(x));
    EXPECT_EQ(Erfc_Approx_Dp(-x), 2.0 - Erfc_Approx_Dp(x));
  }
}

TEST(SpecialFunctions, ErfcDerivativeAgreesWithCentralDifferences) {
  // Differences of the C library's erfc (the fit has a kink at 0 of its own).
  for (const double x : {-2.0, -0.4, 0.0, 0.8, 2.5}) {
    const double h = 1e-5;
    const double numeric = (std::erfc(x + h) - std::erfc(x - h)) / (2 * h);
    EXPECT_NEAR(Erfc_Derivative_Dp(x), numeric, 1e-9) << x;
    EXPECT_NEAR(Erfc_Derivative(static_cast<float>(x)), numeric, 3e-7) << x;
  }
}

TEST(SpecialFunctions, ScaledExponentialIntegralAgreesWithScipy) {
  for (const auto& r : Reference().at("expe1")) {
    const std::complex<double> z(Number(r[0]), Number(r[1])), ref(Number(r[2]), Number(r[3]));
    const std::complex<double> v = Exp_E1_Complex(z);
    // The series near |z| = 10 loses some digits to cancellation.
    EXPECT_LE(std::abs(v - ref), 1e-8 * std::abs(ref)) << z << " gives " << v << " not " << ref;
  }
  EXPECT_EQ(Exp_E1_Complex(0.0), std::complex<double>(1e300, 0.0));
}

// ---------------------------------------------------------------------------
// Quadrature tables and the asymmetric pseudo-Voigt
// ---------------------------------------------------------------------------

// Runs first in a process of its own (CTest starts one per case): before
// the tables are filled the asymmetric branch has no weights and gives 0.
TEST(Asymmetric, WithoutTablesEverythingIsZero) {
  if (Quadrature_Ready) GTEST_SKIP() << "tables filled by an earlier case of this process";
  float a, b, c, d, e, F;
  Profile_PV_Asymmetric(0.3f, 0.2f, 0.02f, 0.02f, 20.0f, 20.0f, a, b, c, d, e, F, true, false);
  EXPECT_EQ(F, 0.0f);
  for (const float v : {a, b, c, d, e}) EXPECT_EQ(v, 0.0f);
}

TEST(Quadrature, TablesAreNumpysLegendreRule) {
  Init_Profile_Quadrature();
  ASSERT_TRUE(Quadrature_Ready);
  std::vector<int> seen(Quad_Order_Count, 0);
  int exact = 0;
  for (const auto& r : Reference().at("gl")) {
    const int n = std::stoi(r[0]);
    int block = 0;
    while (Quad_Orders[block] != n) ++block;
    const int at = Quad_Offsets[block] + seen[block]++;
    // NumPy's doubles are the rule to about 1e-8 at N = 1000 (its outermost
    // weights; a 40-digit Newton iteration sides with the tables here), so a
    // float may round to the neighbour of NumPy's.
    const double node = Number(r[1]), weight = Number(r[2]);
    EXPECT_LE(std::abs(Quad_Abscissas[at] - node), 0.5 * Ulp(node) + 1e-8 * node) << n << " " << at;
    EXPECT_LE(std::abs(Quad_Weights[at] - weight), 0.5 * Ulp(weight) + 1e-8 * weight)
        << n << " " << at;
    exact += Quad_Abscissas[at] == static_cast<float>(node) &&
             Quad_Weights[at] == static_cast<float>(weight);
  }
  for (int b = 0; b < Quad_Order_Count; ++b) {
    EXPECT_EQ(seen[b], Quad_Orders[b] / 2);
    double sum = 0;
    for (int i = 0; i < Quad_Orders[b] / 2; ++i) sum += Quad_Weights[Quad_Offsets[b] + i];
    EXPECT_NEAR(sum, 1.0, 1e-6);
  }
  EXPECT_GE(exact, Quad_Table_Size - 3);
}

namespace {

// Node i (1..N/2) of the N-point rule and its weight as the library
// computed them at run time before the rules were fixed at build time:
// Newton's method on P_N from cos(pi (i - 1/4) / (N + 1/2)).
std::pair<float, float> Newton_Node(int n, int i) {
  double x = std::cos(3.14159265358979323846 * (i - 0.25) / (n + 0.5));
  double dp = 0.0;
  for (int iteration = 0; iteration < 100; ++iteration) {
    double p0 = 1.0, p1 = x;
    for (int k = 2; k <= n; ++k) {
      const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
      p0 = p1;
      p1 = p2;
    }
    dp = n * (x * p1 - p0) / (x * x - 1.0);
    const double step = p1 / dp;
    x -= step;
    if (std::abs(step) <= 1.0e-16) break;
  }
  return {static_cast<float>(x), static_cast<float>(2.0 / ((1.0 - x * x) * dp * dp))};
}

}  // namespace

// The fixed tables are the run-time iteration's values to the bit, every
// order (the profiles of earlier runs are reproduced exactly).
TEST(Quadrature, TableIsTheNewtonRule) {
  Init_Profile_Quadrature();
  int differing = 0;
  for (int b = 0; b < Quad_Order_Count; ++b) {
    const int n = Quad_Orders[b], half = n / 2;
    if (b + 1 < Quad_Order_Count) {
      EXPECT_EQ(Quad_Offsets[b + 1], Quad_Offsets[b] + half);
    }
    for (int i = 1; i <= half; ++i) {
      const auto [node, weight] = Newton_Node(n, i);
      const int at = Quad_Offsets[b] + half - i;
      differing += std::bit_cast<std::uint32_t>(Quad_Abscissas[at]) !=
                       std::bit_cast<std::uint32_t>(node) ||
                   std::bit_cast<std::uint32_t>(Quad_Weights[at]) !=
                       std::bit_cast<std::uint32_t>(weight);
    }
  }
  EXPECT_EQ(Quad_Offsets.back() + Quad_Orders.back() / 2, Quad_Table_Size);
  EXPECT_EQ(differing, 0);
}

namespace {

struct Asym_Result {
  float d2t = 0, dH = 0, deta = 0, dSL = 0, dDL = 0, F = 0;
};

Asym_Result Asym(float eta, float H, float SL, float DL, float x, float t0, bool sum_form = false) {
  Asym_Result r;
  Profile_PV_Asymmetric(eta, H, SL, DL, x, t0, r.d2t, r.dH, r.deta, r.dSL, r.dDL, r.F, true,
                        sum_form);
  return r;
}

}  // namespace

TEST(Asymmetric, SymmetricCaseIsThePseudoVoigt) {
  float a, b, c, d, e, F, p0, pH, pe, p;
  const long setups = Remembered_Asymmetric_Peak.Setup_Count;
  Profile_PV_Asymmetric(0.4f, 0.3f, 0.05f, 0.03f, 20.1f, 20.0f, a, b, c, d, e, F, false, false);
  Profile_Pseudo_Voigt(20.1f, 20.0f, 0.4f, 0.3f, p0, pH, pe, p);
  EXPECT_EQ(F, p);
  EXPECT_EQ(a, p0);
  EXPECT_EQ(b, pH);
  EXPECT_EQ(c, pe);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(e, 0.0f);
  EXPECT_EQ(Remembered_Asymmetric_Peak.Setup_Count, setups);
}

TEST(Asymmetric, UnitAreaAtLowAndHighAngles) {
  Init_Profile_Quadrature();
  struct Case {
    float t0, SL, DL, H, eta;
  };
  for (const Case c : {Case{8.0f, 0.03f, 0.02f, 0.1f, 0.2f}, Case{30.0f, 0.01f, 0.01f, 0.15f, 0.5f},
                       Case{45.0f, 0.05f, 0.0f, 0.2f, 0.0f}, Case{120.0f, 0.04f, 0.03f, 0.3f, 0.3f},
                       Case{3.0f, 0.02f, 0.015f, 0.05f, 0.1f}}) {
    // The Lorentzian share of the area outside the range is taken off.
    const double lo = std::max(0.0, c.t0 - 400.0 * c.H), hi = c.t0 + 400.0 * c.H;
    const double inside =
        (1 - c.eta) +
        c.eta / M_PI * (std::atan(2 * (hi - c.t0) / c.H) + std::atan(2 * (c.t0 - lo) / c.H));
    const double area = Integrate(
        [&](double x) { return Asym(c.eta, c.H, c.SL, c.DL, static_cast<float>(x), c.t0).F; }, lo,
        hi, 1e-10);
    EXPECT_NEAR(area, inside, 1e-4) << c.t0;
  }
}

TEST(Asymmetric, DerivativesAgreeWithCentralDifferences) {
  Init_Profile_Quadrature();
  struct Case {
    float x, t0, SL, DL, H, eta;
    bool sum_form;
  };
  // Cases away from a change of quadrature order (where F steps); small
  // steps in S_L and D_L, since F has kinks where a point crosses the
  // inflection angle.  With
  // D_L = 0 and no sum form a change of D_L changes the form itself, so
  // only dF/dS_L is compared there.
  for (const Case c : {Case{19.95f, 20.0f, 0.02f, 0.01f, 0.2f, 0.3f, false},
                       Case{19.7f, 20.0f, 0.01f, 0.02f, 0.2f, 0.3f, false},
                       Case{39.7f, 40.0f, 0.03f, 0.015f, 0.3f, 0.6f, false},
                       Case{59.9f, 60.0f, 0.04f, 0.01f, 0.25f, 0.2f, true},
                       Case{29.8f, 30.0f, 0.04f, 0.0f, 0.3f, 0.4f, false},
                       Case{130.3f, 130.0f, 0.03f, 0.02f, 0.3f, 0.5f, false}}) {
    const Asym_Result r = Asym(c.eta, c.H, c.SL, c.DL, c.x, c.t0, c.sum_form);
    auto F = [&](float eta, float H, float SL, float DL) {
      return static_cast<double>(Asym(eta, H, SL, DL, c.x, c.t0, c.sum_form).F);
    };
    const double scale = r.F / c.H;
    Expect_Derivative(
        r.d2t,
        Central([&](float t) { return Asym(c.eta, c.H, c.SL, c.DL, c.x, t, c.sum_form).F; }, c.t0,
                5e-4f),
        scale, 1e-2, "dF/d2theta0");
    Expect_Derivative(r.dH, Central([&](float t) { return F(c.eta, t, c.SL, c.DL); }, c.H, 2e-3f),
                      scale, 5e-3, "dF/dH");
    Expect_Derivative(r.deta, Central([&](float t) { return F(t, c.H, c.SL, c.DL); }, c.eta, 1e-2f),
                      r.F, 5e-3, "dF/deta");
    Expect_Derivative(r.dSL, Central([&](float t) { return F(c.eta, c.H, t, c.DL); }, c.SL, 5e-4f),
                      r.F / c.SL, 2e-2, "dF/dS_L");
    if (c.DL > 0.0f || c.sum_form) {
      Expect_Derivative(r.dDL,
                        Central([&](float t) { return F(c.eta, c.H, c.SL, t); }, c.DL, 5e-4f),
                        r.F / c.SL, 2e-2, "dF/dD_L");
    }
  }
}

// The profile against scipy's adaptive quadrature of the same weight, on
// both sides of 90 degrees: above it the extent 2theta0 - 2phi_min is
// negative, and a rule chosen by the signed extent took 6 points (1.8 % of
// the peak off at 130 degrees, 3.5 % at 150, 7 % at 165).  Errors are
// measured against the peak's largest value.
TEST(Asymmetric, AgreesWithAdaptiveQuadratureOnBothSidesOf90) {
  Init_Profile_Quadrature();
  struct Peak {
    float eta, H, P1, P2, t0;
    bool operator<(const Peak& o) const {
      return std::tie(eta, H, P1, P2, t0) < std::tie(o.eta, o.H, o.P1, o.P2, o.t0);
    }
  };
  std::map<Peak, std::vector<std::pair<float, double>>> peaks;
  for (const auto& f : Reference().at("fcj"))
    peaks[{std::stof(f[0]), std::stof(f[1]), std::stof(f[2]), std::stof(f[3]), std::stof(f[4])}]
        .push_back({std::stof(f[5]), std::stod(f[6])});
  ASSERT_EQ(peaks.size(), 18u);
  for (const auto& [p, points] : peaks) {
    SCOPED_TRACE(testing::Message() << "2theta0 " << p.t0 << " eta " << p.eta);
    double top = 0.0, worst = 0.0;
    for (const auto& [x, want] : points) top = std::max(top, want);
    for (const auto& [x, want] : points) {
      const Asym_Result r = Asym(p.eta, p.H, p.P1, p.P2, x, p.t0);
      worst = std::max(worst, std::abs(r.F - want) / top);
    }
    EXPECT_LT(worst, 2e-3);
  }
}

// F(2theta; 2theta0) = F(180 - 2theta; 180 - 2theta0): the weight is the
// mirror image of itself about 90 degrees.
TEST(Asymmetric, MirrorImageAbout90Degrees) {
  Init_Profile_Quadrature();
  for (const float t0 : {15.0f, 30.0f, 50.0f, 70.0f, 89.0f})
    for (const float dx : {-1.0f, -0.4f, -0.1f, 0.0f, 0.05f}) {
      SCOPED_TRACE(testing::Message() << t0 << " " << dx);
      const Asym_Result low = Asym(0.4f, 0.12f, 0.03f, 0.02f, t0 + dx, t0);
      const Asym_Result high = Asym(0.4f, 0.12f, 0.03f, 0.02f, 180.0f - (t0 + dx), 180.0f - t0);
      const float peak = Asym(0.4f, 0.12f, 0.03f, 0.02f, t0, t0).F;
      EXPECT_NEAR(high.F, low.F, 2e-4f * peak);
      EXPECT_NEAR(high.d2t, -low.d2t, 2e-3f * std::abs(low.d2t) + 1e-3f * peak);
    }
}

TEST(Asymmetric, PeakIsSetUpOncePerReflection) {
  Init_Profile_Quadrature();
  const auto& p = Remembered_Asymmetric_Peak;
  Asym(0.3f, 0.2f, 0.02f, 0.01f, 25.0f, 25.0f);
  const long first = p.Setup_Count;
  Asym(0.3f, 0.2f, 0.02f, 0.01f, 25.1f, 25.0f);
  Asym(0.3f, 0.2f, 0.02f, 0.01f, 24.8f, 25.0000005f);  // a change of <= 1e-6 is none
  Asym(0.3f, 0.2f, 0.02f, 0.01f, 24.8f, 25.0f, true);  // nor is sum_form
  EXPECT_EQ(p.Setup_Count, first);
  Asym(0.3f, 0.2f, 0.02f, 0.011f, 24.8f, 25.0f);
  EXPECT_EQ(p.Setup_Count, first + 1);
  EXPECT_EQ(p.D_L, 0.011f);
}

TEST(Asymmetric, OrderFollowsTheAngularExtent) {
  Init_Profile_Quadrature();
  const auto& p = Remembered_Asymmetric_Peak;
  struct Case {
    float t0, SL, DL;
    int order;
  };
  // Beyond 90 degrees the extent is negative: its size chooses, as the
  // mirror peak's at 180 - 2theta0 does (60 and 120 alike).
  for (const Case c :
       {Case{120.0f, 0.03f, 0.02f, 0}, Case{60.0f, 0.03f, 0.02f, 0}, Case{165.0f, 0.03f, 0.02f, 0},
        Case{60.0f, 0.001f, 0.0009f, 6}, Case{30.0f, 0.01f, 0.01f, 0}, Case{10.0f, 0.05f, 0.05f, 0},
        Case{2.0f, 0.1f, 0.05f, 1000}}) {
    Asym(0.2f, 0.1f, c.SL, c.DL, c.t0, c.t0);
    const int k = static_cast<int>(std::abs(c.t0 - p.Two_Phi_Min) * 1000.0f);
    int expected = 1000;
    for (const int n : Quad_Orders)
      if (k <= n) {
        expected = n;
        break;
      }
    if (c.order != 0) {
      EXPECT_EQ(expected, c.order) << c.t0;
    }
    EXPECT_EQ(p.Order, expected) << c.t0;
    EXPECT_EQ(p.Half_Order, expected / 2);
    int block = 0;
    while (Quad_Orders[block] != expected) ++block;
    EXPECT_EQ(p.Block_Start, Quad_Offsets[block]);
  }
}

TEST(Asymmetric, EdgeGeometries) {
  Init_Profile_Quadrature();
  const auto& p = Remembered_Asymmetric_Peak;
  // Equal parameters: the inflection point is the peak itself.
  Asym(0.2f, 0.1f, 0.01f, 0.01f, 30.0f, 30.0f);
  EXPECT_EQ(p.Two_Phi_Infl, 30.0f);
  EXPECT_LT(p.Two_Phi_Min, 30.0f);
  // D_L = 0 without sum_form: the one ratio is split into equal halves.
  Asym(0.2f, 0.1f, 0.04f, 0.0f, 30.0f, 30.0f);
  EXPECT_EQ(p.P1, 0.02f);
  EXPECT_EQ(p.P2, 0.02f);
  // A huge asymmetry near 180 degrees puts 2phi_min at 180.
  const Asym_Result r = Asym(0.2f, 0.3f, 0.5f, 0.4f, 170.0f, 170.0f);
  EXPECT_EQ(p.Two_Phi_Min, 180.0f);
  EXPECT_TRUE(std::isfinite(r.F));
  // At 90 degrees the weight has no extent: the pseudo-Voigt, finite
  // derivatives (the text's normalisation takes ln 0 there).
  for (const float t0 : {90.0f, 89.9999f, 90.00005f}) {
    const Asym_Result q = Asym(0.3f, 0.2f, 0.03f, 0.02f, t0 + 0.05f, t0);
    float a, b, c, pv;
    Profile_Pseudo_Voigt(t0 + 0.05f, t0, 0.3f, 0.2f, a, b, c, pv);
    EXPECT_NEAR(q.F, pv, 1e-4f * pv) << t0;
    for (const float v : {q.d2t, q.dH, q.deta, q.dSL, q.dDL}) EXPECT_TRUE(std::isfinite(v)) << t0;
  }
  // Both ratios zero in the sum form: P2 = 0 is the limit of no asymmetry.
  const Asym_Result z = Asym(0.3f, 0.2f, 0.0f, 0.0f, 40.05f, 40.0f, true);
  float a, b, c, pv;
  Profile_Pseudo_Voigt(40.05f, 40.0f, 0.3f, 0.2f, a, b, c, pv);
  EXPECT_EQ(z.F, pv);
  // A point far from every convolution angle gets Lorentzian tails only.
  const Asym_Result far = Asym(0.5f, 0.1f, 0.02f, 0.01f, 25.0f, 40.0f);
  const Asym_Result gauss_only = Asym(0.0f, 0.1f, 0.02f, 0.01f, 25.0f, 40.0f);
  EXPECT_GT(far.F, 0.0f);
  EXPECT_EQ(gauss_only.F, 0.0f);
}

// ---------------------------------------------------------------------------
// Time-of-flight profiles
// ---------------------------------------------------------------------------

namespace {

constexpr float Sigma2_Per_H2 = 0.18033688f;

struct Lorentz_Switch {
  explicit Lorentz_Switch(bool on) { Tof_Lorentzian_On = on; }
  ~Lorentz_Switch() { Tof_Lorentzian_On = false; }
};

}  // namespace

TEST(BackToBack, GaussianAndLorentzianConvolutionsAgreeWithQuadrature) {
  for (const auto& r : Reference().at("btbg")) {
    const float delta = Number(r[0]), alpha = Number(r[1]), beta = Number(r[2]),
                sigma2 = Number(r[3]);
    const double ref = Number(r[4]);
    float dp;
    Profile_TOF_BtB_Gauss_Dp(delta, alpha, beta, sigma2, dp);
    EXPECT_NEAR(dp, ref, 2e-6 * ref + 1e-12) << delta << " " << sigma2;
    float sp;
    Lorentz_Switch off(false);
    Profile_TOF_BtB_Gauss(delta, alpha, beta, std::sqrt(sigma2 / Sigma2_Per_H2), 0.7f, sp);
    EXPECT_NEAR(sp, ref, 2e-5 * ref + 1e-12) << delta << " " << sigma2;
  }
  Lorentz_Switch on(true);
  for (const auto& r : Reference().at("btbl")) {
    const float delta = Number(r[0]), alpha = Number(r[1]), beta = Number(r[2]), H = Number(r[3]);
    float v;
    Profile_TOF_BtB_Gauss(delta, alpha, beta, H, 1.0f, v);
    EXPECT_NEAR(v, Number(r[4]), 1e-5 * Number(r[4])) << delta;
  }
}

TEST(BackToBack, UnitAreaAndSymmetry) {
  for (const bool lorentz : {false, true}) {
    Lorentz_Switch s(lorentz);
    const float alpha = 0.4f, beta = 0.06f, H = 6.0f, eta = 0.4f;
    auto f = [&](double d) {
      float v;
      Profile_TOF_BtB_Gauss(static_cast<float>(d), alpha, beta, H, eta, v);
      return static_cast<double>(v);
    };
    const double X = 20000.0;
    const double inside = lorentz ? (1 - eta) + eta * 2 / M_PI * std::atan(2 * X / H) : 1.0;
    EXPECT_NEAR(Integrate(f, -X, X, 1e-11), inside, 1e-4) << lorentz;
    for (const float d : {1.5f, 7.0f, 30.0f}) {
      float a, b;
      Profile_TOF_BtB_Gauss(d, 0.2f, 0.2f, H, eta, a);
      Profile_TOF_BtB_Gauss(-d, 0.2f, 0.2f, H, eta, b);
      EXPECT_NEAR(a, b, 1e-6f * a) << d;
    }
  }
}

TEST(BackToBack, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    float delta, alpha, beta, H, eta;
    bool lorentz;
  };
  for (const Case c :
       {Case{-2.0f, 0.5f, 0.05f, 5.0f, 0.0f, false}, Case{8.0f, 0.3f, 0.04f, 4.0f, 0.0f, false},
        Case{3.0f, 0.4f, 0.06f, 6.0f, 0.35f, true}, Case{-10.0f, 0.8f, 0.1f, 3.0f, 0.8f, true}}) {
    Lorentz_Switch s(c.lorentz);
    Tof_Derivatives d;
    float v;
    Profile_TOF_BtB_Gauss(c.delta, c.alpha, c.beta, c.H, c.eta, v, d);
    auto F = [&](float delta, float alpha, float beta, float H, float eta) {
      float w;
      Profile_TOF_BtB_Gauss(delta, alpha, beta, H, eta, w);
      return static_cast<double>(w);
    };
    const double tol = 3e-3;
    Expect_Derivative(
        d.D_Delta,
        Central([&](float t) { return F(t, c.alpha, c.beta, c.H, c.eta); }, c.delta, 1e-2f),
        v / c.H, tol, "d/ddelta");
    Expect_Derivative(d.D_Alpha,
                      Central([&](float t) { return F(c.delta, t, c.beta, c.H, c.eta); }, c.alpha,
                              1e-3f * c.alpha),
                      v / c.alpha, tol, "d/dalpha");
    Expect_Derivative(d.D_Beta,
                      Central([&](float t) { return F(c.delta, c.alpha, t, c.H, c.eta); }, c.beta,
                              1e-3f * c.beta),
                      v / c.beta, tol, "d/dbeta");
    const double dH =
        Central([&](float t) { return F(c.delta, c.alpha, c.beta, t, c.eta); }, c.H, 1e-2f);
    Expect_Derivative(d.D_H, dH, v / c.H, tol, "d/dH");
    EXPECT_NEAR(d.D_Sigma2, d.D_H / (2 * Sigma2_Per_H2 * c.H), 1e-6 * std::abs(d.D_H));
    if (c.lorentz) {
      Expect_Derivative(
          d.D_Eta,
          Central([&](float t) { return F(c.delta, c.alpha, c.beta, c.H, t); }, c.eta, 1e-2f), v,
          tol, "d/deta");
    } else {
      EXPECT_EQ(d.D_Eta, 0.0f);
    }
    // The double-precision routine from the variance.
    Tof_Gauss_Derivatives g;
    const float s2 = c.H * c.H * Sigma2_Per_H2;
    float w;
    Profile_TOF_BtB_Gauss_Dp(c.delta, c.alpha, c.beta, s2, w, g);
    auto G = [&](float sigma2) {
      float x;
      Profile_TOF_BtB_Gauss_Dp(c.delta, c.alpha, c.beta, sigma2, x);
      return static_cast<double>(x);
    };
    Expect_Derivative(g.D_Sigma2, Central(G, s2, 1e-3f * s2), w / s2, tol, "dp d/dsigma2");
    EXPECT_NEAR(g.D_H, g.D_Sigma2 * 2 * std::sqrt(Sigma2_Per_H2 * s2), 1e-6 * std::abs(g.D_H));
  }
}

TEST(BackToBack, SwitchAndTails) {
  Tof_Derivatives d;
  float a, b;
  {
    Lorentz_Switch off(false);  // eta has no effect
    Profile_TOF_BtB_Gauss(2.0f, 0.4f, 0.05f, 5.0f, 0.7f, a, d);
    Profile_TOF_BtB_Gauss(2.0f, 0.4f, 0.05f, 5.0f, 0.0f, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(d.D_Eta, 0.0f);
  }
  {
    Lorentz_Switch on(true);  // eta = 1: the Lorentzian part only
    Tof_Derivatives l;
    Profile_TOF_BtB_Gauss(-400.0f, 0.4f, 0.05f, 5.0f, 1.0f, a, l);
    EXPECT_GT(a, 0.0f);
    EXPECT_FLOAT_EQ(l.D_Eta, a - 0.0f);  // Omega_L - Omega_G, the Gaussian being 0 there
  }
  Tof_Gauss_Derivatives g{1, 1, 1, 1, 1};  // overwritten with zeros
  Profile_TOF_BtB_Gauss_Dp(-2000.0f, 0.5f, 0.05f, 4.0f, a, g);
  EXPECT_LE(a, 1e-30f);
  EXPECT_EQ(g.D_Alpha, 0.0f);
  EXPECT_EQ(g.D_Beta, 0.0f);
  EXPECT_EQ(g.D_Delta, 0.0f);
  EXPECT_EQ(g.D_Sigma2, 0.0f);
  EXPECT_EQ(g.D_H, 0.0f);
}

// ---------------------------------------------------------------------------
// Ikeda-Carpenter
// ---------------------------------------------------------------------------

TEST(IkedaCarpenter, ConvolutionsAgreeWithQuadrature) {
  const auto& ref = Reference();
  for (const char* tag : {"icg", "icl"}) {
    Lorentz_Switch s(std::string(tag) == "icl");
    for (const auto& r : ref.at(tag)) {
      const float delta = Number(r[0]), alpha = Number(r[1]), beta = Number(r[2]),
                  kappa = Number(r[3]), lambda = Number(r[4]), H = Number(r[5]);
      float v;
      // The wavelength as the product of its two factors.
      Profile_TOF_BtB_PV(delta, lambda / 2, alpha, beta, H, 1.0f, kappa, 2.0f, v);
      EXPECT_NEAR(v, Number(r[6]), 2e-5 * Number(r[6]) + 1e-12) << tag << " " << delta;
    }
  }
  for (const auto& r : ref.at("icarea")) EXPECT_NEAR(Number(r[4]), 1.0, 1e-10);
}

TEST(IkedaCarpenter, UnitArea) {
  for (const bool lorentz : {false, true}) {
    Lorentz_Switch s(lorentz);
    const float alpha = 0.3f, beta = 0.04f, kappa = 40.0f, lambda = 1.8f, H = 5.0f, eta = 0.3f;
    auto f = [&](double d) {
      float v;
      Profile_TOF_BtB_PV(static_cast<float>(d), lambda, alpha, beta, H, eta, kappa, 1.0f, v);
      return static_cast<double>(v);
    };
    const double X = 40000.0;
    const double inside = lorentz ? (1 - eta) + eta * 2 / M_PI * std::atan(2 * X / H) : 1.0;
    EXPECT_NEAR(Integrate(f, -X, X, 1e-11), inside, 1e-4) << lorentz;
  }
}

TEST(IkedaCarpenter, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    float delta, alpha, beta, H, eta, kappa, lambda;
    bool lorentz;
  };
  for (const Case c : {Case{4.0f, 0.25f, 0.03f, 4.0f, 0.0f, 40.0f, 1.5f, false},
                       Case{12.0f, 0.4f, 0.05f, 3.0f, 0.0f, 20.0f, 2.0f, false},
                       Case{6.0f, 0.25f, 0.03f, 4.0f, 0.4f, 40.0f, 1.5f, true},
                       Case{-3.0f, 0.3f, 0.06f, 5.0f, 0.7f, 30.0f, 2.5f, true}}) {
    Lorentz_Switch s(c.lorentz);
    Ikeda_Carpenter_Derivatives d;
    float v;
    Profile_TOF_BtB_PV(c.delta, c.lambda, c.alpha, c.beta, c.H, c.eta, c.kappa, 1.0f, v, d);
    auto F = [&](float delta, float alpha, float beta, float H, float eta, float kappa) {
      float w;
      Profile_TOF_BtB_PV(delta, c.lambda, alpha, beta, H, eta, kappa, 1.0f, w);
      return static_cast<double>(w);
    };
    const double tol = 3e-3;
    Expect_Derivative(d.D_Delta,
                      Central([&](float t) { return F(t, c.alpha, c.beta, c.H, c.eta, c.kappa); },
                              c.delta, 1e-2f),
                      v / c.H, tol, "d/ddelta");
    Expect_Derivative(d.D_Alpha,
                      Central([&](float t) { return F(c.delta, t, c.beta, c.H, c.eta, c.kappa); },
                              c.alpha, 1e-3f * c.alpha),
                      v / c.alpha, tol, "d/dalpha");
    Expect_Derivative(d.D_Beta,
                      Central([&](float t) { return F(c.delta, c.alpha, t, c.H, c.eta, c.kappa); },
                              c.beta, 1e-3f * c.beta),
                      v / c.beta, tol, "d/dbeta");
    Expect_Derivative(
        d.D_H,
        Central([&](float t) { return F(c.delta, c.alpha, c.beta, t, c.eta, c.kappa); }, c.H,
                1e-2f),
        v / c.H, tol, "d/dH");
    Expect_Derivative(d.D_Kappa,
                      Central([&](float t) { return F(c.delta, c.alpha, c.beta, c.H, c.eta, t); },
                              c.kappa, 1e-3f * c.kappa),
                      v / c.kappa, tol, "d/dkappa");
    EXPECT_NEAR(d.D_Sigma2, d.D_H / (2 * Sigma2_Per_H2 * c.H), 1e-6 * std::abs(d.D_H));
    if (c.lorentz) {
      Expect_Derivative(
          d.D_Eta,
          Central([&](float t) { return F(c.delta, c.alpha, c.beta, c.H, t, c.kappa); }, c.eta,
                  1e-2f),
          v, tol, "d/deta");
    } else {
      EXPECT_EQ(d.D_Eta, 0.0f);
    }
  }
}

TEST(IkedaCarpenter, VanishingDenominatorsTakeTheLimit) {
  // beta at 0.95 alpha, alpha and 1.05 alpha: the value and its derivatives
  // stay finite and continuous with the neighbouring betas.
  for (const bool lorentz : {false, true}) {
    Lorentz_Switch s(lorentz);
    const float alpha = 0.2f;
    for (const float factor : {0.95f, 1.0f, 1.05f}) {
      const float beta = alpha * factor;
      Ikeda_Carpenter_Derivatives at, lo, hi;
      float v, vl, vh;
      Profile_TOF_BtB_PV(5.0f, 1.0f, alpha, beta, 4.0f, 0.3f, 40.0f, 2.0f, v, at);
      Profile_TOF_BtB_PV(5.0f, 1.0f, alpha, beta * 0.999f, 4.0f, 0.3f, 40.0f, 2.0f, vl, lo);
      Profile_TOF_BtB_PV(5.0f, 1.0f, alpha, beta * 1.001f, 4.0f, 0.3f, 40.0f, 2.0f, vh, hi);
      EXPECT_TRUE(std::isfinite(v)) << factor;
      EXPECT_NEAR(v, (vl + vh) / 2, 1e-4f * v) << factor;
      auto fields = [](const Ikeda_Carpenter_Derivatives& d) {
        return std::array<float, 5>{d.D_Alpha, d.D_Beta, d.D_Delta, d.D_H, d.D_Kappa};
      };
      const auto a = fields(at), l = fields(lo), u = fields(hi);
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(std::isfinite(a[i])) << factor;
        EXPECT_NEAR(a[i], (l[i] + u[i]) / 2, 2e-3f * std::abs(l[i]) + 1e-7f) << factor << " " << i;
      }
    }
  }
}

TEST(IkedaCarpenter, EdgesOfTheModel) {
  Ikeda_Carpenter_Derivatives d;
  float v, w;
  // No storage (R -> 0 for a tiny kappa): the fast rates alone, and kappa
  // has no effect.
  Profile_TOF_BtB_PV(6.0f, 1.0f, 0.25f, 0.03f, 4.0f, 0.0f, 1e-3f, 1.0f, v, d);
  Profile_TOF_BtB_PV(6.0f, 1.0f, 0.25f, 0.09f, 4.0f, 0.0f, 1e-3f, 1.0f, w);
  EXPECT_FLOAT_EQ(v, w);
  EXPECT_EQ(d.D_Kappa, 0.0f);
  // Switch off: eta has no effect.
  Profile_TOF_BtB_PV(6.0f, 1.0f, 0.25f, 0.03f, 4.0f, 0.8f, 40.0f, 1.5f, v, d);
  Profile_TOF_BtB_PV(6.0f, 1.0f, 0.25f, 0.03f, 4.0f, 0.0f, 40.0f, 1.5f, w);
  EXPECT_EQ(v, w);
  EXPECT_EQ(d.D_Eta, 0.0f);
  // Far to the left the asymptotic branch keeps the product finite; the
  // Gaussian terms vanish there while d/dalpha keeps Omega/alpha.
  Profile_TOF_BtB_PV(-400.0f, 1.0f, 0.25f, 0.03f, 4.0f, 0.0f, 40.0f, 1.5f, v, d);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_GE(v, 0.0f);
  EXPECT_FLOAT_EQ(d.D_Alpha, v / 0.25f);
  EXPECT_EQ(d.D_Delta, 0.0f);
}
