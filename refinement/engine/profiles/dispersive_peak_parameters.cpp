// Position, widths, exponentials, intensity and derivative coefficients of
// one reflection of a time-of-flight or energy-dispersive pattern, once per
// cycle.
//
// Time of flight: the Gaussian variance grows with d^2 and d^4, the
// Lorentzian width with d and d^2, and the rise and decay constants of the
// moderator follow the law of the phase's profile (9 back-to-back
// exponentials, 10 the same with an epithermal/thermal cross-over, 13 the
// moderator with a storage term, 7 a plain pseudo-Voigt).  Energy: the
// widths are quadratic in E0 = StE1/d.
//
// Every coefficient stored is I_c times the derivative, by the refined
// parameter, of the one profile quantity the parameter moves: the peak
// position (one sign for every profile: +dT/dp), the Gaussian variance (or
// the squared Gaussian width of energy data), the Lorentzian width, the
// exponentials, or the intensity itself.  The point sum multiplies it by
// the logarithmic derivative of the profile by that quantity.
#include <algorithm>
#include <cmath>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_messages.h"
#include "engine_profiles_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Profiles {

namespace {

namespace Slot = Data_Model::Phase_Slot;
namespace G_Slot = Data_Model::Global_Slot;
namespace Profile = Data_Model::Profile;

constexpr float Fwhm_Per_Sigma = 2.35482f;  // sqrt(8 ln 2)
// The square of Fwhm_Per_Sigma, 2.35482 * 2.35482 = 5.545: a squared full width divided by it is a
// variance.
constexpr float Eight_Ln2 = 5.5451775f;
// Time of flight: the isotropic Lorentzian strain and size terms (LStr,
// LSiz) in the slots of EtaRght0 and X-Rght.
constexpr int LStr = Slot::Eta0_Right, LSiz = Slot::X_Right;

// What both kinds of data share (the caller has cleared the derivatives
// and the reflection's stored terms): the decoded reflection, its real indices,
// 1/d^2 and the broadening and shift terms.
struct Reflection_Start {
  // The phase, the wavelength number and the number of the propagation vector; kv = 0 means the
  // reflection has none.
  int n = 0, w = 1, kv = 0;
  float hr[3] = {};
  float Q = 0, d = 0;
  Real33 metric{};
  float vs = 0, ys = 0, shift = 0;
  // Filled only when some parameter is refined, and otherwise left at zero.
  Model_Derivatives dstrain{}, dsize{}, dshift{};
};

// Returns false for a phase out of range, a phase that does not contribute, or a Q that is not
// positive; the callers then return at once, so the reflection's REFS and widths keep what they
// held. `energy` changes only the argument given to Peak_Shift, 1/d instead of d.
bool Start_Reflection(const Pattern_Calculation& c, int i, Cycle_State& st, Reflection_Start& r,
                      bool energy) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const std::size_t row = static_cast<std::size_t>(i - 1);
  const Reflection_Code code = Decode_Reflection(A.IREFS(i, p));
  r.n = code.phase;
  r.w = code.wavelength;
  if (r.n < 1 || r.n > Data_Model::NPHT) return false;
  if (c.phase_patterns[r.n].Phase_Contributes == 0) return false;
  const Data_Model::Phase_Record& ph = c.phases[r.n];
  // Cleared here because the width code below does not set these members on each path; what it
  // skips must read as zero and not as the value of an earlier cycle.
  st.stored_angles[row] = {};
  r.hr[0] = static_cast<float>(code.h);
  r.hr[1] = static_cast<float>(code.k);
  r.hr[2] = static_cast<float>(code.l);
  r.kv = A.IHKL(i, p);
  // The indices become fractional: (1, 0, 0) with the vector (0, 0, 0.5) gives (1, 0, 0.5). This
  // must come before Q, which is computed from the shifted indices.
  if (r.kv != 0)
    for (int j = 0; j < 3; ++j) r.hr[j] += ph.Kvec_Values(r.kv, j + 1);
  const auto& v = c.phase_patterns[r.n].Phase_Values;
  const float* h = r.hr;
  // The mixed coefficients already contain their factor 2, and their order is kl, hl, hk. For a
  // cubic cell of edge 4 the first three are 0.0625 and the others 0, so (1, 1, 0) gives Q = 0.125
  // and d = 2.83.
  r.Q = v[Slot::Metric(1)] * h[0] * h[0] + v[Slot::Metric(2)] * h[1] * h[1] +
        v[Slot::Metric(3)] * h[2] * h[2] + v[Slot::Metric(4)] * h[1] * h[2] +
        v[Slot::Metric(5)] * h[0] * h[2] + v[Slot::Metric(6)] * h[0] * h[1];
  // Written as a negation so that a NaN from a bad cell is refused as well as zero and negative
  // values. The root and the division that follow need Q > 0.
  if (!(r.Q > 0.0f)) return false;
  r.d = 1.0f / std::sqrt(r.Q);
  r.metric = Phase_Metric(c, r.n);
  // Null pointers tell the three model functions that no derivatives are wanted.
  const bool want = c.global.NREF_Count > 0;
  STRAIN(c, i, h[0], h[1], h[2], r.n, r.vs, r.Q, r.metric, want ? &r.dstrain : nullptr);
  Size_Broadening(c, i, r.w, h[0], h[1], h[2], r.n, r.ys, r.Q, r.metric,
                  want ? &r.dsize : nullptr);
  Peak_Shift(c, i, r.w, h[0], h[1], h[2], r.n, energy ? 1.0f / r.d : r.d, r.shift, r.Q, r.metric,
             want ? &r.dshift : nullptr);
  return true;
}

