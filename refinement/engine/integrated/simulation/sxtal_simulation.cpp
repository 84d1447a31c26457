// Simulated single-crystal values and the ratio of observed to calculated
// intensities by phase.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/search_terms.h"
#include "engine/integrated/simulation/sxtal_simulation.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run/run_fault.h"
#include "engine/run_services/run_observer.h"
#include "engine/structure_factors/structure_factors.h"

namespace Sxtal_Simulation {

namespace {

namespace Job = Data_Model::Phase_Job;
using Data_Model::Pattern_Calculation;

// In a simulation run (ICRYG at Integrated_Intensities) every phase passes. Otherwise the phase's
// own Irf decides, and its sign is ignored.
bool Selected(const Pattern_Calculation& c, int phase) {
  return std::abs(c.phase_patterns[phase].Irf) ==
             Data_Model::Reflection_Source::Integrated_Intensities ||
         c.global.ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
}

// True when FF already holds the observable itself, a flipping ratio. The callers then set CORR to
// 1 and apply no extinction, and the ratio calculation uses a scale of 1.
bool Flipping(const Pattern_Calculation& c, int phase) {
  return std::abs(c.phases[phase].JBT) == Job::Nuclear_Magnetic &&
         c.phase_patterns[phase].itypd == Data_Model::Intensity_Data::Flipping_Ratios;
}

// In a time-of-flight pattern each reflection has its own wavelength, kept in column 5 of REFS;
// otherwise the phase and pattern share one Lambda.
float Lambda_Of(const Pattern_Calculation& c, int phase, int slot) {
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  return pp.Jtyp == Data_Model::Job_Type::Neutron_Tof ? c.arrays.REFS(slot, 5, c.p) : pp.Lambda;
}

void Show_Warning(const Sxtal_Intensities::Extinction_Warning& w) {
  for (const std::string& line : w.Lines()) Run_Services::Observer().Screen(line);
}

}  // namespace

// Walks each selected phase from its highest slot down, storing FF and CORR and adding scale * FF
// * CORR into G until an observation closes the group. The observed and calculated group values
// then enter two sums whose quotient is the ratio. Entries of phases that are not selected stay as
// the caller left them.
void Simulate_Flipping_Ratios(Data_Model::Engine_Records& R, int pattern,
                              std::array<float, Data_Model::NPHT>& ratio) {
  const Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, pattern);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  Sxtal_Intensities::Extinction_Warning warning;
  Structure_Factors::Sf_Workspace work;
  const bool simulation = c.global.ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
  // The harmonics' scratch slots must lie clear of the reflections: with
  // harmonics to evaluate, the codes pass the least-squares calculation's
  // check first; without them this routine writes no slot of its own and
  // the searches that call it keep their job types.
  bool any_harmonic = false;
  for (int phase = 1; phase <= c.global.NPHASE; ++phase)
    any_harmonic = any_harmonic || (Selected(c, phase) &&
                                    Sxtal_Intensities::Harmonic_Switch(c.phase_patterns[phase]));
  if (any_harmonic)
    if (const std::string fault = Sxtal_Intensities::Check_Intensity_Codes(c); !fault.empty())
      Run_Services::Fatal_Stop(fault);
  // The total up to the last phase, not this phase's count: Harmonic_Slot needs it to place the
  // scratch slots clear of the reflections of all phases.
  const int ntot = Sxtal_Intensities::Phase_Intensity_Range(c, c.global.NPHASE).total;
  for (int phase = 1; phase <= c.global.NPHASE; ++phase) {
    if (!Selected(c, phase)) continue;
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
    const Sxtal_Intensities::Intensity_Range range = Sxtal_Intensities::Phase_Intensity_Range(c, phase);
    const Global_Search::Metric metric = Global_Search::Reciprocal_Metric(c, phase);
    const bool harmonic = Sxtal_Intensities::Harmonic_Switch(c.phase_patterns[phase]);
    int harmonics = 0;
    double sum_fo = 0.0, sum_ic = 0.0;
    float G = 0.0f;
    // The downward order is part of the result: a group's members sit above the reflection that
    // carries its observation, and the harmonics are numbered in the order they are met.
    for (int S = range.last; S >= range.first; --S) {
      const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(S, pattern));
      const Global_Search::Real3 h = Global_Search::Scattering_Vector(c, phase, S);
      const float s2 = Global_Search::Stl2(metric, h);
      float u = 0.0f, lambda = pp.Lambda;
      if (A.ICOD(S, pattern) != 0) {
        float f2 = 0.0f;
        if (!Sxtal_Intensities::Sxtal_Sf_Dispatch(c, S, phase, {code.h, code.k, code.l}, h, s2, f2, work,
                                                 warning))
          f2 = 0.0f;
        A.FF(S, pattern) = f2;
        if (Flipping(c, phase)) {
          A.CORR(S, pattern) = 1.0f;
          // Must come before FOBS is read below, so that the sums already see the simulated
          // observation.
          if (simulation) A.FOBS(S, pattern) = f2;
          u = 1.0f;
        } else {
          // The scale belongs to the reflection's code number, so reflections of one phase can
          // carry different scales.
          u = pp.Phase_Values[Sxtal_Intensities::Slot::Scale_Slot(A.ICOD(S, pattern))];
          lambda = Lambda_Of(c, phase, S);
          Sxtal_Intensities::Extinction_Correction(c, S, phase, h, s2, lambda, warning);
        }
      } else {
        // A reflection of code 0 has no calculated value of its own. With FF at 0 it adds nothing
        // to G, whatever u becomes below.
        A.FF(S, pattern) = 0.0f;
        A.CORR(S, pattern) = 1.0f;
        if (harmonic) {
          // With code 0 the scale number comes from IWW. The product in G stays 0, but the
          // wavelength set here is still needed by the harmonic.
          u = pp.Phase_Values[Sxtal_Intensities::Slot::Scale_Slot(A.IWW(S, pattern))];
          lambda = Lambda_Of(c, phase, S);
        }
      }
      // The harmonic fills its scratch slot for the agreement factors; the
      // ratio compares the observations with the reflections' own values.
      if (harmonic && A.IWW(S, pattern) != 0)
        Sxtal_Intensities::Evaluate_Harmonic(
            c, Sxtal_Intensities::Harmonic_Slot(c, ntot, ++harmonics), phase, A.IHKL(S, pattern),
            {code.h, code.k, code.l}, h, lambda, c.deriv, false, work, warning);
      G += u * A.FF(S, pattern) * A.CORR(S, pattern);
      const float fo = A.FOBS(S, pattern);
      // Closes a group with an accepted observation. With RMub 0, FOBS of -1, -1, 50 and
      // calculated terms 10, 15, 20, the first two only add to G; the third adds 50 to sum_fo and
      // 45 to sum_ic.
      if (fo >= pp.RMub * A.SIGM(S, pattern)) {
        sum_fo += fo;
        sum_ic += G;
        G = 0.0f;
      } else if (fo >= 0.0f) {
        // An observation that is not negative but lies below the threshold also ends its group.
        // Dropping G keeps the rejected value from leaking into the next group; a negative FOBS
        // reaches neither branch and leaves G growing.
        G = 0.0f;
      }
    }
    // A phase with nothing accepted gives 0, which also avoids a division by zero.
    ratio[static_cast<std::size_t>(phase - 1)] = sum_ic > 0.0 ? static_cast<float>(sum_fo / sum_ic) : 0.0f;
  }
  // The derivatives the dispatch added are of no use here.
  std::fill(c.deriv.begin(), c.deriv.end(), 0.0f);
  // The warning gathers over all phases and is shown once, after the loops.
  Show_Warning(warning);
}

