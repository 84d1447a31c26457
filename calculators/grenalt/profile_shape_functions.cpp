// The peak shapes and their derivatives.
#include "calculators/grenalt/profile_shape_functions.h"

#include <cmath>

namespace Profile_Shape_Functions {
namespace {

// Clears the error state; sets it and zeroes the outputs when `bad`.
bool Refused(bool bad, const char* why, float& value, const Derivs& deriv) {
  // Every call starts by wiping the module's error state, so after a call the flag tells about
  // that call alone. A shape may run this check twice in a row, because the second check is
  // reached only when the first found nothing to refuse.
  Profile_Error = false;
  Profile_Error_Message.clear();
  if (!bad) return false;
  Profile_Error = true;
  Profile_Error_Message = why;
  value = 0.0f;
  // The whole span is zeroed here, whatever its length. On success the shapes write by index
  // without a size test, so a caller's span needs one entry more than the shape has parameters.
  if (deriv)
    for (float& d : *deriv) d = 0.0f;
  return true;
}

// For positions where a valid shape is simply zero: the derivatives must be overwritten, or the
// caller would keep old contents, but the error state stays clear.
void Zero(const Derivs& deriv) {
  if (deriv)
    for (float& d : *deriv) d = 0.0f;
}

constexpr const char* Bad_Width = " A peak width must be positive";
constexpr const char* Bad_Decay = " A decay constant must be positive";

// Pseudo-Voigt of width H and mixing eta: value, its Gaussian and
// Lorentzian parts, and df/dx, df/dH at fixed eta.
struct Pv_Parts {
  float f, G, L, dx, dH;
};

// H must already be checked as positive, since it divides everywhere. Both parts share the same
// full width at half maximum, so H is the width of the mixture for any eta: with H = 2 and x = 1
// the Gaussian factor is exp(-ln 2) = 1/2 and the Lorentzian factor is 1 / (1 + 1) = 1/2.
Pv_Parts Pv(float x, float H, float eta) {
  const float H2 = H * H;
  const float G = (CG / H) * std::exp(-kG * x * x / H2);
  // The Lorentzian's peak height. L / cl is then 1 / (1 + 4x²/H²), which lets the derivatives
  // below reuse L instead of dividing again.
  const float cl = CL / H;
  const float L = cl / (1.0f + 4.0f * x * x / H2);
  Pv_Parts r{};
  r.G = G;
  r.L = L;
  r.f = (1.0f - eta) * G + eta * L;
  r.dx = (1.0f - eta) * (-2.0f * kG * x / H2) * G + eta * (-2.0f * (4.0f / H2) * x * L * L / cl);
  r.dH = ((1.0f - eta) * (2.0f * kG * x * x / H2 - 1.0f) * G +
          eta * (2.0f * (4.0f / H2) * x * x * L / cl - 1.0f) * L) / H;
  return r;
}

}  // namespace

float TCH_Width(float hg, float hl) {
  const float g2 = hg * hg, l2 = hl * hl;
  // Each term is of fifth degree in the two widths, so the fifth root is again a width. With hl =
  // 0 only the first term remains and the result is hg; with hg = 0 it is hl.
  const float s = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                  4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  return std::pow(std::fabs(s), 0.2f);
}

float TCH_Mixing(float hl, float h) {
  const float q = hl / h;
  // The coefficients add up to 1, so a purely Lorentzian pair (q = 1) gives eta = 1. q = 0.5 gives
  // about 0.578, and q = 0 gives 0, which the floor lifts to 1e-6.
  const float eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
  return eta < 1.0e-6f ? 1.0e-6f : eta;
}

// ---------------------------------------------------------------------------

void BackToBack_Exp_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float a = p[0], b = p[1];
  // The tests are written as "not greater than zero" so that a NaN is refused as well.
  if (Refused(!(a > 0.0f) || !(b > 0.0f), Bad_Decay, value, deriv)) return;
  // The height at x = 0, where both branches meet. For a = 1, b = 3 it is 0.375, and the sides
  // have areas 0.375 / 1 and 0.375 / 3, together 0.5. The derivatives use (dn/da) / n = 2n / a²,
  // and likewise for b.
  const float n = 0.5f * a * b / (a + b);
  if (x < 0.0f) {
    value = n * std::exp(a * x);
    if (deriv) {
      (*deriv)[0] = a * value;
      (*deriv)[1] = value * (2.0f * n / (a * a) + x);
      (*deriv)[2] = value * 2.0f * n / (b * b);
    }
  } else {
    value = n * std::exp(-b * x);
    if (deriv) {
      (*deriv)[0] = -b * value;
      (*deriv)[1] = value * 2.0f * n / (a * a);
      (*deriv)[2] = value * (2.0f * n / (b * b) - x);
    }
  }
}

