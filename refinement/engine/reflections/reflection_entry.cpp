// Set_Reflection_Entry: one scattering vector of a phase as an entry of a
// powder pattern.
#include <cmath>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/structure_factors/structure_factors.h"
#include "engine_reflection_lists_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/kit_math.h"

namespace Reflection_Lists {

namespace {

using namespace Data_Model;
namespace Slot = Phase_Slot;
namespace G_Slot = Global_Slot;
namespace Profile = Data_Model::Profile;
namespace X_Unit = Data_Model::X_Unit;

// Turns one candidate scattering vector into one row of the pattern's reflection arrays. The
// position comes first; a vector that fails the limits leaves before its number is claimed. An
// accepted one then gets its codes, intensity factor, instrumental terms, widths and shape, and
// finally, for generated lists of profile matching, a starting intensity. The order matters: the
// widths read the instrumental terms, and the starting intensity reads the factor, the width and
// the position. The entry context carries the running number and the limits in, and the factor,
// position and reflection density back to the caller.
constexpr float Deg = ORBX_Kit::Radians_To_Degrees_sp;  // degrees per radian
constexpr float Eight_Ln2 = 5.545177f;  // 8 ln 2: sigma^2 = H^2 / (8 ln 2)
constexpr float Two_Pi = ORBX_Kit::Two_Pi_sp;

// The position of an entry and the angle terms of its widths.
struct Geometry {
  float m = 0.0f;  // main term of the position (REFS row 2)
  float x = 0.0f;  // the position with the zero, displacement and shift
  float sin2 = 0.0f, sin_t = 0.0f, cos_t = 0.0f, tan_t = 0.0f;
  float d = 0.0f;
  // Density of reflections at this position, the context's rho times an angle or d term. It stays
  // 0 for Q and 1/d data, where the estimate of starting intensities then divides by 1.
  float rho_x = 0.0f;
  float switch_n = 1.0f;  // epithermal share of a two-regime time-of-flight pattern
};

// Rounds to the nearest integer, halves away from zero, so a component of 0.3 counts as 0 and one
// of 0.5 as 1.
int Rounded(float v) { return static_cast<int>(std::lround(v)); }

// The layer term of a layered structure and whether the entry lies on the
// layer axis with an index that the supercell order divides.
float Layer_Term(const Phase_Record& ph, const std::array<float, 3>& H, float inv_d,
                 bool& on_axis_multiple) {
  // Cleared before the first return, so a phase without a layer axis leaves false and gets a layer
  // factor of 1.
  on_axis_multiple = false;
  const int axis = ph.Layer_Axis;
  if (axis < 1 || axis > 3) return 0.0f;
  // The other two axes follow cyclically: axis 3 gives a = 2, b = 0, c = 1.
  const int a = axis - 1, b = axis % 3, c = (axis + 1) % 3;
  const int order = ph.Supercell_Order;
  const bool off_axis =
      Rounded(H[static_cast<std::size_t>(b)]) != 0 || Rounded(H[static_cast<std::size_t>(c)]) != 0;
  // The test order > 0 also guards the modulo against division by zero. With order 4, index 8 on
  // the axis is a multiple and index 6 is not.
  if (!off_axis && order > 0 && Rounded(H[static_cast<std::size_t>(a)]) % order == 0)
    on_axis_multiple = true;
  // Vectors on the axis get no layer broadening; they can only set the flag above.
  if (!off_axis) return 0.0f;
  const float star = ph.Phase_Cell.recip_lengths[static_cast<std::size_t>(a)];
  // The result keeps the sign of the index. The width formulas square it, so the sign has no
  // effect there.
  return H[static_cast<std::size_t>(a)] * star * star / inv_d;
}

}  // namespace

// Each false return comes before ctx.n moves, so the next candidate reuses the same entry number.
// Once ctx.n is set the function fills the row and returns true, and the caller may then take
// ctx.n as the index of the new entry.
bool Set_Reflection_Entry(Data_Model::Engine_Records& R, const Entry_Candidate& e,
                          Entry_Context& ctx) {
  const int p = ctx.pattern, f = ctx.phase, w = e.component;
  Pattern_Record& pat = Pattern(R, p);
  Phase_Record& ph = Phase(R, f);
  Phase_Pattern_Record& pp = Phase_Pattern(R, f, p);
  Dynamic_Arrays& A = Arrays();
  const auto& v = pp.Phase_Values;
  const auto& res = pat.Resolution;

  const float s = e.s, s2 = s * s, inv_d2 = 4.0f * s2, inv_d = 2.0f * s;
  const float lambda = w == 2 ? pat.Lambda2 : pat.Lambda1;
  const float zero = pat.GLB_Value[G_Slot::Zero] + res.Zero_i;
  const int unit = pat.IXUNIT;
  // Provisional number: Peak_Shift needs it before the position is known, but ctx.n takes it only
  // after the range test.
  const int entry = ctx.n + 1;

  // ---- position ----
  Geometry g;
  g.d = inv_d > 0.0f ? 1.0f / inv_d : 0.0f;
  if (unit == X_Unit::Two_Theta) {
    // s is sin(theta)/lambda, so this is sin^2(theta): s = 0.25 with lambda = 1.54 gives 0.385^2 =
    // 0.148.
    g.sin2 = s2 * lambda * lambda;
    // The lower bound drops the zero vector and keeps tan_t above 0, which the split profile needs
    // when it divides by tan^2. The upper bound drops vectors this wavelength cannot reach, and
    // keeps 1 - sin2 positive for the roots below.
    if (g.sin2 < 1e-10f || g.sin2 >= 1.0f) return false;
    g.tan_t = std::sqrt(g.sin2 / (1.0f - g.sin2));
    g.cos_t = std::sqrt(1.0f - g.sin2);
    g.sin_t = std::sqrt(g.sin2);
  }
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
  const Real33 metric = Profiles::Phase_Metric(calc, f);
  float q = 0.0f;
  // Q and 1/d data get no peak shift, so q stays 0 for them.
  if (unit == X_Unit::Two_Theta || unit == X_Unit::Time_Of_Flight || unit == X_Unit::Energy) {
    // The shift is driven by tan(theta), d or 1/d, according to the unit of the pattern.
    const float angle_term = unit == X_Unit::Two_Theta        ? g.tan_t
                             : unit == X_Unit::Time_Of_Flight ? g.d
                                                              : inv_d;
    Profiles::Peak_Shift(calc, entry, w, e.H[0], e.H[1], e.H[2], f, angle_term, q, inv_d2, metric,
                         nullptr);
  }
  float D = 0.0f;
  // Set when the zeros are already blended into the main term, so that the sum for g.x does not
  // add the zero again.
  bool zero_in_m = false;
  switch (unit) {
    case X_Unit::Two_Theta: {
      // The angle before the shift q. The displacement terms below use this value and not g.m;
      // dividing it by Deg gives radians again.
      const float two_theta = 2.0f * std::atan(g.tan_t) * Deg;
      g.m = two_theta + q;
      const float s2t = std::sin(two_theta / Deg);
      const float P1 = pat.GLB_Value[G_Slot::SyCos], P2 = pat.GLB_Value[G_Slot::SySin];
      // The flag selects the angle of the second term: cos(2theta) when it is set, cos(theta)
      // otherwise.
      D = pat.Job_Ilo_Flag ? P1 * s2t + P2 * std::cos(two_theta / Deg) : P1 * s2t + P2 * g.cos_t;
      g.rho_x = ctx.rho * g.sin2 * g.cos_t;
      break;
    }
    case X_Unit::Time_Of_Flight:
      g.m = pat.Dtt1_Eff * g.d;
      // The quadratic term goes into D and not into the main term, so REFS row 2 holds only the
      // part linear in d.
      D = pat.Dtt2_Eff * g.d * g.d + q;
      g.rho_x = ctx.rho / (g.d * g.d * g.d * g.d);
      if (pat.NPROF == Profile::Tof_Btb_Gauss_Crossover) {
        // The epithermal and thermal branches, joined by the error function
        // about the cross-over.
        const float wc = pat.GLB_Value[G_Slot::Cross_Width] + res.wcross_i;
        const float xc = pat.GLB_Value[G_Slot::Cross_Over] + res.xcross_i;
        const float zt = pat.GLB_Value[G_Slot::Zero_Thermal] + res.Zerot_i;
        // For a positive width wc, 1/d far above the cross-over gives a share near 1 (epithermal),
        // far below it near 0 (thermal), and exactly at it 0.5.
        g.switch_n = 0.5f * ORBX_Peak_Shapes::Erfc_Approx(wc * (xc - inv_d));
        // Each branch brings its own zero, weighted by its share, which is why the common zero
        // must stay out of g.x.
        g.m = g.switch_n * (zero + pat.Dtt1_Eff * g.d) +
              (1.0f - g.switch_n) * (zt + pat.Dtt1t_Eff * g.d - pat.Dtt2t_Eff / g.d);
        // Replaces the D set above: the quadratic term has no part in the two-branch position, and
        // only the shift remains.
        D = q;
        zero_in_m = true;
      }
      break;
    case X_Unit::Energy:
      g.m = pat.Dtt1_Eff / g.d;
      D = pat.Dtt2_Eff / (g.d * g.d) + q;
      g.rho_x = ctx.rho / (g.d * g.d);
      break;
    case X_Unit::Q:
      g.m = Two_Pi / g.d;
      break;
    case X_Unit::Inverse_D:
      g.m = 1.0f / g.d;
      break;
    default:
      return false;
  }
  // The limits are tested on this full position, while the rows and widths below use the main term
  // g.m.
  g.x = (zero_in_m ? 0.0f : zero) + D + g.m;

  const bool vectors = ph.Nvk > 0;
  // A generated list of a phase with propagation vectors skips the range test, so its entries may
  // lie outside the limits. File lists are tested even then.
  if ((!vectors || ctx.from_file) && (g.x > ctx.xmax || g.x < ctx.xmin)) return false;
  ctx.n = entry;

  // ---- codes ----
  if (e.origin) {
    // An origin satellite has no indices of its own in the code, only phase and component; its
    // vector number goes into IHKL as for other entries.
    A.IREFS(entry, p) = Reflection_Terms::Encode_Origin_Satellite(f, w);
    A.MLT(entry, p) = ph.Nvk_Pair_Flag == "Y" ? 1 : 2;
  } else {
    // The sign multiplies all three indices, so the code names the reflection actually used, for
    // example (-1, 0, -2) for (1, 0, 2) with sign -1.
    A.IREFS(entry, p) = Reflection_Terms::Encode_Reflection(
        {f, w, e.sign * e.h[0], e.sign * e.h[1], e.sign * e.h[2]});
    A.MLT(entry, p) = e.mult;
  }
  A.IHKL(entry, p) = e.v;
  Reflection_Work_Record& work = Reflection_Work(R);
  for (int c = 0; c < 3; ++c) work.H[c + 1] = e.H[static_cast<std::size_t>(c)];
  // The indices as encoded, with zeros for an origin satellite. Special reflections are matched
  // against this set, so sign and vector number must agree as well.
  const std::array<int, 4> own{e.origin ? 0 : e.sign * e.h[0], e.origin ? 0 : e.sign * e.h[1],
                               e.origin ? 0 : e.sign * e.h[2], e.v};
  // The work record counts from 1. Indices takes the signed set, while Origin keeps the indices of
  // the candidate without the sign.
  for (int c = 0; c < 4; ++c) {
    work.Indices[c + 1] = own[static_cast<std::size_t>(c)];
    work.Origin[c + 1] = c < 3 ? e.h[static_cast<std::size_t>(c)] : e.v;
  }
  // Special reflections: the last match wins.
  for (int k = 1; k <= pp.Nsp_Ref && k <= static_cast<int>(pp.Special_Reflections.size()); ++k) {
    const Special_Reflection_Record& sp = pp.Special_Reflections[static_cast<std::size_t>(k - 1)];
    if (own == std::array<int, 4>{sp.h, sp.k, sp.l, sp.nvk}) {
      A.SPEC_REF(entry, p) = true;
      // Number of the first parameter slot of this special reflection. The offset skips those of
      // earlier phases: with offset 2 and k = 1, two blocks of slots are passed after the phase
      // parameters.
      A.ICOD(entry, p) = ph.Phase_Param_Count +
                            Slot::Special_Reflection_Slots * (ctx.sp_ref_offset + k - 1) + 1;
    }
  }

  // ---- intensity factor ----
  float factor = 0.0f;
  // The third quantity differs by unit, sin^2(theta) for angles and d otherwise, the same choice
  // as in REFS row 4.
  Reflection_Terms::Lorentz_Polar_Absorption(R, f, p, unit == X_Unit::Two_Theta ? g.sin2 : g.d,
                                             g.sin_t, g.cos_t, g.m, factor, w);

  // ---- instrumental terms ----
  A.GGI(entry, p) = A.CCI(entry, p) = A.ALFI(entry, p) = A.BETI(entry, p) = 0.0f;
  if (pat.IRESO != Resolution_Kind::None) {
    // Energy data share the constant-wavelength function by passing E^2 and E in the places of
    // tan^2 and tan, with a cosine of 1. Time-of-flight data call theirs only when a look-up table
    // exists.
    if (unit == X_Unit::Two_Theta)
      Instrumental_Widths_CW(R, p, w, entry, g.m, g.tan_t * g.tan_t, g.tan_t, g.cos_t);
    else if (unit == X_Unit::Energy)
      Instrumental_Widths_CW(R, p, w, entry, g.m, g.m * g.m, g.m, 1.0f);
    else if (unit == X_Unit::Time_Of_Flight && (res.SigGam_Table || res.AlfBet_Table))
      Instrumental_Widths_TOF(R, p, entry, g.d);
  }

  // ---- widths ----
  float SG = 0.0f, SL = 0.0f;
  Profiles::STRAIN(calc, entry, e.H[0], e.H[1], e.H[2], f, SG, inv_d2, metric, nullptr);
  Profiles::Size_Broadening(calc, entry, w, e.H[0], e.H[1], e.H[2], f, SL, inv_d2, metric, nullptr);
  bool layer_multiple = false;
  const float t = Layer_Term(ph, e.H, inv_d, layer_multiple);
  // xi divides the strain between the two parts: (1 - xi)^2 SG joins the squared Gaussian width
  // and xi sqrt(SG) the Lorentzian one. With xi = 0.25 and SG = 0.04 these are 0.0225 and 0.05.
  const float xi = v[Slot::Lorentz_Strain], IG = v[Slot::GauSiz];
  // The second wavelength has its own U, V, W only when Lambda2_UVW is 1; otherwise both
  // components share the first set.
  const bool own_uvw = w == 2 && pat.Lambda2_UVW == 1;
  const float U = v[own_uvw ? Slot::U2 : Slot::U], V = v[own_uvw ? Slot::V2 : Slot::V],
              W = v[own_uvw ? Slot::W2 : Slot::W];
  const float X = v[Slot::X], Y = v[Slot::Y];
  const int npr = pp.Npr;
  const float root_sg = std::sqrt(std::max(0.0f, SG));
  const float ggi = A.GGI(entry, p), cci = A.CCI(entry, p);
  auto& refs = A.REFS;
  // Merges a Gaussian and a Lorentzian full width into one total width, stored in REFS row 1, and
  // a mixing share, stored in GAM.
  const auto tch = [&](float gauss_fwhm, float hl) {
    float H = 0.0f, eta = 0.0f;
    Profiles::Tch_Eta(gauss_fwhm, hl, H, eta);
    A.GAM(entry, p) = eta;
    refs(entry, 1, p) = H;
  };
  // A polynomial that turns negative gives width 0 instead of a NaN.
  const auto root = [](float x2) { return x2 < 0.0f ? 0.0f : std::sqrt(x2); };
  if (unit == X_Unit::Two_Theta) {
    const float t2 = g.tan_t * g.tan_t, c2 = g.cos_t * g.cos_t;
    if (npr == Profile::Tch_Pseudo_Voigt) {
      const float layer = t * (360.0f / 3.14159265f) * lambda;
      // Gaussian parts add as squares: strain follows tan^2, while size and the layer term follow
      // 1/cos^2.
      const float hg2 = (U + (1.0f - xi) * (1.0f - xi) * SG) * t2 + V * g.tan_t + W + IG / c2 +
                        ggi + layer * layer / c2;
      // Lorentzian parts add linearly: size follows 1/cos and strain follows tan.
      const float hl = (Y + SL) / g.cos_t + cci + (X + xi * root_sg) * g.tan_t;
      A.HALFG(entry, p) = root(hg2);
      A.HALFL(entry, p) = hl;
      tch(A.HALFG(entry, p), hl);
    } else if (npr == Profile::Split_Pseudo_Voigt) {
      const float two_theta = g.m;
      // The split profile keeps two widths, the left one in REFS row 1 and the right one in HALFL.
      float left2 = (U + SG) * t2 + V * g.tan_t + W + IG / c2;
      float right2 = (v[Slot::Ur] + SG) * t2 + v[Slot::Vr] * g.tan_t + v[Slot::Wr] + IG / c2;
      // The extra 1/tan^2 term goes to one side only: the left up to 90 degrees, the right above.
      if (two_theta <= 90.0f) left2 += v[Slot::Extra1] / t2;
      if (two_theta > 90.0f) right2 += v[Slot::Extra2] / t2;
      A.HALFL(entry, p) = root(right2);
      refs(entry, 1, p) = root(left2);
    } else {
      refs(entry, 1, p) = root((U + SG) * t2 + V * g.tan_t + W + IG / c2);
    }
  } else if (unit == X_Unit::Time_Of_Flight) {
    const float d = g.d, d2 = d * d;
    // For time-of-flight data the U, V, W slots serve as the sigma coefficients, to which the
    // instrument's values are added; Gaussian size joins the d^4 term.
    const float sig2 = U + res.Sig2_i + IG, sig1 = V + res.Sig1_i, sig0 = W + res.Sig0_i;
    const float gam2 = v[Slot::Ur] + res.Gamma2_i,
                gam1 = v[Slot::Vr] + res.Gamma1_i + v[Slot::LSiz],
                gam0 = v[Slot::Wr] + res.Gamma0_i;
    // Nested form of sig2 d^4 + (sig1 + strain) d^2 + sig0 + ggi. With coefficients 1, 2, 3, d = 2
    // and no strain or ggi this is (4 + 2) * 4 + 3 = 27.
    float var = ((sig2 * d2 + sig1 + (1.0f - xi) * (1.0f - xi) * SG) * d2) + sig0 + ggi;
    if (npr == Profile::Tch_Pseudo_Voigt) {
      const float tp = t * pat.Dtt1_Eff * d;
      // The layer term is a full width, so it is divided by 8 ln 2 before it joins the variance.
      var += tp * tp / Eight_Ln2;
    }
    // The instrumental Lorentzian term of a look-up table joins the width,
    // as in 2theta and energy data (the table replaces the gamma
    // coefficients, which the report sets to 0).
    const float hl = (gam2 + SL) * d2 + (gam1 + xi * root_sg) * d + gam0 + cci;
    // For time-of-flight data HALFG holds the variance, not a full width as in the other units; it
    // is stored without a clamp, and only the width passed on below is held at 0 or more.
    A.HALFG(entry, p) = var;
    A.HALFL(entry, p) = hl;
    tch(std::sqrt(std::max(0.0f, Eight_Ln2 * var)), hl);
    if (npr == Profile::Tch_Pseudo_Voigt) {
      refs(entry, 5, p) = refs(entry, 6, p) = 0.0f;
    } else {
      // Below this profile number the slots are not read as rise and decay coefficients, and the
      // instrument's part is left out with them.
      const bool shape = npr >= Profile::Numerical;
      const auto term = [&](int slot, float inst) { return shape ? v[slot] + inst : 0.0f; };
      const float a0 = term(Slot::Asy1, res.Alpha0_i), b0 = term(Slot::Asy2, res.Beta0_i);
      const float a1 = term(Slot::Asy3, res.Alpha1_i), b1 = term(Slot::Asy4, res.Beta1_i);
      const float a0t = term(Slot::Alph0t, res.Alpha0t_i), b0t = term(Slot::Beta0t, res.Beta0t_i);
      const float a1t = term(Slot::Alph1t, res.Alpha1t_i), b1t = term(Slot::Beta1t, res.Beta1t_i);
      const float n = g.switch_n;
      if (pat.NPROF == Profile::Tof_Btb_Gauss) {
        // This profile stores the sums directly; the next two store reciprocals.
        refs(entry, 5, p) = a0 + a1 / d + A.ALFI(entry, p);
        refs(entry, 6, p) = b0 + b1 / (d2 * d2) + A.BETI(entry, p);
      } else if (pat.NPROF == Profile::Tof_Btb_Gauss_Crossover) {
        // The blend uses the same share as the position. With n = 1 it reduces to 1 / (a0 + a1 d).
        refs(entry, 5, p) = 1.0f / (n * (a0 + a1 * d) + (1.0f - n) * (a0t - a1t / d));
        refs(entry, 6, p) = 1.0f / (n * (b0 + b1 * d) + (1.0f - n) * (b0t - b1t / d));
      } else if (pat.NPROF == Profile::Tof_Btb_Pseudo_Voigt) {
        // The table's term is added after the reciprocal, so it is on the scale of the stored row
        // and not of the coefficients.
        refs(entry, 5, p) = 1.0f / (a0 + a1 * pat.GLB_Value[G_Slot::Lambda] * d) + A.ALFI(entry, p);
        refs(entry, 6, p) = 1.0f / b0 + A.BETI(entry, p);
      }
    }
  } else if (unit == X_Unit::Energy) {
    const float E = g.m;
    if (npr == Profile::Tch_Pseudo_Voigt) {
      const float hg2 = ((U + (1.0f - xi) * (1.0f - xi) * SG) * E + V) * E + W + IG + ggi;
      const float hl = Y + SL + cci + (X + xi * root_sg) * E;
      A.HALFG(entry, p) = root(hg2);
      A.HALFL(entry, p) = hl;
      tch(A.HALFG(entry, p), hl);
    } else {
      refs(entry, 1, p) = root(((U + SG) * E + V) * E + W + IG + SL);
    }
  } else {
    // Q and 1/d data: the width of a profile of the scattering vector (the
    // same for profile 7, whose Gaussian width it is, with no Lorentzian).
    float h = std::abs(U * inv_d2 + (V + SG) * inv_d + W + IG + SL);
    // The width was formed on the 1/d scale, and Q is 2 pi / d.
    if (unit == X_Unit::Q) h *= Two_Pi;
    refs(entry, 1, p) = h;
    if (npr == Profile::Tch_Pseudo_Voigt) {
      A.HALFG(entry, p) = h;
      A.HALFL(entry, p) = 0.0f;
      A.GAM(entry, p) = 0.0f;
    }
  }

  // Hands back what the file reader needs to set or rescale its own intensities.
  ctx.factor = factor, ctx.x = g.x, ctx.rho_x = g.rho_x;

  // ---- common rows ----
  refs(entry, 2, p) = g.m;
  const float layer_factor = layer_multiple ? static_cast<float>(ph.Supercell_Order) : 1.0f;
  // Entries from a file take no vector factor, but the supercell order still applies to multiples
  // on the layer axis.
  refs(entry, 3, p) =
      factor * (ctx.from_file ? 1.0f : static_cast<float>(ctx.vector_factor)) * layer_factor;
  // Correct_Orientation takes the square root of this row to get sin(theta) back.
  refs(entry, 4, p) = unit == X_Unit::Two_Theta ? g.sin2 : g.d;

  // ---- starting intensities of profile matching ----
  if (std::abs(ph.JBT) == Phase_Job::Profile_Matching_Scale && !ctx.from_file) {
    if (ph.Nat > 0) {
      float f2 = 0.0f;
      Structure_Factors::Object_Phase_Sf(calc, entry, f, ph.Nsym, ph.Nat, ctx.atom_offset, ph.Cen,
                                         e.H, s2, f2);
      A.FF(entry, p) = f2;
    } else {
      // Passed to the call but not read afterwards; the estimate below takes its correction from
      // A.CORR.
      float intensity = 1.0f;
      if (unit == X_Unit::Time_Of_Flight)
        Reflection_Terms::Pref_Orient_Tof(calc, entry, f, inv_d2, s2, e.H[0], e.H[1], e.H[2],
                                          metric, intensity, false);
      else if (unit == X_Unit::Energy)
        Reflection_Terms::Pref_Orient_Energy(calc, entry, f, inv_d2, s2, e.H[0], e.H[1], e.H[2],
                                             metric, intensity, false);
      else
        Reflection_Terms::Pref_Orient_Cw(calc, w, entry, f, inv_d2, s2, e.H[0], e.H[1], e.H[2],
                                         metric, g.sin_t, intensity, false);
      // An index of 0 or less means no usable data point, and the height is then 0.
      const int i = Internal::Point_Index(R, p, g.x);
      const float height = i > 0 ? std::abs(A.Y(i, p) - A.BK(i, p)) : 0.0f;
      const float denominator =
          factor * v[Slot::Scale] * A.CORR(entry, p) * static_cast<float>(A.MLT(entry, p));
      // Height times width approximates a peak area, shared among rho_x overlapping reflections
      // but never raised by a density below 1. Height 200 and width 0.1 give 5 at density 4 and 20
      // at density 0.5; the floor 0.001 keeps the start positive.
      const float ff = std::max(height * refs(entry, 1, p) / std::max(1.0f, g.rho_x), 0.001f);
      // The area is brought to the scale of F^2; with a zero divisor it is stored undivided.
      A.FF(entry, p) = denominator != 0.0f ? ff / denominator : ff;
    }
  }
  return true;
}

bool Set_Reflection_Entry(const Entry_Candidate& e, Entry_Context& ctx) {
  return Set_Reflection_Entry(Data_Model::Records(), e, ctx);
}

}  // namespace Reflection_Lists
