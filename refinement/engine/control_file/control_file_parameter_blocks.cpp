// The blocks after the instrument lines: the number of refined parameters,
// the pattern parameter blocks, the phase loop, the limits of selected
// parameters, the Monte Carlo, simulated-annealing and single-crystal
// settings and the linear restraints.
#include <algorithm>
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"
#include "engine/run_services/run_observer.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Tests only the upper bound and reports the fault through Fault_At_Line, so a caller can return
// the result directly. A count equal to MaxPARAM still passes.
bool Check_Parameter_Count(int count, std::string_view what) {
  const int max_param = Limits().MaxPARAM;
  if (count <= max_param) return true;
  return Fault_At_Line(
      " " + std::string(what) +
      Format_IO::Write("(i6,a,i6)", count, " above MaxPARAM of the run:", max_param));
}

// Takes the phases in file order, each as header, atoms, parameters and soft constraints. The atom
// count that Read_Phase_Header returns in nat decides whether an atom block is expected at all.
bool Read_Phases(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Global_Control& g = Global(R);
  // Read_Phase_Header only raises these two run-wide marks, phase by phase. They are lowered here,
  // before the first phase, or a mark from an earlier reading would survive.
  g.Soft_Constraints_Present = false;
  g.Integrated_Intensities = 0;
  R.Phase_Patterns.For_Each_Made([](auto& phases) {
    for (Phase_Pattern_Record& pp : phases) pp.Reflection_Counts = 0;
  });
  Reader_Hooks& hooks = Hooks();
  // The results of the hooks are learned from the shared error code, so it is asked after each
  // one, before the next block is read from a place that may be wrong.
  const auto ok = [] { return Run_Services::Error_Code() == 0; };
  for (int k = 1; k <= g.NPHASE; ++k) {
    int nat = 0;
    if (!Read_Phase_Header(R, lines, k, nat)) return false;
    // JBT is the value left by Read_Phase_Header, which may have changed it. A hook that is not
    // set is skipped, and its block is then not read here.
    if (Atom_Block_Follows(Phase(R, k).JBT, nat) && hooks.Read_Atoms_Block) {
      hooks.Read_Atoms_Block(R, lines, k, nat);
      if (!ok()) return false;
    }
    if (hooks.Read_Phase_Parameters) {
      hooks.Read_Phase_Parameters(R, lines, k);
      if (!ok()) return false;
    }
    if (hooks.Read_Soft_Constraints) {
      hooks.Read_Soft_Constraints(R, lines, k);
      if (!ok()) return false;
    }
  }
  return true;
}

// Reads one line per limited parameter and returns in largest the highest parameter number met,
// which Read_Search_Settings takes as the parameter count of a global search.
bool Read_Limits(Data_Model::Engine_Records& R, Pcr_Lines& lines, int& largest) {
  Global_Control& g = Global(R);
  Dynamic_Arrays& a = Arrays();
  const int max_param = Limits().MaxPARAM;
  // Set before the early return, so that a run without limits hands 0 to the caller.
  largest = 0;
  if (g.NRELL <= 0) return true;
  if (!Check_Parameter_Count(g.NRELL, "Number of parameters with limits (Nre):")) return false;
  // NUMPAR marks the parameters that have limits. Marks and limits are cleared first, because the
  // loop below touches only the parameters named in the file.
  for (int p = 1; p <= std::min(g.NREF_Count, max_param); ++p) {
    a.NUMPAR(p) = 0;
    a.VLIM1(p) = a.VLIM2(p) = 0.0f;
  }
  for (int m = 1; m <= g.NRELL; ++m) {
    int p = 0, bound = 0;
    float low = 0.0f, high = 0.0f, step = 0.0f;
    std::string name;
    if (!lines.Numbers("ifffi8", p, low, high, step, bound, name)) return false;
    // The number indexes VLIM1, VLIM2, NAMPAR and NUMPAR, so it must be tested before the first
    // store.
    if (p < 1 || p > max_param)
      return Fault_At_Line(" Parameter number of a limits line outside 1..MaxPARAM:" +
                           Format_IO::Write("(i6)", p));
    // Two numberings are mixed here: ILI, DVX, VX and JPOUT go by the limits line m, the others by
    // the parameter p. If the second line names parameter 7, ILI(2) is 7 and its low limit goes to
    // VLIM1(7). A parameter named twice keeps the limits of the later line.
    a.ILI(m) = p;
    a.VLIM1(p) = low;
    a.VLIM2(p) = high;
    a.DVX(m) = std::fabs(step);
    // The sign of the step is a switch of its own: -0.02 gives DVX 0.02 and VX 1, while 0.02 gives
    // the same DVX and leaves VX as it was.
    if (step < 0.0f) a.VX(m) = 1.0f;
    a.JPOUT(m) = bound;
    a.NAMPAR(p).Set(name);
    a.NUMPAR(p) = 1;
    largest = std::max(largest, p);
  }
  return true;
}

