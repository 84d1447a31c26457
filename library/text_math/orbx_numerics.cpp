// ORBX_Numerics: the general-mathematics module.  See orbx_numerics.h.
#include "text_math/orbx_numerics.h"
#include "text_math/kit_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "text_math/kit_error.h"

namespace ORBX_Numerics {

namespace {

// Converts an int index for container access. A negative value would turn into a huge std::size_t,
// so the routines below clamp or test their counts before using it.
constexpr std::size_t sz(int i) { return static_cast<std::size_t>(i); }

using Error = ORBX_Kit::Module_Error<Maths_Error_Flag, Maths_Error_Message>;
// Failures are kept in one error state for the module, and several routines clear it on entry. A
// caller therefore has to read the flag before it calls the next routine, as rank_by_svd does
// straight after svd_decompose.
void set_error(std::string_view text) { Error::Set(text); }

}  // namespace

// ===========================================================================
// Module state
// ===========================================================================

void Set_Comparison_Tolerance(float tol) { Internal::comparison_tolerance = tol; }
// The tolerance is shared by the near-zero, closeness and proportionality tests, so a value set
// for one of them acts on the others until this call.
void Reset_Comparison_Tolerance() { Internal::comparison_tolerance = 1.0e-5f; }
void Reset_Error_Maths() { Error::Clear(); }

// ===========================================================================
// Comparison tests
// ===========================================================================

bool Real_Near_Zero(float x) { return std::fabs(x) <= Comparison_Tolerance; }

// The modulus is formed in double precision, where the squares of float components neither
// overflow nor vanish. With the tolerance at 1.0e-5, the value 3.0e-6 + 4.0e-6i has modulus 5.0e-6
// and counts as zero.
bool Complex_Near_Zero(std::complex<float> z) {
  return std::hypot(static_cast<double>(z.real()), static_cast<double>(z.imag())) <=
         static_cast<double>(Comparison_Tolerance);
}

bool Real_Near_Integer(float x) {
  // Nearest integer, halves away from zero, into a 32-bit integer; values
  // whose nearest integer does not fit are never near an integer.
  if (!(std::fabs(x) < 2.2e9f)) return false;
  // The coarse bound above keeps the argument within long long, where llround is defined; the
  // exact int range is tested on the rounded value afterwards. A NaN fails the negated comparison
  // and has already returned false.
  const long long r = std::llround(x);
  if (r < INT_MIN || r > INT_MAX) return false;
  // For x = 2.999995 r is 3 and the difference about 5.0e-6, which the default tolerance of 1.0e-5
  // accepts.
  const float diff = static_cast<float>(r) - x;
  return std::fabs(diff) <= Comparison_Tolerance;
}

std::optional<int> Truncated_Int(double x) {
  // Both bounds are exact in double; the comparisons are false for NaN.
  if (!(x > -2147483649.0 && x < 2147483648.0)) return std::nullopt;
  // Converting a double outside the int range is undefined behaviour, hence the test first. The
  // open interval still admits fractions beyond the extreme integers: 2147483647.9 gives
  // 2147483647 and -2147483648.9 gives -2147483648.
  return static_cast<int>(x);
}

// An empty vector counts as near integer, since no element fails the test.
bool Vector_Near_Integer(std::span<const float> v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return Real_Near_Integer(x); });
}

// Compares the first n elements exactly. A count of zero or less makes the vectors equal, whereas
// a vector shorter than n makes them unequal instead of being read past its end.
bool Int_Vectors_Equal(std::span<const int> a, std::span<const int> b, int n) {
  if (n <= 0) return true;
  if (sz(n) > a.size() || sz(n) > b.size()) return false;
  return std::equal(a.begin(), a.begin() + n, b.begin());
}

bool Real_Vectors_Close(std::span<const float> a, std::span<const float> b, int n) {
  if (n <= 0) return true;
  if (sz(n) > a.size() || sz(n) > b.size()) return false;
  for (std::size_t i = 0; i < sz(n); ++i) {
    const float d = a[i] - b[i];
    // The comparison is negated so that a NaN difference fails. Two infinities of the same sign
    // fail as well, because their difference is NaN.
    if (!(std::fabs(d) <= Comparison_Tolerance)) return false;
  }
  return true;
}

namespace {

// Element rules of the proportionality test for each element type.
struct Int_Rules {
  using Ratio = float;
  // Integers need no tolerance here: any non-zero component may supply the ratio.
  static bool significant(int x) { return x != 0; }
  // The divisor is non-zero because vectors_proportional calls this only at a position where both
  // components are significant.
  static float ratio(int a, int b) { return static_cast<float>(a) / static_cast<float>(b); }
  static float residual(int a, float r, int b) {
    const float t = static_cast<float>(a) - r * static_cast<float>(b);
    return std::fabs(t);
  }
};
struct Real_Rules {
  using Ratio = float;
  // Uses the same limit as Real_Near_Zero, so the ratio is never formed with a divisor that the
  // module regards as zero.
  static bool significant(float x) { return std::fabs(x) > Comparison_Tolerance; }
  static float ratio(float a, float b) { return a / b; }
  static float residual(float a, float r, float b) {
    const float t = a - r * b;
    return std::fabs(t);
  }
};
struct Complex_Rules {
  using Ratio = std::complex<float>;
  static double modulus(std::complex<float> z) {
    return std::hypot(static_cast<double>(z.real()), static_cast<double>(z.imag()));
  }
  static bool significant(std::complex<float> x) {
    return modulus(x) > static_cast<double>(Comparison_Tolerance);
  }
  // Computes a conj(b) / |b|^2 in double precision, so that the squared modulus of b stays in
  // range, and rounds only the quotient. For a = 2i and b = 1 + i this is 2i(1 - i) / 2 = 1 + i.
  static std::complex<float> ratio(std::complex<float> a, std::complex<float> b) {
    const std::complex<double> ad(a), bd(b);
    const std::complex<double> q = ad * std::conj(bd) / std::norm(bd);
    return {static_cast<float>(q.real()), static_cast<float>(q.imag())};
  }
  static double residual(std::complex<float> a, std::complex<float> r, std::complex<float> b) {
    // Single-precision complex arithmetic, modulus in double precision.
    const float re = a.real() - (r.real() * b.real() - r.imag() * b.imag());
    const float im = a.imag() - (r.real() * b.imag() + r.imag() * b.real());
    return modulus({re, im});
  }
};

// Takes the ratio r from the first significant components and requires a = r b for the first n
// elements. With a = (0, 2, 4) and b = (0, 1, 2) both searches give position 2, r is 2 and every
// residual is 0. The positions are 1-based so that 0 can mean that there is no significant
// component.
template <class Rules, class T>
bool vectors_proportional(std::span<const T> a, std::span<const T> b, int n) {
  if (n <= 0) return true;
  if (sz(n) > a.size() || sz(n) > b.size()) return false;
  auto first_significant = [n](std::span<const T> v) {
    for (int i = 0; i < n; ++i)
      if (Rules::significant(v[sz(i)])) return i + 1;
    return 0;
  };
  const int i1 = first_significant(a);
  const int i2 = first_significant(b);
  // Proportional vectors have their leading zeros in the same places, so (0, 1) and (1, 0) are
  // refused here. This also guarantees a significant divisor for the ratio.
  if (i1 != i2) return false;
  // Both vectors vanish within the tolerance and count as proportional; without this return the
  // index i1 - 1 below would be negative.
  if (i1 == 0) return true;
  const typename Rules::Ratio r = Rules::ratio(a[sz(i1 - 1)], b[sz(i1 - 1)]);
  // The residual is an absolute deviation measured in the units of a, not relative to its size.
  // The negated comparison makes a NaN residual fail.
  for (int i = 0; i < n; ++i)
    if (!(Rules::residual(a[sz(i)], r, b[sz(i)]) <= Comparison_Tolerance)) return false;
  return true;
}

}  // namespace

bool Int_Vectors_Proportional(std::span<const int> a, std::span<const int> b, int n) {
  return vectors_proportional<Int_Rules>(a, b, n);
}
bool Real_Vectors_Proportional(std::span<const float> a, std::span<const float> b, int n) {
  return vectors_proportional<Real_Rules>(a, b, n);
}
bool Complex_Vectors_Proportional(std::span<const std::complex<float>> a,
                                  std::span<const std::complex<float>> b, int n) {
  return vectors_proportional<Complex_Rules>(a, b, n);
}

namespace {
// Works in long long because the magnitude of INT_MIN, 2147483648, does not fit an int. An empty
// vector gives 0.
long long largest_magnitude(std::span<const int> v) {
  long long m = 0;
  for (int x : v) m = std::max(m, std::llabs(static_cast<long long>(x)));
  return m;
}
// Zero components are divisible by every p, and an empty vector would pass for every p; both
// callers return early on empty and all-zero vectors.
bool divides_all(int p, std::span<const int> v) {
  return std::all_of(v.begin(), v.end(), [p](int x) { return x % p == 0; });
}
}  // namespace

// Searches for a prime that divides every component: (4, 6) fails at 2, while (6, 10, 15) passes
// because no prime divides all three. A largest magnitude of 1 settles the question without
// trials, and an empty or all-zero vector is not coprime. A given bound replaces the largest
// magnitude as the limit of the primes tried.
bool Int_Components_Coprime(std::span<const int> v, std::optional<int> bound) {
  if (v.empty()) return false;
  const long long m = largest_magnitude(v);
  if (m == 1) return true;
  if (m == 0) return false;
  const long long p_max = bound ? static_cast<long long>(*bound) : m;
  std::size_t k = Prime_Table.size();
  // The search below has no end test of its own; this condition guarantees that it meets a prime
  // not below p_max inside the table. For larger limits k stays at the table size and the whole
  // table is tried.
  if (p_max <= Prime_Table.back()) {
    k = 0;
    while (Prime_Table[k] < p_max) ++k;
    ++k;  // the first prime not below p_max is tried too
  }
  for (std::size_t i = 0; i < k; ++i)
    if (divides_all(Prime_Table[i], v)) return false;
  return true;
}

// ===========================================================================
// Degree trigonometry
// ===========================================================================

namespace {

// The inverse functions are evaluated in the working precision T and the
// conversion to degrees is formed in double precision; the direct functions
// are evaluated in double precision and rounded to T.
template <std::floating_point T>
T to_degrees(T radians) {
  return static_cast<T>(static_cast<double>(radians) * ORBX_Kit::Radians_To_Degrees);
}
template <std::floating_point T>
double to_radians(T degrees) {
  return static_cast<double>(degrees) * ORBX_Kit::Degrees_To_Radians;
}

// An argument outside -1 to 1, as rounding in a scalar product can produce, is pinned to the
// nearer end: 1.0000001 gives 0 and -1.0000001 gives 180 degrees, where std::acos would return
// NaN. A NaN argument passes the test and stays NaN.
template <std::floating_point T>
T arccos_degrees(T x) {
  if (std::fabs(x) > T(1)) return x > T(0) ? T(0) : T(180);
  return to_degrees<T>(std::acos(x));
}
// Clamps like arccos_degrees, with the ends at 90 and -90 degrees.
template <std::floating_point T>
T arcsin_degrees(T x) {
  if (std::fabs(x) > T(1)) return x > T(0) ? T(90) : T(-90);
  return to_degrees<T>(std::asin(x));
}

template <std::floating_point T>
void polar_angle(T y, T x, T& angle, bool degrees) {
  // The threshold is the single-precision value of 1.0e-5 in both members.
  constexpr double eps = static_cast<double>(1.0e-5f);
  // The angle is first found for the absolute values, as f in the first quadrant, and then carried
  // to the right quadrant by the signs of x and y. For y = -1 and x = -1 f is 45 degrees, the
  // reflection gives 135 and the sign of y makes it -135.
  const double xd = static_cast<double>(x), yd = static_cast<double>(y);
  T a;
  if (std::fabs(xd) < eps) {
    // With both members below the threshold no direction is defined, and the angle is set to 0.
    if (std::fabs(yd) < eps) {
      angle = T(0);
      return;
    }
    a = static_cast<T>(ORBX_Kit::Pi / 2.0);
  } else {
    T f;
    // The smaller member is always divided by the larger, so the argument of the arctangent never
    // exceeds 1. In the other branch the complement to pi/2 restores the angle.
    if (std::fabs(xd) > std::fabs(yd)) {
      f = static_cast<T>(std::atan(std::fabs(yd) / std::fabs(xd)));
    } else {
      const T t = static_cast<T>(std::atan(std::fabs(xd) / std::fabs(yd)));
      f = static_cast<T>(ORBX_Kit::Pi / 2.0 - static_cast<double>(t));
    }
    a = xd < 0.0 ? static_cast<T>(ORBX_Kit::Pi - static_cast<double>(f)) : f;
  }
  // Only a y below zero changes the sign. A negative zero does not, so a negative x then gives
  // +180 degrees, where Arctan2_Degrees_dp gives -180.
  if (yd < 0.0) a = -a;
  angle = degrees ? to_degrees<T>(a) : a;
}

}  // namespace

