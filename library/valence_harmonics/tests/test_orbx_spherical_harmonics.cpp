// Tests of the harmonics and radial functions: real spherical harmonics,
// Legendre functions and spherical Bessel functions against SciPy on random
// arguments, the density factors against the rule that defines them, Slater
// integrals against quadrature (tests/data/harmonics_reference.txt, made by
// tools/valence_harmonics/make_harmonics_reference.py), cubic harmonics by
// their invariance under the rotations of each cubic point group, and the
// values at the edges.
#include "valence_harmonics/orbx_spherical_harmonics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reflections_patterns/tests/support/reference_data.h"
#include "symmetry/orbx_space_groups.h"

using namespace ORBX_Spherical_Harmonics;
using Test_Support::Number;

namespace {

// The static local is filled on the first call and kept, so the tests share one parsed copy of the
// file. They take a section by its key, and each row is a list of text fields.
const auto& Reference() {
  static const auto r = Test_Support::Read_Reference("harmonics_reference.txt");
  return r;
}

int Int(const std::string& s) { return std::stoi(s); }
// Arguments are rounded to single precision here, before the call, while expected values go
// through Number and stay in double, so the tolerances have to cover single-precision arguments.
float Real(const std::string& s) { return std::stof(s); }

constexpr double Pi = 3.141592653589793;

}  // namespace

// ---------------------------------------------------------------------------
// Real spherical harmonics and Legendre functions
// ---------------------------------------------------------------------------

TEST(RealHarmonics, LegendreFunctionsAgreeWithScipy) {
  for (const auto& r : Reference().at("plm")) {
    const double want = Number(r[3]);
    // Legendre values grow quickly with l and m, so the bound is mainly relative; the 1e-6 keeps
    // it usable where the function passes near zero. For an expected 2.25 the allowance is 6.75e-5
    // + 1e-6 = 6.85e-5.
    EXPECT_NEAR(Legendre_Plm(Int(r[0]), Int(r[1]), Real(r[2])), want, 3e-5 * std::abs(want) + 1e-6)
        << "l " << r[0] << " m " << r[1] << " x " << r[2];
  }
}

TEST(RealHarmonics, HarmonicsOfVectorsAndAnglesAgreeWithScipy) {
  for (const auto& r : Reference().at("rsh")) {
    const Vector3 v = {Real(r[3]), Real(r[4]), Real(r[5])};
    // The harmonics are normalised and stay of order one, so a purely absolute bound is enough.
    // The vector need not have unit length.
    EXPECT_NEAR(Real_Spherical_Harmonic(Int(r[0]), Int(r[1]), Int(r[2]), v), Number(r[6]), 3e-5)
        << "l " << r[0] << " m " << r[1] << " p " << r[2];
  }
  // These rows give the direction as polar angle, then azimuth, both in degrees, so the expected
  // value sits one field earlier than in the vector rows.
  for (const auto& r : Reference().at("rsha"))
    EXPECT_NEAR(
        Real_Spherical_Harmonic_Angles(Int(r[0]), Int(r[1]), Int(r[2]), Real(r[3]), Real(r[4])),
        Number(r[5]), 2e-5)
        << "l " << r[0] << " m " << r[1] << " p " << r[2];
}

