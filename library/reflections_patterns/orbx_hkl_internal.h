// What the sources of ORBX_Hkl share: the row-vector product, the Laue
// class of a group, the prepared operator tables of the generators, the
// condition rows that hold, and the error setter.
#pragma once

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orbx_hkl.h"

namespace ORBX_Hkl::Detail {

inline constexpr float Tolerance = 2.0e-4f;  // per component, and for phases

void Set_Error(std::string_view message);

// h R as a row vector, in the type of h.
template <class T>
std::array<T, 3> times_rotation(const std::array<T, 3>& h, const Int_Matrix3& R) {
  std::array<T, 3> out{};
  for (int j = 0; j < 3; ++j) {
    out[j] = h[0] * static_cast<T>(R[0][j]) + h[1] * static_cast<T>(R[1][j]) +
             h[2] * static_cast<T>(R[2][j]);
  }
  return out;
}

// s = sin(theta)/lambda, summed in the order of the generators so that
// every routine gives the same single-precision value.
template <class T>
float length(const std::array<T, 3>& h, const Cell_Type& cell) {
  const auto& g = cell.GR;
  const float a = static_cast<float>(h[0]), b = static_cast<float>(h[1]),
              c = static_cast<float>(h[2]);
  const float q = (2.0f * g[0][1] * b + 2.0f * g[0][2] * c) * a + a * a * g[0][0] +
                  b * b * g[1][1] + c * c * g[2][2] + 2.0f * g[1][2] * b * c;
  return 0.5f * std::sqrt(q);
}

// The reciprocal-space unit of a Laue class (monoclinic by unique axis).
enum class Laue_Unit {
  None,
  Triclinic,
  Monoclinic_B,
  Monoclinic_C,
  Monoclinic_A,
  Orthorhombic,
  Tetragonal_4m,
  Tetragonal_4mmm,
  Trigonal_3,
  Trigonal_3m,
  Trigonal_31m,
  Rhombohedral_3,   // -3 on rhombohedral axes: the three-fold along [111]
  Rhombohedral_3m,  // -3m on rhombohedral axes
  Hexagonal_6m,
  Hexagonal_6mmm,
  Cubic_m3,
  Cubic_m3m
};

// The unique axis of a monoclinic group: that of its two-fold rotation or
// mirror when the axis is a cell axis; otherwise the first two characters of
// the setting choice, a leading "-" dropped, the first compared with b, c,
// a; any other letter means b.
Laue_Unit Monoclinic_Unit(const SpaceGroup_Record& group);
// The unit by group number (1..230), the axes of a trigonal group told by
// its Laue symbol ("-3 R", "-3m R" on rhombohedral axes); None for 231; for
// other numbers the Laue symbol, with -31m only when with_31m (the
// description accepts it, the test does not).
Laue_Unit Unit_Of_Group(const SpaceGroup_Record& group, bool with_31m = false);
// h (or -h) when in the unit, else 0 0 0.
Int3 In_Unit(const Int3& h, Laue_Unit unit);
// The lower corner of the index box the generators search for a unit whose
// upper corner is m: every set has exactly one member in the unit inside it.
Int3 Index_Box_Lower(Laue_Unit unit, const Int3& m);

// The operators of a group prepared for many reflections: the distinct
// rotations, each with the translations of the operators that have it
// (for the absence test), and the reduced rotations (for multiplicities).
struct Prepared_Group {
  struct Rotation_Class {
    Int_Matrix3 R{};
    std::vector<Real3> translations;
  };
  std::vector<Rotation_Class> classes;
  std::vector<Int_Matrix3> reduced;
  bool doubled = false;  // multiplicities doubled: Friedel flag or a centre
  Laue_Unit unit = Laue_Unit::None;

  Prepared_Group(const SpaceGroup_Record& group, bool friedel);
  bool Absent(const Int3& h) const;
  int Multiplicity(const Int3& h) const;
};

// Whether the multiplicity count doubles: the Friedel flag, or a group with
// a centre of symmetry anywhere.
bool Doubles(const SpaceGroup_Record& group, bool friedel);
// The operators searched for equivalence: the reduced set, and the
// inversion products that follow it in a centrosymmetric group.
int Equivalence_Operator_Count(const SpaceGroup_Record& group);

// The condition rows (1-based) that hold for a group, in row order, each
// block as printed: rows tested together appear together.
// The reflections of the box -6..6 that the rows holding forbid are added
// to explained when given.
std::vector<int> Integral_Rows(const SpaceGroup_Record& group, std::set<Int3>* explained = nullptr);
std::vector<int> Zonal_Rows(const SpaceGroup_Record& group, std::set<Int3>* explained = nullptr);
std::vector<int> Serial_Rows(const SpaceGroup_Record& group, std::set<Int3>* explained = nullptr);

// A reflection condition that the rows of the table do not hold, from an
// operator (R, t) of the group: the reflections h with h R = h (the zone)
// must have h.t whole.  zone and condition are the texts of the two, as
// "(  h  h  0)" and "h=2n".
struct Operator_Condition {
  Int_Matrix3 R{};
  Real3 t{};
  std::string zone, condition, operator_text;
};
// The conditions of the group's operators that the absences of the box
// -6..6 need beyond the rows of the table that hold: none for the
// tabulated settings of the standard cells; for other cells and lattices
// (a centring such as (0,0,1/2), screw axes along [110] of a C-centred
// tetragonal cell) as few as cover them, each the one explaining most of
// what is left.
std::vector<Operator_Condition> Operator_Conditions(const SpaceGroup_Record& group);

// The printed lines of a block (its header, its condition lines or its
// closing line).
enum class Block { Integral, Zonal, Serial };
// The block of the operator conditions (none: no block).
std::vector<std::string> Operator_Condition_Lines(
    const std::vector<Operator_Condition>& conditions);
std::vector<std::string> Block_Lines(Block block, const std::vector<int>& rows);
void Write_Lines(const std::vector<std::string>& lines, int unit);

}  // namespace ORBX_Hkl::Detail
