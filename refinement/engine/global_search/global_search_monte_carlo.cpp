// The Monte Carlo search: random configurations of the search parameters,
// scored by RF2 on integrated intensities, the best kept in order.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_services/run_time.h"
#include "engine/structure_factors/structure_factors.h"
#include "global_search_internal.h"
#include "text_math/format_io.h"

namespace Global_Search {

using namespace Internal;

namespace {

namespace Job = Data_Model::Phase_Job;
using Sxtal_Intensities::Slot::Scale_Slot;

// Tries random configurations phase by phase and keeps the ones with the lowest RF2. Each trial
// draws a configuration, which Evaluate turns into intensities, a fitted scale and RF2; a result
// that beats a kept one goes to Store_Solution at its rank. After the trials the best solution is
// put back, the kept ones are listed, and a last Evaluate over the phase's full reflection list
// gives R_Bragg and the scale. Evaluate only returns its scale, so the search itself must multiply
// it into the phase record.
struct Evaluation {
  float rf2 = 0, scale = 1;
};

// RF2 of the phase's current configuration over reflections hi down to lo,
// denominator D; FF and CORR of every reflection used stored.
Evaluation Evaluate(const Data_Model::Pattern_Calculation& c, int phase, int atom_offset, int hi,
                    int lo, float D, Structure_Factors::Sf_Workspace& work) {
  const int p = c.p;
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const Metric metric = Reciprocal_Metric(c, phase);
  Sxtal_Intensities::Extinction_Warning warning;
  double total = 0.0;
  for (int r = hi; r >= lo; --r) {
    if (A.ICOD(r, p) == 0) continue;
    const Real3 h = Scattering_Vector(c, phase, r);
    const float s2 = Stl2(metric, h);
    float f2 = 0.0f;
    if (std::abs(ph.JBT) == Job::Rigid_Body)
      Rigid_Bodies::Rigid_Body_Sf(c, r, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, f2);
    else if (ph.JBT == Job::Crystal_Structure)
      Structure_Factors::Object_Phase_Sf(c, r, phase, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2,
                                         f2, &work);
    else {
      const Reflection_Terms::Reflection_Code code =
          Reflection_Terms::Decode_Reflection(std::abs(A.IREFS(r, p)));
      if (!Sxtal_Intensities::Sxtal_Sf_Dispatch(c, r, phase, {code.h, code.k, code.l}, h, s2, f2, work,
                                                warning))
        f2 = 0.0f;
    }
    A.FF(r, p) = f2;
    // Time-of-flight data have a wavelength for each reflection, read from REFS, where the other
    // job types share the phase's Lambda.
    const float lambda = pp.Jtyp == Data_Model::Job_Type::Neutron_Tof ? A.REFS(r, 5, p) : pp.Lambda;
    // FF has to be stored before this call, which is not handed f2, and CORR is read just after it
    // for the total.
    Sxtal_Intensities::Extinction_Correction(c, r, phase, h, s2, lambda, warning);
    total += pp.Phase_Values[Scale_Slot(A.ICOD(r, p))] * A.FF(r, p) * A.CORR(r, p);
  }
  Evaluation e;
  // With no scale to fit, e.scale stays 1. Otherwise it brings the calculated total to D, and a
  // total of zero or less gives 0, which the test below turns into Undefined_Cost.
  if (c.global.Nscalef != 0) e.scale = total > 0.0 ? static_cast<float>(D / total) : 0.0f;
  double acc = 0.0, num = 0.0;
  for (int r = hi; r >= lo; --r) {
    if (A.ICOD(r, p) == 0) continue;
    acc += e.scale * pp.Phase_Values[Scale_Slot(A.ICOD(r, p))] * A.CORR(r, p) * A.FF(r, p);
    // A reflection below RMub sigmas is not compared alone; its calculated part is carried to the
    // next one that passes. With RMub = 3 and SIGM = 10, FOBS = 20 calculated as 25 is carried,
    // and a following FOBS = 100 calculated as 70 gives |100 - 95| = 5.
    if (A.FOBS(r, p) >= pp.RMub * A.SIGM(r, p)) {
      num += std::abs(A.FOBS(r, p) - acc);
      acc = 0.0;
    }
  }
  const double rf2 = 100.0 * num / D;
  // The division above may run with D = 0, so D, the quotient and, where a scale is fitted, the
  // total are tested before the result counts.
  e.rf2 = D > 0.0f && std::isfinite(rf2) && (c.global.Nscalef == 0 || total > 0.0)
              ? static_cast<float>(rf2)
              : Undefined_Cost;
  return e;
}

constexpr const char* Best_Title = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";

void Solutions_Listing(Data_Model::Engine_Records& R, int phase) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  Screen("");
  Run_Services::Observer().Screen_Values(Best_Title, phase, 0.0f, 1);
  Listed("");
  Listed(Format_IO::Write("(5X,A,I3)", Best_Title, phase));
  Listed("");
  const std::string refs =
      Format_IO::Write("(A,I6,A)", " -> Configuration parameters (", g.Num_Ref, " reflections):");
  Screen(refs);
  Listed(refs);
  Listed("");
  for (int m = 1; m <= std::clamp(g.Nsolu, 0, Data_Model::NSOL); ++m) {
    const std::string line =
        Format_IO::Write("(A,I2,A,F8.3,A)", " Sol#:", m, " RF2=", Solution_RF2()[m], " :: ");
    Screen("");
    Screen(line);
    Listed("");
    Listed(line);
    std::vector<float> values;
    // SOLUC is indexed by parameter number and solution, so ILI turns search order into the order
    // Group_Lines expects.
    for (int i = 1; i <= g.NRELL; ++i) values.push_back(A.SOLUC(A.ILI(i), m));
    for (int group = 1; group <= Group_Count(R); ++group)
      for (const std::string& l : Group_Lines(R, group, {values}, false)) Everywhere(l);
  }
}

}  // namespace

