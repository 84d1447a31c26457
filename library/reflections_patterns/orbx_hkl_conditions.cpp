// The integral, zonal and serial reflection conditions of a group, found
// by testing: a condition holds when every reflection of its zone that it
// forbids is systematically absent.
#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <string>

#include "orbx_hkl.h"
#include "orbx_hkl_internal.h"

namespace ORBX_Hkl {

namespace {

// The conditions of the International Tables (Vol. A, section 2.2.13), in
// the wording and numbering of the listings; rows 1-6 integral, 7-39
// zonal, 40-58 serial.
constexpr std::array<std::string_view, Condition_Count> Condition_Table = {
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

// Shared by the whole module: Fill_Condition_Texts writes it once and Condition_Texts hands out a
// reference to it.
std::array<std::string, Condition_Count> Texts;
bool Texts_Filled = false;

// The largest modulus tested below is 6, so a single free index running over -6..6 meets each
// residue of 2, 3, 4 and 6. A box of three free indices holds 13 * 13 * 13 = 2197 reflections.
constexpr int Free_Index = 6;  // free indices of a zone run over -6..6

// A zone: the reflection of the free indices (i, j) or (i, j, k).
using Zone2 = std::function<Int3(int, int)>;
using Forbidden = std::function<bool(const Int3&)>;

// The comparison is with 0 and not with 1 because the remainder of a negative odd number is -1: -3
// % 2 gives -1.
bool odd(int n) { return n % 2 != 0; }
bool not_multiple(int n, int m) { return n % m != 0; }

// Whether every reflection a row forbids is absent (the forbidden ones
// given in turn to the visitor); those of a row that holds are added to
// explained when given.
bool holds(const SpaceGroup_Record& group,
           const std::function<void(const std::function<void(const Int3&)>&)>& forbidden_ones,
           std::set<Int3>* explained) {
  // Starts true and can only fall, so a visitor that is never called leaves the row holding. A
  // row's test therefore has to forbid at least one reflection of its zone, as those of the tables
  // below do.
  bool all = true;
  std::vector<Int3> seen;
  forbidden_ones([&](const Int3& h) {
    // The loops that feed this visitor cannot be stopped from here, so after the first reflection
    // that is present the remaining visits return at once and spare the absence test.
    if (!all) return;
    if (!Hkl_Absent(h, group)) all = false;
    // Collected apart from explained, since a later reflection may still fail the row.
    if (explained) seen.push_back(h);
  });
  // All or nothing: a row that fails adds none of its reflections, not even the absent ones. The
  // set absorbs reflections that several rows forbid.
  if (all && explained) explained->insert(seen.begin(), seen.end());
  return all;
}

// Every forbidden reflection of the zone is absent (and there is one).
bool holds_2(const SpaceGroup_Record& group, const Zone2& zone, const Forbidden& forbidden,
             std::set<Int3>* explained) {
  return holds(
      group,
      [&](const std::function<void(const Int3&)>& visit) {
        // The pair (i, j) runs over 13 * 13 = 169 values, but the indices the zone builds from it
        // can be larger: -2i reaches 12.
        for (int i = -Free_Index; i <= Free_Index; ++i)
          for (int j = -Free_Index; j <= Free_Index; ++j)
            if (const Int3 h = zone(i, j); forbidden(h)) visit(h);
      },
      explained);
}

bool holds_3(const SpaceGroup_Record& group, const Forbidden& forbidden,
             std::set<Int3>* explained) {
  return holds(
      group,
      [&](const std::function<void(const Int3&)>& visit) {
        for (int h = -Free_Index; h <= Free_Index; ++h)
          for (int k = -Free_Index; k <= Free_Index; ++k)
            for (int l = -Free_Index; l <= Free_Index; ++l)
              if (const Int3 r{h, k, l}; forbidden(r)) visit(r);
      },
      explained);
}

bool holds_1(const SpaceGroup_Record& group, int axis, const std::function<bool(int)>& forbidden,
             std::set<Int3>* explained) {
  return holds(
      group,
      [&](const std::function<void(const Int3&)>& visit) {
        for (int n = -Free_Index; n <= Free_Index; ++n) {
          // Only the index along the axis is set. The origin n = 0 is visited too, but it is a
          // multiple of every modulus, so the tests of Serial_Rows never forbid it.
          Int3 h{0, 0, 0};
          h[axis] = n;
          if (forbidden(n)) visit(h);
        }
      },
      explained);
}

// The result is a view into the caller's characters and must not outlive them; line ends and names
// of crystal systems are trimmed with it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Switches that decide which rows of the zonal and serial tables are tried for a group. More than
// one can be true, since they are read from three different fields of the record.
struct Systems {
  bool monoclinic, orthorhombic, tetragonal, cubic, hexagonal_family, six_over_m;
};

Systems systems_of(const SpaceGroup_Record& group) {
  // Trimmed because the names are compared whole below. Cubic goes by its first five characters
  // only, and six_over_m by the first three of the Laue symbol, so that 6/mmm counts as well as
  // 6/m.
  const std::string_view system = trimmed(group.Crystal_System);
  return {system == "Monoclinic",
          system == "Orthorhombic",
          system == "Tetragonal",
          system.substr(0, 5) == "Cubic",
          !group.Lattice_Symbol.empty() && group.Lattice_Symbol[0] == 'h',
          std::string_view(group.Laue_Class).substr(0, 3) == "6/m"};
}

// Zones of the zonal rows.
Int3 zone_0kl(int i, int j) { return {0, i, j}; }
Int3 zone_h0l(int i, int j) { return {i, 0, j}; }
Int3 zone_hk0(int i, int j) { return {i, j, 0}; }
Int3 zone_hhl(int i, int j) { return {i, i, j}; }
Int3 zone_h_mh_l(int i, int j) { return {i, -i, j}; }
Int3 zone_hkk(int i, int j) { return {i, j, j}; }
Int3 zone_hk_mk(int i, int j) { return {i, j, -j}; }
Int3 zone_hkh(int i, int j) { return {i, j, i}; }
// The plain h stands in the third place here, so the test of row 39 reads h[2] where that of row
// 37 reads h[0].
Int3 zone_mh_kh(int i, int j) { return {-i, j, i}; }

}  // namespace

void Fill_Condition_Texts() {
  if (Texts_Filled) return;
  for (int i = 0; i < Condition_Count; ++i) {
    std::string t(Condition_Table[static_cast<std::size_t>(i)]);
    // Pads each text with blanks to the fixed length; a text longer than that would be cut.
    t.resize(Condition_Text_Length, ' ');
    Texts[static_cast<std::size_t>(i)] = t;
  }
  Texts_Filled = true;
}

const std::array<std::string, Condition_Count>& Condition_Texts() {
  Fill_Condition_Texts();
  return Texts;
}

// Tries the six centring tests on the full index box, whatever the crystal system, and returns the
// numbers of the rows that hold in ascending order. With explained given, the reflections those
// rows forbid are added to it.
std::vector<int> Detail::Integral_Rows(const SpaceGroup_Record& group, std::set<Int3>* explained) {
  // The position gives the row number, i + 1, so the order must stay that of the condition table.
  // Row 5 forbids mixed parity: 1 1 0 is forbidden, 1 1 1 is not. Where it holds, rows 1 to 3 hold
  // too, because an odd sum of two indices means mixed parity; row 4 does not follow, as 1 1 1 has
  // the odd sum 3.
  const Forbidden tests[6] = {
      [](const Int3& h) { return odd(h[0] + h[1]); },
      [](const Int3& h) { return odd(h[1] + h[2]); },
      [](const Int3& h) { return odd(h[0] + h[2]); },
      [](const Int3& h) { return odd(h[0] + h[1] + h[2]); },
      [](const Int3& h) { return !(odd(h[0]) == odd(h[1]) && odd(h[1]) == odd(h[2])); },
      [](const Int3& h) { return not_multiple(-h[0] + h[1] + h[2], 3); }};
  std::vector<int> rows;
  for (int i = 0; i < 6; ++i)
    if (holds_3(group, tests[i], explained)) rows.push_back(i + 1);
  return rows;
}

// Runs through a table of zones and tests, trying only the rows whose switch fits the group. A row
// that is not tried is not reported and adds nothing to explained.
std::vector<int> Detail::Zonal_Rows(const SpaceGroup_Record& group, std::set<Int3>* explained) {
  const Systems s = systems_of(group);
  // The letters name the systems that are let in: m monoclinic, o orthorhombic, t tetragonal, c
  // cubic.
  const bool motc = s.monoclinic || s.orthorhombic || s.tetragonal || s.cubic;
  const bool oc = s.orthorhombic || s.cubic;
  const bool tc = s.tetragonal || s.cubic;
  auto l_odd = [](const Int3& h) { return odd(h[2]); };
  auto h_odd = [](const Int3& h) { return odd(h[0]); };
  auto k_odd = [](const Int3& h) { return odd(h[1]); };
  // The number is the 1-based row of the condition table. The rows stand in ascending order, which
  // the result takes over without a sort.
  struct Row {
    int number;
    bool tested;
    Zone2 zone;
    Forbidden forbidden;
  };
  // Conditions can include one another. Row 10 forbids 0 1 1 (sum 2) and allows 0 1 3 (sum 4); an
  // odd sum is never a multiple of 4, so where row 10 holds, row 9 holds as well. Rows 25 to 27
  // are tried for every group and repeat the tests of 28, 32 and 36, so a group that passes those
  // gets both numbers.
  const Row rows[] = {
      {7, motc, zone_0kl, k_odd},
      {8, motc, zone_0kl, l_odd},
      {9, motc, zone_0kl, [](const Int3& h) { return odd(h[1] + h[2]); }},
      {10, oc, zone_0kl, [](const Int3& h) { return not_multiple(h[1] + h[2], 4); }},
      {11, motc, zone_h0l, h_odd},
      {12, motc, zone_h0l, l_odd},
      {13, motc, zone_h0l, [](const Int3& h) { return odd(h[0] + h[2]); }},
      {14, oc, zone_h0l, [](const Int3& h) { return not_multiple(h[0] + h[2], 4); }},
      {15, motc, zone_hk0, h_odd},
      {16, motc, zone_hk0, k_odd},
      {17, motc, zone_hk0, [](const Int3& h) { return odd(h[0] + h[1]); }},
      {18, oc, zone_hk0, [](const Int3& h) { return not_multiple(h[0] + h[1], 4); }},
      {19, s.hexagonal_family, zone_h_mh_l, l_odd},
      {20, s.hexagonal_family, zone_0kl, l_odd},
      {21, s.hexagonal_family, zone_h0l, l_odd},
      {22, s.hexagonal_family, zone_hhl, l_odd},
      {23, s.hexagonal_family,
       [](int i, int j) {
         // The row is worded in four indices, -2h h h l. The third is minus the sum of the first
         // two, -(-2h + h) = h, and is left out here.
         return Int3{-2 * i, i, j};
       },
       l_odd},
      {24, s.hexagonal_family,
       [](int i, int j) {
         return Int3{i, -2 * i, j};
       },
       l_odd},
      {25, true, zone_hhl, l_odd},
      {26, true, zone_hkk, h_odd},
      {27, true, zone_hkh, k_odd},
      {28, tc, zone_hhl, l_odd},
      {29, tc, zone_hhl, [](const Int3& h) { return not_multiple(2 * h[0] + h[2], 4); }},
      {30, tc, zone_h_mh_l, l_odd},
      {31, tc, zone_h_mh_l, [](const Int3& h) { return not_multiple(2 * h[0] + h[2], 4); }},
      {32, s.cubic, zone_hkk, h_odd},
      {33, s.cubic, zone_hkk, [](const Int3& h) { return not_multiple(h[0] + 2 * h[1], 4); }},
      {34, s.cubic, zone_hk_mk, h_odd},
      {35, s.cubic, zone_hk_mk, [](const Int3& h) { return not_multiple(h[0] + 2 * h[1], 4); }},
      {36, s.cubic, zone_hkh, k_odd},
      {37, s.cubic, zone_hkh, [](const Int3& h) { return not_multiple(2 * h[0] + h[1], 4); }},
      {38, s.cubic, zone_mh_kh, k_odd},
      {39, s.cubic, zone_mh_kh, [](const Int3& h) { return not_multiple(2 * h[2] + h[1], 4); }}};
  std::vector<int> held;
  for (const Row& r : rows)
    if (r.tested && holds_2(group, r.zone, r.forbidden, explained)) held.push_back(r.number);
  return held;
}

// Tests the reflections along one axis at a time. Each entry may stand for two rows, and both
// numbers are returned when its test holds.
std::vector<int> Detail::Serial_Rows(const SpaceGroup_Record& group, std::set<Int3>* explained) {
  const Systems s = systems_of(group);
  const bool motc = s.monoclinic || s.orthorhombic || s.tetragonal || s.cubic;
  // Tetragonal is left out because row 49 makes the same test along the third axis for it; a cubic
  // group is tried on both rows.
  const bool moc = s.monoclinic || s.orthorhombic || s.cubic;
  const bool tc = s.tetragonal || s.cubic;
  auto odd_n = [](int n) { return odd(n); };
  auto not4 = [](int n) { return not_multiple(n, 4); };
  auto not3 = [](int n) { return not_multiple(n, 3); };
  auto not6 = [](int n) { return not_multiple(n, 6); };
  struct Row {
    // Screw axes of opposite hand, such as 41 and 43, forbid the same reflections. Absences cannot
    // tell them apart, so both rows are given.
    std::vector<int> numbers;  // printed together
    bool tested;
    int axis;
    std::function<bool(int)> forbidden;
  };
  // The stronger condition brings the weaker ones with it. Where l = 6n holds, l = 1 to 5 are
  // absent, so the tests for l = 2n and l = 3n hold too, and a 6/m group with such an axis gets
  // rows 52 to 58 together.
  const Row rows[] = {{{40}, motc, 0, odd_n},
                      {{41}, s.cubic, 0, odd_n},
                      {{42, 43}, s.cubic, 0, not4},
                      {{44}, motc, 1, odd_n},
                      {{45}, s.cubic, 1, odd_n},
                      {{46, 47}, s.cubic, 1, not4},
                      {{48}, moc, 2, odd_n},
                      {{49}, tc, 2, odd_n},
                      {{50, 51}, tc, 2, not4},
                      {{52}, s.hexagonal_family, 2, odd_n},
                      {{53, 54}, s.hexagonal_family, 2, not3},
                      {{55, 56}, s.hexagonal_family && s.six_over_m, 2, not3},
                      {{57, 58}, s.hexagonal_family && s.six_over_m, 2, not6}};
  std::vector<int> held;
  for (const Row& r : rows)
    if (r.tested && holds_1(group, r.axis, r.forbidden, explained))
      held.insert(held.end(), r.numbers.begin(), r.numbers.end());
  // Keeps the result ascending even if the entries above are put in another order.
  std::sort(held.begin(), held.end());
  return held;
}

namespace {

// The zone h R = h of a rotation as the rows of an integer basis in
// echelon form (the first non-zero element of each row positive, in a
// column of its own, the rows by increasing column): the rows of the
// Hermite normal form of the small vectors of the zone.
std::vector<Int3> Zone_Basis(const Int_Matrix3& R) {
  // Starts from all vectors of the box -3..3 that the rotation leaves unchanged, then reduces them
  // column by column. For a two-fold axis along b these are 0 k 0 with k from -3 to 3, and the
  // basis is the single row 0 1 0.
  std::vector<Int3> rows;
  constexpr int reach = 3;
  for (int h = -reach; h <= reach; ++h)
    for (int k = -reach; k <= reach; ++k)
      for (int l = -reach; l <= reach; ++l) {
        const Int3 v{h, k, l};
        if (v != Int3{0, 0, 0} && Detail::times_rotation(v, R) == v) rows.push_back(v);
      }
  std::vector<Int3> basis;
  for (int column = 0; column < 3 && !rows.empty(); ++column) {
    // Euclid on the column: one row keeps the gcd, the others get 0 there.
    for (;;) {
      // The row with the smallest non-zero element in this column becomes the pivot. If there is
      // none, the column adds no row to the basis.
      auto pivot = rows.end();
      for (auto it = rows.begin(); it != rows.end(); ++it)
        if ((*it)[column] != 0 &&
            (pivot == rows.end() || std::abs((*it)[column]) < std::abs((*pivot)[column])))
          pivot = it;
      if (pivot == rows.end()) break;
      bool reduced = true;
      for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it == pivot || (*it)[column] == 0) continue;
        // The division truncates, so what is left is smaller in size than the pivot and the next
        // round finds a smaller one; that ends the loop. With 3 and 2 in the column, 3 - 1 * 2
        // leaves 1, then 2 - 2 * 1 leaves 0.
        const int q = (*it)[column] / (*pivot)[column];
        for (int c = 0; c < 3; ++c) (*it)[c] -= q * (*pivot)[c];
        if ((*it)[column] != 0) reduced = false;
      }
      if (!reduced) continue;
      // Copied before the erase, which would leave the iterator invalid. Either sign spans the
      // same zone, so the positive one is taken.
      Int3 p = *pivot;
      if (p[column] < 0) p = {-p[0], -p[1], -p[2]};
      basis.push_back(p);
      rows.erase(pivot);
      break;
    }
    // Repeated and dependent vectors have become zero by now. Dropping them lets the outer loop
    // stop as soon as nothing is left.
    std::erase_if(rows, [](const Int3& v) { return v == Int3{0, 0, 0}; });
  }
  // Rows later in the echelon are taken off the earlier ones, so that each
  // parameter stands alone in its own column.
  for (std::size_t j = 1; j < basis.size(); ++j) {
    // Finds the leading column of row j. The search ends because no row of the basis is zero.
    int column = 0;
    while (basis[j][column] == 0) ++column;
    for (std::size_t i = 0; i < j; ++i) {
      // With a leading element of 1 the earlier row gets 0 in this column: 1 1 0 less 0 1 0 gives
      // 1 0 0. Row j is zero left of its leading column, so columns treated before are not
      // disturbed.
      const int q = basis[i][column] / basis[j][column];
      for (int c = 0; c < 3; ++c) basis[i][c] -= q * basis[j][c];
    }
  }
  return basis;
}

// "h", "-2k", "+l" ...: a term of a sum, its sign written unless first.
std::string Term(int coefficient, char letter, bool first) {
  std::string t;
  if (coefficient < 0)
    t = "-";
  else if (!first)
    t = "+";
  // A coefficient of 1 or -1 is written as the letter alone. A zero must not come here, and
  // Sum_Text leaves those out.
  if (std::abs(coefficient) != 1) t += std::to_string(std::abs(coefficient));
  return t + letter;
}

std::string Sum_Text(const std::vector<std::pair<int, char>>& terms) {
  std::string s;
  // Whether a term is the first is judged by the text so far, so leading zeros leave no stray plus
  // sign: 0, 1, -2 with h, k, l gives "k-2l".
  for (const auto& [c, letter] : terms)
    if (c != 0) s += Term(c, letter, s.empty());
  return s.empty() ? "0" : s;
}

// The zone and condition texts of (R, t), empty when h.t is whole on the
// whole zone or t is no whole number of 24ths.
bool Condition_Texts_Of(const Int_Matrix3& R, const Real3& t, std::string& zone,
                        std::string& condition) {
  // The translation in whole 24ths, a unit that holds halves, thirds, quarters, sixths and eighths
  // exactly: 1/2 becomes 12, 1/3 becomes 8, 1/4 becomes 6. From here on the phases are integers.
  Int3 steps{};
  for (int i = 0; i < 3; ++i) {
    steps[i] = static_cast<int>(std::lround(24.0f * t[i]));
    // The difference is measured in 24ths, so the tolerance is scaled by the same factor.
    if (std::fabs(24.0f * t[i] - static_cast<float>(steps[i])) > 24.0f * Detail::Tolerance)
      return false;
  }
  const std::vector<Int3> basis = Zone_Basis(R);
  // Without a basis the rotation leaves only 0 0 0 unchanged, as the inversion does, and there is
  // no zone to describe.
  if (basis.empty()) return false;
  std::vector<char> letters;
  for (const Int3& b : basis) {
    int column = 0;
    while (b[column] == 0) ++column;
    // Each parameter is named after the leading column of its basis row. The rows 1 1 0 and 0 0 1
    // get h and l, which gives the zone text "(  h  h  l)".
    letters.push_back("hkl"[column]);
  }
  zone = "(";
  for (int c = 0; c < 3; ++c) {
    std::vector<std::pair<int, char>> terms;
    for (std::size_t j = 0; j < basis.size(); ++j) terms.push_back({basis[j][c], letters[j]});
    const std::string x = Sum_Text(terms);
    // Right-aligned in three characters like the zones of the fixed table; a longer sum gets one
    // blank before it.
    zone += std::string(x.size() < 3 ? 3 - x.size() : 1, ' ') + x;
  }
  zone += ")";
  // The phase of the zone's member sum p_j b_j is sum p_j (b_j.t): with the
  // numerators n_j of b_j.t in 24ths, sum n_j p_j must be a multiple of 24.
  std::vector<int> n;
  // Starting from 24 keeps g a divisor of 24, and a phase of 0 leaves it as it is.
  int g = 24;
  for (const Int3& b : basis) {
    // The second addition and remainder bring a negative sum into 0..23, since the remainder in
    // C++ takes the sign of the dividend.
    const int v = ((b[0] * steps[0] + b[1] * steps[1] + b[2] * steps[2]) % 24 + 24) % 24;
    n.push_back(v);
    g = std::gcd(g, v);
  }
  // Dividing the sum and 24 by g gives the smallest modulus. For the zone h h l and a translation
  // of 1/4 1/4 1/4 the numerators are 12 and 6, so g = 6, D = 4 and the condition reads 2h+l=4n. D
  // = 1 means that the operator forbids nothing in its zone.
  const int D = 24 / g;
  if (D == 1) return false;
  // Each coefficient modulo D nearest to 0, the first one positive (the
  // condition holds for -h as for h).
  std::vector<std::pair<int, char>> terms;
  int sign = 0;
  for (std::size_t j = 0; j < n.size(); ++j) {
    int m = n[j] / g;
    // A numerator of 18 with g = 6 gives m = 3, which becomes -1 modulo 4. Exactly half of D stays
    // positive.
    if (2 * m > D) m -= D;
    if (sign == 0 && m != 0) sign = m < 0 ? -1 : 1;
    terms.push_back({m, letters[j]});
  }
  // The sign is 1 or -1 here, never 0: with D above 1 at least one numerator is not zero, and its
  // coefficient stays non-zero after the shift.
  for (auto& term : terms) term.first *= sign;
  condition = Sum_Text(terms) + "=" + std::to_string(D) + "n";
  return true;
}

}  // namespace

