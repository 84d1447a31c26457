// Binomial deviates by inversion from the mode and by Kachitvichyanukul and
// Schmeiser's BTPE method (CACM 31, 1988), the logarithm of the gamma
// function and the binomial probability they use, and negative binomial
// deviates by unstored inversion.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orbx_random_numbers_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Random_Numbers {

using Internal::Trunc;
using Internal::U;

double Log_Gamma(double x) {
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) return 0.0;
  const bool reflect = x < 0.0;
  double y = reflect ? 1.0 - x : x;
  double prod = 1.0;
  while (y <= 10.0) {
    prod *= y;
    y += 1.0;
  }
  constexpr double a1 = -4.166666666554424e-2, a2 = 2.430554511376954e-3,
                   a3 = -7.685928044064347e-4, a4 = 5.660478426014386e-4;
  y -= 0.5;
  const double t = 1.0 / (y * y);
  double value = 0.9189385332046727 - std::log(prod) +
                 y * (std::log(y) - 1.0 + (((a4 * t + a3) * t + a2) * t + a1) * t);
  if (reflect) {
    // Gamma(x) Gamma(1 - x) = pi / sin(pi x); the sine's magnitude keeps the
    // logarithm real where Gamma(x) is negative (-1 < x < 0, -3 < x < -2,
    // ...), giving ln |Gamma(x)| there as elsewhere.
    value = std::log(ORBX_Kit::Pi / std::fabs(std::sin(ORBX_Kit::Pi * x))) - value;
  }
  return value;
}

float Binomial_Probability(int n, float p, int r) {
  // r ln p and (n - r) ln(1 - p) in single precision; a term with a zero
  // count is 0 also at p = 0 or p = 1 (0^0 = 1), where 0 * ln 0 would give
  // no number at all.
  const float lp = r == 0 ? 0.0f : static_cast<float>(r) * std::log(p);
  const float lq = n - r == 0 ? 0.0f : static_cast<float>(n - r) * std::log(1.0f - p);
  const double sum = Log_Gamma(n + 1.0) - Log_Gamma(r + 1.0) - Log_Gamma(n - r + 1.0) +
                     static_cast<double>(lp) + static_cast<double>(lq);
  return static_cast<float>(std::exp(sum));
}

int Random_Binomial_Mode_Search(int n, float p, bool first) {
  auto& k = Internal::binomial_mode;
  if (first) {
    k.r0 = Trunc(static_cast<float>(n + 1) * p);
    // (n + 1) p rounded in single precision can reach n + 1 for p near 1.
    if (k.r0 > n) k.r0 = n;
    if (k.r0 < 0) k.r0 = 0;
    k.pr = Binomial_Probability(n, p, k.r0);
    k.odds = p / (1.0f - p);
  }
  float u = U() - k.pr;
  if (u < 0.0f) return k.r0;
  float pd = k.pr, pu = k.pr;
  int rd = k.r0, ru = k.r0;
  for (;;) {
    --rd;
    if (rd >= 0) {
      pd = pd * static_cast<float>(rd + 1) / (k.odds * static_cast<float>(n - rd));
      u -= pd;
      if (u < 0.0f) return rd;
    }
    ++ru;
    if (ru <= n) {
      pu = pu * static_cast<float>(n - ru + 1) * k.odds / static_cast<float>(ru);
      u -= pu;
      if (u < 0.0f) return ru;
    }
    // Both searches passed their ends with the remainder still not below 0
    // (the probabilities summed to less than the draw by rounding): the
    // mode is the answer.
    if (rd < 0 && ru > n) return k.r0;
  }
}

