// The magnetic share of a single-crystal reflection: the magnetic
// structure factor of the phase's model summed over the domains of its
// magnetic-domain set or mixed over the two chiralities, with the
// derivatives of the atom parameters weighted as their terms enter the sum
// and those of the domain populations and the chiral fraction.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/magdom_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "sxtal_intensities_internal.h"

namespace Sxtal_Intensities::Internal {

namespace {

using Data_Model::Pattern_Calculation;
using Structure_Factors::Magnetic_Options;

void Add_Number(std::span<float> deriv, int number, float value) {
  if (number >= 1 && static_cast<std::size_t>(number) <= deriv.size())
    deriv[static_cast<std::size_t>(number - 1)] += value;
}

// One magnetic structure factor of the share's model with options o.
float Service(const Pattern_Calculation& c, int slot, int phase, int first_atom, const Real3& h,
              float s2, Share_Kind kind, const Magnetic_Options& o,
              const Structure_Factors::Sf_Workspace* work) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  float m = 0.0f;
  // The searches' cached form factors (the helix has no such routine).
  if (work && !work->magnetic_form_factors.empty() &&
      (ph.Hel != Data_Model::Helix_Kind::Real_Space || kind == Share_Kind::Fundamental)) {
    if (ph.Isy == Data_Model::Symmetry_Input::Basis_Functions &&
        ph.Hel != Data_Model::Helix_Kind::Real_Space)
      Structure_Factors::Magnetic_Sf_Kind2_Fast(c, work->form_factor_top, slot, phase, ph.Nsym, ph.Nat,
                                                first_atom, ph.Cen, h, s2, m,
                                                work->magnetic_form_factors, o);
    else
      Structure_Factors::Magnetic_Sf_Fast(c, work->form_factor_top, slot, phase, ph.Nsym, ph.Nat,
                                          first_atom, ph.Cen, h, s2, m, work->magnetic_form_factors,
                                          o);
    return m;
  }
  // The fundamentals of a nuclear and magnetic phase: the helix is not
  // one of their models.
  if (kind == Share_Kind::Fundamental && ph.Hel == Data_Model::Helix_Kind::Real_Space) {
    Structure_Factors::Magnetic_Sf(c, slot, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, h, s2, m,
                                   o);
    return m;
  }
  Structure_Factors::Phase_Magnetic_Sf(c, slot, phase, first_atom, h, s2, m, o);
  return m;
}

// The terms of a sum of structure factors, each with its weight: the
// derivatives that a term's service adds are weighted as the term is.
class Weighted_Terms {
 public:
  explicit Weighted_Terms(const Pattern_Calculation& c) : c_(c) {}

  template <class F>
  float Term(float weight, F&& service) {
    if (weight == 1.0f) return service(c_);
    scratch_.assign(c_.deriv.size(), 0.0f);
    const Pattern_Calculation own =
        Data_Model::With_Own_Outputs(c_, scratch_, c_.vx, c_.rjac, c_.objects);
    const float value = service(own);
    for (std::size_t q = 0; q < scratch_.size(); ++q)
      if (scratch_[q] != 0.0f) c_.deriv[q] += weight * scratch_[q];
    return value;
  }

 private:
  const Pattern_Calculation& c_;
  std::vector<float> scratch_;
};

}  // namespace

float Magnetic_Share(const Pattern_Calculation& c, int slot, int phase, int first_atom,
                     const Real3& h, float s2, Share_Kind kind, Domain_Terms* domains_out,
                     const Structure_Factors::Sf_Workspace* work) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const int kv = c.arrays.IHKL(slot, c.p);
  Weighted_Terms terms(c);
  const auto call = [&](float weight, const Magnetic_Options& o) {
    return terms.Term(weight, [&](const Pattern_Calculation& cc) {
      return Service(cc, slot, phase, first_atom, h, s2, kind, o, work);
    });
  };
  if (domains_out) *domains_out = {};
  const bool domains = kind != Share_Kind::Modulated && ph.MagDom_Index >= 1 &&
                       ph.MagDom_Index <= Data_Model::Max_MagDom_Records;
  if (!domains) {
    if (kind == Share_Kind::Fundamental || !ph.K_Not_Equiv) return call(1.0f, {.kvec = kv});
    // The two chiralities mixed by the chiral fraction eta.
    const float eta = pp.Phase_Values[Slot::Chiral_Fraction];
    const float plus = call(1.0f - eta, {.kvec = kv});
    const float minus = call(eta, {.opposite_chirality = true, .kvec = kv});
    Add_Number(c.deriv, pp.Phase_Numbers[Slot::Chiral_Fraction],
               pp.Phase_Codes[Slot::Chiral_Fraction] * (minus - plus));
    return (1.0f - eta) * plus + eta * minus;
  }
  const Data_Model::MagDom_Record& set = c.records.MagDom[ph.MagDom_Index];
  const int n = std::clamp(set.Domain_Count, 0, Data_Model::Max_Domains);
  const bool chirality = set.Chirality && kind == Share_Kind::Full;
  const bool shifts = set.Time_Reversal && ph.Hel != Data_Model::Helix_Kind::Real_Space &&
                      ph.Isy != Data_Model::Symmetry_Input::Basis_Functions;
  std::array<float, Data_Model::Max_Domains + 1> plus{}, minus{};
  float M = 0.0f;
  for (int i = 1; i <= n; ++i) {
    Structure_Factors::Int33 D{};
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q)
        D[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)] = set.Rotation[i](r + 1, q + 1);
    const Real3 t = {set.Translation[i][1], set.Translation[i][2], set.Translation[i][3]};
    Magnetic_Options o{.domain = &D,
                       .shift = shifts ? &t : nullptr,
                       .domain_kind = set.Twin ? 'T' : 'N',
                       .kvec = kv};
    const std::size_t k = static_cast<std::size_t>(i);
    plus[k] = call(set.Population(i, 1), o);
    M += set.Population(i, 1) * plus[k];
    if (chirality) {
      o.opposite_chirality = true;
      minus[k] = call(set.Population(i, 2), o);
      M += set.Population(i, 2) * minus[k];
    }
  }
  if (domains_out) {
    domains_out->count = n;
    domains_out->chiral = chirality;
    std::copy(plus.begin(), plus.end(), domains_out->plus.begin());
    std::copy(minus.begin(), minus.end(), domains_out->minus.begin());
  }
  if (kind != Share_Kind::Full || n == 0) return M;
  // The populations sum to one: the last one (the last chirality
  // domain's, with chiralities) is the complement of the others.
  const auto number = [&](int i, int comp) {
    return static_cast<int>(set.Population_Number(i, comp));
  };
  const std::size_t last = static_cast<std::size_t>(n);
  if (chirality) {
    const float r = minus[last];
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      Add_Number(c.deriv, number(i, 1), set.Population_Code(i, 1) * (plus[k] - r));
      Add_Number(c.deriv, number(i, 2), set.Population_Code(i, 2) * (minus[k] - r));
    }
  } else {
    const float r = plus[last];
    for (int i = 1; i < n; ++i)
      Add_Number(c.deriv, number(i, 1),
                 set.Population_Code(i, 1) * (plus[static_cast<std::size_t>(i)] - r));
  }
  return M;
}

}  // namespace Sxtal_Intensities::Internal
