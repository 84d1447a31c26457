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
    case Laue_Class::Triclinic:
      return &triclinic;
    case Laue_Class::Monoclinic:
    case Strain_Model::Monoclinic_C:
      return &monoclinic;
    case Laue_Class::Orthorhombic:
      return &orthorhombic;
    case Laue_Class::Tetragonal_Low:
    case Laue_Class::Tetragonal_High:
      return &tetragonal;
    case Laue_Class::Rhombohedral_Low:
    case Laue_Class::Rhombohedral_High:
      return &rhombohedral;
    case Laue_Class::Cubic_Low:
    case Laue_Class::Cubic_High:
      return &cubic;
    default:
      return model >= Laue_Class::Trigonal_Low && model <= Laue_Class::Hexagonal_High ? &hexagonal
                                                                                      : nullptr;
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
  if (std::abs(c) == Size_Model::Platelet) {
    if (!lines.Numbers("fff", ph.Size_Axis[1], ph.Size_Axis[2], ph.Size_Axis[3])) return false;
  } else if (Size_Conditions(c)) {
    if (!Read_Size_Conditions(lines, ph, pp, -c)) return false;
  } else if (std::abs(c) >= Size_Model::Harmonics_Monoclinic && c != Size_Model::Quadratic_Form) {
    if (!Read_Slot_Run(lines, pp, 51, 6)) return false;
    const int a = std::abs(c);
    if ((a == Size_Model::Harmonics_Monoclinic || a == Size_Model::Harmonics_Trigonal_High ||
         a == Size_Model::Harmonics_Tetragonal) &&
        !Read_Slot_Run(lines, pp, 57, 3))
      return false;
  }
  if (ph.Str != Microstructure::Models) return true;
  if (m == Strain_Model::Uniaxial)
    return lines.Numbers("fff", ph.Strain_Axis[1], ph.Strain_Axis[2], ph.Strain_Axis[3]);
  if (Strain_Further_Terms(m)) return Read_Slot_Run(lines, pp, 21, 5);
  return true;
}

// Step 22: twelve general terms, or the quadratic size of Str -1 and the
// anisotropic terms of the strain model's Laue class.
bool Read_Strain_Model_Lines(Pcr_Lines& lines, Phase_Record& ph, Phase_Pattern_Record& pp) {
  const int m = ph.Strain_Model;
  if (m == Strain_Model::None)
    return Read_Slot_Run(lines, pp, 21, 6) && Read_Slot_Run(lines, pp, 27, 6);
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
  if ((s <= Microstructure::Laue_Strain || s == Microstructure::Harmonic_Strain) &&
      !Read_Size_Model_Lines(lines, ph, pp))
    return false;
  if ((s == Microstructure::Quadratic_Size || ph.Size_Model == Size_Model::Quadratic_Form) &&
      !Read_Slot_Run(lines, pp, 51, 6))
    return false;
  if ((std::abs(s) == Microstructure::Laue_Strain || s == Microstructure::Harmonic_Strain) &&
      !Read_Strain_Model_Lines(lines, ph, pp))
    return false;
  if (s == Microstructure::Quadratic_Size_Strain &&
      !(Read_Slot_Run(lines, pp, 51, 6) && Read_Slot_Run(lines, pp, 21, 6) &&
        Read_Slot_Run(lines, pp, 27, 6)))
    return false;
  if (ph.Strain_Model != Strain_Model::None && pp.Npr >= Profile::Tch_Pseudo_Voigt &&
      !lines.Numbers("ff", pp.Phase_Values[Data_Model::Phase_Slot::Lorentz_Strain],
                     pp.Phase_Codes[Data_Model::Phase_Slot::Lorentz_Strain]))
    return false;
  return true;
}

}  // namespace Control_File
