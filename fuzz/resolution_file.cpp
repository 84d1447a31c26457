// The instrumental resolution file in its three layouts: the input is read
// as a table (kinds 4 and 8), as keyword lines of constant wavelength (kinds
// 1 and -1) or of time of flight (kinds 5 and 6) (one kind per input, by its
// size; every kind in the replay), by two patterns that share the file, and
// each reading is reported.  The records of the
// two patterns and phases are set back for every reading (not all slots).
#include "engine/setup_base/resolution_file.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/init_globals.h"
#include "engine_slots_fuzz.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run_Services::Message_Sink::Set_Echo(false);
  Run_Services::Message_Sink::Clear();
  const Fuzz_Support::Temp_File file(data, size, ".irf");
  struct Kind {
    int ireso, ixunit;
  };
  static constexpr Kind Kinds[] = {{4, 0}, {8, 2}, {1, 0}, {-1, 2}, {5, 1}, {6, 1}};
  Fuzz_Support::For_Ways(size, Kinds, [&](const Kind& k) {
    Engine_Slots_Fuzz::Reset_Slots(2, 2, false);  // the resolution file sets no phase
    Data_Model::Global().NPATT = 2;
    Data_Model::Global().NPHASE = 2;
    for (int p = 1; p <= 2; ++p) {
      Data_Model::Pattern(p).irf_name = file.Path();
      Data_Model::Pattern(p).IRESO = k.ireso;
      Data_Model::Pattern(p).IXUNIT = k.ixunit;
    }
    for (int p = 1; p <= 2; ++p) {
      Run_Services::Run_Files().open_error = 0;
      Resolution_File::Read_Resolution_File_Checked(p);
      Resolution_File::Resolution_Report(p);
    }
    Resolution_File::Close_Resolution_File();
  });
  return 0;
}