double Arccos_Degrees_dp(double x) { return arccos_degrees(x); }
float Arccos_Degrees_sp(float x) { return arccos_degrees(x); }
double Arcsin_Degrees_dp(double x) { return arcsin_degrees(x); }
float Arcsin_Degrees_sp(float x) { return arcsin_degrees(x); }
// Unlike Polar_Angle_2D_dp this applies no threshold: even very small members determine an angle.
// The argument order is y first.
double Arctan2_Degrees_dp(double y, double x) { return to_degrees(std::atan2(y, x)); }
float Arctan2_Degrees_sp(float y, float x) { return to_degrees(std::atan2(y, x)); }
double Arctan_Degrees_dp(double x) { return to_degrees(std::atan(x)); }
float Arctan_Degrees_sp(float x) { return to_degrees(std::atan(x)); }
double Cosine_Degrees_dp(double angle) { return std::cos(to_radians(angle)); }
float Cosine_Degrees_sp(float angle) { return static_cast<float>(std::cos(to_radians(angle))); }
double Sine_Degrees_dp(double angle) { return std::sin(to_radians(angle)); }
float Sine_Degrees_sp(float angle) { return static_cast<float>(std::sin(to_radians(angle))); }
// At 90 degrees the result is very large but finite, since the converted angle is not exactly
// pi/2.
double Tangent_Degrees_dp(double angle) { return std::tan(to_radians(angle)); }
float Tangent_Degrees_sp(float angle) { return static_cast<float>(std::tan(to_radians(angle))); }

void Polar_Angle_2D_dp(double y, double x, double& angle, bool degrees) {
  polar_angle(y, x, angle, degrees);
}
void Polar_Angle_2D_sp(float y, float x, float& angle, bool degrees) {
  polar_angle(y, x, angle, degrees);
}

// ===========================================================================
// Bessel functions (rational and asymptotic approximations)
// ===========================================================================

namespace {

// Evaluates c[0] + c[1] y + c[2] y^2 + ... by Horner's rule from the highest coefficient down. For
// c = (1, 2, 3) and y = 2, s runs through 3, 8 and 17.
double poly(std::span<const double> c, double y) {
  double s = 0.0;
  for (std::size_t k = c.size(); k-- > 0;) s = s * y + c[k];
  return s;
}

// Numerator and denominator of the J0 approximation in powers of x squared, lowest power first as
// poly expects. The two constant terms nearly agree, so the quotient tends to 1 at x = 0.
constexpr double kJ0P[] = {57568490574.0, -13362590354.0, 651619640.7,
                           -11214424.18,  77392.33017,    -184.9052456};
constexpr double kJ0Q[] = {57568490411.0, 1029532985.0, 9494680.718, 59272.64853, 267.8532712, 1.0};
// Coefficients of the cosine and sine parts of the asymptotic form; their variable is (8 / ax)
// squared, not x squared.
constexpr double kJ0P0[] = {1.0, -0.1098628627e-2, 0.2734510407e-4, -0.2073370639e-5,
                            0.2093887211e-6};
constexpr double kJ0Q0[] = {-0.1562499995e-1, 0.1430488765e-3, -0.6911147651e-5, 0.7621095161e-6,
                            -0.934945152e-7};
// The J1 quotient is multiplied by x afterwards. Its constant terms have the ratio 0.5, which
// gives the behaviour x / 2 near zero.
constexpr double kJ1P[] = {72362614232.0, -7895059235.0, 242396853.1,
                           -2972611.439,  15704.4826,    -30.16036606};
constexpr double kJ1Q[] = {144725228442.0, 2300535178.0, 18583304.74,
                           99447.43394,    376.9991397,  1.0};
constexpr double kJ1P1[] = {1.0, 0.183105e-2, -0.3516396496e-4, 0.2457520174e-5, -0.240337019e-6};
constexpr double kJ1Q1[] = {0.04687499995, -0.2002690873e-3, 0.8449199096e-5, -0.88228987e-6,
                            0.105787412e-6};

// Asymptotic form for ax >= 8 with the phase shift of the order.
double bessel_asymptotic(float ax, float shift, std::span<const double> p,
                         std::span<const double> q) {
  // For ax of 8 or more z is at most 1, so the polynomials are evaluated only for y between 0 and
  // 1. The same formula serves both orders; only the phase shift and the coefficients differ.
  const float z = 8.0f / ax;
  const float y = z * z;
  const float xx = ax - shift;
  const float root = std::sqrt(0.6366197466850281f / ax);
  const double yd = static_cast<double>(y);
  return static_cast<double>(root) *
         (static_cast<double>(std::cos(xx)) * poly(p, yd) -
          static_cast<double>(z) * static_cast<double>(std::sin(xx)) * poly(q, yd));
}

}  // namespace

// J0 is even, so only the magnitude of x matters. The rational form is used below 8 and the
// asymptotic form from 8 on.
float Bessel_J0_sp(float x) {
  const float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 1.0f;
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    return static_cast<float>(poly(kJ0P, y) / poly(kJ0Q, y));
  }
  return static_cast<float>(bessel_asymptotic(ax, 0.7853981852531433f, kJ0P0, kJ0Q0));
}

float Bessel_J1_sp(float x) {
  const float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 0.0f;
  if (ax < 8.0f) {
    const double y = static_cast<double>(x * x);
    return static_cast<float>(static_cast<double>(x) * poly(kJ1P, y) / poly(kJ1Q, y));
  }
  const double r = bessel_asymptotic(ax, 2.356194496154785f, kJ1P1, kJ1Q1);
  // The asymptotic form sees only the magnitude of x. J1 is odd, so the sign is put back here; in
  // the rational branch the factor x already carries it.
  return static_cast<float>(x < 0.0f ? -r : r);
}

// Orders 0 and 1 are passed on and a negative order returns 0. For higher orders the recurrence
// J(j+1) = (2j / x) J(j) - J(j-1) runs upwards when |x| exceeds n; otherwise it runs downwards
// from a higher order, because upward steps would then magnify rounding errors.
float Bessel_Jn_sp(int n, float x) {
  if (n < 0) return 0.0f;
  if (n == 0) return Bessel_J0_sp(x);
  if (n == 1) return Bessel_J1_sp(x);
  const float ax = std::fabs(x);
  // J of any order from 2 on vanishes at 0, and the return keeps 2 / ax below from dividing by
  // zero.
  if (ax == 0.0f) return 0.0f;
  const float tox = 2.0f / ax;
  float value;
  if (ax > static_cast<float>(n)) {
    float bjm = Bessel_J0_sp(ax);
    float bj = Bessel_J1_sp(ax);
    // Each step raises the order held in bj by one. For n = 3, j = 1 forms J2 and j = 2 forms J3,
    // after which the loop ends.
    for (int j = 1; j < n; ++j) {
      const float bjp = static_cast<float>(j) * tox * bj - bjm;
      bjm = bj;
      bj = bjp;
    }
    value = bj;
  } else {
    // 40 n is formed as a real so that no order overflows the integers.
    const long long root = static_cast<long long>(std::sqrt(40.0f * static_cast<float>(n)));
    // The start order is even and lies above n: for n = 2 the root is 8 and m = 2 * ((2 + 8) / 2)
    // = 10. Evenness matters because the add switch below counts on it; the cap INT_MAX - 1 is
    // even too.
    const int m = static_cast<int>(std::min<long long>(2 * ((n + root) / 2), INT_MAX - 1));
    float bjp = 0.0f, sum = 0.0f, bj = 1.0f;
    value = 0.0f;
    bool add = false;
    // The recurrence starts from the arbitrary values 0 and 1, so all orders come out with one
    // common unknown factor. After the step for j, bjp holds order j and bj order j - 1.
    for (int j = m; j >= 1; --j) {
      const float bjm = static_cast<float>(j) * tox * bj - bjp;
      bjp = bj;
      bj = bjm;
      // Scales all four running values together to avoid overflow. Leaving one out would spoil the
      // common factor that cancels in value / sum.
      if (std::fabs(bj) > 1.0e10f) {
        bj *= 1.0e-10f;
        bjp *= 1.0e-10f;
        value *= 1.0e-10f;
        sum *= 1.0e-10f;
      }
      // Since m is even, the first bj has an odd order and is skipped, and every second one after
      // it is added. The sum thus collects the even orders down to and including 0.
      if (add) sum += bj;
      add = !add;
      if (j == n) value = bjp;
    }
    // Uses the identity J0 + 2 J2 + 2 J4 + ... = 1. Doubling the sum counts order 0 twice, and bj,
    // which now holds order 0, is taken off once; the result is the unknown common factor.
    sum = 2.0f * sum - bj;
    value = value / sum;
  }
  // Odd orders are odd functions of x and even orders even ones; everything above worked with |x|.
  return (x < 0.0f && (n % 2) == 1) ? -value : value;
}

// ===========================================================================
// Integer functions
// ===========================================================================

int Integer_Factorial(int n) {
  // The sign of n is ignored, so -4 gives 24, and 0 gives 1. The magnitude is taken in long long
  // because that of INT_MIN does not fit an int.
  const long long a = std::llabs(static_cast<long long>(n));
  if (a > 12) return 0;  // 13! does not fit a 32-bit integer
  int f = 1;
  for (int k = 2; k <= a; ++k) f *= k;
  return f;
}

// Euclid's algorithm. For 12 and 18 the remainders are 18 % 12 = 6 and 12 % 6 = 0, so 6 is
// returned. A result of 0 can only mean an argument of zero or less.
int Greatest_Common_Divisor(int a, int b) {
  if (a <= 0 || b <= 0) return 0;  // outside the domain
  int x = std::max(a, b), y = std::min(a, b);
  for (;;) {
    const int r = x % y;
    x = y;
    y = r;
    if (r == 0) return x;
  }
}

// Divides both numbers by rising trial factors and multiplies each factor in once, even when it
// divides both. For 4 and 6: t = 2 leaves (3, 2), t = 2 again leaves (3, 1), t = 3 leaves (1, 1),
// and the result is 2 * 2 * 3 = 12.
int Least_Common_Multiple(int a, int b) {
  long long big = std::max(a, b), small = std::min(a, b);
  // With a smaller argument of 1 the larger one is the multiple. Zero and negative arguments end
  // here too and return the larger argument.
  if (small <= 1) return static_cast<int>(big);
  // Trial factors up to just above the square root of the larger number suffice: whatever remains
  // of either number afterwards is 1 or a single prime. Composite t never divide, as their primes
  // have been removed before.
  const int last = static_cast<int>(std::sqrt(static_cast<float>(big))) + 1;
  long long result = 1;
  for (long long t = 2; t <= last; ++t) {
    while (big % t == 0 || small % t == 0) {
      result *= t;
      if (big % t == 0) big /= t;
      if (small % t == 0) small /= t;
    }
  }
  result *= big;
  // Equal remainders are one shared prime and must count only once. For 7 and 14 the loop takes
  // out 2 and leaves 7 and 7, giving 2 * 7 = 14.
  if (small != big) result *= small;
  return static_cast<int>(result);
}

// Divides out common primes so that v equals factor times w throughout. For (4, -6, 8) the factor
// is 2 and w becomes (2, -3, 4). Empty vectors and those with a largest magnitude of 0 or 1 are
// copied unchanged with factor 1.
void Reduce_Integer_Vector(std::span<const int> v, std::vector<int>& w, int& factor) {
  w.assign(v.begin(), v.end());
  factor = 1;
  const long long m = largest_magnitude(v);
  if (v.empty() || m <= 1) return;
  // Beyond the table the vector is returned as it came, with factor 1. The test also lets the
  // search below rely on finding a prime above m.
  if (m >= Prime_Table.back()) return;
  std::size_t k = 0;
  while (Prime_Table[k] <= m) ++k;  // first prime above m
  for (std::size_t i = 0; i <= k; ++i) {
    const int p = Prime_Table[i];
    // Repeats one prime as long as it divides, so (4, 8) is divided by 2 twice. The loop ends
    // because m above 1 guarantees a non-zero component; an all-zero vector would be divisible
    // forever.
    while (divides_all(p, w)) {
      for (int& c : w) c /= p;
      factor *= p;
    }
  }
}

