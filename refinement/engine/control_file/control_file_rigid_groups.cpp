// The atoms of a |Jbt| 4 phase in rigid groups: a head atom carries the
// group's placement and the kind of internal coordinates (KIND, in the
// atom's Mag) and the angle unit (DEG, in its Vek); the atoms after it give
// internal coordinates of that kind.  Coordinates given in another kind
// are converted to the group's, angles in radians turned into degrees.
#include <cmath>

#include "control_file_internal.h"
#include "engine/data_model/atom_label_digits.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_record.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_vector_algebra.h"

namespace Control_File {

using namespace Data_Model;

namespace {

using ORBX_Kit::Radians_To_Degrees_sp;

// KIND -(10 a + b): the file gives kind a (0 spherical, 1 Cartesian, 2
// cylindrical), the group uses kind b.
void Convert_Internal(Atom_Param_Record& a) {
  namespace va = ORBX_Vector_Algebra;
  Slots<float, NAT_P>& v = a.Atom_Values;
  const std::string_view mode = a.Vek > 0 ? "D" : "";
  va::Real_Vector3 x{};
  float r = 0.0f, s = 0.0f, t = 0.0f;
  const auto store = [&](float p, float q, float w) {
    v[9] = p;
    v[10] = q;
    v[11] = w;
  };
  switch (a.Mag) {
    case -1:
      va::Spherical_To_Vector_sp(v[9], v[10], v[11], x, mode);
      store(x[0], x[1], x[2]);
      break;
    case -2:
      va::Spherical_To_Vector_sp(v[9], v[10], v[11], x, mode);
      va::Vector_To_Cylindrical_sp(x, r, s, t, mode);
      store(r, s, t);
      break;
    case -10:
      va::Vector_To_Spherical({v[9], v[10], v[11]}, r, s, t, mode);
      store(r, s, t);
      break;
    case -12:
      va::Vector_To_Cylindrical_sp({v[9], v[10], v[11]}, r, s, t, mode);
      store(r, s, t);
      break;
    case -20:
      va::Cylindrical_To_Vector_sp(v[9], v[10], v[11], x, mode);
      va::Vector_To_Spherical(x, r, s, t, mode);
      store(r, s, t);
      break;
    case -21:
      va::Cylindrical_To_Vector_sp(v[9], v[10], v[11], x, mode);
      store(x[0], x[1], x[2]);
      break;
    default:
      break;
  }
}

int Converted_Kind(int kind);

// Radians into degrees: the orientation angles of a head, then the angles
// among the internal coordinates of the kind the group now uses.
void To_Degrees(Atom_Param_Record& a, bool head) {
  for (int k : Rigid_Angle_Slots(head, Converted_Kind(a.Mag))) a.Atom_Values[k] *= Radians_To_Degrees_sp;
}

int Converted_Kind(int kind) {
  switch (kind) {
    case -21:
    case -1:
      return 1;
    case -20:
    case -10:
      return 0;
    case -12:
    case -2:
      return 2;
    default:
      return kind;
  }
}

}  // namespace

bool Read_Rigid_Groups(Data_Model::Engine_Records& R, Pcr_Lines& lines, int phase, int first,
                       int last) {
  const Phase_Record& ph = Phase(R, phase);
  int head = 0;
  for (int k = first; k <= last; ++k) {
    Atom_Param_Record& a = Atom(R, k);
    Slots<float, NAT_P>& v = a.Atom_Values;
    Slots<float, NAT_P>& c = a.Atom_Codes;
    a.N_t = Atom_Kind::Isotropic;
    a.Rigid_Angles_In_Radians = false;
    if (!Read_Atom_Line(R, lines, k, "64ffffffffi", v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                        a.Spc))
      return false;
    const bool flag_one = Read_Flag_Digit(a.Atom_Label);
    const bool no_digit = No_Nonzero_Digit(a.Atom_Label);
    if (no_digit) a.N_t = Atom_Kind::Anisotropic;
    if (flag_one || no_digit) {
      if (!lines.Numbers("ffffffff", c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]) ||
          !lines.Numbers("ffffffffii", v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], a.Vek,
                         a.Mag) ||
          !lines.Numbers("fffffff", c[9], c[10], c[11], c[12], c[13], c[14], c[15]))
        return false;
      if (no_digit) a.Vek = a.Mag = 0;
      head = k;
    } else {
      // The atoms of a group take their unit and kind from its head; an atom
      // before any head belongs to no group.
      if (head == 0)
        return Fault_At_Line(" Atom " + a.Atom_Label +
                             " of a rigid-group phase comes before the first head of a group");
      a.Vek = Atom(R, head).Vek;
      a.Mag = Atom(R, head).Mag;
      float spare[5] = {};
      if (!lines.Numbers("ffffffff", c[1], c[2], c[3], c[4], c[5], spare[0], spare[1], spare[2]) ||
          !lines.Numbers("ffffffff", v[9], v[10], v[11], spare[0], spare[1], spare[2], spare[3],
                         spare[4]) ||
          !lines.Numbers("fffffff", c[9], c[10], c[11], spare[0], spare[1], spare[2], spare[3]))
        return false;
    }
    Check_First_Line(R, k, {.coordinates = ph.Layer_Axis == 0});
    if (a.Mag < 0) Convert_Internal(a);
    if (a.Vek < 0) To_Degrees(a, flag_one);
  }
  for (int k = first; k <= last; ++k) {
    Atom(R, k).Vek = std::abs(Atom(R, k).Vek);
    Atom(R, k).Mag = Converted_Kind(Atom(R, k).Mag);
  }
  return true;
}

}  // namespace Control_File
