// The uniform pseudo-random source of the run time.
//
// One stream per program: every draw returns one single-precision value
// strictly between 0 and 1.  The seed is a short array of integers
// (Seed_Size of them); the stream that follows a seed is always the same,
// so a program or a test that sets the seed gets reproducible deviates.
// Until a seed is set the stream starts from a fixed built-in seed: nothing
// here reads the clock or asks the user.
//
// The generator is xoshiro256** (Blackman and Vigna, 2018), whose 256-bit
// state is filled from the seed integers by splitmix64.  One thread.
#pragma once

#include <span>
#include <vector>

namespace Uniform_Random {

// The number of integers in a seed.
int Seed_Size();

// Sets the seed: the first Seed_Size integers of `seed` (missing ones count
// as 0).  Equal seeds give equal streams.
void Set_Seed(std::span<const int> seed);

// The seed last set (the built-in one before any call of Set_Seed).
std::vector<int> Current_Seed();

// One value strictly inside (0, 1): an odd multiple of 2^-24.
float Draw();

}  // namespace Uniform_Random
