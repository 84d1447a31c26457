// Multi-bank time-of-flight files (INSTR 14), with and without a range.
#include "observed_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Observed_Fuzz::Run_Each(
      data, size, Observed_Fuzz::Setting{.instr = 14},
      Observed_Fuzz::Setting{.instr = -14, .tof_min = 1000.0f, .tof_max = 20000.0f});
}