// I_c dT/dQ-coefficient of the metric and of the propagation vector's
// components: g = I_c dT/dQ, with dQ/dA = h^2 ... dQ/dF = h k.
void Add_Metric_Terms(const Pattern_Calculation& c, const Reflection_Start& r, float g) {
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[r.n];
  const auto& v = pp.Phase_Values;
  const float* h = r.hr;
  const auto add = [&](int slot, float d) { Add_Phase_Derivative(c.deriv, pp, slot, d); };
  // Without a propagation vector the indices are fixed, so each derivative of Q by a coefficient
  // is just the product of indices that the coefficient multiplies.
  if (r.kv == 0) {
    add(Slot::Metric(1), g * h[0] * h[0]);
    add(Slot::Metric(2), g * h[1] * h[1]);
    add(Slot::Metric(3), g * h[2] * h[2]);
    add(Slot::Metric(4), g * h[1] * h[2]);
    add(Slot::Metric(5), g * h[0] * h[2]);
    add(Slot::Metric(6), g * h[0] * h[1]);
    return;
  }
  const Data_Model::Phase_Record& ph = c.phases[r.n];
  // The vector is added to the indices, so the derivative of Q by one of its components equals
  // that by the index: 2 A h + F k + E l for the first. The mixed terms carry no 2 because it is
  // inside their coefficients.
  const float dk[3] = {
      g * (2 * v[Slot::Metric(1)] * h[0] + v[Slot::Metric(6)] * h[1] + v[Slot::Metric(5)] * h[2]),
      g * (v[Slot::Metric(6)] * h[0] + 2 * v[Slot::Metric(2)] * h[1] + v[Slot::Metric(4)] * h[2]),
      g * (v[Slot::Metric(5)] * h[0] + v[Slot::Metric(4)] * h[1] + 2 * v[Slot::Metric(3)] * h[2])};
  for (int e = 1; e <= 3; ++e)
    Add_Derivative(c.deriv, ph.Kvec_Numbers(r.kv, e), ph.Kvec_Codes(r.kv, e), dk[e - 1]);
}

void Add_Shift_Model_Terms(const Pattern_Calculation& c, const Reflection_Start& r, float I) {
  if (c.phases[r.n].ModS != 0) Add_Shift_Derivatives(c.deriv, c.phase_patterns[r.n], r.dshift, I);
}

// The reflection's stored terms: those of c.deriv, then the intensity
// terms of its refined propagation vector (`ratio` I_c over the
// structure-factor intensity).
void Store_Terms(const Pattern_Calculation& c, int i, Cycle_State& st, const Reflection_Start& r,
                 const Vector_Slopes& k_slopes, float ratio) {
  // Only nonzero derivatives are kept, each with its parameter number counted from 1, so the later
  // sum handles just the parameters that move this reflection. It relies on c.deriv having been
  // cleared before, or terms of another reflection would be stored here too.
  auto& terms = st.stored_terms[static_cast<std::size_t>(i - 1)];
  for (int q = 1; q <= c.global.NREF_Count; ++q) {
    const float d = c.deriv[static_cast<std::size_t>(q - 1)];
    if (d != 0.0f) terms.push_back({q, d});
  }
  Store_Vector_Intensity_Terms(c, r.n, r.kv, k_slopes, ratio, terms);
}

