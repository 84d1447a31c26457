// The calculated value of one point of a constant-wavelength pattern, its
// derivatives with respect to every refined parameter (the background's
// included), the point's weight and its terms of the normal equations.
//
// The factor of each stored coefficient is the exact logarithmic derivative
// of the profile times the asymmetry factor A = 1 - Sa(z) by the quantity
// the parameter moves: A depends on z = delta/H, so it enters the position
// and width factors, and a parameter of the split pseudo-Voigt also acts on
// the other side of the peak through the normalisation of both halves.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>

#include "engine_profiles_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/orbx_numerics.h"

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"

namespace Profiles {

namespace {

namespace Slot = Data_Model::Phase_Slot;
namespace G_Slot = Data_Model::Global_Slot;
namespace Profile = Data_Model::Profile;
namespace Background = Data_Model::Background;

// The phase-parameter slots (from..to) whose parameters act on the profile
// through one group, by profile number.
struct Slot_Group {
  int from, to;
  Parameter_Group group;
};
constexpr Slot_Group Tch_Groups[] = {{Slot::U, Slot::W, G_Tch_Gauss},
                                     {Slot::U2, Slot::W2, G_Tch_Gauss},
                                     {Slot::GauSiz, Slot::GauSiz, G_Tch_Gauss},
                                     {Slot::Strain(1), Slot::Strain(15), G_Tch_Strain},
                                     {Slot::Lorentz_Strain, Slot::Lorentz_Strain, G_Tch_P33},
                                     {Slot::X, Slot::X, G_Tch_X},
                                     {Slot::Y, Slot::Y, G_Tch_Lorentz},
                                     {Slot::Size(1), Slot::Size(9), G_Tch_Lorentz},
                                     {Slot::Extra1, Slot::Extra1, G_SL},
                                     {Slot::Extra2, Slot::Extra2, G_DL}};
constexpr Slot_Group Asymmetric_Pv_Groups[] = {{Slot::U, Slot::W, G_Width},
                                               {Slot::U2, Slot::W2, G_Width},
                                               {Slot::Strain(1), Slot::Strain(15), G_Width},
                                               {Slot::GauSiz, Slot::GauSiz, G_Width},
                                               {Slot::X, Slot::X, G_Eta},
                                               {Slot::Shape1, Slot::Shape1, G_Eta},
                                               {Slot::Lorentz_Strain, Slot::Lorentz_Strain, G_Eta},
                                               {Slot::Extra1, Slot::Extra1, G_SL},
                                               {Slot::Extra2, Slot::Extra2, G_DL}};
constexpr Slot_Group Split_Pv_Groups[] = {{Slot::U, Slot::W, G_Width},
                                          {Slot::U2, Slot::W2, G_Width},
                                          {Slot::Ur, Slot::Wr, G_Width_R},
                                          {Slot::Strain(1), Slot::Strain(15), G_Width_LR},
                                          {Slot::GauSiz, Slot::GauSiz, G_Width_LR},
                                          {Slot::Extra1, Slot::Extra1, G_Width},
                                          {Slot::Extra2, Slot::Extra2, G_Width_R},
                                          {Slot::X, Slot::X, G_Eta},
                                          {Slot::Shape1, Slot::Shape1, G_Eta},
                                          {Slot::Lorentz_Strain, Slot::Lorentz_Strain, G_Eta},
                                          {Slot::Eta0_Right, Slot::X_Right, G_Eta_R}};
constexpr Slot_Group Pseudo_Voigt_Groups[] = {{Slot::U, Slot::W, G_Width},
                                              {Slot::U2, Slot::W2, G_Width},
                                              {Slot::Strain(1), Slot::Strain(15), G_Width},
                                              {Slot::GauSiz, Slot::GauSiz, G_Width},
                                              {Slot::X, Slot::X, G_Eta},
                                              {Slot::Shape1, Slot::Shape1, G_Eta},
                                              {Slot::Lorentz_Strain, Slot::Lorentz_Strain, G_Eta}};
constexpr Slot_Group Pearson_Vii_Groups[] = {{Slot::U, Slot::W, G_Width},
                                             {Slot::U2, Slot::W2, G_Width},
                                             {Slot::Strain(1), Slot::Strain(15), G_Width},
                                             {Slot::GauSiz, Slot::GauSiz, G_Width},
                                             {Slot::X, Slot::Shape1, G_Pearson_M}};
constexpr Slot_Group Triple_Pv_Groups[] = {{Slot::U, Slot::W, G_Width},
                                           {Slot::U2, Slot::W2, G_Width},
                                           {Slot::Strain(1), Slot::Strain(15), G_Width},
                                           {Slot::GauSiz, Slot::GauSiz, G_Width},
                                           {Slot::Shape1, Slot::Shape1, G_Triple_Eta},
                                           {Slot::X, Slot::X, G_Triple_W1},
                                           {Slot::Y, Slot::Y, G_Triple_W2},
                                           {Slot::Extra1, Slot::Extra1, G_Triple_B},
                                           {Slot::Extra2, Slot::Extra2, G_Triple_W2_Tan}};
constexpr Slot_Group Width_Groups[] = {{Slot::U, Slot::W, G_Width},
                                       {Slot::U2, Slot::W2, G_Width},
                                       {Slot::Strain(1), Slot::Strain(15), G_Width},
                                       {Slot::GauSiz, Slot::GauSiz, G_Width}};

std::span<const Slot_Group> Profile_Groups(int nprof) {
  switch (nprof) {
    case Profile::Tch_Pseudo_Voigt:
      return Tch_Groups;
    case Profile::Asymmetric_Pseudo_Voigt:
      return Asymmetric_Pv_Groups;
    case Profile::Split_Pseudo_Voigt:
      return Split_Pv_Groups;
    case Profile::Pseudo_Voigt:
      return Pseudo_Voigt_Groups;
    case Profile::Pearson_Vii:
      return Pearson_Vii_Groups;
    case Profile::Triple_Pseudo_Voigt:
      return Triple_Pv_Groups;
    default:
      return Width_Groups;
  }
}

// col(i) += d e(i), i < n, for two arrays apart: written for independent
// lanes so that it runs at the machine's vector width.
void Add_Multiple(float* __restrict col, const float* __restrict e, float d, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    col[i] += e[i] * d;
    col[i + 1] += e[i + 1] * d;
    col[i + 2] += e[i + 2] * d;
    col[i + 3] += e[i + 3] * d;
  }
  for (; i < n; ++i) col[i] += e[i] * d;
}

}  // namespace

