// The instrumental-resolution report of every pattern with a resolution
// file, in the conditions of the run.
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/setup_base/resolution_file.h"
#include "run_conditions_internal.h"

namespace Run_Setup {

void Internal::Write_Resolution_Reports(Data_Model::Engine_Records& R) {
  for (int p = 1; p <= Internal::Patterns(); ++p)
    if (Data_Model::Pattern(R, p).IRESO != Data_Model::Resolution_Kind::None)
      Resolution_File::Resolution_Report(R, p);
}

}  // namespace Run_Setup