TEST(RealHarmonics, StatedValues) {
  // This is 1/sqrt(4 pi). The l = 0 harmonic is constant, so neither the direction nor the length
  // of the vector may change it, down to a length of 0.01.
  const float y00 = 0.2820948f;
  for (const Vector3& v : {Vector3{1, 0, 0}, Vector3{0.3f, -2, 5}, Vector3{0.01f, 0, 0}})
    EXPECT_NEAR(Real_Spherical_Harmonic(0, 0, 1, v), y00, 1e-7);
  EXPECT_EQ(Real_Spherical_Harmonic(0, 0, 1, {0, 0, 0}), 0.0f);
  // A vector this short, about 0.0017 long, counts as having no direction, and the result is 0
  // even for the constant harmonic. The vector of length 0.01 above is still accepted.
  EXPECT_EQ(Real_Spherical_Harmonic(0, 0, 1, {0.001f, 0.001f, 0.001f}), 0.0f);
  EXPECT_NEAR(Real_Spherical_Harmonic(1, 1, 1, {1, 0, 0}), -0.4886025f, 1e-7);  // Condon-Shortley
  EXPECT_NEAR(Real_Spherical_Harmonic(1, 1, -1, {1, 0, 0}), 0.0f, 1e-7);
  // With p = -1 the azimuth enters through sin(m phi) instead of cos(m phi). The x axis therefore
  // gives 0, and the y axis gives what p = 1 gives on x, with the same sign.
  EXPECT_NEAR(Real_Spherical_Harmonic(1, 1, -1, {0, 1, 0}), -0.4886025f, 1e-7);
  // On the polar axis phi is 0: sqrt((2l+1)/4 pi) for m = 0, 0 for m > 0.
  for (int l = 0; l <= 8; ++l) {
    EXPECT_NEAR(Real_Spherical_Harmonic(l, 0, 1, {0, 0, 3}), std::sqrt((2 * l + 1) / (4 * Pi)),
                2e-6);
    // For m > 0 the harmonic carries a factor sin(theta)^m, which vanishes on the axis, and the
    // zero is required exactly, not within a tolerance.
    for (int m = 1; m <= l; ++m) EXPECT_EQ(Real_Spherical_Harmonic(l, m, 1, {0, 0, 3}), 0.0f);
  }
  // At 90 degrees P(2,0) is -1/2, so the value is -sqrt(5/(4 pi))/2 = -0.3153916. With m = 0 the
  // azimuth of 37 degrees must have no effect.
  EXPECT_NEAR(Real_Spherical_Harmonic_Angles(2, 0, 1, 90, 37), -0.3153916f, 1e-7);
  // There is no sine harmonic for m = 0, because sin(0) is 0. All three entry points must return
  // an exact zero for that combination at whatever l.
  for (int l = 0; l <= 6; ++l) {
    EXPECT_EQ(Real_Spherical_Harmonic(l, 0, -1, {0.3f, 0.4f, 0.5f}), 0.0f);
    EXPECT_EQ(Real_Spherical_Harmonic_Angles(l, 0, -1, 33, 71), 0.0f);
    EXPECT_EQ(Density_Normalized_Harmonic(l, 0, -1, {0.3f, 0.4f, 0.5f}), 0.0f);
  }
  // An argument outside -1 to 1 gives 0, as do m > l and negative m further down. Callers get no
  // separate error from these cases, only the zero.
  EXPECT_EQ(Legendre_Plm(3, 1, 1.5f), 0.0f);
  // P(2,2) is 3(1 - x^2), here 3 * 0.75 = 2.25.
  EXPECT_FLOAT_EQ(Legendre_Plm(2, 2, 0.5f), 2.25f);
  EXPECT_EQ(Legendre_Plm(2, 3, 0.5f), 0.0f);
  EXPECT_EQ(Legendre_Plm(2, -1, 0.5f), 0.0f);
}

TEST(RealHarmonics, NearlyUnitVectorsAreUsedAsTheyStand) {
  // Squared length 1.00001 is used unnormalised, 1.0001 normalised: Y(1,0)
  // is N z of the vector as used.
  const double n10 = std::sqrt(3 / (4 * Pi));
  for (double s2 : {1.00001, 1.0001}) {
    const float s = static_cast<float>(std::sqrt(s2));
    const Vector3 v = {0.6f * s, 0, 0.8f * s};
    // The two treatments can be told apart at this tolerance. For a squared length of 1.00001, z
    // is about 0.800004 as it stands against 0.8 normalised, which moves the harmonic by about
    // 2e-6, ten times the 2e-7 allowed.
    const float z = s2 < 1.00002 ? v[2] : 0.8f;
    EXPECT_NEAR(Real_Spherical_Harmonic(1, 0, 1, v), n10 * z, 2e-7) << s2;
  }
  // Along the axis a z rounded a little beyond 1 is the axis, not outside
  // the Legendre function's domain.
  EXPECT_NEAR(Real_Spherical_Harmonic(0, 0, 1, {0, 0, 1.00001f}), 0.2820948f, 1e-7);
  // The squared length is about 1.000018, under the 1.00002 used above, so the vector is not
  // normalised and its cosine would lie just below -1. Since l = 2 is even, the lower pole has the
  // same positive value as the upper one.
  EXPECT_NEAR(Real_Spherical_Harmonic(2, 0, 1, {0, 0, -1.000009f}), std::sqrt(5 / (4 * Pi)), 1e-6);
}

