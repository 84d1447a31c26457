// The parameter tables of the species of a structure: from the internal
// table, and from pair lines given by the caller.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbx_bond_valence_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_text.h"

namespace ORBX_Bond_Valence {

namespace {

constexpr float Default_B0 = 0.37f;
constexpr int Pair_Words = 5;
constexpr std::size_t Pair_Word_Width = 10;

void Set_Pair(int i, int j, float d0, float b0, int ref) {
  Table_d0(i - 1, j - 1) = Table_d0(j - 1, i - 1) = d0;
  Table_B0(i - 1, j - 1) = Table_B0(j - 1, i - 1) = b0;
  Table_Ref(i - 1, j - 1) = Table_Ref(j - 1, i - 1) = ref;
}

// The last species (1-based) equal to the first four characters of the
// word in upper case; 0 when none is.
int Species_Of_Word(const Bvs_Atom_List& A, const std::string& word) {
  const std::string key = Internal::Species_Field(ORBX_Text::Upper_Case_Copy(word));
  int found = 0;
  for (int i = 1; i <= A.N_Species && i <= static_cast<int>(A.Species.size()); ++i)
    if (Internal::Species_Field(A.Species[static_cast<std::size_t>(i - 1)]) == key) found = i;
  return found;
}

bool Read_Real(const std::string& word, float& value) {
  float v = 0.0f;
  if (Format_IO::Read_List(word, v) != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

void Set_Tables(const Bvs_Atom_List& A, const std::optional<int>& n_pairs,
                std::span<const std::string> lines) {
  if (A.N_Species == 0) {
    Internal::Set_Error(" The number of different species was zero on Table_d0");
    return;
  }
  const int n = std::max(A.N_Species, 0);
  Table_d0.Assign(n, n, 0.0f);
  Table_B0.Assign(n, n, Default_B0);
  Table_Ref.Assign(n, n, 0);
  Set_Bvs_Parameter_Table();
  const int cations = std::min(A.N_Cations, static_cast<int>(A.Species.size()));
  for (int i = 1; i <= cations; ++i) {
    const std::string cation = Internal::Species_Field(A.Species[static_cast<std::size_t>(i - 1)]);
    const Bvs_Parameter_Row* row = nullptr;
    for (const auto& r : Bvs_Parameter_Table)
      if (Internal::Species_Field(r.Cation) == cation) {
        row = &r;
        break;
      }
    if (row == nullptr) {
      if (!n_pairs) {
        Internal::Set_Error(" Cation not found on the internal list: " + cation);
        return;
      }
      Set_Bond_Valence_Pairs(A, *n_pairs, lines);
      if (Err_Bvs) return;
      continue;
    }
    for (int k = 1; k <= A.N_Anions; ++k) {
      const int j = A.N_Cations + k;
      if (j > static_cast<int>(A.Species.size()) || j > n) break;
      const std::string anion = Internal::Species_Field(A.Species[static_cast<std::size_t>(j - 1)]);
      int column = 0;
      for (int c = 0; c < Bvs_Anion_Count; ++c)
        if (Internal::Species_Field(Bvs_Anions[static_cast<std::size_t>(c)].Species) == anion)
          column = c + 1;
      if (column == 0) {
        Internal::Set_Error(" Anion not found on the internal list: " + anion);
        return;
      }
      const std::size_t c = static_cast<std::size_t>(column - 1);
      Set_Pair(i, j, row->d0[c], row->B0[c], row->Ref[c]);
    }
  }
  Deallocate_Bvs_Parameter_Table();
}

}  // namespace

void Set_Bond_Valence_Table(const Bvs_Atom_List& A) { Set_Tables(A, std::nullopt, {}); }

void Set_Bond_Valence_Table(const Bvs_Atom_List& A, int N_Pairs,
                            std::span<const std::string> Pair_Lines) {
  Set_Tables(A, N_Pairs, Pair_Lines);
}

void Set_Bond_Valence_Pairs(const Bvs_Atom_List& A, int N_Pairs,
                            std::span<const std::string> Pair_Lines) {
  // Lines beyond those given do not exist: the count is held to them.
  const int lines = std::min(N_Pairs, static_cast<int>(Pair_Lines.size()));
  for (int l = 1; l <= lines; ++l) {
    std::array<std::string, Pair_Words> words;
    int nw = 0;
    ORBX_Text::Split_Words_Quoted(Pair_Lines[static_cast<std::size_t>(l - 1)], words, nw);
    for (auto& w : words) w = w.substr(0, Pair_Word_Width);
    if (nw == 0) continue;
    if (nw < 3) {
      Internal::Set_Error("Cation-Anion d0 and B0 parameters must be provided");
      return;
    }
    if (A.N_Species < 1) {
      Internal::Set_Error("The given Cation or Anion cannot be found in the atom list");
      return;
    }
    const int i1 = Species_Of_Word(A, words[0]), i2 = Species_Of_Word(A, words[1]);
    if (i1 == 0 || i2 == 0) {
      Internal::Set_Error("The given Cation or Anion cannot be found in the atom list");
      return;
    }
    const int lo = std::min(i1, i2), hi = std::max(i1, i2);
    if (lo > A.N_Cations) {
      Internal::Set_Error("A given cation is not found in the atom list");
      return;
    }
    // A line with three words keeps the default B0.  A d0 or B0 that is no
    // number, or a B0 that is not positive (the valence divides by it), is
    // refused with the line's number.
    float d0 = 0.0f, b0 = Default_B0;
    if (!Read_Real(words[2], d0) || (nw > 3 && (!Read_Real(words[3], b0) || b0 <= 0.0f))) {
      Internal::Set_Error("Pair line " + std::to_string(l) +
                          ": d0 and B0 must be numbers, B0 above 0");
      return;
    }
    if (hi > Table_d0.Rows) continue;  // tables of another species set
    Set_Pair(lo, hi, d0, b0, 0);
  }
}

}  // namespace ORBX_Bond_Valence