// The store of the global searches keeps at most NSOL solutions: a larger
// Nsolu is lowered to it, with a message; a negative one keeps none.
bool Clamp_Nsolu(Global_Control& g) {
  if (g.Nsolu > NSOL) {
    Run_Services::Observer().Screen(
        Format_IO::Write("(a,i6,a,i3,a,i6)", " => Nsolu =", g.Nsolu, " is above the", NSOL,
                         " solutions kept: lowered to them, line", ORBX_Text::Format_Line_Number));
    g.Nsolu = NSOL;
  }
  if (g.Nsolu < 0) g.Nsolu = 0;
  // Lowering the number is no failure, so the result is true and the call can stand in the &&
  // chains of its callers.
  return true;
}

bool Read_Search_Settings(Data_Model::Engine_Records& R, Pcr_Lines& lines, int largest) {
  Global_Control& g = Global(R);
  if (g.ICRYG == Run_Kind::Monte_Carlo) {
    // The count read at the head of the block is replaced by the highest limited number: limits on
    // parameters 3 and 9 give 9, not 2.
    g.NREF_Count = largest;
    return lines.Numbers("iiii", g.Nconfg, g.Nsolu, g.Num_Ref, g.Nscalef) && Clamp_Nsolu(g);
  }
  if (g.ICRYG == Run_Kind::Simulated_Annealing) {
    g.NREF_Count = largest;
    if (!lines.Numbers("fffiiii", g.T_ini, g.Anneal, g.Accept, g.NumTemps, g.NumThCyc, g.InitConf,
                       g.Seed_Random))
      return false;
    g.Seed_Words.fill(g.Seed_Random);
    // The sign must be taken before the next line removes it: -0.3 leaves Accept_Negative true and
    // Accept 0.3.
    g.Accept_Negative = g.Accept < 0.0f;
    g.Accept = std::fabs(g.Accept);
    // A cooling factor of 0 or less never cools (or flips the sign of the
    // temperature): the walk would not end as a search.
    if (!(g.Anneal > 0.0f))
      return Fault_At_Line(" The cooling factor Anneal of simulated annealing must be above 0:" +
                           Format_IO::Write("(f8.3)", g.Anneal));
    if (!lines.Numbers("iiiii", g.Nconfg, g.Nsolu, g.Num_Ref, g.Nscalef, g.NAlgor)) return false;
    // The statistics of a temperature are taken over NCyclM - NumThCyc
    // cycles: there must be at least one.
    if (g.NumThCyc < 0 || g.Nconfg <= g.NumThCyc)
      return Fault_At_Line(" NCyclM of simulated annealing must be above NumThCyc (and NumThCyc 0 or more):" +
                           Format_IO::Write("(2i8)", g.Nconfg, g.NumThCyc));
    if (!Clamp_Nsolu(g) || !lines.Numbers("iiiii", g.ISwap, g.Var_Real_Imag)) return false;
    // This looks at the symmetry input of phase 1, so the phases must have been read before the
    // search settings.
    if (g.Var_Real_Imag != 0 && Phase(R, 1).Isy == Symmetry_Input::Basis_Functions) {
      // The bound protects the local list, which has Max_Switch_Coefficients places, in the copy
      // below.
      if (g.Var_Real_Imag > Max_Switch_Coefficients)
        return Fault_At_Line(
            " More than 12 coefficients of the real/imaginary switch (Var-Real/Imag):" +
            Format_IO::Write("(i6)", g.Var_Real_Imag));
      int list[Max_Switch_Coefficients] = {};
      if (!lines.Numbers("iiiiiiiiiiii", list)) return false;
      for (int k = 1; k <= std::max(g.Var_Real_Imag, 0); ++k)
        g.RealImag_Switch_List[k] = list[k - 1];
    }
    const int ipr = Pattern(R, 1).IOT;
    if (Decomposition_Clusters(ipr)) return Read_Profile_Intensity_File(R, 1);
    return true;
  }
  if (g.ICRYG == Run_Kind::Integrated_Intensities) {
    Phase_Pattern_Record& first = Phase_Pattern(R, 1, 1);
    int ub = 0;
    if (!lines.Numbers("fiiffi", first.Lambda, first.itypd, first.ipow, g.Polarp, g.Polarm, ub))
      return false;
    // The matrix comes as three lines of one row each, and UB_mat is set only once all three have
    // been read.
    if (ub != 0) {
      for (int i = 1; i <= 3; ++i)
        if (!lines.Numbers("fff", g.UB_matrix(i, 1), g.UB_matrix(i, 2), g.UB_matrix(i, 3)))
          return false;
      g.UB_mat = true;
    }
  }
  return true;
}

