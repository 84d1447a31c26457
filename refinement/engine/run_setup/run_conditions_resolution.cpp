// The instrumental-resolution report of every pattern with a resolution
// file, in the conditions of the run.  The report itself is the resolution
// file's module (Resolution_Report of the reflections); until that module is
// in the engine the patterns with a resolution file list no report here.
#include "engine/data_model/engine_records.h"
#include "engine/run_setup/run_conditions.h"
#include "run_conditions_internal.h"

namespace Run_Setup {

void Internal::Write_Resolution_Reports() {
  for (int p = 1; p <= Internal::Patterns(); ++p)
    if (Data_Model::Pattern(p).IRESO != 0) {
    }
}

}  // namespace Run_Setup
