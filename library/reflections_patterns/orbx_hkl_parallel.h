// Reflection lists generated side by side: the index box is cut into slabs
// of h that the caller's threads generate, and the slabs are joined in
// order, so that the list is the one generated on a single thread.
#pragma once

#include <functional>
#include <string_view>

#include "orbx_hkl.h"

namespace ORBX_Hkl {

// Runs body(c) for every c of 0 .. count-1, in any order and on any of the
// caller's threads; it returns when all have run.
using Chunk_Runner = std::function<void(int count, const std::function<void(int)>& body)>;

// Generate_Hkl_Sorted_Alloc (sorted by sin(theta)/lambda), the slabs run by
// `run`: the same list to the bit.
void Generate_Hkl_Sorted_Alloc_On(const Chunk_Runner& run, const Cell_Type& cell,
                                  const SpaceGroup_Record& group, bool friedel, float value1,
                                  float value2, std::string_view code, int max_reflections,
                                  Reflection_Array& list);

}  // namespace ORBX_Hkl
