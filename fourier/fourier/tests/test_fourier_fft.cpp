// The transforms of the Fourier program against numpy.fft (reference data
// of tools/fourier/make_fourier_references.py) and their contracts.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include <gtest/gtest.h>

#include "fourier/fourier/fourier_fft.h"

namespace {

using Fourier_Fft::Complex;
namespace fs = std::filesystem;

// The inputs of the reference script: x(j) = cos(0.37 j + 0.11) + i sin(0.23 j^2 / (n+1)).
std::vector<Complex> Reference_Input(int n) {
  std::vector<Complex> x(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const double dj = j;
    // The argument is formed in double and rounded to float last. Squaring dj rather than the int
    // j also avoids int overflow, which would start at j = 46341. Because n stands in the divisor,
    // the first values of a longer input are not the input of a shorter length.
    x[static_cast<std::size_t>(j)] =
        Complex(static_cast<float>(std::cos(0.37 * dj + 0.11)),
                static_cast<float>(std::sin(0.23 * dj * dj / (n + 1))));
  }
  return x;
}

// One transform of the reference file: "line" has a single extent, while "grid" and "dims" have
// three. Each index in values has as many entries as there are extents and counts from 0.
struct Reference_Case {
  std::string kind;
  std::vector<int> extents;
  std::vector<std::pair<std::vector<int>, Complex>> values;  // index, value
};

// Each case is a header line (a tag that is read and dropped, the kind, the extents, the count)
// followed by count lines of index, real part and imaginary part. A file that cannot be opened
// gives an empty list, not an error, so the tests must notice for themselves that nothing was
// checked.
std::vector<Reference_Case> Read_References() {
  std::ifstream in(fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "fft_reference.txt");
  std::vector<Reference_Case> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag, kind;
    w >> tag >> kind;
    Reference_Case c;
    c.kind = kind;
    const int dims = kind == "line" ? 1 : 3;
    for (int d = 0; d < dims; ++d) {
      int e = 0;
      w >> e;
      c.extents.push_back(e);
    }
    int count = 0;
    w >> count;
    // The count is tested before getline: once the last value is read, the next header must stay
    // in the stream for the outer loop.
    for (int p = 0; p < count && std::getline(in, line); ++p) {
      std::istringstream v(line);
      std::vector<int> index(static_cast<std::size_t>(dims));
      for (int& i : index) v >> i;
      double re = 0, im = 0;
      v >> re >> im;
      c.values.push_back({index, Complex(static_cast<float>(re), static_cast<float>(im))});
    }
    out.push_back(c);
  }
  return out;
}

// Gives the scale for tolerances, since single-precision rounding error grows with the largest
// element of a transform rather than with the element compared. An empty vector gives 0, which is
// why callers add a small absolute term.
float Largest(const std::vector<Complex>& v) {
  float m = 0;
  for (const Complex& c : v) m = std::max(m, std::abs(c));
  return m;
}

TEST(Fft_Pass_Driver, BackwardTransformEqualsNumpyOnUnequalGrids) {
  int checked = 0;
  for (const Reference_Case& c : Read_References()) {
    if (c.kind != "grid") continue;
    const int n1 = c.extents[0], n2 = c.extents[1], n3 = c.extents[2];
    SCOPED_TRACE(std::to_string(n1) + "x" + std::to_string(n2) + "x" + std::to_string(n3));
    // The grid is filled as one flat run of n1*n2*n3 values, so its input depends on the product
    // of the extents and not on their shape.
    std::vector<Complex> grid = Reference_Input(n1 * n2 * n3);
    int status = -1;
    Fourier_Fft::Fft_Pass_Driver(grid, n1, n2, n3, -1, status);
    ASSERT_EQ(status, 0);
    const float tol = 2e-6f * Largest(grid) + 1e-7f;
    for (const auto& [index, value] : c.values) {
      // First index fastest: in a 16 x 8 x 8 grid, index (1, 2, 3) is element 1 + 16 * (2 + 8 * 3)
      // = 417.
      const Complex got = grid[static_cast<std::size_t>(index[0] + n1 * (index[1] + n2 * index[2]))];
      EXPECT_NEAR(got.real(), value.real(), tol);
      EXPECT_NEAR(got.imag(), value.imag(), tol);
    }
    ++checked;
  }
  // Without this count the test would pass on a missing or shortened reference file. It has to
  // change along with the number of grid cases in the file.
  EXPECT_EQ(checked, 4);
}

