// The low-pass filter of the Fourier-filtered background.  The filter runs
// its transforms on FFTW (single precision, plans kept per length); the
// in-place radix-2 transforms (decimation in time, bit reversal, twiddle
// factors by the sin(theta/2), sin(theta) recurrence in double precision)
// give the same packing and scale and stay for the callers of that form.
#include "engine/fourier_filter/fourier_filter.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/run/run_messages.h"
#include "text_math/file_units.h"
#include "text_math/kit_math.h"

namespace Fourier_Filter {

void Complex_FFT(std::span<float> data, int nn, int sign) {
  // 1-based indexing of the classic algorithm on data[i - 1].
  const auto d = [&](int i) -> float& { return data[static_cast<std::size_t>(i - 1)]; };
  const int n = 2 * nn;
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d(j), d(i));
      std::swap(d(j + 1), d(i + 1));
    }
    int m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  int mmax = 2;
  while (n > mmax) {
    const int step = 2 * mmax;
    const double theta = sign * 6.28318530717959 / mmax;
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += step) {
        const int k = i + mmax;
        const float tr = static_cast<float>(wr * d(k) - wi * d(k + 1));
        const float ti = static_cast<float>(wr * d(k + 1) + wi * d(k));
        d(k) = d(i) - tr;
        d(k + 1) = d(i + 1) - ti;
        d(i) += tr;
        d(i + 1) += ti;
      }
      const double t = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + t * wpi + wi;
    }
    mmax = step;
  }
}

void Real_FFT(std::span<float> data, int n, int sign) {
  const auto d = [&](int i) -> float& { return data[static_cast<std::size_t>(i - 1)]; };
  const double theta = ORBX_Kit::Pi / (n / 2);
  const float c1 = 0.5f;
  float c2;
  double th = theta;
  if (sign == 1) {
    c2 = -0.5f;
    Complex_FFT(data, n / 2, 1);
  } else {
    c2 = 0.5f;
    th = -theta;
  }
  const double wtemp = std::sin(0.5 * th);
  const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(th);
  double wr = 1.0 + wpr, wi = wpi;
  const int n2p3 = n + 3;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n2p3 - i2, i4 = i3 + 1;
    const float h1r = c1 * (d(i1) + d(i3));
    const float h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4));
    const float h2i = c2 * (d(i1) - d(i3));
    d(i1) = static_cast<float>(h1r + wr * h2r - wi * h2i);
    d(i2) = static_cast<float>(h1i + wr * h2i + wi * h2r);
    d(i3) = static_cast<float>(h1r - wr * h2r + wi * h2i);
    d(i4) = static_cast<float>(-h1i + wr * h2i + wi * h2r);
    const double t = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + t * wpi + wi;
  }
  if (sign == 1) {
    const float h1r = d(1);
    d(1) = h1r + d(2);
    d(2) = h1r - d(2);
  } else {
    const float h1r = d(1);
    d(1) = c1 * (h1r + d(2));
    d(2) = c1 * (h1r - d(2));
    Complex_FFT(data, n / 2, -1);
  }
}

namespace {

// The forward and inverse plans of one length on their own buffers, made
// once (FFTW's planner is not reentrant: the table is guarded).
struct Plans {
  float* x = nullptr;
  fftwf_complex* X = nullptr;
  fftwf_plan forward = nullptr, inverse = nullptr;
  Plans() = default;
  Plans(const Plans&) = delete;
  Plans& operator=(const Plans&) = delete;
  ~Plans() {
    if (forward != nullptr) fftwf_destroy_plan(forward);
    if (inverse != nullptr) fftwf_destroy_plan(inverse);
    fftwf_free(x);
    fftwf_free(X);
  }
};

Plans& Plans_Of(int L) {
  static std::map<int, Plans> table;
  Plans& p = table[L];
  if (p.forward == nullptr) {
    p.x = fftwf_alloc_real(static_cast<std::size_t>(L));
    p.X = fftwf_alloc_complex(static_cast<std::size_t>(L / 2 + 1));
    p.forward = fftwf_plan_dft_r2c_1d(L, p.x, p.X, FFTW_ESTIMATE);
    p.inverse = fftwf_plan_dft_c2r_1d(L, p.X, p.x, FFTW_ESTIMATE);
  }
  return p;
}

std::mutex& Plan_Lock() {
  static std::mutex m;
  return m;
}

}  // namespace

