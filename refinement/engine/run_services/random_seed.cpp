// The engine's uniform random numbers: L'Ecuyer's combined generator
// (Communications of the ACM 31, 742-751, 1988), whose two state words the
// seed sets.
#include <chrono>

#include "engine/run_services/run_time.h"

namespace Run_Services {

namespace {

constexpr std::int64_t M1 = 2147483563, A1 = 40014;
constexpr std::int64_t M2 = 2147483399, A2 = 40692;

struct Generator_State {
  std::int64_t s1 = 12345;
  std::int64_t s2 = 67890;
};

Generator_State& Generator() {
  static Generator_State g;
  return g;
}

// A seed value brought into the range 1..m-1 that the generator needs
// (values in the range stay as they are).
std::int64_t In_Range(std::int64_t v, std::int64_t m) {
  v %= (m - 1);
  return v <= 0 ? v + (m - 1) : v;
}

}  // namespace

void Init_Random_Seed(std::span<const int> seed) {
  Generator_State& g = Generator();
  if (seed.size() < 2 || seed[0] == 0) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t t = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    g.s1 = In_Range(t, M1);
    g.s2 = In_Range(t / 1000003 + 7919, M2);
    return;
  }
  g.s1 = In_Range(seed[0], M1);
  g.s2 = In_Range(seed[1], M2);
}

float Random_Uniform() {
  Generator_State& g = Generator();
  g.s1 = A1 * g.s1 % M1;
  g.s2 = A2 * g.s2 % M2;
  std::int64_t z = g.s1 - g.s2;
  if (z < 1) z += M1 - 1;
  // z lies in 1..M1-1, so the value is strictly inside (0, 1); a float
  // near 1 could round to 1.0, and is kept below it.
  const float u = static_cast<float>(static_cast<double>(z) / static_cast<double>(M1));
  return u < 1.0f ? u : 0.99999994f;
}

}  // namespace Run_Services
