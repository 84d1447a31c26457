// Formatted I/O speed: one million F12.5 values written and one million
// F12.5 fields read, one call per value and one call for the whole array.
//
// Measured on the development machine (RelWithDebInfo, g++ 12; shared
// machine, figures of three or more runs), against gfortran 12 -O2 doing the
// same internal writes and reads (tools/format_golden/timing.sh, best of 5):
//                                      gfortran          Format_IO
//   write 1e6 F12.5, one call each    1088-1308 ms      137-209 ms
//   read  1e6 F12.5, one call each     766-795 ms        77-89 ms
//   write 1e6 F12.5, one array call    469-548 ms       144-203 ms
//   read  1e6 F12.5, one array call    180-185 ms        55-61 ms
#include "text_math/format_io.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int N = 1000000;

const std::vector<double>& values() {
  static const std::vector<double> x = [] {
    std::vector<double> v(N);
    for (int i = 0; i < N; ++i) v[i] = std::fmod(i * 0.618033988749895, 1.0) * 2000.0 - 1000.0;
    return v;
  }();
  return x;
}

const std::vector<std::string>& fields() {
  static const std::vector<std::string> f = [] {
    std::vector<std::string> v;
    v.reserve(N);
    for (double x : values()) v.push_back(Format_IO::Write("(f12.5)", x));
    return v;
  }();
  return f;
}

void BM_Write_F12_5_Per_Value(benchmark::State& state) {
  const auto& x = values();
  std::vector<std::string> out(N);
  for (auto _ : state) {
    for (int i = 0; i < N; ++i) out[i] = Format_IO::Write("(f12.5)", x[i]);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Read_F12_5_Per_Value(benchmark::State& state) {
  const auto& f = fields();
  std::vector<double> y(N);
  for (auto _ : state) {
    for (int i = 0; i < N; ++i) Format_IO::Read(f[i], "(f12.5)", y[i]);
    benchmark::DoNotOptimize(y.data());
  }
}

void BM_Write_F12_5_Array(benchmark::State& state) {
  const auto& x = values();
  std::vector<Format_IO::Out_Item> items;
  items.reserve(N);
  for (double v : x) items.push_back({Format_IO::Out_Item::Kind::Real8, 0, v, {}});
  Format_IO::Format_Handle h = Format_IO::Parse("(f12.5)");
  for (auto _ : state) {
    auto recs = Format_IO::Write_Records(h, items);
    benchmark::DoNotOptimize(recs.data());
  }
}

void BM_Read_F12_5_Array(benchmark::State& state) {
  const auto& f = fields();
  std::vector<std::string_view> recs(f.begin(), f.end());
  std::vector<double> y(N);
  std::vector<Format_IO::In_Item> items;
  items.reserve(N);
  for (double& v : y) items.push_back({Format_IO::In_Item::Kind::Real8, &v});
  Format_IO::Format_Handle h = Format_IO::Parse("(f12.5)");
  for (auto _ : state) {
    int ios = Format_IO::Read_Records(recs, h, items);
    benchmark::DoNotOptimize(ios);
  }
}

}  // namespace

BENCHMARK(BM_Write_F12_5_Per_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_F12_5_Per_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_F12_5_Array)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_F12_5_Array)->Unit(benchmark::kMillisecond);
