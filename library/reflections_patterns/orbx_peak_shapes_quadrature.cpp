// Gauss-Legendre nodes and weights of the fourteen orders of the
// asymmetry convolution.
#include <cmath>
#include <cstddef>

#include "orbx_peak_shapes.h"

#include "text_math/kit_math.h"

namespace ORBX_Peak_Shapes {

namespace {

// The positive half of the N-point rule, N even, by Newton's method on
// P_N from the asymptotic first guess cos(pi (i - 1/4) / (N + 1/2)); the
// three-term recurrence is exact to rounding in double precision, so the
// values agree with the standard tables to the last bit of a float.
void fill_block(int n, float* nodes, float* weights) {
  const int half = n / 2;
  for (int i = 1; i <= half; ++i) {
    double x = std::cos(ORBX_Kit::Pi * (i - 0.25) / (n + 0.5));
    double dp = 0.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double step = p1 / dp;
      x -= step;
      if (std::abs(step) <= 1.0e-16) break;
    }
    // The guesses fall from x near 1; the block stores increasing nodes.
    const std::size_t slot = static_cast<std::size_t>(half - i);
    nodes[slot] = static_cast<float>(x);
    weights[slot] = static_cast<float>(2.0 / ((1.0 - x * x) * dp * dp));
  }
}

}  // namespace

void Init_Profile_Quadrature() {
  for (int b = 0; b < Quad_Order_Count; ++b) {
    const auto at = static_cast<std::size_t>(Quad_Offsets[static_cast<std::size_t>(b)]);
    fill_block(Quad_Orders[static_cast<std::size_t>(b)], &Quad_Abscissas[at], &Quad_Weights[at]);
  }
  Quadrature_Ready = true;
}

}  // namespace ORBX_Peak_Shapes
