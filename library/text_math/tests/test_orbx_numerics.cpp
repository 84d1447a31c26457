// Tests of the general-mathematics module ORBX_Numerics.  Decompositions,
// inverses, determinants, rank, splines and Bessel functions are checked
// against reference values from NumPy/LAPACK and SciPy
// (tools/numerics_reference/generate.py -> data/numerics_reference.inc).
#include "text_math/orbx_numerics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/numerics_reference.inc"

using namespace ORBX_Numerics;
using cf = std::complex<float>;

namespace {

// Builds a single-precision matrix from a nested reference table. The column count is taken from
// m[0], so the table needs at least one row, and no row may be shorter than the first.
Real_Matrix to_real(const std::vector<std::vector<double>>& m) {
  Real_Matrix r(static_cast<int>(m.size()), static_cast<int>(m[0].size()));
  for (int i = 0; i < r.Rows; ++i)
    for (int j = 0; j < r.Cols; ++j) r(i, j) = static_cast<float>(m[i][j]);
  return r;
}
// Keeps the table's values unrounded, for the double-precision routines. The SVD test converts the
// same table with both helpers and compares each result with a tolerance that suits its precision.
Double_Matrix to_double(const std::vector<std::vector<double>>& m) {
  Double_Matrix r(static_cast<int>(m.size()), static_cast<int>(m[0].size()));
  for (int i = 0; i < r.Rows; ++i)
    for (int j = 0; j < r.Cols; ++j) r(i, j) = m[i][j];
  return r;
}
// Real and imaginary parts are narrowed one by one, since a complex<double> does not convert
// implicitly to complex<float>.
Complex_Matrix to_complex(const std::vector<std::vector<std::complex<double>>>& m) {
  Complex_Matrix r(static_cast<int>(m.size()), static_cast<int>(m[0].size()));
  for (int i = 0; i < r.Rows; ++i)
    for (int j = 0; j < r.Cols; ++j)
      r(i, j) = cf(static_cast<float>(m[i][j].real()), static_cast<float>(m[i][j].imag()));
  return r;
}

// Every test starts from the initial module state.
class Numerics : public ::testing::Test {
 protected:
  // Error flag, message and tolerance are shared by the whole module, so a value left behind by
  // one test would change the outcome of the next.
  void SetUp() override {
    Reset_Error_Maths();
    Reset_Comparison_Tolerance();
  }
  // Runs even when a test ends early on a failed ASSERT, so a tolerance changed by the test does
  // not stay in force.
  void TearDown() override { Reset_Comparison_Tolerance(); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Module state and comparisons
// ---------------------------------------------------------------------------

TEST_F(Numerics, PrimeTableAndInitialState) {
  // Index 999 is the thousandth prime, 7919, and 998 the one before it. ComponentsCoprime uses
  // both as common factors to reach the far end of the table.
  EXPECT_EQ(Prime_Table.front(), 2);
  EXPECT_EQ(Prime_Table[999], 7919);
  EXPECT_EQ(Prime_Table[998], 7907);
  EXPECT_EQ(Comparison_Tolerance, 1.0e-5f);
  Set_Comparison_Tolerance(1.0e-3f);
  EXPECT_EQ(Comparison_Tolerance, 1.0e-3f);
  Reset_Comparison_Tolerance();
  EXPECT_EQ(Comparison_Tolerance, 1.0e-5f);
}

TEST_F(Numerics, NearZeroAndNearInteger) {
  struct Case {
    float x;
    bool zero, integer;
  };
  // The tolerance of 1e-5 is inclusive: 1.0e-5 passes and 1.1e-5 does not. 2.999996 is 4e-6 away
  // from 3 and passes. 3.0e9 is a whole number but lies beyond the int range, so false is
  // expected, while -2.0e9 still fits. NaN is neither.
  const Case cases[] = {
      {1.0e-5f, true, true},     {1.1e-5f, false, false},  {-1.0e-5f, true, true},
      {2.499999f, false, false}, {2.999996f, false, true}, {-0.5f, false, false},
      {3.0e9f, false, false},    {-2.0e9f, false, true},   {NAN, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real_Near_Zero(c.x), c.zero) << c.x;
    EXPECT_EQ(Real_Near_Integer(c.x), c.integer) << c.x;
  }
  // All four parts lie below 1e-5, so a check of each part alone would accept both numbers. The
  // modulus decides: sqrt(36 + 65.61) = 10.08, in units of 1e-6, is over the limit.
  EXPECT_TRUE(Complex_Near_Zero(cf(6.0e-6f, 7.9e-6f)));   // modulus 0.99e-5
  EXPECT_FALSE(Complex_Near_Zero(cf(6.0e-6f, 8.1e-6f)));  // modulus 1.01e-5
  // An empty vector has no element that could fail, so the answer is true.
  EXPECT_TRUE(Vector_Near_Integer(std::vector<float>{}));
  EXPECT_TRUE(Vector_Near_Integer(std::vector<float>{1.0f, -2.000004f}));
  EXPECT_FALSE(Vector_Near_Integer(std::vector<float>{1.0f, 0.5f}));
  // The matrix argument may be the module's own type or a nested std::array; both forms are used
  // here. In the second, 0.25 is the one element that is not an integer.
  EXPECT_TRUE(Matrix_Near_Integer(Real_Matrix{{1, 0}, {0, -1}}));
  EXPECT_FALSE(Matrix_Near_Integer(std::array<std::array<float, 2>, 2>{{{1, 0}, {0.25f, 1}}}));
}

TEST_F(Numerics, TruncatedIntOnlyForValuesThatFit) {
  // Values read as reals and used as counts: the ends of the int range, the
  // first values past them (exact in double), and what a float reader gives
  // for "1E99" or a long row of digits.
  struct Case {
    double x;
    std::optional<int> expected;
  };
  // Truncation goes toward zero, so the accepted range is wider than int by almost one at each
  // end: 2147483647.9 gives 2147483647 and -2147483648.9 gives the smallest int. Converting a
  // value outside that range is undefined in C++, so nullopt must be decided before the
  // conversion. The smallest int is written as -2147483647 - 1 because 2147483648 is not an int
  // literal.
  const Case cases[] = {
      {0.0, 0},
      {-0.99, 0},
      {2.99, 2},
      {-2.99, -2},
      {2147483647.0, 2147483647},
      {2147483647.9, 2147483647},
      {2147483648.0, std::nullopt},
      {-2147483648.0, -2147483647 - 1},
      {-2147483648.9, -2147483647 - 1},
      {-2147483649.0, std::nullopt},
      {7.7777778e21, std::nullopt},
      {static_cast<double>(3.0e9f), std::nullopt},
      {INFINITY, std::nullopt},
      {-INFINITY, std::nullopt},
      {NAN, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Truncated_Int(c.x), c.expected) << c.x;
}

TEST_F(Numerics, EqualityAndClosenessOfVectorsAndMatrices) {
  const std::vector<int> a{1, 2, 3}, b{1, 2, 4};
  // The last argument is the number of leading elements compared. With 2 the differing third
  // element is not looked at, and with 0 there is nothing to differ.
  EXPECT_TRUE(Int_Vectors_Equal(a, b, 2));
  EXPECT_FALSE(Int_Vectors_Equal(a, b, 3));
  EXPECT_TRUE(Int_Vectors_Equal(a, b, 0));
  EXPECT_FALSE(Int_Vectors_Equal(a, b, 4));  // beyond the arrays
  // 1.000009 is about 9e-6 from 1 and passes; 1.009 is 9e-3 away and fails until the tolerance is
  // raised to 0.01. This shows that the function uses the current module tolerance.
  EXPECT_TRUE(Real_Vectors_Close(std::vector<float>{1.0f}, std::vector<float>{1.000009f}, 1));
  EXPECT_FALSE(Real_Vectors_Close(std::vector<float>{1.0f}, std::vector<float>{1.009f}, 1));
  Set_Comparison_Tolerance(0.01f);
  EXPECT_TRUE(Real_Vectors_Close(std::vector<float>{1.0f}, std::vector<float>{1.009f}, 1));
  Reset_Comparison_Tolerance();

  const std::array<std::array<int, 3>, 3> r1{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<std::array<int, 3>, 3> r2 = r1;
  r2[2][2] = -1;
  // For matrices the count is the order of the leading square block. r1 and r2 differ only in the
  // last diagonal element, which a block of order 2 leaves out.
  EXPECT_TRUE(Int_Matrices_Equal(r1, r2, 2));
  EXPECT_FALSE(Int_Matrices_Equal(r1, r2, 3));
  const Real_Matrix m1{{1, 2}, {3, 4}}, m2{{1, 2}, {3, 4.00002f}};
  EXPECT_TRUE(Real_Matrices_Close(m1, m2, 1));
  EXPECT_FALSE(Real_Matrices_Close(m1, m2, 2));
  EXPECT_TRUE(Real_Matrices_Close(m1, m2, 0));
}

TEST_F(Numerics, Proportionality) {
  using VI = std::vector<int>;
  EXPECT_TRUE(Int_Vectors_Proportional(VI{0, 2, 4}, VI{0, -1, -2}, 3));
  EXPECT_FALSE(Int_Vectors_Proportional(VI{0, 2, 4}, VI{1, 2, 4}, 3));
  EXPECT_TRUE(Int_Vectors_Proportional(VI{0, 0, 0}, VI{0, 0, 0}, 3));
  EXPECT_FALSE(Int_Vectors_Proportional(VI{1, 2, 3}, VI{2, 4, 7}, 3));
  using VF = std::vector<float>;
  // An exact proportion needs 4 as the last element. A deviation of about 4e-5 is refused and one
  // of about 1e-5 accepted.
  EXPECT_FALSE(Real_Vectors_Proportional(VF{1, 2}, VF{2, 4.00004f}, 2));
  EXPECT_TRUE(Real_Vectors_Proportional(VF{1, 2}, VF{2, 4.00001f}, 2));
  EXPECT_TRUE(Real_Vectors_Proportional(VF{5.0e-6f, 1}, VF{0, -3}, 2));  // 5e-6 is negligible
  using VC = std::vector<cf>;
  // Traced: (1 - i) * i = 1 + i and (1 - i) * (-1 + i) = 2i, which is the first vector.
  EXPECT_TRUE(
      Complex_Vectors_Proportional(VC{{1, 1}, {0, 2}}, VC{{0, 1}, {-1, 1}}, 2));  // ratio 1 - i
  // With 1 + i as the second element the same ratio gives 2 instead of 2i.
  EXPECT_FALSE(Complex_Vectors_Proportional(VC{{1, 1}, {0, 2}}, VC{{0, 1}, {1, 1}}, 2));
}

TEST_F(Numerics, ComponentsCoprime) {
  struct Case {
    std::vector<int> v;
    std::optional<int> bound;
    bool expected;
  };
  // Zero is divisible by any number, so {0, 3} shares 3, {0, 1} shares nothing, and {0, 0} is not
  // coprime; an empty vector is not either. Signs do not matter. The optional bound limits the
  // search: {3, 6} share 3, but with a bound of 2 that factor is not looked for and the answer is
  // true.
  const Case cases[] = {
      {{2, 4, 6}, {}, false}, {{2, 3}, {}, true},
      {{0, 3}, {}, false},    {{0, 1}, {}, true},
      {{0, 0}, {}, false},    {{7919, 15838}, {}, false},
      {{3, 6}, 2, true},      {{}, {}, false},
      {{-4, 6}, {}, false},   {{7907 * 2, 7907 * 3}, {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Int_Components_Coprime(c.v, c.bound), c.expected) << ::testing::PrintToString(c.v);
}

// ---------------------------------------------------------------------------
// Degrees, Bessel, integers
// ---------------------------------------------------------------------------

TEST_F(Numerics, DegreeFunctions) {
  // Arguments slightly or far outside -1 to 1 give the end value exactly. Rounding in a scalar
  // product easily gives 1.0000001, for which the standard arccosine would return NaN.
  EXPECT_EQ(Arccos_Degrees_sp(1.0000001f), 0.0f);
  EXPECT_EQ(Arccos_Degrees_sp(-1.5f), 180.0f);
  EXPECT_EQ(Arcsin_Degrees_dp(2.0), 90.0);
  EXPECT_EQ(Arcsin_Degrees_dp(-2.0), -90.0);
  EXPECT_DOUBLE_EQ(Arccos_Degrees_dp(-1.0), 180.0);
  EXPECT_NEAR(Arccos_Degrees_sp(0.5f), 60.0f, 2e-5f);
  EXPECT_NEAR(Arcsin_Degrees_sp(-0.5f), -30.0f, 2e-5f);
  EXPECT_DOUBLE_EQ(Arctan2_Degrees_dp(1.0, -1.0), 135.0);
  EXPECT_NEAR(Arctan2_Degrees_sp(-1.0f, 0.0f), -90.0f, 1e-5f);
  EXPECT_DOUBLE_EQ(Arctan_Degrees_dp(1.0), 45.0);
  EXPECT_NEAR(Cosine_Degrees_dp(60.0), 0.5, 1e-15);
  EXPECT_NEAR(Sine_Degrees_sp(30.0f), 0.5f, 1e-7f);
  EXPECT_NEAR(Tangent_Degrees_sp(45.0f), 1.0f, 1e-7f);
  // The single-precision direct functions are evaluated in double: cos(90) is
  // the double value 6.1e-17 rounded, not the float rounding error 1e-8.
  EXPECT_LT(std::fabs(Cosine_Degrees_sp(90.0f)), 1e-15f);
}

TEST_F(Numerics, PolarAngle) {
  const double pi = std::acos(-1.0);
  double a = 99;
  // The vertical component comes first, as in atan2: (1, -1) points up and to the left, at 135
  // degrees. The result is in radians unless the last argument is true.
  Polar_Angle_2D_dp(1, -1, a);
  EXPECT_NEAR(a, 3 * pi / 4, 1e-15);
  Polar_Angle_2D_dp(1, -1, a, true);
  EXPECT_NEAR(a, 135.0, 1e-12);
  // Both components are below the tolerance, so there is no direction to speak of and the angle is
  // set to exactly 0.
  Polar_Angle_2D_dp(5.0e-6, 3.0e-6, a);
  EXPECT_EQ(a, 0.0);
  // The horizontal part counts as zero, so the result is -pi/2 to 1e-15. A plain atan2 would be
  // off by 2.5e-6 and fail.
  Polar_Angle_2D_dp(-2, 5.0e-6, a);
  EXPECT_NEAR(a, -pi / 2, 1e-15);
  // In the third quadrant the angle stays negative: -180 + 18.43 = -161.57 degrees, not 198.43.
  Polar_Angle_2D_dp(-1, -3, a, true);
  EXPECT_NEAR(a, -180.0 + std::atan(1.0 / 3.0) * 180.0 / pi, 1e-12);
  float f = 0;
  Polar_Angle_2D_sp(3.0f, 1.0f, f, true);
  EXPECT_NEAR(f, static_cast<float>(std::atan2(3.0, 1.0) * 180.0 / pi), 1e-5f);
}

TEST_F(Numerics, BesselAgainstReference) {
  // Runs in parallel with orders below: ref[k] holds the values of order orders[k] at the points
  // kBesselX, so both arrays must be extended together.
  const std::vector<double>* ref[] = {&kBesselJ0, &kBesselJ1, &kBesselJ2,
                                      &kBesselJ3, &kBesselJ5, &kBesselJ10};
  const int orders[] = {0, 1, 2, 3, 5, 10};
  for (int k = 0; k < 6; ++k)
    for (std::size_t i = 0; i < kBesselX.size(); ++i) {
      const float x = static_cast<float>(kBesselX[i]);
      const float got = orders[k] == 0   ? Bessel_J0_sp(x)
                        : orders[k] == 1 ? Bessel_J1_sp(x)
                                         : Bessel_Jn_sp(orders[k], x);
      EXPECT_NEAR(got, (*ref[k])[i], 2e-6) << "n=" << orders[k] << " x=" << x;
      if (orders[k] >= 2) {
        // Asks for the same bits on a second call, so the result must not depend on anything kept
        // from the first.
        EXPECT_EQ(got, Bessel_Jn_sp(orders[k], x));
      }
    }
  EXPECT_EQ(Bessel_Jn_sp(0, 3.0f), Bessel_J0_sp(3.0f));
  EXPECT_EQ(Bessel_Jn_sp(1, 3.0f), Bessel_J1_sp(3.0f));
}

TEST_F(Numerics, BesselEdges) {
  EXPECT_EQ(Bessel_J0_sp(0.0f), 1.0f);
  EXPECT_EQ(Bessel_J1_sp(0.0f), 0.0f);
  // J_n(-x) = (-1)^n J_n(x): odd orders change sign and even ones do not. Exact equality is
  // required, so both signs of x must go through the same arithmetic.
  EXPECT_EQ(Bessel_J1_sp(-10.0f), -Bessel_J1_sp(10.0f));
  EXPECT_EQ(Bessel_Jn_sp(3, -10.0f), -Bessel_Jn_sp(3, 10.0f));  // upward recurrence
  EXPECT_EQ(Bessel_Jn_sp(3, -1.0f), -Bessel_Jn_sp(3, 1.0f));    // downward recurrence
  EXPECT_EQ(Bessel_Jn_sp(4, -1.0f), Bessel_Jn_sp(4, 1.0f));
  // The recurrence J_(n+1) = (2n/x) J_n - J_(n-1) divides by x, which makes x = 0 an edge case of
  // its own.
  EXPECT_EQ(Bessel_Jn_sp(2, 0.0f), 0.0f);
  // An order whose 40 n exceeds the integers: no overflow, a negligible value.
  const float far = Bessel_Jn_sp(53687092, 1.0f);
  // 40 * 53687092 = 2147483680, which is 33 more than the largest int. Signed overflow is
  // undefined, so the product may not be formed as an int.
  EXPECT_TRUE(std::isfinite(far));
  EXPECT_LT(std::fabs(far), 1.0e-30f);
}

TEST_F(Numerics, IntegerFunctions) {
  EXPECT_EQ(Integer_Factorial(0), 1);
  EXPECT_EQ(Integer_Factorial(1), 1);
  // The sign is ignored: -4 gives 4! = 24.
  EXPECT_EQ(Integer_Factorial(-4), 24);
  // 12! is the largest factorial that fits in a 32-bit int; 13! is already 6227020800.
  EXPECT_EQ(Integer_Factorial(12), 479001600);
  struct Case {
    int a, b, gcd, lcm;
  };
  // In each row gcd * lcm = a * b, for example 6 * 36 = 12 * 18. The pairs cover equal numbers, a
  // divisor of the other, a large prime and both orders of size.
  const Case cases[] = {{12, 18, 6, 36}, {5, 3, 1, 15}, {7, 7, 7, 7},    {2, 3, 1, 6},
                        {4, 6, 2, 12},   {1, 9, 1, 9},  {2, 97, 1, 194}, {36, 48, 12, 144},
                        {49, 14, 7, 98}, {9, 1, 1, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(Greatest_Common_Divisor(c.a, c.b), c.gcd) << c.a << "," << c.b;
    EXPECT_EQ(Least_Common_Multiple(c.a, c.b), c.lcm) << c.a << "," << c.b;
  }
  EXPECT_EQ(Least_Common_Multiple(0, 5), 5);  // smaller <= 1: the larger
  EXPECT_EQ(Least_Common_Multiple(-3, 4), 4);
  EXPECT_EQ(Greatest_Common_Divisor(0, 4), 0);  // outside the domain, no crash
  // Cross-check the trial-division LCM against a*b/gcd.
  for (int a = 2; a < 60; ++a)
    for (int b = 2; b < 60; ++b)
      ASSERT_EQ(Least_Common_Multiple(a, b), a / std::gcd(a, b) * b) << a << "," << b;
}

TEST_F(Numerics, ReduceIntegerVector) {
  struct Case {
    std::vector<int> v, w;
    int factor;
  };
  // In each row v = factor * w. The factor is positive, so signs stay in w: {-9, 27} becomes {-1,
  // 3} with 9. A zero vector keeps factor 1. {8000, 16000} is expected back unchanged, so a factor
  // of 1 does not prove that the components are coprime.
  const Case cases[] = {
      {{0, 4, -8}, {0, 1, -2}, 4},  {{3, 5}, {3, 5}, 1},    {{0, 0}, {0, 0}, 1},
      {{12, 18, 30}, {2, 3, 5}, 6}, {{-9, 27}, {-1, 3}, 9}, {{8000, 16000}, {8000, 16000}, 1},
  };
  for (const Case& c : cases) {
    std::vector<int> w;
    // A value that no case expects, so a factor that is not written shows up.
    int factor = -1;
    Reduce_Integer_Vector(c.v, w, factor);
    EXPECT_EQ(w, c.w) << ::testing::PrintToString(c.v);
    EXPECT_EQ(factor, c.factor) << ::testing::PrintToString(c.v);
  }
}

// ---------------------------------------------------------------------------
// Norms, searches, limits, cell reduction, metrics
// ---------------------------------------------------------------------------

TEST_F(Numerics, ScaledNorm) {
  EXPECT_FLOAT_EQ(Scaled_Norm(2, std::vector<float>{3, 4}), 5.0f);
  // Unscaled squares would leave the float range: 9e-42 is denormal and has lost most of its
  // digits, and 9e60 in the next line overflows. Dividing by a large or small component first
  // keeps both sums usable.
  EXPECT_FLOAT_EQ(Scaled_Norm(2, std::vector<float>{3.0e-21f, 4.0e-21f}), 5.0e-21f);
  EXPECT_FLOAT_EQ(Scaled_Norm(2, std::vector<float>{3.0e30f, 4.0e30f}), 5.0e30f);
  // Large, medium and tiny components in one vector: beside 3e30 the other two are too small to
  // change the float result.
  EXPECT_FLOAT_EQ(Scaled_Norm(3, std::vector<float>{3.0e30f, 4.0f, 1.0e-25f}), 3.0e30f);
  EXPECT_FLOAT_EQ(Scaled_Norm(2, std::vector<float>{3.0f, 1.0e-25f}), 3.0f);
  EXPECT_EQ(Scaled_Norm(0, std::vector<float>{3, 4}), 0.0f);
  EXPECT_FLOAT_EQ(Scaled_Norm(1, std::vector<float>{3, 4}), 3.0f);  // only the leading n
  // Rising large and small components rescale their sums by (old max/new
  // max)^2, the square formed first: exact single-precision results.
  EXPECT_EQ(Scaled_Norm(3, std::vector<float>{5.52729597e+19f, 5.59294077e+19f, 5.91150667e+19f}),
            9.83757594e+19f);
  EXPECT_EQ(Scaled_Norm(3, std::vector<float>{4.43014995e-21f, 7.5421472e-21f, 7.59207854e-21f}),
            1.1582309e-20f);
}

TEST_F(Numerics, ExtremaAndLimits) {
  // Positions count from 1, and the first of equal extremes wins: in {1, 5, 5} the answer is 2,
  // not 3.
  EXPECT_EQ(Locate_Max_Int(std::vector<int>{1, 5, 5}), 2);
  EXPECT_EQ(Locate_Min_Int(std::vector<int>{4, -1, 7, -1}), 2);
  EXPECT_EQ(Locate_Min_Real(std::vector<float>{2.0f, -1.0f, -1.0f}), 2);
  EXPECT_EQ(Locate_Max_Real(std::vector<float>{-3.0f, -2.0f}), 2);
  // An empty vector also gives 1, although it has no such element, so a caller has to check the
  // size before using the position.
  EXPECT_EQ(Locate_Max_Int(std::vector<int>{}), 1);
  EXPECT_EQ(Locate_Min_Real(std::vector<float>{}), 1);

  // Row 0 holds the lower limits and row 1 the upper ones, with a column per component. The limits
  // themselves are inside: the second component 1 equals its upper limit and passes, 1.5 does not.
  const Real_Matrix lim{{0, -1, 2}, {1, 1, 3}};
  EXPECT_TRUE(Vector_Within_Limits(3, lim, std::vector<float>{0, 1, 2.5f}));
  EXPECT_FALSE(Vector_Within_Limits(3, lim, std::vector<float>{0, 1.5f, 2.5f}));
  // Every comparison with NaN is false, so the check must be written such that a failed comparison
  // means outside.
  EXPECT_FALSE(Vector_Within_Limits(3, lim, std::vector<float>{NAN, 0, 2.5f}));
  EXPECT_TRUE(Vector_Within_Limits(0, lim, std::vector<float>{}));
  EXPECT_TRUE(Vector_Within_Limits_Int(2, Int_Matrix{{0, 0}, {2, 2}}, std::vector<int>{2, 0}));
  // The limits are compared without the module tolerance: 1e-7 above the upper limit is already
  // outside.
  EXPECT_FALSE(
      Vector_Within_Limits_dp(1, Double_Matrix{{0.0}, {1.0}}, std::vector<double>{1.0000001}));
}

TEST_F(Numerics, IntervalSearch) {
  const std::vector<float> a{1, 2, 3, 4};
  struct Case {
    float x;
    int index;
  };
  // The result is the position, from 1, of the table value below x. A value equal to an inner
  // entry belongs to the interval on its left, so 2.0 gives 1. From the last entry upwards the
  // answer is the table length, 4, and below the first it is 1.
  const Case cases[] = {{2.5f, 2},  {2.0f, 1}, {0.5f, 1}, {4.0f, 4},
                        {10.0f, 4}, {3.9f, 3}, {1.5f, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Bisect_Interval_Index(a, 4, c.x), c.index) << c.x;
    EXPECT_EQ(Bisect_Interval_Whole_Array(a, c.x), c.index) << c.x;
  }
  const std::vector<int> ai{10, 20, 30, 40, 50};
  // 35 lies between the third and fourth values, so the interval is 3.
  EXPECT_EQ(Bisect_Interval_Index_Int(ai, 5, 35), 3);
  EXPECT_EQ(Bisect_Interval_Index_Int(ai, 3, 35), 3);  // table of 3: at or above the last
  EXPECT_EQ(Bisect_Interval_Whole_Array_Int(ai, 11), 1);
  EXPECT_EQ(Bisect_Interval_Whole_Array(std::vector<float>{5, 4, 3}, 4.5f), 1);  // descending
  EXPECT_EQ(Bisect_Interval_Whole_Array(std::vector<float>{5, 4, 3}, 6.0f), 3);
  // Every x of a long table lands in its interval.
  std::vector<float> t(100);
  for (int i = 0; i < 100; ++i) t[i] = static_cast<float>(i * i);
  for (int j = 1; j < 100; ++j) {
    // The table holds squares, whose gaps are at least 1, so adding 0.5 lands strictly inside an
    // interval. For j = 3, x = 4.5 lies between 4 and 9, the third and fourth values.
    const float x = static_cast<float>((j - 1) * (j - 1)) + 0.5f;
    ASSERT_EQ(Bisect_Interval_Whole_Array(t, x), j);
  }
}

TEST_F(Numerics, ReduceIntoCell) {
  const std::vector<float> r =
      Reduce_Into_Cell(std::vector<float>{1.25f, -0.25f, -3.0f, 0.0f, -1.0e-7f, -10.5f});
  const std::vector<float> expected{0.25f, 0.75f, 0.0f, 0.0f, 0.0f, -0.5f};
  ASSERT_EQ(r.size(), expected.size());
  // The tolerance lets the fifth element, from -1e-7, come out as 0 or as itself, but not as a
  // value just under 1.
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], expected[i], 1e-6f) << i;
}

TEST_F(Numerics, MetricNormAndProduct) {
  const Real_Matrix unit = Real_Matrix::Identity(3);
  EXPECT_FLOAT_EQ(Metric_Norm_Real(std::vector<float>{1, 1, 0}, unit), 1.4142135f);
  // A three-component vector with a 2 x 2 metric does not fit. The answer is then the smallest
  // normal float, so callers have to check the sizes themselves to tell this from a real result.
  EXPECT_EQ(Metric_Norm_Real(std::vector<float>{1, 1, 0}, Real_Matrix::Identity(2)),
            1.1754944e-38f);
  const Real_Matrix g{{4, 1, 0}, {1, 9, 0}, {0, 0, 16}};
  // The quadratic form is 4 + 9 + 16 on the diagonal plus the off-diagonal 1 counted twice, 31 in
  // all.
  EXPECT_FLOAT_EQ(Metric_Norm_Int(std::vector<int>{1, 1, 1}, g), std::sqrt(31.0f));
  // The first row of g times {0, 2, 1} gives 4*0 + 1*2 + 0*1 = 2. In the next check the second row
  // times {0.5, 1, 0} gives 0.5 + 9 = 9.5.
  EXPECT_FLOAT_EQ(
      Metric_Scalar_Product_Int(std::vector<int>{1, 0, 0}, std::vector<int>{0, 2, 1}, g), 2.0f);
  EXPECT_FLOAT_EQ(
      Metric_Scalar_Product_Real(std::vector<float>{0, 1, 0}, std::vector<float>{0.5f, 1, 0}, g),
      9.5f);
  EXPECT_EQ(Metric_Scalar_Product_Real(std::vector<float>{0, 1}, std::vector<float>{0.5f, 1, 0}, g),
            1.1754944e-38f);
  // This metric is not positive: the form is -1, and its root is passed on as NaN without an error
  // value.
  EXPECT_TRUE(std::isnan(Metric_Norm_Real(std::vector<float>{1, 0}, Real_Matrix{{-1, 0}, {0, 1}})));
  // A quadratic form that happens to equal the size-error value is still a
  // square to take the root of.
  EXPECT_FLOAT_EQ(Metric_Norm_Real(std::vector<float>{1}, Real_Matrix{{1.1754944e-38f}}),
                  1.0842022e-19f);
}

// ---------------------------------------------------------------------------
// LU, inversion, determinants
// ---------------------------------------------------------------------------

TEST_F(Numerics, LUDecompositionCases) {
  // The zero in the first diagonal place forces a row exchange. That turns d, the sign of the
  // permutation, to -1. indx records for each step the row, from 1, that was exchanged: row 2 at
  // the first step and row 2 with itself at the second.
  Real_Matrix a{{0, 1}, {1, 0}};
  float d = 0;
  bool singular = true;
  std::vector<int> indx;
  LU_Decomposition(a, d, singular, indx);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(indx, (std::vector<int>{2, 2}));
  EXPECT_EQ(a, Real_Matrix::Identity(2));

  // The rows are multiples, so after the first step the second pivot is 4 - 2*2 = 0. It is
  // replaced by 1e-20 so that division stays possible, and singular is set.
  Real_Matrix b{{1, 2}, {2, 4}};
  LU_Decomposition(b, d, singular, indx);
  EXPECT_TRUE(singular);
  EXPECT_EQ(indx[0], 1);  // the tie keeps row 1
  EXPECT_EQ(b(1, 1), 1.0e-20f);

  const Real_Matrix zero_row{{1, 2}, {0, 0}};
  Real_Matrix c = zero_row;
  // Marker values, to show that a matrix with a zero row is given up before indx is resized or
  // written.
  indx = {7, 8};
  LU_Decomposition(c, d, singular, indx);
  EXPECT_TRUE(singular);
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(c, zero_row);
  EXPECT_EQ(indx, (std::vector<int>{7, 8}));  // stopped before the first step: untouched
}

TEST_F(Numerics, InvertMatrixLU) {
  Real_Matrix inv;
  bool singular = true;
  Invert_Matrix_LU(Real_Matrix{{2, 0}, {0, 4}}, inv, singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(inv, (Real_Matrix{{0.5f, 0}, {0, 0.25f}}));

  Invert_Matrix_LU(Real_Matrix{{1, 2}, {2, 4}}, inv, singular);
  EXPECT_TRUE(singular);

  Real_Matrix tiny(4, 4);
  for (int i = 0; i < 4; ++i) tiny(i, i) = 1.0e-10f;
  Invert_Matrix_LU(tiny, inv, singular);
  EXPECT_TRUE(singular);  // determinant 1e-40 although every pivot is above 1e-20

  // Against LAPACK, with the input array also the output array.
  Real_Matrix a = to_real(kInv);
  std::vector<int> perm;
  Invert_Matrix_LU(a, a, singular, perm);
  EXPECT_FALSE(singular);
  EXPECT_EQ(perm.size(), 5u);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(a(i, j), kInvInverse[i][j], 2e-6) << i << "," << j;
}

// Larger inverses, with row exchanges, and sizes that are no multiple of
// the vector width: the product with the matrix is the identity, and each
// column is, to the last bit, the solution of A x = e_j by the LU factors
// and LU_Back_Substitution.
TEST_F(Numerics, InvertMatrixLUOfLargerMatrices) {
  // A fixed seed repeats the same matrices from run to run, so a failure can be reproduced.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n : {3, 9, 37, 100}) {
    SCOPED_TRACE(n);
    Real_Matrix a(n, n);
    for (float& v : a.Data) v = u(rng);
    // Makes the first diagonal element a poor pivot, so the check of perm[0] below can rely on a
    // row exchange at the first step.
    a(0, 0) = 1.0e-3f;  // the first step exchanges rows
    Real_Matrix inv;
    bool singular = true;
    std::vector<int> perm;
    Invert_Matrix_LU(a, inv, singular, perm);
    ASSERT_FALSE(singular);
    EXPECT_NE(perm[0], 1);
    double worst = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // The sum is formed in double, so that the error measured is that of the inverse and not
        // of this check.
        double s = 0;
        for (int k = 0; k < n; ++k) s += double(a(i, k)) * inv(k, j);
        worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
      }
    // A loose limit, because rounding errors grow with the size and conditioning of a random
    // matrix; the strict check is the column comparison that follows.
    EXPECT_LT(worst, 1e-3);
    // The inversion above left a unchanged, so the same matrix can be factored again here for the
    // comparison.
    Real_Matrix lu = a;
    float d = 0;
    std::vector<int> indx;
    LU_Decomposition(lu, d, singular, indx);
    for (int j = 0; j < n; ++j) {
      std::vector<float> e(static_cast<std::size_t>(n), 0.0f);
      e[static_cast<std::size_t>(j)] = 1.0f;
      // Overwrites the unit vector e with the solution, which is column j of the inverse.
      LU_Back_Substitution(lu, indx, e);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(inv(i, j), e[static_cast<std::size_t>(i)]) << i << "," << j;
    }
    Real_Matrix same = a;  // the input array as the output array
    Invert_Matrix_LU(same, same, singular);
    // The aliased call must give the same bits, so the routine may not read an input element after
    // writing an output element over it.
    EXPECT_EQ(same, inv);
  }
}

TEST_F(Numerics, Determinants) {
  float det = 0;
  Real_Matrix_Determinant(Real_Matrix{{0, 1}, {1, 0}}, 2, det);
  EXPECT_EQ(det, -1.0f);
  // Exactly 0 is expected. The product of the pivots that LU_Decomposition leaves for this matrix
  // would be 1e-20 in size, so the singular flag has to decide.
  Real_Matrix_Determinant(Real_Matrix{{1, 2}, {2, 4}}, 2, det);
  EXPECT_EQ(det, 0.0f);
  Real_Matrix_Determinant(to_real(kInv), 5, det);
  EXPECT_NEAR(det, kInvDet, 1e-5 * std::fabs(kInvDet));
  // The order argument may be smaller than the matrix: with 1 only the element 3 counts. An order
  // larger than the matrix gives 0 below.
  Real_Matrix_Determinant(Real_Matrix{{3, 9}, {1, 7}}, 1, det);  // leading block
  EXPECT_FLOAT_EQ(det, 3.0f);
  Real_Matrix_Determinant(Real_Matrix{{3}}, 2, det);  // block beyond the array
  EXPECT_EQ(det, 0.0f);

  // For a complex matrix the result is a real number, the squared modulus of the determinant: |2i|
  // squared is 4.
  Complex_Matrix_Determinant(Complex_Matrix{{cf(0, 2)}}, 1, det);
  EXPECT_FLOAT_EQ(det, 4.0f);
  Complex_Matrix_Determinant(to_complex(kCdet), 3, det);
  EXPECT_NEAR(det, kCdetModulus2, 1e-5 * kCdetModulus2);
}

TEST_F(Numerics, LUBackSubstitution) {
  std::vector<float> b{3, -1, 2};
  // With identity factors and no exchanges the right-hand side must come back as it was.
  LU_Back_Substitution(Real_Matrix::Identity(3), std::vector<int>{1, 2, 3}, b);
  EXPECT_EQ(b, (std::vector<float>{3, -1, 2}));

  // Solve A x = b from the factors of the reference matrix.
  const Real_Matrix a = to_real(kInv);
  Real_Matrix lu = a;
  float d;
  bool singular;
  std::vector<int> indx;
  LU_Decomposition(lu, d, singular, indx);
  ASSERT_FALSE(singular);
  // The solution is chosen first and the right-hand side computed from it, so the answer is known
  // without reference data. The solver then replaces rhs by the solution.
  const std::vector<float> x{1, -2, 0.5f, 3, 0};
  std::vector<float> rhs(5, 0.0f);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) rhs[i] += a(i, j) * x[j];
  LU_Back_Substitution(lu, indx, rhs);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(rhs[i], x[i], 1e-5f) << i;

  // A right-hand side whose leading permuted elements are zero: the rows
  // before the first non-zero take no part in the forward sums (a NaN in
  // the factors there would otherwise poison the result).
  Real_Matrix l{{1, 0, 0}, {NAN, 1, 0}, {2, 3, 1}};
  // Multiplying the NaN by the zero in front would still give NaN. Skipped, the second element
  // stays 1, and the third becomes 1 - 3*1 = -2.
  std::vector<float> z{0, 1, 1};
  LU_Back_Substitution(l, std::vector<int>{1, 2, 3}, z);
  EXPECT_EQ(z, (std::vector<float>{0, 1, -2}));
}

TEST_F(Numerics, GaussJordanInversion) {
  // A zero in the first diagonal place, so the elimination needs a pivot from elsewhere. This
  // matrix is its own inverse.
  Real_Matrix a{{0, 1}, {1, 0}};
  Invert_Matrix_Gauss_Jordan(a, 2);
  EXPECT_EQ(a, (Real_Matrix{{0, 1}, {1, 0}}));
  Real_Matrix b{{2, 0}, {0, 4}};
  Invert_Matrix_Gauss_Jordan(b, 2);
  EXPECT_EQ(b, (Real_Matrix{{0.5f, 0}, {0, 0.25f}}));
  Real_Matrix c{{1, 2}, {3, 4}};
  Invert_Matrix_Gauss_Jordan(c, 2);
  const float want[2][2] = {{-2, 1}, {1.5f, -0.5f}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(c(i, j), want[i][j], 1e-6f);
  // Order 2 inside a 3 x 3 array: the leading block is inverted in place, and the 7s around it
  // show that nothing outside it is written.
  Real_Matrix e{{2, 0, 7}, {0, 4, 7}, {7, 7, 7}};
  Invert_Matrix_Gauss_Jordan(e, 2);
  EXPECT_EQ(e, (Real_Matrix{{0.5f, 0, 7}, {0, 0.25f, 7}, {7, 7, 7}}));
  Real_Matrix r = to_real(kInv);
  Invert_Matrix_Gauss_Jordan(r, 5);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(r(i, j), kInvInverse[i][j], 2e-6) << i << "," << j;
}

// ---------------------------------------------------------------------------
// Eigenvalues
// ---------------------------------------------------------------------------

namespace {
// |dot| of column j of v with the expected vector: 1 when equal up to sign.
float column_match(const Real_Matrix& v, int j, const std::vector<double>& want) {
  // The result means what it says only for vectors of unit length; neither is normalized here. The
  // absolute value is taken because an eigenvector's sign is arbitrary.
  double dot = 0;
  for (std::size_t i = 0; i < want.size(); ++i) dot += v(static_cast<int>(i), j) * want[i];
  return static_cast<float>(std::fabs(dot));
}
}  // namespace

TEST_F(Numerics, DiagonalizeSymmetricSmallCases) {
  std::vector<float> w;
  Real_Matrix v;
  Diagonalize_SYMM(Real_Matrix{{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}, 3, w, v);
  EXPECT_FALSE(Maths_Error_Flag);
  // Eigenvalues come in descending order, and column j of v belongs to w[j]. The input order 1, 3,
  // 2 therefore also permutes the eigenvectors, as the next three checks show.
  EXPECT_EQ(w, (std::vector<float>{3, 2, 1}));
  EXPECT_FLOAT_EQ(column_match(v, 0, {0, 1, 0}), 1.0f);
  EXPECT_FLOAT_EQ(column_match(v, 1, {0, 0, 1}), 1.0f);
  EXPECT_FLOAT_EQ(column_match(v, 2, {1, 0, 0}), 1.0f);

  Diagonalize_SYMM(Real_Matrix{{2, 1}, {1, 2}}, 2, w, v);
  EXPECT_NEAR(w[0], 3.0f, 1e-6f);
  EXPECT_NEAR(w[1], 1.0f, 1e-6f);
  // The eigenvectors of {{2, 1}, {1, 2}} are (1, 1) and (1, -1); r = 1/sqrt(2) gives them unit
  // length.
  const double r = std::sqrt(0.5);
  EXPECT_NEAR(column_match(v, 0, {r, r}), 1.0f, 1e-6f);
  EXPECT_NEAR(column_match(v, 1, {r, -r}), 1.0f, 1e-6f);

  // Starts empty, so the call has to give it its size. The larger v from above is passed
  // afterwards for comparison.
  Real_Matrix v1;
  Diagonalize_SYMM(Real_Matrix{{7.5f}}, 1, w, v1);
  EXPECT_EQ(w[0], 7.5f);
  EXPECT_EQ(v1, Real_Matrix{{1}});
  // Only the leading n x n block of a larger eigenvector array is written.
  Diagonalize_SYMM(Real_Matrix{{7.5f}}, 1, w, v);
  EXPECT_EQ(v(0, 0), 1.0f);
  EXPECT_EQ(v.Rows, 3);

  // Marker values: order 3 is asked of a 2 x 2 matrix, and the call must set all three results to
  // zero besides reporting the error.
  w.assign(3, 9.0f);
  Diagonalize_SYMM(Real_Matrix{{1, 0}, {0, 1}}, 3, w);
  EXPECT_TRUE(Maths_Error_Flag);
  EXPECT_EQ(Maths_Error_Message,
            " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
  EXPECT_EQ(w, (std::vector<float>{0, 0, 0}));
  // The next call clears the state.
  Diagonalize_SYMM(Real_Matrix{{1}}, 1, w);
  EXPECT_FALSE(Maths_Error_Flag);
  EXPECT_TRUE(Maths_Error_Message.empty());
}

TEST_F(Numerics, DiagonalizeSymmetricAgainstReference) {
  struct Ref {
    const std::vector<std::vector<double>>* a;
    const std::vector<double>* w;
    const std::vector<std::vector<double>>* v;
  };
  const Ref refs[] = {{&kSymm0, &kSymm0Values, &kSymm0Vectors},
                      {&kSymm1, &kSymm1Values, &kSymm1Vectors}};
  for (const Ref& ref : refs) {
    const Real_Matrix a = to_real(*ref.a);
    const int n = a.Rows;
    std::vector<float> w, w_only;
    Real_Matrix v;
    Diagonalize_SYMM(a, n, w, v);
    // The call without eigenvectors is checked on its own, since it can take a shorter path to the
    // eigenvalues.
    Diagonalize_SYMM(a, n, w_only);
    ASSERT_FALSE(Maths_Error_Flag);
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(w[j], (*ref.w)[j], 1e-5) << j;
      EXPECT_NEAR(w_only[j], (*ref.w)[j], 1e-5) << j;
      std::vector<double> col(n);
      // The reference vectors are stored as columns, so column j is copied out for column_match.
      // That comparison needs distinct eigenvalues in the reference matrices, because the vectors
      // of a repeated one are not unique.
      for (int i = 0; i < n; ++i) col[i] = (*ref.v)[i][j];
      EXPECT_NEAR(column_match(v, j, col), 1.0f, 1e-5f) << j;
    }
  }
}

TEST_F(Numerics, DiagonalizeHermitian) {
  std::vector<float> w;
  Complex_Matrix v;
  // Hermitian, with i and -i opposite each other; the eigenvalues are 2 + 1 and 2 - 1.
  const Complex_Matrix h{{cf(2, 0), cf(0, 1)}, {cf(0, -1), cf(2, 0)}};
  Diagonalize_HERM(h, 2, w, v);
  EXPECT_FALSE(Maths_Error_Flag);
  EXPECT_NEAR(w[0], 3.0f, 1e-6f);
  EXPECT_NEAR(w[1], 1.0f, 1e-6f);
  for (int j = 0; j < 2; ++j) {
    // A complex eigenvector is fixed only up to a factor of modulus 1, so its components cannot be
    // compared directly. Unit length and H v = lambda v are checked instead.
    float norm2 = 0;
    for (int i = 0; i < 2; ++i) norm2 += std::norm(v(i, j));
    EXPECT_NEAR(norm2, 1.0f, 1e-6f);
    // H v = lambda v
    for (int i = 0; i < 2; ++i) {
      const cf hv = h(i, 0) * v(0, j) + h(i, 1) * v(1, j);
      EXPECT_NEAR(std::abs(hv - w[j] * v(i, j)), 0.0f, 1e-6f);
    }
  }
  struct Ref {
    const std::vector<std::vector<std::complex<double>>>* a;
    const std::vector<double>* w;
  };
  for (const Ref& ref : {Ref{&kHerm0, &kHerm0Values}, Ref{&kHerm1, &kHerm1Values}}) {
    const Complex_Matrix a = to_complex(*ref.a);
    Diagonalize_HERM(a, a.Rows, w);
    for (int j = 0; j < a.Rows; ++j) EXPECT_NEAR(w[j], (*ref.w)[j], 1e-5) << j;
  }
  Diagonalize_HERM(h, 3, w);
  EXPECT_EQ(Maths_Error_Message,
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
}

TEST_F(Numerics, SortEigenvaluesMovesLaterEqualFirst) {
  // The first step takes the last of the equal fives, from column 3, and exchanges it with column
  // 1. The second step finds nothing larger than the 5 already there, so the columns end as 3, 2,
  // 1.
  std::vector<float> d{1, 5, 5};
  Real_Matrix v{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  Sort_Eigenvalues(d, v, 3, 1);
  EXPECT_EQ(d, (std::vector<float>{5, 5, 1}));
  EXPECT_EQ(v, (Real_Matrix{{3, 2, 1}, {3, 2, 1}, {3, 2, 1}}));
  Real_Matrix u = Real_Matrix::Identity(3);
  std::vector<float> d2{1, 2, 3};
  // With 0 as the last argument only the values are sorted, and the identity stays as it is.
  // Values and columns then no longer correspond.
  Sort_Eigenvalues(d2, u, 3, 0);
  EXPECT_EQ(d2, (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(u, Real_Matrix::Identity(3));
}

TEST_F(Numerics, TridiagonalBuildingBlocks) {
  // Reduction + QL with the transformation gives A = Z diag(d) Z^T.
  const Real_Matrix a = to_real(kSymm1);
  const int n = a.Rows;
  Real_Matrix z = a;
  std::vector<float> d, e;
  // z goes in as the matrix and comes out as the transformation, with the diagonal in d and the
  // off-diagonal in e, whose first element is unused. TQLI2 needs all three as left here, and
  // turns d into eigenvalues and z into eigenvectors.
  Tridiagonal_Reduction2(z, n, d, e);
  EXPECT_EQ(e[0], 0.0f);
  TQLI2(d, e, n, z);
  ASSERT_FALSE(Maths_Error_Flag);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      // Rebuilds element (i, j) of A from the results, which checks values and vectors together
      // whatever their order or sign.
      for (int k = 0; k < n; ++k) s += z(i, k) * d[k] * z(j, k);
      EXPECT_NEAR(s, a(i, j), 2e-5) << i << "," << j;
    }
  Real_Matrix b = a;
  std::vector<float> d1, e1;
  Tridiagonal_Reduction1(b, n, d1, e1);
  TQLI1(d1, e1, n);
  // TQLI1 gives the eigenvalues in no promised order, while the reference lists them in descending
  // order.
  std::sort(d1.begin(), d1.end(), std::greater<float>());
  for (int j = 0; j < n; ++j) EXPECT_NEAR(d1[j], kSymm1Values[j], 1e-5) << j;
}

// ---------------------------------------------------------------------------
// Singular values, rank, linear dependence
// ---------------------------------------------------------------------------

TEST_F(Numerics, SvdSmallCases) {
  Double_Matrix a{{1, 0}, {0, 3}};
  // w and v must have their sizes before the call, one value per column and a square v; the
  // dimension test below shows that other sizes are refused.
  std::vector<double> w(2);
  Double_Matrix v(2, 2);
  SVDcmp_dp(a, w, v);
  EXPECT_FALSE(Maths_Error_Flag);
  EXPECT_EQ(w, (std::vector<double>{1, 3}));  // never reordered
  // a is replaced by U. Both U and V carry a minus sign, which cancels in U W V^T: (-1) * 3 * (-1)
  // = 3. Singular values themselves are not negative.
  EXPECT_EQ(a, (Double_Matrix{{-1, 0}, {0, -1}}));
  EXPECT_EQ(v, (Double_Matrix{{-1, 0}, {0, -1}}));

  Real_Matrix b{{1, 2}, {3, 4}};
  std::vector<float> ws(2);
  Real_Matrix vs(2, 2);
  SVDcmp_sp(b, ws, vs);
  // The two values multiply to 2, the size of the determinant of b, and come here with the smaller
  // one first.
  EXPECT_NEAR(ws[0], 0.365966f, 1e-6f);
  EXPECT_NEAR(ws[1], 5.464986f, 1e-5f);

  Double_Matrix zero(2, 2);
  SVDcmp_dp(zero, w, v);
  EXPECT_FALSE(Maths_Error_Flag);
  EXPECT_EQ(w, (std::vector<double>{0, 0}));
  // A zero matrix still gets proper orthogonal factors: U and V become the identity instead of
  // staying zero.
  EXPECT_EQ(zero, Double_Matrix::Identity(2));
  EXPECT_EQ(v, Double_Matrix::Identity(2));

  // One row and three columns give three singular values, of which only the length of the row,
  // sqrt(1 + 4 + 4) = 3, is not zero. They are sorted below because their order is not fixed.
  Double_Matrix wide{{1, 2, 2}};
  std::vector<double> w3(3);
  Double_Matrix v3(3, 3);
  SVDcmp_dp(wide, w3, v3);
  EXPECT_FALSE(Maths_Error_Flag);
  std::sort(w3.begin(), w3.end());
  EXPECT_NEAR(w3[0], 0.0, 1e-15);
  EXPECT_NEAR(w3[1], 0.0, 1e-15);
  EXPECT_NEAR(w3[2], 3.0, 1e-14);
}

TEST_F(Numerics, SvdDimensionErrorsAndStateClearing) {
  const Double_Matrix a0{{1, 2}, {3, 4}};
  Double_Matrix a = a0;
  // Three values for a matrix of two columns. The 7s show afterwards that a refused call leaves
  // its arguments as they were.
  std::vector<double> w(3, 7.0);
  Double_Matrix v(2, 2, 7.0);
  SVDcmp_dp(a, w, v);
  EXPECT_TRUE(Maths_Error_Flag);
  EXPECT_EQ(Maths_Error_Message,
            " => Physical dimensions of arguments in SVDcmp_dp are not compatible ");
  EXPECT_EQ(a, a0);
  EXPECT_EQ(w, std::vector<double>(3, 7.0));
  Real_Matrix as{{1, 2}, {3, 4}}, vs(2, 3);
  std::vector<float> ws(2);
  SVDcmp_sp(as, ws, vs);
  EXPECT_EQ(Maths_Error_Message,
            " => Physical dimensions of arguments in SVDcmp_sp are not compatible ");
  // A following good call starts with the state cleared.
  w.resize(2);
  SVDcmp_dp(a, w, v);
  EXPECT_FALSE(Maths_Error_Flag);
  EXPECT_TRUE(Maths_Error_Message.empty());
  // A matrix holding a NaN never converges: the error is reported, no hang.
  Double_Matrix bad{{1, NAN}, {3, 4}};
  SVDcmp_dp(bad, w, v);
  EXPECT_TRUE(Maths_Error_Flag);
  EXPECT_EQ(Maths_Error_Message, " => SVDcmp_dp: convergence not reached ! ");
}

TEST_F(Numerics, SvdAgainstReference) {
  struct Ref {
    const std::vector<std::vector<double>>* a;
    const std::vector<double>* w;
  };
  for (const Ref& ref :
       {Ref{&kSvd0, &kSvd0Values}, Ref{&kSvd1, &kSvd1Values}, Ref{&kSvd2, &kSvd2Values}}) {
    const Double_Matrix a0 = to_double(*ref.a);
    const int m = a0.Rows, n = a0.Cols;
    // The first pass runs the double routine, the second the float one. The second copies its
    // results into the same double variables, so both share the checks below and differ only in
    // tol.
    for (int precision = 0; precision < 2; ++precision) {
      std::vector<double> w(n);
      Double_Matrix u = a0, v(n, n);
      if (precision == 0) {
        SVDcmp_dp(u, w, v);
      } else {
        Real_Matrix us = to_real(*ref.a), vs(n, n);
        std::vector<float> ws(n);
        SVDcmp_sp(us, ws, vs);
        for (int i = 0; i < m; ++i)
          for (int j = 0; j < n; ++j) u(i, j) = us(i, j);
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) v(i, j) = vs(i, j);
        std::copy(ws.begin(), ws.end(), w.begin());
      }
      ASSERT_FALSE(Maths_Error_Flag);
      const double tol = precision == 0 ? 1e-12 : 2e-5;
      // The non-zero singular values are those of LAPACK (LAPACK lists
      // min(m, n) of them; the others are zero here).
      std::vector<double> sorted = w;
      std::sort(sorted.begin(), sorted.end(), std::greater<double>());
      for (std::size_t k = 0; k < sorted.size(); ++k)
        EXPECT_NEAR(sorted[k], k < ref.w->size() ? (*ref.w)[k] : 0.0, tol) << k;
      // A negative value would have to be turned positive by changing the sign of its column in V.
      for (double s : w) EXPECT_GE(s, 0.0);
      // A = U W V^T and V^T V = 1.
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
          double s = 0;
          for (int k = 0; k < n; ++k) s += u(i, k) * w[k] * v(j, k);
          // Allows ten times the tolerance, since each element adds up n products that carry
          // errors of their own.
          EXPECT_NEAR(s, a0(i, j), 10 * tol) << i << "," << j;
        }
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          double s = 0;
          for (int k = 0; k < n; ++k) s += v(k, i) * v(k, j);
          EXPECT_NEAR(s, i == j ? 1.0 : 0.0, tol) << i << "," << j;
        }
    }
  }
}

TEST_F(Numerics, HypotenuseAndOuterProduct) {
  EXPECT_EQ(Hypotenuse_dp(3, 4), 5.0);
  EXPECT_EQ(Hypotenuse_sp(-3, 4), 5.0f);
  EXPECT_EQ(Hypotenuse_dp(0, 0), 0.0);
  // Both arguments are denormal, below 2.2e-308. Here the result is expected to be 0, yet doubling
  // the larger one in the next line must give a positive length.
  EXPECT_EQ(Hypotenuse_dp(1e-310, 1e-310), 0.0);
  EXPECT_GT(Hypotenuse_dp(2e-310, 1e-310), 0.0);
  // The squares of 3e30 and 4e30 overflow a float, so the larger argument has to be taken out
  // first.
  EXPECT_FLOAT_EQ(Hypotenuse_sp(3e30f, 4e30f), 5e30f);
  // Element (i, j) is a[i] * b[j]: two and three elements give a 2 x 3 matrix, with 2 * 4 = 8 at
  // (1, 1).
  EXPECT_EQ(Outer_Product_dp(std::vector<double>{1, 2}, std::vector<double>{3, 4, 5}),
            (Double_Matrix{{3, 4, 5}, {6, 8, 10}}));
  EXPECT_EQ(Outer_Product_sp(std::vector<float>{-1}, std::vector<float>{2}), Real_Matrix{{-2}});
}

TEST_F(Numerics, Rank) {
  int rank = -1;
  // The singular values are 2 and 0, and only the first exceeds the tolerance.
  Rank_by_SVD(Double_Matrix{{1, 1}, {1, 1}}, 1.0e-6, rank);
  EXPECT_EQ(rank, 1);
  Rank_by_SVD(Double_Matrix(2, 2), 1.0e-6, rank);
  EXPECT_EQ(rank, 0);
  // A matrix without columns has no singular values, and rank 0 is expected without an error in
  // the sizes.
  Rank_by_SVD(Double_Matrix(3, 0), 1.0e-6, rank);
  EXPECT_EQ(rank, 0);
  Rank_by_SVD(to_double(kRank2), 1.0e-6, rank);
  EXPECT_EQ(rank, kRank2Rank);
  Rank_by_SVD_sp(to_real(kSvd2), 1.0e-4f, rank);
  EXPECT_EQ(rank, 4);
  // A singular value equal to the tolerance does not count.
  Rank_by_SVD(Double_Matrix{{2, 0}, {0, 0.5}}, 0.5, rank);
  EXPECT_EQ(rank, 1);
  // The same matrix as above with singular values 2 and 0.5; a tolerance just under 0.5 now counts
  // both.
  Rank_by_SVD_sp(Real_Matrix{{2, 0}, {0, 0.5f}}, 0.49f, rank);
  EXPECT_EQ(rank, 2);
}

TEST_F(Numerics, LinearDependenceReal) {
  // The vector v, of which na elements are used, is tested together with the leading nr x nc block
  // of m. It joins as a further row when na equals nc, and as a further column when na equals nr.
  struct Case {
    const char* what;
    Real_Matrix m;
    int nr, nc;
    std::vector<float> v;
    int na;
    bool dependent;
    bool error;
  };
  // The question is put to the whole set: in "rows dependent alone" the vector is independent of
  // the rows, yet they depend on each other and the answer is true. With no rows, only a zero
  // vector is dependent. The tolerance is absolute, so 1e-7 counts as zero. The three error cases
  // also answer true, so a caller must look at the error flag.
  const Case cases[] = {
      {"independent row", {{1, 0, 0}, {0, 1, 0}}, 2, 3, {0, 0, 1}, 3, false, false},
      {"dependent row", {{1, 0, 0}, {0, 1, 0}}, 2, 3, {1, 1, 0}, 3, true, false},
      {"rows dependent alone", {{1, 0, 0}, {2, 0, 0}}, 2, 3, {0, 1, 0}, 3, true, false},
      {"absolute tolerance", {{1, 0, 0}, {0, 1, 0}}, 2, 3, {0, 0, 1.0e-7f}, 3, true, false},
      {"independent column", {{1}, {0}, {0}}, 3, 1, {0, 1, 0}, 3, false, false},
      {"dependent column", {{1}, {0}, {0}}, 3, 1, {-2, 0, 0}, 3, true, false},
      {"square", {{1, 0}, {0, 1}}, 2, 2, {1, 1}, 2, true, false},
      {"no rows, non-zero", {{0, 0, 0}}, 0, 3, {0, 2, 0}, 3, false, false},
      {"no rows, zero", {{0, 0, 0}}, 0, 3, {0, 0, 0}, 3, true, false},
      {"incompatible", {{1, 0, 0}, {0, 1, 0}}, 2, 3, {1, 1, 1, 1}, 4, true, true},
      {"matrix too small", {{1, 0, 0}}, 2, 3, {1, 1, 1}, 3, true, true},
      {"vector too short", {{1, 0, 0}}, 1, 3, {1, 1}, 3, true, true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a call that leaves the result unwritten
    // fails.
    bool result = !c.dependent;
    Linear_DependentR(c.v, c.na, c.m, c.nr, c.nc, result);
    EXPECT_EQ(result, c.dependent) << c.what;
    EXPECT_EQ(Maths_Error_Flag, c.error) << c.what;
  }
  bool result = false;
  Linear_DependentR(std::vector<float>{1, 1, 1, 1}, 4, Real_Matrix{{1, 0, 0}, {0, 1, 0}}, 2, 3,
                    result);
  EXPECT_EQ(Maths_Error_Message,
            " Linear_DependentR: input dimension of vector incompatible with matrix");
  // Claims three elements for a vector that holds one, which gives the message about dimensions
  // rather than the one about incompatibility.
  Linear_DependentR(std::vector<float>{1}, 3, Real_Matrix{{1, 0, 0}}, 1, 3, result);
  EXPECT_EQ(Maths_Error_Message,
            " Linear_DependentR: Error in dimension of input matrix or vector");
}

TEST_F(Numerics, LinearDependenceIntegerAndComplex) {
  bool result = true;
  Linear_DependentI(std::vector<int>{0, 0, 1}, 3, Int_Matrix{{1, 0, 0}, {0, 1, 0}}, 2, 3, result);
  EXPECT_FALSE(result);
  Linear_DependentI(std::vector<int>{2, -3, 0}, 3, Int_Matrix{{1, 0, 0}, {0, 1, 0}}, 2, 3, result);
  EXPECT_TRUE(result);
  // One element fits neither the 2 rows nor the 3 columns.
  Linear_DependentI(std::vector<int>{1}, 1, Int_Matrix{{1, 0, 0}, {0, 1, 0}}, 2, 3, result);
  EXPECT_EQ(Maths_Error_Message,
            " Linear_DependentI: input dimension of vector incompatible with matrix");

  const Complex_Matrix row{{cf(1, 0), cf(0, 1)}};
  Linear_DependentC(std::vector<cf>{cf(0, 1), cf(-1, 0)}, 2, row, 1, 2, result);  // i * row
  EXPECT_TRUE(result);
  // This is the complex conjugate of the row, not a multiple of it, so a routine that conjugates
  // by mistake would answer true here.
  Linear_DependentC(std::vector<cf>{cf(1, 0), cf(0, -1)}, 2, row, 1, 2, result);
  EXPECT_FALSE(result);
  EXPECT_FALSE(Maths_Error_Flag);
  const Complex_Matrix col{{cf(1, 1)}, {cf(0, 2)}, {cf(1, 0)}};
  // Traced: (1 + i)(1 + i) = 2i, (1 + i) * 2i = -2 + 2i and (1 + i) * 1 = 1 + i. The next check
  // spoils only the last element.
  Linear_DependentC(std::vector<cf>{cf(0, 2), cf(-2, 2), cf(1, 1)}, 3, col, 3, 1,
                    result);  // (1 + i) * col
  EXPECT_TRUE(result);
  Linear_DependentC(std::vector<cf>{cf(0, 2), cf(-2, 2), cf(1, 0)}, 3, col, 3, 1, result);
  EXPECT_FALSE(result);
  Linear_DependentC(std::vector<cf>{cf(1, 0)}, 2, row, 1, 2, result);
  EXPECT_TRUE(result);
  EXPECT_EQ(Maths_Error_Message,
            " Linear_DependentC: Error in dimension of input matrix or vector");
}

// ---------------------------------------------------------------------------
// Splines, smoothing, derivative, counting sort
// ---------------------------------------------------------------------------

namespace {
std::vector<float> to_float(const std::vector<double>& v) { return {v.begin(), v.end()}; }
}  // namespace

TEST_F(Numerics, SplinesAgainstReference) {
  const std::vector<float> x = to_float(kSplineX), y = to_float(kSplineY);
  const int n = static_cast<int>(x.size());
  struct Kind {
    const char* name;
    const std::vector<double>* y2;
    const std::vector<double>* at;
  };
  const Kind kinds[] = {{"natural", &kSplineNaturalY2, &kSplineNaturalAt},
                        {"clamped", &kSplineClampedY2, &kSplineClampedAt},
                        {"fixed", &kSplineFixedY2, &kSplineFixedAt}};
  // The three kinds differ only in their end conditions. A slope above 1e30 asks for a natural
  // end, with zero second derivative, so 2e30 is passed for both; the clamped kind passes real
  // slopes; the fixed kind has its own setup.
  for (const Kind& k : kinds) {
    std::vector<float> y2;
    const std::string name = k.name;
    if (name == "natural")
      Spline_Setup(x, y, n, 2.0e30f, 2.0e30f, y2);
    else if (name == "clamped")
      Spline_Setup(x, y, n, static_cast<float>(kSplineYp1), static_cast<float>(kSplineYpn), y2);
    else
      Spline_Setup_Fixed(x, y, n, y2);
    ASSERT_EQ(y2.size(), x.size());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(y2[i], (*k.y2)[i], 2e-5) << name << " y2 " << i;
    for (std::size_t t = 0; t < kSplineT.size(); ++t) {
      float v = 0;
      // Needs the second derivatives that a setup call made from the same x and y, so setup has to
      // run first.
      Spline_Interpolate(x, y, y2, n, static_cast<float>(kSplineT[t]), v);
      EXPECT_NEAR(v, (*k.at)[t], 2e-5) << name << " at " << kSplineT[t];
    }
  }
  // A slope of exactly 1e30 clamps instead of asking for a natural end.
  std::vector<float> y2;
  Spline_Setup(x, y, n, 1.0e30f, 2.0e30f, y2);
  EXPECT_NE(y2[0], 0.0f);
  EXPECT_EQ(y2[n - 1], 0.0f);
}

TEST_F(Numerics, SplineOfStraightLine) {
  // The points lie on y = 2x + 1 at uneven distances. All second derivatives are then zero, and
  // the curve stays on the line even at -2 and 6, outside the table.
  const std::vector<float> x{0, 1, 2.5f, 4}, y{1, 3, 6, 9};
  std::vector<float> y2;
  Spline_Setup_Fixed(x, y, 4, y2);
  for (float s : y2) EXPECT_NEAR(s, 0.0f, 1e-6f);
  for (float t : {-2.0f, 0.0f, 1.7f, 4.0f, 6.0f}) {
    float v = 0;
    Spline_Interpolate(x, y, y2, 4, t, v);
    EXPECT_NEAR(v, 2 * t + 1, 1e-5f) << t;
  }
  std::vector<float> y2two;
  Spline_Setup_Fixed(std::vector<float>{0, 2}, std::vector<float>{1, 5}, 2, y2two);
  EXPECT_EQ(y2two, (std::vector<float>{0, 0}));
  float v = 0;
  // Two points give the line y = 1 + 2x, which is continued beyond the last point: 7 at x = 3.
  Spline_Interpolate(std::vector<float>{0, 2}, std::vector<float>{1, 5}, y2two, 2, 3.0f, v);
  EXPECT_FLOAT_EQ(v, 7.0f);
  Spline_Interpolate(x, y, y2, 4, 2.5f, v);
  // At a table point the stored value must come back exactly, without rounding.
  EXPECT_EQ(v, 6.0f);
}

TEST_F(Numerics, SmoothCurve) {
  // A constant curve stays constant only if the weights sum to 1, at the edges as well as inside.
  std::vector<float> flat(9, 2.5f);
  Smooth_Curve(flat, 9, 3);
  for (float s : flat) EXPECT_FLOAT_EQ(s, 2.5f);

  std::vector<float> spike(13, 0.0f);
  // 32 is the divisor of the inner formula, so the result shows its weights as whole numbers: 10,
  // 5 and 1 at distances 1, 2 and 3, and none for the point itself. Twice 16 makes 32.
  spike[6] = 32.0f;
  Smooth_Curve(spike, 13, 1);
  EXPECT_EQ(spike, (std::vector<float>{0, 0, 0, 1, 5, 10, 0, 10, 5, 1, 0, 0, 0}));

  // Edge formulas: a spike at the first point.
  std::vector<float> edge(8, 0.0f);
  // A divisible spike for the edge divisors. The second point lacks the neighbours weighted 5 and
  // 1, so it divides by 32 - 6 = 26; the third lacks the 1 and divides by 31. Hence 806 * 10 / 26
  // = 310 and 806 * 5 / 31 = 130.
  edge[0] = 26.0f * 31.0f;
  Smooth_Curve(edge, 8, 1);
  EXPECT_FLOAT_EQ(edge[0], 0.0f);
  EXPECT_FLOAT_EQ(edge[1], 10.0f * 31.0f);
  EXPECT_FLOAT_EQ(edge[2], 5.0f * 26.0f);
  EXPECT_FLOAT_EQ(edge[3], 26.0f * 31.0f / 32.0f);

  std::vector<float> y{1, 4, 2, 8, 5, 7, 3, 9, 6, 0};
  const std::vector<float> original = y;
  std::vector<float> ys;
  Smooth_Curve(y, 10, 2, ys);
  EXPECT_EQ(y, original);
  std::vector<float> twice = y;
  Smooth_Curve(twice, 10, 2);
  // The form with an output array leaves y alone and must agree bit for bit with the form in
  // place. Smoothing in place may therefore not use neighbours already smoothed in the same pass.
  EXPECT_EQ(ys, twice);
  Smooth_Curve(y, 10, 0);
  EXPECT_EQ(y, original);
  Smooth_Curve(y, 5, 1);  // too short: nothing
  EXPECT_EQ(y, original);
}

TEST_F(Numerics, DerivativeSpline) {
  const std::vector<float> x{0, 1, 2, 3};
  std::vector<float> d;
  // The fourth argument holds the second derivatives. They are zero for this line, so the
  // derivative is its slope, 3, everywhere.
  Derivative_Spline(x, std::vector<float>{1, 4, 7, 10}, 4, std::vector<float>(4, 0.0f), d);
  for (float s : d) EXPECT_FLOAT_EQ(s, 3.0f);
  // y = x * x with its exact second derivative 2 at each point, so the derivative is 2x.
  Derivative_Spline(x, std::vector<float>{0, 1, 4, 9}, 4, std::vector<float>(4, 2.0f), d);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(d[i], 2.0f * x[i], 1e-5f) << i;
}

TEST_F(Numerics, CountingSortIndices) {
  const std::vector<int> keys{3, 1, 2, 1};
  std::vector<int> sorted;
  // Sorts the given positions, counted from 1, by their keys. Positions 2 and 4 share key 1 and
  // keep the order in which they were passed, so reversing the input in the next call puts 4 ahead
  // of 2.
  Counting_Sort_Indices(keys, 4, std::vector<int>{1, 2, 3, 4}, sorted);
  EXPECT_EQ(sorted, (std::vector<int>{2, 4, 3, 1}));
  Counting_Sort_Indices(keys, 4, std::vector<int>{4, 3, 2, 1}, sorted);
  EXPECT_EQ(sorted, (std::vector<int>{4, 2, 3, 1}));
  // Only positions 2 and 3 are passed, so the first key takes no part: key -5 at position 3 comes
  // before key 7 at position 2.
  Counting_Sort_Indices(std::vector<int>{-5, 7, -5}, 2, std::vector<int>{2, 3}, sorted);
  EXPECT_EQ(sorted[0], 3);
  EXPECT_EQ(sorted[1], 2);
  // Keys spanning the whole integer range: same stable order, no counter per value.
  Counting_Sort_Indices(std::vector<int>{INT_MAX, INT_MIN, 0, INT_MIN}, 4,
                        std::vector<int>{1, 2, 3, 4}, sorted);
  EXPECT_EQ(sorted, (std::vector<int>{2, 4, 3, 1}));
}

// ---------------------------------------------------------------------------
// Sorting, traces, exchanges
// ---------------------------------------------------------------------------

TEST_F(Numerics, SortIndexSmallCases) {
  std::vector<int> indx;
  // The data stay where they are; indx lists positions from 1 in ascending order of value. The
  // smallest, 1.0, is at position 2.
  SORT(std::vector<float>{3.0f, 1.0f, 2.0f}, 3, indx);
  EXPECT_EQ(indx, (std::vector<int>{2, 3, 1}));
  SORT(std::vector<float>{4.0f}, 1, indx);
  EXPECT_EQ(indx[0], 1);
  indx = {7, 8};
  // Set by hand to show that even a call with nothing to sort clears the error state, while
  // leaving indx as it was.
  Maths_Error_Flag = true;
  SORT_Real_Index(std::vector<float>{}, 0, indx);
  EXPECT_EQ(indx, (std::vector<int>{7, 8}));
  EXPECT_FALSE(Maths_Error_Flag);
  SORT(std::vector<int>{5, -2, 9, 0, 0, 3}, 6, indx);  // insertion path only
  EXPECT_EQ(indx, (std::vector<int>{2, 4, 5, 6, 1, 3}));
}

TEST_F(Numerics, SortIndexLargeArrays) {
  std::mt19937 gen(7);
  std::vector<std::vector<float>> inputs;
  // Shapes that trouble a partitioning sort: already ordered, reversed, all equal, and random with
  // many repeats, since there are 200 values at most among 1000 elements.
  std::vector<float> up(1000), down(1000), equal(1000, 1.5f), random(1000), ten(10);
  for (int i = 0; i < 1000; ++i) {
    up[i] = static_cast<float>(i);
    down[i] = static_cast<float>(1000 - i);
    random[i] = static_cast<float>(gen() % 200);
  }
  // 7 and 10 have no common factor, so this runs through 0 to 9 once each, in mixed order.
  for (int i = 0; i < 10; ++i) ten[i] = static_cast<float>((i * 7) % 10);
  for (const auto* arr : {&up, &down, &equal, &random, &ten}) {
    const int n = static_cast<int>(arr->size());
    std::vector<int> indx;
    SORT_Real_Index(*arr, n, indx);
    ASSERT_FALSE(Maths_Error_Flag);
    std::vector<int> seen = indx;
    // The sorted copy must be exactly 1 to n. Without this check an index that repeats one
    // position n times would pass the order check, and a wrong position would be read out of range
    // there.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i + 1);
    for (int i = 1; i < n; ++i) ASSERT_LE((*arr)[indx[i - 1] - 1], (*arr)[indx[i] - 1]);
  }
  std::vector<int> ints(500);
  // gen() is unsigned, so the cast has to come before the subtraction to give values from -500 to
  // 499.
  for (int& v : ints) v = static_cast<int>(gen() % 1000) - 500;
  std::vector<int> indx;
  SORT(ints, 500, indx);
  for (int i = 1; i < 500; ++i) ASSERT_LE(ints[indx[i - 1] - 1], ints[indx[i] - 1]);
}

TEST_F(Numerics, SortStrings) {
  std::vector<std::string> list{"pear    ", "apple   ", "fig     ", "banana  ",
                                "apple   ", "Zeta    ", "kiwi    ", "a b     "};
  Sort_Strings(list);
  // Order goes by character code: capitals come before small letters, and a blank before any
  // letter, so "a b" precedes "apple".
  const std::vector<std::string> expected{"Zeta    ", "a b     ", "apple   ", "apple   ",
                                          "banana  ", "fig     ", "kiwi    ", "pear    "};
  EXPECT_EQ(list, expected);
  std::mt19937 gen(3);
  std::vector<std::string> many(300);
  for (auto& s : many)
    s = std::string(1, static_cast<char>('a' + gen() % 5)) + static_cast<char>('a' + gen() % 5);
  // std::sort serves as the reference. It can, because these strings all have two characters and
  // padding plays no part. With 25 possible strings among 300, many are equal.
  std::vector<std::string> want = many;
  std::sort(want.begin(), want.end());
  Sort_Strings(many);
  EXPECT_EQ(many, want);
  std::vector<std::string> ordered(2000, "x");
  // Five digits throughout, so the order of the texts is that of the numbers.
  for (int i = 0; i < 2000; ++i) ordered[i] = std::to_string(10000 + i);
  const std::vector<std::string> copy = ordered;
  Sort_Strings(ordered);  // already ordered: deep partitions, bounded recursion
  EXPECT_EQ(ordered, copy);
  std::vector<std::string> padded{"ab", "a", "a\t"};
  Sort_Strings(padded);  // "a" counts as "a ", which sorts after "a\t"
  // A tab has code 9 and a blank 32. The usual std::string order would put the shorter "a" first,
  // so the comparison has to act as if the shorter string were filled with blanks.
  EXPECT_EQ(padded, (std::vector<std::string>{"a\t", "a", "ab"}));
}

TEST_F(Numerics, TracesAndExchanges) {
  // A matrix need not be square: the sum runs over the shorter side, here 1 + 5.
  EXPECT_EQ(Matrix_Trace_Int(Int_Matrix{{1, 2, 3}, {4, 5, 6}}), 6);
  EXPECT_EQ(Matrix_Trace_Int(Int_Matrix(0, 3)), 0);
  EXPECT_FLOAT_EQ(
      Matrix_Trace_Real(std::array<std::array<float, 3>, 3>{{{1, 0, 0}, {0, -1, 0}, {0, 0, 0.5f}}}),
      0.5f);
  EXPECT_EQ(Matrix_Trace_Complex(Complex_Matrix{{cf(1, 1)}, {cf(5, 5)}}), cf(1, 1));

  std::vector<float> a{1, 2, 3}, b{4, 5, 6};
  // Elements are exchanged where the mask is true, so the middle pair, 2 and 5, stays in place.
  Swap_Real_Vectors_Masked(a, b, {true, false, true});
  EXPECT_EQ(a, (std::vector<float>{4, 2, 6}));
  EXPECT_EQ(b, (std::vector<float>{1, 5, 3}));
  Real_Matrix m1{{1, 2}}, m2{{3, 4}};
  Matrix<bool> mask(1, 2);
  // The one element set to true; the expected result shows that the other starts as false and is
  // not exchanged.
  mask(0, 1) = true;
  Swap_Real_Matrices_Masked(m1, m2, mask);
  EXPECT_EQ(m1, (Real_Matrix{{1, 4}}));
  EXPECT_EQ(m2, (Real_Matrix{{3, 2}}));
  float x = 1, y = 2;
  Swap_Reals_Masked(x, y, false);
  EXPECT_EQ(x, 1.0f);
  Swap_Reals(x, y);
  EXPECT_EQ(x, 2.0f);
  std::array<int, 2> u{1, 2}, v{3, 4};
  Swap_Integer_Vectors(u, v);
  EXPECT_EQ(u, (std::array<int, 2>{3, 4}));
  Int_Matrix p{{1}}, q{{2, 3}};
  // The matrices differ in shape, so the exchange must carry the dimensions along with the
  // elements.
  Swap_Integer_Matrices(p, q);
  EXPECT_EQ(p, (Int_Matrix{{2, 3}}));

  Maths_Error_Flag = true;
  Maths_Error_Message = "x";
  Reset_Error_Maths();
  EXPECT_FALSE(Maths_Error_Flag);
  EXPECT_TRUE(Maths_Error_Message.empty());
}

// ---------------------------------------------------------------------------
// Points on a segment
// ---------------------------------------------------------------------------

TEST_F(Numerics, PointsBetween2D) {
  struct Case {
    std::array<float, 2> p1, p2;
    int n;
    std::vector<std::array<float, 2>> points;
  };
  // n counts both end points, so there are n - 1 equal steps: from (0, 0) to (3, 4) with 6 points
  // each step is (0.6, 0.8). The other rows cover the reverse direction, a horizontal and a
  // vertical segment, whose slope would need a division by zero, and the two ends alone.
  const Case cases[] = {
      {{0, 0}, {3, 4}, 6, {{0, 0}, {0.6f, 0.8f}, {1.2f, 1.6f}, {1.8f, 2.4f}, {2.4f, 3.2f}, {3, 4}}},
      {{3, 4}, {0, 0}, 3, {{3, 4}, {1.5f, 2}, {0, 0}}},
      {{1, 5}, {4, 5}, 4, {{1, 5}, {2, 5}, {3, 5}, {4, 5}}},
      {{4, 5}, {1, 5}, 4, {{4, 5}, {3, 5}, {2, 5}, {1, 5}}},
      {{2, 1}, {2, -2}, 4, {{2, 1}, {2, 0}, {2, -1}, {2, -2}}},
      {{1, 2}, {3, 7}, 2, {{1, 2}, {3, 7}}},
  };
  for (const Case& c : cases) {
    // Wider than any case needs and filled with 99, so the columns after the first n show whether
    // they are set to zero.
    Real_Matrix pts(2, 8, 99.0f);
    Points_Between_2D(c.p1, c.p2, c.n, pts);
    for (int i = 0; i < 8; ++i) {
      const float ex = i < c.n ? c.points[i][0] : 0.0f, ey = i < c.n ? c.points[i][1] : 0.0f;
      EXPECT_NEAR(pts(0, i), ex, 1e-5f) << c.n << " point " << i;
      EXPECT_NEAR(pts(1, i), ey, 1e-5f) << c.n << " point " << i;
    }
  }
  // Fewer than two points cannot hold both ends, so the whole array is zeroed and not even the
  // first end is stored.
  for (int n : {0, 1}) {
    Real_Matrix pts(2, 3, 99.0f);
    Points_Between_2D({0, 0}, {1, 1}, n, pts);
    EXPECT_EQ(pts, Real_Matrix(2, 3));
  }
  Real_Matrix pts(2, 3, 99.0f);
  // The ends are only 5e-5 apart and count as one point, so no segment is divided and the array is
  // zeroed although 3 points were asked for.
  Points_Between_2D({1, 1}, {1.00005f, 1}, 3, pts);
  EXPECT_EQ(pts, Real_Matrix(2, 3));
}
