// ORBX_Random_Numbers: the random-number module of the library.
//
// Deviates of the common distributions drawn from the run time's uniform
// source (os/uniform_random.h): normal (three methods), multivariate normal,
// gamma (two regimes), chi-square, exponential, Weibull, beta, Student's t,
// Cauchy, generalised inverse Gaussian and von Mises; Poisson, binomial and
// negative binomial; a random permutation; the seed setters.
//
// Conventions of this interface
// - Reals are single precision (float) unless a routine says double;
//   integers are 32-bit.  Arrays are 0-based C++ containers; the packed
//   matrices of the multivariate normal keep the 1-based position formulas
//   of their layout (element k of the layout is element k-1 of the array).
// - Generators with a logical `first` compute their set-up values when it
//   is true and keep them in module variables; with `first` false they reuse
//   the last set-up and do not read the parameters that only the set-up
//   uses.  The kept values, the error state and the uniform source are
//   module-wide: one thread, not re-entrant.
// - Every operation that checks its parameters first clears Err_Random and
//   Err_Random_Mess; on a bad parameter it sets them and returns 0 without
//   drawing.  Operations without checks never touch the error state.
//   Nothing here writes a message, reads the clock or stops the program.
// - Seeds are set explicitly: Set_Random_Seeds (a caller's integers) or
//   Prompt_Random_Seeds (integers read from a unit, for the console
//   programs that ask their user).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text_math/kit_error.h"