int Random_Binomial_BTPE(int n, float p, bool first) {
  auto& k = Internal::binomial_btpe;
  if (first) {
    k.r = std::min(p, 1.0f - p);
    k.q = 1.0f - k.r;
    k.np = static_cast<float>(n) * k.r;
    if (k.np <= 30.0f) {
      k.qn = std::pow(k.q, static_cast<float>(n));
      k.s = k.r / k.q;
      k.g = k.s * static_cast<float>(n + 1);
    } else {
      const float ffm = k.np + k.r;
      k.m = Trunc(ffm);
      k.fm = static_cast<float>(k.m);
      k.npq = k.np * k.q;
      k.p1 = static_cast<float>(Trunc(2.195f * std::sqrt(k.npq) - 4.6f * k.q)) + 0.5f;
      k.xm = k.fm + 0.5f;
      k.xl = k.xm - k.p1;
      k.xr = k.xm + k.p1;
      k.c = 0.134f + 20.5f / (15.3f + k.fm);
      float al = (ffm - k.xl) / (ffm - k.xl * k.r);
      k.ll = al * (1.0f + 0.5f * al);
      al = (k.xr - ffm) / (k.xr * k.q);
      k.lr = al * (1.0f + 0.5f * al);
      k.p2 = k.p1 * (1.0f + 2.0f * k.c);
      k.p3 = k.p2 + k.c / k.ll;
      k.p4 = k.p3 + k.c / k.lr;
    }
  }
  int ix = 0;
  if (k.np <= 30.0f) {
    for (bool found = false; !found;) {
      ix = 0;
      float f = k.qn;
      float u = U();
      for (;;) {
        if (u < f) {
          found = true;
          break;
        }
        ++ix;
        if (ix > 110) break;
        u -= f;
        f *= k.g / static_cast<float>(ix) - k.s;
      }
    }
    return p > 0.5f ? n - ix : ix;
  }
  for (;;) {
    const float u = U() * k.p4;
    float v = U();
    if (u <= k.p1) {
      ix = Trunc(k.xm - k.p1 * v + u);
      break;
    }
    if (u <= k.p2) {
      const float x = k.xl + (u - k.p1) / k.c;
      v = v * k.c + 1.0f - std::fabs(k.xm - x) / k.p1;
      if (v > 1.0f || v <= 0.0f) continue;
      ix = Trunc(x);
    } else if (u <= k.p3) {
      ix = Trunc(k.xl + std::log(v) / k.ll);
      if (ix < 0) continue;
      v = v * (u - k.p2) * k.ll;
    } else {
      ix = Trunc(k.xr - std::log(v) / k.lr);
      if (ix > n) continue;
      v = v * (u - k.p3) * k.lr;
    }
    const int kk = std::abs(ix - k.m);
    if (static_cast<float>(kk) <= 20.0f || static_cast<float>(kk) >= k.npq / 2.0f - 1.0f) {
      const float s = k.r / k.q;
      const float a = s * static_cast<float>(n + 1);
      float f = 1.0f;
      if (k.m < ix)
        for (int i = k.m + 1; i <= ix; ++i) f *= a / static_cast<float>(i) - s;
      else if (k.m > ix)
        for (int i = ix + 1; i <= k.m; ++i) f /= a / static_cast<float>(i) - s;
      if (v <= f) break;
      continue;
    }
    const float fk = static_cast<float>(kk);
    const float amaxp = (fk / k.npq) * ((fk * (fk / 3.0f + 0.625f) + 0.16666667f) / k.npq + 0.5f);
    const float ynorm = -fk * fk / (2.0f * k.npq);
    const float alv = std::log(v);
    if (alv < ynorm - amaxp) break;
    if (alv > ynorm + amaxp) continue;
    const float x1 = static_cast<float>(ix + 1);
    const float f1 = k.fm + 1.0f;
    const float z = static_cast<float>(n + 1) - k.fm;
    const float w = static_cast<float>(n - ix + 1);
    auto S = [](float y) {
      const float y2 = y * y;
      return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y /
             166320.0f;
    };
    const float bound =
        k.xm * std::log(f1 / x1) + (static_cast<float>(n - k.m) + 0.5f) * std::log(z / w) +
        static_cast<float>(ix - k.m) * std::log(w * k.r / (x1 * k.q)) + S(f1) + S(z) + S(x1) + S(w);
    if (alv <= bound) break;
  }
  return p > 0.5f ? n - ix : ix;
}

int Random_Negative_Binomial(float sk, float p) {
  Reset_Error_Random();
  if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
    Internal::Set_Error("impermissible distribution parameter values");
    return 0;
  }
  const float q = 1.0f - p;
  float x = 0.0f, st = sk;
  if (p > 0.7f) {
    const float v = 1.0f / std::log(p);
    const int k = Trunc(sk);
    for (int i = 1; i <= k; ++i) {
      float r;
      do r = U();
      while (!(r > 0.0f));
      x += std::trunc(v * std::log(r));
    }
    st -= static_cast<float>(k);
  }
  if (st > -87.33655f / std::log(q)) {
    Internal::Set_Error(" P Is Too Large For This Value Of Sk");
    return 0;
  }
  float y = std::pow(q, st), g = st, s = 0.0f;
  float r = U();
  // y stays above 0 within the bound just tested; the guard keeps a tail
  // that rounding left short of the draw from looping for ever.
  while (y <= r && y > 0.0f) {
    r -= y;
    s += 1.0f;
    y = y * p * g / s;
    g += 1.0f;
  }
  return Trunc(x + 0.5f + s);
}

}  // namespace ORBX_Random_Numbers
