// Job information of CFL files.
#include "structure_files/orbx_structure_input.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

// Splits the input into lines and reads the job information over all of them, numbered from 1;
// with no lines the range is 1 to 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  ORBX_Structure_Input::Job_Info job;
  ORBX_Structure_Input::Cfl_Get_Job_Info(lines, 1, static_cast<int>(lines.size()), job);
  return 0;
}
