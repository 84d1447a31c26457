// Beta by Cheng's log-logistic method (1978), Student's t by Kinderman,
// Monahan and Ramage's ratio method (1977), Cauchy by the ratio of a point
// in the unit disc, and the generalised inverse Gaussian by Dagpunar's
// ratio method (1988).
#include <cmath>

#include "orbx_random_numbers_internal.h"

namespace ORBX_Random_Numbers {

using Internal::U;

float Random_Beta(float aa, float bb, bool first) {
  Reset_Error_Random();
  if (aa <= 0.0f || bb <= 0.0f) {
    Internal::Set_Error("Impermissible Shape Parameter Value(s)");
    return 0.0f;
  }
  auto& k = Internal::beta;
  if (first) {
    k.swap = bb > aa;
    const float a = k.swap ? bb : aa;
    const float b = k.swap ? aa : bb;
    k.d = a / b;
    k.f = a + b;
    if (b > 1.0f) {
      k.h = std::sqrt((2.0f * a * b - k.f) / (k.f - 2.0f));
      k.t = 1.0f;
    } else {
      k.h = b;
      k.t = 1.0f / (1.0f + std::pow(a / (Huge * b), b));
    }
    k.c = a + k.h;
  }
  float value;
  for (;;) {
    const float r = U();
    const float x = U();
    const float s = r * r * x;
    if (r < Tiny || s <= 0.0f) continue;
    if (r < k.t) {
      const float v = std::log(r / (1.0f - r)) / k.h;
      const float y = k.d * std::exp(v);
      const float z = k.c * v + k.f * std::log((1.0f + k.d) / (1.0f + y)) - 1.3862944f;
      if (s - 1.0f > z) {
        if (s - s * z > 1.0f) continue;
        if (std::log(s) > z) continue;
      }
      value = y / (1.0f + y);
    } else {
      if (4.0f * s > std::pow(1.0f + 1.0f / k.d, k.f)) continue;
      value = 1.0f;
    }
    break;
  }
  return k.swap ? 1.0f - value : value;
}

float Random_Student_T(int m) {
  Reset_Error_Random();
  if (m < 1) {
    Internal::Set_Error("Impermissible Degrees Of Freedom");
    return 0.0f;
  }
  auto& k = Internal::student;
  if (m != k.m) {
    k.s = static_cast<float>(m);
    k.c = -0.25f * (k.s + 1.0f);
    k.a = 4.0f / std::pow(1.0f + 1.0f / k.s, k.c);
    k.f = 16.0f / k.a;
    k.g = m > 1 ? std::pow((k.s + 1.0f) / (k.s - 1.0f), k.c) * std::sqrt(2.0f * k.s / (k.s - 1.0f))
                : 1.0f;
    k.m = m;
  }
  for (;;) {
    float r;
    do r = U();
    while (!(r > 0.0f));
    float v = U();
    const float x = (2.0f * v - 1.0f) * k.g / r;
    v = x * x;
    if (v > 5.0f - k.a * r) {
      // The quick rejection bounds the acceptance curve from outside only
      // from three degrees of freedom on: for one or two it would refuse
      // points near x = 0 that belong to the law (at m = 1, every r above
      // 0.943), thinning the centre of the Cauchy-shaped law.
      if (k.m >= 3 && r * (v + 3.0f) > k.f) continue;
      if (r > std::pow(1.0f + v / k.s, k.c)) continue;
    }
    return x;
  }
}

float Random_Cauchy() {
  for (;;) {
    const float x = 2.0f * (U() - 0.5f);
    const float y = 2.0f * (U() - 0.5f);
    if (std::fabs(y) >= Tiny && x * x + y * y < 1.0f) return x / y;
  }
}

float Random_Inverse_Gaussian(float h, float b, bool first) {
  Reset_Error_Random();
  if (h < 0.0f || b <= 0.0f) {
    Internal::Set_Error("Impermissible Distribution Parameter Values");
    return 0.0f;
  }
  auto& k = Internal::inverse_gaussian;
  if (first) {
    if (h > 0.25f * std::sqrt(Huge) * b) {
      Internal::Set_Error("The Ratio H:B Is Too Small");
      return 0.0f;
    }
    k.d = h + 1.0f;
    k.e = b * b;
    const float ym = (std::sqrt(k.d * k.d + k.e) - k.d) / b;
    if (ym < Tiny) {
      Internal::Set_Error("The Value Of B Is Too Small");
      return 0.0f;
    }
    k.d = h - 1.0f;
    const float xm = (k.d + std::sqrt(k.d * k.d + k.e)) / b;
    k.d = 0.5f * k.d;
    k.e = -0.25f * b;
    const float r = xm + 1.0f / xm;
    const float w = xm * ym;
    k.a = std::pow(w, -0.5f * h) * std::sqrt(xm / ym) * std::exp(-k.e * (r - ym - 1.0f / ym));
    if (k.a < Tiny) {
      Internal::Set_Error("The Value Of H Is Too Large");
      return 0.0f;
    }
    k.c = -k.d * std::log(xm) - k.e * r;
  }
  for (;;) {
    float r1;
    do r1 = U();
    while (!(r1 > 0.0f));
    const float r2 = U();
    const float x = k.a * r2 / r1;
    if (x <= 0.0f) continue;
    if (std::log(r1) < k.d * std::log(x) + k.e * (x + 1.0f / x) + k.c) return x;
  }
}

}  // namespace ORBX_Random_Numbers
