// The extinction correction of single-crystal integrated intensities: the
// Shelx-like isotropic and anisotropic forms and the Becker-Coppens forms
// with a Gaussian or Lorentzian mosaic.
#include <cmath>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Sxtal_Intensities {

namespace {

enum Model { None = 0, Shelx_Isotropic = 1, Becker_Coppens_Gauss = 2, Becker_Coppens_Lorentz = 3,
             Shelx_Anisotropic = 4 };

constexpr float Min_Shelx_Ext1 = 1e-5f;

// DERIV(number of slot) = multiplier * term, for a refined slot.  The term
// is F^2 (dy/dExt) / y: times CORR = s y it is the derivative of s y F^2,
// also when the starting factor s is not 1.
void Put(const Data_Model::Pattern_Calculation& c, const Data_Model::Phase_Pattern_Record& pp,
         int slot, float term) {
  const int m = pp.Phase_Numbers[slot];
  if (m >= 1 && static_cast<std::size_t>(m) <= c.deriv.size())
    c.deriv[static_cast<std::size_t>(m - 1)] = pp.Phase_Codes[slot] * term;
}

std::string Warning_Text(const Real3& hkl) {
  return Format_IO::Write("(a,3f8.2,a)",
                          " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
                          hkl[0], hkl[1], hkl[2], "  Check cell parameters !!!");
}

}  // namespace

void Clamp_Shelx_Extinction(int pattern, int phase) {
  Clamp_Shelx_Extinction(Data_Model::Records(), pattern, phase);
}

void Clamp_Shelx_Extinction(Data_Model::Engine_Records& R, int pattern, int phase) {
  if (Data_Model::Phase(R, phase).Ext_Model != Shelx_Isotropic) return;
  float& e1 = Data_Model::Phase_Pattern(R, phase, pattern).Phase_Values[Slot::Ext(1)];
  if (e1 < 0.0f) e1 = Min_Shelx_Ext1;
}

void Extinction_Correction(const Data_Model::Pattern_Calculation& c, int r, int phase,
                           const Real3& hkl, float stl2, float lambda,
                           Extinction_Warning& warning) {
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const bool tof = pp.Jtyp == Data_Model::Job_Type::Neutron_Tof;

  float s = 1.0f;
  if (ph.Nvk_Pair_Flag == "Y" && ph.EFF_MOMENT && A.IHKL(r, p) != 0)
    s = static_cast<float>(ph.Nvk);
  if (tof && A.REFS(r, 6, p) > 0.0f) s *= A.REFS(r, 6, p);
  float& corr = A.CORR(r, p);
  if (std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2]) <= 1e-5f) {
    corr = s;
    return;
  }
  if (std::abs(pp.ipow) > 1) {
    corr = A.REFS(r, 1, p);
    return;
  }
  const int model = ph.Ext_Model;
  if (model < Shelx_Isotropic || model > Shelx_Anisotropic) {
    corr = s;
    return;
  }
  const float sin_t = lambda * std::sqrt(stl2);
  if (!(std::abs(sin_t) <= 1.0f)) {
    corr = s;
    warning.line = std::string(ORBX_Kit::Cut_Text(Warning_Text(hkl), Extinction_Warning::Line_Width));
    warning.pending = true;
    return;
  }
  const float F2 = A.FF(r, p);
  const float theta = std::asin(sin_t);
  const float sin_2t = std::sin(2.0f * theta);
  const float lambda3 = lambda * lambda * lambda;
  const auto ext = [&pp](int i) { return pp.Phase_Values[Slot::Ext(i)]; };

  // y depends on F^2: the derivatives of F^2 in DERIV become those of
  // y F^2 (over y) by the factor 1 + (F^2 / y) dy/dF^2 before the
  // extinction parameters' own are written.
  const auto chain = [&c](float relative_slope) {
    if (relative_slope == 0.0f) return;
    for (float& d : c.deriv) d *= 1.0f + relative_slope;
  };
  float y = 1.0f;
  if (model == Shelx_Isotropic) {
    const float e1 = ext(1) < 0.0f ? Min_Shelx_Ext1 : ext(1);
    const float q1 = 0.001f * lambda3 * F2 / sin_2t;
    y = 1.0f / std::sqrt(1.0f + e1 * q1);
    corr = s * y;
    chain(-0.5f * e1 * q1 * y * y);
    Put(c, pp, Slot::Ext(1), F2 * (-0.5f * q1 * y * y * y) / y);
  } else if (model == Shelx_Anisotropic) {
    const bool xray =
        pp.Jtyp == Data_Model::Job_Type::Xray || pp.Jtyp == Data_Model::Job_Type::Xray_Calculation;
    const float unit = xray ? 1e-6f : 1e-3f;
    const float q4 = 0.25f * unit * lambda3 * F2 / (sin_2t * stl2);
    const float h = hkl[0], k = hkl[1], l = hkl[2];
    const std::array<float, 6> t = {h * h, k * k, l * l, h * k, h * l, k * l};
    float e = 0.0f;
    for (int i = 1; i <= 6; ++i) e += ext(i) * t[static_cast<std::size_t>(i - 1)];
    y = 1.0f / std::sqrt(1.0f + q4 * e);
    corr = s * y;
    chain(-0.5f * q4 * e * y * y);
    for (int i = 1; i <= 6; ++i)
      Put(c, pp, Slot::Ext(i), F2 * (-0.5f * q4 * y * y * y * t[static_cast<std::size_t>(i - 1)]) / y);
  } else {
    // Becker-Coppens: the mosaic extinction of the reflection terms with
    // K = R, Q = F^2 and T = lambda/sin(2theta) (time of flight:
    // (lambda/sin(theta))^2).
    Reflection_Terms::Extinction_Geometry g;
    g.K = A.REFS(r, 1, p);
    g.A = A.REFS(r, 2, p);
    g.B = A.REFS(r, 3, p);
    g.T = tof ? (lambda / sin_t) * (lambda / sin_t) : lambda / sin_2t;
    const bool refined =
        pp.Phase_Numbers[Slot::Ext(1)] != 0 || pp.Phase_Numbers[Slot::Ext(2)] != 0;
    float d1 = 0.0f, d2 = 0.0f, dq = 0.0f;
    Reflection_Terms::Extinction_Mosaic(F2, g, ext(1), ext(2),
                                        model == Becker_Coppens_Gauss ? 1 : 2, y,
                                        refined ? &d1 : nullptr, refined ? &d2 : nullptr, &dq);
    corr = s * y;
    if (y > 0.0f) chain(F2 * dq / y);
    if (refined) {
      Put(c, pp, Slot::Ext(1), F2 * d1 / y);
      Put(c, pp, Slot::Ext(2), F2 * d2 / y);
    }
  }
}

}  // namespace Sxtal_Intensities
