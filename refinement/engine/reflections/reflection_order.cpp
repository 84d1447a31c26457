// Reflections of a pattern in order of position.  Sorting a permutation
// stably gives the order that repeated exchanges of neighbours give, at
// n log n instead of n^2 exchanges of every per-reflection array.
#include <algorithm>
#include <numeric>
#include <type_traits>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/reflections/reflection_terms.h"

namespace Reflection_Terms {

// Sorts a list of row numbers by position, then carries every allocated per-reflection array
// through that one permutation. A mode that is neither 1000 nor a phase number leaves the count at
// 0, and nothing moves.
void Reflection_List_Helper(int pattern, int capacity, int mode) {
  Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  int begin = 1, count = 0;
  if (mode == 1000) {
    for (int ph = 1; ph <= Data_Model::Global().NPHASE; ++ph)
      count += Data_Model::Phase_Pattern(ph, pattern).Reflection_Counts;
  } else {
    // The first row follows from the counts of the phases before: 5 and 3 put phase 3 at row 9.
    for (int ph = 1; ph < mode && ph <= Data_Model::NPHT; ++ph)
      begin += Data_Model::Phase_Pattern(ph, pattern).Reflection_Counts;
    if (mode >= 1 && mode <= Data_Model::NPHT)
      count = Data_Model::Phase_Pattern(mode, pattern).Reflection_Counts;
  }
  // Rows past the capacity are left out: with capacity 40 and begin 35 at most 6 are sorted.
  count = std::min(count, capacity - begin + 1);
  if (count < 2) return;
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), begin);
  // The order is complete before any array is changed, so moving the positions themselves cannot
  // disturb it.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return A.REFS(a, 2, pattern) < A.REFS(b, 2, pattern); });
  Data_Model::For_Each_Array(
      [&](const auto& entry, auto& array) {
        using Shape = Data_Model::Array_Shape;
        if (!array.Allocated()) return true;
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        std::vector<T> copy(static_cast<std::size_t>(count));
        // All values are gathered in `copy` before the first is written back; writing directly
        // would overwrite rows still to be read.
        const auto permute = [&](auto at) {
          for (int n = 0; n < count; ++n)
            copy[static_cast<std::size_t>(n)] = at(order[static_cast<std::size_t>(n)]);
          for (int n = 0; n < count; ++n) at(begin + n) = copy[static_cast<std::size_t>(n)];
        };
        if (entry.shape == Shape::Refl_Pat || entry.shape == Shape::Refl_Slots) {
          permute([&](int r) -> T& { return array(r, pattern); });
        } else if (entry.shape == Shape::Refl_6_Pat) {
          // Each of the six columns is permuted on its own with the same order, so a reflection's
          // row stays together.
          for (int c = 1; c <= 6; ++c) permute([&](int r) -> T& { return array(r, c, pattern); });
        }
        return true;
      },
      A);
}

}  // namespace Reflection_Terms
