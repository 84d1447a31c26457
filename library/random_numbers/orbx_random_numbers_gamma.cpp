// The gamma family: large shapes by Cheng and Feast's ratio method (1979),
// small shapes by Best's switching method (1983), chi-square, exponential
// and Weibull deviates.
#include <cmath>

#include "orbx_random_numbers_internal.h"

namespace ORBX_Random_Numbers {

using Internal::U;

// Draws gamma deviates and the laws built on them. Random_Gamma checks the shape and hands it to
// one rejection method above 1, another below 1, and the exponential at exactly 1; chi-square is
// twice a gamma of half the degrees, and Weibull is a power of an exponential. The two rejection
// methods keep their constants in Internal::gamma_large and Internal::gamma_small, written only
// when first is true, so a first call must precede the others.
float Random_Exponential() {
  float r;
  do r = U();
  while (!(r > 0.0f));
  return -std::log(r);
}

float Random_Weibull(float a) {
  Reset_Error_Random();
  if (a == 0.0f) {
    // E^(1/0) is 0 or infinity: no deviate of any law.
    Internal::Set_Error("Impermissible Shape Parameter Value");
    return 0.0f;
  }
  return std::pow(Random_Exponential(), 1.0f / a);
}

float Random_Gamma_Large(float s, bool first) {
  Reset_Error_Random();
  if (s <= 1.0f) {
    Internal::Set_Error("Impermissible Shape Parameter Value");
    return 0.0f;
  }
  auto& k = Internal::gamma_large;
  // With first false s is still range-checked, but the sample follows the shape kept in k.
  if (first) {
    k.b = s - 1.0f;
    k.h = std::sqrt(3.0f * s - 0.75f);
  }
  for (;;) {
    const float r = U();
    const float g = r - r * r;
    if (g <= 0.0f) continue;
    const float f = (r - 0.5f) * k.h / std::sqrt(g);
    const float x = k.b + f;
    if (x <= 0.0f) continue;
    const float r2 = U();
    const float d = 64.0f * g * (r2 * g) * (r2 * g);
    // An underflowed d would make log(d) minus infinity, which the last test accepts.
    if (d <= 0.0f) return x;
    if (d * x < x - 2.0f * f * f) return x;
    if (std::log(d) < 2.0f * (k.b * std::log(x / k.b) - f)) return x;
  }
}

float Random_Gamma_Small(float s, bool first) {
  Reset_Error_Random();
  if (s <= 0.0f || s >= 1.0f) {
    Internal::Set_Error("Shape Parameter Value Outside Permitted Range");
    return 0.0f;
  }
  auto& k = Internal::gamma_small;
  if (first) {
    k.a = 1.0f - s;
    k.p = k.a / (k.a + s * std::exp(-k.a));
    if (s < Tiny) {
      Internal::Set_Error("Shape Parameter Value Too Small");
      return 0.0f;
    }
    k.c = 1.0f / s;
    k.uf = k.p * std::pow(Tiny / k.a, s);
    k.vr = 1.0f - Tiny;
    k.d = k.a * std::log(k.a);
  }
  for (;;) {
    float r;
    do r = U();
    while (r >= k.vr);
    float x, w;
    if (r > k.p) {
      x = k.a - std::log((1.0f - r) / (1.0f - k.p));
      w = k.a * std::log(x) - k.d;
    } else if (r > k.uf) {
      x = k.a * std::pow(r / k.p, k.c);
      w = x;
    } else {
      return 0.0f;
    }
    r = U();
    // Since -log(r) >= 1 - r, 1 - r > w accepts without a logarithm; since log(w + 1) <= w, r (w +
    // 1) >= 1 refuses without one.
    if (1.0f - r <= w && r > 0.0f) {
      if (r * (w + 1.0f) >= 1.0f) continue;
      if (-std::log(r) <= w) continue;
    }
    return x;
  }
}

float Random_Gamma(float s, bool first) {
  Reset_Error_Random();
  if (s <= 0.0f) {
    Internal::Set_Error("Shape Parameter Value Must Be Positive");
    return 0.0f;
  }
  if (s > 1.0f) return Random_Gamma_Large(s, first);
  if (s < 1.0f) return Random_Gamma_Small(s, first);
  return Random_Exponential();
}

float Random_Chi_Square(int ndf, bool first) {
  return 2.0f * Random_Gamma(0.5f * static_cast<float>(ndf), first);
}

}  // namespace ORBX_Random_Numbers
