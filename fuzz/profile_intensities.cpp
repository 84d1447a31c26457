// The profile-intensity file of an annealing run, read as the first
// pattern's file with a reflection limit small enough that the factor
// arrays stay small.
#include <cstddef>
#include <cstdint>

#include "engine/control_file/control_file.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Data_Model::Limits().MaxREFLT = 300;
  Data_Model::Global().Num_Ref = 0;
  const Fuzz_Support::Temp_File file(data, size, ".spr");
  Data_Model::Pattern(1).Spr_File = file.Path();
  Control_File::Read_Profile_Intensity_File(1);
  return 0;
}
