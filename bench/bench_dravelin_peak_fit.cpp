// The plotter's constant-wavelength profile fit at the size of real work:
// 20 K-alpha doublets over 10 000 points (47 free parameters: background
// line, U, V, W, Eta0, X and each peak's position and intensity), from the
// same starting values as the yardstick beside it in the same run:
// scipy.optimize.curve_fit of the same numpy model by
// bench/cw_peak_fit_scipy.py, which also writes the pattern (median of its
// repeats; the Python start-up is not counted), and cfityk from the same
// start.  relative_sum compares the final chi2.  Below, the hkl generator
// beside gemmi.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numpy_reference.h"
#include "os/os.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/hklgen.h"
#include "plotter/dravelin/peak_fit_cw.h"
#include "text_math/file_units.h"

namespace {

std::string path_of(const std::string& name) {
  return OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_" + std::to_string(::getpid()) + "_" + name);
}

struct Pattern {
  std::vector<float> start, x, y, w;
  bool ready = false;
};

// The yardstick's run: it writes the pattern and times scipy.
const Pattern& Bench_Pattern() {
  static Pattern p = [] {
    Pattern q;
    const std::vector<std::string> command = {"/usr/bin/python3",
                                              std::string(ORBX_SOURCE_DIR) + "/bench/cw_peak_fit_scipy.py",
                                              path_of("cw.dat"), path_of("scipy.out"), "3"};
    if (OS::Run_Program(command, true) != 0) return q;
    std::ifstream in(path_of("cw.dat"));
    std::string line;
    std::getline(in, line);
    std::istringstream s(line);
    for (float v; s >> v;) q.start.push_back(v);
    for (float x, y, v; in >> x >> y >> v;) {
      q.x.push_back(x);
      q.y.push_back(y);
      q.w.push_back(1.0f / v);
    }
    q.ready = q.start.size() == 47 && q.x.size() == 10000;
    return q;
  }();
  return p;
}

// The fit's vector from the starting values: R = 0.5 and the rest fixed at 0.
void Start_Fit(const Pattern& p) {
  using namespace Dravelin;
  CW_Fit_Work& w = CW_Work();
  w.NB = 2;
  w.Bgr_X = {20.0f, 120.0f};
  w.NPK = 20;
  w.Lambda_Ratio = 1.54439f / 1.54060f;
  w.Asymmetry_On = w.DL_Zero = false;
  w.P.clear();
  ORBX_Fitting::Fit_State& s = w.State;
  s.Param_Count = 11 + 4 * 20;
  std::fill(s.Values.begin(), s.Values.end(), 0.0f);
  std::fill(s.Codes.begin(), s.Codes.end(), std::int16_t{0});
  const auto set = [&s](int k, float v) {
    s.Values[static_cast<std::size_t>(k - 1)] = v;
    s.Codes[static_cast<std::size_t>(k - 1)] = 1;
  };
  s.Values[0] = 0.5f;
  set(10, p.start[0]);
  set(11, p.start[1]);
  for (int k = 0; k < 3; ++k) set(CW_Param::U + k, p.start[static_cast<std::size_t>(2 + k)]);
  set(CW_Param::Eta0, p.start[5]);
  set(CW_Param::X, p.start[6]);
  for (int n = 0; n < 20; ++n) {
    set(12 + 4 * n, p.start[static_cast<std::size_t>(7 + 2 * n)]);
    set(13 + 4 * n, p.start[static_cast<std::size_t>(8 + 2 * n)]);
  }
  Set_XRay_Param_Names(2, 20);
  w.Conditions = ORBX_Fitting::Fit_Conditions{};
  w.Conditions.Cycles = 50;
  w.Conditions.Corr_Threshold = 50;
}

double Our_Chi2 = 0;

void BM_CW_Peak_Fit_20_Doublets(benchmark::State& state) {
  const Pattern& p = Bench_Pattern();
  if (!p.ready) {
    state.SkipWithError("the pattern could not be made (python3-scipy)");
    return;
  }
  const int unit = File_Units::Free_Unit();
  File_Units::Open(unit, path_of("fit.out"), {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
  std::vector<std::string> lines(400);
  for (auto _ : state) {
    state.PauseTiming();
    Start_Fit(p);
    std::vector<float> w = p.w, yc(p.x.size(), 0.0f);
    state.ResumeTiming();
    Dravelin::CW_Fit_Work& work = Dravelin::CW_Work();
    ORBX_Fitting::Marquardt_Fit_Driver(Dravelin::XRay_Profile_Model, p.x, p.y, w, yc,
                                       static_cast<int>(p.x.size()), work.Conditions, work.State, unit, work.Chi2,
                                       lines);
    if (!work.Conditions.Converged) state.SkipWithError("the fit did not converge");
    Our_Chi2 = static_cast<double>(work.Chi2) * (static_cast<double>(p.x.size()) - 47.0);
  }
  state.counters["chi2"] = Our_Chi2;
  File_Units::Close(unit, true);
}
BENCHMARK(BM_CW_Peak_Fit_20_Doublets)->Unit(benchmark::kMillisecond)->Iterations(5);

// scipy's figures from the same run's yardstick (read, not run again).
void BM_Scipy_Curve_Fit_20_Doublets(benchmark::State& state) {
  if (!Bench_Pattern().ready) {
    state.SkipWithError("python3-scipy is not available");
    return;
  }
  for (auto _ : state) {
    double seconds = 0, chi2 = 0, cpu = 0;
    long nfev = 0;
    std::ifstream in(path_of("scipy.out"));
    if (!(in >> seconds >> nfev >> chi2 >> cpu)) {
      state.SkipWithError("no result from the yardstick");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["nfev"] = static_cast<double>(nfev);
    state.counters["relative_sum"] = Our_Chi2 > 0 ? std::abs(Our_Chi2 - chi2) / chi2 : -1.0;
    state.counters["cpu_ms"] = 1e3 * cpu;
  }
}
BENCHMARK(BM_Scipy_Curve_Fit_20_Doublets)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// cfityk on the same pattern from the same start (bench/cw_peak_fit_cfityk.py:
// the fit alone, a run without the fit subtracted; no errors printed).
void BM_Cfityk_20_Doublets(benchmark::State& state) {
  if (!Bench_Pattern().ready) {
    state.SkipWithError("python3-scipy is not available");
    return;
  }
  Bench::Run_Numpy_Reference(state,
                             {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/cw_peak_fit_cfityk.py",
                              path_of("cw.dat"), path_of("cfityk.out"), "3"},
                             path_of("cfityk.out"), "unused", Our_Chi2);
  std::remove(path_of("cfityk.out").c_str());
}
BENCHMARK(BM_Cfityk_20_Doublets)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

struct Remove_Files {
  ~Remove_Files() {
    std::remove(path_of("cw.dat").c_str());
    std::remove(path_of("scipy.out").c_str());
  }
} remove_files;

}  // namespace

namespace {

// The hkl generator's pass of one track-bar step: about 2 000 reflections
// of a P 1 21/c 1 cell between 2theta 10 and 110 degrees at 1.5406 A, as
// marks with their heights and labels; beside it gemmi making the same
// list (bench/hklgen_gemmi.py, the median of its repeats).
double Our_Tick_Sum = 0;

void BM_HklGen_Track_Bar_Step(benchmark::State& state) {
  Dravelin::HklGen_State().Symbol = "P 1 21/c 1";
  Dravelin::HklGen_State().Cell = {10.2f, 14.6f, 11.1f, 90.0f, 101.3f, 90.0f};
  ORBX_Powder_Data::Diffraction_Pattern first;
  for (int i = 0; i < 5000; ++i) {
    first.X.push_back(5.0f + 0.022f * static_cast<float>(i));
    first.Y.push_back(static_cast<float>(100 + i % 97));
  }
  first.Npts = 5000;
  first.Lambda1 = 1.5406f;
  for (auto _ : state) {
    int error = 0;
    std::string message;
    Dravelin::HklGen_Generate_Marks("2theta", 10.0f, 110.0f, first, error, message);
    if (error != 0) state.SkipWithError(message.c_str());
  }
  const auto& g = Dravelin::Generated_Reflections();
  Our_Tick_Sum = 0;
  for (int i = 0; i < g.N_Refl; ++i) Our_Tick_Sum += g.Position[static_cast<std::size_t>(i)];
  state.counters["reflections"] = g.N_Refl;
}
BENCHMARK(BM_HklGen_Track_Bar_Step)->Unit(benchmark::kMicrosecond);

void BM_Gemmi_Same_List(benchmark::State& state) {
  Bench::Run_Numpy_Reference(state,
                             {"/usr/bin/python3", std::string(ORBX_SOURCE_DIR) + "/bench/hklgen_gemmi.py",
                              path_of("gemmi.out"), "50"},
                             path_of("gemmi.out"), "reflections", Our_Tick_Sum);
  std::remove(path_of("gemmi.out").c_str());
}
BENCHMARK(BM_Gemmi_Same_List)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
