// ORBX_Viewer_Files: files for outside visualisation programs.
//
// A three-dimensional grid of values (a density map) as a VTK XML
// structured grid (.vts, raw appended data), and a crystal structure as a
// Protein Data Bank file (.pdb) with every atom of the unit cell.
//
// Both writers open their file on a free unit under a temporary name beside
// it and rename it over the file once it is complete, so that an existing
// file of that name is replaced whole or not at all.  They write nothing
// else: no standard error, no shared unit.  They return true when the file
// has been written.
#pragma once

#include <span>
#include <string_view>

#include "atoms_files/orbx_atoms.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace ORBX_Viewer_Files {

// `values` holds na x nb x nc values, the first index fastest: value (i, j,
// k), i = 1 .. na, is values[(i-1) + na ((j-1) + nb (k-1))].  Grid point (i,
// j, k) lies at x = (i-1)(xmax - xmin)/na + xmin (and so for y and z), so
// the upper limits are never grid points; the points are written in
// Cartesian coordinates (Cr_Orth_cel of the cell), the values as the field
// "density".  The file is `name` without trailing blanks followed by
// ".vts".  Nothing is written when `values` holds fewer than na nb nc
// values or an extent is negative.
bool Write_Vtk_Grid(std::span<const float> values, int na, int nb, int nc,
                    const ORBX_Cell::Cell_Type& cell, float xmin, float xmax, float ymin,
                    float ymax, float zmin, float zmax, std::string_view name);

// The structure as a PDB file `name` (without trailing blanks) + ".pdb": the
// CRYST1 record (cell, the Hermann-Mauguin symbol right-justified in 11
// columns, the general multiplicity), the ORIGX and SCALE records (the rows
// of Orth_Cr_cel), and one ATOM record for each distinct position of every
// atom in the cell (Cartesian, occupancy 1, B 0), serial numbers running on
// across the atoms.
bool Write_Pdb_File(const ORBX_Cell::Cell_Type& cell,
                    const ORBX_Space_Groups::SpaceGroup_Record& group,
                    const ORBX_Atoms::Atom_Array& atoms, std::string_view name);

}  // namespace ORBX_Viewer_Files