void Reduce_Integer_Vector(std::span<const int> v, std::vector<int>& w) {
  int factor = 1;
  Reduce_Integer_Vector(v, w, factor);
}

// ===========================================================================
// Vector norms, searches, limits, cell reduction
// ===========================================================================

float Scaled_Norm(int n, std::span<const float> x) {
  // Sums squares in three classes so that no intermediate square overflows or vanishes: s2 holds
  // ordinary components as they are, while s1 and s3 hold the large and the tiny ones relative to
  // the largest of their class, x1max and x3max.
  constexpr float rdwarf = 3.834e-20f, rgiant = 1.304e19f;
  n = std::min(n, static_cast<int>(x.size()));
  if (n <= 0) return 0.0f;
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
  // Dividing the limit by n keeps the plain sum s2 in range even when all n components lie just
  // below it.
  const float agiant = rgiant / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    const float t = std::fabs(x[sz(i)]);
    if (t > rdwarf && t < agiant) {
      s2 += t * t;
    } else if (t > rdwarf) {
      // A new maximum rescales the earlier sum to the new unit. If 3 and 4 were large components,
      // s1 would be 1 and then 1 + (3/4)^2 = 1.5625, and the norm 4 * 1.25 = 5.
      if (t > x1max) {
        const float q = x1max / t;
        s1 = 1.0f + s1 * (q * q);
        x1max = t;
      } else {
        const float q = t / x1max;
        s1 += q * q;
      }
    } else {
      if (t > x3max) {
        const float q = x3max / t;
        s3 = 1.0f + s3 * (q * q);
        x3max = t;
      } else if (t != 0.0f) {
        // Zeros are left out, because x3max may still be 0 and the quotient would be 0 / 0.
        const float q = t / x3max;
        s3 += q * q;
      }
    }
  }
  // Next to large components the tiny ones are dropped as insignificant. Dividing s2 by x1max
  // twice avoids forming the square of x1max, which could overflow.
  if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0f) {
    // Factors out the larger of s2 and x3max, so that the tiny part enters as a small correction
    // without squaring x3max.
    if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * (s2 / x3max + x3max * s3));
  }
  return x3max * std::sqrt(s3);
}

namespace {
// Returns a 1-based position. The strict comparison keeps the first of equal extremes, and 1 is
// returned for an empty vector or when no element beats the start value; for a vector holding only
// INT_MIN that is still the right place of the maximum.
template <class T, class Better>
int locate_extreme(std::span<const T> v, T start, Better better) {
  int pos = 1;
  T best = start;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (better(v[i], best)) {
      best = v[i];
      pos = static_cast<int>(i) + 1;
    }
  return pos;
}
}  // namespace

int Locate_Max_Int(std::span<const int> v) {
  return locate_extreme(v, INT_MIN, std::greater<int>());
}
int Locate_Max_Real(std::span<const float> v) {
  return locate_extreme(v, -std::numeric_limits<float>::infinity(), std::greater<float>());
}
int Locate_Min_Int(std::span<const int> v) { return locate_extreme(v, INT_MAX, std::less<int>()); }
int Locate_Min_Real(std::span<const float> v) {
  return locate_extreme(v, std::numeric_limits<float>::infinity(), std::less<float>());
}

namespace {
// Row 0 of lim holds the lower and row 1 the upper bounds, both inclusive. A count of zero or less
// is within the limits; a table or vector too small for n is not, and neither is a NaN component.
template <class T>
bool within_limits(int n, const Matrix<T>& lim, std::span<const T> v) {
  if (n <= 0) return true;
  if (lim.Rows < 2 || lim.Cols < n || v.size() < sz(n)) return false;
  for (int i = 0; i < n; ++i)
    if (!(lim(0, i) <= v[sz(i)] && v[sz(i)] <= lim(1, i))) return false;
  return true;
}

template <class T>
int bisect_interval(std::span<const T> a, int n, T x) {
  // The returned index is 1-based, and 0 is reserved for an empty range. A count larger than the
  // array is cut to its size.
  n = std::min(n, static_cast<int>(a.size()));
  if (n < 1) return 0;
  // Values at or below the first element belong to the first position and values at or above the
  // last one to n, so the search below deals only with values strictly between the ends.
  if (x <= a[0]) return 1;
  if (x >= a[sz(n - 1)]) return n;
  int lo = 0, hi = n + 1;
  const bool descending = a[0] >= a[sz(n - 1)];
  // For a rising table the search ends with a(lo) < x <= a(lo + 1) in 1-based terms, so a value
  // equal to an inner element is counted to the interval before it. With (1, 3, 5) the value 4
  // gives 2 and the value 3 gives 1.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if ((x <= a[sz(mid - 1)]) != descending)
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}
}  // namespace

bool Vector_Within_Limits_Int(int n, const Int_Matrix& lim, std::span<const int> v) {
  return within_limits(n, lim, v);
}
bool Vector_Within_Limits(int n, const Real_Matrix& lim, std::span<const float> v) {
  return within_limits(n, lim, v);
}
bool Vector_Within_Limits_dp(int n, const Double_Matrix& lim, std::span<const double> v) {
  return within_limits(n, lim, v);
}

int Bisect_Interval_Index_Int(std::span<const int> a, int n, int x) {
  return bisect_interval(a, n, x);
}
int Bisect_Interval_Whole_Array_Int(std::span<const int> a, int x) {
  return bisect_interval(a, static_cast<int>(a.size()), x);
}
int Bisect_Interval_Index(std::span<const float> a, int n, float x) {
  return bisect_interval(a, n, x);
}
int Bisect_Interval_Whole_Array(std::span<const float> a, float x) {
  return bisect_interval(a, static_cast<int>(a.size()), x);
}

std::vector<float> Reduce_Into_Cell(std::span<const float> v) {
  std::vector<float> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The shift by the whole number 10 leaves the fraction alone but makes components down to -10
    // non-negative, so that truncation acts as a floor: -0.25 becomes 9.75 and then 0.75, and 1.25
    // becomes 11.25 and then 0.25.
    const float w = v[i] + 10.0f;
    r[i] = w - std::trunc(w);
  }
  return r;
}

namespace {
// Returned by the metric routines when the sizes do not match. It differs from 0, which is a
// possible result of a scalar product.
constexpr float kTinyNormal = 1.1754944e-38f;

// The metric must be n x n for vectors of length n.
bool metric_fits(std::size_t n, const Real_Matrix& g) {
  return static_cast<std::size_t>(g.Rows) == n && static_cast<std::size_t>(g.Cols) == n;
}

// Forms w = g v first and then the sum of u(i) w(i), all in single precision. With g = diag(4, 9)
// and u = v = (1, 1), w is (4, 9) and the product 13.
template <class U, class V>
float metric_product(std::span<const U> u, std::span<const V> v, const Real_Matrix& g) {
  const int n = static_cast<int>(v.size());
  if (u.size() != v.size() || !metric_fits(v.size(), g)) return kTinyNormal;
  std::vector<float> w(v.size(), 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) w[sz(i)] += g(i, j) * static_cast<float>(v[sz(j)]);
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += static_cast<float>(u[sz(i)]) * w[sz(i)];
  return s;
}
}  // namespace

// The fit is tested before the root is taken: the root of kTinyNormal would be about 1.1e-19, and
// callers could no longer recognise the value that marks unsuitable sizes.
float Metric_Norm_Int(std::span<const int> v, const Real_Matrix& g) {
  return metric_fits(v.size(), g) ? std::sqrt(metric_product(v, v, g)) : kTinyNormal;
}
float Metric_Norm_Real(std::span<const float> v, const Real_Matrix& g) {
  return metric_fits(v.size(), g) ? std::sqrt(metric_product(v, v, g)) : kTinyNormal;
}
float Metric_Scalar_Product_Int(std::span<const int> u, std::span<const int> v,
                                const Real_Matrix& g) {
  return metric_product(u, v, g);
}
float Metric_Scalar_Product_Real(std::span<const float> u, std::span<const float> v,
                                 const Real_Matrix& g) {
  return metric_product(u, v, g);
}

// ===========================================================================
// LU decomposition, inversion, determinants
// ===========================================================================

namespace {

// Limit below which the elimination treats a row maximum or a pivot as zero; it is also the value
// stored in place of such a pivot.
constexpr float kLUTiny = 1.0e-20f;

// y[c] -= a x[c] for c < n, element by element as the plain loop does it.
// Written eight wide: at -O2 g++ vectorises only loops without a scalar
// remainder, but it packs the eight independent statements into vector
// instructions, which round each element exactly as the scalar ones do.
inline void subtract_multiple(float* __restrict y, const float* __restrict x, float a, int n) {
  // The __restrict qualifiers promise that y and x do not overlap, so callers must pass two
  // different rows of a matrix.
  int c = 0;
  for (; c + 8 <= n; c += 8) {
    y[c] -= a * x[c];
    y[c + 1] -= a * x[c + 1];
    y[c + 2] -= a * x[c + 2];
    y[c + 3] -= a * x[c + 3];
    y[c + 4] -= a * x[c + 4];
    y[c + 5] -= a * x[c + 5];
    y[c + 6] -= a * x[c + 6];
    y[c + 7] -= a * x[c + 7];
  }
  // Handles the last n % 8 elements, or all of them when n is below 8.
  for (; c < n; ++c) y[c] -= a * x[c];
}

// Crout elimination with partial pivoting on implicitly scaled rows.  The
// optional index vector receives 1-based row numbers.
void lu_decompose(Real_Matrix& a, float& d, bool& singular, std::vector<int>* indx) {
  // On success a holds U on and above the diagonal and the multipliers of L below it, whose unit
  // diagonal is not stored; d is 1 or -1 by the parity of the row exchanges. For (1, 2; 3, 4) the
  // scaled candidates 0.5 and 0.75 bring up the second row, so d = -1, U has the diagonal 3 and
  // 2/3, and the determinant is -2.
  d = 1.0f;
  singular = false;
  const int n = a.Rows;
  if (a.Cols != n) {
    singular = true;
    return;
  }
  std::vector<float> vv(sz(n));
  for (int i = 0; i < n; ++i) {
    float big = 0.0f;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a(i, j)));
    // Returns before the matrix or the index vector has been touched. LU_Decomposition recognises
    // this case by its still empty work vector.
    if (big <= kLUTiny) {
      singular = true;
      return;
    }
    vv[sz(i)] = big;
  }
  for (float& s : vv) s = 1.0f / s;
  if (indx) indx->assign(sz(n), 0);
  for (int j = 0; j < n; ++j) {
    int imax = j;
    // Starting below zero lets the first candidate be taken even when the whole column is 0. The
    // strict comparison keeps the upper row among equal candidates.
    float best = -1.0f;
    for (int r = j; r < n; ++r) {
      const float t = vv[sz(r)] * std::fabs(a(r, j));
      if (t > best) {
        best = t;
        imax = r;
      }
    }
    if (imax != j) {
      // Whole rows are exchanged, including the multipliers already stored to the left of column
      // j, so that L belongs to the same row order as U.
      for (int c = 0; c < n; ++c) std::swap(a(imax, c), a(j, c));
      d = -d;
      // The scale of the old row j moves down with it. The entry for j itself need not be set,
      // since it is not read again after this step.
      vv[sz(imax)] = vv[sz(j)];
    }
    if (indx) (*indx)[sz(j)] = imax + 1;
    // The factorisation stops here, with the rows below not reduced any further. Index entries of
    // later steps stay 0, which LU_Decomposition turns into the row's own number.
    if (std::fabs(a(j, j)) <= kLUTiny) {
      a(j, j) = kLUTiny;
      singular = true;
      return;
    }
    // The rank-one update row by row: distinct rows, so that the inner loop
    // vectorises; every element is still updated step after step.
    const float* __restrict pivot_row = a.Data.data() + sz(j) * sz(n);
    for (int r = j + 1; r < n; ++r) {
      float* __restrict row = a.Data.data() + sz(r) * sz(n);
      // The quotient is stored in the matrix as an element of L and used as the multiplier of the
      // row update in the same statement.
      const float l = row[j] /= pivot_row[j];
      subtract_multiple(row + j + 1, pivot_row + j + 1, l, n - j - 1);
    }
  }
}

