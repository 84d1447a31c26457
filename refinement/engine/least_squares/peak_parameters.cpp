// Position, widths, shape, intensity and derivative coefficients of one
// reflection of a constant-wavelength pattern, computed once per cycle.
//
// The coefficients stored in DERSTO are I_c times the derivative, by each
// refined parameter, of the quantity the parameter moves (the intensity,
// the squared Gaussian width, the Lorentzian width, the mixing, the
// position or the asymmetry); the point routine multiplies them by the
// logarithmic derivative of the profile by that quantity.
#include <algorithm>
#include <cmath>

#include "engine/reflections/reflection_terms.h"
#include "engine/run/run_messages.h"
#include "engine_profiles_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"

namespace Profiles {

namespace {

using Data_Model::Arrays;

constexpr float Deg_Per_Rad = ORBX_Kit::Radians_To_Degrees_sp;

// The structure-factor intensity of a reflection by the phase's job type.
float Job_Intensity(int i, int p, int n, const Structure_Factors::Real3& hr, float s2,
                    bool satellite, Cycle_State& st) {
  // ph and offset locate the phase's atoms in the engine-wide atom list: they are numbered offset
  // + 1 to offset + Nat. The result goes back to Peak_Parameters, which stores it in FF(i, p).
  const Data_Model::Phase_Record& ph = Data_Model::Phase(n);
  const int offset = Data_Model::Phase_Atom_Offset(n);
  const int jbt = ph.JBT;
  float I = 0.0f;
  const auto unavailable = [&] {
    Run_Services::Stop_Warning_Box(Format_IO::Write("(a,i3,a)", " => Structure factors of job type",
                                                    jbt, " are not available in this program"),
                                   1);
    File_Units::Stop_Program(Run_Services::Fatal_Stop_Status);
  };
  switch (jbt) {
    case 0:
      Structure_Factors::Object_Phase_Sf(p, i, n, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, I,
                                         &st.sf);
      return I;
    // These job types calculate nothing here: the intensity is the one already standing in FF.
    // Peak_Parameters writes the same value back, so it passes unchanged from cycle to cycle.
    case 2:
    case -2:
    case 3:
    case -3:
      return Arrays().FF(i, p);
    case 6:
    case -6:
      Structure_Factors::Object_Phase_Sf_Alt(p, i, n, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, I,
                                             &st.sf);
      return I;
    case 10:
    case -10: {
      if (satellite) unavailable();
      Structure_Factors::Object_Phase_Sf(p, i, n, ph.Nsym, ph.Nat, offset, ph.Cen, hr, s2, I,
                                         &st.sf);
      // The magnetic share of the phase's magnetic atoms, kept apart in
      // FF_Mag for the agreement factors and listings.
      for (int a = offset + 1; a <= offset + ph.Nat; ++a)
        if (Structure_Factors::Atom_Magnetic_Species_Number(p, a) != 0) unavailable();
      Arrays().FF_Mag(i, p) = 0.0f;
      return I;
    }
    case 1:
    case -1:
    case 4:
    case 5:
    case -5:
    case 15:
    case -15:
      unavailable();
      [[fallthrough]];
    // A job type not listed above gives zero intensity without any message.
    default:
      return 0.0f;
  }
}

void Negative_Width_Line(const char* text, float two_theta, int phase, const char* fix) {
  File_Units::Write_Line(Listing_Unit(), Format_IO::Write("(a,f8.3,a,i4,a)", text, two_theta,
                                                          " for phase no. ", phase, fix));
}

}  // namespace

// Q is 1/d^2, so sin^2(theta) = lambda^2 Q / 4. With lambda = 1 and Q = 1 this gives sin2 = 0.25,
// cos2 = 0.75, tan_t = 0.577 and a two_theta_rad of 60 degrees. A reflection the wavelength cannot
// reach has sin2 above 1; the result is then false with only sin2 set, so the caller must test it
// before using the angles.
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

// Works from the cell and width parameters to position, widths and intensity, then to one
// derivative coefficient per refined parameter. Reflection_Profile_At later reads the REFS, GAM
// and HALFL entries stored here, so this must have run for a reflection before its points are
// calculated.
void Peak_Parameters(int i, int p, Cycle_State& st) {
  Data_Model::Dynamic_Arrays& A = Arrays();
  const Data_Model::Global_Control& g = Data_Model::Global();
  // DERIV is a scratch row for one reflection, copied to DERSTO at the end. Without the clearing,
  // coefficients of the previous reflection would remain in slots this one does not touch.
  std::fill(A.DERIV.All().begin(), A.DERIV.All().end(), 0.0f);
  const Reflection_Code rc = Decode_Reflection(A.IREFS(i, p));
  const int n = rc.phase;
  // The phase number is checked before it indexes a table. On this and the later early returns the
  // stored entries of the reflection keep their former values.
  if (n < 1 || n > Data_Model::NPHT) return;
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(n, p);
  if (pp.Phase_Contributes == 0) return;
  const Data_Model::Phase_Record& ph = Data_Model::Phase(n);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const auto& v = pp.Phase_Values;
  const int w = rc.wavelength;
  // A cyclic slot in 1..MaxOVERL for the arrays that hold only neighbouring reflections. With
  // MaxOVERL = 100, reflection 250 takes slot 51, as does reflection 350, which overwrites it;
  // reflections needed at the same time must therefore lie within MaxOVERL consecutive numbers.
  const int j = i % Data_Model::Limits().MaxOVERL + 1;

  // Index reals, with the propagation vector.
  float hr[3] = {static_cast<float>(rc.h), static_cast<float>(rc.k), static_cast<float>(rc.l)};
  const int kv = A.IHKL(i, p);
  if (kv != 0)
    for (int c = 0; c < 3; ++c) hr[c] += ph.Kvec_Values(kv, c + 1);

  // Width inputs.
  const bool second = w == 2 && pr.Lambda2_UVW == 1;
  // The second wavelength may have its own U, V, W in slots 43 to 45 instead of 3 to 5. The same
  // index is used for the derivatives below, so they go to the parameters that made the width.
  const int uvw = second ? 43 : 3;
  const float U = v[uvw], V = v[uvw + 1], W = v[uvw + 2];
  const float gau_siz = v[34];
  const bool special = A.SPEC_REF(i, p);
  // For a special reflection ICOD gives the first of five consecutive slots: additions to the
  // squared Gaussian width, the Lorentzian width and the position, then a tan^2 and a 1/cos term.
  const int sp_slot = special ? A.ICOD(i, p) : 0;
  float d_hg2 = 0, d_hl = 0, d_shift = 0, del_u = 0, del_y = 0;
  if (special) {
    d_hg2 = v[sp_slot], d_hl = v[sp_slot + 1], d_shift = v[sp_slot + 2];
    del_u = v[sp_slot + 3], del_y = v[sp_slot + 4];
  }

  // The cross terms carry no factor 2, so slots 9 to 11 hold the full coefficients of kl, hl and
  // hk. For a cubic cell of edge 4, slots 6 to 8 are 0.0625 and (1 1 0) gives Q = 0.125, d = 2.83.
  const float Q = v[6] * hr[0] * hr[0] + v[7] * hr[1] * hr[1] + v[8] * hr[2] * hr[2] +
                  v[9] * hr[1] * hr[2] + v[10] * hr[0] * hr[2] + v[11] * hr[0] * hr[1];
  const float lambda = w == 2 ? pr.Lambda2 : pr.Lambda1;
  Bragg_Angles ang;
  if (!Angles_Of(lambda, Q, ang)) return;
  A.TANN(j) = ang.tan_t;
  A.TANN2(j) = ang.tan_2t;

  // Layer term.
  float layer = 0.0f;
  // The index along the layer axis broadens the peak only when one of the other two indices rounds
  // to a non-zero integer; reflections along the axis itself keep layer = 0. The term is a width
  // in degrees and enters hg2 squared.
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const int axis = ph.Layer_Axis - 1;
    const float m = hr[axis];
    const float o1 = hr[(axis + 1) % 3], o2 = hr[(axis + 2) % 3];
    if (std::lround(o1) != 0 || std::lround(o2) != 0) {
      const float c = ph.Layer_Coefficients[ph.Layer_Axis];
      layer = lambda * 114.59155f * (m * c * c / std::sqrt(Q)) / ang.cos_t;
    }
  }