void Exponential_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float a = p[0];
  if (Refused(!(a > 0.0f), Bad_Decay, value, deriv)) return;
  // The shape jumps from 0 to a at x = 0, and x = 0 itself belongs to the decaying side.
  if (x < 0.0f) {
    value = 0.0f;
    Zero(deriv);
    return;
  }
  value = a * std::exp(-a * x);
  if (deriv) {
    (*deriv)[0] = -a * value;
    (*deriv)[1] = value * (1.0f / a - x);
  }
}

void Gaussian_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float H = p[0];
  if (Refused(!(H > 0.0f), Bad_Width, value, deriv)) return;
  const float H2 = H * H;
  value = (CG / H) * std::exp(-kG * x * x / H2);
  if (deriv) {
    (*deriv)[0] = -2.0f * kG * x * value / H2;
    (*deriv)[1] = (2.0f * kG * x * x / H2 - 1.0f) * value / H;
  }
}

void Hat_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float H = p[0];
  if (Refused(!(H > 0.0f), Bad_Width, value, deriv)) return;
  // Both edges count as inside: H = 4 gives 0.25 from -2 to 2 inclusive. The derivatives describe
  // the flat top only; the jumps at the edges do not enter them.
  const bool inside = x >= -0.5f * H && x <= 0.5f * H;
  value = inside ? 1.0f / H : 0.0f;
  if (deriv) {
    (*deriv)[0] = 0.0f;
    (*deriv)[1] = inside ? -1.0f / (H * H) : 0.0f;
  }
}

void Ikeda_Carpenter_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float a = p[0], b = p[1], R = p[2];
  if (Refused(!(a > 0.0f) || !(b > 0.0f), Bad_Decay, value, deriv)) return;
  // The difference d divides below, cubed in B and to the fourth power in the derivatives, so
  // equal constants have no value here. Its sign is free: either constant may be the larger.
  if (Refused(a == b, " The two decay constants must differ", value, deriv)) return;
  if (x < 0.0f) {
    value = 0.0f;
    Zero(deriv);
    return;
  }
  const float d = a - b;
  // The first three terms of the series of exp(d x). Since eb = exp(d x) ea, diff below is what
  // the series leaves over, times ea. For a = 2, b = 1, x = 1: A = 2.5 and diff = 0.3679 - 0.3383,
  // about 0.0295.
  const float A = 1.0f + d * x + d * d * x * x / 2.0f;
  const float d3 = d * d * d;
  const float B = 2.0f * R * b / d3;
  const float ea = std::exp(-a * x), eb = std::exp(-b * x);
  const float a3h = 0.5f * a * a * a;
  const float diff = eb - A * ea;
  // The x² term carries area 1 - R and the B term area R, so R shares out the intensity without
  // changing the total. At x = 0 both terms vanish.
  value = a3h * ((1.0f - R) * x * x * ea + B * diff);
  if (!deriv) return;
  (*deriv)[0] = a3h * ((1.0f - R) * (2.0f * x - a * x * x) * ea +
                       B * ((a * A - d * (1.0f + d * x)) * ea - b * eb));
  (*deriv)[1] = 3.0f * value / a +
                a3h * (B * (x * (A - 1.0f - d * x) * ea - 3.0f * diff / d) -
                       (1.0f - R) * x * x * x * ea);
  (*deriv)[2] = (R * a * a * a / d3) *
                (b * (x * (1.0f + d * x) * ea - x * eb) + (1.0f + 3.0f * b / d) * diff);
  (*deriv)[3] = a3h * (2.0f * b * diff / d3 - x * x * ea);
}

