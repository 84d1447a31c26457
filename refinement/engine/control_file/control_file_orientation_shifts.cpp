// The lines of a pattern's phase block after the cell: preferred
// orientation and asymmetry, the exponential terms of time of flight, the
// phase shifts, the preferred-orientation axes, the widths of the second
// wavelength, the additional pair (asymmetry, absorption or shape) and the
// shifts of the phase with the lines its shift model selects.
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/reading_errors.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// The anisotropic shift terms of a Laue class: the second-order terms on one
// line from slot 64, the fourth-order terms on lines of the given lengths
// from slot 70.
struct Shift_Terms {
  int second_order;
  int fourth_order[3];  // terms per line, 0 after the last line
};

const Shift_Terms* Terms_Of_Shift_Model(int mods) {
  static const Shift_Terms triclinic{6, {5, 5, 5}};
  static const Shift_Terms monoclinic{4, {5, 4}};  // unique axis b (102) or c (-102)
  static const Shift_Terms orthorhombic{3, {6}};
  static const Shift_Terms tetragonal{2, {4}};
  static const Shift_Terms rhombohedral{2, {4}};
  static const Shift_Terms hexagonal{2, {3}};
  static const Shift_Terms cubic{1, {2}};
  switch (mods) {
    case 101:
      return &triclinic;
    case 102:
    case -102:
      return &monoclinic;
    case 103:
      return &orthorhombic;
    case 104:
    case 105:
      return &tetragonal;
    case 106:
    case 107:
      return &rhombohedral;
    case 113:
    case 114:
      return &cubic;
    default:
      return mods >= 108 && mods <= 112 ? &hexagonal : nullptr;
  }
}

bool Read_Preferred_Orientation_Axes(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                                     int pattern) {
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  if (!lines.Numbers("ii", pp.naxes, pp.N_Int_steps)) return false;
  if (pp.N_Int_steps == 0 && Pattern(R, pattern).NORI == Orientation_Model::Multi_Axial_Wright)
    pp.N_Int_steps = 20;
  if (pp.naxes > Max_PO_Axes) {
    Run_Services::Set_Reading_Error({"  Maximum 5 preferred orientation directions"}, -2);
    return false;
  }
  Slots<float, MPAR>& v = pp.Phase_Values;
  Slots<float, MPAR>& c = pp.Phase_Codes;
  for (int j = 1; j <= pp.naxes; ++j) {
    const int md = 83 + 2 * j, fraction = 84 + 2 * j;
    if (!lines.Numbers("fffffff", pp.PO_Axis_Hkl(1, j), pp.PO_Axis_Hkl(2, j), pp.PO_Axis_Hkl(3, j),
                       v[md], c[md], v[fraction], c[fraction]))
      return false;
    if (v[md] < 1e-5f) v[md] = 1.0f;
  }
  // The fractions add up to 1: the last one follows the others.
  if (pp.naxes >= 1) c[Data_Model::Phase_Slot::PO_Fraction(pp.naxes)] = 0.0f;
  return true;
}