TEST(DensityHarmonics, FactorsFollowTheirRule) {
  // T = (2 - delta(l, 0)) / integral of |Y| over the sphere, to 1.3e-5.
  for (const auto& r : Reference().at("absint")) {
    const int l = Int(r[0]), m = Int(r[1]);
    // For l = 0 the integral of |Y| is 4 pi * 0.2820948 = 3.544908, so the factor is 1/3.544908 =
    // 0.2820948.
    const double rule = (l == 0 ? 1.0 : 2.0) / Number(r[2]);
    EXPECT_NEAR(Density_Harmonic_Factor(l, m, 1), rule, 1.3e-5 * rule) << l << " " << m;
    if (m > 0) {
      // The third argument is 1 for the cosine type and 2 for the sine type. For m > 0 one is the
      // other turned about z, so both have the same integral of |Y| and must follow the same rule.
      EXPECT_NEAR(Density_Harmonic_Factor(l, m, 2), rule, 1.3e-5 * rule) << l << " " << m;
    } else {
      EXPECT_EQ(Density_Harmonic_Factor(l, m, 2), 0.0);
    }
  }
  EXPECT_EQ(Density_Harmonic_Factor(3, 4, 1), 0.0);
  // The two planes keep their own last digits.
  EXPECT_EQ(Density_Harmonic_Factor(3, 3, 1), 0.71929145);
  // The cosine and sine entries differ by only 1.8e-7, far inside the tolerance of the rule check
  // above. Exact comparison is what would show the two being swapped or merged.
  EXPECT_EQ(Density_Harmonic_Factor(3, 3, 2), 0.71929127);
  EXPECT_EQ(Density_Harmonic_Factor(10, 10, 2), 0.88188988);
}

TEST(DensityHarmonics, NormalisedHarmonicsAndTheirDomain) {
  const Vector3 v = {0.2f, -0.7f, 0.4f};
  // For l = 0 both the harmonic and its density factor are 1/sqrt(4 pi), so their product is 1/(4
  // pi), about 0.0795775.
  EXPECT_NEAR(Density_Normalized_Harmonic(0, 0, 1, v), 1 / (4 * Pi), 1e-7);
  // Order 10 is the highest with density factors, so order 11 gives 0, and so does m > l on the
  // next line.
  EXPECT_EQ(Density_Normalized_Harmonic(11, 0, 1, v), 0.0f);
  EXPECT_EQ(Density_Normalized_Harmonic(3, 4, 1, v), 0.0f);
  for (int l = 1; l <= 10; ++l)
    for (int m = 0; m <= l; ++m)
      for (int p : {1, -1}) {
        // The two functions name the type differently: the harmonic takes p = 1 or -1, the factor
        // table 1 or 2. For m = 0 with p = -1 both sides are 0.
        const double want =
            Real_Spherical_Harmonic(l, m, p, v) * Density_Harmonic_Factor(l, m, p > 0 ? 1 : 2);
        EXPECT_NEAR(Density_Normalized_Harmonic(l, m, p, v), want, 1e-6);
      }
  // Every p of 1 or more is the cosine type with the cosine factors.
  EXPECT_EQ(Density_Normalized_Harmonic(4, 2, 2, v), Density_Normalized_Harmonic(4, 2, 1, v));
}

// ---------------------------------------------------------------------------
// Cubic harmonics
// ---------------------------------------------------------------------------

