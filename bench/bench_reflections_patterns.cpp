// Reflection generation and peak shapes.
//
// Generation: the unique reflections of F d -3 m (a = 25 angstrom) and of
// P 1 (15, 17, 19 angstrom; 80, 85, 95 degrees) to sin(theta)/lambda = 1,
// with multiplicities and sorted, into an allocated list; beside them, in
// the same run, gemmi's own generation of the same lists (make_miller_array,
// epsilon factors, a stable sort by d), timed inside Python by
// bench/reflection_generation_gemmi.py (median of its repeats; the Python
// start-up is not counted).
//
// Peak shapes: a million pseudo-Voigt values with their derivatives, and a
// million axial-divergence values (a thousand reflections between 10 and
// 140 degrees, a thousand points each, so that each reflection is set up
// once); the counter "ns_per_value" (seconds per value, shown with its
// SI prefix) is the figure of the notes.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, shared):
//   F d -3 m, 3092 reflections     2.6 - 2.9 ms   gemmi 6.6 - 6.7 ms
//   P 1, 79182 reflections          7.5 - 9.0 ms   gemmi 36 - 50 ms
//   pseudo-Voigt with derivatives   9.5 - 12.7 ns per value
//   axial-divergence pseudo-Voigt   1.2 - 1.5 us per value
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

struct Generation_Case {
  const char* name;  // the helper's name of the case
  const char* symbol;
  ORBX_Cell::Vec3 lengths, angles;
};

const Generation_Case Fd3m = {"Fd-3m", "F d -3 m", {25, 25, 25}, {90, 90, 90}};
const Generation_Case P1 = {"P1", "P 1", {15, 17, 19}, {80, 85, 95}};

void BM_Generate_Sorted(benchmark::State& state, const Generation_Case& c) {
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics(c.lengths, c.angles, cell);
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(c.symbol, group);
  const int room =
      ORBX_Hkl::Estimate_Reflection_Count(1.0f, cell.volume, std::nullopt, group.Multiplicity);
  ORBX_Hkl::Reflection_Array list;
  for (auto _ : state) {
    ORBX_Hkl::Generate_Hkl_Sorted_Alloc(cell, group, true, 0.0f, 1.0f, "s", 4 * room, list);
    benchmark::DoNotOptimize(list.Ref.data());
  }
  state.counters["reflections"] = list.NRef;
}
BENCHMARK_CAPTURE(BM_Generate_Sorted, Fd3m_a25, Fd3m)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Generate_Sorted, P1_15_17_19, P1)->Unit(benchmark::kMillisecond);

// One call of the helper per iteration; its median is the iteration time.
void BM_Gemmi_Generate_Sorted(benchmark::State& state, const Generation_Case& c) {
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/reflection_generation_gemmi.py";
  const std::string output =
      OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_gemmi_" + std::string(c.name));
  for (auto _ : state) {
    const int status = OS::Run_Program({"/usr/bin/python3", script, c.name, "15", output}, true);
    double seconds = 0;
    long count = 0;
    std::ifstream in(output);
    if (status != 0 || !(in >> seconds >> count)) {
      state.SkipWithError("python3-gemmi is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["reflections"] = static_cast<double>(count);
  }
  std::remove(output.c_str());
}
BENCHMARK_CAPTURE(BM_Gemmi_Generate_Sorted, Fd3m_a25, Fd3m)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gemmi_Generate_Sorted, P1_15_17_19, P1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

constexpr int Values = 1000000;

void BM_Pseudo_Voigt_With_Derivatives(benchmark::State& state) {
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < Values; ++i) {
      const float x = 30.0f + 2.0e-6f * static_cast<float>(i - Values / 2);
      float d0, dH, de, p;
      ORBX_Peak_Shapes::Profile_Pseudo_Voigt(x, 30.0f, 0.4f, 0.12f, d0, dH, de, p);
      sum += p + d0 + dH + de;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(Values) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Pseudo_Voigt_With_Derivatives)->Unit(benchmark::kMillisecond);

void BM_Asymmetric_Pseudo_Voigt(benchmark::State& state) {
  ORBX_Peak_Shapes::Init_Profile_Quadrature();
  constexpr int Reflections = 1000, Points = Values / Reflections;
  for (auto _ : state) {
    float sum = 0;
    for (int r = 0; r < Reflections; ++r) {
      const float t0 = 10.0f + 0.13f * static_cast<float>(r);
      for (int i = 0; i < Points; ++i) {
        const float x = t0 + 1.0e-3f * static_cast<float>(i - Points / 2);
        float a, b, c, d, e, F;
        ORBX_Peak_Shapes::Profile_PV_Asymmetric(0.4f, 0.12f, 0.02f, 0.01f, x, t0, a, b, c, d, e, F,
                                                true, false);
        sum += F + a + b + c + d + e;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(Values) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Asymmetric_Pseudo_Voigt)->Unit(benchmark::kMillisecond);

}  // namespace
