// The profile services of the cycles that the reflection set-up uses.
//
// The hkl-dependent broadening and shift models and the structure factors
// of phases with atoms belong to the cycles' profile and structure-factor
// modules; the set-up reaches them through the four routines below, which
// give the isotropic case (no hkl-dependent term, no starting |F|^2) until
// those modules are linked under the set-up.
#include <cmath>

#include "engine_reflection_lists_internal.h"

namespace Reflection_Lists::Internal {

using namespace Data_Model;

// Thompson, Cox and Hastings (J. Appl. Cryst. 20 (1987) 79).
void Tch_Eta(float hg, float hl, float& h, float& eta) {
  const float g2 = hg * hg, l2 = hl * hl;
  const float h5 = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                   4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  h = std::pow(h5, 0.2f);
  const float q = h > 0.0f ? hl / h : 0.0f;
  eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
}

void Pv_To_Voigt_Widths(float h, float eta, float& hg, float& hl) {
  const float a = 2.0f * (eta / 3.14159265f + (1.0f - eta) / 2.1289341f);
  const float b = h / a;
  if (a < 0.63661975f) {
    hg = b * 2.0f / 2.1289341f;
    hl = 0.0f;
    return;
  }
  hg = b * ((1.8706f * a - 2.2043f) * a + 0.642f + 1.4187f * std::sqrt(a - 0.63661975f)) * 2.0f /
       2.1289341f;
  hl = ((-1.7756f * a - 0.4803f) * a + 2.0207f) * b * 0.63661975f;
}

Real33 Phase_Metric(int phase, int pattern) {
  const auto& v = Phase_Pattern(phase, pattern).Phase_Values;
  Real33 m{};
  m(1, 1) = v[6], m(2, 2) = v[7], m(3, 3) = v[8];
  // Slots 9-11 hold F, E, D (the kl, hl and hk coefficients), in that order.
  m(2, 3) = v[9], m(1, 3) = v[10], m(1, 2) = v[11];
  return m;
}

float Strain_Term(int, int, const std::array<float, 3>&, int, float) { return 0.0f; }
float Size_Term(int, int, int, const std::array<float, 3>&, int, float) { return 0.0f; }
float Shift_Term(int, int, int, const std::array<float, 3>&, int, float, float) { return 0.0f; }
float Phase_Sf(int, int, int, int, const std::array<float, 3>&, float) { return 0.0f; }

}  // namespace Reflection_Lists::Internal
