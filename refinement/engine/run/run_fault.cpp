// The run's fault, raised.
#include "engine/run/run_fault.h"

#include <string>
#include <utility>

#include "engine/run/slot_tables.h"

namespace Run_Services {

void Raise_Fault(Run_Fault fault) { throw std::move(fault); }

void Slot_Index_Fault(long long index, long long lower, long long upper) {
  // Index 81 in a table 1..80 gives "Slot 81 outside the table 1..80". Internal has the run's
  // files abandoned; the screen and listing lines stay empty.
  Raise_Fault({.Box_Text = "Slot " + std::to_string(index) + " outside the table " +
                           std::to_string(lower) + ".." + std::to_string(upper),
               .Kind = Fault_Kind::Internal});
}

}  // namespace Run_Services
