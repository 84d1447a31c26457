// The heads of control files as the windowed front end reads them before
// a run, by both readings: any file gives an answer, never a fault.
#include "windowed/control_file_head.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".pcr");
  const auto line = Windowed_Front_End::Scan_Head_For_Command_Line(file.Path());
  if (line.own_data && !line.multi_pattern) __builtin_trap();
  const auto load = Windowed_Front_End::Read_Head_For_Load(file.Path());
  if (load.job && !load.title_read) __builtin_trap();
  // A head gives its job code or says why not, never both nor neither.
  if (load.fault.empty() != load.job.has_value()) __builtin_trap();
  return 0;
}
