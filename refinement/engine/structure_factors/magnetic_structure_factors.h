// The magnetic share of Structure_Factors: magnetic structure factors of
// phases described by magnetic symmetry operators (moments as Fourier
// components, crystallographic or spherical), by helices in real space, and
// of conical structures.
//
//   Magnetic_Sf          |M_perp|^2 of one reflection, F_M in Mhv, and the
//                        derivatives of the atom parameters in DERIV
//   Magnetic_Sf_Helix    the same for helices (Mr, Mi, Chi, Phi, Theta)
//   Magnetic_Sf_Basis    the same for basis functions of representations
//   Magnetic_Sf_Fast     Magnetic_Sf without derivatives, its form factors
//                        taken from a table per reflection and atom
//   Magnetic_Sf_Kind2_Fast  the same for Magnetic_Sf_Basis
//   Conical_Magnetic_Sf  the magnetic intensity of a conical structure
//   Phase_Magnetic_Sf    the member of the family a phase asks for
//   Magnetic_Interaction_Vector  the part of F_M perpendicular to the
//                        scattering vector
//
// Conventions
// - Moment components are in Bohr magnetons along the unit vectors of the
//   cell axes; phases in cycles; h is the real reflection vector (H + k of
//   a satellite); s2 = (sin(theta)/lambda)^2 > 0.
// - The moments of a phase are prepared from the atom parameters at every
//   call (a few sines per atom beside nsym sines per atom and operator), so
//   that no state outlives a call; a magnetic phase enters the phase
//   through its fractional part, as Fold_Magnetic_Phases stores it.
// - Derivatives go to c.deriv times the multiplier of each code and the
//   phase's intensity multiplier, only when atom derivatives are wanted
//   (Atom_Derivatives_Wanted); the caller clears c.deriv.
#pragma once

#include <array>
#include <complex>
#include <optional>

#include "engine/structure_factors/structure_factors.h"
#include "symmetry/orbx_cell.h"
#include "text_math/orbx_vector_algebra.h"

namespace Structure_Factors {

using Int33 = ORBX_Vector_Algebra::Int_Matrix3;

// The optional arguments of the magnetic family: the opposite chirality
// domain, a domain matrix D (D[i][j], row i) with its kind ('T': D acts on
// the reflection indices, any other: on the moments) and an optional
// translation (used only with D: x -> D x + t), and the propagation-vector
// number of the reflection (absent: IHKL of the reflection).
struct Magnetic_Options {
  bool opposite_chirality = false;
  const Int33* domain = nullptr;
  const Real3* shift = nullptr;
  char domain_kind = 'N';
  std::optional<int> kvec;
};

// Entry n (1..36) of the rotation table of magnetic and displacement
// matrices: the proper rotations of m-3m, then those of 6/mmm in
// hexagonal axes.
Int33 Magnetic_Rotation_Table(int n);

void Magnetic_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym,
                 int nat, int first_atom, int icent, const Real3& h, float s2, float& result,
                 const Magnetic_Options& options = {});
void Magnetic_Sf_Helix(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                       int nsym, int nat, int first_atom, int icent, const Real3& h, float s2,
                       float& result, const Magnetic_Options& options = {});
// The same for moments combined from basis functions of irreducible
// representations (Isy -2): coefficients C1..C9 in slots 6-11 and 13-15.
void Magnetic_Sf_Basis(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                       int nsym, int nat, int first_atom, int icent, const Real3& h, float s2,
                       float& result, const Magnetic_Options& options = {});
// Without derivatives; the form factor of the j-th atom of the phase for
// reflection r is element (table_top - r) nat + j of `form_factors`
// (reflections in decreasing order, one block of nat values each).
void Magnetic_Sf_Fast(const Data_Model::Pattern_Calculation& c, int table_top, int reflection,
                      int phase, int nsym, int nat, int first_atom, int icent, const Real3& h,
                      float s2, float& result, std::span<const float> form_factors,
                      const Magnetic_Options& options = {});
// The same for moments from basis functions (Isy -2), Magnetic_Sf_Basis
// without derivatives.
void Magnetic_Sf_Kind2_Fast(const Data_Model::Pattern_Calculation& c, int table_top, int reflection,
                            int phase, int nsym, int nat, int first_atom, int icent, const Real3& h,
                            float s2, float& result, std::span<const float> form_factors,
                            const Magnetic_Options& options = {});

