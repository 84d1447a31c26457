// The least-squares cycle loop: the stages of each cycle (cycle_stages.h)
// in their order, the report of their results and the hooks after each
// cycle, through the run's observer.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/least_squares/cycle_stages.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/results/cycle_results.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run/run_warning.h"
#include "engine/run_services/run_files.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "engine_least_squares_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Least_Squares {

namespace {

using Data_Model::Arrays;
using namespace Internal;

// Which background each pattern tabulates and which it refines from a file.
void Set_Background_Kinds(Data_Model::Engine_Records& R) {
  // The flags are set once, before the first cycle, and Build_Normal_Equations relies on them in
  // each one.
  for (int p = 1; p <= Data_Model::Limits().NPAT; ++p) {
    if (!Profiles::Pattern_In_Use(R, p)) continue;
    Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
    namespace Kind = Data_Model::Background;
    const int kind = Data_Model::Background_Kind(pr);
    // An interpolated background is tabulated whatever its kind, so a pattern can carry both this
    // flag and the one for a background from a file.
    pr.Background_Tabulated = kind == Kind::Polynomial || kind == Kind::Debye_Polynomial ||
                              kind == Kind::Polynomial_12 || kind == Kind::Cosine_Series ||
                              kind == Kind::Chebyshev || pr.Background_Interpolated;
    pr.Background_File_Refined = kind == Kind::From_File;
  }
}

// The hooks after a cycle's results: the live plot, the stop-request file
// and the scene files when LST2 asks for them, the user's request always.
void After_Cycle(Data_Model::Engine_Records& R, Run_Observer& o,
                 const std::function<void()>& cycle_scenes) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  // The option of pattern 1 governs the hooks for the whole run, however many patterns there are.
  const int option = Data_Model::Pattern(R, 1).LST2;
  if (option == Data_Model::Cycle_Output::Plot ||
      option == Data_Model::Cycle_Output::Plot_Stop_File)
    o.Plot(g.Current_Cycle);
  if (option == Data_Model::Cycle_Output::Scene_Files && cycle_scenes) cycle_scenes();
  // The hooks work on a local number that is stored back at the end. If it comes back above NCY,
  // Lsq_Cycles ends the refinement after this cycle.
  int cycle = g.Current_Cycle;
  if (option == Data_Model::Cycle_Output::Plot_Stop_File) o.Stop_File(cycle);
  o.User_Request(cycle);
  g.Current_Cycle = cycle;
}

}  // namespace

void Lsq_Cycles(int& abnormal_end, int& n_refined) {
  Lsq_Cycles(Data_Model::Records(), abnormal_end, n_refined, Run_Services::Observer());
}

void Lsq_Cycles(int& abnormal_end, int& n_refined, Run_Services::Run_Observer& o,
                const std::function<void()>& cycle_scenes) {
  Lsq_Cycles(Data_Model::Records(), abnormal_end, n_refined, o, cycle_scenes);
}

