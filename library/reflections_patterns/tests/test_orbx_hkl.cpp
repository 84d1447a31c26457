// Tests of the reflections module: arithmetic, asymmetric unit,
// equivalence and absence, generation (against gemmi's lists in
// tests/data/hkl_reference.txt), reflection conditions and the listing.
#include "reflections_patterns/orbx_hkl.h"
#include "reflections_patterns/orbx_hkl_parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/condition_lines.h"
#include "support/reference_data.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

using namespace ORBX_Hkl;
using ORBX_Space_Groups::Set_SpaceGroup;

namespace {

// The symbol goes to Set_SpaceGroup without a mode when none is given, so its own default applies.
// A failed set-up is reported through EXPECT, since an ASSERT can't be used in a function that
// returns a value; the record is returned even then, and the calling test runs on with it.
SpaceGroup_Record Group(const std::string& symbol, const char* mode = nullptr) {
  SpaceGroup_Record g;
  if (mode)
    Set_SpaceGroup(symbol, g, mode);
  else
    Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(ORBX_Space_Groups::Symmetry_Error)
      << symbol << ": " << ORBX_Space_Groups::Symmetry_Error_Message;
  return g;
}

// The cell angles are in degrees and default to 90, so a call with three lengths gives an
// orthogonal cell.
Cell_Type Cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// The lower limit of s is 0, yet 0 0 0 is not listed. The generator stops without an error when
// `room` is used up, so a result of exactly `room` entries may be a cut list; raise `room` for a
// larger cell or limit.
std::vector<Reflection_Record> Unique(const Cell_Type& cell, const SpaceGroup_Record& g, float smax,
                                      bool friedel = true, std::size_t room = 20000) {
  std::vector<Reflection_Record> list(room);
  int n = 0;
  Generate_Hkl_List(cell, g, friedel, 0.0f, smax, n, list);
  // The generator reports in n how many entries it filled. The rest of the vector is blank
  // records, which would count as reflections in the size comparisons if they were not cut off.
  list.resize(static_cast<std::size_t>(n));
  return list;
}

Int3 Neg(const Int3& h) { return {-h[0], -h[1], -h[2]}; }

// The Friedel-merged orbit of h under the group's equivalents.
std::set<Int3> Orbit(const Int3& h, const SpaceGroup_Record& g) {
  // With Friedel mates each reduced operator gives at most two indices, its image of h and the
  // negative of that, hence twice Reduced_Count. A shorter list would be cut silently and the
  // orbit would lack members.
  std::vector<Int3> list(2 * static_cast<std::size_t>(g.Reduced_Count));
  int n = 0;
  Hkl_Equivalents_Int(h, g, true, n, list);
  // Just the first n entries are members. Copying the whole vector would bring its unused entries
  // into the set as members that the orbit does not have.
  return {list.begin(), list.begin() + n};
}

}  // namespace

// ---------------------------------------------------------------------------
// Records and arithmetic
// ---------------------------------------------------------------------------

TEST(Records, EstimatedCounts) {
  struct Case {
    float smax, volume;
    std::optional<float> smin;
    std::optional<int> mult;
    int expected;
  };
  // The values fit a count of lattice points: s = 0.5 is a radius of 2s = 1, and 4/3 pi times the
  // volume 100 gives 418.9; 5 percent more is 439.8, cut to 439. A multiplicity of 4 halves this
  // (219), one of 1 or 0 doubles it (878). With smin equal to smax the margin alone is left: 439.8
  // - 418.9 = 20.9, cut to 20.
  for (const Case c : {Case{0.5f, 100.0f, {}, {}, 439}, Case{0.5f, 100.0f, {}, 4, 219},
                       Case{0.5f, 100.0f, 0.5f, {}, 20}, Case{0.5f, 100.0f, {}, 0, 878},
                       Case{0.5f, 100.0f, {}, 1, 878}})
    EXPECT_EQ(Estimate_Reflection_Count(c.smax, c.volume, c.smin, c.mult), c.expected);
  // Beyond the range of the count: the largest count, not an overflow.
  EXPECT_EQ(Estimate_Reflection_Count(1e5f, 1e6f), 2147483647);
}

TEST(Records, InitReflectionList) {
  Reflection_Array list;
  Init_Reflection_List(list, 3);
  ASSERT_EQ(list.NRef, 3);
  ASSERT_EQ(list.Ref.size(), 3u);
  for (const Reflection_Sf_Record& r : list.Ref) {
    EXPECT_EQ(r.H, (Int3{0, 0, 0}));
    EXPECT_EQ(r.Mult, 0);
    for (const float v : {r.Fo, r.Fc, r.SFo, r.S, r.Aux_1, r.Phase, r.A, r.B, r.Aux_2, r.Aux_3})
      EXPECT_EQ(v, 0.0f);
  }
  // A value is written first so that a second call which kept the old contents would show.
  list.Ref[1].Fo = 5;
  Init_Reflection_List(list, 2);  // a second call leaves one fresh array
  EXPECT_EQ(list.Ref.size(), 2u);
  EXPECT_EQ(list.Ref[1].Fo, 0.0f);
  Init_Reflection_List(list);
  EXPECT_EQ(list.NRef, 0);
  EXPECT_TRUE(list.Ref.empty());
  // A negative count is stored in NRef as it is, while Ref stays empty. NRef and Ref.size()
  // therefore agree only for counts of zero or more.
  Init_Reflection_List(list, -2);
  EXPECT_EQ(list.NRef, -2);
  EXPECT_TRUE(list.Ref.empty());
}

TEST(Records, Arithmetic) {
  // A matrix without symmetry about its diagonal tells the two orders of the product apart. For (1
  // 2 3) the row product is 1*0+2*1 = 2, 1*(-1)+2*(-1) = -3 and 3; the column product would be (-2
  // -1 3).
  const Int_Matrix3 R = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};  // -y, x-y, z
  // Row vector times the matrix: the first column gives h'1.
  EXPECT_EQ(Hkl_Times_Rotation_Int({1, 2, 3}, R), (Int3{2, -3, 3}));
  EXPECT_EQ(Hkl_Times_Rotation_Real({1, 2, 3}, R), (Real3{2, -3, 3}));
  // The length is s = 1/(2d): for 1 0 0 in a cubic cell of edge 4, d is 4 and s is 1/8.
  EXPECT_FLOAT_EQ(Hkl_Length_Int({1, 0, 0}, Cell(4, 4, 4)), 0.125f);
  const Cell_Type mono = Cell(5.1f, 5.7f, 6.3f, 90, 100, 90);
  EXPECT_FLOAT_EQ(Hkl_Length_Real({1.0f, 2.0f, -1.0f}, mono), Hkl_Length_Int({1, 2, -1}, mono));
  // The two cases enclose the default tolerance: a difference of 2e-4 in one component still
  // counts as equal, 3e-4 does not.
  EXPECT_TRUE(Equal_Vectors_Tol({0, 0, 0}, {2e-4f, 0, 0}));
  EXPECT_FALSE(Equal_Vectors_Tol({0, 0, 0}, {0, 3e-4f, 0}));
  EXPECT_TRUE(Equal_Hkl_Int({1, -2, 3}, {1, -2, 3}));
  EXPECT_FALSE(Equal_Hkl_Int({1, -2, 3}, {1, 2, 3}));
}

