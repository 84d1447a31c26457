// The calculated intensities of a Laue pattern: the structure factors of the
// measured generated reflections, once each, and every observation from its
// generated reflection, its own corrections and its scale, grouped and
// added to the normal equations.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/run/run_fault.h"
#include "engine/structure_factors/structure_factors.h"
#include "sxtal_intensities_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_math.h"

namespace Laue_Intensities {

namespace {

using Data_Model::Pattern_Calculation;
using Sxtal_Intensities::Extinction_Warning;
namespace Slot = Sxtal_Intensities::Slot;
using Slot::Scale_Slot;

// The parts A, B and the phase of an observation's own indices `seen`
// from those of the generated reflection `hkl` it measures: with h' = h R
// of an operator (R, t), F(h') = F(h) exp(-2 pi i h.t); a Friedel mate
// takes the conjugate.  Without an operator that maps them the parts stay.
void Observed_Parts(const ORBX_Space_Groups::SpaceGroup_Record& group, const Int3& hkl,
                    const Int3& seen, float& a, float& b, float& phase) {
  const int n = std::min(group.Multiplicity, static_cast<int>(group.Operators.size()));
  for (int o = 0; o < n; ++o) {
    const ORBX_Space_Groups::Symmetry_Operator& op = group.Operators[static_cast<std::size_t>(o)];
    Int3 image{};
    for (int j = 0; j < 3; ++j)
      image[static_cast<std::size_t>(j)] = hkl[0] * op.Rotation[0][static_cast<std::size_t>(j)] +
                                           hkl[1] * op.Rotation[1][static_cast<std::size_t>(j)] +
                                           hkl[2] * op.Rotation[2][static_cast<std::size_t>(j)];
    const bool same = image == seen;
    if (!same && image != Int3{-seen[0], -seen[1], -seen[2]}) continue;
    const double turn = -2.0 * 3.14159265358979 *
                        (hkl[0] * op.Translation[0] + hkl[1] * op.Translation[1] + hkl[2] * op.Translation[2]);
    const double c = std::cos(turn), s = std::sin(turn);
    const double a1 = a * c - b * s, b1 = a * s + b * c;
    a = static_cast<float>(a1);
    b = static_cast<float>(same ? b1 : -b1);
    // The angle carried over is kept in one turn, [0, 2 pi), as the
    // structure-factor routines store it: the Fourier files and the merging
    // print it as it stands.  A phase of 0 comes out of the single-precision
    // parts a few units of the last place off; mirrored by a Friedel mate it
    // lands that far below a whole turn, which would print as 360 degrees.
    double phi = same ? phase + turn : -(phase + turn);
    phi -= ORBX_Kit::Two_Pi * std::floor(phi / ORBX_Kit::Two_Pi);
    constexpr double Turn_Noise = 1.0e-6;  // radians: about two units of the last place of 2 pi
    phase = phi > ORBX_Kit::Two_Pi - Turn_Noise ? 0.0f : static_cast<float>(phi);
    return;
  }
}

}  // namespace

Extinction_Warning Calculate_Laue_Observations(const Pattern_Calculation& c, int nparref,
                                               bool twins,
                                               const Sxtal_Intensities::Observation_Sink& sink) {
  // The twin-domain form has no incident spectrum, efficiency or Lorentz
  // factor: it is the single-crystal calculation of the twinned
  // observations, each with its own indices, wavelength and extinction.
  if (twins) return Sxtal_Intensities::Calculate_Observations(c, nparref, true, sink);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const int npar = std::clamp(nparref, 0, static_cast<int>(c.deriv.size()));
  const std::span<float> deriv = c.deriv.first(static_cast<std::size_t>(npar));
  Extinction_Warning warning;
  Structure_Factors::Sf_Workspace work;
  Laue_State& L = Laue();
  const int total = Sxtal_Intensities::Phase_Intensity_Range(c, c.global.NPHASE).total;
  std::vector<float> G(static_cast<std::size_t>(npar), 0.0f);
  std::vector<float> dersto;
  for (int i = 1; i <= c.limits.MaxREFLT; ++i) A.FF(i, p) = 0.0f;

  for (int ph = 1; ph <= c.global.NPHASE && ph < static_cast<int>(L.Ngen_Laue.size()); ++ph) {
    const int ngen = L.Ngen_Laue[static_cast<std::size_t>(ph)];
    const int column = L.Laue_Column[static_cast<std::size_t>(ph)];
    if (c.phase_patterns[ph].Phase_Contributes == 0 || ngen == 0 || column == 0) continue;
    const Data_Model::Phase_Record& phase = c.phases[ph];
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[ph];
    auto& gen = L.columns[static_cast<std::size_t>(column - 1)];
    // The generated reflections are computed in the bottom slots of the
    // reflection arrays, which must stay below the observations.
    if (ngen > c.limits.MaxREFLT - total)
      Run_Services::Fatal_Stop(Format_IO::Write(
          "(a,i3,a,i8,a,i8,a)", " => Laue phase", ph, ": its", ngen,
          " generated reflections and the", total, " observations exceed MaxREFLT"));
    const Sxtal_Intensities::Intensity_Range range = Sxtal_Intensities::Phase_Intensity_Range(c, ph);
    dersto.assign(static_cast<std::size_t>(ngen) * static_cast<std::size_t>(npar), 0.0f);
    for (int a = 1; a <= ngen; ++a) {
      Generated_Reflection& r = gen[static_cast<std::size_t>(a - 1)];
      if (!r.measured) continue;
      const Real3 h = Sxtal_Intensities::Internal::Real_Indices(phase, r.hkl, r.kvec);
      std::fill(deriv.begin(), deriv.end(), 0.0f);
      A.IHKL(a, p) = r.kvec;
      A.ICOD(a, p) = 1;
      A.IWW(a, p) = 0;
      float f2 = 0.0f;
      if (!Sxtal_Intensities::Sxtal_Sf_Dispatch(c, a, ph, r.hkl, h, r.stl * r.stl, f2, work, warning))
        f2 = 0.0f;
      r.store = f2;
      std::copy(deriv.begin(), deriv.end(),
                dersto.begin() + static_cast<std::ptrdiff_t>(a - 1) * npar);
    }
    const Sxtal_Intensities::Internal::Observation_Weights weights =
        Sxtal_Intensities::Internal::Weights_Of(c, ph, 0.01f);
    std::fill(G.begin(), G.end(), 0.0f);
    float S = 0.0f;
    int b = 0;
    for (int i = range.last; i >= range.first; --i) {
      std::fill(deriv.begin(), deriv.end(), 0.0f);
      const int a = static_cast<int>(A.KR(i, p));
      if (a <= 0 || a > ngen) continue;
      const Generated_Reflection& r = gen[static_cast<std::size_t>(a - 1)];
      const int icod = A.ICOD(i, p);
      if (icod == 0) {
        A.FF(i, p) = 0.0f;
        A.CORR(i, p) = 1.0f;
      } else {
        ++b;
        const int slot = Scale_Slot(icod);
        const float scale = pp.Phase_Values[slot];
        const float lambda = A.REFS(i, 5, p);
        if (b <= static_cast<int>(L.corrections.size()))
          L.corrections[static_cast<std::size_t>(b - 1)].lambda = lambda;
        const Real3 H = Sxtal_Intensities::Internal::Real_Indices(phase, r.hkl, r.kvec);
        const float F2 = r.store;
        if (F2 >= 1e-10f)
          for (int u = 0; u < npar; ++u)
            deriv[static_cast<std::size_t>(u)] =
                dersto[static_cast<std::size_t>(a - 1) * static_cast<std::size_t>(npar) +
                       static_cast<std::size_t>(u)] /
                F2;
        Incident_Spectrum_Interpolate(c, i, ph, H, r.stl, lambda, F2, b, warning);
        const float ical = A.CORR(i, p) * scale * F2;
        const int number = pp.Phase_Numbers[slot];
        if (number >= 1 && number <= npar)
          deriv[static_cast<std::size_t>(number - 1)] =
              scale < 1e-15f ? 0.0f : pp.Phase_Codes[slot] / scale;
        for (int u = 0; u < npar; ++u) G[static_cast<std::size_t>(u)] += deriv[static_cast<std::size_t>(u)] * ical;
        S += ical;
        A.FF(i, p) = F2;
        A.FF_Mag(i, p) = A.FF_Mag(a, p);
        // The parts and phase of the observation's own indices.
        float fa = A.ASFA(a, p), fb = A.BSFA(a, p), fphase = A.FHASEN(a, p);
        const Reflection_Terms::Reflection_Code seen = Reflection_Terms::Decode_Reflection(A.IREFS(i, p));
        Observed_Parts(phase.Phase_SpaceGroup, r.hkl, {seen.h, seen.k, seen.l}, fa, fb, fphase);
        A.ASFA(i, p) = fa;
        A.BSFA(i, p) = fb;
        A.FHASEN(i, p) = fphase;
      }
      const float fo = A.FOBS(i, p), sigma = A.SIGM(i, p);
      if (fo < pp.RMub * sigma) {
        if (fo >= 0.0f) {
          std::fill(G.begin(), G.end(), 0.0f);
          S = 0.0f;
        }
        continue;
      }
      const Sxtal_Intensities::Internal::Weight wv = weights.Of(sigma, fo, S, A.REFS(i, 4, p));
      const float w = wv.q * pp.RMua * c.pattern.W_PAT / std::max(1e-10f, wv.V);
      sink({.slot = i, .fo = fo, .G = S, .w = w, .derivatives = G});
      std::fill(G.begin(), G.end(), 0.0f);
      S = 0.0f;
    }
    L.N_Corr = b;
  }
  return warning;
}

namespace {

Extinction_Warning Calculate(const Pattern_Calculation& c, int nparref, bool twins) {
  return Sxtal_Intensities::Add_Observations_To_Normal_Equations(
      c, nparref, [&](const Sxtal_Intensities::Observation_Sink& sink) {
        return Calculate_Laue_Observations(c, nparref, twins, sink);
      });
}

}  // namespace

Extinction_Warning Calc_Laue_Intensities_Deriv(const Pattern_Calculation& c, int nparref) {
  return Calculate(c, nparref, false);
}

Extinction_Warning Calc_Laue_Intensities_Deriv_Alt(const Pattern_Calculation& c, int nparref) {
  return Calculate(c, nparref, true);
}

Extinction_Warning Laue_Scale_Ratio(const Pattern_Calculation& c, std::vector<float>& ratio) {
  const int nphase = c.global.NPHASE;
  std::vector<double> observed(static_cast<std::size_t>(nphase) + 1, 0.0),
      calculated(observed.size(), 0.0);
  std::vector<Sxtal_Intensities::Intensity_Range> ranges;
  for (int ph = 1; ph <= nphase; ++ph) ranges.push_back(Sxtal_Intensities::Phase_Intensity_Range(c, ph));
  // Each scale by its code, each wavelength its own, the extinction of each
  // observation: the single-crystal calculation without derivatives.
  const Extinction_Warning warning = Sxtal_Intensities::Calculate_Observations(
      c, 0, false, [&](const Sxtal_Intensities::Observation& o) {
        for (int ph = 1; ph <= nphase; ++ph) {
          const auto& r = ranges[static_cast<std::size_t>(ph - 1)];
          if (o.slot < r.first || o.slot > r.last) continue;
          observed[static_cast<std::size_t>(ph)] += o.fo;
          calculated[static_cast<std::size_t>(ph)] += o.G;
        }
      });
  ratio.assign(observed.size(), 0.0f);
  for (std::size_t ph = 1; ph < observed.size(); ++ph)
    if (calculated[ph] > 0.0) ratio[ph] = static_cast<float>(observed[ph] / calculated[ph]);
  return warning;
}

}  // namespace Laue_Intensities
