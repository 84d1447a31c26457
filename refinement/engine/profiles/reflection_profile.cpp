// The profile of one reflection at one point: shape, position, window and
// asymmetry factor.  What depends on the reflection alone (its shape,
// position, widths and the work record's constants) is worked out once by
// Reflection_Constants_Of; Profile_At_Point adds what the point changes.
#include <cmath>

#include "engine_profiles_internal.h"
#include "text_math/kit_math.h"

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"

namespace Profiles {

namespace {
// Dividing by this constant turns degrees into radians; multiplying turns a shift in radians into
// degrees.
constexpr float Deg_Per_Rad = ORBX_Kit::Radians_To_Degrees_sp;
}

// Steps that read shape or width from the records rely on the earlier assignments to them, so keep
// the order. The result is meant to be reused for each point of the reflection.
Reflection_Constants Reflection_Constants_Of(const Pattern_Calculation& c, int k, float tan_t,
                                             float tan_2t) {
  namespace Slot = Data_Model::Phase_Slot;
  namespace G_Slot = Data_Model::Global_Slot;
  namespace Profile = Data_Model::Profile;
  namespace X_Unit = Data_Model::X_Unit;
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  Reflection_Constants rc;
  const int n = Decode_Reflection(A.IREFS(k, p)).phase;
  // Phases count from 1. This check must precede the lookup in phase_patterns, and a phase outside
  // 1 to NPHT returns before valid is set, so Profile_At_Point rejects it.
  if (n < 1 || n > Data_Model::NPHT) return rc;
  rc.valid = true;
  rc.tan_t = tan_t;
  rc.tan_2t = tan_2t;
  Reflection_Point& r = rc.point;
  Profile_Work& work = rc.work;
  r.phase = n;
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
  const auto& v = pp.Phase_Values;
  Data_Model::Profile_Shape_State& shape = work.shape;
  work.phase = n;
  const float H = A.REFS(k, 1, p), tt = A.REFS(k, 2, p);
  r.H = H;
  r.two_theta = tt;
  const int nprof = pp.Npr;
  // The shape parameter is linear in position, plus a strain term scaled by the width. With X =
  // 0.001, Shape1 = 0.3, no strain and tt = 50 it is 0.35.
  if (nprof == Profile::Pseudo_Voigt || nprof == Profile::Split_Pseudo_Voigt ||
      nprof == Profile::Asymmetric_Pseudo_Voigt)
    shape.ETA_SHAPE = v[Slot::X] * tt + v[Slot::Shape1] + v[Slot::Lorentz_Strain] * H;
  if (nprof == Profile::Split_Pseudo_Voigt)
    shape.ETA_SHAPE_R = v[Slot::X_Right] * tt + v[Slot::Eta0_Right];
  if (nprof == Profile::Pearson_Vii) {
    shape.ETA_SHAPE = Pearson_Vii_Exponent(pp, tt);
    Pearson_Vii_Constants(shape);
  }
  // Asymmetry applies only on a two-theta axis, and a reflection exactly at AsyLim still gets it.
  work.asym_on = pr.IXUNIT == X_Unit::Two_Theta && tt <= pr.AsyLim;
  work.fwhm = H;
  // The dispersive branch bypasses Peak_Position, so the zero and sample shifts added there do not
  // enter through this path.
  r.x_peak = Dispersive(pr) ? tt + Dispersive_Position_Offset(pr, nprof, A.REFS(k, 4, p))
                            : Peak_Position(pr, pp, tt);
  work.x_peak = r.x_peak;
  if (nprof == Profile::Tch_Pseudo_Voigt || nprof == Profile::Asymmetric_Pseudo_Voigt) {
    if (nprof == Profile::Tch_Pseudo_Voigt) shape.ETA_SHAPE = A.GAM(k, p);
    work.asym_sl = A.SL_I(k, p) + v[Slot::Extra1];
    work.asym_dl = A.DL_I(k, p) + v[Slot::Extra2];
  }
  // The entries are positional, so their order must match the fields of work.tof. The Tch shape
  // passes zero for the first, second and fifth.
  if (pr.IXUNIT == X_Unit::Time_Of_Flight &&
      (nprof == Profile::Tof_Btb_Gauss || nprof == Profile::Tof_Btb_Gauss_Crossover ||
       nprof == Profile::Tof_Btb_Pseudo_Voigt || nprof == Profile::Tch_Pseudo_Voigt)) {
    const bool tch = nprof == Profile::Tch_Pseudo_Voigt;
    work.tof = {tch ? 0.0f : A.REFS(k, 5, p),
                tch ? 0.0f : A.REFS(k, 6, p),
                H,
                A.GAM(k, p),
                tch ? 0.0f : v[Slot::Asy4],
                A.REFS(k, 4, p)};
  }
  // Hs is the width in force at a point. It starts as the left width, and Profile_At_Point swaps
  // in HR on the right of a split peak.
  r.Hs = H;
  if (nprof == Profile::Split_Pseudo_Voigt) {
    rc.split = true;
    r.HR = A.HALFL(k, p);
    work.fwhm_right = r.HR;
    // Each side contributes its own shape and width. With both shapes 1 the bracketed factors are
    // 3.1415926, so two widths of 0.1 give about 0.157; with both shapes 0 they give about 0.106.
    r.N11 = 0.25f * ((shape.ETA_SHAPE * 1.0126586f + 2.128934f) * H +
                     (shape.ETA_SHAPE_R * 1.0126586f + 2.128934f) * r.HR);
  }
  if (nprof == Profile::Triple_Pseudo_Voigt) {
    // Extra1 acts as a relative shift: 0.001 at tan_t = 0.5 gives an offset of about 0.029
    // degrees.
    work.offset = v[Slot::Extra1] * Deg_Per_Rad * tan_t;
    work.weight_minus = v[Slot::Extra2] * tan_t + v[Slot::Y];
    work.weight_plus = v[Slot::X];
    shape.ETA_SHAPE = v[Slot::Shape1];
  }
  // Squared because Profile_At_Point compares it with a squared distance in widths. Wdt = 5 and a
  // width of 0.1 reach 0.5 to either side of the peak.
  rc.window2 = pr.Wdt * pr.Wdt;
  rc.asy = {v[Slot::Asy1], v[Slot::Asy2], v[Slot::Asy3], v[Slot::Asy4]};
  return rc;
}

// The global zero is added on every axis, while the phase zero and the sine and cosine terms apply
// to two-theta only.
float Peak_Position(const Data_Model::Pattern_Record& pr, const Data_Model::Phase_Pattern_Record& pp,
                    float two_theta) {
  namespace Slot = Data_Model::Phase_Slot;
  namespace G_Slot = Data_Model::Global_Slot;
  const auto& v = pp.Phase_Values;
  const auto& G = pr.GLB_Value;
  float s = 0.0f;
  if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta) {
    const float two = two_theta / Deg_Per_Rad;
    // Job_Ilo_Flag selects the full angle instead of the half angle: at 60 degrees the factor is
    // 0.5 rather than about 0.866.
    const float disp = pr.Job_Ilo_Flag ? std::cos(two) : std::cos(0.5f * two);
    s = v[Slot::Ph_Zero] + (G[G_Slot::SySin] + v[Slot::Ph_SySin]) * std::sin(two) +
        (G[G_Slot::SyCos] + v[Slot::Ph_SyCos]) * disp;
  }
  return two_theta + G[G_Slot::Zero] + s;
}

