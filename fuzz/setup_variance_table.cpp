// The corrected-variance table of a pattern ("<data file>.wgt"), read and
// applied to a 2theta and a time-of-flight pattern: every variance stays
// positive.
#include <cmath>

#include "engine/data_model/pattern_record.h"
#include "run_setup_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int unit : {0, 1}) {
    Run_Setup_Fuzz::Prepare();
    const Fuzz_Support::Temp_File file(data, size, ".wgt");
    Run_Setup_Fuzz::Name_Run(file, ".wgt");
    Data_Model::Pattern(1).IXUNIT = unit;
    Data_Model::Pattern(1).Dtt1_Eff = 5000.0f;
    Run_Setup::Correct_Variances_From_File(1, Run_Setup_Fuzz::Points);
    for (float v : Data_Model::Arrays().VAR.Column(1).first(Run_Setup_Fuzz::Points))
      if (!(v > 0.0f)) std::abort();
    Run_Setup_Fuzz::Check();
  }
  return 0;
}
