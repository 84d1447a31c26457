// The corrections of a Laue observation: Lorentz factor, extinction,
// incident flux and detector efficiency, with the logarithmic derivatives of
// their product.
#include <algorithm>
#include <cmath>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/run_services/run_observer.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"

namespace Laue_Intensities {

namespace {

// e1..e12 in global slots 1..12; f1..f60 in slots 41..100, histogram
// point k in 40 + k.
namespace G_Slot = Data_Model::Global_Slot;
// Both limits bound the loops below as well as the parameter slots, so they have to stay in step
// with the slot ranges given above.
constexpr int Efficiency_Terms = 12;
constexpr int Max_Flux_Terms = 60;
constexpr float Rad = ORBX_Kit::Degrees_To_Radians_sp;

// T_n(x) by the recurrence, which equals cos(n acos x) inside [-1, 1] and
// stays finite outside it (a normalisation wavelength outside the band).
float Chebyshev(int n, float x) {
  // For n = 1 the loop does not run and x itself is returned. With n = 3 and x = 0.5 the steps
  // give T2 = -0.5 and T3 = -1, which is cos(3 * 60 degrees).
  float t0 = 1.0f, t1 = x;
  if (n == 0) return t0;
  for (int k = 2; k <= n; ++k) {
    const float t2 = 2.0f * x * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  return t1;
}

// Parameter numbers count from 1; a number of 0 or beyond the span is passed over, which is how a
// fixed parameter drops out. Values are added, not set, so terms that share one parameter number
// sum up.
struct Derivatives {
  std::span<float> deriv;
  void Add(int number, float multiplier, float value) const {
    if (number >= 1 && static_cast<std::size_t>(number) <= deriv.size())
      deriv[static_cast<std::size_t>(number - 1)] += multiplier * value;
  }
};

// Linear interpolation in a table of n ascending abscissae.  Below the first
// one the line through the first two points goes on: only the tabulated
// spectrum is asked there, and as it has no derivatives a flux of 0 or below
// is divided by nowhere.  At or beyond the last one the last ordinate (never
// a point past the table).
float Interpolate(std::span<const float> x, std::span<const float> y, int n, float at, int& j,
                  float& t) {
  j = ORBX_Numerics::Bisect_Interval_Index(x, n, at);
  // Here j becomes n and t becomes 0, so a caller that shares a derivative between points j and j
  // + 1 gives all of it to the last point.
  if (j >= n || n < 2) {
    j = std::max(n, 1);
    t = 0.0f;
    return n >= 1 ? y[static_cast<std::size_t>(n - 1)] : 1.0f;
  }
  const float x0 = x[static_cast<std::size_t>(j - 1)], x1 = x[static_cast<std::size_t>(j)];
  // Two equal abscissae would divide by zero; t = 0 then takes the lower ordinate. With x = 1, 2
  // and y = 10, 20, a request at 1.25 gives t = 0.25 and the value 12.5.
  t = x1 != x0 ? (at - x0) / (x1 - x0) : 0.0f;
  const float y0 = y[static_cast<std::size_t>(j - 1)], y1 = y[static_cast<std::size_t>(j)];
  return y0 + (y1 - y0) * t;
}

}  // namespace

// The logarithm turns the product of corrections into a sum, so each factor adds its own terms to
// DERIV. Calculate_Laue_Observations relies on this: it first fills DERIV with the derivatives of
// F2 divided by F2, calls this, and multiplies the sum by the calculated intensity.
void Incident_Spectrum_Interpolate(const Data_Model::Pattern_Calculation& c, int i, int ph,
                                   const Real3& H, float s, float lambda, float F2, int b,
                                   Sxtal_Intensities::Extinction_Warning& warning) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const Data_Model::Pattern_Record& pat = c.pattern;
  const Data_Model::Phase_Record& phase = c.phases[ph];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[ph];
  const int p = c.p;
  const Derivatives d{c.deriv};
  Laue_State& state = Laue();
  // A slot number outside the list leaves this null: the correction is still calculated, just not
  // reported.
  Correction_Entry* report =
      b >= 1 && static_cast<std::size_t>(b) <= state.corrections.size()
          ? &state.corrections[static_cast<std::size_t>(b - 1)]
          : nullptr;
  const bool models = pat.Inc_Spect != Data_Model::Spectrum_Model::None ||
                      pat.Abs_Model != Data_Model::Absorption_Model::None ||
                      pat.Det_Eff != Data_Model::Efficiency_Model::None;
  // With none of the three models set, the Lorentz factor is left at 1 and the function ends after
  // extinction.
  const float L = models ? A.REFS(i, 3, p) : 1.0f;
  float& corr = A.CORR(i, p);
  // A zero vector has s = 0, which would divide by zero in the extinction terms below.
  if (std::abs(H[0]) + std::abs(H[1]) + std::abs(H[2]) <= 1e-5f) {
    corr = L;
    return;
  }

