// Variable counting time (INSTR 11).
#include "observed_fuzz.h"

// Makes a single reading, with the default .dat extension and JOBTYP 2.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Observed_Fuzz::Run_Each(data, size, Observed_Fuzz::Setting{.instr = 11});
}
