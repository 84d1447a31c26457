// One pattern column more or less in the pattern-sized dynamic arrays.
//
// Both operations allocate the arrays of the new shape first and copy the
// kept columns across; only when every allocation has succeeded do the new
// arrays replace the old ones.  A refused allocation therefore leaves every
// array, its contents and the memory figure as they were, where releasing
// the old arrays first would lose the data of every pattern.
#include <algorithm>

#include "data_model_internal.h"
#include "engine/run/progress_lines.h"

namespace Data_Model {

namespace {

constexpr std::string_view Allocation_Message =
    " => Error Allocating the incremented Pattern Arrays";

// Allocates, in `next`, each pattern-sized array with `columns` pattern
// columns; false (with every array of `next` released again) when one
// cannot be had.
bool Allocate_Columns(Dynamic_Arrays& next, long long columns) {
  const bool all = For_Each_Array(
      [&](const auto& entry, auto& array) {
        if (!Follows_Patterns(entry.shape)) return true;
        return Allocate_Shape(array, Extents_Of(entry.shape, Limits(), columns));
      },
      next);
  if (!all) {
    For_Each_Array(
        [](const auto&, auto& array) {
          Release(array);
          return true;
        },
        next);
  }
  return all;
}

// Copies column `from` of `source` into column `to` of `target` (as much as
// both hold; a column that the source does not have is left zero).
template <class T>
void Copy_Column(const Dynamic_Array<T>& source, long long from, Dynamic_Array<T>& target,
                 long long to) {
  if (!source.Allocated() || from < 1 || from > source.Columns()) return;
  const auto s = source.Column(from);
  const auto t = target.Column(to);
  std::copy_n(s.begin(), std::min(s.size(), t.size()), t.begin());
}

// What the memory figure counts for the pattern column that takes a run
// from `npat` patterns to npat + 1 or back: 121 bytes a reflection slot
// and 24 a point, and 4 more a point for VAR unless it keeps its spare
// second column.  An approximate figure, not what the columns take; adding
// and removing a pattern use the same amounts.
long long Counted_Pattern_Column(int npat) {
  const long long reflections = std::max(Limits().MaxREFLT, 0);
  const long long points = std::max(Limits().MaxPOINT, 0);
  return 121 * reflections + 24 * points + (npat > 1 ? 4 * points : 0);
}

// Puts the arrays of `next` in place of the pattern-sized arrays and
// releases the old ones.
void Replace_Pattern_Arrays(Dynamic_Arrays& next) {
  For_Each_Array(
      [](const auto& entry, auto& current, auto& fresh) {
        if (!Follows_Patterns(entry.shape)) return true;
        std::swap(current, fresh);
        Release(fresh);
        return true;
      },
      Arrays(), next);
}

}  // namespace

bool Increment_Pattern_Arrays() {
  const int npat = Limits().NPAT;
  if (npat > Pattern_Slots - 1) {
    Run_Services::Progress_Line(
        " => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  const long long columns = static_cast<long long>(npat) + 1;
  Dynamic_Arrays next;
  // WGHT, which holds one record per pattern, grows with the others (when
  // it is short of the new pattern), the new record at its defaults.
  Dynamic_Array<WGHT_Record>& wght = Arrays().WGHT;
  const bool grow_wght = wght.Allocated() && wght.Size() < columns;
  if (!Allocate_Columns(next, columns) || (grow_wght && !Allocate(next.WGHT, {columns}))) {
    For_Each_Array(
        [](const auto&, auto& array) {
          Release(array);
          return true;
        },
        next);
    Run_Services::Progress_Line(Allocation_Message);
    return false;
  }
  // Every column that the array has (both columns of VAR, and of Y after
  // the simulated-annealing allocation, when NPAT is 1); the new column
  // stays zero until the caller fills it.
  For_Each_Array(
      [](const auto& entry, const auto& current, auto& fresh) {
        if (!Follows_Patterns(entry.shape)) return true;
        for (long long c = 1; c <= std::min(current.Columns(), fresh.Columns()); ++c)
          Copy_Column(current, c, fresh, c);
        return true;
      },
      Arrays(), next);
  Replace_Pattern_Arrays(next);
  if (grow_wght) {
    for (long long p = 1; p <= wght.Size(); ++p) next.WGHT(p) = wght(p);
    std::swap(wght, next.WGHT);
    Release(next.WGHT);
  }
  Arrays().Array_Memory_Counter += Counted_Pattern_Column(npat);
  return true;
}

void Decrease_Patterns(int k) {
  const int npat = Limits().NPAT;
  if (npat <= 1) {
    Run_Services::Progress_Line(
        " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return;
  }
  if (k < 1 || k > npat) return;
  Dynamic_Arrays next;
  if (!Allocate_Columns(next, npat - 1)) {
    Run_Services::Progress_Line(Allocation_Message);
    return;
  }
  For_Each_Array(
      [k](const auto& entry, const auto& current, auto& fresh) {
        if (!Follows_Patterns(entry.shape)) return true;
        for (long long c = 1; c <= fresh.Columns(); ++c)
          Copy_Column(current, c < k ? c : c + 1, fresh, c);
        return true;
      },
      Arrays(), next);
  Replace_Pattern_Arrays(next);
  Arrays().Array_Memory_Counter -= Counted_Pattern_Column(npat - 1);
}

}  // namespace Data_Model
