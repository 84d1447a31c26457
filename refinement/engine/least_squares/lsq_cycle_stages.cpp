// The stages of one least-squares cycle: what each computes, without a line
// of text (the loop's report writes them).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/integrated/simulation/sxtal_simulation.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/least_squares/cycle_stages.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"

namespace Least_Squares {

namespace {

using Data_Model::Arrays;

// A pattern in use without Int_Flag takes the point-by-point route. Build_Normal_Equations and
// Cycle_Chi2 both split their work on this test, so a pattern must answer the same in both within
// one cycle.
bool Powder(Data_Model::Engine_Records& R, int p) {
  return Profiles::Pattern_In_Use(R, p) && !Data_Model::Pattern(R, p).Int_Flag;
}

// The powder patterns whose points the point stage computes (constant
// wavelength, time of flight and energy); it tabulates their background.
bool Point_Stage_Pattern(const Data_Model::Pattern_Record& pr) {
  // A powder pattern with any other unit still passes through the pattern loop of
  // Build_Normal_Equations, but gets no point sums there and has its background tabulated by that
  // stage instead.
  return pr.IXUNIT == Data_Model::X_Unit::Two_Theta ||
         pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight || pr.IXUNIT == Data_Model::X_Unit::Energy;
}

// The calculations read the records only: a negative isotropic extinction
// parameter of pattern p is put to its floor in them before each one.
void Store_Extinction_Floors(Data_Model::Engine_Records& R, int p) {
  for (int ph = 1; ph <= Data_Model::Global(R).NPHASE; ++ph)
    Sxtal_Intensities::Clamp_Shelx_Extinction(R, p, ph);
}

// The integrated intensities of every pattern in use (Laue patterns by
// their own routine), in the twin-domain form when a phase has domains.
void Integrated_Normal_Equations(Data_Model::Engine_Records& R, int n,
                                 const Normal_Equations_Events& events) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  bool twins = false;
  // One phase with domains is enough: the flag then selects the twin form for all patterns, not
  // just for those the phase contributes to.
  for (int ph = 1; ph <= g.NPHASE; ++ph) twins = twins || Data_Model::Phase(R, ph).N_Domains != 0;
  // This branch returns before any derivative routine is reached, so a simulation ignores the
  // Integrated_Intensities switch tested below.
  if (g.ICRYG == Data_Model::Run_Kind::Integrated_Intensities) {
    // A simulation: the calculated values only (flipping ratios become the
    // observations).
    for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
      if (!Profiles::Pattern_In_Use(R, p)) continue;
      if (Data_Model::Pattern(R, p).IXUNIT == Data_Model::X_Unit::Integrated_Intensities) {
        // Laue observations take their own corrections (Lorentz factor,
        // spectrum, efficiency, extinction): the calculation of the
        // refinement without derivatives or normal equations.
        if (events.integrated_line) events.integrated_line(" Simulation of single crystal intensities");
        Store_Extinction_Floors(R, p);
        const Sxtal_Intensities::Extinction_Warning w = Laue_Intensities::Calculate_Laue_Observations(
            Data_Model::Run_Pattern_Calculation(R, p), 0, twins, [](const Sxtal_Intensities::Observation&) {});
        // A pending warning goes two ways: to the screen lines and to the handler that records it
        // for the run. Both callbacks are optional, which is why each is tested before its call.
        if (w.pending && events.integrated_line) events.integrated_line(w.line);
        if (w.pending && events.extinction_warning) events.extinction_warning(w.line);
        continue;
      }
      if (!Data_Model::Pattern(R, p).Int_Flag) continue;
      // The kind of data is read from phase 1 and holds for the whole pattern.
      if (Data_Model::Phase_Pattern(R, 1, p).itypd == Data_Model::Intensity_Data::Flipping_Ratios) {
        if (events.integrated_line) events.integrated_line(" Simulation of flipping ratios");
        // The ratios land in a local array that is dropped after the call; what the simulation
        // stores through R is what remains.
        std::array<float, Data_Model::NPHT> ratio{};
        Sxtal_Simulation::Simulate_Flipping_Ratios(R, p, ratio);
      } else {
        if (events.integrated_line) events.integrated_line(" Simulation of single crystal intensities");
        Sxtal_Simulation::Simulate_Sxtal_Intensities(R, p);
      }
    }
    return;
  }
  if (g.Integrated_Intensities == 0) return;
  if (g.Single_Pattern_Layout && events.integrated_line)
    events.integrated_line(
        " Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
  // There is no Powder test here: once the switch above is on, patterns with points are handed to
  // these routines as well.
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
    if (!Profiles::Pattern_In_Use(R, p)) continue;
    const bool laue = Data_Model::Pattern(R, p).IXUNIT == Data_Model::X_Unit::Integrated_Intensities;
    Store_Extinction_Floors(R, p);
    const Data_Model::Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, p);
    // Two independent choices pick one of four routines: the unit of the pattern (Laue or not) and
    // the twin flag. All four take the same calculation and n, and return the same kind of
    // warning.
    const Sxtal_Intensities::Extinction_Warning w =
        laue ? (twins ? Laue_Intensities::Calc_Laue_Intensities_Deriv_Alt(c, n)
                      : Laue_Intensities::Calc_Laue_Intensities_Deriv(c, n))
        : twins ? Sxtal_Intensities::Calc_Sxtal_Intensities_Deriv_Alt(c, n)
                : Sxtal_Intensities::Calc_Sxtal_Intensities_Deriv(c, n);
    if (events.integrated_line)
      for (const std::string& line : w.Lines()) events.integrated_line(line);
    if (w.pending && events.extinction_warning) events.extinction_warning(w.line);
  }
}

