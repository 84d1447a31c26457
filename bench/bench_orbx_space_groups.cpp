// Space-group construction speed: every one of the 612 tabulated settings
// built by Set_SpaceGroup from its Hall symbol, each a complete record with
// all operators, their texts and the special positions, per iteration.
//
// Measured on the development machine (RelWithDebInfo, g++ 12, one core of
// a shared, loaded machine whose speed varies by half from run to run):
//   all 612 settings            7.9 - 12 ms per pass (median of 5, pinned core)
//   P m -3 m (48 operators)     80 - 110 us
//   F m -3 m (192 operators)    97 - 145 us
// The first pass of a program costs some 6 ms more: the settings-table
// searches are remembered per symbol after their first use.
#include "symmetry/orbx_group_tables.h"
#include "symmetry/orbx_space_groups.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string>& Hall_Symbols() {
  static const std::vector<std::string> h = [] {
    ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
    std::vector<std::string> v;
    for (const auto& row : ORBX_Group_Tables::SpaceGroup_Settings_Table())
      v.push_back(row.Hall_Symbol);
    return v;
  }();
  return h;
}

void BM_All_Settings_From_Hall(benchmark::State& state) {
  const auto& halls = Hall_Symbols();
  ORBX_Space_Groups::SpaceGroup_Record g;
  long positions = 0;
  for (auto _ : state) {
    for (const std::string& h : halls) {
      ORBX_Space_Groups::Set_SpaceGroup(h, g, "HAL");
      positions += g.Special_Positions.Orbit_Count;
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  state.counters["groups"] = benchmark::Counter(static_cast<double>(halls.size()) *
                                                static_cast<double>(state.iterations()));
  benchmark::DoNotOptimize(positions);
}
BENCHMARK(BM_All_Settings_From_Hall)->Unit(benchmark::kMillisecond);

// One group built again and again: P m -3 m, the largest primitive one, and
// F m -3 m with 192 operators.
void BM_One_Group(benchmark::State& state, const char* hall) {
  ORBX_Space_Groups::SpaceGroup_Record g;
  for (auto _ : state) {
    ORBX_Space_Groups::Set_SpaceGroup(hall, g, "HAL");
    benchmark::DoNotOptimize(g.Multiplicity);
  }
}
BENCHMARK_CAPTURE(BM_One_Group, Pm3m, "-P 4 2 3")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_One_Group, Fm3m, "-F 4 2 3")->Unit(benchmark::kMicrosecond);

}  // namespace
