// What the sources of Reflection_Lists share.
#include <algorithm>
#include <cmath>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/profiles.h"
#include "engine/run/run_messages.h"
#include "engine_reflection_lists_internal.h"
#include "text_math/file_units.h"
#include "text_math/orbx_numerics.h"

namespace Reflection_Lists::Internal {

using namespace Data_Model;

// Width of an energy-dispersive peak at E, scaled to a range: H times Wdt times 2, or times 6 when
// the phase has propagation vectors. With H = 0.2 and Wdt = 5 that gives 2 or 6. Profile matching
// with scale returns 0 before any width is formed.
float Energy_Peak_Range(Data_Model::Engine_Records& R, int pattern, int phase, float E) {
  const Pattern_Record& pat = Pattern(R, pattern);
  const Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  if (std::abs(ph.JBT) == Phase_Job::Profile_Matching_Scale) return 0.0f;
  // The widths of the energy-dispersive peak parameters, without the
  // instrumental and micro-structural terms.
  const auto& v = pp.Phase_Values;
  const float sum =
      v[Phase_Slot::U] * E * E + v[Phase_Slot::V] * E + v[Phase_Slot::W] + v[Phase_Slot::GauSiz];
  // A sum that is negative or nearly zero becomes a width of 1e-10, so no square root of a
  // negative number is taken.
  float H = sum < 1e-20f ? 1e-10f : std::sqrt(sum);
  if (pp.Npr == Profile::Tch_Pseudo_Voigt) {
    // The Lorentzian part is joined to the Gaussian H; only the total width is kept, eta is not
    // used.
    const float hl = std::abs(v[Phase_Slot::X] * E + v[Phase_Slot::Y]);
    float eta = 0.0f, total = 0.0f;
    Profiles::Tch_Eta(H, hl, total, eta);
    H = total;
  }
  return H * pat.Wdt * (ph.Nvk != 0 ? 6.0f : 2.0f);
}

void Stop_If(const Stop_Request& stop) {
  if (stop) Run_Services::Fatal_Stop(*stop);
}

// Entries of phase n start one row after this sum: counts of 6 and 4 put phase 3 at row 11, so the
// earlier counts must be set first.
int Earlier_Reflections(Data_Model::Engine_Records& R, int pattern, int phase) {
  int n = 0;
  for (int i = 1; i < phase && i <= NPHT; ++i) n += Phase_Pattern(R, i, pattern).Reflection_Counts;
  return n;
}

// The counterpart for integrated intensities, which a caller subtracts from the capacity because
// they fill the arrays downward.
int Earlier_Intensities(Data_Model::Engine_Records& R, int pattern, int phase) {
  int n = 0;
  for (int i = 1; i < phase && i <= NPHT; ++i) n += Phase_Pattern(R, i, pattern).Int_Stats.NREF_INT;
  return n;
}

// A number outside 1..N_EQ yields the zero vector, not a read beyond the table.
std::array<float, 3> Kvec(Data_Model::Engine_Records& R, int phase, int v) {
  const Phase_Record& ph = Phase(R, phase);
  if (v < 1 || v > N_EQ) return {};
  return {ph.Kvec_Values(v, 1), ph.Kvec_Values(v, 2), ph.Kvec_Values(v, 3)};
}

// The sign applies to h alone: sign -1, h = (1 0 0) and k = (0 0 0.5) give (-1 0 0.5).
std::array<float, 3> Scattering_Vector(Data_Model::Engine_Records& R, int phase, int sign,
                                       const std::array<int, 3>& h, int v) {
  const auto k = v == 0 ? std::array<float, 3>{} : Kvec(R, phase, v);
  std::array<float, 3> H{};
  for (std::size_t c = 0; c < 3; ++c) H[c] = static_cast<float>(sign * h[c]) + k[c];
  return H;
}

int Point_Index(Data_Model::Engine_Records& R, int pattern, float x) {
  const int n = Pattern(R, pattern).NPTS;
  // A pattern without points returns 0, since std::clamp needs its lower bound no greater than its
  // upper one.
  return n <= 0 ? 0 : std::clamp(Profiles::Point_Index(R, pattern, x), 1, n);
}

}  // namespace Reflection_Lists::Internal
