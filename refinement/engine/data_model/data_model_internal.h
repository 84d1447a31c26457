// What the sources of the data model share: the extents of the shapes of
// the dynamic arrays and the bytes the memory figure counts for them.
#pragma once

#include <algorithm>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"

namespace Data_Model {

// The extents of a shape for the limits, with `columns` pattern columns
// where the shape has them.
struct Shape_Extents {
  std::array<long long, 3> extent{};
  int rank = 0;
  long long first_lower = 1;
};
Shape_Extents Extents_Of(Array_Shape shape, const Dynamic_Limits& limits, long long columns);

// The pattern columns that Allocate_Arrays gives an array of the shape.
inline long long Allocated_Columns(Array_Shape shape, const Dynamic_Limits& limits) {
  return shape == Array_Shape::Point_Var ? std::max(limits.NPAT, 2)
                                         : static_cast<long long>(limits.NPAT);
}

// The bytes the memory figure counts for an array of the catalogue as
// Allocate_Arrays makes it: its elements at the entry's counted size, but
// VALX and SVALX without their element 0 and Mhv for one pattern only.
template <class T>
long long Counted_Bytes(const Array_Entry<T>& entry, const Dynamic_Limits& limits) {
  const Shape_Extents e = Extents_Of(entry.shape, limits, Allocated_Columns(entry.shape, limits));
  long long elements = 1;
  for (int d = 0; d < e.rank; ++d) elements *= std::max(e.extent[static_cast<std::size_t>(d)], 0LL);
  if (entry.shape == Array_Shape::Param_From_0) elements = std::max(limits.MaxPARAM, 0);
  if (entry.shape == Array_Shape::Mhv) elements = 3LL * std::max(limits.MaxREFLT, 0);
  return elements * entry.counted;
}

template <class T>
bool Allocate_Shape(Dynamic_Array<T>& a, const Shape_Extents& s) {
  switch (s.rank) {
    case 1:
      return Allocate(a, {s.extent[0]}, s.first_lower);
    case 2:
      return Allocate(a, {s.extent[0], s.extent[1]}, s.first_lower);
    default:
      return Allocate(a, {s.extent[0], s.extent[1], s.extent[2]}, s.first_lower);
  }
}

}  // namespace Data_Model
