// One least-squares cycle of single-crystal intensities.
//
// A P 21/c structure of 100 atoms (C, N, O, Fe at random positions, B
// between 0.5 and 2.5; a = 11.2, b = 13.5, c = 15.8 angstrom, beta = 101
// degrees), X-rays without anomalous terms, its first 20 000 unique
// reflections by sin(theta)/lambda as integrated intensities, x, y, z and B
// of 50 atoms refined (200 parameters):
//   Sxtal_Cycle              Calc_Sxtal_Intensities_Deriv: structure factors
//                            with their derivatives, extinction, scale and
//                            the normal equations, as a cycle runs it
//   Sxtal_Structure_Factors/refined   |F|^2 of every reflection through the
//                            single-crystal dispatch (0: values only, 1:
//                            with the 200 derivatives)
//   Gemmi_Structure_Factors  gemmi's StructureFactorCalculatorX on the same
//                            structure (its 400 sites of the cell in P 1)
//                            and reflections, timed inside Python by
//                            bench/structure_factors_gemmi.py; "relative_sum"
//                            compares the sums of |F|^2 of both
//   Accumulation             the cycle's normal-equation terms alone on the
//                            Jacobian of the cycle (20 000 rows of 200)
//   Ssyrk                    OpenBLAS ssyrk (upper triangle of J^T W J) and
//                            sgemv (J^T W r) on the same Jacobian
//
// Measured on the development machine (RelWithDebInfo, g++ 12, shared and
// loaded, OPENBLAS_NUM_THREADS=1): Sxtal_Cycle 301 ms; structure factors
// 90 ms (values) and 175 ms (with derivatives) beside gemmi's 391 ms (4.4x
// ahead, relative_sum 1e-6); Accumulation 142 ms beside OpenBLAS's 21.5 ms
// (6.6x behind: the profiles' per-observation terms, not blocked).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "gemmi_structure_factors.h"
#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"

extern "C" {
void ssyrk_(const char* uplo, const char* trans, const int* n, const int* k, const float* alpha,
            const float* a, const int* lda, const float* beta, float* c, const int* ldc,
            std::size_t, std::size_t);
void sgemv_(const char* trans, const int* m, const int* n, const float* alpha, const float* a,
            const int* lda, const float* x, const int* incx, const float* beta, float* y,
            const int* incy, std::size_t);
}

