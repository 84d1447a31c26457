// The observed integrated intensity of every reflection of a phase: the
// observed counts above background of each point shared among the
// reflections in proportion to their calculated contributions (Rietveld,
// J. Appl. Cryst. 2 (1969) 65), with the deviations of Iobs and Fobs and
// the phase's Bragg and structure-factor R values.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"

namespace Final_Output {

Phase_Agreement Reflection_Agreement(int p, int k, int r) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(k, p);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(k);
  const float S = pp.Phase_Values[Data_Model::Phase_Slot::Scale];
  const float threshold = 1.0e-6f * pr.YMAX;
  const bool observed = std::abs(pr.JOBTYP) < 2 || pr.JOBTYP == Data_Model::Job_Type::Electron;
  double sum_iobs = 0, sum_di = 0, sum_fobs = 0, sum_df = 0, sum_chi = 0;
  for (int X = 1; X <= r; ++X) {
    if (Profiles::Decode_Reflection(A.IREFS(X, p)).phase != k) continue;
    const float L = A.REFS(X, 3, p);
    const Agreement::Reflection_Window win = Agreement::Reflection_Window_Of(p, X, pp.Npr, true);
    const float T = win.x_peak;
    if (T > pr.Thmax || win.excluded) continue;
    const float I0 = std::abs(S * L * A.FF(X, p) * A.CORR(X, p));
    double w = 0, a = 0, s = 0, D = 1;
    double iobs, icalc;
    if (observed) {
      const Agreement::Observed_Share share = Agreement::Observed_Share_Of(
          p, X, win.first, win.last, win.tan_t, win.tan_2t, threshold, true);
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
    Run_Services::Observer().Warning_Box("Sum(Iobs)=0: have you really reflections?");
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
