// The peaks of a time-of-flight or energy-dispersive pattern at one point,
// and the derivatives of their sum: each reflection's stored coefficients
// times the logarithmic derivative of its profile by the quantity the
// parameter moves (the groups below).
//
// Time of flight: the library's back-to-back exponentials (profiles 9, 10),
// the moderator shape (13) or a pseudo-Voigt (7), of total width H and
// mixing eta from the Gaussian variance and the Lorentzian width by the TCH
// relations.  Energy: the constant-wavelength shapes of the phase's
// profile number at x = (delta/H)^2, within the window of WDT widths.
#include <algorithm>
#include <cmath>

#include "engine_profiles_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"

#include "engine/data_model/global_control.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"

namespace Profiles {

namespace {

namespace Slot = Data_Model::Phase_Slot;
namespace G_Slot = Data_Model::Global_Slot;
namespace Profile = Data_Model::Profile;

// HG = 2.35482 sigma, so dHG/d(sigma^2) = 1.17741/sigma; at sigma = 2 that is 0.5887.
// Dispersive_Point_Sum uses it to turn width derivatives into variance derivatives.
constexpr float Half_Fwhm_Per_Sigma = 1.17741f;  // sqrt(2 ln 2)
// With h^2 = 8 ln 2 times a variance, dh/d(variance) = 4 ln 2/h, the form in which the strain
// factor needs it.
constexpr float Four_Ln2 = 2.7725887f;
constexpr float Fwhm_Per_Sigma = 2.35482f;

// The Lorentzian part of the time-of-flight shapes follows the reflection
// (the switch is the calling thread's).
struct Lorentz_Switch {
  // The destructor sets the switch to false and does not restore an earlier value, so two of these
  // must not be nested on one thread.
  explicit Lorentz_Switch(bool on) { ORBX_Peak_Shapes::Tof_Lorentzian_On = on; }
  ~Lorentz_Switch() { ORBX_Peak_Shapes::Tof_Lorentzian_On = false; }
};

// Omega of a time-of-flight reflection at delta = x - T and its
// logarithmic derivatives by T, alpha, beta, kappa, H and eta.
struct Tof_Value {
  // The f_ members are already divided by omega, while d_h and d_eta are plain derivatives: the
  // caller first combines them by the TCH chain and then divides. All stay 0 where omega is too
  // small to divide by.
  float omega = 0, f_t = 0, f_alpha = 0, f_beta = 0, f_kappa = 0, d_h = 0, d_eta = 0;
};

Tof_Value Tof_Profile(const Pattern_Calculation& c, int nprof, float delta, float x_point,
                      float T, float d, float alpha, float beta, float H, float eta, float kappa,
                      bool lorentz) {
  Tof_Value t;
  switch (nprof) {
    case Profile::Tof_Btb_Gauss:
    case Profile::Tof_Btb_Gauss_Crossover: {
      // Must stand before the profile call and live until the case ends, because the library reads
      // the switch during the call.
      const Lorentz_Switch on(lorentz);
      ORBX_Peak_Shapes::Tof_Derivatives rec;
      ORBX_Peak_Shapes::Profile_TOF_BtB_Gauss(delta, alpha, beta, H, eta, t.omega, rec);
      if (t.omega > 1e-10f) {
        // The library differentiates by delta = x - T, so the derivative by T has the opposite
        // sign.
        t.f_t = -rec.D_Delta / t.omega;
        t.f_alpha = rec.D_Alpha / t.omega;
        t.f_beta = rec.D_Beta / t.omega;
        t.d_h = rec.D_H, t.d_eta = rec.D_Eta;
      }
      break;
    }
    case Profile::Tof_Btb_Pseudo_Voigt: {
      const Lorentz_Switch on(lorentz);
      ORBX_Peak_Shapes::Ikeda_Carpenter_Derivatives rec;
      // Unlike the case above, this shape also takes d, kappa and the bank angle, and is the one
      // that fills f_kappa.
      ORBX_Peak_Shapes::Profile_TOF_BtB_PV(delta, d, alpha, beta, H, eta, kappa,
                                           c.pattern.GLB_Value[G_Slot::Two_Theta_Bank], t.omega,
                                           rec);
      if (t.omega > 1e-10f) {
        t.f_t = -rec.D_Delta / t.omega;
        t.f_alpha = rec.D_Alpha / t.omega;
        t.f_beta = rec.D_Beta / t.omega;
        t.f_kappa = rec.D_Kappa / t.omega;
        t.d_h = rec.D_H, t.d_eta = rec.D_Eta;
      }
      break;
    }
    // This shape takes the point and the peak position apart instead of delta, and its dpos is
    // used without a change of sign. Both asymmetry arguments are 0, so dsl and ddl are dropped.
    case Profile::Tch_Pseudo_Voigt: {
      float dpos = 0, dh = 0, deta = 0, dsl = 0, ddl = 0;
      ORBX_Peak_Shapes::Profile_PV_Asymmetric(eta, H, 0.0f, 0.0f, x_point, T, dpos, dh, deta, dsl,
                                              ddl, t.omega, false, false);
      if (t.omega > 1e-10f) {
        t.f_t = dpos / t.omega;
        t.d_h = dh, t.d_eta = deta;
      }
      break;
    }
    default:
      break;  // refused at the set-up
  }
  return t;
}

}  // namespace

// Each group given here must have its factor filled in Dispersive_Point_Sum for the same kind of
// pattern and profile; a group left unfilled there has factor 0 and its parameter gets no
// derivative. Assign_Groups starts every number in the intensity group, so only the exceptions are
// named. Where several slots share one number, the last call decides its group.
void Build_Dispersive_Groups(const Pattern_Calculation& c, Cycle_State& st) {
  const Data_Model::Pattern_Record& pr = c.pattern;
  const bool energy = pr.IXUNIT == Data_Model::X_Unit::Energy;
  Assign_Groups(c, st, [&](int n, const Group_Setter& g_set) {
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    const auto set_number = [&](int k, Parameter_Group g) { g_set.Number(k, g); };
    const auto set = [&](int slot, Parameter_Group g) { g_set.Slot(slot, g); };
    const auto set_range = [&](int from, int to, Parameter_Group g) { g_set.Range(from, to, g); };
    const int nprof = pp.Npr;
    const Data_Model::Phase_Record& ph = c.phases[n];
    // The position: the pattern's constants, the shifts, the metric.
    for (int slot : {G_Slot::Zero, G_Slot::Dtt1, G_Slot::Dtt2})
      set_number(pr.GLB_Number[slot], G_Position);
    set_range(Slot::Shift1, Slot::Shift1 + 2, G_Position);
    set_range(Slot::Shift(1), Slot::Shift(21), G_Position);
    // The metric joins G_Position here, not G_Metric, for which the dispersive sum fills no
    // factor.
    set_range(Slot::Metric(1), Slot::Metric(6), G_Position);
    // Nvk counts by its absolute value and is doubled: Nvk = -2 visits kv = 1 to 4, unless N_EQ is
    // smaller.
    for (int kv = 1; kv <= std::min(std::abs(ph.Nvk) * 2, Data_Model::N_EQ); ++kv)
      for (int e = 1; e <= 3; ++e) set_number(ph.Kvec_Numbers(kv, e), G_Position);
    if (energy) {
      // Profile 7 derives H and eta from separate Gaussian and Lorentzian widths, so its width
      // slots need several groups; the other shapes have one width H and share G_Width.
      if (nprof == Profile::Tch_Pseudo_Voigt) {
        set_range(Slot::U, Slot::W, G_Tch_Gauss);
        set(Slot::GauSiz, G_Tch_Gauss);
        set_range(Slot::Strain(1), Slot::Strain(15), G_Tch_Strain);
        set(Slot::Lorentz_Strain, G_Tch_P33);
        set(Slot::X, G_Tch_X);
        set(Slot::Y, G_Tch_Lorentz);
        set_range(Slot::Size(1), Slot::Size(9), G_Tch_Lorentz);
      } else {
        set_range(Slot::U, Slot::W, G_Width);
        set(Slot::GauSiz, G_Width);
        set_range(Slot::Strain(1), Slot::Strain(15), G_Width);
        // The mixing of the pseudo-Voigt, the exponent of Pearson VII;
        // other shapes have neither.
        const bool pearson = nprof == Profile::Pearson_Vii;
        // Matches how the sum forms the shape value: eta = Shape1 + X times the energy has no Y
        // term, while the Pearson exponent uses Y as well.
        const Parameter_Group shape = nprof == Profile::Pseudo_Voigt ? G_Eta
                                      : pearson                      ? G_Pearson_M
                                                                     : G_None;
        set(Slot::Shape1, shape);
        set(Slot::X, shape);
        set(Slot::Y, pearson ? G_Pearson_M : G_None);
      }
      // The slots below have time-of-flight meanings and must not overwrite the energy groups.
      return;
    }
    set_range(Slot::U, Slot::W, G_Tof_Sigma2);
    set(Slot::GauSiz, G_Tof_Sigma2);
    set_range(Slot::Strain(1), Slot::Strain(15), G_Tof_Strain);
    set(Slot::Lorentz_Strain, G_Tof_Lstrain);
    set_range(Slot::Ur, Slot::LSiz, G_Tof_Gamma);
    set_range(Slot::Size(1), Slot::Size(9), G_Tof_Gamma);
    set(Slot::Asy1, G_Tof_Alpha);
    set(Slot::Asy3, G_Tof_Alpha);
    set(Slot::Asy2, G_Tof_Beta);
    set(Slot::Asy4, nprof == Profile::Tof_Btb_Pseudo_Voigt ? G_Tof_Kappa : G_Tof_Beta);
    if (nprof == Profile::Tof_Btb_Gauss_Crossover) {
      set(Slot::Alph0t, G_Tof_Alpha);
      set(Slot::Alph1t, G_Tof_Alpha);
      set(Slot::Beta0t, G_Tof_Beta);
      set(Slot::Beta1t, G_Tof_Beta);
      // Relies on the slots from Zero_Thermal to Cross_Width being consecutive; a slot inserted
      // between them would become a position parameter too.
      for (int slot = G_Slot::Zero_Thermal; slot <= G_Slot::Cross_Width; ++slot)
        set_number(pr.GLB_Number[slot], G_Position);
    }
  });
  // The five parameters of special reflections (none in energy data).
  if (!energy)
    Special_Reflection_Groups(c, st, [](int) {
      // The order is that of the five parameters: D-HG^2, D-HL, Shift, Del_U, Del_Y. Del_U
      // therefore acts through the variance and Del_Y through the Lorentzian width, whatever the
      // profile.
      return std::array<Parameter_Group, 5>{G_Tof_Sigma2, G_Tof_Gamma, G_Position, G_Tof_Sigma2,
                                            G_Tof_Gamma};
    });
}

// Derivatives are added to deriv, not assigned, and deriv is indexed by the parameter number
// itself, from 1. With first = 0 the loop does not run and the sum is 0.
double Dispersive_Point_Sum(const Pattern_Calculation& c, float x_b, int first, int last,
                            const Cycle_State& st, Profile_Work& work, float* deriv,
                            float* phi) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  const int N = c.global.NREF_Count;
  const bool refine = Data_Model::Job_Refines(pr) && N > 0;
  const bool energy = pr.IXUNIT == Data_Model::X_Unit::Energy;
  double S = 0.0;
  for (int k = first; first != 0 && k <= last; ++k) {
    const std::size_t j = static_cast<std::size_t>(k - 1);
    // Cleared before any of the skips below, so a reflection left out still has a defined value in
    // phi.
    if (phi) phi[k - first] = 0.0f;
    const int n = Decode_Reflection(A.IREFS.Unchecked(k, p)).phase;
    if (n < 1 || n > Data_Model::NPHT) continue;
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    if (pp.Phase_Contributes == 0) continue;
    const auto& v = pp.Phase_Values;
    const int nprof = pp.Npr;
    const Cycle_State::Stored_Angles stored =
        j < st.stored_angles.size() ? st.stored_angles[j] : Cycle_State::Stored_Angles{};
    // Columns of REFS as read here: 1 the width H, 2 the position before the offset, 3 the
    // intensity, 4 d, 5 alpha and 6 beta.
    const float H = A.REFS.Unchecked(k, 1, p), d = A.REFS.Unchecked(k, 4, p);
    const float T = A.REFS.Unchecked(k, 2, p) + Dispersive_Position_Offset(pr, nprof, d);
    const float delta = x_b - T;
    const float eta = A.GAM.Unchecked(k, p);
    Group_Factors f;
    // The skip of zero factors at the end depends on this: groups that the branch below does not
    // fill must read 0, not the previous reflection's values.
    f.Clear();
    f[G_Intensity] = 1.0f;
    float omega = 0.0f;
    const bool tch = nprof == Profile::Tch_Pseudo_Voigt;
    if (energy) {
      const float x = delta * delta / (H * H);
      // Compares squares: delta = 3 and H = 2 give x = 2.25, kept for Wdt = 5 since the limit is
      // 25. The time-of-flight branch has no such cut.
      if (x > pr.Wdt * pr.Wdt) continue;
      if (tch) {
        float dpos = 0, dh = 0, deta = 0, dsl = 0, ddl = 0;
        ORBX_Peak_Shapes::Profile_PV_Asymmetric(eta, H, 0.0f, 0.0f, x_b, T, dpos, dh, deta, dsl,
                                                ddl, omega, false, false);
        if (refine && omega > 1e-10f) {
          // The TCH chain, with E0 in the place of tan(theta).
          const float e0 = stored.tan_t, HG = A.HALFG.Unchecked(k, p);
          const float P33 = v[Slot::Lorentz_Strain], hss = stored.strain_width;
          const float gL = (stored.deta_dhl * deta + stored.dh_dhl * dh) / omega;
          // The extra division by HG prepares the derivative by HG^2, as dHG/d(HG^2) = 1/(2 HG);
          // the 0.5 follows below. A logarithmic derivative of 3 by HG at HG = 0.2 gives gG = 15
          // and a factor of 7.5.
          const float gG = HG > 0.0f ? (stored.deta_dhg * deta + stored.dh_dhg * dh) / omega / HG
                                     : 0.0f;
          f[G_Position] = dpos / omega;
          f[G_Tch_Gauss] = 0.5f * gG;
          // The strain width is shared out by P33: linearly to the Lorentzian width, and as (1 -
          // P33)^2 to the Gaussian variance. P33 = 0.25 leaves the variance 0.5625 of its strain
          // part.
          f[G_Tch_Strain] = (hss > 0.0f ? P33 * gL / hss : 0.0f) + gG * e0 * (1 - P33) * (1 - P33);
          f[G_Tch_P33] = gL - (1.0f - P33) * hss * gG * e0;
          f[G_Tch_X] = gL * e0;
          f[G_Tch_Lorentz] = gL;
        }
      } else {
        // The record is reused from one reflection to the next, so these fields and the shape must
        // be set before Profile_Value is called.
        work.phase = n;
        work.fwhm = H;
        work.delta = delta;
        work.x_point = x_b;
        work.x_peak = T;
        work.asym_on = false;
        if (nprof == Profile::Pseudo_Voigt)
          work.shape.ETA_SHAPE = v[Slot::Shape1] + v[Slot::X] * A.REFS.Unchecked(k, 2, p);
        // The exponent follows the reflection's energy as it follows 2theta
        // at a constant wavelength (the contribution files and the
        // agreement factors take it so).
        if (nprof == Profile::Pearson_Vii) {
          // The exponent must be in place before its constants are formed. Shape1 = 1.5, X = 0.02
          // and Y = 0 at position 40 give 1.5 + 2/40 = 1.55.
          work.shape.ETA_SHAPE = Pearson_Vii_Exponent(pp, A.REFS.Unchecked(k, 2, p));
          Pearson_Vii_Constants(work.shape);
        }
        omega = Profile_Value(c, nprof, x, work, x_b);
        if (refine && omega > 1e-10f) {
          // Set by Profile_Value, so read only after it. F stands for minus d(ln f)/dx in omega =
          // f(x)/H: with delta = 1, H = 2 and F = 2.7726, x is 0.25, the width factor 0.3863/8 =
          // 0.048 and the position factor 1.386.
          const float F = work.dlog_factor;
          f[G_Width] = (2.0f * x * F - 1.0f) / (2.0f * H * H);
          f[G_Position] = 2.0f * delta * F / (H * H);
          if (nprof == Profile::Pseudo_Voigt) f[G_Eta] = Pv_Eta_Derivative(x) / (H * omega);
          if (nprof == Profile::Pearson_Vii)
            f[G_Pearson_M] = Pearson_Vii_Exponent_Factor(work.shape, x);
        }
      }
    } else {
      // HALFG holds the variance sigma^2 here, but the width HG in the energy branch.
      const float gamma = A.HALFL.Unchecked(k, p), sigma2 = A.HALFG.Unchecked(k, p);
      // At or below this limit the Lorentzian part is switched off in the exponential shapes, and
      // the chain below takes H as purely Gaussian, leaving the gamma factor 0.
      const bool lorentz = gamma > 0.001f;
      // Asy4 is passed as kappa for every profile, though only profile 13 uses it; for the others
      // that slot belongs to the beta group.
      const Tof_Value t =
          Tof_Profile(c, nprof, delta, x_b, T, d, A.REFS.Unchecked(k, 5, p),
                      A.REFS.Unchecked(k, 6, p), H, eta, v[Slot::Asy4], lorentz);
      omega = t.omega;
      if (refine && omega > 1e-10f) {
        const float sigma = std::sqrt(sigma2);
        float f_s2, f_g = 0.0f;
        if (lorentz) {
          f_s2 = (Half_Fwhm_Per_Sigma / sigma) *
                 (stored.deta_dhg * t.d_eta + stored.dh_dhg * t.d_h) / omega;
          f_g = (stored.deta_dhl * t.d_eta + stored.dh_dhl * t.d_h) / omega;
        } else {
          f_s2 = (Half_Fwhm_Per_Sigma / sigma) * t.d_h / omega;
        }
        const float h = stored.strain_width, cl = v[Slot::Lorentz_Strain];
        f[G_Position] = t.f_t;
        f[G_Tof_Alpha] = t.f_alpha;
        f[G_Tof_Beta] = t.f_beta;
        f[G_Tof_Kappa] = t.f_kappa;
        f[G_Tof_Sigma2] = f_s2;
        f[G_Tof_Gamma] = f_g;
        // Avoids dividing by a vanishing strain width; both strain groups then keep factor 0.
        if (h >= 1e-10f) {
          f[G_Tof_Strain] = cl * Four_Ln2 * f_g / h + f_s2 * (1 - cl) * (1 - cl) * d;
          // The derivative by cl of the two shares: cl h in the Lorentzian width, and (1 - cl)^2
          // (h/2.35482)^2 d in the variance, whose share falls as cl grows.
          f[G_Tof_Lstrain] = h * f_g - 2.0f * (1 - cl) * (h / Fwhm_Per_Sigma) *
                                           (h / Fwhm_Per_Sigma) * d * f_s2;
        }
      }
    }
    if (phi) phi[k - first] = omega;
    // FF and CORR are left out of ci because the derivative terms below use it too; a stored
    // term's value must carry them itself where its derivative needs them.
    const float ci = v[Slot::Scale] * A.REFS.Unchecked(k, 3, p) * omega;
    S += static_cast<double>(A.FF.Unchecked(k, p)) * A.CORR.Unchecked(k, p) * ci;
    // A reflection without stored terms still counts in S and phi.
    if (!refine || j >= st.stored_terms.size()) continue;
    const std::vector<unsigned char>& gr = st.groups[static_cast<std::size_t>(n)];
    for (const Cycle_State::Stored_Term& term : st.stored_terms[j]) {
      // The same parameter may have a different group in each phase, hence the lookup in the table
      // of phase n.
      const float fq = f[term.Group(gr)];
      if (fq != 0.0f) deriv[term.number] += term.value * ci * fq;
    }
  }
  return S;
}

}  // namespace Profiles