TEST(Records, CartesianDirectionIsNormalToThePlanes) {
  // On hexagonal axes the direct and reciprocal a axes point in different directions, so a normal
  // built from the wrong set of axes fails here; a cubic cell would not show it.
  const Cell_Type cell = Cell(5.3f, 5.3f, 6.7f, 90, 90, 120);
  for (const Int3 h : {Int3{1, 0, 0}, Int3{1, 1, 0}, Int3{2, -1, 3}}) {
    const Real3 n = Hkl_To_Cartesian_Int(h, cell);
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-6f);
    // Two direct vectors in the plane (h.u = 0) are normal to it.
    for (const Int3 u : {Int3{h[1], -h[0], 0}, Int3{h[2], 0, -h[0]}, Int3{0, h[2], -h[1]}}) {
      // x is the Cartesian form of u, the product of Cr_Orth_cel with the direct indices. For h =
      // 1 0 0 the third u is the zero vector and passes trivially; the first two, (0 -1 0) and (0
      // 0 -1), still span the plane.
      float x[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x[i] += cell.Cr_Orth_cel[i][j] * static_cast<float>(u[j]);
      EXPECT_NEAR(x[0] * n[0] + x[1] * n[1] + x[2] * n[2], 0.0f, 1e-5f);
    }
    // The comparison is exact, so the integer and the real version must do the same floating-point
    // arithmetic and not merely agree within a tolerance.
    EXPECT_EQ(Hkl_To_Cartesian(Real3{float(h[0]), float(h[1]), float(h[2])}, cell), n);
  }
}

TEST(Records, PhaseUnderOperator) {
  Symmetry_Operator op;
  op.Rotation = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  op.Translation = {0.5f, 0.0f, 0.0f};
  struct Case {
    Int3 h;
    float phi, expected;
  };
  // The phase shifts by 360 times h.t and is brought back into one turn. With t = 1/2 along a, h =
  // 1 turns 10 into 190, h = 2 leaves it at 10, and h = -3 shifts 350 by one and a half turns to
  // 170. A half turn is the same in both directions, so these cases hold for either sign of the
  // shift.
  for (const Case c : {Case{{1, 0, 0}, 10.0f, 190.0f}, Case{{2, 0, 0}, 10.0f, 10.0f},
                       Case{{-3, 1, 0}, 350.0f, 170.0f}}) {
    Int3 out;
    float phi;
    Hkl_Phase_Under_Operator_Int(c.h, c.phi, op, out, phi);
    EXPECT_FLOAT_EQ(phi, c.expected);
    EXPECT_EQ(out, Hkl_Times_Rotation_Int(c.h, op.Rotation));
    Real3 rout;
    Hkl_Phase_Under_Operator_Real({float(c.h[0]), float(c.h[1]), float(c.h[2])}, c.phi, op, rout,
                                  phi);
    EXPECT_FLOAT_EQ(phi, c.expected);
  }
}

// ---------------------------------------------------------------------------
// Asymmetric unit
// ---------------------------------------------------------------------------

TEST(AsymmetricUnit, EdgeCases) {
  // Hkl_In_Asymmetric_Unit is more than a yes or no: it returns h when h lies in the unit, -h when
  // the Friedel mate does, and 0 0 0 when neither does. For h = 0 0 0 the result can't be told
  // from "outside", so callers have to treat the origin apart.
  const SpaceGroup_Record p1bar = Group("P -1");
  EXPECT_EQ(Hkl_In_Asymmetric_Unit({-1, -2, -3}, p1bar), (Int3{1, 2, 3}));
  EXPECT_EQ(Hkl_In_Asymmetric_Unit({0, 0, 0}, p1bar), (Int3{0, 0, 0}));
  for (const char* symbol : {"P 21/c", "P 1 21/n 1"}) {
    const SpaceGroup_Record g = Group(symbol);
    EXPECT_EQ(Hkl_In_Asymmetric_Unit({1, -1, 2}, g), (Int3{0, 0, 0})) << symbol;
    EXPECT_EQ(Hkl_In_Asymmetric_Unit({1, 1, 2}, g), (Int3{1, 1, 2}));
    EXPECT_EQ(Hkl_In_Asymmetric_Unit({2, 0, -3}, g), (Int3{-2, 0, 3}));
  }
  SpaceGroup_Record minus_b = Group("P 21/c");
  // The sign in the setting choice does not change the unit: "-b" gives the same answer as unique
  // axis b.
  minus_b.Setting_Choice = "-b";
  EXPECT_EQ(Hkl_In_Asymmetric_Unit({1, 1, 2}, minus_b), (Int3{1, 1, 2}));
  // With unique axis a, the sign of k matters when l is zero: 2 -1 0 is outside, while 0 -1 1,
  // with l positive, is inside.
  const SpaceGroup_Record a = Group("P 2 1 1");
  EXPECT_EQ(Hkl_In_Asymmetric_Unit({2, 1, 0}, a), (Int3{2, 1, 0}));
  EXPECT_EQ(Hkl_In_Asymmetric_Unit({2, -1, 0}, a), (Int3{0, 0, 0}));
  EXPECT_EQ(Hkl_In_Asymmetric_Unit({0, -1, 1}, a), (Int3{0, -1, 1}));
  SpaceGroup_Record g231 = Group("P 1");
  // There are 230 space groups, so this number belongs to no unit. The answer is the zero vector,
  // the same as for a reflection outside, and not an error.
  g231.Group_Number = 231;
  EXPECT_EQ(Hkl_In_Asymmetric_Unit({1, 2, 3}, g231), (Int3{0, 0, 0}));
}

TEST(AsymmetricUnit, ClassTestsBySymbol) {
  struct Case {
    Int3 (*test)(const Int3&, std::string_view);
    const char* laue;
    Int3 h, expected;
  };
  // The class symbol is matched without regard to letter case or trailing blanks ("4/MMM", "4/m
  // "). A symbol the function doesn't know, such as "" or "m3m" for the cubic one, gives 0 0 0
  // even for indices that lie in the unit of m-3m.
  for (const Case c : {Case{Hkl_Asu_Tetragonal, "4/MMM", {2, 1, 3}, {2, 1, 3}},
                       Case{Hkl_Asu_Tetragonal, "4/mmm", {1, 2, 3}, {0, 0, 0}},
                       Case{Hkl_Asu_Tetragonal, "4/m  ", {-2, -1, -3}, {2, 1, 3}},
                       Case{Hkl_Asu_Trigonal, "-3", {0, 0, -2}, {0, 0, 2}},
                       Case{Hkl_Asu_Trigonal, "-31m", {2, 0, -1}, {0, 0, 0}},
                       Case{Hkl_Asu_Trigonal, "-3m", {4, 5, 3}, {4, 5, 3}},
                       Case{Hkl_Asu_Trigonal, "-3m", {5, 4, -3}, {0, 0, 0}},
                       Case{Hkl_Asu_Hexagonal, "6/mmm", {3, 3, 0}, {3, 3, 0}},
                       Case{Hkl_Asu_Cubic, "m-3m", {3, 2, 1}, {3, 2, 1}},
                       Case{Hkl_Asu_Cubic, "m-3", {2, 3, 1}, {2, 3, 1}},
                       Case{Hkl_Asu_Cubic, "", {3, 2, 1}, {0, 0, 0}},
                       Case{Hkl_Asu_Cubic, "m3m", {3, 2, 1}, {0, 0, 0}}})
    EXPECT_EQ(c.test(c.h, c.laue), c.expected) << c.laue;
  EXPECT_EQ(Hkl_Asu_Monoclinic({1, -1, 2}), (Int3{0, 0, 0}));
  // A blank axis counts as b, the same as leaving the argument out, and the letter may be a
  // capital. Any other letter, as "x" below, puts the reflection outside.
  EXPECT_EQ(Hkl_Asu_Monoclinic({1, 1, 2}, " "), (Int3{1, 1, 2}));
  EXPECT_EQ(Hkl_Asu_Monoclinic({2, 1, 0}, "A"), (Int3{2, 1, 0}));
  EXPECT_EQ(Hkl_Asu_Monoclinic({1, 1, 2}, "x"), (Int3{0, 0, 0}));
  EXPECT_EQ(Hkl_Asu_Orthorhombic({-1, 2, 3}), (Int3{0, 0, 0}));
  EXPECT_EQ(Hkl_Asu_Triclinic({0, -1, 0}), (Int3{0, 1, 0}));
}

