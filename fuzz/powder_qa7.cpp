// QA7-family counts files with their end marker.
#include "powder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Powder_Fuzz::Run(data, size, ORBX_Powder_Data::Read_Pattern_QA7_Format);
}