void Tof_Width_Line(const char* text, float value, int phase, float tof, const char* fix) {
  File_Units::Write_Line(Listing_Unit(),
                         Format_IO::Write("(a,f8.3,a,i4,a,f14.4,a)", text, value, " for phase no. ",
                                          phase, " at TOF:", tof, fix));
}

void Energy_Width_Line(const char* text, float energy, int phase) {
  File_Units::Write_Line(Listing_Unit(), Format_IO::Write("(a,f8.3,a,i4,a)", text, energy,
                                                          " for phase no. ", phase,
                                                          " -> Fixing to HG=1.0e-10"));
}

// Works in a fixed order: position and exponentials, the two widths and their mix, the intensity,
// then the derivatives, which reuse the values of all three. HALFG holds the Gaussian variance
// here, whereas Ed_Peak_Parameters stores a full width in it.
void Tof_Peak_Parameters(const Pattern_Calculation& c, int i, Cycle_State& st) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  Reflection_Start r;
  if (!Start_Reflection(c, i, st, r, false)) return;
  const int n = r.n;
  const Data_Model::Phase_Record& ph = c.phases[n];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
  const Data_Model::Pattern_Record& pr = c.pattern;
  const Data_Model::Resolution_Record& res = pr.Resolution;
  const auto& v = pp.Phase_Values;
  const auto& G = pr.GLB_Value;
  Cycle_State::Stored_Angles& stored = st.stored_angles[static_cast<std::size_t>(i - 1)];
  const float d = r.d, d2 = d * d, d4 = d2 * d2;
  const int nprof = pp.Npr;

  // The number in ICOD is read only for a special reflection, and s must not pick a slot
  // otherwise; each use of it is behind the same test. For other reflections the five extra terms
  // stay 0.
  const bool special = A.SPEC_REF(i, p);
  const int s = special ? A.ICOD(i, p) : 0;
  float d_hg2 = 0, d_hl = 0, d_t = 0, d_u = 0, d_y = 0;
  if (special) {
    d_hg2 = v[Slot::Special_Gaussian(s)], d_hl = v[Slot::Special_Lorentzian(s)];
    d_t = v[Slot::Special_Shift(s)], d_u = v[Slot::Special_U(s)], d_y = v[Slot::Special_Y(s)];
  }

  // The extra Gaussian width of a layered phase.
  const float dtt1 = Data_Model::Effective_Dtt1(pr), dtt2 = G[G_Slot::Dtt2] + res.Dtt2_i;
  float wl = 0.0f;
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    // The remainders pick the two other axes. With Layer_Axis 3, a is 2 and the tests look at h
    // and k: (0, 0, 4) gets no extra width, (1, 0, 4) does. The indices are rounded, so a small
    // fractional part from a propagation vector does not count as nonzero.
    const int a = ph.Layer_Axis - 1;
    if (std::lround(r.hr[(a + 1) % 3]) != 0 || std::lround(r.hr[(a + 2) % 3]) != 0) {
      const float star = ph.Phase_Cell.recip_lengths[static_cast<std::size_t>(a)];
      wl = dtt1 * d2 * r.hr[a] * star * star * d;
    }
  }
  // The root of the strain variance as a full width. The absolute value keeps a negative variance
  // from the strain model from turning it into a NaN.
  const float hss = Fwhm_Per_Sigma * std::sqrt(std::abs(r.vs));
  stored.strain_width = hss;

  // Position and exponentials.  dT/dd of the position law goes with the
  // metric coefficients.
  const float zero = G[G_Slot::Zero] + res.Zero_i;
  // The slots alternate: Asy1 and Asy3 are the constant and slope of the rise, Asy2 and Asy4 those
  // of the decay. Each is added to the value from the resolution record, so the derivatives by the
  // slot need no extra factor.
  const float a0 = v[Slot::Asy1] + res.Alpha0_i, a1 = v[Slot::Asy3] + res.Alpha1_i;
  const float b0 = v[Slot::Asy2] + res.Beta0_i, b1 = v[Slot::Asy4] + res.Beta1_i;
  const float base = r.shift + A.SL_I(i, p) + d_t;
  // This start value of dT/dd fits the laws that are linear plus quadratic in d. The cross-over
  // case replaces it, as its law has no Dtt2 term.
  float T = 0, alpha = 0, beta = 0, dT_dd = dtt1 + 2.0f * dtt2 * d;
  float nx = 1, erfc_slope = 0, te = 0, tt = 0, wc = 0, xc = 0;
  float alpha_m = 0, beta_m = 0, lambda = 0;
  bool positioned = true;
  switch (nprof) {
    case Profile::Tof_Btb_Gauss_Crossover: {
      wc = G[G_Slot::Cross_Width] + res.wcross_i;
      xc = G[G_Slot::Cross_Over] + res.xcross_i;
      // nx is the weight of the first law and 1 - nx that of the thermal one. At d = 1 / xc, z is
      // 0 and both weigh one half; with a positive wc, a longer d moves the weight to the thermal
      // law.
      const float z = wc * (xc - 1.0f / d);
      nx = 0.5f * ORBX_Peak_Shapes::Erfc_Approx(z);
      erfc_slope = ORBX_Peak_Shapes::Erfc_Derivative(z);
      const float zt = G[G_Slot::Zero_Thermal] + res.Zerot_i;
      const float d1t = G[G_Slot::Dtt1t] + res.Dtt1t_i, d2t = G[G_Slot::Dtt2t] + res.Dtt2t_i;
      te = zero + dtt1 * d;
      tt = zt + d1t * d - d2t / d;
      T = base + nx * te + (1.0f - nx) * tt;
      // The slope of T by z, through the change of the weight alone. As dz/dd is wc / d^2, the
      // last term of dT_dd carries that factor.
      const float F = 0.5f * (te - tt) * erfc_slope;
      dT_dd = nx * dtt1 + (1.0f - nx) * (d1t + d2t / d2) + wc * F / d2;
      const float a0t = v[Slot::Alph0t] + res.Alpha0t_i, a1t = v[Slot::Alph1t] + res.Alpha1t_i;
      const float b0t = v[Slot::Beta0t] + res.Beta0t_i, b1t = v[Slot::Beta1t] + res.Beta1t_i;
      // The law mixes reciprocal constants and inverts the sum, so a constant follows from the
      // weighted times and not from weighted rates.
      alpha = 1.0f / ((1.0f - nx) * (a0t - a1t / d) + nx * (a0 + a1 * d));
      beta = 1.0f / ((1.0f - nx) * (b0t - b1t / d) + nx * (b0 + b1 * d));
      break;
    }
    case Profile::Tof_Btb_Gauss:
      // Zero and the Dtt2 term are left out of T; Dispersive_Position_Offset adds them when the
      // position is used. dT_dd does include Dtt2, because the metric moves that part of the
      // position as well.
      T = base + dtt1 * d;
      alpha = a0 + a1 / d + A.ALFI(i, p);
      beta = b0 + b1 / d4 + A.BETI(i, p);
      break;
    case Profile::Tof_Btb_Pseudo_Voigt:
      T = base + dtt1 * d;
      lambda = d * G[G_Slot::Two_Theta_Bank];
      // The part from the law is kept apart from the sum with ALFI and BETI: only this reciprocal
      // depends on the refined constants, so the derivatives below need its square and not that of
      // the total.
      alpha_m = 1.0f / (a0 + a1 * lambda);
      beta_m = 1.0f / b0;
      alpha = alpha_m + A.ALFI(i, p);
      beta = beta_m + A.BETI(i, p);
      break;
    case Profile::Tch_Pseudo_Voigt:
      T = base + dtt1 * d;
      break;
    default:
      positioned = false;  // no law: the set-up refuses such phases
      break;
  }
  // For a profile without a law the stored position stays as it was, and the position derivatives
  // below are skipped too.
  if (positioned) A.REFS(i, 2, p) = T;
  A.REFS(i, 4, p) = d;
  A.REFS(i, 5, p) = alpha;
  A.REFS(i, 6, p) = beta;

  // Lorentzian width and Gaussian variance.
  const float cl = v[Slot::Lorentz_Strain];
  const float gam2 = v[Slot::Ur] + res.Gamma2_i, gam1 = v[Slot::Vr] + res.Gamma1_i,
              gam0 = v[Slot::Wr] + res.Gamma0_i;
  // The Lorentzian width is a polynomial in d: the constant terms, those of strain type with d and
  // those of size type with d^2. Here cl is the share of the strain width that goes to this part.
  const float gamma = d_hl + gam0 + (d_y + r.ys + gam2 + v[LSiz]) * d2 +
                      (gam1 + v[LStr] + cl * hss) * d + A.CCI(i, p);
  const float sig2 = v[Slot::U] + res.Sig2_i, sig1 = v[Slot::V] + res.Sig1_i,
              sig0 = v[Slot::W] + res.Sig0_i;
  // The remaining share 1 - cl of the strain is squared because this is a variance. With a strain
  // variance of 4 and cl = 0.25, 0.5625 * 4 = 2.25 goes in, a sigma of 1.5 out of 2. The extra
  // layer width wl is a full width, hence its division by Eight_Ln2.
  const float var = d_hg2 + A.GGI(i, p) + sig0 + wl * wl / Eight_Ln2 +
                    (d_u + sig1 + (sig2 + v[Slot::GauSiz]) * d2 + (1 - cl) * (1 - cl) * r.vs) * d2;
  const float tof = A.REFS(i, 2, p);
  // A negative variance would make the root below a NaN. It is replaced by a tiny positive one,
  // the flag in st records the event and the listing names the phase and the position.
  if (var < 0.0f) {
    A.HALFG(i, p) = 1e-10f;
    st.negative_gauss = -1;
    Tof_Width_Line(" => Square of Gaussian-FWHM <0 :", var, n, tof, " Fixing to HG=1.0e-10");
  } else {
    A.HALFG(i, p) = var;
  }
  // Only the stored HALFL is replaced. The local gamma stays negative, fails the test against
  // 0.001 below and leaves the peak a pure Gaussian.
  if (gamma < 0.0f) {
    A.HALFL(i, p) = 1e-10f;
    st.negative_lorentz = -1;
    Tof_Width_Line(" => Lorentzian-FWHM <0 :", gamma, n, tof, " Fixing to HL=1.0e-10");
  } else {
    A.HALFL(i, p) = gamma;
  }
  // From variance to full width: 4 becomes 2.35482 * 2 = 4.71.
  const float hg = Fwhm_Per_Sigma * std::sqrt(A.HALFG(i, p));
  float H = hg, eta = 0.0f;
  // Below this limit H is the Gaussian width, eta is 0 and the four stored slopes keep the zeros
  // set by Start_Reflection.
  if (gamma > 0.001f) {
    Tch_Eta(hg, gamma, H, eta);
    Tch_Fwhm(hg, gamma, H, stored.dh_dhg, stored.dh_dhl, stored.deta_dhg, stored.deta_dhl);
  }
  A.GAM(i, p) = eta;
  A.REFS(i, 1, p) = H;

  // Intensity.
  const Vector_Slopes k_slopes = Intensity_Slopes_By_Vector(c, i, n, r.kv, r.hr, st.sf);
  float I = Job_Intensity(c, i, n, {r.hr[0], r.hr[1], r.hr[2]}, 0.25f * r.Q, st.sf);
  // FF takes the intensity before preferred orientation is applied, and I_sf keeps the same value,
  // because the next call changes I.
  A.FF(i, p) = I;
  const float I_sf = I;
  const bool want = c.global.NREF_Count > 0;
  Reflection_Terms::Pref_Orient_Tof(c, i, n, r.Q, 0.25f * r.Q, r.hr[0], r.hr[1], r.hr[2], r.metric,
                                    I, want && Data_Model::Job_Refines(pr));
  // What follows is derivatives only. Position, widths and intensity have been stored by now, so a
  // run without refined parameters is complete here.
  if (!want) return;

  const auto add = [&](int slot, float x) { Add_Phase_Derivative(c.deriv, pp, slot, x); };
  const auto add_g = [&](int slot, float x) { Add_Global_Derivative(c.deriv, pr, slot, x); };
  if (v[Slot::Scale] != 0.0f) add(Slot::Scale, I / v[Slot::Scale]);
  // Position (dT/dp).  The metric: dd/dQ = -d^3/2.
  if (positioned) {
    // The minus sign shows that a larger Q means a shorter d. At d = 2 the derivative of d by Q is
    // -4.
    Add_Metric_Terms(c, r, -0.5f * I * dT_dd * d2 * d);
    Add_Shift_Model_Terms(c, r, I);
    if (nprof == Profile::Tof_Btb_Gauss_Crossover) {
      // The first law's constants are weighted by nx and the thermal ones by 1 - nx, as in T
      // itself. The two cross-over parameters act only through the weight, so they take F times
      // the derivative of z: wc for the position of the cross-over and xc - 1/d for its width.
      const float F = 0.5f * (te - tt) * erfc_slope;
      add_g(G_Slot::Zero, I * nx);
      add_g(G_Slot::Dtt1, I * nx * d);
      add_g(G_Slot::Zero_Thermal, I * (1.0f - nx));
      add_g(G_Slot::Dtt1t, I * (1.0f - nx) * d);
      add_g(G_Slot::Dtt2t, -I * (1.0f - nx) / d);
      add_g(G_Slot::Cross_Over, I * wc * F);
      add_g(G_Slot::Cross_Width, I * F * (xc - 1.0f / d));
    } else {
      add_g(G_Slot::Zero, I);
      add_g(G_Slot::Dtt1, I * d);
      add_g(G_Slot::Dtt2, I * d2);
    }
    if (special) add(Slot::Special_Shift(s), I);
  }
  // Exponentials.
  switch (nprof) {
    // Here the constants enter directly, so the coefficients are just their factors in the law,
    // 1/d for the rise and 1/d^4 for the decay.
    case Profile::Tof_Btb_Gauss:
      add(Slot::Asy1, I);
      add(Slot::Asy2, I);
      add(Slot::Asy3, I / d);
      add(Slot::Asy4, I / d4);
      break;
    case Profile::Tof_Btb_Pseudo_Voigt:
      // The derivative of 1 / x is minus its square: with a0 = 2 and a1 = 0 the rise constant is
      // 0.5 and its derivative by a0 is -0.25.
      add(Slot::Asy1, -alpha_m * alpha_m * I);
      add(Slot::Asy3, -alpha_m * alpha_m * lambda * I);
      add(Slot::Asy2, -beta_m * beta_m * I);
      add(Slot::Asy4, I);  // kappa
      break;
    case Profile::Tof_Btb_Gauss_Crossover: {
      const float a2 = alpha * alpha * I, b2 = beta * beta * I;
      add(Slot::Asy1, -a2 * nx);
      add(Slot::Asy2, -b2 * nx);
      add(Slot::Asy3, -a2 * nx * d);
      add(Slot::Asy4, -b2 * nx * d);
      add(Slot::Alph0t, -a2 * (1.0f - nx));
      add(Slot::Beta0t, -b2 * (1.0f - nx));
      // Plus signs, unlike the lines above: a1t / d and b1t / d are subtracted inside the sums
      // that get inverted, so the two minus signs cancel.
      add(Slot::Alph1t, a2 * (1.0f - nx) / d);
      add(Slot::Beta1t, b2 * (1.0f - nx) / d);
      break;
    }
    default:
      break;
  }
  if (special) {
    add(Slot::Special_Gaussian(s), I);
    add(Slot::Special_Lorentzian(s), I);
    add(Slot::Special_U(s), d2 * I);
    add(Slot::Special_Y(s), d2 * I);
  }
  // Gaussian variance.
  add(Slot::U, d4 * I);
  add(Slot::V, d2 * I);
  add(Slot::W, I);
  // U and GauSiz both multiply d^4 in the variance, so within one phase their coefficients are the
  // same and the data cannot tell them apart. The same holds for LStr with Vr and LSiz with Ur in
  // the Lorentzian width.
  add(Slot::GauSiz, d4 * I);
  for (int m = 1; m <= 15; ++m)
    add(Slot::Strain(m), d * I * r.dstrain[static_cast<std::size_t>(m - 1)]);
  add(Slot::Lorentz_Strain, d * I);
  // Lorentzian width.
  add(Slot::Ur, d2 * I);
  add(Slot::Vr, d * I);
  add(Slot::Wr, I);
  add(LStr, d * I);
  add(LSiz, d2 * I);
  for (int m = 1; m <= 9; ++m)
    add(Slot::Size(m), d2 * I * r.dsize[static_cast<std::size_t>(m - 1)]);
  // The ratio is the correction that preferred orientation applied to the structure-factor
  // intensity. A reflection of zero intensity gets 0 instead of a division by zero.
  Store_Terms(c, i, st, r, k_slopes, I_sf != 0.0f ? I / I_sf : 0.0f);
}

