// Reflection_Lists: the reflections of the phases of a run in the pattern
// arrays (Data_Model::Arrays()), generated, read from files or set up.
//
//   Instrumental_Widths_CW, _TOF   instrumental terms of an entry from the
//                                  pattern's resolution file
//   Set_Reflection_Entry           one scattering vector of a phase, for one
//                                  wavelength component, as an entry of a
//                                  powder pattern: position, codes, widths,
//                                  intensity factor
//   Generate_Phase_Reflections     the reflections of a powder phase from
//                                  its group, with the satellites of its
//                                  propagation vectors
//   Read_Reflection_File           the reflections of a powder phase from its
//                                  reflection file (".hkl")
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
// Faults that the texts make fatal raise the run's fault with their box;
// the _Checked forms return the box's text instead (what was read stays
// stored, the file is closed), for callers that must go on.
//
// The routines that take records R read and write those (the run set-up
// hands its own); their forms without R work on the process's records
// (Data_Model::Records()).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Reflection_Lists {

// ---- instrumental terms ---------------------------------------------------------

// Entry r of pattern p, wavelength component w: s the position (2theta in
// degrees or energy in keV), t2, t, c tan^2(theta), tan(theta), cos(theta)
// (E^2, E and 1 for energy data).
void Instrumental_Widths_CW(Data_Model::Engine_Records& R, int pattern, int w, int r, float s,
                            float t2, float t, float c);
void Instrumental_Widths_CW(int pattern, int w, int r, float s, float t2, float t, float c);
// Entry r of a time-of-flight pattern at d (angstrom).
void Instrumental_Widths_TOF(Data_Model::Engine_Records& R, int pattern, int r, float d);
void Instrumental_Widths_TOF(int pattern, int r, float d);

// ---- the entries of powder patterns ------------------------------------------------

// What the generator or the file reader hands the set-up for one phase in
// one pattern.
struct Entry_Context {
  int pattern = 1, phase = 1;
  float xmin = 0.0f, xmax = 0.0f;  // range of the scattering variable
  float rho = 0.0f;                // reflection density of the phase in the pattern
  int vector_factor = 1;           // Nvk when -k vectors count once, else 1
  int atom_offset = 0;             // atoms of the earlier phases
  int sp_ref_offset = 0;           // special reflections of the earlier phases in the pattern
  int n = 0;                       // the pattern's running entry index (advanced)
  // Entries read from a reflection file: the range applies with
  // propagation vectors too, the intensity factor has no vector factor and
  // the profile-matching starting values are the reader's.
  bool from_file = false;
  // Of the last entry stored: its intensity factor, position and the
  // density term of its profile.
  float factor = 0.0f, x = 0.0f, rho_x = 0.0f;
};

// One scattering vector H = sign h + k(v) of the phase.
struct Entry_Candidate {
  std::array<float, 3> H{};
  std::array<int, 3> h{};  // the reflection it comes from
  int sign = 1;
  int v = 0;            // propagation-vector number, 0 for the reflection itself
  bool origin = false;  // a satellite of 0 0 0 (the opening pass)
  int mult = 0;         // multiplicity of h
  int component = 1;    // wavelength component
  float s = 0.0f;       // |H|/2 in the phase's reciprocal metric
};

// Stores the candidate at entry n + 1 (n advanced), or rejects it: a 2theta
// position beyond 90 degrees of theta, or a position outside the range
// without propagation vectors.  True when stored.
bool Set_Reflection_Entry(Data_Model::Engine_Records& R, const Entry_Candidate& candidate,
                          Entry_Context& context);
bool Set_Reflection_Entry(const Entry_Candidate& candidate, Entry_Context& context);

// The generation refuses, before it loops, limits that would pass the
// reflection capacity or whose index box is too large to search: s limits
// that are not finite, more than twice max_reflections unique reflections
// estimated between them (Estimated_Reflections: the estimate neglects
// special reflections and the absences of glides and screws, so twice keeps
// every run that fits), or more than Max_Generation_Candidates indices to
// look at.  The stop names the limits and the estimate.
void Generate_Phase_Reflections(Data_Model::Engine_Records& R, int pattern, int max_reflections,
                                int phase);
void Generate_Phase_Reflections(int pattern, int max_reflections, int phase);

// The unique reflections expected between s_low and s_high (s = sin(theta)
// / lambda = 1 / 2d): the reciprocal-lattice points of the shell 2 s_low <
// |H| <= 2 s_high (its volume times the direct cell's volume) over the order
// of the Laue class (twice the rotations without inversion and centring)
// and the centring translations.
double Estimated_Reflections(double cell_volume, int reduced_count, int centring_count,
                             double s_low, double s_high);
// Indices h, k, l up to 2 a s_high + 1 each: beyond this many the search
// takes longer than a run should wait for (a few seconds).
inline constexpr double Max_Generation_Candidates = 5.0e8;

void Read_Reflection_File(Data_Model::Engine_Records& R, int pattern, int max_reflections,
                          int phase);
void Read_Reflection_File(int pattern, int max_reflections, int phase);
std::optional<std::string> Read_Reflection_File_Checked(Data_Model::Engine_Records& R, int pattern,
                                                        int max_reflections, int phase);
std::optional<std::string> Read_Reflection_File_Checked(int pattern, int max_reflections,
                                                        int phase);

// ---- integrated intensities --------------------------------------------------------

void Read_Int_Intensities(Data_Model::Engine_Records& R, int pattern, int phase);
void Read_Int_Intensities(int pattern, int phase);
std::optional<std::string> Read_Int_Intensities_Checked(Data_Model::Engine_Records& R, int pattern,
                                                        int phase);
std::optional<std::string> Read_Int_Intensities_Checked(int pattern, int phase);

// ---- overlapped-reflection groups --------------------------------------------------

// `count` list entries: FOBS(i), SIGM(i) and the reflection number FHASEN(i)
// of each, in pattern p's arrays.
void Write_Pow_Cdr_Files(int count, int phase, int pattern);
// The same from a list of the caller's (which leaves those arrays alone):
// reflection number, extracted intensity and its deviation of each entry.
struct Compact_Reflection {
  int reflection = 0;
  float intensity = 0.0f, sigma = 0.0f;
};
// On the records R; without R on the process's.
void Write_Pow_Cdr_Files(Data_Model::Engine_Records& R, const std::vector<Compact_Reflection>& list,
                         int phase, int pattern);
void Write_Pow_Cdr_Files(const std::vector<Compact_Reflection>& list, int phase, int pattern);

// ---- simulated single crystals ------------------------------------------------------

// Pattern 1's entries of the phase from entry 1, with mirrored copies as
// observations from the top; UB (row, column) when the data give one.
void Generate_Sxtal_Reflections(Data_Model::Engine_Records& R, int max_reflections, int phase,
                                const std::optional<Data_Model::Real33>& ub = std::nullopt);
void Generate_Sxtal_Reflections(int max_reflections, int phase,
                                const std::optional<Data_Model::Real33>& ub = std::nullopt);

}  // namespace Reflection_Lists
