// The constant-wavelength profile model, its parameter names and the
// instrumental-width conversion of the fitted peaks.
#include "peak_fit_cw.h"

#include <algorithm>
#include <cmath>

#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace {

// Computes the pattern as a background line plus two-component peaks, with the derivatives the
// Marquardt driver asks for. Point 1 of a pass merges the parameters and derives the widths,
// centres and mixings of the peaks; later points reuse them from the single CW_Work object, so a
// pass has to start at point 1. Between engine runs, mixing shifts below the floor can be fixed,
// and freed again when the gradient allows it. The remaining functions split a width into its
// Gaussian and Lorentzian parts, build the root name and collect the points with their weights.
constexpr float Degrees_Per_Radian = 57.29578f;

// The width of a component and its derivatives by U, V, W and Z; false
// when (U t + V) t + W is negative (no width).
bool Component_Width(float theta, float U, float V, float W, float Z, float shift, bool want,
                     float& H, std::array<float, 4>& dH, float& dH_dtheta) {
  const float t = std::tan(theta), c = std::cos(theta);
  const float s2 = (U * t + V) * t + W;
  // Written as a negated comparison so that a NaN is refused too. On false, H and the derivatives
  // keep what the caller had in them.
  if (!(s2 >= 0.0f) || c == 0.0f) return false;
  const float s = std::sqrt(s2);
  H = s + Z / c + shift;
  if (want) {
    dH = {0.0f, 0.0f, 0.0f, 0.0f};
    // Near a zero root the factor 1 / (2 s) would grow without limit, so the derivatives by U, V
    // and W stay 0 there.
    if (s > 1.0e-4f) dH = {t * t / (2.0f * s), t / (2.0f * s), 1.0f / (2.0f * s), 0.0f};
    if (Z > 1.0e-6f) dH[3] = 1.0f / c;
    dH_dtheta = (s > 1.0e-4f ? (2.0f * U * t + V) / (2.0f * s) * (1.0f + t * t) : 0.0f) +
                Z * std::sin(theta) / (c * c);
  }
  return true;
}

void Prepare_Pass(CW_Fit_Work& w, std::span<const float> free, bool want) {
  if (!ORBX_Peak_Shapes::Quadrature_Ready) ORBX_Peak_Shapes::Init_Profile_Quadrature();
  Take_Pass_Values(w.State, free, w.P);
  const auto p = [&w](int k) { return w.P[static_cast<std::size_t>(k)]; };
  // The intensity parameter covers both components: with R = 0.5, F is 2/3, so I1 gets 2/3 of it
  // and I2 the remaining 1/3.
  const float R = p(CW_Param::Ratio), F = 1.0f / (1.0f + R);
  const float U = p(CW_Param::U), V = p(CW_Param::V), W = p(CW_Param::W), Z = p(CW_Param::Z);
  const float eta0 = p(CW_Param::Eta0), X = p(CW_Param::X);
  // Fresh terms for each pass: Defined2 has to start as false, because the loop leaves a peak
  // early when it has no second component.
  w.Peaks.assign(static_cast<std::size_t>(w.NPK), CW_Peak_Terms{});
  for (int n = 1; n <= w.NPK; ++n) {
    CW_Peak_Terms& t = w.Peaks[static_cast<std::size_t>(n - 1)];
    // Index of the peak's position. With NB = 2 the background heights take 10 and 11, peak 1
    // starts at 12 and peak 2 at 16.
    const int b = w.NB + 10 + 4 * (n - 1);
    const float P = p(b), I = p(b + 1), G = p(b + 2), E = p(b + 3);
    const float theta1 = 0.5f * P / Degrees_Per_Radian;
    t.Defined1 = Component_Width(theta1, U, V, W, Z, G, want, t.H1, t.dH1, t.dH1_dP);
    // Component_Width differentiates by the Bragg angle in radians; the position is 2theta in
    // degrees, hence the factor one half over degrees per radian.
    t.dH1_dP *= 0.5f / Degrees_Per_Radian;
    t.Eta1 = eta0 + X * P + E;
    t.I1 = I * F;
    t.Centre1 = P;
    // K-alpha2: none when the wavelength ratio puts it beyond 90 degrees.
    const float sin2 = w.Lambda_Ratio * std::sin(theta1);
    // Exactly 90 degrees is left out as well, since the divisor of dCentre2 would be 0. A ratio of
    // 1.0025 with a sine of 0.999 gives about 1.0015, so no second component.
    if (!(std::fabs(sin2) <= 1.0f) || sin2 * sin2 >= 1.0f) continue;
    const float theta2 = std::asin(sin2);
    t.Centre2 = 114.59156f * theta2;
    // From sin(theta2) = ratio * sin(theta1): the second centre moves by ratio * cos(theta1) /
    // cos(theta2) for each degree of the first.
    t.dCentre2 = w.Lambda_Ratio * std::cos(theta1) / std::sqrt(1.0f - sin2 * sin2);
    t.I2 = t.I1 * R;
    t.Defined2 = Component_Width(theta2, U, V, W, Z, G, want, t.H2, t.dH2, t.dH2_dP);
    t.dH2_dP *= 0.5f / Degrees_Per_Radian * t.dCentre2;
    t.Eta2 = eta0 + X * t.Centre2 + E;
  }
}

}  // namespace