// An invalid reflection leaves work untouched. Beyond the window, work, delta and x are filled in
// but the asymmetry fields are not computed, so use those only after a true result.
bool Profile_At_Point(const Reflection_Constants& rc, float x_point, Profile_Work& work,
                      Reflection_Point& r) {
  r = rc.point;
  if (!rc.valid) return false;
  work = rc.work;
  work.x_point = x_point;
  r.delta = x_point - r.x_peak;
  work.delta = r.delta;
  // A point exactly on the peak keeps the left width.
  if (rc.split && r.delta > 0.0f) r.Hs = r.HR;
  r.x = r.delta * r.delta / (r.Hs * r.Hs);
  if (r.x > rc.window2) return false;
  if (work.asym_on) {
    // The argument is scaled by H, not Hs, so the right side of a split peak also uses the left
    // width here.
    const Asymmetry_Point a = Asymmetry_Factor(r.delta / r.H, rc.asy, rc.tan_t, rc.tan_2t);
    r.fa = a.fa, r.fb = a.fb, r.A = a.A, r.clamped = a.clamped, r.dSa_dz = a.dSa_dz;
  }
  return true;
}

// Both tangents are divisors and must not be zero.
Asymmetry_Point Asymmetry_Factor(float z, const std::array<float, 4>& a, float tan_t, float tan_2t) {
  Asymmetry_Point r;
  Asymmetry_Functions(z, r.fa, r.fb);
  const float Sa = (a[0] * r.fa + a[1] * r.fb) / tan_t + (a[2] * r.fa + a[3] * r.fb) / tan_2t;
  r.A = 1.0f - Sa;
  // The floor keeps the factor positive: a sum of 1.2 would give -0.2 and becomes 0.0001. The
  // factor is then constant, so no slope is computed and clamped tells the caller.
  if (r.A <= 0.0f) {
    r.A = 1e-4f;
    r.clamped = true;
  } else {
    const float dfa = 2.0f * Gauss_Tail(z * z) * (1.0f - 2.0f * z * z);
    const float dfb = 8.0f * z * r.fa + (4.0f * z * z - 3.0f) * dfa;
    r.dSa_dz = (a[0] * dfa + a[1] * dfb) / tan_t + (a[2] * dfa + a[3] * dfb) / tan_2t;
  }
  return r;
}

// Rebuilds the constants on every call; a loop over many points of one reflection can call
// Reflection_Constants_Of once and then Profile_At_Point for each point.
bool Reflection_Profile_At(const Pattern_Calculation& c, int k, float x_point, float tan_t,
                           float tan_2t, Profile_Work& work, Reflection_Point& r) {
  const Reflection_Constants rc = Reflection_Constants_Of(c, k, tan_t, tan_2t);
  if (!rc.valid) {
    // Clears r so that no values from an earlier reflection survive; work keeps what the caller
    // passed in.
    r = Reflection_Point{};
    return false;
  }
  // The shape of the reflection's phase is left in the work record even
  // beyond the window, as the callers that read it expect.
  const bool inside = Profile_At_Point(rc, x_point, work, r);
  if (!inside) work = rc.work, work.x_point = x_point, work.delta = x_point - rc.point.x_peak;
  return inside;
}

}  // namespace Profiles
