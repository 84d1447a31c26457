// The Rietveld share of the observed counts of one reflection (Rietveld,
// J. Appl. Cryst. 2 (1969) 65): the counts above background of each point
// divided among the reflections in proportion to their calculated counts.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"

namespace Agreement {

namespace {
namespace Profile = Data_Model::Profile;
}  // namespace

Reflection_Window Reflection_Window_Of(Data_Model::Engine_Records& R, int p, int t, int npr,
                                       bool symmetric_npr13) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Calculation calc = Data_Model::Run_Pattern_Calculation(R, p);
  const Data_Model::Pattern_Record& pr = calc.pattern;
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
  Profiles::Reflection_Profile_At(calc, t, position, w.tan_t, w.tan_2t, work, rp);
  w.x_peak = rp.x_peak;
  for (int e = 1; e <= std::min(pr.NEXCRG, Data_Model::IEXCL); ++e)
    w.excluded = w.excluded || (pr.Excl_Low[e] - pr.Exclusion_Margin * w.left <= w.x_peak &&
                                w.x_peak <= pr.Excl_High[e] + pr.Exclusion_Margin * w.right);
  if (pr.NPTS >= 1) {
    w.first = std::clamp(Profiles::Point_Index(calc, w.x_peak - w.left), 1, pr.NPTS);
    w.last = std::clamp(Profiles::Point_Index(calc, w.x_peak + w.right), 1, pr.NPTS);
  }
  return w;
}

namespace {

// What the shares of pattern p read: its columns (points 1..NPTS from [0]),
// its background and the sums of one point.
class Share_Points {
 public:
  Share_Points(Data_Model::Engine_Records& R, int p, float threshold, bool yc_with_background)
      : A(Data_Model::Arrays()),
        pr(Data_Model::Pattern(R, p)),
        p(p),
        maxreflt(Data_Model::Limits().MaxREFLT),
        calc(Data_Model::Run_Pattern_Calculation(R, p)),
        background(calc),
        threshold_(threshold),
        yc_with_background_(yc_with_background) {
    const std::size_t npts = static_cast<std::size_t>(std::max(pr.NPTS, 0));
    const auto column = [&](const auto& array) {
      return array.Column(p).subspan(static_cast<std::size_t>(1 - array.Lower(1)), npts);
    };
    txv = column(A.TXV), y = column(A.Y), yc = column(A.YC), variance = column(A.VAR);
    kr_of = column(A.KR);
  }

  // The profile values of reflection t (of profile npr) at points from..to
  // of its window, in phi[0..]: whether each point counts in `counts`.
  void Profile_Values(int t, int npr, float tan_t, float tan_2t, int from, int to, float* phi,
                      unsigned char* counts) const {
    const Profiles::Reflection_Constants rc =
        Profiles::Reflection_Constants_Of(calc, t, tan_t, tan_2t);
    Profiles::Profile_Work work;
    Profiles::Reflection_Point rp;
    for (int j = from; j <= to; ++j) {
      const std::size_t e = static_cast<std::size_t>(j - from);
      counts[e] = 0;
      const Data_Model::KR_Code kr = A.KR.Unchecked(j, p);
      if (kr == 0 || Data_Model::Excluded_KR(kr, maxreflt)) continue;
      const float xj = A.TXV.Unchecked(j, p);
      if (!Profiles::Profile_At_Point(rc, xj, work, rp)) continue;
      phi[e] = Profiles::Profile_Value(calc, npr, rp.x, work, xj) * rp.A;
      counts[e] = 1;
    }
  }

  // The sums of point j with its profile value phi.
  void Add(Observed_Share& share, int j, float phi) const {
    const std::size_t q = static_cast<std::size_t>(j - 1);
    const float xj = txv[q];
    // The step at the last point is the one before it.
    const float step = j < pr.NPTS ? txv[q + 1] - xj : xj - A.TXV(j - 1, p);
    const double omega = static_cast<double>(step) * phi;
    const float b = background(j);
    const float c = yc_with_background_ ? yc[q] - b : yc[q];
    share.w += omega;
    if (std::abs(c) < threshold_) {
      share.a += omega;
    } else {
      share.a += omega * (y[q] - b) / c;
      share.s += (omega / c) * (omega / c) * variance[q];
    }
  }

  const Data_Model::Dynamic_Arrays& A;
  const Data_Model::Pattern_Record& pr;
  const int p, maxreflt;
  const Data_Model::Pattern_Calculation calc;
  const Profiles::Point_Background background;
  std::span<const float> txv, y, yc, variance;
  std::span<const Data_Model::KR_Code> kr_of;

 private:
  const float threshold_;
  const bool yc_with_background_;
};

int Profile_Of(Data_Model::Engine_Records& R, int p, int t) {
  return Data_Model::Phase_Pattern(
             R, Profiles::Decode_Reflection(Data_Model::Arrays().IREFS(t, p)).phase, p)
      .Npr;
}

}  // namespace