void Build_Groups(const Pattern_Calculation& c, Cycle_State& st) {
  if (Dispersive(c.pattern)) return Build_Dispersive_Groups(c, st);
  const Data_Model::Pattern_Record& pr = c.pattern;
  Assign_Groups(c, st, [&](int n, const Group_Setter& g_set) {
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    const auto set_number = [&](int k, Parameter_Group g) { g_set.Number(k, g); };
    const auto set = [&](int slot, Parameter_Group g) { g_set.Slot(slot, g); };
    const auto set_range = [&](int from, int to, Parameter_Group g) { g_set.Range(from, to, g); };
    const int nprof = pp.Npr;
    for (int slot : {G_Slot::Zero, G_Slot::SyCos, G_Slot::SySin, G_Slot::Lambda})
      set_number(pr.GLB_Number[slot], G_Position);
    set_range(Slot::Ph_Zero, Slot::Ph_SySin, G_Position);
    set_range(Slot::Shift1, Slot::Shift1 + 2, G_Position);
    set_range(Slot::Shift(1), Slot::Shift(21), G_Position);
    set_range(Slot::Metric(1), Slot::Metric(6), G_Metric);
    const Data_Model::Phase_Record& ph = c.phases[n];
    for (int kv = 1; kv <= std::min(std::abs(ph.Nvk) * 2, Data_Model::N_EQ); ++kv)
      for (int e = 1; e <= 3; ++e) set_number(ph.Kvec_Numbers(kv, e), G_Metric);
    set(Slot::Asy1, G_Asy_Fa);
    set(Slot::Asy3, G_Asy_Fa);
    set(Slot::Asy2, G_Asy_Fb);
    set(Slot::Asy4, G_Asy_Fb);
    for (const Slot_Group& g : Profile_Groups(nprof)) set_range(g.from, g.to, g.group);
  });
  // The five parameters of special reflections: D-HG^2, D-HL, Shift,
  // Del_U, Del_Y; those that do not enter the reflection's profile get 0.
  Special_Reflection_Groups(c, st, [](int nprof) {
    const bool tch = nprof == Profile::Tch_Pseudo_Voigt;
    return std::array<Parameter_Group, 5>{tch ? G_Tch_Gauss : G_Width,
                                          tch ? G_Tch_Lorentz : G_None, G_Position,
                                          tch ? G_Tch_Gauss : G_None,
                                          tch ? G_Tch_Lorentz : G_None};
  });
}

void Assign_Groups(const Pattern_Calculation& c, Cycle_State& st,
                   const std::function<void(int phase, const Group_Setter& set)>& phase) {
  const int N = c.global.NREF_Count;
  st.groups.assign(Data_Model::NPHT + 1,
                   std::vector<unsigned char>(static_cast<std::size_t>(N) + 1, G_Intensity));
  st.groups_pattern = c.p;
  // The refined terms of the polynomial background, for its derivatives.
  const Data_Model::Pattern_Record& pr = c.pattern;
  st.polynomial_terms.clear();
  for (int j = 1; j <= 11; ++j)
    if (const int k = pr.GLB_Number[G_Slot::Bkg_Term(j)]; k != 0)
      st.polynomial_terms.push_back({j, k, pr.GLB_Code[G_Slot::Bkg_Term(j)]});
  for (int n = 1; n <= c.global.NPHASE; ++n) {
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    if (pp.Phase_Contributes == 0) continue;
    phase(n, Group_Setter{st.groups[static_cast<std::size_t>(n)], pp, N});
  }
}

void Special_Reflection_Groups(const Pattern_Calculation& c, Cycle_State& st,
                               const std::function<std::array<Parameter_Group, 5>(int)>& of) {
  const int p = c.p;
  const int N = c.global.NREF_Count;
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  int nref = 0;
  for (int ph = 1; ph <= c.global.NPHASE; ++ph) nref += c.phase_patterns[ph].Reflection_Counts;
  for (int r = 1; r <= nref; ++r) {
    if (!A.SPEC_REF(r, p)) continue;
    const int n = Decode_Reflection(A.IREFS(r, p)).phase;
    if (n < 1 || n > Data_Model::NPHT) continue;
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    const int s = A.ICOD(r, p);
    if (s < 1 || s + 4 > Data_Model::MPAR) continue;
    auto& gr = st.groups[static_cast<std::size_t>(n)];
    const std::array<Parameter_Group, 5> g = of(pp.Npr);
    for (int e = 0; e < 5; ++e) {
      const int k = pp.Phase_Numbers[s + e];
      if (k >= 1 && k <= N) gr[static_cast<std::size_t>(k)] = g[static_cast<std::size_t>(e)];
    }
  }
}

