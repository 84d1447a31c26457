// The formula terms of integrated intensities: Becker-Coppens extinction
// coefficients and the Lorentz-polarisation-absorption factor of a powder
// peak cluster.
#include <cmath>

#include "engine/data_model/engine_codes.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine_reflection_terms_internal.h"

namespace Reflection_Terms {

float BC_Gauss_A(float c2) { return 0.58f + 0.48f * c2 + 0.24f * c2 * c2; }
float BC_Gauss_B(float c2) { return 0.02f - 0.025f * c2; }
float BC_Lorentz_A(float c2) { return 0.025f + 0.285f * c2; }
float BC_Lorentz_B(float c2) {
  return c2 > 0.0f ? 0.15f - 0.2f * (0.75f - c2) * (0.75f - c2) : -0.45f * c2;
}

float Powder_Lp_Absorption(int jtyp, float C, float K, float muR, float sin2_t, float cos_t) {
  const float T = Internal::Cylinder_Transmission(muR, sin2_t);
  float L = T / (2.0f * sin2_t * cos_t);
  if (Data_Model::Xray_Job(jtyp)) {
    const float c2 = (1.0f - 2.0f * sin2_t) * (1.0f - 2.0f * sin2_t);
    L *= K > 0.0f ? 1.0f - K + K * c2 : 1.0f + C * c2;
  }
  return L;
}

}  // namespace Reflection_Terms
