// Equivalence, multiplicity and systematic absence of reflections.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "orbx_hkl.h"
#include "orbx_hkl_internal.h"

namespace ORBX_Hkl {

namespace Detail {

// The text doubles only for a centre at the origin (code 2) and searches
// only the reduced set otherwise; but h R depends on the rotation alone,
// and a group whose centre lies off the origin (code 0, origin choice 1 of
// F d d d, F d -3 m, ...) lists its inversion products after the reduced
// set as well.  Its multiplicities would come out halved without the
// Friedel flag, and h and -h not equivalent.
bool Doubles(const SpaceGroup_Record& group, bool friedel) {
  return friedel || group.Centrosymmetry_Code != 1;
}

// Counts on Operators listing the reduced set first and its inversion products straight after.
// With Reduced_Count 4 and code 2 the first 8 operators are searched; a shorter table lowers the
// count, so indexing stays in range.
int Equivalence_Operator_Count(const SpaceGroup_Record& group) {
  const int n = (group.Centrosymmetry_Code != 1 ? 2 : 1) * group.Reduced_Count;
  return std::min(n, static_cast<int>(group.Operators.size()));
}

}  // namespace Detail

namespace {

// The overload is what sets the templates below apart: integer indices must match exactly, real
// ones within the tolerance of Equal_Vectors_Tol.
bool same(const Int3& a, const Int3& b) { return a == b; }
bool same(const Real3& a, const Real3& b) { return Equal_Vectors_Tol(a, b); }

template <class V>
V negated(const V& v) {
  return {-v[0], -v[1], -v[2]};
}

// Scans for an operator that carries h1 onto h2 and stops at the first. An absent friedel counts
// as false; -h is then still found where the inversion products are among the n operators.
template <class V>
bool equivalent(const V& h1, const V& h2, const SpaceGroup_Record& group,
                std::optional<bool> friedel) {
  const int n = Detail::Equivalence_Operator_Count(group);
  const bool with_mates = friedel.value_or(false);
  for (int i = 0; i < n; ++i) {
    const V h = Detail::times_rotation(h1, group.Operators[static_cast<std::size_t>(i)].Rotation);
    if (same(h, h2)) return true;
    if (with_mates && same(negated(h), h2)) return true;
  }
  return false;
}

// The distinct images of h under the reduced rotations (h' and -h' once),
// into list as far as it reaches; returns their number.
template <class V, class Rotations>
int distinct_images(const V& h, const Rotations& rotations, int reduced, std::span<V> list) {
  if (list.empty()) return 0;
  // h takes slot 0 unrotated and the loop starts at 1, so rotations(0) is never asked for: the
  // first operator has to be the identity.
  list[0] = h;
  int n = 1;
  // A full list ends the search without a signal, so the returned number can fall short of the
  // true one when the span is too small.
  for (int i = 1; i < reduced && n < static_cast<int>(list.size()); ++i) {
    const V hp = Detail::times_rotation(h, rotations(i));
    bool seen = false;
    for (int j = 0; j < n && !seen; ++j) {
      const V& e = list[static_cast<std::size_t>(j)];
      // Testing the negative too leaves one entry per pair, which callers then double. If a
      // twofold axis turns (1,0,0) into (-1,0,0), n stays 1 and doubling gives 2, not 4.
      seen = same(hp, e) || same(hp, negated(e));
    }
    if (!seen) list[static_cast<std::size_t>(n++)] = hp;
  }
  return n;
}

// The list is cleared before h is read, so h must not refer to one of its elements.
template <class V>
void equivalents(const V& h, const SpaceGroup_Record& group, bool friedel, int& n,
                 std::span<V> list) {
  const int reduced = std::min(group.Reduced_Count, static_cast<int>(group.Operators.size()));
  // Zeroes only the entries that could be filled: with 4 reduced operators and a list of 100, the
  // first 8 are cleared and the other 92 keep their contents.
  const std::size_t clear =
      std::min(list.size(), static_cast<std::size_t>(2 * std::max(reduced, 1)));
  std::fill(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(clear), V{});
  auto rotation = [&group](int i) -> const Int_Matrix3& {
    return group.Operators[static_cast<std::size_t>(i)].Rotation;
  };
  n = distinct_images(h, rotation, reduced, list);
  if (Detail::Doubles(group, friedel)) {
    // n grows inside the loop, so the number of images is fixed first. With m = 3, entries 3, 4
    // and 5 become the negatives of 0, 1 and 2, as far as the list reaches.
    const int m = n;
    for (int j = 0; j < m && n < static_cast<int>(list.size()); ++j)
      list[static_cast<std::size_t>(n++)] = negated(list[static_cast<std::size_t>(j)]);
  }
}

template <class V>
int multiplicity(const V& h, const SpaceGroup_Record& group, bool friedel) {
  std::array<V, ORBX_Space_Groups::Max_Reduced_Operators> images{};
  const int reduced = std::min({group.Reduced_Count, static_cast<int>(group.Operators.size()),
                                static_cast<int>(images.size())});
  auto rotation = [&group](int i) -> const Int_Matrix3& {
    return group.Operators[static_cast<std::size_t>(i)].Rotation;
  };
  // images holds at least as many entries as there are rotations to try, so the count is not cut
  // short here.
  const int n = distinct_images(h, rotation, std::max(reduced, 1), std::span<V>(images));
  return Detail::Doubles(group, friedel) ? 2 * n : n;
}

bool phase_is_integral(float p) { return std::abs(p - std::round(p)) <= Detail::Tolerance; }

// h is absent when an operator maps it onto itself yet shifts its phase by a fraction of a cycle.
// With translation (0,0,1/2) and a rotation that keeps (0,0,l), l = 3 gives p = 1.5, absent, while
// l = 2 gives 1, no condition.
template <class V>
bool absent(const V& h, const SpaceGroup_Record& group) {
  // Runs over the full Multiplicity, not the reduced set, because operators with the same rotation
  // can differ in translation and each may impose its own condition.
  const int n = std::min(group.Multiplicity, static_cast<int>(group.Operators.size()));
  for (int i = 0; i < n; ++i) {
    const Symmetry_Operator& op = group.Operators[static_cast<std::size_t>(i)];
    if (!same(Detail::times_rotation(h, op.Rotation), h)) continue;
    const float p = op.Translation[0] * static_cast<float>(h[0]) +
                    op.Translation[1] * static_cast<float>(h[1]) +
                    op.Translation[2] * static_cast<float>(h[2]);
    if (!phase_is_integral(p)) return true;
  }
  return false;
}

}  // namespace

bool Hkl_Equivalent_Int(const Int3& h1, const Int3& h2, const SpaceGroup_Record& group,
                        std::optional<bool> friedel) {
  return equivalent(h1, h2, group, friedel);
}
bool Hkl_Equivalent_Real(const Real3& h1, const Real3& h2, const SpaceGroup_Record& group,
                         std::optional<bool> friedel) {
  return equivalent(h1, h2, group, friedel);
}

void Hkl_Equivalents_Int(const Int3& h, const SpaceGroup_Record& group, bool friedel, int& n,
                         std::span<Int3> list) {
  equivalents(h, group, friedel, n, list);
}
void Hkl_Equivalents_Real(const Real3& h, const SpaceGroup_Record& group, bool friedel, int& n,
                          std::span<Real3> list) {
  equivalents(h, group, friedel, n, list);
}

int Hkl_Multiplicity(const Int3& h, const SpaceGroup_Record& group, bool friedel) {
  return multiplicity(h, group, friedel);
}
int Hkl_Multiplicity_Real(const Real3& h, const SpaceGroup_Record& group, bool friedel) {
  return multiplicity(h, group, friedel);
}

bool Hkl_Absent(const Int3& h, const SpaceGroup_Record& group) { return absent(h, group); }
bool Hkl_Absent_Real(const Real3& h, const SpaceGroup_Record& group) { return absent(h, group); }

// ---------------------------------------------------------------------------
// The same answers for many reflections of one group
// ---------------------------------------------------------------------------

Detail::Prepared_Group::Prepared_Group(const SpaceGroup_Record& group, bool friedel)
    : doubled(Doubles(group, friedel)), unit(Unit_Of_Group(group)) {
  // Gathers the translations under their distinct rotation, so Absent multiplies h by each
  // rotation once. A face-centred group of 192 operators with 48 rotations needs 48 products, not
  // 192.
  const int n = std::min(group.Multiplicity, static_cast<int>(group.Operators.size()));
  for (int i = 0; i < n; ++i) {
    const Symmetry_Operator& op = group.Operators[static_cast<std::size_t>(i)];
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&op](const Rotation_Class& c) { return c.R == op.Rotation; });
    if (it == classes.end()) {
      classes.push_back({op.Rotation, {}});
      // push_back may reallocate and invalidate the iterator, so it is taken afresh.
      it = classes.end() - 1;
    }
    it->translations.push_back(op.Translation);
  }
  // The cap matches the size of the images array in Multiplicity. Operator order is kept, since
  // distinct_images takes the first rotation as the identity.
  const int r = std::min({group.Reduced_Count, static_cast<int>(group.Operators.size()),
                          ORBX_Space_Groups::Max_Reduced_Operators});
  for (int i = 0; i < r; ++i)
    reduced.push_back(group.Operators[static_cast<std::size_t>(i)].Rotation);
}

bool Detail::Prepared_Group::Absent(const Int3& h) const {
  for (const Rotation_Class& c : classes) {
    // A rotation that moves h rules out its whole class in one test, whatever the translations.
    if (times_rotation(h, c.R) != h) continue;
    for (const Real3& t : c.translations) {
      const float p = t[0] * static_cast<float>(h[0]) + t[1] * static_cast<float>(h[1]) +
                      t[2] * static_cast<float>(h[2]);
      if (!phase_is_integral(p)) return true;
    }
  }
  return false;
}

// The Friedel choice was fixed at construction through doubled. Only members are read and images
// is local, so the slabs of Generate_Hkl_Sorted_Alloc_On can share one prepared group.
int Detail::Prepared_Group::Multiplicity(const Int3& h) const {
  std::array<Int3, ORBX_Space_Groups::Max_Reduced_Operators> images{};
  auto rotation = [this](int i) -> const Int_Matrix3& {
    return reduced[static_cast<std::size_t>(i)];
  };
  const int n = distinct_images(h, rotation, std::max(static_cast<int>(reduced.size()), 1),
                                std::span<Int3>(images));
  return doubled ? 2 * n : n;
}

}  // namespace ORBX_Hkl
