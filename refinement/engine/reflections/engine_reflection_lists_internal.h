// What the sources of Reflection_Lists share: the stop of a reading, the
// offsets of a phase's entries and the vectors of a phase.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/data_model/engine_records.h"

namespace Reflection_Lists::Internal {

// The text of a stop box that ends a reading.
using Stop_Request = std::optional<std::string>;
// Shows the box and ends the program when there is one.
void Stop_If(const Stop_Request& stop);

// The entries of the phases before `phase` in pattern p (sum of their
// reflection counts) and their integrated intensities.
int Earlier_Reflections(int pattern, int phase);
int Earlier_Intensities(int pattern, int phase);

// Propagation vector v (1-based) of a phase.
std::array<float, 3> Kvec(int phase, int v);
// The scattering vector sign (h k l) + k(v) of a phase (v = 0: the
// reflection itself).
std::array<float, 3> Scattering_Vector(int phase, int sign, const std::array<int, 3>& h, int v);

// The data point at x of a pattern: on a constant step by its index,
// otherwise by bisection over TXV; within 1..NPTS (0 without points).
int Point_Index(int pattern, float x);

// ---- the profile services of the cycles that the set-up uses ----

// The Thompson-Cox-Hastings width and mixing of a Gaussian and a
// Lorentzian width, and the pair of widths of a pseudo-Voigt.
void Tch_Eta(float hg, float hl, float& h, float& eta);
void Pv_To_Voigt_Widths(float h, float eta, float& hg, float& hl);
// The 1/d^2 coefficients of a phase in a pattern, upper triangle (A, B, C
// on the diagonal, D in (2,3), E in (1,3), F in (1,2)).
Data_Model::Real33 Phase_Metric(int phase, int pattern);
// The hkl-dependent terms of an entry: the Gaussian strain term SG, the
// Lorentzian size and strain term SL and the peak shift q.
float Strain_Term(int pattern, int entry, const std::array<float, 3>& H, int phase, float s2);
float Size_Term(int pattern, int entry, int w, const std::array<float, 3>& H, int phase, float s2);
float Shift_Term(int pattern, int entry, int w, const std::array<float, 3>& H, int phase,
                 float angle_term, float s2);
// |F|^2 of an entry of a profile-matching phase with atoms.
float Phase_Sf(int pattern, int entry, int phase, int atom_offset, const std::array<float, 3>& H,
               float s2);

}  // namespace Reflection_Lists::Internal
