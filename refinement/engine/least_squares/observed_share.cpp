// The Rietveld share of the observed counts of one reflection (Rietveld,
// J. Appl. Cryst. 2 (1969) 65): the counts above background of each point
// divided among the reflections in proportion to their calculated counts.
#include <cmath>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/least_squares/agreement.h"
#include "engine/least_squares/profiles.h"

namespace Agreement {

Observed_Share Observed_Share_Of(int p, int t, int first, int last, float tan_t, float tan_2t,
                                 float threshold, bool yc_with_background) {
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const int npr =
      Data_Model::Phase_Pattern(Profiles::Decode_Reflection(A.IREFS(t, p)).phase, p).Npr;
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  Profiles::Profile_Work work;
  Profiles::Reflection_Point rp;
  Observed_Share share;
  for (int j = first; j <= last; ++j) {
    const int kr = A.KR(j, p);
    if (kr == 0 || kr == maxreflt) continue;
    const float xj = A.TXV(j, p);
    if (!Profiles::Reflection_Profile_At(p, t, xj, tan_t, tan_2t, work, rp)) continue;
    const float phi = Profiles::Profile_Value(p, npr, rp.x, work, xj) * rp.A;
    // The step at the last point is the one before it.
    const float step = j < pr.NPTS ? A.TXV(j + 1, p) - xj : xj - A.TXV(j - 1, p);
    const double omega = static_cast<double>(step) * phi;
    const float b = Profiles::Background_At_Point(j, p);
    const float c = yc_with_background ? A.YC(j, p) - b : A.YC(j, p);
    share.w += omega;
    if (std::abs(c) < threshold) {
      share.a += omega;
    } else {
      share.a += omega * (A.Y(j, p) - b) / c;
      share.s += (omega / c) * (omega / c) * A.VAR(j, p);
    }
  }
  return share;
}

}  // namespace Agreement
