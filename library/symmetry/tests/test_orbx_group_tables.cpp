// Tests of the built-in space-group tables.
//
// Independent reference: tests/data/group_tables_reference.txt, made by
// tools/group_tables_reference/make_reference.py (operators of every Hall
// symbol of the settings table and orbit sizes of the Wyckoff representatives,
// computed with gemmi and spglib).  The tests hold operators as small
// rational 3x4 matrices (translations in 24ths) and close groups modulo the
// lattice translations themselves.
#include "symmetry/orbx_group_tables.h"

#include <gtest/gtest.h>

#include "symmetry/tests/support/exact_operators.h"
#include "symmetry/tests/support/group_reference.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace ORBX_Group_Tables;
using namespace Symmetry_Test_Support;

// The symbol of a generator row: characters 1-10 without trailing blanks.
std::string Generator_Symbol(const std::string& row) {
  // The cut to ten characters comes first because the colon of a row stands in column 11, so it
  // can't reach the symbol. The row "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z" is cut to "P 21/c    "
  // and trimmed to "P 21/c".
  return std::string(ORBX_Kit::Trim_Right(ORBX_Kit::Cut_To_Width(row, 10)));
}

// ================================================================== reference data
const Group_Tables_Reference& Ref() { return Group_Tables_Reference_Data(); }

// An unknown symbol is reported with EXPECT, since ASSERT can't be used in a function that returns
// a value, and the caller then gets an empty group. That group is static because the tests keep
// the returned reference, which must outlive this call.
const Reference_Group& Ref_Group(const std::string& hall) {
  static const Reference_Group none;
  auto it = Ref().groups.find(hall);
  EXPECT_NE(it, Ref().groups.end()) << hall;
  return it == Ref().groups.end() ? none : it->second;
}

// Rows are counted from 1 here, as the search functions count them. A failed search gives 0, and
// at() then throws because the index wraps to a huge unsigned value, so callers test the row
// number first. Filling on each call is harmless: a repeated fill keeps the storage, and
// references handed out earlier stay valid until the table is released.
const SpaceGroup_Setting& Row(int k) {
  Fill_SpaceGroup_Settings_Table();
  return SpaceGroup_Settings_Table().at(k - 1);
}

// Number of operations of each point group of the name list.
constexpr int Point_Group_Order[40] = {0, 1,  2,  2,  2,  4,  4,  4,  4,  4,  8,  4, 4,  8,
                                       8, 8,  8,  8,  16, 3,  6,  6,  6,  12, 6,  6, 12, 6,
                                       6, 12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};

// The default covers the doubly centred letters A, B, C and I. The letter must come from the Hall
// symbol, not the H-M symbol: "R 3:R" has the Hall symbol "P 3*" and so counts 1 point, while "R
// 3" on hexagonal axes counts 3.
int Lattice_Points(char letter) {
  switch (letter) {
    case 'P':
      return 1;
    case 'R':
      return 3;
    case 'F':
      return 4;
    default:
      return 2;
  }
}

// Generic point of a representative: parameters set to fixed "random" values.
std::array<double, 3> Generic_Point(const Op& rep, int salt) {
  // The three remainders have periods 7, 5 and 3, so a set of parameters comes back only after 105
  // salts and neighbouring slots get different points. Salt 1 gives 0.1334, 0.3347 and 0.4211. The
  // values avoid simple fractions, so that the point does not land by chance on a position of
  // higher symmetry.
  const double params[3] = {0.1234 + 0.01 * (salt % 7), 0.3217 + 0.013 * (salt % 5),
                            0.4141 + 0.007 * (salt % 3)};
  std::array<double, 3> p{};
  for (int i = 0; i < 3; ++i) {
    // Translations are whole 24ths and are divided here. With salt 0 the representative
    // "x,x+1/2,1/4" has translations 0, 12 and 6 and gives the point (0.1234, 0.6234, 0.25).
    p[i] = rep.t[i] / 24.0;
    for (int k = 0; k < 3; ++k) p[i] += rep.r[3 * i + k] * params[k];
  }
  return p;
}

// The image is left wherever the operation puts it, possibly outside the unit cell. Callers must
// therefore compare images modulo the lattice or try lattice vectors themselves, as
// Same_Modulo_Lattice and On_Set do.
std::array<double, 3> Apply(const Op& g, const std::array<double, 3>& p) {
  std::array<double, 3> q{};
  for (int i = 0; i < 3; ++i) {
    q[i] = g.t[i] / 24.0;
    for (int k = 0; k < 3; ++k) q[i] += g.r[3 * i + k] * p[k];
  }
  return q;
}

// Two points are the same when each coordinate difference is close to a whole number. Taking the
// distance to the nearest integer handles differences just below and just above it alike: 0.75 and
// -0.25 differ by 1 and agree, and so do 0.9999999999 and 0. Reducing both points to the cell
// first would separate that second pair.
bool Same_Modulo_Lattice(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (int i = 0; i < 3; ++i) {
    const double d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > 1e-7) return false;
  }
  return true;
}

// Change of coordinates p' = P p / d + s (P integer, d its denominator).
struct Change {
  // Stored row by row: p[3 * i + k] is the contribution of old coordinate k to new coordinate i.
  std::array<int, 9> p;
  // Divides the matrix only; the shift is already in fractions of the new cell.
  int den;
  std::array<double, 3> shift;
};

std::array<double, 3> Transform(const Change& c, const std::array<double, 3>& x) {
  std::array<double, 3> y{};
  for (int i = 0; i < 3; ++i) {
    y[i] = c.shift[i];
    // The product with x is formed before the division, so the arithmetic is in doubles; p / den
    // on its own would be an integer division and lose the halves. With the matrix {1,-1,0, 1,1,0,
    // 0,0,2} over 2, the point (0.2, 0.1, 0.3) becomes (0.05, 0.15, 0.3).
    for (int k = 0; k < 3; ++k) y[i] += c.p[3 * i + k] * x[k] / c.den;
  }
  return y;
}

// Is g2 the group g1 in the coordinates that the change gives?  Compared on the
// orbit of a generic point, which tells every operation apart; the lattice
// translations of g1 that the change makes fractional (a larger cell) are
// taken in as well.
bool Same_Group_After(const std::set<Op>& g1, const std::set<Op>& g2, const Change& change) {
  // The start point has to be general for both groups. On a special position several operations
  // would give one image, and two different groups could then share an orbit.
  const std::array<double, 3> x = {0.1129, 0.2341, 0.3719};
  const auto xb = Transform(change, x);
  std::vector<std::array<double, 3>> a, b;
  for (const Op& o : g1)
    for (int n = 0; n < 8; ++n) {
      // The bits of n add 0 or 1 along each old axis. When the new cell is larger this matters:
      // for the change a-b, a+b, c the old translation (1,0,0) becomes (1/2,1/2,0), a centring
      // that the second group lists as an operation. For a change to a cell of the same or smaller
      // volume the eight images coincide modulo the lattice, and the repeats do no harm.
      auto y = Apply(o, x);
      for (int i = 0; i < 3; ++i) y[i] += (n >> i) & 1;
      a.push_back(Transform(change, y));
    }
  // The second orbit starts from the same physical point, expressed in the new coordinates.
  // Starting from x itself would compare orbits of two different points.
  for (const Op& o : g2) b.push_back(Apply(o, xb));
  auto covers = [](const auto& u, const auto& v) {
    return std::all_of(u.begin(), u.end(), [&](const auto& p) {
      return std::any_of(v.begin(), v.end(),
                         [&](const auto& q) { return Same_Modulo_Lattice(p, q); });
    });
  };
  // Both directions are needed. With covers(a, b) alone, a first group that is a proper subgroup
  // of the second would pass, because its smaller orbit lies inside the larger one.
  return covers(a, b) && covers(b, a);
}

// The values are added to the coordinates. To move the origin to a point s, where x2 = x1 - s, the
// caller passes -s.
Change Shift_By(double x, double y, double z) {
  return {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, {x, y, z}};
}

// Hexagonal to rhombohedral coordinates of an obverse R cell.
const Change Hexagonal_To_Rhombohedral = {{1, 0, 1, -1, 1, 1, 0, -1, 1}, 1, {0, 0, 0}};

// Where origin choice 2 lies in the coordinates of origin choice 1 (24ths),
// for the numbers where it is known: x2 = x1 - s.
const std::map<int, std::array<int, 3>> Origin_2_At = {
    {48, {6, 6, 6}},   {70, {3, 3, 3}},    {85, {6, -6, 0}},    {86, {6, 6, 6}},
    {88, {0, 6, 3}},   {125, {-6, -6, 0}}, {126, {-6, -6, -6}}, {129, {6, -6, 0}},
    {130, {6, -6, 0}}, {133, {6, -6, 6}},  {134, {6, -6, 6}},   {137, {6, -6, 6}},
    {138, {6, -6, 6}}, {141, {0, -6, 3}},  {142, {0, -6, 3}},   {201, {6, 6, 6}},
    {222, {6, 6, 6}},  {224, {6, 6, 6}},   {203, {3, 3, 3}},    {227, {3, 3, 3}},
    {228, {9, 9, 9}}};

// A table's life: release on an unallocated table does nothing; a fill
// builds it once (a second fill keeps the storage); a release frees it; the
// next fill builds the same rows again.
template <typename Row, typename Same>
void Check_Life_Cycle(void (*fill)(), void (*remove)(), bool (*allocated)(),
                      const std::vector<Row>& (*table)(), std::size_t rows, Same same) {
  // Tests that ran earlier in the process may have left the table filled, so the check first
  // brings it to the released state. The second call further down is the one that meets an
  // unallocated table for certain.
  remove();
  EXPECT_FALSE(allocated());
  EXPECT_TRUE(table().empty());
  remove();
  EXPECT_FALSE(allocated());
  fill();
  // These are ASSERTs because the later steps take the data pointer and index the rows. They stop
  // this helper, not the whole test run.
  ASSERT_TRUE(allocated());
  ASSERT_EQ(table().size(), rows);
  // A real copy is needed: the release below destroys the rows, and the refilled table is compared
  // with this copy at the end.
  const std::vector<Row> copy = table();
  const Row* storage = table().data();
  fill();
  // An unchanged data address shows that the second fill did not build the table again, so
  // references held by other code survive a repeated fill.
  EXPECT_EQ(table().data(), storage);
  remove();
  EXPECT_FALSE(allocated());
  EXPECT_TRUE(table().empty());
  // The check ends with a filled table, not a released one.
  fill();
  ASSERT_EQ(table().size(), rows);
  for (std::size_t k = 0; k < rows; ++k) EXPECT_TRUE(same(copy[k], table()[k])) << "row " << k + 1;
}

// ================================================================== settings table
TEST(SettingsTable, FillOnceReleaseAndRefill) {
  // The lambda compares the rows field by field, and the box and the texts by value, so the
  // comparison does not depend on where the new storage lies.
  Check_Life_Cycle(Fill_SpaceGroup_Settings_Table, Remove_SpaceGroup_Settings_Table,
                   SpaceGroup_Settings_Table_Allocated, SpaceGroup_Settings_Table, 612,
                   [](const SpaceGroup_Setting& a, const SpaceGroup_Setting& b) {
                     return a.SG_Number == b.SG_Number && a.HM_Symbol == b.HM_Symbol &&
                            a.Hall_Symbol == b.Hall_Symbol && a.Laue_Index == b.Laue_Index &&
                            a.PG_Index == b.PG_Index && a.Asu_Limits == b.Asu_Limits &&
                            a.Setting_Note == b.Setting_Note;
                   });
}

// One known row of the settings table. With a position other than 0 the test also fixes where the
// row stands; with 0 the row is looked up by its symbol, and its remaining columns are checked
// wherever it stands.
struct Telling_Row {
  int position;  // 0: find by H-M symbol
  int number;
  const char* hm;
  const char* hall;
  int laue, pg;
  // Three lower limits followed by three upper limits, in 24ths of the cell edges: {0, 0, 0, 24,
  // 24, 12} is the whole cell along a and b and the lower half along c.
  std::array<int, 6> box;
  const char* note;
};

