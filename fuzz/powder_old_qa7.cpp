// Old QA7 counts files.
#include "powder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Powder_Fuzz::Run(data, size, ORBX_Powder_Data::Read_Pattern_Old_QA7_Format);
}