// Starting with either mode shows that the two together carry exactly one factor 1/n, whichever
// runs first. The three unequal extents would expose axes that were swapped.
TEST(Fft_Pass_Driver, EitherDirectionUndoesTheOther) {
  for (int first : {-1, 1}) {
    const std::vector<Complex> input = Reference_Input(8 * 32 * 16);
    std::vector<Complex> grid = input;
    int status = 1;
    Fourier_Fft::Fft_Pass_Driver(grid, 8, 32, 16, first, status);
    Fourier_Fft::Fft_Pass_Driver(grid, 8, 32, 16, -first, status);
    ASSERT_EQ(status, 0);
    for (std::size_t i = 0; i < grid.size(); ++i) {
      EXPECT_NEAR(grid[i].real(), input[i].real(), 2e-5);
      EXPECT_NEAR(grid[i].imag(), input[i].imag(), 2e-5);
    }
  }
}

TEST(Fft_Pass_Driver, SingleCoefficientsGiveTheirWaves) {
  const int n1 = 16, n2 = 8, n3 = 8, n = n1 * n2 * n3;
  std::vector<Complex> grid(n, Complex(0, 0));
  int status = 1;
  // Mode -1 divides by the number of points, so a coefficient of n = 1024 at the origin must
  // become 1 at every point.
  grid[0] = Complex(static_cast<float>(n), 0);
  Fourier_Fft::Fft_Pass_Driver(grid, n1, n2, n3, -1, status);
  for (const Complex& c : grid) {
    EXPECT_NEAR(c.real(), 1.0f, 1e-5);
    EXPECT_NEAR(c.imag(), 0.0f, 1e-5);
  }
  // F(1,0,0) and F(-1,0,0) (stored at element n1 - 1).
  for (int sign : {1, -1}) {
    // The transform works in place, so the wave left by the previous pass has to be cleared before
    // the next coefficient is set.
    std::fill(grid.begin(), grid.end(), Complex(0, 0));
    grid[sign > 0 ? 1 : n1 - 1] = Complex(1, 0);
    Fourier_Fft::Fft_Pass_Driver(grid, n1, n2, n3, -1, status);
    for (int j1 = 0; j1 < n1; ++j1) {
      // Mode -1 has the exponent -2 pi i h j / n1. For h = 1 and j1 = 4 of 16 the angle is -pi/2,
      // so the expected value is -i/1024; a wrong sign of the exponent would show in the imaginary
      // part.
      const double a = -2.0 * M_PI * sign * j1 / n1;
      // The wave varies along the first axis only, so one row is enough. Row (3, 5) starts at
      // element 16 * (3 + 8 * 5) = 688, away from the origin.
      const Complex c = grid[static_cast<std::size_t>(j1 + n1 * (3 + n2 * 5))];
      EXPECT_NEAR(c.real(), std::cos(a) / n, 1e-7);
      EXPECT_NEAR(c.imag(), std::sin(a) / n, 1e-7);
    }
  }
}

TEST(Fft_Pass_Driver, RefusedExtentsLeaveTheGridAsItWas) {
  struct Case {
    int n1, n2, n3, mode, status;
  };
  // Small extents, one not a power of two, one above 2^20 (never touched),
  // a mode outside -1..1, and the check-only mode.
  for (const Case& c : {Case{4, 8, 8, -1, 1}, Case{12, 8, 8, 1, 1}, Case{8, 8, 2097152, -1, 1},
                        Case{8, 8, 8, 2, 1}, Case{8, 8, 8, 0, 0}}) {
    // The 768 elements hold the 12 x 8 x 8 case in full. The view with 2097152 along the third
    // axis reaches far beyond them, so that refusal must come before any element is touched.
    std::vector<Complex> data = Reference_Input(8 * 8 * 12);
    const std::vector<Complex> before = data;
    // Neither 0 nor 1, so a call that left the status unset would fail the comparison below.
    int status = -1;
    Fourier_Fft::Complex_Grid_View view{data.data(), {c.n1, c.n2, c.n3}, {1, c.n1, c.n1 * c.n2}};
    Fourier_Fft::Fft_Pass_Driver(view, c.mode, status);
    EXPECT_EQ(status, c.status) << c.n1 << " " << c.n2 << " " << c.n3 << " mode " << c.mode;
    EXPECT_EQ(data, before);
  }
}

