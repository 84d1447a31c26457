// Adding powder numors with rebinning: Add_Powder_Numors of 500 QF numors
// and of 200 QA7 numors of 300 frames (no calibration).  Beside each, in
// the same run and on the same numors: the numpy/scipy rebinning of
// tools/raw_data/make_numors.py (the tests' reference), timed inside
// Python by bench/raw_data_rebin_numpy.py (median of its repeats; the
// Python start-up and the reading of the numors are not counted).
//
// Figures and ratios are in the notes of the change that brought them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "os/os.h"
#include "raw_data/orbx_raw_data.h"

namespace {

namespace rd = ORBX_Raw_Data;
namespace pd = ORBX_Powder_Data;

constexpr int QF_Numors = 500;
constexpr int QA7_Numors = 200;
constexpr int QA7_Frames = 300;
constexpr int QA7_Cells = 25;

std::string path_of(const std::string& name) {
  return OS::Join_Path(OS::Temporary_Directory(),
                       "orbx_bench_" + std::to_string(::getpid()) + "_" + name);
}

// Deterministic counts: a smooth profile with a peak and a small ripple.
float Profile(float x, int k) {
  return 200.0f + 50.0f * std::sin(0.2f * x) + 300.0f * std::exp(-(x - 60.0f) * (x - 60.0f)) +
         static_cast<float>((k * 7919 + static_cast<int>(x * 100.0f)) % 13);
}

struct Numors {
  std::vector<rd::Powder_Numor_Record> records;
  std::string file;  // the same numors for the Python helper
};

const Numors& QF() {
  static const Numors n = [] {
    Numors s;
    s.file = path_of("qf.bin");
    std::ofstream out(s.file, std::ios::binary);
    const std::int32_t head[] = {1, QF_Numors};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    for (int k = 0; k < QF_Numors; ++k) {
      rd::Powder_Numor_Record r;
      rd::Init_Powder_Numor(r, 9, 64, 9);
      r.numor = 80000 + k;
      r.instrument = "QF";
      r.monitor = 1000.0f + static_cast<float>(k % 7) * 100.0f;
      const float base = 2.0f + 0.01f * static_cast<float>(k % 13);
      r.frame_params(2, 0) = base;
      const float head_values[] = {r.monitor, base};
      out.write(reinterpret_cast<const char*>(head_values), sizeof head_values);
      for (int b = 0; b < 9; ++b)
        for (int j = 0; j < 64; ++j) {
          const float c = std::round(Profile(base + 15.0f * static_cast<float>(b) + 0.125f * static_cast<float>(j), k));
          r.counts(j, b) = c;
          out.write(reinterpret_cast<const char*>(&c), sizeof c);
        }
      s.records.push_back(std::move(r));
    }
    return s;
  }();
  return n;
}

const Numors& QA7() {
  static const Numors n = [] {
    Numors s;
    s.file = path_of("qa7.bin");
    std::ofstream out(s.file, std::ios::binary);
    const std::int32_t head[] = {2, QA7_Numors, QA7_Frames, QA7_Cells};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    for (int k = 0; k < QA7_Numors; ++k) {
      rd::Powder_Numor_Record r;
      rd::Init_Powder_Numor(r, 4, QA7_Cells, QA7_Frames);
      r.numor = 70000 + k;
      r.instrument = "QA7";
      for (int f = 0; f < QA7_Frames; ++f) {
        r.frame_params(1, f) = 10000.0f + static_cast<float>((f * 31 + k) % 97);
        r.frame_params(2, f) = 150.0f + 0.05f * static_cast<float>(f) + 0.001f * static_cast<float>(k % 5);
      }
      for (int row : {2, 1})
        for (int f = 0; f < QA7_Frames; ++f) {
          const float v = r.frame_params(row, f);
          out.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
      for (int d = 0; d < QA7_Cells; ++d)
        for (int f = 0; f < QA7_Frames; ++f) {
          const float c = std::round(Profile(r.frame_params(2, f) - 6.0f * static_cast<float>(d), k));
          r.counts(d, f) = c;
          out.write(reinterpret_cast<const char*>(&c), sizeof c);
        }
      s.records.push_back(std::move(r));
    }
    return s;
  }();
  return n;
}

void BM_Add_Powder_Numors(benchmark::State& state, const Numors& (*numors)()) {
  const Numors& n = numors();
  const std::vector<bool> active(n.records.size(), true);
  pd::Diffraction_Pattern p;
  for (auto _ : state) {
    rd::Add_Powder_Numors(n.records, static_cast<int>(n.records.size()), active, p);
    benchmark::DoNotOptimize(p.Y.data());
  }
  if (rd::Numor_Error) state.SkipWithError(rd::Numor_Error_Message.c_str());
  state.counters["points"] = p.Npts;
}
BENCHMARK_CAPTURE(BM_Add_Powder_Numors, QF_500, QF)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Add_Powder_Numors, QA7_200x300, QA7)->Unit(benchmark::kMillisecond);

// One call of the helper per iteration; its median is the iteration time.
void BM_Numpy_Scipy_Rebin(benchmark::State& state, const Numors& (*numors)()) {
  const Numors& n = numors();
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/raw_data_rebin_numpy.py";
  const std::string output = path_of("numpy.out");
  for (auto _ : state) {
    const int status = OS::Run_Program({"/usr/bin/python3", script, n.file, "3", output}, true);
    double seconds = 0;
    long points = 0;
    std::ifstream in(output);
    if (status != 0 || !(in >> seconds >> points)) {
      state.SkipWithError("python3-numpy or python3-scipy is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["points"] = static_cast<double>(points);
  }
  std::remove(output.c_str());
}
BENCHMARK_CAPTURE(BM_Numpy_Scipy_Rebin, QF_500, QF)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy_Scipy_Rebin, QA7_200x300, QA7)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The files go when the run ends.
struct Remove_Files {
  ~Remove_Files() {
    for (const char* name : {"qf.bin", "qa7.bin"}) std::remove(path_of(name).c_str());
  }
} remove_files;

}  // namespace
