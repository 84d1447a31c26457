// The asymmetric unit of reciprocal space by Laue class (Friedel mates
// merged) and the search of a reflection's representative in it.
#include <algorithm>

#include "orbx_hkl.h"
#include "orbx_hkl_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Hkl {

namespace Detail {

namespace {

// The reflection negated when the first non-zero of its indices i, j, k
// (in that order) is negative.
Int3 normalized(const Int3& h, int i, int j, int k) {
  for (const int n : {i, j, k}) {
    if (h[n] != 0) return h[n] < 0 ? Int3{-h[0], -h[1], -h[2]} : h;
  }
  return h;
}

constexpr Int3 None{0, 0, 0};

bool accepts(const Int3& n, Laue_Unit unit) {
  const int h = n[0], k = n[1], l = n[2];
  switch (unit) {
    case Laue_Unit::Triclinic:
      return true;
    case Laue_Unit::Monoclinic_B:
      return (l != 0 && k >= 0) || (l == 0 && h >= 0);
    case Laue_Unit::Monoclinic_C:
      return (k != 0 && k >= 0 && l >= 0) || (k == 0 && h >= 0);
    case Laue_Unit::Monoclinic_A:
      return (l != 0 && l >= 0 && h >= 0) || (l == 0 && k >= 0);
    case Laue_Unit::Orthorhombic:
      return h >= 0 && k >= 0 && l >= 0;
    case Laue_Unit::Tetragonal_4m:
    case Laue_Unit::Hexagonal_6m:
      return l >= 0 && ((h > 0 && k > 0) || (h == 0 && k >= 0));
    case Laue_Unit::Tetragonal_4mmm:
    case Laue_Unit::Hexagonal_6mmm:
      return h >= k && k >= 0 && l >= 0;
    case Laue_Unit::Trigonal_3:
      return (h == 0 && k == 0 && l > 0) || (h + k > 0 && l > 0) || (h > 0 && k >= 0 && l == 0);
    case Laue_Unit::Trigonal_3m:
      // As written, "h >= k >= 0 (any l)" let both h k l and k h -l of one
      // set in; the unit keeps l >= 0, the half that the generators' index
      // box (l from 0) holds, so each set has one member in it.
      return ((h >= k && k >= 0) || (k > 0 && l > 0) || (h == k && l >= 0)) && l >= 0;
    case Laue_Unit::Trigonal_31m:
      return (h >= k && k > 0) || (k == 0 && l >= 0);
    case Laue_Unit::Rhombohedral_3: {
      // On rhombohedral axes the rotations permute h, k, l cyclically: h
      // is the first of the largest index, and of the set and its Friedel
      // mates the one whose largest index outweighs its smallest, ties
      // going to k > l.  The hexagonal tests would take two or three
      // members of a set here.
      const int low = std::min(k, l);
      return ((h >= k && h > l) || (h == k && k == l)) && (h + low > 0 || (h + low == 0 && k > l));
    }
    case Laue_Unit::Rhombohedral_3m:
      // Every permutation of h, k, l with the inversion: the indices in
      // falling order, of h k l and -l -k -h the one with h + l > 0, ties
      // going to k >= 0.
      return h >= k && k >= l && (h + l > 0 || (h + l == 0 && k >= 0));
    case Laue_Unit::Cubic_m3:
      return l >= 0 && ((k == l && h >= l) || (h > l && k > l));
    case Laue_Unit::Cubic_m3m:
      return h >= k && k >= l && l >= 0;
    case Laue_Unit::None:
      break;
  }
  return false;
}

}  // namespace

Int3 In_Unit(const Int3& h, Laue_Unit unit) {
  Int3 n;
  switch (unit) {
    case Laue_Unit::None:
      return None;
    case Laue_Unit::Triclinic:
      n = normalized(h, 2, 0, 1);
      break;
    case Laue_Unit::Monoclinic_B:
    case Laue_Unit::Monoclinic_C:
      n = normalized(h, 2, 1, 0);
      break;
    case Laue_Unit::Monoclinic_A:
      n = normalized(h, 0, 2, 1);
      break;
    default:
      n = normalized(h, 0, 1, 2);
  }
  if (n == None) return None;
  return accepts(n, unit) ? n : None;
}

Laue_Unit Monoclinic_Unit(const SpaceGroup_Record& group) {
  // The unique axis is that of the two-fold rotation (or of the normal of
  // the mirror) among the operators: a group built from a Hall symbol or
  // from generators ("C 2", "A 2x") has no setting choice of the table to
  // tell it.
  const int n = std::min<int>(group.Reduced_Count, static_cast<int>(group.Operators.size()));
  for (int k = 0; k < n; ++k) {
    const Int_Matrix3& R = group.Operators[static_cast<std::size_t>(k)].Rotation;
    const int sign = R[0][0] * R[1][1] * R[2][2] < 0 ? -1 : 1;  // det of a diagonal matrix
    bool diagonal = true;
    int axis = -1, plus = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (i != j && R[i][j] != 0) diagonal = false;
        if (i == j && sign * R[i][i] == 1) {
          axis = i;
          ++plus;
        }
      }
    if (!diagonal || plus != 1) continue;  // the identity, the inversion or no axis of the cell
    return axis == 0 ? Laue_Unit::Monoclinic_A
                     : (axis == 1 ? Laue_Unit::Monoclinic_B : Laue_Unit::Monoclinic_C);
  }
  std::string_view choice = std::string_view(group.Setting_Choice).substr(0, 2);
  if (!choice.empty() && choice[0] == '-') choice.remove_prefix(1);
  const char axis = choice.empty() ? ' ' : choice[0];
  if (axis == 'c') return Laue_Unit::Monoclinic_C;
  if (axis == 'a') return Laue_Unit::Monoclinic_A;
  return Laue_Unit::Monoclinic_B;
}