TEST(AsymmetricUnit, OneMemberOfEverySetInTheUnit) {
  // Every class (by the first group of each Laue class and setting), the
  // whole box -5..5, not only the part that the generators visit.  A
  // trigonal group given as a complete operator list (no number, the class
  // named by its operators) finds the unit of its axes too.
  std::vector<std::pair<std::string, SpaceGroup_Record>> groups;
  for (const char* symbol :
       {"P -1", "P 1 2/m 1", "P 1 1 2/m", "P 2/m 1 1", "P m m m", "P 4/m", "P 4/m m m", "P -3",
        "P -3 1 m", "P -3 m 1", "R -3 m", "P 6/m", "P 6/m m m", "P m -3", "P m -3 m"})
    groups.emplace_back(symbol, Group(symbol));
  for (const char* symbol : {"P -3", "P -3 m 1", "R -3:R", "R -3 m:R"}) {
    const SpaceGroup_Record t = Group(symbol);
    SpaceGroup_Record fixed;
    // The group is rebuilt from its operator texts alone. Its number is then 0, which the
    // assertion below makes sure of, so the unit has to be found from the operators and can't be
    // looked up by number.
    Set_SpaceGroup(t.Lattice_Letter, fixed, t.Operator_Texts, t.Multiplicity, "FIX");
    ASSERT_FALSE(ORBX_Space_Groups::Symmetry_Error) << symbol;
    ASSERT_EQ(fixed.Group_Number, 0);
    groups.emplace_back(std::string(symbol) + " (FIX)", fixed);
  }
  for (const auto& [symbol, g] : groups) {
    // Whole orbits go into `done`, so each set is tested once, at the first of its members the
    // loops meet. On hexagonal axes an orbit may reach beyond the box; the extra entries do no
    // harm.
    std::set<Int3> done;
    for (int h = -5; h <= 5; ++h)
      for (int k = -5; k <= 5; ++k)
        for (int l = -5; l <= 5; ++l) {
          const Int3 r{h, k, l};
          if (r == Int3{0, 0, 0} || done.count(r)) continue;
          const std::set<Int3> orbit = Orbit(r, g);
          done.insert(orbit.begin(), orbit.end());
          int inside = 0;
          // Comparing the result with e counts members that lie in the unit themselves. A test for
          // a non-zero result would count twice, because for a member outside whose mate is inside
          // the function returns the mate.
          for (const Int3& e : orbit) inside += Hkl_In_Asymmetric_Unit(e, g) == e;
          EXPECT_EQ(inside, 1) << symbol << " " << h << " " << k << " " << l;
          // The mapped reflection must be in the unit and also belong to the orbit of r: the first
          // check alone would pass for a function that returns some fixed reflection of the unit.
          const Int3 t = Hkl_To_Asymmetric_Unit(r, g);
          EXPECT_EQ(Hkl_In_Asymmetric_Unit(t, g), t) << symbol;
          EXPECT_TRUE(orbit.count(t)) << symbol;
        }
  }
}

