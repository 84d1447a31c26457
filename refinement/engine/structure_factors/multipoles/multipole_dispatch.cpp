// The choice of the aspherical form factor by the atom's type, the scaling
// to magnetic scattering lengths, and the spherical "MPOL" amplitude.
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_records.h"
#include "multipole_form_factors_internal.h"
#include "text_math/kit_text.h"

namespace Multipole_Form_Factors {

using namespace Internal;

namespace {

// Only slots 19..32 of fixed parameters are cleared: those of the orbitals
// and the first 14 of the multipole model.
constexpr int First_Cleared_Slot = 19, Last_Cleared_Slot = 32;

}  // namespace

// Both values are read as well as written: the kind routines work unscaled and one scaling at the
// end serves all types. For a type matching no branch, the caller must have set both values
// beforehand, and a second call on the same variables multiplies them by 0.2696 again.
void Multipole_Form_Factor(Data_Model::Engine_Records& R, int pattern, int atom, float s2,
                           const Direction& direction, float& value, float& value_imaginary,
                           Derivatives* derivatives, Derivatives* derivatives_imaginary) {
  // Done before the dispatch, so that a type without a branch, or a vector given alone, holds
  // zeros rather than values left from an earlier atom.
  Clear_Derivatives(derivatives, derivatives_imaginary);
  // The kind routines see either two vectors or two null pointers, never one of each.
  const bool both = derivatives && derivatives_imaginary;
  Derivatives* d = both ? derivatives : nullptr;
  Derivatives* di = both ? derivatives_imaginary : nullptr;
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  const std::string type =
      ORBX_Kit::Padded_To_Width(a.Typ, Data_Model::Atom_Param_Record::Typ_Width);
  bool matched = true;
  if (type == "DIPO")
    P_Orbital_Form_Factor(R, pattern, atom, s2, direction, value, value_imaginary, d, di);
  else if (type == "QUAD")
    D_Orbital_Form_Factor(R, pattern, atom, s2, direction, value, value_imaginary, d, di);
  else if (type == "HXAP")
    F_Orbital_Form_Factor(R, pattern, atom, s2, direction, value, value_imaginary, d, di);
  else if (type == "DISP")
    Sp_Hybrid_Form_Factor(R, atom, s2, direction, value, value_imaginary, d, di);
  else if (type == "MULT")
    Multipole_Model_Form_Factor(R, atom, s2, direction, value, value_imaginary, d, di);
  else
    matched = false;
  // A type of no kind ("MPOL" among them, which its callers evaluate
  // themselves) leaves the caller's values, scaled below, without a word.
  if (matched) {
    // Slot k lives in element k - 1, so this covers elements 18 to 31. Later slots keep what the
    // kind routine wrote even when fixed, so a reader of the vector has to test Atom_Numbers
    // itself.
    for (int k = First_Cleared_Slot; k <= Last_Cleared_Slot; ++k) {
      if (a.Atom_Numbers[k] != 0) continue;
      if (derivatives) (*derivatives)[k - 1] = 0.0f;
      if (derivatives_imaginary) (*derivatives_imaginary)[k - 1] = 0.0f;
    }
  }
  value *= Magnetic_Length;
  value_imaginary *= Magnetic_Length;
  // Derivatives take the same factor as the values, or they would no longer be the slopes of the
  // scaled form factor: a raw 0.5 becomes 0.1348.
  for (Derivatives* v : {derivatives, derivatives_imaginary})
    if (v)
      for (float& x : *v) x *= Magnetic_Length;
}

void Magnetic_Amplitude_Multipoles(Data_Model::Engine_Records& R, int pattern, int species,
                                   int atom, float s2, float& amplitude, float& imaginary,
                                   Derivatives* derivatives, Derivatives* second_derivatives) {
  amplitude = 0.0f;
  imaginary = 0.0f;
  Clear_Derivatives(derivatives, second_derivatives);
  const Data_Model::Atom_Param_Record& a = Data_Model::Atom(R, atom);
  // Species count from 1. The outputs are already zero here, so returning early leaves a complete
  // result.
  if (species < 1 || species > Data_Model::N_SPE) {
    Warn(" No tabulated magnetic form factor for atom " + a.Atom_Label + ": its amplitude is 0");
    return;
  }
  std::array<float, 4> j{}, dj{};
  Tabulated_Radial_Integrals(R, pattern, species, s2, j, dj);
  double sum = 0.0;
  // Step k joins slot 19 + k, the integral of order 2k and element 18 + k: k = 2 weights <j4> by
  // slot 21 and writes element 20. The amplitude is linear in these coefficients, so each
  // derivative is just the scaled integral.
  for (int k = 0; k < 4; ++k) {
    sum += a.Atom_Values[19 + k] * j[k];
    if (derivatives && a.Atom_Numbers[19 + k] != 0) (*derivatives)[18 + k] = Magnetic_Length * j[k];
  }
  amplitude = static_cast<float>(Magnetic_Length * sum);
}

void Multipole_Form_Factor(int pattern, int atom, float s2, const Direction& direction,
                           float& value, float& value_imaginary, Derivatives* derivatives,
                           Derivatives* derivatives_imaginary) {
  // The leading records argument selects the overload above, so both forms share one body.
  Multipole_Form_Factor(Data_Model::Records(), pattern, atom, s2, direction, value, value_imaginary,
                        derivatives, derivatives_imaginary);
}

void Magnetic_Amplitude_Multipoles(int pattern, int species, int atom, float s2, float& amplitude,
                                   float& imaginary, Derivatives* derivatives,
                                   Derivatives* second_derivatives) {
  Magnetic_Amplitude_Multipoles(Data_Model::Records(), pattern, species, atom, s2, amplitude,
                                imaginary, derivatives, second_derivatives);
}

}  // namespace Multipole_Form_Factors