// Leading n x n block of a (n within the extents).
Real_Matrix leading_block(const Real_Matrix& a, int n) {
  Real_Matrix work(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) work(i, j) = a(i, j);
  return work;
}

// Real 2n x 2n form (Re a, -Im a; Im a, Re a) of the leading n x n block.
Real_Matrix real_form(const Complex_Matrix& a, int n) {
  Real_Matrix work(2 * n, 2 * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const std::complex<float> z = a(i, j);
      work(i, j) = z.real();
      work(i, j + n) = -z.imag();
      work(i + n, j) = z.imag();
      work(i + n, j + n) = z.real();
    }
  return work;
}

// Determinant from LU factors of order n and the parity d.
float lu_determinant(const Real_Matrix& lu, float d) {
  // Adds logarithms instead of multiplying the diagonal, so that the product of many large or
  // small factors does not leave the float range on the way. Signs are counted apart: the diagonal
  // (2, -3) with d = 1 gives -exp(log 6) = -6. Callers deal with singular factors first, because
  // the logarithm of 0 is infinite.
  float logsum = 0.0f;
  float sign = d;
  for (int i = 0; i < lu.Rows; ++i) {
    const float u = lu(i, i);
    if (u < 0.0f) sign = -sign;
    logsum += std::log(std::fabs(u));
  }
  return sign * std::exp(logsum);
}

// Forward and backward substitution for one right-hand side; indx holds the
// 1-based exchanged rows.  Leading zeros of the permuted right-hand side are
// skipped in the forward sums.
void lu_solve(const Real_Matrix& a, std::span<const int> indx, std::span<float> b) {
  const int n = a.Rows;
  int ii = 0;  // 1-based position of the first non-zero element, 0 = none yet
  for (int i = 1; i <= n; ++i) {
    // The exchanges are applied to b on the way, in the order in which the decomposition made
    // them. The element displaced from place i moves to place ll before the result overwrites it.
    const int ll = indx[sz(i - 1)];
    float sum = b[sz(ll - 1)];
    b[sz(ll - 1)] = b[sz(i - 1)];
    if (ii != 0) {
      for (int j = ii; j <= i - 1; ++j) sum -= a(i - 1, j - 1) * b[sz(j - 1)];
    } else if (sum != 0.0f) {  // an undefined value counts as non-zero too
      ii = i;
    }
    b[sz(i - 1)] = sum;
  }
  // The elements behind i already hold the solution, so only the division by the diagonal of U
  // remains. The factors must therefore come from a decomposition that was not reported singular.
  for (int i = n; i >= 1; --i) {
    float sum = b[sz(i - 1)];
    for (int j = i + 1; j <= n; ++j) sum -= a(i - 1, j - 1) * b[sz(j - 1)];
    b[sz(i - 1)] = sum / a(i - 1, i - 1);
  }
}

}  // namespace

void LU_Decomposition(Real_Matrix& a, float& d, bool& singular) {
  lu_decompose(a, d, singular, nullptr);
}
void LU_Decomposition(Real_Matrix& a, float& d, bool& singular, std::vector<int>& indx) {
  const int n = a.Rows;
  std::vector<int> work;
  lu_decompose(a, d, singular, &work);
  // A matrix refused before the first step (a zero row, or not square)
  // leaves the index vector as the caller passed it, like the matrix.
  if (work.empty() && n > 0) return;
  // Rows not reached by a singular decomposition keep their own number.
  indx.resize(sz(std::max(n, 0)));
  for (int i = 0; i < n; ++i) indx[sz(i)] = work[sz(i)] != 0 ? work[sz(i)] : i + 1;
}

// Decomposes a copy, inverts the triangular factors and undoes the row exchanges by reordering
// columns. When singular is set, b receives the decomposed copy as far as it got and not an
// inverse, so the flag has to be tested first. The vector perm receives the 1-based exchange rows
// in either case.
void Invert_Matrix_LU(const Real_Matrix& a, Real_Matrix& b, bool& singular,
                      std::vector<int>& perm) {
  Real_Matrix work = a;  // a and b may be one object
  const int n = work.Rows;
  float d = 1.0f;
  std::vector<int> index(sz(std::max(n, 0)));
  std::iota(index.begin(), index.end(), 1);  // steps not reached: the row's own number
  LU_Decomposition(work, d, singular, index);
  perm = index;
  if (singular) {
    b = std::move(work);
    return;
  }
  const float det = lu_determinant(work, d);
  // The limit is absolute and depends on the scale of the elements: 1.0e-13 times the 3 x 3
  // identity has determinant 1.0e-39 and is reported as singular although its pivots were
  // accepted.
  if (std::fabs(det) <= 1.0e-36f) {
    singular = true;
    b = std::move(work);
    return;
  }
  // inverse(A) = inverse(U) inverse(L) P.  Rather than solving for the n
  // columns of the permuted identity one by one, both triangular solves run
  // over whole rows (X row i minus a multiple of X row k), which
  // vectorises.  Every element still takes its terms in the order of the
  // column solve, so the result is the same to the last bit; L^-1 is
  // lower triangular, and the forward solve skips the zeros above its
  // diagonal as the column solve skips leading zeros.
  Real_Matrix x(n, n);
  const float* lu = work.Data.data();
  float* xd = x.Data.data();
  for (int i = 0; i < n; ++i) {  // x = L^-1
    float* __restrict xi = xd + sz(i) * sz(n);
    const float* lrow = lu + sz(i) * sz(n);
    xi[i] = 1.0f;
    // Row k of the inverse of L is zero behind column k, so k + 1 elements are enough. Rows are
    // taken from top to bottom because row i needs the finished rows above it.
    for (int k = 0; k < i; ++k) subtract_multiple(xi, xd + sz(k) * sz(n), lrow[k], k + 1);
  }
  // Runs from the bottom row upwards, as row i takes the finished rows below it. The division by
  // the pivot has to follow all the subtractions.
  for (int i = n - 1; i >= 0; --i) {  // x = U^-1 x
    float* __restrict xi = xd + sz(i) * sz(n);
    const float* urow = lu + sz(i) * sz(n);
    for (int k = i + 1; k < n; ++k) subtract_multiple(xi, xd + sz(k) * sz(n), urow[k], n);
    const float pivot = urow[i];
    for (int c = 0; c < n; ++c) xi[c] /= pivot;
  }
  // Column c of x belongs to the column of the identity that the row
  // exchanges bring to row c.
  std::vector<int> source(sz(n));
  std::iota(source.begin(), source.end(), 0);
  // Replays the exchanges on the numbers 0 to n - 1. With the 1-based index vector (2, 2), the
  // first step turns (0, 1) into (1, 0) and the second exchanges an element with itself, so column
  // 0 of x becomes column 1 of b.
  for (int i = 0; i < n; ++i) std::swap(source[sz(i)], source[sz(index[sz(i)] - 1)]);
  b.Assign(n, n);
  for (int r = 0; r < n; ++r) {
    const float* xr = xd + sz(r) * sz(n);
    float* br = b.Data.data() + sz(r) * sz(n);
    for (int c = 0; c < n; ++c) br[source[sz(c)]] = xr[c];
  }
}

void Invert_Matrix_LU(const Real_Matrix& a, Real_Matrix& b, bool& singular) {
  std::vector<int> perm;
  Invert_Matrix_LU(a, b, singular, perm);
}

namespace {
// Determinant of the real matrix that form builds from the leading n x n
// block of a; 0 when the block exceeds a or the factors are singular.
template <class T, class Form>
float block_determinant(const Matrix<T>& a, int n, Form form) {
  if (n > a.Rows || n > a.Cols) return 0.0f;
  // An n of zero or less leads to an empty block, whose determinant comes out as 1: no factors,
  // and exp(0) times the parity 1.
  Real_Matrix work = form(a, std::max(n, 0));
  float d = 1.0f;
  bool singular = false;
  lu_decompose(work, d, singular, nullptr);
  return singular ? 0.0f : lu_determinant(work, d);
}
}  // namespace

void Real_Matrix_Determinant(const Real_Matrix& a, int n, float& det) {
  det = block_determinant(a, n, leading_block);
}

// The value returned is the determinant of the real form, which is the squared modulus of the
// complex determinant. For the single element 3 + 4i the form is (3, -4; 4, 3) and det becomes 25.
void Complex_Matrix_Determinant(const Complex_Matrix& a, int n, float& det) {
  det = block_determinant(a, n, real_form);
}

void LU_Back_Substitution(const Real_Matrix& a, std::span<const int> indx, std::span<float> b) {
  // Expects the factors and the index vector of LU_Decomposition and overwrites b with the
  // solution. Sizes or row numbers that do not fit make the routine return with b unchanged and
  // without a message; checking each row number keeps lu_solve inside b.
  if (indx.size() < sz(a.Rows) || b.size() < sz(a.Rows) || a.Cols < a.Rows) return;
  for (int i = 0; i < a.Rows; ++i)
    if (indx[sz(i)] < 1 || indx[sz(i)] > a.Rows) return;
  lu_solve(a, indx, b);
}

// ===========================================================================
// Gauss-Jordan inversion with full pivoting
// ===========================================================================

void Invert_Matrix_Gauss_Jordan(Real_Matrix& a, int n) {
  // Inverts the leading n x n block in place, with n cut to the extents of the matrix. Each step
  // brings the largest remaining element to the diagonal, eliminates its column and stores the
  // inverse's column in the space that becomes free.
  n = std::min({n, a.Rows, a.Cols});
  if (n <= 0) return;
  auto A = [&a](int i, int j) -> float& { return a(i - 1, j - 1); };
  // x takes y, and y takes -x: the exchanges of the elimination and of the
  // final unscrambling.
  auto exchange_negating = [](float& x, float& y) {
    const float t = -x;
    x = y;
    y = t;
  };
  std::vector<int> pivot_row(sz(n + 1)), pivot_col(sz(n + 1));
  for (int k = 1; k <= n; ++k) {
    // The last element of largest magnitude, in row-by-row order, is the pivot.
    float amax = 0.0f;
    pivot_row[sz(k)] = k;
    pivot_col[sz(k)] = k;
    for (int i = k; i <= n; ++i)
      for (int j = k; j <= n; ++j)
        if (!(std::fabs(amax) - std::fabs(A(i, j)) > 0.0f)) {
          amax = A(i, j);
          pivot_row[sz(k)] = i;
          pivot_col[sz(k)] = j;
        }
    const int pr = pivot_row[sz(k)];
    if (pr != k)
      for (int j = 1; j <= n; ++j) exchange_negating(A(k, j), A(pr, j));
    const int pc = pivot_col[sz(k)];
    if (pc != k)
      for (int i = 1; i <= n; ++i) exchange_negating(A(i, k), A(i, pc));
    // The pivot column is turned into the negative multipliers first, because the update of the
    // other rows reads them from A(i, k).
    for (int i = 1; i <= n; ++i)
      if (i != k) A(i, k) /= -amax;
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      for (int j = 1; j <= n; ++j)
        if (j != k) A(i, j) += A(i, k) * A(k, j);
    }
    // The pivot row is divided only now: the update above needs its original elements, as the
    // multipliers already contain the division by amax.
    for (int j = 1; j <= n; ++j)
      if (j != k) A(k, j) /= amax;
    A(k, k) = 1.0f / amax;
  }
  // Undoes the exchanges in reverse order. Inversion swaps the roles of rows and columns, so a row
  // exchange of the elimination is undone on columns and a column exchange on rows.
  for (int k = n; k >= 1; --k) {
    const int i = pivot_row[sz(k)];
    if (i > k)
      for (int r = 1; r <= n; ++r) exchange_negating(A(r, i), A(r, k));
    const int j = pivot_col[sz(k)];
    if (j > k)
      for (int c = 1; c <= n; ++c) exchange_negating(A(j, c), A(k, c));
  }
}

// ===========================================================================
// Eigenvalues and eigenvectors
// ===========================================================================