TEST(AsymmetricUnit, Description) {
  const auto lines =
      Test_Support::Written_Lines([](int u) { Write_Asymmetric_Unit(Group("F m -3 m"), u); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
  std::string expected = "    [m-3m ]  hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
  // The line has a fixed length of 123 characters, filled with trailing blanks, and Written_Lines
  // keeps them.
  expected.resize(123, ' ');
  EXPECT_EQ(lines[1], expected);

  SpaceGroup_Record odd = Group("P 1");
  // Without a group number the text is chosen by the Laue class, so changing Laue_Class on this
  // record is enough to reach the other branches.
  odd.Group_Number = 0;
  odd.Laue_Class = "-31m";
  const auto by_symbol = Test_Support::Written_Lines([&](int u) { Write_Asymmetric_Unit(odd, u); });
  ASSERT_EQ(by_symbol.size(), 2u);
  EXPECT_EQ(by_symbol[1].substr(0, 20), "    [-31m ]  hkl: h ");
  odd.Laue_Class = "xyz";
  // The error flag and message are shared by the whole module and stay set until reset. They are
  // cleared before the call, so that an earlier error can't satisfy the checks, and after it, so
  // that later tests start without one.
  Reset_Error_Reflections();
  const auto none = Test_Support::Written_Lines([&](int u) { Write_Asymmetric_Unit(odd, u); });
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(Reflections_Error);
  EXPECT_EQ(Reflections_Error_Message, " SpaceGroup Laue Wrong");
  Reset_Error_Reflections();
  EXPECT_FALSE(Reflections_Error);
  EXPECT_TRUE(Reflections_Error_Message.empty());
}

// ---------------------------------------------------------------------------
// Equivalence, multiplicity, absence
// ---------------------------------------------------------------------------

TEST(Equivalence, Multiplicities) {
  const SpaceGroup_Record pmmm = Group("P m m m");
  // P m m m has a centre, so every Friedel mate is an equivalent by symmetry and the flag changes
  // nothing.
  for (const bool f : {false, true}) {
    EXPECT_EQ(Hkl_Multiplicity({1, 2, 3}, pmmm, f), 8);
    EXPECT_EQ(Hkl_Multiplicity({1, 0, 0}, pmmm, f), 2);
  }
  const SpaceGroup_Record p2 = Group("P 1 2 1");
  // Without the flag an acentric group counts half of the merged set: 2 of 4 for 1 1 1, and 1 of 2
  // for 1 0 1. The second is 1 although the two-fold axis itself takes 1 0 1 to -1 0 -1.
  EXPECT_EQ(Hkl_Multiplicity({1, 1, 1}, p2, false), 2);
  EXPECT_EQ(Hkl_Multiplicity({1, 0, 1}, p2, false), 1);
  EXPECT_EQ(Hkl_Multiplicity({1, 1, 1}, p2, true), 4);
  EXPECT_EQ(Hkl_Multiplicity({1, 0, 1}, p2, true), 2);
  EXPECT_EQ(Hkl_Multiplicity_Real({1, 1, 1}, p2, true), 4);
  std::vector<Int3> list(2 * p2.Reduced_Count);
  int n = 0;
  Hkl_Equivalents_Int({1, 1, 1}, p2, true, n, list);
  ASSERT_EQ(n, 4);
  // The images under the operators come first, then their negatives in the same order. The
  // comparison also fixes the length of the vector, and so Reduced_Count = 2 for this group.
  EXPECT_EQ(list, (std::vector<Int3>{{1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, 1}}));
  std::vector<Real3> rlist(2 * p2.Reduced_Count);
  Hkl_Equivalents_Real({1, 1, 1}, p2, true, n, rlist);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(rlist[1], (Real3{-1, 1, -1}));
  // A list shorter than the equivalents is filled to its end only.
  std::vector<Int3> short_list(3);
  Hkl_Equivalents_Int({3, 2, 1}, Group("P m -3 m"), true, n, short_list);
  EXPECT_EQ(n, 3);
}

TEST(Equivalence, CentreOffTheOriginCountsAsACentre) {
  // Origin choices 1 (centre at 1/8,1/8,1/8) and 2 of F d -3 m: one group,
  // one set of multiplicities, with or without the Friedel flag.
  const SpaceGroup_Record o1 = Group("F 4d 2 3 -1d", "HAL"), o2 = Group("-F 4vw 2vw 3", "HAL");
  // These two checks keep the comparison meaningful: one record must have its centre away from the
  // origin (code 0), the other at the origin (code 2). If both had the same code, the loop below
  // would compare like with like.
  ASSERT_EQ(o1.Centrosymmetry_Code, 0);
  ASSERT_EQ(o2.Centrosymmetry_Code, 2);
  for (const Int3 h : {Int3{1, 1, 1}, Int3{2, 2, 0}, Int3{5, 3, 1}, Int3{4, 0, 0}}) {
    for (const bool f : {false, true})
      EXPECT_EQ(Hkl_Multiplicity(h, o1, f), Hkl_Multiplicity(h, o2, f)) << h[0] << h[1] << h[2];
    // No Friedel flag is given, so h and -h are equivalent here through the group's own centre,
    // although the record's code is 0.
    EXPECT_TRUE(Hkl_Equivalent_Int(h, Neg(h), o1));
  }
  // 48 is the full orbit of a general reflection in m-3m. Counting operators without the centre
  // would give 24.
  EXPECT_EQ(Hkl_Multiplicity({5, 3, 1}, o1, false), 48);
}

TEST(Equivalence, EquivalentPairs) {
  const SpaceGroup_Record p1 = Group("P 1");
  // The Friedel flag is off by default: in P 1 a reflection and its mate are equivalent only when
  // it is passed as true.
  EXPECT_FALSE(Hkl_Equivalent_Int({1, 2, 3}, {-1, -2, -3}, p1));
  EXPECT_FALSE(Hkl_Equivalent_Int({1, 2, 3}, {-1, -2, -3}, p1, false));
  EXPECT_TRUE(Hkl_Equivalent_Int({1, 2, 3}, {-1, -2, -3}, p1, true));
  const SpaceGroup_Record p3 = Group("P 3");
  EXPECT_TRUE(Hkl_Equivalent_Int({1, 2, 3}, {2, -3, 3}, p3));
  // Real indices are compared with a tolerance: a difference of 1e-4 passes, one of 1e-3 doesn't.
  EXPECT_TRUE(Hkl_Equivalent_Real({1, 2, 3}, {2.0001f, -3, 3}, p3));
  EXPECT_FALSE(Hkl_Equivalent_Real({1, 2, 3}, {2.001f, -3, 3}, p3));
  EXPECT_FALSE(Hkl_Equivalent_Int({1, 2, 3}, {-2, 3, -3}, p3));
}

TEST(Equivalence, Absences) {
  const SpaceGroup_Record c = Group("C 2/m");
  // C centring removes reflections with h+k odd, so 1 0 0 is absent and 1 1 0 is not. The origin
  // fulfils every such condition and is never absent.
  EXPECT_TRUE(Hkl_Absent({1, 0, 0}, c));
  EXPECT_FALSE(Hkl_Absent({1, 1, 0}, c));
  EXPECT_FALSE(Hkl_Absent({0, 0, 0}, c));
  const SpaceGroup_Record p21 = Group("P 21");
  EXPECT_TRUE(Hkl_Absent({0, 1, 0}, p21));
  EXPECT_FALSE(Hkl_Absent({0, 2, 0}, p21));
  // Indices a little off an integer are judged as that integer: 1.0001 is still absent by k = 2n,
  // and 2.0001 still present.
  EXPECT_TRUE(Hkl_Absent_Real({0, 1.0001f, 0}, p21));
  EXPECT_FALSE(Hkl_Absent_Real({0, 2.0001f, 0}, p21));
  // A record that was never set up has no operators, so nothing can cancel a reflection and the
  // answer is false.
  SpaceGroup_Record empty;
  EXPECT_FALSE(Hkl_Absent({1, 0, 0}, empty));
}

// ---------------------------------------------------------------------------
// Generation against gemmi
// ---------------------------------------------------------------------------

namespace {

// One record of a reference file. `absent` is a string of hexadecimal digits with one bit for each
// index triple of the box -4..4, read by Bit(); `reflections` pairs one representative of each set
// with its multiplicity.
struct Reference_Setting {
  std::string hall;
  int number = 0;
  std::array<float, 6> cell{};
  float smax = 0;
  std::string absent;
  std::vector<std::pair<Int3, int>> reflections;
};

// Reads word by word and acts on the tags. A file that can't be opened gives an empty list,
// without a message, so callers check the number of settings or another total that an empty list
// would miss.
std::vector<Reference_Setting> Reference_Settings(const std::string& file) {
  std::vector<Reference_Setting> settings;
  std::ifstream in(Test_Support::Data_Path(file));
  std::string tag;
  while (in >> tag) {
    if (tag[0] == '#') {
      // The rest of a comment line is read into `tag` merely to drop it; the loop overwrites it
      // with the next word.
      std::getline(in, tag);
    } else if (tag == "setting") {
      // A "setting" tag opens a new record and the other tags write into the last one. It must
      // therefore come first in the file, since back() on an empty vector is undefined.
      settings.emplace_back();
      in >> settings.back().hall;
      // Hall symbols contain blanks, which would end the word for the stream. The file writes them
      // as underscores, and they are turned back here.
      std::replace(settings.back().hall.begin(), settings.back().hall.end(), '_', ' ');
    } else if (tag == "number") {
      in >> settings.back().number;
    } else if (tag == "cell") {
      for (float& v : settings.back().cell) in >> v;
    } else if (tag == "smax") {
      in >> settings.back().smax;
    } else if (tag == "absent") {
      in >> settings.back().absent;
    } else if (tag == "refl") {
      Int3 h;
      int m;
      in >> h[0] >> h[1] >> h[2] >> m;
      settings.back().reflections.push_back({h, m});
    }
  }
  return settings;
}

// Bit i sits in hexadecimal digit i/4, highest bit first. In "A0", i = 2 takes the digit A = 1010,
// shifts it right by 3-2 = 1 to 101 and returns its last bit, 1. The box has 729 triples, so the
// string needs 183 digits; a shorter one makes substr or stoi throw.
bool Bit(const std::string& hex, int i) {
  const int digit = std::stoi(hex.substr(static_cast<std::size_t>(i / 4), 1), nullptr, 16);
  return (digit >> (3 - i % 4)) & 1;
}

// The absences over the box -4..4, and one of our representatives per
// gemmi orbit with its multiplicity.
void Check_Against_Gemmi(const std::vector<Reference_Setting>& settings) {
  for (const Reference_Setting& s : settings) {
    SCOPED_TRACE(s.hall);
    SpaceGroup_Record g = Group(s.hall, "HAL");
    EXPECT_EQ(g.Group_Number, s.number);
    const auto& c = s.cell;
    const Cell_Type cell = Cell(c[0], c[1], c[2], c[3], c[4], c[5]);
    // The bit number i runs with the loops, h slowest and l fastest, and advances for the origin
    // too. The order has to match the one in which the file was written, or every later bit is
    // compared with the wrong reflection.
    int i = 0, wrong = 0;
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l, ++i) wrong += Hkl_Absent({h, k, l}, g) != Bit(s.absent, i);
    EXPECT_EQ(wrong, 0);
    // Both sides may choose different members of a set as its representative, so the lists can't
    // be compared directly. Each of our reflections is instead matched through its orbit with the
    // one member that the reference lists.
    std::map<Int3, int> theirs(s.reflections.begin(), s.reflections.end());
    const auto ours = Unique(cell, g, s.smax);
    EXPECT_EQ(ours.size(), theirs.size()) << "group " << g.Group_Number;
    std::set<Int3> matched;
    int repeated = 0, outside = 0;
    for (const Reflection_Record& r : ours) {
      EXPECT_EQ(Hkl_In_Asymmetric_Unit(r.H, g), r.H);
      std::vector<Int3> members;
      for (const Int3& e : Orbit(r.H, g))
        if (theirs.count(e)) members.push_back(e);
      // No member found means a set the reference does not have; more than one means an orbit that
      // joins two of its sets. Either way there is no partner to compare with, and members[0] may
      // not exist, hence the continue.
      if (members.size() != 1) {
        ++outside;
        continue;
      }
      if (!matched.insert(members[0]).second) ++repeated;
      // The key is known to exist from the count above, so operator[] adds no entry; an added one
      // would falsify the size difference below.
      EXPECT_EQ(r.Mult, theirs[members[0]]) << r.H[0] << " " << r.H[1] << " " << r.H[2];
      EXPECT_LE(r.S, s.smax);
    }
    // Sets listed twice or more, listed reflections in no set of gemmi's,
    // and sets without a representative.
    EXPECT_EQ(repeated, 0);
    EXPECT_EQ(outside, 0);
    // `matched` holds keys of `theirs` only, so this unsigned difference can't wrap below zero.
    EXPECT_EQ(theirs.size() - matched.size(), 0u);
    // Hkl_To_Asymmetric_Unit brings every member of a set onto the listed one.
    for (const Reflection_Record& r : ours)
      for (const Int3& e : Orbit(r.H, g)) EXPECT_EQ(Hkl_To_Asymmetric_Unit(e, g), r.H);
  }
}

}  // namespace

TEST(Generation, AgreesWithGemmiForEverySetting) {
  const auto settings = Reference_Settings("hkl_reference.txt");
  // The fixed number of settings keeps a missing or shortened file from passing as a loop over
  // nothing.
  ASSERT_EQ(settings.size(), 248u);
  Check_Against_Gemmi(settings);
}

// Every other setting of the library's table, the seven on rhombohedral
// axes among them, whose representatives the hexagonal units once doubled
// or tripled ("R -3 m:R" listed 217 reflections for 104 sets).
TEST(Generation, OneRepresentativePerSetInEveryTableSetting) {
  const auto settings = Reference_Settings("hkl_settings_reference.txt");
  ASSERT_EQ(settings.size(), 308u);
  int rhombohedral = 0;
  // In a Hall symbol the asterisk marks a three-fold axis along the body diagonal, as in "P 3*",
  // which here singles out the rhombohedral axes among the settings.
  for (const Reference_Setting& s : settings) rhombohedral += s.hall.find('*') != std::string::npos;
  EXPECT_EQ(rhombohedral, 7);
  Check_Against_Gemmi(settings);
}

// ---------------------------------------------------------------------------
// Generation: limits, order, capacity
// ---------------------------------------------------------------------------

TEST(Generation, CubicRepresentativesAndLimits) {
  const Cell_Type cell = Cell(4, 4, 4);
  const auto list = Unique(cell, Group("P m -3 m"), 0.3f);
  EXPECT_FALSE(list.empty());
  for (const Reflection_Record& r : list) {
    EXPECT_TRUE(r.H[0] >= r.H[1] && r.H[1] >= r.H[2] && r.H[2] >= 0);
    EXPECT_LE(r.S, 0.3f);
    EXPECT_GT(r.S, 0.0f);
  }
  const auto body = Unique(cell, Group("I m -3 m"), 0.3f);
  for (const Reflection_Record& r : body) EXPECT_NE(r.H, (Int3{1, 0, 0}));
  EXPECT_LT(body.size(), list.size());
}

TEST(Generation, MonoclinicBoxAndBlankSetting) {
  const Cell_Type cell = Cell(5.1f, 5.7f, 6.3f, 90, 100, 90);
  SpaceGroup_Record g = Group("P 21/c");
  const auto b = Unique(cell, g, 0.35f);
  // The monoclinic unit bounds k and l from below by zero, so h must take both signs. A list with
  // h >= 0 alone would lack half of the general sets.
  EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](const auto& r) { return r.H[0] < 0; }));
  for (const Reflection_Record& r : b) EXPECT_TRUE(r.H[1] >= 0 && r.H[2] >= 0);
  g.Setting_Choice.clear();
  const auto blank = Unique(cell, g, 0.35f);
  ASSERT_EQ(blank.size(), b.size());
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(blank[i].H, b[i].H);
}

