// The two listing blocks of Valtren that read the neighbour lists of the
// last distance calculation (ORBX_Geometry::Coordination_Info): the
// distortion of the coordination polyhedra and the distributions of the
// bond lengths per pair of elements.
#pragma once

#include <optional>
#include <string>

#include "atoms_files/orbx_atoms.h"
#include "bond_valence_sums/orbx_bond_valence.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Valtren {

// Ideal polyhedron volume over dm^3 for k vertices, 4 to 12 (0 otherwise).
float Ideal_Volume_Coefficient(int k);

// For every atom with at least three neighbours: its polyhedron of bonded
// counter-ions and the distortion measures, on `unit` (standard output when
// absent).  The species, radii and tolerance of `list` must be set.
void Polyhedra_Distortion(const ORBX_Bond_Valence::Bvs_Atom_List& list,
                          const ORBX_Space_Groups::SpaceGroup_Record& group,
                          const ORBX_Cell::Cell_Type& cell, std::optional<int> unit = std::nullopt);

inline constexpr int Max_Distribution_Species = 20;
inline constexpr int Max_Distribution_Distances = 8000;

// Per ordered pair of element symbols, the neighbour distances grouped into
// distinct values (within 0.001 of the first of the group) with their
// counts, on `unit`.
void Bond_Distributions(const ORBX_Atoms::Atom_Array& atoms, float dmax, int unit);

}  // namespace Valtren
