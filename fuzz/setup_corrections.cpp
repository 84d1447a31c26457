// The intensity-correction file of a pattern (ICORR 1: pairs; 2: a function
// of either layout) and the numerical profile file, read as the run set-up
// reads them.
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/pattern_record.h"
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
    const Data_Model::Tabulated_Profile_Record& t = Data_Model::Profile_Table();
    if (t.Abscissas < 0 || t.Abscissas > Data_Model::Max_Profile_Abscissas) std::abort();
    if (t.Columns < 0 || t.Columns > Data_Model::Max_Profile_Columns) std::abort();
  }
  Run_Setup_Fuzz::Check();
  return 0;
}