TEST(Generation, RangesAndCodes) {
  const Cell_Type cell = Cell(5.1f, 5.7f, 6.3f);
  const SpaceGroup_Record g = Group("P n m a");
  std::vector<Reflection_Record> a(5000), b(5000);
  int na = 0, nb = 0;
  Generate_Hkl_List(cell, g, true, 0.1f, 0.4f, na, a);
  // Limits in the wrong order are exchanged and give the same list in the same order.
  Generate_Hkl_List(cell, g, true, 0.4f, 0.1f, nb, b);
  ASSERT_EQ(na, nb);
  for (int i = 0; i < na; ++i) EXPECT_EQ(a[i].H, b[i].H);
  // d-spacings 1 and 2 angstrom: s from 0.25 to 0.5.
  Generate_Hkl_Sorted(cell, g, true, 1.0f, 2.0f, "r", na, a);
  ASSERT_GT(na, 0);
  EXPECT_GE(a[0].S, 0.25f);
  EXPECT_LE(a[na - 1].S, 0.5f);
  Generate_Hkl_Sorted(cell, g, true, 0.25f, 0.5f, "s", nb, b);
  EXPECT_EQ(na, nb);
  // The box generators take the limits as given.
  Generate_Hkl_Box_List(cell, g, 0.4f, 0.1f, nb, b);
  EXPECT_EQ(nb, 0);
  Reflection_Array box;
  Generate_Hkl_Box(cell, g, 0.4f, 0.1f, box);
  EXPECT_EQ(box.NRef, 0);
  EXPECT_TRUE(box.Ref.empty());
}

