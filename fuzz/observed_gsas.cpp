// GSAS files (INSTR 12) at constant wavelength and by time of flight, with a time-of-flight range.
#include "observed_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Observed_Fuzz::Run_Each(
      data, size, Observed_Fuzz::Setting{.instr = 12, .extension = ".gsa"},
      Observed_Fuzz::Setting{
          .instr = 12, .extension = ".gsa", .jobtyp = -1, .tof_min = 1000.0f, .tof_max = 20000.0f});
}
