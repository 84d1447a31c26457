// What the sources of Reflection_Terms share.
#pragma once

#include "engine/data_model/engine_records.h"

namespace Reflection_Terms::Internal {

// DERIV(1..NREF_Count) times f.
void Scale_Derivatives(float f);
// DERIV(number of the slot) += multiplier * c, for a refined slot.
void Add_Phase_Derivative(const Data_Model::Phase_Pattern_Record& pp, int slot, float c);
void Add_Global_Derivative(const Data_Model::Pattern_Record& pat, int slot, float c);

// Stops the program with a one-line message in the stop box.
[[noreturn]] void Stop_With(const char* text);

}  // namespace Reflection_Terms::Internal