// Rows whose every column the tables are known to hold.
const Telling_Row Telling_Rows[] = {
    {1, 1, "P 1", "P 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {0, 1, "R 1", "R 1", 1, 1, {0, 0, 0, 24, 24, 24}, ""},
    {14, 2, "F -1", "-F 1", 1, 2, {0, 0, 0, 12, 24, 24}, ""},
    {15, 3, "P 1 2 1", "P 2y", 2, 3, {0, 0, 0, 24, 24, 12}, "b"},
    {16, 3, "P 2", "P 2y", 2, 3, {0, 0, 0, 24, 24, 12}, "b"},
    {0, 3, "P 1 1 2", "P 2", 2, 3, {0, 0, 0, 12, 24, 24}, "c"},
    {0, 9, "A 1 A 1", "A -2ya", 2, 4, {0, 0, 0, 24, 6, 24}, "-b1"},
    {0, 11, "B 1 21/M 1", "-B 2yb", 2, 5, {0, 0, 0, 24, 6, 24}, "b"},
    {0, 12, "F 1 2/M 1", "-F 2y", 2, 5, {0, 0, 0, 12, 6, 24}, "b1"},
    {0, 13, "C 1 1 2/A", "-C 2a", 2, 5, {0, 0, 0, 12, 12, 24}, "c1"},
    {0, 14, "B 21/C", "-B 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
    {125, 14, "P 1 21/C 1", "-P 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
    {126, 14, "P 21/C", "-P 2ybc", 2, 5, {0, 0, 0, 24, 6, 24}, "b1"},
    {139, 15, "C 1 2/C 1", "-C 2yc", 2, 5, {0, 0, 0, 12, 12, 12}, "b1"},
    {149, 15, "I 1 2/C 1", "-I 2yc", 2, 5, {0, 0, 0, 6, 12, 24}, "-b3"},
    {150, 15, "I 2/C", "-I 2yc", 2, 5, {0, 0, 0, 6, 12, 24}, "-b3"},
    {0, 15, "I 2/C 1 1", "-I 2xc", 2, 5, {0, 0, 0, 24, 6, 12}, "a3"},
    {0, 15, "C 2/N 1 1", "-C 2xbc", 2, 5, {0, 0, 0, 24, 6, 12}, "a2"},
    {162, 15, "I 2/B 1 1", "-I 2xb", 2, 5, {0, 0, 0, 24, 12, 6}, "-a3"},
    {163, 16, "P 2 2 2", "P 2 2", 3, 6, {0, 0, 0, 12, 12, 24}, ""},
    {0, 17, "P 21 2 2", "P 2a 2a", 3, 6, {0, 0, 0, 24, 12, 12}, "cab"},
    {0, 22, "F 2 2 2", "F 2 2", 3, 6, {0, 0, 0, 6, 6, 24}, ""},
    {0, 25, "P 2 M M", "P -2 2", 3, 9, {0, 0, 0, 24, 12, 12}, "cab"},
    {0, 25, "P M 2 M", "P -2 -2", 3, 8, {0, 0, 0, 12, 24, 12}, "bca"},
    {0, 26, "P C M 21", "P 2c -2c", 3, 7, {0, 0, 0, 12, 12, 24}, "ba-c"},
    {0, 28, "P M A 2", "P 2 -2a", 3, 7, {0, 0, 0, 6, 24, 24}, ""},
    {0, 39, "A B M 2", "A 2 -2c", 3, 7, {0, 0, 0, 12, 6, 24}, ""},
    {0, 39, "B M A 2", "B 2 -2c", 3, 7, {0, 0, 0, 6, 12, 24}, "ba-c"},
    {0, 39, "B 2 C M", "B -2c 2", 3, 9, {0, 0, 0, 24, 12, 6}, "cab"},
    {0, 39, "C 2 M B", "C -2b 2", 3, 9, {0, 0, 0, 24, 6, 12}, "-cba"},
    {0, 39, "C M 2 A", "C -2b -2b", 3, 8, {0, 0, 0, 6, 24, 12}, "bca"},
    {0, 39, "A C 2 M", "A -2c -2c", 3, 8, {0, 0, 0, 12, 24, 6}, "a-cb"},
    {0, 43, "F D D 2", "F 2 -2d", 3, 7, {0, 0, 0, 6, 6, 24}, ""},
    {211, 31, "P N M 21", "P 2bc -2bc", 3, 7, {0, 0, 0, 12, 12, 24}, "ba-c"},
    {213, 31, "P 21 N M", "P -2 2ac", 3, 9, {0, 0, 0, 24, 12, 12}, "-cba"},
    {215, 31, "P M 21 N", "P -2ab -2", 3, 8, {0, 0, 0, 12, 24, 12}, "a-cb"},
    {281, 46, "I M 2 A", "I -2a -2a", 3, 8, {0, 0, 0, 6, 12, 24}, "a-cb"},
    {282, 47, "P M M M", "-P 2 2", 3, 10, {0, 0, 0, 12, 12, 12}, ""},
    {0, 48, "P N N N:1", "P 2 2 -1n", 3, 10, {0, 0, 0, 6, 12, 24}, "1"},
    {0, 48, "P N N N", "-P 2ab 2bc", 3, 10, {0, -6, 0, 6, 6, 24}, "2"},
    {0, 50, "P C N A:1", "P 2 2 -1ac", 3, 10, {0, 0, 0, 12, 12, 12}, "1bca"},
    {0, 50, "P C N A", "-P 2a 2c", 3, 10, {0, 0, 0, 24, 12, 6}, "2bca"},
    {0, 59, "P N M M", "-P 2c 2bc", 3, 10, {0, 0, -6, 24, 6, 6}, "2cab"},
    {0, 59, "P M N M", "-P 2c 2a", 3, 10, {-6, 0, 0, 6, 24, 6}, "2bca"},
    {0, 62, "P M N B:1", "P 2ac 2ab -1ab", 3, 10, {0, 0, 0, 6, 12, 24}, ""},
    {0, 63, "C M C M", "-C 2c 2", 3, 10, {0, 0, 0, 12, 12, 24}, ""},
    {375, 66, "B A M B", "-B 2b 2b", 3, 10, {0, 0, 0, 12, 12, 6}, "bca"},
    {382, 68, "C C C A:1", "C 2 2 -1bc", 3, 10, {0, 0, 0, 6, 12, 12}, "1"},
    {384, 68, "C C C B:1", "C 2 2 -1bc", 3, 10, {0, 0, 0, 12, 6, 12}, "1ba-c"},
    {0, 68, "A B A A:1", "A 2 2 -1ac", 3, 10, {0, 0, 0, 12, 12, 6}, "1cab"},
    {0, 68, "A C A A:1", "A 2 2 -1ac", 3, 10, {0, 0, 0, 12, 6, 12}, "1-cba"},
    {0, 70, "F D D D", "-F 2uv 2vw", 3, 10, {0, -3, 0, 3, 3, 24}, "2"},
    {0, 70, "F D D D:1", "F 2 2 -1d", 3, 10, {0, 0, 0, 3, 6, 24}, "1"},
    {401, 72, "I C M A", "-I 2b 2b", 3, 10, {0, 0, 0, 12, 12, 6}, "bca"},
    {409, 74, "I M A M", "-I 2c 2", 3, 10, {0, 0, 0, 6, 24, 6}, "a-cb"},
    {410, 75, "P 4", "P 4", 4, 11, {0, 0, 0, 12, 12, 24}, ""},
    {0, 80, "I 41", "I 4bw", 4, 11, {0, 0, 0, 12, 24, 6}, ""},
    {420, 85, "P 4/N:1", "P 4ab -1ab", 4, 13, {0, 0, 0, 12, 12, 12}, "1"},
    {421, 85, "P 4/N", "-P 4a", 4, 13, {-6, -6, 0, 6, 6, 12}, "2"},
    {0, 86, "P 42/N", "-P 4bc", 4, 13, {-6, -6, 0, 6, 6, 12}, "2"},
    {0, 88, "I 41/A:1", "I 4bw -1bw", 4, 13, {0, 0, 0, 6, 6, 24}, "1"},
    {0, 88, "I 41/A", "-I 4ad", 4, 13, {0, 0, 0, 6, 6, 24}, "2"},
    {457, 117, "C -4 B 2", "C -4 2b", 5, 17, {0, 0, 0, 12, 12, 12}, ""},
    {463, 122, "F -4 D 2", "F -4 -2cd", 5, 16, {0, 0, 0, 12, 24, 3}, ""},
    {489, 139, "F 4/M M M", "-F 4 2", 5, 18, {0, 0, 0, 12, 12, 6}, ""},
    {0, 141, "I 41/A M D:1", "I 4bw 2bw -1bw", 5, 18, {0, 0, 0, 12, 12, 3}, "1"},
    {0, 141, "I 41/A M D", "-I 4bd 2", 5, 18, {0, -6, 0, 12, 6, 3}, "2"},
    {495, 143, "P 3", "P 3", 8, 19, {0, 0, 0, 16, 16, 24}, ""},
    {498, 146, "R 3", "R 3", 8, 19, {0, 0, 0, 16, 16, 8}, "H"},
    {499, 146, "R 3:R", "P 3*", 6, 19, {0, 0, 0, 24, 24, 24}, "R"},
    {0, 149, "P 3 1 2", "P 3 2", 10, 24, {0, 0, 0, 16, 16, 12}, ""},
    {0, 150, "P 3 2 1", "P 3 2\"", 9, 21, {0, 0, 0, 16, 16, 12}, ""},
    {0, 151, "P 31 1 2", "P 31 2c (0 0 1)", 10, 24, {0, 0, 0, 24, 24, 4}, ""},
    {0, 153, "P 32 1 2", "P 32 2c (0 0 -1)", 10, 24, {0, 0, 0, 24, 24, 4}, ""},
    {0, 155, "R 3 2", "R 3 2\"", 9, 21, {0, 0, 0, 16, 16, 4}, "H"},
    {0, 155, "R 3 2:R", "P 3* 2", 7, 21, {0, 0, 0, 24, 24, 12}, "R"},
    {0, 157, "P 3 1 M", "P 3 -2", 10, 25, {0, 0, 0, 16, 12, 24}, ""},
    {0, 164, "P -3 M 1", "-P 3 2\"", 9, 23, {0, 0, 0, 16, 8, 24}, ""},
    {0, 167, "R -3 C", "-R 3 2\"c", 9, 23, {0, 0, 0, 16, 16, 2}, "H"},
    {526, 167, "R -3 C:R", "-P 3* 2n", 7, 23, {6, 6, 6, 30, 30, 18}, "R"},
    {527, 168, "P 6", "P 6", 11, 27, {0, 0, 0, 16, 12, 24}, ""},
    {0, 173, "P 63", "P 6c", 11, 27, {0, 0, 0, 16, 16, 12}, ""},
    {0, 178, "P 61 2 2", "P 61 2 (0 0 -1)", 12, 30, {0, 0, 0, 24, 24, 2}, ""},
    {0, 187, "P -6 M 2", "P -6 2", 12, 33, {0, 0, 0, 16, 16, 12}, ""},
    {0, 189, "P -6 2 M", "P -6 -2", 12, 32, {0, 0, 0, 16, 12, 12}, ""},
    {554, 195, "P 2 3", "P 2 2 3", 13, 35, {0, 0, 0, 24, 24, 12}, ""},
    {0, 196, "F 2 3", "F 2 2 3", 13, 35, {0, 0, -6, 12, 12, 6}, ""},
    {559, 200, "P M -3", "-P 2 2 3", 13, 36, {0, 0, 0, 12, 12, 12}, ""},
    {560, 200, "P M 3", "-P 2 2 3", 13, 36, {0, 0, 0, 12, 12, 12}, ""},
    {0, 201, "P N -3:1", "P 2 2 3 -1n", 13, 36, {0, 0, 0, 24, 12, 12}, "1"},
    {0, 201, "P N -3", "-P 2ab 2bc 3", 13, 36, {-6, -6, -6, 18, 6, 6}, "2"},
    {0, 201, "P N 3", "-P 2ab 2bc 3", 13, 36, {-6, -6, -6, 18, 6, 6}, "2"},
    {0, 214, "I 41 3 2", "I 4bd 2c 3", 14, 37, {-9, -3, -3, 3, 3, 9}, ""},
    {0, 220, "I -4 3 D", "I -4bd 2c 3", 14, 38, {6, 6, 0, 12, 12, 12}, ""},
    {0, 227, "F D -3 M", "-F 4vw 2vw 3", 14, 39, {-3, -3, -6, 9, 0, 0}, "2"},
    {0, 227, "F D 3 M", "-F 4vw 2vw 3", 14, 39, {-3, -3, -6, 9, 0, 0}, "2"},
    {0, 228, "F D -3 C:1", "F 4d 2 3 -1cd", 14, 39, {0, 0, -3, 12, 3, 3}, "1"},
    {611, 230, "I A -3 D", "-I 4bd 2c 3", 14, 39, {-3, -3, 0, 3, 3, 6}, ""},
    {612, 230, "I A 3 D", "-I 4bd 2c 3", 14, 39, {-3, -3, 0, 3, 3, 6}, ""},
};

TEST(SettingsTable, TellingRowsHoldEveryColumn) {
  for (const Telling_Row& t : Telling_Rows) {
    const int k = t.position ? t.position : Find_Setting_By_HM_Symbol(t.hm);
    // Row(0) would throw, so a symbol that is not found ends the test here with its name in the
    // message.
    ASSERT_GT(k, 0) << t.hm;
    const SpaceGroup_Setting& r = Row(k);
    EXPECT_EQ(r.HM_Symbol, t.hm) << "row " << k;
    EXPECT_EQ(r.SG_Number, t.number) << t.hm;
    EXPECT_EQ(r.Hall_Symbol, t.hall) << t.hm;
    EXPECT_EQ(r.Laue_Index, t.laue) << t.hm;
    EXPECT_EQ(r.PG_Index, t.pg) << t.hm;
    EXPECT_EQ(r.Asu_Limits, t.box) << t.hm;
    EXPECT_EQ(r.Setting_Note, t.note) << t.hm;
  }
}

// Together these checks fix the frame of the table. The numbers never decrease, 230 different ones
// occur, and the smallest and largest are 1 and 230. It follows that each space group is present
// and that its settings stand next to each other, on which the search for the first row of a
// number and the "next row" tests below rely.
TEST(SettingsTable, FamilyBoundariesAndOrder) {
  Fill_SpaceGroup_Settings_Table();
  const auto& t = SpaceGroup_Settings_Table();
  ASSERT_EQ(t.size(), 612u);
  // first and last row of each family
  const std::pair<int, int> bounds[] = {{1, 1},     {162, 15},  {163, 16},  {281, 46},  {282, 47},
                                        {409, 74},  {410, 75},  {494, 142}, {495, 143}, {526, 167},
                                        {527, 168}, {553, 194}, {554, 195}, {612, 230}};
  for (auto [row, number] : bounds) EXPECT_EQ(t[row - 1].SG_Number, number) << row;
  std::set<int> numbers;
  std::set<std::string> symbols;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (k) {
      EXPECT_LE(t[k - 1].SG_Number, t[k].SG_Number) << k + 1;
    }
    numbers.insert(t[k].SG_Number);
    // insert reports false in .second when the symbol was already there. Symbols have to be
    // unique, otherwise a search by symbol could reach only one of the two rows.
    EXPECT_TRUE(symbols.insert(t[k].HM_Symbol).second) << "repeated " << t[k].HM_Symbol;
  }
  EXPECT_EQ(numbers.size(), 230u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 230);
}

TEST(SettingsTable, SymbolFormsAndWidths) {
  Fill_SpaceGroup_Settings_Table();
  const std::set<std::string> notes = {
      "",      "b",     "c",     "a",     "b1",    "b2",    "b3",  "c1",   "c2",   "c3",   "a1",
      "a2",    "a3",    "-b1",   "-b2",   "-b3",   "-c1",   "-c2", "-c3",  "-a1",  "-a2",  "-a3",
      "ba-c",  "cab",   "-cba",  "bca",   "a-cb",  "1",     "2",   "1cab", "2cab", "1bca", "2bca",
      "1ba-c", "2ba-c", "1-cba", "2-cba", "1a-cb", "2a-cb", "H",   "R"};
  // A note typed twice in the list above would vanish silently in the set, so the count of 41
  // guards the list itself.
  ASSERT_EQ(notes.size(), 41u);
  // These two flags show that the widths 12 and 16 are reached and are not just upper bounds. "P
  // 42/N B C:1" has 12 characters and "P 32 2c (0 0 -1)" has 16.
  bool hm_full = false, hall_full = false;
  for (const auto& r : SpaceGroup_Settings_Table()) {
    const std::string& hm = r.HM_Symbol;
    EXPECT_LE(hm.size(), 12u) << hm;
    EXPECT_LE(r.Hall_Symbol.size(), 16u) << r.Hall_Symbol;
    hm_full |= hm.size() == 12;
    hall_full |= r.Hall_Symbol.size() == 16;
    EXPECT_TRUE(notes.count(r.Setting_Note)) << hm << " note '" << r.Setting_Note << "'";
    // Blanks are part of a symbol when it is searched for: "P21/C" does not find "P 21/C". A
    // doubled or outer blank in the table could therefore make a row hard to reach.
    EXPECT_EQ(hm.find("  "), std::string::npos) << hm;
    EXPECT_NE(hm.front(), ' ');
    EXPECT_NE(hm.back(), ' ');
    EXPECT_EQ(std::count_if(hm.begin(), hm.end(), [](char c) { return c >= 'a' && c <= 'z'; }), 0)
        << hm;
    // The symbols use the older glide letters and not the e glide, for example "A B M 2" for
    // number 39.
    EXPECT_EQ(hm.find('E'), std::string::npos) << hm;
    // lattice letter of the Hall symbol: that of the H-M symbol, P on rhombohedral axes
    const char hall_letter = r.Hall_Symbol[r.Hall_Symbol[0] == '-' ? 1 : 0];
    // The length test comes first because size() - 2 is unsigned and would wrap for a
    // one-character symbol.
    const bool rhombohedral_axes = hm.size() > 2 && hm.substr(hm.size() - 2) == ":R";
    EXPECT_EQ(hall_letter, rhombohedral_axes ? 'P' : hm[0]) << hm;
    EXPECT_EQ(r.Setting_Note == "R", rhombohedral_axes) << hm;
    EXPECT_TRUE(r.Laue_Index >= 1 && r.Laue_Index <= 14) << hm;  // never "m3" or "m3m"
    EXPECT_TRUE(r.PG_Index >= 1 && r.PG_Index <= 39) << hm;
  }
  EXPECT_TRUE(hm_full);
  EXPECT_TRUE(hall_full);
}

// Laue class of each point group of the name list: a Laue index's class holds
// the point group (rhombohedral axes and the two hexagonal orientations apart).
TEST(SettingsTable, LaueClassBelongsToPointGroup) {
  // point-group index -> allowed Laue indices
  std::map<int, std::set<int>> laue_of;
  // Assigns one set of Laue indices to several point groups, so that the lists below read as the
  // pairs (point groups, allowed Laue classes).
  auto put = [&](std::initializer_list<int> pgs, std::set<int> laue) {
    for (int p : pgs) laue_of[p] = laue;
  };
  put({1, 2}, {1});
  put({3, 4, 5}, {2});
  put({6, 7, 8, 9, 10}, {3});
  put({11, 12, 13}, {4});
  put({14, 15, 16, 17, 18}, {5});
  // Two classes are allowed because the same point group occurs on two kinds of axes: "R 3" has
  // Laue index 8 and "R 3:R" has 6. The indices 7 and 9 below are split in the same way, as "R 3
  // 2:R" and "R 3 2" show.
  put({19, 20}, {6, 8});
  put({24, 25, 26}, {10});
  put({21, 22, 23}, {7, 9});
  put({27, 28, 29}, {11});
  put({30, 31, 32, 33, 34}, {12});
  put({35, 36}, {13});
  put({37, 38, 39}, {14});
  Fill_SpaceGroup_Settings_Table();
  for (const auto& r : SpaceGroup_Settings_Table()) {
    // For a point-group index outside the lists, operator[] makes an empty set, whose count is 0,
    // so such a row fails instead of being passed over.
    EXPECT_TRUE(laue_of[r.PG_Index].count(r.Laue_Index)) << r.HM_Symbol;
    const bool r_axes = r.Setting_Note == "R";
    // Ties the two columns both ways: the note "R" goes with Laue index 6 or 7, and these indices
    // occur with no other note.
    EXPECT_EQ(r_axes, r.Laue_Index == 6 || r.Laue_Index == 7) << r.HM_Symbol;
  }
}

// Links the Hall symbol with the other columns through the independently computed group. Number,
// lattice and order must all fit, so a Hall symbol copied from a neighbouring row with another
// number or centring is noticed even if it is valid in itself.
TEST(SettingsTable, EveryHallSymbolIsTheReferenceGroupOfItsRow) {
  Fill_SpaceGroup_Settings_Table();
  for (const auto& r : SpaceGroup_Settings_Table()) {
    const Reference_Group& g = Ref_Group(r.Hall_Symbol);
    const char letter = r.Hall_Symbol[r.Hall_Symbol[0] == '-' ? 1 : 0];
    EXPECT_EQ(g.number, r.SG_Number) << r.HM_Symbol << " " << r.Hall_Symbol;
    EXPECT_EQ(g.centrings, Lattice_Points(letter)) << r.Hall_Symbol;
    // The order counts the centring translations too, so it is the point-group order times the
    // lattice points. "F D -3 M" has point-group index 39 and letter F, which gives 48 * 4 = 192;
    // "P 1 21/C 1" has index 5 and letter P, which gives 4 * 1 = 4.
    EXPECT_EQ(g.order, Point_Group_Order[r.PG_Index] * Lattice_Points(letter)) << r.HM_Symbol;
    EXPECT_EQ(static_cast<int>(g.all.size()), g.order) << r.Hall_Symbol;
    // a leading minus: inversion through the origin; a centrosymmetric
    // point group: an inversion somewhere
    Op inversion;
    inversion.r = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
    if (r.Hall_Symbol[0] == '-') {
      // Here the whole operator is looked up, translation included. The test further down compares
      // rotation parts only, because a symbol without the minus sign can still describe a
      // centrosymmetric group whose centres lie off the origin, such as "P 4ab -1ab" for "P
      // 4/N:1".
      EXPECT_EQ(g.all.count(inversion), 1u) << r.Hall_Symbol;
    }
    const std::set<int> centrosymmetric = {2, 5, 10, 13, 18, 20, 23, 26, 29, 34, 36, 39};
    const bool has_inversion =
        std::any_of(g.all.begin(), g.all.end(), [&](const Op& o) { return o.r == inversion.r; });
    // An equality of two truth values, so it fails both for a missing centre and for an unexpected
    // one.
    EXPECT_EQ(has_inversion, centrosymmetric.count(r.PG_Index) == 1) << r.HM_Symbol;
  }
}

// The orientation of mm2 that the point-group index names is the direction of
// the group's two-fold rotation axes.
TEST(SettingsTable, OrthorhombicPolarAxisFollowsPointGroupIndex) {
  Fill_SpaceGroup_Settings_Table();
  for (const auto& r : SpaceGroup_Settings_Table()) {
    if (r.SG_Number < 25 || r.SG_Number > 46) continue;
    // Starts as the zero matrix. If a group had no rotation besides the identity, the comparison
    // below would fail against each of the three axes.
    std::array<int, 9> two{};
    // In the point group mm2 the rotations are the identity and one two-fold rotation. Several
    // operations may share that rotation part and differ in translation, so it doesn't matter that
    // the last one found wins.
    for (const Op& o : Ref_Group(r.Hall_Symbol).sym_ops)
      if (Det(o.r) == 1 && o.r != Identity().r) two = o.r;
    const std::array<int, 9> along_c = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    const std::array<int, 9> along_b = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    const std::array<int, 9> along_a = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    const auto& expected = r.PG_Index == 7 ? along_c : r.PG_Index == 8 ? along_b : along_a;
    EXPECT_EQ(two, expected) << r.HM_Symbol;
    // The choice above sends every index other than 7 and 8 to the a axis, so the range has to be
    // checked separately.
    EXPECT_TRUE(r.PG_Index >= 7 && r.PG_Index <= 9) << r.HM_Symbol;
  }
}

// Does some image of p under the group (with lattice translations) lie in the box?
bool Has_Image_In_Box(const Reference_Group& g, const double p[3], const std::array<int, 6>& box) {
  // For each operation the image is tested one axis at a time. That is allowed because a lattice
  // translation can be chosen independently along each axis.
  for (const Op& o : g.all) {
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
      double q = o.t[i] / 24.0;
      for (int k = 0; k < 3; ++k) q += o.r[3 * i + k] * p[k];
      // The image q lies in the box along this axis if some integer n satisfies lo <= n <= hi.
      // Take the limits 0 and 12, that is 0 to 0.5. For q = -0.7, lo is 0.7 and hi is 1.2, so n =
      // 1 fits and moves the image to 0.3. For q = -0.3, lo is 0.3 and hi is 0.8, and no integer
      // lies between them. The small tolerance counts points on a face as inside.
      const double lo = box[i] / 24.0 - q, hi = box[3 + i] / 24.0 - q;
      inside = std::ceil(lo - 1e-9) <= std::floor(hi + 1e-9);
    }
    if (inside) return true;
  }
  return false;
}

TEST(SettingsTable, EveryBoxHoldsAnImageOfEveryPoint) {
  Fill_SpaceGroup_Settings_Table();
  // A fixed seed makes the run repeatable, so that a failure can be studied. The generator is
  // shared by the rows, and each setting is tried with different points.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (const auto& r : SpaceGroup_Settings_Table()) {
    const auto& b = r.Asu_Limits;
    for (int i = 0; i < 3; ++i) {
      EXPECT_LT(b[i], b[3 + i]) << r.HM_Symbol;
      EXPECT_GE(b[i], -12) << r.HM_Symbol;
      EXPECT_LE(b[3 + i], 30) << r.HM_Symbol;
    }
    const Reference_Group& g = Ref_Group(r.Hall_Symbol);
    // enough points to meet every thin sliver the box could miss
    int missed = 0;
    // A single miss proves that the box leaves an orbit out. No miss among 1500 points is strong
    // evidence, not a proof, because a thin enough gap could escape random points. Misses are
    // counted, so that a wrong box gives one message and not hundreds.
    for (int s = 0; s < 1500; ++s) {
      const double p[3] = {u(rng), u(rng), u(rng)};
      if (!Has_Image_In_Box(g, p, b)) ++missed;
    }
    EXPECT_EQ(missed, 0) << r.HM_Symbol << " box misses orbits";
  }
}

