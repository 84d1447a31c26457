// The refinement control file as the engine reads it (fuzz/control_file_fuzz.h).
// The read-back of the writer, which must leave the records of a reading
// alone, has a target of its own: control_file_read_back.
#include "control_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Control_File_Fuzz::Read_Input(data, size);
  Data_Model::Deallocate_Arrays();
  return 0;
}
