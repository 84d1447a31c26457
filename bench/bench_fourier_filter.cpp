// The background's Fourier filter on a 70 000-point pattern (a transform
// of 131 072 reals) beside FFTW's single-precision r2c and c2r transforms
// of the same length with the same weights, in the same run.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

#include "engine/fourier_filter/fourier_filter.h"

namespace {

constexpr int Points = 70000;
constexpr float Window = 30.0f;

std::vector<float> Residual() {
  std::vector<float> r(Points);
  for (int i = 0; i < Points; ++i)
    r[i] = 25.0f * std::sin(0.0157f * i) + 8.0f * std::sin(1.7f * i * i);
  return r;
}

void BM_Fourier_Filter(benchmark::State& state) {
  const std::vector<float> r = Residual();
  const int capacity = 4 * (Points + 30);
  std::vector<float> w(capacity);
  for (auto _ : state) {
    // The filter works in place, so the input is restored in each pass; the FFTW loop times the
    // same two steps.
    std::fill(w.begin(), w.end(), 0.0f);
    std::copy(r.begin(), r.end(), w.begin());
    Fourier_Filter::Fourier_Filter_Background(w, 2 * Points, Window, capacity);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_Fourier_Filter)->Unit(benchmark::kMillisecond);

void BM_FFTW_Filter(benchmark::State& state) {
  const std::vector<float> r = Residual();
  int m = 2;
  while (m < 2 * Points + 2 * static_cast<int>(Window)) m *= 2;
  // m stops at 262144, the first power of two not below 140060, so L is 131072 and 61072 zeros
  // follow the data.
  const int L = m / 2;
  float* x = fftwf_alloc_real(L);
  fftwf_complex* X = fftwf_alloc_complex(L / 2 + 1);
  // Planning with FFTW_MEASURE overwrites both arrays, so the plans are made before any data is
  // copied in.
  fftwf_plan fwd = fftwf_plan_dft_r2c_1d(L, x, X, FFTW_MEASURE);
  fftwf_plan inv = fftwf_plan_dft_c2r_1d(L, X, x, FFTW_MEASURE);
  const float c = (Window / m) * (Window / m);
  for (auto _ : state) {
    std::fill(x, x + L, 0.0f);
    std::copy(r.begin(), r.end(), x);
    fftwf_execute(fwd);
    for (int k = 0; k <= L / 2; ++k) {
      // The weight falls as 1 - (k * Window / m)^2 and is zero from k = 8739 on. FFTW's round trip
      // multiplies by L, so dividing by 2L leaves half the filtered signal. The cast keeps k * k
      // out of int, which 65536 squared would overflow.
      const float f = std::max(0.0f, 1.0f - static_cast<float>(k) * k * c) / (2.0f * L);
      X[k][0] *= f;
      X[k][1] *= f;
    }
    fftwf_execute(inv);
    benchmark::DoNotOptimize(x);
  }
  fftwf_destroy_plan(fwd);
  fftwf_destroy_plan(inv);
  fftwf_free(x);
  fftwf_free(X);
}
BENCHMARK(BM_FFTW_Filter)->Unit(benchmark::kMillisecond);

}  // namespace
