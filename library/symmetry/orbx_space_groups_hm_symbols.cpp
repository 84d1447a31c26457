// ORBX_Space_Groups: the Hermann-Mauguin symbol interpreter: the group of
// a symbol as a user types it, by the rules of each crystal family.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "orbx_space_groups_internal.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Hermann-Mauguin symbol interpreter
// ===========================================================================

void Reduce_Translations(int Count, int Centre_Flag, std::span<Real_Vector3> Vectors,
                         int* Centre_Code) {
  // A count larger than the span is cut to its size, so the loop stays inside Vectors.
  const int n = std::min<int>(Count, static_cast<int>(Vectors.size()));
  for (int k = 0; k < n; ++k)
    Vectors[static_cast<std::size_t>(k)] = Reduced_Into_Cell(Vectors[static_cast<std::size_t>(k)]);
  // The flag of the family rules becomes the group's code: 1 (acentric) gives 1, and 0 (inversion
  // at the origin) gives 2.
  if (Centre_Code) *Centre_Code = 2 - Centre_Flag;
}

namespace {

// The working records of the family rules.
struct HM_Work {
  // Rows are directions and columns are character positions. Unused cells must hold blanks, which
  // the rules test for, so the caller fills the table before reading a symbol.
  HM_Table S{};
  char lattice = 'P';
  int directions = 0;  // directions read, 1..3
  int C = 1;           // 1 acentric, 0 centric with the inversion at the origin
  int count = 1;
  std::array<Symmetry_Operator, Max_Reduced_Operators> ops{};
  // The second generator of the coset step.
  Int_Matrix3 M{};
  Real_Vector3 s{};
  // Directions and positions count from 1 here, as operators do in op, rot and tr. Operator 1 is
  // the identity.
  char at(int d, int p) const {
    return S[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(p - 1)];
  }
  Symmetry_Operator& op(int k) { return ops[static_cast<std::size_t>(k - 1)]; }
  Int_Matrix3& rot(int k) { return op(k).Rotation; }
  Real_Vector3& tr(int k) { return op(k).Translation; }
};

// A rotation of the family rules from its text, read once.
Int_Matrix3 Rule_Rotation(std::string_view text) {
  // The result is returned by value, because a later emplace_back may move the stored matrices.
  static std::vector<std::pair<std::string, Int_Matrix3>> read;
  for (const auto& [t, r] : read)
    if (t == text) return r;
  read.emplace_back(text, Rotation_From_Text(text));
  return read.back().second;
}

// Translations here are sums of halves and quarters, so this margin only absorbs rounding when a
// sum is compared with 0 or 1.
constexpr float Tol_HM = 2.0e-4f;

Int_Matrix3 Two_Fold(int axis) {  // +1 at the axis, -1 elsewhere
  Int_Matrix3 m{};
  for (int i = 0; i < 3; ++i)
    m[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = i == axis - 1 ? 1 : -1;
  return m;
}
// Negating the two-fold matrix gives the plane normal to the same axis: for axis 3, diag(-1,-1,1)
// becomes diag(1,1,-1).
Int_Matrix3 Mirror(int axis) { return Negated(Two_Fold(axis)); }

// The translation of a plane letter of direction d on operator t.
void Glide_Translation(char c, int d, int centre, Real_Vector3& t, bool& d_glide) {
  // A plane normal to d glides within itself, so component d stays untouched: N with d = 3 gives
  // (1/2,1/2,0).
  auto others = [&](float v) {
    for (int i = 1; i <= 3; ++i)
      if (i != d) t[static_cast<std::size_t>(i - 1)] = v;
  };
  // Components are assigned, not added, so a screw part already stored along another axis
  // survives. M and all other characters reach the default and add nothing.
  switch (c) {
    case 'A':
      t[0] = 0.5f;
      break;
    case 'B':
      t[1] = 0.5f;
      break;
    case 'C':
      t[2] = 0.5f;
      break;
    case 'N':
      others(0.5f);
      break;
    case 'D':
      // An acentric group takes the quarter along all three axes, a centric one only within the
      // plane. The caller must therefore have settled the centre flag before this call.
      if (centre == 1)
        t = {0.25f, 0.25f, 0.25f};
      else
        others(0.25f);
      d_glide = true;
      break;
    default:
      break;
  }
}

// Builds the identity and one more operator. For "P 21/c", moved to direction 2 by the caller, the
// screw gives y = 1/2 and the letter C gives z = 1/2, so operator 2 is the two-fold along b with
// (0,1/2,1/2). The slash has already set C to 0, so the inversion supplies the plane.
void Monoclinic_Rule(HM_Work& w) {
  w.count = 2;
  // The unique axis is the first direction, searched from c back to a, that does not begin with
  // "1".
  const int u = w.at(3, 1) != '1' ? 3 : w.at(2, 1) != '1' ? 2 : 1;
  w.rot(2) = w.at(u, 1) == '2' ? Two_Fold(u) : Mirror(u);
  Real_Vector3& t = w.tr(2);
  t = {0.0f, 0.0f, 0.0f};
  bool unused = false;
  for (int d = 1; d <= 3; ++d) {
    if (w.at(d, 1) == '2' && w.at(d, 2) == '1') t[static_cast<std::size_t>(d - 1)] = 0.5f;
    for (int p = 1; p <= 4; ++p)
      if (w.at(d, p) != 'D') Glide_Translation(w.at(d, p), d, 0, t, unused);
  }
}

// Operators 2 to 4 belong to directions a, b and c. The symbol fixes only part of each
// translation; the rest is filled in so that the three operators close as a group, by separate
// rules for mm2, 222 and mmm types.
void Orthorhombic_Rule(HM_Work& w) {
  w.count = 4;
  const bool any_two = w.at(1, 1) == '2' || w.at(2, 1) == '2' || w.at(3, 1) == '2';
  // Three planes without a two-fold axis imply the inversion. Two-fold axes then stand in for the
  // planes, and C must change before the glide letters are read, because D depends on it.
  if (!any_two) w.C = 0;
  for (int d = 1; d <= 3; ++d)
    w.rot(d + 1) = !any_two || w.at(d, 1) == '2' ? Two_Fold(d) : Mirror(d);
  bool d_glide = false;
  std::array<int, 3> mirror_flags{};
  for (int d = 1; d <= 3; ++d) {
    Real_Vector3& t = w.tr(d + 1);
    if (w.at(d, 1) == '2' && w.at(d, 2) == '1') t[static_cast<std::size_t>(d - 1)] = 0.5f;
    for (int p = 1; p <= 4; ++p) {
      Glide_Translation(w.at(d, p), d, w.C, t, d_glide);
      if (w.at(d, p) == 'M') mirror_flags[static_cast<std::size_t>(d - 1)] = 1;
    }
  }
  auto T = [&](int op, int i) -> float& { return w.tr(op)[static_cast<std::size_t>(i - 1)]; };
  auto is_rotation = [&](int op) { return ORBX_Vector_Algebra::Determinant_Int3(w.rot(op)) == 1; };
  // With a d glide the quarter translations are complete as read, and the half-based completion
  // below would spoil them.
  if (d_glide) return;
  const bool any_mirror = !is_rotation(2) || !is_rotation(3) || !is_rotation(4);
  if (w.C == 1 && any_mirror) {
    // r is the direction of the two-fold axis; the other two operators are the planes.
    const int r = is_rotation(4) ? 3 : is_rotation(3) ? 2 : 1;
    const bool m_then_n = (w.at(1, 1) == 'M' && w.at(2, 1) == 'N') ||
                          (w.at(2, 1) == 'M' && w.at(3, 1) == 'N') ||
                          (w.at(3, 1) == 'M' && w.at(1, 1) == 'N');
    for (int i = 1; i <= 3; ++i) {
      const float sum = T(2, i) + T(3, i) + T(4, i);
      // Two of the operators multiply to the third, so with halves each component must add up to a
      // whole number over the three.
      if (std::fabs(sum) <= Tol_HM || std::fabs(sum - 1.0f) <= Tol_HM) continue;
      if (m_then_n) {
        // With M followed cyclically by N, one operator takes the missing half. In "P m n 21" the
        // x sum is 1/2, so operator 4 becomes (1/2,0,1/2).
        T(i == 1 ? 4 : i == 2 ? 2 : 3, i) = 0.5f;
      } else {
        // Otherwise both planes take the half and the axis keeps its place. In "P n a 21" the x
        // and y sums are 1/2, so the planes end as (1/2,1/2,1/2) and (1/2,1/2,0), while the axis
        // stays (0,0,1/2).
        for (int op = 2; op <= 4; ++op)
          if (op != r + 1) T(op, i) = 0.5f;
      }
    }
  } else if (w.C == 1) {
    // q is half the number of screw axes: 0, 1/2, 1 or 3/2. Each case places the axes so that they
    // do not all meet in one point.
    const float q = T(2, 1) + T(3, 2) + T(4, 3);
    if (std::fabs(q) < Tol_HM) {
    } else if (q > 1.0f) {
      // Three screws, as in "P 21 21 21": the translations become (1/2,1/2,0), (0,1/2,1/2) and
      // (1/2,0,1/2).
      T(2, 2) = T(3, 3) = T(4, 1) = 0.5f;
    } else if (q > 0.5f) {
      // Two screws: the flag marks the direction without one. For "P 21 21 2" it is z4, and both
      // screws get (1/2,1/2,0).
      const bool z2 = std::fabs(T(2, 1)) < 1.0e-6f, z3 = std::fabs(T(3, 2)) < 1.0e-6f,
                 z4 = std::fabs(T(4, 3)) < 1.0e-6f;
      if (z2) T(3, 3) = T(4, 2) = 0.5f;
      if (z3) T(4, 1) = T(2, 3) = 0.5f;
      if (z4) T(2, 2) = T(3, 1) = 0.5f;
    } else {
      // One screw: for "P 2 2 21" n4 holds, and the two-fold along b moves to z = 1/2.
      const bool n2 = std::fabs(T(2, 1)) >= Tol_HM, n3 = std::fabs(T(3, 2)) >= Tol_HM,
                 n4 = std::fabs(T(4, 3)) >= Tol_HM;
      if (n2) T(4, 1) = 0.5f;
      if (n3) T(2, 2) = 0.5f;
      if (n4) T(3, 3) = 0.5f;
    }
  } else {
    auto fold = [](float v) { return std::fabs(v - 1.0f) <= Tol_HM ? 0.0f : v; };
    // The letters gave each operator only the components across its axis. The one along it is the
    // sum of the other two operators' components, with 1 folded to 0. "P n m a" gives
    // (1/2,1/2,1/2), (0,1/2,0) and (1/2,0,1/2).
    T(2, 1) = fold(T(3, 1) + T(4, 1));
    T(3, 2) = fold(T(2, 2) + T(4, 2));
    T(4, 3) = fold(T(2, 3) + T(3, 3));
    // Index of the axis the centring letter belongs to; npos for P, I, F and R.
    const std::size_t own = std::string_view("ABC").find(w.lattice);
    const int m = mirror_flags[0] + mirror_flags[1] + mirror_flags[2];
    bool shift = false;
    Real_Vector3 v = {0.25f, 0.25f, 0.25f};
    if (w.lattice == 'I') {
      shift = m == 2;
    } else if (own != std::string_view::npos) {
      shift = (m == 1 || m == 2) && mirror_flags[own] == 0;
      v[own] = 0.0f;
    }
    if (shift)
      for (int op = 1; op <= 4; ++op) {
        const Real_Vector3 rv = Product(w.rot(op), v);
        for (int i = 1; i <= 3; ++i) {
          float& x = T(op, i);
          // Moving the origin by v changes a translation t to t + v - Rv. The identity is
          // unchanged, since Rv equals v.
          x += v[static_cast<std::size_t>(i - 1)] - rv[static_cast<std::size_t>(i - 1)];
          if (x > 1.0f) x -= 1.0f;
          if (x < 0.0f) x += 1.0f;
        }
      }
  }
}

// (M, s) applied after operators 1..n: operators n+1..2n.
void Coset_Step(HM_Work& w, int n) {
  // The generator is copied first. Operators 1..n must be complete; operator 1 is the identity, so
  // slot n+1 receives (M, s) itself.
  const Symmetry_Operator g = {w.M, w.s};
  for (int k = 1; k <= n; ++k) w.op(n + k) = Operator_Product(g, w.op(k));
}

// The product a.b of two operators of the work arrays, into slot c.
void Product_Into(HM_Work& w, int a, int b, int c) { w.op(c) = Operator_Product(w.op(a), w.op(b)); }

// Operator 2 is the four-fold generator, operators 3 and 4 its powers, and the coset step adds 5
// to 8 from the second and third directions. Those four are computed even when count is 4, where
// they simply lie beyond the reduced set.
void Tetragonal_Rule(HM_Work& w) {
  w.count = w.directions == 3 ? 8 : 4;
  Real_Vector3& t = w.tr(2);
  t = {0.0f, 0.0f, 0.0f};
  if (w.at(1, 1) == '-') {
    w.rot(2) = Rule_Rotation("y,-x,-z");
  } else {
    w.rot(2) = Rule_Rotation("-y,x,z");
    const char screw = w.at(1, 2);
    if (screw == '1') t[2] = 0.25f;
    if (screw == '2') t[2] = 0.5f;
    if (screw == '3') t[2] = 0.75f;
    // "4/n" has its N at position 3 and "42/n" at position 4, since the screw digit shifts it by
    // one.
    if (w.at(1, 3) == 'N' || (w.at(1, 4) == 'N' && w.directions == 3)) t[0] = 0.5f;
    if (w.at(1, 4) == 'N' && w.directions == 1) t[1] = 0.5f;
    bool skip = false;
    // Body-centred 41 groups need an extra shift of the four-fold axis: (0,1/2,1/4) without a
    // centre. With the inversion at the origin it is (3/4,1/4,1/4) for "I 41/a" alone and
    // (1/4,3/4,1/4) when further directions follow.
    if (screw == '1' && w.lattice == 'I') {
      if (w.C == 1) {
        t[1] = 0.5f;
      } else {
        if (w.directions == 1)
          t = {0.75f, 0.25f, t[2]};
        else
          t = {0.25f, 0.75f, t[2]};
        skip = true;
      }
    }
    if (!skip &&
        (w.at(2, 2) == '1' || (w.at(1, 4) != 'N' && w.at(2, 1) == 'N' && w.at(3, 1) == 'M')))
      t[0] = t[1] = 0.5f;
  }
  // The powers carry the translation along, so operator 2 must be final here.
  Product_Into(w, 2, 2, 3);
  Product_Into(w, 2, 3, 4);
  const char s2 = w.at(2, 1), s3 = w.at(3, 1);
  w.s = {0.0f, 0.0f, 0.0f};
  auto glide_s = [&]() {
    if (s2 == 'C') w.s = {0.0f, 0.0f, 0.5f};
    if (s2 == 'N') w.s = {0.5f, 0.5f, 0.5f};
    if (s2 == 'B') w.s = {0.5f, 0.5f, 0.0f};
  };
  if (w.C == 1 && s2 == '2' && s3 == '2') {
    w.M = Rule_Rotation("y,x,-z");
    if (w.at(2, 2) == ' ' && w.lattice != 'I') {
      // The diagonal two-fold axis takes 1 - n/4 along c for a screw 4n: 41 gives 3/4 and 43 gives
      // 1/4.
      if (w.at(1, 2) == '1') w.s[2] = 0.75f;
      if (w.at(1, 2) == '2') w.s[2] = 0.5f;
      if (w.at(1, 2) == '3') w.s[2] = 0.25f;
    }
  } else if (w.C == 1 && s2 == '2') {
    w.M = Rule_Rotation("x,-y,-z");
    if (s3 == 'C') w.s[2] = 0.5f;
    if (s3 == 'D') {
      w.s[1] = 0.5f;
      w.s[2] = 0.25f;
    }
    // The glide normal to [1-10] of a C-centred cell ("C -4 2 b", "C -4 2 a",
    // the group -4 b 2 of the primitive cell): the two-fold along a moves by
    // half of a.
    if (w.lattice == 'C' && (s3 == 'A' || s3 == 'B')) w.s[0] = 0.5f;
    if (w.at(2, 2) == '1') w.s[0] = w.s[1] = 0.5f;
  } else if (w.C == 1 && s3 == '2') {
    w.M = Rule_Rotation("-x,y,z");
    if (s2 == 'C' || s2 == 'N') w.s[2] = 0.5f;
    if (s2 == 'N' || s2 == 'B') w.s[0] = w.s[1] = 0.5f;
  } else {
    w.M = Rule_Rotation("-x,y,z");
    glide_s();
    // This adds to the glide: "P 4/n n c" reaches x = 1/2 + 1/2 = 1, which is left for
    // Reduce_Translations at the end.
    if (w.C == 0 && (w.at(1, 3) == 'N' || w.at(1, 4) == 'N')) w.s[0] += 0.5f;
  }
  Coset_Step(w, 4);
}

// Serves both three-fold and six-fold symbols. The first direction gives the 3 or 6 operators
// about c; later directions, if present, double them through the coset step.
void Hexagonal_Rule(HM_Work& w) {
  w.count = 3;
  if (w.at(1, 1) == '6') {
    w.rot(2) = Rule_Rotation("x-y,x,z");
    static constexpr float sixths[5] = {1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f};
    const char c = w.at(1, 2);
    // A digit n moves by n/6 along c; a missing digit or a slash gives 0.
    w.tr(2) = {0.0f, 0.0f, c >= '1' && c <= '5' ? sixths[c - '1'] : 0.0f};
    for (int k = 3; k <= 6; ++k) {
      Product_Into(w, 2, k - 1, k);
      for (float& x : w.tr(k))
        if (x > 1.0f) x -= 1.0f;
    }
    w.count = 6;
    if (w.directions == 1) return;
  } else {
    // "-3" is the three-fold axis with an inversion, so only C changes. "-6" stays acentric and is
    // built below from a plane normal to c.
    if (w.at(1, 1) == '-' && w.at(1, 2) == '3') w.C = 0;
    w.rot(2) = Rule_Rotation("-y,x-y,z");
    const char c = w.at(1, 2);
    w.tr(2) = {0.0f, 0.0f, c == '1' ? 1.0f / 3.0f : c == '2' ? 2.0f / 3.0f : 0.0f};
    w.rot(3) = Rule_Rotation("-x+y,-x,z");
    float double_t = 2.0f * w.tr(2)[2];
    // For 32 the doubled step is 4/3, which folds to 1/3.
    if (double_t >= 1.0f) double_t -= 1.0f;
    w.tr(3) = {0.0f, 0.0f, double_t};
    if (w.directions == 1 && c != '6') return;
    if (c == '6') {
      w.count = 6;
      for (int k = 1; k <= 3; ++k) {
        w.rot(k + 3) = w.rot(k);
        // Reversing z turns copies of operators 1 to 3 into their products with the plane normal
        // to c.
        w.rot(k + 3)[2][2] = -1;
        w.tr(k + 3) = w.tr(k);
      }
      if (w.directions == 1) return;
    }
    // For "-6" a c glide puts that plane at z = 1/4. For a plain three-fold axis n is 3, and the
    // coset step overwrites these slots.
    if (w.at(2, 1) == 'C' || w.at(3, 1) == 'C')
      for (int k = 4; k <= 6; ++k) w.tr(k)[2] = 0.5f;
  }
  const int n = w.count;
  w.count = 2 * n;
  const char s2 = w.at(2, 1), s3 = w.at(3, 1);
  const float t2 = w.tr(2)[2];
  w.s = {0.0f, 0.0f, 0.0f};
  if (s2 == '1' && s3 == '2') {
    w.M = Rule_Rotation("-y,-x,-z");
    // 31 gives 2/3, and 32 gives 4/3 folded to 1/3.
    w.s[2] = 2.0f * t2 > 1.0f ? 2.0f * t2 - 1.0f : 2.0f * t2;
  } else if (s2 == '1') {
    w.M = Rule_Rotation("y,x,z");
    if (s3 == 'C') w.s[2] = 0.5f;
  } else if (s2 == '2') {
    w.M = Rule_Rotation("y,x,-z");
    w.s[2] = 2.0f * t2;
    if (w.at(1, 1) == '3' && (w.at(1, 2) == '1' || w.at(1, 2) == '2')) w.s[2] = 0.0f;
  } else {
    w.M = Rule_Rotation("-y,-x,z");
    if (s2 == 'C') w.s[2] = 0.5f;
  }
  Coset_Step(w, n);
}

// Starts from the two-fold axes along the cell edges, cycles them by the three-fold axis to 12
// operators, and doubles these with a diagonal operator. With two directions, as in "P 21 3", only
// the first 12 count.
void Cubic_Rule(HM_Work& w) {
  w.count = w.directions == 3 ? 24 : 12;
  const char s11 = w.at(1, 1), s12 = w.at(1, 2), s31 = w.at(3, 1);
  if (s11 != '2' && s11 != '4' && s11 != '-') w.C = 0;
  const float glide = s11 == 'N' ? 0.5f : s11 == 'D' ? 0.25f : 0.0f;
  for (int d = 1; d <= 3; ++d) {
    w.rot(d + 1) = Two_Fold(d);
    Real_Vector3& t = w.tr(d + 1);
    for (int i = 1; i <= 3; ++i) t[static_cast<std::size_t>(i - 1)] = i == d ? 0.0f : glide;
  }
  if ((s11 == 'A' || s31 == 'D' || s12 == '1' || s12 == '3') && w.lattice != 'F') {
    // The same arrangement as three screws that do not meet: (1/2,1/2,0), (0,1/2,1/2) and
    // (1/2,0,1/2).
    w.tr(2)[0] = w.tr(2)[1] = 0.5f;
    w.tr(3)[1] = w.tr(3)[2] = 0.5f;
    w.tr(4)[0] = w.tr(4)[2] = 0.5f;
  }
  // Operators 5..12: the three-fold rotation (y,z,x) once and twice after
  // operators 1..4 (rows and translation components cycled).
  for (int k = 1; k <= 8; ++k) {
    // The loop must run upwards: steps 5 to 8 read slots that steps 1 to 4 have just written,
    // giving operators 9 to 12. Source and target slots never coincide.
    const Int_Matrix3& r = w.rot(k);
    const Real_Vector3& t = w.tr(k);
    w.rot(k + 4) = {r[1], r[2], r[0]};
    w.tr(k + 4) = {t[1], t[2], t[0]};
  }
  w.M = Rule_Rotation(s31 == '2' ? "y,x,-z" : "y,x,z");
  w.s = {0.0f, 0.0f, 0.0f};
  if (s31 == 'C') w.s[2] = 0.5f;
  if (s31 == 'N' || s12 == '2') w.s = {0.5f, 0.5f, 0.5f};
  // Later assignments win. "P 41 3 2" ends with (3/4,1/4,1/4) and "P 43 3 2" with (1/4,3/4,3/4).
  if (s31 == 'D' || s12 == '1' || s12 == '3') {
    w.s = {0.25f, 0.25f, 0.25f};
    if (s12 == '1' && w.lattice == 'P') w.s[0] = 0.75f;
    if (s12 == '1' && w.lattice == 'I') w.s[1] = w.s[2] = 0.75f;
    if (s12 == '3' && w.lattice == 'P') w.s[1] = w.s[2] = 0.75f;
  }
  Coset_Step(w, 12);
}

}  // namespace

// Splits the symbol into up to three directions, finds the crystal family from them, checks the
// table and lets one family rule fill the operators. Failures are reported through the symmetry
// error state, with Reduced_Count left at 1. Centre_Code is written only on success, while
// System_Index and Lattice_Symbol may already be set when validation fails.
void Group_From_HM_Symbol(int& System_Index, int& Centre_Code, int& Lattice_Index,
                          int& Reduced_Count, std::span<Int_Matrix3> Rotations,
                          std::span<Real_Vector3> Translations, std::string& Lattice_Symbol,
                          std::string_view HM_Symbol) {
  // Preparation.
  HM_Work w;
  std::string symbol = Cut_Text(Trim_Left(HM_Symbol), SpaceGroup_Record::HM_Symbol_Width);
  ORBX_Text::Upper_Case_InPlace(symbol);
  Reduced_Count = 1;
  Lattice_Index = 0;
  w.rot(1) = Identity3;
  for (auto& row : w.S) row.fill(' ');
  w.s = {0.0f, 0.0f, 0.0f};
  Reset_Symmetry_Error();
  // store writes Max_Reduced_Operators elements to both spans, so their size is checked first.
  if (!Arrays_Hold_A_Group(Rotations, Translations)) return;
  auto store = [&]() {
    for (std::size_t k = 0; k < static_cast<std::size_t>(Max_Reduced_Operators); ++k) {
      Rotations[k] = w.ops[k].Rotation;
      Translations[k] = w.ops[k].Translation;
    }
  };
  store();

  // The message names the symbol as given, in its field.
  auto wrong_symbol = [&]() {
    Set_Symmetry_Error(" Wrong space-group symbol: " +
                       ORBX_Kit::Padded_To_Width(HM_Symbol, SpaceGroup_Record::HM_Symbol_Width));
  };

  // Tokenising.
  int direction = -1, position = 0;
  bool previous = false;
  const std::string_view s = Trim_Right(symbol);
  for (char c : s) {
    if (c == ' ') {
      position = 0;
      previous = false;
      continue;
    }
    if (direction < 0) {
      const std::size_t p = std::string_view("PABCFIR").find(c);
      if (p == std::string_view::npos) {
        wrong_symbol();
        return;
      }
      static constexpr int codes[7] = {1, 2, 3, 4, 7, 5, 6};
      Lattice_Index = codes[p];
      w.lattice = c;
      direction = 0;
      continue;
    }
    // A new direction starts after a blank or straight after the lattice letter, so "P21/c" reads
    // like "P 21/c". Surplus directions and characters overwrite the last cell instead of running
    // past the table.
    if (!previous) direction = std::min(direction + 1, 3);
    position = std::min(position + 1, 4);
    w.S[static_cast<std::size_t>(direction - 1)][static_cast<std::size_t>(position - 1)] = c;
    if (c == '/') w.C = 0;
    previous = true;
  }
  if (direction < 0) {
    wrong_symbol();
    return;
  }
  if (direction == 0) {  // a lattice letter alone names no group
    wrong_symbol();
    return;
  }
  w.directions = direction;

  // Crystal system and lattice symbol.
  const std::string L(1, w.lattice);
  int family = 0;
  // The position loop is outermost, so the leading digit wins over a screw digit: "P 63" stops at
  // the 6 and "P 43 2 1" at the 4. A 3 in the second direction is tested first, which makes "P 43
  // 3 2" cubic.
  for (int p = 1; p <= 4 && family == 0; ++p) {
    if (w.at(2, p) == '3') {
      System_Index = 7;
      family = 6;
      Lattice_Symbol = "c" + L;
    } else if (w.at(1, p) == '3') {
      System_Index = 5;
      family = 5;
      Lattice_Symbol = "h" + L;
    } else if (w.at(1, p) == '6') {
      System_Index = 6;
      family = 5;
      Lattice_Symbol = "hP";
    } else if (w.at(1, p) == '4') {
      System_Index = 4;
      family = 4;
      Lattice_Symbol = "t" + L;
    }
  }
  if (family == 0) {
    if (direction < 2) {
      if (w.at(1, 1) == '1' || w.at(1, 1) == '-') {
        System_Index = 1;
        family = 1;
        Lattice_Symbol = "a" + L;
      } else {
        System_Index = 2;
        family = 2;
        Lattice_Symbol = "m" + L;
        // A short monoclinic symbol means unique axis b, so "P 21/c" is rewritten as "P 1 21/c 1".
        // The row must be copied before it is cleared.
        w.S[1] = w.S[0];
        w.S[0].fill(' ');
        w.S[0][0] = '1';
        w.S[2][0] = '1';
      }
    } else {
      System_Index = 3;
      family = 3;
      Lattice_Symbol = "o" + L;
      // A "1" in either of the first two directions marks a full monoclinic symbol, such as "P 1 2
      // 1" or "P 1 1 2".
      if (w.at(1, 1) == '1' || w.at(2, 1) == '1') {
        System_Index = 2;
        family = 2;
        Lattice_Symbol = "m" + L;
        // A symbol whose three directions are all "1" names the group of
        // the identity alone.
        if (w.at(1, 1) == '1' && w.at(2, 1) == '1' && w.at(3, 1) == '1' && w.at(1, 2) == ' ' &&
            w.at(2, 2) == ' ' && w.at(3, 2) == ' ') {
          System_Index = 1;
          family = 1;
          Lattice_Symbol = "a" + L;
        }
      }
    }
  }

  // Validation.
  Check_HM_Table(w.S);
  if (Symmetry_Error) return;

  // Lattice translations.
  Lattice_Centring_Vectors(L);
  if (Symmetry_Error) return;

  // Family rules.
  switch (family) {
    case 1:
      // The identity alone is the reduced set; for "-1" the centre flag supplies the inversion.
      if (w.at(1, 1) == '-') w.C = 0;
      break;
    case 2:
      Monoclinic_Rule(w);
      break;
    case 3:
      Orthorhombic_Rule(w);
      break;
    case 4:
      Tetragonal_Rule(w);
      break;
    case 5:
      Hexagonal_Rule(w);
      break;
    case 6:
      Cubic_Rule(w);
      break;
    default:
      break;
  }
  Reduced_Count = w.count;
  // The operators must be copied out first, because the reduction works on the output translations
  // and not on the work record.
  store();
  Reduce_Translations(Reduced_Count, w.C, Translations, &Centre_Code);
}

}  // namespace ORBX_Space_Groups