  const Real33 metric = Phase_Metric(n, p);
  Model_Derivatives dstrain{}, dsize{}, dshift{};
  // With nothing refined the three model routines get null derivative pointers, and the routine
  // ends once the intensity is known.
  const bool want = g.NREF_Count > 0;
  float s = 0.0f, z = 0.0f, sigma = 0.0f;
  STRAIN(p, i, hr[0], hr[1], hr[2], n, s, Q, metric, want ? &dstrain : nullptr);
  Size_Broadening(p, i, w, hr[0], hr[1], hr[2], n, z, Q, metric, want ? &dsize : nullptr);
  const int nprof = pp.Npr;
  const float P33 = v[33];
  float U_eff, X_eff = v[15], Y_eff = v[16];
  // Profile 7 divides the strain between both widths by P33. With s = 0.04 and P33 = 0.25, X_eff
  // grows by 0.25 * 0.2 = 0.05 and U_eff by 0.04 * 0.5625 = 0.0225. The other profiles put all of
  // s in U_eff and do not use the size term z.
  if (nprof == 7) {
    A.HSS(j) = std::sqrt(std::abs(s));
    X_eff = v[15] + P33 * std::sqrt(std::abs(s));
    Y_eff = v[16] + z + del_y;
    U_eff = U + del_u + s * (1.0f - P33) * (1.0f - P33);
  } else {
    U_eff = U + s;
  }
  Peak_Shift(p, i, w, hr[0], hr[1], hr[2], n, ang.tan_t, sigma, Q, metric,
             want ? &dshift : nullptr);