void Lorentzian_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float H = p[0];
  if (Refused(!(H > 0.0f), Bad_Width, value, deriv)) return;
  const float H2 = H * H, cl = CL / H;
  value = cl / (1.0f + 4.0f * x * x / H2);
  if (deriv) {
    (*deriv)[0] = -2.0f * (4.0f / H2) * x * value * value / cl;
    (*deriv)[1] = (2.0f * (4.0f / H2) * x * x * value / cl - 1.0f) * value / H;
  }
}

void Pseudo_Voigt_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float H = p[0], eta = p[1];
  if (Refused(!(H > 0.0f), Bad_Width, value, deriv)) return;
  const Pv_Parts r = Pv(x, H, eta);
  value = r.f;
  if (deriv) {
    (*deriv)[0] = r.dx;
    (*deriv)[1] = r.dH;
    (*deriv)[2] = r.L - r.G;
  }
}

void Split_Pseudo_Voigt_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float H1 = p[0], H2 = p[1], e1 = p[2], e2 = p[3];
  if (Refused(!(H1 > 0.0f) || !(H2 > 0.0f), Bad_Width, value, deriv)) return;
  // Numerators of height 1 are used on both sides, so the curve is continuous at x = 0, and this
  // one area normalizes them together. Each side adds half the area of a full peak of its own
  // width. With both widths 1 and both mixings 0 the area is 1.0645 and the peak 0.9394, which
  // equals CG.
  const float area = 0.25f * (H1 * (SL * e1 + SG) + H2 * (SL * e2 + SG));
  const bool left = x < 0.0f;
  const float H = left ? H1 : H2, eta = left ? e1 : e2;
  // The side x does not lie on affects the value only through the common area, hence its
  // derivatives are just -value times the change of area, over area.
  const float Ho = left ? H2 : H1, etao = left ? e2 : e1;
  const float Hs = H * H;
  const float g = std::exp(-kG * x * x / Hs);
  const float u = 1.0f + 4.0f * x * x / Hs;
  const float l = 1.0f / u;
  value = ((1.0f - eta) * g + eta * l) / area;
  if (!deriv) return;
  const float dnum_dx = (1.0f - eta) * g * (-2.0f * kG * x / Hs) - eta * (8.0f * x / Hs) * l * l;
  const float dnum_dH = (1.0f - eta) * g * (2.0f * kG * x * x / (Hs * H)) +
                        eta * (8.0f * x * x / (Hs * H)) * l * l;
  // Quotient rule: the width changes both numerator and area. Results are worked out as "this
  // side" and "other side" and put back in parameter order at the end.
  const float dH_side = (dnum_dH - value * 0.25f * (SL * eta + SG)) / area;
  const float dH_other = -value * 0.25f * (SL * etao + SG) / area;
  const float de_side = (l - g - value * SL_Quarter * H) / area;
  const float de_other = -value * SL_Quarter * Ho / area;
  (*deriv)[0] = dnum_dx / area;
  (*deriv)[1] = left ? dH_side : dH_other;
  (*deriv)[2] = left ? dH_other : dH_side;
  (*deriv)[3] = left ? de_side : de_other;
  (*deriv)[4] = left ? de_other : de_side;
}

