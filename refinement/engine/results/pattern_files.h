// Pattern files of a finished run: the profile file (".prf") that the
// plotter reads, in its column layout (1) and its two tab-separated
// layouts (+3: profile lines, then one line per reflection; -3: the
// reflections on the profile lines).
//
// Both writers write on the unit of run-file kind 11, which the caller has
// opened, and read everything else from the engine's records as the last
// cycle left them, with YC already holding the background.
#pragma once

namespace Pattern_Files {

// Intensities of the tabbed layouts are scaled by the largest power of ten
// (1, 0.1, 0.01, ...) that keeps the largest of them below 1e6.
float Prf_Scale(float ymax);
// Decimals of an intensity field: 4 below 100, 3 below 1000, 2 below 1e4,
// 1 below 1e5, else 0.
int Intensity_Decimals(float ymax);

// Layout +3 or -3 (by PL_PRF of the pattern; any other value writes
// nothing).  A layout -3 with more reflections than points is written in
// layout +3 and PL_PRF becomes 3.  n_reflections is the pattern's count,
// n_vectors the propagation vectors of all phases.
void Write_Prf_File(int pattern, int n_reflections, int n_vectors, float bg_min, float ymax);
// Layout 1.
void Write_Prf_File_3111(int pattern, int n_vectors, int n_reflections, float zero, float ymax);

}  // namespace Pattern_Files