// Sets abnormal_end to 1 on strong divergence or a singular matrix and otherwise leaves it alone,
// so the caller has to clear it first. n_refined is read once, at the start, and is not changed
// here.
void Lsq_Cycles(Data_Model::Engine_Records& R, int& abnormal_end, int& n_refined,
                Run_Services::Run_Observer& o, const std::function<void()>& cycle_scenes) {
  const Run_Services::Observer_Scope scope(o);
  Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Dynamic_Arrays& A = Arrays();
  const int N = n_refined;

  const std::vector<std::string> files = Cycle_File_Lines(R);
  Set_Background_Kinds(R);
  // One element more than the parameters, because Damp_Shifts counts from 1; the zeros mean that
  // no earlier shift exists.
  std::vector<float> previous_shift(static_cast<std::size_t>(std::max(N, 0)) + 1, 0.0f);
  // The huge starting values make the first chi2 count as a fall in Test_Convergence.
  float reference_chi2 = 1e38f, best_chi2 = 1e38f;
  bool width_warning = false;
  Profiles::Cycle_State state;

  // The loop bound is a copy, while the check after the hooks reads g.NCY afresh.
  const int ncy = g.NCY;
  for (int c = 1; c <= ncy; ++c) {
    // The mode phases are marked as not done and the amplitudes fetched again, since the
    // parameters may have moved in the previous cycle. This and the folding of the magnetic phases
    // must come before the equations are built.
    for (auto& m : Data_Model::Cycle_Objects(R).Mode_Phases) m.Done = false;
    for (int k = 1; k <= std::min(g.NPHASE, Data_Model::NPHT); ++k)
      Data_Model::Take_Mode_Amplitudes(Data_Model::Phase(R, k), Data_Model::Phase_Pattern(R, k, 1));
    Structure_Factors::Fold_Magnetic_Phases(R);
    g.Current_Cycle = c;
    g.Last_Cycle = c;
    Report_Cycle_Start(o, c, files);

    const Normal_Equations_Result equations = Build_Normal_Equations(
        R, c, N, state,
        {.points_started =
             [&o] { o.Screen(" Calculation of Yi for all points + Normal Matrix & Vector..."); },
         .pattern_started = [&o](int p) { Report_Pattern_Start(o, p); },
         .pattern_done = [&o](const Pattern_Width_Warning& w) { Report_Width_Warning(o, w); },
         .integrated_line = [&o](const std::string& line) { o.Screen(line); },
         .extinction_warning =
             [](const std::string& line) {
               Run_Services::Run_Warning() = {true, line};
             }});
    // A run without a point stage leaves last_warning unset, and the earlier answer then stands.
    if (equations.last_warning) width_warning = *equations.last_warning;

    const Data_Model::Pattern_Record& first_pattern = Data_Model::Pattern(R, 1);
    // A calculation leaves here in its first cycle, with the pattern computed but no chi2,
    // solution or cycle results.
    if (!Data_Model::Job_Refines(first_pattern)) break;  // calculation only
    if (N > 0) o.Screen(" Solving L.S. equations...");
    const float chi2 = Cycle_Chi2(R, c, 0, N);
    g.Chi2_Final = chi2;
    if (c == 1) {
      // A starting chi2 that is already set is kept; just a value near zero is filled in.
      if (g.Chi2_Initial < 1e-4f) g.Chi2_Initial = chi2;
      // Set in cycle 1 alone, so every later cycle is compared with the start of the refinement.
      reference_chi2 = chi2;
    } else if (const Divergence_Result d = Test_Strong_Divergence(chi2, reference_chi2);
               d.diverged) {
      Report_Strong_Divergence(o, c, d);
      abnormal_end = 1;
      return;
    }

    const Solution_Result solution = Solve_Cycle(R, N, chi2);
    Report_Solution(o, c, solution);
    // The shifts do not exist in this case, so the function leaves before damping and before the
    // cycle's results.
    if (solution.singular_parameter != 0) {
      abnormal_end = 1;
      return;
    }
    // Damping has to come before the results and the convergence test, which both follow on the
    // damped shifts and the scaled matrix.
    Damp_Shifts(N, chi2, previous_shift);
    o.Screen_Values(" Writing results for cycle", c, 0.0f, 1);
    Results::Cycle_Results(R, c, 0, &state);

    After_Cycle(R, o, cycle_scenes);
    // Checked before convergence, so a stop by the user skips the final pass with 123 below.
    if (g.NCY < g.Current_Cycle) {
      o.Screen_Values(" Termination forced by user at cycle", c, 0.0f, 1);
      o.Screen(" The program proceeds with final calculations");
      break;
    }
    const Convergence_Result convergence = Test_Convergence(R, N, chi2, best_chi2);
    if (convergence.verdict == Convergence::Diverged) Stop_On_Divergence(c);
    // If this happens in the last allowed cycle, the loop simply runs out and the final pass is
    // not made.
    if (convergence.verdict == Convergence::Continue) {
      Report_Not_Converged(o, convergence);
      continue;
    }
    // The shifts are cleared first, so that the closing call of Cycle_Results finds none left in
    // VX.
    std::fill(A.VX.All().begin(), A.VX.All().begin() + std::max(N, 0), 0.0f);
    g.Current_Cycle = g.NCY;
    // Taken again because the parameters have moved since the chi2 above; 123 marks the final
    // pass.
    if (g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement) g.Chi2_Final = Cycle_Chi2(R, c, 123, N);
    Results::Cycle_Results(R, c, 123, &state);
    break;
  }

  const Data_Model::Pattern_Record& first_pattern = Data_Model::Pattern(R, 1);
  // A calculated pattern is shown as the observed curve; the counts of an
  // electron pattern are its data and stay.
  if (std::abs(first_pattern.LST2) == Data_Model::Cycle_Output::Plot &&
      !Data_Model::Job_Refines(first_pattern) &&
      g.ICRYG != Data_Model::Run_Kind::Integrated_Intensities) {
    // YC holds the calculated profile without background, so BK is added to obtain the full curve.
    // Just pattern 1 is treated.
    for (int i = 1; i <= first_pattern.NPTS; ++i) A.Y(i, 1) = A.YC(i, 1) + A.BK(i, 1);
    o.Plot(1);
  }
  Report_Cycles_End(o, width_warning);
}

}  // namespace Least_Squares
