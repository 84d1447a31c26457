// The run's fault, raised.
#include "engine/run/run_fault.h"

#include <utility>

namespace Run_Services {

void Raise_Fault(Run_Fault fault) { throw std::move(fault); }

}  // namespace Run_Services
