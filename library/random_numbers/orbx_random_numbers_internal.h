// What the sources of ORBX_Random_Numbers share: the uniform draw, the error
// setter, rounding, and the set-up values each generator keeps between calls.
#pragma once

#include <climits>
#include <cmath>
#include <string_view>

#include "os/uniform_random.h"
#include "random_numbers/orbx_random_numbers.h"

namespace ORBX_Random_Numbers::Internal {

// One draw of the uniform source, strictly inside (0, 1).
inline float U() { return Uniform_Random::Draw(); }

using Error = ORBX_Kit::Module_Error<Err_Random, Err_Random_Mess>;
inline void Set_Error(std::string_view message) { Error::Set(message); }

// Nearest integer, halves away from zero, held within the integer range (a
// count of a huge mean must not overflow).
inline int Nint(double x) {
  const double r = std::round(x);
  if (!(r < static_cast<double>(INT_MAX))) return r != r ? 0 : INT_MAX;
  if (r < static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

// Truncation toward zero, held within the integer range.
inline int Trunc(double x) { return Nint(std::trunc(x)); }

// The kept set-up values, zero at program start.
struct Gamma_Large_Setup {
  float b = 0, h = 0;
};
struct Gamma_Small_Setup {
  float a = 0, p = 0, c = 0, uf = 0, vr = 0, d = 0;
};
struct Beta_Setup {
  bool swap = false;
  float d = 0, f = 0, h = 0, t = 0, c = 0;
};
struct Student_Setup {
  int m = 0;
  float s = 0, c = 0, a = 0, f = 0, g = 0;
};
struct Inverse_Gaussian_Setup {
  float a = 0, c = 0, d = 0, e = 0;
};
struct Von_Mises_Setup {
  int nk = 0;
  float theta[21] = {};
  float p[21] = {};  // p[1..nk]
};
struct Binomial_Mode_Setup {
  int r0 = 0;
  float pr = 0, odds = 0;
};
struct Binomial_BTPE_Setup {
  float r = 0, q = 0, np = 0;
  float qn = 0, s = 0, g = 0;  // inversion, n r <= 30
  int m = 0;
  float fm = 0, npq = 0, xm = 0, p1 = 0, xl = 0, xr = 0, c = 0, ll = 0, lr = 0, p2 = 0, p3 = 0,
        p4 = 0;
};

inline Gamma_Large_Setup gamma_large;
inline Gamma_Small_Setup gamma_small;
inline Beta_Setup beta;
inline Student_Setup student;
inline Inverse_Gaussian_Setup inverse_gaussian;
inline Von_Mises_Setup von_mises;
inline int multivariate_nn = 0;
inline Binomial_Mode_Setup binomial_mode;
inline Binomial_BTPE_Setup binomial_btpe;

}  // namespace ORBX_Random_Numbers::Internal