// Volume of a box in asymmetric units of its group.
double Asymmetric_Units(const SpaceGroup_Setting& r) {
  // The box volume as a fraction of the cell (24 cubed is 13824) times the number of operations.
  // For "P 1 2 1" with the box {0, 0, 0, 24, 24, 12} this is 6912 / 13824 * 2 = 1. A box that
  // holds an image of every point can't come out below 1.
  const auto& b = r.Asu_Limits;
  return (b[3] - b[0]) * (b[4] - b[1]) * (b[5] - b[2]) / 13824.0 * Ref_Group(r.Hall_Symbol).order;
}

// The boxes chosen where the table leaves them open meet every orbit (tested
// above); these are their values, and none is wider than it need be.
TEST(SettingsTable, ChosenBoxes) {
  const std::pair<int, std::array<int, 6>> chosen[] = {
      {362, {0, 0, 0, 6, 6, 24}},  {400, {0, 0, 0, 6, 6, 24}},   {429, {0, 0, 0, 6, 6, 24}},
      {458, {0, 0, 0, 12, 24, 6}}, {477, {0, 0, 0, 12, 12, 12}}, {541, {0, 0, 0, 16, 16, 6}}};
  const char* symbols[] = {"B M M B:1", "I C M A:1",  "C 4 2 21",
                           "P -4 N 2",  "P 42/M C M", "P 63 2 2"};
  for (int i = 0; i < 6; ++i) {
    // The position and the symbol are checked together, so a shifted table can't make the
    // comparison look at the wrong row. The bound of 2 is reached by "P 42/M C M": 12 * 12 * 12 /
    // 13824 * 16 = 2.
    const auto& r = Row(chosen[i].first);
    EXPECT_EQ(r.HM_Symbol, symbols[i]);
    EXPECT_EQ(r.Asu_Limits, chosen[i].second) << r.HM_Symbol;
    EXPECT_LE(Asymmetric_Units(r), 2.0) << r.HM_Symbol;
  }
}

// Two rows share a Hall symbol only where they name one setting twice.
TEST(SettingsTable, HallSymbolsRepeatOnlyForOneSetting) {
  Fill_SpaceGroup_Settings_Table();
  const auto& t = SpaceGroup_Settings_Table();
  // Splits at blanks, which separates a full monoclinic symbol such as "P 1 21/C 1" (four parts)
  // from its short form "P 21/C" (two parts).
  auto tokens = [](const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string w; in >> w;) v.push_back(w);
    return v;
  };
  const std::set<std::pair<std::string, std::string>> shared_in_68 = {
      {"C C C A:1", "C C C B:1"}, {"A B A A:1", "A C A A:1"}, {"B B C B:1", "B B A B:1"}};
  int monoclinic = 0, cubic = 0, orthorhombic = 0;
  // Compares each pair of rows once, with i the earlier one. A pair with equal Hall symbols must
  // fall into one of the three known kinds; anything else is a failure.
  for (std::size_t i = 0; i < t.size(); ++i)
    for (std::size_t j = i + 1; j < t.size(); ++j) {
      if (t[i].Hall_Symbol != t[j].Hall_Symbol) continue;
      const auto a = tokens(t[i].HM_Symbol), b = tokens(t[j].HM_Symbol);
      // The bar is written as a minus sign, so removing it turns the newer cubic symbol into the
      // older one: "P M -3" becomes "P M 3", the symbol of the next row.
      std::string older = t[i].HM_Symbol;
      older.erase(std::remove(older.begin(), older.end(), '-'), older.end());
      if (a.size() == 4 && b.size() == 2 && a[1] == "1" && a[3] == "1" && a[0] == b[0] &&
          a[2] == b[1] && j == i + 1) {
        ++monoclinic;
      } else if (t[i].SG_Number >= 200 && older == t[j].HM_Symbol && j == i + 1) {
        ++cubic;
      } else if (shared_in_68.count({t[i].HM_Symbol, t[j].HM_Symbol})) {
        ++orthorhombic;
      } else {
        ADD_FAILURE() << t[i].HM_Symbol << " and " << t[j].HM_Symbol << " share "
                      << t[i].Hall_Symbol;
      }
      EXPECT_EQ(t[i].SG_Number, t[j].SG_Number) << t[i].HM_Symbol;
      // The paired rows of number 68 carry different notes and may have different boxes. "C C C
      // A:1" and "C C C B:1" have the notes "1" and "1ba-c" and boxes with a and b exchanged, so
      // the two checks below don't apply to them.
      if (t[i].SG_Number == 68) continue;  // two axis settings of the same operations
      EXPECT_EQ(t[i].Setting_Note, t[j].Setting_Note) << t[i].HM_Symbol;
      EXPECT_EQ(t[i].Asu_Limits, t[j].Asu_Limits) << t[i].HM_Symbol;
    }
  EXPECT_EQ(monoclinic, 38);  // every unique-axis-b setting with its short symbol
  EXPECT_EQ(cubic, 17);
  EXPECT_EQ(orthorhombic, 3);
}

// Reads a signed order of the axes into a matrix. "ba-c" gives x' = y, y' = x, z' = -z. For such a
// signed permutation the matrix that acts on the coordinates is the same as the one that gives the
// new axes, so no inverse is needed. The text must name three axes with the letters a to c,
// because each letter fills one matrix row.
Change Axis_Setting(const std::string& setting) {  // "ba-c", "cab", ...
  Change c = {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, {0, 0, 0}};
  int axis = 0, sign = 1;
  for (char ch : setting) {
    if (ch == '-') {
      sign = -1;
      continue;
    }
    c.p[3 * axis + (ch - 'a')] = sign;
    ++axis;
    // A minus sign holds for the next letter only; without this reset it would spread to the axes
    // that follow.
    sign = 1;
  }
  return c;
}