void Fourier_Filter_Background(std::span<float> values, int count, float window, int capacity) {
  int m = 2;
  while (m < static_cast<int>(static_cast<float>(count) + 2.0f * window)) m *= 2;
  if (m > capacity || static_cast<std::size_t>(m) > values.size()) {
    Run_Services::Fatal_Stop("=> Too many points for Fourier filtering!");
  }
  const int L = m / 2;
  const float c = (window / static_cast<float>(m)) * (window / static_cast<float>(m));
  for (int i = count; i < m; ++i) values[static_cast<std::size_t>(i)] = 0.0f;
  const float fl = static_cast<float>(L);
  // The weight of X_k, k = 0 .. L - 1 (f_0 = 1/L): (1 - k^2 c)/L, clamped at
  // 0, and 0 for every k after the first whose weight is at most 1e-8; the
  // weights vanish from `zero_from` on.
  int zero_from = L;
  for (int k = 1; k <= L - 1; ++k)
    if (!(std::max(0.0f, (1.0f - static_cast<float>(k) * static_cast<float>(k) * c) / fl) >
          1e-8f)) {
      zero_from = k + 1;
      break;
    }
  const auto weight = [&](int k) {
    if (k == 0) return 1.0f / fl;
    if (k >= zero_from) return 0.0f;
    return std::max(0.0f, (1.0f - static_cast<float>(k) * static_cast<float>(k) * c) / fl);
  };
  std::vector<float> f(static_cast<std::size_t>(L < 4 ? L : 0));
  for (std::size_t k = 0; k < f.size(); ++k) f[k] = weight(static_cast<int>(k));
  // Values L+1 .. 2L hold the pairs beyond the transform: weighted only.
  for (int k = std::max(L / 2, 1); k <= L - 1; ++k) {
    const float w = weight(k);
    values[static_cast<std::size_t>(2 * k)] *= w;
    values[static_cast<std::size_t>(2 * k + 1)] *= w;
  }
  if (L < 4) {
    // Lengths below the packing of the radix-2 form: that form itself.
    Real_FFT(values, L, 1);
    values[0] *= f[0];
    for (int k = 1; k < L / 2; ++k) {
      values[static_cast<std::size_t>(2 * k)] *= f[static_cast<std::size_t>(k)];
      values[static_cast<std::size_t>(2 * k + 1)] *= f[static_cast<std::size_t>(k)];
    }
    values[1] *= std::max(0.0f, (1.0f - 0.25f * window * window) / fl);
    Real_FFT(values, L, -1);
    return;
  }
  const std::lock_guard<std::mutex> hold(Plan_Lock());
  Plans& p = Plans_Of(L);
  std::copy(values.begin(), values.begin() + L, p.x);
  fftwf_execute(p.forward);
  // The radix-2 form's inverse returns L/2 times the data and FFTW's c2r L
  // times: the weights take the factor 1/2.  Its sign convention conjugates
  // the spectrum, which the real weights leave as it is.
  for (int k = 0; k < L / 2; ++k) {
    const float w = 0.5f * weight(k);
    p.X[k][0] *= w;
    p.X[k][1] *= w;
  }
  const float last = 0.5f * std::max(0.0f, (1.0f - 0.25f * window * window) / fl);
  p.X[L / 2][0] *= last;
  p.X[L / 2][1] = 0.0f;
  fftwf_execute(p.inverse);
  std::copy(p.x, p.x + L, values.begin());
}

}  // namespace Fourier_Filter
