// The profile of one reflection at one point: shape, position, window and
// asymmetry factor.
#include <cmath>

#include "engine_profiles_internal.h"

#include "text_math/kit_math.h"

namespace Profiles {

namespace {
constexpr float Deg_Per_Rad = ORBX_Kit::Radians_To_Degrees_sp;
}

// False means that the reflection adds nothing at this point: its phase number is out of range or
// the point lies outside the window. In the second case r and work are already partly filled, so
// callers must go by the result.
bool Reflection_Profile_At(int p, int k, float x_point, float tan_t, float tan_2t,
                           Profile_Work& work, Reflection_Point& r) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const int n = Decode_Reflection(A.IREFS(k, p)).phase;
  r = Reflection_Point{};
  if (n < 1 || n > Data_Model::NPHT) return false;
  r.phase = n;
  Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(n, p);
  const auto& v = pp.Phase_Values;
  // The shape state belongs to the phase and pattern and is shared by their reflections. The
  // profile value must therefore be taken before this routine is called for another reflection.
  Data_Model::Profile_Shape_State& shape = pp.Shape;
  const auto& G = pr.GLB_Value;
  work.phase = n;
  work.x_point = x_point;
  const float H = A.REFS(k, 1, p), tt = A.REFS(k, 2, p);
  r.H = H;
  r.two_theta = tt;
  const int nprof = pp.Npr;
  if (nprof == 5 || nprof == 11 || nprof == 12) shape.ETA_SHAPE = v[15] * tt + v[17] + v[33] * H;
  if (nprof == 11) shape.ETA_SHAPE_R = v[50] * tt + v[49];
  if (nprof == 6) {
    shape.ETA_SHAPE = v[17] + 100.0f * v[15] / tt + 10000.0f * v[16] / (tt * tt);
    Pearson_Vii_Constants(p, n);
  }
  work.asym_on = pr.IXUNIT == 0 && tt <= pr.AsyLim;
  work.fwhm = H;
  float s = 0.0f;
  if (pr.IXUNIT == 0) {
    const float two = tt / Deg_Per_Rad;
    const float disp = pr.Displacement_Law ? std::cos(two) : std::cos(0.5f * two);
    s = v[95] + (G[3] + v[97]) * std::sin(two) + (G[2] + v[96]) * disp;
  } else if (pr.IXUNIT == 1) {
    const float d = A.REFS(k, 4, p);
    // For profile 10 the shift is -G[1], which cancels the G[1] added to x_peak below.
    s = nprof == 10 ? -G[1] : G[3] * d * d + G[4];
  } else if (pr.IXUNIT == 2) {
    const float d = A.REFS(k, 4, p);
    s = G[3] / (d * d);
  }
  r.x_peak = tt + G[1] + s;
  r.delta = x_point - r.x_peak;
  work.delta = r.delta;
  work.x_peak = r.x_peak;
  if (nprof == 7 || nprof == 12) {
    if (nprof == 7) shape.ETA_SHAPE = A.GAM(k, p);
    work.asym_sl = A.SL_I(k, p) + v[41];
    work.asym_dl = A.DL_I(k, p) + v[42];
  }
  if (pr.IXUNIT == 1 && (nprof == 9 || nprof == 10 || nprof == 13 || nprof == 7)) {
    work.tof = {nprof == 7 ? 0.0f : A.REFS(k, 5, p),
                nprof == 7 ? 0.0f : A.REFS(k, 6, p),
                H,
                A.GAM(k, p),
                nprof == 7 ? 0.0f : v[37],
                A.REFS(k, 4, p)};
  }
  r.Hs = H;
  // A split profile takes the right-hand width for points above the peak, while N11 combines both
  // sides and is the same for each point of the reflection.
  if (nprof == 11) {
    r.HR = A.HALFL(k, p);
    work.fwhm_right = r.HR;
    r.N11 = 0.25f * ((shape.ETA_SHAPE * 1.0126586f + 2.128934f) * H +
                     (shape.ETA_SHAPE_R * 1.0126586f + 2.128934f) * r.HR);
    if (r.delta > 0.0f) r.Hs = r.HR;
  }
  // x is the squared distance in widths, so the window test needs no root. With Wdt = 8 and Hs =
  // 0.2 the limit is 1.6: a point 1.7 away has x = 72.25, above 64, and is left out.
  r.x = r.delta * r.delta / (r.Hs * r.Hs);
  if (r.x > pr.Wdt * pr.Wdt) return false;
  if (nprof == 4) {
    work.offset = v[41] * Deg_Per_Rad * tan_t;
    work.weight_minus = v[42] * tan_t + v[16];
    work.weight_plus = v[15];
    shape.ETA_SHAPE = v[17];
  }
  if (work.asym_on) {
    const float z = r.delta / H;
    Asymmetry_Functions(z, r.fa, r.fb);
    const float Sa = (v[14] * r.fa + v[35] * r.fb) / tan_t + (v[36] * r.fa + v[37] * r.fb) / tan_2t;
    r.A = 1.0f - Sa;
    // Strong asymmetry could make the factor zero or negative; the small positive value keeps the
    // profile positive. The clamped flag is set, and dSa_dz keeps its reset value.
    if (r.A <= 0.0f) {
      r.A = 1e-4f;
      r.clamped = true;
    } else {
      const float dfa = 2.0f * std::exp(-z * z) * (1.0f - 2.0f * z * z);
      const float dfb = 8.0f * z * r.fa + (4.0f * z * z - 3.0f) * dfa;
      r.dSa_dz = (v[14] * dfa + v[35] * dfb) / tan_t + (v[36] * dfa + v[37] * dfb) / tan_2t;
    }
  }
  return true;
}

}  // namespace Profiles
