// Checks of the numbers a user gives for a cell.
#include "symmetry/orbx_cell_checks.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace ORBX_Cell_Checks {

// Tests run from single numbers to combinations: each edge, each angle, then the volume all six
// give together. The first failure returns its text, so later steps can rely on finite, in-range
// values, and an empty text means no fault.
std::string Cell_Parameters_Fault(const ORBX_Cell::Vec3& lengths, const ORBX_Cell::Vec3& angles) {
  static constexpr const char* Edges[] = {"a", "b", "c"};
  static constexpr const char* Angles[] = {"alpha", "beta", "gamma"};
  double c[3];
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(lengths[i])) return std::string("the edge ") + Edges[i] + " is not a finite number";
    if (!(lengths[i] > 0.0f)) return std::string("the edge ") + Edges[i] + " is not above 0";
  }
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(angles[i])) return std::string("the angle ") + Angles[i] + " is not a finite number";
    if (!(angles[i] > 0.0f) || !(angles[i] < 180.0f))
      return std::string("the angle ") + Angles[i] + " is not between 0 and 180 degrees";
    c[i] = std::cos(static_cast<double>(angles[i]) * std::numbers::pi / 180.0);
  }
  // This is the squared volume of a cell with unit edges: 1 for three right angles, but 1 - 0.75 -
  // 0.25 = 0 for three of 120 degrees, which lie flat. The small threshold below keeps rounding
  // from passing such a cell.
  const double term = 1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2];
  if (!(term > 1.0e-12)) return "the angles alpha, beta and gamma leave the cell no volume";
  // The cast makes the whole product double, so edges of 1e13 give 1e39 here and are refused, not
  // overflowed.
  const double volume = static_cast<double>(lengths[0]) * lengths[1] * lengths[2] * std::sqrt(term);
  if (!(volume <= std::numeric_limits<float>::max()))
    return "the edges a, b and c give a volume beyond the range of a real";
  return std::string();
}

bool Cell_Parameters_Possible(const ORBX_Cell::Vec3& lengths, const ORBX_Cell::Vec3& angles) {
  // Relies on every fault text being non-empty.
  return Cell_Parameters_Fault(lengths, angles).empty();
}

}  // namespace ORBX_Cell_Checks
