/*
 * Draws advance one process-wide state of four 64-bit words. Setting a seed stores it and refills
 * those words at once, restarting the stream; a draw before that fills them from the built-in
 * seed.
 */
#include "os/uniform_random.h"

#include <array>
#include <cstdint>

namespace Uniform_Random {

namespace {

constexpr int Seed_Integers = 2;
constexpr std::array<int, Seed_Integers> Built_In_Seed = {20050301, 1985};

struct Generator_State {
  std::array<std::uint64_t, 4> s{};
  std::array<int, Seed_Integers> seed = Built_In_Seed;
  bool ready = false;
};

Generator_State& State() {
  static Generator_State state;
  return state;
}

std::uint64_t Split_Mix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// k must lie in 1 to 63, since a shift by 64 is undefined.
std::uint64_t Rotate_Left(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

void Fill_State(Generator_State& g) {
  // The unsigned casts keep a negative second integer from sign-extending over the first: {7, -1}
  // packs to 0x00000007FFFFFFFF.
  std::uint64_t x = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(g.seed[0])) << 32) |
                    static_cast<std::uint32_t>(g.seed[1]);
  // Split_Mix advances x and mixes one-to-one, so the four words differ; an all-zero state would
  // yield 0 forever.
  for (auto& word : g.s) word = Split_Mix(x);
  g.ready = true;
}

std::uint64_t Next(Generator_State& g) {
  if (!g.ready) Fill_State(g);
  auto& s = g.s;
  const std::uint64_t result = Rotate_Left(s[1] * 5, 7) * 9;
  // Saved now because s[1] changes below.
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotate_Left(s[3], 45);
  return result;
}

}  // namespace

int Seed_Size() { return Seed_Integers; }

void Set_Seed(std::span<const int> seed) {
  auto& g = State();
  for (int i = 0; i < Seed_Integers; ++i)
    g.seed[static_cast<std::size_t>(i)] =
        static_cast<std::size_t>(i) < seed.size() ? seed[static_cast<std::size_t>(i)] : 0;
  Fill_State(g);
}

std::vector<int> Current_Seed() {
  const auto& g = State();
  return {g.seed.begin(), g.seed.end()};
}

float Draw() {
  // The top 23 bits r give (2r + 1) / 2^24: never 0, never 1, and exact in
  // single precision (at most 24 significant bits).
  const std::uint64_t r = Next(State()) >> 41;
  // r = 0 gives 2^-24, and r = 2^23 - 1 gives 1 - 2^-24.
  return static_cast<float>(2 * r + 1) * 0x1p-24f;
}

}  // namespace Uniform_Random
