// Form factors of the density of one orbital of order l = 1, 2 or 3: a
// normalised complex combination of the 2l + 1 real harmonics of order l
// times a radial function (Slater-type, tabulated or hydrogen-like).  With
// the Rayleigh expansion of exp(i Q.r) the density's harmonics of order L
// enter with i^L <j_L>, which gives the alternating signs of f.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_slot.h"
#include "multipole_form_factors_internal.h"

namespace Multipole_Form_Factors {

using namespace Internal;

namespace {

// Slots count from 1. Atom_Values is indexed by the slot itself, a Derivatives array by slot - 1.
constexpr int Occ_Slot = 19;
// Coefficients and phases alternate after the first: c = 0, 1, 2 have coefficients in 20, 21, 23,
// and c = 1, 2 have phases in 22, 24. Zeff follows the last phase, so it is slot 25 for l = 1, 29
// for l = 2 and 33 for l = 3.
int Coefficient_Slot(int c) { return c == 0 ? 20 : 19 + 2 * c; }
int Phase_Slot(int c) { return 20 + 2 * c; }
int Zeff_Slot(int l) { return 21 + 4 * l; }

// <j_L> (element L/2) and its derivative by Zeff; false when the radial
// model cannot be evaluated (a warning has been given).
bool Orbital_Radial_Integrals(Data_Model::Engine_Records& R, int l, int model, int pattern,
                              int atom, float zeff, float s2, std::span<float> j,
                              std::span<float> dj) {
  const float q = Four_Pi * std::sqrt(s2);
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  // The model number selects the radial function. For l = 2, -2 is a Slater function with n = 2, 0
  // to 2 take the tabulated fit, and 3 is the hydrogen-like function with n = 3.
  if (model < 0) {
    const int n = -model;
    // The density has the power 2n and is transformed up to order 2l, while the closed form needs
    // a power of at least order - 1. With n = 1 and l = 2 the power 2 falls short of 4 - 1 = 3.
    if (n < l || zeff <= 0.0f) {
      Warn(" Slater radial function of atom " + a.Atom_Label + " needs n >= " + std::to_string(l) +
           " and Zeff > 0: nothing is calculated");
      return false;
    }
    Slater_Radial_Integrals(n, 2 * l, zeff, q, j, dj);
  } else if (model <= l) {
    // The sign of the species index is dropped before the range test, so -5 and 5 select the same
    // table column.
    const int species = std::abs(a.Atom_Species_Index(2, pattern));
    if (species < 1 || species > Data_Model::N_SPE) {
      Warn(" No tabulated magnetic form factor for atom " + a.Atom_Label + " (radial model " +
           std::to_string(model) + "): nothing is calculated");
      return false;
    }
    // The fit does not depend on Zeff: dj is left at 0, and the Zeff derivative comes out as 0.
    Tabulated_Radial_Integrals(R, pattern, species, s2, j, dj);
  } else {
    // This branch has model > l, so the check of n against l inside cannot fail. A Zeff of 0 or
    // less ends in Fatal_Stop there, whereas the Slater branch warns and returns false.
    Hydrogen_Radial_Integrals(model, l, 2 * l, zeff, q, j, dj);
  }
  return true;
}

}  // namespace

// Normalises the coefficients, gets the radial integrals and the angular sums, and combines them
// order by order. The density has even orders only, so the imaginary part stays 0.
void Orbital_Form_Factor(Data_Model::Engine_Records& R, int l, int pattern, int atom, float s2,
                         const Direction& direction, float& value, float& value_imaginary,
                         Derivatives* derivatives, Derivatives* derivatives_imaginary) {
  value = 0.0f;
  value_imaginary = 0.0f;
  Data_Model::Atom_Param_Record& at = Data_Model::Atom(R, atom);
  // The fixed-size arrays and the Gaunt table reach only to order 3, so this test must come before
  // any use of l as a size.
  if (l < 1 || l > Max_Orbital_Order) {
    Warn(" Orbital order " + std::to_string(l) + " of atom " + at.Atom_Label +
         " outside 1..3: nothing is calculated");
    Clear_Derivatives(derivatives, derivatives_imaginary);
    return;
  }
  auto& v = at.Atom_Values;
  const int n = 2 * l + 1;
  std::array<double, Max_Components> A{}, a{}, phi{};
  for (int c = 0; c < n; ++c) {
    A[c] = v[Coefficient_Slot(c)];
    if (c > 0) {
      // The reduced phase is written back to the atom record, even if the calculation stops
      // further down. The sign is kept: 725 becomes 5 and -450 becomes -90.
      v[Phase_Slot(c)] = Reduced_Phase(v[Phase_Slot(c)]);
      phi[c] = v[Phase_Slot(c)] * Degrees_To_Radians;
    }
  }
  double norm = 0.0;
  for (int c = 0; c < n; ++c) norm += A[c] * A[c];
  norm = std::sqrt(norm);
  // Tested before the division by norm below.
  if (norm <= Zero_Norm) {
    Warn(Zero_Norm_Message);
    Clear_Derivatives(derivatives, derivatives_imaginary);
    return;
  }
  for (int c = 0; c < n; ++c) a[c] = A[c] / norm;
  const Data_Model::Multipole_Record* record = Form_Factor_Record(R, atom);
  std::array<float, Max_Orbital_Order + 1> j{}, dj{};
  const float occ = v[Occ_Slot], zeff = v[Zeff_Slot(l)];
  // The null test comes first, so the exponents are not read without a record. The spans hold l +
  // 1 elements, one for each of the orders 0, 2, .., 2l.
  if (!record || !Orbital_Radial_Integrals(R, l, record->Exponents[2], pattern, atom, zeff, s2,
                                           std::span(j).first(l + 1), std::span(dj).first(l + 1))) {
    Clear_Derivatives(derivatives, derivatives_imaginary);
    return;
  }
  const Orbital_Sums sums =
      Orbital_Angular_Sums(l, std::span(a).first(n), std::span(phi).first(n), direction);
  // Y00 squared is 1 / (4 pi), which cancels the 4 pi in scale: with <j0> = 1 and the higher <jL>
  // = 0, as at Q = 0, the value is the occupancy.
  const double t0 = Y00 * Y00;  // the spherical part of a normalised orbital
  double f = j[0] * t0, df_dz = dj[0] * t0;
  std::array<double, Max_Components> g{}, g_phi{};
  for (int L = 2; L <= 2 * l; L += 2) {
    // i^L for even L: -1 for L = 2, +1 for 4, -1 for 6.
    const double sign = (L / 2) % 2 == 0 ? 1.0 : -1.0;
    f += sign * j[L / 2] * sums.S[L / 2];
    df_dz += sign * dj[L / 2] * sums.S[L / 2];
    for (int c = 0; c < n; ++c) {
      g[c] += sign * j[L / 2] * sums.dS_da[L / 2][c];
      g_phi[c] += sign * j[L / 2] * sums.dS_dphi[L / 2][c];
    }
  }
  const double scale = Four_Pi * occ;
  value = static_cast<float>(scale * f);
  if (!derivatives) return;
  Derivatives& d = *derivatives;
  const auto put = [&](int slot, double x) { d[static_cast<std::size_t>(slot - 1)] = float(x); };
  // Taken from f rather than from value / occ, so it holds at zero occupancy too.
  put(Occ_Slot, Four_Pi * f);
  put(Zeff_Slot(l), scale * df_dz);
  // The sums are differentiated by radians but the phases are stored in degrees, hence the factor.
  // The loop starts at 1 because component 0 has no phase: Phase_Slot(0) would be 20, its
  // coefficient.
  for (int c = 1; c < n; ++c) put(Phase_Slot(c), scale * g_phi[c] * Degrees_To_Radians);
  // Through the normalisation: d a_i / d A_k = (delta_ik - a_i a_k) / N.
  double ga = 0.0;
  // Removes the part of the gradient along a, since scaling all coefficients together leaves f
  // unchanged. With A = (3, 4, 0), norm 5 and g = (1, 0, 0), ga is 0.6 and the results before
  // scale are 0.128, -0.096 and 0; 3 x 0.128 - 4 x 0.096 = 0.
  for (int c = 0; c < n; ++c) ga += a[c] * g[c];
  for (int k = 0; k < n; ++k) put(Coefficient_Slot(k), scale * (g[k] - a[k] * ga) / norm);
}

// Order 1: three components, parameters in slots 19 to 25.
void P_Orbital_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives, Derivatives* derivatives_imaginary) {
  Orbital_Form_Factor(R, 1, pattern, atom, s2, direction, value, value_imaginary, derivatives,
                      derivatives_imaginary);
}

