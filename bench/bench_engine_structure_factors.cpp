// Structure factors of the refinement engine on a large structure.
//
// A P 1 structure of 500 atoms (C, N, O, S, Fe at random positions, B
// between 0.5 and 2.5; a = 19.5, b = 21.0, c = 22.5 angstrom, 88, 96, 102
// degrees) and its unique reflections to d = 1 angstrom (Friedel's law),
// X-rays without anomalous terms: |F|^2 of every reflection
//   - by the engine, with no refined parameter (values only);
//   - by the engine with x, y, z and B of every atom refined (2000
//     derivatives per reflection, as a cycle computes them);
//   - by gemmi's StructureFactorCalculatorX on the same sites and the same
//     reflections, in the same run, timed inside Python by
//     bench/structure_factors_gemmi.py (median of its passes; one Python
//     call per reflection, the start-up not counted); its counter
//     "cpu_ms" is the processor time of a pass, to set beside the engine's
//     CPU column when the machine is loaded.
// The counter "relative_sum" is the relative difference of the sums of
// |F|^2 of the engine and of gemmi (the same calculation, two programs).
//
// Measured on the development machine (RelWithDebInfo, g++ 12, shared):
//   see the closing note of the engine's structure-factor work.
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
#include "engine/data_model/phase_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine/tests/support/calculation_fixture.h"
#include "gemmi_structure_factors.h"
#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"

namespace {

using namespace Data_Model;

constexpr int Atoms = 500;
constexpr float Smax = 0.5f;  // d = 1 angstrom
const std::array<float, 6> Cell{19.5f, 21.0f, 22.5f, 88.0f, 96.0f, 102.0f};

struct Large_Structure {
  std::vector<Engine_Test::Site> sites;
  std::vector<ORBX_Hkl::Int3> hkl;
  std::vector<float> s2;
};

// The structure in the engine's records (refined: x, y, z, B of every
// atom) and its reflections.
Large_Structure Build(bool refined) {
  Run_Services::Message_Sink::Set_Echo(false);
  Large_Structure s;
  std::mt19937 random(20240611u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const char* elements[] = {"C", "N", "O", "S", "Fe"};
  for (int a = 0; a < Atoms; ++a) {
    Engine_Test::Site site;
    site.typ = elements[a % 5];
    site.label = site.typ + std::to_string(a + 1);
    site.x = unit(random), site.y = unit(random), site.z = unit(random);
    site.biso = 0.5f + 2.0f * unit(random);
    s.sites.push_back(site);
  }
  Engine_Test::Phase_Setup phase{"P 1", Cell, s.sites};
  Engine_Test::Pattern_Setup pattern;
  Engine_Test::Build_Calculation(
      {phase}, {pattern},
      {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 40000, .MaxPARAM = 4 * Atoms + 1, .MaxOVERL = 5});
  Species_Table_Record& sp = Pattern(1).Species;
  for (int i = 1; i <= sp.Count; ++i) sp.Real_Part[i] = sp.Imag_Part[i] = 0.0f;
  if (refined)
    for (int a = 1; a <= Atoms; ++a)
      for (int slot = 1; slot <= 4; ++slot) Engine_Test::Refine_Atom(a, slot);
  ORBX_Hkl::Reflection_Array list;
  ORBX_Hkl::Generate_Hkl_Sorted_Alloc(Phase(1).Phase_Cell, Phase(1).Phase_SpaceGroup, true, 0.0f,
                                      Smax, "s", Limits().MaxREFLT, list);
  for (int r = 0; r < list.NRef; ++r) {
    const auto& ref = list.Ref[static_cast<std::size_t>(r)];
    s.hkl.push_back(ref.H);
    s.s2.push_back(ref.S * ref.S);
  }
  return s;
}

// The sum of |F|^2 over the reflections.
double Engine_Pass(const Large_Structure& s, Structure_Factors::Sf_Workspace& work) {
  const Phase_Record& ph = Phase(1);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(1);
  double sum = 0;
  for (std::size_t r = 0; r < s.hkl.size(); ++r) {
    const auto& h = s.hkl[r];
    float f2 = 0.0f;
    Structure_Factors::Object_Phase_Sf(
        calc, static_cast<int>(r) + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
        {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, s.s2[r], f2,
        &work);
    sum += f2;
  }
  return sum;
}

void BM_Engine_Structure_Factors(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Large_Structure s = Build(state.range(0) != 0);
  Structure_Factors::Sf_Workspace work;
  double sum = 0;
  for (auto _ : state) {
    sum = Engine_Pass(s, work);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reflections"] = static_cast<double>(s.hkl.size());
  state.counters["derivatives"] = Global().NREF_Count;
}
BENCHMARK(BM_Engine_Structure_Factors)
    ->ArgName("refined")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// One call of the helper per iteration; its median is the iteration time.
void BM_Gemmi_Structure_Factors(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Large_Structure s = Build(false);
  Structure_Factors::Sf_Workspace work;
  const double ours = Engine_Pass(s, work);
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_sf_") + name);
  };
  const std::string sites = temporary("sites.txt"), reflections = temporary("reflections.txt"),
                    output = temporary("gemmi.txt");
  {
    std::ofstream f(sites);
    for (float v : Cell) f << v << ' ';
    f << '\n';
    for (const auto& a : s.sites)
      f << a.label << ' ' << a.typ << ' ' << a.x << ' ' << a.y << ' ' << a.z << ' ' << a.biso
        << '\n';
    std::ofstream g(reflections);
    for (const auto& h : s.hkl) g << h[0] << ' ' << h[1] << ' ' << h[2] << '\n';
  }
  Bench_Support::Time_Gemmi_Structure_Factors(state, sites, reflections, output, ours);
}
BENCHMARK(BM_Gemmi_Structure_Factors)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
