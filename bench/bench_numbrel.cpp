// Numbrel's HKL volume of 20 QM8 numors (640 x 256 pixels, 5 frames of an
// omega scan each: 16.4 million pixels) in a 100 x 100 x 100 grid, beside
// numpy's volume of the same pixels (bench/numbrel_volume_numpy.py: the
// vectorised h, k, l, numpy.bincount of the cells and the gap filling,
// timed inside Python).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console_tools/numbrel/numbrel.h"
#include "os/os.h"
#include "raw_data/orbx_four_circle.h"

namespace {

namespace rd = ORBX_Raw_Data;
// 20 numors x 5 frames x 640 x 256 = 16 384 000 pixels. The Python script gets Numors and Frames
// as arguments but not NH and NV.
constexpr int Numors = 20, Frames = 5, NH = 640, NV = 256;

struct Volume_Case {
  std::vector<rd::SXTAL_Numor_Record> numors;
  std::array<float, 3> lo{}, hi{};
};

// Built on the first call, outside both timed loops, then shared by both benchmarks and never
// freed.
const Volume_Case& Case() {
  static Volume_Case* c = [] {
    auto* v = new Volume_Case;
    // These two calls set global state, so they come before the corner loop, which reads
    // Current_Orient.UBinv.
    rd::Set_UB_Setting_Matrices(1.1f, rd::Default_UB);
    ORBX_Four_Circle::Set_Detector_Window(760.0f, 2.5f, 1.56f, NH, NV, 3);
    v->numors.resize(Numors);
    for (int i = 0; i < Numors; ++i) {
      rd::SXTAL_Numor_Record& r = v->numors[static_cast<std::size_t>(i)];
      rd::Init_SXTAL_Numor(r, 5, NH * NV, Frames);  // time, monitor, total count, two angles
      r.numor = 50001 + i;
      r.scan_type = "omega";
      r.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
      for (int f = 0; f < Frames; ++f) {
        // Row 3 is the first angle after time, monitor and total count. Numor 0 covers 30.0 to
        // 30.4 and numor 1 starts at 30.5, so the scans follow on in steps of 0.1 without overlap.
        r.frame_params(3, f) = 30.0f + 0.5f * static_cast<float>(i) + 0.1f * static_cast<float>(f);
        // Repeatable whole counts from 0 to 100: k = 1, f = 2, i = 3 gives 126 % 101 = 25.
        for (int k = 0; k < NH * NV; ++k) r.counts(k, f) = static_cast<float>((k * 7 + f * 13 + i * 31) % 101);
      }
    }
    // The box: the reachable range of the corners.
    v->lo = {1e30f, 1e30f, 1e30f};
    // The limits start inverted, so the first corner replaces both.
    v->hi = {-1e30f, -1e30f, -1e30f};
    for (const auto& r : v->numors)
      for (int p : {0, NV - 1})
        for (int q : {0, NH - 1})
          for (int f : {1, Frames}) {
            // Pixel indices p and q count from 0, the frame f from 1.
            ORBX_Four_Circle::Vec3 z{};
            ORBX_Four_Circle::Scan_Positions(p, q, f, r, z);
            for (int j = 0; j < 3; ++j) {
              float h = 0;
              for (int l = 0; l < 3; ++l) h += rd::Current_Orient.UBinv[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)] * z[static_cast<std::size_t>(l)];
              v->lo[static_cast<std::size_t>(j)] = std::min(v->lo[static_cast<std::size_t>(j)], h);
              v->hi[static_cast<std::size_t>(j)] = std::max(v->hi[static_cast<std::size_t>(j)], h);
            }
          }
    for (int j = 0; j < 3; ++j) {  // a hair inside the range
      // Taken before either limit moves, so both shift by the same amount: a width of 2 loses
      // 0.0002 at each end.
      const float d = 1e-4f * (v->hi[static_cast<std::size_t>(j)] - v->lo[static_cast<std::size_t>(j)]);
      v->lo[static_cast<std::size_t>(j)] += d;
      v->hi[static_cast<std::size_t>(j)] -= d;
    }
    for (auto& r : v->numors) {
      r.hkl_min = v->lo;
      r.hkl_max = v->lo;
    }
    return v;
  }();
  return *c;
}

// Hands the volume sum to the numpy benchmark, which is registered later; it stays 0 if the
// Numbrel benchmark has not run.
double& Our_Sum() {
  static double sum = 0;
  return sum;
}

// Nine significant digits bring a float back exactly when the text is parsed.
std::string Box_Text(const std::array<float, 3>& v) {
  std::ostringstream s;
  s.precision(9);
  s << v[0] << " " << v[1] << " " << v[2];
  return s.str();
}

void BM_Numbrel_Hkl_Volume_20_QM8(benchmark::State& state) {
  const Volume_Case& c = Case();
  const auto dir = std::filesystem::temp_directory_path() / ("bench_numbrel_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto old = std::filesystem::current_path();
  // The result is opened below by a bare file name, so the working directory moves to one private
  // to this process.
  std::filesystem::current_path(dir);
  double sum = 0;
  for (auto _ : state) {
    // Reading uses the stream up, so each iteration makes a new one: lower corner, upper corner,
    // grid size.
    std::istringstream in(Box_Text(c.lo) + "\n" + Box_Text(c.hi) + "\n100 100 100\n");
    std::ostringstream t;
    if (!Numbrel::Build_Hkl_Volume(c.numors, Numors, in, t)) state.SkipWithError("no volume");
  }
  // The name carries the first and last numor, 50001 and 50020. Reading after the loop keeps it
  // out of the timing.
  std::ifstream f("Z_hkl_050001_050020.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Floats are summed from byte 116 on; an incomplete tail is ignored, and a file that did not
  // open gives 0.
  for (std::size_t k = 116; k + 4 <= bytes.size(); k += 4) {
    float v;
    std::memcpy(&v, bytes.data() + k, 4);
    sum += v;
  }
  state.counters["pixels"] = double(Numors) * Frames * NH * NV;
  state.counters["volume_sum"] = sum;
  Our_Sum() = sum;
  // Step out before the directory is deleted, or the process would be left in a removed one.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Numbrel_Hkl_Volume_20_QM8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Numpy_Hkl_Volume_20_QM8(benchmark::State& state) {
  const Volume_Case& c = Case();
  const std::string output = (std::filesystem::temp_directory_path() / "numbrel_volume_numpy.out").string();
  std::vector<std::string> cmd = {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/numbrel_volume_numpy.py",
                                  output, "3", std::to_string(Numors), std::to_string(Frames)};
  // to_string keeps six decimals, so this box can differ from Box_Text's in the last digits.
  for (float v : c.lo) cmd.push_back(std::to_string(v));
  for (float v : c.hi) cmd.push_back(std::to_string(v));
  for (int k = 0; k < 3; ++k) cmd.push_back("100");
  for (auto _ : state) {
    double seconds = 0, sum = 0;
    long voxels = 0;
    std::ifstream in;
    // The output is opened only after the program returns 0, and must yield all three values.
    if (OS::Run_Program(cmd, true) != 0 || (in.open(output), !(in >> seconds >> voxels >> sum))) {
      state.SkipWithError("python3-numpy is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["volume_sum"] = sum;
    // The test avoids dividing by zero; sums of 101 here and 100 there give 0.01.
    if (Our_Sum() > 0) state.counters["relative_sum"] = std::abs(sum - Our_Sum()) / Our_Sum();
  }
  std::remove(output.c_str());
}
BENCHMARK(BM_Numpy_Hkl_Volume_20_QM8)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
