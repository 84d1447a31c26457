// The gemmi yardstick of the structure-factor benchmarks: the helper
// bench/structure_factors_gemmi.py times three passes over the sites and
// reflections written to `sites` and `reflections` and writes its time,
// count, sum of |F|^2 and processor time to `output`; each iteration
// reports the helper's own time and how far its sum lies from `ours`.
// The three files are removed at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "os/os.h"

namespace Bench_Support {

inline void Time_Gemmi_Structure_Factors(benchmark::State& state, const std::string& sites,
                                         const std::string& reflections,
                                         const std::string& output, double ours) {
  const std::string script = std::string(ORBX_SOURCE_DIR) + "/bench/structure_factors_gemmi.py";
  for (auto _ : state) {
    const int status =
        OS::Run_Program({"/usr/bin/python3", script, sites, reflections, "3", output}, true);
    double seconds = 0, sum = 0, cpu_seconds = 0;
    long count = 0;
    std::ifstream in(output);
    if (status != 0 || !(in >> seconds >> count >> sum >> cpu_seconds)) {
      state.SkipWithError("python3-gemmi is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["reflections"] = static_cast<double>(count);
    state.counters["relative_sum"] = std::abs(ours - sum) / sum;
    state.counters["cpu_ms"] = 1e3 * cpu_seconds;
  }
  for (const std::string& f : {sites, reflections, output}) std::remove(f.c_str());
}

}  // namespace Bench_Support