void Monte_Carlo_Search(Data_Model::Engine_Records& R, int pattern) {
  Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, pattern);
  Check_Search_Phases(R, pattern);
  Run_Services::Init_Random_Seed(std::span<const int>(&g.Seed_Words[1], 2));
  Structure_Factors::Sf_Workspace work;
  const int nsolu = std::clamp(g.Nsolu, 0, Data_Model::NSOL);
  int through = 0;
  for (int phase = 1; phase <= g.NPHASE; ++phase) {
    const std::string title = g.ICRYG == Data_Model::Run_Kind::Grid_Search
                                  ? " **** GRID SEARCH FOR STARTING CONFIGURATION ****"
                                  : " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
    Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
    const int n = pp.Int_Stats.NREF_INT;
    // Phases fill the reflection arrays from the top down. With MaxREFLT = 1000 and phases of 200
    // and 300 reflections, the first holds 801 to 1000 and the second 501 to 800. The sum must
    // grow before a phase can be skipped below, or later phases would look in the wrong place.
    through += n;
    const int B = std::max(0, c.limits.MaxREFLT - through);
    const int last = B + n;
    // The adjusted number is written to the global record, where Solutions_Listing reads it. The
    // trials use the top end of the phase's block: last = 1000 and Num_Ref = 50 give 951 to 1000.
    if (g.Num_Ref == 0 || g.Num_Ref > n) g.Num_Ref = n;
    const int first = std::max(0, last - g.Num_Ref) + 1;
    if (std::abs(pp.Irf) != Data_Model::Reflection_Source::Integrated_Intensities) continue;
    const int atom_offset = Data_Model::Phase_Atom_Offset(R, phase);
    const int nat = Data_Model::Phase(R, phase).Nat;
    float sum_obs = 0.0f;
    for (int r = last; r >= first; --r)
      if (A.FOBS(r, pattern) >= pp.RMub * A.SIGM(r, pattern) && A.FOBS(r, pattern) > 0.0f)
        sum_obs += A.FOBS(r, pattern);
    // The large start value lets early results enter the still empty ranks.
    for (int k = 1; k <= nsolu; ++k) Solution_RF2()[k] = 1.0e25f;
    int improvements = 0;
    bool stored = false;
    const std::vector<float> before = Search_Values(R, pattern, phase, atom_offset, nat);
    if (g.Nconfg > 0) {
      g.Current_Cycle = 1;
      for (int s = 1; s <= g.Nconfg; ++s) {
        Random_Configuration(R, pattern, phase, atom_offset, nat);
        const float rf2 = Evaluate(c, phase, atom_offset, last, first, sum_obs, work).rf2;
        int m = 0;
        // Finds the first rank with a strictly larger cost: against 12, 15, 20 a result of 14 gets
        // rank 2, and so does a tie at 12. No such rank leaves m = 0 and the configuration is
        // dropped.
        for (int k = 1; k <= nsolu; ++k)
          if (Solution_RF2()[k] > rf2) {
            m = k;
            break;
          }
        if (m != 0 && rf2 < Undefined_Cost) {
          // The title is repeated before every fourth improvement, starting with the first.
          if (improvements % 4 == 0) {
            Screen("");
            Screen(title);
            Screen("");
          }
          ++improvements;
          Screen("");
          Screen(Format_IO::Write("(A,I2,A,F8.3)", " => RF2-Factor for the best", m, "th solution: ", rf2));
          Store_Solution(R, pattern, m, s, phase, atom_offset, nat, rf2, 1);
          stored = true;
        }
        // The counter stops at Nconfg here, and the increment after the listing moves it one past
        // the trials.
        if (s < g.Nconfg) ++g.Current_Cycle;
      }
    } else {
      g.Current_Cycle = 0;
      Screen("");
      Screen(title);
      Screen("");
    }
    // A search that stored nothing leaves the phase as it was before it.
    if (stored)
      Restore_Best_Solution(R, pattern, phase, atom_offset, nat);
    else
      Return_To(R, pattern, phase, atom_offset, nat, before);
    Solutions_Listing(R, phase);
    ++g.Current_Cycle;
    // This must follow the restoring above, since it scores the values now in the records and
    // leaves their FF and CORR in the arrays. It covers the block from B + 1, not just the Num_Ref
    // reflections of the trials, and so divides by SumF2 instead of sum_obs.
    const Evaluation e = Evaluate(c, phase, atom_offset, last, B + 1, pp.Int_Stats.SumF2, work);
    pp.R_Bragg = e.rf2;
    Screen("");
    Screen(Format_IO::Write("(A,F8.3)", " => RF2-Factor for the best solution (all reflections): ", e.rf2));
    Screen("");
    // A scale of 0 marks a failed fit and would wipe out the stored scales, so it is not applied.
    if (g.Nscalef != 0 && e.scale > 0.0f)
      for (int slot : {1, 2, 3, 4, 5, 12}) pp.Phase_Values[slot] *= e.scale;
  }
  Write_Solution_Files(R, pattern);
}

}  // namespace Global_Search
