// The reader of the refinement program's profile files (".prf") in their
// layouts: the current tabbed layouts +3 and -3, the older layout whose
// second line begins "3111", the integrated-intensity layout (" Sin") and
// the pair-distribution layout ("# R ").  A file becomes one pattern record
// (observed, calculated and background intensities on corrected abscissas)
// and its companion (phases, reflections with hkl, codes and labels,
// propagation vectors, excluded regions).
#pragma once

#include <string>
#include <string_view>

#include "profile_list.h"

namespace Dravelin {

// Reads `file_name` into the two records (both reset first).  status 0 on
// success; -1 on failure with the reason in message (which is left alone on
// success).  The records are then incomplete and must be discarded.
void Read_Prf_File(std::string_view file_name, Diffraction_Pattern& pattern,
                   Profile_Companion& companion, int& status, std::string& message);

// The line of the file at which the last failed reading stopped (1-based;
// 0 when no line was at fault, as for a file that does not exist).
int Prf_Error_Line();

// The shift of an abscissa: glb1 alone for time of flight, otherwise
// glb1 + glb8 cos(x/2) + glb9 sin(x/2) with x in degrees (single precision).
// The corrected abscissa is x minus it.
float Prf_Position_Shift(float x, float glb1, float glb8, float glb9, bool time_of_flight = false);

// The number of blank-separated fields of a line.
int Count_Columns(std::string_view line);

// The packed reflection code: c * 2^27 + 2^24 + (h+128) * 65536 +
// (k+128) * 256 + (l+128) in 32-bit arithmetic, c the phase for phases 1 to
// 8 and 8 minus the phase for 9 to 16.
int Reflection_Code(int phase, int h, int k, int l);
// The phase code c of a phase.
int Phase_Code(int phase);
// The label shown beside a reflection: " (  h  k  l) ph: p", and with a
// propagation vector ", nvk[ kx ky kz]".
std::string Reflection_Label(int h, int k, int l, int phase, const float* k_vector = nullptr);

}  // namespace Dravelin