// Order 2: five components, parameters in slots 19 to 29.
void D_Orbital_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives, Derivatives* derivatives_imaginary) {
  Orbital_Form_Factor(R, 2, pattern, atom, s2, direction, value, value_imaginary, derivatives,
                      derivatives_imaginary);
}

// Order 3: seven components, parameters in slots 19 to 33.
void F_Orbital_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives, Derivatives* derivatives_imaginary) {
  Orbital_Form_Factor(R, 3, pattern, atom, s2, direction, value, value_imaginary, derivatives,
                      derivatives_imaginary);
}

// This and the overloads below work on the shared records of Data_Model::Records(), so the phase
// reduction changes the atom there.
void P_Orbital_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives,
                           Derivatives* derivatives_imaginary) {
  P_Orbital_Form_Factor(Data_Model::Records(), pattern, atom, s2, direction, value, value_imaginary,
                        derivatives, derivatives_imaginary);
}

void D_Orbital_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives,
                           Derivatives* derivatives_imaginary) {
  D_Orbital_Form_Factor(Data_Model::Records(), pattern, atom, s2, direction, value, value_imaginary,
                        derivatives, derivatives_imaginary);
}

void F_Orbital_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives,
                           Derivatives* derivatives_imaginary) {
  F_Orbital_Form_Factor(Data_Model::Records(), pattern, atom, s2, direction, value, value_imaginary,
                        derivatives, derivatives_imaginary);
}

void Orbital_Form_Factor(int l, int pattern, int atom, float s2, const Direction& direction,
                         float& value, float& value_imaginary, Derivatives* derivatives,
                         Derivatives* derivatives_imaginary) {
  Orbital_Form_Factor(Data_Model::Records(), l, pattern, atom, s2, direction, value,
                      value_imaginary, derivatives, derivatives_imaginary);
}

}  // namespace Multipole_Form_Factors
