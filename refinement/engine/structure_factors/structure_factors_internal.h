// What the sources of the structure-factor module share.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/structure_factors/structure_factors.h"

namespace Structure_Factors {

// The run's listing (the unit of run-file kind 2).
void List_Line(std::string_view line);

// The three steps of every fatal failure of the species set-up: the line in
// the listing (unless `listed` is false), the same line on the screen (cut
// to 80 characters), then the stop box.
[[noreturn]] void Species_Failure(std::string_view line, std::string_view box, bool listed = true);

// Derivatives of the atom parameters of `phase` are computed: parameters
// are refined, the run is a least-squares or calculation run (|ICRYG| < 2)
// and some atom parameter of the phase is refined.
bool Atom_Derivatives_Wanted(const Data_Model::Pattern_Calculation& c, int phase);

// The X-ray form factor of species `n` of pattern `p` at s2 = (sin
// theta/lambda)^2 from its coefficients a1, b1, ..., c, f' added.
inline float Analytic_Form_Factor(const Data_Model::Species_Table_Record& sp, int n, float s2) {
  float f = 0.0f;
  for (int k = 0; k < 4; ++k)
    f += sp.Coefficients(2 * k + 1, n) * std::exp(-sp.Coefficients(2 * k + 2, n) * s2);
  return f + sp.Coefficients(9, n) + sp.Real_Part[n];
}

// The electron scattering factor of an X-ray form factor f (Mott-Bethe).
// At s2 = 0 (only the satellites of 0 0 0 reach it) the formula has no
// value; the limit of a neutral atom is taken, 0.023934 sum a_i b_i.
inline float Mott_Bethe(const Data_Model::Species_Table_Record& sp, int n, float f, float s2) {
  if (s2 > 0.0f) return 0.023934f * (sp.Coefficients(Data_Model::Coef_Z_Slot, n) - f) / s2;
  float limit = 0.0f;
  for (int k = 0; k < 4; ++k)
    limit += sp.Coefficients(2 * k + 1, n) * sp.Coefficients(2 * k + 2, n);
  return 0.023934f * limit;
}

// A 4-character field: the text cut or blank-padded to 4.
inline std::string Field4(std::string_view s) {
  return Data_Model::Padded_To_Width(s, Data_Model::Species_Table_Record::Label_Width);
}

// The amplitude of the special site `atom` (species < 0) at h', the
// indices turned by one operator: a "SASH" shell by its harmonics, every
// other code as a shaped object.
void Special_Site_Form_Factor(const Data_Model::Pattern_Calculation& c, int phase, int species,
                              int atom, float s2, const Real3& h, float& f_re, float& f_im,
                              Site_Derivatives* d_re, Site_Derivatives* d_im);

}  // namespace Structure_Factors