namespace {

void Background_Derivatives(const Pattern_Calculation& c, const Cycle_State& st, int b, float x_b,
                            std::span<float> deriv) {
  const int p = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  const auto add = [&](int slot, float d) { Add_Global_Derivative(deriv, pr, slot, d); };
  const int kind = Data_Model::Background_Kind(pr);
  if (pr.Background_Tabulated) {
    if (pr.Background_Interpolated) {
      const Interpolation_Weight w = Interpolated_Background_Weight(c, b);
      add(G_Slot::Bkg_Point(w.low), 1.0f - w.t);
      if (w.high != w.low) add(G_Slot::Bkg_Point(w.high), w.t);
    } else {
      add(G_Slot::Bkg_Origin_Term, 1.0f);
      if (kind == Background::Cosine_Series) {
        const float f = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight ? 180.0f / pr.Thmax : 1.0f;
        for (int j = 1; j <= 17; ++j)
          add(G_Slot::Bkg_Term(j),
              ORBX_Numerics::Cosine_Degrees_sp(static_cast<float>(j) * f * x_b));
      } else if (kind == Background::Chebyshev) {
        float t = 2.0f * (x_b - 0.5f * (pr.Thmin + pr.Thmax)) / (pr.Thmax - pr.Thmin);
        t = std::clamp(t, -1.0f, 1.0f);
        const float a = std::acos(t);
        for (int j = 1; j <= 23; ++j) add(G_Slot::Bkg_Term(j), std::cos(static_cast<float>(j) * a));
      } else {
        // As the table is built: the abscissa held at 0.1 or more.
        const float x = std::max(0.1f, x_b);
        const float u = x / pr.Bkpos - 1.0f;
        // The refined terms only: u^j (j <= 8), then 1/x, 1/x^2, 1/x^3.
        float uk = u;
        int power = 1;
        for (const Cycle_State::Background_Term& t : st.polynomial_terms) {
          float d;
          if (t.term <= 8) {
            for (; power < t.term; ++power) uk *= u;
            d = uk;
          } else if (t.term == 9) {
            d = 1.0f / x;
          } else if (t.term == 10) {
            d = 1.0f / (x * x);
          } else {
            d = 1.0f / (x * x * x);
          }
          Add_Derivative(deriv, t.number, t.multiplier, d);
        }
        if (kind == Background::Debye_Polynomial) {
          const float Q = Debye_Q(pr, x_b);
          if (Q > 0.0f)
            for (int j = 1; j <= 6; ++j) {
              const float r = pr.GLB_Value[G_Slot::Debye_Distance(j)], qr = Q * r;
              if (qr == 0.0f) continue;
              add(G_Slot::Debye_Amplitude(j), std::sin(qr) / qr);
              add(G_Slot::Debye_Distance(j), pr.GLB_Value[G_Slot::Debye_Amplitude(j)] *
                                                 (qr * std::cos(qr) - std::sin(qr)) / qr / r);
            }
        }
      }
    }
  }
  if (pr.Background_File_Refined) {
    // The last point takes the step to the point before it.
    const int b1 = b < pr.NPTS ? b + 1 : b, b0 = b < pr.NPTS ? b : b - 1;
    const float g = Background_At_Point(c, b0), gp = Background_At_Point(c, b1);
    const float dx = c.arrays.TXV(b1, p) - c.arrays.TXV(b0, p);
    const float gb = Background_At_Point(c, b);
    const float slope = dx != 0.0f ? (gp - g) / dx : 0.0f;
    const float scale = pr.GLB_Value[G_Slot::Bkg_File_Scale];
    if (scale != 0.0f)
      add(G_Slot::Bkg_File_Scale, (gb - pr.GLB_Value[G_Slot::Bkg_File_Offset]) / scale);
    add(G_Slot::Bkg_File_Offset, 1.0f);
    add(G_Slot::Bkg_File_X_Slope, x_b * slope);
    add(G_Slot::Bkg_File_Slope, slope);
  }
  if (Data_Model::More_Background_Profiles(pr.MORE))
    for (std::size_t k = 0; k < pr.Background_Profiles.size(); ++k)
      if (static_cast<std::size_t>(b) <= pr.Background_Profiles[k].size())
        add(G_Slot::Bkg_Profile(static_cast<int>(k) + 1),
            pr.Background_Profiles[k][static_cast<std::size_t>(b - 1)]);
}

// The factors every profile shares: 1 for the intensity, those of the
// asymmetry parameters, and d ln A by the position and by H (A = 1 - Sa
// the asymmetry factor, its slope dSa_dz when it was not clamped).
struct Asymmetry_Logs {
  float pos = 0.0f, H = 0.0f;
};
// (The asymmetry parameters' factors only where `used` holds their groups.)
Asymmetry_Logs Start_Factors(Group_Factors& f, bool asym_d, float fa, float fb, float Afac,
                             float dSa_dz, float delta, float H,
                             std::uint64_t used = ~std::uint64_t{0}) {
  f[G_Intensity] = 1.0f;
  if (!asym_d) return {};
  if ((used >> G_Asy_Fa & 1u) != 0) f[G_Asy_Fa] = fa / Afac;
  if ((used >> G_Asy_Fb & 1u) != 0) f[G_Asy_Fb] = fb / Afac;
  return {.pos = dSa_dz / (Afac * H), .H = dSa_dz * delta / (Afac * H * H)};
}

// Omega of profile 5 (eta, width H) at x and its log-slope F (0 where
// the value underflows), as Profile_Value gives them.
float Pseudo_Voigt_Omega(float eta, float x, float H, float& F) {
  const float p = Pv_Value(eta, x);
  if (p > 0.0f) F = Pv_Slope(eta, x) / p;
  return p / H;
}

// What the pseudo-Voigt of profiles 7 and 12 gives at a point: its value
// and its derivatives by the position, H, eta, S_L and D_L.
struct Pv_Family_Point {
  float omega = 0.0f, d_pos = 0.0f, d_fwhm = 0.0f, d_eta = 0.0f, d_sl = 0.0f, d_dl = 0.0f;
};
// The factors of profiles 7 (tch) and 12 from them; `t` the reflection's
// stored TCH terms (profile 7), HG its Gaussian width; the factors of the
// axial divergence and of the strain and slot 33 of profile 7 only where
// `used` holds their groups (no term reads the others).
// (Folded into the point sums that call it at every point.)
__attribute__((always_inline)) inline void Pv_Family_Factors(
    Group_Factors& f, const Pv_Family_Point& v, bool asym_on, const Asymmetry_Logs& lnA, bool tch,
    const Cycle_State::Stored_Angles& t, float HG, float P33, float H,
    std::uint64_t used = ~std::uint64_t{0}) {
  const auto uses = [used](Parameter_Group g) { return (used >> g & 1u) != 0; };
  const float omega = v.omega;
  if (!(omega > 1e-10f)) return;
  const float gp = v.d_pos / omega + lnA.pos;
  f[G_Position] = gp;
  f[G_Metric] = 0.5f * gp;
  if (asym_on && (uses(G_SL) || uses(G_DL))) {
    f[G_SL] = v.d_sl / omega;
    f[G_DL] = v.d_dl / omega;
  }
  if (tch) {
    const float gL = (t.deta_dhl * v.d_eta + t.dh_dhl * v.d_fwhm) / omega + lnA.H * t.dh_dhl;
    // A Gaussian width held at its floor (its square was negative) does
    // not follow U, V, W: no derivative (1/HG made it the matrix's largest
    // and held the cycles in that region).
    const float gG =
        HG > Gaussian_Width_Floor
            ? ((t.deta_dhg * v.d_eta + t.dh_dhg * v.d_fwhm) / omega + lnA.H * t.dh_dhg) / HG
            : 0.0f;
    const float hss = t.strain_width, tan_t = t.tan_t;
    f[G_Tch_Gauss] = 0.5f * gG;
    if (uses(G_Tch_Strain) || uses(G_Tch_P33)) {
      const float gs = hss > 0.0f ? gL / hss : 0.0f;
      f[G_Tch_Strain] = P33 * gs + gG * tan_t * (1.0f - P33) * (1.0f - P33);
      f[G_Tch_P33] = gL - (1.0f - P33) * hss * gG * tan_t;
    }
    f[G_Tch_X] = gL * tan_t;
    f[G_Tch_Lorentz] = gL;
  } else {
    const float deta = v.d_eta / omega;
    f[G_Eta] = deta;
    f[G_Width] = (0.5f * v.d_fwhm / omega + 0.5f * P33 * deta + 0.5f * lnA.H) / H;
  }
}

// The background's derivatives, YC and the weight of point b whose peaks
// sum to S (the end of the point sums of every mode).
Point_Weight Finish_Point(const Pattern_Calculation& c, const Cycle_State& st, int b, float x_b,
                          double S, std::span<float> deriv_out) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  const int N = c.global.NREF_Count;
  const bool refine = Data_Model::Job_Refines(pr);
  if (refine) Background_Derivatives(c, st, b, x_b, deriv_out);
  const float yc = static_cast<float>(S);
  A.YC.Unchecked(b, p) = yc;
  if (!refine || N == 0) return {};

