// Residual sums and agreement statistics of a powder pattern, and the
// correlated-residuals factor Scor (J.-F. Berar and P. Lelann, J. Appl.
// Cryst. 24 (1991) 1).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Agreement {

namespace {

using Data_Model::Agreement_Sums;
using Data_Model::Arrays;

// Points inside an excluded region (1-based flags).
std::vector<char> Excluded_Points(int pattern) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(pattern);
  std::vector<char> out(static_cast<std::size_t>(pr.NPTS) + 1, 0);
  for (int r = 1; r <= pr.NEXCRG && r <= Data_Model::IEXCL; ++r) {
    const int lo = Profiles::Point_Index(pattern, pr.Excl_Low[r]);
    const int hi = Profiles::Point_Index(pattern, pr.Excl_High[r]);
    for (int i = std::max(1, lo); i <= std::min(pr.NPTS, hi); ++i)
      out[static_cast<std::size_t>(i)] = 1;
  }
  return out;
}

int Parameters_Per_Pattern() {
  const int npat = std::max(1, Data_Model::Limits().NPAT);
  return Data_Model::Global().NREF_Count / npat;
}

void Derive(Agreement_Sums& s, int npts) {
  (void)npts;
  s.Rp = s.Sum_Yobs != 0.0f ? 100.0f * s.Sum_Ydif / s.Sum_Yobs : 0.0f;
  s.Rwp = s.Sum_wYobs2 > 0.0f ? 100.0f * std::sqrt(s.Residual / s.Sum_wYobs2) : 0.0f;
  s.Rp_c = s.Sum_Ynet != 0.0f ? 100.0f * s.Sum_Ydif / s.Sum_Ynet : 0.0f;
  s.Rwp_c = s.Sum_wYnet2 > 0.0f ? 100.0f * std::sqrt(s.Residual / s.Sum_wYnet2) : 0.0f;
  s.Durbin_Watson = s.Residual > 0.0f ? s.DW_Numerator / s.Residual : 0.0f;
}

void Statistics_Of(Agreement_Sums& s, int n) {
  s.N_P = std::abs(n - Parameters_Per_Pattern());
  const float np = static_cast<float>(s.N_P);
  s.Rexp = s.Sum_wYobs2 > 0.0f ? 100.0f * std::sqrt(np / s.Sum_wYobs2) : 0.0f;
  s.Chi2 = s.Rexp > 0.0f ? (s.Rwp / s.Rexp) * (s.Rwp / s.Rexp) : 0.0f;
  s.N_Sigma = (s.Chi2 - 1.0f) * std::sqrt(np / 2.0f);
  s.DW_Expected =
      s.N_P > 0
          ? 2.0f * (static_cast<float>(n - 1) / np - 3.0902f / std::sqrt(static_cast<float>(n + 2)))
          : 0.0f;
  const float dev_den = s.Sum_Inv_Ycal + np;
  s.Deviance_Chi2 = dev_den != 0.0f ? s.Deviance / dev_den : 0.0f;
}

}  // namespace

