// Secondary extinction of a mosaic crystal with a Gaussian or Lorentzian
// mosaic distribution.
#include <cmath>

#include "engine/reflection_terms/reflection_terms.h"

namespace Reflection_Terms {

void Extinction_Mosaic(float Q, const Extinction_Geometry& geometry, float g1, float g2, int model,
                       float& y, float* dy_dg1, float* dy_dg2, float* dy_dq) {
  const float f = 1.5f * g1 / geometry.T;
  float h = 0.0f, w = 0.0f;
  if (model == 1) {
    h = 1.0f / std::sqrt(1.0f + f * f / (2.0f * g2 * g2));
    w = f * h / (2.0f * g2 * g2);
  } else if (model == 2) {
    h = 1.0f / (1.0f + f / (1.5f * g2));
    w = 1.0f / (1.5f * g2);
  }
  const float x = geometry.K * Q * f * h / 1.5f;
  const float A = geometry.A, B = geometry.B, bx = 1.0f + B * x;
  const float u = 1.0f / (1.0f + 2.0f * x + A * x * x / bx);
  y = std::sqrt(u);
  if (!dy_dg1 && !dy_dg2 && !dy_dq) return;
  // dy/dx of y = (1 + 2x + A x^2/(1 + B x))^(-1/2).  (The text's form,
  // -u y (A (1 - x^2 B/(2(1 + B x)))/(1 + B x) + 1), lacks the factor x of
  // the A term and disagrees with the function for A not 0.)
  const float dy_dx = -u * y * (1.0f + A * x * (1.0f + 0.5f * B * x) / (bx * bx));
  // x/g1 = K Q h / T, written so that g1 = 0 needs no division.
  if (dy_dq) *dy_dq = geometry.K * f * h / 1.5f * dy_dx;
  if (dy_dg1) *dy_dg1 = geometry.K * Q * h / geometry.T * dy_dx * (1.0f - f * h * w);
  if (dy_dg2) *dy_dg2 = dy_dx * 1.5f * w * x * h * f / (1.5f * g2);
}

}  // namespace Reflection_Terms
