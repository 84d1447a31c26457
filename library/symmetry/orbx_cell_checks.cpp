// Checks of the numbers a user gives for a cell.
#include "symmetry/orbx_cell_checks.h"

#include <cmath>
#include <numbers>

namespace ORBX_Cell_Checks {

bool Cell_Parameters_Possible(const ORBX_Cell::Vec3& lengths, const ORBX_Cell::Vec3& angles) {
  double c[3];
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(lengths[i]) || !(lengths[i] > 0.0f)) return false;
    if (!std::isfinite(angles[i]) || !(angles[i] > 0.0f) || !(angles[i] < 180.0f)) return false;
    c[i] = std::cos(static_cast<double>(angles[i]) * std::numbers::pi / 180.0);
  }
  return 1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2] > 1.0e-12;
}

}  // namespace ORBX_Cell_Checks
