// The observed integrated intensity of every reflection of a phase: the
// observed counts above background of each point shared among the
// reflections in proportion to their calculated contributions (Rietveld,
// J. Appl. Cryst. 2 (1969) 65), with the deviations of Iobs and Fobs and
// the phase's Bragg and structure-factor R values.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/final_output/final_output.h"
#include "engine/least_squares/agreement.h"
#include "engine/least_squares/profiles.h"
#include "engine/run/run_messages.h"

namespace Final_Output {

Phase_Agreement Reflection_Agreement(int p, int k, int r) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(k, p);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(k);
  const float S = pp.Phase_Values[1];
  const float threshold = 1.0e-6f * pr.YMAX;
  const bool observed = std::abs(pr.JOBTYP) < 2 || pr.JOBTYP == 4;
  double sum_iobs = 0, sum_di = 0, sum_fobs = 0, sum_df = 0, sum_chi = 0;
  Profiles::Profile_Work work;
  for (int X = 1; X <= r; ++X) {
    if (Profiles::Decode_Reflection(A.IREFS(X, p)).phase != k) continue;
    const float H = A.REFS(X, 1, p), P0 = A.REFS(X, 2, p), L = A.REFS(X, 3, p);
    const float tan_t = std::tan(0.5f * P0 / 57.29578f);
    const float tan_2t = std::abs(P0 - 90.0f) < 1e-5f ? 1e37f : std::tan(P0 / 57.29578f);
    float left = pr.Wdt * H, right = pp.Npr == 11 ? pr.Wdt * A.HALFL(X, p) : pr.Wdt * H;
    if (pr.IXUNIT == 1 && pp.Npr != 7) {
      right = pr.Wdt * (H + 1.3862944f / A.REFS(X, 6, p));
      left = pp.Npr == 13 ? right : pr.Wdt * (H + 1.3862944f / A.REFS(X, 5, p));
    }
    // The position with the zero and displacement terms, as the profile
    // of the cycles places the peak.
    Profiles::Reflection_Point rp;
    Profiles::Reflection_Profile_At(p, X, P0, tan_t, tan_2t, work, rp);
    const float T = rp.x_peak;
    if (T > pr.Thmax) continue;
    bool excluded = false;
    for (int e = 1; e <= std::min(pr.NEXCRG, Data_Model::IEXCL); ++e)
      excluded = excluded || (pr.Excl_Low[e] - pr.Exclusion_Margin * left <= T &&
                              T <= pr.Excl_High[e] + pr.Exclusion_Margin * right);
    if (excluded) continue;
    const float I0 = std::abs(S * L * A.FF(X, p) * A.CORR(X, p));
    double w = 0, a = 0, s = 0, D = 1;
    double iobs, icalc;
    if (observed) {
      const int first = std::clamp(Profiles::Point_Index(p, T - left), 1, pr.NPTS);
      const int last = std::clamp(Profiles::Point_Index(p, T + right), 1, pr.NPTS);
      const Agreement::Observed_Share share =
          Agreement::Observed_Share_Of(p, X, first, last, tan_t, tan_2t, threshold, true);
      w = share.w;
      a = share.a;
      s = share.s;
      w = std::max(w, 1.0e-8);
      if (a <= 1.0e-8) {
        a = 1.0e-8;
      } else {
        D = std::sqrt(w / a);
      }
      iobs = a * I0;
      icalc = w * I0;
      const double ls = static_cast<double>(L) * S;
      const double fcalc = ls != 0.0 ? std::sqrt(std::abs(icalc / ls)) : 0.0;
      const double fobs = ls != 0.0 ? std::sqrt(std::abs(iobs / ls)) : 0.0;
      const double sigma_i = std::sqrt(a * a * (iobs - icalc) * (iobs - icalc) + s * icalc * icalc);
      sum_iobs += iobs;
      sum_di += std::abs(iobs - icalc);
      sum_fobs += fobs;
      sum_df += std::abs(fobs - fcalc);
      if (sigma_i > 1.0e-6) sum_chi += ((iobs - icalc) / sigma_i) * ((iobs - icalc) / sigma_i);
    } else {
      iobs = icalc = S * L * A.FF(X, p) * A.CORR(X, p);
      sum_iobs = sum_fobs = 1.0;
    }
    const float lsc = L * S * A.CORR(X, p);
    if (ph.Isy != 0 && pp.Irf < 1 && pp.Irf != -4 && lsc != 0.0f)
      A.BSFA(X, p) = static_cast<float>(iobs / lsc);
    if (std::abs(ph.JBT) != 2) A.FOBS(X, p) = static_cast<float>(A.FF(X, p) / D);
  }
  if (std::abs(sum_iobs) < 1.0e-6) {
    Run_Services::Stop_Warning_Box("Sum(Iobs)=0: have you really reflections?", 0);
    sum_iobs = 1.0;
  }
  Phase_Agreement g;
  g.r_bragg = static_cast<float>(100.0 * sum_di / std::max(1.0, sum_iobs));
  g.r_f = static_cast<float>(100.0 * sum_df / std::max(1.0, sum_fobs));
  g.chi_sum = static_cast<float>(sum_chi);
  g.sum_iobs = static_cast<float>(sum_iobs);
  return g;
}

}  // namespace Final_Output