void Pattern_Residual_Sums(int pattern, int cycle, bool final_pass) {
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(pattern);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  const std::vector<char> excluded = Excluded_Points(pattern);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(pattern);
  const Profiles::Point_Background background(calc);
  // The terms of each point on the point stage's threads, each point apart
  // from the others; then their sums in point order.
  // The first nine terms in the order of the sums they go to (Sum_Ydif ..
  // Sum_Inv_Ycal), so that the sums in point order add them four lanes at
  // a time (each lane its own sum, in the same order: the same bits).
  struct Point_Terms {
    float ydif, yobs, ycal, wyobs2, residual, ynet, wynet2, deviance, inv_ycal, d;
    bool bragg;
  };
  static_assert(offsetof(Point_Terms, inv_ycal) == 8 * sizeof(float));
  // Each point's terms are written before they are read (an excluded point
  // is neither), so the table is not cleared first.
  const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
  const std::unique_ptr<Point_Terms[]> terms(new Point_Terms[npts + 1]);
  Profiles::For_Each_Chunk(npts, [&](std::size_t from, std::size_t to) {
    for (int i = static_cast<int>(from) + 1; i <= static_cast<int>(to); ++i) {
      if (excluded[static_cast<std::size_t>(i)]) continue;
      Point_Terms& t = terms[static_cast<std::size_t>(i)];
      const float yo = A.Y.Unchecked(i, pattern), bk = background(i);
      const float yt = A.YC.Unchecked(i, pattern) + bk, r = yo - yt;
      const float var = A.VAR.Unchecked(i, pattern);
      // A point without a positive variance carries no weight.
      const float inv_s2 = var > 0.0f ? 1.0f / var : 0.0f;
      t.d = r * std::sqrt(inv_s2);
      const int kr = A.KR.Unchecked(i, pattern);
      t.bragg = kr != 0 && kr != maxreflt;
      t.ydif = std::abs(r);
      t.yobs = yo;
      t.ycal = yt;
      t.wyobs2 = yo * yo * inv_s2;
      t.residual = r * r * inv_s2;
      t.ynet = yo - bk;
      t.wynet2 = (yo - bk) * (yo - bk) * inv_s2;
      t.deviance = std::abs(yt) > 1e-10f && std::abs(yo) > 1e-10f
                       ? 2.0f * (yo * std::log(std::abs(yo / yt)) - r)
                       : 0.0f;
      t.inv_ycal = std::abs(yt) > 1e-10f ? 1.0f / yt / 6.0f : 0.0f;
    }
  });
  // The sums Sum_Ydif .. Sum_Inv_Ycal and the Durbin-Watson numerator, of
  // every point and of those without reflections, as lanes.
  using Lanes = float __attribute__((vector_size(16)));
  Lanes all_sums[3] = {}, non_bragg_sums[3] = {};
  float bragg_dw = 0.0f;
  bool have_prev = false, have_prev_bragg = false;
  float d_prev = 0.0f, d_prev_bragg = 0.0f;
  for (int i = 1; i <= pr.NPTS; ++i) {
    if (excluded[static_cast<std::size_t>(i)]) continue;
    const Point_Terms& t = terms[static_cast<std::size_t>(i)];
    const float d = t.d;
    const float dw = have_prev ? (d - d_prev) * (d - d_prev) : 0.0f;
    d_prev = d;
    have_prev = true;
    // The Durbin-Watson numerator of the Bragg points is summed over
    // consecutive Bragg points of its own.
    if (t.bragg) {
      if (have_prev_bragg) bragg_dw += (d - d_prev_bragg) * (d - d_prev_bragg);
      d_prev_bragg = d;
      have_prev_bragg = true;
    }
    Lanes v[3];
    std::memcpy(&v[0], &t.ydif, 2 * sizeof(Lanes));
    v[2] = Lanes{t.inv_ycal, dw, 0.0f, 0.0f};
    for (int l = 0; l < 3; ++l) all_sums[l] += v[l];
    if (!t.bragg)
      for (int l = 0; l < 3; ++l) non_bragg_sums[l] += v[l];
  }
  const auto sums_of = [](const Lanes (&lanes)[3]) {
    float f[12];
    std::memcpy(f, lanes, sizeof f);
    Agreement_Sums s;
    s.Sum_Ydif = f[0], s.Sum_Yobs = f[1], s.Sum_Ycal = f[2], s.Sum_wYobs2 = f[3];
    s.Residual = f[4], s.Sum_Ynet = f[5], s.Sum_wYnet2 = f[6], s.Deviance = f[7];
    s.Sum_Inv_Ycal = f[8], s.DW_Numerator = f[9];
    return s;
  };
  Agreement_Sums all = sums_of(all_sums), non_bragg = sums_of(non_bragg_sums);
  Agreement_Sums bragg = all;
  bragg.Sum_Ydif -= non_bragg.Sum_Ydif;
  bragg.Sum_Yobs -= non_bragg.Sum_Yobs;
  bragg.Sum_Ycal -= non_bragg.Sum_Ycal;
  bragg.Sum_wYobs2 -= non_bragg.Sum_wYobs2;
  bragg.Residual -= non_bragg.Residual;
  bragg.Sum_Ynet -= non_bragg.Sum_Ynet;
  bragg.Sum_wYnet2 -= non_bragg.Sum_wYnet2;
  bragg.Deviance -= non_bragg.Deviance;
  bragg.Sum_Inv_Ycal -= non_bragg.Sum_Inv_Ycal;
  bragg.DW_Numerator = bragg_dw;
  Derive(all, pr.Npts_Used);
  Derive(bragg, pr.Npts_Bragg);
  // Keep what the statistics derive (N - P, Rexp, ...) until they run.
  Data_Model::Pattern_Agreement& ag = pr.Agreement;
  const Agreement_Sums old_all = ag.All, old_bragg = ag.Bragg;
  ag.All = all;
  ag.Bragg = bragg;
  ag.All.Rexp_c = old_all.Rexp_c;
  ag.Bragg.Rexp_c = old_bragg.Rexp_c;
  pr.Statistics.Rp = all.Rp;
  pr.Statistics.Rwp = all.Rwp;

  if (!(cycle == Data_Model::Global().NCY || final_pass)) return;
  // Scor over the Bragg points 2..NPTS outside the excluded regions.
  double E = 0.0, v = 0.0, r_prev = 0.0, s2_prev = 1.0;
  bool in_run = false;
  for (int i = 2; i <= pr.NPTS; ++i) {
    const int kr = A.KR(i, pattern);
    if (excluded[static_cast<std::size_t>(i)] || kr == 0 || kr == maxreflt) continue;
    const double r = static_cast<double>(A.Y(i, pattern)) - background(i) - A.YC(i, pattern);
    const double s2 = A.VAR(i, pattern) > 0.0f ? A.VAR(i, pattern) : 1.0;
    if (r_prev * r > 0.0) {
      if (!in_run) {
        E += v * v;
        v = 0.0;
        in_run = true;
      }
      const double a = r_prev * r_prev / s2_prev;
      double t = std::sqrt(6.283185307179586 * (r * r / s2 + a));
      t = t / (2.0 + t);
      v += std::sqrt(a) * t;
      E += a * (1.0 - t * t);
    } else {
      E += v * v;
      v = std::abs(r_prev) / std::sqrt(s2_prev);
      in_run = false;
    }
    r_prev = r;
    s2_prev = s2;
  }
  ag.Scor =
      bragg.Residual > 0.0f ? static_cast<float>(std::sqrt((E + v * v) / bragg.Residual)) : 0.0f;
  pr.Statistics.Scor = ag.Scor;
  File_Units::Write_Line(Run_Services::Summary_Unit(),
                         Format_IO::Write("(a,f7.4)", " => Scor:", ag.Scor));
  const int unit = Profiles::Listing_Unit();
  File_Units::Write_Line(unit, "");
  File_Units::Write_Line(
      unit,
      Format_IO::Write("(a,f7.4)", "   Standard deviations have to be multiplied by:", ag.Scor));
  File_Units::Write_Line(unit, "   (correlated residuals) See references:");
  File_Units::Write_Line(unit, "   -J.F.Berar & P.Lelann, J. Appl. Cryst. 24, 1-5 (1991)");
  File_Units::Write_Line(unit,
                         "   -J.F.Berar, Acc. in Powder Diffraction II,NIST Sp.Pub. 846, 63(1992)");
  File_Units::Write_Line(unit, "");
}

void Pattern_Statistics(int pattern) {
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(pattern);
  Statistics_Of(pr.Agreement.All, pr.Npts_Used);
  Statistics_Of(pr.Agreement.Bragg, pr.Npts_Bragg);
  pr.Statistics.Rexp = pr.Agreement.All.Rexp;
  pr.Statistics.Chi2 = pr.Agreement.All.Chi2;
}

}  // namespace Agreement
