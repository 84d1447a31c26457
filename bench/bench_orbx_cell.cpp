// Cell construction speed: one million cells built from their six
// parameters, in the default frame (Busing-Levy matrices by transposition)
// and in frame A (explicit Busing-Levy matrix and its inversion).  One
// iteration builds the million cells: its time in ms is the time per cell in ns.
//
// Measured on the development machine (RelWithDebInfo, g++ 12; shared
// machine, three runs): frame C 321-344 ms (0.32-0.34 us a cell), frame A
// 340-394 ms.  About half of it is the double-precision cosines and sines.
#include "symmetry/orbx_cell.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int N = 1000000;

struct Parameters {
  ORBX_Cell::Vec3 lengths, angles;
};

// One million distinct triclinic cells (lengths 3..13, angles 70..110).
const std::vector<Parameters>& cells() {
  static const std::vector<Parameters> p = [] {
    std::vector<Parameters> v(N);
    for (int i = 0; i < N; ++i) {
      auto f = [i](double k) { return static_cast<float>(std::fmod(i * k, 1.0)); };
      v[i] = {{3.0f + 10.0f * f(0.618033988749895), 3.0f + 10.0f * f(0.414213562373095),
               3.0f + 10.0f * f(0.732050807568877)},
              {70.0f + 40.0f * f(0.236067977499790), 70.0f + 40.0f * f(0.645751311064591),
               70.0f + 40.0f * f(0.162277660168379)}};
    }
    return v;
  }();
  return p;
}

void build_million(benchmark::State& state, std::optional<std::string_view> frame) {
  const auto& p = cells();
  ORBX_Cell::Cell_Type cell;
  for (auto _ : state) {
    for (const Parameters& c : p) {
      ORBX_Cell::Build_Cell_Metrics(c.lengths, c.angles, cell, frame);
      benchmark::DoNotOptimize(cell.BL_M[0][0]);
    }
  }
  state.SetItemsProcessed(state.iterations() * N);
}

void BM_Build_Cell_Metrics_Million(benchmark::State& state) { build_million(state, std::nullopt); }
void BM_Build_Cell_Metrics_Million_FrameA(benchmark::State& state) { build_million(state, "A"); }

}  // namespace

BENCHMARK(BM_Build_Cell_Metrics_Million)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Cell_Metrics_Million_FrameA)->Unit(benchmark::kMillisecond);