// Whether phase ph contributes integrated intensities to pattern p.
bool Integrated_Phase(Data_Model::Engine_Records& R, int p, int ph) {
  // The sign of Irf is ignored, so a negative code counts the same as its positive one.
  return std::abs(Data_Model::Phase_Pattern(R, ph, p).Irf) ==
         Data_Model::Reflection_Source::Integrated_Intensities;
}

// The copy is taken column by column, so the 1-based element (j, l) lands at index (l-1)*n +
// (j-1): with n = 3, RJAC(2, 3) is matrix[7]. It has to be a copy because the later steps of
// Solve_Cycle overwrite RJAC and VX in place. With n = 0 both lists stay empty.
Matrix_Copy Copy_Of_Matrix(int n) {
  Matrix_Copy m{.n = n};
  for (int l = 1; l <= n; ++l)
    for (int j = 1; j <= n; ++j) m.matrix.push_back(Arrays().RJAC(j, l));
  for (int j = 1; j <= n; ++j) m.vector.push_back(Arrays().VX(j));
  return m;
}

}  // namespace

// Fills RJAC and VX for the n refined parameters, powder points first and integrated intensities
// after them. Nothing is cleared between the two parts, so both contribute to one set of
// equations. The state is shared by all patterns and cycles, and its per-pattern counters are
// copied out before the next pattern resets them.
Normal_Equations_Result Build_Normal_Equations(Data_Model::Engine_Records& R, int cycle, int n,
                                               Profiles::Cycle_State& state,
                                               const Normal_Equations_Events& events) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Dynamic_Arrays& A = Arrays();
  const int npat = Data_Model::Limits().NPAT;
  Normal_Equations_Result result;
  // The clamp keeps a negative n from placing the end of the range before its start. Old contents
  // must go, since VX holds the shifts of the previous cycle and RJAC its scaled inverse.
  std::fill(A.VX.All().begin(), A.VX.All().begin() + std::max(n, 0), 0.0f);
  // Clearing a column with one fill relies on RJAC storing its first index contiguously. Just the
  // leading n by n block is touched.
  for (int l = 1; l <= n; ++l) std::fill_n(&A.RJAC(1, l), n, 0.0f);
  // Runs of another kind have no point stage, so warnings stays empty and last_warning stays
  // unset; the caller tests for that before reading it.
  if (g.ICRYG != Data_Model::Run_Kind::Pattern_Refinement) {
    Integrated_Normal_Equations(R, n, events);
    return result;
  }
  // The order found in cycle 1 serves the later cycles too, unless IASG is 1, which renews it
  // every cycle. A separate loop finishes this for all patterns before the first point is
  // computed.
  for (int p = 1; p <= npat; ++p)
    if (Powder(R, p) && (g.IASG == 1 || cycle == 1))
      Profiles::Order_Contributing_Reflections(Data_Model::Run_Pattern_Calculation(R, p),
                                               Data_Model::Pattern(R, p).NPTS);
  for (int p = 1; p <= npat; ++p) {
    if (!Powder(R, p)) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    // Zeroed for every powder pattern, so one that skips the point stage does not keep old counts.
    // Cycle_Chi2 uses Npts_Bragg in its denominator.
    pr.Npts_Used = pr.Npts_Bragg = 0;
    if (pr.Background_Tabulated && !Point_Stage_Pattern(pr))
      Profiles::Tabulate_Background(Data_Model::Run_Pattern_Calculation(R, p));
  }
  // This event and the two pattern events are called without a test, unlike the line and warning
  // handlers, so the caller has to set all three.
  events.points_started();
  for (int p = 1; p <= npat; ++p) {
    if (!Powder(R, p)) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    events.pattern_started(p);
    // Reset per pattern, so that the width warning built below speaks for this pattern alone.
    state.negative_gauss = state.negative_lorentz = 0;
    // The general constant-wavelength family computes every mode here
    // (the optimised families compute the same values); time of flight and
    // energy have their own peak parameters and point sums.
    if (Point_Stage_Pattern(pr)) {
      Profiles::Point_Stage(Data_Model::Run_Pattern_Calculation(R, p), state);
      // The points outside the excluded regions, and those reflections reach.
      pr.Npts_Used = state.points_used;
      pr.Npts_Bragg = state.points_bragg;
    }
    const Pattern_Width_Warning w{.pattern = p,
                                  .negative_gauss = state.negative_gauss != 0,
                                  .negative_lorentz = state.negative_lorentz != 0};
    events.pattern_done(w);
    if (w.negative_gauss || w.negative_lorentz) result.warnings.push_back(w);
    // Overwritten on each pass, so it ends with the answer for the last powder pattern; the
    // warnings list keeps those of the others.
    result.last_warning = w.negative_gauss || w.negative_lorentz;
  }
  Integrated_Normal_Equations(R, n, events);
  return result;
}

