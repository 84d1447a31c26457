// The background's low-pass filter against numpy's FFT of the same
// residuals (tools/fourier_filter/make_filter_reference.py), the
// transforms' round trip and packing, and the capacity stop.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/fourier_filter/fourier_filter.h"
#include "engine/run/run_fault.h"

namespace {

struct Reference {
  int count = 0, n = 0;
  float window = 0.0f;
  std::vector<float> residual;
  std::vector<double> filtered;
};

Reference Read(const std::string& name) {
  std::ifstream in(std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests/data" / (name + ".txt"));
  Reference r;
  in >> r.count >> r.window >> r.n;
  for (int i = 0; i < r.n; ++i) {
    float x;
    double f;
    in >> x >> f;
    r.residual.push_back(x);
    r.filtered.push_back(f);
  }
  EXPECT_TRUE(in) << name;
  return r;
}

TEST(Fourier_Filter, LowPassEqualsNumpysTransformOfTheSameResidual) {
  // Window 0 returns half the residual; window 30 on 1000 points (m = 4096,
  // pass band to k = 136) smooths the noise away and keeps the slow waves.
  for (const char* name : {"window0_200", "window30_1000"}) {
    const Reference r = Read(name);
    const int capacity = 4 * (r.n + static_cast<int>(std::lround(r.window)));
    std::vector<float> w(static_cast<std::size_t>(capacity), 0.0f);
    std::copy(r.residual.begin(), r.residual.end(), w.begin());
    Fourier_Filter::Fourier_Filter_Background(w, r.count, r.window, capacity);
    double worst = 0.0;
    for (int i = 0; i < r.n; ++i)
      worst = std::max(worst, std::abs(w[static_cast<std::size_t>(i)] - r.filtered[i]));
    EXPECT_LT(worst, 2e-4) << name;  // single precision on values of some tens
  }
}

TEST(Fourier_Filter, RealTransformPacksTheHalfSpectrumAndReturnsHalfLengthTimesTheData) {
  const int n = 16;
  std::vector<float> x(n), d(n);
  for (int j = 0; j < n; ++j) x[j] = d[j] = std::sin(0.7f * j) + 0.1f * j;
  Fourier_Filter::Real_FFT(d, n, 1);
  for (int k = 0; k <= n / 2; ++k) {
    std::complex<double> X = 0;
    for (int j = 0; j < n; ++j) X += static_cast<double>(x[j]) * std::polar(1.0, 2.0 * M_PI * j * k / n);
    if (k == 0) EXPECT_NEAR(d[0], X.real(), 1e-4);
    else if (k == n / 2) EXPECT_NEAR(d[1], X.real(), 1e-4);
    else {
      EXPECT_NEAR(d[2 * k], X.real(), 1e-4) << k;
      EXPECT_NEAR(d[2 * k + 1], X.imag(), 1e-4) << k;
    }
  }
  Fourier_Filter::Real_FFT(d, n, -1);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(d[j], 0.5f * n * x[j], 1e-4) << j;
}

TEST(Fourier_Filter, AWorkArrayTooSmallStopsWithItsMessage) {
  std::vector<float> w(100, 1.0f);
  try {
    Fourier_Filter::Fourier_Filter_Background(w, 100, 30.0f, 100);
    ADD_FAILURE() << "no stop";
  } catch (const Run_Services::Run_Fault& f) {
    EXPECT_EQ(f.Box_Text, "=> Too many points for Fourier filtering!");
  }
}

}  // namespace