// A damaged restraint line leaves a run without linear restraints: the
// line reader's entry stays in the list, shown only if the reading fails
// later.
bool Read_Linear_Restraints(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Global_Control& g = Global(R);
  // Clears the error code and drops the whole list, including restraints already stored, yet
  // reports success so that the reading goes on.
  const auto forgive = [&] {
    Run_Services::Error_Code() = 0;
    g.NLIN = 0;
    return true;
  };
  for (int j = 1; j <= g.NLIN; ++j) {
    Linear_Restraint& r = g.Linear_Restraints[j];
    if (!lines.Numbers("8iff", r.Identifier, r.N_Terms, r.Value, r.Sigma)) return forgive();
    // Unlike a damaged line this stops the reading. The copy below would otherwise run past the
    // ten places of c and n.
    if (r.N_Terms < 0 || r.N_Terms > Max_Restraint_Terms)
      return Fault_At_Line(" Number of coefficients of a linear restraint outside 0..10:" +
                           Format_IO::Write("(i6)", r.N_Terms));
    float c[Max_Restraint_Terms] = {};
    int n[Max_Restraint_Terms] = {};
    if (!lines.Numbers("fifififififififififi", c[0], n[0], c[1], n[1], c[2], n[2], c[3], n[3], c[4],
                       n[4], c[5], n[5], c[6], n[6], c[7], n[7], c[8], n[8], c[9], n[9]))
      return forgive();
    // Ten pairs are asked for, but only N_Terms are kept, moved from places counted from 0 to
    // places counted from 1.
    for (int k = 1; k <= r.N_Terms; ++k) {
      r.Coefficient[k] = c[k - 1];
      r.Parameter[k] = n[k - 1];
    }
  }
  return true;
}

}  // namespace

// The sign of jbt plays no part. Matching with given intensities never has atoms, matching with a
// scale has them only if nat is not 0, and every other job has the block even with nat 0.
bool Atom_Block_Follows(int jbt, int nat) {
  jbt = std::abs(jbt);
  return jbt != Phase_Job::Profile_Matching_Intensities &&
         !(jbt == Phase_Job::Profile_Matching_Scale && nat == 0);
}

bool Bond_Valence_Lines_Follow(int more, int jvi, int jdi) {
  return more != 0 && (jdi == Coordinate_Output::Bond_Valence_Restraints ||
                       jdi == Coordinate_Output::Bond_Valence || jvi == 3 || jvi == 4);
}

// The order of the calls is the order of the file, and later steps use what earlier ones left: the
// limits give the parameter count of a search, and the search settings look at phase 1.
bool Read_Parameter_Blocks(Data_Model::Engine_Records& R, Pcr_Lines& lines) {
  Global_Control& g = Global(R);
  if (!lines.Numbers("i", g.NREF_Count)) return false;
  for (int p = 1; p <= Limits().NPAT; ++p) {
    const int job = std::abs(Pattern(R, p).JOBTYP);
    // A single pattern with such a job sets the count to 0 for the whole run: job -3 does so, jobs
    // 1 and 4 do not.
    if (job >= 2 && job != 4) g.NREF_Count = 0;
  }
  if (!Check_Parameter_Count(g.NREF_Count, "Number of refined parameters:")) return false;
  if (g.ICRYG == Run_Kind::Pattern_Refinement) {
    for (int p = 1; p <= Limits().NPAT; ++p)
      if (!Pattern(R, p).Int_Flag && !Read_Pattern_Parameters(R, lines, p)) return false;
  } else if (g.ICRYG == Run_Kind::Integrated_Intensities) {
    g.NREF_Count = 0;
    // With NRELL 0 Read_Limits returns at once and takes no line.
    g.NRELL = 0;
  }
  if (!Read_Phases(R, lines)) return false;
  int largest = 0;
  if (!Read_Limits(R, lines, largest) || !Read_Search_Settings(R, lines, largest)) return false;
  return Read_Linear_Restraints(R, lines);
}

}  // namespace Control_File
