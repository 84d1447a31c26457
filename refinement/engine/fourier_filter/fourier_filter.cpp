// The low-pass filter of the Fourier-filtered background, on in-place
// radix-2 transforms (decimation in time, bit reversal, twiddle factors by
// the sin(theta/2), sin(theta) recurrence in double precision).
#include "engine/fourier_filter/fourier_filter.h"

#include <cmath>
#include <utility>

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

void Fourier_Filter_Background(std::span<float> values, int count, float window, int capacity) {
  int m = 2;
  while (m < static_cast<int>(static_cast<float>(count) + 2.0f * window)) m *= 2;
  if (m > capacity || static_cast<std::size_t>(m) > values.size()) {
    Run_Services::Fatal_Stop("=> Too many points for Fourier filtering!");
  }
  const int L = m / 2;
  const float c = (window / static_cast<float>(m)) * (window / static_cast<float>(m));
  for (int i = count; i < m; ++i) values[static_cast<std::size_t>(i)] = 0.0f;
  Real_FFT(values, L, 1);
  const float fl = static_cast<float>(L);
  values[0] /= fl;
  float previous = 1.0f;
  bool cut = false;
  for (int k = 1; k <= L - 1; ++k) {
    float f = 0.0f;
    if (!cut && std::abs(previous) > 1e-8f) {
      f = std::max(0.0f, (1.0f - static_cast<float>(k) * static_cast<float>(k) * c) / fl);
    } else {
      cut = true;
    }
    values[static_cast<std::size_t>(2 * k)] *= f;
    values[static_cast<std::size_t>(2 * k + 1)] *= f;
    previous = f;
  }
  values[1] *= std::max(0.0f, (1.0f - 0.25f * window * window) / fl);
  Real_FFT(values, L, -1);
}

}  // namespace Fourier_Filter