  // The table itself unless the background comes from a file.
  const float g = Data_Model::Background_Kind(pr) != Data_Model::Background::From_File
                      ? A.BK.Unchecked(b, p)
                      : Background_At_Point(c, b);
  const float r = A.Y.Unchecked(b, p) - yc - g;
  float var = A.VAR.Unchecked(b, p);
  float w;
  switch (pr.IWGT) {
    case Data_Model::Weight_Scheme::Maximum_Likelihood: {
      const int iww = A.IWW.Unchecked(b, p) != 0 ? A.IWW.Unchecked(b, p) : 1;
      var = std::abs((yc + g) / static_cast<float>(iww)) * pr.Cnorm;
      A.VAR.Unchecked(b, p) = var;
      w = 1.0f / var;
      break;
    }
    case Data_Model::Weight_Scheme::Unit: {
      const float t = 0.2f * (2.0f * (yc + g) + A.Y.Unchecked(b, p)) / 3.0f;
      w = 1.0f / (t * t + var);
      break;
    }
    case Data_Model::Weight_Scheme::User_Coefficients: {
      const auto& k = A.WGHT(p).Coefficients;  // c2..c7 of the weighting line
      const float ym = k[6] * A.Y.Unchecked(b, p) + (1.0f - k[6]) * (yc + g);
      w = 1.0f / ((k[1] * ym) * (k[1] * ym) + var + k[2] * ym + k[4]);
      break;
    }
    default:
      w = 1.0f / var;
      break;
  }
  // A point without a positive variance carries no weight.
  if (!std::isfinite(w) || w < 0.0f) w = 0.0f;
  return {.r = r, .w = w * pr.W_PAT};
}

}  // namespace

Point_Weight Point_Value(const Pattern_Calculation& c, int b, float x_b, int first, int last,
                         const Cycle_State& st, Profile_Work& work, std::span<float> deriv_out,
                         float* phi) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  const int N = c.global.NREF_Count;
  float* deriv = deriv_out.data() - 1;  // deriv[q], q = 1..N
  std::fill(deriv + 1, deriv + 1 + N, 0.0f);
  work.x_point = x_b;
  const bool refine = Data_Model::Job_Refines(pr);
  double S = 0.0;
  const bool dispersive = Dispersive(pr);
  if (dispersive) S = Dispersive_Point_Sum(c, x_b, first, last, st, work, deriv, phi);
  // The general table of the pattern where Point_Stage laid it out.
  const Cycle_State::General_Point_Table& table = st.general;
  const std::size_t laid_out = table.pattern == p ? table.reflections.size() : 0;
  const Cycle_State::Fast_Term* laid_terms = table.terms.data();
  // Reflection k's share of the point from its profile constants (read in
  // place: Profile_At_Point's sums) and stored angles.
  const auto add_reflection = [&](int k, const Reflection_Constants& rc,
                                  const Cycle_State::Stored_Angles& stored)
                                  __attribute__((always_inline)) {
    const std::size_t j = static_cast<std::size_t>(k - 1);
    if (!rc.valid) return;
    const Reflection_Point& point = rc.point;
    const Profile_Work& constants = rc.work;
    const float delta = x_b - point.x_peak;
    const float Hs = rc.split && delta > 0.0f ? point.HR : point.Hs;
    const float x = delta * delta / (Hs * Hs);
    if (x > rc.window2) return;
    Asymmetry_Point asym;
    if (constants.asym_on) asym = Asymmetry_Factor(delta / point.H, rc.asy, rc.tan_t, rc.tan_2t);
    const int n = point.phase;
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    const auto& v = pp.Phase_Values;
    const Data_Model::Profile_Shape_State& shape = constants.shape;
    const int nprof = pp.Npr;
    const float H = point.H;
    const float Afac = asym.A, fa = asym.fa, fb = asym.fb, dSa_dz = asym.dSa_dz;
    const bool tch = nprof == Profile::Tch_Pseudo_Voigt;
    const bool pv_family = tch || nprof == Profile::Asymmetric_Pseudo_Voigt;
    Pv_Family_Point pv;
    float F = 0.0f;
    if (pv_family && (!constants.asym_on || constants.asym_collapsed)) {
      // Without axial divergence: the plain pseudo-Voigt, as Profile_Value
      // takes it.
      ORBX_Peak_Shapes::Profile_Pseudo_Voigt(x_b, constants.x_peak, shape.ETA_SHAPE,
                                             constants.fwhm, pv.d_pos, pv.d_fwhm, pv.d_eta,
                                             pv.omega);
    } else if (nprof == Profile::Pseudo_Voigt) {
      pv.omega = Pseudo_Voigt_Omega(shape.ETA_SHAPE, x, constants.fwhm, F);
    } else {
      work = constants;
      work.x_point = x_b;
      work.delta = delta;
      pv.omega = Profile_Value(c, nprof, x, work, x_b);
      F = work.dlog_factor;
      pv.d_pos = work.d_pos, pv.d_fwhm = work.d_fwhm, pv.d_eta = work.d_eta;
      pv.d_sl = work.d_sl, pv.d_dl = work.d_dl;
    }
    const float omega = pv.omega;
    if (phi) phi[k - first] = omega * Afac;
    const Cycle_State::General_Reflection* laid = j < laid_out ? &table.reflections[j] : nullptr;
    const float refs3 = laid ? laid->refs3 : A.REFS.Unchecked(k, 3, p);
    const float ci = omega * refs3 * Afac * v[Slot::Scale];
    const double ff_corr =
        laid ? laid->ff_corr : static_cast<double>(A.FF.Unchecked(k, p)) * A.CORR.Unchecked(k, p);
    S += ff_corr * ci;
    if (!refine || N == 0) return;

    Group_Factors f;
    f.Clear();
    const bool asym_d = constants.asym_on && !asym.clamped;
    // d ln A by the position and by H (the left width of profile 11).
    const Asymmetry_Logs lnA = Start_Factors(f, asym_d, fa, fb, Afac, dSa_dz, delta, H);
    const float lnA_pos = lnA.pos, lnA_H = lnA.H;
    const float P33 = v[Slot::Lorentz_Strain];
    if (pv_family) {
      const float HG = !tch ? 0.0f : laid ? laid->HG : A.HALFG.Unchecked(k, p);
      Pv_Family_Factors(f, pv, constants.asym_on, lnA, tch, stored, HG, P33, H);
    } else {
      // The shape's log-slopes by x and by the position; for the triple
      // pseudo-Voigt each of its three peaks with its own x.
      float Fx = F * x, Fd = F * delta;
      if (nprof == Profile::Triple_Pseudo_Voigt) {
        const float tan_t = stored.tan_t;
        const float eta = shape.ETA_SHAPE, B = work.offset;
        const float w1 = work.weight_plus, w2 = work.weight_minus, w0 = 1.0f - w1 - w2;
        const float dp = delta + B, dm = delta - B;
        const float xp = dp * dp / (H * H), xm = dm * dm / (H * H);
        const float T = omega * H;
        const float sp = Pv_Slope(eta, xp), s0 = Pv_Slope(eta, x), sm = Pv_Slope(eta, xm);
        Fx = (w1 * sp * xp + w0 * s0 * x + w2 * sm * xm) / T;
        Fd = (w1 * sp * dp + w0 * s0 * delta + w2 * sm * dm) / T;
        const float hw = H * omega;
        f[G_Triple_Eta] = Triple_Pv_Derivative(1, work, 0.0f) / hw;
        f[G_Triple_W1] = Triple_Pv_Derivative(2, work, 0.0f) / hw;
        const float t3 = Triple_Pv_Derivative(3, work, 0.0f) / hw;
        f[G_Triple_W2] = t3;
        f[G_Triple_W2_Tan] = t3 * tan_t;
        f[G_Triple_B] = Triple_Pv_Derivative(4, work, 0.0f) * 57.29578f * tan_t / hw;
      }
      const float pos = 2.0f * Fd / (Hs * Hs) + lnA_pos;
      f[G_Position] = pos;
      f[G_Metric] = 0.5f * pos;
      if (nprof == Profile::Split_Pseudo_Voigt) {
        const float HR = point.HR, N11 = point.N11;
        const bool left = delta <= 0.0f;
        const float dN_L = 0.25f * (shape.ETA_SHAPE * 1.0126586f + 2.128934f) / N11 / (2.0f * H);
        const float dN_R =
            HR > 0.0f ? 0.25f * (shape.ETA_SHAPE_R * 1.0126586f + 2.128934f) / N11 / (2.0f * HR)
                      : 0.0f;
        const float unit_eta = Pv_Unit_Eta_Derivative(x) / (omega * N11);
        const float eta_L = (left ? unit_eta : 0.0f) - 0.2531646f * H / N11;
        const float eta_R = (left ? 0.0f : unit_eta) - 0.2531646f * HR / N11;
        f[G_Eta] = eta_L;
        f[G_Eta_R] = eta_R;
        f[G_Width] =
            (left ? Fx / (H * H) : 0.0f) - dN_L + P33 * eta_L / (2.0f * H) + lnA_H / (2.0f * H);
        f[G_Width_R] = (left ? 0.0f : Fx / (HR * HR)) - dN_R;
        f[G_Width_LR] = f[G_Width] + f[G_Width_R];
      } else {
        float width = (2.0f * Fx - 1.0f) / (2.0f * H * H) + lnA_H / (2.0f * H);
        if (nprof == Profile::Pseudo_Voigt) {
          const float deta = Pv_Eta_Derivative(x) / (H * omega);
          f[G_Eta] = deta;
          width += P33 * deta / (2.0f * H);
        }
        f[G_Width] = width;
        if (nprof == Profile::Pearson_Vii) f[G_Pearson_M] = Pearson_Vii_Exponent_Factor(shape, x);
      }
    }
    // The coefficients that are not zero, as Peak_Parameters stored them.
    if (laid) {
      const Cycle_State::Fast_Term* t = laid_terms + laid->term_begin;
      const Cycle_State::Fast_Term* const end = laid_terms + laid->term_end;
      if (std::isfinite(laid->largest * ci)) {
        // Every t.value ci is finite: a term whose factor is 0 adds a
        // zero, which leaves its sum as it is (no sum is -0: each starts
        // at +0), as skipping it would.
        for (; t != end; ++t) deriv[t->number] += t->value * ci * f[t->group];
        return;
      }
      for (; t != end; ++t) {
        const float fq = f[t->group];
        if (fq != 0.0f) deriv[t->number] += t->value * ci * fq;
      }
      return;
    }
    if (j >= st.stored_terms.size()) return;
    const std::vector<unsigned char>& gr = st.groups[static_cast<std::size_t>(n)];
    for (const Cycle_State::Stored_Term& t : st.stored_terms[j]) {
      const float fq = f[t.Group(gr)];
      if (fq != 0.0f) deriv[t.number] += t.value * ci * fq;
    }
  };
  const std::size_t stored_count = std::min(st.stored_angles.size(), st.constants.size());
  for (int k = first; !dispersive && first != 0 && k <= last; ++k) {
    const std::size_t j = static_cast<std::size_t>(k - 1);
    if (phi) phi[k - first] = 0.0f;
    if (j < stored_count) {
      add_reflection(k, st.constants[j], st.stored_angles[j]);
    } else {
      static const Cycle_State::Stored_Angles none{};
      add_reflection(k, Reflection_Constants_Of(c, k, none.tan_t, none.tan_2t), none);
    }
  }

  return Finish_Point(c, st, b, x_b, S, deriv_out);
}