// For an orthorhombic row with an axis setting: the setting ("ba-c", ...) and
// the standard row of the same number and origin choice; no setting, no row.
std::pair<std::string, const SpaceGroup_Setting*> Axis_Setting_Of(const SpaceGroup_Setting& r) {
  if (r.SG_Number < 16 || r.SG_Number > 74 || r.Setting_Note.empty()) return {"", nullptr};
  // A leading digit is the origin choice and the rest is the axis setting. "1ba-c" splits into "1"
  // and "ba-c", and its standard row has the note "1". "cab" has no digit, and its standard row
  // has an empty note. A plain "1" or "2" leaves no setting and gives no standard row.
  const bool origin = r.Setting_Note[0] == '1' || r.Setting_Note[0] == '2';
  const std::string setting = origin ? r.Setting_Note.substr(1) : r.Setting_Note;
  const std::string standard_note = origin ? r.Setting_Note.substr(0, 1) : "";
  if (setting.empty()) return {"", nullptr};
  // The first match in table order is returned. That matters for numbers with further \":1\" rows,
  // since those have an empty note too. The pointer leads into the table and is good only until
  // the table is released.
  for (const auto& s : SpaceGroup_Settings_Table())
    if (s.SG_Number == r.SG_Number && s.Setting_Note == standard_note) return {setting, &s};
  ADD_FAILURE() << "no standard row for " << r.HM_Symbol;
  return {"", nullptr};
}

// Each orthorhombic setting generates the standard group of its number and
// origin expressed in its axes; the further ":1" rows generate their
// partner's group with the centre of symmetry moved off the origin.
TEST(SettingsTable, OrthorhombicSettingsAreTheStandardGroupInNewAxes) {
  Fill_SpaceGroup_Settings_Table();
  const auto& t = SpaceGroup_Settings_Table();
  int settings = 0;
  for (const auto& r : t) {
    const auto [setting, standard] = Axis_Setting_Of(r);
    if (!standard) continue;
    // The standard group is carried into the new axes and must then equal the group of this row.
    // This checks the Hall symbol against the note independently of the reference number, which
    // would be the same for a wrong axis setting.
    EXPECT_TRUE(Same_Group_After(Ref_Group(standard->Hall_Symbol).all, Ref_Group(r.Hall_Symbol).all,
                                 Axis_Setting(setting)))
        << r.HM_Symbol << " is not " << standard->HM_Symbol << " in the axes " << setting;
    ++settings;
  }
  // There are 409 - 162 = 247 orthorhombic rows and 59 numbers from 16 to 74. The 5 are the
  // numbers 48, 50, 59, 68 and 70, which have a second standard row for origin choice 2. This
  // leaves 177 rows with an axis setting and would reveal a row that was skipped by mistake.
  EXPECT_EQ(settings,
            247 - 59 - 6 - 5);  // rows less standard rows, further ":1" rows, origin-2 standards
  const std::pair<const char*, std::array<double, 3>> moved[] = {
      {"P M N B:1", {0.25, 0.25, 0}}, {"C C M B:1", {0.25, 0.25, 0}}, {"P B N M:1", {0, 0, 0.25}},
      {"P M C N:1", {0.25, 0, 0}},    {"B M M B:1", {0.25, 0, 0.25}}, {"I C M A:1", {0, 0.25, 0}}};
  for (const auto& [hm, centre] : moved) {
    const int k = Find_Setting_By_HM_Symbol(hm);
    // Drops the last two characters, ":1", to get the symbol of the partner row.
    const std::string partner(hm, std::strlen(hm) - 2);
    const int p = Find_Setting_By_HM_Symbol(partner);
    ASSERT_TRUE(k > 0 && p > 0) << hm;
    EXPECT_EQ(Row(k).Setting_Note, "") << hm;
    EXPECT_EQ(std::abs(k - p), 1) << hm;
    // The partner's coordinates are increased by the shift, so a centre at its origin appears at
    // this point in the ":1" row. For "P M N B:1" that is (1/4, 1/4, 0).
    EXPECT_TRUE(Same_Group_After(Ref_Group(Row(p).Hall_Symbol).all,
                                 Ref_Group(Row(k).Hall_Symbol).all,
                                 Shift_By(centre[0], centre[1], centre[2])))
        << hm;
  }
  EXPECT_LT(Find_Setting_By_HM_Symbol("I C M A:1"), Find_Setting_By_HM_Symbol("I C M A"));
}

// Origin choice 1 and 2 of one number: the same operations about origins s apart.
TEST(SettingsTable, OriginChoicesDifferByTheirShift) {
  Fill_SpaceGroup_Settings_Table();
  for (const auto& [n, s] : Origin_2_At) {
    const int k = Find_Setting_By_Number(n);
    // The search returns the first row of the number, which must be origin choice 1, with choice 2
    // directly after it. The two notes are checked first, so a wrong order is reported as such.
    const auto& one = Row(k);
    const auto& two = Row(k + 1);
    EXPECT_EQ(one.Setting_Note, "1") << n;
    EXPECT_EQ(two.Setting_Note, "2") << n;
    EXPECT_EQ(one.HM_Symbol, two.HM_Symbol + ":1") << n;
    // The leading minus of a Hall symbol puts an inversion at the origin. Choice 2 has it, and
    // choice 1 does not.
    EXPECT_NE(one.Hall_Symbol[0], '-') << n;
    EXPECT_EQ(two.Hall_Symbol[0], '-') << n;
    // The table gives the new origin s in 24ths, and the coordinates change by -s. For number 70,
    // s = (3,3,3), so each coordinate falls by 1/8 and the point (1/8,1/8,1/8) of choice 1 becomes
    // the origin of choice 2.
    EXPECT_TRUE(Same_Group_After(Ref_Group(one.Hall_Symbol).all, Ref_Group(two.Hall_Symbol).all,
                                 Shift_By(-s[0] / 24.0, -s[1] / 24.0, -s[2] / 24.0)))
        << n;
  }
}

// Rhombohedral axes and the larger C and F cells give the group of the row
// before them in other coordinates at the same origin.
TEST(SettingsTable, RhombohedralAxesAndLargerCells) {
  Fill_SpaceGroup_Settings_Table();
  const Change larger_cell = {{1, -1, 0, 1, 1, 0, 0, 0, 2}, 2, {0, 0, 0}};  // a-b, a+b, c
  struct Case {
    const char* first;
    const char* second;
    const Change* change;
  } cases[] = {
      {"R 3", "R 3:R", &Hexagonal_To_Rhombohedral},
      {"R -3", "R -3:R", &Hexagonal_To_Rhombohedral},
      {"R 3 2", "R 3 2:R", &Hexagonal_To_Rhombohedral},
      {"R 3 M", "R 3 M:R", &Hexagonal_To_Rhombohedral},
      {"R 3 C", "R 3 C:R", &Hexagonal_To_Rhombohedral},
      {"R -3 M", "R -3 M:R", &Hexagonal_To_Rhombohedral},
      {"R -3 C", "R -3 C:R", &Hexagonal_To_Rhombohedral},
      {"P 4 21 2", "C 4 2 21", &larger_cell},
      {"P -4 B 2", "C -4 B 2", &larger_cell},
      {"I -4 2 D", "F -4 D 2", &larger_cell},
      {"I 4/M M M", "F 4/M M M", &larger_cell},
  };
  for (const Case& c : cases) {
    const int a = Find_Setting_By_HM_Symbol(c.first), b = Find_Setting_By_HM_Symbol(c.second);
    // The second setting must follow the first directly. The check also catches symbols that are
    // not found: two failed searches give 0 and 0, which is not a and a + 1.
    ASSERT_EQ(b, a + 1) << c.second;
    EXPECT_TRUE(Same_Group_After(Ref_Group(Row(a).Hall_Symbol).all,
                                 Ref_Group(Row(b).Hall_Symbol).all, *c.change))
        << c.second;
  }
}

TEST(SettingsTable, BoxesFollowTheirRules) {
  Fill_SpaceGroup_Settings_Table();
  const auto& t = SpaceGroup_Settings_Table();
  // monoclinic: the c- and a-axis boxes permute the b-axis box of the same cell choice
  for (const auto& r : t) {
    if (r.SG_Number < 3 || r.SG_Number > 15) continue;
    // The bitwise OR of the three lower limits is zero exactly when each of them is zero, negative
    // values included.
    EXPECT_EQ(r.Asu_Limits[0] | r.Asu_Limits[1] | r.Asu_Limits[2], 0) << r.HM_Symbol;
    std::string note = r.Setting_Note;
    // Finds the axis letter and skips a leading minus sign. "-c2" becomes "-b2", the same cell
    // choice on the b axis. Notes with the letter b have nothing to compare and are passed over.
    const std::size_t at = note.find_first_of("ca");
    if (at == std::string::npos) continue;
    const char axis = note[at];
    note[at] = 'b';
    const auto b_row = std::find_if(t.begin(), t.end(), [&](const SpaceGroup_Setting& s) {
      return s.SG_Number == r.SG_Number && s.Setting_Note == note;
    });
    ASSERT_NE(b_row, t.end()) << r.HM_Symbol;
    // Upper limits of the b-axis box. For unique axis c the roles turn to (Z, X, Y), for unique
    // axis a to (Y, Z, X). "P 1 2 1" has 24, 24, 12, and "P 1 1 2" accordingly has 12, 24, 24.
    const int X = b_row->Asu_Limits[3], Y = b_row->Asu_Limits[4], Z = b_row->Asu_Limits[5];
    std::array<int, 3> expected =
        axis == 'c' ? std::array<int, 3>{Z, X, Y} : std::array<int, 3>{Y, Z, X};
    // An exception of number 15: the third cell choice on the a axis uses the box of the second.
    // "I 2/B 1 1" with the note "-a3" has 24, 12, 6, whereas turning the box 6, 12, 24 of "-b3"
    // would give 12, 24, 6.
    if (r.SG_Number == 15 && (r.Setting_Note == "a3" || r.Setting_Note == "-a3")) {
      const std::string a2 = r.Setting_Note == "a3" ? "a2" : "-a2";
      const auto a2_row = std::find_if(t.begin(), t.end(), [&](const SpaceGroup_Setting& s) {
        return s.SG_Number == 15 && s.Setting_Note == a2;
      });
      expected = {a2_row->Asu_Limits[3], a2_row->Asu_Limits[4], a2_row->Asu_Limits[5]};
    }
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ((std::array<int, 3>{r.Asu_Limits[3], r.Asu_Limits[4], r.Asu_Limits[5]}), expected)
        << r.HM_Symbol;
  }
  // numbers 1 to 15: one asymmetric unit, except in the extra centred cells
  for (int k = 1; k <= 162; ++k) {
    const auto& r = Row(k);
    const char letter = r.HM_Symbol[0];
    // These cells hold more lattice points than their box allows for, so the box contains several
    // asymmetric units. "F -1" has half a cell and 2 * 4 = 8 operations, which makes 4 units. The
    // standard cells come out at one: "P 1 21/C 1" has 24 * 6 * 24 / 13824 * 4 = 1.
    const bool extra =
        (r.SG_Number <= 2 && letter != 'P') || (r.SG_Number == 11 && letter == 'B') ||
        (r.SG_Number == 14 && letter == 'B') || (r.SG_Number == 12 && letter == 'F') ||
        r.HM_Symbol == "C 1 1 2/A" || k == 113;
    if (extra) {
      EXPECT_GT(Asymmetric_Units(r), 1.5) << r.HM_Symbol;
    } else {
      EXPECT_DOUBLE_EQ(Asymmetric_Units(r), 1.0) << r.HM_Symbol;
    }
  }
  // orthorhombic: the standard box with its limits in the order of the new axes
  const std::map<std::string, std::array<int, 3>> order = {{"ba-c", {1, 0, 2}},
                                                           {"cab", {2, 0, 1}},
                                                           {"-cba", {2, 1, 0}},
                                                           {"bca", {1, 2, 0}},
                                                           {"a-cb", {0, 2, 1}}};
  for (const auto& r : t) {
    if (r.SG_Number < 16 || r.SG_Number > 74) continue;
    // The boxes of number 63 are larger than needed. "C M C M" has 12 * 12 * 24 / 13824 = 1/4 of
    // the cell and 16 operations, which makes 4 units. The one exception, "B M M B:1", has its own
    // box and is covered by the test of the chosen boxes.
    if (r.SG_Number == 63) {
      if (r.HM_Symbol != "B M M B:1") {
        EXPECT_DOUBLE_EQ(Asymmetric_Units(r), 4.0) << r.HM_Symbol;
      }
    } else {
      EXPECT_DOUBLE_EQ(Asymmetric_Units(r), 1.0) << r.HM_Symbol;
    }
    // These two rows depart from the permutation rule, and their boxes are given explicitly below.
    if (r.HM_Symbol == "A B A A:1" || r.HM_Symbol == "A C A A:1") continue;
    const auto [setting, standard] = Axis_Setting_Of(r);
    if (!standard) continue;
    const auto& p = order.at(setting);
    std::array<int, 6> expected{};
    for (int i = 0; i < 3; ++i) {
      expected[i] = standard->Asu_Limits[p[i]];
      expected[3 + i] = standard->Asu_Limits[3 + p[i]];
    }
    EXPECT_EQ(r.Asu_Limits, expected) << r.HM_Symbol;
  }
  // A B A A:1 and A C A A:1 hold each other's permuted box
  EXPECT_EQ(Row(Find_Setting_By_HM_Symbol("A B A A:1")).Asu_Limits,
            (std::array<int, 6>{0, 0, 0, 12, 12, 6}));
  EXPECT_EQ(Row(Find_Setting_By_HM_Symbol("A C A A:1")).Asu_Limits,
            (std::array<int, 6>{0, 0, 0, 12, 6, 12}));
  // the further ":1" rows with a partner box that meets every orbit keep it
  for (const char* hm : {"P M N B:1", "P B N M:1", "P M C N:1", "C C M B:1"}) {
    // The same symbol without ":1" names the partner row.
    const std::string partner(hm, std::strlen(hm) - 2);
    EXPECT_EQ(Row(Find_Setting_By_HM_Symbol(hm)).Asu_Limits,
              Row(Find_Setting_By_HM_Symbol(partner)).Asu_Limits)
        << hm;
  }
}

