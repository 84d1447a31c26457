// Gauss-Legendre nodes and weights of the fourteen orders of the
// asymmetry convolution.
#include <algorithm>
#include <array>

#include "orbx_peak_shapes.h"

namespace ORBX_Peak_Shapes {

namespace {

// The rules fixed when the program is built: the Newton iteration behind
// them cost a tenth of a short run when each run did it again.
#include "orbx_peak_shapes_quadrature_table.inc"

}  // namespace

void Init_Profile_Quadrature() {
  std::copy(Quad_Abscissa_Table.begin(), Quad_Abscissa_Table.end(), Quad_Abscissas.begin());
  std::copy(Quad_Weight_Table.begin(), Quad_Weight_Table.end(), Quad_Weights.begin());
  Quadrature_Ready = true;
}

}  // namespace ORBX_Peak_Shapes
