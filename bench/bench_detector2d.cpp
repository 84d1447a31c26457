// Dravelin's 2D mode on a QM8 numor of 640 x 256 pixels and 100 frames of
// an omega scan (16.4 million pixel measurements): its reciprocal-space
// volume beside numpy's of the same pixels on the same grid
// (bench/detector2d_volume_numpy.py: vectorised h, k, l and
// numpy.histogramdd, timed inside Python).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "os/os.h"
#include "plotter/dravelin/detector2d.h"
#include "raw_data/orbx_four_circle.h"

namespace {

namespace rd = ORBX_Raw_Data;
constexpr int Frames = 100, NH = 640, NV = 256;

// Built on the first call and kept for the whole run, so both benchmarks work on the same numor,
// grid and volume. The state is never deleted.
Dravelin::TwoD_Mode_State& Case() {
  static Dravelin::TwoD_Mode_State* s = [] {
    auto* c = new Dravelin::TwoD_Mode_State;
    c->instrument_name = "QM8";
    c->pixels_x = NH;
    c->pixels_y = NV;
    c->pixels_per_frame = NH * NV;
    c->has_geometry = true;
    c->numors.resize(1);
    rd::SXTAL_Numor_Record& r = c->numors[0];
    rd::Init_SXTAL_Numor(r, 5, NH * NV, Frames);
    r.numor = 401;
    r.scan_type = "omega";
    r.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
    r.ub = rd::Default_UB;
    r.wavelength = 1.1f;
    for (int f = 0; f < Frames; ++f) {
      // The scan angle climbs by 0.05 a frame, from 30.0 at f = 0 to 34.95 at f = 99.
      r.frame_params(3, f) = 30.0f + 0.05f * static_cast<float>(f);
      // A repeatable pattern of whole counts from 0 to 100: k = 20 in frame 3 gives (140 + 39) %
      // 101 = 78.
      for (int k = 0; k < NH * NV; ++k) r.counts(k, f) = static_cast<float>((k * 7 + f * 13) % 101);
    }
    c->numors_read = 1;
    c->current_index = 1;
    Dravelin::Set_Numor_Geometry(*c);
    // The box from the frames' own corners (no reflection of its own).
    const auto h = Dravelin::Pixel_HKL(r, NH / 2, NV / 2, Frames / 2);
    r.hkl_min = r.hkl_max = h;
    return c;
  }();
  return *s;
}

// Stays 0 until the first benchmark has stored its volume's sum; the numpy benchmark takes 0 as
// nothing to compare with.
double& Our_Sum() {
  static double sum = 0;
  return sum;
}

void BM_Detector2D_Reciprocal_Volume_QM8_100_Frames(benchmark::State& state) {
  Dravelin::TwoD_Mode_State& s = Case();
  for (auto _ : state) {
    Dravelin::Build_Reciprocal_Volume(s);
    benchmark::DoNotOptimize(s.volume.data());
  }
  // Summed after the timed loop, and in double, because a float total would drop small cells once
  // it grew large.
  double sum = 0;
  for (float v : s.volume) sum += v;
  Our_Sum() = sum;
  state.counters["pixels"] = double(Frames) * NH * NV;
  state.counters["cells"] = double(s.volume.size());
  state.counters["volume_sum"] = sum;
}
BENCHMARK(BM_Detector2D_Reciprocal_Volume_QM8_100_Frames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Numpy_Reciprocal_Volume_QM8_100_Frames(benchmark::State& state) {
  Dravelin::TwoD_Mode_State& s = Case();
  // When a filter runs this benchmark alone, no volume exists yet; it is built here, outside the
  // timing, before the grid is read for the command line.
  if (s.volume.empty()) Dravelin::Build_Reciprocal_Volume(s);
  const std::string output =
      (std::filesystem::temp_directory_path() / "detector2d_volume_numpy.out").string();
  std::vector<std::string> cmd = {
      "/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/detector2d_volume_numpy.py",
      output, "3", std::to_string(Frames)};
  for (float v : s.hkl_min) cmd.push_back(std::to_string(v));
  for (float v : s.hkl_step) cmd.push_back(std::to_string(v));
  for (int n : {s.n_h, s.n_k, s.n_l}) cmd.push_back(std::to_string(n));
  for (auto _ : state) {
    double seconds = 0, sum = 0;
    long cells = 0;
    std::ifstream in;
    // The file is opened only after the program has returned 0, and a failed open also makes the
    // extraction fail, so one test covers all three cases.
    if (OS::Run_Program(cmd, true) != 0 || (in.open(output), !(in >> seconds >> cells >> sum))) {
      state.SkipWithError("python3-numpy is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["cells"] = double(cells);
    state.counters["volume_sum"] = sum;
    // Sums of 1000 here and 1001 from numpy give 0.001.
    if (Our_Sum() > 0) state.counters["relative_sum"] = std::abs(sum - Our_Sum()) / Our_Sum();
  }
  // Reached after a skip too, since the loop is left by break.
  std::remove(output.c_str());
}
BENCHMARK(BM_Numpy_Reciprocal_Volume_QM8_100_Frames)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
