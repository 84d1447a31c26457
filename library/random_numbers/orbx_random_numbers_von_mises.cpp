// Von Mises deviates by comparison of random numbers over intervals of equal
// cosine step (Dagpunar, Principles of Random Variate Generation, 1988),
// with the interval probabilities from a six-point Gauss-Legendre rule.
#include <cmath>

#include "orbx_random_numbers_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Random_Numbers {

using Internal::U;

// Tabulates interval probabilities of exp(k cos) by quadrature and draws angles from them. With
// first true random_von_Mises divides 0 to pi into intervals and stores their ends and
// probabilities in Internal::von_mises; it then picks an interval, accepts an angle in it by
// rejection and adds a sign. Later calls must pass the same k, since the rejection reads it beside
// the kept table.
float Integrate_Exp_K_Cos(float a, float b, double dk) {
  constexpr double nodes[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  constexpr double weights[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  const double mid = (static_cast<double>(a) + b) / 2.0;
  const double half = (static_cast<double>(b) - a) / 2.0;
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    sum += weights[i] * (std::exp(dk * std::cos(mid + nodes[i] * half)) +
                         std::exp(dk * std::cos(mid - nodes[i] * half)));
  return static_cast<float>(half * sum);
}

float random_von_Mises(float k, bool first) {
  Reset_Error_Random();
  auto& v = Internal::von_mises;
  if (first) {
    if (k < 0.0f) {
      Internal::Set_Error("Error in argument k for random_von_Mises");
      return 0.0f;
    }
    const float nk = std::trunc(k + (k + 1.0f));
    // Index 20 is the last in theta and p: k = 9.9 gives trunc(20.8) = 20, k = 10 gives 21.
    if (nk > 20.0f) {
      Internal::Set_Error("Error in argument k for random_von_Mises");
      return 0.0f;
    }
    v.nk = static_cast<int>(nk);
    v.theta[0] = 0.0f;
    if (k > 0.5f) {
      float total = 0.0f;
      for (int j = 1; j <= v.nk; ++j) {
        v.theta[j] = j < v.nk ? std::acos(1.0f - static_cast<float>(j) / k) : ORBX_Kit::Pi_sp;
        v.p[j] = Integrate_Exp_K_Cos(v.theta[j - 1], v.theta[j], k);
        total += v.p[j];
      }
      for (int j = 1; j <= v.nk; ++j) v.p[j] /= total;
    } else {
      v.nk = 1;
      v.p[1] = 1.0f;
      v.theta[1] = ORBX_Kit::Pi_sp;
    }
  }
  float r = U();
  int j = 1;
  for (;; ++j) {
    r -= v.p[j];
    if (r < 0.0f || j == v.nk) break;
  }
  r = -r / v.p[j];
  float theta, last;
  for (;;) {
    theta = v.theta[j - 1] + r * (v.theta[j] - v.theta[j - 1]);
    const float lambda = (k + 1.0f - static_cast<float>(j)) - k * std::cos(theta);
    int n = 1;
    last = lambda;
    r = U();
    // lambda stays within 0 to 1 on interval j. The falling run has odd length with probability
    // exp(-lambda), so parity accepts theta without computing an exponential.
    while (r <= last) {
      ++n;
      last = r;
      r = U();
    }
    if (n % 2 != 0) break;
    r = U();
  }
  // r is uniform above last, so rescaled it serves as the draw for the sign.
  const float side = (r - last) / (1.0f - last) - 0.5f;
  return side < 0.0f ? -std::fabs(theta) : std::fabs(theta);
}

}  // namespace ORBX_Random_Numbers
