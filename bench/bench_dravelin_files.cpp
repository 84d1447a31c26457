// The plotter's readers at the sizes of real work: a 100 000-point profile
// file of layout +3 with 5 000 reflections read by Read_Prf_File, and 500
// free-format pattern files opened as one selection of the File menu's
// "Open Pattern file" in the free format (what follows the selector and
// the format dialog: the readings, checks and list entries, and the
// recent-file menu, on Qt's offscreen platform).  Beside each, in the same
// run and on the same files: numpy.loadtxt timed inside Python by
// bench/plotter_loadtxt_numpy.py (median of its repeats; the Python
// start-up is not counted).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "os/os.h"
#include "loadtxt_reference.h"
#include "plotter/dravelin/prf_reader.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"

namespace {

constexpr int Points = 100000, Reflections = 5000, Files = 500, File_Points = 1000;

std::string path_of(const std::string& name) {
  return OS::Join_Path(OS::Temporary_Directory(),
                       "orbx_bench_" + std::to_string(::getpid()) + "_" + name);
}

float intensity(int i) {
  return 1000.0f + 800.0f * std::sin(0.01f * static_cast<float>(i)) +
         static_cast<float>((i * 7919) % 97);
}

// The profile file as the refinement program writes layout +3.
const std::string& prf_file() {
  static const std::string path = [] {
    const std::string p = path_of("bench.prf");
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "Benchmark pattern  CELL: 5.64 5.64 5.64 90 90 90  SPGR: F m -3 m\n");
    std::fprintf(f, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 2, Points, 1.54056, 1.54439,
                 -0.012, 0.0, 0.0, 0);
    std::fprintf(f, "%6d%6d%6d%6d%6d\n", Reflections / 2, Reflections / 2, 0, 0, 0);
    std::fprintf(f, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n");
    for (int i = 0; i < Points; ++i) {
      const float y = intensity(i), yc = y - 3.0f;
      std::fprintf(f, "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f\n", 5.0 + 0.001 * i, y, yc, y - yc - 450,
                   400.0);
    }
    for (int j = 0; j < Reflections; ++j)
      std::fprintf(f, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n",
                   5.0 + 0.019 * j, j < Reflections / 2 ? 0 : -112, j % 7, j % 5, j % 3, 0, 1);
    std::fclose(f);
    return p;
  }();
  return path;
}

const std::vector<std::string>& dat_files() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> v;
    for (int k = 0; k < Files; ++k) {
      const std::string p = path_of("pattern_" + std::to_string(k) + ".dat");
      std::FILE* f = std::fopen(p.c_str(), "w");
      std::fprintf(f, "%10.4f%10.4f%10.4f  pattern %d\n", 10.0, 0.02, 10.0 + 0.02 * (File_Points - 1), k);
      for (int i = 0; i < File_Points; ++i)
        std::fprintf(f, "%8.1f%s", intensity(i + k), i % 10 == 9 ? "\n" : "");
      std::fclose(f);
      v.push_back(p);
    }
    return v;
  }();
  return paths;
}

void BM_Read_Prf_File_100k(benchmark::State& state) {
  const std::string& file = prf_file();
  Dravelin::Diffraction_Pattern p;
  Dravelin::Profile_Companion c;
  for (auto _ : state) {
    int status = -1;
    std::string message;
    Dravelin::Read_Prf_File(file, p, c, status, message);
    if (status != 0 || p.Npts != Points || c.N_Refl != Reflections)
      state.SkipWithError("the file was not read");
    benchmark::DoNotOptimize(p.Y.data());
  }
}
BENCHMARK(BM_Read_Prf_File_100k)->Unit(benchmark::kMillisecond);

void BM_Open_500_Pattern_Files(benchmark::State& state) {
  const std::vector<std::string>& files = dat_files();
  for (auto _ : state) {
    state.PauseTiming();
    Dravelin::Reset_All_Profiles();
    state.ResumeTiming();
    Dravelin::Open_Pattern_List(files, 1);
    if (Dravelin::List().nperfiles != Files) state.SkipWithError("the files were not opened");
  }
}
BENCHMARK(BM_Open_500_Pattern_Files)->Unit(benchmark::kMillisecond)->Iterations(3);

// One call of the helper per iteration; its median is the iteration time.
void BM_Numpy_Loadtxt(benchmark::State& state, const char* kind) {
  std::vector<std::string> args = {"/usr/bin/python3",
                                   std::string(ORBX_SOURCE_DIR) + "/bench/plotter_loadtxt_numpy.py",
                                   kind, "5", path_of("numpy.out")};
  if (std::string(kind) == "prf")
    args.push_back(prf_file());
  else
    for (const std::string& f : dat_files()) args.push_back(f);
  Bench::Run_Loadtxt(state, args, path_of("numpy.out"));
}
BENCHMARK_CAPTURE(BM_Numpy_Loadtxt, Prf_100k, "prf")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy_Loadtxt, Dat_500_Files, "dat")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The files go when the run ends.
struct Remove_Files {
  ~Remove_Files() {
    std::remove(path_of("bench.prf").c_str());
    for (int k = 0; k < Files; ++k)
      std::remove(path_of("pattern_" + std::to_string(k) + ".dat").c_str());
  }
} remove_files;

}  // namespace