TEST(Generation, SortingIsStableAndNoSortKeepsGenerationOrder) {
  const Cell_Type cell = Cell(4, 4, 4);
  const SpaceGroup_Record g = Group("P m -3 m");
  std::vector<Reflection_Record> sorted(500), raw(500);
  int n = 0, m = 0;
  Generate_Hkl_Sorted(cell, g, true, 0.0f, 0.7f, "s", n, sorted);
  // The last argument suppresses the sort, and the list stays in the order of generation.
  Generate_Hkl_Sorted(cell, g, true, 0.0f, 0.7f, "s", m, raw, true);
  ASSERT_EQ(n, m);
  std::vector<Reflection_Record> generated(500);
  int k = 0;
  Generate_Hkl_List(cell, g, true, 0.0f, 0.7f, k, generated);
  for (int i = 0; i < m; ++i) EXPECT_EQ(raw[i].H, generated[i].H);
  auto position = [&](const Int3& h) {
    for (int i = 0; i < m; ++i)
      if (raw[i].H == h) return i;
    return -1;
  };
  for (int i = 1; i < n; ++i) {
    ASSERT_LE(sorted[i - 1].S, sorted[i].S);
    // Exact equality is meant: reflections whose s differs in the last bit are no ties and are
    // ordered by value. For true ties the one generated earlier has to come first.
    if (sorted[i - 1].S == sorted[i].S) {
      EXPECT_LT(position(sorted[i - 1].H), position(sorted[i].H)) << i;
    }
  }
  // 2 2 1 and 3 0 0 share s: generated (h slowest) 2 2 1 first, sorted so.
  int i221 = -1, i300 = -1;
  for (int i = 0; i < n; ++i) {
    if (sorted[i].H == Int3{2, 2, 1}) i221 = i;
    if (sorted[i].H == Int3{3, 0, 0}) i300 = i;
  }
  // Both have h2+k2+l2 = 9, and no other triple with h >= k >= l >= 0 does, so they must be
  // neighbours in the sorted list.
  ASSERT_GE(i221, 0);
  EXPECT_EQ(i300, i221 + 1);
}

TEST(Generation, FullArraysStopQuietly) {
  const Cell_Type cell = Cell(5.1f, 5.7f, 6.3f);
  const SpaceGroup_Record g = Group("P 1");
  const auto all = Unique(cell, g, 0.3f);
  // The full list must be well beyond ten entries, or the calls below would not reach the end of
  // their arrays.
  ASSERT_GE(all.size(), 40u);
  std::vector<Reflection_Record> ten(10);
  int n = 0;
  Generate_Hkl_List(cell, g, true, 0.0f, 0.3f, n, ten);
  EXPECT_EQ(n, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[i].H, all[i].H);
  // Sorted: the first ten generated, then sorted.
  Generate_Hkl_Sorted(cell, g, true, 0.0f, 0.3f, "s", n, ten);
  EXPECT_EQ(n, 10);
  std::vector<Reflection_Record> first(all.begin(), all.begin() + 10);
  // The capacity cuts the list before the sort, so the result is the first ten generated, ordered
  // by s, and not the ten smallest values of s. The same order of steps applies to the allocated
  // and the full-record forms below.
  std::stable_sort(first.begin(), first.end(), [](auto& a, auto& b) { return a.S < b.S; });
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[i].H, first[i].H);
  Reflection_Array list;
  Generate_Hkl_Sorted_Alloc(cell, g, true, 0.0f, 0.3f, "s", 10, list);
  EXPECT_EQ(list.NRef, 10);
  EXPECT_EQ(list.Ref.size(), 10u);
  std::vector<Reflection_Sf_Record> full(10);
  full[0].Fo = 7;
  Generate_Hkl_Sorted_Full(cell, g, true, 0.0f, 0.3f, "s", n, full);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(full[0].Fo, 7.0f);  // only H, Mult and S are written
  EXPECT_EQ(full[3].H, first[3].H);
  // An empty array is a valid argument: nothing is written and the count is 0.
  std::vector<Reflection_Record> none;
  Generate_Hkl_Box_List(cell, g, 0.0f, 0.3f, n, none);
  EXPECT_EQ(n, 0);
}

TEST(Generation, AllocatedListsHoldExactlyWhatWasFound) {
  const Cell_Type cell = Cell(5.3f, 5.3f, 6.7f, 90, 90, 120);
  const SpaceGroup_Record g = Group("P 63/m m c");
  Reflection_Array list;
  // The list already holds four entries before the call, so the size check below also shows that
  // they were replaced and not added to.
  Init_Reflection_List(list, 4);
  Generate_Hkl_Sorted_Alloc(cell, g, true, 0.0f, 0.4f, "s", 100000, list);
  const auto plain = Unique(cell, g, 0.4f);
  ASSERT_EQ(list.NRef, static_cast<int>(plain.size()));
  ASSERT_EQ(list.Ref.size(), plain.size());
  for (const auto& r : list.Ref) {
    EXPECT_EQ(r.Fo, 0.0f);
    EXPECT_EQ(r.Mult, Hkl_Multiplicity(r.H, g, true));
  }
  // The smallest s possible in this cell is about 1/(2*6.7) = 0.075, far above this range. The
  // previous list must be emptied, not kept.
  Generate_Hkl_Sorted_Alloc(cell, g, true, 1e-4f, 2e-4f, "s", 100000, list);  // nothing there
  EXPECT_EQ(list.NRef, 0);
  EXPECT_TRUE(list.Ref.empty());
}

TEST(Generation, LongSortedListsKeepTheGenerationOrderOfEqualValues) {
  // A cubic cell in P 1: thousands of reflections, each value of s shared
  // by the index permutations; and the same in a triclinic cell of few
  // ties.  The sorted list is the generated one in a stable sort on s.
  for (const auto& [cell, symbol] : {std::pair{Cell(20.0f, 20.0f, 20.0f), "P 1"},
                                     std::pair{Cell(11.3f, 12.1f, 9.7f, 81, 97, 103), "P -1"},
                                     std::pair{Cell(30.0f, 30.0f, 30.0f), "F m -3 m"}}) {
    SCOPED_TRACE(symbol);
    const SpaceGroup_Record g = Group(symbol);
    Reflection_Array sorted, plain;
    Generate_Hkl_Sorted_Alloc(cell, g, true, 0.0f, 0.45f, "s", 1000000, sorted);
    Generate_Hkl_Sorted_Alloc(cell, g, true, 0.0f, 0.45f, "s", 1000000, plain, true);
    // A lower bound on the length keeps the comparison from passing on a short list, where the
    // sort would hardly be tested.
    ASSERT_GT(sorted.NRef, 500);
    ASSERT_EQ(sorted.NRef, plain.NRef);
    // The reference result is made here from the unsorted list with the standard stable sort, so
    // the check does not depend on how the library sorts.
    std::stable_sort(plain.Ref.begin(), plain.Ref.end(),
                     [](const auto& a, const auto& b) { return a.S < b.S; });
    for (int i = 0; i < sorted.NRef; ++i) {
      ASSERT_EQ(sorted.Ref[i].H, plain.Ref[i].H) << i;
      ASSERT_EQ(sorted.Ref[i].S, plain.Ref[i].S) << i;
    }
  }
}

