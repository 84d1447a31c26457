// What the sources of Reflection_Lists share: the stop of a reading, the
// offsets of a phase's entries and the vectors of a phase.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/data_model/record_declarations.h"

namespace Reflection_Lists::Internal {

inline constexpr float Half_Degree = 0.008726646f;  // pi/360: 2theta in degrees to theta in radians
inline constexpr float Max_Bragg_Angle = 1.5620697f;  // 89.5 degrees

// The margin taken off the smallest d of a time-of-flight range, so that the
// reflections whose peaks reach into the range from below are generated.
inline float Tof_D_Margin(float d) {
  return d < 0.5f ? 0.05f : d < 0.6f ? 0.08f : d < 0.7f ? 0.1f : 0.15f;
}

// The peak range of a phase beyond the end of an energy-dispersive pattern
// at energy E (keV): the reflections up to E plus this range reach into the
// pattern with their tails.  Wdt full widths at E, twice (six times with
// propagation vectors, whose satellites come from the reflections), as the
// extension of an angle pattern; none for a profile-matching phase of
// fixed scale, whose intensities are each refined.
float Energy_Peak_Range(Data_Model::Engine_Records& R, int pattern, int phase, float E);

// The text of a stop box that ends a reading.
using Stop_Request = std::optional<std::string>;
// Raises the run's fault with the box when there is one.
void Stop_If(const Stop_Request& stop);

// The entries of the phases before `phase` in pattern p of records R (sum
// of their reflection counts) and their integrated intensities.
int Earlier_Reflections(Data_Model::Engine_Records& R, int pattern, int phase);
int Earlier_Intensities(Data_Model::Engine_Records& R, int pattern, int phase);

// Propagation vector v (1-based) of a phase.
std::array<float, 3> Kvec(Data_Model::Engine_Records& R, int phase, int v);
// The scattering vector sign (h k l) + k(v) of a phase (v = 0: the
// reflection itself).
std::array<float, 3> Scattering_Vector(Data_Model::Engine_Records& R, int phase, int sign,
                                       const std::array<int, 3>& h, int v);

// The data point at x of a pattern: on a constant step by its index,
// otherwise by bisection over TXV; within 1..NPTS (0 without points).
int Point_Index(Data_Model::Engine_Records& R, int pattern, float x);

}  // namespace Reflection_Lists::Internal
