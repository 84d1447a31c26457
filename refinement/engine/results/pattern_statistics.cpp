// Residual sums and agreement statistics of a powder pattern, and the
// correlated-residuals factor Scor (J.-F. Berar and P. Lelann, J. Appl.
// Cryst. 24 (1991) 1).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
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

// The point ranges of the excluded regions (both ends included, within
// 1..NPTS), in the regions' order.
std::vector<std::array<int, 2>> Excluded_Ranges(int pattern) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(pattern);
  std::vector<std::array<int, 2>> out;
  for (int r = 1; r <= pr.NEXCRG && r <= Data_Model::IEXCL; ++r) {
    const int lo = std::max(1, Profiles::Point_Index(pattern, pr.Excl_Low[r]));
    const int hi = std::min(pr.NPTS, Profiles::Point_Index(pattern, pr.Excl_High[r]));
    if (lo <= hi) out.push_back({lo, hi});
  }
  return out;
}

// The flags of points from + 1 .. from + count (at most Block of them):
// set where an excluded range holds the point.
constexpr std::size_t Block = Profiles::Normal_Block_Rows;
void Excluded_Flags(const std::vector<std::array<int, 2>>& ranges, int from, int count,
                    std::array<char, Block>& flags) {
  std::fill_n(flags.begin(), count, 0);
  for (const auto& [lo, hi] : ranges)
    for (int i = std::max(lo, from + 1); i <= std::min(hi, from + count); ++i)
      flags[static_cast<std::size_t>(i - from - 1)] = 1;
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

// Scor over the Bragg points 2..NPTS outside the excluded regions, with S_B
// the Bragg points' residual.  Each point adds terms made from its residual
// and that of the Bragg point before it: on a long pattern and several
// threads the terms of fixed blocks of points are made on the threads and
// added up in point order here, as one pass over the points adds them.
float Correlated_Residuals_Factor(const Data_Model::Pattern_Calculation& calc,
                                  const std::vector<std::array<int, 2>>& excluded,
                                  float residual) {
  const Data_Model::Dynamic_Arrays& A = calc.arrays;
  const int pattern = calc.p, npts = calc.pattern.NPTS, maxreflt = calc.limits.MaxREFLT;
  const Profiles::Point_Background background(calc);
  // Whether point i counts, and its residual and variance.
  const auto point = [&](int i, double& r, double& s2) {
    const int kr = A.KR(i, pattern);
    if (kr == 0 || kr == maxreflt ||
        std::any_of(excluded.begin(), excluded.end(),
                    [i](const std::array<int, 2>& x) { return x[0] <= i && i <= x[1]; }))
      return false;
    r = static_cast<double>(A.Y(i, pattern)) - background(i) - A.YC(i, pattern);
    s2 = A.VAR(i, pattern) > 0.0f ? A.VAR(i, pattern) : 1.0;
    return true;
  };
  // What a point of the same sign as the point before adds (its own
  // residual r, variance s2 and the previous point's rp, s2p): to v and to E.
  const auto same_sign = [](double r, double s2, double rp, double s2p, double& dv, double& dE) {
    const double a = rp * rp / s2p;
    double t = std::sqrt(6.283185307179586 * (r * r / s2 + a));
    t = t / (2.0 + t);
    dv = std::sqrt(a) * t;
    dE = a * (1.0 - t * t);
  };
  double E = 0.0, v = 0.0;
  constexpr std::size_t Spread_Points = 64 * Block;
  const std::size_t count = static_cast<std::size_t>(std::max(npts - 1, 0));  // points 2..NPTS
  if (Profiles::Point_Stage_Threads() < 2 || count < Spread_Points) {
    double r_prev = 0.0, s2_prev = 1.0;
    bool in_run = false;
    for (int i = 2; i <= npts; ++i) {
      double r, s2;
      if (!point(i, r, s2)) continue;
      if (r_prev * r > 0.0) {
        if (!in_run) {
          E += v * v;
          v = 0.0;
          in_run = true;
        }
        double dv, dE;
        same_sign(r, s2, r_prev, s2_prev, dv, dE);
        v += dv;
        E += dE;
      } else {
        E += v * v;
        v = std::abs(r_prev) / std::sqrt(s2_prev);
        in_run = false;
      }
      r_prev = r;
      s2_prev = s2;
    }
  } else {
    // By point, in order: 1 for the same sign as the counted point before
    // (dv, dE its terms), 2 for not (dv the new v), 0 for not counted.
    // Made on the threads, where the pages are first written, block k
    // (points 2 + k Block on) as if no point counted before it: the terms
    // of its first counted point are made again below when one did.
    const std::size_t blocks = (count + Block - 1) / Block;
    std::vector<int> first_counted(blocks, 0), last_counted(blocks, 0);
    const std::unique_ptr<double[]> dv(new double[count]), dE(new double[count]);
    const std::unique_ptr<char[]> kind(new char[count]);
    const auto terms = [&](std::size_t q, double r, double s2, double r_prev, double s2_prev) {
      if (r_prev * r > 0.0) {
        kind[q] = 1;
        same_sign(r, s2, r_prev, s2_prev, dv[q], dE[q]);
      } else {
        kind[q] = 2;
        dv[q] = std::abs(r_prev) / std::sqrt(s2_prev);
      }
    };
    Profiles::For_Each_Chunk(
        count,
        [&](std::size_t from, std::size_t to) {
          double r_prev = 0.0, s2_prev = 1.0;
          int first = 0, last = 0;
          for (std::size_t q = from; q < to; ++q) {
            const int i = static_cast<int>(q) + 2;
            double r, s2;
            if (!point(i, r, s2)) {
              kind[q] = 0;
              continue;
            }
            terms(q, r, s2, r_prev, s2_prev);
            if (first == 0) first = i;
            last = i;
            r_prev = r;
            s2_prev = s2;
          }
          first_counted[from / Block] = first;
          last_counted[from / Block] = last;
        },
        Block);
    // The sums as the pass above makes them, without its branches (the
    // signs of residuals change at random).
    bool in_run = false;
    int last = 0;  // the last counted point so far
    for (std::size_t k = 0; k < blocks; ++k) {
      if (const int first = first_counted[k]; first != 0 && last != 0) {
        double r, s2, r_prev, s2_prev;
        point(first, r, s2);
        point(last, r_prev, s2_prev);
        terms(static_cast<std::size_t>(first - 2), r, s2, r_prev, s2_prev);
      }
      for (std::size_t q = k * Block; q < std::min(count, (k + 1) * Block); ++q) {
        if (kind[q] == 0) continue;
        const bool same = kind[q] == 1, flush = !same || !in_run;
        const double e1 = flush ? E + v * v : E;
        const double v0 = same && !in_run ? 0.0 : v;
        E = same ? e1 + dE[q] : e1;
        v = same ? v0 + dv[q] : dv[q];
        in_run = same;
      }
      if (last_counted[k] != 0) last = last_counted[k];
    }
  }
  return residual > 0.0f ? static_cast<float>(std::sqrt((E + v * v) / residual)) : 0.0f;
}

}  // namespace

