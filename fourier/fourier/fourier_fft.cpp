// The transforms of the Fourier program, on FFTW's single-precision plans.
#include "fourier_fft.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "text_math/kit_text.h"

namespace Fourier_Fft {

namespace {

// Runs in-place complex transforms through FFTW and builds on them a synthesis with real output
// and two convolutions of sampled functions. Power-of-two lengths are checked up to the limit
// below, while the mixed-radix routines take other lengths too. A status of 1 means the request
// was refused, 0 that it was accepted. The complex transforms meet in one helper that plans,
// executes and destroys for each call, so no plan outlives its data. FFTW applies no scale, so
// each caller sets its own, and the conventions differ between the families.
constexpr int Max_Exponent = 20;

// The base-2 exponent of n when n is a power of two from 2^lo to 2^20, else -1.
int Power_Of_Two_Exponent(int n, int lo) {
  // The lower bound sets the smallest length accepted: 3 for the grids, so 8 points, and 1 for
  // single rows, so 2 points. Zero and negative lengths match no power and give -1.
  for (int e = lo; e <= Max_Exponent; ++e)
    if (n == (1 << e)) return e;
  return -1;
}

// The cast relies on both types being two adjacent floats, real part first.
fftwf_complex* As_Fftw(Complex* p) { return reinterpret_cast<fftwf_complex*>(p); }

// One in-place transform of `rank` dimensions repeated over `howmany` loops.
void Run_Guru(Complex* data, std::span<const fftwf_iodim64> dims,
              std::span<const fftwf_iodim64> loops, int sign) {
  // FFTW_ESTIMATE matters here: planning with a measuring flag would overwrite the data before the
  // transform ran. Input and output are the same array, so each dimension must carry equal input
  // and output strides.
  fftwf_plan plan = fftwf_plan_guru64_dft(static_cast<int>(dims.size()), dims.data(),
                                          static_cast<int>(loops.size()), loops.data(),
                                          As_Fftw(data), As_Fftw(data), sign, FFTW_ESTIMATE);
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
}

// An absent direction means forward. The match is case-sensitive and forgives trailing blanks
// only.
bool Is_Inverse(std::optional<std::string_view> direction) {
  return direction && ORBX_Kit::Trim_Right(*direction) == "INV";
}

}  // namespace

// ---------------------------------------------------------------------------
// Three-dimensional transform
// ---------------------------------------------------------------------------

Complex_Grid_View Contiguous_Grid(Complex* data, int n1, int n2, int n3) {
  // The first index runs fastest. Extents 8, 16, 32 give strides 1, 8, 128, counted in complex
  // elements.
  return {data,
          {n1, n2, n3},
          {1, static_cast<std::ptrdiff_t>(n1),
           static_cast<std::ptrdiff_t>(n1) * static_cast<std::ptrdiff_t>(n2)}};
}

// Mode -1 transforms with exp(-...) and divides by the number of points, mode 1 transforms with
// exp(+...) unscaled, and mode 0 only checks the extents. One call of each sign therefore restores
// the grid.
void Fft_Pass_Driver(const Complex_Grid_View& grid, int mode, int& status) {
  // Refusal is the starting state, so the early returns below report it with the data untouched.
  status = 1;
  for (int d = 0; d < 3; ++d)
    if (Power_Of_Two_Exponent(grid.extents[d], 3) < 0) return;
  if (mode < -1 || mode > 1) return;
  status = 0;
  if (mode == 0 || grid.data == nullptr) return;
  const std::array<fftwf_iodim64, 3> dims = {
      fftwf_iodim64{grid.extents[2], grid.strides[2], grid.strides[2]},
      fftwf_iodim64{grid.extents[1], grid.strides[1], grid.strides[1]},
      fftwf_iodim64{grid.extents[0], grid.strides[0], grid.strides[0]}};
  Run_Guru(grid.data, dims, {}, mode < 0 ? FFTW_FORWARD : FFTW_BACKWARD);
  if (mode > 0) return;
  const float scale = 1.0f / (static_cast<float>(grid.extents[0]) *
                              static_cast<float>(grid.extents[1]) *
                              static_cast<float>(grid.extents[2]));
  // Without gaps between rows or layers the grid can be scaled as one run of floats, two per
  // element. A view with other strides must go element by element, so that values lying between
  // its elements are not scaled.
  const bool contiguous = grid.strides[0] == 1 && grid.strides[1] == grid.extents[0] &&
                          grid.strides[2] == static_cast<std::ptrdiff_t>(grid.extents[0]) *
                                                 grid.extents[1];
  if (contiguous) {
    float* v = reinterpret_cast<float*>(grid.data);
    const std::size_t n = 2 * static_cast<std::size_t>(grid.extents[0]) *
                          static_cast<std::size_t>(grid.extents[1]) *
                          static_cast<std::size_t>(grid.extents[2]);
    for (std::size_t i = 0; i < n; ++i) v[i] *= scale;
    return;
  }
  for (int k = 0; k < grid.extents[2]; ++k)
    for (int j = 0; j < grid.extents[1]; ++j)
      for (int i = 0; i < grid.extents[0]; ++i)
        grid.data[i * grid.strides[0] + j * grid.strides[1] + k * grid.strides[2]] *= scale;
}

void Fft_Pass_Driver(std::vector<Complex>& grid, int n1, int n2, int n3, int mode, int& status) {
  status = 1;
  // Negative extents are tested first because the cast to an unsigned size would turn them into
  // huge numbers.
  if (n1 < 0 || n2 < 0 || n3 < 0 ||
      static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) * static_cast<std::size_t>(n3) >
          grid.size())
    return;
  Fft_Pass_Driver(Contiguous_Grid(grid.data(), n1, n2, n3), mode, status);
}

