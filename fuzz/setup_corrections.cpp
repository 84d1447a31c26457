// The intensity-correction file of a pattern (ICORR 1: pairs; 2: a function
// of either layout) and the numerical profile file, read as the run set-up
// reads them.
#include "run_setup_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int icorr : {1, 2}) {
    Run_Setup_Fuzz::Prepare();
    const Fuzz_Support::Temp_File file(data, size, ".cor");
    Run_Setup_Fuzz::Name_Run(file, ".cor");
    Data_Model::Pattern(1).ICORR = icorr;
    if (!Run_Setup::Read_Intensity_Corrections(1)) Run_Setup::Correct_Intensities_Incident(1);
    Run_Setup_Fuzz::Check();
  }
  Run_Setup_Fuzz::Prepare();
  const Fuzz_Support::Temp_File file(data, size, ".shp");
  Run_Setup_Fuzz::Name_Run(file, ".shp");
  if (!Run_Setup::Read_Numerical_Profile(1)) {
    const Data_Model::Numerical_Profile_Table& t = Data_Model::Global().Numerical_Profile;
    if (t.Points > Data_Model::NPR || t.Columns > Data_Model::NPR_Columns) std::abort();
    if (t.First.size() != static_cast<std::size_t>(t.Points) * t.Columns) std::abort();
  }
  Run_Setup_Fuzz::Check();
  return 0;
}
