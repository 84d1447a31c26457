// The angular and radial functions of the harmonic shells: real spherical
// harmonics with the Condon-Shortley sign, the cubic harmonics of the m-3m
// family, and spherical Bessel functions by backward recurrence.
//
// The normalisation (2l + 1)(l - m)!/(l + m)! is built by dividing 2l + 1 by
// l - m + 1, ..., l + m in double precision: a 32-bit factorial overflows
// beyond 12!, which the orders of the shells (up to 19) pass.
#include <cmath>
#include <vector>

#include "structure_factors_internal.h"

namespace Structure_Factors {

namespace {

// Builds P_m^m from the product (-1)^m (2m - 1)!! (1 - x^2)^(m/2), then climbs in l at fixed m.
// The sign flip of each pass is the Condon-Shortley sign: m = 2 multiplies by -s, then by -3s, and
// gives 3s^2. An m outside 0..l or an |x| above 1 returns 0.
float Legendre_Plm(int l, int m, float x) {
  if (m < 0 || m > l || std::abs(x) > 1.0f) return 0.0f;
  float p = 1.0f;
  if (m > 0) {
    const float s = std::sqrt((1.0f - x) * (1.0f + x));
    float f = 1.0f;
    for (int i = 1; i <= m; ++i) {
      p = -p * f * s;
      f += 2.0f;
    }
  }
  if (l == m) return p;
  float q = x * static_cast<float>(2 * m + 1) * p;
  if (l == m + 1) return q;
  float r = q;
  // Three-term recurrence with p and q holding the two orders below n. For l = 2, m = 0 the single
  // pass gives (3x * x - 1) / 2.
  for (int n = m + 2; n <= l; ++n) {
    r = (x * static_cast<float>(2 * n - 1) * q - static_cast<float>(n + m - 1) * p) /
        static_cast<float>(n - m);
    p = q;
    q = r;
  }
  return r;
}

// The loop divides out (l + m)!/(l - m)! factor by factor: l = 2, m = 1 gives 5 / (2 * 3) = 5/6.
// For m = 0 it runs no pass. A nonzero m takes 2 pi instead of 4 pi, because the real cosine and
// sine functions average to one half over the azimuth.
double Harmonic_Norm(int l, int m) {
  double t = 2.0 * l + 1.0;
  for (int i = l - m + 1; i <= l + m; ++i) t /= i;
  return m != 0 ? std::sqrt(t / (2.0 * 3.14159265358979323846))
                : std::sqrt(t / (4.0 * 3.14159265358979323846));
}

// An estimate of -log10 |j_n(a)| once the order n exceeds a.
double Bessel_Envelope(int n, double a) {
  return 0.5 * std::log10(6.28 * n) - n * std::log10(1.36 * a / n);
}

// Secant search for the order at which the envelope reaches `target`, starting from s and s + 5.
// It stops when the truncated estimate repeats, or after 20 steps. The start s must be at least 1,
// since the envelope takes the logarithm of the order.
int Secant_Order(double a, double target, int s) {
  double fs = Bessel_Envelope(s, a) - target;
  int t = s + 5;
  double ft = Bessel_Envelope(t, a) - target;
  int r = t;
  for (int k = 0; k < 20; ++k) {
    r = static_cast<int>(t - (t - s) / (1.0 - fs / ft));
    if (r == t) break;
    const double fr = Bessel_Envelope(r, a) - target;
    s = t;
    fs = ft;
    t = r;
    ft = fr;
  }
  return r;
}

// The order at which |j_n(a)| has fallen to about 10^-mp. The search starts just above |a|, where
// the envelope begins to hold.
int Bessel_Start_Order(double a, int mp) {
  a = std::abs(a);
  return Secant_Order(a, mp, static_cast<int>(1.1 * a) + 1);
}

// The order from which the backward recurrence gives orders up to n to about mp digits. If j_n is
// still larger than about 10^(-mp/2), the target is 10^-mp itself; otherwise it lies mp/2 decades
// below j_n. The 10 extra orders are a margin.
int Bessel_Start_Order_Precision(double a, int n, int mp) {
  a = std::abs(a);
  const double h = 0.5 * mp;
  const double e = Bessel_Envelope(n, a);
  if (e <= h) return Secant_Order(a, mp, static_cast<int>(1.1 * a) + 1) + 10;
  return Secant_Order(a, h + e, n) + 10;
}

}  // namespace

// Selects the cosine function for p > 0 and the sine function otherwise, so m = 0 needs p > 0 or
// the result is zero. The vector need not have unit length; a nearly null one has no direction and
// gives 0.
float Real_Spherical_Harmonic(int l, int m, int p, const Real3& v) {
  float x = v[0], y = v[1], z = v[2];
  const float g = x * x + y * y + z * z;
  if (std::abs(g - 1.0f) > 2e-5f) {
    if (g <= 1e-5f) return 0.0f;
    const float r = std::sqrt(g);
    x /= r, y /= r, z /= r;
  }
  float phi = 0.0f;
  // At the poles the azimuth is undefined, so phi stays 0. Nothing is lost, because the functions
  // with m > 0 vanish there.
  if (!(std::abs(1.0f - z) < 1e-5f || std::abs(z + 1.0f) < 1e-5f)) phi = std::atan2(y, x);
  const float a = static_cast<float>(m) * phi;
  const float c = p > 0 ? std::cos(a) : std::sin(a);
  return static_cast<float>(c * Legendre_Plm(l, m, z) * Harmonic_Norm(l, m));
}

// Sums real harmonics of one order l with fixed weights whose squares add up to 1; for l = 4,
// 0.58333 + 0.41667. The index j counts only for orders with two harmonics, where 1 takes the
// first and any other value the second. An order that is not listed gives 0.
float Cubic_Harmonic(int l, int j, const Real3& v) {
  struct Term {
    int m;
    int p;
    float c;
  };
  const auto sum = [&](std::initializer_list<Term> terms) {
    float s = 0.0f;
    for (const Term& t : terms) s += t.c * Real_Spherical_Harmonic(l, t.m, t.p, v);
    return s;
  };
  const bool first = j == 1;
  switch (l) {
    case 0:
      return sum({{0, 1, 1.0f}});
    case 3:
      return sum({{2, -1, 1.0f}});
    case 4:
      return sum({{0, 1, 0.7637626f}, {4, 1, 0.6454972f}});
    case 6:
      return first ? sum({{0, 1, 0.35355338f}, {4, 1, -0.9354144f}})
                   : sum({{2, 1, 0.8291562f}, {6, 1, -0.559017f}});
    case 7:
      return sum({{2, -1, 0.7359801f}, {6, -1, 0.6770032f}});
    case 8:
      return sum({{0, 1, 0.7180703f}, {4, 1, 0.3818813f}, {8, 1, 0.5818433f}});
    case 9:
      return first ? sum({{2, -1, 0.4330127f}, {6, -1, -0.9013878f}})
                   : sum({{4, -1, 0.8416254f}, {8, -1, -0.5400617f}});
    case 10:
      return first ? sum({{0, 1, 0.41142535f}, {4, 1, -0.586302f}, {8, 1, -0.6978389f}})
                   : sum({{2, 1, 0.8020157f}, {6, 1, 0.15728822f}, {10, 1, -0.5762215f}});
    case 12:
      return first ? sum({{0, 1, 0.69550264f},
                          {4, 1, 0.31412554f},
                          {8, 1, 0.34844953f},
                          {12, 1, 0.54422796f}})
                   : sum({{4, 1, 0.5589794f}, {8, 1, -0.8062675f}, {12, 1, 0.193584f}});
    case 14:
      return sum(
          {{0, 1, 0.44009644f}, {4, 1, -0.45768183f}, {8, 1, -0.4911323f}, {12, 1, -0.59634846f}});
    case 16:
      return first ? sum({{0, 1, 0.6813617f},
                          {4, 1, 0.275868f},
                          {8, 1, 0.29048988f},
                          {12, 1, 0.32756975f},
                          {16, 1, 0.5176454f}})
                   : sum({{4, 1, 0.6370482f},
                          {8, 1, -0.32999033f},
                          {12, 1, -0.64798075f},
                          {16, 1, 0.25572816f}});
    case 18:
      return first ? sum({{0, 1, 0.45791513f},
                          {4, 1, -0.38645598f},
                          {8, 1, -0.40209463f},
                          {12, 1, -0.43746594f},
                          {16, 1, -0.5365715f}})
                   : sum({{4, 1, 0.1487275f},
                          {8, 1, -0.63774604f},
                          {12, 1, 0.72334164f},
                          {16, 1, -0.21894515f}});
    case 20:
      return first ? sum({{0, 1, 0.671415f},
                          {4, 1, 0.2498262f},
                          {8, 1, 0.25782847f},
                          {12, 1, 0.27469334f},
                          {16, 1, 0.31248918f},
                          {20, 1, 0.49719957f}})
                   : sum({{4, 1, 0.6629954f},
                          {8, 1, -0.11295259f},
                          {12, 1, -0.4273844f},
                          {16, 1, -0.5281043f},
                          {20, 1, 0.29347435f}});
    default:
      return 0.0f;
  }
}

// Fills j_k(x) and its derivative for k = 0..nm, where nm can come back smaller than n; entries
// above nm are then left unset. Both spans need at least two elements even for n = 0, because
// sj[1] or dj[1] is written regardless.
void Spherical_Bessel(int n, double x, int& nm, std::span<double> sj, std::span<double> dj) {
  nm = n;
  if (std::abs(x) <= 1e-30) {
    // The limits at x = 0: every value and derivative vanishes except j_0 = 1 and j_1' = 1/3. The
    // general formulas would divide by x.
    for (int k = 0; k <= std::max(n, 1); ++k)
      sj[static_cast<std::size_t>(k)] = dj[static_cast<std::size_t>(k)] = 0.0;
    sj[0] = 1.0;
    dj[1] = 1.0 / 3.0;
    return;
  }
  const double s = std::sin(x), c = std::cos(x);
  sj[0] = s / x;
  sj[1] = (sj[0] - c) / x;
  if (n >= 2) {
    const double s0 = sj[0], s1 = sj[1];
    // Orders whose values would fall below about 1e-200 are given up by lowering nm, which keeps
    // the recurrence away from underflow.
    int m = Bessel_Start_Order(x, 200);
    if (m < n)
      nm = m;
    else
      m = Bessel_Start_Order_Precision(x, n, 15);
    // Upward recurrence loses accuracy once the order exceeds x, so the run goes downwards from an
    // arbitrary tiny seed. The values come out right up to one common factor.
    double f0 = 0.0, f1 = 1e-100, f = 0.0;
    for (int k = m; k >= 0; --k) {
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[static_cast<std::size_t>(k)] = f;
      f0 = f1;
      f1 = f;
    }
    // After the loop f holds the unscaled order 0 and f0 the unscaled order 1. The larger of the
    // two known values sets the factor: at x = pi, j_0 vanishes and j_1 = 1/pi is used.
    const double scale = std::abs(s0) > std::abs(s1) ? s0 / f : s1 / f0;
    for (int k = 0; k <= nm; ++k) sj[static_cast<std::size_t>(k)] *= scale;
  }
  dj[0] = (c - s / x) / x;
  // Uses j_k' = j_(k-1) - (k + 1) j_k / x, so the values must already carry their final scale.
  for (int k = 1; k <= nm; ++k)
    dj[static_cast<std::size_t>(k)] =
        sj[static_cast<std::size_t>(k - 1)] - (k + 1.0) * sj[static_cast<std::size_t>(k)] / x;
}

}  // namespace Structure_Factors
