// One least-squares cycle of a time-of-flight pattern: 20 000 points, three
// phases (NaCl, MgO, CaF2; neutrons, profile 9 with its Lorentzian part),
// 60 refined parameters (per phase scale, cell, the Gaussian and
// Lorentzian terms, the four exponential terms and the atoms' B; the zero,
// Dtt2 and twelve background terms), the peak parameters of every
// reflection, the point sums and the normal equations on the point stage's
// threads (KESTRANO_THREADS, else the machine's processors):
//   - BM_Tof_Cycle: the engine's cycle, derivatives and normal equations;
//   - BM_Numpy_Tof_Profile: numpy evaluating the same profile (values only,
//     no derivatives) of the same reflections at every point of their
//     windows and summing the pattern (bench/tof_profile_numpy.py, timed
//     inside Python, median of its passes), in the same run;
//     "relative_sum" compares numpy's sum of the peaks with the engine's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "numpy_reference.h"
#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"

namespace {

using namespace Data_Model;

constexpr int Points = 20000;

// Leaves its result in the engine's shared records and arrays, where Cycle() and both benchmarks
// find it, so it has to run before them. Build_Calculation comes first because it sets the limits
// and the phases that the later steps fill in.
void Build() {
  Run_Services::Message_Sink::Set_Echo(false);
  // The first atom sits at the origin, the second at (bx, bx, bx): 0.5 gives the rock-salt
  // arrangement, 0.25 the fluorite one with two anions per cation.
  const auto phase = [](const char* a_site, const char* b_site, float a, float bx) {
    return Engine_Test::Phase_Setup{"F m -3 m",
                                    {a, a, a, 90, 90, 90},
                                    {{std::string(a_site) + "1", a_site, 0, 0, 0, 0.6f},
                                     {std::string(b_site) + "1", b_site, bx, bx, bx, 0.8f}},
                                    0,
                                    9,
                                    1,
                                    1.0f};
  };
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  Engine_Test::Build_Calculation(
      {phase("Na", "Cl", 5.6402f, 0.5f), phase("Mg", "O", 4.2112f, 0.5f),
       phase("Ca", "F", 5.4626f, 0.25f)},
      {pattern}, {.NPAT = 1, .MaxPOINT = Points + 10, .MaxREFLT = 1500, .MaxPARAM = 80,
                  .MaxOVERL = 600});
  Pattern_Record& pr = Pattern(1);
  pr.IXUNIT = X_Unit::Time_Of_Flight;
  pr.NPROF = Profile::Tof_Btb_Gauss;
  // Thmax follows from the step so that the range holds exactly Points values: 5000 + 0.65 * 19999
  // = 17999.35.
  pr.Thmin = 5000.0f, pr.Step = 0.65f, pr.Thmax = 5000.0f + 0.65f * (Points - 1), pr.Wdt = 8.0f;
  auto& G = pr.GLB_Value;
  // G[1], G[2] and G[3] are the constant, linear and quadratic coefficients in d of the peak
  // position; at d = 2 it is 3 + 14000 - 6 = 13997.
  G[1] = 3.0f, G[2] = 7000.0f, G[3] = -1.5f, G[9] = 1.9318517f;
  Engine_Test::Set_Points(1);
  Dynamic_Arrays& A = Arrays();
  for (int i = 1; i <= pr.NPTS; ++i) A.Y(i, 1) = 200.0f, A.VAR(i, 1) = 200.0f;
  int n = 0;
  for (int ph = 1; ph <= 3; ++ph) {
    const Phase_Record& record = Phase(ph);
    ORBX_Hkl::Reflection_Array list;
    ORBX_Hkl::Generate_Hkl_Sorted_Alloc(record.Phase_Cell, record.Phase_SpaceGroup, true, 0.0f,
                                        0.95f, "s", Limits().MaxREFLT, list);
    const int start = n;
    // The list is sorted by s = 1/(2d), so walking it backwards stores each phase by rising d,
    // hence rising time of flight. n runs on across the phases, which share the MaxREFLT slots.
    for (int r = list.NRef - 1; r >= 0; --r) {
      const auto& ref = list.Ref[static_cast<std::size_t>(r)];
      // Guards the division below against s = 0.
      if (ref.S <= 0.0f) continue;
      const float d = 0.5f / ref.S, x = G[2] * d;
      // Keeps positions from 4800 to 17999.35, that is d from about 0.686 to 2.571. The 0.95 limit
      // on s reaches down to d = 0.526 (x = 3684), so this test and not the generated list sets
      // the lower end.
      if (x < pr.Thmin - 200.0f || x > pr.Thmax) continue;
      ++n;
      A.IREFS(n, 1) = Profiles::Encode_Reflection({ph, 1, ref.H[0], ref.H[1], ref.H[2]});
      A.MLT(n, 1) = ref.Mult;
      A.REFS(n, 2, 1) = x;
      // Only the linear term is stored here; the constant and quadratic ones are added where the
      // full position is needed.
      A.REFS(n, 3, 1) = static_cast<float>(ref.Mult) * d * d * d * d;
      // Multiplicity times d^4, the d dependence of the time-of-flight Lorentz factor:
      // multiplicity 8 at d = 2 gives 128.
      A.REFS(n, 4, 1) = d;
      A.FF(n, 1) = 1.0f;
      A.CORR(n, 1) = 1.0f;
    }
    Phase_Pattern(ph, 1).Reflection_Counts = n - start;
    auto& v = Phase_Pattern(ph, 1).Phase_Values;
    v[3] = 3.0f, v[4] = 45.0f, v[5] = 20.0f;
    v[46] = 0.4f, v[47] = 2.5f, v[48] = 0.1f;
    v[14] = 0.0f, v[36] = 0.2f, v[35] = 0.03f, v[37] = 0.006f;
  }
  // The loop above stored the reflections phase by phase. Once they are ordered together, an index
  // no longer tells the phase, which must be decoded from IREFS.
  Reflection_Terms::Order_Reflections(1, Limits().MaxREFLT, 1000);
  pr.Background_Tabulated = true;
  pr.Bkpos = 11000.0f;
  G[14] = 150.0f;
  for (int s = 15; s <= 25; ++s) G[s] = 0.5f / static_cast<float>(s);
  Global().ICRYG = 0;
  // 60 refined parameters.
  for (int ph = 1; ph <= 3; ++ph) {
    for (int slot : {1, 3, 4, 5, 34, 46, 47, 48, 14, 36, 35, 37})
      Engine_Test::Refine_Phase(ph, 1, slot);
    // The cubic cell has one free length: slots 7 and 8 reuse the parameter number returned for
    // slot 6, with factor 1, so a, b and c move together.
    const int m = Engine_Test::Refine_Phase(ph, 1, 6);
    Engine_Test::Refine_Phase(ph, 1, 7, 1.0f, m);
    Engine_Test::Refine_Phase(ph, 1, 8, 1.0f, m);
    // Atoms are numbered through all phases, two in each: phase 2 owns atoms 3 and 4.
    Engine_Test::Refine_Atom(2 * ph - 1, 4);
    Engine_Test::Refine_Atom(2 * ph, 4);
  }
  Engine_Test::Refine_Global(1, 1);
  Engine_Test::Refine_Global(1, 3);
  for (int s = 14; s <= 25; ++s) Engine_Test::Refine_Global(1, s);
  // The sixtieth parameter: 15 per phase (12 slots, the cell, two B) make 45, the two
  // peak-position terms 47, the twelve background terms 59.
  Engine_Test::Refine_Phase(1, 1, 49);
  Profiles::Cycle_State st;
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  // Runs after the ordering, since r indexes the ordered list, and after the profile values are
  // set.
  for (int r = 1; r <= n; ++r) Profiles::Peak_Parameters(c, r, st);
  Profiles::Order_Contributing_Reflections(1, pr.NPTS);
}

// One cycle's pattern stage; returns the sum of the calculated peaks.
double Cycle() {
  Dynamic_Arrays& A = Arrays();
  const int N = Global().NREF_Count;
  // The normal equations are summed into these arrays, so without clearing, each pass would add to
  // the one before. Only the N refined entries and the leading N x N block are cleared, not the
  // full MaxPARAM size.
  std::fill(A.VX.All().begin(), A.VX.All().begin() + N, 0.0f);
  for (int l = 1; l <= N; ++l) std::fill_n(&A.RJAC(1, l), N, 0.0f);
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  Profiles::Cycle_State st;
  Profiles::Tabulate_Background(c);
  Profiles::Point_Stage(c, st);
  double sum = 0;
  for (int i = 1; i <= Pattern(1).NPTS; ++i) sum += A.YC(i, 1);
  return sum;
}

void BM_Tof_Cycle(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  Build();
  // Cycle() applies no shifts to the parameters, so every iteration repeats the same work.
  for (auto _ : state) benchmark::DoNotOptimize(Cycle());
  state.counters["points"] = Pattern(1).NPTS;
  state.counters["reflections"] = Profiles::Pattern_Reflection_Count(1);
  state.counters["refined"] = Global().NREF_Count;
}
BENCHMARK(BM_Tof_Cycle)->Unit(benchmark::kMillisecond);

void BM_Numpy_Tof_Profile(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  Build();
  // Runs the engine once for the reference sum, before the peak parameters are written out for
  // numpy.
  const double ours = Cycle();
  const Dynamic_Arrays& A = Arrays();
  const Pattern_Record& pr = Pattern(1);
  const int nref = Profiles::Pattern_Reflection_Count(1), maxreflt = Limits().MaxREFLT;
  // The window of each reflection: the points whose range holds it.
  std::vector<int> first(static_cast<std::size_t>(nref) + 1, -1), last(first);
  // Turns the ranges per point into windows per reflection, zero-based for numpy: a reflection
  // held by points 10 to 12 gets first = 9 and last = 11. A range starting at 0 marks a point
  // without reflections, and first stays -1 for a reflection that no point holds.
  for (int i = 1; i <= pr.NPTS; ++i) {
    const auto [f, l] = Unpack_KR(A.KR(i, 1), maxreflt);
    for (int k = f; f != 0 && k <= l; ++k) {
      if (first[static_cast<std::size_t>(k)] < 0) first[static_cast<std::size_t>(k)] = i - 1;
      last[static_cast<std::size_t>(k)] = i - 1;
    }
  }
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_tof_") + name);
  };
  const std::string reflections = temporary("reflections.txt"), points = temporary("points.txt"),
                    output = temporary("numpy.txt");
  {
    // The enclosing block closes both streams, so the files are complete on disk before Python
    // starts.
    std::ofstream f(reflections);
    // Nine significant digits are enough to restore any float exactly.
    f.precision(9);
    for (int k = 1; k <= nref; ++k) {
      if (first[static_cast<std::size_t>(k)] < 0) continue;
      const int ph = Profiles::Decode_Reflection(A.IREFS(k, 1)).phase;
      const float d = A.REFS(k, 4, 1);
      const float T = A.REFS(k, 2, 1) + pr.GLB_Value[1] + pr.GLB_Value[3] * d * d;
      // The cast comes first so that the whole product is formed in double.
      const double weight = static_cast<double>(Phase_Pattern(ph, 1).Phase_Values[1]) *
                            A.REFS(k, 3, 1) * A.FF(k, 1) * A.CORR(k, 1);
      // One reflection per line: position, the four peak parameters, weight, then the window with
      // both ends included.
      f << T << ' ' << A.REFS(k, 5, 1) << ' ' << A.REFS(k, 6, 1) << ' ' << A.REFS(k, 1, 1) << ' '
        << A.GAM(k, 1) << ' ' << weight << ' ' << first[static_cast<std::size_t>(k)] << ' '
        << last[static_cast<std::size_t>(k)] << '\n';
    }
    std::ofstream g(points);
    g.precision(9);
    for (int i = 1; i <= pr.NPTS; ++i) g << A.TXV(i, 1) << '\n';
  }
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/tof_profile_numpy.py";
  Bench::Run_Numpy_Reference(state, {"/usr/bin/python3", script, reflections, points, "3", output}, output,
                              "points", ours);
  for (const std::string& f : {reflections, points, output}) std::remove(f.c_str());
}
// Manual time makes the reported figure the one measured inside Python, without the interpreter's
// start-up or the file writing.
BENCHMARK(BM_Numpy_Tof_Profile)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