// Follows the same order as Tof_Peak_Parameters, with widths in powers of e0 instead of d. HALFG
// is a full width here, so no factor between sigma and width is applied to it.
void Ed_Peak_Parameters(const Pattern_Calculation& c, int i, Cycle_State& st) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  Reflection_Start r;
  if (!Start_Reflection(c, i, st, r, true)) return;
  const int n = r.n;
  const Data_Model::Phase_Record& ph = c.phases[n];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
  const Data_Model::Pattern_Record& pr = c.pattern;
  const auto& v = pp.Phase_Values;
  const auto& G = pr.GLB_Value;
  Cycle_State::Stored_Angles& stored = st.stored_angles[static_cast<std::size_t>(i - 1)];
  const float d = r.d;
  const int nprof = pp.Npr;
  const bool tch = nprof == Profile::Tch_Pseudo_Voigt;
  const float ste1 = Data_Model::Effective_Dtt1(pr);
  const float ste2 = G[G_Slot::Dtt2] + pr.Resolution.Dtt2_i;
  const float e0 = ste1 / d;
  // For energy data this member carries e0 and not the tangent of an angle; whatever reads the
  // stored angles has to know the unit of the pattern.
  stored.tan_t = e0;
  const float cl = v[Slot::Lorentz_Strain];
  const float root_vs = std::sqrt(std::abs(r.vs));
  // Without the Tch profile the whole strain variance goes into the Gaussian part. With it, the
  // share cl moves to the Lorentzian width and the square of the rest stays in vg.
  float gamma0 = 0, ly = 0, vg = r.vs;
  if (tch) {
    stored.strain_width = root_vs;
    gamma0 = cl * root_vs + v[Slot::X];
    ly = r.ys + v[Slot::Y];
    vg = (1.0f - cl) * (1.0f - cl) * r.vs;
  }
  const float energy = r.shift + e0;
  // Stored without Zero and the Dtt2 term, which Dispersive_Position_Offset adds where the
  // position is used.
  A.REFS(i, 2, p) = energy;
  A.REFS(i, 4, p) = d;
  // A squared full width, quadratic in e0: the strain joins U in the square term, and GauSiz joins
  // W in the constant one.
  const float hg2 = A.GGI(i, p) + v[Slot::W] + v[Slot::GauSiz] + v[Slot::V] * e0 +
                    (vg + v[Slot::U]) * e0 * e0;
  // The root is taken only of a value that is not negative; otherwise the tiny width stands in and
  // the flag is set.
  if (hg2 < 0.0f) {
    A.HALFG(i, p) = 1e-10f;
    st.negative_gauss = -1;
    Energy_Width_Line(" => Square of FWHM(G) < 0 at Energy: ", energy, n);
  } else {
    A.HALFG(i, p) = std::sqrt(hg2);
  }
  // The total width is the Gaussian one unless the Tch branch below mixes in a Lorentzian part.
  // HALFL and GAM are written only in that branch.
  float H = A.HALFG(i, p);
  if (tch) {
    float gamma = gamma0 * e0 + A.CCI(i, p) + ly;
    if (gamma < 0.0f) {
      // The local value is replaced as well, unlike in Tof_Peak_Parameters, because the mixing
      // calls below run without a lower limit on gamma.
      gamma = 1e-10f;
      st.negative_lorentz = -1;
      File_Units::Write_Line(Listing_Unit(),
                             Format_IO::Write("(a,f8.3,a,i4,a)", " => Lorentzian FWHM < 0 at Energy: ",
                                              energy, " for phase no. ", n,
                                              " -> Fixing to HL=1.0e-10"));
    }
    A.HALFL(i, p) = gamma;
    float eta = 0.0f;
    Tch_Eta(A.HALFG(i, p), gamma, H, eta);
    A.GAM(i, p) = eta;
    Tch_Fwhm(A.HALFG(i, p), gamma, H, stored.dh_dhg, stored.dh_dhl, stored.deta_dhg,
             stored.deta_dhl);
  }
  A.REFS(i, 1, p) = H;

  const Vector_Slopes k_slopes = Intensity_Slopes_By_Vector(c, i, n, r.kv, r.hr, st.sf);
  float I = Job_Intensity(c, i, n, {r.hr[0], r.hr[1], r.hr[2]}, 0.25f * r.Q, st.sf);
  // Taken before the preferred orientation call changes I, so that the last line can form the
  // ratio of the two.
  A.FF(i, p) = I;
  const float I_sf = I;
  const bool want = c.global.NREF_Count > 0;
  Reflection_Terms::Pref_Orient_Energy(c, i, n, r.Q, 0.25f * r.Q, r.hr[0], r.hr[1], r.hr[2],
                                       r.metric, I, want && Data_Model::Job_Refines(pr));
  if (!want) return;

  const auto add = [&](int slot, float x) { Add_Phase_Derivative(c.deriv, pp, slot, x); };
  const auto add_g = [&](int slot, float x) { Add_Global_Derivative(c.deriv, pr, slot, x); };
  if (v[Slot::Scale] != 0.0f) add(Slot::Scale, I / v[Slot::Scale]);
  Add_Shift_Model_Terms(c, r, I);
  // The full position is Zero + StE1 / d + StE2 / d^2, so the factors are 1, 1/d and 1/d^2. In
  // terms of Q it is StE1 times the root of Q plus StE2 times Q, hence the positive slope for the
  // metric below, opposite in sign to time of flight.
  add_g(G_Slot::Zero, I);
  add_g(G_Slot::Dtt1, I / d);
  add_g(G_Slot::Dtt2, I / (d * d));
  // dE/dQ = StE1 d/2 + StE2.
  Add_Metric_Terms(c, r, I * (0.5f * ste1 * d + ste2));
  // U, V and W are the coefficients of e0^2, e0 and 1 in the squared width. At e0 = 30 a change in
  // U counts 900 times as much as the same change in W.
  add(Slot::U, e0 * e0 * I);
  add(Slot::V, e0 * I);
  add(Slot::W, I);
  add(Slot::GauSiz, I);
  if (tch) {
    for (int m = 1; m <= 15; ++m)
      add(Slot::Strain(m), r.dstrain[static_cast<std::size_t>(m - 1)] * e0 * 0.5f * I);
    add(Slot::Lorentz_Strain, root_vs * e0 * I);
    add(Slot::X, I);
    add(Slot::Y, I);
    // The size coefficients are added only when the phase has a size model or a quadratic size
    // option.
    if (ph.Size_Model != Data_Model::Size_Model::None ||
        ph.Str == Data_Model::Microstructure::Quadratic_Size ||
        ph.Str == Data_Model::Microstructure::Quadratic_Size_Strain)
      for (int m = 1; m <= 9; ++m) add(Slot::Size(m), r.dsize[static_cast<std::size_t>(m - 1)] * I);
  } else {
    // Here the strain variance enters the squared width whole, times e0^2, so its derivatives
    // carry that factor.
    for (int m = 1; m <= 15; ++m)
      add(Slot::Strain(m), r.dstrain[static_cast<std::size_t>(m - 1)] * e0 * e0 * I);
    add(Slot::Shape1, I);
    if (nprof == Profile::Pearson_Vii) {
      // dm/dX and dm/dY at the reflection's energy.
      add(Slot::X, 100.0f * I / energy);
      add(Slot::Y, 10000.0f * I / (energy * energy));
    } else {
      add(Slot::X, e0 * I);
    }
  }
  Store_Terms(c, i, st, r, k_slopes, I_sf != 0.0f ? I / I_sf : 0.0f);
}

}  // namespace