// Slabs run on threads (here each slab on a thread of its own, in reverse
// order) give the list of one thread to the bit, also when the capacity
// cuts the list and when the box has fewer values of h than slabs.
TEST(Generation, SlabsOnThreadsGiveTheListOfOneThread) {
  // A runner calls body once for every number from 0 to count-1 and may return only when all calls
  // are finished; the joins see to that. Starting the last slab first makes an assembly that
  // relies on the order of completion more likely to fail.
  const Chunk_Runner reversed_on_threads = [](int count, const std::function<void(int)>& body) {
    std::vector<std::thread> threads;
    for (int c = count - 1; c >= 0; --c) threads.emplace_back(body, c);
    for (auto& t : threads) t.join();
  };
  struct Case {
    Cell_Type cell;
    const char* symbol;
    float smax;
    int capacity;
  };
  // The capacity of 777 is there to cut the list inside the slabs' joint output. In the last case
  // the edge 2 and s up to 0.9 give h up to 3.6, so h takes just the values 0 to 3.
  const Case cases[] = {{Cell(20.0f, 20.0f, 20.0f), "P 1", 0.45f, 1000000},
                        {Cell(11.3f, 12.1f, 9.7f, 81, 97, 103), "P -1", 0.5f, 1000000},
                        {Cell(30.0f, 30.0f, 30.0f), "F m -3 m", 0.45f, 1000000},
                        {Cell(5.3f, 5.3f, 6.7f, 90, 90, 120), "P 63/m m c", 0.6f, 1000000},
                        {Cell(7.2f, 9.1f, 10.3f, 90, 104.5f, 90), "P 1 21/c 1", 0.5f, 777},
                        {Cell(2.0f, 2.0f, 2.0f), "P m -3 m", 0.9f, 1000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const SpaceGroup_Record g = Group(c.symbol);
    Reflection_Array one, many;
    Generate_Hkl_Sorted_Alloc(c.cell, g, true, 0.0f, c.smax, "s", c.capacity, one);
    Generate_Hkl_Sorted_Alloc_On(reversed_on_threads, c.cell, g, true, 0.0f, c.smax, "s",
                                 c.capacity, many);
    // More than five reflections are required, so that two empty lists can't pass as equal.
    ASSERT_GT(one.NRef, 5);
    ASSERT_EQ(many.NRef, one.NRef);
    ASSERT_EQ(many.Ref.size(), one.Ref.size());
    for (int i = 0; i < one.NRef; ++i) {
      ASSERT_EQ(many.Ref[i].H, one.Ref[i].H) << i;
      ASSERT_EQ(many.Ref[i].Mult, one.Ref[i].Mult) << i;
      ASSERT_EQ(many.Ref[i].S, one.Ref[i].S) << i;
    }
  }
}

TEST(Generation, BoxOrderAndLimits) {
  const Cell_Type cell = Cell(5.1f, 5.7f, 6.3f);
  const SpaceGroup_Record g = Group("P 21 21 21");
  std::vector<Reflection_Record> list(20000);
  int n = 0;
  // The limits are the three minima followed by the three maxima, in the order h, k, l.
  const std::array<int, 6> limits = {-1, -1, -1, 1, 1, 1};
  // The order argument names the axes from the fastest to the slowest: {1, 2, 3} runs h fastest,
  // as the second entry of the list shows.
  Generate_Hkl_Box_List(cell, g, 0.0f, 2.0f, n, list, Int3{1, 2, 3}, limits);
  ASSERT_EQ(n, 20);  // 27 less 0 0 0 and the six axial reflections of odd index
  EXPECT_EQ(list[0].H, (Int3{-1, -1, -1}));
  EXPECT_EQ(list[1].H, (Int3{0, -1, -1}));  // h fastest
  Generate_Hkl_Box_List(cell, g, 0.0f, 2.0f, n, list, std::nullopt, limits);
  EXPECT_EQ(list[1].H, (Int3{-1, -1, 0}));  // default: l fastest
  for (int i = 0; i < n; ++i) {
    EXPECT_FALSE(Hkl_Absent(list[i].H, g));
    EXPECT_EQ(list[i].Mult, Hkl_Multiplicity(list[i].H, g, false));
  }
  // Without limits: every equivalent, so the unique list times the
  // multiplicities (Friedel mates counted, acentric group).
  Reflection_Array box;
  Generate_Hkl_Box(cell, g, 0.0f, 0.35f, box);
  long total = 0;
  for (const auto& r : Unique(cell, g, 0.35f)) total += r.Mult;
  EXPECT_EQ(box.NRef, total);
}

// ---------------------------------------------------------------------------
// Reflection conditions
// ---------------------------------------------------------------------------

namespace {

// The array has room for 80 lines. Search_Extinctions fills it to the end and sets the module's
// error flag when there are more, so a group with a longer report would need a larger array here.
std::vector<std::string> Search(const SpaceGroup_Record& g) {
  std::vector<std::string> lines(80);
  int n = 0;
  Search_Extinctions(g, n, lines);
  lines.resize(static_cast<std::size_t>(n));
  return lines;
}

// The condition numbers of the lines returned.
std::vector<int> Rows(const std::vector<std::string>& lines) {
  // A condition line starts with five blanks and "#", and its number fills the next two
  // characters. Row 4 reads as " 4", whose leading blank stoi skips. Titles, rules and the
  // conditions derived from operators don't have this start and are passed over.
  std::vector<int> rows;
  for (const std::string& l : lines)
    if (l.rfind("     #", 0) == 0) rows.push_back(std::stoi(l.substr(6, 2)));
  return rows;
}

std::string Condition_Line(int row) {
  // Rows count from 1, the table from 0. The table's texts are filled with blanks to 80
  // characters, while the returned lines end at their last visible character, hence the trimming.
  std::string t = Condition_Texts()[static_cast<std::size_t>(row - 1)];
  while (!t.empty() && t.back() == ' ') t.pop_back();
  char number[4];
  std::snprintf(number, sizeof number, "%2d", row);
  return "     #" + std::string(number) + ": " + t;
}

}  // namespace

TEST(Conditions, TextsAreTheFiftyEightRows) {
  const auto& texts = Condition_Texts();
  ASSERT_EQ(texts.size(), 58u);
  for (const std::string& t : texts) EXPECT_EQ(t.size(), 80u);
  EXPECT_EQ(texts[0].substr(0, 40), "(h k l)    h+k=2n : xy0 centred face (C)");
  EXPECT_EQ(Condition_Line(33),
            "     #33: (  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 "
            "translation(d)");
  EXPECT_EQ(Condition_Line(58),
            "     #58: (0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)");
}

TEST(Conditions, GroupWithoutConditions) {
  // The name is relative, so the check at the end looks in the directory the test runs in: the
  // search must leave no file of this name there.
  const std::filesystem::path scratch = "search_extin_xyx.tmp";
  const auto lines = Search(Group("P 1"));
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "", "  >>> Integral reflections conditions for centred lattices:",
                " " + std::string(58, '-'), "", "      =====>>> no general reflection condition",
                "", "  >>> Zonal reflections conditions for glide planes:",
                " " + std::string(51, '-'), "", "      =====>>> no zonal reflection condition", "",
                "  >>> Serial reflections conditions for screw axes:", " " + std::string(51, '-'),
                "", "      =====>>> no serial reflection condition"}));
  EXPECT_FALSE(std::filesystem::exists(scratch));
}

TEST(Conditions, RowsThatHoldByGroup) {
  struct Case {
    const char* symbol;
    std::vector<int> rows;
  };
  // A row is listed when its condition holds, not just when the group has the named element. In P
  // 61 the reflections 0 0 l need l = 6n, which includes l = 2n and l = 3n, so the rows of P 63
  // (52) and P 31 (53, 54) appear as well.
  for (const Case& c : std::vector<Case>{
           {"F m -3 m", {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 40, 41, 44, 45, 48, 49}},
           {"P 21", {44}},
           {"P 1 21/c 1", {12, 44, 48}},
           {"P n m a", {9, 15, 40, 44, 48}},
           {"P 63", {52}},
           {"P 61", {52, 53, 54, 55, 56, 57, 58}},
           {"P 31", {53, 54}},
           {"P 41", {49, 50, 51}},
           {"R 3", {6, 53, 54}},
       }) {
    EXPECT_EQ(Rows(Search(Group(c.symbol))), c.rows) << c.symbol;
  }
  // The identity and the I centring only: the integral block has row 4
  // alone (the zonal rows for every group, 25-27, hold as well).
  const auto i1 = Search(Group("I 1"));
  // A block opens with a blank line, its title, a rule and another blank line, so its first
  // condition is at index 4. The blank line at index 5 shows that no second one follows.
  EXPECT_EQ(std::vector<std::string>(i1.begin() + 4, i1.begin() + 6),
            (std::vector<std::string>{Condition_Line(4), ""}));
  // The return value tells whether the group has an integral condition: C centring does, a
  // primitive lattice doesn't.
  EXPECT_TRUE(Write_Integral_Conditions(Group("C 2/c")));
  EXPECT_FALSE(Write_Integral_Conditions(Group("P 2/c")));
}

