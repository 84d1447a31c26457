// The phase side of the run set-up as the engine has it: its routines join
// these steps as they are built (until then a step does nothing).
#include "engine/run_setup/run_conditions.h"

namespace Run_Setup {

Phase_Steps Default_Phase_Steps() { return {}; }

}  // namespace Run_Setup