// Supplies the part of the position that REFS 2 leaves out; the two must be changed together, or a
// term would be counted twice or lost. With Zero 5, Dtt2 2, no resolution corrections and d = 2,
// time of flight gives 5 + 2 * 4 = 13 and energy gives 5 + 2 / 4 = 5.5.
float Dispersive_Position_Offset(const Data_Model::Pattern_Record& pr, int nprof, float d) {
  const auto& G = pr.GLB_Value;
  const Data_Model::Resolution_Record& res = pr.Resolution;
  if (pr.IXUNIT == Data_Model::X_Unit::Energy)
    return G[G_Slot::Zero] + (G[G_Slot::Dtt2] + res.Dtt2_i) / (d * d);
  // The cross-over law already has its zeros inside the stored position, so nothing is left to
  // add.
  if (nprof == Profile::Tof_Btb_Gauss_Crossover) return 0.0f;
  return G[G_Slot::Zero] + res.Zero_i + (G[G_Slot::Dtt2] + res.Dtt2_i) * d * d;
}

// Only the Energy unit takes the energy branch; any other unit is handled as time of flight, so
// callers must pass only patterns of these two kinds.
void Dispersive_Peak_Parameters(const Pattern_Calculation& c, int i, Cycle_State& st) {
  if (c.pattern.IXUNIT == Data_Model::X_Unit::Energy)
    Ed_Peak_Parameters(c, i, st);
  else
    Tof_Peak_Parameters(c, i, st);
}

}  // namespace Profiles