  // 0.5 * 114.59155 turns radians into degrees. The zero and displacement shifts are left out of
  // the stored position, because Reflection_Profile_At adds them; including them here would count
  // them twice.
  const float two_theta = 0.5f * 114.59155f * ang.two_theta_rad + d_shift + sigma;
  A.REFS(i, 2, p) = two_theta;
  A.REFS(i, 4, p) = 1.0f / std::sqrt(Q);
  const bool asym = two_theta <= pr.AsyLim;
  const float t2 = asym ? ang.tan_2t : 0.0f;

  // U tan^2 + V tan + W in nested form, plus the additions to the squared width. With U = 0.1, V =
  // -0.1, W = 0.1 and tan_t = 0.5 the nested part is 0.1 + (-0.1 + 0.05) * 0.5 = 0.075, a width of
  // 0.274 degrees.
  float hg2 = W + A.GGI(i, p) + d_hg2 + gau_siz / ang.cos2 + layer * layer +
              (V + U_eff * ang.tan_t) * ang.tan_t;
  const float disp = pr.Displacement_Law ? ang.cos_2t : ang.cos_t;
  const float two_theta_star = two_theta + pr.GLB_Value[2] * disp + pr.GLB_Value[3] * ang.sin_2t;
  const float tan2 = ang.tan_t * ang.tan_t;
  if (nprof == 11 && two_theta_star <= 90.0f) hg2 += v[41] / tan2;
  float hg;
  if (hg2 >= 0.0f) {
    hg = std::sqrt(hg2);
  } else {
    // A tiny positive width stands in for the root of a negative number, so that later divisions
    // by the width stay finite. The flag in st and the listing line report it.
    hg = 1e-10f;
    st.negative_gauss = -1;
    Negative_Width_Line(" => Square of FWHM(G) < 0 at 2theta: ", two_theta, n,
                        " -> Fixing to HG=1.0e-10");
  }
  A.HALFG(i, p) = hg;
  float H = hg;
  // Only profile 7 has a separate Lorentzian width. Tch_Eta needs both widths final, and its H
  // replaces the Gaussian width as the total width stored in REFS.
  if (nprof == 7) {
    float hl = d_hl + A.CCI(i, p) + X_eff * ang.tan_t + Y_eff / ang.cos_t;
    if (hl < 0.0f) {
      hl = 1e-10f;
      st.negative_lorentz = -1;
      Negative_Width_Line(" => Lorentzian FWHM < 0 at 2theta: ", two_theta, n,
                          " -> Fixing to HL=1.0e-10");
    }
    A.HALFL(i, p) = hl;
    float eta;
    Tch_Eta(hg, hl, H, eta);
    A.GAM(i, p) = eta;
  }
  // For profile 11 HALFL holds the width of the right-hand side, not a Lorentzian width; HALFG and
  // H are then the left-hand side.
  if (nprof == 11) {
    float hr2 = gau_siz / ang.cos2 + ang.tan_t * ((s + v[46]) * ang.tan_t + v[47]) + v[48];
    if (two_theta_star > 90.0f) hr2 += v[42] / tan2;
    A.HALFL(i, p) = hr2 >= 0.0f ? std::sqrt(hr2) : 1e-10f;
  }
  A.REFS(i, 1, p) = H;

