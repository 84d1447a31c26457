// Rigid-body structure factors with derivatives on a large structure.
//
// A P 1 phase of ten rigid groups of twenty atoms (C, N, O, S, Fe;
// spherical internal coordinates up to 3 angstrom, random centres and
// orientations, B between 0.5 and 2.5; a = 19.5, b = 21.0, c = 22.5
// angstrom, 88, 96, 102 degrees) and its unique reflections to d = 1
// angstrom (about 19 000), X-rays without anomalous terms: |F|^2 of every
// reflection
//   - by Rigid_Body_Sf with the centres, orientations and every atom's B
//     refined (60 group and 200 atom derivatives per reflection);
//   - by gemmi's StructureFactorCalculatorX on the expanded atoms (the
//     positions the set-up builds), in the same run, through
//     bench/structure_factors_gemmi.py (median of its passes; "cpu_ms" its
//     processor time).
// "relative_sum" is the relative difference of the sums of |F|^2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "gemmi_structure_factors.h"
#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"

namespace {

using namespace Data_Model;

constexpr int Groups = 10, Group_Atoms = 20, Atoms = Groups * Group_Atoms;
constexpr float Smax = 0.5f;
const std::array<float, 6> Cell{19.5f, 21.0f, 22.5f, 88.0f, 96.0f, 102.0f};

struct Rigid_Structure {
  std::vector<ORBX_Hkl::Int3> hkl;
  std::vector<float> s2;
};

Rigid_Structure Build() {
  Run_Services::Message_Sink::Set_Echo(false);
  std::mt19937 random(20261227u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const char* elements[] = {"C", "N", "O", "S", "Fe"};
  Engine_Test::Phase_Setup phase{"P 1", Cell, {}};
  phase.jbt = 4;
  const char* prefixes = "ABCDEFGHIJ";
  for (int g = 0; g < Groups; ++g)
    for (int j = 0; j < Group_Atoms; ++j) {
      Engine_Test::Site site;
      site.typ = elements[(g + j) % 5];
      site.label = std::string(1, prefixes[g]) + std::to_string(j + 1);
      phase.sites.push_back(site);
    }
  Engine_Test::Build_Calculation(
      {phase}, {Engine_Test::Pattern_Setup{}},
      {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 40000, .MaxPARAM = 6 * Groups + Atoms + 1,
       .MaxOVERL = 5});
  ORBX_Cell::Build_Cell_Metrics({Cell[0], Cell[1], Cell[2]}, {Cell[3], Cell[4], Cell[5]},
                                Phase(1).Phase_Cell, "A");
  Species_Table_Record& sp = Pattern(1).Species;
  for (int i = 1; i <= sp.Count; ++i) sp.Real_Part[i] = sp.Imag_Part[i] = 0.0f;
  Rigid_Bodies::Reset_Tables();
  for (int a = 1; a <= Atoms; ++a) {
    auto& v = Atom(a).Atom_Values;
    v = {};
    v[4] = 0.5f + 2.0f * unit(random);
    v[5] = 1.0f;
    v[9] = 0.5f + 2.5f * unit(random), v[10] = 3.14159f * unit(random),
    v[11] = 6.28318f * unit(random);
    Atom(a).Mag = 0;
    Engine_Test::Refine_Atom(a, 4);
    if ((a - 1) % Group_Atoms == 0) {
      v[6] = 1.0f, v[7] = 3.14159f * unit(random), v[8] = 6.28318f * unit(random),
      v[15] = 6.28318f * unit(random);
      v[12] = unit(random), v[13] = unit(random), v[14] = unit(random);
      for (int slot : {7, 8, 12, 13, 14, 15}) Engine_Test::Refine_Atom(a, slot);
    }
  }
  Global().ICRYG = 0;
  Rigid_Structure s;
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

double Engine_Pass(const Rigid_Structure& s) {
  const Phase_Record& ph = Phase(1);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(1);
  double sum = 0;
  for (std::size_t r = 0; r < s.hkl.size(); ++r) {
    const auto& h = s.hkl[r];
    float f2 = 0.0f;
    Rigid_Bodies::Rigid_Body_Sf(
        calc, static_cast<int>(r) + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
        {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, s.s2[r], f2);
    sum += f2;
  }
  return sum;
}

void BM_Rigid_Body_Sf(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Rigid_Structure s = Build();
  double sum = 0;
  for (auto _ : state) {
    sum = Engine_Pass(s);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reflections"] = static_cast<double>(s.hkl.size());
  state.counters["derivatives"] = Global().NREF_Count;
}
BENCHMARK(BM_Rigid_Body_Sf)->Unit(benchmark::kMillisecond);

void BM_Gemmi_Expanded_Atoms(benchmark::State& state) {
  Engine_Test::Unit_Capture listing(7);
  const Rigid_Structure s = Build();
  const double ours = Engine_Pass(s);  // also places the atoms
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_rb_") + name);
  };
  const std::string sites = temporary("sites.txt"), reflections = temporary("reflections.txt"),
                    output = temporary("gemmi.txt");
  {
    std::ofstream f(sites);
    for (float v : Cell) f << v << ' ';
    f << '\n';
    for (int a = 1; a <= Atoms; ++a) {
      const auto& v = Atom(a).Atom_Values;
      f << "X" << a << ' ' << Atom(a).Typ << ' ' << v[1] << ' ' << v[2] << ' ' << v[3] << ' '
        << v[4] << '\n';
    }
    std::ofstream g(reflections);
    for (const auto& h : s.hkl) g << h[0] << ' ' << h[1] << ' ' << h[2] << '\n';
  }
  Bench_Support::Time_Gemmi_Structure_Factors(state, sites, reflections, output, ours);
}
BENCHMARK(BM_Gemmi_Expanded_Atoms)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
