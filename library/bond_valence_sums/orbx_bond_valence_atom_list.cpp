// The module's atom list, its error state and the valence of one bond.
#include <cmath>

#include "orbx_bond_valence_internal.h"

namespace ORBX_Bond_Valence {

void Reset_Error_Bvs() { Internal::Error::Clear(); }

void Allocate_Bvs_Atom_List(int n, Bvs_Atom_List& A) {
  A.Natoms = n;
  A.N_Species = A.N_Anions = A.N_Cations = 0;
  A.Tolerance = 20.0f;
  A.Total_Atoms = 0.0f;
  const std::size_t count = static_cast<std::size_t>(n > 0 ? n : 0);
  // A list that still holds its atoms keeps them: the callers release a
  // list before they set it up again.  It grows when it is too short, so
  // that records 1 to n exist.
  if (!A.Has_Atoms) A.Atom.assign(count, ORBX_Atoms::Atom_Record{});
  if (A.Atom.size() < count) A.Atom.resize(count);
  A.Has_Atoms = true;
  for (std::size_t i = 0; i < count; ++i) ORBX_Atoms::Init_Atom_Record(A.Atom[i]);
}

void Deallocate_Bvs_Atom_List(Bvs_Atom_List& A) {
  A.Atom.clear();
  A.Atom.shrink_to_fit();
  A.Has_Atoms = false;
  A.Natoms = A.N_Species = A.N_Anions = A.N_Cations = 0;
}

void Valence_Of_Bond(float d0, float B0, float d, float sigma_d, float& s, float& sigma_s) {
  s = std::exp((d0 - d) / B0);
  sigma_s = s * sigma_d / B0;
}

}  // namespace ORBX_Bond_Valence
