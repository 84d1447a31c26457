// QH, QJ2 and QL4 single-crystal numors, read whole and header only.
#include "raw_data_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  const char* const codes[] = {"QH", "QJ2", "QL4"};
  const bool modes[] = {false, true};
  Fuzz_Support::For_Ways(size, codes, [&](const char* code) {
    for (bool header_only : modes)
      Raw_Data_Fuzz::Run<rd::SXTAL_Numor_Record>(data, size, [&](const std::string& f, auto& num) {
        rd::Read_SXTAL_Numor(f, code, num, header_only);
      });
  });
  return 0;
}
