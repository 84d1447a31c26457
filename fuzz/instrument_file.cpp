// Instrument definition files read into the current instrument.
#include "raw_data_fuzz.h"

// Reads the input as an instrument file into the process-wide instrument, then checks the error
// state and the limits of what was read. The instrument and orientation are emptied first because
// they keep their values between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  Fuzz_Support::Temp_File file(data, size, ".instr");
  rd::Current_Instrm = {};
  rd::Current_Orient = {};
  rd::Read_Current_Instrm(file.Path());
  Raw_Data_Fuzz::Check_Error(file.Path());
  const auto& I = rd::Current_Instrm;
  if (I.num_ang > rd::Max_Angular_Motors || I.num_disp > rd::Max_Displacement_Motors ||
      I.info.size() > 80 || I.geom.size() > 15 || I.det_type.size() > 30 ||
      I.det_alphas.size() != static_cast<std::size_t>(I.det_alphas.rows()) *
                                 static_cast<std::size_t>(I.det_alphas.cols()))
    std::abort();
  return 0;
}
