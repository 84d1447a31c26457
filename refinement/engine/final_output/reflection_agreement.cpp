// The observed integrated intensity of every reflection of a phase: the
// observed counts above background of each point shared among the
// reflections in proportion to their calculated contributions (Rietveld,
// J. Appl. Cryst. 2 (1969) 65), with the deviations of Iobs and Fobs and
// the phase's Bragg and structure-factor R values.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_observer.h"

namespace Final_Output {

Phase_Agreement Reflection_Agreement(Data_Model::Engine_Records& R, int p, int k, int r) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, k, p);
  const Data_Model::Phase_Record& ph = Data_Model::Phase(R, k);
  const float S = pp.Phase_Values[Data_Model::Phase_Slot::Scale];
  const float threshold = 1.0e-6f * pr.YMAX;
  const bool observed = Data_Model::Job_Refines(pr);
  double sum_iobs = 0, sum_di = 0, sum_fobs = 0, sum_df = 0, sum_chi = 0;
  const auto& v = pp.Phase_Values;
  const bool tof = pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight;
  Phase_Agreement g;
  // The shape values of the listing: those of the profile function, the
  // widths and eta of the last reflection of a profile that has them
  // otherwise.
  float eta = 0.0f, eta_right = 0.0f, hwg = 0.0f, hwl = 0.0f;
  // The window of each reflection of the phase, and the observed shares
  // of those observed, all at once on the point stage's threads; the sums
  // in reflection order below.
  struct Share_Of {
    int X = 0;
    Agreement::Reflection_Window win;
    Agreement::Observed_Share share;
  };
  std::vector<Share_Of> shares;
  for (int X = 1; X <= r; ++X)
    if (Profiles::Decode_Reflection(A.IREFS(X, p)).phase == k) shares.push_back({.X = X});
  Profiles::For_Each_Chunk(shares.size(), [&](std::size_t from, std::size_t to) {
    for (std::size_t e = from; e < to; ++e)
      shares[e].win = Agreement::Reflection_Window_Of(R, p, shares[e].X, pp.Npr, true);
  });
  std::vector<Agreement::Share_Request> requests;
  for (const Share_Of& of : shares)
    if (observed && !(of.win.x_peak > pr.Thmax) && !of.win.excluded)
      requests.push_back({.t = of.X,
                          .first = of.win.first,
                          .last = of.win.last,
                          .tan_t = of.win.tan_t,
                          .tan_2t = of.win.tan_2t});
  const std::vector<Agreement::Observed_Share> got =
      Agreement::Observed_Shares_Of(R, p, requests, threshold, true);
  for (std::size_t e = 0, q = 0; e < shares.size() && q < requests.size(); ++e)
    if (shares[e].X == requests[q].t) shares[e].share = got[q++];
  for (const Share_Of& of : shares) {
    const int X = of.X;
    const float L = A.REFS(X, 3, p);
    const Agreement::Reflection_Window& win = of.win;
    const float T = win.x_peak;
    if (T > pr.Thmax || win.excluded) continue;
    const float I0 = std::abs(S * L * A.FF(X, p) * A.CORR(X, p));
    double w = 0, a = 0, s = 0, D = 1;
    double iobs, icalc, sigma_i = 0.0, sigma_f = 0.0, fobs = 0.0, fcalc = 0.0;
    using Data_Model::Phase_Slot::Shape1;
    const float tt = A.REFS(X, 2, p), H = A.REFS(X, 1, p);
    switch (pp.Npr) {
      case Data_Model::Profile::Pseudo_Voigt:
      case Data_Model::Profile::Split_Pseudo_Voigt:
      case Data_Model::Profile::Asymmetric_Pseudo_Voigt:
        eta = v[Data_Model::Phase_Slot::X] * tt + v[Shape1] +
              v[Data_Model::Phase_Slot::Lorentz_Strain] * H;
        if (pp.Npr == Data_Model::Profile::Split_Pseudo_Voigt)
          eta_right = v[Data_Model::Phase_Slot::X_Right] * tt + v[Data_Model::Phase_Slot::Eta0_Right];
        break;
      case Data_Model::Profile::Pearson_Vii:
        if (tt != 0.0f)
          eta = v[Shape1] + 100.0f * v[Data_Model::Phase_Slot::X] / tt +
                10000.0f * v[Data_Model::Phase_Slot::Y] / (tt * tt);
        break;
      case Data_Model::Profile::Tch_Pseudo_Voigt:
      case Data_Model::Profile::Tof_Btb_Gauss:
      case Data_Model::Profile::Tof_Btb_Gauss_Crossover:
      case Data_Model::Profile::Tof_Btb_Pseudo_Voigt:
        // Profile 13 carries its own widths and eta as well.
        eta = A.GAM(X, p);
        hwg = A.HALFG(X, p);
        hwl = A.HALFL(X, p);
        if (tof) hwg = std::sqrt(std::abs(8.0f * std::log(2.0f) * hwg));
        break;
      default:
        break;
    }
    if (observed) {
      const Agreement::Observed_Share& share = of.share;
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
      fcalc = ls != 0.0 ? std::sqrt(std::abs(icalc / ls)) : 0.0;
      fobs = ls != 0.0 ? std::sqrt(std::abs(iobs / ls)) : 0.0;
      sigma_i = std::sqrt(a * a * (iobs - icalc) * (iobs - icalc) + s * icalc * icalc);
      // The deviation of Iobs carried through F = sqrt(I / (L S)):
      // sigma(F) = sigma(F^2) / (2 Fobs) = sigma(Iobs) Fobs / (2 Iobs), with
      // sigma(F^2) = sigma(Iobs) / (L S).  (The variance sum s alone, a
      // relative variance, would make it vanish; sqrt(Fcalc^2 + sigma(F^2))
      // - Fcalc holds only while sigma(F^2) is far below Fcalc^2 and Fobs
      // near Fcalc.)  A weak Fobs below sqrt(sigma(F^2)) takes half of that,
      // the value at the bound, rather than growing without end.
      const double sf2 = ls != 0.0 ? sigma_i / std::abs(ls) : 0.0;
      sigma_f = sf2 > 0.0 ? sf2 / (2.0 * std::max(fobs, std::sqrt(sf2))) : 0.0;
      sum_iobs += iobs;
      sum_di += std::abs(iobs - icalc);
      sum_fobs += fobs;
      sum_df += std::abs(fobs - fcalc);
      if (sigma_i > 1.0e-6) sum_chi += ((iobs - icalc) / sigma_i) * ((iobs - icalc) / sigma_i);
    } else {
      iobs = icalc = S * L * A.FF(X, p) * A.CORR(X, p);
      const double ls = static_cast<double>(L) * S;
      fobs = fcalc = ls != 0.0 ? std::sqrt(std::abs(iobs / ls)) : 0.0;
      sigma_f = 0.5 * std::sqrt(std::abs(A.FF(X, p)));
      w = 1.0;
      sum_iobs = sum_fobs = 1.0;
    }
    Reflection_Result res;
    res.asfa = A.ASFA(X, p);
    res.bsfa = A.BSFA(X, p);
    const float lsc = L * S * A.CORR(X, p);
    if (ph.Isy != Data_Model::Symmetry_Input::Symbol && pp.Irf < 1 &&
        pp.Irf != Data_Model::Reflection_Source::Integrated_Partial_Sf && lsc != 0.0f)
      A.BSFA(X, p) = static_cast<float>(iobs / lsc);
    if (std::abs(ph.JBT) != Data_Model::Phase_Job::Profile_Matching_Scale)
      A.FOBS(X, p) = static_cast<float>(A.FF(X, p) / D);
    res.X = X;
    res.iobs = static_cast<float>(iobs);
    res.icalc = static_cast<float>(icalc);
    res.sigma_i = static_cast<float>(sigma_i);
    res.fobs = static_cast<float>(fobs);
    res.fcalc = static_cast<float>(fcalc);
    res.sigma_f = static_cast<float>(sigma_f);
    res.D = static_cast<float>(D);
    res.a = static_cast<float>(a);
    res.s = static_cast<float>(s);
    res.I0 = I0;
    if (std::abs(ph.JBT) == Data_Model::Phase_Job::Nuclear_Magnetic)
      res.imag = static_cast<float>(A.FF_Mag(X, p) * S * w * L * A.CORR(X, p));
    res.x_peak = T;
    res.eta = eta;
    res.eta_right = eta_right;
    res.hwg = hwg;
    res.hwl = hwl;
    g.reflections.push_back(res);
  }
  if (std::abs(sum_iobs) < 1.0e-6) {
    Run_Services::Observer().Warning_Box("Sum(Iobs)=0: have you really reflections?");
    sum_iobs = 1.0;
  }
  g.r_bragg = static_cast<float>(100.0 * sum_di / std::max(1.0, sum_iobs));
  g.r_f = static_cast<float>(100.0 * sum_df / std::max(1.0, sum_fobs));
  g.chi_sum = static_cast<float>(sum_chi);
  g.sum_iobs = static_cast<float>(sum_iobs);
  return g;
}

}  // namespace Final_Output
