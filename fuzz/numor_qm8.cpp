// QM8 numors read frame by frame: whole, a list that goes back and forth,
// then a second call on the same record and file.
#include <vector>

#include "raw_data_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = ORBX_Raw_Data;
  Fuzz_Support::Temp_File file(data, size, ".num");
  rd::SXTAL_Numor_Record num;
  rd::Read_SXTAL_Numor(file.Path(), "QM8", num);
  Raw_Data_Fuzz::Check(num, file.Path());
  rd::Read_SXTAL_Numor(file.Path(), "QM8", num, false, std::vector<int>{3, 1, 2, 2});
  Raw_Data_Fuzz::Check(num, file.Path());
  rd::Read_SXTAL_Numor(file.Path(), "QM8", num, true);
  Raw_Data_Fuzz::Check(num, file.Path());
  int header = 0, frame = 0;
  rd::Count_QM8_Numor_Lines(file.Path(), header, frame);
  Raw_Data_Fuzz::Check_Error(file.Path());
  return 0;
}
