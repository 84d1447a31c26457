// What the form-factor routines of Multipole_Form_Factors share.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/structure_factors/multipoles/multipole_form_factors.h"
#include "text_math/kit_math.h"
#include "valence_harmonics/orbx_spherical_harmonics.h"

namespace Multipole_Form_Factors::Internal {

inline constexpr float Four_Pi = ORBX_Kit::Four_Pi_sp;
using ORBX_Kit::Degrees_To_Radians;
inline constexpr float Y00 = 0.28209478f;
// Norms at or below this mean no orbital at all.
inline constexpr float Zero_Norm = 1.0e-5f;
inline constexpr std::string_view Zero_Norm_Message =
    "Zero norm of an orbital, nothing is calculated";

// n! in floating point: the factorials of the radial functions outgrow
// 32-bit integers from 13! on, and the routines set no limit on n.
inline double Factorial(int n) { return n < 0 ? 0.0 : std::tgamma(static_cast<double>(n) + 1.0); }

// A phase in degrees reduced to the remainder of 360 with its own sign.
inline float Reduced_Phase(float degrees) { return std::fmod(degrees, 360.0f); }

inline float Harmonic(int l, int m, int p, const Direction& d) {
  return ORBX_Spherical_Harmonics::Real_Spherical_Harmonic(l, m, p, d);
}

inline void Clear_Derivatives(Derivatives* d, Derivatives* d2) {
  if (d) d->fill(0.0f);
  if (d2) d2->fill(0.0f);
}

// A warning through the message services; the run goes on.
void Warn(std::string_view text);

// The multipole record of the atom, or null (with a warning naming the atom)
// when it has none.
const Data_Model::Multipole_Record* Form_Factor_Record(Data_Model::Engine_Records& R, int atom);

// Gaunt integrals of three orthonormal real spherical harmonics:
// G(l; i, j; L, h) = integral of Y_i Y_j Y_h over the sphere, with i, j the
// components of an orbital of order l (the order of Orbital_Component) and h
// the harmonic of even order L in the order of Order_Harmonic.
inline constexpr int Max_Orbital_Order = 3;
inline constexpr int Max_Components = 2 * Max_Orbital_Order + 1;
inline constexpr int Max_Density_Order = 2 * Max_Orbital_Order;
inline constexpr int Max_Order_Harmonics = 2 * Max_Density_Order + 1;

struct Harmonic_Index {
  int l = 0, m = 0, p = 1;  // p 1 cosine type, 0 sine type
};
// Component c = 0 .. 2l of an orbital of order l: (l,l,+), (l,l,-),
// (l,l-1,+), ..., (l,1,-), (l,0,+).
Harmonic_Index Orbital_Component(int l, int c);
// Harmonic h = 0 .. 2L of order L: (L,0,+), then (L,m,+), (L,m,-) for m = 1..L.
Harmonic_Index Order_Harmonic(int L, int h);
double Gaunt(int l, int i, int j, int L, int h);

// The angular sums of the density of a normalised orbital of order l with
// normalised coefficients a and phases phi (radians; component 0 has phase
// 0), for the orders L = 2, 4, .., 2 l at a direction: S[L/2] and their
// derivatives by each coefficient and each phase (radians).
struct Orbital_Sums {
  std::array<double, Max_Orbital_Order + 1> S{};
  std::array<std::array<double, Max_Components>, Max_Orbital_Order + 1> dS_da{};
  std::array<std::array<double, Max_Components>, Max_Orbital_Order + 1> dS_dphi{};
};
Orbital_Sums Orbital_Angular_Sums(int l, std::span<const double> a, std::span<const double> phi,
                                  const Direction& direction);

}  // namespace Multipole_Form_Factors::Internal
