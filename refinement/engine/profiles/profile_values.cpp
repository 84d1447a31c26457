// Peak-shape values of the profile numbers, the Pearson VII constants (the
// ratio Gamma(m)/Gamma(m - 1/2) from lgamma, its slope from the digamma
// function), the
// Thompson-Cox-Hastings width relations (J. Appl. Cryst. 20 (1987) 79) and
// the pseudo-Voigt building blocks.
#include <array>
#include <cmath>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/run/run_messages.h"
#include "engine_profiles_internal.h"
#include "reflections_patterns/orbx_peak_shapes.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"

namespace Profiles {

namespace {

// psi(x), x > 0: the recurrence up to x >= 6, then the asymptotic series.
double Digamma(double x) {
  // Uses psi(x) = psi(x + 1) - 1/x: each step subtracts 1/x and moves x up by one until the series
  // is accurate. From x = 0.6 it takes six steps and ends at 6.6. An x of zero would divide by
  // zero, so callers must pass positive values.
  double r = 0.0;
  while (x < 6.0) {
    r -= 1.0 / x;
    x += 1.0;
  }
  const double f = 1.0 / (x * x);
  return r + std::log(x) - 0.5 / x -
         f * (1.0 / 12.0 - f * (1.0 / 120.0 - f * (1.0 / 252.0 - f * (1.0 / 240.0 - f / 132.0))));
}

constexpr float Gauss_Norm = 0.93943727f;  // 2 sqrt(ln 2/pi)
// In Gauss_Tail(Four_Ln2 * x) with x = (delta/H)^2, the half-width point delta = H/2 gives x = 1/4
// and exp(-ln 2) = 1/2, so H is the full width at half maximum.
constexpr float Four_Ln2 = 2.7725887f;
constexpr float Lorentz_Norm = 0.63661975f;  // 2/pi
}  // namespace

// Unit-width shape: callers divide by H to get the profile. At x = 0 and eta = 0.5 it gives 0.5 *
// 0.93944 + 0.5 * 0.63662 = 0.78803.
float Pv_Value(float eta, float x) {
  return (1.0f - eta) * Gauss_Norm * Gauss_Tail(Four_Ln2 * x) +
         eta * Lorentz_Norm / (1.0f + 4.0f * x);
}
// Minus the x derivative of Pv_Value, so it is positive for eta between 0 and 1, and dividing it
// by the value gives dlog_factor. The constants are 4 Lorentz_Norm and Four_Ln2 Gauss_Norm; change
// them together with the norms.
float Pv_Slope(float eta, float x) {
  const float d = 1.0f + 4.0f * x;
  return eta * 2.546479f / (d * d) + (1.0f - eta) * 2.6046731f * Gauss_Tail(Four_Ln2 * x);
}
// Pv_Value is linear in eta, so its eta derivative is the Lorentzian minus the Gaussian and needs
// no eta.
float Pv_Eta_Derivative(float x) {
  return Lorentz_Norm / (1.0f + 4.0f * x) - Gauss_Norm * Gauss_Tail(Four_Ln2 * x);
}
// The same difference without the area norms, for a mix whose two parts both have height 1 at the
// centre, as in the split pseudo-Voigt.
float Pv_Unit_Eta_Derivative(float x) {
  return 1.0f / (1.0f + 4.0f * x) - Gauss_Tail(Four_Ln2 * x);
}

void Asymmetry_Functions(float z, float& fa, float& fb) {
  fa = 2.0f * z * Gauss_Tail(z * z);
  fb = fa * (4.0f * z * z - 3.0f);
}

void Tch_Eta(float hg, float hl, float& h, float& eta) {
  const float g2 = hg * hg, l2 = hl * hl;
  // The fifth root of a fifth-degree sum: with hl = 0 it returns hg, with hg = 0 it returns hl.
  // The absolute value keeps pow from giving NaN when a negative width makes the sum negative.
  h = std::pow(std::abs(g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                        4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl),
               0.2f);
  const float q = h > 0.0f ? hl / h : 0.0f;
  // The coefficients add up to 1, so a pure Lorentzian (q = 1) gives eta = 1; a pure Gaussian
  // gives 0, which the floor below lifts to 1e-6.
  eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
  if (eta < 1e-6f) eta = 1e-6f;
}

void Tch_Fwhm(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
              float& deta_dhl) {
  const float g2 = hg * hg, l2 = hl * hl;
  // Differentiating h^5 gives 5 h^4 dh, hence the factor 1/(5 h^4). The h passed in must be the
  // nonzero total width that Tch_Eta gives for the same hg and hl.
  const float P = 0.2f / (h * h * h * h);
  dh_dhg = P * (5.0f * g2 * g2 + 10.77076f * g2 * hg * hl + 7.2852902f * g2 * l2 +
                8.94326f * hg * l2 * hl + 0.07842f * l2 * l2);
  dh_dhl = P * (2.69269f * g2 * g2 + 4.85686f * g2 * hg * hl + 13.41489f * g2 * l2 +
                0.31368f * hg * l2 * hl + 5.0f * l2 * l2);
  const float q = hl / h;
  const float deta = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  // Chain rule through q = hl/h: hg changes q only through h, while hl also changes the numerator,
  // which gives the 1 in the next line.
  deta_dhg = -deta * q * dh_dhg / h;
  deta_dhl = (1.0f - q * dh_dhl) * deta / h;
}

void Tch_Width_Terms(int mode, float hg, float hl, float& h, float& q, float* eta, float* dh_dhg,
                     float* dh_dhl, float* deta_dq) {
  // Mode 0 writes h and q, mode 1 reads h and mode 2 reads q, so mode 0 has to run first unless
  // the caller already holds them. Mode 1 does nothing unless both width pointers are given, and
  // drops the eta derivatives.
  switch (mode) {
    case 0: {
      float e;
      Tch_Eta(hg, hl, h, e);
      q = h > 0.0f ? hl / h : 0.0f;
      if (eta) *eta = e;
      return;
    }
    case 1:
      if (dh_dhg && dh_dhl) {
        float a, b;
        Tch_Fwhm(hg, hl, h, *dh_dhg, *dh_dhl, a, b);
      }
      return;
    case 2:
      if (deta_dq) *deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
      return;
    default:
      return;
  }
}

void Pv_To_Voigt_Widths(float h, float eta, float& hg, float& hl) {
  // phi equals Pv_Value(eta, 0), the peak height at unit width and area, so h / phi is the
  // integral breadth. It runs from 0.93944 for eta = 0 to 0.63662 for eta = 1.
  const float phi = 2.0f * (eta / 3.1415927f + (1.0f - eta) / 2.1289341f);
  const float beta = h / phi;
  float beta_l = 0.0f, beta_g = beta;
  if (phi >= 0.63661975f) {
    beta_l = beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
    beta_g = beta * (0.642f + 1.4187f * std::sqrt(phi - 0.63661975f) - 2.2043f * phi +
                     1.8706f * phi * phi);
  }
  // Converts integral breadths back to full widths at half maximum: 2 sqrt(ln 2/pi) for the
  // Gaussian part, 2/pi for the Lorentzian.
  hg = 2.0f * beta_g / 2.1289341f;
  hl = 0.63661975f * beta_l;
}

void Pearson_Vii_Constants(Data_Model::Profile_Shape_State& s) {
  const float m = s.ETA_SHAPE;
  // Written as a negated comparison so that a NaN exponent is refused too. The limit keeps m - 1/2
  // positive, as the gamma functions and Digamma below need.
  if (!(m >= 0.6f)) Pearson_Exponent_Failure(m);
  // R = Gamma(m)/Gamma(m - 1/2) and its slope, exactly, so that the
  // m derivative is the slope of the value the profile uses.
  const double R = std::exp(std::lgamma(static_cast<double>(m)) - std::lgamma(m - 0.5));
  const double dR = R * (Digamma(m) - Digamma(m - 0.5));
  // The shape is (1 + 4 w^2 x)^-m; at x = 1/4 the bracket is u = 2^(1/m), so the value is one half
  // for every m. With m = 1, u = 2, w = 1 and R = 0.56419, so PVII_NORM is 0.63662, the Lorentzian
  // norm.
  const float u = std::pow(2.0f, 1.0f / m);
  const float w = std::sqrt(u - 1.0f);
  s.PVII_ROOT = w;
  // This is -m^2 times d(ln w)/dm, which is why PVII_DLOGNORM below subtracts it divided by m^2.
  s.PVII_DNORM = 0.6931472f * u / (2.0f * w * w);
  // Equals -m times the m derivative of 4 w^2.
  s.PVII_DEXP = Four_Ln2 * u / m;
  s.PVII_NORM = static_cast<float>(2.0 * R * w / 1.7724538509055159);
  s.PVII_FACTOR = 4.0f * m * w * w;
  s.PVII_DLOGNORM = static_cast<float>(dR / R) - s.PVII_DNORM / (m * m);
  s.PVII_4W2 = 4.0f * w * w;
}

void Pearson_Exponent_Failure(float m) {
  const int unit = Listing_Unit();
  File_Units::Write_Line(unit, "");
  File_Units::Write_Line(unit, "");
  // The value is listed with two decimals, so a refused 0.597 appears as 0.60.
  File_Units::Write_Line(
      unit, Format_IO::Write("(a,f6.2)",
                             " => Unacceptable M value in calculating Pearson VII function", m));
  File_Units::Write_Line(unit, "");
  File_Units::Write_Line(unit, "");
  Run_Services::Fatal_Stop(" Pearson VII M-value unacceptable!");
}

float Triple_Pv_Derivative(int selector, const Profile_Work& work, float result) {
  const float eta = work.shape.ETA_SHAPE;
  const float H = work.fwhm, D = work.delta, B = work.offset;
  const float w1 = work.weight_plus, w2 = work.weight_minus;
  // The side peaks lie at delta = -B and delta = +B. The results for selectors 1 to 4 are
  // derivatives of the weighted sum T, before Profile_Value divides it by H.
  const float zp = (D + B) / H, zm = (D - B) / H;
  const float xp = zp * zp, x0 = (D / H) * (D / H), xm = zm * zm;
  switch (selector) {
    case 1:
      return w1 * Pv_Eta_Derivative(xp) + (1.0f - w1 - w2) * Pv_Eta_Derivative(x0) +
             w2 * Pv_Eta_Derivative(xm);
    case 2:
      // The central weight is 1 - w1 - w2, so raising w1 takes the same amount from the centre;
      // hence the difference.
      return Pv_Value(eta, xp) - Pv_Value(eta, x0);
    case 3:
      return Pv_Value(eta, xm) - Pv_Value(eta, x0);
    case 4:
      return 2.0f * (-w1 * zp * Pv_Slope(eta, xp) + w2 * zm * Pv_Slope(eta, xm)) / H;
    default:
      return result;
  }
}

float Profile_Value(const Pattern_Calculation& c, int nprof, float x, Profile_Work& work,
                    float x_point) {
  namespace Profile = Data_Model::Profile;
  const Data_Model::Profile_Shape_State& s = work.shape;
  const float H = work.fwhm;
  // Cases that do not set the factor leave it at 0, so no value from an earlier point or
  // reflection survives in the reused work record.
  work.dlog_factor = 0.0f;
  switch (nprof) {
    case Profile::Gaussian:
      work.dlog_factor = Four_Ln2;
      return Gauss_Norm * Gauss_Tail(Four_Ln2 * x) / H;
    case Profile::Lorentzian:
      work.dlog_factor = 4.0f / (1.0f + 4.0f * x);
      return Lorentz_Norm / ((1.0f + 4.0f * x) * H);
    case Profile::Modified_Lorentzian_1: {
      // The constant is 4 (sqrt(2) - 1): at x = 1/4, d = sqrt(2) and 1/d^2 = 1/2.
      const float d = 1.0f + 1.6568543f * x;
      work.dlog_factor = 3.3137085f / d;
      return 0.81944966f / (d * d * H);
    }
    case Profile::Modified_Lorentzian_2: {
      // The constant is 4 (2^(2/3) - 1): at x = 1/4, d = 2^(2/3) and d^-1.5 = 1/2.
      const float d = 1.0f + 2.3496041f * x;
      work.dlog_factor = 3.5244062f / d;
      return 0.76642096f * std::pow(d, -1.5f) / H;
    }
    case Profile::Triple_Pseudo_Voigt: {
      const float eta = s.ETA_SHAPE, B = work.offset, D = work.delta;
      const float w1 = work.weight_plus, w2 = work.weight_minus, w0 = 1.0f - w1 - w2;
      const float xp = ((D + B) / H) * ((D + B) / H), xm = ((D - B) / H) * ((D - B) / H);
      // The three weights add up to 1, so the sum keeps the area of a single pseudo-Voigt.
      const float T = w1 * Pv_Value(eta, xp) + w0 * Pv_Value(eta, x) + w2 * Pv_Value(eta, xm);
      work.dlog_factor =
          (w1 * Pv_Slope(eta, xp) + w0 * Pv_Slope(eta, x) + w2 * Pv_Slope(eta, xm)) / T;
      return T / H;
    }
    case Profile::Pseudo_Voigt: {
      const float p = Pv_Value(s.ETA_SHAPE, x);
      // Far in the tail of a Gaussian-like peak value and slope both
      // underflow to 0: the value carries no derivative there (0/0 would
      // put NaN into the normal equations).
      if (p > 0.0f) work.dlog_factor = Pv_Slope(s.ETA_SHAPE, x) / p;
      return p / H;
    }
    case Profile::Pearson_Vii: {
      // PVII_FACTOR and PVII_NORM must come from Pearson_Vii_Constants for this same ETA_SHAPE,
      // since D is worked out afresh from the exponent.
      const float D = (std::pow(2.0f, 1.0f / s.ETA_SHAPE) - 1.0f) * 4.0f * x + 1.0f;
      work.dlog_factor = s.PVII_FACTOR / D;
      return s.PVII_NORM / (std::pow(D, s.ETA_SHAPE) * H);
    }
    case Profile::Tch_Pseudo_Voigt:
    case Profile::Asymmetric_Pseudo_Voigt: {
      // These two profiles take the position from work.x_point and work.x_peak, not from x, and
      // return their derivatives in the d_ fields.
      if (!ORBX_Peak_Shapes::Quadrature_Ready) ORBX_Peak_Shapes::Init_Profile_Quadrature();
      float value = 0.0f;
      if (!work.asym_on || work.asym_collapsed) {
        // Without axial divergence: the plain pseudo-Voigt, as the
        // asymmetric routine would take it.
        work.d_sl = work.d_dl = 0.0f;
        ORBX_Peak_Shapes::Profile_Pseudo_Voigt(work.x_point, work.x_peak, s.ETA_SHAPE, H, work.d_pos,
                                               work.d_fwhm, work.d_eta, value);
        return value;
      }
      ORBX_Peak_Shapes::Profile_PV_Asymmetric(
          s.ETA_SHAPE, H, work.asym_sl, work.asym_dl, work.x_point, work.x_peak, work.d_pos,
          work.d_fwhm, work.d_eta, work.d_sl, work.d_dl, value,
          work.asym_on && !work.asym_collapsed, work.asym_mode != 0);
      return value;
    }
    case Profile::Numerical:
      return Tabulated_Profile(c.records.Profile_Table, x_point, work);
    case Profile::Tof_Btb_Gauss:
    case Profile::Tof_Btb_Gauss_Crossover: {
      float value = 0.0f;
      // The Lorentzian part where the reflection has one (eta > 0).
      ORBX_Peak_Shapes::Tof_Lorentzian_On = work.tof[3] > 0.0f;
      ORBX_Peak_Shapes::Profile_TOF_BtB_Gauss(work.delta, work.tof[0], work.tof[1], work.tof[2],
                                              work.tof[3], value);
      return value;
    }
    case Profile::Split_Pseudo_Voigt: {
      // The centre counts as left. The caller must have formed x with the width of the same side.
      const float eta = work.delta <= 0.0f ? s.ETA_SHAPE : s.ETA_SHAPE_R;
      const float L = 1.0f / (1.0f + 4.0f * x), G = Gauss_Tail(Four_Ln2 * x);
      const float p = eta * L + (1.0f - eta) * G;
      // Sum of the two half-areas, each from its own eta and width; 1.0126586 is pi - 2.128934.
      // With both etas 0 and both widths 1, N = 1.064467 and 1/N = 0.93944, the Gaussian norm.
      const float N = 0.25f * ((s.ETA_SHAPE * 1.0126586f + 2.128934f) * H +
                               (s.ETA_SHAPE_R * 1.0126586f + 2.128934f) * work.fwhm_right);
      if (std::abs(p) > 1e-6f)
        work.dlog_factor = (4.0f * eta * L * L + Four_Ln2 * (1.0f - eta) * G) / p;
      return p / N;
    }
    case Profile::Tof_Btb_Pseudo_Voigt: {
      float value = 0.0f;
      ORBX_Peak_Shapes::Tof_Lorentzian_On = work.tof[3] > 0.0f;
      ORBX_Peak_Shapes::Profile_TOF_BtB_PV(
          work.delta, work.tof[5], work.tof[0], work.tof[1], work.tof[2], work.tof[3], work.tof[4],
          c.pattern.GLB_Value[Data_Model::Global_Slot::Lambda], value);
      return value;
    }
    default:
      Run_Services::Fatal_Stop(" Illegal profile function request");
  }
}

// Profile 8.  The column of the point's 2theta: below the first tabulated
// 2theta and beyond the last the end columns hold (the bisection index of
// a 2theta beyond the last column has no right neighbour).
float Tabulated_Profile(const Data_Model::Tabulated_Profile_Record& t, float x_point,
                        Profile_Work& work) {
  const float H = work.fwhm;
  const float u = work.delta / H;
  int j = 1;
  float s = 0.0f;
  if (t.Columns >= 2) {
    j = ORBX_Numerics::Bisect_Interval_Index({t.Two_Theta.begin(), t.Two_Theta.end()}, t.Columns,
                                             x_point);
    // Leaves a right neighbour j + 1 for the interpolation; clamping s below then holds the end
    // columns.
    j = std::min(std::max(j, 1), t.Columns - 1);
    // With columns at 20 and 40 degrees, a point at 25 gives s = 0.25: three quarters of the left
    // column and one quarter of the right.
    s = (x_point - t.Two_Theta[j]) / (t.Two_Theta[j + 1] - t.Two_Theta[j]);
    s = std::min(std::max(s, 0.0f), 1.0f);
  }
  // Outside the tabulated abscissas the profile is 0, and dlog_factor keeps the 0 set by
  // Profile_Value.
  if (t.Abscissas < 2 || u < t.U[1]) return 0.0f;
  const int i = ORBX_Numerics::Bisect_Interval_Index({t.U.begin(), t.U.end()}, t.Abscissas, u);
  if (i <= 0 || i >= t.Abscissas) return 0.0f;
  const auto value = [&](int a) {
    if (t.Columns < 2) return t.Value(a, 1);
    return (1.0f - s) * t.Value(a, j) + s * t.Value(a, j + 1);
  };
  const float vi = value(i), vn = value(i + 1);
  const float J = (vn - vi) / (t.U[i + 1] - t.U[i]);
  const float v = vi + (u - t.U[i]) * J;
  // With x = u^2, dv/dx = J / (2u), so the factor is -J / (2 u v): J = -2, u = 0.5, v = 0.8 gives
  // 2.5. The guards avoid dividing by a vanishing u or v.
  work.dlog_factor = std::abs(u) > 1e-5f && v > 1e-5f ? J * 0.5f / u / (-v) : 0.0f;
  return v / H;
}

}  // namespace Profiles
