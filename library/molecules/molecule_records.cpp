// Molecule records and the module's error state.
#include <algorithm>

#include "molecules/orbx_molecules.h"

namespace ORBX_Molecules {

void Reset_Error_Molecules() {
  Molecules_Error = false;
  Molecules_Error_Message.clear();
}

void Setup_Molecule_Arrays(Molecule_Record& mol, int n) {
  mol = Molecule_Record{};
  const std::size_t k = static_cast<std::size_t>(std::max(n, 0));
  mol.N_Atoms = static_cast<int>(k);
  mol.Atom_Names.assign(k, std::string());
  mol.Atom_Types.assign(k, std::string());
  mol.Atom_Coords.assign(k, Vec3{});
  mol.Atom_Coord_Codes.assign(k, Vec3{});
  mol.Atom_Biso.assign(k, 0.0f);
  mol.Atom_Biso_Codes.assign(k, 0.0f);
  mol.Atom_Occ.assign(k, 0.0f);
  mol.Atom_Occ_Codes.assign(k, 0.0f);
  mol.Atom_Connectivity.assign(k, std::array<int, 3>{});
}

}  // namespace ORBX_Molecules