void Fft_Real_Part(std::span<const Complex> grid, int n1, int n2, int n3, std::span<float> out,
                   int& status) {
  status = 1;
  if (Power_Of_Two_Exponent(n1, 3) < 0 || Power_Of_Two_Exponent(n2, 3) < 0 ||
      Power_Of_Two_Exponent(n3, 3) < 0)
    return;
  const std::size_t n = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) *
                        static_cast<std::size_t>(n3);
  if (grid.size() < n || out.size() < n) return;
  status = 0;
  // The Hermitian half G(c) = (conj F(c) + F(-c)) / 2 for c1 = 0..n1/2:
  // its complex-to-real transform (exp(+...)) is Re sum F(c) exp(-...).
  const int h1 = n1 / 2 + 1;
  // The input grid is const and a complex-to-real transform may destroy its input, so the half
  // spectrum gets an array of its own. With n1 = 8 it holds 5 columns, 0 to 4; the rest follow by
  // conjugate symmetry.
  fftwf_complex* half = fftwf_alloc_complex(static_cast<std::size_t>(h1) * n2 * n3);
  for (int l = 0; l < n3; ++l) {
    // This is the index of -l modulo n3. Zero needs its own case, since n3 - 0 would lie one layer
    // past the end.
    const int lm = l == 0 ? 0 : n3 - l;
    for (int k = 0; k < n2; ++k) {
      const int km = k == 0 ? 0 : n2 - k;
      const Complex* row = grid.data() + static_cast<std::size_t>(n1) * (k + static_cast<std::size_t>(n2) * l);
      const Complex* mirror =
          grid.data() + static_cast<std::size_t>(n1) * (km + static_cast<std::size_t>(n2) * lm);
      fftwf_complex* g = half + static_cast<std::size_t>(h1) * (k + static_cast<std::size_t>(n2) * l);
      for (int h = 0; h < h1; ++h) {
        const Complex a = row[h];
        // With n1 = 8, column 1 pairs with column 7 of the mirrored row, while columns 0 and 4
        // pair with themselves.
        const Complex b = mirror[h == 0 ? 0 : n1 - h];
        g[h][0] = 0.5f * (a.real() + b.real());
        g[h][1] = 0.5f * (b.imag() - a.imag());
      }
    }
  }
  // FFTW takes the slowest dimension first and halves the last one, hence the reversed order. The
  // result is not divided by the number of points.
  fftwf_plan plan = fftwf_plan_dft_c2r_3d(n3, n2, n1, half, out.data(), FFTW_ESTIMATE);
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
  fftwf_free(half);
}

// ---------------------------------------------------------------------------
// One-dimensional transforms
// ---------------------------------------------------------------------------

void Split_Radix_Fft(Complex* data, int n, std::ptrdiff_t stride,
                     std::optional<std::string_view> direction, int* status) {
  if (status) *status = 1;
  if (data == nullptr || Power_Of_Two_Exponent(n, 1) < 0) return;
  if (status) *status = 0;
  const bool inverse = Is_Inverse(direction);
  const std::array<fftwf_iodim64, 1> dims = {fftwf_iodim64{n, stride, stride}};
  Run_Guru(data, dims, {}, inverse ? FFTW_BACKWARD : FFTW_FORWARD);
  // Only the inverse is scaled, by 1/n, so forward then "INV" returns the starting data. The
  // three-dimensional driver scales its forward direction instead.
  if (!inverse) return;
  const float scale = 1.0f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) data[i * stride] *= scale;
}

void Split_Radix_Fft(std::span<Complex> data, std::optional<std::string_view> direction,
                     int* status) {
  // The size is checked before it is narrowed to int.
  if (data.size() > (std::size_t{1} << Max_Exponent)) {
    if (status) *status = 1;
    return;
  }
  Split_Radix_Fft(data.data(), static_cast<int>(data.size()), 1, direction, status);
}

