// The counter files of the two-axis diffractometers (INSTR 1, 2 and 3).
#include "observed_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Observed_Fuzz::Run_Each(data, size, Observed_Fuzz::Setting{.instr = 1},
                                 Observed_Fuzz::Setting{.instr = 2},
                                 Observed_Fuzz::Setting{.instr = 3});
}
