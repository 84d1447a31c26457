// Multipole_Form_Factors: aspherical magnetic form factors of atoms whose
// spin density sits in one p, d or f orbital ("DIPO", "QUAD", "HXAP"), in an
// s-p hybrid orbital ("DISP"), or is a multipole expansion ("MULT"); the
// spherical "MPOL" amplitude of tabulated radial integrals; and the radial
// integrals of hydrogen-like and Slater-type orbitals they are built from.
//
//   Multipole_Form_Factor          dispatch by the atom's type, scaled to
//                                  magnetic scattering lengths
//   P_/D_/F_Orbital_Form_Factor    one orbital of order l = 1, 2, 3
//   Sp_Hybrid_Form_Factor          the s-p hybrid orbital
//   Multipole_Model_Form_Factor    the multipole expansion up to order 4
//   Magnetic_Amplitude_Multipoles  the "MPOL" amplitude
//   Hydrogen_Radial_Integrals, Slater_Radial_Integrals,
//   Sp_Hybrid_Radial_Integral, Tabulated_Radial_Integrals   <j_L>(Q)
//
// Conventions
// - Atoms are numbered over all phases; their parameters are the slots of
//   Data_Model::Atom(atom).Atom_Values, the form-factor parameters from slot
//   19 on, and a slot is refined when its Atom_Numbers entry is not 0.  The
//   exponents, radial model and local axes come from the multipole record
//   Atom_Blocks.Multipole[Spc] that the control-file reader made.
// - Derivative vectors hold element k - 1 for slot k, as the site
//   amplitudes of Structure_Factors do.
// - direction is the unit scattering vector along the atom's local axes;
//   s2 = (sin(theta)/lambda)^2; Q = 4 pi sin(theta)/lambda in 1/angstrom.
// - The Fourier transform is taken with exp(+i Q.r): odd orders of the
//   density give the imaginary part.  The real spherical harmonics are
//   those of ORBX_Spherical_Harmonics (Condon-Shortley sign), in which the
//   orbital coefficients are meant.
// - Unusable parameters (no multipole record, a tabulated radial model
//   without a tabulated species, Slater powers below what an order needs,
//   a non-positive Slater exponent) give a warning through the message
//   services and zero results; invalid hydrogen-like quantum numbers or
//   charges stop the program, as every fatal input error of a run does.
#pragma once

#include <array>
#include <span>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/record_declarations.h"

namespace Multipole_Form_Factors {

using Direction = std::array<float, 3>;
using Derivatives = std::array<float, Data_Model::NAT_P>;

// The magnetic scattering length of one Bohr magneton (1e-12 cm).
inline constexpr float Magnetic_Length = 0.2696f;
// Bohr radius in angstrom, as the exponents of the radial functions use it.
inline constexpr float Bohr_Radius = 0.52917725f;

// The routines that take records R read the atoms, their multipole blocks
// and the species tables of those (the run set-up's); their forms without R
// read the process's records.

// The magnetic form factor (1e-12 cm) of the aspherical atom `atom` for one
// direction.  value and value_imaginary are replaced by the kind routine's
// results; for a type that names no kind they keep what the caller passed
// and are only scaled.  Derivatives are computed only when both vectors are
// given; a single given vector comes back zero.  Slots 19..32 of fixed
// parameters are cleared.
void Multipole_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void Multipole_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);

// The kind routines (before the factor 0.2696).  Each sets value and
// value_imaginary; the orbital routines reduce the atom's phases modulo 360
// and store them back.
void P_Orbital_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void P_Orbital_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void D_Orbital_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void D_Orbital_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void F_Orbital_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void F_Orbital_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
// The family above by orbital order l (1, 2 or 3; another order gives a
// warning and zero results).
void Orbital_Form_Factor(Data_Model::Engine_Records& R, int l, int pattern, int atom, float s2,
                         const Direction& direction, float& value, float& value_imaginary,
                         Derivatives* derivatives = nullptr,
                         Derivatives* derivatives_imaginary = nullptr);
