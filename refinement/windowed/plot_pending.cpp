// The live plot's place in the windowed build until the plot is drawn:
// the cycles' per-cycle redraw does nothing.
#include "engine/run/run_messages.h"

namespace Run_Services {

void Plot_Progress(int) {}

}  // namespace Run_Services
