// Position, widths, shape, intensity and derivative coefficients of one
// reflection of a constant-wavelength pattern, computed once per cycle.
//
// The coefficients stored in DERSTO are I_c times the derivative, by each
// refined parameter, of the quantity the parameter moves (the intensity,
// the squared Gaussian width, the Lorentzian width, the mixing, the
// position or the asymmetry); the point routine multiplies them by the
// logarithmic derivative of the profile by that quantity.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/listing_records.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "engine_profiles_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"

namespace Profiles {

namespace {

namespace Slot = Data_Model::Phase_Slot;
namespace G_Slot = Data_Model::Global_Slot;
namespace Profile = Data_Model::Profile;
namespace Job = Data_Model::Phase_Job;

// The first atom slot of phase n less one: the atoms of the phases before.
int Atom_Offset(const Pattern_Calculation& c, int n) {
  int offset = 0;
  for (int k = 1; k < n; ++k) offset += c.phases[k].Nat;
  return offset;
}

}  // namespace

float Job_Intensity(const Pattern_Calculation& c, int i, int n, const Structure_Factors::Real3& hr,
                    float s2, Structure_Factors::Sf_Workspace& sf) {
  const int p = c.p;
  const Data_Model::Phase_Record& ph = c.phases[n];
  const int offset = Atom_Offset(c, n);
  const int jbt = ph.JBT;
  float I = 0.0f;
  const auto unavailable = [&] {
    Run_Services::Fatal_Stop(Format_IO::Write("(a,i3,a)", " => Structure factors of job type", jbt,
                                              " are not available in this program"));
  };
  switch (jbt) {
    case Job::Crystal_Structure:
      Structure_Factors::Object_Phase_Sf(c, i, n, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, I,
                                         &sf);
      return I;
    case Job::Profile_Matching_Scale:
    case -Job::Profile_Matching_Scale:
    case Job::Profile_Matching_Intensities:
    case -Job::Profile_Matching_Intensities:
      return c.arrays.FF(i, p);
    case Job::Symmetry_Modes:
    case -Job::Symmetry_Modes:
      Structure_Factors::Object_Phase_Sf_Alt(c, i, n, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, I,
                                             &sf);
      return I;
    case Job::Rigid_Body:
    case -Job::Rigid_Body:
      // A satellite's groups scatter at H + k, the real indices given.
      Rigid_Bodies::Rigid_Body_Sf(c, i, n, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, I);
      return I;
    case Job::Nuclear_Magnetic:
    case -Job::Nuclear_Magnetic:
    case Job::Magnetic:
    case -Job::Magnetic:
    case Job::Magnetic_Spherical:
    case -Job::Magnetic_Spherical:
    case Job::Displacement_Modes:
    case -Job::Displacement_Modes:
      // The magnetic share is kept apart in FF_Mag for the agreement
      // factors and listings.
      if (!Structure_Factors::Magnetic_Phase_Intensity(c, i, n, offset, hr, s2, I, &sf))
        unavailable();
      return I;
    default:
      return 0.0f;
  }
}

Vector_Slopes Intensity_Slopes_By_Vector(const Pattern_Calculation& c, int i, int n, int kv,
                                         const float hr[3], Structure_Factors::Sf_Workspace& sf) {
  Vector_Slopes out;
  const Data_Model::Phase_Record& ph = c.phases[n];
  if (kv == 0 || c.global.NREF_Count == 0) return out;
  const auto& v = c.phase_patterns[n].Phase_Values;
  // The structure-factor routines add their own derivatives: they go to a
  // scratch vector of this thread.
  thread_local std::vector<float> scratch;
  scratch.resize(c.deriv.size());
  const Pattern_Calculation own = Data_Model::With_Own_Outputs(c, scratch, c.vx, c.rjac, c.objects);
  const auto intensity_at = [&](const float (&h)[3]) {
    std::fill(scratch.begin(), scratch.end(), 0.0f);
    const float Q = v[Slot::Metric(1)] * h[0] * h[0] + v[Slot::Metric(2)] * h[1] * h[1] +
                    v[Slot::Metric(3)] * h[2] * h[2] + v[Slot::Metric(4)] * h[1] * h[2] +
                    v[Slot::Metric(5)] * h[0] * h[2] + v[Slot::Metric(6)] * h[0] * h[1];
    return Job_Intensity(own, i, n, {h[0], h[1], h[2]}, 0.25f * Q, sf);
  };
  for (int e = 0; e < 3; ++e) {
    if (ph.Kvec_Numbers(kv, e + 1) == 0) continue;
    // A step the float indices hold to a few parts in 1e4, far below any
    // curvature of F over the cell (|h| r of order 1 per unit of h).
    float up[3] = {hr[0], hr[1], hr[2]}, down[3] = {hr[0], hr[1], hr[2]};
    up[e] += Vector_Step;
    down[e] -= Vector_Step;
    const float step = up[e] - down[e];
    const float Ip = intensity_at(up), Im = intensity_at(down);
    out.d[e] = (Ip - Im) / step;
    out.any = true;
  }
  return out;
}

void Store_Vector_Intensity_Terms(const Pattern_Calculation& c, int n, int kv,
                                  const Vector_Slopes& slopes, float ratio,
                                  std::vector<Cycle_State::Stored_Term>& terms) {
  if (!slopes.any) return;
  const Data_Model::Phase_Record& ph = c.phases[n];
  for (int e = 1; e <= 3; ++e) {
    const int q = ph.Kvec_Numbers(kv, e);
    const float d = ph.Kvec_Codes(kv, e) * ratio * slopes.d[e - 1];
    if (q != 0 && d != 0.0f) terms.push_back({q, d, G_Intensity});
  }
}

namespace {

// The line of a width clamped to 1e-10: that of the general routine in
// (A, F8.3, A, I4, A), that of Calc_Mode 1 and 5 a list-directed record.
void Negative_Width_Line(const char* text, float two_theta, int phase, const char* fix,
                         bool fast_mode) {
  File_Units::Write_Line(
      Listing_Unit(),
      fast_mode ? Run_Services::List_Record({text, two_theta, " for phase no. ", phase, fix})
                : Format_IO::Write("(a,f8.3,a,i4,a)", text, two_theta, " for phase no. ", phase, fix));
}

// What a reflection computed on its own leaves for the listing and the
// pattern's flags: its widths that were negative.
struct Width_Notes {
  bool gauss = false, lorentz = false;
  float two_theta = 0.0f;
  int phase = 0;
  bool fast_mode = false;  // of Calc_Mode 1 or 5, whose lines read a little differently
};

void Write_Width_Notes(const Width_Notes& notes, Cycle_State& st) {
  if (notes.gauss) {
    st.negative_gauss = -1;
    Negative_Width_Line(" => Square of FWHM(G) < 0 at 2theta: ", notes.two_theta, notes.phase,
                        notes.fast_mode ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10",
                        notes.fast_mode);
  }
  if (notes.lorentz) {
    st.negative_lorentz = -1;
    Negative_Width_Line(
        notes.fast_mode ? " => Lorentzian FWHM <0 at 2theta: " : " => Lorentzian FWHM < 0 at 2theta: ",
        notes.two_theta, notes.phase,
        notes.fast_mode ? "  Fixing to HL=1.0e-10" : " -> Fixing to HL=1.0e-10", notes.fast_mode);
  }
}

}  // namespace

bool Axial_Divergence_Collapsed(float sl, float dl, float two_theta, bool sum_form) {
  if (!ORBX_Peak_Shapes::Quadrature_Ready) ORBX_Peak_Shapes::Init_Profile_Quadrature();
  return ORBX_Peak_Shapes::Asymmetry_Collapsed(sl, dl, two_theta, sum_form);
}

bool Angles_Of(float lambda, float Q, Bragg_Angles& a) {
  a.sin2 = 0.25f * lambda * lambda * Q;
  if (a.sin2 > 1.0f) return false;
  a.cos2 = 1.0f - a.sin2;
  a.tan_t = std::sqrt(a.sin2 / a.cos2);
  a.cos_t = std::sqrt(a.cos2);
  a.sin_t = std::sqrt(a.sin2);
  a.two_theta_rad = 2.0f * std::atan(a.tan_t);
  a.sin_2t = std::sin(a.two_theta_rad);
  a.cos_2t = std::cos(a.two_theta_rad);
  a.tan_2t = std::tan(a.two_theta_rad);
  return true;
}

namespace {

// The routines of the peak parameters: the general one, and those of the
// optimised modes (Fast: Calc_Mode 1 and 5, profiles 5, 7 and 12 of
// nuclear and profile-matching phases without broadening models, shifts or
// propagation vectors; Tch: 10..18, profile 7 of any phase), which leave
// out what their patterns cannot need and lay out the reflection's record
// of the fast table instead of its general profile constants.  Both take
// only patterns without layer terms and phase shifts (Fast_Peaks_Apply).
enum class Peak_Family { General, Fast, Tch };

// Reflection i alone: it writes its own rows of the arrays and of the
// state's tables, its derivatives to c.deriv and its negative widths to
// `notes`, so that reflections apart may be computed at once (each with
// its own derivative vector and workspace).  False for a reflection that
// is not computed (of no phase of the pattern, or beyond sin^2 theta = 1),
// whose rows of the arrays are left as they were.
template <Peak_Family K>
bool Reflection_Parameters(const Pattern_Calculation& c, int i, Cycle_State& st,
                           Structure_Factors::Sf_Workspace& sf, Width_Notes& notes) {
  constexpr bool general = K == Peak_Family::General, plain = K == Peak_Family::Fast;
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const Data_Model::Global_Control& g = c.global;
  const std::size_t row = static_cast<std::size_t>(i - 1);
  const Reflection_Code rc = Decode_Reflection(A.IREFS(i, p));
  const int n = rc.phase;
  if (n < 1 || n > Data_Model::NPHT) return false;
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
  if (pp.Phase_Contributes == 0) return false;
  const Data_Model::Phase_Record& ph = c.phases[n];
  const Data_Model::Pattern_Record& pr = c.pattern;
  const auto& v = pp.Phase_Values;
  const int w = rc.wavelength;
  Cycle_State::Stored_Angles& stored = st.stored_angles[static_cast<std::size_t>(i - 1)];
  stored = {};

  // Index reals, with the propagation vector.
  float hr[3] = {static_cast<float>(rc.h), static_cast<float>(rc.k), static_cast<float>(rc.l)};
  const int kv = plain ? 0 : A.IHKL(i, p);
  if (kv != 0)
    for (int j = 0; j < 3; ++j) hr[j] += ph.Kvec_Values(kv, j + 1);

  // Width inputs.
  const bool second = w == 2 && pr.Lambda2_UVW == 1;
  const int uvw = second ? Slot::U2 : Slot::U;
  const float U = v[uvw], V = v[uvw + 1], W = v[uvw + 2];
  const float gau_siz = v[Slot::GauSiz];
  const bool special = A.SPEC_REF(i, p);
  const int sp_slot = special ? A.ICOD(i, p) : 0;
  float d_hg2 = 0, d_hl = 0, d_shift = 0, del_u = 0, del_y = 0;
  if (special) {
    d_hg2 = v[Slot::Special_Gaussian(sp_slot)], d_hl = v[Slot::Special_Lorentzian(sp_slot)];
    d_shift = v[Slot::Special_Shift(sp_slot)];
    del_u = v[Slot::Special_U(sp_slot)], del_y = v[Slot::Special_Y(sp_slot)];
  }

  const float Q = v[Slot::Metric(1)] * hr[0] * hr[0] + v[Slot::Metric(2)] * hr[1] * hr[1] +
                  v[Slot::Metric(3)] * hr[2] * hr[2] + v[Slot::Metric(4)] * hr[1] * hr[2] +
                  v[Slot::Metric(5)] * hr[0] * hr[2] + v[Slot::Metric(6)] * hr[0] * hr[1];
  const float lambda = w == 2 ? pr.Lambda2 : pr.Lambda1;
  Bragg_Angles ang;
  if (!Angles_Of(lambda, Q, ang)) return false;
  stored.tan_t = ang.tan_t;
  stored.tan_2t = ang.tan_2t;

  // Layer term.
  float layer = 0.0f;
  if (general && ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const int axis = ph.Layer_Axis - 1;
    const float m = hr[axis];
    const float o1 = hr[(axis + 1) % 3], o2 = hr[(axis + 2) % 3];
    if (std::lround(o1) != 0 || std::lround(o2) != 0) {
      const float coefficient = ph.Layer_Coefficients[ph.Layer_Axis];
      layer = lambda * 114.59155f * (m * coefficient * coefficient / std::sqrt(Q)) / ang.cos_t;
    }
  }

  const Real33 metric = Phase_Metric(c, n);
  Model_Derivatives dstrain{}, dsize{}, dshift{};
  const bool want = g.NREF_Count > 0;
  float s = 0.0f, z = 0.0f, sigma = 0.0f;
  if constexpr (!plain) {
    STRAIN(c, i, hr[0], hr[1], hr[2], n, s, Q, metric, want ? &dstrain : nullptr);
    Size_Broadening(c, i, w, hr[0], hr[1], hr[2], n, z, Q, metric, want ? &dsize : nullptr);
  }
  const int nprof = K == Peak_Family::Tch ? Profile::Tch_Pseudo_Voigt : pp.Npr;
  const float P33 = v[Slot::Lorentz_Strain];
  float U_eff, X_eff = v[Slot::X], Y_eff = v[Slot::Y];
  if (nprof == Profile::Tch_Pseudo_Voigt) {
    stored.strain_width = std::sqrt(std::abs(s));
    X_eff = v[Slot::X] + P33 * std::sqrt(std::abs(s));
    Y_eff = v[Slot::Y] + z + del_y;
    U_eff = U + del_u + s * (1.0f - P33) * (1.0f - P33);
  } else {
    U_eff = U + s;
  }
  if constexpr (!plain)
    Peak_Shift(c, i, w, hr[0], hr[1], hr[2], n, ang.tan_t, sigma, Q, metric,
               want ? &dshift : nullptr);

  const float two_theta = 0.5f * 114.59155f * ang.two_theta_rad + d_shift + sigma;
  A.REFS(i, 2, p) = two_theta;
  A.REFS(i, 4, p) = 1.0f / std::sqrt(Q);
  const bool asym = two_theta <= pr.AsyLim;
  const float t2 = asym ? ang.tan_2t : 0.0f;

  float hg2 = W + A.GGI(i, p) + d_hg2 + gau_siz / ang.cos2 + layer * layer +
              (V + U_eff * ang.tan_t) * ang.tan_t;
  const float disp = pr.Job_Ilo_Flag ? ang.cos_2t : ang.cos_t;
  const float two_theta_star =
      two_theta + pr.GLB_Value[G_Slot::SyCos] * disp + pr.GLB_Value[G_Slot::SySin] * ang.sin_2t;
  const float tan2 = ang.tan_t * ang.tan_t;
  if (nprof == Profile::Split_Pseudo_Voigt && two_theta_star <= 90.0f)
    hg2 += v[Slot::Extra1] / tan2;
  float hg;
  if (hg2 >= 0.0f) {
    hg = std::sqrt(hg2);
  } else {
    hg = Gaussian_Width_Floor;
    notes = {.gauss = true, .two_theta = two_theta, .phase = n, .fast_mode = plain};
  }
  A.HALFG(i, p) = hg;
  float H = hg;
  if (nprof == Profile::Tch_Pseudo_Voigt) {
    float hl = d_hl + A.CCI(i, p) + X_eff * ang.tan_t + Y_eff / ang.cos_t;
    if (hl < 0.0f) {
      hl = 1e-10f;
      notes.lorentz = true, notes.two_theta = two_theta, notes.phase = n, notes.fast_mode = plain;
    }
    A.HALFL(i, p) = hl;
    float eta;
    Tch_Eta(hg, hl, H, eta);
    A.GAM(i, p) = eta;
    Tch_Fwhm(hg, hl, H, stored.dh_dhg, stored.dh_dhl, stored.deta_dhg, stored.deta_dhl);
  }
  if (nprof == Profile::Split_Pseudo_Voigt) {
    float hr2 = gau_siz / ang.cos2 + ang.tan_t * ((s + v[Slot::Ur]) * ang.tan_t + v[Slot::Vr]) +
                v[Slot::Wr];
    if (two_theta_star > 90.0f) hr2 += v[Slot::Extra2] / tan2;
    A.HALFL(i, p) = hr2 >= 0.0f ? std::sqrt(hr2) : 1e-10f;
  }
  A.REFS(i, 1, p) = H;

  // A refined propagation vector moves the satellite's structure factor
  // F(h + k) as well as its position (before the reflection's own
  // structure factor, whose sums are the ones left).
  const Vector_Slopes k_slopes =
      plain || !want ? Vector_Slopes{} : Intensity_Slopes_By_Vector(c, i, n, kv, hr, sf);
  float I;
  if (plain && ph.JBT == Job::Crystal_Structure)
    Structure_Factors::Sf_Fast(c, i, n, ph.Nsym, ph.Nat, Atom_Offset(c, n), ph.Cen,
                               {hr[0], hr[1], hr[2]}, 0.25f * Q, I, sf);
  else if (plain)
    I = A.FF(i, p);  // profile matching
  else
    I = Job_Intensity(c, i, n, {hr[0], hr[1], hr[2]}, 0.25f * Q, sf);
  A.FF(i, p) = I;
  const float I_sf = I;
  Reflection_Terms::Pref_Orient_Cw(c, w, i, n, Q, 0.25f * Q, hr[0], hr[1], hr[2], metric, ang.sin_t,
                                   I, want && Data_Model::Job_Refines(pr));
  const float Ic = I;
  if constexpr (!general) {
    // The reflection's record of the fast table (its terms follow when the
    // table is laid out).
    Cycle_State::Fast_Reflection& f = st.fast.reflections[row];
    f = {};
    f.phase = n, f.nprof = nprof;
    f.asym_on = asym;
    f.x_peak = Peak_Position(pr, pp, two_theta);
    f.H = H, f.window2 = pr.Wdt * pr.Wdt;
    if (nprof == Profile::Tch_Pseudo_Voigt) {
      f.eta = A.GAM(i, p);
    } else {
      f.eta = v[Slot::X] * two_theta + v[Slot::Shape1] + v[Slot::Lorentz_Strain] * H;
    }
    if (nprof != Profile::Pseudo_Voigt) {
      f.sl = A.SL_I(i, p) + v[Slot::Extra1];
      f.dl = A.DL_I(i, p) + v[Slot::Extra2];
      f.asym_smooth = asym && !Axial_Divergence_Collapsed(f.sl, f.dl, f.x_peak, false);
    }
    f.tan_t = ang.tan_t, f.tan_2t = ang.tan_2t;
    f.asy = {v[Slot::Asy1], v[Slot::Asy2], v[Slot::Asy3], v[Slot::Asy4]};
    f.refs3 = A.REFS(i, 3, p);
    f.scale = v[Slot::Scale];
    f.ff = A.FF(i, p), f.corr = A.CORR(i, p);
    f.P33 = P33, f.HG = hg;
    f.angles = stored;
  }
  if (!want) return true;

  const auto add = [&](int slot, float d) { Add_Phase_Derivative(c.deriv, pp, slot, d); };
  const auto add_g = [&](int slot, float d) { Add_Global_Derivative(c.deriv, pr, slot, d); };
  const float G = 0.25f * lambda * lambda * 114.59155f * Ic / (ang.sin_t * ang.cos_t);
  if (v[Slot::Scale] != 0.0f) add(Slot::Scale, Ic / v[Slot::Scale]);
  add(Slot::Metric(1), G * hr[0] * hr[0]);
  add(Slot::Metric(2), G * hr[1] * hr[1]);
  add(Slot::Metric(3), G * hr[2] * hr[2]);
  add(Slot::Metric(4), G * hr[1] * hr[2]);
  add(Slot::Metric(5), G * hr[0] * hr[2]);
  add(Slot::Metric(6), G * hr[0] * hr[1]);
  if (!plain && kv != 0) {
    const float dk[3] = {G * (2 * v[Slot::Metric(1)] * hr[0] + v[Slot::Metric(6)] * hr[1] +
                              v[Slot::Metric(5)] * hr[2]),
                         G * (v[Slot::Metric(6)] * hr[0] + 2 * v[Slot::Metric(2)] * hr[1] +
                              v[Slot::Metric(4)] * hr[2]),
                         G * (v[Slot::Metric(5)] * hr[0] + v[Slot::Metric(4)] * hr[1] +
                              2 * v[Slot::Metric(3)] * hr[2])};
    for (int e = 1; e <= 3; ++e)
      Add_Derivative(c.deriv, ph.Kvec_Numbers(kv, e), ph.Kvec_Codes(kv, e), dk[e - 1]);
  }
  if (!plain && ph.ModS != 0) Add_Shift_Derivatives(c.deriv, pp, dshift, Ic);
  add_g(G_Slot::Zero, Ic);
  add_g(G_Slot::SyCos, Ic * disp);
  add_g(G_Slot::SySin, Ic * ang.sin_2t);
  add_g(G_Slot::Lambda, 114.59155f * Ic * ang.tan_t / pr.Lambda1);
  if (general && pp.Ph_Shift != 0) {
    add(Slot::Ph_Zero, Ic);
    add(Slot::Ph_SyCos, Ic * disp);
    add(Slot::Ph_SySin, Ic * ang.sin_2t);
  }
  if (special) {
    add(Slot::Special_Gaussian(sp_slot), Ic);
    add(Slot::Special_Lorentzian(sp_slot), Ic);
    add(Slot::Special_Shift(sp_slot), Ic);
    add(Slot::Special_U(sp_slot), Ic * tan2);
    add(Slot::Special_Y(sp_slot), Ic / ang.cos_t);
  }
  if (asym) {
    add(Slot::Asy1, -Ic / ang.tan_t);
    add(Slot::Asy2, -Ic / ang.tan_t);
    add(Slot::Asy3, -Ic / t2);
    add(Slot::Asy4, -Ic / t2);
  }
  add(uvw, Ic * tan2);
  add(uvw + 1, Ic * ang.tan_t);
  add(uvw + 2, Ic);
  add(Slot::GauSiz, Ic / ang.cos2);
  if (nprof == Profile::Tch_Pseudo_Voigt) {
    if (!plain)
      for (int m = 1; m <= 15; ++m)
        add(Slot::Strain(m), 0.5f * ang.tan_t * Ic * dstrain[static_cast<std::size_t>(m - 1)]);
    add(Slot::Lorentz_Strain, ang.tan_t * Ic * std::sqrt(std::abs(s)));
    add(Slot::X, Ic);
    add(Slot::Y, Ic / ang.cos_t);
    if (!plain && (ph.Size_Model != Data_Model::Size_Model::None ||
                   ph.Str == Data_Model::Microstructure::Quadratic_Size ||
                   ph.Str == Data_Model::Microstructure::Quadratic_Size_Strain))
      for (int m = 1; m <= 9; ++m)
        add(Slot::Size(m), Ic * dsize[static_cast<std::size_t>(m - 1)] / ang.cos_t);
    if (asym) {
      add(Slot::Extra1, Ic);
      add(Slot::Extra2, Ic);
    }
  } else {
    if (nprof == Profile::Split_Pseudo_Voigt) {
      add(Slot::Ur, Ic * tan2);
      add(Slot::Vr, Ic * ang.tan_t);
      add(Slot::Wr, Ic);
      add(Slot::Eta0_Right, Ic);
      add(Slot::X_Right, Ic * two_theta);
    }
    if (!plain)
      for (int m = 1; m <= 15; ++m)
        add(Slot::Strain(m), Ic * tan2 * dstrain[static_cast<std::size_t>(m - 1)]);
    if (nprof == Profile::Triple_Pseudo_Voigt || nprof == Profile::Pseudo_Voigt ||
        nprof == Profile::Pearson_Vii || nprof == Profile::Split_Pseudo_Voigt ||
        nprof == Profile::Asymmetric_Pseudo_Voigt)
      add(Slot::Shape1, Ic);
    if (nprof == Profile::Pseudo_Voigt || nprof == Profile::Split_Pseudo_Voigt ||
        nprof == Profile::Asymmetric_Pseudo_Voigt)
      add(Slot::Lorentz_Strain, Ic * H);
    if (nprof == Profile::Triple_Pseudo_Voigt) add(Slot::X, Ic);
    if (nprof == Profile::Pseudo_Voigt || nprof == Profile::Split_Pseudo_Voigt ||
        nprof == Profile::Asymmetric_Pseudo_Voigt)
      add(Slot::X, Ic * two_theta);
    if (nprof == Profile::Pearson_Vii) add(Slot::X, 100.0f * Ic / two_theta);
    if (nprof == Profile::Triple_Pseudo_Voigt) add(Slot::Y, Ic);
    if (nprof == Profile::Pearson_Vii) add(Slot::Y, 10000.0f * Ic / (two_theta * two_theta));
    if (nprof == Profile::Triple_Pseudo_Voigt) {
      add(Slot::Extra1, Ic);
      add(Slot::Extra2, Ic);
    }
    // The extra terms of the split pseudo-Voigt enter only on their side of
    // 90 degrees.
    if (nprof == Profile::Split_Pseudo_Voigt && two_theta_star <= 90.0f)
      add(Slot::Extra1, Ic / tan2);
    if (nprof == Profile::Split_Pseudo_Voigt && two_theta_star > 90.0f)
      add(Slot::Extra2, Ic / tan2);
    if (nprof == Profile::Asymmetric_Pseudo_Voigt && asym) {
      add(Slot::Extra1, Ic);
      add(Slot::Extra2, Ic);
    }
  }
  const int nref = g.NREF_Count;
  auto& terms = st.stored_terms[row];
  for (int q = 1; q <= nref; ++q) {
    const float d = c.deriv[static_cast<std::size_t>(q - 1)];
    if (d != 0.0f) terms.push_back({q, d});
  }
  if (k_slopes.any && I_sf != 0.0f) Store_Vector_Intensity_Terms(c, n, kv, k_slopes, Ic / I_sf, terms);
  return true;
}

// Room in the state's tables by reflection for reflections 1..n; the
// general table laid out from them is no longer theirs.
void Reserve_Reflection_Rows(Cycle_State& st, int n) {
  st.general.pattern = 0;
  const std::size_t rows = static_cast<std::size_t>(std::max(n, 0));
  if (st.stored_terms.size() < rows) st.stored_terms.resize(rows);
  if (st.stored_angles.size() < rows) st.stored_angles.resize(rows);
  if (st.constants.size() < rows) st.constants.resize(rows);
  if (st.fast.reflections.size() < rows) st.fast.reflections.resize(rows);
}

// Reflection i's peak parameters and profile constants (or, in the
// optimised modes, its record of the fast table), its derivatives in
// c.deriv (cleared first).
template <Peak_Family K>
void Reflection_Peak(const Pattern_Calculation& c, int i, Cycle_State& st,
                     Structure_Factors::Sf_Workspace& sf, Width_Notes& notes) {
  // What a reflection that is not computed leaves: no terms, no profile.
  std::fill(c.deriv.begin(), c.deriv.end(), 0.0f);
  const std::size_t row = static_cast<std::size_t>(i - 1);
  st.stored_terms[row].clear();
  if constexpr (K != Peak_Family::General) {
    st.fast.reflections[row] = {};  // a reflection not computed reaches no point
    Reflection_Parameters<K>(c, i, st, sf, notes);
    return;
  }
  Reflection_Constants& rc = st.constants[row];
  // A reflection not computed reaches no point either: what the arrays
  // hold for it is that of an earlier cycle.
  if (!Reflection_Parameters<K>(c, i, st, sf, notes)) {
    rc = {};
    return;
  }
  // The profile's constants from the widths and position just worked out.
  const Cycle_State::Stored_Angles& a = st.stored_angles[row];
  rc = Reflection_Constants_Of(c, i, a.tan_t, a.tan_2t);
  // Most peaks of profiles 7 and 12 have no axial divergence: their points
  // take the pseudo-Voigt without asking the asymmetric peak each time.
  const int nprof = rc.valid ? c.phase_patterns[rc.work.phase].Npr : 0;
  if (rc.work.asym_on &&
      (nprof == Profile::Tch_Pseudo_Voigt || nprof == Profile::Asymmetric_Pseudo_Voigt))
    rc.work.asym_collapsed = Axial_Divergence_Collapsed(rc.work.asym_sl, rc.work.asym_dl,
                                                        rc.work.x_peak, rc.work.asym_mode != 0);
}

// The routine of the peak parameters of pattern c.p: the optimised modes'
// own where the pattern holds nothing they leave out (each phase of the
// mode's profiles, no layer terms or phase shifts; Fast also no
// propagation vectors, broadening or shift models, and crystal phases of
// coefficient form factors alone), else the general one.
Peak_Family Family_Of(const Pattern_Calculation& c) {
  const Data_Model::Pattern_Record& pr = c.pattern;
  if (!Optimised_Mode(pr.Calc_Mode) || pr.IXUNIT != Data_Model::X_Unit::Two_Theta)
    return Peak_Family::General;
  const bool tch = pr.Calc_Mode >= Data_Model::Calculation_Mode::Pseudo_Voigt_Offset;
  for (int n = 1; n <= std::min(c.global.NPHASE, Data_Model::NPHT); ++n) {
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    if (pp.Phase_Contributes == 0) continue;
    const Data_Model::Phase_Record& ph = c.phases[n];
    if ((ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) || pp.Ph_Shift != 0)
      return Peak_Family::General;
    if (tch) {
      if (pp.Npr != Profile::Tch_Pseudo_Voigt) return Peak_Family::General;
      continue;
    }
    if (pp.Npr != Profile::Pseudo_Voigt && pp.Npr != Profile::Tch_Pseudo_Voigt &&
        pp.Npr != Profile::Asymmetric_Pseudo_Voigt)
      return Peak_Family::General;
    if (ph.Nvk != 0 || ph.Str != Data_Model::Microstructure::Models ||
        ph.Strain_Model != Data_Model::Strain_Model::None ||
        ph.Size_Model != Data_Model::Size_Model::None || ph.ModS != 0)
      return Peak_Family::General;
    switch (ph.JBT) {
      case Job::Crystal_Structure:
        if (!Data_Model::Coefficient_Scatterers(c, n)) return Peak_Family::General;
        break;
      case Job::Profile_Matching_Scale:
      case -Job::Profile_Matching_Scale:
      case Job::Profile_Matching_Intensities:
      case -Job::Profile_Matching_Intensities:
        break;
      default:
        return Peak_Family::General;
    }
  }
  return tch ? Peak_Family::Tch : Peak_Family::Fast;
}

void Reflection_Peak_Of(Peak_Family family, const Pattern_Calculation& c, int i, Cycle_State& st,
                        Structure_Factors::Sf_Workspace& sf, Width_Notes& notes) {
  switch (family) {
    case Peak_Family::Fast:
      return Reflection_Peak<Peak_Family::Fast>(c, i, st, sf, notes);
    case Peak_Family::Tch:
      return Reflection_Peak<Peak_Family::Tch>(c, i, st, sf, notes);
    default:
      return Reflection_Peak<Peak_Family::General>(c, i, st, sf, notes);
  }
}

// Whether the reflections of every phase of pattern c.p may be computed at
// once: their intensities read the phase's records alone (no shaped
// objects, modes, magnetic or rigid-body terms set up on the way) and
// their profile constants write no line (the Pearson VII exponent's check).
bool Reflections_Apart(const Pattern_Calculation& c) {
  if (Dispersive(c.pattern)) return false;
  for (int n = 1; n <= std::min(c.global.NPHASE, Data_Model::NPHT); ++n) {
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    if (pp.Phase_Contributes == 0) continue;
    if (pp.Npr == Profile::Pearson_Vii) return false;
    const Data_Model::Phase_Record& ph = c.phases[n];
    switch (ph.JBT) {
      case Job::Profile_Matching_Scale:
      case -Job::Profile_Matching_Scale:
      case Job::Profile_Matching_Intensities:
      case -Job::Profile_Matching_Intensities:
        break;
      case Job::Crystal_Structure: {
        const int offset = Atom_Offset(c, n);
        for (int a = 1; a <= ph.Nat; ++a)
          if (c.atoms[offset + a].Atom_Species_Index(1, c.p) < 0) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

void Peak_Parameters(const Pattern_Calculation& c, int i, Cycle_State& st) {
  Reserve_Reflection_Rows(st, i);
  if (Dispersive(c.pattern)) {
    std::fill(c.deriv.begin(), c.deriv.end(), 0.0f);
    st.stored_terms[static_cast<std::size_t>(i - 1)].clear();
    Dispersive_Peak_Parameters(c, i, st);
    const Cycle_State::Stored_Angles& a = st.stored_angles[static_cast<std::size_t>(i - 1)];
    st.constants[static_cast<std::size_t>(i - 1)] =
        Reflection_Constants_Of(c, i, a.tan_t, a.tan_2t);
    return;
  }
  Width_Notes notes;
  Reflection_Peak<Peak_Family::General>(c, i, st, st.sf, notes);
  Write_Width_Notes(notes, st);
}

void Peak_Parameters_Of(const Pattern_Calculation& c, int last, Cycle_State& st, bool in_order) {
  Reserve_Reflection_Rows(st, last);
  const Peak_Family family = Dispersive(c.pattern) ? Peak_Family::General : Family_Of(c);
  st.fast.peaks_pattern = family != Peak_Family::General ? c.p : 0;
  // A few light reflections are not worth the threads' start: the work of
  // a reflection is counted as its atoms' terms (atoms times operators of
  // the largest phase) and some fifty of those for its profile.
  constexpr int Threaded_Reflections = 16;
  constexpr long long Threaded_Work = 8000;
  long long terms = 0;
  for (int n = 1; n <= std::min(c.global.NPHASE, Data_Model::NPHT); ++n)
    terms = std::max<long long>(terms, static_cast<long long>(c.phases[n].Nat) * c.phases[n].Nsym);
  if (in_order || last < Threaded_Reflections || last * (terms + 50) < Threaded_Work ||
      !Reflections_Apart(c)) {
    if (family == Peak_Family::General) {
      for (int r = 1; r <= last; ++r) Peak_Parameters(c, r, st);
      return;
    }
    for (int r = 1; r <= last; ++r) {
      Width_Notes notes;
      Reflection_Peak_Of(family, c, r, st, st.sf, notes);
      Write_Width_Notes(notes, st);
    }
    return;
  }
  // Each reflection on its own (its derivatives in a vector of its chunk),
  // its listing lines and flags afterwards in reflection order; a fault
  // raised is that of the first reflection that raises one, after the
  // lines of the reflections before it, as in order.
  const std::size_t count = static_cast<std::size_t>(last);
  std::vector<Width_Notes> notes(count);
  std::mutex mutex;
  std::atomic<std::size_t> first_fault{count};  // written under the mutex
  std::exception_ptr fault;
  // A thread for every Reflections_Per_Thread reflections at most: the few
  // tens of reflections of a small pattern take less time on this thread
  // than the waking of helpers for them.
  constexpr std::size_t Reflections_Per_Thread = 256;
  const std::size_t threads = std::clamp<std::size_t>(
      count / Reflections_Per_Thread, 1, static_cast<std::size_t>(Point_Stage_Threads()));
  For_Each_Chunk(
      count,
      [&](std::size_t from, std::size_t to) {
        std::vector<float> deriv(c.deriv.size(), 0.0f);
        Structure_Factors::Sf_Workspace sf;
        const Pattern_Calculation own = With_Own_Outputs(c, deriv, c.vx, c.rjac, c.objects);
        for (std::size_t k = from; k < to; ++k) {
          if (k > first_fault) return;  // reflections after a fault are not needed
          try {
            Reflection_Peak_Of(family, own, static_cast<int>(k) + 1, st, sf, notes[k]);
          } catch (...) {
            std::lock_guard lock(mutex);
            if (k < first_fault) first_fault = k, fault = std::current_exception();
            return;
          }
        }
      },
      std::max<std::size_t>(1, count / (8 * std::max<std::size_t>(threads, 1))));
  for (std::size_t k = 0; k < first_fault; ++k) Write_Width_Notes(notes[k], st);
  if (fault) std::rethrow_exception(fault);
}

}  // namespace Profiles
