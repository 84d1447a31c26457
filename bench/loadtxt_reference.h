// The numpy.loadtxt yardstick of the readers' benchmarks: a helper script
// (bench/*_loadtxt_numpy.py) run once per iteration, timed inside Python
// (the median of its repeats; the Python start-up is not counted); it
// writes "SECONDS VALUES" to its output file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "os/os.h"

namespace Bench {

// `command`: the interpreter, the helper and its arguments, `output` among
// them.  Without numpy the benchmark is skipped with a message.
inline void Run_Loadtxt(benchmark::State& state, const std::vector<std::string>& command,
                        const std::string& output) {
  for (auto _ : state) {
    double seconds = 0;
    long values = 0;
    const int status = OS::Run_Program(command, true);
    std::ifstream in(output);
    if (status != 0 || !(in >> seconds >> values)) {
      state.SkipWithError("python3-numpy is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["values"] = static_cast<double>(values);
  }
  std::remove(output.c_str());
}

}  // namespace Bench
