// Generation of reflection lists: the unique reflections of a group with
// their multiplicities, unsorted or sorted by sin(theta)/lambda, and every
// reflection of an index box.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "orbx_hkl.h"
#include "orbx_hkl_internal.h"
#include "orbx_hkl_parallel.h"

namespace ORBX_Hkl {

namespace {

// nint(2 a smax + 1), kept to a range whose boxes stay countable.
int index_maximum(float edge, float smax) {
  const float m = std::round(2.0f * edge * smax + 1.0f);
  if (!(m > -1.0e6f)) return 0;
  return static_cast<int>(std::min(m, 1.0e6f));
}

Int3 index_maxima(const Cell_Type& cell, float smax) {
  return {index_maximum(cell.lengths[0], smax), index_maximum(cell.lengths[1], smax),
          index_maximum(cell.lengths[2], smax)};
}

struct Range {
  float smin, smax;
};

Range s_range(float value1, float value2, std::string_view code) {
  const float lo = std::min(value1, value2), hi = std::max(value1, value2);
  if (!code.empty() && (code[0] == 'r' || code[0] == 'R'))
    return {1.0f / (2.0f * hi), 1.0f / (2.0f * lo)};
  return {lo, hi};
}

// Walks the unique reflections with h from h_first to h_last in generation
// order (h slowest, l fastest), giving each to take(h, s), until take
// returns false.
template <class Take>
void walk_slab(const Cell_Type& cell, const Detail::Prepared_Group& prepared, Range range,
               int h_first, int h_last, const Take& take) {
  const Int3 m = index_maxima(cell, range.smax);
  const Int3 lo = Detail::Index_Box_Lower(prepared.unit, m);
  for (int h = h_first; h <= h_last; ++h) {
    for (int k = lo[1]; k <= m[1]; ++k) {
      for (int l = lo[2]; l <= m[2]; ++l) {
        const Int3 hkl{h, k, l};
        if (h == 0 && k == 0 && l == 0) continue;
        const float s = Detail::length(hkl, cell);
        if (s > range.smax || s < range.smin) continue;
        // The unit test is cheaper than the absence test and both only
        // filter, so it comes first.
        if (Detail::In_Unit(hkl, prepared.unit) != hkl) continue;
        if (prepared.Absent(hkl)) continue;
        if (!take(hkl, s)) return;
      }
    }
  }
}

// The unique reflections with h from h_first to h_last in generation
// order, at most capacity of them.
std::vector<Reflection_Record> slab_reflections(const Cell_Type& cell,
                                                const Detail::Prepared_Group& prepared, Range range,
                                                int h_first, int h_last, std::size_t capacity) {
  std::vector<Reflection_Record> found;
  if (capacity == 0) return found;
  walk_slab(cell, prepared, range, h_first, h_last, [&](const Int3& hkl, float s) {
    if (found.size() == capacity) return false;
    found.push_back({hkl, prepared.Multiplicity(hkl), s});
    return true;
  });
  return found;
}

// The range of h of the index box.
std::pair<int, int> h_range(const Cell_Type& cell, const Detail::Prepared_Group& prepared,
                            Range range) {
  const Int3 m = index_maxima(cell, range.smax);
  return {Detail::Index_Box_Lower(prepared.unit, m)[0], m[0]};
}

// The unique reflections in generation order, at most capacity of them.
std::vector<Reflection_Record> unique_reflections(const Cell_Type& cell,
                                                  const SpaceGroup_Record& group, bool friedel,
                                                  Range range, std::size_t capacity) {
  const Detail::Prepared_Group prepared(group, friedel);
  const auto [first, last] = h_range(cell, prepared, range);
  return slab_reflections(cell, prepared, range, first, last, capacity);
}

// Ascending in s; equal values keep their order of generation.  Values of
// s that are all zero or positive sort by their bit patterns, whose order
// is theirs, in a stable radix sort of 11-bit digits; any other value
// takes the comparison sort.
std::vector<std::size_t> sorted_order(const std::vector<Reflection_Record>& r, bool no_sort) {
  std::vector<std::size_t> order(r.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (no_sort || r.size() < 2) return order;
  std::vector<std::uint32_t> key(r.size());
  bool plain = true;
  for (std::size_t i = 0; i < r.size(); ++i) {
    plain = plain && r[i].S >= 0.0f && !std::signbit(r[i].S) && std::isfinite(r[i].S);
    std::memcpy(&key[i], &r[i].S, sizeof(float));
  }
  if (!plain) {
    std::stable_sort(order.begin(), order.end(),
                     [&r](std::size_t a, std::size_t b) { return r[a].S < r[b].S; });
    return order;
  }
  constexpr int bits = 11;
  constexpr std::uint32_t mask = (1u << bits) - 1;
  std::vector<std::size_t> other(r.size());
  for (int shift = 0; shift < 32; shift += bits) {
    std::vector<std::size_t> start(mask + 2, 0);
    for (const std::uint32_t k : key) ++start[((k >> shift) & mask) + 1];
    if (start[((key[0] >> shift) & mask) + 1] == r.size()) continue;  // one digit: no move
    std::partial_sum(start.begin(), start.end(), start.begin());
    for (const std::size_t i : order) other[start[(key[i] >> shift) & mask]++] = i;
    order.swap(other);
  }
  return order;
}

Reflection_Sf_Record full_record(const Reflection_Record& r) {
  Reflection_Sf_Record f;
  f.H = r.H;
  f.Mult = r.Mult;
  f.S = r.S;
  return f;
}

}  // namespace

void Generate_Hkl_List(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                       float value1, float value2, int& count, std::span<Reflection_Record> list) {
  const auto found =
      unique_reflections(cell, group, friedel, s_range(value1, value2, "s"), list.size());
  std::copy(found.begin(), found.end(), list.begin());
  count = static_cast<int>(found.size());
}

namespace {

// H, Mult and S of the found reflections, in sorted order, into a caller's
// records; their other fields are left as they are.
template <class Record>
void sorted_into(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel, float value1,
                 float value2, std::string_view code, int& count, std::span<Record> list,
                 std::optional<bool> no_sort) {
  const auto found =
      unique_reflections(cell, group, friedel, s_range(value1, value2, code), list.size());
  const auto order = sorted_order(found, no_sort.value_or(false));
  for (std::size_t i = 0; i < order.size(); ++i) {
    list[i].H = found[order[i]].H;
    list[i].Mult = found[order[i]].Mult;
    list[i].S = found[order[i]].S;
  }
  count = static_cast<int>(found.size());
}

}  // namespace

void Generate_Hkl_Sorted(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                         float value1, float value2, std::string_view code, int& count,
                         std::span<Reflection_Record> list, std::optional<bool> no_sort) {
  sorted_into(cell, group, friedel, value1, value2, code, count, list, no_sort);
}

void Generate_Hkl_Sorted_Full(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                              float value1, float value2, std::string_view code, int& count,
                              std::span<Reflection_Sf_Record> list, std::optional<bool> no_sort) {
  sorted_into(cell, group, friedel, value1, value2, code, count, list, no_sort);
}

namespace {

void sorted_list(const std::vector<Reflection_Record>& found, bool no_sort,
                 Reflection_Array& list) {
  const auto order = sorted_order(found, no_sort);
  list = Reflection_Array{};
  list.Ref.reserve(found.size());
  for (const std::size_t i : order) list.Ref.push_back(full_record(found[i]));
  list.NRef = static_cast<int>(found.size());
}

}  // namespace

void Generate_Hkl_Sorted_Alloc(const Cell_Type& cell, const SpaceGroup_Record& group, bool friedel,
                               float value1, float value2, std::string_view code,
                               int max_reflections, Reflection_Array& list,
                               std::optional<bool> no_sort) {
  const auto capacity = static_cast<std::size_t>(std::max(max_reflections, 0));
  sorted_list(unique_reflections(cell, group, friedel, s_range(value1, value2, code), capacity),
              no_sort.value_or(false), list);
}

void Generate_Hkl_Sorted_Alloc_On(const Chunk_Runner& run, const Cell_Type& cell,
                                  const SpaceGroup_Record& group, bool friedel, float value1,
                                  float value2, std::string_view code, int max_reflections,
                                  Reflection_Array& list) {
  const auto capacity = static_cast<std::size_t>(std::max(max_reflections, 0));
  const Range range = s_range(value1, value2, code);
  const Detail::Prepared_Group prepared(group, friedel);
  // Plain names: the lambdas below use them, which clang 14 refuses for
  // structured bindings.
  const auto h_bounds = h_range(cell, prepared, range);
  const int first = h_bounds.first, last = h_bounds.second;
  // A fixed number of slabs (each of one h at least) whatever the threads:
  // the slabs count their reflections, then write them where the counts
  // put them, the list cut at the capacity; the list is held once.
  constexpr int Most_Slabs = 64;
  const int span = std::max(0, last - first + 1);
  const int slabs = capacity > 0 ? std::min(span, Most_Slabs) : 0;
  const auto slab_first = [&](int c) {
    return first + static_cast<int>(static_cast<long long>(span) * c / slabs);
  };
  std::vector<std::size_t> start(static_cast<std::size_t>(slabs) + 1, 0);
  if (slabs > 0)
    run(slabs, [&](int c) {
      std::size_t n = 0;
      walk_slab(cell, prepared, range, slab_first(c), slab_first(c + 1) - 1,
                [&](const Int3&, float) { return ++n < capacity; });
      start[static_cast<std::size_t>(c) + 1] = n;
    });
  for (int c = 0; c < slabs; ++c) start[c + 1] = std::min(capacity, start[c] + start[c + 1]);
  std::vector<Reflection_Record> found(start[static_cast<std::size_t>(slabs)]);
  if (slabs > 0)
    run(slabs, [&](int c) {
      std::size_t at = start[c];
      const std::size_t end = start[c + 1];
      if (at == end) return;
      walk_slab(cell, prepared, range, slab_first(c), slab_first(c + 1) - 1,
                [&](const Int3& hkl, float s) {
                  found[at++] = {hkl, prepared.Multiplicity(hkl), s};
                  return at < end;
                });
    });
  sorted_list(found, false, list);
}

namespace {

// Every non-absent reflection of the box, the index order[0] varying
// fastest, at most capacity of them.
std::vector<Reflection_Record> box_reflections(const Cell_Type& cell,
                                               const SpaceGroup_Record& group, float smin,
                                               float smax, std::size_t capacity,
                                               std::optional<Int3> order,
                                               std::optional<std::array<int, 6>> limits) {
  std::vector<Reflection_Record> found;
  const Int3 m = index_maxima(cell, smax);
  const std::array<int, 6> box =
      limits.value_or(std::array<int, 6>{-m[0], -m[1], -m[2], m[0], m[1], m[2]});
  Int3 o = order.value_or(Int3{3, 2, 1});
  for (int& i : o) i = std::clamp(i, 1, 3) - 1;
  // An order that names one index twice would leave another unset; such an
  // order falls back to the default.
  if (o[0] == o[1] || o[1] == o[2] || o[0] == o[2]) o = {2, 1, 0};
  const Detail::Prepared_Group prepared(group, false);
  Int3 hkl{};
  const int slow = o[2], middle = o[1], fast = o[0];
  // Counters wider than the limits, so that a limit of INT_MAX ends.
  using Wide = long long;
  for (Wide a = box[slow]; a <= box[slow + 3]; ++a) {
    hkl[slow] = static_cast<int>(a);
    for (Wide b = box[middle]; b <= box[middle + 3]; ++b) {
      hkl[middle] = static_cast<int>(b);
      for (Wide c = box[fast]; c <= box[fast + 3]; ++c) {
        hkl[fast] = static_cast<int>(c);
        if (hkl == Int3{0, 0, 0}) continue;
        const float s = Detail::length(hkl, cell);
        if (s > smax || s < smin) continue;
        if (prepared.Absent(hkl)) continue;
        if (found.size() >= capacity) return found;
        found.push_back({hkl, prepared.Multiplicity(hkl), s});
      }
    }
  }
  return found;
}

}  // namespace

void Generate_Hkl_Box_List(const Cell_Type& cell, const SpaceGroup_Record& group, float smin,
                           float smax, int& count, std::span<Reflection_Record> list,
                           std::optional<Int3> order, std::optional<std::array<int, 6>> limits) {
  const auto found = box_reflections(cell, group, smin, smax, list.size(), order, limits);
  std::copy(found.begin(), found.end(), list.begin());
  count = static_cast<int>(found.size());
}

void Generate_Hkl_Box(const Cell_Type& cell, const SpaceGroup_Record& group, float smin, float smax,
                      Reflection_Array& list, std::optional<Int3> order,
                      std::optional<std::array<int, 6>> limits) {
  list = Reflection_Array{};
  const Int3 m = index_maxima(cell, smax);
  // The capacity of the text, (2Hm+1)(2Km+1)(2Lm+1), whether or not limits
  // are given; the records are gathered as found rather than reserved.
  const std::uint64_t capacity = static_cast<std::uint64_t>(2 * m[0] + 1) *
                                 static_cast<std::uint64_t>(2 * m[1] + 1) *
                                 static_cast<std::uint64_t>(2 * m[2] + 1);
  const auto found =
      box_reflections(cell, group, smin, smax, static_cast<std::size_t>(capacity), order, limits);
  list.Ref.reserve(found.size());
  for (const Reflection_Record& r : found) list.Ref.push_back(full_record(r));
  list.NRef = static_cast<int>(found.size());
}

}  // namespace ORBX_Hkl