// The same 512 values are transformed once packed and once through strides inside the larger
// array, and the two results are compared.
TEST(Fft_Pass_Driver, ASectionIsTransformedAtItsOwnElementsOnly) {
  // An 8 x 8 x 8 grid inside a 10 x 9 x 8 array: strides 1, 10, 90.
  std::vector<Complex> big = Reference_Input(10 * 9 * 8);
  const std::vector<Complex> before = big;
  std::vector<Complex> packed(512);
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) packed[i + 8 * (j + 8 * k)] = big[i + 10 * (j + 9 * k)];
  int status = 1;
  Fourier_Fft::Fft_Pass_Driver(packed, 8, 8, 8, -1, status);
  Fourier_Fft::Fft_Pass_Driver({big.data(), {8, 8, 8}, {1, 10, 90}}, -1, status);
  ASSERT_EQ(status, 0);
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 9; ++j)
      for (int i = 0; i < 10; ++i) {
        const std::size_t at = static_cast<std::size_t>(i + 10 * (j + 9 * k));
        if (i < 8 && j < 8) {
          EXPECT_NEAR(std::abs(big[at] - packed[i + 8 * (j + 8 * k)]), 0.0f, 1e-6);
        } else {
          // Elements with i of 8 or 9, or j of 8, are padding between the rows and planes. They
          // are compared exactly, since even a rounding change there would mean that they had been
          // written.
          EXPECT_EQ(big[at], before[at]);
        }
      }
}

// ---------------------------------------------------------------------------
// One-dimensional power-of-two transforms
// ---------------------------------------------------------------------------

TEST(Split_Radix_Fft, ForwardEqualsNumpyAndInvReturnsTheInput) {
  int checked = 0;
  for (const Reference_Case& c : Read_References()) {
    // n & (n - 1) clears the lowest set bit, so it is 0 for a power of two: 16 & 15 = 0, but 12 &
    // 11 = 8. The other "line" lengths are left to the mixed-radix test.
    if (c.kind != "line" || (c.extents[0] & (c.extents[0] - 1)) != 0) continue;
    const int n = c.extents[0];
    SCOPED_TRACE(n);
    const std::vector<Complex> input = Reference_Input(n);
    std::vector<Complex> a = input;
    int status = -1;
    Fourier_Fft::Split_Radix_Fft(a, std::nullopt, &status);
    ASSERT_EQ(status, 0);
    const float tol = 2e-6f * Largest(a) + 1e-6f;
    // The forward result is compared with the reference as it stands: this transform applies no
    // scale, and the whole 1/n belongs to "INV".
    for (const auto& [index, value] : c.values) {
      EXPECT_NEAR(a[index[0]].real(), value.real(), tol);
      EXPECT_NEAR(a[index[0]].imag(), value.imag(), tol);
    }
    Fourier_Fft::Split_Radix_Fft(a, "INV", &status);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(std::abs(a[i] - input[i]), 0.0f, 1e-5);
    ++checked;
  }
  EXPECT_EQ(checked, 4);  // 2, 4, 16, 1024
}

TEST(Split_Radix_Fft, DirectionTextIsInvInCapitalsOnly) {
  const std::vector<Complex> input = Reference_Input(64);
  std::vector<Complex> forward = input, inv = input, padded = input, lower = input;
  Fourier_Fft::Split_Radix_Fft(forward);
  Fourier_Fft::Split_Radix_Fft(inv, "INV");
  Fourier_Fft::Split_Radix_Fft(padded, "INV   ");
  Fourier_Fft::Split_Radix_Fft(lower, "inv");
  // A direction text that is not recognised is not refused: the lower-case word runs the forward
  // transform. Trailing blanks, as in the padded case, do not matter.
  EXPECT_EQ(lower, forward);
  EXPECT_EQ(padded, inv);
  // The backward transform: (1/n) sum exp(+2 pi i jk/n) = conj(forward(conj x)) / n.
  std::vector<Complex> check(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) check[i] = std::conj(input[i]);
  Fourier_Fft::Split_Radix_Fft(check);
  for (std::size_t i = 0; i < input.size(); ++i)
    EXPECT_NEAR(std::abs(inv[i] - std::conj(check[i]) / 64.0f), 0.0f, 1e-6);
}