// Adds the weighted chi2 of all patterns in use: the integrated phases first, then the powder
// residual divided by its degrees of freedom. The sum runs in double and is narrowed at the end.
// It also refreshes Weighted_Residual_Total, which covers the powder part alone.
float Cycle_Chi2(Data_Model::Engine_Records& R, int cycle, int final, int n_refined) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  g.Weighted_Residual_Total = 0.0f;
  double chi2 = 0.0;
  const int npat = Data_Model::Limits().NPAT;
  for (int p = 1; p <= npat; ++p) {
    if (!Profiles::Pattern_In_Use(R, p)) continue;
    const bool laue = Data_Model::Pattern(R, p).IXUNIT == Data_Model::X_Unit::Integrated_Intensities;
    // For a powder pattern the integrated phases count just under Single_Pattern_Layout; for other
    // patterns they count in either layout.
    if (!Powder(R, p) || g.Single_Pattern_Layout)
      for (int ph = 1; ph <= g.NPHASE; ++ph)
        if (Integrated_Phase(R, p, ph)) {
          // With final at 123 the R factors are not worked out again, and the Chi2_Integrated
          // already stored is added as it stands.
          if (final != 123) {
            if (laue)
              Laue_Intensities::Laue_R_Factors(R, p, ph, 2, cycle);
            else
              Sxtal_Intensities::Sxtal_R_Factors(R, p, ph, 2, cycle);
          }
          chi2 += Data_Model::Pattern(R, p).W_PAT * Data_Model::Phase_Pattern(R, ph, p).Chi2_Integrated;
        }
    if (!Powder(R, p) || g.ICRYG != Data_Model::Run_Kind::Pattern_Refinement) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    Agreement::Pattern_Residual_Sums(R, p, cycle, final);
    const float S = pr.W_PAT * pr.Agreement.All.Residual;
    g.Weighted_Residual_Total += S;
    // The refined parameters are shared evenly among the patterns by integer division. With 1000
    // points, 20 parameters and 2 patterns, den is 1000 - 10 = 990, so a weighted residual of 1980
    // adds 2.0. A pattern whose den comes to 0 adds nothing, which avoids the division by zero.
    const int den = pr.Npts_Bragg - n_refined / std::max(1, npat);
    if (den != 0) chi2 += S / static_cast<float>(den);
  }
  return static_cast<float>(chi2);
}

