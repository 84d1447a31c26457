// QF powder numors, read whole and header only.
#include "raw_data_fuzz.h"

// Reads the input as a QF numor with the header_only value that For_Ways passes in, on the file
// and record Run supplies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  const bool modes[] = {false, true};
  Fuzz_Support::For_Ways(size, modes, [&](bool header_only) {
    Raw_Data_Fuzz::Run<rd::Powder_Numor_Record>(data, size, [&](const std::string& f, auto& num) {
      rd::Read_Powder_Numor(f, "QF", num, header_only);
    });
  });
  return 0;
}