void Simulate_Flipping_Ratios(int pattern, std::array<float, Data_Model::NPHT>& ratio) {
  Simulate_Flipping_Ratios(Data_Model::Records(), pattern, ratio);
}

void Simulate_Sxtal_Intensities(int pattern) {
  Simulate_Sxtal_Intensities(Data_Model::Records(), pattern);
}

// Fills FF and CORR from the cached structure factors where the job type has them, and from the
// general dispatch otherwise. Observations and group sums are not touched, so the values are per
// reflection and carry no scale.
void Simulate_Sxtal_Intensities(Data_Model::Engine_Records& R, int pattern) {
  const Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, pattern);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  Sxtal_Intensities::Extinction_Warning warning;
  Structure_Factors::Sf_Workspace work;
  for (int phase = 1; phase <= c.global.NPHASE; ++phase) {
    if (!Selected(c, phase)) continue;
    const Data_Model::Phase_Record& ph = c.phases[phase];
    const Sxtal_Intensities::Intensity_Range range = Sxtal_Intensities::Phase_Intensity_Range(c, phase);
    // An empty range is skipped before the cache is prepared, since there would be no slot to
    // prepare it for.
    if (range.last < range.first) continue;
    int offset = 0;
    // Atoms of all phases lie in one list, so a phase's atoms start after those of the phases
    // before it: with Nat of 3 and 5, phase 3 has offset 8.
    for (int k = 1; k < phase; ++k) offset += c.phases[k].Nat;
    const Global_Search::Metric metric = Global_Search::Reciprocal_Metric(c, phase);
    // The cache (and CORR) of the phase's range, highest slot first.
    Global_Search::Natm_Nref_Check(c, phase, offset, range.last, range.first, metric);
    const int jbt = std::abs(ph.JBT);
    for (int S = range.last; S >= range.first; --S) {
      const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(S, pattern));
      const Global_Search::Real3 h = Global_Search::Scattering_Vector(c, phase, S);
      const float s2 = Global_Search::Stl2(metric, h);
      float f2 = 0.0f;
      // JBT is compared here as stored, sign included, while the branches below use its absolute
      // value.
      if (ph.JBT == Job::Crystal_Structure) {
        f2 = Global_Search::Sa_Nuclear_Sf(c, range.last, S, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2);
      } else if (jbt == Job::Rigid_Body) {
        Rigid_Bodies::Rigid_Body_Sf_Fast(c, S, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
      } else if (jbt == Job::Profile_Matching_Scale || jbt == Job::Profile_Matching_Intensities) {
        f2 = 0.0f;  // no intensity service: 0, not the last value computed
      } else if (!Sxtal_Intensities::Sxtal_Sf_Dispatch(c, S, phase, {code.h, code.k, code.l}, h, s2, f2,
                                                      work, warning)) {
        // A dispatch that reports no value must not leave a partial f2 behind for FF.
        f2 = 0.0f;
      }
      A.FF(S, pattern) = f2;
      // Flipping ratios take no separate extinction factor, but CORR is still written because the
      // agreement factors multiply FF by it.
      if (Flipping(c, phase))
        A.CORR(S, pattern) = 1.0f;
      else
        Sxtal_Intensities::Extinction_Correction(c, S, phase, h, s2, Lambda_Of(c, phase, S), warning);
    }
  }
  std::fill(c.deriv.begin(), c.deriv.end(), 0.0f);
  Show_Warning(warning);
}

}  // namespace Sxtal_Simulation
