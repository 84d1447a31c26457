// The directory file of the windowed refinement program.
#include "engine/run/front_end_state.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".dir");
  Run_Services::Read_Directory_File(file.Path());
  return 0;
}