  // Extinction.
  float y = 1.0f;
  const int model = phase.Ext_Model;
  if (model == 1 || model == 4) {
    // This is sin(theta). Above 1 there is no Bragg angle and asin would return NaN, so y stays 1,
    // no derivative is added and the caller gets the warning text.
    const float st = s * lambda;
    if (std::abs(st) > 1.0f) {
      warning.pending = true;
      warning.line = Format_IO::Write(
          "(a,3f8.2,a)", " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
          H[0], H[1], H[2], "  Check cell parameters !!!");
    } else {
      const float sin2t = std::sin(2.0f * std::asin(st));
      const float l3 = lambda * lambda * lambda;
      const auto ext = [&](int k) {
        return pp.Phase_Values[Data_Model::Phase_Slot::Extinction(k)];
      };
      if (model == 1) {
        const float e1 = ext(1) < 0.0f ? 1e-5f : ext(1);
        // With y = (1 + e1 X)^(-1/2), d ln y / d e1 = -X y^2 / 2. For X = 1 and e1 = 3, y = 0.5
        // and the derivative is -0.125.
        const float X = 0.001f * F2 * l3 / sin2t;
        y = 1.0f / std::sqrt(1.0f + e1 * X);
        if (y >= 1e-10f)
          d.Add(pp.Phase_Numbers[Data_Model::Phase_Slot::Extinction(1)],
                pp.Phase_Codes[Data_Model::Phase_Slot::Extinction(1)], -0.5f * X * y * y);
      } else {
        const float cK = (pp.Jtyp == Data_Model::Job_Type::Xray ||
                          pp.Jtyp == Data_Model::Job_Type::Xray_Calculation)
                             ? 1e-6f
                             : 0.001f;
        // As s = 1 / (2d), the factor 0.25 / s^2 is d^2, which offsets the growth of the index
        // products in T with the order of reflection.
        const float K = cK * F2 * l3 / sin2t * 0.25f / (s * s);
        // The order hh, kk, ll, hk, hl, kl fixes which extinction parameter goes with which
        // product, here and in the derivatives. The mixed terms carry no factor 2.
        const std::array<float, 6> T = {H[0] * H[0], H[1] * H[1], H[2] * H[2],
                                        H[0] * H[1], H[0] * H[2], H[1] * H[2]};
        float Q = 0.0f;
        for (int k = 1; k <= 6; ++k) Q += ext(k) * T[static_cast<std::size_t>(k - 1)];
        y = 1.0f / std::sqrt(1.0f + K * Q);
        if (y >= 1e-10f)
          for (int k = 1; k <= 6; ++k)
            d.Add(pp.Phase_Numbers[Data_Model::Phase_Slot::Extinction(k)],
                  pp.Phase_Codes[Data_Model::Phase_Slot::Extinction(k)],
                  -0.5f * K * y * y * T[static_cast<std::size_t>(k - 1)]);
      }
    }
    if (report) report->extinction = y;
  }
  // Stored before the return so that a pattern without models still gets its extinction; the last
  // line replaces it otherwise.
  corr = L * y;
  if (!models) return;

  // The reduced wavelength of the Chebyshev series and its value at Lambda_norm.
  const float span = pat.Lambda_max - pat.Lambda_min;
  const float mid = 0.5f * (pat.Lambda_min + pat.Lambda_max);
  // Maps the band onto [-1, 1]: for 0.8 to 2.8, a wavelength of 2.3 gives 0.5. A band of zero
  // width gives x = x0 = 0, so the differences below vanish and each series yields 1.
  const float x = span != 0.0f ? 2.0f * (lambda - mid) / span : 0.0f;
  const float x0 = span != 0.0f ? 2.0f * (pat.Lambda_norm - mid) / span : 0.0f;

