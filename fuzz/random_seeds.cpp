// The seed integers that Prompt_Random_Seeds reads in free format from a
// unit: any bytes either seed the source or leave an error, never more.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "random_numbers/orbx_random_numbers.h"
#include "text_math/file_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz_Support::Temp_File input(data, size, ".seeds");
  const int in = File_Units::Free_Unit(20, 99);
  if (File_Units::Open(in, input.Path(),
                       {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) !=
      0)
    return 0;
  const int out = File_Units::Free_Unit(20, 99);
  File_Units::Open(out, "/dev/null", {.action = File_Units::Action::Write});
  ORBX_Random_Numbers::Prompt_Random_Seeds(in, out);
  File_Units::Close(in);
  File_Units::Close(out);
  ORBX_Random_Numbers::Reset_Error_Random();
  return 0;
}