  // FF is stored before the preferred-orientation call receives I. For the job types that read FF
  // back, storing it afterwards would apply any correction again in each cycle.
  float I = Job_Intensity(i, p, n, {hr[0], hr[1], hr[2]}, 0.25f * Q, kv != 0, st);
  A.FF(i, p) = I;
  Reflection_Terms::Pref_Orient_Cw(p, w, i, n, Q, 0.25f * Q, hr[0], hr[1], hr[2], metric, ang.sin_t,
                                   I, want && std::abs(pr.JOBTYP) < 2);
  const float Ic = I;
  if (!want) return;

  const auto add = [&](int slot, float c) { Add_Phase_Derivative(pp, slot, c); };
  const auto add_g = [&](int slot, float c) { Add_Global_Derivative(pr, slot, c); };
  const float G = 0.25f * lambda * lambda * 114.59155f * Ic / (ang.sin_t * ang.cos_t);
  // The intensity is proportional to v[1], hence the quotient; a zero value gets no coefficient,
  // which avoids dividing by zero.
  if (v[1] != 0.0f) add(1, Ic / v[1]);
  add(6, G * hr[0] * hr[0]);
  add(7, G * hr[1] * hr[1]);
  add(8, G * hr[2] * hr[2]);
  add(9, G * hr[1] * hr[2]);
  add(10, G * hr[0] * hr[2]);
  add(11, G * hr[0] * hr[1]);
  if (kv != 0) {
    const float dk[3] = {G * (2 * v[6] * hr[0] + v[11] * hr[1] + v[10] * hr[2]),
                         G * (v[11] * hr[0] + 2 * v[7] * hr[1] + v[9] * hr[2]),
                         G * (v[10] * hr[0] + v[9] * hr[1] + 2 * v[8] * hr[2])};
    for (int c = 1; c <= 3; ++c)
      Add_Derivative(ph.Kvec_Numbers(kv, c), ph.Kvec_Codes(kv, c), dk[c - 1]);
  }
  // Up to model 2 the shift has one coefficient, in slot 38; higher models have 21, in slots 64 to
  // 84.
  if (ph.ModS != 0) {
    if (std::abs(ph.ModS) <= 2)
      add(38, Ic * dshift[0]);
    else
      for (int e = 1; e <= 21; ++e) add(63 + e, Ic * dshift[static_cast<std::size_t>(e - 1)]);
  }
  add_g(1, Ic);
  add_g(2, Ic * disp);
  add_g(3, Ic * ang.sin_2t);
  // The derivative of 2theta by wavelength is 2 tan(theta) / lambda, here in degrees: with tan_t =
  // 0.5 and Lambda1 = 1.5 the factor is 38.2.
  add_g(9, 114.59155f * Ic * ang.tan_t / pr.Lambda1);
  if (pp.Ph_Shift != 0) {
    add(95, Ic);
    add(96, Ic * disp);
    add(97, Ic * ang.sin_2t);
  }
  if (special) {
    Add_Phase_Derivative(pp, sp_slot, Ic);
    Add_Phase_Derivative(pp, sp_slot + 1, Ic);
    Add_Phase_Derivative(pp, sp_slot + 2, Ic);
    Add_Phase_Derivative(pp, sp_slot + 3, Ic * tan2);
    Add_Phase_Derivative(pp, sp_slot + 4, Ic / ang.cos_t);
  }
  // The signs are negative because the asymmetry factor is 1 - Sa. The divisors are those of Sa in
  // Reflection_Profile_At, and t2 is non-zero only under this same condition.
  if (asym) {
    add(14, -Ic / ang.tan_t);
    add(35, -Ic / ang.tan_t);
    add(36, -Ic / t2);
    add(37, -Ic / t2);
  }
  add(uvw, Ic * tan2);
  add(uvw + 1, Ic * ang.tan_t);
  add(uvw + 2, Ic);
  add(34, Ic / ang.cos2);
  if (nprof == 7) {
    // The half is that of d sqrt(s) = ds / (2 sqrt(s)), since s enters the Lorentzian width
    // through its root.
    for (int m = 1; m <= 15; ++m)
      add(17 + m, 0.5f * ang.tan_t * Ic * dstrain[static_cast<std::size_t>(m - 1)]);
    add(33, ang.tan_t * Ic * std::sqrt(std::abs(s)));
    add(15, Ic);
    add(16, Ic / ang.cos_t);
    if (ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3)
      for (int m = 1; m <= 9; ++m)
        add(50 + m, Ic * dsize[static_cast<std::size_t>(m - 1)] / ang.cos_t);
    if (asym) {
      add(41, Ic);
      add(42, Ic);
    }
  } else {
    if (nprof == 11) {
      add(46, Ic * tan2);
      add(47, Ic * ang.tan_t);
      add(48, Ic);
      add(49, Ic);
      add(50, Ic * two_theta);
    }
    // Here s is part of U_eff, so its 15 coefficients, slots 18 to 32, scale with tan^2 like U
    // itself.
    for (int m = 1; m <= 15; ++m) add(17 + m, Ic * tan2 * dstrain[static_cast<std::size_t>(m - 1)]);
    // The factors up to slot 16 follow the mixing formulas of Reflection_Profile_At and must
    // change with them. For profile 6 at 2theta = 50 slot 15 gets 2 Ic and slot 16 gets 4 Ic.
    if (nprof == 4 || nprof == 5 || nprof == 6 || nprof == 11 || nprof == 12) add(17, Ic);
    if (nprof == 5 || nprof == 11 || nprof == 12) add(33, Ic * H);
    if (nprof == 4) add(15, Ic);
    if (nprof == 5 || nprof == 11 || nprof == 12) add(15, Ic * two_theta);
    if (nprof == 6) add(15, 100.0f * Ic / two_theta);
    if (nprof == 4) add(16, Ic);
    if (nprof == 6) add(16, 10000.0f * Ic / (two_theta * two_theta));
    if (nprof == 4) {
      add(41, Ic);
      add(42, Ic);
    }
    // The extra terms of the split pseudo-Voigt enter only on their side of
    // 90 degrees.
    if (nprof == 11 && two_theta_star <= 90.0f) add(41, Ic / tan2);
    if (nprof == 11 && two_theta_star > 90.0f) add(42, Ic / tan2);
    if (nprof == 12 && asym) {
      add(41, Ic);
      add(42, Ic);
    }
  }
  const int nref = g.NREF_Count;
  if (st.stored_terms.size() < static_cast<std::size_t>(Data_Model::Limits().MaxOVERL))
    st.stored_terms.resize(static_cast<std::size_t>(Data_Model::Limits().MaxOVERL));
  // DERSTO takes the whole row, zeros included, while terms lists only the non-zero entries with
  // their parameter numbers. Both are replaced completely because slot j still holds an earlier
  // reflection.
  auto& terms = st.stored_terms[static_cast<std::size_t>(j - 1)];
  terms.clear();
  for (int q = 1; q <= nref; ++q) {
    A.DERSTO(j, q) = A.DERIV(q);
    if (A.DERIV(q) != 0.0f) terms.push_back({q, A.DERIV(q)});
  }
}

}  // namespace Profiles