// The limit is a factor of 5000: with a reference of 2.0, chi2 must exceed 10000. Lsq_Cycles
// passes the value of cycle 1 as the reference, so that is what previous reports, not the value of
// the cycle just before.
Divergence_Result Test_Strong_Divergence(float chi2, float reference_chi2) {
  return {.diverged = chi2 > 5000.0f * reference_chi2, .previous = reference_chi2, .current = chi2};
}

// Turns the equations into shifts, in a fixed order: restraints are added while the matrix is
// still a normal matrix, copies for the report are taken next, and the solution then replaces both
// arrays. Afterwards VX holds the shifts and RJAC the inverse that Damp_Shifts scales.
Solution_Result Solve_Cycle(Data_Model::Engine_Records& R, int n, float chi2) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Dynamic_Arrays& A = Arrays();
  Solution_Result result;
  if (g.Soft_Constraints_Present) Soft_Restraints(R, chi2);
  // With MAT at 3 the matrix is kept twice, before and after the linear restraints; with MAT at 2
  // just the diagonal is kept, after them.
  if (g.MAT == 3) result.before_linear_restraints = Copy_Of_Matrix(n);
  if (g.NLIN > 0) Apply_Linear_Restraints(R, chi2);
  if (g.MAT == 2) {
    std::vector<float> diagonal;
    for (int j = 1; j <= n; ++j) diagonal.push_back(A.RJAC(j, j));
    result.diagonal = std::move(diagonal);
  }
  if (g.MAT == 3) result.before_inversion = Copy_Of_Matrix(n);
  // The upper triangle is mirrored into the lower one, so whatever the earlier steps left below
  // the diagonal is replaced. The copies above show the matrix before this.
  for (int l = 1; l <= n; ++l)
    for (int i = 1; i < l; ++i) A.RJAC(l, i) = A.RJAC(i, l);
  for (int j = 1; j <= n; ++j) {
    // A diagonal this small means that the data say nothing about parameter j, and the system
    // cannot be solved. The first such parameter is named and the function leaves before solving,
    // with Condition_Number unchanged.
    if (A.RJAC(j, j) < 1e-30f) {
      result.singular_parameter = j;
      result.singular_name = std::string(ORBX_Kit::Trim_Right(A.NAMPAR(j).View()));
      return result;
    }
  }
  if (n > 0) {
    // MaxPARAM is passed next to n because the storage is dimensioned for the largest problem,
    // while just the leading n by n block is in use.
    Solve_Normal_Equations(A.RJAC.All(), Data_Model::Limits().MaxPARAM, A.VX.All(), n,
                           result.condition);
    g.Condition_Number = result.condition;
  }
  return result;
}