namespace ORBX_Random_Numbers {

// ---------------------------------------------------------------------------
// Error state and seeds
// ---------------------------------------------------------------------------

inline constexpr std::size_t Err_Random_Mess_Length = ORBX_Kit::Error_Message_Length;
inline bool Err_Random = false;
inline std::string Err_Random_Mess;  // empty = blank

void Reset_Error_Random();

// The smallest positive normal and the largest single-precision values, as
// the algorithms use them in their guards.
inline constexpr float Tiny = 1.17549435e-38f;
inline constexpr float Huge = 3.40282347e38f;

// The number of integers of a seed (two).
int Random_Seed_Size();
// Seeds the uniform source with the first Random_Seed_Size integers.
void Set_Random_Seeds(std::span<const int> seeds);

// Writes " Enter ", the seed size (I2) and " integers for random no. seeds: "
// to the standard output, reads that many integers in free format (blanks,
// commas or line ends between them) from input_unit (5 when absent), echoes
// " Random no. seeds: " and the integers, seven per line in I10 fields, to
// output_unit (6 when absent) and seeds the source with them.  Input that
// does not hold that many integers sets Err_Random ("Random no. seeds:
// <n> integers expected on unit <u>") and leaves the seed as it was.
void Prompt_Random_Seeds(std::optional<int> input_unit = std::nullopt,
                         std::optional<int> output_unit = std::nullopt);

// ---------------------------------------------------------------------------
// Continuous deviates
// ---------------------------------------------------------------------------

// Standard normal by the ratio of uniforms with quadratic bounds.
float Random_Normal();
// Method 2: the polar transform (one deviate per call); method 3: the plain
// ratio of uniforms.  Any other method draws nothing and gives 0.
float Random_Normal_By_Method(int method);

// x = h + L z with D = L L^T.  d: the covariance as its upper triangle by
// columns, (i, j) with i <= j at position j(j-1)/2 + i; f: the factor L by
// columns, (i, j) with j <= i at position (j-1)(2n-j)/2 + i (both n(n+1)/2
// long, f filled when first).  ier = 1 when the covariance is not positive
// definite (x untouched).  Error: n < 1 "Size Of Vector Is Non Positive".
void Random_Multivariate_Normal(int n, std::span<const float> h, std::span<const float> d,
                                std::span<float> f, bool first, std::span<float> x, int& ier);

// Gamma of shape s (mean s): s > 1 Random_Gamma_Large, s < 1
// Random_Gamma_Small, s = 1 Random_Exponential.  s <= 0: "Shape Parameter
// Value Must Be Positive".
float Random_Gamma(float s, bool first);
// s > 1, else "Impermissible Shape Parameter Value".
float Random_Gamma_Large(float s, bool first);
// 0 < s < 1, else "Shape Parameter Value Outside Permitted Range"; a shape
// below Tiny at set-up: "Shape Parameter Value Too Small".
float Random_Gamma_Small(float s, bool first);
// 2 * Random_Gamma(ndf/2, first).
float Random_Chi_Square(int ndf, bool first);
// Mean 1.
float Random_Exponential();
// E^(1/a) with E exponential: Weibull of shape a (a < 0 gives its inverse,
// the Frechet law).  a = 0, where no law is left, sets "Impermissible
// Shape Parameter Value" and gives 0.
float Random_Weibull(float a);
// Density proportional to x^(aa-1) (1-x)^(bb-1) on [0, 1].  aa <= 0 or
// bb <= 0: "Impermissible Shape Parameter Value(s)".
float Random_Beta(float aa, float bb, bool first);
// Student's t with m degrees of freedom; the set-up is made again whenever m
// differs from that of the last one.  m < 1: "Impermissible Degrees Of
// Freedom".
float Random_Student_T(int m);
float Random_Cauchy();
// Density proportional to x^(h-1) exp(-b (x + 1/x) / 2) on x > 0.  h < 0 or
// b <= 0: "Impermissible Distribution Parameter Values"; at set-up "The
// Ratio H:B Is Too Small", "The Value Of B Is Too Small", "The Value Of H Is
// Too Large".
float Random_Inverse_Gaussian(float h, float b, bool first);
// Von Mises angle in (-pi, pi] (radians) of concentration k.  At set-up
// k < 0 or trunc(2k + 1) > 20: "Error in argument k for random_von_Mises".
float random_von_Mises(float k, bool first);
// Six-point Gauss-Legendre rule for the integral of exp(dk cos x) over [a, b].
float Integrate_Exp_K_Cos(float a, float b, double dk);

// order receives a random permutation of 1..n (resized to max(n, 0)).
void Random_Permutation(std::vector<int>& order, int n);

// ---------------------------------------------------------------------------
// Discrete deviates
// ---------------------------------------------------------------------------

// Poisson count of the given mean: the product method below 30, the
// square-root normal approximation from 30 (polar normal) and from 87
// (ratio-of-uniforms normal), the plain normal approximation from 500.  A
// negative mean gives the mean truncated toward zero without a draw.
// Counts beyond the integer range are held at its limit.
int Random_Poisson(float mean);
inline void Random_Poisson(float mean, int& count) { count = Random_Poisson(mean); }
// Product of uniforms against e^-mean.
int Random_Poisson_Product(float mean);
// mode <= 0: nint(mean + z sqrt(mean)); mode 1: nint((sqrt(mean) + z/2)^2 -
// 0.33); mode > 1: 0 without a draw.  z by Random_Normal_By_Method(method).
// Never below 0.
int Random_Poisson_Normal_Approx(float mean, int method, int mode);

// Binomial of n trials with probability p: inversion outward from the mode
// (p read at set-up only) and the triangle-parallelogram-exponential method.
int Random_Binomial_Mode_Search(int n, float p, bool first);
int Random_Binomial_BTPE(int n, float p, bool first);
// C(n, r) p^r (1-p)^(n-r), with 0^0 = 1.
float Binomial_Probability(int n, float p, int r);
// ln |Gamma(x)|; 0 at zero and the negative integers.
double Log_Gamma(double x);
// The count of events of probability p before the sk-th event of
// probability 1 - p.  sk <= 0, p <= 0 or p >= 1: "impermissible
// distribution parameter values"; " P Is Too Large For This Value Of Sk".
int Random_Negative_Binomial(float sk, float p);

}  // namespace ORBX_Random_Numbers