void Build_General_Point_Table(const Pattern_Calculation& c, Cycle_State& st, int last) {
  Cycle_State::General_Point_Table& t = st.general;
  t.pattern = 0;
  const std::size_t count = static_cast<std::size_t>(std::max(last, 0));
  if (Dispersive(c.pattern) || st.groups_pattern != c.p || st.constants.size() < count ||
      st.stored_angles.size() < count || st.stored_terms.size() < count)
    return;
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  t.reflections.resize(count);
  t.terms.clear();
  for (std::size_t j = 0; j < count; ++j) {
    Cycle_State::General_Reflection& r = t.reflections[j];
    r = {};
    r.term_begin = r.term_end = static_cast<std::uint32_t>(t.terms.size());
    const Reflection_Constants& rc = st.constants[j];
    if (!rc.valid) continue;
    const int k = static_cast<int>(j) + 1;
    r.refs3 = A.REFS.Unchecked(k, 3, p);
    r.HG = A.HALFG.Unchecked(k, p);
    r.ff_corr = static_cast<double>(A.FF.Unchecked(k, p)) * A.CORR.Unchecked(k, p);
    const std::vector<unsigned char>& gr = st.groups[static_cast<std::size_t>(rc.point.phase)];
    for (const Cycle_State::Stored_Term& term : st.stored_terms[j])
      if (const unsigned char g = term.Group(gr); g != G_None)
      {
        t.terms.push_back({term.number, term.value, g});
        // A value that is not finite takes the tested sums.
        r.largest = std::isfinite(term.value) ? std::max(r.largest, std::abs(term.value))
                                              : std::numeric_limits<float>::infinity();
      }
    r.term_end = static_cast<std::uint32_t>(t.terms.size());
  }
  t.pattern = p;
}

bool Optimised_Mode(int mode) {
  return mode == Data_Model::Calculation_Mode::Neutrons_Nuclear ||
         mode == Data_Model::Calculation_Mode::Xrays ||
         (mode >= Data_Model::Calculation_Mode::Pseudo_Voigt_Offset &&
          mode <= Data_Model::Calculation_Mode::Last);
}

