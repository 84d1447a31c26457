// Cubic harmonics: the normalised combinations of real spherical harmonics
// invariant under the rotations of the cubic point groups (coefficients
// such as sqrt(7/12) and sqrt(5/12) of order 4, as single-precision
// constants), and the harmonics each cubic point group allows.
#include <string>

#include "orbx_spherical_harmonics_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace ORBX_Spherical_Harmonics {

namespace {

// One weighted harmonic of a combination: the coefficient times the real harmonic of degree m and
// type p. The order is not held here but in the Combination that owns the term, so a Term means
// nothing by itself.
struct Term {
  int m;
  int p;  // +1 cosine, -1 sine type
  float coefficient;
};

// A normalised sum of terms of one order l: the squares of the coefficients add up to 1, as
// 0.35355338^2 + 0.9354144^2 = 0.125 + 0.875 for the first one of order 6. Only the first `count`
// of the six terms are read; the others are zero-filled and would otherwise pass for m = 0 terms.
// Order 20 with m = 0, 4, ..., 20 fills all six.
struct Combination {
  int l;
  int j;  // 1 the first of an order with two, 2 the second, 0 the only one
  std::array<Term, 6> terms;
  int count;
};

// clang-format off
constexpr Combination Combinations[] = {
    {0, 0, {{{0, 1, 1.0f}}}, 1},
    {3, 0, {{{2, -1, 1.0f}}}, 1},
    {4, 0, {{{0, 1, 0.7637626f}, {4, 1, 0.6454972f}}}, 2},
    {6, 1, {{{0, 1, 0.35355338f}, {4, 1, -0.9354144f}}}, 2},
    {6, 2, {{{2, 1, 0.8291562f}, {6, 1, -0.559017f}}}, 2},
    {7, 0, {{{2, -1, 0.7359801f}, {6, -1, 0.6770032f}}}, 2},
    {8, 0, {{{0, 1, 0.7180703f}, {4, 1, 0.3818813f}, {8, 1, 0.5818433f}}}, 3},
    {9, 1, {{{2, -1, 0.4330127f}, {6, -1, -0.9013878f}}}, 2},
    {9, 2, {{{4, -1, 0.8416254f}, {8, -1, -0.5400617f}}}, 2},
    {10, 1, {{{0, 1, 0.41142535f}, {4, 1, -0.586302f}, {8, 1, -0.6978389f}}}, 3},
    {10, 2, {{{2, 1, 0.8020157f}, {6, 1, 0.15728822f}, {10, 1, -0.5762215f}}}, 3},
    {12, 1, {{{0, 1, 0.69550264f}, {4, 1, 0.31412554f}, {8, 1, 0.34844953f}, {12, 1, 0.54422796f}}}, 4},
    {12, 2, {{{4, 1, 0.5589794f}, {8, 1, -0.8062675f}, {12, 1, 0.193584f}}}, 3},
    {14, 0, {{{0, 1, 0.44009644f}, {4, 1, -0.45768183f}, {8, 1, -0.4911323f}, {12, 1, -0.59634846f}}}, 4},
    {16, 1, {{{0, 1, 0.6813617f}, {4, 1, 0.275868f}, {8, 1, 0.29048988f}, {12, 1, 0.32756975f},
              {16, 1, 0.5176454f}}}, 5},
    {16, 2, {{{4, 1, 0.6370482f}, {8, 1, -0.32999033f}, {12, 1, -0.64798075f}, {16, 1, 0.25572816f}}}, 4},
    {18, 1, {{{0, 1, 0.45791513f}, {4, 1, -0.38645598f}, {8, 1, -0.40209463f}, {12, 1, -0.43746594f},
              {16, 1, -0.5365715f}}}, 5},
    {18, 2, {{{4, 1, 0.1487275f}, {8, 1, -0.63774604f}, {12, 1, 0.72334164f}, {16, 1, -0.21894515f}}}, 4},
    {20, 1, {{{0, 1, 0.671415f}, {4, 1, 0.2498262f}, {8, 1, 0.25782847f}, {12, 1, 0.27469334f},
              {16, 1, 0.31248918f}, {20, 1, 0.49719957f}}}, 6},
    {20, 2, {{{4, 1, 0.6629954f}, {8, 1, -0.11295259f}, {12, 1, -0.4273844f}, {16, 1, -0.5281043f},
              {20, 1, 0.29347435f}}}, 5},
};
// clang-format on

const Combination* Find(int l, int j) {
  // Every j but 1 asks for the second combination, so Find(6, 0) gives entry (6, 2). An order with
  // a single combination is stored with j = 0 and matches whatever j is asked for: Find(4, 1) and
  // Find(4, 2) give the same entry.
  const int wanted = j == 1 ? 1 : 2;
  for (const auto& c : Combinations)
    if (c.l == l && (c.j == 0 || c.j == wanted)) return &c;
  // An order without an entry, such as 5 or 11, ends here; Sum turns the null pointer into the
  // value 0.
  return nullptr;
}

// Evaluates the combination with `y(m, p)` supplying each real harmonic, so that the vector and
// the angle forms share the table and the summation. The sum runs in single precision in the order
// of the table.
template <class Harmonic>
float Sum(const Combination* c, Harmonic y) {
  if (c == nullptr) return 0.0f;
  float s = 0.0f;
  for (int i = 0; i < c->count; ++i) s += c->terms[i].coefficient * y(c->terms[i].m, c->terms[i].p);
  return s;
}

// One point group with the listing text and its allowed (l, j) pairs. Entries of `pairs` from n on
// are zero-filled, so n must agree with the number of pairs written out.
struct Group_Entry {
  std::string_view group, header, count_line;
  int n;
  std::array<std::array<int, 2>, Max_Cubic_Harmonics> pairs;
};

// Orders with one combination are listed here as j = 1, though Combinations stores them as j = 0;
// Find accepts that. For order 9 the choice of j matters: 432 allows (9, 2), -43m allows (9, 1),
// and 23 allows both.
constexpr Group_Entry Groups[] = {
    {"23",
     " => Allowed cubic harmonics for point group < T, 23 >",
     " => Eleven coefficients",
     11,
     {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}}},
    {"m3",
     " => Allowed cubic harmonics for point group < Th, m3 >",
     " => Seven coefficients",
     7,
     {{{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}}},
    {"432",
     " => Allowed cubic harmonics for point group < O, 432 >",
     " => Six coefficients",
     6,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}}},
    {"-43m",
     " => Allowed cubic harmonics for point group < Td, -43m >",
     " => Eight coefficients",
     8,
     {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}}},
    {"m3m",
     " => Allowed cubic harmonics for point group < Oh, m3m >",
     " => Five coefficients",
     5,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}}},
};

}  // namespace

