// The packed reflection code IREFS and the derivative bookkeeping of the
// correction routines.
#include <cstdlib>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_messages.h"
#include "engine_reflection_terms_internal.h"
#include "text_math/file_units.h"

namespace Reflection_Terms {

namespace {

// The wavelength field has three bits between the index bytes and the phase, so a wavelength must
// stay within 0 to 7 or it carries into the phase.
constexpr int Phase_Shift = 1 << 27, Wave_Shift = 1 << 24;
constexpr int Phases_Unsigned = 8;  // phases above it are packed as negative codes

}  // namespace

// Phases 9 to 16 take p' = phase - 8 and a negative code, so that phase 16
// (p' = 8, 2^30) still fits a signed 32-bit word.
int Encode_Reflection(const Reflection_Code& c) {
  const bool high = c.phase > Phases_Unsigned;
  const int p = high ? c.phase - Phases_Unsigned : c.phase;
  const int code = p * Phase_Shift + c.wavelength * Wave_Shift + (c.h + 128) * 65536 +
                   (c.k + 128) * 256 + (c.l + 128);
  return high ? -code : code;
}

// With the sign dropped, phases 2 and 10 give the same value, and Decode_Reflection returns the
// lower phase for both.
int Encode_Origin_Satellite(int phase, int wavelength) {
  const int p = phase > Phases_Unsigned ? phase - Phases_Unsigned : phase;
  return wavelength * Wave_Shift + p * Phase_Shift + 128 * 65536 + 128 * 256 + 128;
}

Reflection_Code Decode_Reflection(int code) {
  const bool high = code < 0;
  // The sign is removed before the fields are split, because / and % of a negative number would
  // give negative fields in C++.
  const int a = std::abs(code);
  Reflection_Code c;
  c.phase = a / Phase_Shift + (high ? Phases_Unsigned : 0);
  c.wavelength = (a / Wave_Shift) % 8;
  c.h = (a / 65536) % 256 - 128;
  c.k = (a / 256) % 256 - 128;
  c.l = a % 256 - 128;
  return c;
}

namespace Internal {

void Scale_Derivatives(std::span<float> deriv, int count, float f) {
  // A negative count scales nothing, and a count beyond the span stops at its end. The cast must
  // follow the max, or -1 would become a huge size.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), deriv.size());
  for (std::size_t q = 0; q < n; ++q) deriv[q] *= f;
}

namespace {
// Numbers count from 1, so number 1 goes to deriv[0]; 0, negative numbers and numbers past the end
// add nothing. Slots that share a number accumulate, each with its own multiplier.
void Add(std::span<float> deriv, int number, float multiplier, float c) {
  if (number >= 1 && static_cast<std::size_t>(number) <= deriv.size())
    deriv[static_cast<std::size_t>(number - 1)] += multiplier * c;
}
}  // namespace

void Add_Phase_Derivative(std::span<float> deriv, const Data_Model::Phase_Pattern_Record& pp,
                          int slot, float c) {
  Add(deriv, pp.Phase_Numbers[slot], pp.Phase_Codes[slot], c);
}

void Add_Global_Derivative(std::span<float> deriv, const Data_Model::Pattern_Record& pat, int slot,
                           float c) {
  Add(deriv, pat.GLB_Number[slot], pat.GLB_Code[slot], c);
}

void Stop_With(const char* text) { Run_Services::Fatal_Stop(text); }

}  // namespace Internal

}  // namespace Reflection_Terms