namespace {

// Absolute limit for regarding a scale, a rotation length or an off-diagonal element as zero in
// the eigenvalue routines.
constexpr float kEigenTiny = 1.0e-12f;

// Householder reduction of a symmetric matrix to tridiagonal form; with
// keep the orthogonal transformation replaces a.
void tridiagonal_reduction(Real_Matrix& a, int n, std::vector<float>& d, std::vector<float>& e,
                           bool keep) {
  // Works from the last row up, reducing the part of row i left of the diagonal to the single
  // element E(i). The reduction reads the matrix elements from the lower triangle only; with keep,
  // the space above the diagonal stores the reflection vectors divided by h.
  n = std::min({n, a.Rows, a.Cols});
  if (n <= 0) return;
  if (d.size() < sz(n)) d.resize(sz(n));
  if (e.size() < sz(n)) e.resize(sz(n));
  auto A = [&a](int i, int k) -> float& { return a(i - 1, k - 1); };
  auto D = [&d](int i) -> float& { return d[sz(i - 1)]; };
  auto E = [&e](int i) -> float& { return e[sz(i - 1)]; };
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    float h = 0.0f;
    if (l > 1) {
      float scale = 0.0f;
      for (int k = 1; k <= l; ++k) scale += std::fabs(A(i, k));
      // The row has nothing to eliminate. E(i) takes the element next to the diagonal and h stays
      // 0, which tells the accumulation below to skip this row.
      if (std::fabs(scale) <= kEigenTiny) {
        E(i) = A(i, l);
      } else {
        for (int k = 1; k <= l; ++k) {
          A(i, k) /= scale;
          h += A(i, k) * A(i, k);
        }
        float f = A(i, l);
        // The root takes the sign opposite to f, so that f - g adds two magnitudes and loses no
        // digits by cancellation.
        float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        E(i) = scale * g;
        h -= f * g;
        A(i, l) = f - g;
        f = 0.0f;
        for (int j = 1; j <= l; ++j) {
          if (keep) A(j, i) = A(i, j) / h;
          g = 0.0f;
          // The product of the symmetric matrix with the vector in row i is put together from the
          // lower triangle: along row j up to the diagonal and then down column j.
          for (int k = 1; k <= j; ++k) g += A(j, k) * A(i, k);
          for (int k = j + 1; k <= l; ++k) g += A(k, j) * A(i, k);
          E(j) = g / h;
          f += E(j) * A(i, j);
        }
        const float hh = f / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = A(i, j);
          g = E(j) - hh * f;
          E(j) = g;
          // Symmetric rank-two update of the lower triangle. The elements of E up to j have
          // already received their correction by hh, which is why E(j) is rewritten before this
          // loop.
          for (int k = 1; k <= j; ++k) A(j, k) -= (f * E(k) + g * A(i, k));
        }
      }
    } else {
      E(i) = A(i, l);
    }
    D(i) = h;
  }
  E(1) = 0.0f;
  if (!keep) {
    for (int i = 1; i <= n; ++i) D(i) = A(i, i);
    return;
  }
  D(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    // D(i) still holds h of step i; near zero means that there was no reflection. Otherwise row i
    // holds the vector and column i the vector divided by h, and together they apply the
    // reflection to the block built so far.
    if (std::fabs(D(i)) > kEigenTiny) {
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g += A(i, k) * A(k, j);
        for (int k = 1; k <= l; ++k) A(k, j) -= g * A(k, i);
      }
    }
    // The diagonal element is saved before it is overwritten. Row and column i then become those
    // of the identity, ready for the next larger block.
    D(i) = A(i, i);
    A(i, i) = 1.0f;
    for (int j = 1; j <= l; ++j) A(j, i) = A(i, j) = 0.0f;
  }
}

// QL iterations with implicit shifts; z (when given) takes the rotations.
void tql_implicit(std::vector<float>& d, std::vector<float>& e, int n, Real_Matrix* z,
                  std::string_view name) {
  Reset_Error_Maths();
  n = std::min({n, static_cast<int>(d.size()), static_cast<int>(e.size())});
  if (z) n = std::min({n, z->Rows, z->Cols});
  if (n <= 0) return;
  auto D = [&d](int i) -> float& { return d[sz(i - 1)]; };
  auto E = [&e](int i) -> float& { return e[sz(i - 1)]; };
  // The reduction leaves the element between rows i - 1 and i in E(i). Moving it down by one makes
  // E(i) couple rows i and i + 1, the layout the iterations use.
  for (int i = 2; i <= n; ++i) E(i - 1) = E(i);
  E(n) = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int iter = 0;
    for (;;) {
      int m = l;
      for (; m <= n - 1; ++m) {
        const float dd = std::fabs(D(m)) + std::fabs(D(m + 1));
        // An off-diagonal element that is lost when added to its diagonal neighbours leaves a
        // difference of 0, so the test is mostly relative to their size. The matrix splits at the
        // first such m.
        const float t = (std::fabs(E(m)) + dd) - dd;
        if (std::fabs(t) <= kEigenTiny) break;
      }
      if (m == l) break;
      // After 40 iterations the error is set and the loop goes on with the next eigenvalue, so d
      // is filled in any case and the caller must look at the error flag.
      if (iter == 40) {
        set_error(std::string(" Too many iterations in ") + std::string(name));
        break;
      }
      ++iter;
      float g = (D(l + 1) - D(l)) / (2.0f * E(l));
      float r = std::fabs(std::sqrt(g * g + 1.0f));
      // The shift comes from the leading 2 x 2 block. Giving r the sign of g keeps the divisor at
      // a magnitude of at least 1. E(l) in the line before is not negligible, since m differs from
      // l.
      g = D(m) - D(l) + E(l) / (g + (g >= 0.0f ? r : -r));
      float s = 1.0f, c = 1.0f, p = 0.0f;
      bool restart = false;
      for (int i = m - 1; i >= l; --i) {
        float f = s * E(i);
        const float b = c * E(i);
        r = std::sqrt(f * f + g * g);
        E(i + 1) = r;
        // The rotation has vanished, so the matrix falls apart at this point. The pending shift p
        // is taken off and the search for a split starts again, counting against the same limit.
        if (std::fabs(r) <= kEigenTiny) {
          D(i + 1) -= p;
          E(m) = 0.0f;
          restart = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = D(i + 1) - p;
        r = (D(i) - g) * s + 2.0f * c * b;
        p = s * r;
        D(i + 1) = g + p;
        g = c * r - b;
        // Applies the rotation to the 0-based columns i - 1 and i. If z enters as the matrix from
        // Tridiagonal_Reduction2, its columns end up as eigenvectors of the original matrix;
        // starting from the identity gives those of the tridiagonal one.
        if (z)
          for (int k = 0; k < n; ++k) {
            f = (*z)(k, i);
            (*z)(k, i) = s * (*z)(k, i - 1) + c * f;
            (*z)(k, i - 1) = c * (*z)(k, i - 1) - s * f;
          }
      }
      if (restart) continue;
      D(l) -= p;
      E(l) = g;
      E(m) = 0.0f;
    }
  }
}

// Descending selection sort; among equal values the later one moves
// forward.  The columns of v (rows 0..n-1) follow when v is given.
void sort_descending(std::span<float> d, Real_Matrix* v, int n) {
  n = std::min(n, static_cast<int>(d.size()));
  if (v) n = std::min(n, v->Cols);
  // Only the leading rows of v are exchanged; elements of a larger matrix outside them stay where
  // they are.
  const int rows = v ? std::min(n, v->Rows) : 0;
  for (int i = 0; i < n - 1; ++i) {
    int k = i;
    float p = d[sz(i)];
    for (int j = i + 1; j < n; ++j)
      if (d[sz(j)] >= p) {
        k = j;
        p = d[sz(j)];
      }
    if (k != i) {
      d[sz(k)] = d[sz(i)];
      d[sz(i)] = p;
      if (v)
        for (int r = 0; r < rows; ++r) std::swap((*v)(r, i), (*v)(r, k));
    }
  }
}

// Eigenvalues (descending) of the symmetric work matrix of order n; with
// vectors the eigenvectors are left in the columns of work.
void diagonalize_work(Real_Matrix& work, int n, std::vector<float>& values, bool vectors) {
  std::vector<float> e(sz(n), 0.0f);
  values.assign(sz(n), 0.0f);
  if (vectors) {
    tridiagonal_reduction(work, n, values, e, true);
    tql_implicit(values, e, n, &work, "TQLI2");
    if (n >= 2) sort_descending(values, &work, n);
  } else {
    tridiagonal_reduction(work, n, values, e, false);
    tql_implicit(values, e, n, nullptr, "TQLI1");
    sort_descending(values, nullptr, n);
  }
}

// Entry of the diagonalisers: the eigenvalues (grown to n) are set to 0 and
// the error state is cleared; false, with the dimension message, when a is
// smaller than n x n or there is nothing to do.
template <class T>
bool diagonalize_entry(const Matrix<T>& a, int n, std::vector<float>& eigenvalues,
                       std::string_view name) {
  // The vector grows when needed but never shrinks. The fill covers all of it, so entries behind n
  // are 0 as well.
  if (eigenvalues.size() < sz(std::max(n, 0))) eigenvalues.resize(sz(n));
  std::fill(eigenvalues.begin(), eigenvalues.end(), 0.0f);
  Reset_Error_Maths();
  if (a.Rows < n || a.Cols < n) {
    set_error(std::string(" ") + std::string(name) +
              ": Error in dimension of input matrix: A(m,m) with m < n ");
    return false;
  }
  return n > 0;
}

void diagonalize_symm(const Real_Matrix& a, int n, std::vector<float>& eigenvalues,
                      Real_Matrix* eigenvectors) {
  if (!diagonalize_entry(a, n, eigenvalues, "Diagonalize_SYMM")) return;
  Real_Matrix work = leading_block(a, n);
  std::vector<float> values;
  diagonalize_work(work, n, values, eigenvectors != nullptr);
  std::copy(values.begin(), values.end(), eigenvalues.begin());
  if (eigenvectors) {
    // A matrix that is large enough keeps its size, and its elements outside the leading n x n
    // block stay as they were.
    if (eigenvectors->Rows < n || eigenvectors->Cols < n) eigenvectors->Assign(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) (*eigenvectors)(i, j) = work(i, j);
  }
}

void diagonalize_herm(const Complex_Matrix& a, int n, std::vector<float>& eigenvalues,
                      Complex_Matrix* eigenvectors) {
  if (!diagonalize_entry(a, n, eigenvalues, "Diagonalize_HERM")) return;
  // In the real form every eigenvalue occurs twice.
  Real_Matrix work = real_form(a, n);
  std::vector<float> values;
  diagonalize_work(work, 2 * n, values, eigenvectors != nullptr);
  // Sorting has put the two copies of each eigenvalue next to each other, so every second one is
  // taken: for n = 2, (3, 3, 1, 1) gives 3 and 1.
  for (int j = 0; j < n; ++j) eigenvalues[sz(j)] = values[sz(2 * j)];
  if (eigenvectors) {
    if (eigenvectors->Rows < n || eigenvectors->Cols < n) eigenvectors->Assign(n, n);
    // A real eigenvector of length 2n holds the real parts in its upper and the imaginary parts in
    // its lower half.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) (*eigenvectors)(i, j) = {work(i, 2 * j), work(i + n, 2 * j)};
  }
}

}  // namespace

void Tridiagonal_Reduction1(Real_Matrix& a, int n, std::vector<float>& d, std::vector<float>& e) {
  tridiagonal_reduction(a, n, d, e, false);
}
void Tridiagonal_Reduction2(Real_Matrix& a, int n, std::vector<float>& d, std::vector<float>& e) {
  tridiagonal_reduction(a, n, d, e, true);
}
// Expects the off-diagonal elements in e(2) to e(n), as the reduction routines leave them, and
// uses e up.
void TQLI1(std::vector<float>& d, std::vector<float>& e, int n) {
  tql_implicit(d, e, n, nullptr, "TQLI1");
}
void TQLI2(std::vector<float>& d, std::vector<float>& e, int n, Real_Matrix& z) {
  tql_implicit(d, e, n, &z, "TQLI2");
}
// The columns of v follow their eigenvalues only for option 1; with any other option v is left
// alone.
void Sort_Eigenvalues(std::span<float> d, Real_Matrix& v, int n, int option) {
  sort_descending(d, option == 1 ? &v : nullptr, n);
}