TEST(Split_Radix_Fft, LengthTwoAndTheReturningForm) {
  std::vector<Complex> a = {Complex(3, 1), Complex(5, -2)};
  Fourier_Fft::Split_Radix_Fft(a);
  // Small whole numbers are exact in float, so equality can be asked for: (3+i) + (5-2i) = 8-i and
  // (3+i) - (5-2i) = -2+3i.
  EXPECT_EQ(a[0], Complex(8, -1));
  EXPECT_EQ(a[1], Complex(-2, 3));
  const std::vector<Complex> input = Reference_Input(256);
  const std::vector<Complex> copy = input;
  std::vector<Complex> in_place = input;
  Fourier_Fft::Split_Radix_Fft(in_place, "INV");
  EXPECT_EQ(Fourier_Fft::Split_Radix_Transform(input, "INV"), in_place);
  EXPECT_EQ(input, copy);
}

TEST(Split_Radix_Fft, RefusedLengthsLeaveTheArray) {
  std::vector<Complex> data = Reference_Input(8);
  const std::vector<Complex> before = data;
  // 1 is below the shortest accepted length, and 3 and 6 are not powers of two. 2097152 is 2^21,
  // refused for its size, and must be refused unread because only 8 elements lie behind the
  // pointer.
  for (int n : {1, 3, 6, 2097152}) {
    int status = 0;
    Fourier_Fft::Split_Radix_Fft(data.data(), n, 1, std::nullopt, &status);
    EXPECT_EQ(status, 1) << n;
    EXPECT_EQ(data, before) << n;
  }
}

// ---------------------------------------------------------------------------
// Convolutions
// ---------------------------------------------------------------------------

float Gaussian(float x, std::span<const float> p) {
  // p[0]: sigma; unit area.
  return static_cast<float>(std::exp(-0.5 * x * x / (p[0] * p[0])) / (p[0] * std::sqrt(2.0 * M_PI)));
}

// Convolving two functions of unit area keeps the area at 1 and adds the variances, here 0.0025 +
// 0.0064 = 0.0089. These moments test the result without needing a reference curve.
TEST(Convolve_On_Interval, TwoGaussiansGiveTheSumOfVariancesWithUnitArea) {
  const std::vector<float> p1 = {0.05f}, p2 = {0.08f};
  const Fourier_Fft::Sampling_Interval interval{256, -1.0f, 1.0f};
  const std::vector<float> c = Fourier_Fft::Convolve_On_Interval(Gaussian, p1, Gaussian, p2, interval);
  ASSERT_EQ(c.size(), 256u);
  // Both ends of the interval are samples, so 256 points make 255 steps.
  const double step = 2.0 / 255.0;
  double area = 0, mean = 0, var = 0;
  for (int i = 0; i < 256; ++i) {
    const double x = -1.0 + i * step;
    area += c[i] * step;
    mean += x * c[i] * step;
  }
  // A second pass, because the variance is taken about the mean that the first loop has just
  // finished.
  for (int i = 0; i < 256; ++i) {
    const double x = -1.0 + i * step - mean;
    var += x * x * c[i] * step;
  }
  EXPECT_NEAR(area, 1.0, 1e-5);
  // With an even count no sample falls on 0 (the middle two lie at -1/255 and +1/255), so the
  // centre is only held to within one step.
  EXPECT_LT(std::fabs(mean), step);
  EXPECT_NEAR(var, 0.05 * 0.05 + 0.08 * 0.08, 0.02 * (0.05 * 0.05 + 0.08 * 0.08));
}

TEST(Convolve_Centred_Functions, InterpolatesOntoAnyCountOfPoints) {
  const std::vector<float> p1 = {0.1f}, p2 = {0.15f};
  // 512 points: the sampling grid itself; 300 points are interpolated on it.
  const std::vector<float> full = Fourier_Fft::Convolve_Centred_Functions(Gaussian, p1, Gaussian, p2, 8.0f, 512);
  const std::vector<float> some = Fourier_Fft::Convolve_Centred_Functions(Gaussian, p1, Gaussian, p2, 8.0f, 300);
  ASSERT_EQ(full.size(), 512u);
  ASSERT_EQ(some.size(), 300u);
  // The last points of both samplings fall on the same end of the interval, so no interpolation
  // enters and the values must be equal. The loop below therefore stops one point short.
  EXPECT_EQ(some.back(), full.back());
  const double x_half = 0.8, step = 2 * x_half / 511, step2 = 2 * x_half / 299;
  double area = 0;
  for (float v : full) area += v * step;
  EXPECT_NEAR(area, 1.0, 1e-5);
  for (int l = 0; l + 1 < 300; ++l) {
    const double x = -x_half + l * step2;
    // Finds the 512-point sample at or to the left of x; for l = 150 the position is 150 * 511 /
    // 299 = 256.35, so j = 256. The 1e-9 keeps a point that lies on a sample from being floored to
    // the one before, and the limit of 510 keeps j + 1 inside the array.
    const int j = std::min(510, static_cast<int>(std::floor((x + x_half) / step + 1e-9)));
    const float lo = std::min(full[j], full[j + 1]), hi = std::max(full[j], full[j + 1]);
    // An interpolated value has to lie between its two neighbours, apart from rounding.
    EXPECT_GE(some[l], lo - 1e-5f) << l;
    EXPECT_LE(some[l], hi + 1e-5f) << l;
  }
  // 256 points need no interpolation: the samples of a 256-point grid.
  const std::vector<float> exact = Fourier_Fft::Convolve_Centred_Functions(Gaussian, p1, Gaussian, p2, 8.0f, 256);
  const std::vector<float> interval = Fourier_Fft::Convolve_On_Interval(
      Gaussian, p1, Gaussian, p2, {256, -0.8f, 0.8f});
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(exact[i], interval[i], 1e-3f * interval[128]);
}