// The magnetic intensity of reflection `reflection` (indices H, vector h)
// of a conical phase (job type 5): every atom of the cell listed, its
// moment P6 at the cone angle P7 about the axis given by slots 9 and 10 of
// the phase's first atom, its spiral phase P8.
void Conical_Magnetic_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                         int nsym, int nat, int first_atom, int icent, const std::array<int, 3>& H,
                         const Real3& h, float s2, float& result, std::optional<int> kvec = {});

// The multipliers L1, L2, L3 of the commensurate supercell of a modulated
// phase over its vectors 1..count (those of the moments left out): the
// least common multiples of the denominators of each component (the first
// i/j, i <= 500, j <= 1000, within 0.001).  False, with the vector in
// `failed_vector`, when a component has no such fraction.
bool Kvector_Supercell(const Data_Model::Phase_Record& phase, int count, std::array<int, 3>& L,
                       int* failed_vector = nullptr);
// The displacement (fractional) of atom `atom` of a modulated phase in its
// image by operator `op` (1-based) in lattice cell `cell`: each of its
// waves' amplitudes R and I turned by the wave set's matrix for the
// operator, divided by the cell lengths, weighted by cos and sin of
// 2 pi (k.cell + the operator's phase + the wave's phase).  Zero for an
// atom without waves.
std::array<double, 3> Modulation_Displacement(const Data_Model::Phase_Record& phase,
                                              const Data_Model::Atom_Param_Record& atom, int op,
                                              const std::array<int, 3>& cell);
// |F|^2 of a reflection of a displacively modulated phase (job type 15)
// computed in its supercell, with ASFA, BSFA (and FHASEN) of the reflection
// and the derivatives of the atom and mode parameters.
void Modulated_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase, int nsym,
                  int nat, int first_atom, int icent, const Real3& h, float s2, float& result);

// The magnetic share of a reflection by the phase's model: Hel 2 the helix,
// Isy -2 the basis functions, otherwise the operators' routine.  True when
// the phase's model is one of them (always, so far).
bool Phase_Magnetic_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                       int first_atom, const Real3& h, float s2, float& result,
                       const Magnetic_Options& options = {});

// The magnetic interaction vector M_perp = M - e (e . M) of a magnetic
// structure factor M, e the unit vector along the scattering vector of the
// real indices h (H + k of a satellite) in the cell: both vectors in
// components along the unit vectors of the cell axes, as Mhv holds them
// (M itself for h = 0).
using Complex3 = std::array<std::complex<double>, 3>;
Complex3 Magnetic_Interaction_Vector(const ORBX_Cell::Cell_Type& cell,
                                     const std::array<double, 3>& h, const Complex3& M);

// Into the run's listing, for a phase whose moments are given in spherical
// form (slots 6-11: modulus, azimuth, polar angle of R and of I, degrees):
// each atom's R and I as components along the unit vectors of the cell
// axes, and its magnetic phase; first_atom is the number of atoms of the
// phases before.
void Fourier_Moment_Listing(const Data_Model::Pattern_Calculation& c, int phase, int first_atom);

// Once per cycle before the structure factors: every refined magnetic
// phase of the run's atoms (slot 12 of magnetic phases, slot 8 of conical
// ones) brought to its fractional part with sign, and the listing's
// warnings of a conical phase given operators or a centre.
void Fold_Magnetic_Phases(Data_Model::Engine_Records& R);
void Fold_Magnetic_Phases();

}  // namespace Structure_Factors

namespace Structure_Factors {

// The intensity of reflection `reflection` (vector h) of a phase with
// magnetic atoms, for the profile calculation: job types +-1 the magnetic
// share, +-5 the cone, +-10 the nuclear structure factor of the
// fundamentals (Object_Phase_Sf) plus the magnetic share; the magnetic
// share is also kept in FF_Mag.  False for a model this program does not
// compute (basis functions) or another job type.
bool Magnetic_Phase_Intensity(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                              int first_atom, const Real3& h, float s2, float& intensity,
                              Sf_Workspace* work = nullptr);

}  // namespace Structure_Factors
