// QF detector calibration files.
#include "raw_data_fuzz.h"

// Wraps the QF reader in a lambda that takes a file name and the record to fill.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  return Raw_Data_Fuzz::Run_Reusing<rd::Detector_Calibration>(
      data, size, [](const std::string& f, auto& cal) { rd::Read_Calibration_QF(f, cal); });
}
