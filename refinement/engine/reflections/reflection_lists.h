// Reflection_Lists: the reflections of the phases of a run in the pattern
// arrays (Data_Model::Arrays()), generated, read from files or set up.
//
//   Instrumental_Widths_CW, _TOF   instrumental terms of an entry from the
//                                  pattern's resolution file
//   Read_Int_Intensities           the integrated-intensity file of a phase
//                                  (".int"; single crystal, flipping ratios,
//                                  time of flight, peak clusters), stored from
//                                  the top of the arrays downward
//   Write_Pow_Cdr_Files            the overlapped-reflection groups of a
//                                  profile-matching phase: the cluster file
//                                  "_cltr.int", or the ".pow" list and the
//                                  ".cdr" template
//   Generate_Sxtal_Reflections     the primary reflections of a simulated
//                                  single crystal
//
// Files: the integrated-intensity file is read on unit 15 and closed before
// returning.  Its layout: a title; free text up to the format line "(...)"
// of the data records; the header record (Lambda Itypdata iPow polarp
// polarm UB_mat extinction-kind nuclear-flag, read by the format-guided
// line reader); the X-ray powder line (clusters of X-ray data), the UB
// matrix (three lines), the propagation vectors (a count, then one line
// each) when they apply; then the data records by the format until the end
// of the file, a record 0 0 0 or a record that does not read.
//
// Faults that the texts make fatal show their box and end the program;
// the _Checked forms return the box's text instead (what was read stays
// stored, the file is closed), for callers that must go on.
#pragma once

#include <optional>
#include <string>

#include "engine/data_model/engine_limits.h"

namespace Reflection_Lists {

// ---- instrumental terms ---------------------------------------------------------

// Entry r of pattern p, wavelength component w: s the position (2theta in
// degrees or energy in keV), t2, t, c tan^2(theta), tan(theta), cos(theta)
// (E^2, E and 1 for energy data).
void Instrumental_Widths_CW(int pattern, int w, int r, float s, float t2, float t, float c);
// Entry r of a time-of-flight pattern at d (angstrom).
void Instrumental_Widths_TOF(int pattern, int r, float d);

// ---- integrated intensities --------------------------------------------------------

void Read_Int_Intensities(int pattern, int phase);
std::optional<std::string> Read_Int_Intensities_Checked(int pattern, int phase);

// ---- overlapped-reflection groups --------------------------------------------------

// `count` list entries: FOBS(i), SIGM(i) and the reflection number FHASEN(i)
// of each, in pattern p's arrays.
void Write_Pow_Cdr_Files(int count, int phase, int pattern);

// ---- simulated single crystals ------------------------------------------------------

// Pattern 1's entries of the phase from entry 1, with mirrored copies as
// observations from the top; UB (row, column) when the data give one.
void Generate_Sxtal_Reflections(int max_reflections, int phase,
                                const std::optional<Data_Model::Real33>& ub = std::nullopt);

}  // namespace Reflection_Lists