// Boxes of numbers 75 to 230 counted in asymmetric units.
TEST(SettingsTable, BoxSizesOfTheHigherSymmetries) {
  Fill_SpaceGroup_Settings_Table();
  // Space-group numbers sorted by how many asymmetric units their box holds. Numbers below 168
  // that are in no set are expected to hold exactly one, unless a symbol is singled out in the
  // loop.
  const std::set<int> two = {99,  100, 101, 102, 107, 108, 111, 113, 121, 123,
                             125, 127, 129, 134, 136, 138, 140, 157, 162};
  const std::set<int> four_thirds = {143, 147, 149, 150, 158, 159, 163, 165};
  const std::set<int> four_thirds_h = {146, 148, 155, 161, 167};
  const std::set<int> eight_thirds = {156, 164};
  const std::set<int> three_r = {146, 148, 155};
  const std::set<int> one_hexagonal_cubic = {169, 170, 178, 179};
  int exactly_one = 0;
  for (int k = 410; k <= 612; ++k) {
    const auto& r = Row(k);
    const int n = r.SG_Number;
    const double units = Asymmetric_Units(r);
    // For the hexagonal and cubic groups the boxes are only required to be larger than one unit,
    // except for the four numbers whose box is exact. "P 61 2 2" (178) has 24 * 24 * 2 / 13824 *
    // 12 = 1, while "P 6" has 16 * 12 * 24 / 13824 * 6 = 2.
    if (n >= 168) {
      if (one_hexagonal_cubic.count(n)) {
        EXPECT_DOUBLE_EQ(units, 1.0) << r.HM_Symbol;
      } else {
        EXPECT_GT(units, 1.0 + 1e-9) << r.HM_Symbol;
      }
      continue;
    }
    if (k == 429 || k == 458 || k == 477) continue;  // chosen boxes, tested above
    double expected = 1.0;
    // The notes decide before the number does, because a rhombohedral number has two rows with
    // different boxes. "R 3:R" fills its whole cell with 3 operations, which makes 3 units; "R 3"
    // has 16 * 16 * 8 / 13824 * 9 = 4/3.
    if (r.Setting_Note == "R") {
      expected = three_r.count(n) ? 3.0 : 6.0;
    } else if (r.Setting_Note == "H") {
      expected = four_thirds_h.count(n) ? 4.0 / 3 : 8.0 / 3;
    } else if (r.HM_Symbol == "F 4/M M M") {
      expected = 4.0;
    } else if (two.count(n) || r.HM_Symbol == "C -4 B 2" || r.HM_Symbol == "F -4 D 2" ||
               r.HM_Symbol == "I 4/M M M") {
      expected = 2.0;
    } else if (four_thirds.count(n)) {
      expected = 4.0 / 3;
    } else if (eight_thirds.count(n)) {
      expected = 8.0 / 3;
    }
    // Thirds are not exact in binary, so a tolerance replaces the exact comparison used in the
    // branch for four special numbers above.
    EXPECT_NEAR(units, expected, 1e-9) << r.HM_Symbol;
    // A true comparison adds 1. The test for equality is exact because the value 1.0 was assigned
    // as a literal and not computed.
    exactly_one += expected == 1.0;
  }
  EXPECT_EQ(exactly_one, 63);
}

// The symbols of this row are not written out here. The test fixes its other columns and its
// neighbours, and asks of the symbols only what they must fulfil: the H-M symbol finds this row
// and no earlier one, and the Hall symbol belongs to number 13.
TEST(SettingsTable, OpenRowOfNumber13) {
  const SpaceGroup_Setting& r = Row(113);
  EXPECT_EQ(r.SG_Number, 13);
  EXPECT_EQ(r.Laue_Index, 2);
  EXPECT_EQ(r.PG_Index, 5);
  EXPECT_EQ(r.Asu_Limits, (std::array<int, 6>{0, 0, 0, 12, 24, 12}));
  EXPECT_EQ(r.Setting_Note, "b1");
  EXPECT_EQ(Row(112).HM_Symbol, "P 2/C");
  EXPECT_EQ(Row(114).HM_Symbol, "P 1 2/N 1");
  // its own symbol, unique axis b, a Hall symbol of no other number
  EXPECT_EQ(Find_Setting_By_HM_Symbol(r.HM_Symbol), 113);
  EXPECT_EQ(Ref_Group(r.Hall_Symbol).number, 13);
  for (const auto& s : SpaceGroup_Settings_Table())
    if (s.Hall_Symbol == r.Hall_Symbol) {
      // A Hall symbol may be shared by several rows, but not by rows of different numbers.
      EXPECT_EQ(s.SG_Number, 13);
    }
  for (const Op& o : Ref_Group(r.Hall_Symbol).sym_ops)
    if (Det(o.r) == 1 && o.r != Identity().r) {
      // The rotation part diag(-1, 1, -1) is the two-fold rotation about b, which confirms the
      // unique axis that the note "b1" states.
      EXPECT_EQ(o.r, (std::array<int, 9>{-1, 0, 0, 0, 1, 0, 0, 0, -1}));
    }
}

TEST(SettingsTable, SearchByNumber) {
  const std::pair<int, const char*> cases[] = {
      {1, "P 1"},        {3, "P 1 2 1"},    {5, "C 1 2 1"},      {14, "P 1 21/C 1"},
      {15, "C 1 2/C 1"}, {17, "P 2 2 21"},  {48, "P N N N:1"},   {62, "P N M A"},
      {68, "C C C A:1"}, {85, "P 4/N:1"},   {90, "P 4 21 2"},    {146, "R 3"},
      {200, "P M -3"},   {201, "P N -3:1"}, {227, "F D -3 M:1"}, {230, "I A -3 D"}};
  for (auto [n, hm] : cases) {
    const int k = Find_Setting_By_Number(n);
    ASSERT_GT(k, 0) << n;
    EXPECT_EQ(Row(k).HM_Symbol, hm) << n;
  }
  EXPECT_EQ(Find_Setting_By_Number(14), 125);
  EXPECT_EQ(Find_Setting_By_Number(15), 139);
  // Numbers outside 1 to 230 give 0, the value for "not found", and no error.
  for (int bad : {0, -1, 231, 1000}) EXPECT_EQ(Find_Setting_By_Number(bad), 0) << bad;
  // the first row of each number is its reference setting
  for (int n = 1; n <= 230; ++n) {
    const auto& r = Row(Find_Setting_By_Number(n));
    const std::string& note = r.Setting_Note;
    EXPECT_TRUE(note.empty() || note == "b" || note == "b1" || note == "1" || note == "H")
        << n << " " << note;
  }
}

TEST(SettingsTable, SearchBySymbols) {
  // Holds the search function beside its input, so the three searches share one table. The cases
  // show how they differ. The H-M and Hall searches ignore case, while the composed Hall search
  // does not: "-p 2ybc" gives 125 in one and 0 in the other. When two rows share a Hall symbol the
  // first is returned, so "-P 2ybc" gives 125 and not 126.
  struct Case {
    int (*search)(std::string_view);
    const char* text;
    int row;
  } cases[] = {
      {Find_Setting_By_HM_Symbol, "p 21/c", 126},
      {Find_Setting_By_HM_Symbol, "  P 21/C   ", 126},
      {Find_Setting_By_HM_Symbol, "P21/C", 0},
      {Find_Setting_By_HM_Symbol, "B A M B", 375},
      {Find_Setting_By_HM_Symbol, "B B M B", 0},
      {Find_Setting_By_HM_Symbol, "R 3:R", 499},
      {Find_Setting_By_HM_Symbol, "R 3", 498},
      {Find_Setting_By_HM_Symbol, "P M 3", 560},
      {Find_Setting_By_HM_Symbol, "I 2/C", 150},
      {Find_Setting_By_HM_Symbol, "P N M 21", 211},
      {Find_Setting_By_HM_Symbol, "C 4 2 21", 429},
      {Find_Setting_By_HM_Symbol, "F -4 D 2", 463},
      {Find_Setting_By_HM_Symbol, "", 0},
      {Find_Setting_By_HM_Symbol, "   ", 0},
      {Find_Setting_By_Hall_Symbol, "-p 2ybc", 125},
      {Find_Setting_By_Hall_Symbol, "-P 2YBC", 125},
      {Find_Setting_By_Hall_Symbol, "-P 2ybc", 125},
      {Find_Setting_By_Hall_Symbol, "C 2 2 -1bc", 382},
      {Find_Setting_By_Hall_Symbol, "-P 2 2 3", 559},
      {Find_Setting_By_Hall_Symbol, "-I 2yc", 149},
      {Find_Setting_By_Hall_Symbol, "p 3*", 499},
      {Find_Setting_By_Hall_Symbol, "", 0},
      {Find_Setting_By_Composed_Hall, "-P 2ybc", 125},
      {Find_Setting_By_Composed_Hall, "-p 2ybc", 0},
      {Find_Setting_By_Composed_Hall, "P 3*", 499},
      {Find_Setting_By_Composed_Hall, "-R 3 2\"c", 525},
  };
  for (const Case& c : cases) EXPECT_EQ(c.search(c.text), c.row) << "'" << c.text << "'";
  // characters after the twelfth take no part
  const int k = Find_Setting_By_HM_Symbol("P 42/N B C:1 and more");
  // "P 42/N B C:1" is exactly twelve characters long, so the text after it is cut off and the row
  // is still found.
  ASSERT_GT(k, 0);
  EXPECT_EQ(Row(k).HM_Symbol, "P 42/N B C:1");
}

// ================================================================== generators
TEST(Generators, FilledAtFirstLookup) {
  std::string out;
  // The look-up has to fill the table by itself; the test makes no call to the fill function
  // beforehand.
  Lookup_Standard_Generators("1", out);
  EXPECT_TRUE(Generators_Table_Filled());
  // Index 13 holds number 14, because the rows stand in the order of the space-group numbers,
  // starting from 1.
  EXPECT_EQ(Standard_Generators_Table()[13], "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z");
}

TEST(Generators, LookupCases) {
  // The result begins with a blank: it is everything after the colon of the row, and the blank
  // behind the colon is kept.
  const std::string p21c = " -x,y+1/2,-z+1/2; -x,-y,-z";
  const std::string before = "previous contents";
  // The cases map out how a text is read. A number may be followed by a blank, comma or slash and
  // further text, so "14,3" means 14, but "14A" is an error. Symbols ignore case and must be
  // complete: "C 2 2" does not match "C 2 2 2". Only the symbols of the generator table count, so
  // "P 1 21/C 1" fails here although the settings table knows it.
  struct Case {
    const char* text;
    const char* expected;         // nullptr: an error
    const char* after = nullptr;  // with an error: the output, nullptr unchanged
  } cases[] = {
      {"14", p21c.c_str()},
      {"  14", p21c.c_str()},
      {"14 A", p21c.c_str()},
      {"14,3", p21c.c_str()},
      {"14/", p21c.c_str()},
      {"+14", p21c.c_str()},
      {"P 21/c", p21c.c_str()},
      {"p 21/C", p21c.c_str()},
      {"P 21/C              ", p21c.c_str()},
      {"R 3", " x+1/3,y+2/3,z+2/3; -y,x-y,z"},
      {"C 2 2 2", " x+1/2,y+1/2,z; -x,-y,z; -x,y,-z"},
      {"C 2 2 2             ", " x+1/2,y+1/2,z; -x,-y,z; -x,y,-z"},
      {"C 2 2 21", " x+1/2,y+1/2,z; -x,-y,z+1/2; -x,y,-z+1/2"},
      {"P 21 21 2", " -x,-y,z; -x+1/2,y+1/2,-z"},
      {"1", " x,y,z"},
      {"230",
       " x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; z,x,y; y+3/4,x+1/4,-z+1/4; -x,-y,-z"},
      {"F D -3 M",
       " x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;"
       "y+3/4,x+1/4,-z+1/2;-x,-y,-z"},
      // A number out of range gives the identity's row.
      {"0", nullptr, " x,y,z"},
      {"-3", nullptr, " x,y,z"},
      {"231", nullptr, " x,y,z"},
      {"99999999999999999999", nullptr, " x,y,z"},
      {"P21/c", nullptr},
      {"P 1 21/C 1", nullptr},
      {"P N N N:1", nullptr},
      {"-P 2ybc", nullptr},
      {"C 2 2", nullptr},
      {"14A", nullptr},
      {",14", nullptr},
      {"/14", nullptr},
      {"                    ", nullptr},
      {"", nullptr},
      // No leading blank, and nothing but blanks after the symbol.
      {" P 21/c", nullptr},
      {"P 21/c\t", nullptr},
  };
  for (const Case& c : cases) {
    std::string out = before;
    // The flag is set to the opposite of what is expected, so a look-up that left it untouched
    // would fail in both directions.
    Group_Tables_Error = !c.expected;  // the look-up sets the flag itself
    Lookup_Standard_Generators(c.text, out);
    if (c.expected) {
      EXPECT_FALSE(Group_Tables_Error) << "'" << c.text << "'";
      EXPECT_EQ(out, c.expected) << "'" << c.text << "'";
    } else {
      EXPECT_TRUE(Group_Tables_Error) << "'" << c.text << "'";
      EXPECT_EQ(Group_Tables_Error_Message, " Error in the symbol or number of the space group");
      // The two kinds of error differ in their output. A number out of range still writes the
      // identity's operators, while an unknown symbol leaves the caller's text as it was.
      EXPECT_EQ(out, c.after ? c.after : before) << "'" << c.text << "'";
    }
  }
}

TEST(Generators, ErrorStateAndReset) {
  std::string out;
  Reset_Group_Tables_Error();
  EXPECT_FALSE(Group_Tables_Error);
  EXPECT_TRUE(Group_Tables_Error_Message.empty());
  // An unknown symbol serves to raise the error state for the steps that follow.
  Lookup_Standard_Generators("X 9", out);
  EXPECT_TRUE(Group_Tables_Error);
  Lookup_Standard_Generators("P 1", out);  // success clears the flag, keeps the message
  EXPECT_FALSE(Group_Tables_Error);
  EXPECT_EQ(Group_Tables_Error_Message, " Error in the symbol or number of the space group");
  Reset_Group_Tables_Error();
  EXPECT_FALSE(Group_Tables_Error);
  EXPECT_TRUE(Group_Tables_Error_Message.empty());
  // the same input gives the same text after any other look-ups
  std::string first, again;
  Lookup_Standard_Generators("P 63/m m c", first);
  // Runs through all 230 rows between the two equal requests, so that anything a look-up left
  // behind would show in the second result.
  for (int n = 1; n <= 230; ++n) Lookup_Standard_Generators(std::to_string(n), out);
  Lookup_Standard_Generators("p 63/M M C", again);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, " -y,x-y,z; -x,-y,z+1/2; y,x,-z; -x,-y,-z");
}