TEST(CubicHarmonics, StatedValues) {
  for (const Vector3& v : {Vector3{0, 0, 1}, Vector3{1, 0, 0}, Vector3{0, 1, 0}})
    EXPECT_NEAR(Cubic_Harmonic(4, 1, v), 0.646360f, 2e-6);
  // The order 4 harmonic is proportional to x^4 + y^4 + z^4 - 3/5 on the unit sphere. That is 2/5
  // on an axis and -4/15 on the body diagonal, so this value is -2/3 of 0.646360.
  EXPECT_NEAR(Cubic_Harmonic(4, 1, {1, 1, 1}), -0.430907f, 2e-6);
  EXPECT_NEAR(Cubic_Harmonic(3, 1, {1, 1, 1}), 0.556298f, 2e-6);
  // Order 3 is proportional to xyz, so reversing y only turns the sign. It has a single harmonic,
  // and j = 5 selects it just as j = 1 does.
  EXPECT_NEAR(Cubic_Harmonic(3, 5, {1, -1, 1}), -0.556298f, 2e-6);
  EXPECT_NEAR(Cubic_Harmonic(6, 1, {1, 2, 3}), -0.039446f, 2e-6);
  EXPECT_NEAR(Cubic_Harmonic(6, 1, {2, 1, 3}), -0.039446f, 2e-6);
  EXPECT_NEAR(Cubic_Harmonic(6, 2, {1, 2, 3}), -0.267227f, 2e-6);
  // Exchanging x and y leaves (6,1) as it was but reverses (6,2). This is why (6,2) cannot belong
  // to a group with that exchange, such as m3m.
  EXPECT_NEAR(Cubic_Harmonic(6, 2, {2, 1, 3}), 0.267227f, 2e-6);
  EXPECT_EQ(Cubic_Harmonic(6, 7, {1, 2, 3}), Cubic_Harmonic(6, 2, {1, 2, 3}));
  // Orders for which no harmonic is provided give 0, negative ones included, without any error.
  for (int l : {1, 2, 5, 11, 13, 15, 17, 19, 21, -2})
    EXPECT_EQ(Cubic_Harmonic(l, 1, {0.3f, 0.5f, 0.8f}), 0.0f) << l;
  // Order 12 gives 0 through the angles but not through the vector on the next line, so the two
  // forms can be compared only at lower orders.
  EXPECT_EQ(Cubic_Harmonic_Angles(12, 1, 40, 50), 0.0f);
  EXPECT_NE(Cubic_Harmonic(12, 1, {0.3f, 0.5f, 0.8f}), 0.0f);
}

TEST(CubicHarmonics, AnglesFormMatchesVectorForm) {
  for (int l = 0; l <= 10; ++l)
    for (int j : {1, 2})
      for (float theta : {0.0f, 35.0f, 90.0f, 151.0f})
        for (float phi : {0.0f, 20.0f, 200.0f}) {
          const double t = theta * Pi / 180, f = phi * Pi / 180;
          const Vector3 v = {static_cast<float>(std::sin(t) * std::cos(f)),
                             static_cast<float>(std::sin(t) * std::sin(f)),
                             static_cast<float>(std::cos(t))};
          EXPECT_NEAR(Cubic_Harmonic_Angles(l, j, theta, phi), Cubic_Harmonic(l, j, v), 3e-6)
              << l << " " << j << " " << theta << " " << phi;
        }
}

TEST(CubicHarmonics, EachGroupAllowsExactlyItsInvariants) {
  // Every harmonic of order 10 or less, and the group of each point-group
  // text (the cubic cell makes fractional rotations Cartesian): a harmonic
  // is listed exactly when it is invariant under every rotation.
  const std::vector<std::pair<int, int>> all = {{0, 1}, {3, 1}, {4, 1}, {6, 1},  {6, 2}, {7, 1},
                                                {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}};
  const std::vector<std::pair<std::string, std::string>> groups = {{"23", "P 2 3"},
                                                                   {"m3", "P m -3"},
                                                                   {"432", "P 4 3 2"},
                                                                   {"-43m", "P -4 3 m"},
                                                                   {"m3m", "P m -3 m"}};
  // The directions lie on no rotation axis or mirror plane of the cubic groups. On such an element
  // a harmonic that is not invariant could still appear unchanged.
  const std::vector<Vector3> directions = {
      {0.3f, 0.5f, 0.8f}, {-0.9f, 0.2f, 0.35f}, {0.1f, -0.4f, -0.6f}};
  for (const auto& [text, symbol] : groups) {
    ORBX_Space_Groups::SpaceGroup_Record g;
    ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
    // The test must stop here on failure: with no operators the largest change below would stay 0
    // and every harmonic would pass as invariant.
    ASSERT_FALSE(ORBX_Space_Groups::Symmetry_Error) << symbol;
    Cubic_Harmonic_List lj{};
    int n = 0;
    pikout_lj_cubic(text, lj, n);
    ASSERT_FALSE(Err_Harmonics);
    for (const auto& [l, j] : all) {
      double worst = 0;
      for (const auto& op : g.Operators)
        for (const auto& v : directions) {
          // The rotated vector is built up by addition, so it has to start from zero for each
          // operator and direction. Only the rotation part of the operator is used, as a harmonic
          // depends on direction alone.
          Vector3 w{};
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) w[a] += static_cast<float>(op.Rotation[a][b]) * v[b];
          worst =
              std::max(worst, double(std::abs(Cubic_Harmonic(l, j, w) - Cubic_Harmonic(l, j, v))));
        }
      bool listed = false;
      // Only the first n entries of the list belong to this group; the rest must not be searched.
      for (int i = 0; i < n; ++i) listed = listed || (lj[i][0] == l && lj[i][1] == j);
      // Comparing the two truth values checks both directions: an invariant harmonic missing from
      // the list fails just as a listed one that changes does.
      EXPECT_EQ(worst < 1e-5, listed) << text << ": (" << l << "," << j << ") change " << worst;
    }
  }
}