// Finds the absences that no row of the fixed tables accounts for and describes them by operators
// of the group. The three row searches run first to fill explained; of the absences left over,
// operators are then chosen one by one, the one that covers the most first, until none are left or
// no operator helps.
std::vector<Detail::Operator_Condition> Detail::Operator_Conditions(
    const SpaceGroup_Record& group) {
  std::set<Int3> explained;
  Integral_Rows(group, &explained);
  Zonal_Rows(group, &explained);
  Serial_Rows(group, &explained);
  std::set<Int3> left;
  for (int h = -Free_Index; h <= Free_Index; ++h)
    for (int k = -Free_Index; k <= Free_Index; ++k)
      for (int l = -Free_Index; l <= Free_Index; ++l) {
        const Int3 r{h, k, l};
        // The lookup comes before the absence test, which is thus run only for reflections that
        // are not yet explained.
        if (r != Int3{0, 0, 0} && !explained.count(r) && Hkl_Absent(r, group)) left.insert(r);
      }
  std::vector<Operator_Condition> chosen;
  if (left.empty()) return chosen;
  // The reflections of the box each operator forbids.
  struct Candidate {
    // Points into the operators of the group, which the call does not change, so it stays valid
    // until the end.
    const Symmetry_Operator* op;
    std::vector<Int3> forbidden;
  };
  std::vector<Candidate> candidates;
  // Held to the number of operators stored, so that a larger count in the record cannot lead past
  // the end.
  const int n = std::min(group.Multiplicity, static_cast<int>(group.Operators.size()));
  for (int i = 0; i < n; ++i) {
    const Symmetry_Operator& op = group.Operators[static_cast<std::size_t>(i)];
    Candidate c{&op, {}};
    for (int h = -Free_Index; h <= Free_Index; ++h)
      for (int k = -Free_Index; k <= Free_Index; ++k)
        for (int l = -Free_Index; l <= Free_Index; ++l) {
          const Int3 r{h, k, l};
          // An operator can extinguish only reflections it maps onto themselves; for others the
          // phase says nothing about absence.
          if (r == Int3{0, 0, 0} || times_rotation(r, op.Rotation) != r) continue;
          const float p = op.Translation[0] * static_cast<float>(h) +
                          op.Translation[1] * static_cast<float>(k) +
                          op.Translation[2] * static_cast<float>(l);
          // Forbidden when the phase is not whole: a translation of 1/2 along the third axis gives
          // 1.5 for 0 0 3, which is forbidden, and 1.0 for 0 0 2, which is not.
          if (std::abs(p - std::round(p)) > Tolerance) c.forbidden.push_back(r);
        }
    if (!c.forbidden.empty()) candidates.push_back(std::move(c));
  }
  while (!left.empty()) {
    const Candidate* best = nullptr;
    std::size_t most = 0;
    for (const Candidate& c : candidates) {
      // Counts only what is still unexplained, so the value of a candidate falls as others are
      // chosen. On a tie the earlier operator stays, because the comparison below is strict.
      const std::size_t m = static_cast<std::size_t>(std::count_if(
          c.forbidden.begin(), c.forbidden.end(), [&](const Int3& h) { return left.count(h); }));
      if (m > most) {
        most = m;
        best = &c;
      }
    }
    if (!best) break;  // an absence no operator explains: not a group's
    Operator_Condition oc{best->op->Rotation, best->op->Translation, {}, {}, {}};
    if (Condition_Texts_Of(oc.R, oc.t, oc.zone, oc.condition)) {
      oc.operator_text = ORBX_Space_Groups::Operator_To_Text(*best->op);
      chosen.push_back(oc);
    }
    // Done even when the operator gave no text. At least one reflection goes in each round, which
    // is what ends the loop; without it the same operator would be picked again and again.
    for (const Int3& h : best->forbidden) left.erase(h);
  }
  return chosen;
}