CW_Fit_Work& CW_Work() {
  static CW_Fit_Work w;
  return w;
}

void Set_XRay_Param_Names(int nb, int npk) {
  // The names are placed by position, so the nine globals must stand in the order of the CW_Param
  // indices.
  Set_Fit_Names(CW_Work().State,
                {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti", "W-Caglioti",
                 "Z-parameter", "Eta0-PV", "X-PV"},
                nb, {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"}, npk);
}

void XRay_Profile_Model(int i, const float& x, float& y, std::span<const float> free,
                        std::span<float> derivatives) {
  CW_Fit_Work& w = CW_Work();
  const bool want = !derivatives.empty();
  // A vector of another length means the parameter count has changed since the last pass, so the
  // terms are rebuilt even at a later point.
  if (i == 1 || w.P.size() != static_cast<std::size_t>(w.State.Param_Count) + 1) Prepare_Pass(w, free, want);
  const int np = w.State.Param_Count;
  std::vector<float> d(static_cast<std::size_t>(np) + 1, 0.0f);
  const auto p = [&w](int k) { return w.P[static_cast<std::size_t>(k)]; };
  y = Background_Line(w, 10, x, d);
  const float R = p(CW_Param::Ratio), S_L = p(CW_Param::S_L), D_L = p(CW_Param::D_L);
  const float X = p(CW_Param::X);
  const auto add = [&d](int k, float v) { d[static_cast<std::size_t>(k)] += v; };
  for (int n = 1; n <= w.NPK; ++n) {
    const CW_Peak_Terms& pk = w.Peaks[static_cast<std::size_t>(n - 1)];
    const int b = w.NB + 10 + 4 * (n - 1);
    // The bare shape values of both components, without intensity; a skipped component stays 0.
    // The derivatives by intensity and ratio need them after the inner loop.
    float om[2] = {0.0f, 0.0f};
    for (int c = 0; c < 2; ++c) {
      const bool first = c == 0;
      const bool defined = first ? pk.Defined1 : pk.Defined2;
      const float H = first ? pk.H1 : pk.H2, centre = first ? pk.Centre1 : pk.Centre2;
      const float I = first ? pk.I1 : pk.I2;
      if (!defined || !(H > 0.0f)) continue;
      // Distance from the centre in half widths. The limit of 80 is 40 full widths: with H = 0.1
      // the component is skipped about 4 degrees away from its centre.
      const float reach = std::fabs(2.0f * (x - centre) / H);
      if (first ? !(reach < 80.0f) : !(reach <= 80.0f)) continue;
      const float eta = first ? std::max(pk.Eta1, Mixing_Floor) : pk.Eta2;
      float dc = 0, dh = 0, de = 0, ds = 0, dd = 0, f = 0;
      ORBX_Peak_Shapes::Profile_PV_Asymmetric(eta, H, S_L, D_L, x, centre, dc, dh, de, ds, dd, f,
                                              w.Asymmetry_On, false);
      om[c] = f;
      y += I * f;
      if (!want) continue;
      const std::array<float, 4>& dH = first ? pk.dH1 : pk.dH2;
      // The position moves the centre, and through the Bragg angle the
      // width and the mixing of the component as well.
      const float dcentre = first ? 1.0f : pk.dCentre2;
      add(b, I * (dc * dcentre + dh * (first ? pk.dH1_dP : pk.dH2_dP) + de * X * dcentre));
      add(b + 2, I * dh);
      add(b + 3, I * de);
      add(CW_Param::S_L, I * ds);
      add(CW_Param::D_L, I * dd);
      add(CW_Param::U, dH[0] * I * dh);
      add(CW_Param::V, dH[1] * I * dh);
      add(CW_Param::W, dH[2] * I * dh);
      add(CW_Param::Z, dH[3] * I * dh);
      add(CW_Param::Eta0, I * de);
      add(CW_Param::X, centre * I * de);
    }
    if (!want) continue;
    const float F = 1.0f / (1.0f + R);
    add(b + 1, F * om[0] + F * R * om[1]);
    // The peak is I (F om[0] + F R om[1]) with F = 1 / (1 + R), and by R the two factors change by
    // -F^2 and +F^2.
    add(CW_Param::Ratio, p(b + 1) * (om[1] - om[0]) * F * F);
  }
  if (want) Hand_Derivatives(w.State, d, derivatives);
}

namespace {

int Free_Count(const ORBX_Fitting::Fit_State& s) {
  return static_cast<int>(
      std::count_if(s.Codes.begin(), s.Codes.begin() + s.Param_Count, [](std::int16_t c) { return c != 0; }));
}

// d(sum of w (y - yc)^2)/d(value k), taken with k free for one derivative
// pass over the points.
double Sum_Gradient(CW_Fit_Work& w, const Fit_Points& f, int k) {
  ORBX_Fitting::Fit_State& s = w.State;
  const std::int16_t code = s.Codes[static_cast<std::size_t>(k - 1)];
  // Marked as refined for this pass only, so that Hand_Derivatives includes it even when the shift
  // is held; the old code is put back before returning.
  s.Codes[static_cast<std::size_t>(k - 1)] = 1;
  std::vector<float> free;
  std::size_t at = 0;
  for (int j = 1; j <= s.Param_Count; ++j) {
    if (s.Codes[static_cast<std::size_t>(j - 1)] == 0) continue;
    if (j == k) at = free.size();
    free.push_back(s.Values[static_cast<std::size_t>(j - 1)]);
  }
  std::vector<float> d(free.size(), 0.0f);
  double g = 0;
  for (std::size_t i = 0; i < f.X.size(); ++i) {
    float y = 0;
    // The numbering starts at 1 so that the first call merges the parameters again under the
    // changed code.
    XRay_Profile_Model(static_cast<int>(i) + 1, f.X[i], y, free, d);
    g -= 2.0 * f.W[i] * (f.Y[i] - y) * d[at];
  }
  s.Codes[static_cast<std::size_t>(k - 1)] = code;
  return g;
}

}  // namespace

bool Hold_Mixing_At_Floor(const Fit_Points& f) {
  CW_Fit_Work& w = CW_Work();
  ORBX_Fitting::Fit_State& s = w.State;
  const auto value = [&s](int k) -> float& { return s.Values[static_cast<std::size_t>(k - 1)]; };
  bool changed = false;
  // Free again where the sum falls as the mixing rises from the floor.
  for (auto it = w.Held_Mixing.begin(); it != w.Held_Mixing.end();) {
    if (Sum_Gradient(w, f, it->first) < 0.0) {
      s.Codes[static_cast<std::size_t>(it->first - 1)] = it->second;
      it = w.Held_Mixing.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  for (int n = 1; n <= w.NPK; ++n) {
    const int b = w.NB + 10 + 4 * (n - 1), e = b + 3;
    const std::int16_t code = s.Codes[static_cast<std::size_t>(e - 1)];
    if (code == 0) continue;
    const float base = value(CW_Param::Eta0) + value(CW_Param::X) * value(b);
    if (!(base + value(e) < Mixing_Floor)) continue;
    // Brings the mixing exactly to the floor: with Eta0 = 0.1, X = 0 and a shift of -0.2 the
    // mixing is -0.1, and the shift becomes -0.099999.
    value(e) = Mixing_Floor - base;
    s.Codes[static_cast<std::size_t>(e - 1)] = 0;
    w.Held_Mixing.emplace_back(e, code);
    changed = true;
  }
  // Codes may have been set or cleared above, so the count of free parameters is taken again to
  // agree with them.
  w.Conditions.Free_Count = Free_Count(s);
  return changed;
}

void Release_Held_Mixing() {
  CW_Fit_Work& w = CW_Work();
  for (const auto& [k, code] : w.Held_Mixing) w.State.Codes[static_cast<std::size_t>(k - 1)] = code;
  w.Held_Mixing.clear();
}

float Brent_Root_Find(const std::function<float(float)>& f, float x1, float x2, float tolerance,
                      bool& bracketed) {
  constexpr float eps = 3.0e-8f;
  float a = x1, b = x2, c = x2, d = 0.0f, e = 0.0f;
  float fa = f(a), fb = f(b);
  bracketed = !((fa > 0.0f && fb > 0.0f) || (fa < 0.0f && fb < 0.0f));
  float fc = fb;
  for (int iter = 0; iter < 100; ++iter) {
    // Keeps the root between b and c: when both values have the same sign, c goes back to the
    // previous point a.
    if ((fb > 0.0f && fc > 0.0f) || (fb < 0.0f && fc < 0.0f)) {
      c = a;
      fc = fa;
      e = d = b - a;
    }
    // Makes b the end with the smaller function value, since b is what is returned.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const float tol1 = 2.0f * eps * std::fabs(b) + 0.5f * tolerance;
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) <= tol1 || std::fabs(fb) < eps) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      float pp, q;
      const float s = fb / fa;
      if (std::fabs(a - c) < eps) {  // secant step
        pp = 2.0f * xm * s;
        q = 1.0f - s;
      } else {  // inverse quadratic interpolation
        const float qa = fa / fc, r = fb / fc;
        pp = s * (2.0f * xm * qa * (qa - r) - (b - a) * (r - 1.0f));
        q = (qa - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      if (pp > 0.0f) q = -q;
      pp = std::fabs(pp);
      const float min1 = 3.0f * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
      // An interpolated step is taken only if it stays well inside the bracket and is under half
      // the step before last; otherwise the interval is halved.
      if (2.0f * pp < std::min(min1, min2)) {
        e = d;
        d = pp / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    // Moves by at least tol1, so that a tiny step cannot stall the search.
    b += std::fabs(d) > tol1 ? d : (xm >= 0.0f ? tol1 : -tol1);
    fb = f(b);
  }
  return b;
}

void TCH_Voigt_Widths(float H, float eta, float& HG, float& HL) {
  bool bracketed = false;
  // The cubic rises from 0 at v = 0 to 1 at v = 1, so a mixing within 0..1 is bracketed. Mixing 0
  // gives HL = 0 and HG close to H; mixing 1 gives HL = H and HG close to 0.
  const float q = Brent_Root_Find(
      [eta](float v) { return eta - (1.36603f * v - 0.47719f * v * v + 0.11116f * v * v * v); }, 0.0f,
      1.0f, 1.0e-6f, bracketed);
  HL = q * H;
  const float hl = HL;
  HG = Brent_Root_Find(
      [H, hl](float g) {
        const float g2 = g * g, l2 = hl * hl;
        return H - std::pow(g2 * g2 * g + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * g * l2 +
                                4.47163f * g2 * l2 * hl + 0.07842f * g * l2 * l2 + l2 * l2 * hl,
                            0.2f);
      },
      0.0f, H, 1.0e-6f, bracketed);
}

std::string Fit_Root_Name(std::string_view file_name) {
  const std::string_view name = ORBX_Kit::Trim_Right(file_name);
  const std::size_t dot = name.rfind('.');
  // "run.01.dat" gives "run.01", while ".dat" is kept whole because its only dot comes first.
  if (dot != std::string_view::npos && dot >= 1) return std::string(name.substr(0, dot));
  return std::string(name);
}

Fit_Points Points_Inside(const ORBX_Powder_Data::Diffraction_Pattern& profile, float x_left,
                         float x_right) {
  Fit_Points f;
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(profile.Npts, 0)), profile.X.size(),
                                  profile.Y.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (!(x_left < profile.X[i] && profile.X[i] < x_right)) continue;
    const float v = i < profile.Sigma.size() ? profile.Sigma[i] : 0.0f;
    f.X.push_back(profile.X[i]);
    f.Y.push_back(profile.Y[i]);
    // Sigma holds variances, so it is not squared here: 25 weighs 0.04. Without a variance, y = -4
    // weighs 0.25 and y = 0 weighs 1.
    f.W.push_back(v > 0.0f ? 1.0f / v : 1.0f / std::max(std::fabs(profile.Y[i]), 1.0f));
    f.Index.push_back(i);
  }
  f.Yc.assign(f.X.size(), 0.0f);
  return f;
}

}  // namespace Dravelin
