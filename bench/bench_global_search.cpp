// The annealing cost of the global searches on 2000 reflections of a
// 20-atom P 21/c phase (neutrons, the scattering factors in the search's
// cache):
//   - Sa_Cost: the intensities of every reflection from the cache, the
//     scale fitted, R(F^2) (one evaluation per iteration, as a trial move);
//   - numpy's vectorised structure factor and R on the same cached factors
//     (bench/search_cost_numpy.py, timed inside Python, median of its
//     passes), in the same run; "relative_R" compares the two costs,
//     "cpu_ms" is numpy's processor time per cost.
// Figures and ratios are in the notes of the change that brought them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/global_search/global_search.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "os/os.h"

namespace {

using namespace Data_Model;
namespace gs = Global_Search;

constexpr int Atom_Count = 20;
constexpr int Reflections = 2000;

// Slots run downward: first is the highest index and last the lowest, so loops go from first down
// to last and the count is first - last + 1.
struct Search_Phase {
  int first = 0, last = 0;
  float sum_obs = 0;
};

// Extinctions of P 21/c with b unique: h0l needs l even for the glide plane and 0k0 needs k even
// for the screw axis. So (1,0,1) and (0,3,0) are left out, while (1,0,2) and (0,2,0) stay.
bool Absent(int h, int k, int l) { return (k == 0 && l % 2 != 0) || (h == 0 && l == 0 && k % 2 != 0); }

// Fills the engine's global records and arrays and returns just the slot range and the sum of the
// observed values. The fixed seed gives both benchmarks the same atoms and intensities, without
// which their costs could not be compared.
Search_Phase Build() {
  Run_Services::Message_Sink::Set_Echo(false);
  std::mt19937 random(20261227u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Engine_Test::Phase_Setup phase;
  phase.symbol = "P 1 21/c 1";
  phase.cell = {11.2f, 13.1f, 14.3f, 90, 101.5f, 90};
  phase.jtyp = 1;
  const char* types[] = {"Fe", "O", "C", "N", "Mn"};
  for (int a = 0; a < Atom_Count; ++a)
    phase.sites.push_back({std::string(types[a % 5]) + std::to_string(a + 1), types[a % 5], unit(random),
                           unit(random), unit(random), 0.3f + unit(random)});
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Engine_Test::Build_Calculation({phase}, {pattern},
                                 {.NPAT = 1,
                                  .MaxPOINT = Atom_Count * Reflections,
                                  .MaxREFLT = Reflections + 10,
                                  .MaxPARAM = 10,
                                  .MaxOVERL = 5});
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = 4, pp.Jtyp = 1, pp.Lambda = 1.2f, pp.RMua = 1.0f, pp.RMub = 0.0f;
  Phase(1).Ext_Model = 0;
  Global().ICRYG = 3;
  Global().Nscalef = 1;
  Global().Accept_Negative = false;
  Dynamic_Arrays& A = Arrays();
  Search_Phase s;
  const gs::Metric m = gs::Reciprocal_Metric(Run_Pattern_Calculation(1), 1);
  int n = 0;
  // The limits on n end all three loops at once. Index h = 0 gives 434 reflections and each later
  // h 449, so the 2000th is reached within h = 4, at (4,7,2).
  for (int h = 0; h <= 12 && n < Reflections; ++h)
    for (int k = 0; k <= 14 && n < Reflections; ++k)
      for (int l = -15; l <= 15 && n < Reflections; ++l) {
        // For h = 0 and k = 0 only positive l passes, which drops the origin and the Friedel mates
        // of the 00l row.
        if ((h == 0 && (k < 0 || (k == 0 && l <= 0))) || Absent(h, k, l)) continue;
        // Slots are filled from the top down: with MaxREFLT = 2010 the first reflection goes to
        // 2010 and the 2000th to 11.
        const int slot = Limits().MaxREFLT - n;
        ++n;
        A.IREFS(slot, 1) = Reflection_Terms::Encode_Reflection({1, 1, h, k, l});
        A.ICOD(slot, 1) = 1;
        A.IHKL(slot, 1) = 0;
        A.FOBS(slot, 1) = 100.0f * unit(random);
        A.SIGM(slot, 1) = 1.0f;
        // Stl2 gives the squared value and its root is stored here, so a reader that needs the
        // square must multiply it back, as the reflection file below does.
        A.REFS(slot, 4, 1) = std::sqrt(gs::Stl2(m, {float(h), float(k), float(l)}));
        s.sum_obs += A.FOBS(slot, 1);
      }
  pp.Int_Stats.NREF_INT = n;
  s.first = Limits().MaxREFLT;
  s.last = Limits().MaxREFLT - n + 1;
  // Needs the filled slots, as it is given their range. Called here, it stays outside the timed
  // loops.
  gs::Natm_Nref_Check(Run_Pattern_Calculation(1), 1, 0, s.first, s.last, m);
  return s;
}

void BM_Sa_Cost(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Search_Phase s = Build();
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  for (auto _ : state) {
    const float r = gs::Sa_Cost(Records(), c, 1, 0, s.first, s.last, s.sum_obs);
    benchmark::DoNotOptimize(r);
  }
  state.counters["reflections"] = s.first - s.last + 1;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sa_Cost)->Unit(benchmark::kMillisecond);

// Computes the engine's cost once, untimed, then writes the same atoms, operators and reflections
// as text for the Python script to time its own cost on.
void BM_Numpy_Search_Cost(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Search_Phase s = Build();
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  Phase_Pattern(1, 1).Phase_Values[1] = 1.0f;
  const double ours = gs::Sa_Cost(Records(), c, 1, 0, s.first, s.last, s.sum_obs);
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_sa_") + name);
  };
  const std::string phase = temporary("phase.txt"), reflections = temporary("reflections.txt"),
                    output = temporary("numpy.txt");
  {
    // The inner block closes both streams, so the files are complete on disk before Python opens
    // them.
    std::ofstream f(phase);
    // Nine significant digits are enough for a float to survive the trip through text unchanged.
    f.precision(9);
    for (const auto& op : Phase(1).Phase_SpaceGroup.Operators) {
      f << "op";
      for (const auto& row : op.Rotation)
        for (int v : row) f << ' ' << v;
      for (double v : op.Translation) f << ' ' << v;
      f << '\n';
    }
    const Dynamic_Arrays& A = Arrays();
    for (int j = 1; j <= Phase(1).Nat; ++j) {
      const auto& v = Atom(j).Atom_Values;
      f << "atom " << v[1] << ' ' << v[2] << ' ' << v[3] << ' ' << v[4] << ' ' << v[5] << ' '
        << A.VAR(j, 1) << '\n';
    }
    std::ofstream g(reflections);
    g.precision(9);
    for (int m = s.first; m >= s.last; --m) {
      const auto code = Reflection_Terms::Decode_Reflection(A.IREFS(m, 1));
      g << code.h << ' ' << code.k << ' ' << code.l << ' ' << A.REFS(m, 4, 1) * A.REFS(m, 4, 1) << ' '
        << A.FOBS(m, 1) << '\n';
    }
  }
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/search_cost_numpy.py";
  for (auto _ : state) {
    const int status = OS::Run_Program({"/usr/bin/python3", script, phase, reflections, "5", output}, true);
    double seconds = 0, r = 0, cpu_seconds = 0;
    long count = 0;
    std::ifstream in(output);
    // All four numbers must parse. On failure the loop is left by break rather than return, so the
    // temporary files are still removed below.
    if (status != 0 || !(in >> seconds >> count >> r >> cpu_seconds)) {
      state.SkipWithError("python3-numpy is not available");
      break;
    }
    // The script's own seconds become the iteration time, which keeps the interpreter's start-up
    // out of the result.
    state.SetIterationTime(seconds);
    state.counters["reflections"] = static_cast<double>(count);
    // Relative to numpy's value: costs of 0.505 here and 0.500 there would give 0.01.
    state.counters["relative_R"] = std::abs(ours - r) / r;
    state.counters["cpu_ms"] = 1e3 * cpu_seconds;
  }
  // The result of remove is ignored, so an output file that was never written does no harm.
  for (const std::string& f : {phase, reflections, output}) std::remove(f.c_str());
}
// Each iteration starts a Python process, so the count is fixed at three instead of being left to
// the library's minimum time.
BENCHMARK(BM_Numpy_Search_Cost)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