Observed_Share Observed_Share_Of(Data_Model::Engine_Records& R, int p, int t, int first, int last,
                                 float tan_t, float tan_2t, float threshold,
                                 bool yc_with_background,
                                 const Profiles::Point_Profiles* profiles) {
  const Share_Points points(R, p, threshold, yc_with_background);
  Observed_Share share;
  if (profiles && first <= last) {
    // The point stage's values: read from its tables directly.
    const int end = std::min({last, points.pr.NPTS, static_cast<int>(profiles->first.size()) - 1});
    const int* const f_of = profiles->first.data();
    const int* const l_of = profiles->last.data();
    for (int j = first; j <= end; ++j) {
      const std::size_t s = static_cast<std::size_t>(j);
      const int f = f_of[s];
      if (f == 0 || t < f || t > l_of[s]) continue;
      const Data_Model::KR_Code kr = points.kr_of[s - 1];
      if (kr == 0 || Data_Model::Excluded_KR(kr, points.maxreflt)) continue;
      const float phi = profiles->value[profiles->Index(j) + static_cast<std::size_t>(t - f)];
      if (phi == 0.0f) continue;
      points.Add(share, j, phi);
    }
    return share;
  }
  if (first > last) return share;
  const std::size_t n = static_cast<std::size_t>(last - first + 1);
  std::vector<float> phi(n);
  std::vector<unsigned char> counts(n);
  points.Profile_Values(t, Profile_Of(R, p, t), tan_t, tan_2t, first, last, phi.data(),
                        counts.data());
  for (std::size_t e = 0; e < n; ++e)
    if (counts[e]) points.Add(share, first + static_cast<int>(e), phi[e]);
  return share;
}

std::vector<Observed_Share> Observed_Shares_Of(Data_Model::Engine_Records& R, int p,
                                               std::span<const Share_Request> requests,
                                               float threshold, bool yc_with_background) {
  const Share_Points points(R, p, threshold, yc_with_background);
  // Each reflection's window in pieces of a fixed number of points; the
  // profile values of the pieces apart on the threads, the sums of each
  // reflection in point order after them.
  constexpr int Piece = 2048;
  struct Values {
    int npr = 0;
    std::vector<float> phi;
    std::vector<unsigned char> counts;
  };
  struct Piece_Of {
    std::size_t request;
    int from, to;
  };
  std::vector<Values> values(requests.size());
  std::vector<Piece_Of> pieces;
  for (std::size_t r = 0; r < requests.size(); ++r) {
    const Share_Request& q = requests[r];
    if (q.first > q.last) continue;
    const std::size_t n = static_cast<std::size_t>(q.last - q.first + 1);
    values[r].npr = Profile_Of(R, p, q.t);
    values[r].phi.resize(n);
    values[r].counts.resize(n);
    for (int from = q.first; from <= q.last; from += Piece)
      pieces.push_back({r, from, std::min(q.last, from + Piece - 1)});
  }
  Profiles::For_Each_Chunk(
      pieces.size(),
      [&](std::size_t from, std::size_t to) {
        for (std::size_t e = from; e < to; ++e) {
          const Piece_Of& piece = pieces[e];
          const Share_Request& q = requests[piece.request];
          Values& v = values[piece.request];
          const std::size_t at = static_cast<std::size_t>(piece.from - q.first);
          points.Profile_Values(q.t, v.npr, q.tan_t, q.tan_2t, piece.from, piece.to,
                                v.phi.data() + at, v.counts.data() + at);
        }
      },
      1, 1);
  // The widest windows first, so that no thread is left with a long one
  // at the end.  Each reflection's sums in a local: the shares of
  // neighbouring reflections share cache lines, and a sum stored at every
  // point (the counts are bytes, which may alias it) would bounce those
  // lines between the threads.
  std::vector<std::size_t> widest_first(requests.size());
  for (std::size_t r = 0; r < requests.size(); ++r) widest_first[r] = r;
  std::stable_sort(widest_first.begin(), widest_first.end(), [&](std::size_t a, std::size_t b) {
    return values[a].phi.size() > values[b].phi.size();
  });
  std::vector<Observed_Share> shares(requests.size());
  Profiles::For_Each_Chunk(
      requests.size(),
      [&](std::size_t from, std::size_t to) {
        for (std::size_t e = from; e < to; ++e) {
          const std::size_t r = widest_first[e];
          const Values& v = values[r];
          Observed_Share share;
          for (std::size_t k = 0; k < v.phi.size(); ++k)
            if (v.counts[k]) points.Add(share, requests[r].first + static_cast<int>(k), v.phi[k]);
          shares[r] = share;
        }
      },
      1, 1);
  return shares;
}

}  // namespace Agreement
