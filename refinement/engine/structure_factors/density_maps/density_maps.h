// Density_Maps: the magnetization (spin) density of the orbital model atoms
// of a phase over one unit cell, written as a binary map file and a VTK
// structured grid at the end of a flipping-ratio run.
//
//   Magnetization_Density      the map of one phase: the atoms' densities,
//                              spread by the phase's operators, closed
//                              periodically, "<code>_dens_<phase>.bin" and
//                              ".vts"
//   Map_Grid_Size              the grid points along an axis of a length
//   P_, D_, F_Orbital_Density, one model atom's density added to the
//   SP_Hybrid_Density,         asymmetric map
//   Multipole_Density
//   Hydrogen_Like_Radial       the normalised hydrogen-like radial function
//
// Conventions
// - Grid index i = 1 .. n along an axis stands for the fractional
//   coordinate (i - 1)/(n - 1): index n is the far face and repeats index 1.
//   The maps are stored with the first index fastest: (i, j, k) at
//   (i - 1) + nx ((j - 1) + ny (k - 1)).
// - Densities are in electrons per cubic angstrom times the occupations:
//   one orbital of occupation 1 on a full site integrates to 1 over the
//   cell.  Factorials are taken in double precision (lgamma), so that no
//   radial quantum number overflows an integer.
// - An atom contributes within half a cell of itself along each axis.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Density_Maps {

struct Density_Grid {
  int nx = 0, ny = 0, nz = 0;
  std::vector<float> values;  // nx ny nz, first index fastest
  float& At(int i, int j, int k) {
    return values[static_cast<std::size_t>((i - 1) + nx * ((j - 1) + ny * (k - 1)))];
  }
  float At(int i, int j, int k) const {
    return values[static_cast<std::size_t>((i - 1) + nx * ((j - 1) + ny * (k - 1)))];
  }
};

// 5 points per angstrom, at least 32 and at most 61.
int Map_Grid_Size(float length);

// The map of phase `phase` (its atoms offset + 1 .. offset + count): the
// cell density, written as "<code>_dens_<phase>.bin" and ".vts" (code the
// run's file code) unless `write` is false.  `sizes` (when not all 0) are
// the grid sizes.  Returns the cell density.
// On the records R; without R on the process's.
Density_Grid Magnetization_Density(Data_Model::Engine_Records& R, int phase, int offset, int count,
                                   std::array<int, 3> sizes = {}, bool write = true);
Density_Grid Magnetization_Density(int phase, int offset, int count,
                                   std::array<int, 3> sizes = {}, bool write = true);

// The density of atom `atom` of phase `phase` (DIPO, QUAD, HXAP, DISP)
// added to the asymmetric map D at i < nx, j < ny, k < nz.
void P_Orbital_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D);
void D_Orbital_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D);
void F_Orbital_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D);
void SP_Hybrid_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D);
// The multipole expansion of a MULT atom (linear in its populations, which
// may make it negative).
void Multipole_Density(Data_Model::Engine_Records& R, int phase, int atom, Density_Grid& D);

// H(l, n, Z, r) with rho = 2 Z r/(n a0); 0 when n - l - 1 < 0.
float Hydrogen_Like_Radial(int l, int n, float Z, float r);

}  // namespace Density_Maps