TEST(CubicHarmonics, GroupListingAndErrors) {
  Cubic_Harmonic_List lj{};
  int n = -1;
  // Trailing blanks in the group text are accepted. The lines appear only because a unit is
  // passed; calls without one, or with unit 0, must write nothing.
  const auto lines =
      Test_Support::Written_Lines([&](int unit) { pikout_lj_cubic("m3m  ", lj, n, unit); });
  EXPECT_EQ(n, 5);
  EXPECT_EQ(lines,
            (std::vector<std::string>{" => Allowed cubic harmonics for point group < Oh, m3m >",
                                      " => Five coefficients",
                                      "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)"}));
  const std::vector<std::pair<std::string, int>> counts = {
      {"23", 11}, {"m3", 7}, {"432", 6}, {"-43m", 8}, {"m3m", 5}};
  for (const auto& [symbol, count] : counts) {
    const std::string& text = symbol;
    const auto quiet = Test_Support::Written_Lines([&](int) { pikout_lj_cubic(text, lj, n); });
    EXPECT_TRUE(quiet.empty());
    EXPECT_EQ(n, count) << text;
  }
  EXPECT_TRUE(Test_Support::Written_Lines([&](int) { pikout_lj_cubic("432", lj, n, 0); }).empty());
  EXPECT_EQ(lj[4], (std::array<int, 2>{9, 2}));
  // Matching is exact apart from trailing blanks: another spelling, capitals, a leading blank and
  // an empty text are all refused.
  for (const char* bad : {"m-3m", "M3M", " m3m", ""}) {
    // The marker 42 shows that a refused call leaves the count alone, so a caller must look at
    // Err_Harmonics before using n.
    n = 42;
    pikout_lj_cubic(bad, lj, n);
    EXPECT_TRUE(Err_Harmonics) << bad;
    EXPECT_EQ(Err_Harmonics_Mess,
              " Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
    EXPECT_EQ(n, 42);
  }
  // This has to follow a refused call: it shows that a successful call clears both the flag and
  // the message left by the one before.
  pikout_lj_cubic("m3", lj, n);
  EXPECT_FALSE(Err_Harmonics);
  EXPECT_TRUE(Err_Harmonics_Mess.empty());
}

// ---------------------------------------------------------------------------
// Spherical Bessel functions
// ---------------------------------------------------------------------------

TEST(SphericalBessel, AgreesWithScipy) {
  for (const auto& r : Reference().at("sjn")) {
    const int n = Int(r[0]);
    const double x = Number(r[1]);
    std::vector<double> sj, dj;
    int nm = -1;
    Spherical_Bessel(n, x, nm, sj, dj);
    const double want = Number(r[2]), dwant = Number(r[3]);
    // When nm is below n, sj[n] was not computed, so the row can only be checked for a negligibly
    // small expected value.
    if (nm < n) {
      // Orders left out lie below about 1e-200.
      EXPECT_LT(std::abs(want), 1e-190) << n << " " << x;
      continue;
    }
    // The starting order aims at 15 digits; the backward sweep gives 11 or
    // more at every order.
    EXPECT_NEAR(sj[n], want, 1e-10 * std::abs(want) + 1e-300) << "j_" << n << "(" << x << ")";
    EXPECT_NEAR(dj[n], dwant, 1e-10 * std::abs(dwant) + 1e-300) << "j'_" << n << "(" << x << ")";
  }
}

TEST(SphericalBessel, StatedValuesAndStartingOrders) {
  std::vector<double> sj, dj;
  int nm = -1;
  Spherical_Bessel(1, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 1);
  EXPECT_NEAR(sj[0], 0.8414710, 1e-7);
  EXPECT_NEAR(sj[1], 0.3011687, 1e-7);
  EXPECT_NEAR(dj[0], -0.3011687, 1e-7);
  EXPECT_NEAR(dj[1], 0.2391336, 1e-7);
  Spherical_Bessel(5, 10.0, nm, sj, dj);
  EXPECT_EQ(nm, 5);
  // This is the closed form j_2(x) = (3/x^3 - 1/x) sin x - (3/x^2) cos x at x = 10.
  EXPECT_NEAR(sj[2], (3 / 1e3 - 1 / 10.0) * std::sin(10.0) - 3 / 100.0 * std::cos(10.0), 1e-14);
  EXPECT_NEAR(sj[2], 0.0779422, 1e-7);
  for (double x : {0.0, 1e-31, -1e-31}) {
    // The vectors start at 7 so that the zeros checked below must have been written. Arguments
    // this close to 0, of either sign, give the limits at 0: j_0 = 1, higher orders 0, and j_1' =
    // 1/3.
    std::vector<double> s(9, 7.0), d(9, 7.0);
    Spherical_Bessel(8, x, nm, s, d);
    EXPECT_EQ(nm, 8);
    EXPECT_EQ(s[0], 1.0);
    EXPECT_EQ(d[1], 1.0 / 3.0);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(s[k], 0.0);
  }
  EXPECT_EQ(Bessel_Start_Order(1.0, 200), 105);
  // The 72 found here for x = 0.1 is the same order at which the call for 100 orders at x = 0.1
  // stops below.
  EXPECT_EQ(Bessel_Start_Order(0.1, 200), 72);
  EXPECT_EQ(Bessel_Start_Order_Precision(10.0, 5, 15), 44);
  // Orders whose values fall below 1e-200 are not computed; entries above
  // the highest one computed keep what they held.
  std::vector<double> s(101, -5.0), d(101, -5.0);
  Spherical_Bessel(100, 0.1, nm, s, d);
  EXPECT_EQ(nm, 72);
  EXPECT_EQ(s[73], -5.0);
  EXPECT_EQ(s[100], -5.0);
  EXPECT_GT(s[72], 0.0);
  // Short vectors are grown to max(n, 1) + 1 entries.
  std::vector<double> e1, e2;
  Spherical_Bessel(0, 2.0, nm, e1, e2);
  EXPECT_EQ(e1.size(), 2u);
  EXPECT_NEAR(e1[0], std::sin(2.0) / 2, 1e-15);
}

TEST(SphericalBessel, DerivativesMatchDifferences) {
  std::vector<double> sj, dj, up, down;
  int nm;
  const double x = 3.7, h = 1e-6;
  Spherical_Bessel(12, x, nm, sj, dj);
  Spherical_Bessel(12, x + h, nm, up, dj);
  Spherical_Bessel(12, x - h, nm, down, dj);
  std::vector<double> d;
  // The two shifted calls left derivatives at other arguments in dj, so those at x itself are
  // computed afresh into d.
  Spherical_Bessel(12, x, nm, sj, d);
  for (int k = 0; k <= 12; ++k) EXPECT_NEAR(d[k], (up[k] - down[k]) / (2 * h), 1e-8) << k;
}

// ---------------------------------------------------------------------------
// Slater integrals
// ---------------------------------------------------------------------------

TEST(SlaterIntegrals, AgreeWithQuadrature) {
  for (const auto& r : Reference().at("slater")) {
    const double want = Number(r[4]);
    EXPECT_NEAR(Slater_Bessel_Integral(Int(r[0]), Int(r[1]), Real(r[2]), Real(r[3])), want,
                2e-5 * std::abs(want) + 1e-9)
        << "n " << r[0] << " l " << r[1] << " zeta " << r[2] << " k " << r[3];
  }
}

TEST(SlaterIntegrals, StatedValuesAndDomain) {
  // For n = l = 0 the integral is 2 zeta/(k^2 + zeta^2)^2, here 4/6.25^2 = 0.1024.
  EXPECT_NEAR(Slater_Bessel_Integral(0, 0, 2, 1.5f), 0.1024f, 1e-7);
  EXPECT_NEAR(Slater_Bessel_Integral(1, 0, 2, 1.5f), 0.079872f, 1e-7);
  EXPECT_NEAR(Slater_Bessel_Integral(3, 1, 2.5f, 1), 0.1692426f, 1e-7);
  EXPECT_NEAR(Slater_Bessel_Integral(2, 3, 2, 1), 0.0768f, 1e-7);
  // At k = 0 the Bessel function of order l > 0 vanishes, so the integral is 0. For l = 0 it is 1,
  // which leaves (n + 2)!/zeta^(n+3): 3! = 6 for n = 1 and 6! = 720 for n = 4.
  EXPECT_EQ(Slater_Bessel_Integral(2, 1, 2, 0), 0.0f);
  EXPECT_NEAR(Slater_Bessel_Integral(1, 0, 1.7f, 0), 6 / std::pow(1.7, 4), 1e-6);
  EXPECT_NEAR(Slater_Bessel_Integral(4, 0, 1.3f, 0), 720 / std::pow(1.3, 7), 1e-3);
  EXPECT_NEAR(Slater_Bessel_Integral(-1, 0, 2.5f, 1.2f), 1 / (1.2 * 1.2 + 2.5 * 2.5), 1e-8);
  // The accepted range is 0 <= l <= n + 1. Above, (2,3) and (-1,0) sit on its upper edge and give
  // values; here (1,3) and (-2,0) are one step past it and give 0.
  EXPECT_EQ(Slater_Bessel_Integral(1, 3, 2, 1), 0.0f);
  EXPECT_EQ(Slater_Bessel_Integral(-2, 0, 2, 1), 0.0f);
  EXPECT_EQ(Slater_Bessel_Integral(3, -1, 2, 1), 0.0f);
}

TEST(SlaterIntegrals, ExponentDerivativeOfTheNormalisedIntegral) {
  // d/dzeta [zeta^(n+3)/(n+2)! I(n)] = (n+3) zeta^(n+2)/(n+2)! I(n) -
  // zeta^(n+3)/(n+2)! I(n+1): the form the form-factor code uses.
  for (int n : {0, 2, 4, 6})
    for (int l = 0; l <= n; l += 2) {
      // Single-precision integrals: a step large enough that their rounding
      // stays below the difference's own error.
      const double zeta = 3.1, k = 2.2, h = 2e-2;
      // tgamma(n + 3) is (n + 2)!, so this is the normalised integral as a function of the
      // exponent alone.
      auto norm = [&](double z) {
        return std::pow(z, n + 3) / std::tgamma(n + 3) *
               Slater_Bessel_Integral(n, l, static_cast<float>(z), static_cast<float>(k));
      };
      const double analytic =
          (n + 3) * std::pow(zeta, n + 2) / std::tgamma(n + 3) *
              Slater_Bessel_Integral(n, l, static_cast<float>(zeta), static_cast<float>(k)) -
          std::pow(zeta, n + 3) / std::tgamma(n + 3) *
              Slater_Bessel_Integral(n + 1, l, static_cast<float>(zeta), static_cast<float>(k));
      // This five-point central difference has an error that falls as h^4, which is what makes a
      // step as large as 0.02 usable.
      const double numeric =
          (norm(zeta - 2 * h) - 8 * norm(zeta - h) + 8 * norm(zeta + h) - norm(zeta + 2 * h)) /
          (12 * h);
      EXPECT_NEAR(analytic, numeric, 1e-3 * std::abs(analytic) + 2e-6) << n << " " << l;
    }
}
