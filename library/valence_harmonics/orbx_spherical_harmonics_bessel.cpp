// Spherical Bessel functions by backward recurrence from a starting order
// estimated from their asymptotic envelope (Zhang and Jin, Computation of
// Special Functions, 1996, sections 8.1 and 3.6), and the closed form of the
// Fourier-Bessel integral of a Slater function by upward recurrence in the
// power of r.
#include <algorithm>
#include <cmath>

#include "orbx_spherical_harmonics_internal.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Spherical_Harmonics {

namespace {

// The secant iteration on E(., a) - target from the orders s and s + 5; the
// last order it reaches.  An order that no longer is a number (a = 0 puts
// the envelope at infinity) ends the iteration where it stands.
int Secant_Order(double a, int s, double target) {
  double fs = Bessel_Envelope(s, a) - target;
  int t = s + 5;
  double ft = Bessel_Envelope(t, a) - target;
  int r = t;
  for (int i = 0; i < 20; ++i) {
    const double next = t - (t - s) / (1.0 - fs / ft);
    if (!std::isfinite(next) || std::fabs(next) > 1e9) break;
    r = static_cast<int>(next);
    if (r == t) break;
    const double fr = Bessel_Envelope(r, a) - target;
    s = t;
    fs = ft;
    t = r;
    ft = fr;
  }
  return r;
}

}  // namespace

double Bessel_Envelope(int n, double a) {
  return 0.5 * std::log10(6.28 * n) - n * std::log10(1.36 * a / n);
}

int Bessel_Start_Order(double a, int mp) {
  a = std::fabs(a);
  return Secant_Order(a, static_cast<int>(1.1 * a) + 1, mp);
}

int Bessel_Start_Order_Precision(double a, int n, int mp) {
  a = std::fabs(a);
  const double h = 0.5 * mp;
  const double e = Bessel_Envelope(n, a);
  if (e <= h) return Secant_Order(a, static_cast<int>(1.1 * a) + 1, mp) + 10;
  return Secant_Order(a, n, h + e) + 10;
}

void Spherical_Bessel(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj) {
  const std::size_t size = static_cast<std::size_t>(std::max(n, 1)) + 1;
  if (sj.size() < size) sj.resize(size);
  if (dj.size() < size) dj.resize(size);
  nm = n;
  if (std::fabs(x) <= 1e-30) {
    for (int k = 0; k <= n; ++k)
      sj[static_cast<std::size_t>(k)] = dj[static_cast<std::size_t>(k)] = 0;
    sj[0] = 1.0;
    dj[1] = 1.0 / 3.0;
    return;
  }
  const double s = std::sin(x), c = std::cos(x);
  sj[0] = s / x;
  sj[1] = (sj[0] - c) / x;
  if (n >= 2) {
    const double s0 = sj[0], s1 = sj[1];
    int m = Bessel_Start_Order(x, 200);
    if (m < n)
      nm = std::max(m, 1);  // orders 0 and 1 stand in any case
    else
      m = Bessel_Start_Order_Precision(x, n, 15);
    m = std::max(m, nm);
    double f0 = 0.0, f1 = 1.0e-100, f = f1;
    for (int k = m; k >= 0; --k) {
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[static_cast<std::size_t>(k)] = f;
      f0 = f1;
      f1 = f;
    }
    const double scale = std::fabs(s0) > std::fabs(s1) ? s0 / f : s1 / f0;
    for (int k = 0; k <= nm; ++k) sj[static_cast<std::size_t>(k)] *= scale;
  }
  dj[0] = (c - s / x) / x;
  for (int k = 1; k <= nm; ++k)
    dj[static_cast<std::size_t>(k)] =
        sj[static_cast<std::size_t>(k - 1)] - (k + 1.0) * sj[static_cast<std::size_t>(k)] / x;
}

namespace {

// The closed form in the precision of T: the single-precision routine keeps
// its results, the extended-precision one serves sums of many terms of both
// signs, whose cancellation single precision does not survive.
template <class T>
T Slater_Bessel(int n, int l, T zeta, T k) {
  if (n < -1 || l < 0 || l > n + 1) return T(0);
  // l! exactly as an integer up to 12!; beyond, where an integer would
  // overflow, in floating point.
  T fl = static_cast<T>(ORBX_Numerics::Integer_Factorial(std::min(l, 12)));
  for (int i = 13; i <= l; ++i) fl *= static_cast<T>(i);
  const T g = k * k + zeta * zeta;
  T h = T(1);
  const T base = T(2) * k / g;
  for (int i = 0; i < l; ++i) h *= base;
  if (l == n + 1) return fl * h / g;
  const T kl = static_cast<T>(2 * l + 2) * fl * h * zeta / (g * g);
  if (n == l) return kl;
  T before = fl * h / g, last = kl;
  for (int N = l + 1; N <= n; ++N) {
    const T next = (T(2) * zeta * static_cast<T>(N + 1) * last -
                    static_cast<T>((N + l + 1) * (N - l)) * before) /
                   g;
    before = last;
    last = next;
  }
  return last;
}

}  // namespace

float Slater_Bessel_Integral(int n, int l, float zeta, float k) {
  return Slater_Bessel<float>(n, l, zeta, k);
}

long double Slater_Bessel_Integral_Extended(int n, int l, long double zeta, long double k) {
  return Slater_Bessel<long double>(n, l, zeta, k);
}

__float128 Slater_Bessel_Integral_Extended(int n, int l, __float128 zeta, __float128 k) {
  return Slater_Bessel<__float128>(n, l, zeta, k);
}

}  // namespace ORBX_Spherical_Harmonics
