// ORBX_Spherical_Harmonics: the angular and radial functions of the
// form-factor and density code.
//
// Associated Legendre functions; real spherical harmonics of a direction
// given by two polar angles or by a vector, in the wave-function
// normalisation (the integral of Y^2 over the sphere is 1) and in the
// density normalisation of the multipole model; the cubic harmonics and the
// harmonics each cubic point group allows; spherical Bessel functions with
// their derivatives; the Fourier-Bessel integral of a Slater-type radial
// function.
//
// Conventions of this interface
// - Y(l, m, p): p > 0 the cosine type N P_l^m(cos theta) cos(m phi), p <= 0
//   the sine type with sin(m phi); P_l^m carries the Condon-Shortley sign
//   (-1)^m, so that Y(1, 1, +) = -sqrt(3/4 pi) sin theta cos phi.  The z axis
//   is the polar axis; phi runs from x towards y.
// - Angles in degrees; vectors are three single-precision Cartesian
//   components.  Results are single precision unless a routine says double.
// - The functions keep no state; only pikout_lj_cubic touches the module's
//   error state.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/kit_error.h"

namespace ORBX_Spherical_Harmonics {

using Vector3 = std::array<float, 3>;

// ---------------------------------------------------------------------------
// Error state
// ---------------------------------------------------------------------------

inline constexpr std::size_t Err_Harmonics_Mess_Length = ORBX_Kit::Error_Message_Length;
inline bool Err_Harmonics = false;
inline std::string Err_Harmonics_Mess;  // empty = blank

void Reset_Error_Harmonics();

// ---------------------------------------------------------------------------
// Real spherical harmonics
// ---------------------------------------------------------------------------

// P_l^m(x); 0 when m < 0, m > l or |x| > 1.
float Legendre_Plm(int l, int m, float x);

// Y(l, m, p) at polar angle theta and azimuth phi (degrees).
float Real_Spherical_Harmonic_Angles(int l, int m, int p, float theta, float phi);

// Y(l, m, p) at the direction of v (not necessarily a unit vector; a vector
// of squared length at most 1e-5 gives 0).
float Real_Spherical_Harmonic(int l, int m, int p, const Vector3& v);

// The factors T(l, m, plane) that turn Y into the density-normalised
// harmonic (the integral of |T Y| over the sphere is 2 for l >= 1, that of
// T Y(0, 0, +) is 1): plane 1 for the cosine, 2 for the sine type, 0 <= m <=
// l <= 10.
inline constexpr int Max_Density_Order = 10;
double Density_Harmonic_Factor(int l, int m, int plane);

// T Y(l, m, p) at the direction of v; p >= 1 counts as the cosine type
// (plane 1), p <= 0 as the sine type (plane 2).  0 for l > 10, m > 10, m > l
// or a negative order.
float Density_Normalized_Harmonic(int l, int m, int p, const Vector3& v);

// ---------------------------------------------------------------------------
// Cubic harmonics
// ---------------------------------------------------------------------------

// The cubic harmonic (l, j) at the direction of v, orders 0 to 20 (orders
// with two harmonics: j = 1 the first, any other j the second).  Orders
// without one, negative orders and orders above 20 give 0.
float Cubic_Harmonic(int l, int j, const Vector3& v);
// The same at two polar angles (degrees), orders 0 to 10 (above: 0).
float Cubic_Harmonic_Angles(int l, int j, float theta, float phi);

// The harmonics (l, j) that a density of a cubic point group may hold.
inline constexpr int Max_Cubic_Harmonics = 11;
using Cubic_Harmonic_List = std::array<std::array<int, 2>, Max_Cubic_Harmonics>;

// For the group texts "23", "m3", "432", "-43m" and "m3m" (trailing blanks
// ignored, case kept): n and lj[0 .. n-1] = {l, j}; with a unit of 1 or more
// the header, the count line and the pairs are written on it.  Clears the
// error state; another text sets " Wrong cubic point group passed to
// subroutine: pikout_lj_cubic " and leaves lj and n alone.
void pikout_lj_cubic(std::string_view group, Cubic_Harmonic_List& lj, int& n,
                     std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------
// Spherical Bessel functions and Slater radial integrals
// ---------------------------------------------------------------------------

// 1/2 log10(6.28 n) - n log10(1.36 a / n): about -log10 |j_n(a)| for n > a.
double Bessel_Envelope(int n, double a);
// The order at which |j_order(a)| has fallen to about 10^-mp.
int Bessel_Start_Order(double a, int mp);
// A starting order of the backward recurrence that gives j_0 ... j_n about
// mp significant digits.
int Bessel_Start_Order_Precision(double a, int n, int mp);

// sj[k] = j_k(x), dj[k] = j_k'(x) for k = 0 ... nm, by one backward sweep;
// nm is n, or the order where j_k(x) falls below about 1e-200 when that
// comes first.  The vectors are grown to max(n, 1) + 1 entries when shorter;
// entries above nm keep what they held.
void Spherical_Bessel(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj);

// The integral over r > 0 of r^(n+2) exp(-zeta r) j_l(k r), in closed form;
// 0 for n < -1, l < 0 or l > n + 1.  k^2 + zeta^2 must be positive.
float Slater_Bessel_Integral(int n, int l, float zeta, float k);
// The same in the extended precision of long double, and in the quadruple
// precision of __float128 for sums whose terms cancel beyond long double.
long double Slater_Bessel_Integral_Extended(int n, int l, long double zeta, long double k);
__float128 Slater_Bessel_Integral_Extended(int n, int l, __float128 zeta, __float128 k);

}  // namespace ORBX_Spherical_Harmonics
