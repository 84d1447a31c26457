// Lorentz, polarisation and absorption factor of a powder reflection, and
// the user's intensity correction.
#include <algorithm>
#include <cmath>
#include <span>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine_reflection_terms_internal.h"
#include "text_math/orbx_numerics.h"

namespace Reflection_Terms {

namespace X_Unit = Data_Model::X_Unit;

namespace {

using Data_Model::Pattern_Record;
using ORBX_Numerics::Sine_Degrees_sp;

// Both the Xray and the Xray_Calculation job count here. The answer gates the polarisation factor,
// the illuminated-length factor and the absorption in layers.
bool Xray(const Pattern_Record& p) {
  return p.JOBTYP == Data_Model::Job_Type::Xray ||
         p.JOBTYP == Data_Model::Job_Type::Xray_Calculation;
}

// Absorption of a cylinder of muR = mu (Debye-Scherrer and flat-plate
// reflection geometries), by Iabscor.
float Cylinder_Absorption(const Pattern_Record& p, float mu, float s, float s2) {
  // Cylinder_Transmission takes sin^2(theta), but Cylinder_Absorption_Set squares its argument
  // itself and so gets s; handing it s2 would square twice. Other codes of Iabscor leave the
  // intensity unabsorbed.
  switch (p.Iabscor) {
    case Data_Model::Absorption_Correction::Cylinder_Hewat:
      return Internal::Cylinder_Transmission(mu, s2);
    case Data_Model::Absorption_Correction::Cylinder_Lobanov: {
      const auto k = Cylinder_Absorption_Set(s);
      if (mu < 3.0f)
        return std::exp(
            -(k[2] * mu + k[3] * mu * mu + k[4] * mu * mu * mu + k[5] * mu * mu * mu * mu));
      // k counts from 0, so k[6]..k[9] are c7..c10. At mu = 3 the power is 1 and the result is
      // k[6]. At sin(theta) = 0 that is 0.0143, against 0.0142 from the polynomial branch, so the
      // two meet closely.
      return k[9] + (k[6] - k[9]) / std::pow(1.0f + (mu - 3.0f) * k[7], k[8]);
    }
    default:
      return 1.0f;
  }
}

// The intensity correction at x.  The set-up's own factors take the
// polynomial only when one was given (`any_polynomial` false); the value
// asked for alone takes it whenever ICORR is not 1.
float Correction_At(const Pattern_Record& p, float x, bool any_polynomial) {
  const auto& c = p.Correction;
  // Entries is held to the size of the table, so that no index below can leave the two columns.
  const int n = std::clamp(c.Entries, 0, Data_Model::Max_Correction_Entries);
  if (p.ICORR == 1) {
    // One point has no interval to interpolate in and acts as a constant; an empty table corrects
    // nothing.
    if (n < 2) return n == 1 ? c.Second_Column[1] : 1.0f;
    const std::span<const float> xs(c.First_Column.begin(), static_cast<std::size_t>(n));
    // Below the first point the first interval is extended; at or beyond
    // the last point, the last (the bisection gives the index of the last
    // point there, which has no right neighbour).
    const int j = std::clamp(ORBX_Numerics::Bisect_Interval_Index(xs, n, x), 1, n - 1);
    // The line through points j and j + 1, also used outside the table. With the points (10, 1.0)
    // and (20, 1.2), x = 15 gives 1.1 and x = 25 gives 1.3. Neighbouring points need different x
    // values.
    return c.Second_Column[j] + (x - c.First_Column[j]) /
                                    (c.First_Column[j + 1] - c.First_Column[j]) *
                                    (c.Second_Column[j + 1] - c.Second_Column[j]);
  }
  if (!c.Cor_Polynomial && !any_polynomial) return 1.0f;
  // Second_Column[i + 1] is the coefficient of x^i, so n entries make a polynomial of degree n -
  // 1. The coefficients 1, 0.1 and 0.01 at x = 2 give 1 + 0.2 + 0.04 = 1.24.
  float value = c.Second_Column[1], power = 1.0f;
  for (int i = 1; i <= n - 1; ++i) {
    power *= x;
    value += c.Second_Column[i + 1] * power;
  }
  return value;
}

}  // namespace

float Intensity_Correction_Value(Data_Model::Engine_Records& R, int pattern, float x) {
  return Correction_At(Data_Model::Pattern(R, pattern), x, true);
}

void Intensity_Correction_Factor(Data_Model::Engine_Records& R, int pattern, float q, float x,
                                 float& factor) {
  const float g =
      Data_Model::Pattern(R, pattern).GLB_Value[Data_Model::Global_Slot::Two_Theta_Bank];
  // The result replaces factor; it is not multiplied into what the caller had there.
  factor = 0.5f * g * q * q * q * q * Correction_At(Data_Model::Pattern(R, pattern), x, false);
}

// The meaning of r follows IXUNIT: it is raised to the fourth power for time of flight, squared
// for energy, Q and 1/d data, and is sin^2(theta) otherwise, where x is 2theta in degrees. The
// squared form returns without the user's correction.
void Lorentz_Polar_Absorption(Data_Model::Engine_Records& R, int phase, int pattern, float r,
                              float sin_t, float cos_t, float x, float& factor, int w) {
  const Pattern_Record& p = Data_Model::Pattern(R, pattern);
  if (p.IXUNIT == X_Unit::Time_Of_Flight) {
    Intensity_Correction_Factor(R, pattern, r, x, factor);
    return;
  }
  // Energy-dispersive data; Q and 1/d data take the same d^2 (the text
  // leaves them to the constant-wavelength rules, which need a Bragg angle
  // that these data do not have).
  if (p.IXUNIT == X_Unit::Energy || p.IXUNIT == Data_Model::X_Unit::Q ||
      p.IXUNIT == Data_Model::X_Unit::Inverse_D) {
    factor = r * r;
    return;
  }
  const float s = sin_t, s2 = r, c = cos_t;
  const float mu = w == 2 ? p.muR_2nd : p.muR;
  const float psi = p.PSD;
  const int ilor = p.ILOR;

  float f_ill = 1.0f, f_psd = 1.0f;
  if (p.Sent0 > 0.0f &&
      (ilor == Data_Model::Lorentz_Geometry::Bragg_Brentano ||
       ilor == Data_Model::Lorentz_Geometry::Synchrotron ||
       ilor == Data_Model::Lorentz_Geometry::No_Correction) &&
      Xray(p)) {
    const float half = Sine_Degrees_sp(0.5f * p.Sent0);
    // Below theta = Sent0/2 the factor falls with sin(theta): Sent0 = 20 gives half = 0.174, so s
    // = 0.087 gives 0.5. It enters later, with the polarisation, not through la.
    if (half >= s) f_ill = s / half;
  } else if (ilor == Data_Model::Lorentz_Geometry::Flat_Plate_Psd) {
    // For x = 60 and psi = 30 both sines are 0.5, so f_psd is 2 and halves the Lorentz factor.
    f_psd = 1.0f + Sine_Degrees_sp(psi) / Sine_Degrees_sp(x - psi);
  }

  const float lorentz = 1.0f / (2.0f * s2 * c);
  // This value stands wherever no branch below replaces it, as for Flat_Plate_Psd, or for the
  // cylinder geometries with mu under 1e-6.
  float la = lorentz / f_psd;
  if (ilor == Data_Model::Lorentz_Geometry::Layered ||
      ilor == Data_Model::Lorentz_Geometry::Layered_Slit) {
    // Each layer above is crossed on the way in and out, a path of 1/s each time, hence the 2 in
    // the exponent. Phase 1 has nothing above it.
    float a = 1.0f;
    if (Xray(p)) {
      // The phases lie in layers in phase order: phase n under phases 1..n-1.
      for (int k = 1; k < phase; ++k)
        a *= std::exp(-2.0f * Data_Model::Phase_Pattern(R, k, pattern).RMua / s);
      const float own = Data_Model::Phase_Pattern(R, phase, pattern).RMua;
      if (own > 1e-5f) a *= 0.5f * (1.0f - std::exp(-2.0f * own / s)) / own;
    }
    la = a * lorentz / f_psd;
  } else if (ilor == Data_Model::Lorentz_Geometry::No_Correction) {
    // The Lorentz factor goes too, not just the absorption. Polarisation can still follow for a
    // Synchrotron_Scan pattern.
    la = 1.0f;
  } else if (ilor == Data_Model::Lorentz_Geometry::Transmission) {
    la = (mu >= 1e-6f ? std::exp(-mu / c) / c : 1.0f) * lorentz;
  } else if (ilor == Data_Model::Lorentz_Geometry::Transmission_Fixed_Angle) {
    float a = 1.0f;
    // At mu = 0 both exponentials would be 1 and their difference 0, which would wipe out the
    // reflection; a = 1 stands instead.
    if (mu >= 1e-6f) {
      const float s_out = Sine_Degrees_sp(x + psi), s_in = Sine_Degrees_sp(psi);
      a = (std::exp(-mu / s_out) - std::exp(-mu / s_in)) / (1.0f - s_in / s_out);
    }
    la = a * lorentz;
  } else if ((ilor == Data_Model::Lorentz_Geometry::Bragg_Brentano ||
              ilor == Data_Model::Lorentz_Geometry::Synchrotron ||
              ilor == Data_Model::Lorentz_Geometry::Debye_Scherrer_Xray) &&
             mu >= 1e-6f) {
    la = Cylinder_Absorption(p, mu, s, s2) * lorentz / f_psd;
  }

  if (Xray(p)) {
    const float c2 = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);  // cos^2 2theta
    const float P = p.Rpolarz, M = p.Cthm;
    // The data format goes before the geometry here. The excepted calculation job falls through to
    // the tests below, none of which names No_Correction, and so gets no polarisation.
    if (p.INSTR == Data_Model::Data_Format::Synchrotron_Scan &&
        !(p.JOBTYP == Data_Model::Job_Type::Xray_Calculation &&
          ilor == Data_Model::Lorentz_Geometry::No_Correction)) {
      la *= (1.0f - P) + c2 * P;
    } else if (ilor == Data_Model::Lorentz_Geometry::Bragg_Brentano ||
               ilor == Data_Model::Lorentz_Geometry::Flat_Plate_Psd ||
               ilor == Data_Model::Lorentz_Geometry::Layered_Slit) {
      la *= f_ill * (1.0f + M * c2);
    } else if (ilor == Data_Model::Lorentz_Geometry::Transmission ||
               ilor == Data_Model::Lorentz_Geometry::Transmission_Fixed_Angle) {
      const float root = std::sqrt(M);
      // Both terms are divided by their value at 2theta = 0, so they start from 1 there and P only
      // shares the weight between M and its root. The Bragg_Brentano form above is not scaled so
      // and starts from 1 + M.
      la *= f_ill *
            ((1.0f + M * c2) / (1.0f + M) * P + (1.0f + root * c2) / (1.0f + root) * (1.0f - P));
    } else if (ilor == Data_Model::Lorentz_Geometry::Synchrotron ||
               ilor == Data_Model::Lorentz_Geometry::Debye_Scherrer_Xray) {
      la *= (1.0f - P) + c2 * P;
    }
  }