bool Build_Fast_Point_Table(const Pattern_Calculation& c, Cycle_State& st, int last) {
  Cycle_State::Fast_Point_Table& t = st.fast;
  t.pattern = 0;
  const Data_Model::Pattern_Record& pr = c.pattern;
  if (!Optimised_Mode(pr.Calc_Mode) || pr.IXUNIT != Data_Model::X_Unit::Two_Theta) return false;
  const bool pv_mode = pr.Calc_Mode >= Data_Model::Calculation_Mode::Pseudo_Voigt_Offset;
  const std::size_t count = static_cast<std::size_t>(std::max(last, 0));
  if (st.constants.size() < count || st.stored_angles.size() < count || st.stored_terms.size() < count)
    return false;
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  t.terms.clear();
  static_assert(G_Count <= 64, "a bit for every group");
  const auto mark_groups = [&t] {
    t.groups_used = 0;
    for (const Cycle_State::Fast_Term& term : t.terms) t.groups_used |= std::uint64_t{1} << term.group;
  };
  if (t.peaks_pattern == p && t.reflections.size() >= count) {
    // The records are the optimised peak parameters': their terms only.
    for (std::size_t j = 0; j < count; ++j) {
      Cycle_State::Fast_Reflection& f = t.reflections[j];
      f.term_begin = static_cast<std::uint32_t>(t.terms.size());
      if (f.nprof != 0) {
        const std::vector<unsigned char>& gr = st.groups[static_cast<std::size_t>(f.phase)];
        for (const Cycle_State::Stored_Term& term : st.stored_terms[j])
          t.terms.push_back({term.number, term.value, term.Group(gr)});
      }
      f.term_end = static_cast<std::uint32_t>(t.terms.size());
    }
    mark_groups();
    t.pattern = p;
    return true;
  }
  t.reflections.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const Reflection_Constants& rc = st.constants[j];
    Cycle_State::Fast_Reflection& f = t.reflections[j];
    f = {};
    f.term_begin = f.term_end = static_cast<std::uint32_t>(t.terms.size());
    if (!rc.valid) continue;  // no phase: nothing at any point
    const int n = rc.point.phase;
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[n];
    const int nprof = pp.Npr;
    // The modes' profiles only; any other pattern keeps the general sums.
    if (nprof != Profile::Tch_Pseudo_Voigt &&
        (pv_mode || (nprof != Profile::Pseudo_Voigt && nprof != Profile::Asymmetric_Pseudo_Voigt)))
      return false;
    const int k = static_cast<int>(j) + 1;
    const Cycle_State::Stored_Angles& a = st.stored_angles[j];
    f.phase = n, f.nprof = nprof;
    f.asym_on = rc.work.asym_on;
    f.asym_smooth = rc.work.asym_on && !rc.work.asym_collapsed;
    f.asym_sum = rc.work.asym_mode != 0;
    f.x_peak = rc.point.x_peak, f.H = rc.point.H, f.window2 = rc.window2;
    f.eta = rc.work.shape.ETA_SHAPE, f.sl = rc.work.asym_sl, f.dl = rc.work.asym_dl;
    f.tan_t = rc.tan_t, f.tan_2t = rc.tan_2t;
    f.asy = rc.asy;
    f.refs3 = A.REFS.Unchecked(k, 3, p);
    f.scale = pp.Phase_Values[Slot::Scale];
    f.ff = A.FF.Unchecked(k, p), f.corr = A.CORR.Unchecked(k, p);
    f.P33 = pp.Phase_Values[Slot::Lorentz_Strain];
    f.HG = A.HALFG.Unchecked(k, p);
    f.angles = a;
    const std::vector<unsigned char>& gr = st.groups[static_cast<std::size_t>(n)];
    for (const Cycle_State::Stored_Term& term : st.stored_terms[j])
      t.terms.push_back({term.number, term.value, term.Group(gr)});
    f.term_end = static_cast<std::uint32_t>(t.terms.size());
  }
  mark_groups();
  t.pattern = p;
  return true;
}

namespace {

// Reflection r's share of the point at x_b in the optimised point sums,
// once it reaches the point: its profile value (into *phi_k), its
// intensity added to S and the derivative of each of its terms handed to
// add(number, derivative).
template <class Add>
__attribute__((always_inline)) inline void Fast_Reflection_Share(
    const Cycle_State::Fast_Point_Table& t, const Cycle_State::Fast_Reflection& r, float x_b,
    bool refine, float* phi_k, double& S, Add add) {
  const float H = r.H;
  const float delta = x_b - r.x_peak;
  const float x = delta * delta / (H * H);
  Asymmetry_Point asym;
  if (r.asym_on) asym = Asymmetry_Factor(delta / H, r.asy, r.tan_t, r.tan_2t);
  const float Afac = asym.A;
  float F = 0.0f;
  Pv_Family_Point pv;
  if (r.nprof == Profile::Pseudo_Voigt) {
    pv.omega = Pseudo_Voigt_Omega(r.eta, x, H, F);
  } else if (!r.asym_smooth) {
    // The asymmetric peak's own choice when it has no axial divergence.
    ORBX_Peak_Shapes::Profile_Pseudo_Voigt(x_b, r.x_peak, r.eta, H, pv.d_pos, pv.d_fwhm, pv.d_eta,
                                           pv.omega);
  } else {
    ORBX_Peak_Shapes::Profile_PV_Asymmetric(r.eta, H, r.sl, r.dl, x_b, r.x_peak, pv.d_pos,
                                            pv.d_fwhm, pv.d_eta, pv.d_sl, pv.d_dl, pv.omega, true,
                                            r.asym_sum);
  }
  const float omega = pv.omega;
  if (phi_k) *phi_k = omega * Afac;
  const float ci = omega * r.refs3 * Afac * r.scale;
  S += static_cast<double>(r.ff) * r.corr * ci;
  if (!refine) return;

  Group_Factors f;
  f.Clear();
  const Asymmetry_Logs lnA = Start_Factors(f, r.asym_on && !asym.clamped, asym.fa, asym.fb, Afac,
                                           asym.dSa_dz, delta, H, t.groups_used);
  if (r.nprof == Profile::Pseudo_Voigt) {
    const float pos = 2.0f * (F * delta) / (H * H) + lnA.pos;
    f[G_Position] = pos;
    f[G_Metric] = 0.5f * pos;
    float width = (2.0f * (F * x) - 1.0f) / (2.0f * H * H) + lnA.H / (2.0f * H);
    const float deta = Pv_Eta_Derivative(x) / (H * omega);
    f[G_Eta] = deta;
    width += r.P33 * deta / (2.0f * H);
    f[G_Width] = width;
  } else {
    Pv_Family_Factors(f, pv, r.asym_on, lnA, r.nprof == Profile::Tch_Pseudo_Voigt, r.angles, r.HG,
                      r.P33, H, t.groups_used);
  }
  // Without the general sums' test of a zero factor: adding a zero
  // leaves every sum as it is (each starts at +0), and the test costs
  // more than the product.
  const Cycle_State::Fast_Term* terms = t.terms.data();
  for (std::uint32_t q = r.term_begin; q < r.term_end; ++q) {
    const Cycle_State::Fast_Term& term = terms[q];
    add(term.number, term.value * ci * f[term.group]);
  }
}

// Whether reflection r reaches the point at x_b (inside its window).
inline bool Fast_Reaches(const Cycle_State::Fast_Reflection& r, float x_b) {
  const float delta = x_b - r.x_peak;
  return r.nprof != 0 && !(delta * delta / (r.H * r.H) > r.window2);
}

}  // namespace

