// The numpy yardsticks of the engine's benchmarks: a reference script run
// once per iteration, timed inside Python.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "os/os.h"

namespace Bench {

// Runs `command` (the interpreter, the script and its arguments) for each
// iteration; the script writes "SECONDS COUNT SUM CPU_SECONDS" to `output`:
// the iteration takes SECONDS, and the counters `count_name`, relative_sum
// (|ours - SUM| / SUM) and cpu_ms are set.  Without numpy the benchmark is
// skipped with a message.
inline void Run_Numpy_Reference(benchmark::State& state, const std::vector<std::string>& command,
                                const std::string& output, const char* count_name, double ours) {
  for (auto _ : state) {
    const int status = OS::Run_Program(command, true);
    double seconds = 0, sum = 0, cpu_seconds = 0;
    long count = 0;
    std::ifstream in(output);
    if (status != 0 || !(in >> seconds >> count >> sum >> cpu_seconds)) {
      state.SkipWithError("python3-numpy is not available");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters[count_name] = static_cast<double>(count);
    state.counters["relative_sum"] = std::abs(ours - sum) / sum;
    state.counters["cpu_ms"] = 1e3 * cpu_seconds;
  }
}

}  // namespace Bench
