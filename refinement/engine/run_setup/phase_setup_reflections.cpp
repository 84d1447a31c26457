// The reflections of a phase in a pattern: generated or read by Irf and
// the run kind, the plot window kept inside the usable range, the
// scattering factors of the phase, and the multiplicities folded into the
// Lorentz factors (after the optional reflection list).
#include <cstdlib>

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
#include "engine/reflections/reflection_lists.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/phase_setup.h"
#include "engine/structure_factors/structure_factors.h"
#include "phase_setup_internal.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

constexpr int Lorentz_Column = 3;

// The pattern's switch for producing reflections is the flag of the NPATT
// line (Pattern_Used): the records hold no other per-pattern 0/1 switch,
// the cell-limit bounds are taken over the same patterns, and a single
// pattern without that line has it set.  An excluded pattern gets no
// generated or read reflections; its integrated intensities are read all
// the same.
bool Reflections_Wanted(Data_Model::Engine_Records& R, int k) {
  return Pattern(R, k).Pattern_Used != 0;
}

void Produce_Reflections(Data_Model::Engine_Records& R, int phase, int k) {
  Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, k);
  const int max = Limits().MaxREFLT;
  const int irf = pp.Irf;
  const bool laue = Pattern(R, k).IXUNIT == X_Unit::Integrated_Intensities;
  if (Global(R).ICRYG == Run_Kind::Integrated_Intensities && laue) {
    // A simulation of Laue data calculates the observations of the
    // pattern's reflection files: their indices, wavelengths and angles.
    Laue_Intensities::Read_Laue_Raw_Intensities(R, k, phase);
  } else if (Global(R).ICRYG == Run_Kind::Integrated_Intensities) {
    Reflection_Lists::Generate_Sxtal_Reflections(
        R, max, phase, ph.UB_mat ? std::optional<Real33>(ph.UB_matrix[1]) : std::nullopt);
  } else if (irf == Reflection_Source::Generated ||
             irf == Reflection_Source::Generated_Satellites) {
    if (!Reflections_Wanted(R, k)) return;
    Run_Services::Observer().Screen_Values(" => Generating reflections for pattern: ", k, 0.0f, 1);
    Run_Services::Observer().Screen_Values("                          Phase number: ", phase, 0.0f,
                                           1);
    Reflection_Lists::Generate_Phase_Reflections(R, k, max, phase);
  } else if (std::abs(irf) == Reflection_Source::List_Partial_Sf ||
             std::abs(irf) == Reflection_Source::List_Intensities ||
             irf == Reflection_Source::List) {
    if (!Reflections_Wanted(R, k)) return;
    Run_Services::Observer().Screen_Values(" => Reading reflections for pattern: ", k, 0.0f, 1);
    Run_Services::Observer().Screen_Values("                       Phase number: ", phase, 0.0f, 1);
    Reflection_Lists::Read_Reflection_File(R, k, max, phase);
  } else if (std::abs(irf) == Reflection_Source::Integrated_Intensities) {
    if (laue)
      Laue_Intensities::Read_Laue_Raw_Intensities(R, k, phase);
    else
      Reflection_Lists::Read_Int_Intensities(R, k, phase);
  } else {
    Run_Services::Fatal_Stop(" Illegal IRF value ");
  }
}

}  // namespace

void Phase_Reflections_And_Factors(Data_Model::Engine_Records& R, int phase, int k) {
  if (!Contributes(R, phase, k)) return;
  Phase_Record& ph = Phase(R, phase);
  const Phase_Pattern_Record& pp = Phase_Pattern(R, phase, k);
  const int jbt = ph.JBT;
  const bool matching = std::abs(jbt) == Phase_Job::Profile_Matching_Scale ||
                        std::abs(jbt) == Phase_Job::Profile_Matching_Intensities;
  // The anomalous column of integrated intensities comes from the
  // wavelength their file gives: it is taken when the factors are made.
  const auto scattering_factors = [&] {
    const int t = Anomalous_Column(R, phase, k, Pattern(R, k).Lambda_Index);
    Structure_Factors::Scattering_Factors(R, k, phase, ph.Nat, std::abs(Pattern(R, k).NSCAT), t,
                                          std::abs(pp.Jtyp));
  };
  // A profile-matching phase with atoms starts the intensities of the
  // reflections it generates from their structure factors: its species
  // need their scattering data before the reflections are made (with none,
  // every |F|^2 is wrong and those that come out 0 can never grow).
  const bool generated =
      Global(R).ICRYG != Run_Kind::Integrated_Intensities &&
      (pp.Irf == Reflection_Source::Generated || pp.Irf == Reflection_Source::Generated_Satellites);
  const bool factors_first = jbt == Phase_Job::Profile_Matching_Scale && ph.Nat != 0 && generated;
  if (factors_first) scattering_factors();
  Produce_Reflections(R, phase, k);
  Clip_Plot_Window(R, k);
  if (!matching || (jbt == Phase_Job::Profile_Matching_Scale && ph.Nat != 0 && !factors_first))
    scattering_factors();
  Write_Initial_Multipole_Form_Factors(R, phase, k);
  int first = 0, last = 0;
  Reflection_Range(R, phase, k, first, last);
  if (last < first) return;
  if (Pattern(R, k).LST1 == 1) Write_Reflection_List(R, phase, k);
  Dynamic_Arrays& a = Arrays();
  for (int j = first; j <= last; ++j)
    a.REFS(j, Lorentz_Column, k) *= static_cast<float>(a.MLT(j, k));
}

void Phase_Reflections_And_Factors(int phase, int k) {
  Phase_Reflections_And_Factors(Data_Model::Records(), phase, k);
}

}  // namespace Run_Setup
