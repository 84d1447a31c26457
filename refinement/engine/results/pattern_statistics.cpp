// Residual sums and agreement statistics of a powder pattern, and the
// correlated-residuals factor Scor (J.-F. Berar and P. Lelann, J. Appl.
// Cryst. 24 (1991) 1).
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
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
std::vector<std::array<int, 2>> Excluded_Ranges(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  std::vector<std::array<int, 2>> out;
  for (int r = 1; r <= pr.NEXCRG && r <= Data_Model::IEXCL; ++r) {
    const int lo = std::max(1, Profiles::Point_Index(R, pattern, pr.Excl_Low[r]));
    const int hi = std::min(pr.NPTS, Profiles::Point_Index(R, pattern, pr.Excl_High[r]));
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

// Scor's sums go from each Bragg point to the next: by the signs of the
// two residuals the step continues a run of like signs (x = sqrt(a) t and
// y = a (1 - t^2) added to the run's sum and to E) or ends it (x the new
// run's start, |r0| / s0).  A step depends only on the two points, so the
// steps are worked out block by block on the threads and added in order.
struct Scor_Step {
  double x, y;
  bool run;
};
Scor_Step Scor_Step_Of(double r0, double s0, double r, double s) {
  if (r0 * r > 0.0) {
    const double a = r0 * r0 / s0;
    double t = std::sqrt(6.283185307179586 * (r * r / s + a));
    t = t / (2.0 + t);
    return {std::sqrt(a) * t, a * (1.0 - t * t), true};
  }
  return {std::abs(r0) / std::sqrt(s0), 0.0, false};
}
struct Scor_Sums {
  double E = 0.0, v = 0.0;
  bool in_run = false;
  void Add(const Scor_Step& step) {
    if (step.run) {
      if (!in_run) {
        E += v * v;
        v = 0.0;
        in_run = true;
      }
      v += step.x;
      E += step.y;
    } else {
      E += v * v;
      v = step.x;
      in_run = false;
    }
  }
};

int Parameters_Per_Pattern(const Data_Model::Global_Control& g) {
  const int npat = std::max(1, Data_Model::Limits().NPAT);
  return g.NREF_Count / npat;
}

void Derive(Agreement_Sums& s, int npts) {
  (void)npts;
  s.Rp = s.Sum_Yobs != 0.0f ? 100.0f * s.Sum_Ydif / s.Sum_Yobs : 0.0f;
  s.Rwp = s.Sum_wYobs2 > 0.0f ? 100.0f * std::sqrt(s.Residual / s.Sum_wYobs2) : 0.0f;
  s.Rp_c = s.Sum_Ynet != 0.0f ? 100.0f * s.Sum_Ydif / s.Sum_Ynet : 0.0f;
  s.Rwp_c = s.Sum_wYnet2 > 0.0f ? 100.0f * std::sqrt(s.Residual / s.Sum_wYnet2) : 0.0f;
  s.Durbin_Watson = s.Residual > 0.0f ? s.DW_Numerator / s.Residual : 0.0f;
}

void Statistics_Of(const Data_Model::Global_Control& g, Agreement_Sums& s, int n) {
  s.N_P = std::abs(n - Parameters_Per_Pattern(g));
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
  Pattern_Residual_Sums(Data_Model::Records(), pattern, cycle, final_pass);
}

void Pattern_Residual_Sums(Data_Model::Engine_Records& R, int pattern, int cycle, bool final_pass) {
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  const Data_Model::Dynamic_Arrays& A = Arrays();
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  const std::vector<std::array<int, 2>> excluded = Excluded_Ranges(R, pattern);
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, pattern);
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
    // Scor's points of the block (Bragg points from point 2 on): their
    // count, the residual and variance of the first and the last; the steps
    // from the second on are in the block's `scor_steps`.
    std::size_t scor_points;
    double first_r, first_s2, last_r, last_s2;
  };
  const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
  std::vector<Block_Sums> blocks((npts + Block - 1) / Block);
  const bool scor = cycle == Data_Model::Global(R).NCY || final_pass;
  // Scor over the Bragg points 2..NPTS outside the excluded regions: the
  // steps in point order, each block's first from the last point before
  // it.  The calling thread adds the blocks that are ready, in order, after
  // each block of its own, and the rest after the last; each block's steps
  // are let go once added (those of the whole pattern at once took a new
  // mapping of all its pages at every last cycle).
  std::vector<std::unique_ptr<Scor_Step[]>> scor_steps(scor ? blocks.size() : 0);
  const std::unique_ptr<std::atomic<bool>[]> scor_ready(scor ? new std::atomic<bool>[blocks.size()]
                                                             : nullptr);
  for (std::size_t k = 0; k < scor_steps.size(); ++k)
    scor_ready[k].store(false, std::memory_order_relaxed);
  Scor_Sums sums_of_runs;
  std::size_t scor_added = 0;
  double scor_r_prev = 0.0, scor_s2_prev = 1.0;
  const auto add_ready_scor_blocks = [&] {
    for (; scor_added < scor_steps.size() && scor_ready[scor_added].load(std::memory_order_acquire);
         ++scor_added) {
      const Block_Sums& b = blocks[scor_added];
      if (b.scor_points == 0) continue;
      sums_of_runs.Add(Scor_Step_Of(scor_r_prev, scor_s2_prev, b.first_r, b.first_s2));
      const Scor_Step* steps = scor_steps[scor_added].get();
      for (std::size_t e = 1; e < b.scor_points; ++e) sums_of_runs.Add(steps[e]);
      scor_r_prev = b.last_r, scor_s2_prev = b.last_s2;
      scor_steps[scor_added].reset();
    }
  };
  const std::thread::id caller = std::this_thread::get_id();
  // Points 1..NPTS of each column, from [0].
  const auto column = [&](const auto& array) {
    return array.Column(pattern).subspan(static_cast<std::size_t>(1 - array.Lower(1)), npts);
  };
  const std::span<const float> y = column(A.Y), yc = column(A.YC), variance = column(A.VAR);
  const std::span<const Data_Model::KR_Code> kr_of = column(A.KR);
  const auto block_sums = [&](std::size_t from, std::size_t to) {
    const int first = static_cast<int>(from), count = static_cast<int>(to - from);
    std::array<char, Block> skip;
    Excluded_Flags(excluded, first, count, skip);
    // Summed in locals (registers; the blocks' sums share cache lines).
    Lanes all[Vectors] = {}, non_bragg[Vectors] = {};
    float bragg_dw = 0.0f, first_d = 0.0f, first_bragg_d = 0.0f;
    bool any = false, any_bragg = false;
    float d_prev = 0.0f, d_prev_bragg = 0.0f;
    std::size_t scor_points = 0;
    std::unique_ptr<Scor_Step[]> steps;
    double first_r = 0.0, first_s2 = 1.0, r_prev = 0.0, s2_prev = 1.0;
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
      const Data_Model::KR_Code kr = kr_of[q];
      const bool bragg = kr != 0 && !Data_Model::Excluded_KR(kr, maxreflt);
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
        if (scor && i >= 2) {
          const double r_d = static_cast<double>(yo) - bk - yc[q];
          const double s2 = var > 0.0f ? var : 1.0;
          if (scor_points == 0) {
            first_r = r_d, first_s2 = s2;
            steps.reset(new Scor_Step[static_cast<std::size_t>(count)]);
          } else {
            steps[scor_points] = Scor_Step_Of(r_prev, s2_prev, r_d, s2);
          }
          ++scor_points;
          r_prev = r_d, s2_prev = s2;
        }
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
    b.scor_points = scor_points;
    b.first_r = first_r, b.first_s2 = first_s2, b.last_r = r_prev, b.last_s2 = s2_prev;
    blocks[from / Block] = b;
    if (scor) {
      scor_steps[from / Block] = std::move(steps);
      scor_ready[from / Block].store(true, std::memory_order_release);
      if (std::this_thread::get_id() == caller) add_ready_scor_blocks();
    }
  };
  // The Scor pass adds its blocks as they come, in order; the others keep
  // each point on the thread that had it in the passes before.
  if (scor) {
    Profiles::For_Each_Chunk(npts, block_sums);
    add_ready_scor_blocks();
  } else {
    Profiles::For_Each_Point_Chunk(npts, block_sums);
  }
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

  if (!scor) return;
  const double E = sums_of_runs.E, v = sums_of_runs.v;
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

void Pattern_Statistics(Data_Model::Engine_Records& R, int pattern) {
  const Data_Model::Global_Control& g = Data_Model::Global(R);
  Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, pattern);
  Statistics_Of(g, pr.Agreement.All, pr.Npts_Used);
  Statistics_Of(g, pr.Agreement.Bragg, pr.Npts_Bragg);
  pr.Statistics.Rexp = pr.Agreement.All.Rexp;
  pr.Statistics.Chi2 = pr.Agreement.All.Chi2;
}

}  // namespace Agreement
