// Normal deviates: ratio of uniforms with quadratic bounds (Leva, ACM TOMS
// 18, 1992), the polar transform, the plain ratio of uniforms (Kinderman and
// Monahan, 1977), and the multivariate normal through a packed Cholesky
// factor.
#include <cmath>
#include <string>

#include "orbx_random_numbers_internal.h"

#include "text_math/kit_math.h"

namespace ORBX_Random_Numbers {

using Internal::U;

float Random_Normal() {
  constexpr float s = 0.449871f, t = -0.386595f, a = 0.19600f, b = 0.25472f;
  constexpr float r1 = 0.27597f, r2 = 0.27846f;
  for (;;) {
    const float u = U();
    float v = U();
    v = 1.7156f * (v - 0.5f);
    const float x = u - s;
    const float y = std::fabs(v) - t;
    const float q = x * x + y * (a * y - b * x);
    if (q < r1) return v / u;
    if (q > r2) continue;
    if (v * v < -4.0f * std::log(u) * u * u) return v / u;
  }
}

float Random_Normal_By_Method(int method) {
  if (method == 2) {
    const float u1 = U(), u2 = U();
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(ORBX_Kit::Two_Pi_sp * u2);
  }
  if (method == 3) {
    for (;;) {
      const float u = U();
      const float v = (2.0f * U() - 1.0f) * 0.8577639f;  // sqrt(2/e)
      if (-std::log(u) >= 0.25f * v * v / (u * u)) return v / u;
    }
  }
  return 0.0f;
}

void Random_Multivariate_Normal(int n, std::span<const float> h, std::span<const float> d,
                                std::span<float> f, bool first, std::span<float> x, int& ier) {
  Reset_Error_Random();
  if (n < 1) {
    Internal::Set_Error("Size Of Vector Is Non Positive");
    return;
  }
  // Arrays shorter than the size claims (or a factor kept for another size)
  // would be read or written past their ends: refused, nothing drawn.
  const long long nn_used = first ? 2LL * n : Internal::multivariate_nn;
  const long long packed = static_cast<long long>(n) * (n + 1) / 2;
  bool fits = static_cast<long long>(h.size()) >= n && static_cast<long long>(x.size()) >= n &&
              (!first || static_cast<long long>(d.size()) >= packed);
  for (long long j = 1; fits && j <= n; ++j) {
    const long long base = (j - 1) * (nn_used - j) / 2;
    fits = base + j >= 1 && base + n <= static_cast<long long>(f.size());
  }
  if (!fits) {
    Internal::Set_Error("Arrays too short for a vector of size " + std::to_string(n));
    return;
  }
  // 1-based positions of the two packed layouts.
  auto D = [&](int i, int j) { return d[static_cast<std::size_t>(j * (j - 1) / 2 + i - 1)]; };
  int& nn = Internal::multivariate_nn;
  auto F = [&](int i, int j) -> float& {
    return f[static_cast<std::size_t>((j - 1) * (nn - j) / 2 + i - 1)];
  };
  if (first) {
    nn = 2 * n;
    if (d[0] < 0.0f) {
      ier = 1;
      return;
    }
    ier = 0;
    f[0] = std::sqrt(d[0]);
    const float y = 1.0f / f[0];
    for (int j = 2; j <= n; ++j) F(j, 1) = D(1, j) * y;
    for (int i = 2; i <= n; ++i) {
      float v = D(i, i);
      for (int m = 1; m <= i - 1; ++m) v -= F(i, m) * F(i, m);
      if (v < 0.0f) {
        ier = 1;
        return;
      }
      v = std::sqrt(v);
      F(i, i) = v;
      for (int j = i + 1; j <= n; ++j) {
        float sum = D(i, j);
        for (int m = 1; m <= i - 1; ++m) sum -= F(i, m) * F(j, m);
        F(j, i) = sum / v;
      }
    }
  } else {
    ier = 0;
  }
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = h[static_cast<std::size_t>(i)];
  for (int j = 1; j <= n; ++j) {
    const float y = Random_Normal();
    for (int i = j; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] += F(i, j) * y;
  }
}

}  // namespace ORBX_Random_Numbers
