// The checks of a phase's profile parameters after the shifts of a cycle:
// a value that makes the profile meaningless goes back to a fixed value or
// to its value before the shift, its multiplier is halved, and the fix is
// reported on the screen and in the listing (in every cycle).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run_services/run_observer.h"
#include "engine_results_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Results {

namespace {

namespace Profile = Data_Model::Profile;
namespace X_Unit = Data_Model::X_Unit;

// One slot check: when `applies`, a value below 0 takes `fixed` (or, when
// `previous`, its value before the shift) and `sigma`.
struct Slot_Check {
  // The slot this check belongs to; Check_Profile_Slot compares it with the slot it was called
  // for, so one call can fire only the entry of its own slot.
  int slot;
  // Used only when previous is false; the entries that restore the old value leave it at 0.
  float fixed;
  bool previous;
  // Replaces the listed deviation, since the computed one no longer belongs to the value: 1 goes
  // with a fixed value and 0 with a restored one.
  float sigma;
  const char* text;
};

// These three slots are tested only for the two pseudo-Voigt profiles named in Check_Profile_Slot.
constexpr Slot_Check Shape_Checks[] = {
    {15, 0.0001f, false, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2"},
    {33, 0.00001f, false, 1.0f,
     " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2"},
    {16, 0.0001f, false, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2"}};
// Applies only to time-of-flight patterns with the cylindrical Lobanov absorption correction.
constexpr Slot_Check Absorption_Check = {
    41, 0.0001f, false, 1.0f,
    " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2"};
// Applies only to time-of-flight patterns without a resolution kind. Both widths return to their
// earlier value instead of a small constant.
constexpr Slot_Check Tof_Width_Checks[] = {
    {47, 0.0f, true, 0.0f,
     " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2"},
    {4, 0.0f, true, 0.0f,
     " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2"}};

// The screen always gets its text, but the listing only when its unit number is positive, so a
// unit of 0 turns the listing part off.
void Report(const std::string& screen, const std::string& listing, int unit) {
  Run_Services::Observer().Screen(screen);
  if (unit > 0) File_Units::Write_Line(unit, listing);
}

void Halve(float& multiplier) { multiplier *= 0.5f; }

}  // namespace

// Checks one slot right after its shift and changes value, sigma and multiplier in place. It
// returns true when a fix was made, and otherwise leaves all three untouched. The shift passed in
// has to be the one just applied, because the old value is rebuilt from it.
bool Check_Profile_Slot(int slot, const Data_Model::Pattern_Record& pr,
                        const Data_Model::Phase_Pattern_Record& pp, float& value, float shift,
                        float& sigma, float& multiplier, int listing) {
  const bool shapes = pp.Npr == Profile::Tch_Pseudo_Voigt || pp.Npr == Profile::Triple_Pseudo_Voigt;
  const bool tof = pr.IXUNIT == X_Unit::Time_Of_Flight;
  const auto fire = [&](const Slot_Check& k) {
    // A value of exactly 0 passes; so does one that is not a number, as it does not compare below
    // 0.
    if (k.slot != slot || !(value < 0.0f)) return false;
    // Subtracting the shift restores the value from before the cycle: with a shift of -0.05 and a
    // value now at -0.02, the result is 0.03.
    value = k.previous ? value - shift : k.fixed;
    sigma = k.sigma;
    Halve(multiplier);
    Report(k.text, k.text, listing);
    return true;
  };
  if (shapes)
    for (const Slot_Check& k : Shape_Checks)
      if (fire(k)) return true;
  if (tof && pr.Iabscor == Data_Model::Absorption_Correction::Cylinder_Lobanov &&
      fire(Absorption_Check))
    return true;
  if (tof && pr.IRESO == Data_Model::Resolution_Kind::None)
    for (const Slot_Check& k : Tof_Width_Checks)
      if (fire(k)) return true;
  return false;
}

// Checks the parameters that are judged together for a phase in one pattern, correcting the
// record's values and multipliers in place. It gets neither shifts nor sigmas, so every fix here
// is to a constant.
void Check_Profile_Phase(int phase, const Data_Model::Pattern_Record& pr,
                         Data_Model::Phase_Pattern_Record& pp, int listing) {
  auto& v = pp.Phase_Values;
  auto& m = pp.Phase_Codes;
  const auto& observer = Run_Services::Observer;
  // With integrated intensities a phase carries several scale factors; each is checked on its own,
  // and several can be fixed in one call.
  if (std::abs(pp.Irf) == Data_Model::Reflection_Source::Integrated_Intensities) {
    for (const int s : Data_Model::Phase_Slot::Scale_Factor_Slots) {
      if (!(v[s] < 0.0f)) continue;
      // A tiny positive scale instead of zero: the phase adds almost nothing, but its scale is not
      // negative.
      v[s] = 1e-10f;
      Halve(m[s]);
      // Turns the slot into the number shown in the warning: slots 1 to 5 keep theirs, slot 12 is
      // shown as 6, and any other slot appears unchanged.
      const int number = s <= 5 ? s : s == 12 ? 6 : s;
      observer().Screen_Values(" WARNING, Negative Scale factor number:", number, 0.0f, 1);
      Report(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts",
             " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2", listing);
    }
    // The checks for time of flight and preferred orientation below are not made for integrated
    // intensities.
    return;
  }
  if (v[Data_Model::Phase_Slot::Scale] < 0.0f) {
    v[Data_Model::Phase_Slot::Scale] = 1e-10f;
    Halve(m[Data_Model::Phase_Slot::Scale]);
    observer().Screen_Values(" WARNING, Negative Scale factor for phase:", phase, 0.0f, 1);
    Report(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts",
           " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2", listing);
  }
  if (pr.IXUNIT == X_Unit::Time_Of_Flight) {
    // For time of flight this slot is treated as the extinction parameter, so the check stays
    // inside the branch for that unit.
    if (v[Data_Model::Phase_Slot::Shape1] < 0.0f) {
      v[Data_Model::Phase_Slot::Shape1] = 0.0001f;
      Halve(m[Data_Model::Phase_Slot::Shape1]);
      observer().Screen_Values(" WARNING, Negative Extinction for phase:", phase, 0.0f, 1);
      Report(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts",
             " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2", listing);
    }
    if (pr.Iabscor == Data_Model::Absorption_Correction::Cylinder_Lobanov &&
        v[Data_Model::Phase_Slot::Extra1] < 0.0f) {
      v[Data_Model::Phase_Slot::Extra1] = 0.0001f;
      Halve(m[Data_Model::Phase_Slot::Extra1]);
      Report(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2",
             " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2", listing);
    }
  }
  const auto fix = [&](int s, float to, const char* text) {
    v[s] = to;
    Halve(m[s]);
    Report(text, text, listing);
  };
  // Together with the next test this holds the fraction between 0 and 1, both ends included; a
  // value of 0 or 1 passes without halving.
  if (v[Data_Model::Phase_Slot::Pref2] < 0.0f)
    fix(Data_Model::Phase_Slot::Pref2, 0.0f,
        " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  if (v[Data_Model::Phase_Slot::Pref2] > 1.0f)
    fix(Data_Model::Phase_Slot::Pref2, 1.0f,
        " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  // Only the March-Dollase model reads this slot as a ratio that must not be negative. It restarts
  // from 1, the value at which that model describes no preferred orientation.
  if (pr.NORI == Data_Model::Orientation_Model::March_Dollase &&
      v[Data_Model::Phase_Slot::Pref1] < 0.0f)
    fix(Data_Model::Phase_Slot::Pref1, 1.0f,
        " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
}

// Limits a value to the interval from -Max_Amplitude to +Max_Amplitude when the flag is set. With
// a limit of 2, 3.5 becomes 2, -5 becomes -2 and 1.2 stays.
float Bound_Further(const Data_Model::Phase_Record& phase, float value) {
  if (phase.Max_Amplitude_Flag == 0) return value;
  const float a = phase.Max_Amplitude;
  return std::min(a, std::max(-a, value));
}

// Expects the shifts to be applied already, with t indexed by slot number and holding each slot's
// shift and sigma. It puts diverging values back, closes the fractions to a sum of 1 and writes
// the table.
void Multiaxial_MD(const Cycle_Context& c, const Data_Model::Pattern_Record& pr,
                   Data_Model::Phase_Pattern_Record& pp, const std::vector<Triple>& t) {
  namespace Slot = Data_Model::Phase_Slot;
  // At most five axes are handled; with none, the closing of the fractions is skipped and the
  // table has only its headings.
  const int n = std::clamp(pp.naxes, 0, 5);
  auto& v = pp.Phase_Values;
  auto& m = pp.Phase_Codes;
  struct Axis {
    float r, r_sigma, f, f_sigma;
  };
  // Entry 0 stays unused, so the table can be indexed by the axis number, which starts at 1.
  std::vector<Axis> table(static_cast<std::size_t>(n) + 1);
  const auto T = [&](int s) { return t[static_cast<std::size_t>(s)]; };
  // A diverging slot goes back by its shift.
  const auto put_back = [&](int s, bool diverging, const char* text) {
    if (!diverging) return;
    Report(text, text, c.listing);
    v[s] -= T(s).shift;
    Halve(m[s]);
  };
  for (int i = 1; i <= n; ++i) {
    const int r = Slot::MD_r(i), f = Slot::PO_Fraction(i);
    Axis& a = table[static_cast<std::size_t>(i)];
    a = {v[r], T(r).sigma, v[f], T(f).sigma};
    // The accepted range of r runs from 0 to 3, ends included; 3.2 after a shift of 0.4 goes back
    // to 2.8.
    put_back(r, a.r < 0.0f || a.r > 3.0f,
             " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier "
             "divided by 2");
    put_back(f, a.f < 0.0f || a.f > 1.0f,
             " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: "
             "Multiplier divided by 2");
  }
  if (n >= 1) {
    float s = 0.0f;
    // Only the first n - 1 fractions are free, and the last is what they leave over. For three
    // axes at 0.5 and 0.3 the third becomes 0.2; for a single axis the sum is empty and its
    // fraction is 1.
    for (int i = 1; i < n; ++i) s += table[static_cast<std::size_t>(i)].f;
    table[static_cast<std::size_t>(n)].f = 1.0f - s;
    v[Slot::PO_Fraction(n)] = 1.0f - s;
    if (1.0f - s < 0.0f) {
      const char* text =
          " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes";
      Report(text, text, c.listing);
      // If the others already add up to more than 1, as 0.7 and 0.6 do, the remainder is negative
      // and every axis gets an equal share, 1/3 each for three axes. The multipliers are not
      // changed by this step.
      for (int i = 1; i <= n; ++i) v[Slot::PO_Fraction(i)] = 1.0f / static_cast<float>(n);
    }
  }
  std::vector<std::string> lines = Format_IO::Write_Records(
      "(/,/,a)", " =>  March-Dollase multi-axial model for preferred orientation ");
  lines.push_back(Format_IO::Write("(a,i5)", "     Number of Preferred Orientation Directions: ", n));
  // The number of integration steps is listed only for the Wright variant of the model.
  if (pr.NORI == Data_Model::Orientation_Model::Multi_Axial_Wright)
    lines.push_back(Format_IO::Write(
        "(a,i5)", "     Number of Steps for Integration of cones around (hkl): ", pp.N_Int_steps));
  lines.push_back("     Pref-hkl         March-Dollase(r)          Fraction  ");
  for (int i = 1; i <= n; ++i) {
    const Axis& a = table[static_cast<std::size_t>(i)];
    lines.push_back(Format_IO::Write("(3f6.2,2(f12.4,f9.4))", pp.PO_Axis_Hkl(1, i),
                                     pp.PO_Axis_Hkl(2, i), pp.PO_Axis_Hkl(3, i), a.r, a.r_sigma,
                                     a.f, a.f_sigma));
  }
  // Listing and summary receive the same lines, which are therefore built once.
  c.L(lines);
  c.S(lines);
}

}  // namespace Results
