// Lorentz-polarisation factor and the per-reflection correction of
// constant-wavelength powder reflections.
#include "engine/reflections/reflection_terms.h"

#include <cmath>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/run_messages.h"
#include "text_math/file_units.h"

namespace Reflection_Terms {

// Supplies two intensity corrections for a reflection: a Lorentz-polarisation factor chosen by
// geometry, and a combined thermal, preferred-orientation and wavelength-ratio factor. The first
// is handed back through factor; the second multiplies the intensity in place, is kept in CORR and
// is carried into the derivatives. Beware of r: in the first routine it is sin^2(theta), in the
// second the reflection's index in CORR.
void Lorentz_Polar_Absorption(int phase, int pattern, float r, float sin_t, float cos_t, float x,
                              float& factor, int w) {
  (void)phase, (void)sin_t, (void)w;
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(pattern);
  // The factor is 1/(2 sin^2 cos): at theta = 30 degrees r = 0.25 and the result is 2.309. It is
  // unbounded at r = 0 or cos_t = 0, so callers must stay off both ends.
  float la = 1.0f / (2.0f * r * cos_t);
  if (p.ILOR == -1) la = 1.0f;
  if (p.JOBTYP == 0 || p.JOBTYP == 2) {
    // cos^2 2theta = (1 - 2 sin^2 theta)^2.
    const float c2 = (1.0f - 2.0f * r) * (1.0f - 2.0f * r);
    const float P = p.Rpolarz, M = p.Cthm;
    if (p.INSTR == 4)
      la *= (1.0f - P) + c2 * P;
    else if (p.ILOR == 0 || p.ILOR == 1 || p.ILOR == 6)
      la *= 1.0f + M * c2;
    else if (p.ILOR == 2 || p.ILOR == 4)
      la *= (1.0f + M * c2) / (1.0f + M) * P +
            (1.0f + std::sqrt(M) * c2) / (1.0f + std::sqrt(M)) * (1.0f - P);
    else if (p.ILOR == 3 || p.ILOR == -2)
      la *= (1.0f - P) + c2 * P;
  }
  (void)x;
  factor = la;
}

void Pref_Orient_Cw(int pattern, int w, int r, int phase, float inv_d2, float s2, float h, float k,
                    float l, const Data_Model::Real33& metric, float sin_t, float& intensity,
                    bool derivatives) {
  (void)sin_t;
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(pattern);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(phase, pattern);
  const float G1 = pp.Phase_Values[12], G2in = pp.Phase_Values[13];
  const float bov = pp.Phase_Values[2];
  // Zero parameters skip the axis work only if neither is refined, because a refined one still
  // needs its derivative. NORI of 2 or more is not neutral and so reaches the stop below.
  const bool neutral = std::abs(G1) < 1e-7f && std::abs(G2in) < 1e-7f &&
                       pp.Phase_Numbers[12] == 0 && pp.Phase_Numbers[13] == 0 && p.NORI < 2;
  float P = 1.0f, G2 = neutral ? 0.0f : G2in;
  float o = 0.0f, psi2 = 0.0f, Pbar = 0.0f, D1 = 0.0f;
  if (!neutral) {
    // The axis of the phase in the pattern (Pr1, Pr2, Pr3, squared length).
    const float a[3] = {pp.PO_Axis_Hkl(1, 1), pp.PO_Axis_Hkl(2, 1), pp.PO_Axis_Hkl(3, 1)};
    const float a2 = pp.PO_Axis_Hkl(4, 1);
    const auto cos2_of = [&](float x1, float x2, float x3) {
      const float hv[3] = {x1, x2, x3};
      float q = 0.0f;
      for (int j = 0; j < 3; ++j)
        for (int m = 0; m < 3; ++m) {
          const float g = j <= m ? metric(j + 1, m + 1) : metric(m + 1, j + 1);
          // The metric holds A..F: the off-diagonal terms are half of D, E, F.
          const float gjm = j == m ? g : 0.5f * g;
          // Sums to the product of h and the axis through the metric; only its upper triangle is
          // read.
          q += gjm * 0.5f * (hv[j] * a[m] + a[j] * hv[m]);
        }
      return a2 > 0.0f && inv_d2 > 0.0f ? q * q / (a2 * inv_d2) : 0.0f;
    };
    if (p.NORI == 0) {
      const float c2 = cos2_of(h, k, l);
      // psi is the angle to the axis in radians. A cos^2 of 0.25 gives tan^2 = 3, psi = 60 degrees
      // and psi2 = 1.097; near zero (pi/2)^2 is used to avoid the division.
      psi2 = std::abs(c2) < 1e-8f
                 ? 2.4674013f
                 : std::pow(std::atan(std::sqrt(std::abs((1.0f - c2) / c2))), 2.0f);
      o = std::exp(G1 * psi2);
      P = G2 + (1.0f - G2) * o;
    } else if (p.NORI == 1) {
      const auto& ops = Data_Model::Phase(phase).Phase_SpaceGroup.Operators;
      const int n = std::max(1, static_cast<int>(ops.size()));
      float sum = 0.0f, dsum = 0.0f;
      for (int e = 0; e < n; ++e) {
        float x1 = h, x2 = k, x3 = l;
        if (!ops.empty()) {
          const auto& R = ops[static_cast<std::size_t>(e)].Rotation;
          // The indices multiply the rotation from the left, as a row vector; the average then
          // runs over the equivalent reflections.
          x1 = h * R[0][0] + k * R[1][0] + l * R[2][0];
          x2 = h * R[0][1] + k * R[1][1] + l * R[2][1];
          x3 = h * R[0][2] + k * R[1][2] + l * R[2][2];
        }
        const float c2 = cos2_of(x1, x2, x3);
        // G1 = 1 gives m = 1 and no orientation effect; G1 = 0.5 along the axis gives m = 0.25 and
        // a term of 8.
        const float m = G1 * G1 * c2 + std::abs(1.0f - c2) / G1;
        sum += std::pow(m, -1.5f);
        dsum += (2.0f * G1 * c2 - std::abs(1.0f - c2) / (G1 * G1)) / std::pow(m, 2.5f);
      }
      Pbar = sum / static_cast<float>(n);
      D1 = -1.5f / static_cast<float>(n) * dsum;
      P = G2 + (1.0f - G2) * Pbar;
    } else {
      Run_Services::Stop_Warning_Box(" Illegal value of NORI  ", 1);
      File_Units::Stop_Program(Run_Services::Fatal_Stop_Status);
    }
  }
  const float T = std::exp(-2.0f * bov * s2);
  const float W = w == 2 ? p.Ratio[2] : 1.0f;
  const float F = T * P * W;
  Data_Model::Arrays().CORR(r, pattern) = F;
  // The terms added below use this corrected intensity, so the order matters.
  intensity *= F;
  if (!derivatives || Data_Model::Global().NREF_Count == 0) return;
  auto& deriv = Data_Model::Arrays().DERIV;
  const int n_ref = Data_Model::Global().NREF_Count;
  for (int q = 1; q <= n_ref; ++q) deriv(q) *= F;
  const auto add = [&](int slot, float c) {
    // A parameter number of zero means that it is not refined and has no derivative slot.
    if (pp.Phase_Numbers[slot] != 0) deriv(pp.Phase_Numbers[slot]) += pp.Phase_Codes[slot] * c;
  };
  add(2, -2.0f * s2 * intensity);
  if (!neutral && P != 0.0f) {
    if (p.NORI == 0) {
      // The intensity already contains P, so dividing by it leaves the other factors to multiply
      // dP/dG1.
      add(12, psi2 * (1.0f - G2) * o * intensity / P);
      add(13, (1.0f - o) * intensity / P);
    } else {
      add(12, (1.0f - G2) * D1 * intensity / P);
      add(13, (1.0f - Pbar) * intensity / P);
    }
  }
}

}  // namespace Reflection_Terms