namespace {

using namespace Data_Model;
namespace sx = Sxtal_Intensities;

constexpr int Atoms = 100, Refined_Atoms = 50, Reflections = 20000;
const std::array<float, 6> Cell{11.2f, 13.5f, 15.8f, 90.0f, 101.0f, 90.0f};

struct Structure {
  std::vector<Engine_Test::Site> sites;
  std::vector<ORBX_Hkl::Int3> hkl;
};

Structure Build(bool refined) {
  Run_Services::Message_Sink::Set_Echo(false);
  Structure s;
  std::mt19937 random(20261227u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const char* elements[] = {"C", "N", "O", "Fe"};
  for (int a = 0; a < Atoms; ++a) {
    Engine_Test::Site site;
    site.typ = elements[a % 4];
    site.label = site.typ + std::to_string(a + 1);
    site.x = unit(random), site.y = unit(random), site.z = unit(random);
    site.biso = 0.5f + 2.0f * unit(random);
    s.sites.push_back(site);
  }
  Engine_Test::Phase_Setup phase{"P 1 21/c 1", Cell, s.sites};
  Engine_Test::Pattern_Setup pattern;
  Engine_Test::Build_Calculation({phase}, {pattern},
                                 {.NPAT = 1, .MaxPOINT = Reflections + 10, .MaxREFLT = Reflections + 10,
                                  .MaxPARAM = 4 * Refined_Atoms + 1, .MaxOVERL = 5});
  Species_Table_Record& sp = Pattern(1).Species;
  for (int i = 1; i <= sp.Count; ++i) sp.Real_Part[i] = sp.Imag_Part[i] = 0.0f;
  if (refined)
    for (int a = 1; a <= Refined_Atoms; ++a)
      for (int slot = 1; slot <= 4; ++slot) Engine_Test::Refine_Atom(a, slot);
  ORBX_Hkl::Reflection_Array list;
  ORBX_Hkl::Generate_Hkl_Sorted_Alloc(Phase(1).Phase_Cell, Phase(1).Phase_SpaceGroup, true, 0.0f,
                                      1.05f, "s", 4 * Reflections, list);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = 4;
  pp.Lambda = 0.71f;
  pp.RMua = 1.0f;
  Pattern(1).W_PAT = 1.0f;
  Global().ICRYG = 1;
  Dynamic_Arrays& A = Arrays();
  for (int r = 0; r < list.NRef && static_cast<int>(s.hkl.size()) < Reflections; ++r) {
    const auto& ref = list.Ref[static_cast<std::size_t>(r)];
    const int n = static_cast<int>(s.hkl.size()) + 1;
    const int slot = Limits().MaxREFLT - n + 1;
    A.IREFS(slot, 1) = Reflection_Terms::Encode_Reflection({1, 1, ref.H[0], ref.H[1], ref.H[2]});
    A.ICOD(slot, 1) = 1;
    A.IWW(slot, 1) = 0;
    A.IHKL(slot, 1) = 0;
    A.FOBS(slot, 1) = 100.0f;
    A.SIGM(slot, 1) = 5.0f;
    A.REFS(slot, 4, 1) = ref.S;
    s.hkl.push_back(ref.H);
  }
  pp.Int_Stats.NREF_INT = static_cast<int>(s.hkl.size());
  return s;
}

void BM_Sxtal_Cycle(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Structure s = Build(true);
  Dynamic_Arrays& A = Arrays();
  for (auto _ : state) {
    A.VX.Fill(0.0f);
    A.RJAC.Fill(0.0f);
    sx::Calc_Sxtal_Intensities_Deriv(Run_Pattern_Calculation(1), Global().NREF_Count);
    benchmark::DoNotOptimize(A.RJAC(1, 1));
  }
  state.counters["reflections"] = static_cast<double>(s.hkl.size());
  state.counters["parameters"] = Global().NREF_Count;
}
BENCHMARK(BM_Sxtal_Cycle)->Unit(benchmark::kMillisecond);

double Dispatch_Pass(const Structure& s) {
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  Structure_Factors::Sf_Workspace work;
  sx::Extinction_Warning warning;
  double sum = 0;
  for (std::size_t r = 0; r < s.hkl.size(); ++r) {
    const auto& h = s.hkl[r];
    const int slot = Limits().MaxREFLT - static_cast<int>(r);
    float f2 = 0.0f;
    sx::Sxtal_Sf_Dispatch(c, slot, 1, {h[0], h[1], h[2]},
                          {static_cast<float>(h[0]), static_cast<float>(h[1]),
                           static_cast<float>(h[2])},
                          Arrays().REFS(slot, 4, 1) * Arrays().REFS(slot, 4, 1), f2, work, warning);
    sum += f2;
  }
  return sum;
}

void BM_Sxtal_Structure_Factors(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Structure s = Build(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(Dispatch_Pass(s));
  state.counters["reflections"] = static_cast<double>(s.hkl.size());
  state.counters["derivatives"] = Global().NREF_Count;
}
BENCHMARK(BM_Sxtal_Structure_Factors)
    ->ArgName("refined")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_Gemmi_Structure_Factors(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Structure s = Build(false);
  const double ours = Dispatch_Pass(s);
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_sx_") + name);
  };
  const std::string sites = temporary("sites.txt"), reflections = temporary("reflections.txt"),
                    output = temporary("gemmi.txt");
  {
    // The cell's sites in P 1: x y z, -x y+1/2 -z+1/2, -x -y -z, x -y+1/2 z+1/2.
    std::ofstream f(sites);
    for (float v : Cell) f << v << ' ';
    f << '\n';
    for (const auto& a : s.sites) {
      const float images[4][3] = {{a.x, a.y, a.z},
                                  {-a.x, a.y + 0.5f, -a.z + 0.5f},
                                  {-a.x, -a.y, -a.z},
                                  {a.x, -a.y + 0.5f, a.z + 0.5f}};
      for (int i = 0; i < 4; ++i)
        f << a.label << '_' << i << ' ' << a.typ << ' ' << images[i][0] << ' ' << images[i][1]
          << ' ' << images[i][2] << ' ' << a.biso << '\n';
    }
    std::ofstream g(reflections);
    for (const auto& h : s.hkl) g << h[0] << ' ' << h[1] << ' ' << h[2] << '\n';
  }
  Bench_Support::Time_Gemmi_Structure_Factors(state, sites, reflections, output, ours);
}
BENCHMARK(BM_Gemmi_Structure_Factors)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The cycle's Jacobian: one row of derivatives, its weight and residual per
// observation.
struct Jacobian {
  int rows = 0, n = 0;
  std::vector<float> d;  // row-major rows x n
  std::vector<float> w, r;
};

Jacobian Cycle_Jacobian() {
  Jacobian j;
  j.n = Global().NREF_Count;
  sx::Calculate_Observations(Run_Pattern_Calculation(1), j.n, false,
                                       [&](const sx::Observation& o) {
                                         j.d.insert(j.d.end(), o.derivatives.begin(),
                                                    o.derivatives.end());
                                         j.w.push_back(o.w);
                                         j.r.push_back(o.fo - o.G);
                                         ++j.rows;
                                       });
  return j;
}

void BM_Accumulation(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  Build(true);
  const Jacobian j = Cycle_Jacobian();
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  // The observations of the cycle handed on as the calculation hands them,
  // into the engine's accumulation of the normal equations.
  const auto observations = [&](const Sxtal_Intensities::Observation_Sink& sink) {
    for (int row = 0; row < j.rows; ++row)
      sink({.slot = row + 1,
            .fo = j.r[static_cast<std::size_t>(row)],
            .G = 0.0f,
            .w = j.w[static_cast<std::size_t>(row)],
            .derivatives =
                std::span<const float>(j.d.data() + static_cast<std::size_t>(row) * j.n, j.n)});
    return Sxtal_Intensities::Extinction_Warning{};
  };
  for (auto _ : state) {
    Arrays().VX.Fill(0.0f);
    Arrays().RJAC.Fill(0.0f);
    Sxtal_Intensities::Add_Observations_To_Normal_Equations(c, j.n, observations);
    benchmark::DoNotOptimize(Arrays().RJAC(1, 1));
  }
  state.counters["rows"] = j.rows;
  state.counters["parameters"] = j.n;
}
BENCHMARK(BM_Accumulation)->Unit(benchmark::kMillisecond);

void BM_Ssyrk(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  Build(true);
  const Jacobian j = Cycle_Jacobian();
  // Column-major k x n (k rows): A(row, q) = sqrt(w) d, and the weighted
  // residuals sqrt(w) r.
  const int n = j.n, k = j.rows;
  std::vector<float> a(static_cast<std::size_t>(n) * k), x(static_cast<std::size_t>(k));
  for (int row = 0; row < k; ++row) {
    const float s = std::sqrt(j.w[static_cast<std::size_t>(row)]);
    x[static_cast<std::size_t>(row)] = s * j.r[static_cast<std::size_t>(row)];
    for (int q = 0; q < n; ++q)
      a[static_cast<std::size_t>(q) * k + row] = s * j.d[static_cast<std::size_t>(row) * n + q];
  }
  std::vector<float> c(static_cast<std::size_t>(n) * n), y(static_cast<std::size_t>(n));
  const float one = 1.0f, zero = 0.0f;
  const int inc = 1;
  for (auto _ : state) {
    ssyrk_("U", "T", &n, &k, &one, a.data(), &k, &zero, c.data(), &n, 1, 1);
    sgemv_("T", &k, &n, &one, a.data(), &k, x.data(), &inc, &zero, y.data(), &inc, 1);
    benchmark::DoNotOptimize(c.data());
  }
  state.counters["rows"] = k;
  state.counters["parameters"] = n;
}
BENCHMARK(BM_Ssyrk)->Unit(benchmark::kMillisecond);

}  // namespace
