// Order_Reflections: a phase's (or a pattern's) reflections by position.
//
// A stable sort of the permutation gives the order of the odd-even
// transposition sort (neighbours exchanged only when strictly out of
// order, so that equal positions keep their order) in n log n comparisons,
// and every array is moved once, at the end.
#include <algorithm>
#include <numeric>
#include <type_traits>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine_reflection_terms_internal.h"

namespace Reflection_Terms {

namespace {

using Data_Model::Dynamic_Array;

// Element k of the range receives the old element order[k]; at(r) is the
// element of reflection r.
template <class At>
void Permute_By(At at, int first, const std::vector<int>& order) {
  using T = std::remove_reference_t<decltype(at(first))>;
  std::vector<T> copy;
  copy.reserve(order.size());
  for (int r : order) copy.push_back(at(r));
  for (std::size_t k = 0; k < order.size(); ++k) at(first + static_cast<int>(k)) = copy[k];
}

// The same for the pattern's column of each array.
template <class... T>
void Permute(int pattern, int first, const std::vector<int>& order, Dynamic_Array<T>&... a) {
  const auto one = [&](auto& array) {
    using U = typename std::remove_reference_t<decltype(array)>::value_type;
    if (array.Allocated()) Permute_By([&](int r) -> U& { return array(r, pattern); }, first, order);
  };
  (one(a), ...);
}

}  // namespace

void Order_Reflections(const Data_Model::Engine_Records& R, int pattern, int capacity, int phase) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  // The records are only read: the calculation's const records serve.
  const Data_Model::Pattern_Record& pat = R.Patterns[pattern];
  const Data_Model::Slots<Data_Model::Phase_Pattern_Record, Data_Model::NPHT>& phases =
      R.Phase_Patterns[pattern];
  const int nphase = std::min(R.Global.NPHASE, Data_Model::NPHT);
  const bool whole = phase == 1000;
  int first = 1, count = 0;
  if (whole) {
    for (int i = 1; i <= nphase; ++i) count += phases[i].Reflection_Counts;
  } else if (phase >= 1 && phase <= Data_Model::NPHT) {
    for (int i = 1; i < phase; ++i) first += phases[i].Reflection_Counts;
    count = phases[phase].Reflection_Counts;
  }
  count = std::min(count, capacity - first + 1);
  if (count < 2 || !A.REFS.Allocated()) return;

  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), first);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return A.REFS(a, 2, pattern) < A.REFS(b, 2, pattern); });

  for (int row = 1; row <= 6; ++row)
    Permute_By([&](int r) -> float& { return A.REFS(r, row, pattern); }, first, order);
  Permute(pattern, first, order, A.IREFS, A.MLT, A.IHKL, A.ICOD, A.GAM, A.FF);
  // The text leaves the values read from a reflection file (structure
  // factor and phase), the correction of the set-up and the special-
  // reflection flag where they were, so that they would belong to other
  // reflections after the sort; they move with their reflections here.
  Permute(pattern, first, order, A.ASFA, A.BSFA, A.FHASEN, A.CORR, A.SPEC_REF);
  const int npr = whole ? 7 : phases[phase].Npr;
  if (whole || npr > Data_Model::Profile::Pearson_Vii)
    Permute(pattern, first, order, A.HALFL, A.HALFG);
  // The instrumental terms of a resolution file: the text moves S_L and
  // D_L only for 2theta and energy data, but a time-of-flight entry keeps
  // its interpolated shift in SL_I; all six move together here.
  if (pat.IRESO != Data_Model::Resolution_Kind::None)
    Permute(pattern, first, order, A.CCI, A.GGI, A.SL_I, A.DL_I, A.ALFI, A.BETI);
}

void Order_Reflections(int pattern, int capacity, int phase) {
  Order_Reflections(Data_Model::Records(), pattern, capacity, phase);
}

}  // namespace Reflection_Terms
