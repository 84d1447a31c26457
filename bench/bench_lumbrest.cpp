// Lumbrest's grid search (every grid point: the satellites of all parents,
// the match of every peak and the R-factor) on 40 satellites of
// k = (0, 0.37, 0) in an orthorhombic cell, beside a vectorised numpy search
// of the same grid and parents (bench/lumbrest_grid_numpy.py, timed inside
// Python).  The grid is 201 x 201 points (ky, kz) at kx = 0, or the whole
// cube of 201^3 points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console_tools/lumbrest/lumbrest.h"
#include "loadtxt_reference.h"

namespace {

using namespace Lumbrest;

Lumbrest_State& State() {
  static Lumbrest_State* s = [] {
    auto* st = new Lumbrest_State;
    // Satellites of the generating k, the 40 lowest distinct d*.
    std::vector<std::string> lines = {"CELL 5.4 7.6 5.5 90 90 90", "NO-OUTPUT", "NSOL 5",
                                      "K_RANGE 0 0 0 1 0 1", "K_DIV 200 200 200", "D*_LIST 1", "0.7"};
    std::ostringstream L, T;
    Read_Lumbrest_Text(lines, *st, L, T);
    Search_K_Vectors(*st, L, T);  // sets up the parents
    const double a = 5.4, b = 7.6, c = 5.5;
    std::vector<float> d;
    for (const auto& H : st->Parent_Hkl) {
      const double x = H[0] / a, y = (H[1] - 0.37) / b, z = H[2] / c;
      d.push_back(static_cast<float>(std::sqrt(x * x + y * y + z * z)));
    }
    std::sort(d.begin(), d.end());
    std::vector<float> keep = {d[0]};
    for (float v : d)
      if (v - keep.back() > 2e-3f && keep.size() < 40) keep.push_back(v);
    lines.resize(5);
    lines.push_back("D*_LIST 40");
    for (float v : keep) lines.push_back(std::to_string(v));
    *st = Lumbrest_State{};
    Read_Lumbrest_Text(lines, *st, L, T);
    return st;
  }();
  return *s;
}

// The grid at kx = 0 (201 x 201) or the full cube (201^3, range(0) = 1).
void BM_Lumbrest_Grid(benchmark::State& state) {
  Lumbrest_State& s = State();
  const float kx = static_cast<float>(state.range(0));
  for (auto _ : state) {
    Lumbrest_State run = s;
    std::ostringstream L, T;
    run.K_Min = {0, 0, 0};
    run.K_Max = {kx, 1, 1};
    Search_K_Vectors(run, L, T);
    benchmark::DoNotOptimize(run.Best_R[0]);
    state.counters["parents"] = run.N_Parents;
  }
}
BENCHMARK(BM_Lumbrest_Grid)->ArgName("kx_max")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Numpy_Lumbrest_Grid(benchmark::State& state) {
  Lumbrest_State run = State();
  std::ostringstream L, T;
  run.K_Min = {0, 0, 0};
  run.K_Max = {static_cast<float>(state.range(0)), 1, 1};
  run.Commensurate_Only = true;
  Search_K_Vectors(run, L, T);  // the parents
  const auto dir = std::filesystem::temp_directory_path();
  const std::string input = (dir / "lumbrest_grid.txt").string(), output = (dir / "lumbrest_grid.out").string();
  {
    std::ofstream f(input);
    const double a = 5.4, b = 7.6, c = 5.5;
    f << 1 / (a * a) << " " << 1 / (b * b) << " " << 1 / (c * c) << " 0 0 0\n" << run.N_Parents << "\n";
    for (const auto& H : run.Parent_Hkl) f << H[0] << " " << H[1] << " " << H[2] << "\n";
    f << run.N_Obs << "\n";
    for (int i = 0; i < run.N_Obs; ++i) f << run.Dstar_Obs[static_cast<std::size_t>(i)] << "\n";
    for (int i = 0; i < run.N_Obs; ++i) f << run.Dstar_Err[static_cast<std::size_t>(i)] << "\n";
    f << "0 " << state.range(0) << " 200 0 1 200 0 1 200\n";
  }
  Bench::Run_Loadtxt(state, {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/lumbrest_grid_numpy.py", input, "1", output},
                     output);
  std::remove(input.c_str());
}
BENCHMARK(BM_Numpy_Lumbrest_Grid)->ArgName("kx_max")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
