// Fourier-Bessel transforms <j_L>(Q) of orbital densities: hydrogen-like and
// Slater-type densities in closed form, the hydrogen-like s-p cross
// density, and the analytic fits of the scattering-factor table.  Every
// closed form expands the density into terms r^N exp(-a r) and takes their
// transforms from the Slater-Bessel integral.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/run_messages.h"
#include "multipole_form_factors_internal.h"

namespace Multipole_Form_Factors {

using ORBX_Spherical_Harmonics::Slater_Bessel_Integral_Extended;
using namespace Internal;

namespace {

void Clear(std::span<float> values, std::span<float> derivatives) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(derivatives.begin(), derivatives.end(), 0.0f);
}

// The slots that the caller's spans can take for orders 0, 2, .., l_max.
int Order_Count(int l_max, std::span<float> values, std::span<float> derivatives) {
  // Lmax/2 by integer division: -1 still asks for <j0>.
  if (l_max / 2 < 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(l_max / 2 + 1);
  return static_cast<int>(std::min({wanted, values.size(), derivatives.size()}));
}

// The hydrogen-like and cross densities are sums of terms of both signs
// that outgrow their sum about tenfold with each step of n (a million-fold
// at n = 8, 1e12 at n = 15): single precision misses the norm of the
// density by per cent from n = 8 on, double precision from about n = 12.
// Their sums run in the extended precision of long double, the integrals
// and factorials of each term too, which keeps seven digits up to n = 15,
// far beyond the shells of any atom; the hydrogen-like sums of higher n
// run in quadruple precision.
using Wide = long double;

double Bessel(int n, int l, double a, float q) {
  return static_cast<double>(
      Slater_Bessel_Integral_Extended(n, l, static_cast<Wide>(a), static_cast<Wide>(q)));
}

Wide Wide_Bessel(int n, int l, Wide a, float q) {
  return Slater_Bessel_Integral_Extended(n, l, a, static_cast<Wide>(q));
}

template <class T>
T Power(T x, int e) {
  T p = 1;
  for (int i = 0; i < e; ++i) p *= x;
  return p;
}

template <class T>
T Factorial_In(int n) {
  T f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return n < 0 ? T(0) : f;
}

Wide Wide_Factorial(int n) { return Factorial_In<Wide>(n); }

constexpr std::string_view Invalid_N = " Invalid n in hydrogen-like radial function";
constexpr std::string_view Invalid_Zeff =
    "Zeff smaller or equal zero in hydrogen-like radial function";

}  // namespace

void Slater_Radial_Integrals(int n, int l_max, float zeta, float q, std::span<float> values,
                             std::span<float> derivatives) {
  Clear(values, derivatives);
  const int orders = Order_Count(l_max, values, derivatives);
  // The normalised density of r^n exp(-zeta r) squared: (2 zeta)^(2n+3) /
  // (2n+2)! r^2n exp(-2 zeta r).
  const double g = std::pow(2.0 * zeta, 2 * n + 3) / Factorial(2 * n + 2);
  for (int j = 0; j < orders; ++j) {
    const double v = g * Bessel(2 * n, 2 * j, 2.0 * zeta, q);
    values[j] = static_cast<float>(v);
    derivatives[j] = static_cast<float>((2 * n + 3) / zeta * v -
                                        2.0 * g * Bessel(2 * n + 1, 2 * j, 2.0 * zeta, q));
  }
}

namespace {

// The hydrogen-like transforms with every sum, integral and factorial in
// the precision T.
template <class T>
void Hydrogen_In(int n, int l, int used, float zeff, float q, std::span<float> values,
                 std::span<float> derivatives) {
  const T a = T(2) * zeff / n / Bohr_Radius;
  const int m = n - l - 1;
  const T u = Factorial_In<T>(m) * Factorial_In<T>(n + l) / (2 * n);
  // The orders in blocks of eight, so that nothing is allocated however
  // many the caller asks for.
  constexpr int Block = 8;
  for (int first = 0; first < used; first += Block) {
    const int count = std::min(Block, used - first);
    std::array<T, Block> v{}, d{};
    // The square of the associated Laguerre polynomial L^(2l+1)_m(rho),
    // without its factor ((n+l)!)^2, term by term in rho^k.
    for (int k = 0; k <= 2 * m; ++k) {
      T s = 0;
      for (int i = std::max(0, k - m); i <= std::min(m, k); ++i)
        s += 1 / (Factorial_In<T>(k - i) * Factorial_In<T>(i) *
                  Factorial_In<T>(k - i + 2 * l + 1) * Factorial_In<T>(i + 2 * l + 1) *
                  Factorial_In<T>(m - k + i) * Factorial_In<T>(m - i));
      const T c = (k % 2 == 0 ? 1 : -1) * s;
      const int J = 2 * l + k;
      const T aJ2 = Power(a, J + 2), aJ3 = aJ2 * a;
      for (int j = 0; j < count; ++j) {
        const int L = 2 * (first + j);
        const T I0 = Slater_Bessel_Integral_Extended(J, L, a, T(q));
        const T I1 = Slater_Bessel_Integral_Extended(J + 1, L, a, T(q));
        v[j] += c * aJ3 * I0;
        d[j] += c * ((J + 3) * aJ2 * I0 - aJ3 * I1);
      }
    }
    for (int j = 0; j < count; ++j) {
      values[first + j] = static_cast<float>(v[j] * u);
      derivatives[first + j] = static_cast<float>(d[j] * 2 * u / (n * Bohr_Radius));
    }
  }
}

// The terms outgrow their sum about tenfold with each step of n.  Long
// double keeps seven digits up to n = 15 (1e12 of cancellation); beyond,
// the sums run in the quadruple precision of __float128, which keeps them
// to about n = 28.
constexpr int Widest_Long_Double_N = 15;

}  // namespace

void Hydrogen_Radial_Integrals(int n, int l, int l_max, float zeff, float q,
                               std::span<float> values, std::span<float> derivatives) {
  Clear(values, derivatives);
  if (l >= n || l < 0) {
    Run_Services::Fatal_Stop(Invalid_N);
  }
  if (zeff <= 0) {
    Run_Services::Fatal_Stop(Invalid_Zeff);
  }
  const int used = Order_Count(l_max, values, derivatives);
  if (n <= Widest_Long_Double_N)
    Hydrogen_In<Wide>(n, l, used, zeff, q, values, derivatives);
  else
    Hydrogen_In<__float128>(n, l, used, zeff, q, values, derivatives);
}

void Sp_Hybrid_Radial_Integral(int n, float zeff_p, float zeff_s, float q, std::span<float> values,
                               std::span<float> derivatives) {
  Clear(values, derivatives);
  if (n < 2) {
    Run_Services::Fatal_Stop(" Invalid n in hydrogen-like radial function ");
  }
  const Wide ap = zeff_p / (n * Bohr_Radius), as = zeff_s / (n * Bohr_Radius);
  if (as <= 0 || ap <= 0) {
    Run_Services::Fatal_Stop(Invalid_Zeff);
  }
  // The two normalisations and the factorials of both Laguerre series,
  // R_n0 R_n1 = V sum c as^(i+3/2) ap^(j+5/2) r^(i+j+1) exp(-(as+ap) r).
  const Wide V = 8 *
                 std::sqrt(Wide_Factorial(n + 1) * Wide_Factorial(n) * Wide_Factorial(n - 1) *
                           Wide_Factorial(n - 2)) /
                 n;
  const Wide alpha = as + ap;
  Wide value = 0, dp = 0, ds = 0;
  for (int H = 0; H <= 2 * n - 3; ++H) {
    const Wide A = Wide_Bessel(H + 1, 1, alpha, q), B = Wide_Bessel(H + 2, 1, alpha, q);
    Wide s0 = 0, ss = 0, sp = 0;
    for (int j = std::max(0, H - n + 1); j <= std::min(H, n - 2); ++j) {
      const int i = H - j;
      const Wide c = std::pow(-2.0L, H) /
                     (Wide_Factorial(i) * Wide_Factorial(i + 1) * Wide_Factorial(n - 1 - i) *
                      Wide_Factorial(j) * Wide_Factorial(j + 3) * Wide_Factorial(n - 2 - j));
      const Wide ps = std::pow(as, i + 1.5L), pp = std::pow(ap, j + 2.5L);
      s0 += c * ps * pp;
      ss += c * (i + 1.5) * ps / as * pp;
      sp += c * (j + 2.5) * ps * pp / ap;
    }
    value += A * s0;
    dp += sp * A - s0 * B;
    ds += ss * A - s0 * B;
  }
  if (!values.empty()) values[0] = static_cast<float>(value * V);
  const Wide chain = V / (n * Bohr_Radius);
  if (derivatives.size() >= 1) derivatives[0] = static_cast<float>(dp * chain);
  if (derivatives.size() >= 2) derivatives[1] = static_cast<float>(ds * chain);
}

void Tabulated_Radial_Integrals(Data_Model::Engine_Records& R, int pattern, int species, float s2,
                                std::span<float> values, std::span<float> derivatives) {
  Clear(values, derivatives);
  if (species < 1 || species > Data_Model::N_SPE) return;
  const auto& table = Data_Model::Pattern(R, pattern).Species.Coefficients;
  const int m = std::min<int>(static_cast<int>(values.size()), 4);
  for (int k = 0; k < m; ++k) {
    const int b = 7 * k;  // (A, a, B, b, C, c, D) of <j_2k>
    const auto c = [&](int i) { return table(b + i, species); };
    float g = c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) +
              c(5) * std::exp(-c(6) * s2) + c(7);
    if (k > 0) g *= s2;
    values[k] = g;
  }
}

void Tabulated_Radial_Integrals(int pattern, int species, float s2, std::span<float> values,
                                std::span<float> derivatives) {
  Tabulated_Radial_Integrals(Data_Model::Records(), pattern, species, s2, values, derivatives);
}

}  // namespace Multipole_Form_Factors
