// Tests of the run time's uniform source: reproducible streams from a seed,
// values strictly inside (0, 1), and the moments of a uniform stream.
#include "os/uniform_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

std::vector<float> Stream(std::array<int, 2> seed, int n) {
  Uniform_Random::Set_Seed(seed);
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(Uniform_Random::Draw());
  return v;
}

}  // namespace

TEST(UniformRandom, SeedOfTwoIntegersFixesTheStream) {
  EXPECT_EQ(Uniform_Random::Seed_Size(), 2);
  const auto a = Stream({12345, 678}, 50);
  EXPECT_EQ(Stream({12345, 678}, 50), a);
  EXPECT_NE(Stream({12345, 679}, 50), a);
  EXPECT_NE(Stream({678, 12345}, 50), a);
  EXPECT_EQ(Uniform_Random::Current_Seed(), (std::vector<int>{678, 12345}));
  // A short seed counts the missing integer as 0.
  const std::array<int, 1> one = {7};
  Uniform_Random::Set_Seed(one);
  const float first = Uniform_Random::Draw();
  EXPECT_EQ(Stream({7, 0}, 1)[0], first);
}

TEST(UniformRandom, ValuesStrictlyInsideWithUniformMoments) {
  const auto v = Stream({-5, 2147483647}, 200000);
  double sum = 0, sum2 = 0;
  float lo = 1, hi = 0;
  for (float x : v) {
    ASSERT_GT(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    sum += x;
    sum2 += double(x) * x;
  }
  const double n = static_cast<double>(v.size());
  const double mean = sum / n, var = sum2 / n - mean * mean;
  EXPECT_NEAR(mean, 0.5, 5 * std::sqrt(1.0 / 12 / n));
  EXPECT_NEAR(var, 1.0 / 12, 5 * std::sqrt(1.0 / 180 / n));
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
  // Odd multiples of 2^-24: the extremes of the range are representable.
  EXPECT_EQ(std::fmod(double(v[0]) * 0x1p24, 2.0), 1.0);
}
