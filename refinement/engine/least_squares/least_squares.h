// Least_Squares: the refinement cycles and what they add to the normal
// equations besides the data.
//
//   Lsq_Cycles               the cycle loop: every point of every powder
//                            pattern, chi-squared, divergence, restraints,
//                            solution, damping, results, stop tests
//   Solve_Normal_Equations   Gauss-Jordan solution and inverse in double
//                            precision with row equilibration and partial
//                            pivoting, and a condition estimate
//   Apply_Linear_Restraints  linear restraints as weighted observations
//   Soft_Restraints, Restraint_Distance, Restraint_Angle
//                            soft distance, angle and moment restraints
//
// The normal matrix RJAC and vector VX are the engine's arrays, indexed by
// refined-parameter number; terms are added to the upper triangle (row <=
// column) and mirrored once per cycle.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"
#include "engine/run_services/run_observer.h"

namespace Least_Squares {

// abnormal_end becomes 1 on strong divergence or a singular diagonal (else
// it keeps its value); n_refined is the number of refined parameters.  The
// stages of a cycle are in cycle_stages.h; every line and the hooks after
// each cycle go through `observer` (the run's, Run_Services::Observer(),
// without one), as do the lines of the results it writes.  A
// divergence with IDUM 2 raises the run's fault.
void Lsq_Cycles(int& abnormal_end, int& n_refined);
// `cycle_scenes`, when given, writes the scene files of every phase; it is
// called after each cycle whose first pattern's per-cycle option (LST2) is
// 5 (the writer belongs to the final outputs, which come after the cycles).
void Lsq_Cycles(int& abnormal_end, int& n_refined, Run_Services::Run_Observer& observer,
                const std::function<void()>& cycle_scenes = {});
// The cycles on the records R: the loop, the normal equations (whose
// calculations are made from R), the cycle's chi-squared with the
// integrated intensities' agreement and the residual sums, the solution
// with the restraints, the convergence test, the magnetic folding, the
// background kinds, the cycle's results (the shifts applied, the values
// and listings written, the agreement and Bragg factors) and the hooks
// after a cycle read and write R and no other records.  The forms without
// R pass the process's.
void Lsq_Cycles(Data_Model::Engine_Records& R, int& abnormal_end, int& n_refined,
                Run_Services::Run_Observer& observer, const std::function<void()>& cycle_scenes = {});

// The "<code><phase>.sch" file of a polyhedra drawing program for a phase
// whose Jvi is 1 (atoms, operators, centring) or 2 (drawing keywords and
// atoms); a file that cannot be opened stops the run.
// On the records R; without R on the process's.
void Write_Polyhedra_File(Data_Model::Engine_Records& R, int phase);
void Write_Polyhedra_File(int phase);

// The leading n x n block of `matrix` (column-major, leading dimension
// `ld`) is replaced by its inverse and `vector` by the solution; a pivot
// below 1e-37 stops the program.
void Solve_Normal_Equations(std::span<float> matrix, int ld, std::span<float> vector, int n,
                            float& condition);

// The restraints on the records R; without R on the process's.
void Apply_Linear_Restraints(Data_Model::Engine_Records& R, float chi2);
void Apply_Linear_Restraints(float chi2);

// The 36 point rotations of m-3m (1-24) and 6/mmm (25-36), by number.
using Int33 = std::array<std::array<int, 3>, 3>;
const Int33& Point_Operation(int n);

void Soft_Restraints(Data_Model::Engine_Records& R, float chi2);
void Soft_Restraints(float chi2);
// Distance of restraint i of phase p between atom 1 at x1 and the image of
// atom 2 at x2, and the half-gradients d.dd/dx of both atoms.
using Vec3 = std::array<float, 3>;
void Restraint_Distance(Data_Model::Engine_Records& R, const Vec3& x1, const Vec3& x2, float& d,
                        Vec3& g1, Vec3& g2, int p, int i);
void Restraint_Distance(const Vec3& x1, const Vec3& x2, float& d, Vec3& g1, Vec3& g2, int p, int i);
// Angle (degrees) of angle restraint i of phase p and its gradients
// (radians per fractional coordinate) by the three atoms' coordinates.
void Restraint_Angle(Data_Model::Engine_Records& R, const Vec3& x1, const Vec3& x2,
                     const Vec3& x3, float& theta, Vec3& g1, Vec3& g2, Vec3& g3, int p, int i);
void Restraint_Angle(const Vec3& x1, const Vec3& x2, const Vec3& x3, float& theta, Vec3& g1,
                     Vec3& g2, Vec3& g3, int p, int i);

}  // namespace Least_Squares
