// The symmetry set-up of the phases once a control file is read, and the
// constraints it gives the refinement codewords.
//
// Phase_Symmetry_Setup completes the pairs of propagation vectors, reads
// the dlim values of the phase titles and, with automatic numbering (Aut)
// outside simulated annealing, applies the requests of the phase title and
// COMMANDS block (VARY, FIX, FIX_, SAME, DLIM), ties the cell codewords by
// the Laue class (CELL_const) and gives the positions and displacement
// parameters of every atom codewords that follow its site symmetry.  New
// parameters get the numbers after Global_Control::Maximum_Lcode, which is
// kept up to date and on return is the highest number in use.  A SAME pair
// whose atoms' B codes already share a number of their own keeps it, so
// that the program's own file reads back into the same codes.
//
// Site symmetry: a coordinate (or beta) is free, fixed at zero, or follows
// an earlier free one with a factor.  The constraints are read from the
// geometric symbols of the stabilizer's operations (positions) and from a
// symmetrised test tensor (betas); the linear equations of the
// stabilizer's rotations decide wherever that reading does not give the
// site's constraints, so that every site is constrained soundly.
//
// Cell_Constraints is the reader's per-pattern step: the class rule on the
// cell and its codewords, and the metric coefficients A..F of 1/d^2 in the
// working cell.
//
// Codewords are those of codewords.h: sign(m) (10 n + |m|).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/data_model/record_declarations.h"
#include "symmetry/orbx_space_groups.h"

namespace Run_Setup {

// The routines that take records R work on those; their forms without R
// work on the process's records (Data_Model::Records()).

using Site_Position = ORBX_Space_Groups::Real_Vector3;

// The operators of a space group that map a position onto itself: their
// numbers in the group's list (the identity first) and the lattice
// translation each needs.
struct Site_Stabilizer {
  int count = 0;
  std::vector<int> operators;
  std::vector<ORBX_Space_Groups::Real_Vector3> translations;
};
Site_Stabilizer Stabilizer_Of(const Site_Position& x,
                              const ORBX_Space_Groups::SpaceGroup_Record& g);

// How one coordinate (or beta) of a site is constrained: its own free
// parameter, fixed at zero, or `factor` times the one numbered `follows`.
struct Site_Relation {
  enum Kind { Free, Fixed, Follows } kind = Free;
  int follows = 0;  // 1-based, always an earlier free one
  float factor = 1.0f;
  bool operator==(const Site_Relation&) const = default;
};
using Position_Relations = std::array<Site_Relation, 3>;
using Beta_Relations = std::array<Site_Relation, 6>;

// Two sets of relations allow the same shifts (the same constraint written
// with other free ones: beta13 = beta23 / 2 is beta23 = 2 beta13).
bool Same_Constraints(const Position_Relations& a, const Position_Relations& b);
bool Same_Constraints(const Beta_Relations& a, const Beta_Relations& b);

// The constraints on positions from the linear equations (R - 1) d = 0 of
// the stabilizer's rotations, each dependent coordinate expressed through
// the first free ones; nullopt when a coordinate would follow two.
std::optional<Position_Relations> Solve_Position_Relations(
    const ORBX_Space_Groups::SpaceGroup_Record& g, const Site_Stabilizer& s);
// The constraints read from the stabilizer's geometric symbols (the
// location texts of its elements).
Position_Relations Symbol_Position_Relations(const Site_Position& x,
                                             const ORBX_Space_Groups::SpaceGroup_Record& g,
                                             const Site_Stabilizer& s);
// The constraints on betas from the symmetrised test tensor and its table
// of patterns; nullopt for a pattern the table does not list.
std::optional<Beta_Relations> Table_Beta_Relations(const ORBX_Space_Groups::SpaceGroup_Record& g,
                                                   const Site_Stabilizer& s);
// The same from the library's solver of the displacement constraints.
std::optional<Beta_Relations> Solve_Beta_Relations(const ORBX_Space_Groups::SpaceGroup_Record& g,
                                                   const Site_Stabilizer& s);

// The codewords of x, y, z of an atom at x made to follow its site: a
// requested coordinate without a number gets the next one; a tied
// coordinate takes the number of the one it follows.
void Get_atompos_ctr(const Site_Position& x, const ORBX_Space_Groups::SpaceGroup_Record& g,
                     int& maximum_lcode, std::array<float, 3>& codes,
                     const Site_Stabilizer* stabilizer = nullptr);
// The same for the six betas (11, 22, 33, 12, 13, 23), whose values are
// made to obey the site's relations.
void get_atombet_ctr(const Site_Position& x, std::array<float, 6>& betas,
                     const ORBX_Space_Groups::SpaceGroup_Record& g, int& maximum_lcode,
                     std::array<float, 6>& codes, const Site_Stabilizer* stabilizer = nullptr);
// The betas of an isotropic B in the phase's cell, (B/4) G*, the first
// taking B's codeword and the others multiplier 1 without a number.
void Biso_To_Betas(Data_Model::Engine_Records& R, int phase, float b, float b_code,
                   std::array<float, 6>& betas, std::array<float, 6>& codes);
void Biso_To_Betas(int phase, float b, float b_code, std::array<float, 6>& betas,
                   std::array<float, 6>& codes);

// The cell codewords of every pattern of the phase: VARY and FIX cell, a
// number for the first, the ties of the Laue class.
void CELL_const(Data_Model::Engine_Records& R, int phase, bool vary_cell, bool fix_cell);
void CELL_const(int phase, bool vary_cell, bool fix_cell);
// The class rule on the working cell and the cell codewords of the phase
// in the pattern, and the metric coefficients of the constrained cell; the
// phase's cell record is that of the first pattern treated.
void Cell_Constraints(Data_Model::Engine_Records& R, int phase, int pattern);
void Cell_Constraints(int phase, int pattern);

void Phase_Symmetry_Setup(Data_Model::Engine_Records& R);
void Phase_Symmetry_Setup();

}  // namespace Run_Setup