namespace {

// The stored Laue symbol without its blank padding.
std::string_view laue_symbol(const SpaceGroup_Record& group) {
  std::string_view laue = group.Laue_Class;
  while (!laue.empty() && laue.back() == ' ') laue.remove_suffix(1);
  return laue;
}

}  // namespace

Laue_Unit Unit_Of_Group(const SpaceGroup_Record& group, bool with_31m) {
  const int n = group.Group_Number;
  // A rhombohedral group on rhombohedral axes ("R -3 m:R") keeps its number
  // but not the hexagonal indices the units by number are written for.
  const std::string_view laue = laue_symbol(group);
  if (laue == "-3 R") return Laue_Unit::Rhombohedral_3;
  if (laue == "-3m R") return Laue_Unit::Rhombohedral_3m;
  if (n >= 1 && n <= 230) {
    if (n <= 2) return Laue_Unit::Triclinic;
    if (n <= 15) return Monoclinic_Unit(group);
    if (n <= 74) return Laue_Unit::Orthorhombic;
    if (n <= 88) return Laue_Unit::Tetragonal_4m;
    if (n <= 142) return Laue_Unit::Tetragonal_4mmm;
    if (n <= 148) return Laue_Unit::Trigonal_3;
    switch (n) {
      case 149:
      case 151:
      case 153:
      case 157:
      case 159:
      case 162:
      case 163:
        return Laue_Unit::Trigonal_31m;
      default:
        break;
    }
    if (n <= 167) return Laue_Unit::Trigonal_3m;
    if (n <= 176) return Laue_Unit::Hexagonal_6m;
    if (n <= 194) return Laue_Unit::Hexagonal_6mmm;
    if (n <= 206) return Laue_Unit::Cubic_m3;
    return Laue_Unit::Cubic_m3m;
  }
  if (n == 231) return Laue_Unit::None;
  // The stored symbol compared as it stands (blank padding aside).
  struct Entry {
    std::string_view symbol;
    Laue_Unit unit;
  };
  static constexpr Entry Table[] = {
      {"-1", Laue_Unit::Triclinic},      {"mmm", Laue_Unit::Orthorhombic},
      {"4/m", Laue_Unit::Tetragonal_4m}, {"4/mmm", Laue_Unit::Tetragonal_4mmm},
      {"-3", Laue_Unit::Trigonal_3},     {"-3m", Laue_Unit::Trigonal_3m},
      {"6/m", Laue_Unit::Hexagonal_6m},  {"6/mmm", Laue_Unit::Hexagonal_6mmm},
      {"m-3", Laue_Unit::Cubic_m3},      {"m-3m", Laue_Unit::Cubic_m3m}};
  if (laue == "2/m") return Monoclinic_Unit(group);
  // The class a group's operators name does not tell the axes: a trigonal
  // group without hexagonal axes is indexed on rhombohedral ones.
  if (!group.Hexagonal_Axes && laue == "-3") return Laue_Unit::Rhombohedral_3;
  if (!group.Hexagonal_Axes && laue == "-3m") return Laue_Unit::Rhombohedral_3m;
  for (const Entry& e : Table)
    if (laue == e.symbol) return e.unit;
  if (with_31m && laue == "-31m") return Laue_Unit::Trigonal_31m;
  return Laue_Unit::None;
}