void Reset_Error_Harmonics() { Internal::Error::Clear(); }

// The length of v does not matter unless it is close to zero: Real_Spherical_Harmonic normalises
// the vector, and returns 0 for a near-zero one, which makes the whole sum 0 even for l = 0.
float Cubic_Harmonic(int l, int j, const Vector3& v) {
  return Sum(Find(l, j), [&](int m, int p) { return Real_Spherical_Harmonic(l, m, p, v); });
}

float Cubic_Harmonic_Angles(int l, int j, float theta, float phi) {
  // The angles, in degrees, are evaluated up to order 10 only; the vector form also takes the
  // table's orders 12 to 20.
  if (l > 10) return 0.0f;
  return Sum(Find(l, j),
             [&](int m, int p) { return Real_Spherical_Harmonic_Angles(l, m, p, theta, phi); });
}

// Looks the group up by its exact symbol and copies its pairs. On an unknown symbol only the
// module's error state changes: lj and n keep the caller's values, so the error must be checked
// before they are used.
void pikout_lj_cubic(std::string_view group, Cubic_Harmonic_List& lj, int& n,
                     std::optional<int> unit) {
  Reset_Error_Harmonics();
  group = ORBX_Kit::Trim_Right(group);
  for (const auto& g : Groups) {
    if (g.group != group) continue;
    n = g.n;
    // Elements of lj beyond n are not cleared and may still hold the pairs of an earlier call.
    for (int i = 0; i < g.n; ++i)
      lj[static_cast<std::size_t>(i)] = g.pairs[static_cast<std::size_t>(i)];
    if (unit && *unit >= 1) {
      File_Units::Write_Line(*unit, g.header);
      File_Units::Write_Line(*unit, g.count_line);
      std::string pairs;
      // All pairs go on one line, each number three columns wide: (10, 1) is written as "  ( 10
      // 1)".
      for (int i = 0; i < g.n; ++i)
        pairs += Format_IO::Write("(a,2i3,a)", "  (", g.pairs[static_cast<std::size_t>(i)][0],
                                  g.pairs[static_cast<std::size_t>(i)][1], ")");
      File_Units::Write_Line(*unit, pairs);
    }
    return;
  }
  Internal::Error::Set(" Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
}

}  // namespace ORBX_Spherical_Harmonics