TEST(Generators, RowLayoutAndOperatorForms) {
  Fill_Standard_Generators_Table();
  const auto& t = Standard_Generators_Table();
  std::set<std::string> symbols;
  int centrosymmetric = 0;
  std::vector<int> ten_character;
  std::size_t longest = 0;
  int longest_row = 0;
  // The centring operators with which a row must begin, by lattice letter. The key is looked up
  // with at(), so a generator symbol with another letter, such as B, would end the test with an
  // exception.
  const std::map<char, std::vector<std::string>> centring = {
      {'P', {}},
      {'A', {"x,y+1/2,z+1/2"}},
      {'C', {"x+1/2,y+1/2,z"}},
      {'I', {"x+1/2,y+1/2,z+1/2"}},
      {'F', {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}},
      {'R', {"x+1/3,y+2/3,z+2/3"}}};
  for (int n = 1; n <= 230; ++n) {
    const std::string& row = t[n - 1];
    // The fixed columns 10 and 11 are read next, so a shorter row must stop the test here.
    ASSERT_GE(row.size(), 13u) << n;
    ASSERT_LE(row.size(), 120u) << n;
    EXPECT_EQ(row[10], ':') << n;
    EXPECT_EQ(row[11], ' ') << n;
    const std::string symbol = Generator_Symbol(row);
    // These symbols fill all ten columns, and the colon follows without a blank. They would be the
    // first to suffer if the symbol were cut too short.
    if (symbol.size() == 10) ten_character.push_back(n);
    // Upper-cased first because the look-up ignores case; two symbols that differed in case alone
    // could not be told apart.
    EXPECT_TRUE(symbols.insert(ORBX_Text::Upper_Case_Copy(symbol)).second) << symbol;
    if (row.size() > longest) longest = row.size(), longest_row = n;

    // separators: "; " everywhere, except in rows 227 and 228, where only
    // the first one has its blank
    const std::string list = row.substr(12);
    for (std::size_t at = list.find(';'), i = 0; at != std::string::npos;
         at = list.find(';', at + 1), ++i) {
      const bool blank = at + 1 < list.size() && list[at + 1] == ' ';
      // The expected value is true for each separator of a normal row, and for rows 227 and 228
      // only when i is 0. The comparison works both ways, so an extra blank in those two rows is
      // an error as well.
      EXPECT_EQ(blank, (n != 227 && n != 228) || i == 0) << n << " separator " << i + 1;
    }
    std::vector<std::string> texts;
    for (const std::string& piece : Split_At_Semicolons(list))
      texts.push_back(std::string(ORBX_Kit::Trim_Left(piece)));
    EXPECT_LE(texts.size(), 7u) << n;
    const auto& cen = centring.at(symbol[0]);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_LE(texts[i].size(), 19u) << n;
      EXPECT_EQ(texts[i].find(' '), std::string::npos) << n;
      // Centring operators have to come first and in this order: an F row starts with
      // x+1/2,y+1/2,z and then x+1/2,y,z+1/2.
      if (i < cen.size()) {
        EXPECT_EQ(texts[i], cen[i]) << n;
      }
    }
    const bool inversion = texts.back() == "-x,-y,-z";
    centrosymmetric += inversion;
    // Counting over the whole list shows that an inversion at the origin stands last or not at
    // all. The identity, checked below, is written out only for number 1, which has no other
    // generator.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-x,-y,-z"), inversion ? 1 : 0) << n;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "x,y,z"), n == 1 ? 1 : 0) << n;
  }
  // 92 is the number of centrosymmetric space-group types.
  EXPECT_EQ(centrosymmetric, 92);
  EXPECT_EQ(ten_character,
            (std::vector<int>{19, 24, 131, 132, 133, 134, 135, 136, 137, 138, 141, 142, 193, 194}));
  EXPECT_EQ(longest_row, 227);
  EXPECT_EQ(longest, 114u);
}

// The generators close into exactly the operations of the settings row whose
// symbol they carry (number and upper-cased symbol).
TEST(Generators, GenerateTheReferenceGroupOfTheirSetting) {
  Fill_SpaceGroup_Settings_Table();
  int first_rows = 0;
  for (int n = 1; n <= 230; ++n) {
    std::string text;
    Lookup_Standard_Generators(std::to_string(n), text);
    ASSERT_FALSE(Group_Tables_Error) << n;
    const std::string symbol =
        ORBX_Text::Upper_Case_Copy(Generator_Symbol(Standard_Generators_Table()[n - 1]));
    const int k = Find_Setting_By_HM_Symbol(symbol);
    ASSERT_GT(k, 0) << symbol;
    const SpaceGroup_Setting& r = Row(k);
    EXPECT_EQ(r.SG_Number, n) << symbol;
    // The generator table uses the short monoclinic symbols and origin choice 2, which are not the
    // first rows of their numbers. Those are the 13 numbers from 3 to 15 and the 24 numbers with
    // two origins, so 230 - 13 - 24 = 193 symbols meet the first row.
    if (k == Find_Setting_By_Number(n)) {
      ++first_rows;
    } else {
      EXPECT_TRUE(r.Setting_Note == "b" || r.Setting_Note == "b1" || r.Setting_Note == "2")
          << symbol;
    }
    // The rhombohedral groups must meet the hexagonal row, because their generators contain the
    // centring x+1/3,y+2/3,z+2/3 of that cell.
    if (r.SG_Number == 146 || r.SG_Number == 148 || r.SG_Number == 155 || r.SG_Number == 160 ||
        r.SG_Number == 161 || r.SG_Number == 166 || r.SG_Number == 167) {
      EXPECT_EQ(r.Setting_Note, "H") << symbol;
    }
    // The generators are multiplied out until no new operation appears and compared as a set with
    // the reference. Translations count, so a group of the right type about another origin would
    // fail.
    const std::set<Op> group = Closure(Split_Operator_List(text));
    EXPECT_EQ(group, Ref_Group(r.Hall_Symbol).all) << n << " " << symbol;
  }
  EXPECT_EQ(first_rows, 193);
}

// ================================================================== setting equivalences
TEST(Equivalences, FillOnceReleaseAndRefill) {
  // The table has one row for each space-group number, so the row number and the space-group
  // number agree.
  Check_Life_Cycle(Fill_Setting_Equivalence_Table, Remove_Setting_Equivalence_Table,
                   Setting_Equivalence_Table_Allocated, Setting_Equivalence_Table, 230,
                   [](const Setting_Equivalence& a, const Setting_Equivalence& b) {
                     return a.Schoenflies_Symbol == b.Schoenflies_Symbol &&
                            a.ML_Setting == b.ML_Setting && a.KO_Setting == b.KO_Setting &&
                            a.BC_Setting == b.BC_Setting && a.ZA_Setting == b.ZA_Setting;
                   });
}