void Diagonalize_SYMM(const Real_Matrix& a, int n, std::vector<float>& eigenvalues) {
  diagonalize_symm(a, n, eigenvalues, nullptr);
}
void Diagonalize_SYMM(const Real_Matrix& a, int n, std::vector<float>& eigenvalues,
                      Real_Matrix& eigenvectors) {
  diagonalize_symm(a, n, eigenvalues, &eigenvectors);
}
void Diagonalize_HERM(const Complex_Matrix& a, int n, std::vector<float>& eigenvalues) {
  diagonalize_herm(a, n, eigenvalues, nullptr);
}
void Diagonalize_HERM(const Complex_Matrix& a, int n, std::vector<float>& eigenvalues,
                      Complex_Matrix& eigenvectors) {
  diagonalize_herm(a, n, eigenvalues, &eigenvectors);
}

// ===========================================================================
// Singular-value decomposition
// ===========================================================================

namespace {

template <std::floating_point T>
T hypotenuse(T a, T b) {
  const T A = std::fabs(a), B = std::fabs(b);
  // Dividing by the larger magnitude keeps the square at or below 1, so nothing overflows on the
  // way. For 3 and 4 the quotient is 0.75 and the result 4 * 1.25 = 5.
  if (A > B) {
    const T q = B / A;
    return A * std::sqrt(T(1) + q * q);
  }
  // Here both magnitudes are below the smallest normal number, and returning 0 avoids the quotient
  // 0 / 0.
  if (B < std::numeric_limits<T>::min()) return T(0);
  const T q = A / B;
  return B * std::sqrt(T(1) + q * q);
}

template <std::floating_point T>
T sign_of(T x, T y) {
  return y >= T(0) ? std::fabs(x) : -std::fabs(x);
}

// Householder reflection of the elements first..last of a row or column
// (x(k) gives element k): the elements are divided by their scale, the
// first becomes f - g.  False, with nothing changed, when the scale is not
// above tiny.
template <std::floating_point T, class Element>
bool householder(int first, int last, Element x, T tiny, T& scale, T& g, T& h) {
  // The caller must pass scale as 0, because the sum is added to it. For the elements (3, 4) scale
  // is 7, g = -5/7 and h = -40/49, and the first element becomes 8/7; scale * g = -5 is the value
  // that the reflection leaves in its place.
  for (int k = first; k <= last; ++k) scale += std::fabs(x(k));
  if (!(scale > tiny)) return false;
  T s = 0;
  for (int k = first; k <= last; ++k) {
    x(k) /= scale;
    s += x(k) * x(k);
  }
  const T f = x(first);
  // Choosing the sign opposite to f prevents cancellation in f - g. As h is negative, callers add
  // multiples of the vector divided by h to apply the reflection.
  g = -sign_of(std::sqrt(s), f);
  h = f * g - s;
  x(first) = f - g;
  return true;
}

// Golub-Kahan-Reinsch: Householder bidiagonalisation, accumulation of the
// transformations, implicit-shift QR on the bidiagonal form.  Indices in
// the body are 1-based to follow the textbook layout.
template <std::floating_point T>
void svd_decompose(Matrix<T>& a, std::vector<T>& w, Matrix<T>& v, std::string_view name) {
  Reset_Error_Maths();
  const int n = a.Cols;
  const int m = a.Rows;
  // The caller sizes w and v beforehand; nothing is resized here. On a mismatch the error is set
  // and all three arguments stay unchanged.
  if (v.Rows != n || v.Cols != n || w.size() != sz(n)) {
    set_error(std::string(" => Physical dimensions of arguments in ") + std::string(name) +
              " are not compatible ");
    return;
  }
  if (n == 0) return;
  const T tiny = std::numeric_limits<T>::min();
  std::vector<T> rv1(sz(n + 1), T(0)), tmp(sz(std::max(m, n) + 1), T(0));
  auto A = [&a](int i, int j) -> T& { return a(i - 1, j - 1); };
  auto V = [&v](int i, int j) -> T& { return v(i - 1, j - 1); };
  auto W = [&w](int i) -> T& { return w[sz(i - 1)]; };
  auto R = [&rv1](int i) -> T& { return rv1[sz(i)]; };
  // An element is negligible when adding it to the norm of the bidiagonal form no longer changes
  // that norm in type T.
  auto negligible = [](T e, T anorm) { return std::fabs(e) + anorm == anorm; };
  auto rotate = [](auto& M, int rows, int j, int i, T c, T s) {
    for (int r = 0; r < rows; ++r) {
      const T x = M(r, j - 1), y = M(r, i - 1);
      M(r, j - 1) = x * c + y * s;
      M(r, i - 1) = -x * s + y * c;
    }
  };

  T g = 0, scale = 0, anorm = 0;
  int l = 1;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    // Stores the superdiagonal element found by the row reflection of the previous step. For i = 1
    // both factors are 0, so R(1) is 0, and the splitting search relies on that.
    R(i) = scale * g;
    g = 0;
    scale = 0;
    T h = 0;
    if (i <= m && householder(
                      i, m, [&A, i](int k) -> T& { return A(k, i); }, tiny, scale, g, h)) {
      for (int j = l; j <= n; ++j) {
        T t = 0;
        for (int k = i; k <= m; ++k) t += A(k, i) * A(k, j);
        tmp[sz(j)] = t / h;
      }
      for (int k = i; k <= m; ++k)
        for (int j = l; j <= n; ++j) A(k, j) += A(k, i) * tmp[sz(j)];
      for (int k = i; k <= m; ++k) A(k, i) *= scale;
    }
    W(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m && i != n &&
        householder(
            l, n, [&A, i](int k) -> T& { return A(i, k); }, tiny, scale, g, h)) {
      // R from l on serves as temporary space for the reflection vector divided by h. Each entry
      // gets its final value when its own step begins.
      for (int k = l; k <= n; ++k) R(k) = A(i, k) / h;
      for (int k = l; k <= m; ++k) {
        T t = 0;
        for (int j = l; j <= n; ++j) t += A(k, j) * A(i, j);
        tmp[sz(k)] = t;
      }
      for (int k = l; k <= m; ++k)
        for (int j = l; j <= n; ++j) A(k, j) += tmp[sz(k)] * R(j);
      for (int k = l; k <= n; ++k) A(i, k) *= scale;
    }
  }
  for (int i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(W(i)) + std::fabs(R(i)));

  // Right-hand transformations.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (std::fabs(g) > tiny) {
        // Here g still holds R(i + 1) from the previous round. The two successive divisions avoid
        // the product A(i, l) * g, which could underflow.
        for (int j = l; j <= n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
        for (int j = l; j <= n; ++j) {
          T t = 0;
          for (int k = l; k <= n; ++k) t += A(i, k) * V(k, j);
          tmp[sz(j)] = t;
        }
        for (int k = l; k <= n; ++k)
          for (int j = l; j <= n; ++j) V(k, j) += V(k, i) * tmp[sz(j)];
      }
      for (int j = l; j <= n; ++j) V(i, j) = V(j, i) = 0;
    }
    V(i, i) = 1;
    g = R(i);
    l = i;
  }

  // Left-hand transformations.
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = W(i);
    for (int j = l; j <= n; ++j) A(i, j) = 0;
    // A vanishing diagonal element has no reflection to accumulate. Its column is cleared, and the
    // 1 added below makes it a column of the identity.
    if (std::fabs(g) > tiny) {
      g = T(1) / g;
      for (int j = l; j <= n; ++j) {
        T t = 0;
        for (int k = l; k <= m; ++k) t += A(k, i) * A(k, j);
        tmp[sz(j)] = (t / A(i, i)) * g;
      }
      for (int k = i; k <= m; ++k)
        for (int j = l; j <= n; ++j) A(k, j) += A(k, i) * tmp[sz(j)];
      for (int k = i; k <= m; ++k) A(k, i) *= g;
    } else {
      for (int k = i; k <= m; ++k) A(k, i) = 0;
    }
    A(i, i) += 1;
  }

  // Diagonalisation of the bidiagonal form.
  for (int k = n; k >= 1; --k) {
    for (int pass = 1;; ++pass) {
      int nm = 0;
      // Looks upwards from k for a place where the bidiagonal form splits. A negligible R(l)
      // separates the block l to k at once; a negligible W(l - 1) allows R(l) to be rotated away.
      // Since R(1) is 0, the search ends at l = 1 at the latest.
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        if (l == 1 || negligible(R(l), anorm)) break;  // rv1(1) is always 0
        if (negligible(W(nm), anorm)) {
          T c = 0, s = 1;
          for (int i = l; i <= k; ++i) {
            const T f = s * R(i);
            // Starting with c = 0 and s = 1 clears R(l) and carries its value along the block
            // until what is left is negligible. The rotations act on the columns of a only.
            R(i) = c * R(i);
            if (negligible(f, anorm)) break;
            g = W(i);
            const T h = hypotenuse(f, g);
            W(i) = h;
            c = g / h;
            s = -f / h;
            rotate(a, m, nm, i, c, s);
          }
          break;
        }
      }
      T z = W(k);
      // The block has shrunk to one element, so W(k) is final. Singular values are kept
      // non-negative by turning the sign of the matching column of v.
      if (l == k) {
        if (z < 0) {
          W(k) = -z;
          for (int r = 1; r <= n; ++r) V(r, k) = -V(r, k);
        }
        break;
      }
      // Gives up after 500 passes for one singular value. The arrays are left half finished, so
      // results are usable only when the error flag is not set.
      if (pass == 500) {
        set_error(std::string(" => ") + std::string(name) + ": convergence not reached ! ");
        return;
      }
      T x = W(l);
      nm = k - 1;
      T y = W(nm);
      g = R(nm);
      T h = R(k);
      // Derives the shift from the last two rows of the block. The sweep below applies it
      // implicitly, each pair of rotations pushing the disturbing element one place further down.
      T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
      g = hypotenuse(f, T(1));
      f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;
      T c = 1, s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = R(i);
        y = W(i);
        h = s * g;
        g = c * g;
        z = hypotenuse(f, h);
        R(j) = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = -x * s + g * c;
        h = y * s;
        y = y * c;
        rotate(v, n, j, i, c, s);
        z = hypotenuse(f, h);
        W(j) = z;
        // When z vanishes the rotation is arbitrary, so the previous c and s are kept and the
        // division by zero is avoided.
        if (std::fabs(z) > tiny) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x = -s * g + c * y;
        rotate(a, m, j, i, c, s);
      }
      // The sweep has cleared the element above the block and leaves the new last superdiagonal
      // and diagonal elements in f and x, from which the next pass starts.
      R(l) = 0;
      R(k) = f;
      W(k) = x;
    }
  }
}

template <std::floating_point T>
Matrix<T> outer_product(std::span<const T> x, std::span<const T> y) {
  Matrix<T> r(static_cast<int>(x.size()), static_cast<int>(y.size()));
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = 0; j < y.size(); ++j)
      r(static_cast<int>(i), static_cast<int>(j)) = x[i] * y[j];
  return r;
}

template <std::floating_point T>
int rank_by_svd(const Matrix<T>& matrix, T tolerance, std::string_view name) {
  Matrix<T> work = matrix;
  const int n = work.Cols;
  std::vector<T> w(sz(n));
  Matrix<T> v(n, n);
  svd_decompose(work, w, v, name);
  // The flag was cleared on entry to svd_decompose, so it speaks for this call only. A
  // decomposition that failed is reported as rank 0. The singular values are not sorted, which
  // does not matter for counting those above the absolute tolerance.
  if (Maths_Error_Flag || n < 1) return 0;
  return static_cast<int>(
      std::count_if(w.begin(), w.end(), [tolerance](T s) { return s > tolerance; }));
}

}  // namespace

// On return a holds U, w the singular values in no particular order and v the matrix V itself, not
// its transpose, so that the original matrix is U diag(w) V^T.
void SVDcmp_dp(Double_Matrix& a, std::vector<double>& w, Double_Matrix& v) {
  svd_decompose(a, w, v, "SVDcmp_dp");
}
void SVDcmp_sp(Real_Matrix& a, std::vector<float>& w, Real_Matrix& v) {
  svd_decompose(a, w, v, "SVDcmp_sp");
}
double Hypotenuse_dp(double a, double b) { return hypotenuse(a, b); }
float Hypotenuse_sp(float a, float b) { return hypotenuse(a, b); }
Double_Matrix Outer_Product_dp(std::span<const double> x, std::span<const double> y) {
  return outer_product(x, y);
}
Real_Matrix Outer_Product_sp(std::span<const float> x, std::span<const float> y) {
  return outer_product(x, y);
}

