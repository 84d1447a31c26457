// The launcher's look at the head of a control file before a refinement:
// any file gives an answer, and the file is closed after it.
#include "fuzz_support.h"
#include "launchers/wendrel/wendrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".pcr");
  Wendrel::No_Data_File_Needed(file.Path());
  if (File_Units::Unit_Of_File(file.Path()) != -1) __builtin_trap();
  return 0;
}