// Needs the inverse and shifts from Solve_Cycle, and a previous_shift of at least n + 1 elements,
// since it is indexed from 1. The caller must keep that vector between cycles, as oscillation is
// judged against it.
Shift_Result Damp_Shifts(int n, float chi2, std::vector<float>& previous_shift) {
  Data_Model::Dynamic_Arrays& A = Arrays();
  // The factor never drops below 1: a chi2 of 2.5 multiplies the inverse by 2.5, while 0.8 leaves
  // it alone, so a good fit does not shrink the variances.
  Shift_Result result{.covariance_scale = std::max(1.0f, chi2)};
  for (int l = 1; l <= n; ++l)
    for (int i = 1; i <= n; ++i) A.RJAC(i, l) *= result.covariance_scale;
  for (int j = 1; j <= n; ++j) {
    const float s = A.VX(j), s0 = previous_shift[static_cast<std::size_t>(j)];
    const bool same = (s < 0.0f) == (s0 < 0.0f);
    // A shift is taken whole if it keeps its sign or has fallen below three quarters of the stored
    // one. With 0.4 stored, -0.2 passes and becomes the stored shift; -0.36 is halved to -0.18 and
    // 0.4 stays stored.
    if (same || std::abs(s) < 0.75f * std::abs(s0)) {
      previous_shift[static_cast<std::size_t>(j)] = s;
    } else {
      A.VX(j) = 0.5f * s;
      ++result.halved;
    }
  }
  return result;
}

Convergence_Result Test_Convergence(int n, float chi2, float& best_chi2) {
  return Test_Convergence(Data_Model::Records(), n, chi2, best_chi2);
}

// Must follow Damp_Shifts, because it reads the shifts as damped and takes variances from the
// scaled diagonal. A return that leaves the verdict at its initial value lets the caller go on to
// another cycle.
Convergence_Result Test_Convergence(Data_Model::Engine_Records& R, int n, float chi2,
                                    float& best_chi2) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  Convergence_Result result;
  if (!g.Conv_By_Shifts) {
    // Without Conv_By_Shifts just the change in chi2 counts, in either direction: from 2.5000 to
    // 2.4996 is converged, to 2.4900 is not. Despite its name, best_chi2 then takes the latest
    // value even if it is larger.
    if (std::abs(best_chi2 - chi2) > 0.001f) {
      best_chi2 = chi2;
      return result;
    }
    result.verdict = Convergence::Converged;
    return result;
  }
  if (g.IDUM == 2) {
    // Written as a negation so that an unchanged chi2, or one that is not a number, also counts as
    // diverged. The caller's huge starting value lets the first cycle through.
    if (!(best_chi2 - chi2 > 0.0f)) {
      result.verdict = Convergence::Diverged;
      return result;
    }
    best_chi2 = chi2;
  }
  for (int j = 1; j <= n; ++j) {
    // The shift is measured in units of Eps standard deviations. With a shift of 0.002, a diagonal
    // of 0.0001 and Eps of 0.1, the ratio is 0.002 / (0.1 * 0.01) = 2, so the refinement goes on.
    // The floor of 1e-7 prevents a division by zero.
    const float r = A.VX(j) / std::max(g.Eps * std::sqrt(std::abs(A.RJAC(j, j))), 1e-7f);
    // The sign is kept for the report, and the strict comparison leaves the first of equal ratios
    // in place.
    if (std::abs(r) > std::abs(result.worst_ratio)) {
      result.worst_ratio = r;
      result.worst_parameter = j;
    }
  }
  // With no parameters, or with all shifts zero, worst_parameter stays 0 and the result is
  // converged.
  if (result.worst_parameter != 0 && std::abs(result.worst_ratio) > 1.0f) {
    result.worst_name =
        std::string(ORBX_Kit::Trim_Right(A.NAMPAR(result.worst_parameter).View()));
    return result;
  }
  result.verdict = Convergence::Converged;
  return result;
}

}  // namespace Least_Squares