void Orbital_Form_Factor(int l, int pattern, int atom, float s2, const Direction& direction,
                         float& value, float& value_imaginary, Derivatives* derivatives = nullptr,
                         Derivatives* derivatives_imaginary = nullptr);
void Sp_Hybrid_Form_Factor(Data_Model::Engine_Records& R, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void Sp_Hybrid_Form_Factor(int atom, float s2, const Direction& direction, float& value,
                           float& value_imaginary, Derivatives* derivatives = nullptr,
                           Derivatives* derivatives_imaginary = nullptr);
void Multipole_Model_Form_Factor(Data_Model::Engine_Records& R, int atom, float s2,
                                 const Direction& direction, float& value, float& value_imaginary,
                                 Derivatives* derivatives = nullptr,
                                 Derivatives* derivatives_imaginary = nullptr);
void Multipole_Model_Form_Factor(int atom, float s2, const Direction& direction, float& value,
                                 float& value_imaginary, Derivatives* derivatives = nullptr,
                                 Derivatives* derivatives_imaginary = nullptr);

// The "MPOL" amplitude 0.2696 (C0 <j0> + C2 <j2> + C4 <j4> + C6 <j6>) with
// C the atom's slots 19..22 and the integrals of magnetic species `species`
// of `pattern`; imaginary = 0.  Derivatives: 0.2696 <jL> in the slots that
// are refined, 0 elsewhere; second derivatives all 0.
void Magnetic_Amplitude_Multipoles(Data_Model::Engine_Records& R, int pattern, int species,
                                   int atom, float s2, float& amplitude, float& imaginary,
                                   Derivatives* derivatives = nullptr,
                                   Derivatives* second_derivatives = nullptr);
void Magnetic_Amplitude_Multipoles(int pattern, int species, int atom, float s2, float& amplitude,
                                   float& imaginary, Derivatives* derivatives = nullptr,
                                   Derivatives* second_derivatives = nullptr);

// ---- radial integrals -------------------------------------------------------------
// values[j] = <j_2j>(Q) and derivatives[j] its derivative by the exponent,
// j = 0 .. Lmax/2; every element of both spans is cleared first.  The
// Slater-Bessel integral has no closed form here for orders above the
// power plus one, so orders beyond 2l + 1 (hydrogen-like) or 2n + 1
// (Slater) come out wrong; the form factors ask for at most 2l.

// Hydrogen-like orbital (n, l) of effective charge zeff.  l >= n or zeff
// <= 0 stops the program.
void Hydrogen_Radial_Integrals(int n, int l, int l_max, float zeff, float q,
                               std::span<float> values, std::span<float> derivatives);
// Slater-type orbital r^n exp(-zeta r), zeta in 1/angstrom (zeta > 0, n >= 0
// and 2n + 1 >= l_max are the caller's to ensure).
void Slater_Radial_Integrals(int n, int l_max, float zeta, float q, std::span<float> values,
                             std::span<float> derivatives);
// <j1> of the cross density R_n0(zeff_s) R_n1(zeff_p) of hydrogen-like
// functions: values[0], and derivatives[0] by zeff_p, derivatives[1] by
// zeff_s.  n < 2 or a non-positive charge stops the program.
void Sp_Hybrid_Radial_Integral(int n, float zeff_p, float zeff_s, float q, std::span<float> values,
                               std::span<float> derivatives);
// <j0>, <j2>, <j4>, <j6> of magnetic species `species` of `pattern` at s2
// into the first min(size, 4) values (the rest 0); derivatives all 0.
void Tabulated_Radial_Integrals(Data_Model::Engine_Records& R, int pattern, int species, float s2,
                                std::span<float> values, std::span<float> derivatives);
void Tabulated_Radial_Integrals(int pattern, int species, float s2, std::span<float> values,
                                std::span<float> derivatives);

}  // namespace Multipole_Form_Factors