std::vector<Complex> Split_Radix_Transform(std::span<const Complex> data,
                                           std::optional<std::string_view> direction) {
  // No status is passed on: a length that is refused comes back as an unchanged copy.
  std::vector<Complex> out(data.begin(), data.end());
  Split_Radix_Fft(out, direction);
  return out;
}

namespace {

// Samples f rotated by half the grid and g in order at x0 + i step, takes
// the product of their transforms and transforms it back.
std::vector<Complex> Sampled_Product(const Sampled_Function& f, std::span<const float> fp,
                                     const Sampled_Function& g, std::span<const float> gp,
                                     int n, float x0, float step, std::vector<float>* abscissae) {
  std::vector<Complex> fa(static_cast<std::size_t>(n)), ga(static_cast<std::size_t>(n));
  const int h = n / 2;
  for (int i = 1; i <= n; ++i) {
    const float x = x0 + static_cast<float>(i - 1) * step;
    if (abscissae) (*abscissae)[static_cast<std::size_t>(i - 1)] = x;
    // With n = 8, samples 1 to 8 of f go to slots 5, 6, 7, 8, 1, 2, 3, 4. This puts the middle of
    // f at the origin of the transform, so the product stays in line with g instead of moving by
    // half the interval.
    const int slot = i <= h ? h + i : i - h;
    fa[static_cast<std::size_t>(slot - 1)] = Complex(f(x, fp), 0.0f);
    ga[static_cast<std::size_t>(i - 1)] = Complex(g(x, gp), 0.0f);
  }
  Split_Radix_Fft(fa);
  Split_Radix_Fft(ga);
  // Multiplying transforms gives a circular convolution: tails that have not died out at the ends
  // of the interval wrap round to the other side.
  for (std::size_t i = 0; i < fa.size(); ++i) fa[i] *= ga[i];
  Split_Radix_Fft(fa, "INV");
  return fa;
}

}  // namespace

std::vector<float> Convolve_On_Interval(const Sampled_Function& f, std::span<const float> f_parameters,
                                        const Sampled_Function& g, std::span<const float> g_parameters,
                                        const Sampling_Interval& interval) {
  const int n = interval.points;
  std::vector<float> result(static_cast<std::size_t>(n < 0 ? 0 : n), 0.0f);
  // Refused lengths return zeros. One point is among them, so the division by n - 1 below never
  // meets zero.
  if (Power_Of_Two_Exponent(n, 1) < 0) return result;
  const float step = (interval.upper - interval.lower) / static_cast<float>(n - 1);
  const std::vector<Complex> c =
      Sampled_Product(f, f_parameters, g, g_parameters, n, interval.lower, step, nullptr);
  result[0] = c[0].real();
  // On an interval centred on zero, the sample of f in slot 1 lies half a step above the centre,
  // so c[i] belongs half a step above point i. The mean of two neighbours moves it back; the first
  // point has no left neighbour and keeps its value.
  for (int i = 1; i < n; ++i)
    result[static_cast<std::size_t>(i)] =
        0.5f * (c[static_cast<std::size_t>(i)].real() + c[static_cast<std::size_t>(i - 1)].real());
  float sum = 0.0f;
  for (float v : result) sum += v;
  const float area = step * sum;
  // Dividing by the area makes the curve integrate to one and also cancels the step factor that
  // the discrete sum leaves out. A zero area leaves the values as they are.
  if (area != 0.0f)
    for (float& v : result) v /= area;
  return result;
}