  float flux = 1.0f;
  const int kind = pat.Inc_Spect;
  if (kind == 1) {
    // The first coefficient that is practically zero ends the series. With 0.5, 0, 0.3 only the
    // first term counts, and the third gets neither a contribution nor a derivative.
    int N = 0;
    while (N < Max_Flux_Terms && std::abs(pat.GLB_Value[G_Slot::Flux(N + 1)]) > 1e-10f) ++N;
    float sum = 0.0f;
    // Subtracting the value at x0 makes the flux exactly 1 at Lambda_norm. The exponential keeps
    // it from going negative, and d ln(flux) / d(coefficient) is simply minus the difference.
    for (int n = 1; n <= N; ++n)
      sum += pat.GLB_Value[G_Slot::Flux(n)] * (Chebyshev(n, x) - Chebyshev(n, x0));
    flux = std::exp(-sum);
    if (flux >= 1e-10f)
      for (int n = 1; n <= N; ++n)
        d.Add(pat.GLB_Number[G_Slot::Flux(n)], pat.GLB_Code[G_Slot::Flux(n)],
              -(Chebyshev(n, x) - Chebyshev(n, x0)));
  } else if (kind == 2) {
    const std::vector<float>& table =
        static_cast<std::size_t>(p) <= state.spectra.size() ? state.spectra[static_cast<std::size_t>(p - 1)]
                                                            : state.no_spectrum;
    const int n = static_cast<int>(table.size());
    auto bk = A.BK.Column(p);
    // Wavelengths and fluxes come from separate arrays, so the shorter one sets the length.
    // Without a table the flux stays 1.
    const int points = std::min<int>(n, static_cast<int>(bk.size()));
    int j = 0;
    float t = 0.0f;
    if (points >= 1) flux = Interpolate(table, bk, points, lambda, j, t);
  } else if (kind >= 3) {
    // From 3 upwards the model code is itself the number of histogram points.
    const int n = std::min(kind, Data_Model::Max_Histogram_Points);
    std::vector<float> wl(static_cast<std::size_t>(n)), fl(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
      wl[static_cast<std::size_t>(k - 1)] = pat.Bkg_Position[k];
      fl[static_cast<std::size_t>(k - 1)] = pat.GLB_Value[Data_Model::Global_Slot::Flux(k)];
    }
    // Outside the histogram the flux stays 1 and no flux derivative is added; the run goes on
    // after the message.
    if (lambda < wl.front() || lambda > wl.back()) {
      Run_Services::Observer().Terminal("  Error in Incident_Spectrum_Interpolate");
    } else {
      int j = 0;
      float t = 0.0f;
      flux = Interpolate(wl, fl, n, lambda, j, t);
      if (flux >= 1e-10f) {
        // The flux is (1 - t) f(j) + t f(j + 1), so each point gets its weight over the flux. For
        // 10 and 20 with t = 0.25 the flux is 12.5 and the terms are 0.06 and 0.02. At j = n there
        // is no next point.
        d.Add(pat.GLB_Number[Data_Model::Global_Slot::Flux(j)],
              pat.GLB_Code[Data_Model::Global_Slot::Flux(j)], (1.0f - t) / flux);
        if (j < n)
          d.Add(pat.GLB_Number[Data_Model::Global_Slot::Flux(j + 1)],
                pat.GLB_Code[Data_Model::Global_Slot::Flux(j + 1)], t / flux);
      }
    }
  }

  float eff = 1.0f;
  const float cosb = std::cos(A.BETI(i, p) * Rad);
  if (pat.Det_Eff == Data_Model::Efficiency_Model::None) {
    // The oblique path alone: an angle of 60 degrees gives 2.
    eff = 1.0f / cosb;
  } else if (pat.Det_Eff == Data_Model::Efficiency_Model::Twelve_Coefficients) {
    std::array<float, Efficiency_Terms> t{};
    float sum = 0.0f;
    for (int n = 1; n <= Efficiency_Terms; ++n) {
      t[static_cast<std::size_t>(n - 1)] = Chebyshev(n, x) - Chebyshev(n, x0);
      sum += pat.GLB_Value[G_Slot::Efficiency(n)] * t[static_cast<std::size_t>(n - 1)];
    }
    // The differences vanish at x0, so the efficiency is 1 at Lambda_norm whatever the angle.
    // Below the threshold the derivatives are left out, but the factor still enters the product.
    eff = 1.0f + sum / cosb;
    if (eff >= 1e-10f)
      for (int n = 1; n <= Efficiency_Terms; ++n)
        d.Add(pat.GLB_Number[G_Slot::Efficiency(n)], pat.GLB_Code[G_Slot::Efficiency(n)],
              t[static_cast<std::size_t>(n - 1)] / cosb / eff);
  }
  if (report) {
    report->flux = flux;
    report->efficiency = eff;
    for (int k = 0; k < 3; ++k)
      report->hkl[static_cast<std::size_t>(k)] = static_cast<int>(std::lround(H[static_cast<std::size_t>(k)]));
  }
  corr = L * y * flux * eff;
}

}  // namespace Laue_Intensities
