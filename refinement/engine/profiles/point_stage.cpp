// The point stage of one pattern: the walk over the points that the cycle
// loop, the tests and the benchmarks share.
#include <algorithm>

#include "engine_profiles_internal.h"

namespace Profiles {

void Point_Stage(const Pattern_Calculation& c, Cycle_State& st,
                 const std::function<void(int point, bool with_reflections)>& visit) {
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const Data_Model::Pattern_Record& pr = c.pattern;
  const int maxreflt = c.limits.MaxREFLT;
  int next = 1;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const int kr = A.KR(i, p);
    if (kr == maxreflt) continue;  // excluded
    const int first = kr % maxreflt, last = (kr / maxreflt) % maxreflt;
    st.first[p] = first;
    st.last[p] = last;
    const bool with_reflections = first != 0 && last != 0;
    if (with_reflections) {
      for (int r = next; r <= last; ++r) Peak_Parameters(c, r, st);
      next = std::max(next, last + 1);
    }
    if (with_reflections || pr.Background_Tabulated) Profile_Sum(c, i, A.TXV(i, p), st);
    if (visit) visit(i, with_reflections);
  }
}

}  // namespace Profiles