std::vector<float> Convolve_Centred_Functions(const Sampled_Function& f,
                                              std::span<const float> f_parameters,
                                              const Sampled_Function& g,
                                              std::span<const float> g_parameters,
                                              float width_factor, int points) {
  std::vector<float> result(static_cast<std::size_t>(points < 0 ? 0 : points), 0.0f);
  // The first parameter of f sets the half-width: 0.5 with a factor of 10 samples from -5 to 5. A
  // missing or non-positive width returns zeros.
  const float x_half = (f_parameters.empty() ? 0.0f : f_parameters[0]) * width_factor;
  if (points < 2 || !(x_half > 0.0f)) return result;
  // The transform uses the smallest power of two that holds the points: 100 points work on 128, 64
  // on 64. Larger requests stay at the limit.
  int nn = 1 << Max_Exponent;
  for (int i = 1; i <= Max_Exponent; ++i)
    if ((1 << i) >= points) {
      nn = 1 << i;
      break;
    }
  const float xmin = -x_half;
  const float step = 2.0f * x_half / static_cast<float>(nn - 1);
  std::vector<float> xx(static_cast<std::size_t>(nn));
  const std::vector<Complex> c =
      Sampled_Product(f, f_parameters, g, g_parameters, nn, xmin, step, &xx);
  std::vector<float> fa(static_cast<std::size_t>(nn));
  fa[0] = c[0].real();
  for (int k = 1; k < nn; ++k)
    fa[static_cast<std::size_t>(k)] =
        0.5f * (c[static_cast<std::size_t>(k - 1)].real() + c[static_cast<std::size_t>(k)].real());
  float sum = 0.0f;
  for (float v : fa) sum += v;
  const double area = static_cast<double>(step) * static_cast<double>(sum);
  if (area != 0.0)
    for (float& v : fa) v = static_cast<float>(static_cast<double>(v) / area);
  if (nn == points) return fa;
  const float step2 = 2.0f * x_half / static_cast<float>(points - 1);
  // Both grids end at the same abscissa, so the last value is copied and the loop stops one point
  // earlier.
  result[static_cast<std::size_t>(points - 1)] = fa[static_cast<std::size_t>(nn - 1)];
  // j is the upper end of the fine interval around x. It is never reset because x rises with l,
  // and its cap keeps b + 1 inside the array. For 100 points on 128, l = 1 falls at fine position
  // 127/99 = 1.283, so j becomes 2 and the value lies 0.283 of the way from fa[1] to fa[2].
  int j = 1;
  for (int l = 0; l <= points - 2; ++l) {
    const float x = xmin + static_cast<float>(l) * step2;
    while (j < nn - 1 && xx[static_cast<std::size_t>(j)] <= x) ++j;
    const std::size_t b = static_cast<std::size_t>(j - 1);
    result[static_cast<std::size_t>(l)] = fa[b] + (x - xx[b]) * (fa[b + 1] - fa[b]) / step;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Mixed-radix transforms
// ---------------------------------------------------------------------------

void Mixed_Radix_Dimension(std::span<Complex> values, int nt, int n, int span, bool backward,
                           int* status) {
  // A transform of length 1 changes nothing, so the status is left as the caller set it.
  if (n < 2) return;
  if (status) *status = 1;
  if (span < n || span % n != 0 || nt < span || nt % span != 0 ||
      static_cast<std::size_t>(nt) > values.size())
    return;
  if (status) *status = 0;
  const std::ptrdiff_t inner = span / n;
  const std::array<fftwf_iodim64, 1> dims = {fftwf_iodim64{n, inner, inner}};
  // For extents 4, 6, 5 and the second dimension, n = 6 and span = 24, so inner = 4: four
  // neighbouring starts in each of 120/24 = 5 blocks.
  const std::array<fftwf_iodim64, 2> loops = {fftwf_iodim64{inner, 1, 1},
                                              fftwf_iodim64{nt / span, span, span}};
  Run_Guru(values.data(), dims, loops, backward ? FFTW_BACKWARD : FFTW_FORWARD);
}

void Mixed_Radix_Fftn(std::span<Complex> values, std::span<const int> extents,
                      std::optional<std::span<const int>> dimensions, std::optional<bool> backward,
                      int* status) {
  if (status) *status = 0;
  const int nd = static_cast<int>(extents.size());
  std::int64_t total = 1;
  for (int e : extents) {
    if (e < 0) {
      if (status) *status = 1;
      return;
    }
    total *= e;
  }
  // The total is held in 64 bits and checked before it is narrowed to int below.
  if (total > static_cast<std::int64_t>(values.size()) || total > INT32_MAX) {
    if (status) *status = 1;
    return;
  }
  std::vector<int> list;
  if (dimensions) {
    // Dimensions count from 1, and a list longer than the extents is cut to their number.
    const std::size_t used = std::min(dimensions->size(), extents.size());
    list.assign(dimensions->begin(), dimensions->begin() + static_cast<std::ptrdiff_t>(used));
  } else {
    for (int d = 1; d <= nd; ++d) list.push_back(d);
  }
  double e_product = 1.0;
  // The whole list is checked before any value is scaled, so a bad dimension leaves the data
  // intact. A repeated dimension counts twice here and is transformed twice.
  for (int d : list) {
    if (d < 1 || d > nd) {
      if (status) *status = 1;
      return;
    }
    e_product *= extents[static_cast<std::size_t>(d - 1)];
  }
  const int nt = static_cast<int>(total);
  // The scale is shared evenly between directions: extents 4 and 6 give 1/sqrt(24), about 0.204,
  // each way, so forward then backward restores the values.
  const float scale = std::sqrt(1.0f / static_cast<float>(e_product));
  for (int i = 0; i < nt; ++i) values[static_cast<std::size_t>(i)] *= scale;
  for (int d : list) {
    int span = 1;
    for (int q = 0; q < d; ++q) span *= extents[static_cast<std::size_t>(q)];
    Mixed_Radix_Dimension(values, nt, extents[static_cast<std::size_t>(d - 1)], span,
                          backward.value_or(false), status);
    if (status && *status != 0) return;
  }
}

}  // namespace Fourier_Fft
