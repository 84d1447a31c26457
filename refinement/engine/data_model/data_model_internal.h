// What the sources of the data model share: the extents of the shapes of
// the dynamic arrays.
#pragma once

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