void TCH_Pseudo_Voigt_Profile_Der(float x, Params p, float& value, Derivs deriv) {
  const float hg = p[0], hl = p[1];
  // One width may be zero, giving a nearly pure or pure shape, but not both, as H would then be
  // zero.
  if (Refused(hg < 0.0f || hl < 0.0f || !(hg + hl > 0.0f), Bad_Width, value, deriv)) return;
  const float H = TCH_Width(hg, hl);
  const float q = hl / H;
  // The mixing is worked out here with the coefficients of TCH_Mixing, because the derivative must
  // know whether the floor was applied. The two places have to stay equal.
  const float eta_raw = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
  const float eta = eta_raw < 1.0e-6f ? 1.0e-6f : eta_raw;
  const Pv_Parts r = Pv(x, H, eta);
  value = r.f;
  if (!deriv) return;
  const float H4 = H * H * H * H;
  const float g2 = hg * hg, l2 = hl * hl;
  // H is the fifth root of the sum in TCH_Width, so dH is the sum's derivative over 5 H⁴. A change
  // of coefficients there must be carried into both expressions.
  const float dH_dG = 0.2f * (5.0f * g2 * g2 + 10.77076f * g2 * hg * hl + 7.28529f * g2 * l2 +
                              8.94326f * hg * l2 * hl + 0.07842f * l2 * l2) / H4;
  const float dH_dL = 0.2f * (2.69269f * g2 * g2 + 4.85686f * g2 * hg * hl +
                              13.41489f * g2 * l2 + 0.31368f * hg * l2 * hl + 5.0f * l2 * l2) / H4;
  // The mixing held at its floor does not move.
  const float deta_dq = eta_raw < 1.0e-6f ? 0.0f : 1.36603f - 0.95438f * q + 0.33348f * q * q;
  // This is df/deta. The width derivatives are total ones: hg and hl act through H at fixed eta,
  // and again through q = hl / H, which moves eta.
  const float lg = r.L - r.G;
  (*deriv)[0] = r.dx;
  (*deriv)[1] = r.dH * dH_dG - (q / H) * dH_dG * deta_dq * lg;
  (*deriv)[2] = r.dH * dH_dL + (1.0f / H) * (1.0f - q * dH_dL) * deta_dq * lg;
}

// ---------------------------------------------------------------------------
// The value forms.

#define ORBX_VALUE_FORM(name)             \
  float name(float x, Params p) {         \
    float v = 0.0f;                       \
    name##_Der(x, p, v);                  \
    return v;                             \
  }
// Each value form runs its derivative form without a vector, so it shares the checks and the error
// state, and refused parameters give 0. Pseudo_Voigt_Profile is absent from the list because it is
// written out below.
ORBX_VALUE_FORM(BackToBack_Exp_Profile)
ORBX_VALUE_FORM(Exponential_Profile)
ORBX_VALUE_FORM(Gaussian_Profile)
ORBX_VALUE_FORM(Hat_Profile)
ORBX_VALUE_FORM(Ikeda_Carpenter_Profile)
ORBX_VALUE_FORM(Lorentzian_Profile)
ORBX_VALUE_FORM(Split_Pseudo_Voigt_Profile)
ORBX_VALUE_FORM(TCH_Pseudo_Voigt_Profile)
#undef ORBX_VALUE_FORM

// The pattern's hot loop calls this one: no derivative vector, no checks
// beyond the width.
float Pseudo_Voigt_Profile(float x, Params p) {
  const float H = p[0], eta = p[1];
  if (!(H > 0.0f)) {
    Profile_Error = true;
    Profile_Error_Message = Bad_Width;
    return 0.0f;
  }
  // The same formula as in Pv, without the derivative terms; a change to either must be made in
  // both, or value and derivatives no longer match.
  const float H2 = H * H;
  const float G = (CG / H) * std::exp(-kG * x * x / H2);
  const float L = (CL / H) / (1.0f + 4.0f * x * x / H2);
  return (1.0f - eta) * G + eta * L;
}

}  // namespace Profile_Shape_Functions