bool Read_Shift_Lines(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int pattern) {
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  Slots<float, MPAR>& v = pp.Phase_Values;
  Slots<float, MPAR>& c = pp.Phase_Codes;
  if (!lines.Numbers("fffi", v[Data_Model::Phase_Slot::Axis_Shift(1)],
                     v[Data_Model::Phase_Slot::Axis_Shift(2)],
                     v[Data_Model::Phase_Slot::Axis_Shift(3)], ph.ModS) ||
      !lines.Numbers("fff", c[Data_Model::Phase_Slot::Axis_Shift(1)],
                     c[Data_Model::Phase_Slot::Axis_Shift(2)],
                     c[Data_Model::Phase_Slot::Axis_Shift(3)]))
    return false;
  const int mods = ph.ModS;
  if (std::abs(mods) == 1)
    return lines.Numbers("fff", ph.Shift_Axis[1], ph.Shift_Axis[2], ph.Shift_Axis[3]);
  if (mods <= -2 && mods >= -Max_Shift_Conditions) {
    for (int i = 1; i <= -mods; ++i)
      if (!lines.Numbers("iiiiiff", ph.Shift_Cond(1, i), ph.Shift_Cond(2, i), ph.Shift_Cond(3, i),
                         ph.Shift_Cond(4, i), ph.Shift_Cond(5, i),
                         v[Data_Model::Phase_Slot::Shift(i)], c[Data_Model::Phase_Slot::Shift(i)]))
        return false;
    return true;
  }
  if (mods < -Max_Shift_Conditions && mods != -102) return Fault({" Too many shift conditions! "});
  const Shift_Terms* terms = Terms_Of_Shift_Model(mods);
  if (terms == nullptr) return true;
  if (!Read_Slot_Run(lines, pp, 64, terms->second_order)) return false;
  int slot = 70;
  for (int n : terms->fourth_order) {
    if (n == 0) break;
    if (!Read_Slot_Run(lines, pp, slot, n)) return false;
    slot += n;
  }
  return true;
}

}  // namespace

bool Read_Orientation_And_Shifts(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase,
                                 int pattern) {
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const Pattern_Record& r = Pattern(R, pattern);
  Slots<float, MPAR>& v = pp.Phase_Values;
  Slots<float, MPAR>& c = pp.Phase_Codes;
  const bool tof = r.IXUNIT == X_Unit::Time_Of_Flight;
  if (Integrated_Kind(R, phase, pattern)) {
    // x-Lambda/2 and spare parameters; the powder lines that follow do not
    // exist for this kind.
    if (!Read_Slot_Run(lines, pp, 35, 5)) return false;
  } else {
    if (pp.Npr == Profile::Tch_Pseudo_Voigt) {
      if (!Read_Slots(lines, pp, {12, 13, 14, 35, 36, 37, 41, 42})) return false;
      // Time of flight has no asymmetry of this form.
      if (tof)
        for (int k : {14, 35, 36, 37, 41, 42}) v[k] = c[k] = 0.0f;
    } else if (!Read_Slots(lines, pp, {12, 13, 14, 35, 36, 37})) {
      return false;
    }
    if (tof && pp.Npr == Profile::Tof_Btb_Gauss_Crossover) {
      float values[6] = {}, codes[6] = {};
      if (!lines.Numbers("ffffff", values) || !lines.Numbers("ffffff", codes)) return false;
      for (int k = 0; k < 4; ++k) {
        v[Data_Model::Phase_Slot::Alph0t + k] = values[k];
        c[Data_Model::Phase_Slot::Alph0t + k] = codes[k];
      }
    }
    if (pp.Ph_Shift != 0 && !Read_Slot_Run(lines, pp, 95, 3)) return false;
    if (r.NORI == Orientation_Model::March_Dollase && v[Data_Model::Phase_Slot::Pref1] < 1e-5f)
      v[Data_Model::Phase_Slot::Pref1] = 1.0f;
    if ((r.NORI == Orientation_Model::Multi_Axial_March_Dollase ||
         r.NORI == Orientation_Model::Multi_Axial_Wright) &&
        !Read_Preferred_Orientation_Axes(R, lines, phase, pattern))
      return false;
  }
  if (r.Lambda2_UVW == 1 && !Read_Slot_Run(lines, pp, 43, 3)) return false;
  if ((pp.Npr == Profile::Triple_Pseudo_Voigt || pp.Npr > Profile::Tch_Pseudo_Voigt) &&
      !lines.Numbers("ffff", v[Data_Model::Phase_Slot::Extra1], c[Data_Model::Phase_Slot::Extra1],
                     v[Data_Model::Phase_Slot::Extra2], c[Data_Model::Phase_Slot::Extra2]))
    return false;
  if (ph.Sol == 1 && !Read_Shift_Lines(R, lines, phase, pattern)) return false;
  return true;
}

}  // namespace Control_File