// ---------------------------------------------------------------------------
// Mixed-radix transforms
// ---------------------------------------------------------------------------

TEST(Mixed_Radix_Fftn, LengthsOfAnyFactorsEqualNumpyOverRootN) {
  int checked = 0;
  for (const Reference_Case& c : Read_References()) {
    if (c.kind != "line") continue;
    const int n = c.extents[0];
    SCOPED_TRACE(n);
    const std::vector<Complex> input = Reference_Input(n);
    std::vector<Complex> a = input;
    const std::array<int, 1> ext = {n};
    int status = -1;
    Fourier_Fft::Mixed_Radix_Fftn(a, ext, std::nullopt, std::nullopt, &status);
    ASSERT_EQ(status, 0);
    // This transform shares the scale evenly between the directions, 1/sqrt(n) each, while the
    // reference is unscaled: for n = 4 the reference is halved.
    const float scale = 1.0f / std::sqrt(static_cast<float>(n));
    const float tol = 3e-6f * Largest(a) + 1e-6f;
    for (const auto& [index, value] : c.values) {
      EXPECT_NEAR(a[index[0]].real(), value.real() * scale, tol);
      EXPECT_NEAR(a[index[0]].imag(), value.imag() * scale, tol);
    }
    // The fourth argument selects the inverse; its own 1/sqrt(n) completes the 1/n, so the input
    // comes back.
    Fourier_Fft::Mixed_Radix_Fftn(a, ext, std::nullopt, true, &status);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(std::abs(a[i] - input[i]), 0.0f, 2e-5);
    ++checked;
  }
  EXPECT_EQ(checked, 10);
}

TEST(Mixed_Radix_Fftn, ListedDimensionsOnlyScaledByTheirExtents) {
  for (const Reference_Case& c : Read_References()) {
    if (c.kind != "dims") continue;
    const std::vector<Complex> input = Reference_Input(120);
    const std::array<int, 3> ext = {6, 5, 4};
    // Dimensions are numbered from 1 and may be listed in any order. Here the extents 4 and 6 are
    // transformed and the middle one, 5, is left alone.
    const std::array<int, 2> dims = {3, 1};
    const std::vector<Complex> got = Fourier_Fft::Mixed_Radix_Fft<3>(input, ext, dims);
    // The returning form has no status argument, so its outcome is read from this shared variable,
    // directly after the call.
    EXPECT_EQ(Fourier_Fft::Mixed_Radix_Status, 0);
    ASSERT_EQ(c.values.size(), 120u);
    // These reference values already include the scale, so none is applied here, unlike in the
    // "line" cases.
    for (const auto& [index, value] : c.values) {
      const Complex g = got[index[0] + 6 * (index[1] + 5 * index[2])];
      EXPECT_NEAR(g.real(), value.real(), 2e-6);
      EXPECT_NEAR(g.imag(), value.imag(), 2e-6);
    }
    // One "dims" case is enough. Leaving the loop without reaching this return means that none was
    // found, which has to count as a failure.
    return;
  }
  FAIL() << "no dims case in the reference";
}

