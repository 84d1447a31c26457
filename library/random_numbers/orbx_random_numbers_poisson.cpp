// Poisson deviates: the product of uniforms for small means, the square-root
// (Anscombe-type) normal approximation for middle ones and the plain normal
// approximation for large ones.
#include <cmath>

#include "orbx_random_numbers_internal.h"

namespace ORBX_Random_Numbers {

using Internal::Nint;
using Internal::U;

namespace {

// Makes Poisson counts from uniform or normal deviates. Random_Poisson chooses by the mean: below
// 30 the number of uniforms multiplied in before the product drops under exp(-mean), up to 500 a
// rounded squared root, from 500 on a rounded normal. The normal paths hold negative results at 0.
int Product_Count(float limit) {
  float p = U();
  int k = 0;
  // Mean 0 gives limit 1, and a draw inside (0, 1) is already below it: count 0.
  while (p >= limit) {
    p *= U();
    ++k;
  }
  return k;
}

int Square_Root_Count(double root, float z) {
  const double t = root + 0.5 * static_cast<double>(z);
  const int n = Nint(t * t - 0.33);
  return n > 0 ? n : 0;
}

}  // namespace

int Random_Poisson_Product(float mean) { return Product_Count(std::exp(-mean)); }

int Random_Poisson_Normal_Approx(float mean, int method, int mode) {
  if (mode > 1) return 0;
  const float z = Random_Normal_By_Method(method);
  int n;
  if (mode <= 0) {
    n = Nint(mean + z * std::sqrt(mean));
  } else {
    const float t = std::sqrt(mean) + 0.5f * z;
    n = Nint(t * t - 0.33f);
  }
  return n > 0 ? n : 0;
}

int Random_Poisson(float mean) {
  // A negative mean is no error: -2.7 returns -2 and draws nothing.
  if (mean < 0.0f) return Internal::Trunc(mean);
  if (mean < 30.0f) return Product_Count(static_cast<float>(std::exp(-static_cast<double>(mean))));
  if (mean < 87.0f)
    return Square_Root_Count(std::sqrt(static_cast<double>(mean)), Random_Normal_By_Method(2));
  if (mean < 500.0f) return Random_Poisson_Normal_Approx(mean, 3, 1);
  const double z = Random_Normal_By_Method(2);
  const int n = Nint(static_cast<double>(mean) + std::sqrt(static_cast<double>(mean)) * z);
  return n > 0 ? n : 0;
}

}  // namespace ORBX_Random_Numbers