// The result does not depend on the unit: without one the rows are still tested and nothing is
// printed.
bool Write_Integral_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  const std::vector<int> rows = Detail::Integral_Rows(group);
  if (unit) Detail::Write_Lines(Detail::Block_Lines(Detail::Block::Integral, rows), *unit);
  return !rows.empty();
}

void Write_Zonal_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  const std::vector<int> rows = Detail::Zonal_Rows(group);
  if (unit) Detail::Write_Lines(Detail::Block_Lines(Detail::Block::Zonal, rows), *unit);
}

void Write_Serial_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  const std::vector<int> rows = Detail::Serial_Rows(group);
  if (unit) Detail::Write_Lines(Detail::Block_Lines(Detail::Block::Serial, rows), *unit);
}

void Write_Reflection_Conditions(const SpaceGroup_Record& group, std::optional<int> unit) {
  Fill_Condition_Texts();
  Write_Integral_Conditions(group, unit);
  Write_Zonal_Conditions(group, unit);
  Write_Serial_Conditions(group, unit);
  // The search over the operators serves the printing alone, so it is skipped without a unit.
  if (unit)
    Detail::Write_Lines(Detail::Operator_Condition_Lines(Detail::Operator_Conditions(group)),
                        *unit);
}

// The text wrote the blocks to a scratch file in the working directory
// and read them back; the lines are built here in memory instead.
void Search_Extinctions(const SpaceGroup_Record& group, int& count, std::span<std::string> lines) {
  // The whole array is cleared first, so the entries beyond count are empty strings and hold
  // nothing from an earlier call.
  for (std::string& l : lines) l.clear();
  count = 0;
  Fill_Condition_Texts();
  using Detail::Block;
  // The same four blocks in the same order as Write_Reflection_Conditions prints them.
  const std::vector<std::string> blocks[] = {
      Detail::Block_Lines(Block::Integral, Detail::Integral_Rows(group)),
      Detail::Block_Lines(Block::Zonal, Detail::Zonal_Rows(group)),
      Detail::Block_Lines(Block::Serial, Detail::Serial_Rows(group)),
      Detail::Operator_Condition_Lines(Detail::Operator_Conditions(group))};
  for (const auto& block : blocks) {
    for (const std::string& line : block) {
      // Checked before a line is stored, so an array that fits exactly gives no error. On overflow
      // the lines stored so far stay and count equals the array's length; an empty array fails at
      // the first line with count 0.
      if (static_cast<std::size_t>(count) == lines.size()) {
        Detail::Set_Error(" Search_Extinctions: more condition lines than the array holds");
        return;
      }
      lines[static_cast<std::size_t>(count++)] = std::string(trimmed(line));
    }
  }
}

}  // namespace ORBX_Hkl