TEST(Conditions, PrintedBlocksAreTheReturnedLines) {
  const SpaceGroup_Record g = Group("P 1 21/c 1");
  const auto printed =
      Test_Support::Written_Lines([&](int u) { Write_Reflection_Conditions(g, u); });
  const auto returned = Search(g);
  ASSERT_EQ(printed.size(), returned.size());
  for (std::size_t i = 0; i < printed.size(); ++i) {
    std::string p = printed[i];
    while (!p.empty() && p.back() == ' ') p.pop_back();
    EXPECT_EQ(p, returned[i]) << i;
  }
  // Printed lines keep the blanks of the table's text, so the length is 5 blanks, "#", two digits,
  // ": " and 80 characters. The returned lines lack them, which is why the loop above trims one
  // side.
  EXPECT_EQ(printed[14].size(), 5u + 1 + 2 + 2 + 80);  // the 80-character text
  EXPECT_EQ(returned[4], "      =====>>> no general reflection condition");
  EXPECT_EQ(returned[9], Condition_Line(12));
  EXPECT_EQ(returned[14], Condition_Line(44));
  EXPECT_EQ(returned[15], Condition_Line(48));
  // Without a unit the block routines print nothing.
  const auto silent = Test_Support::Written_Lines([&](int) { Write_Zonal_Conditions(g); });
  EXPECT_TRUE(silent.empty());
}

// What the printed lines say, read back from their text, forbids exactly
// gemmi's absences of the box -4..4, for every setting of the table: the
// rows of the table, and for the non-standard cells (C 4 2 21, C -4 b 2,
// F -4 d 2, with screw axes and glides along [110]) the conditions of the
// operators beyond them.
TEST(Conditions, PrintedConditionsForbidExactlyGemmisAbsences) {
  // Counts the settings whose report contains the extra block. The total guards both ways: it
  // would rise if conditions already covered by the table were printed again, and be 0 if the
  // files gave no settings.
  int with_operator_conditions = 0;
  for (const char* file : {"hkl_reference.txt", "hkl_settings_reference.txt"})
    for (const Reference_Setting& s : Reference_Settings(file)) {
      SCOPED_TRACE(s.hall);
      const auto lines = Search(Group(s.hall, "HAL"));
      with_operator_conditions += std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("from the operators") != std::string::npos;
      });
      // Forbidden_By works on the text alone, so a wrongly printed zone or modulus is found even
      // when the library's own absence test is right.
      const auto forbidden = Test_Support::Forbidden_By(lines, 4);
      int i = 0, wrong = 0;
      for (int h = -4; h <= 4; ++h)
        for (int k = -4; k <= 4; ++k)
          for (int l = -4; l <= 4; ++l, ++i)
            if (h != 0 || k != 0 || l != 0)
              wrong += Bit(s.absent, i) != (forbidden.count({h, k, l}) == 1);
      EXPECT_EQ(wrong, 0);
    }
  EXPECT_EQ(with_operator_conditions, 3);
}

TEST(Conditions, OperatorConditionsOfANonStandardCell) {
  // C 4 2 21: the screw axes along [110] and [1-10].
  const auto lines = Search(Group("C 4 2 21"));
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  // The operator y,x+1/2,-z takes h h 0 onto itself and shifts its phase by k/2 = h/2 of a turn,
  // so odd h cancels. The operator -y,-x+1/2,-z does the same for h -h 0.
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "  >>> Other reflection conditions, from the operators of the group:",
                      " " + std::string(65, '-'), "",
                      "          (  h  h  0)       h=2n : operator y,x+1/2,-z",
                      "          (  h -h  0)       h=2n : operator -y,-x+1/2,-z"}));
}

TEST(Conditions, ShortArrayIsFilledToItsEnd) {
  // The old text shows which entries were written: the sixth line of this report is blank, so
  // lines[5] must change from "old" to "". Unlike the reflection generators, the search raises the
  // error flag when the array is too short.
  std::vector<std::string> lines(6, "old");
  int n = -1;
  Reset_Error_Reflections();
  Search_Extinctions(Group("P 1"), n, lines);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(lines[5], "");
  EXPECT_TRUE(Reflections_Error);
  Reset_Error_Reflections();
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

TEST(Listing, ReflectionsAndRanges) {
  Reflection_Array list;
  Init_Reflection_List(list, 2);
  list.Ref[0].H = {1, 0, 0};
  list.Ref[0].Mult = 6;
  list.Ref[0].S = 0.125f;
  list.Ref[0].Fo = 12.5f;
  list.Ref[0].SFo = 0.25f;
  list.Ref[0].Fc = 12.0f;
  list.Ref[1].H = {-2, 3, 1};
  list.Ref[1].Mult = 24;
  const auto lines =
      Test_Support::Written_Lines([&](int u) { Write_Reflection_List(list, u, "XRA"); });
  // Delta is |Fobs| less |Fc|, 12.5 - 12.0 = 0.5. The ranges at the end are taken over each index
  // by itself, so H_min = -2 and K_max = 3 come from the second reflection and K_min = 0 from the
  // first.
  const std::vector<std::string> expected = {
      "",
      "",
      "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)",
      "    " + std::string(49, '='),
      "",
      "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta",
      "",
      "   1   0   0    6     0.12500    12.50000     0.25000    12.00000     0.50000",
      "  -2   3   1   24     0.00000     0.00000     0.00000     0.00000     0.00000",
      " ",
      " ",
      " => Number of Reflections:      2",
      " => H_max:    1    K_max:    3    L_max:    1",
      " => H_min:   -2    K_min:    0    L_min:    0",
      " "};
  EXPECT_EQ(lines, expected);
}

TEST(Listing, TitlesAndEmptyList) {
  Reflection_Array empty;
  const auto neutron =
      Test_Support::Written_Lines([&](int u) { Write_Reflection_List(empty, u, "nuc"); });
  EXPECT_EQ(neutron[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
  EXPECT_EQ(neutron[3], "    " + std::string(51, '='));
  EXPECT_EQ(neutron[neutron.size() - 4], " => Number of Reflections:      0");
  // Without reflections there are no extremes to show, and the fields hold asterisks in place of
  // numbers. A program that reads the listing can't take them as integers.
  EXPECT_EQ(neutron[neutron.size() - 3], " => H_max: ****    K_max: ****    L_max: ****");
  EXPECT_EQ(neutron[neutron.size() - 2], " => H_min: ****    K_min: ****    L_min: ****");
  const auto plain = Test_Support::Written_Lines([&](int u) { Write_Reflection_List(empty, u); });
  EXPECT_EQ(plain[0], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  // Without a mode the X-ray title stands on the first line. With a mode, two lines come before
  // the title, which is the whole difference in length.
  EXPECT_EQ(plain.size(), neutron.size() - 2);
}
