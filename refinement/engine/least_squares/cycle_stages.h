// The stages of one least-squares cycle, in the order the cycle loop
// (Lsq_Cycles) runs them:
//
//   Build_Normal_Equations   the calculated pattern of every powder pattern
//                            with the normal matrix RJAC and vector VX
//   Cycle_Chi2               chi-squared of the cycle
//   Test_Strong_Divergence   chi-squared far above that of the first cycle
//   Solve_Cycle              restraints, the mirrored matrix, its diagonal
//                            and the solution
//   Damp_Shifts              the covariance scale and the halving of shifts
//                            that turn back
//   Test_Convergence         shifts against their sigmas, or chi-squared
//                            against the best so far
//
// Each stage computes on the engine's records and arrays and returns what
// it found; no stage writes a line.  The loop's report (cycle_report.cpp)
// turns the results into the screen and listing lines, through the run's
// observer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/profiles/profiles.h"

namespace Least_Squares {

// Stage 1.  The negative Gaussian or Lorentzian widths met in a pattern.
struct Pattern_Width_Warning {
  int pattern = 0;
  bool negative_gauss = false, negative_lorentz = false;
};
struct Normal_Equations_Result {
  std::vector<Pattern_Width_Warning> warnings = {};  // the patterns with one, in order
  std::optional<bool> last_warning;  // of the last pattern computed (none: no pattern)
};
// What the stage tells its caller as it goes (the points of a pattern take
// long): the points about to start, a pattern before its points, a pattern
// done with its width warning.
struct Normal_Equations_Events {
  std::function<void()> points_started;
  std::function<void(int pattern)> pattern_started;
  std::function<void(const Pattern_Width_Warning&)> pattern_done;
  // A progress or warning line of the integrated intensities.
  std::function<void(const std::string&)> integrated_line = {};
  // The extinction warning a calculation of integrated intensities left
  // pending (shown by integrated_line too), which the run repeats at its end.
  std::function<void(const std::string&)> extinction_warning = {};
};
// Zeroes RJAC and VX for n parameters and, for a Rietveld cycle (ICRYG 0),
// orders the reflections, tabulates the backgrounds (the point stage those
// of its patterns) and runs the point stage of every powder pattern; then
// adds the integrated intensities of every pattern in use but the Laue
// ones.
Normal_Equations_Result Build_Normal_Equations(Data_Model::Engine_Records& R, int cycle, int n,
                                               Profiles::Cycle_State& state,
                                               const Normal_Equations_Events& events);

// Chi-squared of a cycle: the sum over powder patterns of W_PAT sum w
// (yo - yc)^2 over N - P with the integer quotient of the parameters by
// the patterns (`final` 123 for the pass after convergence; powder
// patterns only in a Rietveld run), plus W_PAT times the chi-squared of
// every integrated-intensity phase (its agreement factors made anew).
float Cycle_Chi2(Data_Model::Engine_Records& R, int cycle, int final, int n_refined);

// Stage 4, first test: chi-squared above 5000 times that of the first cycle.
struct Divergence_Result {
  bool diverged = false;
  float previous = 0.0f, current = 0.0f;
};
Divergence_Result Test_Strong_Divergence(float chi2, float reference_chi2);

// Stage 2.  The soft and linear restraints, the matrix mirrored, the test
// of its diagonal and the solution.  Copies of the matrix are kept when
// MAT asks to list them.
struct Matrix_Copy {
  int n = 0;
  std::vector<float> matrix = {};  // column-major n x n
  std::vector<float> vector = {};
};
struct Solution_Result {
  std::optional<Matrix_Copy> before_linear_restraints;  // MAT 3
  std::optional<std::vector<float>> diagonal;           // MAT 2
  std::optional<Matrix_Copy> before_inversion;          // MAT 3
  // The first parameter whose diagonal term is zero (no solution then).
  int singular_parameter = 0;
  std::string singular_name;
  float condition = 0.0f;
};
Solution_Result Solve_Cycle(Data_Model::Engine_Records& R, int n, float chi2);

// Stage 3.  The matrix scaled by max(1, chi2) into the covariance; a shift
// whose sign turns against the last accepted one, and which is not below
// 0.75 of it, is halved.
struct Shift_Result {
  float covariance_scale = 1.0f;
  int halved = 0;
};
Shift_Result Damp_Shifts(int n, float chi2, std::vector<float>& previous_shift);

// Stage 4, second test.  By shifts (Conv_By_Shifts): the largest shift over
// eps times its sigma, converged when none exceeds 1, and with IDUM 2 a
// chi-squared not below the best so far is a divergence; by chi-squared: a
// change of at most 0.001 from the best so far.
enum class Convergence { Continue, Converged, Diverged };
struct Convergence_Result {
  Convergence verdict = Convergence::Continue;
  int worst_parameter = 0;  // by shifts, when not converged
  std::string worst_name;
  float worst_ratio = 0.0f;
};
Convergence_Result Test_Convergence(Data_Model::Engine_Records& R, int n, float chi2,
                                    float& best_chi2);
Convergence_Result Test_Convergence(int n, float chi2, float& best_chi2);

}  // namespace Least_Squares
