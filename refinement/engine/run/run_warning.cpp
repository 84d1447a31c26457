// The warning a run keeps for its end.
#include "engine/run/run_warning.h"

namespace Run_Services {

Pending_Warning& Run_Warning() {
  static Pending_Warning warning;
  return warning;
}

}  // namespace Run_Services
