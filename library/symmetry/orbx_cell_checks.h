// Checks of the numbers a user gives for a cell, before the cell
// constructor (ORBX_Cell::Build_Cell_Metrics) builds one from them.
#pragma once

#include <string>

#include "symmetry/orbx_cell.h"

namespace ORBX_Cell_Checks {

// Whether six numbers can be a cell: finite edges above 0 and finite
// angles strictly between 0 and 180 degrees whose cosines leave a positive
// volume (1 - cos2 alpha - cos2 beta - cos2 gamma + 2 cos alpha cos beta
// cos gamma > 0) that a real (single precision) holds.  The constructor takes an angle below 1.0e-5 for 90 and
// a negative edge for a cell of negative volume; a reader of users' files
// refuses both.
bool Cell_Parameters_Possible(const ORBX_Cell::Vec3& lengths, const ORBX_Cell::Vec3& angles);
// Why six numbers cannot be a cell, naming the first parameter at fault
// ("the edge b is not above 0"); empty when they can.
std::string Cell_Parameters_Fault(const ORBX_Cell::Vec3& lengths, const ORBX_Cell::Vec3& angles);

}  // namespace ORBX_Cell_Checks