  if (ilor == Data_Model::Lorentz_Geometry::Layered_Slit) {
    const float alpha = 0.5f * p.Sent0, theta = 0.5f * x;
    const float t = std::tan(alpha * 0.017453292f);
    // This stands outside the X-ray test and so holds for each job type. For a small alpha,
    // numerator and denominator both approach 2 alpha/s (alpha in radians), and the factor
    // approaches 1.
    la *= (2.0f * s * t / (s2 - t * t * c * c)) /
          ((1.0f / Sine_Degrees_sp(alpha + theta) + 1.0f / Sine_Degrees_sp(theta - alpha)) *
           Sine_Degrees_sp(alpha));
  }
  factor = la * Correction_At(p, x, false);
}

// The overloads without a records argument work on the set that Data_Model::Records() returns.
float Intensity_Correction_Value(int pattern, float x) {
  return Intensity_Correction_Value(Data_Model::Records(), pattern, x);
}

void Intensity_Correction_Factor(int pattern, float q, float x, float& factor) {
  Intensity_Correction_Factor(Data_Model::Records(), pattern, q, x, factor);
}

void Lorentz_Polar_Absorption(int phase, int pattern, float r, float sin_t, float cos_t, float x,
                              float& factor, int w) {
  Lorentz_Polar_Absorption(Data_Model::Records(), phase, pattern, r, sin_t, cos_t, x, factor, w);
}

}  // namespace Reflection_Terms