void Rank_by_SVD(const Double_Matrix& matrix, double tolerance, int& rank) {
  rank = rank_by_svd(matrix, tolerance, "SVDcmp_dp");
}
void Rank_by_SVD_sp(const Real_Matrix& matrix, float tolerance, int& rank) {
  rank = rank_by_svd(matrix, tolerance, "SVDcmp_sp");
}

// ===========================================================================
// Linear dependence
// ===========================================================================

namespace {

template <class T>
constexpr bool is_complex_v = false;
template <class T>
constexpr bool is_complex_v<std::complex<T>> = true;

// The vector with the nr rows (vector of length nc) or the nc columns
// (vector of length nr) goes into a zero-padded double work matrix; a
// complex vector x + iy becomes the two real vectors (x, y) and (-y, x).
template <class T>
void linear_dependent(std::span<const T> vec, int na, const Matrix<T>& mat, int nr, int nc,
                      bool& result, std::string_view name) {
  constexpr bool cplx = is_complex_v<T>;
  constexpr int f = cplx ? 2 : 1;
  Reset_Error_Maths();
  // True stands unless a rank test proves independence, so it also remains after an error. It is
  // right without a test when the matrix already has as many vectors as their length: one more
  // vector then makes the set dependent.
  result = true;
  if (nr < 0 || nc < 0 || na < 0 || mat.Rows < nr || mat.Cols < nc || vec.size() < sz(na)) {
    set_error(std::string(" ") + std::string(name) +
              ": Error in dimension of input matrix or vector");
    return;
  }
  auto re = [](const T& x) -> double {
    if constexpr (cplx)
      return static_cast<double>(x.real());
    else
      return static_cast<double>(x);
  };
  auto im = [](const T& x) -> double {
    if constexpr (cplx)
      return static_cast<double>(x.imag());
    else
      return 0.0;
  };
  // The square size is enough for either arrangement. The unused rows and columns stay zero and do
  // not change the rank.
  const int order = f * (std::max(nr, nc) + 1);
  Double_Matrix work(order, order);
  // Stores element (i, j) of a vector set at rows/columns of the real form:
  // the vectors as rows give the blocks (re, im; -im, re), as columns
  // (re, -im; im, re).
  auto put = [&](bool as_rows, int i, int j, int count_i, int count_j, const T& x) {
    work(i, j) = re(x);
    if constexpr (cplx) {
      const double im_right = as_rows ? im(x) : -im(x);
      work(i, j + count_j) = im_right;
      work(i + count_i, j) = -im_right;
      work(i + count_i, j + count_j) = re(x);
    }
  };
  int rank = 0;
  if (na == nc) {
    if (nr < nc) {
      // Rows i of the real form sit at i and i + nr; the vector at nr and 2 nr + 1.
      for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nc; ++j) put(true, i, j, nr, nc, mat(i, j));
      const int row = f * nr;
      for (int j = 0; j < nc; ++j) put(true, row, j, 1, nc, vec[sz(j)]);
      Rank_by_SVD(work, 1.0e-6, rank);
      // Full rank means that the given rows and the vector are all independent, each counting
      // twice in the complex case. Rows (1, 0, 0) and (0, 1, 0) with the vector (0, 0, 1) have
      // rank 3 = 2 + 1, so the result is false. Rows that depend on each other give true whatever
      // the vector is.
      if (rank == f * (nr + 1)) result = false;
    }
  } else if (na == nr) {
    // The same test for vectors in columns. It is reached only when na differs from nc, so for a
    // square matrix the vector is treated as a further row.
    if (nr > nc) {
      for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nc; ++j) put(false, i, j, nr, nc, mat(i, j));
      const int col = f * nc;
      for (int i = 0; i < nr; ++i) put(false, i, col, nr, 1, vec[sz(i)]);
      Rank_by_SVD(work, 1.0e-6, rank);
      if (rank == f * (nc + 1)) result = false;
    }
  } else {
    set_error(std::string(" ") + std::string(name) +
              ": input dimension of vector incompatible with matrix");
  }
}

}  // namespace

void Linear_DependentI(std::span<const int> vector, int na, const Int_Matrix& matrix, int nr,
                       int nc, bool& result) {
  linear_dependent(vector, na, matrix, nr, nc, result, "Linear_DependentI");
}
void Linear_DependentR(std::span<const float> vector, int na, const Real_Matrix& matrix, int nr,
                       int nc, bool& result) {
  linear_dependent(vector, na, matrix, nr, nc, result, "Linear_DependentR");
}
void Linear_DependentC(std::span<const std::complex<float>> vector, int na,
                       const Complex_Matrix& matrix, int nr, int nc, bool& result) {
  linear_dependent(vector, na, matrix, nr, nc, result, "Linear_DependentC");
}

// ===========================================================================
// Splines, smoothing, spline derivative
// ===========================================================================

namespace {

bool table_ok(int n, std::initializer_list<std::size_t> sizes) {
  // A spline needs at least one interval, and the end conditions read the last two points. Callers
  // return without touching their output when this fails.
  if (n < 2) return false;
  for (std::size_t s : sizes)
    if (s < sz(n)) return false;
  return true;
}

// Tridiagonal system of the cubic spline with the given start (y2(1),
// u(1)) and end (qn, un) conditions.
void spline_solve(std::span<const float> x, std::span<const float> y, int n, float y2_1, float u_1,
                  float qn, float un, std::vector<float>& y2) {
  if (y2.size() < sz(n)) y2.resize(sz(n));
  std::vector<float> u(sz(n), 0.0f);
  auto X = [&x](int i) { return x[sz(i - 1)]; };
  auto Y = [&y](int i) { return y[sz(i - 1)]; };
  auto Y2 = [&y2](int i) -> float& { return y2[sz(i - 1)]; };
  auto U = [&u](int i) -> float& { return u[sz(i - 1)]; };
  Y2(1) = y2_1;
  U(1) = u_1;
  // Forward elimination: Y2 temporarily holds the factors of the next unknown and U the right-hand
  // sides. The abscissas must be distinct, since their differences are divisors. For x = (0, 1,
  // 2), y = (0, 1, 0) and zero end conditions, Y2(2) is -0.25 and U(2) is -3, and the back
  // substitution gives the second derivative -3.
  for (int i = 2; i <= n - 1; ++i) {
    const float sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
    const float p = sig * Y2(i - 1) + 2.0f;
    Y2(i) = (sig - 1.0f) / p;
    U(i) = (6.0f * ((Y(i + 1) - Y(i)) / (X(i + 1) - X(i)) - (Y(i) - Y(i - 1)) / (X(i) - X(i - 1))) /
                (X(i + 1) - X(i - 1)) -
            sig * U(i - 1)) /
           p;
  }
  Y2(n) = (un - qn * U(n - 1)) / (qn * Y2(n - 1) + 1.0f);
  for (int k = n - 1; k >= 1; --k) Y2(k) = Y2(k) * Y2(k + 1) + U(k);
}

// Value at t of the spline of the table; beyond the ends the first or the
// last cubic is used.
float spline_value(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a,
                   int n, float t) {
  int klo = 1, khi = n;
  // Narrows the bracket by halving, for abscissas in rising order. A value beyond either end
  // leaves the bracket at the first or last interval.
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (t < xa[sz(k - 1)])
      khi = k;
    else
      klo = k;
  }
  const float h = xa[sz(khi - 1)] - xa[sz(klo - 1)];
  const float a = (xa[sz(khi - 1)] - t) / h;
  const float b = (t - xa[sz(klo - 1)]) / h;
  // The straight line between the two points plus a cubic correction. At a point of the table one
  // of a and b is 1 and the other 0, so the correction vanishes and the tabulated value is met.
  return a * ya[sz(klo - 1)] + b * ya[sz(khi - 1)] +
         ((a * a * a - a) * y2a[sz(klo - 1)] + (b * b * b - b) * y2a[sz(khi - 1)]) * (h * h) / 6.0f;
}

}  // namespace

void Spline_Setup(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
                  std::vector<float>& y2) {
  if (!table_ok(n, {x.size(), y.size()})) return;
  float y2_1 = 0.0f, u_1 = 0.0f, qn = 0.0f, un = 0.0f;
  // A slope above 1.0e30 is the signal for a natural end, where the second derivative is 0; any
  // other value is taken as the first derivative at that end. The two ends are chosen
  // independently.
  if (!(yp1 > 1.0e30f)) {
    const float h = x[1] - x[0];
    y2_1 = -0.5f;
    u_1 = (3.0f / h) * ((y[1] - y[0]) / h - yp1);
  }
  if (!(ypn > 1.0e30f)) {
    const float h = x[sz(n - 1)] - x[sz(n - 2)];
    qn = 0.5f;
    un = (3.0f / h) * (ypn - (y[sz(n - 1)] - y[sz(n - 2)]) / h);
  }
  spline_solve(x, y, n, y2_1, u_1, qn, un, y2);
}

void Spline_Setup_Fixed(std::span<const float> x, std::span<const float> y, int n,
                        std::vector<float>& y2) {
  if (!table_ok(n, {x.size(), y.size()})) return;
  // These constants make the second derivative at each end -0.5 times that of its neighbour, so no
  // end slopes are needed.
  spline_solve(x, y, n, -0.5f, 0.0f, 0.5f, 0.0f, y2);
}

void Spline_Interpolate(std::span<const float> xa, std::span<const float> ya,
                        std::span<const float> y2a, int n, float x, float& y) {
  if (!table_ok(n, {xa.size(), ya.size(), y2a.size()})) return;
  y = spline_value(xa, ya, y2a, n, x);
}

void Derivative_Spline(std::span<const float> x, std::span<const float> y, int n,
                       std::span<const float> y2, std::vector<float>& d) {
  if (!table_ok(n, {x.size(), y.size(), y2.size()})) return;
  if (d.size() < sz(n)) d.resize(sz(n));
  for (int i = 0; i < n; ++i) {
    // The step is the interval to the next point; the last point has none and uses the interval
    // before it.
    const float l = i < n - 1 ? x[sz(i + 1)] - x[sz(i)] : x[sz(n - 1)] - x[sz(n - 2)];
    const float lo = spline_value(x, y, y2, n, x[sz(i)] - 0.5f * l);
    const float hi = spline_value(x, y, y2, n, x[sz(i)] + 0.5f * l);
    // A difference quotient over half a step on either side: with points 1 apart, the derivative
    // at 2 comes from the values at 1.5 and 2.5. At the first and the last point one of the two
    // lies outside the table, where the end cubic is continued.
    d[sz(i)] = (hi - lo) / l;
  }
}

namespace {
// One pass of the seven-point filter (weights 1, 5, 10, 0, 10, 5, 1).
void smooth_pass(const std::vector<float>& c, std::vector<float>& s) {
  const int n = static_cast<int>(c.size());
  auto C = [&c](int i) { return c[sz(i - 1)]; };
  auto S = [&s](int i) -> float& { return s[sz(i - 1)]; };
  // Near the ends the weights that would fall outside are dropped, and the divisor is the sum of
  // those left: 16, 26 and 31 here and 32 inside. A constant curve therefore stays constant. A
  // point's own value has weight 0.
  S(1) = (10.0f * C(2) + 5.0f * C(3) + C(4)) * 0.0625f;
  S(2) = (10.0f * (C(1) + C(3)) + 5.0f * C(4) + C(5)) / 26.0f;
  S(3) = (10.0f * (C(2) + C(4)) + 5.0f * (C(1) + C(5)) + C(6)) / 31.0f;
  for (int i = 4; i <= n - 3; ++i)
    S(i) = ((C(i - 3) + C(i + 3)) + 5.0f * (C(i - 2) + C(i + 2)) + 10.0f * (C(i - 1) + C(i + 1))) *
           0.03125f;
  S(n - 2) = (10.0f * (C(n - 1) + C(n - 3)) + 5.0f * (C(n) + C(n - 4)) + C(n - 5)) / 31.0f;
  S(n - 1) = (10.0f * (C(n) + C(n - 2)) + 5.0f * C(n - 3) + C(n - 4)) / 26.0f;
  S(n) = (10.0f * C(n - 1) + 5.0f * C(n - 2) + C(n - 3)) * 0.0625f;
}

bool smoothed(std::span<const float> y, int n, int passes, std::vector<float>& c) {
  // Six points are the least for which all the end formulas stay inside the curve. On false
  // nothing has been computed and the callers leave their output unchanged.
  if (passes <= 0 || n < 6 || y.size() < sz(n)) return false;
  c.assign(y.begin(), y.begin() + n);
  std::vector<float> s(sz(n));
  for (int p = 0; p < passes; ++p) {
    smooth_pass(c, s);
    // After the exchange c holds the latest result, which is both the input of the next pass and
    // the final value.
    c.swap(s);
  }
  return true;
}
}  // namespace

