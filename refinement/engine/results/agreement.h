// Agreement: the agreement factors of powder patterns and phases, and the
// direct cell from a refined reciprocal metric.
//
//   Pattern_Residual_Sums, Pattern_Statistics   the sums and R-factors of a
//                         pattern over all points and over the points with
//                         Bragg contributions (Pattern_Record::Agreement), and
//                         the correlated-residuals factor Scor
//   Reliability_Factors   their listing (listing, summary, screen, tagged
//                         lines of the parameter-analysis file)
//   Bragg_R_Factors       Bragg and RF factors of every phase
//   Reflection_Window_Of  the window of a reflection: its widths, peak
//                         position, points and whether it lies excluded
//   Observed_Share_Of     the share of the observed counts that a reflection
//                         takes over its window (what the Bragg R-factors of
//                         the cycles and the final outputs both partition);
//                         Observed_Shares_Of, those of many reflections at once
//   Direct_Cell_And_Sigmas   a, b, c, alpha, beta, gamma and their standard
//                         deviations from A..F and the inverse normal matrix
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Profiles {
struct Cycle_State;
struct Point_Profiles;
}  // namespace Profiles

namespace Agreement {

// Every routine works on the records R it is given (the cycles' or the
// final outputs').
//
// Recomputes every sum of a pattern; Scor too (and writes it) when cycle is
// NCY or in the final pass after convergence.
// Without R on the process's.
void Pattern_Residual_Sums(Data_Model::Engine_Records& R, int pattern, int cycle, bool final_pass);
void Pattern_Residual_Sums(int pattern, int cycle, bool final_pass);
// N - P, Rexp, chi-squared, its N-sigma, the expected Durbin-Watson value
// and the deviance chi-squared from the sums.
void Pattern_Statistics(Data_Model::Engine_Records& R, int pattern);

// `kind` is "M.L." or "L.S.".
void Reliability_Factors(Data_Model::Engine_Records& R, int pattern, bool write_listing,
                         bool write_summary, int cycle, std::string_view kind);

// With `state` the shares use the profiles of the cycle's point stage (the
// values the calculated pattern was summed from) instead of computing them
// again.
void Bragg_R_Factors(Data_Model::Engine_Records& R, bool write_listing, int cycle,
                     const Profiles::Cycle_State* state = nullptr);

// Over the points first..last of pattern p that carry reflections and lie
// within the window of reflection t: w = sum of Omega_j (step times profile
// times asymmetry), a = sum of Omega_j (Y_j - b_j) / c_j and s = sum of
// (Omega_j / c_j)^2 VAR_j, where b_j is the background and c_j the
// calculated counts above it (YC_j - b_j when YC holds the background,
// else YC_j); a point with |c_j| below `threshold` counts with ratio 1 and
// no variance.
// The window of reflection t of pattern p, of a phase with profile npr:
// tan(theta) and tan(2theta) of its position, the widths to the left and to
// the right (time-of-flight widths from the exponential terms), the peak
// position with the zero and displacement terms, the points first..last it
// spans, and whether the peak lies in an excluded region widened by the
// exclusion margin.  The final outputs give profile 13 the right width on
// both sides (`symmetric_npr13`); the cycles keep its own left width.
struct Reflection_Window {
  float tan_t = 0.0f, tan_2t = 0.0f, left = 0.0f, right = 0.0f, x_peak = 0.0f;
  int first = 1, last = 1;
  bool excluded = false;
};
Reflection_Window Reflection_Window_Of(Data_Model::Engine_Records& R, int p, int t, int npr,
                                       bool symmetric_npr13);

struct Observed_Share {
  double w = 0.0, a = 0.0, s = 0.0;
};
// With `profiles` (of pattern p) the profile at each point is the one the
// point stage used: none at a point it did not compute for reflection t.
Observed_Share Observed_Share_Of(Data_Model::Engine_Records& R, int p, int t, int first, int last,
                                 float tan_t, float tan_2t, float threshold,
                                 bool yc_with_background,
                                 const Profiles::Point_Profiles* profiles = nullptr);
// The shares of several reflections of pattern p, each as Observed_Share_Of
// gives it without the point stage's values, to the bit: the profile values
// of every window in pieces of points on the point stage's threads, then
// each reflection's sums in point order, on the records R.
struct Share_Request {
  int t = 0, first = 1, last = 0;
  float tan_t = 0.0f, tan_2t = 0.0f;
};
std::vector<Observed_Share> Observed_Shares_Of(Data_Model::Engine_Records& R, int p,
                                               std::span<const Share_Request> requests,
                                               float threshold, bool yc_with_background);

using Matrix6 = std::array<std::array<float, 6>, 6>;
using Cell6 = std::array<float, 6>;
// The covariance of A..F is built in `sigmas` and replaced by the standard
// deviations of a, b, c, alpha, beta, gamma on its diagonal.
void Direct_Cell_And_Sigmas(Data_Model::Engine_Records& R, int pattern, Matrix6& sigmas,
                            Cell6& cell, int phase);

}  // namespace Agreement