// One body, the factors' routines folded in.
__attribute__((flatten)) Point_Weight Point_Value_Fast(const Pattern_Calculation& c, int b, float x_b,
                                                       int first, int last, const Cycle_State& st,
                                                       std::span<float> deriv_out, float* phi) {
  const int N = c.global.NREF_Count;
  float* deriv = deriv_out.data() - 1;  // deriv[q], q = 1..N
  std::fill(deriv + 1, deriv + 1 + N, 0.0f);
  const bool refine = Data_Model::Job_Refines(c.pattern) && N > 0;
  const Cycle_State::Fast_Point_Table& t = st.fast;
  double S = 0.0;
  // The same sums as Point_Value's, term for term, on the table's records.
  for (int k = first; first != 0 && k <= last; ++k) {
    const Cycle_State::Fast_Reflection& r = t.reflections[static_cast<std::size_t>(k - 1)];
    if (phi) phi[k - first] = 0.0f;
    if (!Fast_Reaches(r, x_b)) continue;
    Fast_Reflection_Share(t, r, x_b, refine, phi ? phi + (k - first) : nullptr, S,
                          [deriv](int q, float d) { deriv[q] += d; });
  }
  return Finish_Point(c, st, b, x_b, S, deriv_out);
}

namespace {

// Profile 7 without axial divergence at four points in vector lanes: lane
// by lane the operations of Profile_Pseudo_Voigt and of Pv_Family_Factors
// (no asymmetry: its logarithmic terms are +0) in their order, so that
// every value is the scalar one to the bit (the build contracts no product
// into a sum), the exponential taken lane by lane from the same routine.
// The point sums are bound by the latency of each reflection's chain of
// divisions; four points share them.
// (Lanes4 may alias the floats of the scratch it is laid on, as the
// processor's own vector types do.)
using Lanes4 = float __attribute__((vector_size(16), __may_alias__));
using Mask4 = std::int32_t __attribute__((vector_size(16)));
constexpr int Point_Lanes = 4;

inline Lanes4 Select4(Mask4 m, Lanes4 a, Lanes4 b) { return m ? a : b; }

// The value of the reflection at each point and its factors of the groups
// of profile 7 (0 where the scalar sums leave them cleared).
struct Tch_Lanes {
  Lanes4 omega, position, metric, gauss, strain, p33, x, lorentz;
};

__attribute__((always_inline)) inline Tch_Lanes Tch_Point_Lanes(
    const Cycle_State::Fast_Reflection& r, Lanes4 x_b, Mask4 active, bool factors,
    bool strain_terms) {
  namespace D = ORBX_Peak_Shapes::Detail;
  const Lanes4 zero{}, one = zero + 1.0f, half = zero + 0.5f;
  const float H = r.H, eta = r.eta;
  const Lanes4 d = x_b - r.x_peak;
  // The Gaussian, zero beyond Gauss_Cut widths.
  Mask4 bits;
  std::memcpy(&bits, &d, sizeof bits);
  bits &= 0x7fffffff;
  Lanes4 abs_d;
  std::memcpy(&abs_d, &bits, sizeof abs_d);
  const Mask4 inside = ~(abs_d / H > D::Gauss_Cut);
  const Lanes4 q = D::Gauss_Root * d / H;
  const Lanes4 b = q * q;
  Lanes4 e = zero;
  for (int l = 0; l < Point_Lanes; ++l)
    if (inside[l] && active[l]) e[l] = std::exp(-b[l]);
  Tch_Lanes v;
  const Lanes4 gv = Select4(inside, D::Gauss_Norm * e / H, zero);
  const Lanes4 gdH = Select4(inside, (2.0f * b - 1.0f) * gv / H, zero);
  const Lanes4 gdx = Select4(inside, D::Gauss_Slope * d * gv / (H * H), zero);
  // The Lorentzian.
  const Lanes4 DD = H * H + 4.0f * d * d;
  const Lanes4 lv = D::Lorentz_Norm * H / DD;
  const Lanes4 ldx = D::Lorentz_Slope * H * d / (DD * DD);
  const Lanes4 ldH = D::Lorentz_Norm * (4.0f * d * d - H * H) / (DD * DD);
  const float w = 1.0f - eta;
  v.omega = w * gv + eta * lv;
  if (!factors) return v;
  const Lanes4 d_pos = w * gdx + eta * ldx, d_fwhm = w * gdH + eta * ldH, d_eta = lv - gv;
  const Lanes4 omega = v.omega;
  const Mask4 peak = omega > 1e-10f;
  const Cycle_State::Stored_Angles& t = r.angles;
  const Lanes4 gp = d_pos / omega + zero;
  const Lanes4 gL = (t.deta_dhl * d_eta + t.dh_dhl * d_fwhm) / omega + zero * t.dh_dhl;
  const float HG = r.HG;
  const Lanes4 gG = HG > Gaussian_Width_Floor
                        ? ((t.deta_dhg * d_eta + t.dh_dhg * d_fwhm) / omega + zero * t.dh_dhg) / HG
                        : zero;
  const float tan_t = t.tan_t;
  v.position = Select4(peak, gp, zero), v.metric = Select4(peak, half * gp, zero);
  v.gauss = Select4(peak, half * gG, zero);
  v.x = Select4(peak, gL * tan_t, zero), v.lorentz = Select4(peak, gL, zero);
  v.strain = v.p33 = zero;
  if (strain_terms) {
    const float hss = t.strain_width, P33 = r.P33;
    const Lanes4 gs = hss > 0.0f ? gL / hss : zero;
    v.strain = Select4(peak, P33 * gs + gG * tan_t * (one - P33) * (one - P33), zero);
    v.p33 = Select4(peak, gL - (one - P33) * hss * gG * tan_t, zero);
  }
  return v;
}

}  // namespace