TEST(Equivalences, TellingRows) {
  Fill_Setting_Equivalence_Table();
  struct Case {
    int n;
    const char *sch, *ml, *ko, *bc, *za;
  } cases[] = {
      {1, "C1_1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {2, "C1_i", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {3, "C1_2", "z,x,y", "-z,x,-y", "-x,z,y", " z,x,y"},
      {14, "C5_2h", "z,x,y", "-z+1/4,x,-y+1/4", " z-1/4,-x,-y+1/4", "-x,z,y"},
      {38, "C14_2v", "-z,y,x", " -z,y,x", "-y+z,-y-z,x", "-y,-z,x"},
      {43, "C19_2v", "x,y,z", " x-1/8,y-1/8,z", " x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4", " x,y,z"},
      {48, "D2_2h", "x-1/4,y-1/4,z-1/4", " x-1/4,y-1/4,z-1/4", "-y+1/4,x-1/4,z-1/4",
       " x-1/4,y-1/4,z-1/4"},
      {57, "D11_2h", "x,y,z", " -z,-y-1/4,-x", "-z,y+1/4,x", " x,y,z"},
      {70, "D24_2h", "x-7/8,y-7/8,z-7/8", " x-7/8,y-7/8,z-7/8", " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8",
       " x-7/8,y-7/8,z-7/8"},
      {81, "S1_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {142, "D20_4h", "x,y-1/4,z-7/8", " x,y-1/4,z-9/8", " y+z,x+z-1/2,x+y+1/2", " x,y,z"},
      {146, "C4_3", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},
      {148, "C2_3i", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},
      {195, "T1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {205, "T6_h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},
      {214, "O8", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},
      {220, "T6_d", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},
      {228, "O8_h", "x,y,z", " x+3/8,y+3/8,z+3/8", "-x+y+z+3/8,x-y+z+3/8,x+y-z+3/8",
       " x+3/8,y+3/8,z+3/8"},
      {230, "O10_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},
  };
  for (const Case& c : cases) {
    const auto& e = Setting_Equivalence_Table()[c.n - 1];
    EXPECT_EQ(e.Schoenflies_Symbol, c.sch) << c.n;
    EXPECT_EQ(e.ML_Setting, c.ml) << c.n;
    EXPECT_EQ(e.KO_Setting, c.ko) << c.n;
    EXPECT_EQ(e.BC_Setting, c.bc) << c.n;
    EXPECT_EQ(e.ZA_Setting, c.za) << c.n;
  }
  // These two entries are the longest of their columns. The same widths, 17 and 32, are checked
  // for the whole table further down.
  EXPECT_EQ(Setting_Equivalence_Table()[47].ML_Setting.size(), 17u);
  EXPECT_EQ(Setting_Equivalence_Table()[69].BC_Setting.size(), 32u);
}

// spglib writes "C2h^5" where the table writes "C5_2h".
TEST(Equivalences, SchoenfliesSymbolsAgreeWithReference) {
  Fill_Setting_Equivalence_Table();
  for (int n = 1; n <= 230; ++n) {
    const std::string& ref = Ref().schoenflies.at(n);
    // Splits the reference text at the caret and puts it together again: "C2h^5" gives the base
    // "C2h" and the number "5", then "C" + "5" + "_" + "2h". A base of one letter has no
    // subscript, so "O^8" becomes "O8" without an underscore.
    const std::string base = ref.substr(0, ref.find('^'));
    const std::string k = ref.substr(ref.find('^') + 1);
    const std::string expected =
        base.substr(0, 1) + k + (base.size() > 1 ? "_" + base.substr(1) : "");
    EXPECT_EQ(Setting_Equivalence_Table()[n - 1].Schoenflies_Symbol, expected) << n;
  }
}

TEST(Equivalences, TextsReadAsTransformationsOfTheRightKind) {
  Fill_Setting_Equivalence_Table();
  Fill_SpaceGroup_Settings_Table();
  const std::set<int> rhombohedral = {146, 148, 155, 160, 161, 166, 167};
  const std::set<int> ko_mirror = {26, 30, 62, 63, 64};
  int identity_rows = 0;
  // The widest text in each column. The loop checks that no text is longer, and the end of the
  // test checks that each width is reached.
  const std::size_t widths[4] = {17, 18, 32, 18};
  std::size_t widest[4] = {0, 0, 0, 0};
  for (int n = 1; n <= 230; ++n) {
    const auto& e = Setting_Equivalence_Table()[n - 1];
    const std::string* texts[4] = {&e.ML_Setting, &e.KO_Setting, &e.BC_Setting, &e.ZA_Setting};
    Op t[4];
    for (int f = 0; f < 4; ++f) {
      ASSERT_TRUE(Parse_Op(*texts[f], t[f])) << n << " field " << f << " '" << *texts[f] << "'";
      EXPECT_LE(texts[f]->size(), widths[f]) << n;
      widest[f] = std::max(widest[f], texts[f]->size());
      // In 24ths the limits are -15/8 and 3/4. The lower one occurs in the BC text of number 70, "
      // x+y+z-15/8,...".
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(t[f].t[i] >= -45 && t[f].t[i] <= 18) << n;
      // leading blank: never in ML; elsewhere exactly when the first term is positive
      const char first = (*texts[f])[0];
      if (f == 0) {
        EXPECT_NE(first, ' ') << n;
      } else if (!(((n >= 38 && n <= 41) || n == 57) && f == 1)) {
        EXPECT_TRUE(first == ' ' || first == '-') << n;
        EXPECT_NE((*texts[f])[1], '-') << n << " field " << f;
      }
    }
    // The determinant gives the ratio of the cell volumes, and its sign tells whether the
    // handedness is kept. In the KO column a few orthorhombic rows change hand (-1), and the
    // rhombohedral rows have 3: "-2x+y,-x-y,z" gives (-2)(-1) - (1)(-1) = 3.
    EXPECT_EQ(Det(t[0].r), 1) << n;
    EXPECT_EQ(Det(t[1].r), rhombohedral.count(n) ? 3 : ko_mirror.count(n) ? -1 : 1) << n;
    EXPECT_EQ(Det(t[3].r), rhombohedral.count(n) ? 3 : 1) << n;
    // BC: a primitive cell of the reference setting's lattice
    const Reference_Group& g = Ref_Group(Row(Find_Setting_By_Number(n)).Hall_Symbol);
    // The determinant must equal the number of lattice points per cell. For the F lattice of
    // number 43, the text " x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4" has determinant 4.
    EXPECT_EQ(Det(t[2].r), g.centrings) << n;
    for (const auto& c : g.centres)
      for (int i = 0; i < 3; ++i) {
        int s = 0;
        // Each centring vector, given in 24ths, must become a whole lattice vector in the new
        // coordinates. For number 43 the vector (12, 12, 0) gives 24, -24 and 0. Together with the
        // determinant above this shows that the new cell is primitive.
        for (int k = 0; k < 3; ++k) s += t[2].r[3 * i + k] * c[k];
        EXPECT_EQ(s % 24, 0) << n << " centring not integral in BC";
      }
    bool all_identity = true;
    // A row counts only if all four texts are the identity. The comparison is made on parsed
    // operators, so the leading blank of three of the columns plays no part.
    for (const Op& o : t) all_identity &= o == Identity();
    identity_rows += all_identity;
  }
  EXPECT_EQ(identity_rows, 68);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(widest[f], widths[f]) << f;
}

TEST(Equivalences, ZaEqualsMlApartFromListedRows) {
  Fill_Setting_Equivalence_Table();
  const std::set<int> differ = {5,   8,   9,   12,  13,  14,  15,  38,  39,  40,
                                41,  59,  130, 133, 136, 137, 138, 142, 146, 148,
                                151, 153, 154, 155, 160, 161, 166, 167, 227, 228};
  for (int n = 1; n <= 230; ++n) {
    const auto& e = Setting_Equivalence_Table()[n - 1];
    std::string za = e.ZA_Setting;
    // The ML texts have no leading blank and the ZA texts can have one, so it is removed before
    // the texts are compared.
    if (!za.empty() && za[0] == ' ') za.erase(0, 1);
    // Works in both directions: a listed row must differ, and an unlisted one must agree.
    EXPECT_EQ(za != e.ML_Setting, differ.count(n) == 1) << n;
  }
}

// ================================================================== Wyckoff table
TEST(WyckoffTable, FillOnceReleaseAndRefill) {
  Check_Life_Cycle(Fill_Wyckoff_Table, Remove_Wyckoff_Table, Wyckoff_Table_Allocated, Wyckoff_Table,
                   273, [](const Wyckoff_Table_Row& a, const Wyckoff_Table_Row& b) {
                     return a.Setting_Symbol == b.Setting_Symbol &&
                            a.Orbit_Count == b.Orbit_Count &&
                            a.Representatives == b.Representatives;
                   });
}

// Settings row of a Wyckoff row (its symbol stands in exactly one settings row).
const SpaceGroup_Setting& Setting_Of(const Wyckoff_Table_Row& w) {
  const int k = Find_Setting_By_HM_Symbol(w.Setting_Symbol);
  EXPECT_GT(k, 0) << w.Setting_Symbol;
  // A symbol that is not found has been reported above; row 1 is returned in its place so that the
  // caller gets a usable reference and the remaining rows are still tested.
  return Row(k > 0 ? k : 1);
}

TEST(WyckoffTable, RowsSymbolsAndSlots) {
  Fill_Wyckoff_Table();
  Fill_SpaceGroup_Settings_Table();
  const auto& t = Wyckoff_Table();
  std::set<std::string> symbols, zero;
  int previous_number = 0;
  for (const auto& w : t) {
    EXPECT_TRUE(symbols.insert(w.Setting_Symbol).second) << w.Setting_Symbol;
    // Counts the settings rows with this symbol by a direct scan, without the search function, so
    // that a repeated symbol would be seen too.
    int in_settings = 0;
    for (const auto& s : SpaceGroup_Settings_Table())
      in_settings += s.HM_Symbol == w.Setting_Symbol;
    EXPECT_EQ(in_settings, 1) << w.Setting_Symbol;
    const int number = Setting_Of(w).SG_Number;
    EXPECT_GE(number, previous_number) << w.Setting_Symbol;
    previous_number = number;
    // The count is an ASSERT because it decides which of the 26 slots are read as operators.
    ASSERT_TRUE(w.Orbit_Count >= 0 && w.Orbit_Count <= 26) << w.Setting_Symbol;
    if (w.Orbit_Count == 0) zero.insert(w.Setting_Symbol);
    for (int s = 0; s < 26; ++s) {
      const std::string& rep = w.Representatives[s];
      if (s < w.Orbit_Count) {
        EXPECT_FALSE(rep.empty()) << w.Setting_Symbol;
        EXPECT_LE(rep.size(), 12u) << rep;
        EXPECT_EQ(rep.find(' '), std::string::npos) << rep;
        Op op;
        EXPECT_TRUE(Parse_Op(rep, op)) << rep;
      } else {
        // Slots beyond the count must be empty; leftover text there would hint at a wrong count.
        EXPECT_TRUE(rep.empty()) << w.Setting_Symbol << " slot " << s + 1;
      }
    }
  }
  EXPECT_EQ(previous_number, 230);
  // Rows without special positions. They are present in the table with a count of 0, which is
  // different from a setting that has no row at all.
  EXPECT_EQ(zero,
            (std::set<std::string>{"P 1", "P 21", "P C", "C C", "P 21 21 21", "P C A 21",
                                   "P N A 21", "P 41", "P 43", "P 31", "P 32", "P 61", "P 65"}));
  // first row of each family
  const std::pair<int, int> first[] = {{1, 1},     {28, 16},   {59, 47},   {92, 75},  {131, 111},
                                       {173, 143}, {205, 168}, {232, 195}, {273, 230}};
  for (auto [pos, number] : first) EXPECT_EQ(Setting_Of(t[pos - 1]).SG_Number, number) << pos;
  EXPECT_EQ(Setting_Of(t[27 - 1]).SG_Number, 15);
  EXPECT_EQ(Setting_Of(t[172 - 1]).SG_Number, 142);
  int full = 0;
  // Adds 1 for each row that uses all 26 slots. There is a single one, "P M M M", whose last slot
  // is checked below.
  for (const auto& w : t) full += w.Orbit_Count == 26;
  EXPECT_EQ(full, 1);
  EXPECT_EQ(t[59 - 1].Setting_Symbol, "P M M M");
  EXPECT_EQ(t[59 - 1].Representatives[25], "x,y,1/2");
}

// Counts the different images of p modulo the lattice. The group contains the centring operations,
// so the result is the number of points per conventional cell. In "F 2 2 2", with 16 operations, a
// point fixed by 4 of them has 16 / 4 = 4 images.
int Orbit_Size(const std::set<Op>& group, const std::array<double, 3>& p) {
  std::vector<std::array<double, 3>> pts;
  for (const Op& g : group) {
    const auto q = Apply(g, p);
    if (std::none_of(pts.begin(), pts.end(),
                     [&](const auto& r) { return Same_Modulo_Lattice(q, r); }))
      pts.push_back(q);
  }
  return static_cast<int>(pts.size());
}

template <std::size_t N>
int Rank(std::vector<std::array<double, N>> rows) {
  int rank = 0;
  for (std::size_t c = 0; c < N; ++c) {
    // The search for a pivot starts below the rows already used. A column without a usable value
    // is skipped, and so are the remaining columns once the rows run out; an empty list gives rank
    // 0.
    std::size_t piv = rank;
    while (piv < rows.size() && std::fabs(rows[piv][c]) < 1e-9) ++piv;
    if (piv == rows.size()) continue;
    std::swap(rows[rank], rows[piv]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The column is cleared in the rows above the pivot as well as below, but not in the pivot
      // row itself, which would otherwise become zero.
      if (r == static_cast<std::size_t>(rank)) continue;
      const double f = rows[r][c] / rows[rank][c];
      for (std::size_t k = 0; k < N; ++k) rows[r][k] -= f * rows[rank][k];
    }
    ++rank;
  }
  return rank;
}

int Parameter_Count(const Op& rep) {
  // The number of free parameters is the rank of the rotation part: 0 for a fixed point, 1 for a
  // line such as "1/2,y,-y", 2 for a plane such as "x,2x,z". Counting letters would not do, since
  // one letter can stand in several places.
  std::vector<std::array<double, 3>> m;
  for (int i = 0; i < 3; ++i)
    m.push_back({double(rep.r[3 * i]), double(rep.r[3 * i + 1]), double(rep.r[3 * i + 2])});
  return Rank(m);
}

// Unit vectors orthogonal to the columns of a representative's rotation
// part M (its left null space): 3 less its rank of them.
std::vector<std::array<double, 3>> Left_Null_Space(const Op& rep) {
  const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  std::vector<std::array<double, 3>> basis;  // orthonormal, the columns' span first
  // Removes from v its parts along the vectors found so far and keeps the rest as a new unit
  // vector. A remainder of nearly zero length means that v depends on the others, and it is then
  // dropped.
  const auto add = [&](std::array<double, 3> v) {
    for (const auto& b : basis) {
      const double f = dot(v, b);
      for (int i = 0; i < 3; ++i) v[i] -= f * b[i];
    }
    const double norm = std::sqrt(dot(v, v));
    if (norm < 1e-9) return false;
    for (double& x : v) x /= norm;
    basis.push_back(v);
    return true;
  };
  // Entries k, 3 + k and 6 + k form column k of the row-wise matrix. The columns go in first, so
  // the vectors up to rank span the representative's directions.
  for (int k = 0; k < 3; ++k) add({double(rep.r[k]), double(rep.r[3 + k]), double(rep.r[6 + k])});
  const std::size_t rank = basis.size();
  // The unit vectors complete the basis to three dimensions, and what they add is orthogonal to
  // the columns. For "x,x,0" the column (1,1,0) comes first; then the x axis leaves (1,-1,0) /
  // sqrt(2), the y axis adds nothing, and the z axis adds (0,0,1).
  for (int j = 0; j < 3; ++j) add({j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0, j == 2 ? 1.0 : 0.0});
  return {basis.begin() + static_cast<std::ptrdiff_t>(rank), basis.end()};
}

// Is the point q on the set of representative `rep` (some parameters, some
// lattice vector n of the nearest cells)?  M t = q + n - c is solvable when
// q + n - c is orthogonal to the left null space of M.
bool On_Set(const Op& rep, const std::array<double, 3>& q) {
  // For a representative with three free parameters there are no normals, and every point would be
  // on its set. For "x,x+1/2,1/4" the point (0.3, 0.8, 0.25) leaves d = (0.3, 0.3, 0), which is
  // orthogonal to both normals, so it lies on the line.
  const auto normals = Left_Null_Space(rep);
  // The image q is not reduced to the cell, and a slanted line or plane can pass through a
  // neighbouring cell, so more than the nearest lattice vectors are tried: 7 * 7 * 7 = 343 at
  // most.
  for (int n0 = -3; n0 <= 3; ++n0)
    for (int n1 = -3; n1 <= 3; ++n1)
      for (int n2 = -3; n2 <= 3; ++n2) {
        const double d[3] = {q[0] + n0 - rep.t[0] / 24.0, q[1] + n1 - rep.t[1] / 24.0,
                             q[2] + n2 - rep.t[2] / 24.0};
        if (std::all_of(normals.begin(), normals.end(), [&](const std::array<double, 3>& u) {
              return std::fabs(u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) < 1e-9;
            }))
          return true;
      }
  return false;
}

bool In_Orbit_Of(const std::set<Op>& group, const Op& rep, const std::array<double, 3>& p) {
  // It is enough that one image of p lies on the representative's set, at whatever parameter
  // values. The values themselves are not compared, which allows for two rows that describe one
  // position with different parameters.
  return std::any_of(group.begin(), group.end(),
                     [&](const Op& g) { return On_Set(rep, Apply(g, p)); });
}

const std::set<Op>& Group_Of(const Wyckoff_Table_Row& w) {
  return Ref_Group(Setting_Of(w).Hall_Symbol).all;
}

TEST(WyckoffTable, MultiplicitiesMatchReference) {
  Fill_Wyckoff_Table();
  for (int pos = 1; pos <= 273; ++pos) {
    const auto& w = Wyckoff_Table()[pos - 1];
    const std::set<Op>& g = Group_Of(w);
    std::vector<int> sizes;
    for (int s = 0; s < w.Orbit_Count; ++s)
      sizes.push_back(Orbit_Size(g, Generic_Point(Op_Of(w.Representatives[s]), s)));
    // The reference is stored by row position, counted from 1. Comparing the whole vectors also
    // checks the number of slots.
    EXPECT_EQ(sizes, Ref().wyckoff.at(pos)) << w.Setting_Symbol;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      // A size equal to the group order would mean that only the identity fixes the point, and
      // that would be the general position, which the table does not list as a slot.
      EXPECT_LT(sizes[s], static_cast<int>(g.size()))
          << w.Setting_Symbol << " slot " << s + 1 << " not special";
      if (s) {
        // Slots are ordered by size, smallest first.
        EXPECT_LE(sizes[s - 1], sizes[s]) << w.Setting_Symbol << " slot " << s + 1;
      }
    }
  }
}

// The letter of each special position is its place in the row: checked
// against tests/data/wyckoff_letters_reference.txt (cctbx's letter of each
// representative at a general value of its parameters;
// tools/group_tables_reference/make_wyckoff_letters.py).  A row of origin
// choice 1 must agree with one of the readings its origin shifts give; cell
// choices and axis permutations are not compared.
TEST(WyckoffTable, LettersMatchReference) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/wyckoff_letters_reference.txt");
  ASSERT_TRUE(in) << "wyckoff_letters_reference.txt";
  Fill_Wyckoff_Table();
  int compared = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line[0] == 'N') continue;
    // Text behind the vertical bar is not data for this test and is cut off before the fields are
    // read.
    std::istringstream fields(line.substr(0, line.find('|')));
    char kind = ' ';
    int pos = 0;
    fields >> kind >> pos;
    // Starts with one empty reading; each "/" in the line opens another. A line without a slash
    // therefore has a single reading to agree with.
    std::vector<std::map<std::string, char>> readings(1);
    for (std::string f; fields >> f;) {
      if (f == "/") {
        readings.emplace_back();
        continue;
      }
      // A field is a representative, a colon and its letter. The last colon is used to split it.
      const std::size_t colon = f.rfind(':');
      readings.back()[f.substr(0, colon)] = f[colon + 1];
    }
    const auto& w = Wyckoff_Table()[static_cast<std::size_t>(pos - 1)];
    const auto agrees = [&](const std::map<std::string, char>& letters) {
      // Equal sizes make sure that the reading names no position beyond those in the row. The loop
      // then requires slot 0 to be 'a', slot 1 to be 'b', and so on.
      if (static_cast<int>(letters.size()) != w.Orbit_Count) return false;
      for (int s = 0; s < w.Orbit_Count; ++s) {
        const auto it = letters.find(w.Representatives[static_cast<std::size_t>(s)]);
        if (it == letters.end() || it->second != 'a' + s) return false;
      }
      return true;
    };
    EXPECT_TRUE(std::any_of(readings.begin(), readings.end(), agrees)) << w.Setting_Symbol;
    ++compared;
  }
  // Guards against a reference file that is cut short or whose lines are skipped by mistake, in
  // which case the loop would pass without comparing anything.
  EXPECT_EQ(compared, 261);
}

