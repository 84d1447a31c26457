// The set-up of the reflections of a powder phase: F d -3 m with a = 25
// angstrom, to 2theta = 150 degrees at 1.54 angstrom, X-rays in
// Bragg-Brentano geometry, profile 7 (positions, codes, Lorentz-
// polarisation factors, TCH widths), as Generate_Phase_Reflections makes
// them: the hkl list, the set-up of each reflection and the order.
// BM_Set_Up_Only repeats the set-up alone over the generated list.  Beside
// them, in the same run, the same list set up by gemmi and numpy
// (bench/reflection_setup_numpy.py, timed inside Python, median of its
// repeats; the Python start-up is not counted).  The counter
// "per_reflection" (seconds per reflection, shown with its SI prefix) is
// the figure of the notes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run_services/message_sink.h"
#include "engine/setup_base/init_globals.h"
#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
constexpr int Capacity = 4000;

void Set_Up_Phase() {
  Run_Services::Message_Sink::Set_Echo(false);
  Deallocate_Arrays();
  Limits() = {.NPAT = 1, .MaxPOINT = 100, .MaxREFLT = Capacity, .MaxPARAM = 10, .MaxOVERL = 10};
  Allocate_Arrays();
  Run_Setup::Init_Globals();
  Global().NPATT = 1;
  Global().NPHASE = 1;
  Pattern_Record& p = Pattern(1);
  p.IXUNIT = 0, p.JOBTYP = 0, p.ILOR = 0, p.Cthm = 0.8f;
  p.Lambda1 = 1.54f, p.Lambda2 = 0.0f;
  p.Thmin = 5.0f, p.Thmax = 150.0f;
  Phase_Record& ph = Phase(1);
  ph.SG_Symbol = "F d -3 m";
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(ph.SG_Symbol, group);
  ph.Phase_SpaceGroup = group;
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({25.0f, 25.0f, 25.0f}, {90.0f, 90.0f, 90.0f}, cell);
  ph.Phase_Cell = cell;
  Phase_Pattern(1, 1).Npr = 7;  // U, V, W, X of the defaults
}

void BM_Generate_Phase_Reflections(benchmark::State& state) {
  Set_Up_Phase();
  int n = 0;
  for (auto _ : state) {
    Reflection_Lists::Generate_Phase_Reflections(1, Capacity, 1);
    n = Phase_Pattern(1, 1).Reflection_Counts;
    benchmark::DoNotOptimize(Arrays().REFS(1, 2, 1));
  }
  state.counters["reflections"] = n;
  state.counters["per_reflection"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Generate_Phase_Reflections)->Unit(benchmark::kMicrosecond);

void BM_Set_Up_Only(benchmark::State& state) {
  Set_Up_Phase();
  Reflection_Lists::Generate_Phase_Reflections(1, Capacity, 1);
  const int n = Phase_Pattern(1, 1).Reflection_Counts;
  std::vector<Reflection_Lists::Entry_Candidate> list;
  const auto& cell = Phase(1).Phase_Cell;
  for (int i = 1; i <= n; ++i) {
    const int a = std::abs(Arrays().IREFS(i, 1));
    Reflection_Lists::Entry_Candidate e;
    e.h = {(a / 65536) % 256 - 128, (a / 256) % 256 - 128, a % 256 - 128};
    e.H = {static_cast<float>(e.h[0]), static_cast<float>(e.h[1]), static_cast<float>(e.h[2])};
    e.mult = Arrays().MLT(i, 1);
    e.s = ORBX_Hkl::Hkl_Length_Real(e.H, cell);
    list.push_back(e);
  }
  for (auto _ : state) {
    Reflection_Lists::Entry_Context ctx;
    ctx.xmin = 5.0f, ctx.xmax = 179.0f;
    for (const auto& e : list) Reflection_Lists::Set_Reflection_Entry(e, ctx);
    benchmark::DoNotOptimize(Arrays().REFS(1, 1, 1));
  }
  state.counters["reflections"] = n;
  state.counters["per_reflection"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Set_Up_Only)->Unit(benchmark::kMicrosecond);

// One call of the helper per iteration; its median is the iteration time.
void BM_Numpy_Set_Up(benchmark::State& state) {
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/reflection_setup_numpy.py";
  const std::string output = OS::Join_Path(OS::Temporary_Directory(), "orbx_bench_setup_numpy");
  for (auto _ : state) {
    const int status = OS::Run_Program({"/usr/bin/python3", script, "25", output}, true);
    double seconds = 0;
    long count = 0;
    std::ifstream in(output);
    if (status != 0 || !(in >> seconds >> count)) {
      state.SkipWithError("python3-gemmi or numpy is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["reflections"] = static_cast<double>(count);
    state.counters["per_reflection"] = seconds / static_cast<double>(count);
  }
  std::remove(output.c_str());
}
BENCHMARK(BM_Numpy_Set_Up)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace
