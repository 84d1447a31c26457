// What the sources of the data-base module share: the fault of a routine,
// the record of a number, the centrings of the records' groups and the
// change of setting between a user's group and the data base's.
#pragma once

#include <array>
#include <string>

#include "pir_data.h"
#include "symmetry/orbx_space_groups.h"

namespace Pir_Data {

// Sets the module's error state; false, for the routine to return.
inline bool Fail(const std::string& message) {
  Pir_Error = true;
  Pir_Error_Message = message;
  return false;
}

// The record of a number, nullptr outside 1..Max_Records.
inline Pir_Record* Record_Of(int irnumber) {
  if (irnumber < 1 || irnumber > Max_Records) return nullptr;
  return &Tables.Records[static_cast<std::size_t>(irnumber)];
}

// The centring of a record's group, by the first letter of its symbol: the
// common denominator, the primitive translation vectors (numerators over
// d) and the matrix M (rows) that gives the coordinates n = M t of a lattice
// translation t on the primitive basis.
struct Centring {
  char letter;
  int d;
  std::array<std::array<int, 3>, 3> primitive;
  std::array<std::array<int, 3>, 3> m;
};
// nullptr when the letter is none of P A B C F I R.
const Centring* Centring_Of(const Pir_Record& r);

// x_std = P x + p: the coordinates in the data base's standard setting of
// a point x of the user's setting.
struct Setting_Change {
  std::array<std::array<double, 3>, 3> P{}, P_Inverse{};
  std::array<double, 3> p{};
  bool identity = true;
};
// The change that carries `group` onto the group of record `record`
// (rotations, translations modulo the lattice, equal lattices); false when
// no basis change of entries -1, 0, 1 (or the inverse of one) with an
// origin shift on the grid of 1/24 does.
bool Find_Setting_Change(const ORBX_Space_Groups::SpaceGroup_Record& group, int record,
                         Setting_Change& change);
// The change followed by operator `op` of record `record`'s group,
// x_std = W (P x + p) + w: the group is carried the same, and an arm k of a
// star onto another one.
bool Followed_By_Operator(const Setting_Change& change, int record, int op, Setting_Change& after);

}  // namespace Pir_Data
