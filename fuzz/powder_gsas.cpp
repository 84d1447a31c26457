// GSAS files, read as constant-wavelength data and as time of flight.
#include "powder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pd = ORBX_Powder_Data;
  Powder_Fuzz::Run(data, size,
                   [](int u, pd::Diffraction_Pattern& p) { pd::Read_Pattern_Gsas(u, p); });
  return Powder_Fuzz::Run(
      data, size, [](int u, pd::Diffraction_Pattern& p) { pd::Read_Pattern_Gsas(u, p, "TOF1"); });
}
