// Preferred orientation and the correction CORR of a powder reflection for
// each kind of data, with their derivatives.
#include <cmath>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine_reflection_terms_internal.h"
#include "text_math/kit_math.h"

namespace Reflection_Terms {

namespace {

using Data_Model::Pattern_Calculation;
using Data_Model::Pattern_Record;
using Data_Model::Phase_Pattern_Record;
namespace Slot = Data_Model::Phase_Slot;
using Internal::Add_Global_Derivative;
using Internal::Add_Phase_Derivative;

// The kind decides which orientation models are allowed, the tolerance near 90 degrees in model 0,
// and whether equivalents are averaged.
enum class Kind { Cw, Tof, Energy };

// psi^2 for psi = 90 degrees, in radians: (pi/2)^2.
constexpr float Half_Pi_Squared = 2.4674013f;
constexpr float Two_Pi = ORBX_Kit::Two_Pi_sp;

// The preferred-orientation factor P and what its derivatives need.
struct Orientation {
  // The defaults describe a powder without texture: P = 1, and neutral tells
  // Orientation_Derivatives to leave out the orientation parameters.
  float P = 1.0f;
  float G2 = 0.0f;
  bool neutral = true;
  float psi2 = 0.0f, o = 0.0f;   // model 0
  float Pbar = 0.0f, D1 = 0.0f;  // model 1
  std::vector<float> Pk, dPk;    // models 2 and 3, per axis
  std::vector<float> fraction;
};

// cos^2 of the angle between h and an axis, in the metric of the 1/d^2
// coefficients (upper triangle).
float Cos2_Psi(const float h[3], const float a[3], float a2, float inv_d2, const Real33& M) {
  float q = 0.0f;
  for (int j = 0; j < 3; ++j) {
    q += M(j + 1, j + 1) * h[j] * a[j];
    // An off-diagonal coefficient holds the whole cross term of 1/d^2, so half of it goes to each
    // order of the product. With a unit metric, h = (1,1,0) and a = (1,0,0), q = 1, a2 = 1 and
    // inv_d2 = 2 give 0.5, that is 45 degrees.
    for (int k = j + 1; k < 3; ++k) q += 0.5f * M(j + 1, k + 1) * (h[j] * a[k] + h[k] * a[j]);
  }
  const float norm = a2 * inv_d2;
  // An axis or reflection of zero length counts as perpendicular instead of dividing by zero.
  return norm > 0.0f ? q * q / norm : 0.0f;
}

// The equivalents h' = h R over which models 1 to 3 average.
std::vector<std::array<float, 3>> Equivalents(const Data_Model::Phase_Record& ph, const float h[3],
                                              bool only_h) {
  std::vector<std::array<float, 3>> list;
  const auto& ops = ph.Phase_SpaceGroup.Operators;
  const int nsym = ph.Nsym > 0 ? ph.Nsym : ph.Phase_SpaceGroup.Reduced_Count;
  // The count is nsym times Mult_Factor, rounded; 4 and 2 give 8. A product that rounds to 0 falls
  // back to twice nsym, and the cap keeps the loop inside the operator list.
  int n = static_cast<int>(std::lround(static_cast<float>(nsym) * ph.Mult_Factor));
  if (n == 0) n = 2 * nsym;
  n = std::min(n, static_cast<int>(ops.size()));
  // The list always has at least one entry, because Orientation_Factor divides by its size.
  if (only_h || n <= 0) return {{h[0], h[1], h[2]}};
  for (int e = 0; e < n; ++e) {
    const auto& R = ops[static_cast<std::size_t>(e)].Rotation;
    std::array<float, 3> v{};
    // h multiplies from the left as a row vector, so component j runs down column j of R.
    // Equivalents that coincide stay in the list and each counts in the mean.
    for (int j = 0; j < 3; ++j)
      v[static_cast<std::size_t>(j)] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
    list.push_back(v);
  }
  return list;
}

// (r^2 c + |1 - c|/r)^(-3/2) and its derivative by r.
void March_Dollase(float r, float c, float& t, float& dt) {
  // r is a divisor and must be positive. The absolute value keeps m positive when rounding takes c
  // just above 1. For r = 1 and c up to 1, m = 1 and there is no texture; r = 0.5 with c = 1 gives
  // m = 0.25, t = 8 and dt = -48.
  const float m = r * r * c + std::abs(1.0f - c) / r;
  t = std::pow(m, -1.5f);
  dt = -1.5f * (2.0f * r * c - std::abs(1.0f - c) / (r * r)) * std::pow(m, -2.5f);
}

Orientation Orientation_Factor(Kind kind, const Pattern_Calculation& c, int phase, float inv_d2,
                               const float h[3], const Real33& M, float sin_t) {
  const Pattern_Record& pat = c.pattern;
  const Phase_Pattern_Record& pp = c.phase_patterns[phase];
  const float G1 = pp.Phase_Values[Slot::Pref1];
  Orientation o;
  o.G2 = pp.Phase_Values[Slot::Pref2];
  // Values near zero are not enough: a parameter that is being refined needs its derivative even
  // when it starts at zero. The multi-axial models never count as neutral by this test, since
  // their March coefficients lie in other slots.
  o.neutral =
      std::abs(G1) < 1e-7f && std::abs(o.G2) < 1e-7f && pp.Phase_Numbers[Slot::Pref1] == 0 &&
      pp.Phase_Numbers[Slot::Pref2] == 0 &&
      (kind == Kind::Energy || pat.NORI < Data_Model::Orientation_Model::Multi_Axial_March_Dollase);
  if (o.neutral) {
    o.G2 = 0.0f;
    return o;
  }
  // Copies the indices of axis k into a and returns its fourth entry, which Cos2_Psi takes as the
  // 1/d^2 of the axis.
  const auto axis = [&](int k, float a[3]) {
    for (int j = 0; j < 3; ++j) a[j] = pp.PO_Axis_Hkl(j + 1, k);
    return pp.PO_Axis_Hkl(4, k);
  };
  const int nori = pat.NORI;
  // The two specific messages come before the general range test, which would otherwise catch the
  // energy case first. Stop_With does not return, so below this block nori is one of the four
  // models and allowed for the kind.
  if (kind == Kind::Tof && nori == Data_Model::Orientation_Model::Multi_Axial_Wright)
    Internal::Stop_With(" Illegal value of NORI for TOF ");
  if (kind == Kind::Energy && nori == Data_Model::Orientation_Model::Multi_Axial_March_Dollase)
    Internal::Stop_With(" P.Orient. Model not available ");
  if (nori < Data_Model::Orientation_Model::Rietveld_Toraya ||
      nori > Data_Model::Orientation_Model::Multi_Axial_Wright ||
      (kind == Kind::Energy && nori > Data_Model::Orientation_Model::March_Dollase))
    Internal::Stop_With(" Illegal value of NORI  ");

  if (nori == Data_Model::Orientation_Model::Rietveld_Toraya) {
    float a[3];
    const float a2 = axis(1, a);
    const float c2 = Cos2_Psi(h, a, a2, inv_d2, M);
    const float tiny = kind == Kind::Energy ? 1e-7f : 1e-8f;
    // (1 - c2)/c2 is tan^2(psi) and has no finite value at 90 degrees, so that case is set
    // directly. The absolute value covers a c2 rounded above 1. For c2 = 0.5, psi = pi/4 and psi2
    // = 0.617.
    if (std::abs(c2) < tiny) {
      o.psi2 = Half_Pi_Squared;
    } else {
      const float psi = std::atan(std::sqrt(std::abs((1.0f - c2) / c2)));
      o.psi2 = psi * psi;
    }
    o.o = std::exp(G1 * o.psi2);
    // G2 is the share without texture. G1 = 0.5 and psi2 = 0.617 give o = 1.361, and with G2 = 0.2
    // P = 0.2 + 0.8 * 1.361 = 1.289. Model 1 mixes its average Pbar in the same way.
    o.P = o.G2 + (1.0f - o.G2) * o.o;
    return o;
  }
  const auto eqs = Equivalents(c.phases[phase], h, kind == Kind::Energy);
  const float n = static_cast<float>(eqs.size());
  if (nori == Data_Model::Orientation_Model::March_Dollase) {
    float a[3];
    const float a2 = axis(1, a);
    float sum = 0.0f, dsum = 0.0f;
    for (const auto& e : eqs) {
      const float c2 = Cos2_Psi(e.data(), a, a2, inv_d2, M);
      // The same m as in March_Dollase, with G1 as r. The factor -1.5 of the derivative is left
      // out of the sum and put in once with D1.
      const float m = G1 * G1 * c2 + std::abs(1.0f - c2) / G1;
      sum += std::pow(m, -1.5f);
      dsum += (2.0f * G1 * c2 - std::abs(1.0f - c2) / (G1 * G1)) / std::pow(m, 2.5f);
    }
    o.Pbar = sum / n;
    o.D1 = -1.5f / n * dsum;
    o.P = o.G2 + (1.0f - o.G2) * o.Pbar;
    return o;
  }
  // Several axes, March-Dollase each (model 3 averaged over the azimuth);
  // the last axis takes the rest of the fractions.
  const int naxes = std::max(1, pp.naxes);
  const int steps = std::max(1, pp.N_Int_steps);
  const float sin2 = sin_t * sin_t, cos2 = 1.0f - sin2;
  // P starts at 1 by default and has to be cleared before the axes are summed. G1 and G2 play no
  // part in these models.
  o.P = 0.0f;
  float rest = 1.0f;
  for (int k = 1; k <= naxes; ++k) {
    float a[3];
    const float a2 = axis(k, a);
    const float r = pp.Phase_Values[Slot::MD_r(k)];
    float Pk = 0.0f, dPk = 0.0f;
    for (const auto& e : eqs) {
      const float c2 = Cos2_Psi(e.data(), a, a2, inv_d2, M);
      float t = 0.0f, dt = 0.0f;
      if (nori == Data_Model::Orientation_Model::Multi_Axial_March_Dollase) {
        March_Dollase(r, c2, t, dt);
      } else {
        // The steps run from 2 pi/steps to 2 pi, so the start of the circle is counted once only.
        // steps is at least 1, which keeps the divisions valid.
        for (int l = 1; l <= steps; ++l) {
          const float phi = static_cast<float>(l) * Two_Pi / static_cast<float>(steps);
          const float cphi = std::cos(phi);
          const float cl = std::abs(1.0f - c2) * cos2 * cphi * cphi + c2 * sin2;
          float tl = 0.0f, dtl = 0.0f;
          March_Dollase(r, cl, tl, dtl);
          t += tl;
          dt += dtl;
        }
        t /= static_cast<float>(steps);
        dt /= static_cast<float>(steps);
      }
      Pk += t;
      dPk += dt;
    }
    Pk /= n;
    dPk /= n;
    // rest is what the earlier axes have left of 1. With three axes and fractions 0.5 and 0.3, the
    // last takes 0.2 and the fractions add up to 1.
    const float f = k < naxes ? pp.Phase_Values[Slot::PO_Fraction(k)] : rest;
    rest -= f;
    o.Pk.push_back(Pk);
    o.dPk.push_back(dPk);
    o.fraction.push_back(f);
    o.P += f * Pk;
  }
  return o;
}

// The derivatives that every kind shares: the displacement factor and the
// preferred-orientation parameters, with I the corrected intensity.
void Orientation_Derivatives(std::span<float> deriv, const Orientation& o,
                             const Phase_Pattern_Record& pp, int nori, float s2, float I) {
  // Hides the imported function of the same name, so that the calls below need not pass deriv.
  const auto Add_Phase_Derivative = [&](const Phase_Pattern_Record& r, int slot, float d) {
    Internal::Add_Phase_Derivative(deriv, r, slot, d);
  };
  // This comes before the return because the displacement factor applies to a neutral orientation
  // too. The factor exp(-2 Bov s2) gives -2 s2 times the intensity.
  Add_Phase_Derivative(pp, Slot::Bov, -2.0f * s2 * I);
  if (o.neutral || o.P == 0.0f) return;
  // I/P is the intensity without the orientation factor, so dP/dparameter times r is the
  // derivative of the intensity. P = 0 has left above.
  const float r = I / o.P;
  if (nori == Data_Model::Orientation_Model::Rietveld_Toraya) {
    Add_Phase_Derivative(pp, Slot::Pref1, o.psi2 * (1.0f - o.G2) * o.o * r);
    Add_Phase_Derivative(pp, Slot::Pref2, (1.0f - o.o) * r);
  } else if (nori == Data_Model::Orientation_Model::March_Dollase) {
    Add_Phase_Derivative(pp, Slot::Pref1, (1.0f - o.G2) * o.D1 * r);
    Add_Phase_Derivative(pp, Slot::Pref2, (1.0f - o.Pbar) * r);
  } else {
    const int naxes = static_cast<int>(o.Pk.size());
    for (int k = 1; k <= naxes; ++k) {
      const std::size_t j = static_cast<std::size_t>(k - 1);
      Add_Phase_Derivative(pp, Slot::MD_r(k), o.fraction[j] * o.dPk[j] * r);
      // Raising fraction k lowers the last one by the same amount, so the derivative is the
      // difference of the two factors. The last axis has no fraction of its own to refine.
      if (k < naxes) Add_Phase_Derivative(pp, Slot::PO_Fraction(k), (o.Pk[j] - o.Pk.back()) * r);
    }
  }
}

// What every kind starts from: the records, the orientation factor and
// the displacement factor T = exp(-2 Bov (sin(theta)/lambda)^2).
struct Start {
  // pat and pp are references into the calculation, so a Start must not outlive the one it was
  // made from.
  const Pattern_Record& pat;
  const Phase_Pattern_Record& pp;
  Orientation o;
  float T;
  Start(Kind kind, const Pattern_Calculation& c, int phase, float inv_d2, float s2, float h,
        float k, float l, const Real33& metric, float sin_t)
      : pat(c.pattern), pp(c.phase_patterns[phase]) {
    const float hv[3] = {h, k, l};
    o = Orientation_Factor(kind, c, phase, inv_d2, hv, metric, sin_t);
    T = std::exp(-2.0f * pp.Phase_Values[Slot::Bov] * s2);
  }
};

// Derivatives already in deriv belong to the uncorrected intensity and are scaled by F here. The
// callers add those of the correction's own parameters afterwards, from the corrected intensity;
// added earlier, they would take F twice.
void Finish(const Pattern_Calculation& c, int r, float F, float& intensity, bool derivatives) {
  c.arrays.CORR(r, c.p) = F;
  intensity *= F;
  if (derivatives) Internal::Scale_Derivatives(c.deriv, c.global.NREF_Count, F);
}

}  // namespace

void Pref_Orient_Cw(const Pattern_Calculation& c, int w, int r, int phase, float inv_d2, float s2,
                    float h, float k, float l, const Real33& metric, float sin_t, float& intensity,
                    bool derivatives) {
  namespace G_Slot = Data_Model::Global_Slot;
  const Start st(Kind::Cw, c, phase, inv_d2, s2, h, k, l, metric, sin_t);
  const Pattern_Record& pat = st.pat;
  const Phase_Pattern_Record& pp = st.pp;
  const Orientation& o = st.o;
  const float T = st.T;
  const float W = w == 2 ? pat.Ratio[2] : 1.0f;
  // The surface-roughness terms need X-rays, one of these four geometries and the switch in MORE.
  // Otherwise S is 1 and P0, Cp and Tau get no derivative.
  const bool micro = Data_Model::Job_Is_Xray(pat) &&
                     (pat.ILOR == Data_Model::Lorentz_Geometry::Bragg_Brentano ||
                      pat.ILOR == Data_Model::Lorentz_Geometry::Synchrotron ||
                      pat.ILOR == Data_Model::Lorentz_Geometry::No_Correction ||
                      pat.ILOR == Data_Model::Lorentz_Geometry::Debye_Scherrer_Xray) &&
                     Data_Model::More_Microabsorption(pat.MORE);
  const float P0 = pat.GLB_Value[G_Slot::P0], Cp = pat.GLB_Value[G_Slot::Cp];
  const float Tau = pat.GLB_Value[G_Slot::Tau];
  const float root = std::sqrt(sin_t);
  const float u = micro ? Tau / root : 0.0f;
  // With P0 = 0.02, Cp = 0.1, Tau = 0.2 and sin_t = 0.25, root = 0.5 and u = 0.4, so S = 1 - 0.02
  // - 0.1 * 0.24 = 0.956.
  const float S = micro ? 1.0f - P0 - Cp * u * (1.0f - u) : 1.0f;
  Finish(c, r, T * o.P * S * W, intensity, derivatives);
  if (!derivatives) return;
  const float I = intensity;
  Orientation_Derivatives(c.deriv, o, pp, pat.NORI, s2, I);
  // The ratio enters the second wavelength's reflections only.
  if (w == 2 && W != 0.0f) Add_Global_Derivative(c.deriv, pat, G_Slot::Ratio, I / W);
  // I/S takes the factor S out again, as I/P does for the orientation, hence the test for zero.
  // Tau acts through u, whose slope is 1/root.
  if (micro && S != 0.0f) {
    Add_Global_Derivative(c.deriv, pat, G_Slot::P0, -I / S);
    Add_Global_Derivative(c.deriv, pat, G_Slot::Cp, -u * (1.0f - u) * I / S);
    Add_Global_Derivative(c.deriv, pat, G_Slot::Tau, -Cp * (1.0f - 2.0f * u) / root * I / S);
  }
}

void Pref_Orient_Tof(const Pattern_Calculation& calc, int r, int phase, float inv_d2, float s2,
                     float h, float k, float l, const Real33& metric, float& intensity,
                     bool derivatives) {
  const int pattern = calc.p;
  // sin_t is passed as 0, as only the azimuthal average of model 3 uses it, and Orientation_Factor
  // stops on that model for time of flight.
  const Start st(Kind::Tof, calc, phase, inv_d2, s2, h, k, l, metric, 0.0f);
  const Pattern_Record& pat = st.pat;
  const Phase_Pattern_Record& pp = st.pp;
  const Orientation& o = st.o;
  const float T = st.T;
  const float g = pat.GLB_Value[Data_Model::Global_Slot::Lambda];
  const float x = calc.arrays.REFS(r, 4, pattern) * g;
  const float a1 = pp.Phase_Values[Slot::Extra1], a2 = pp.Phase_Values[Slot::Extra2];
  // These coefficients count from 1, unlike the array of Cylinder_Absorption_Set.
  // Cylinder_Absorption_Coeffs has to fill them before a cylinder case below reads them.
  const auto& c = calc.global.Cyl_Abs_Coeffs;

  // Absorption A and dA/da1, dA/da2.
  float A = 1.0f, dA1 = 0.0f, dA2 = 0.0f;
  switch (pat.Iabscor) {
    case Data_Model::Absorption_Correction::Transmission: {
      const float E = a1 * x + a2;
      float dE = 0.0f;
      // A = (1 - exp(-2E))/(2E), about 0.632 at E = 0.5. The series 1 - E + 2E^2/3 avoids 0/0 at E
      // = 0 and also takes negative E.
      if (E <= 0.001f) {
        A = 1.0f - E * (1.0f - 2.0f * E / 3.0f);
        dE = -1.0f + 4.0f * E / 3.0f;
      } else {
        // In double, through expm1: 1 - exp(-2E) and the derivative's
        // numerator lose their digits to cancellation near the series.
        const double e = E, m = -std::expm1(-2.0 * e);
        A = static_cast<float>(m / (2.0 * e));
        dE = static_cast<float>((2.0 * e * (1.0 - m) - m) / (2.0 * e * e));
      }
      // E = a1 x + a2, so the chain rule gives x for a1 and 1 for a2. In the other cases a2 does
      // not enter and dA2 stays 0.
      dA1 = dE * x;
      dA2 = dE;
      break;
    }
    case Data_Model::Absorption_Correction::Cylinder_Hewat: {
      const float E = a1 * x;
      A = std::exp(-(c[1] + c[2] * E) * E);
      dA1 = -A * (c[1] + 2.0f * c[2] * E) * x;
      break;
    }
    case Data_Model::Absorption_Correction::Exponential:
      A = std::exp(-a1 * x);
      dA1 = -x * A;
      break;
    case Data_Model::Absorption_Correction::Cylinder_Lobanov: {
      const float E = a1 * x;
      // The same two forms, changing over at 3, as in Cylinder_Absorption, with a1 x in place of
      // muR. At E = 3 base is 1 and A = c[7].
      if (E < 3.0f) {
        A = std::exp(-E * (c[3] + c[4] * E + c[5] * E * E + c[6] * E * E * E));
        dA1 = -A * (c[3] + 2.0f * c[4] * E + 3.0f * c[5] * E * E + 4.0f * c[6] * E * E * E) * x;
      } else {
        const float base = (E - 3.0f) * c[8] + 1.0f;
        A = c[10] + (c[7] - c[10]) / std::pow(base, c[9]);
        dA1 = -(c[7] - c[10]) * c[9] * c[8] * std::pow(base, -c[9] - 1.0f) * x;
      }
      break;
    }
    default:
      break;
  }

  // Extinction: Sabine's mixture of the Laue and Bragg limits, sin^2(theta)
  // = (g/2)^2 weighting the Bragg one.
  const float ext = pp.Phase_Values[Slot::Shape1];
  const float x0 = calc.phases[phase].Tof_Ext_Reference;
  float Y = 1.0f, dY = 0.0f;
  // A negative coefficient switches extinction off: Y stays 1 and its derivative 0.
  if (ext >= 0.0f) {
    const float scale = calc.arrays.FF(r, pattern) * (x / x0) * (x / x0);
    const float z = ext * scale;
    const float yb = 1.0f / std::sqrt(1.0f + z);
    const float dyb = -0.5f * yb / (1.0f + z);
    float yl = 0.0f, dyl = 0.0f;
    // The Laue term is a power series below z = 1 and an expansion in 1/z from there on. The
    // second divides by z and could not serve at z = 0, where the first gives 1.
    if (z < 1.0f) {
      yl = 1.0f - z / 2.0f + z * z / 4.0f - 5.0f * z * z * z / 48.0f;
      dyl = -0.5f + z / 2.0f - 5.0f * z * z / 16.0f;
    } else {
      const float gz = std::sqrt(2.0f / (3.14159265f * z));
      const float hz =
          1.0f - 1.0f / (8.0f * z) - 3.0f / (128.0f * z * z) - 15.0f / (1024.0f * z * z * z);
      const float dhz =
          1.0f / (8.0f * z * z) + 6.0f / (128.0f * z * z * z) + 45.0f / (1024.0f * z * z * z * z);
      yl = gz * hz;
      dyl = -0.5f * gz / z * hz + gz * dhz;
    }
    // The weight of the Bragg term; g = 1 gives a quarter Bragg and three quarters Laue.
    const float mix = g * g / 4.0f;
    if (ext > 0.0f) Y = yl + (yb - yl) * mix;
    // The derivative at Extinc = 0 is the one from above, so that a
    // refinement may start there.
    dY = (dyl + (dyb - dyl) * mix) * scale;
  }

  Finish(calc, r, T * o.P * A * Y, intensity, derivatives);
  if (!derivatives) return;
  const float I = intensity;
  Orientation_Derivatives(calc.deriv, o, pp, pat.NORI, s2, I);
  // A strong absorption can underflow to A = 0, and the division by A would then fail; the
  // derivatives are left out instead.
  if (A != 0.0f) {
    Add_Phase_Derivative(calc.deriv, pp, Slot::Extra1, dA1 * I / A);
    Add_Phase_Derivative(calc.deriv, pp, Slot::Extra2, dA2 * I / A);
  }
  if (Y != 0.0f) Add_Phase_Derivative(calc.deriv, pp, Slot::Shape1, dY * I / Y);
}

void Pref_Orient_Energy(const Pattern_Calculation& c, int r, int phase, float inv_d2, float s2,
                        float h, float k, float l, const Real33& metric, float& intensity,
                        bool derivatives) {
  const Start st(Kind::Energy, c, phase, inv_d2, s2, h, k, l, metric, 0.0f);
  Finish(c, r, st.T * st.o.P, intensity, derivatives);
  // Finish has already multiplied intensity by T P, so the value passed here is the corrected one
  // that Orientation_Derivatives expects. Energy data take no absorption, extinction or wavelength
  // ratio in this factor.
  if (derivatives) Orientation_Derivatives(c.deriv, st.o, st.pp, st.pat.NORI, s2, intensity);
}

}  // namespace Reflection_Terms
