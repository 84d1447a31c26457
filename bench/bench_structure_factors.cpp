// Structure factors of the library's list family on a large structure.
//
// A P 21/c structure of 300 atoms in the asymmetric unit (C, N, O, S, Fe
// at random positions, B between 0.5 and 2.5; a = 25, b = 28, c = 32
// angstrom, beta = 100 degrees) and its first 30 000 unique reflections
// by increasing sin(theta)/lambda, X-rays without anomalous terms:
//   - Compute_List_Structure_Factors on tables already built (what a
//     caller pays for every change of the atom parameters);
//   - the same call after Setup_List_Tables (the first calculation of a
//     list: rotated indices, translation phases and form factors too);
//   - gemmi's StructureFactorCalculatorX on the 1200 atoms of the cell (the
//     structure expanded to P 1, the same sum) and the same reflections,
//     in the same run, timed inside Python by bench/structure_factors_gemmi.py
//     (median of its passes; one Python call per reflection, the start-up
//     not counted); its counter "cpu_ms" is the processor time of a pass.
// The counter "relative_sum" is the relative difference of the sums of
// |F|^2 of the module and of gemmi (the same calculation, two programs).
//
// Measured on the development machine (RelWithDebInfo, g++ 12, shared,
// load about 9): the list on built tables 135-159 ms, with its set-up
// 148-171 ms; gemmi 1457-1614 ms (9 to 12 times as long); relative_sum 9e-9.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "atoms_files/orbx_atoms.h"
#include "gemmi_structure_factors.h"
#include "os/os.h"
#include "reflections_patterns/orbx_hkl.h"
#include "structure_factors/orbx_structure_factors.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

namespace sf = ORBX_Structure_Factors;

constexpr int Atoms = 300;
constexpr int Reflections = 30000;

struct Large_Structure {
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  ORBX_Hkl::Reflection_Array reflections;
};

Large_Structure Build() {
  Large_Structure s;
  ORBX_Cell::Build_Cell_Metrics({25.0f, 28.0f, 32.0f}, {90.0f, 100.0f, 90.0f}, s.cell);
  ORBX_Space_Groups::Set_SpaceGroup("P 21/c", s.group);
  std::mt19937 random(20261227u);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const char* elements[] = {"C", "N", "O", "S", "Fe"};
  ORBX_Atoms::Allocate_Atom_List(Atoms, s.atoms);
  for (int a = 0; a < Atoms; ++a) {
    ORBX_Atoms::Atom_Record& r = s.atoms.atom[static_cast<std::size_t>(a)];
    r.chem_symbol = r.scatt_symbol = elements[a % 5];
    r.label = r.chem_symbol + std::to_string(a + 1);
    r.x = {unit(random), unit(random), unit(random)};
    r.biso = 0.5f + 2.0f * unit(random);
    r.occ = 1.0f;
  }
  ORBX_Hkl::Generate_Hkl_Sorted_Alloc(s.cell, s.group, true, 0.0f, 0.6f, "s", 2 * Reflections,
                                      s.reflections);
  s.reflections.NRef = std::min(s.reflections.NRef, Reflections);
  s.reflections.Ref.resize(static_cast<std::size_t>(s.reflections.NRef));
  return s;
}

double Sum_F2(const ORBX_Hkl::Reflection_Array& list) {
  double sum = 0;
  for (int i = 0; i < list.NRef; ++i) sum += static_cast<double>(list.Ref[i].Fc) * list.Ref[i].Fc;
  return sum;
}

void BM_List_Structure_Factors(benchmark::State& state) {
  Large_Structure s = Build();
  const bool with_setup = state.range(0) != 0;
  sf::Setup_List_Tables(s.reflections, s.atoms, s.group, "XRA");
  for (auto _ : state) {
    if (with_setup) sf::Setup_List_Tables(s.reflections, s.atoms, s.group, "XRA");
    sf::Compute_List_Structure_Factors(s.atoms, s.group, s.reflections, "XRA");
    benchmark::DoNotOptimize(s.reflections.Ref.data());
  }
  state.counters["reflections"] = s.reflections.NRef;
  state.counters["atoms_in_cell"] = Atoms * s.group.Multiplicity;
}
BENCHMARK(BM_List_Structure_Factors)->ArgName("setup")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One call of the helper per iteration; its median is the iteration time.
void BM_Gemmi_Structure_Factors(benchmark::State& state) {
  Large_Structure s = Build();
  sf::Compute_List_Structure_Factors(s.atoms, s.group, s.reflections, "XRA");
  const double ours = Sum_F2(s.reflections);
  const auto temporary = [](const char* name) {
    return OS::Join_Path(OS::Temporary_Directory(), std::string("orbx_bench_lib_sf_") + name);
  };
  const std::string sites = temporary("sites.txt"), reflections = temporary("reflections.txt"),
                    output = temporary("gemmi.txt");
  {
    std::ofstream f(sites);
    f.precision(9);
    for (float v : s.cell.lengths) f << v << ' ';
    for (float v : s.cell.angles) f << v << ' ';
    f << '\n';
    int n = 0;
    for (const auto& a : s.atoms.atom)
      for (int k = 0; k < s.group.Multiplicity; ++k) {
        const auto x = ORBX_Space_Groups::Apply_Symmetry_Op(s.group.Operators[static_cast<std::size_t>(k)], a.x);
        f << a.chem_symbol << ++n << ' ' << a.chem_symbol << ' ' << x[0] << ' ' << x[1] << ' ' << x[2]
          << ' ' << a.biso << '\n';
      }
    std::ofstream g(reflections);
    for (int i = 0; i < s.reflections.NRef; ++i) {
      const auto& h = s.reflections.Ref[static_cast<std::size_t>(i)].H;
      g << h[0] << ' ' << h[1] << ' ' << h[2] << '\n';
    }
  }
  Bench_Support::Time_Gemmi_Structure_Factors(state, sites, reflections, output, ours);
}
BENCHMARK(BM_Gemmi_Structure_Factors)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