Int3 Index_Box_Lower(Laue_Unit unit, const Int3& m) {
  switch (unit) {
    case Laue_Unit::Monoclinic_A:
      return {0, -m[1], 0};
    case Laue_Unit::Monoclinic_B:
    case Laue_Unit::Monoclinic_C:
      return {-m[0], 0, 0};
    case Laue_Unit::Trigonal_3:
      return {0, -m[1], 0};
    case Laue_Unit::Trigonal_31m:
      return {0, 0, -m[2]};
    case Laue_Unit::Rhombohedral_3:
    case Laue_Unit::Rhombohedral_3m:
      return {0, -m[1], -m[2]};
    case Laue_Unit::Orthorhombic:
    case Laue_Unit::Tetragonal_4m:
    case Laue_Unit::Tetragonal_4mmm:
    case Laue_Unit::Trigonal_3m:
    case Laue_Unit::Hexagonal_6m:
    case Laue_Unit::Hexagonal_6mmm:
    case Laue_Unit::Cubic_m3:
    case Laue_Unit::Cubic_m3m:
      return {0, 0, 0};
    case Laue_Unit::Triclinic:
    case Laue_Unit::None:
      break;
  }
  return {-m[0], -m[1], 0};
}

}  // namespace Detail

using Detail::Laue_Unit;

namespace {

// The class symbol in lower case, blank padding aside.
std::string class_symbol(std::string_view laue) {
  std::string s = ORBX_Text::Lower_Case_Copy(laue);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Int3 by_symbol(const Int3& h, std::string_view laue,
               std::initializer_list<std::pair<std::string_view, Laue_Unit>> choices) {
  const std::string s = class_symbol(laue);
  for (const auto& [symbol, unit] : choices)
    if (s == symbol) return Detail::In_Unit(h, unit);
  return {0, 0, 0};
}

}  // namespace

Int3 Hkl_Asu_Triclinic(const Int3& h) { return Detail::In_Unit(h, Laue_Unit::Triclinic); }

Int3 Hkl_Asu_Monoclinic(const Int3& h, std::optional<std::string_view> axis) {
  char a = 'b';
  if (axis && !axis->empty() && (*axis)[0] != ' ') {
    a = ORBX_Text::Lower_Case_Copy(axis->substr(0, 1))[0];
  }
  switch (a) {
    case 'a':
      return Detail::In_Unit(h, Laue_Unit::Monoclinic_A);
    case 'b':
      return Detail::In_Unit(h, Laue_Unit::Monoclinic_B);
    case 'c':
      return Detail::In_Unit(h, Laue_Unit::Monoclinic_C);
    default:
      return {0, 0, 0};
  }
}

Int3 Hkl_Asu_Orthorhombic(const Int3& h) { return Detail::In_Unit(h, Laue_Unit::Orthorhombic); }

Int3 Hkl_Asu_Tetragonal(const Int3& h, std::string_view laue) {
  return by_symbol(h, laue,
                   {{"4/m", Laue_Unit::Tetragonal_4m}, {"4/mmm", Laue_Unit::Tetragonal_4mmm}});
}

Int3 Hkl_Asu_Trigonal(const Int3& h, std::string_view laue) {
  return by_symbol(h, laue,
                   {{"-3", Laue_Unit::Trigonal_3},
                    {"-3m", Laue_Unit::Trigonal_3m},
                    {"-31m", Laue_Unit::Trigonal_31m}});
}

Int3 Hkl_Asu_Hexagonal(const Int3& h, std::string_view laue) {
  return by_symbol(h, laue,
                   {{"6/m", Laue_Unit::Hexagonal_6m}, {"6/mmm", Laue_Unit::Hexagonal_6mmm}});
}

Int3 Hkl_Asu_Cubic(const Int3& h, std::string_view laue) {
  return by_symbol(h, laue, {{"m-3", Laue_Unit::Cubic_m3}, {"m-3m", Laue_Unit::Cubic_m3m}});
}

Int3 Hkl_In_Asymmetric_Unit(const Int3& h, const SpaceGroup_Record& group) {
  return Detail::In_Unit(h, Detail::Unit_Of_Group(group));
}

Int3 Hkl_To_Asymmetric_Unit(const Int3& h, const SpaceGroup_Record& group) {
  const Laue_Unit unit = Detail::Unit_Of_Group(group);
  Int3 result = h;
  const int n = std::min<int>(group.Reduced_Count, static_cast<int>(group.Operators.size()));
  for (int i = 0; i < n; ++i) {
    result = Detail::times_rotation(h, group.Operators[static_cast<std::size_t>(i)].Rotation);
    const Int3 t = Detail::In_Unit(result, unit);
    if (t != Int3{0, 0, 0}) return t;
  }
  return result;
}

}  // namespace ORBX_Hkl
