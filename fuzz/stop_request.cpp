// The stop-request file.
#include "engine/run_services/stop_request.h"
#include "fuzz_support.h"

// Writes the input to a temporary file and reads it back, checking no result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".tmp");
  Run_Services::Read_Stop_Request(file.Path());
  return 0;
}
