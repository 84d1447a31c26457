// The point stage of one pattern: the walk over the points that the cycle
// loop, the tests and the benchmarks share.
#include <algorithm>

#include "engine_profiles_internal.h"

namespace Profiles {

void Point_Stage(int p, Cycle_State& st,
                 const std::function<void(int point, bool with_reflections)>& visit) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(p);
  const int maxreflt = Data_Model::Limits().MaxREFLT;
  int next = 1;
  for (int i = 1; i <= pr.NPTS; ++i) {
    const int kr = A.KR(i, p);
    if (kr == maxreflt) continue;  // excluded
    const int first = kr % maxreflt, last = (kr / maxreflt) % maxreflt;
    st.first[p] = first;
    st.last[p] = last;
    const bool with_reflections = first != 0 && last != 0;
    if (with_reflections) {
      for (int r = next; r <= last; ++r) Peak_Parameters(r, p, st);
      next = std::max(next, last + 1);
    }
    if (with_reflections || pr.Background_Tabulated) Profile_Sum(i, p, A.TXV(i, p), st);
    if (visit) visit(i, with_reflections);
  }
}

}  // namespace Profiles
