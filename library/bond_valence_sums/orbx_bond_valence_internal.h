// What the sources of ORBX_Bond_Valence share.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "bond_valence_sums/orbx_bond_valence.h"

namespace ORBX_Bond_Valence::Internal {

void Set_Error(std::string_view message);

// The text padded with blanks, or cut, to the species width.
std::string Species_Field(std::string_view name);

// The constant table: the cation of every row in table order, and every
// filled cell with its row and column (both 1-based), d0, B0 and reference.
struct Bvs_Cell {
  int row, column;
  float d0, B0;
  int ref;
};
extern const std::array<std::string_view, Bvs_Table_Rows> Bvs_Row_Cations;
extern const std::span<const Bvs_Cell> Bvs_Cells;

}  // namespace ORBX_Bond_Valence::Internal
