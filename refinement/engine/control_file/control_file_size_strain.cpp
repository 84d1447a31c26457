// The micro-structural lines of a pattern's phase block: the size lines of
// the phase's size model (an axis, selective conditions, spherical
// harmonics, a quadratic form), the strain lines of its strain model (an
// axis, five more terms, the anisotropic terms of a Laue class, twelve
// general terms) and the Lorentzian strain coefficient.  Str of the phase
// chooses which of them are read.
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"

namespace Control_File {

using namespace Data_Model;

namespace {

// Lines of the anisotropic strain terms of a Laue class, consecutive slots
// from 18; with Str 4 the same slots hold the coefficients of a harmonic
// expansion, on lines of their own lengths.
struct Strain_Lines {
  int terms[3];     // values per line (Str not 4), 0 after the last
  int harmonic[3];  // the same with Str 4
};

const Strain_Lines* Strain_Lines_Of(int model) {
  static const Strain_Lines triclinic{{5, 5, 5}, {5, 5, 0}};
  static const Strain_Lines monoclinic{{5, 4, 0}, {5, 4, 0}};
  static const Strain_Lines orthorhombic{{6, 0, 0}, {6, 0, 0}};
  static const Strain_Lines tetragonal{{4, 0, 0}, {4, 4, 0}};
  static const Strain_Lines rhombohedral{{4, 0, 0}, {4, 4, 0}};
  static const Strain_Lines hexagonal{{3, 0, 0}, {4, 4, 0}};
  // S_400 and S_220, usually two values on a line read with five fields.
  static const Strain_Lines cubic{{5, 0, 0}, {5, 0, 0}};
  switch (model) {
    case 1:
      return &triclinic;
    case 2:
    case -2:
      return &monoclinic;
    case 3:
      return &orthorhombic;
    case 4:
    case 5:
      return &tetragonal;
    case 6:
    case 7:
      return &rhombohedral;
    case 13:
    case 14:
      return &cubic;
    default:
      return model >= 8 && model <= 12 ? &hexagonal : nullptr;
  }
}

bool Read_Size_Conditions(Pcr_Lines& lines, Phase_Record& ph, Phase_Pattern_Record& pp, int n) {
  ph.Size_Cond_Zero_Count = 0;
  for (int i = 1; i <= n; ++i) {
    auto& values = ph.Size_Cond_Values;
    if (!lines.Numbers("iiifffffff", ph.Size_Cond_Hkl(1, i), ph.Size_Cond_Hkl(2, i),
                       ph.Size_Cond_Hkl(3, i), values(1, i), values(2, i), values(3, i),
                       values(4, i), values(5, i), pp.Phase_Values[Data_Model::Phase_Slot::Size(i)],
                       pp.Phase_Codes[Data_Model::Phase_Slot::Size(i)]))
      return false;
    if (values(1, i) == 0.0f && values(2, i) == 0.0f && values(3, i) == 0.0f)
      ++ph.Size_Cond_Zero_Count;
  }
  return true;
}

// Step 20: the lines of the size model, then the strain extras of Str 0.
bool Read_Size_Model_Lines(Pcr_Lines& lines, Phase_Record& ph, Phase_Pattern_Record& pp) {
  const int c = ph.Size_Model, m = ph.Strain_Model;
  if (std::abs(c) == 1) {
    if (!lines.Numbers("fff", ph.Size_Axis[1], ph.Size_Axis[2], ph.Size_Axis[3])) return false;
  } else if (c <= -2 && c >= -Max_Size_Conditions) {
    if (!Read_Size_Conditions(lines, ph, pp, -c)) return false;
  } else if (std::abs(c) >= 15 && c != 30) {
    if (!Read_Slot_Run(lines, pp, 51, 6)) return false;
    const int a = std::abs(c);
    if ((a == 15 || a == 16 || a == 21) && !Read_Slot_Run(lines, pp, 57, 3)) return false;
  }
  if (ph.Str != Microstructure::Models) return true;
  if (m == 7) return lines.Numbers("fff", ph.Strain_Axis[1], ph.Strain_Axis[2], ph.Strain_Axis[3]);
  if (m > 8) return Read_Slot_Run(lines, pp, 21, 5);
  return true;
}

// Step 22: twelve general terms, or the quadratic size of Str -1 and the
// anisotropic terms of the strain model's Laue class.
bool Read_Strain_Model_Lines(Pcr_Lines& lines, Phase_Record& ph, Phase_Pattern_Record& pp) {
  const int m = ph.Strain_Model;
  if (m == 0) return Read_Slot_Run(lines, pp, 21, 6) && Read_Slot_Run(lines, pp, 27, 6);
  if (ph.Str == Microstructure::Laue_Strain_Quadratic_Size && !Read_Slot_Run(lines, pp, 51, 6))
    return false;
  const Strain_Lines* table = Strain_Lines_Of(m);
  if (table == nullptr) return true;
  const int(&counts)[3] =
      ph.Str == Microstructure::Harmonic_Strain ? table->harmonic : table->terms;
  int slot = 18;
  for (int n : counts) {
    if (n == 0) break;
    if (!Read_Slot_Run(lines, pp, slot, n)) return false;
    slot += n;
  }
  return true;
}

}  // namespace

bool Read_Size_And_Strain(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int pattern) {
  Phase_Record& ph = Phase(R, phase);
  Phase_Pattern_Record& pp = Phase_Pattern(R, phase, pattern);
  const int s = ph.Str;
  if ((s <= 1 || s == 4) && !Read_Size_Model_Lines(lines, ph, pp)) return false;
  if ((s == 2 || ph.Size_Model == 30) && !Read_Slot_Run(lines, pp, 51, 6)) return false;
  if ((std::abs(s) == 1 || s == 4) && !Read_Strain_Model_Lines(lines, ph, pp)) return false;
  if (s == 3 && !(Read_Slot_Run(lines, pp, 51, 6) && Read_Slot_Run(lines, pp, 21, 6) &&
                  Read_Slot_Run(lines, pp, 27, 6)))
    return false;
  if (ph.Strain_Model != 0 && pp.Npr >= Profile::Tch_Pseudo_Voigt &&
      !lines.Numbers("ff", pp.Phase_Values[Data_Model::Phase_Slot::Lorentz_Strain],
                     pp.Phase_Codes[Data_Model::Phase_Slot::Lorentz_Strain]))
    return false;
  return true;
}

}  // namespace Control_File