void Smooth_Curve(std::span<float> y, int n, int passes) {
  std::vector<float> c;
  if (smoothed(y, n, passes, c)) std::copy(c.begin(), c.end(), y.begin());
}

void Smooth_Curve(std::span<float> y, int n, int passes, std::vector<float>& ys) {
  std::vector<float> c;
  if (!smoothed(y, n, passes, c)) return;
  if (ys.size() < sz(n)) ys.resize(sz(n));
  std::copy(c.begin(), c.end(), ys.begin());
}

void Counting_Sort_Indices(std::span<const int> keys, int n, std::span<const int> ind,
                           std::vector<int>& sorted) {
  // Orders the 1-based positions in ind by their keys and keeps equal keys in the order of ind.
  // Any position outside keys makes the routine return with sorted unchanged.
  n = std::min(n, static_cast<int>(ind.size()));
  if (n <= 0 || keys.empty()) return;
  for (int i = 0; i < n; ++i)
    if (ind[sz(i)] < 1 || sz(ind[sz(i)]) > keys.size()) return;
  const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
  const long long kmin = *lo, kmax = *hi;
  if (sorted.size() < sz(n)) sorted.resize(sz(n));
  auto key_of = [&keys](int position) { return keys[sz(position - 1)]; };
  if (kmax - kmin >= (1LL << 24)) {
    // Keys too far apart for a counter per value: the same stable order by
    // comparisons, without the huge counter array.
    std::copy(ind.begin(), ind.begin() + n, sorted.begin());
    std::stable_sort(sorted.begin(), sorted.begin() + n,
                     [&key_of](int p, int q) { return key_of(p) < key_of(q); });
    return;
  }
  std::vector<int> counter(static_cast<std::size_t>(kmax - kmin + 1), 0);
  auto slot = [&](int i) -> int& {
    return counter[static_cast<std::size_t>(key_of(ind[sz(i)]) - kmin)];
  };
  for (int i = 0; i < n; ++i) ++slot(i);
  int start = 0;
  // Turns the counts into the first place of each key. For the keys (2, 1, 2) and ind = (1, 2, 3)
  // the counts (1, 2) become the places (0, 1).
  for (int& c : counter) {
    const int count = c;
    c = start;
    start += count;
  }
  // Each placement advances the place of its key, and going through ind from the front keeps equal
  // keys in order. The example gives sorted = (2, 1, 3).
  for (int i = 0; i < n; ++i) sorted[sz(slot(i)++)] = ind[sz(i)];
}

// ===========================================================================
// Sorting
// ===========================================================================

namespace {

// Quicksort of an index vector with median-of-three partitioning; short
// ranges are finished by straight insertion.
template <class T>
void sort_index(std::span<const T> arr, int n, std::vector<int>& indx) {
  // Only the index vector is rearranged; arr stays as it is and indx receives 1-based positions in
  // rising order of the values. Equal values may come out in any order.
  constexpr int M = 7, NSTACK = 50;
  Reset_Error_Maths();
  n = std::min(n, static_cast<int>(arr.size()));
  if (n <= 0) return;
  if (indx.size() < sz(n)) indx.resize(sz(n));
  auto IX = [&indx](int j) -> int& { return indx[sz(j - 1)]; };
  auto key = [&arr, &IX](int j) { return arr[sz(IX(j) - 1)]; };
  for (int j = 1; j <= n; ++j) IX(j) = j;
  std::array<int, NSTACK + 1> istack{};
  int jstack = 0, l = 1, ir = n;
  for (;;) {
    // Ranges of up to seven elements are sorted by insertion. Afterwards the next pending range is
    // taken from the stack, and an empty stack ends the sort.
    if (ir - l < M) {
      for (int j = l + 1; j <= ir; ++j) {
        const int it = IX(j);
        const T a = arr[sz(it - 1)];
        int i = j - 1;
        for (; i >= l; --i) {
          if (!(key(i) > a)) break;
          IX(i + 1) = IX(i);
        }
        IX(i + 1) = it;
      }
      if (jstack == 0) return;
      ir = istack[sz(jstack)];
      l = istack[sz(jstack - 1)];
      jstack -= 2;
    } else {
      const int k = (l + ir) / 2;
      std::swap(IX(k), IX(l + 1));
      if (key(l + 1) > key(ir)) std::swap(IX(l + 1), IX(ir));
      if (key(l) > key(ir)) std::swap(IX(l), IX(ir));
      if (key(l + 1) > key(l)) std::swap(IX(l + 1), IX(l));
      // The three exchanges have left key(l + 1) <= key(l) <= key(ir). These outer elements stop
      // the two scans below, which therefore need no bounds test.
      int i = l + 1, j = ir;
      const int it = IX(l);
      const T a = arr[sz(it - 1)];
      for (;;) {
        do ++i;
        while (key(i) < a);
        do --j;
        while (key(j) > a);
        if (j < i) break;
        std::swap(IX(i), IX(j));
      }
      // The scans have crossed, so j is the final place of the pivot, which was kept at l
      // meanwhile.
      IX(l) = IX(j);
      IX(j) = it;
      jstack += 2;
      if (jstack > NSTACK) {
        set_error(" NSTACK too small in SORT");
        return;
      }
      // The larger part is put on the stack and the smaller one sorted next, so that the number of
      // pending ranges grows only with the logarithm of n.
      if (ir - i + 1 >= j - l) {
        istack[sz(jstack)] = ir;
        istack[sz(jstack - 1)] = i;
        ir = j - 1;
      } else {
        istack[sz(jstack)] = j - 1;
        istack[sz(jstack - 1)] = l;
        l = i;
      }
    }
  }
}

// Comparison of character codes with the shorter text blank-padded.
int compare_padded(std::string_view a, std::string_view b) {
  const std::size_t len = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < len; ++k) {
    // The codes are compared as unsigned, so that characters above 127 sort behind the ASCII ones
    // whatever the sign of char. Because of the padding, a text equals itself with trailing
    // blanks.
    const auto ca = static_cast<unsigned char>(k < a.size() ? a[k] : ' ');
    const auto cb = static_cast<unsigned char>(k < b.size() ? b[k] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace

void SORT_Int_Index(std::span<const int> arr, int n, std::vector<int>& indx) {
  sort_index(arr, n, indx);
}
void SORT_Real_Index(std::span<const float> arr, int n, std::vector<int>& indx) {
  sort_index(arr, n, indx);
}

void Partition_Strings(std::span<std::string> list, int& marker) {
  const int size = static_cast<int>(list.size());
  marker = 1;
  if (size == 0) return;
  auto L = [&list](int i) -> std::string& { return list[sz(i - 1)]; };
  // The pivot is copied, since the exchanges below can move the first text.
  const std::string x = L(1);
  int i = 0, j = size + 1;
  for (;;) {
    do --j;
    while (compare_padded(L(j), x) > 0);
    do ++i;
    while (compare_padded(L(i), x) < 0);
    if (i < j) {
      std::swap(L(i), L(j));
    } else {
      // The marker is the 1-based start of the right part. If the scans meet on one text, it
      // belongs to the left part. For (b, a, c) one exchange gives (a, b, c), the scans stop at i
      // = 2 and j = 1, and the marker is 2.
      marker = i == j ? i + 1 : i;
      return;
    }
  }
}

void Sort_Strings(std::span<std::string> list) {
  // Sort the smaller part by recursion and the larger one in this frame, so
  // that the depth stays logarithmic in the length of the list.
  while (list.size() >= 2) {
    int marker = 1;
    Partition_Strings(list, marker);
    // For two or more texts the marker lies between 2 and the size, so neither part is empty and
    // each round shortens the list.
    std::span<std::string> left = list.first(sz(marker - 1));
    std::span<std::string> right = list.subspan(sz(marker - 1));
    if (left.size() < right.size()) {
      Sort_Strings(left);
      list = right;
    } else {
      Sort_Strings(right);
      list = left;
    }
  }
}

// ===========================================================================
// Masked exchanges
// ===========================================================================

void Swap_Real_Vectors_Masked(std::span<float> a, std::span<float> b,
                              const std::vector<bool>& mask) {
  // Only the length common to both vectors and the mask is treated; whatever lies beyond it is not
  // exchanged.
  const std::size_t k = std::min({a.size(), b.size(), mask.size()});
  for (std::size_t i = 0; i < k; ++i)
    if (mask[i]) Swap_Values(a[i], b[i]);
}

void Swap_Real_Matrices_Masked(Real_Matrix& a, Real_Matrix& b, const Matrix<bool>& mask) {
  const int rows = std::min({a.Rows, b.Rows, mask.Rows});
  const int cols = std::min({a.Cols, b.Cols, mask.Cols});
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      if (mask(i, j)) Swap_Values(a(i, j), b(i, j));
}

// ===========================================================================
// Points on a plane segment
// ===========================================================================

void Points_Between_2D(const std::array<float, 2>& p1, const std::array<float, 2>& p2, int n,
                       Real_Matrix& pts) {
  constexpr float eps = 1.0e-4f;
  // Row 0 receives the x and row 1 the y coordinates. The matrix grows when needed but never
  // shrinks, and clearing it all leaves columns behind n at 0. For n below 2 or coinciding end
  // points, zeros are all the caller gets.
  if (pts.Rows < 2 || pts.Cols < n) pts.Assign(std::max(pts.Rows, 2), std::max(pts.Cols, n));
  std::fill(pts.Data.begin(), pts.Data.end(), 0.0f);
  if (n < 2) return;
  const float x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
  const float dx = x2 - x1, dy = y2 - y1;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d <= eps) return;
  pts(0, 0) = x1;
  pts(1, 0) = y1;
  // The end points are copied and not computed, so they are met exactly; the loops below fill only
  // the points between them.
  pts(0, n - 1) = x2;
  pts(1, n - 1) = y2;
  if (n == 2) return;
  const float steps = static_cast<float>(n - 1);
  // Horizontal and vertical segments are stepped directly. For a vertical one the slope of the
  // general case would divide by a dx near zero.
  if (std::fabs(dy) <= eps) {
    const float e = std::fabs(dx) / steps;
    for (int i = 1; i < n - 1; ++i) {
      pts(0, i) = x2 > x1 ? pts(0, i - 1) + e : pts(0, i - 1) - e;
      pts(1, i) = y1;
    }
  } else if (std::fabs(dx) <= eps) {
    const float e = std::fabs(dy) / steps;
    for (int i = 1; i < n - 1; ++i) {
      pts(1, i) = y2 > y1 ? pts(1, i - 1) + e : pts(1, i - 1) - e;
      pts(0, i) = x1;
    }
  } else {
    // The point of the line at distance r from p1, on the side of p2.
    const float m = dy / dx;
    // Putting y = m x + b into the circle of radius r around p1 gives A x^2 + B x + C = 0. For (0,
    // 0) to (4, 4) with n = 3, r is half the distance, A = 2, B = 0, C = -8, and the roots 2 and
    // -2 lead to the point (2, 2).
    const float b = y1 - m * x1;
    const float A = 1.0f + m * m;
    const float B = 2.0f * (m * (b - y1) - x1);
    for (int i = 1; i < n - 1; ++i) {
      const float r = d * static_cast<float>(i) / steps;
      const float C = x1 * x1 + (b - y1) * (b - y1) - r * r;
      const float root = std::sqrt(B * B - 4.0f * A * C);
      const float xp = (-B + root) / (2.0f * A);
      const float xm = (-B - root) / (2.0f * A);
      // The two roots lie on either side of p1. The larger one is right when x2 is greater than
      // x1; when x2 is smaller the condition cannot hold, and the smaller root is taken, which
      // then lies towards p2.
      const float x = (x1 <= xp && xp <= x2) ? xp : xm;
      pts(0, i) = x;
      pts(1, i) = m * x + b;
    }
  }
}

}  // namespace ORBX_Numerics
