// The magnetic interaction vector of a magnetic structure factor: its part
// perpendicular to the scattering vector, the part that neutrons see.
#include <cmath>

#include "engine/structure_factors/magnetic_structure_factors.h"

namespace Structure_Factors {

Complex3 Magnetic_Interaction_Vector(const ORBX_Cell::Cell_Type& cell,
                                     const std::array<double, 3>& h, const Complex3& M) {
  // Cartesian: the moment from its components along the unit axis vectors,
  // the scattering vector from its reciprocal-lattice indices.
  Complex3 m{};
  std::array<double, 3> q{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      m[i] +=
          static_cast<double>(cell.Cr_Orth_cel[i][j]) * M[j] / static_cast<double>(cell.lengths[j]);
      q[i] += static_cast<double>(cell.Orth_Cr_cel[j][i]) * h[j];
    }
  const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  if (q2 > 0.0) {
    const std::complex<double> dot = (m[0] * q[0] + m[1] * q[1] + m[2] * q[2]) / q2;
    for (std::size_t i = 0; i < 3; ++i) m[i] -= dot * q[i];
  }
  Complex3 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j)
      out[i] += static_cast<double>(cell.Orth_Cr_cel[i][j]) * m[j];
    out[i] *= static_cast<double>(cell.lengths[i]);
  }
  return out;
}

}  // namespace Structure_Factors