// Multiplicities (points per conventional cell) that the tables are known to give.
TEST(WyckoffTable, KnownMultiplicities) {
  struct Case {
    const char* symbol;
    std::vector<int> sizes;
  } cases[] = {
      {"P M -3 M", {1, 1, 3, 3, 6, 6, 8, 12, 12, 12, 24, 24, 24}},
      {"P 6/M M M", {1, 1, 2, 2, 2, 3, 3, 4, 6, 6, 6, 6, 6, 12, 12, 12, 12}},
      {"P 4/M M M", {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8}},
      {"P 4 2 2", {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4}},
      {"P 42 2 2", {2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
      {"P 3 1 2", {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3}},
      {"P -3 1 M", {1, 1, 2, 2, 2, 3, 3, 4, 6, 6, 6}},
      {"R -3", {3, 3, 6, 9, 9}},
      {"R -3:R", {1, 1, 2, 3, 3}},
      {"R 3", {3}},
      {"R 3:R", {1}},
      {"P 21 3", {4}},
      {"I 21 3", {8, 12}},
      {"F 2 2 2", {4, 4, 4, 4, 8, 8, 8, 8, 8, 8}},
      {"I -4 2 D", {4, 4, 8, 8}},
      {"R -3 C:R", {2, 2, 4, 6, 6}},
  };
  Fill_Wyckoff_Table();
  for (const Case& c : cases) {
    const int k = Find_Wyckoff_Row(c.symbol);
    ASSERT_GT(k, 0) << c.symbol;
    // The sizes are compared with the reference data. That the table itself agrees with these data
    // is the subject of the multiplicity test above, so the two together tie the table to the
    // known values.
    EXPECT_EQ(Ref().wyckoff.at(k), c.sizes) << c.symbol;
  }
  // single positions named by their text
  struct Single {
    const char* symbol;
    const char* text;
    int size;
  } singles[] = {
      {"I 4 2 2", "x,x+1/2,1/4", 8},      {"I 41/A M D", "x,x+1/4,7/8", 16},
      {"P 43 3 2", "1/8,y,-y+1/4", 12},   {"I 41 3 2", "1/8,y,-y+1/4", 24},
      {"F 41 3 2", "1/8,y,-y+1/4", 48},   {"I A -3 D", "1/8,y,-y+1/4", 48},
      {"F D -3 M:1", "1/8,y,-y+1/4", 96}, {"F D -3 C:1", "1/8,y,-y+1/4", 96},
      {"P N -3 M", "1/2,y,-y", 24},       {"F D -3 M", "0,y,-y", 96},
      {"P -4 N 2", "x,-x+1/2,1/4", 4},    {"P -4 N 2", "x,x+1/2,1/4", 4},
      {"I 41 2 2", "x,x,0", 8},           {"I 41 2 2", "-x,x,0", 8},
      {"P 61 2 2", "x,2x,1/4", 6},        {"P 6/M M M", "x,2x,z", 12},
      {"P 6 M M", "x,-x,z", 6},           {"R -3 C:R", "x,-x+1/2,1/4", 6},
  };
  for (const Single& s : singles) {
    const int k = Find_Wyckoff_Row(s.symbol);
    ASSERT_GT(k, 0) << s.symbol;
    const auto& reps = Wyckoff_Table()[k - 1].Representatives;
    const auto it = std::find(reps.begin(), reps.end(), s.text);
    ASSERT_NE(it, reps.end()) << s.symbol << " " << s.text;
    // The position of the text in the row is the index of its size in the reference list, since
    // both follow the slots.
    EXPECT_EQ(Ref().wyckoff.at(k)[it - reps.begin()], s.size) << s.symbol << " " << s.text;
  }
}

// Each representative is a whole Wyckoff set: the operations that fix its
// generic point fix exactly the representative's line, plane or point.
TEST(WyckoffTable, RepresentativesAreFixedSetsOfTheirSiteSymmetry) {
  Fill_Wyckoff_Table();
  for (const auto& w : Wyckoff_Table()) {
    const std::set<Op>& g = Group_Of(w);
    for (int s = 0; s < w.Orbit_Count; ++s) {
      const Op rep = Op_Of(w.Representatives[s]);
      const auto p = Generic_Point(rep, s);
      std::vector<std::array<double, 3>> stacked;
      bool directions_fixed = true;
      for (const Op& o : g) {
        // Keeps the operations that return the point to itself, apart from a lattice translation:
        // its site symmetry.
        if (!Same_Modulo_Lattice(Apply(o, p), p)) continue;
        for (int i = 0; i < 3; ++i) {
          std::array<double, 3> row{};
          // A row of R - I. A direction v stays fixed under R when (R - I) v = 0, so these rows
          // are stacked for all operations of the site symmetry.
          for (int k = 0; k < 3; ++k) row[k] = o.r[3 * i + k] - (i == k ? 1 : 0);
          stacked.push_back(row);
          for (int c = 0; c < 3; ++c) {  // (R - I) M == 0
            double v = 0;
            for (int k = 0; k < 3; ++k) v += row[k] * rep.r[3 * k + c];
            directions_fixed &= std::fabs(v) < 1e-9;
          }
        }
      }
      EXPECT_TRUE(directions_fixed) << w.Setting_Symbol << " " << w.Representatives[s];
      // The solutions common to all stacked rows have dimension 3 less the rank. A two-fold axis
      // along b gives R - I = diag(-2, 0, -2) with rank 2, which leaves one free parameter, as in
      // "0,y,0". If the dimension were larger than the parameter count, the text would describe
      // just a part of the position.
      EXPECT_EQ(3 - Rank(stacked), Parameter_Count(rep))
          << w.Setting_Symbol << " " << w.Representatives[s];
    }
  }
}

TEST(WyckoffTable, PositionsOfARowAreDistinct) {
  Fill_Wyckoff_Table();
  for (const auto& w : Wyckoff_Table()) {
    const std::set<Op>& g = Group_Of(w);
    for (int a = 0; a < w.Orbit_Count; ++a) {
      const Op ra = Op_Of(w.Representatives[a]);
      const auto p = Generic_Point(ra, 3 * a + 1);
      for (int b = 0; b < w.Orbit_Count; ++b) {
        const Op rb = Op_Of(w.Representatives[b]);
        // Positions with different numbers of parameters are different anyway, so only those of
        // equal dimension are compared. Since b runs over the whole row, each pair is tried both
        // ways.
        if (a == b || Parameter_Count(ra) != Parameter_Count(rb)) continue;
        EXPECT_FALSE(In_Orbit_Of(g, rb, p))
            << w.Setting_Symbol << ": " << w.Representatives[a] << " and " << w.Representatives[b];
      }
    }
  }
}

// Two rows of one group in two settings list the same positions slot by slot:
// the change of coordinates takes the first row's group onto the second's, and
// the generic point of each slot of the first row, in the second row's
// coordinates, lies on the orbit of the same slot of the second row.  Returns
// an empty text, or what failed.
std::string Rows_Correspond(const char* first, const char* second, const Change& change) {
  const int a = Find_Wyckoff_Row(first), b = Find_Wyckoff_Row(second);
  if (a == 0 || b == 0) return "no row";
  const auto& wa = Wyckoff_Table()[a - 1];
  const auto& wb = Wyckoff_Table()[b - 1];
  if (wa.Orbit_Count != wb.Orbit_Count) return "counts differ";
  const std::set<Op>& gb = Group_Of(wb);
  // Must hold before the slots are compared. If the change did not take one group onto the other,
  // a match or mismatch of the points would mean nothing.
  if (!Same_Group_After(Group_Of(wa), gb, change)) return "the change does not map the groups";
  for (int s = 0; s < wa.Orbit_Count; ++s) {
    // The generic point is formed in the first setting and then carried over, so that the same
    // physical point is looked for in the same slot of the second row.
    const auto p = Transform(change, Generic_Point(Op_Of(wa.Representatives[s]), s));
    if (!In_Orbit_Of(gb, Op_Of(wb.Representatives[s]), p))
      return wa.Representatives[s] + " does not match " + wb.Representatives[s];
  }
  return "";
}

// Origin shifts s (eighths) with the second group the first one referred to
// the origin s: x2 = x1 - s.
std::vector<std::array<double, 3>> Origin_Shifts(const std::set<Op>& g1, const std::set<Op>& g2) {
  std::vector<std::array<double, 3>> shifts;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      for (int k = 0; k < 8; ++k) {
        // Candidate origins in steps of 3/24, that is eighths of the cell: 8 * 8 * 8 = 512 of
        // them.
        const int s[3] = {3 * i, 3 * j, 3 * k};
        std::set<Op> moved;
        for (const Op& o : g1) {  // t2 = t1 + R s - s
          Op m = o;
          // Putting x1 = x2 + s into the operation gives the new translation. For an inversion
          // with t = (12,12,12) and s = (6,6,6), each component becomes 12 - 6 - 6 = 0, so the
          // centre now lies at the origin.
          for (int c = 0; c < 3; ++c) {
            m.t[c] -= s[c];
            for (int d = 0; d < 3; ++d) m.t[c] += o.r[3 * c + d] * s[d];
          }
          // Brings the translation back into one cell. Without it, equal operations that differ by
          // a lattice vector would not compare equal in the set.
          moved.insert(Reduced(m));
        }
        // Several shifts can pass, and all are kept, because they may pair the slots differently.
        // They are stored negated, ready for Shift_By.
        if (moved == g2) shifts.push_back({-s[0] / 24.0, -s[1] / 24.0, -s[2] / 24.0});
      }
  return shifts;
}

TEST(WyckoffTable, OriginChoicePairsListTheSamePositions) {
  Fill_Wyckoff_Table();
  const int numbers[] = {48,  50,  59,  68,  70,  85,  86,  88,  125, 126, 129, 130,
                         133, 134, 137, 138, 141, 142, 201, 203, 222, 224, 227, 228};
  int pairs = 0;
  for (int n : numbers) {
    const int k = Find_Setting_By_Number(n);
    const std::string one = Row(k).HM_Symbol;
    ASSERT_EQ(one.substr(one.size() - 2), ":1") << n;
    const std::string two = one.substr(0, one.size() - 2);
    const int w1 = Find_Wyckoff_Row(one), w2 = Find_Wyckoff_Row(two);
    // The second row must follow the first. Both numbers are used as indices below, so the test
    // stops here if that does not hold.
    ASSERT_EQ(w2, w1 + 1) << n;  // origin choice 1 first, then 2
    // the known shift pairs the slots (tetragonal and cubic numbers);
    // elsewhere some shift that takes one group onto the other does
    std::vector<std::array<double, 3>> shifts;
    // The orthorhombic numbers 48 and 70 have a known shift as well, but they go through the
    // search like 50, 59 and 68.
    if (const auto it = Origin_2_At.find(n); it != Origin_2_At.end() && n > 74)
      shifts.push_back({-it->second[0] / 24.0, -it->second[1] / 24.0, -it->second[2] / 24.0});
    else
      shifts = Origin_Shifts(Group_Of(Wyckoff_Table()[w1 - 1]), Group_Of(Wyckoff_Table()[w2 - 1]));
    ASSERT_FALSE(shifts.empty()) << n;
    std::string why = "no shift";
    // Ends at the first shift that pairs all slots, which leaves the text empty. If none does, the
    // reason given by the last one tried remains for the message.
    for (const auto& s : shifts)
      if ((why = Rows_Correspond(one.c_str(), two.c_str(), Shift_By(s[0], s[1], s[2]))).empty())
        break;
    EXPECT_EQ(why, "") << one << " / " << two;
    ++pairs;
  }
  EXPECT_EQ(pairs, 24);
}

TEST(WyckoffTable, RhombohedralAxesPairsListTheSamePositions) {
  Fill_Wyckoff_Table();
  for (const char* s : {"R 3", "R -3", "R 3 2", "R 3 M", "R 3 C", "R -3 M", "R -3 C"}) {
    const std::string r = std::string(s) + ":R";
    EXPECT_EQ(Find_Wyckoff_Row(r), Find_Wyckoff_Row(s) + 1) << s;
    EXPECT_EQ(Rows_Correspond(s, r.c_str(), Hexagonal_To_Rhombohedral), "") << s;
    // three times as many points per cell on hexagonal axes
    const auto& mh = Ref().wyckoff.at(Find_Wyckoff_Row(s));
    const auto& mr = Ref().wyckoff.at(Find_Wyckoff_Row(r));
    ASSERT_EQ(mh.size(), mr.size());
    // The hexagonal cell of these groups has three lattice points and the rhombohedral one has
    // one, so "R -3" has the sizes 3, 3, 6, 9, 9 and "R -3:R" has 1, 1, 2, 3, 3.
    for (std::size_t i = 0; i < mh.size(); ++i) EXPECT_EQ(mh[i], 3 * mr[i]) << s;
  }
}

TEST(WyckoffTable, CellChoicesListTheSamePositions) {
  Fill_Wyckoff_Table();
  const Change to_2 = {{0, 0, -1, 0, 1, 0, 1, 0, -1}, 1, {0, 0, 0}};
  const Change to_3 = {{-1, 0, 1, 0, 1, 0, -1, 0, 0}, 1, {0, 0, 0}};
  const char* groups[][3] = {{"C 2", "A 2", "I 2"},          {"C M", "A M", "I M"},
                             {"C 2/M", "A 2/M", "I 2/M"},    {"P 2/C", "P 2/N", "P 2/A"},
                             {"P 21/C", "P 21/N", "P 21/A"}, {"C 2/C", "A 2/N", "I 2/A"}};
  for (const auto& g : groups) {
    // The three cell choices stand directly one after another, in the order of the list.
    EXPECT_EQ(Find_Wyckoff_Row(g[1]), Find_Wyckoff_Row(g[0]) + 1);
    EXPECT_EQ(Find_Wyckoff_Row(g[2]), Find_Wyckoff_Row(g[0]) + 2);
    EXPECT_EQ(Rows_Correspond(g[0], g[1], to_2), "") << g[1];
    EXPECT_EQ(Rows_Correspond(g[0], g[2], to_3), "") << g[2];
  }
}

TEST(WyckoffTable, LookupBySymbol) {
  // Unlike the settings search, this one respects case ("p m m m" finds nothing) and accepts no
  // second symbol for a setting: "P 21/C" has row 22 while "P 1 21/C 1" gives 0. Trailing blanks
  // and text after the twelfth character are ignored.
  struct Case {
    const char* symbol;
    int row;
  } cases[] = {
      {"P 1", 1},
      {"P M M M", 59},
      {"P 21 21 21", 31},
      {"P 21 21 2", 30},
      {"C 2 2 2", 33},
      {"C 2 2 21", 32},
      {"P 4", 92},
      {"P 4/N", 103},
      {"P 4/N:1", 102},
      {"P 6", 205},
      {"P 3", 173},
      {"R 3", 176},
      {"R 3:R", 177},
      {"F D -3 M:1", 268},
      {"F D -3 M", 269},
      {"I A -3 D", 273},
      {"P 21/C", 22},
      {"P 21/C      ", 22},
      {"P 42/N B C:1 tail", 157},
      // another symbol of the same setting has no row
      {"P 1 21/C 1", 0},
      {"P 1 2/M 1", 0},
      {"P 1 2 1", 0},
      {"A 1 2/M 1", 0},
      {"P M 3 M", 0},
      {"F D 3 M", 0},
      {"P N 3", 0},
      {"C C C B:1", 0},
      // no tabulated positions for these settings
      {"P N C B", 0},
      {"C 4 2 21", 0},
      {"C -4 B 2", 0},
      {"F -4 D 2", 0},
      {"F 4/M M M", 0},
      {"P N", 0},
      {"A N", 0},
      {"P 2 M M", 0},
      {"B 2 21 2", 0},
      {"P M A A", 0},
      {"p m m m", 0},
      {"P1", 0},
      {"", 0},
      {"            ", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find_Wyckoff_Row(c.symbol), c.row) << "'" << c.symbol << "'";
  // "P 1" is found in row 1 although it has no special positions, so a result of 0 means "no row"
  // and not "no positions".
  EXPECT_EQ(Wyckoff_Table()[0].Orbit_Count, 0);
  EXPECT_EQ(Wyckoff_Table()[58].Orbit_Count, 26);
}

// Every setting of the settings table gets the positions of its own symbol or
// of another symbol with the same Hall symbol; 273 rows of their own and 43
// more through a second symbol.
// 273 settings find their own row; of the 339 others, 43 are settings that
// have a row under another symbol (the full monoclinic symbols, C C C B:1,
// the cubic symbols without the bar), and they find none: a group built
// under such a symbol has no special positions from the table.
TEST(WyckoffTable, OnlyASettingsOwnSymbolFindsItsRow) {
  Fill_SpaceGroup_Settings_Table();
  int own = 0, under_another = 0;
  for (const auto& s : SpaceGroup_Settings_Table()) {
    const int k = Find_Wyckoff_Row(s.HM_Symbol);
    if (k) {
      EXPECT_EQ(Wyckoff_Table()[k - 1].Setting_Symbol, s.HM_Symbol);
      ++own;
      continue;
    }
    // Reached by the settings without a row. A partner is another symbol with the same Hall symbol
    // that does have one. The break counts each setting once, however many partners it has.
    for (const auto& o : SpaceGroup_Settings_Table())
      if (o.Hall_Symbol == s.Hall_Symbol && Find_Wyckoff_Row(o.HM_Symbol) != 0) {
        ++under_another;
        break;
      }
  }
  EXPECT_EQ(own, 273);
  EXPECT_EQ(under_another, 43);
}

}  // namespace
