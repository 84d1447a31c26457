// Fourier_Fft: the transforms of the Fourier program.
//
// - Fft_Pass_Driver: the three-dimensional transform of the density
//   synthesis, for grids whose extents are powers of two from 8 to 2^20.
// - Split_Radix_Fft / Split_Radix_Transform: one-dimensional power-of-two
//   transforms (2 to 2^20), and two convolutions of sampled functions.
// - Mixed_Radix_Fftn and its function forms: transforms of any length and
//   any number of dimensions, normalised by 1/sqrt(E) in both directions.
//
// All work in single precision on FFTW; complex values are std::complex
// of float.  A grid is held with its first index fastest.  Nothing throws;
// refused extents give status 1 and leave the data as they were.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Fourier_Fft {

using Complex = std::complex<float>;

// ---------------------------------------------------------------------------
// Three-dimensional transform
// ---------------------------------------------------------------------------

// A grid of complex values: element (j1, j2, j3), each from 0, at
// data[j1 * stride[0] + j2 * stride[1] + j3 * stride[2]].  A contiguous
// grid has strides 1, n1, n1 n2; a section of a larger array has larger ones.
struct Complex_Grid_View {
  Complex* data = nullptr;
  std::array<int, 3> extents{};
  std::array<std::ptrdiff_t, 3> strides{};
};

// A contiguous view of n1 x n2 x n3 values (first index fastest).
Complex_Grid_View Contiguous_Grid(Complex* data, int n1, int n2, int n3);

// mode -1: x(j) = (1/N) sum_h F(h) exp(-2 pi i h.j/n); mode +1: the
// unscaled sum with exp(+2 pi i h.j/n), its inverse; mode 0: the extents
// are only checked.  status 0 when done; 1 when an extent is not one of
// 2^3 .. 2^20 (grid unchanged).  Other modes: status 1, grid unchanged.
void Fft_Pass_Driver(const Complex_Grid_View& grid, int mode, int& status);
void Fft_Pass_Driver(std::vector<Complex>& grid, int n1, int n2, int n3, int mode, int& status);

// The real part of the unscaled backward sum, out(j) = Re sum_h F(h)
// exp(-2 pi i h.j/n), i.e. N times the real part of Fft_Pass_Driver's mode
// -1, for a contiguous grid (first index fastest) into `out` (N reals).
// It runs one complex-to-real transform of half the grid, the map's real
// part needing no more.  status as Fft_Pass_Driver's (out unchanged when
// refused or too small).
void Fft_Real_Part(std::span<const Complex> grid, int n1, int n2, int n3, std::span<float> out,
                   int& status);

// ---------------------------------------------------------------------------
// One-dimensional power-of-two transforms and convolutions
// ---------------------------------------------------------------------------

// Forward: A(k) = sum_j a(j) exp(-2 pi i jk/n), unscaled; backward when
// direction is "INV" (case-sensitive, trailing blanks ignored): (1/n) sum
// with exp(+2 pi i jk/n).  stride: the spacing of the elements in `data`
// (n elements at data[0], data[stride], ...).  With status: 0 when done, 1
// when n is not one of 2, 4, ..., 2^20 (data unchanged).  Without status a
// refused length is left unchanged too.
void Split_Radix_Fft(Complex* data, int n, std::ptrdiff_t stride,
                     std::optional<std::string_view> direction = std::nullopt,
                     int* status = nullptr);
void Split_Radix_Fft(std::span<Complex> data, std::optional<std::string_view> direction = std::nullopt,
                     int* status = nullptr);
// The same transform as a new array; the argument is not changed.
std::vector<Complex> Split_Radix_Transform(std::span<const Complex> data,
                                           std::optional<std::string_view> direction = std::nullopt);

// A function of one abscissa and its parameter vector.
using Sampled_Function = std::function<float(float x, std::span<const float> parameters)>;

struct Sampling_Interval {
  int points = 0;
  float lower = 0.0f;
  float upper = 0.0f;
};

// The convolution of f and g sampled at lower + (i-1) step, i = 1..points
// (a power of two from 2 to 2^20), step = (upper - lower)/(points - 1),
// normalised so that its sum times step is 1.
std::vector<float> Convolve_On_Interval(const Sampled_Function& f, std::span<const float> f_parameters,
                                        const Sampled_Function& g, std::span<const float> g_parameters,
                                        const Sampling_Interval& interval);
// The convolution of two functions centred on zero on `points` abscissae
// from -X to X, X = f_parameters[0] * width_factor, normalised to unit
// area; sampled on the next power of two (at most 2^20) and interpolated
// linearly when points is not one.  points below 2 or X <= 0 give zeros.
std::vector<float> Convolve_Centred_Functions(const Sampled_Function& f,
                                              std::span<const float> f_parameters,
                                              const Sampled_Function& g,
                                              std::span<const float> g_parameters,
                                              float width_factor, int points);

// ---------------------------------------------------------------------------
// Mixed-radix transforms of any length and number of dimensions
// ---------------------------------------------------------------------------

// Status of the last function-form call (0: done).
inline int Mixed_Radix_Status = 0;

// In place on the first NT = product(extents) values of `values` (first
// index fastest).  Forward: A(k) = E^-1/2 sum_j a(j) exp(-2 pi i sum_d
// j_d k_d / n_d) over the listed dimensions d (numbers from 1, in the
// order given; all when absent; only the first min(size, D) entries
// used); backward (backward = true) the same with exp(+...).  E is the
// product of the listed extents; extents below 2 are passed over.  status
// (cleared first): 0, or 1 for a dimension number outside 1..D or extents
// whose product exceeds the vector (values unchanged).
void Mixed_Radix_Fftn(std::span<Complex> values, std::span<const int> extents,
                      std::optional<std::span<const int>> dimensions = std::nullopt,
                      std::optional<bool> backward = std::nullopt, int* status = nullptr);

// One dimension of extent n whose consecutive elements lie span/n apart,
// the pattern repeating every span elements up to nt (unscaled).  n below
// 2 is passed over with the status untouched.
void Mixed_Radix_Dimension(std::span<Complex> values, int nt, int n, int span, bool backward,
                           int* status = nullptr);

// The function forms, for arrays of 1 to 7 dimensions held first index
// fastest with their extents: the transform as a new array (status in
// Mixed_Radix_Status).
template <std::size_t D>
std::vector<Complex> Mixed_Radix_Fft(std::span<const Complex> values, const std::array<int, D>& extents,
                                     std::optional<std::span<const int>> dimensions = std::nullopt,
                                     std::optional<bool> backward = std::nullopt) {
  static_assert(D >= 1 && D <= 7, "one to seven dimensions");
  std::vector<Complex> out(values.begin(), values.end());
  Mixed_Radix_Fftn(out, extents, dimensions, backward, &Mixed_Radix_Status);
  return out;
}

}  // namespace Fourier_Fft