void Pattern_Residual_Sums(int pattern, int cycle, bool final_pass) {
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(pattern);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  const std::vector<std::array<int, 2>> excluded = Excluded_Ranges(pattern);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(pattern);
  const Profiles::Point_Background background(calc);
  // The points in fixed blocks on the point stage's threads, each block
  // summing its own points in order; the blocks' sums are added in block
  // order (in double), with the Durbin-Watson terms across the blocks'
  // ends.  The blocks do not depend on the number of threads, so neither do
  // the sums.  The sums Sum_Ydif .. Sum_Inv_Ycal and the Durbin-Watson
  // numerator, in that order, as lanes.
  using Lanes = float __attribute__((vector_size(16)));
  constexpr int Vectors = 3, Sums = 10;
  struct Block_Sums {
    Lanes all[Vectors], non_bragg[Vectors];
    float bragg_dw;
    // d = r / sigma of the block's first and last point, and of its first
    // and last Bragg point (when it has them).
    float first_d, last_d, first_bragg_d, last_bragg_d;
    bool any, any_bragg;
  };
  const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
  std::vector<Block_Sums> blocks((npts + Block - 1) / Block);
  // Points 1..NPTS of each column, from [0].
  const auto column = [&](const auto& array) {
    return array.Column(pattern).subspan(static_cast<std::size_t>(1 - array.Lower(1)), npts);
  };
  const std::span<const float> y = column(A.Y), yc = column(A.YC), variance = column(A.VAR);
  const std::span<const int> kr_of = column(A.KR);
  Profiles::For_Each_Chunk(npts, [&](std::size_t from, std::size_t to) {
    const int first = static_cast<int>(from), count = static_cast<int>(to - from);
    std::array<char, Block> skip;
    Excluded_Flags(excluded, first, count, skip);
    // Summed in locals (registers; the blocks' sums share cache lines).
    Lanes all[Vectors] = {}, non_bragg[Vectors] = {};
    float bragg_dw = 0.0f, first_d = 0.0f, first_bragg_d = 0.0f;
    bool any = false, any_bragg = false;
    float d_prev = 0.0f, d_prev_bragg = 0.0f;
    for (int e = 0; e < count; ++e) {
      if (skip[static_cast<std::size_t>(e)]) continue;
      const int i = first + e + 1;
      const std::size_t q = static_cast<std::size_t>(i - 1);
      const float yo = y[q], bk = background(i);
      const float yt = yc[q] + bk, r = yo - yt;
      const float var = variance[q];
      // A point without a positive variance carries no weight.
      const float inv_s2 = var > 0.0f ? 1.0f / var : 0.0f;
      const float d = r * std::sqrt(inv_s2);
      const int kr = kr_of[q];
      const bool bragg = kr != 0 && kr != maxreflt;
      const float dw = any ? (d - d_prev) * (d - d_prev) : 0.0f;
      if (!any) first_d = d;
      d_prev = d;
      any = true;
      // The Durbin-Watson numerator of the Bragg points is summed over
      // consecutive Bragg points of its own.
      if (bragg) {
        if (any_bragg)
          bragg_dw += (d - d_prev_bragg) * (d - d_prev_bragg);
        else
          first_bragg_d = d;
        d_prev_bragg = d;
        any_bragg = true;
      }
      const float deviance = std::abs(yt) > 1e-10f && std::abs(yo) > 1e-10f
                                 ? 2.0f * (yo * std::log(std::abs(yo / yt)) - r)
                                 : 0.0f;
      const float inv_ycal = std::abs(yt) > 1e-10f ? 1.0f / yt / 6.0f : 0.0f;
      const float ynet = yo - bk;
      const Lanes v[Vectors] = {{std::abs(r), yo, yt, yo * yo * inv_s2},
                                {r * r * inv_s2, ynet, ynet * ynet * inv_s2, deviance},
                                {inv_ycal, dw, 0.0f, 0.0f}};
      for (int l = 0; l < Vectors; ++l) all[l] += v[l];
      if (!bragg)
        for (int l = 0; l < Vectors; ++l) non_bragg[l] += v[l];
    }
    Block_Sums b;
    for (int l = 0; l < Vectors; ++l) b.all[l] = all[l], b.non_bragg[l] = non_bragg[l];
    b.bragg_dw = bragg_dw;
    b.first_d = first_d, b.last_d = d_prev;
    b.first_bragg_d = first_bragg_d, b.last_bragg_d = d_prev_bragg;
    b.any = any, b.any_bragg = any_bragg;
    blocks[from / Block] = b;
  });
  double all_sums[Sums] = {}, non_bragg_sums[Sums] = {};
  double bragg_dw = 0.0;
  const Block_Sums* last = nullptr;
  const Block_Sums* last_bragg = nullptr;
  for (const Block_Sums& b : blocks) {
    if (!b.any) continue;
    // The Durbin-Watson terms of the block's first point (and first Bragg
    // point) with the last before it.
    if (last) all_sums[Sums - 1] += (b.first_d - last->last_d) * (b.first_d - last->last_d);
    if (last_bragg && b.any_bragg)
      bragg_dw += (b.first_bragg_d - last_bragg->last_bragg_d) *
                  (b.first_bragg_d - last_bragg->last_bragg_d);
    for (int k = 0; k < Sums; ++k) {
      all_sums[k] += b.all[k / 4][k % 4];
      non_bragg_sums[k] += b.non_bragg[k / 4][k % 4];
    }
    bragg_dw += b.bragg_dw;
    last = &b;
    if (b.any_bragg) last_bragg = &b;
  }
  const auto sums = [&](const auto& value) {
    Agreement_Sums s;
    s.Sum_Ydif = static_cast<float>(value(0));
    s.Sum_Yobs = static_cast<float>(value(1));
    s.Sum_Ycal = static_cast<float>(value(2));
    s.Sum_wYobs2 = static_cast<float>(value(3));
    s.Residual = static_cast<float>(value(4));
    s.Sum_Ynet = static_cast<float>(value(5));
    s.Sum_wYnet2 = static_cast<float>(value(6));
    s.Deviance = static_cast<float>(value(7));
    s.Sum_Inv_Ycal = static_cast<float>(value(8));
    s.DW_Numerator = static_cast<float>(value(9));
    return s;
  };
  Agreement_Sums all = sums([&](int k) { return all_sums[k]; });
  Agreement_Sums bragg = sums([&](int k) { return all_sums[k] - non_bragg_sums[k]; });
  bragg.DW_Numerator = static_cast<float>(bragg_dw);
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
  ag.Scor = Correlated_Residuals_Factor(calc, excluded, bragg.Residual);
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
