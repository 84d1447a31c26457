// What the sources of Reflection_Terms share.
#pragma once

#include <cmath>
#include <span>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"

namespace Reflection_Terms::Internal {

// DERIV(1..count) times f, in the derivative vector deriv (DERIV(q) =
// deriv[q - 1]).
void Scale_Derivatives(std::span<float> deriv, int count, float f);
// DERIV(number of the slot) += multiplier * c, for a refined slot.
void Add_Phase_Derivative(std::span<float> deriv, const Data_Model::Phase_Pattern_Record& pp,
                          int slot, float c);
void Add_Global_Derivative(std::span<float> deriv, const Data_Model::Pattern_Record& pat, int slot,
                           float c);

// Transmission of a cylinder of muR = mu at sin^2(theta) = s2, the fitted
// formula of constant-wavelength data.  Its 1.7133 is the coefficient of
// this fit; the time-of-flight set (Cylinder_Absorption_Set) starts from
// 1.71133.  Both are kept as the two formulas were fitted.
inline float Cylinder_Transmission(float mu, float s2) {
  return std::exp(-(1.7133f - 0.0368f * s2) * mu + (0.0927f + 0.375f * s2) * mu * mu);
}

// Stops the program with a one-line message in the stop box.
[[noreturn]] void Stop_With(const char* text);

}  // namespace Reflection_Terms::Internal
