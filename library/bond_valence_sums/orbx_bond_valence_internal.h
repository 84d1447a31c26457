// What the sources of ORBX_Bond_Valence share.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bond_valence_sums/orbx_bond_valence.h"
#include "text_math/kit_text.h"

namespace ORBX_Bond_Valence::Internal {

using Error = ORBX_Kit::Module_Error<Err_Bvs, Err_Bvs_Mess>;
inline void Set_Error(std::string_view message) { Error::Set(message); }

// The text padded with blanks, or cut, to the species width.
inline std::string Species_Field(std::string_view name) {
  return ORBX_Kit::Padded_To_Width(name, Species_Width);
}

// The constant table: the cation of every row in table order, and every
// filled cell with its row and column (both 1-based), d0, B0 and reference.
struct Bvs_Cell {
  int row, column;
  float d0, B0;
  int ref;
};
extern const std::array<std::string_view, Bvs_Table_Rows> Bvs_Row_Cations;
extern const std::span<const Bvs_Cell> Bvs_Cells;

// What the sums find for one atom, in the units the listing shows.
struct Bond_Result {
  int neighbour;  // 1-based in Atom
  float d, sigma_d, v, sigma_v;
};
struct Atom_Result {
  std::vector<Bond_Result> bonds;
  int n = 0;
  float n_eff = 0, mean_d = 0, distortion = 0, valence_sum = 0, r1 = 0, percent = 0, r2 = 0;
  float single_s = 0, predicted_d = 0;
  int sigma_mean_d = 0, sigma_sum = 0;  // in units of 1e-4 angstrom and 1e-3
};
struct Bvs_Results {
  std::vector<Atom_Result> atoms;
  float gii = 0, gii_a = 0, gii_b = 0, gii_c = 0;
};

// The sums of every atom and the four indices (Calc_BVS's numbers).
Bvs_Results Compute_Sums(const Bvs_Atom_List& A, const Bvs_Neighbour_Lists& neighbours);

// Calc_BVS's listing blocks and summary file.
void Write_Sums_Header(int unit, bool external_pairs);
void Write_Sums_Listing(const Bvs_Atom_List& A, const Bvs_Results& r, int unit);
bool Write_Sums_Summary(const Bvs_Atom_List& A, const Bvs_Results& r, const std::string& file,
                        const std::optional<std::string>& code);

// The label padded with blanks (or cut) to the atom label's width.
inline std::string Label_Field(std::string_view label) {
  return ORBX_Kit::Padded_To_Width(label, ORBX_Atoms::Label_Width);
}

}  // namespace ORBX_Bond_Valence::Internal