// One body, as Point_Value_Fast's.
__attribute__((flatten)) void Point_Values_Fast(const Pattern_Calculation& c, int count,
                                                const Fast_Point* points, const Cycle_State& st,
                                                std::span<float> lanes, std::span<float> derivs,
                                                Point_Weight* weights) {
  const int N = c.global.NREF_Count;
  const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
  const bool refine = Data_Model::Job_Refines(c.pattern) && N > 0;
  const Cycle_State::Fast_Point_Table& t = st.fast;
  const Cycle_State::Fast_Term* terms = t.terms.data();
  const bool strain_terms =
      (t.groups_used >> G_Tch_Strain & 1u) != 0 || (t.groups_used >> G_Tch_P33 & 1u) != 0;
  // The derivatives of the points side by side: deriv[q][j], q = 1..N.
  Lanes4* deriv = reinterpret_cast<Lanes4*>(lanes.data());
  std::fill(deriv, deriv + n + 1, Lanes4{});
  const auto point_deriv = [&](int j) {
    return derivs.subspan(static_cast<std::size_t>(j) * n, n);
  };
  double S[Point_Lanes] = {};
  Lanes4 x_b{};
  // The reflections that reach any of the points (lanes past count repeat
  // the last point).
  int from = std::numeric_limits<int>::max(), to = 0;
  for (int j = 0; j < Point_Lanes; ++j) {
    const Fast_Point& p = points[std::min(j, count - 1)];
    x_b[j] = p.x;
    if (j >= count || p.first == 0 || p.last < p.first) continue;
    from = std::min(from, p.first);
    to = std::max(to, p.last);
  }
  // The factors of profile 7 by group, side by side, after them in the
  // scratch: the other groups stay 0, and every reflection sets those it
  // reads (clearing them at every call cost a tenth of the sums).
  Lanes4* const f = deriv + n + 1;
  f[G_Intensity] = Lanes4{} + 1.0f;
  for (int k = from; k <= to; ++k) {
    const Cycle_State::Fast_Reflection& r = t.reflections[static_cast<std::size_t>(k - 1)];
    Mask4 active{};
    for (int j = 0; j < count; ++j) {
      const Fast_Point& p = points[j];
      if (p.first == 0 || k < p.first || k > p.last) continue;
      if (p.phi) p.phi[k - p.first] = 0.0f;
      active[j] = Fast_Reaches(r, p.x) ? -1 : 0;
    }
    if (!(active[0] | active[1] | active[2] | active[3])) continue;
    if (r.nprof != Profile::Tch_Pseudo_Voigt || r.asym_on) {
      for (int j = 0; j < count; ++j)
        if (active[j]) {
          const Fast_Point& p = points[j];
          Fast_Reflection_Share(t, r, p.x, refine, p.phi ? p.phi + (k - p.first) : nullptr, S[j],
                                [deriv, j](int q, float d) { deriv[q][j] += d; });
        }
      continue;
    }
    const Tch_Lanes v = Tch_Point_Lanes(r, x_b, active, refine, strain_terms);
    const float Afac = 1.0f;  // no asymmetry
    const Lanes4 ci = v.omega * r.refs3 * Afac * r.scale;
    const double ff_corr = static_cast<double>(r.ff) * r.corr;
    for (int j = 0; j < count; ++j) {
      if (!active[j]) continue;
      const Fast_Point& p = points[j];
      if (p.phi) p.phi[k - p.first] = v.omega[j] * Afac;
      S[j] += ff_corr * ci[j];
    }
    if (!refine) continue;
    f[G_Position] = v.position, f[G_Metric] = v.metric, f[G_Tch_Gauss] = v.gauss;
    if (strain_terms) f[G_Tch_Strain] = v.strain, f[G_Tch_P33] = v.p33;
    f[G_Tch_X] = v.x, f[G_Tch_Lorentz] = v.lorentz;
    // Lanes of points the reflection does not reach add +0: no change.
    const Lanes4 zero{};
    for (std::uint32_t q = r.term_begin; q < r.term_end; ++q) {
      const Cycle_State::Fast_Term& term = terms[q];
      deriv[term.number] += Select4(active, term.value * ci * f[term.group], zero);
    }
  }
  for (int j = 0; j < count; ++j) {
    const std::span<float> d = point_deriv(j);
    for (std::size_t q = 0; q < n; ++q) d[q] = deriv[q + 1][j];
    weights[j] = Finish_Point(c, st, points[j].b, points[j].x, S[j], d);
  }
}

void Profile_Sum(const Pattern_Calculation& c, int& b, float x_b, Cycle_State& st) {
  const int p = c.p;
  if (st.groups_pattern != p) Build_Groups(c, st);
  const Point_Weight pw = Point_Value(c, b, x_b, st.first[p], st.last[p], st, st.work, c.deriv);
  if (pw.w == 0.0f) return;
  Add_Normal_Equation_Terms(c, c.deriv.first(static_cast<std::size_t>(c.global.NREF_Count)),
                            pw.r, pw.w, st.nonzero, st.weighted);
}

void Add_Normal_Equation_Terms(const Pattern_Calculation& c, std::span<const float> d, float r,
                               float w, std::vector<int>& nonzero, std::vector<float>& weighted) {
  // Upper triangle RJAC(i, l), i <= l, over the derivatives that are not
  // zero (the others add nothing); each column's rows are contiguous.
  const int N = static_cast<int>(d.size());
  nonzero.clear();
  weighted.clear();
  for (int q = 1; q <= N; ++q)
    if (d[static_cast<std::size_t>(q - 1)] != 0.0f) {
      nonzero.push_back(q);
      weighted.push_back(d[static_cast<std::size_t>(q - 1)] * w);
    }
  float* vx = c.vx.data() - 1;
  float* rjac = c.rjac.data();
  const std::size_t ld = static_cast<std::size_t>(c.limits.MaxPARAM);
  const std::size_t m = nonzero.size();
  const float* e = weighted.data();
  for (std::size_t a = 0; a < m; ++a) vx[nonzero[a]] += r * e[a];
  if (m == static_cast<std::size_t>(N)) {
    // Every derivative counts: dense columns.
    for (int l = 1; l <= N; ++l) {
      float* col = rjac + static_cast<std::size_t>(l - 1) * ld;
      const float dl = d[static_cast<std::size_t>(l - 1)];
      Add_Multiple(col, e, dl, l);
    }
  } else {
    // The derivatives that count come in runs of consecutive numbers (the
    // pattern's, then each phase's parameters): each column adds run by run.
    for (std::size_t bl = 0; bl < m; ++bl) {
      const int l = nonzero[bl];
      float* col = rjac + static_cast<std::size_t>(l - 1) * ld;
      const float dl = d[static_cast<std::size_t>(l - 1)];
      for (std::size_t a = 0; a <= bl;) {
        std::size_t end = a + 1;
        while (end <= bl && nonzero[end] == nonzero[end - 1] + 1) ++end;
        Add_Multiple(col + nonzero[a] - 1, e + a, dl, static_cast<int>(end - a));
        a = end;
      }
    }
  }
}

}  // namespace Profiles
