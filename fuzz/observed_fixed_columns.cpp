// The fixed-column instrument formats (INSTR 6, 7 and 8).
#include "observed_fuzz.h"

// Reads the same input three times, as INSTR 6, 7 and 8, with the patterns reset before each
// reading.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Observed_Fuzz::Run_Each(data, size, Observed_Fuzz::Setting{.instr = 6},
                                 Observed_Fuzz::Setting{.instr = 7},
                                 Observed_Fuzz::Setting{.instr = 8});
}