TEST(Mixed_Radix_Fftn, ImpulsesExtentsOfOneAndEmptyLists) {
  // The impulse at index 0 gives 1/sqrt(n) everywhere.
  std::vector<Complex> impulse(30030, Complex(0, 0));
  impulse[0] = Complex(1, 0);
  // 30030 = 2 * 3 * 5 * 7 * 11 * 13, so one length takes in six different prime factors.
  const std::array<int, 1> n = {30030};
  Fourier_Fft::Mixed_Radix_Fftn(impulse, n);
  for (const Complex& c : impulse) EXPECT_NEAR(std::abs(c - Complex(1 / std::sqrt(30030.0f), 0)), 0, 1e-6);
  // An extent of 1 in the middle is passed over: 4 x 1 x 3 is the 4 x 3 transform.
  const std::vector<Complex> input = Reference_Input(12);
  const std::array<int, 3> with_one = {4, 1, 3};
  const std::array<int, 2> without = {4, 3};
  EXPECT_EQ(Fourier_Fft::Mixed_Radix_Fft<3>(input, with_one), Fourier_Fft::Mixed_Radix_Fft<2>(input, without));
  // No dimension listed: nothing changes.
  const std::array<int, 0> none{};
  // An empty list differs from an absent one: leaving the argument out, as above, transforms every
  // dimension.
  EXPECT_EQ(Fourier_Fft::Mixed_Radix_Fft<2>(input, without, std::span<const int>(none)), input);
  // A length of 1.
  std::vector<Complex> one = {Complex(2.5f, -1)};
  const std::array<int, 1> e1 = {1};
  Fourier_Fft::Mixed_Radix_Fftn(one, e1);
  EXPECT_EQ(one[0], Complex(2.5f, -1));
}

TEST(Mixed_Radix_Fftn, RefusedListsLeaveTheValues) {
  std::vector<Complex> data = Reference_Input(24);
  const std::vector<Complex> before = data;
  const std::array<int, 2> ext = {6, 4};
  // The grid has two dimensions, so the 3 is out of range. The valid 1 before it must not be
  // transformed before the list is refused.
  const std::array<int, 2> bad_dims = {1, 3};
  // 6 x 5 asks for 30 values where the data holds 24.
  const std::array<int, 2> too_big = {6, 5};
  int status = 0;
  Fourier_Fft::Mixed_Radix_Fftn(data, ext, std::span<const int>(bad_dims), std::nullopt, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(data, before);
  // Reset, so that the 1 expected below can only come from the second call.
  status = 0;
  Fourier_Fft::Mixed_Radix_Fftn(data, too_big, std::nullopt, std::nullopt, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(data, before);
}

}  // namespace

namespace {

TEST(Fft_Real_Part, IsNTimesTheRealPartOfTheBackwardTransform) {
  const int n1 = 16, n2 = 8, n3 = 32, n = n1 * n2 * n3;
  const std::vector<Complex> input = Reference_Input(n);
  std::vector<Complex> full = input;
  int status = 1;
  Fourier_Fft::Fft_Pass_Driver(full, n1, n2, n3, -1, status);
  // A fill value that makes elements left unwritten stand out in the comparison.
  std::vector<float> real(n, -99.0f);
  Fourier_Fft::Fft_Real_Part(input, n1, n2, n3, real, status);
  ASSERT_EQ(status, 0);
  // The real-part form leaves out the division by n = 4096, so its values are that much larger,
  // and the tolerance is wider to match.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(real[i], n * full[i].real(), 2e-3f) << i;
  // Refused extents leave the output as it was.
  std::vector<float> untouched(12 * 8 * 8, 7.0f);
  Fourier_Fft::Fft_Real_Part(Reference_Input(12 * 8 * 8), 12, 8, 8, untouched, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(untouched, std::vector<float>(12 * 8 * 8, 7.0f));
}

}  // namespace

namespace {

TEST(Split_Radix_Fft, ASpacedArrayIsTransformedAtItsOwnElements) {
  const std::vector<Complex> input = Reference_Input(48);
  std::vector<Complex> spaced = input;
  std::vector<Complex> packed(16);
  // Every third element, 0 to 45, makes up the 16-point array that the call below reaches with a
  // stride of 3.
  for (int i = 0; i < 16; ++i) packed[i] = input[3 * i];
  Fourier_Fft::Split_Radix_Fft(packed, "INV");
  int status = 1;
  Fourier_Fft::Split_Radix_Fft(spaced.data(), 16, 3, "INV", &status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < 48; ++i) {
    if (i % 3 == 0) {
      EXPECT_NEAR(std::abs(spaced[i] - packed[i / 3]), 0.0f, 1e-6) << i;
    } else {
      // The two elements between neighbouring points belong to the caller and must keep their
      // exact values.
      EXPECT_EQ(spaced[i], input[i]) << i;
    }
  }
}

}  // namespace
