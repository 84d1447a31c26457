// Fourier_Filter: the low-pass filter of a Fourier-filtered background.
#pragma once

#include <span>

namespace Fourier_Filter {

// Replaces values[0 .. count - 1] (with free room up to `capacity` values)
// by one half of their low-pass filtered form, the transform length being
// L = m/2 for the smallest power of two m not below count + 2 window; the
// weights fall as 1 - k^2 (window/m)^2.  m above `capacity` stops the
// program.
void Fourier_Filter_Background(std::span<float> values, int count, float window, int capacity);

// The radix-2 transforms the filter is built on (data as in the filter:
// nn complex numbers as 2 nn reals; n reals packed as X_0, X_n/2, then the
// real and imaginary parts of X_1 ...); sign +1 forward, -1 inverse.
void Complex_FFT(std::span<float> data, int nn, int sign);
void Real_FFT(std::span<float> data, int n, int sign);

}  // namespace Fourier_Filter
