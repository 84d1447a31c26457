// The Rietveld share of the observed counts of one reflection (Rietveld,
// J. Appl. Cryst. 2 (1969) 65): the counts above background of each point
// divided among the reflections in proportion to their calculated counts.
#include <algorithm>
#include <cmath>
#include <span>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"

namespace Agreement {

namespace {
namespace Profile = Data_Model::Profile;
}  // namespace

Reflection_Window Reflection_Window_Of(int p, int t, int npr, bool symmetric_npr13) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  Reflection_Window w;
  const float H = A.REFS(t, 1, p), position = A.REFS(t, 2, p);
  w.tan_t = std::tan(0.5f * position / 57.29578f);
  w.tan_2t = std::abs(position - 90.0f) < 1e-5f ? 1e37f : std::tan(position / 57.29578f);
  w.left = pr.Wdt * H;
  w.right = npr == Profile::Split_Pseudo_Voigt ? pr.Wdt * A.HALFL(t, p) : pr.Wdt * H;
  if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight && npr != Profile::Tch_Pseudo_Voigt) {
    w.right = pr.Wdt * (H + 1.3862944f / A.REFS(t, 6, p));
    w.left = symmetric_npr13 && npr == Profile::Tof_Btb_Pseudo_Voigt
                 ? w.right
                 : pr.Wdt * (H + 1.3862944f / A.REFS(t, 5, p));
  }
  Profiles::Profile_Work work;
  Profiles::Reflection_Point rp;
  Profiles::Reflection_Profile_At(Data_Model::Run_Pattern_Calculation(p), t, position, w.tan_t,
                                  w.tan_2t, work, rp);
  w.x_peak = rp.x_peak;
  for (int e = 1; e <= std::min(pr.NEXCRG, Data_Model::IEXCL); ++e)
    w.excluded = w.excluded || (pr.Excl_Low[e] - pr.Exclusion_Margin * w.left <= w.x_peak &&
                                w.x_peak <= pr.Excl_High[e] + pr.Exclusion_Margin * w.right);
  if (pr.NPTS >= 1) {
    w.first = std::clamp(Profiles::Point_Index(p, w.x_peak - w.left), 1, pr.NPTS);
    w.last = std::clamp(Profiles::Point_Index(p, w.x_peak + w.right), 1, pr.NPTS);
  }
  return w;
}

Observed_Share Observed_Share_Of(int p, int t, int first, int last, float tan_t, float tan_2t,
                                 float threshold, bool yc_with_background,
                                 const Profiles::Point_Profiles* profiles) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const int npr =
      Data_Model::Phase_Pattern(Profiles::Decode_Reflection(A.IREFS(t, p)).phase, p).Npr;
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(p);
  const Profiles::Point_Background background(calc);
  Profiles::Profile_Work work;
  Profiles::Reflection_Point rp;
  Observed_Share share;
  // Points 1..NPTS of each column, from [0].
  const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
  const auto column = [&](const auto& array) {
    return array.Column(p).subspan(static_cast<std::size_t>(1 - array.Lower(1)), npts);
  };
  const std::span<const float> txv = column(A.TXV), y = column(A.Y), yc = column(A.YC),
                               variance = column(A.VAR);
  const std::span<const Data_Model::KR_Code> kr_of = column(A.KR);
  // The sums of point j with its profile value phi.
  const auto add = [&](int j, float xj, float phi) __attribute__((always_inline)) {
    const std::size_t q = static_cast<std::size_t>(j - 1);
    // The step at the last point is the one before it.
    const float step = j < pr.NPTS ? txv[q + 1] - xj : xj - A.TXV(j - 1, p);
    const double omega = static_cast<double>(step) * phi;
    const float b = background(j);
    const float c = yc_with_background ? yc[q] - b : yc[q];
    share.w += omega;
    if (std::abs(c) < threshold) {
      share.a += omega;
    } else {
      share.a += omega * (y[q] - b) / c;
      share.s += (omega / c) * (omega / c) * variance[q];
    }
  };
  if (profiles && first <= last) {
    // The point stage's values: read from its tables directly.
    const int end = std::min({last, pr.NPTS, static_cast<int>(profiles->first.size()) - 1});
    const int* const f_of = profiles->first.data();
    const int* const l_of = profiles->last.data();
    for (int j = first; j <= end; ++j) {
      const std::size_t s = static_cast<std::size_t>(j);
      const int f = f_of[s];
      if (f == 0 || t < f || t > l_of[s]) continue;
      const Data_Model::KR_Code kr = kr_of[s - 1];
      if (kr == 0 || Data_Model::Excluded_KR(kr, maxreflt)) continue;
      const float phi = profiles->value[profiles->Index(j) + static_cast<std::size_t>(t - f)];
      if (phi == 0.0f) continue;
      add(j, txv[s - 1], phi);
    }
    return share;
  }
  for (int j = first; j <= last; ++j) {
    const Data_Model::KR_Code kr = A.KR.Unchecked(j, p);
    if (kr == 0 || Data_Model::Excluded_KR(kr, maxreflt)) continue;
    const float xj = A.TXV.Unchecked(j, p);
    if (!Profiles::Reflection_Profile_At(calc, t, xj, tan_t, tan_2t, work, rp)) continue;
    add(j, xj, Profiles::Profile_Value(calc, npr, rp.x, work, xj) * rp.A);
  }
  return share;
}

}  // namespace Agreement
