// The warning that a run keeps for its end: the extinction correction that
// could not be computed for a reflection (its sin(theta) beyond 1, a cell
// that does not fit the data) leaves its line here each time the cycles
// meet one, the last line kept, and the run shows it once more after its
// final outputs, just before the report of its CPU time.  Each run starts
// without one.
#pragma once

#include <string>

namespace Run_Services {

struct Pending_Warning {
  bool pending = false;
  std::string line;
};

Pending_Warning& Run_Warning();

}  // namespace Run_Services
