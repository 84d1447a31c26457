// ORBX_Propagation_Vectors: the group and star of a propagation vector.
//
// For a propagation vector K and a space group: the little group G_k (the
// operators whose rotation carries K onto a vector equivalent to K), the
// star of K (its distinct images, the arms), the co-set decomposition of the
// group with respect to G_k, and whether K is equivalent to -K; the listing
// of all this; and the equivalence tests of vectors for a lattice centring.
// Two vectors are equivalent when they differ by a vector of the reciprocal
// lattice of the centring.
//
// Conventions of this interface
// - Vectors are three single-precision reals in reciprocal-lattice units,
//   transformed as row vectors: k' = k R with the operator's integer
//   rotation R.  Translations never enter.
// - Operator numbers are 1-based positions in the group's operator list
//   (operator k is Operators[k-1]), as the listing shows them.
// - Nothing here reports an error: a lattice letter outside P, A, B, C, I, R,
//   F makes every comparison false.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "symmetry/orbx_space_groups.h"

namespace ORBX_Propagation_Vectors {

using Vector3 = std::array<float, 3>;

inline constexpr int Max_Gk_Operators = 192;
inline constexpr int Max_Arms = 48;
inline constexpr int Max_Coset_Operators = 48;

struct Kvector_Group {
  ORBX_Space_Groups::SpaceGroup_Record Parent_Group;  // an independent copy
  int Num_Gk_Ops = 0;                                 // at least 1 once built
  bool K_Equiv_Minus_K = false;
  // Gk_Ops[0 .. Num_Gk_Ops-1]: operator numbers of G_k, the identity first.
  std::array<int, Max_Gk_Operators> Gk_Ops{};
  // Coset_Ops[i]: the operator numbers that carry K onto arm i + 1 in the
  // order found, the one that first produced the arm first, 0 after the
  // last; Coset_Ops[0] is G_k itself in the order of Gk_Ops.
  std::array<std::array<int, Max_Coset_Operators>, Max_Arms> Coset_Ops{};
  int Num_Arms = 0;
  // Star_K[i]: arm i + 1, K R of the operator Coset_Ops[i][0] as computed
  // (not reduced into a zone); Star_K[0] is K.
  std::array<Vector3, Max_Arms> Star_K{};
};

// k1 - k2 is a vector of the reciprocal lattice of the centring given by the
// first non-blank character of `lattice` (either case): P always; A, B, C,
// I, R, F by their parity rules; any other letter never.  Integral within
// the library's comparison tolerance.
bool Kvector_Equivalent(const Vector3& k1, const Vector3& k2, std::string_view lattice);

// k and -k are equivalent: 2k is a vector of the reciprocal lattice.
bool Kvector_Opposite_Equivalent(const Vector3& k, std::string_view lattice);

// Replaces `result` by the group of K in `group`.  The reduced operators are
// examined (doubled by the inversion partners in a centrosymmetric group);
// the copies shifted by centring translations are not.
void Calc_Kvector_Group(const Vector3& K, const ORBX_Space_Groups::SpaceGroup_Record& group,
                        Kvector_Group& result);

// h equals (within 2e-4 in every component) the image k R of k under an
// operator of G_k, or, when `extended` is true, the group is not
// centrosymmetric at the origin and K is equivalent to -K, the image's
// opposite.  Images are not reduced by reciprocal-lattice vectors.
bool Kvector_Equivalent_In_Group(const Vector3& k, const Vector3& h, const Kvector_Group& group,
                                 std::optional<bool> extended = std::nullopt);

// The listing of the group on `unit` (6, the standard output, when absent).
void Write_Kvector_Group(const Kvector_Group& group, std::optional<int> unit = std::nullopt);

}  // namespace ORBX_Propagation_Vectors
