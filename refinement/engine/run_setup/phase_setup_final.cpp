// The last checks of the run set-up: holes in the normal matrix, zero
// counts, the room for points and reflections, the scale estimate of
// integrated intensities, and the calculation mode of every pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/integrated/simulation/sxtal_simulation.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_internal.h"
#include "scattering_tables/orbx_element_data.h"

namespace Run_Setup {

using namespace Data_Model;
using namespace Internal;

namespace {

constexpr float Zero_Variance = 1.0e-6f;

constexpr std::array<std::string_view, Calculation_Mode::Last + 1> Mode_Names = {
    "CM_GENERAL",      "CM_NEUTRONS_N", "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",        "CM_XRAYS_MIC",  "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N", "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",        "PV_XRAYS_MIC",  "PV_XRAYS_RB",    "PV_PROFILEMATCH"};
constexpr std::size_t Mode_Name_Width = 15;

// Where parameter i is refined: pattern and phase parameters first, then
// the atoms (counted per phase), the propagation vectors, the magnetic
// domain populations.
bool Parameter_Reached(Data_Model::Engine_Records& R, int i) {
  const int np = Global(R).NPHASE;
  for (int p = 1; p <= Pattern_Count(R); ++p) {
    for (int s = 1; s <= NGL; ++s)
      if (Pattern(R, p).GLB_Number[s] == i) return true;
    for (int k = 1; k <= np; ++k)
      for (int s = 1; s <= MPAR; ++s)
        if (Phase_Pattern(R, k, p).Phase_Numbers[s] == i) return true;
  }
  for (int k = 1; k <= np; ++k)
    for (int n = 1; n <= Phase(R, k).Nat; ++n)
      for (int s = 1; s <= NAT_P; ++s)
        if (Atom(R, Atom_Number(R, k, n)).Atom_Numbers[s] == i) {
          ++Phase(R, k).Refined_Atom_Parameters;
          return true;
        }
  for (int k = 1; k <= np; ++k)
    for (int v = 1; v <= Phase(R, k).Nvk; ++v)
      for (int c = 1; c <= 3; ++c)
        if (Phase(R, k).Kvec_Numbers(v, c) == i) return true;
  for (int k = 1; k <= np; ++k) {
    const int set = Phase(R, k).MagDom_Index;
    if (set < 1 || set > Max_MagDom_Records) continue;
    const MagDom_Record& m = MagDom_Records(R)[set];
    for (int d = 1; d <= std::clamp(m.Domain_Count, 0, Max_Domains); ++d)
      for (int c = 1; c <= 2; ++c)
        if (static_cast<int>(m.Population_Number(d, c)) == i) return true;
  }
  return false;
}

void Check_Holes(Data_Model::Engine_Records& R) {
  for (int k = 1; k <= Global(R).NPHASE; ++k) Phase(R, k).Refined_Atom_Parameters = 0;
  bool hole = false;
  for (int i = 1; i <= Global(R).NREF_Count; ++i) {
    if (Parameter_Reached(R, i)) continue;
    Run_Services::Observer().Screen_Values(" => Hole in the matrix!, missing element:", i, 0.0f, 1);
    Put(Listing_Unit, "(A,I3,A)", " => Hole in the matrix!, element ", i,
        "in the Normal matrix is missing");
    hole = true;
  }
  if (hole) Run_Services::Fatal_Stop(" Hole(s) in the Normal Matrix ");
}

void Repair_Zero_Counts(Data_Model::Engine_Records& R) {
  Dynamic_Arrays& a = Arrays();
  // Whole blocks of points whose variances are all above the floor are
  // passed over by a branch-free look (vector code); the others are walked
  // point by point.
  constexpr int Block = 256;
  for (int p = 1; p <= Pattern_Count(R); ++p) {
    if (Pattern(R, p).Int_Flag) continue;
    const int n = Pattern(R, p).NPTS;
    if (n < 1) continue;
    // The pattern's variances lie one after the other from its first point's.
    const float* const first = &a.VAR(1, p);
    const int whole = static_cast<int>(std::min<long long>(n, a.VAR.Column_Size()));
    for (int i = 1; i <= n;) {
      while (i - 1 + Block <= whole) {
        int low = 0;  // an int, not a bool: a bool keeps the loop scalar
        const float* const v = first + (i - 1);
        for (int k = 0; k < Block; ++k) low |= static_cast<int>(!(v[k] > Zero_Variance));
        if (low != 0) break;
        i += Block;
      }
      for (const int end = std::min(n, i + Block - 1); i <= end; ++i) {
        if (a.VAR(i, p) > Zero_Variance) continue;
        Put(Listing_Unit, "(A,I7,A,F14.4,A)", " => Zero counts at step no.", i,
            " at 2theta/TOF/E(KeV): ", a.TXV(i, p), "  Intensity fixed to 1.0 and variance to 1E6");
        a.Y(i, p) = 1.0f;
        a.VAR(i, p) = 1.0e6f;
      }
    }
  }
}

// Whether the run is one whose integrated-intensity phases get a first
// scale estimate: one pattern, no phase with domains, data not of Uni 10.
bool Scale_Estimate_Wanted(Data_Model::Engine_Records& R, int p) {
  if (Pattern_Count(R) != 1 || Pattern(R, p).IXUNIT == X_Unit::Integrated_Intensities) return false;
  for (int k = 1; k <= Global(R).NPHASE; ++k)
    if (Phase(R, k).N_Domains != 0) return false;
  return static_cast<bool>(Scale_Estimate_Source());
}

// The room for the reflections and integrated intensities of every pattern
// beside its points, then the scale estimate of its integrated-intensity
// phases.
void Check_Capacity_And_Scale(Data_Model::Engine_Records& R) {
  for (int p = 1; p <= Pattern_Count(R); ++p) {
    long long stored = 0;
    bool intensities = false;
    for (int k = 1; k <= Global(R).NPHASE; ++k) {
      Phase_Pattern_Record& pp = Phase_Pattern(R, k, p);
      stored += pp.Reflection_Counts + pp.Int_Stats.NREF_INT;
      if (std::abs(Phase(R, k).JBT) == Phase_Job::Profile_Matching_Scale) pp.Irf = 2;
      if (pp.Irf == Reflection_Source::Integrated_Intensities &&
          Global(R).ICRYG != Run_Kind::Integrated_Intensities)
        intensities = true;
    }
    if (Limits().MaxPOINT - stored <= Pattern(R, p).NPTS)
      Run_Services::Fatal_Stop(" Too many reflections or too many points! ");
    if (intensities && Scale_Estimate_Wanted(R, p)) {
      std::array<float, NPHT> g;
      g.fill(1.0f);
      Scale_Estimate_Source()(R, p, g);
      Apply_Scale_Estimate(R, p, g);
    }
  }
}

}  // namespace

Scale_Estimate& Scale_Estimate_Source() {
  // By default the ratio of the observed to the calculated intensities of
  // each phase at its starting values.
  // A phase whose ratio is not defined (nothing observed or calculated)
  // keeps its scales: its estimate stays 1, never 0.
  static Scale_Estimate source = [](Data_Model::Engine_Records& R, int p,
                                    std::array<float, NPHT>& g) {
    Sxtal_Simulation::Simulate_Flipping_Ratios(R, p, g);
    for (float& r : g)
      if (!(r > 0.0f)) r = 1.0f;
  };
  return source;
}

// The first scale estimate g(k) of the integrated-intensity phases of
// pattern p applied where it is far from 1 (more than 50 %): to the moments
// of the magnetic atoms when the scale is fixed and parameters are
// refined, otherwise to the refined scale factors.
void Internal::Apply_Scale_Estimate(Data_Model::Engine_Records& R, int p,
                                    const std::array<float, NPHT>& g) {
  for (int k = 1; k <= Global(R).NPHASE; ++k) {
    Phase_Pattern_Record& pp = Phase_Pattern(R, k, p);
    const float f = g[static_cast<std::size_t>(k - 1)];
    if (pp.Irf != Reflection_Source::Integrated_Intensities || std::abs(f - 1.0f) * 100.0f <= 50.0f)
      continue;
    const Phase_Record& ph = Phase(R, k);
    if (pp.Phase_Numbers[Data_Model::Phase_Slot::Scale] == 0 && Global(R).NREF_Count != 0) {
      const bool full = ph.JBT == Phase_Job::Magnetic || ph.JBT == Phase_Job::Nuclear_Magnetic;
      const bool spherical =
          ph.JBT == -Phase_Job::Magnetic || ph.JBT == -Phase_Job::Nuclear_Magnetic;
      if (!full && !spherical) continue;
      for (int n = 1; n <= ph.Nat; ++n) {
        Atom_Param_Record& a = Atom(R, Atom_Number(R, k, n));
        if (!Moment_Kind(a.N_t)) continue;
        for (int s = 6; s <= 11; ++s)
          if ((full || s == 6 || s == 9) && a.Atom_Numbers[s] != 0)
            a.Atom_Values[s] *= std::sqrt(f);
      }
    } else if (std::abs(ph.JBT) != Phase_Job::Magnetic) {
      for (int s : Scale_Factor_Slots)
        if (pp.Phase_Numbers[s] != 0) pp.Phase_Values[s] *= f;
    }
  }
}

std::vector<float> Internal::Scale_Factors(const Slots<float, MPAR>& s, int first, int last) {
  std::vector<float> v;
  for (int f = first; f <= last; ++f)
    v.push_back(s[Scale_Factor_Slots[static_cast<std::size_t>(f - 1)]]);
  return v;
}

void Internal::Write_Domain_Fractions(const Slots<float, MPAR>& s, int n) {
  // Fraction k is scale factor k + 1; the last line holds fractions up to
  // n - 1 (only its label when there are none).
  const auto fractions = [&](int first, int last) {
    return Scale_Factors(s, first + 1, std::max(last, first - 1) + 1);
  };
  if (n <= 6) {
    Put(Listing_Unit, "(/,A,5F8.3)", " => Domain Fractions ( 1: 5): ", fractions(1, n - 1));
    return;
  }
  if (n > 24) return;
  Put(Listing_Unit, "(/,A,6F8.3)", " => Domain Fractions ( 1: 6): ", fractions(1, 6));
  const char* labels[] = {"                     ( 7:12): ", "                     (13:18): ",
                          "                     (19:24): "};
  for (int g = 1; g <= 3 && n >= 6 * g + 1; ++g)
    Put(Listing_Unit, "(A,6F8.3)", labels[g - 1], fractions(6 * g + 1, std::min(6 * g + 6, n - 1)));
}

std::string_view Calculation_Mode_Name(int mode) {
  return mode >= 0 && mode < static_cast<int>(Mode_Names.size())
             ? Mode_Names[static_cast<std::size_t>(mode)]
             : std::string_view();
}

void Internal::Select_Calculation_Modes(Data_Model::Engine_Records& R) {
  Global_Control& g = Global(R);
  for (int k = 1; k <= NPHT; ++k) Phase(R, k).Calc_Mode = Calculation_Mode::General;
  for (int p = 1; p <= Pattern_Slots; ++p) Pattern(R, p).Calc_Mode = Calculation_Mode::General;
  if (!g.Opt) return;
  for (int p = 1; p <= Pattern_Count(R); ++p) {
    bool all_pv = true;
    for (int k = 1; k <= g.NPHASE; ++k)
      if (Contributes(R, k, p) && Phase_Pattern(R, k, p).Npr != Profile::Tch_Pseudo_Voigt)
        all_pv = false;
    int mode = all_pv ? Calculation_Mode::Pseudo_Voigt_Offset : Calculation_Mode::General;
    for (int k = 1; k <= g.NPHASE; ++k) {
      if (!Contributes(R, k, p)) continue;
      Phase_Record& ph = Phase(R, k);
      const Phase_Pattern_Record& pp = Phase_Pattern(R, k, p);
      const bool plain = ph.Str == Microstructure::Models &&
                         ph.Strain_Model == Strain_Model::None && ph.Size_Model == Size_Model::None;
      const bool fast =
          pp.Npr == Profile::Pseudo_Voigt ||
          (pp.Npr == Profile::Tch_Pseudo_Voigt && Pattern(R, p).IXUNIT == X_Unit::Two_Theta) ||
          pp.Npr == Profile::Asymmetric_Pseudo_Voigt;
      const bool simple = plain && fast;
      namespace cm = Calculation_Mode;
      const int jtyp = pp.Jtyp, jbt = ph.JBT;
      ph.Calc_Mode = cm::General;
      if (jbt == Phase_Job::Rigid_Body) {
        if (Xray_Job(jtyp)) ph.Calc_Mode = cm::Xrays_Rigid_Body;
        if (Neutron_Job(std::abs(jtyp))) ph.Calc_Mode = cm::Neutrons_Rigid_Body;
      } else if (jbt == Phase_Job::Crystal_Structure &&
                 !Coefficient_Scatterers(Run_Pattern_Calculation(R, p), k)) {
        // Unit scatterers, special sites and tabulated form factors take
        // the general structure factors.
      } else if (jbt == Phase_Job::Crystal_Structure ||
                 std::abs(jbt) == Phase_Job::Profile_Matching_Scale ||
                 std::abs(jbt) == Phase_Job::Profile_Matching_Intensities) {
        if (Xray_Job(jtyp)) ph.Calc_Mode = simple ? cm::Xrays : cm::Xrays_Microstructure;
        if (Neutron_Job(jtyp))
          ph.Calc_Mode = simple ? cm::Neutrons_Nuclear : cm::Neutrons_Microstructure;
      } else if (std::abs(jbt) == Phase_Job::Magnetic) {
        ph.Calc_Mode = cm::Neutrons_Magnetic;
      }
    }
    bool all_one = g.NPHASE > 0, all_five = g.NPHASE > 0;
    for (int k = 1; k <= g.NPHASE; ++k) {
      all_one = all_one && Phase(R, k).Calc_Mode == Calculation_Mode::Neutrons_Nuclear;
      all_five = all_five && Phase(R, k).Calc_Mode == Calculation_Mode::Xrays;
    }
    if (all_one)
      mode += Calculation_Mode::Neutrons_Nuclear;
    else if (all_five)
      mode += Calculation_Mode::Xrays;
    Pattern(R, p).Calc_Mode = mode;
  }
}

void Internal::List_Calculation_Modes(Data_Model::Engine_Records& R) {
  if (!Global(R).Opt) {
    Put(Listing_Unit, "(A)", " => No optimization for routine tasks");
    return;
  }
  Put(Listing_Unit, "(A)", " => Optimizations for routine tasks applied:");
  for (int p = 1; p <= Pattern_Count(R); ++p)
    Put(Listing_Unit, "(A,I3,2X,A)", " => Calculation mode for patter#: ", p,
        ORBX_Kit::Padded_To_Width(Calculation_Mode_Name(Pattern(R, p).Calc_Mode), Mode_Name_Width));
  Put(Listing_Unit, "(A)", " ");
}

void Write_Calculation_Modes(Data_Model::Engine_Records& R) {
  Put(Listing_Unit, "(A)", " ");
  Select_Calculation_Modes(R);
  List_Calculation_Modes(R);
}

void Write_Calculation_Modes() { Write_Calculation_Modes(Data_Model::Records()); }

void Final_Checks(Data_Model::Engine_Records& R) {
  const Global_Control& g = Global(R);
  for (int p = 1; p <= Pattern_Count(R); ++p)
    if (std::abs(Pattern(R, p).JOBTYP) > Job_Type::Neutron) return;
  if (std::abs(g.ICRYG) < Run_Kind::Monte_Carlo) Check_Holes(R);
  if (g.ICRYG == Run_Kind::Pattern_Refinement) Repair_Zero_Counts(R);
  Check_Capacity_And_Scale(R);
  if (g.JSY == 1) File_Units::Close(Symmetry_Unit);
  ORBX_Element_Data::Free_Element_Table();
  ORBX_Element_Data::Free_Anomalous_Table();
  ORBX_Element_Data::Free_Scattering_Tables();
  ORBX_Element_Data::Free_Xray_Formfactor_Table();
  Put(Listing_Unit, "(A)", " ");
  Select_Calculation_Modes(R);
  List_Calculation_Modes(R);
}

void Final_Checks() { Final_Checks(Data_Model::Records()); }

}  // namespace Run_Setup
