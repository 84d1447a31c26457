// Tests of the space-group module.
//
// Independent references: tests/data/group_tables_reference.txt (operators,
// orders and centrings of every Hall symbol of the settings table, computed
// with gemmi by tools/group_tables_reference) and
// tests/data/space_group_reference.txt (centrosymmetry, point group, Laue
// class and crystal system of the same symbols, from gemmi and spglib by
// tools/space_group_reference).  The listing of P 1 21/c 1 is compared with
// golden files checked by hand against the International Tables.
#include "symmetry/orbx_space_groups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "symmetry/orbx_group_tables.h"
#include "symmetry/tests/support/exact_operators.h"
#include "symmetry/tests/support/group_reference.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"
#include "text_math/tests/support/test_files.h"

namespace {

using namespace ORBX_Space_Groups;
using namespace Symmetry_Test_Support;
namespace GT = ORBX_Group_Tables;

// ================================================================== exact operators
// The test support's exact operator (Op, Parse_Op) of a library operator.
Op To_Op(const Symmetry_Operator& s) {
  // Converts the library's nested float form into the support type's flat one: nine integers
  // stored row by row, so element (i, j) sits at 3 * i + j, and translations counted in
  // twenty-fourths. Integers give exact comparison and ordering, which the sets of operators below
  // depend on.
  Op o;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      o.r[static_cast<std::size_t>(3 * i + j)] =
          s.Rotation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    // In twenty-fourths the halves, thirds, quarters, sixths, eighths and twelfths of space-group
    // operators are whole numbers: 1/3 becomes 8 and 1/12 becomes 2.
    const float v = 24.0f * s.Translation[static_cast<std::size_t>(i)];
    const int n = static_cast<int>(std::lround(v));
    // Guards the rounding. A translation of 1/5 gives 4.8, which rounds to 5 and misses by 0.2, so
    // the test fails here instead of comparing a wrongly rounded operator. The conversion still
    // goes on after the failure.
    EXPECT_NEAR(v, static_cast<float>(n), 1e-3f);
    // Brings the translation into one cell, so x-1/2 and x+1/2 both become 12 and compare equal.
    // Whole-cell differences are therefore invisible to the set comparisons.
    o.t[static_cast<std::size_t>(i)] = Mod24(n);
  }
  return o;
}

// Collects the operators without their order and without repeats. Since a repeated operator
// vanishes here, a caller that wants to exclude duplicates has to compare the size of the set with
// the expected order as well.
std::set<Op> Operator_Set(const SpaceGroup_Record& g) {
  std::set<Op> s;
  for (const Symmetry_Operator& o : g.Operators) s.insert(To_Op(o));
  return s;
}

// Reads a rotation with the test support's parser, not with the library's Parse_Operator_Text, so
// expected matrices do not depend on the reader under test. Translations in the text are dropped.
Int_Matrix3 Rot(std::string_view text) {
  Op o;
  EXPECT_TRUE(Parse_Op(text, o)) << text;
  Int_Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          o.r[static_cast<std::size_t>(3 * i + j)];
  return r;
}

// Reads an operator with the library's own parser and keeps its translation unreduced: "x-1/2,y,z"
// holds -0.5, which the product tests need. A failure is noticed through the global
// Symmetry_Error, since the parser's result is not returned.
Symmetry_Operator Sym(std::string_view text) {
  Symmetry_Operator s;
  Parse_Operator_Text(text, 1, s.Rotation, s.Translation);
  EXPECT_FALSE(Symmetry_Error) << text << ": " << Symmetry_Error_Message;
  return s;
}

// ================================================================== reference data
// The two reference files by Hall symbol: operators, order and centrings,
// and the classes of the group.
struct Reference_Entry {
  // The defaults stand for a symbol that one of the two files lacks. centro uses the library's
  // codes: 1 for no inversion, 2 for an inversion at the origin, 0 for one elsewhere; -1 matches
  // none of them, so a missing class row makes the comparison fail.
  int number = 0, order = 0, centrings = 0;
  std::set<Op> all;  // every operation, translations modulo 1
  int centro = -1;
  std::string pg, laue, system;
};

// Joins the two files once, on the first call, and hands out the same map afterwards. The
// references returned stay valid for the whole run, so tests may hold on to entries.
const std::map<std::string, Reference_Entry>& Reference() {
  static const std::map<std::string, Reference_Entry> ref = [] {
    std::map<std::string, Reference_Entry> r;
    for (const auto& [hall, g] : Group_Tables_Reference_Data().groups) {
      Reference_Entry& x = r[hall];
      x.number = g.number;
      x.order = g.order;
      x.centrings = g.centrings;
      x.all = g.all;
    }
    // The key is again the Hall symbol, so this loop completes the entries made above. A symbol
    // found in this file alone would get an entry with order 0 and an empty operator set, which no
    // real group can match.
    for (const auto& [hall, c] : Space_Group_Reference_Data()) {
      Reference_Entry& x = r[hall];
      x.centro = c.centro;
      x.pg = c.pg;
      x.laue = c.laue;
      x.system = c.system;
    }
    return r;
  }();
  return ref;
}

// Two settings whose tabulated point group is the symbol of the standard
// setting of their type, not the one of their own axes: in the C cell of
// C -4 b 2 the two-fold axes lie along a and b (-42m on these axes, -4m2 on
// those of P -4 b 2), in the F cell of F -4 d 2 the mirrors are normal to a
// and b.  Groups built from operators are named on their own axes.
bool Point_Group_Named_On_Other_Axes(std::string_view hm) {
  // The symbols are in capitals because the settings table stores its H-M symbols that way.
  // Passing the mixed-case name from a group record would not match.
  return hm == "C -4 B 2" || hm == "F -4 D 2";
}

// The table has to be filled before it is read, so tests go through this function and do not
// depend on which of them runs first. Rows are counted from 1 by the table's search functions but
// from 0 in this vector.
const std::vector<GT::SpaceGroup_Setting>& Settings() {
  GT::Fill_SpaceGroup_Settings_Table();
  return GT::SpaceGroup_Settings_Table();
}

// ================================================================== operators
TEST(Operators, ProductsAndComparisons) {
  const Symmetry_Operator four = Sym("-y,x,z");
  // Applying -y,x,z twice sends x to -y and then to -x, and y to x and then to -y: a quarter turn
  // squared is the half turn.
  EXPECT_EQ(Operator_To_Text(Operator_Product(four, four)), "-x,-y,z");
  // Fixes the order of the factors: the right operator acts first. Here -x is formed and then 1/2
  // added, giving -x+1/2; the other order would give -(x+1/2), that is -x-1/2.
  EXPECT_EQ(Operator_To_Text(Operator_Product(Sym("x+1/2,y,z"), Sym("-x,-y,z"))), "-x+1/2,-y,z");
  const Symmetry_Operator m = Sym("x-1/2,y,z");
  // The plain product keeps whole-cell translations, so -1/2 twice stays -1. The reduced product
  // brings it back to 0, unless its third argument is false, when it behaves like the plain one.
  EXPECT_EQ(Operator_To_Text(Operator_Product(m, m)), "x-1,y,z");
  EXPECT_EQ(Operator_To_Text(Operator_Product_Reduced(m, m)), "x,y,z");
  EXPECT_EQ(Operator_To_Text(Operator_Product_Reduced(m, m, false)), "x-1,y,z");
  // Equality is meant literally, not modulo the lattice: a shift by one full cell makes a
  // different operator. Comparison up to centring is the job of Same_Operator_Lattice.
  EXPECT_FALSE(Operators_Equal(Sym("x,y,z"), Sym("x,y,z+1")));
  Symmetry_Operator a = Sym("x,y,z"), b = a;
  // The two values bracket the tolerance on a translation component, which lies between 1.9e-4 and
  // 2.1e-4. Tightening or loosening it beyond these bounds fails one of the two checks.
  b.Translation[2] = 1.9e-4f;
  EXPECT_TRUE(Operators_Equal(a, b));
  b.Translation[2] = 2.1e-4f;
  EXPECT_FALSE(Operators_Equal(a, b));
  const std::vector<Symmetry_Operator> list = {Sym("x,y,z"), Sym("-x,-y,z")};
  // The count says how many entries of the list are searched. With 2 the half turn is found at the
  // second place; with 1 that entry is outside the searched part, so the same operator counts as
  // new.
  EXPECT_FALSE(Is_New_Operator(Sym("-x,-y,z"), 2, list));
  EXPECT_TRUE(Is_New_Operator(Sym("-x,-y,z"), 1, list));
  // The translations differ by (1/2,1/2,0), which is the C centring, and the rotations agree. In
  // the next check the translations still differ by that vector but the rotations do not match, so
  // the lattice cannot relate the two.
  EXPECT_TRUE(Same_Operator_Lattice(Sym("-x+1/2,-y+1/2,z"), Sym("-x,-y,z"), "C"));
  EXPECT_FALSE(Same_Operator_Lattice(Sym("-x+1/2,-y+1/2,z"), Sym("x,-y,z"), "C"));
}

TEST(Operators, LatticeTranslations) {
  // The rows show how letters and vectors are matched. Case and trailing blanks of the letter do
  // not matter, a leading blank does. Components count modulo 1: (-1/3,1/3,1/3) is the R vector
  // (2/3,1/3,1/3), and (1/2,-1/2,1) is the F vector (1/2,1/2,0). A whole-cell vector is a lattice
  // translation even for the unknown letter "Q".
  struct Case {
    Real_Vector3 v;
    const char* lattice;
    bool expected;
  } cases[] = {
      {{0.5f, 0.5f, 0.0f}, "C", true},
      {{0.5f, 0.5f, 0.0f}, "c", true},
      {{0.5f, 0.5f, 0.0f}, "C  ", true},
      {{0.5f, 0.5f, 0.0f}, " C", false},
      {{0.5f, 0.5f, 0.0f}, "P", false},
      {{0.5f, 0.5f, 0.5f}, "F", false},
      {{0.5f, -0.5f, 1.0f}, "F", true},
      {{2.0f / 3, 1.0f / 3, 1.0f / 3}, "R", true},
      {{-1.0f / 3, 1.0f / 3, 1.0f / 3}, "R", true},
      {{0.000001f, 1.0f, -2.0f}, "Q", true},
      {{0.5f, 0.5f, 0.5f}, "I", true},
      {{0.0f, 0.5f, 0.5f}, "B", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Is_Lattice_Translation(c.v, c.lattice), c.expected)
        << c.lattice << " " << c.v[0] << "," << c.v[1];
  // "Z" uses the current centring; "z" is primitive.
  const std::vector<Real_Vector3> z = {{0.25f, 0.25f, 0.25f}};
  // Sets the global centring that the letter "Z" refers to, so this call has to come before the
  // two checks. The vector (1/4,1/4,5/4) then matches modulo 1. Unlike "c" for "C", a small "z"
  // does not stand for the capital.
  Lattice_Centring_Vectors("Z", 1, z);
  EXPECT_TRUE(Is_Lattice_Translation({0.25f, 0.25f, 1.25f}, "Z"));
  EXPECT_FALSE(Is_Lattice_Translation({0.25f, 0.25f, 0.25f}, "z"));
}

// ================================================================== operator texts
TEST(OperatorText, Reading) {
  struct Case {
    const char* text;
    const char* rotation;  // as the test's reader writes it
    Real_Vector3 tr;
  } cases[] = {
      {"x,y,z", "x,y,z", {0, 0, 0}},
      {"-y,x-y,z+1/3", "-y,x-y,z", {0, 0, 1.0f / 3}},
      {"x+1/2 , y , z", "x,y,z", {0.5f, 0, 0}},
      {"X,Y,Z", "x,y,z", {0, 0, 0}},
      {"1/2-x,y,z", "-x,y,z", {0.5f, 0, 0}},
      {"1/2-2x,y,z", "-2x,y,z", {0.5f, 0, 0}},
      {"x,y,z+0.25", "x,y,z", {0, 0, 0.25f}},
      {"x,y,z-1", "x,y,z", {0, 0, -1}},
      {"x+1/12,y,z", "x,y,z", {1.0f / 12, 0, 0}},  // multi-digit denominator
      {"x,y,12z", "x,y,12z", {0, 0, 0}},           // multi-digit coefficient
      {"x+x-y,y,z", "2x-y,y,z", {0, 0, 0}},        // repeated letters add
      {"--x,y,z", "x,y,z", {0, 0, 0}},             // signs combine
      {"x+1/4+1/4,y,z", "x,y,z", {0.5f, 0, 0}},    // several constants add
      {"x,y,z,+1", "x,y,z", {0, 0, 0}},            // a fourth field is ignored
  };
  for (const Case& c : cases) {
    Int_Matrix3 r{};
    Real_Vector3 t{};
    // The last argument switches off the check of the finished matrix. Rows such as "x,y,12z",
    // whose determinant is 12, are no symmetry operations, yet their text has to be read
    // correctly.
    Parse_Operator_Text(c.text, 1, r, t, false);
    EXPECT_FALSE(Symmetry_Error) << c.text << ": " << Symmetry_Error_Message;
    EXPECT_EQ(r, Rot(c.rotation)) << c.text;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(t[static_cast<std::size_t>(i)], c.tr[static_cast<std::size_t>(i)], 1e-6f)
          << c.text;
  }
  Int_Matrix3 r{};
  Real_Vector3 t{};
  // The second argument is the position, counted from 1, where reading starts. Position 5 is the
  // minus sign, so the prefix "op: " is skipped without being seen as invalid characters.
  Parse_Operator_Text("op: -x,y,z", 5, r, t);
  EXPECT_EQ(r, Rot("-x,y,z"));
}

TEST(OperatorText, ReadingErrors) {
  // The check column shows which errors depend on the matrix check. The last three rows switch it
  // off, so numbers that are too large must be refused by the reading itself. In the row with 600x
  // twice each term is accepted alone and it is the collected coefficient, 1201, that is refused.
  struct Case {
    const char* text;
    bool check;
    const char* message;
  } cases[] = {
      {"x,y", true, " Blank operator field"},
      {"x,,z", true, " Blank operator field"},
      {"x,y,a", true, " Invalid character... a in operator string"},
      {"x,y z,z", true, " Invalid character... z in operator string"},
      {"x,x,z", true, " The above operator is wrong: x,x,z"},
      {"x+1/0,y,z", true, " Invalid number in operator string: x+1/0,y,z"},
      {"x/2,y,z", true, " Invalid character... / in operator string"},
      {"1/2x,y,z", true, " Invalid number in operator string: 1/2x,y,z"},
      // Numbers that do not fit: refused, never wrapped around.
      {"99999999999x,y,z", false, " Invalid number in operator string: 99999999999x,y,z"},
      {"x+600x+600x,y,z", false, " Invalid number in operator string: x+600x+600x,y,z"},
      {"x+1000000000000000000000000000000000000000000,y,z", false,
       " Invalid number in operator string: x+1000000000000000000000000000000000000000000,y,z"},
  };
  for (const Case& c : cases) {
    Int_Matrix3 r{};
    Real_Vector3 t{};
    Parse_Operator_Text(c.text, 1, r, t, c.check);
    EXPECT_TRUE(Symmetry_Error) << c.text;
    // Messages are compared in full, including their leading blank, because callers see this exact
    // text in the global string.
    EXPECT_EQ(Symmetry_Error_Message, c.message) << c.text;
  }
  Int_Matrix3 r{};
  // The text refused above as "x,x,z" passes once the check is off. The call also shows that a
  // null translation pointer is accepted, and that a successful read clears the error left by the
  // last row of the loop.
  Parse_Operator_Text("x,x,z", 1, r, nullptr, false);
  EXPECT_FALSE(Symmetry_Error);
}

TEST(OperatorText, MomentOperators) {
  Int_Matrix3 r{};
  // Starts at a value no text below contains, so a phase that was not written cannot be mistaken
  // for a phase of 0.
  float phase = -1.0f;
  Read_SymOp_Text("MSYM  u,-v,w,0.5", r, phase);
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  // Moment operators use the letters u, v, w for the columns that x, y, z have in ordinary ones,
  // so the expected matrix can be written with Rot.
  EXPECT_EQ(r, Rot("x,-y,z"));
  EXPECT_FLOAT_EQ(phase, 0.5f);
  // A missing phase must be written as 0. The variable still holds 0.5 from the call before, so
  // leaving it untouched would fail the check.
  Read_SymOp_Text("u,v,w", r, phase);  // no phase
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(r, Rot("x,y,z"));
  EXPECT_FLOAT_EQ(phase, 0.0f);
  // The leading keyword is skipped in small letters as well as in capitals, and DSYM is accepted
  // like MSYM.
  Read_SymOp_Text("dsym -w,u,v", r, phase);
  EXPECT_EQ(r, Rot("-z,x,y"));
  // The letters of position operators are refused here, so a line of the wrong kind is not read by
  // accident. In the next call the number stands in the third field, where a component is
  // required; a number belongs in the fourth.
  Read_SymOp_Text("u,x,w,0", r, phase);
  EXPECT_EQ(Symmetry_Error_Message, " Invalid character... x in Sym. Op.");
  Read_SymOp_Text("u,v,0.5", r, phase);
  EXPECT_EQ(Symmetry_Error_Message, " Invalid character... 0 in Sym. Op.");
  // With the check on, two equal rows give a singular matrix, and the operator is refused with its
  // text in the message.
  Read_SymOp_Text("u,u,w", r, phase, true);
  EXPECT_EQ(Symmetry_Error_Message, " The above operator is wrong u,u,w");
}

TEST(OperatorText, Writing) {
  // A negative shift keeps its sign and is not moved into the cell, so the text shows the operator
  // as stored. The lines after it show that a shift of 1e-4 is dropped as rounding noise, while a
  // whole cell is written as +1.
  EXPECT_EQ(Operator_To_Text(Rot("x,y,z"), {0.0f, 0.5f, -0.5f}), "x,y+1/2,z-1/2");
  EXPECT_EQ(Operator_To_Text(Rot("x,y,z"), {1e-4f, 0.0f, 0.0f}), "x,y,z");
  EXPECT_EQ(Operator_To_Text(Rot("-x+y,y,-z"), {1.0f / 3, 0.0f, 1.0f}), "-x+y+1/3,y,-z+1");
  EXPECT_EQ(Operator_To_Text(Rot("2x-y,x,z"), {0.0f, 0.0f, 1.0f / 12}), "2x-y,x,z+1/12");
  std::string t;
  Operator_Symbol_UVW(Rot("-x,y,z"), Rot("x,-y,-z"), {0, 0, 0.5f}, t);
  EXPECT_EQ(t, "(-x,y,z+1/2;u,-v,-w)");
  // The last argument selects the mx,my,mz form, which ends in a sign s. In both examples the
  // moment matrix is s * det(R) * R. For R = -x,y,z the determinant is -1, so det(R) * R is
  // x,-y,-z, equal to the moment part, and s is +1. For the three-fold axis the determinant is +1
  // and the moment part is -R, so s is -1.
  Operator_Symbol_UVW(Rot("-x,y,z"), Rot("x,-y,-z"), {0, 0, 0.5f}, t, true);
  EXPECT_EQ(t, "-x,y,z+1/2 mx,-my,-mz +1");
  Operator_Symbol_UVW(Rot("-y,x-y,z"), Rot("y,-x+y,-z"), {0, 0, 0}, t, true);
  EXPECT_EQ(t, "-y,x-y,z my,-mx+my,-mz -1");
  // This form puts the origin shift first and then the axes, written with a, b, c instead of x, y,
  // z.
  Operator_Symbol_ABC(Rot("x,y,z"), {0.5f, 0, 0}, t);
  EXPECT_EQ(t, "(1/2,0,0; a,b,c)");
  Fraction_Vector_Text({0.5f, 0, -1.0f / 3}, t);
  EXPECT_EQ(t, "( 1/2,0,-1/3)");
}

TEST(OperatorText, SymmetryCodes) {
  // After the underscore come the operator number, a point and three digits, each a cell shift
  // plus 5. "C2_12.455" is therefore operator 12 moved by (4-5, 5-5, 5-5) = (-1,0,0), and 564
  // means (0,1,-1). Without a point the shift is zero; without an underscore or a readable number
  // the operator is 1.
  struct Case {
    const char* label;
    int n;
    Real_Vector3 t;
  } cases[] = {{"C2_12.455", 12, {-1, 0, 0}}, {"O1_3.564", 3, {0, 1, -1}},
               {"C2_7", 7, {0, 0, 0}},        {"", 1, {0, 0, 0}},
               {"O1", 1, {0, 0, 0}},          {"O1_x.555", 1, {0, 0, 0}}};
  for (const Case& c : cases) {
    // The start values 0 and 9 occur in no expected result, so an output that the function leaves
    // unwritten is noticed, also for the empty label.
    int n = 0;
    Real_Vector3 t{9, 9, 9};
    Parse_Symmetry_Code(c.label, n, t);
    EXPECT_EQ(n, c.n) << c.label;
    // Exact comparison of floats is sound here because the shifts are small whole numbers.
    EXPECT_EQ(t, c.t) << c.label;
  }
}

TEST(OperatorText, RealAffineMaps) {
  // Coefficients are written as fractions around the letter: 0.5 gives x/2 and 2/3 gives 2x/3. A
  // row without letters is written as its constant, 1/4 or 0, so that no field stays empty. Values
  // within rounding of a simple one are written as that one: 1.0001 gives plain y, and a shift of
  // 1e-4 disappears.
  struct Case {
    Real_Matrix3 m;
    Real_Vector3 t;
    const char* text;
  } cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x,y,z"},
      {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5f, 0, 0.5f}, "-x+1/2,-y,-z+1/2"},
      {{{{1, -1, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0.25f, 0}, "x-y,1/4,0"},
      {{{{2, 0, 0}, {0.5f, 0, 0}, {2.0f / 3, 0, 0}}}, {0, 0, 0}, "2x,x/2,2x/3"},
      {{{{-0.5f, 0, 0}, {0, 1.0001f, 0}, {0, 0, 0}}}, {0, 1e-4f, 0.5f}, "-x/2,y,1/2"},
      {{{{1e-6f, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
       {0, 0, 0},
       "0x,y,z"},  // a coefficient not exactly 0 is a term
  };
  for (const Case& c : cases) {
    std::string t;
    Real_Operator_Text(c.m, c.t, t);
    EXPECT_EQ(t, c.text);
  }
}

// ================================================================== names and tables
TEST(Names, LaueAndPointGroups) {
  // Unknown names give the number 0 without a search by similarity: leading blanks are skipped,
  // but capitals are not folded, so "MMM" is not found.
  EXPECT_EQ(Laue_Class_Number("m3m"), 14);
  EXPECT_EQ(Laue_Class_Number("  4/m"), 4);
  EXPECT_EQ(Laue_Class_Number("-3m"), 0);
  EXPECT_EQ(Laue_Class_Number("MMM"), 0);
  EXPECT_EQ(Laue_Class_Number("-3 R"), 6);
  // The text is preset to show what a failed call does to it: number 17 sets the message and
  // leaves "m3m" from the call before.
  std::string t = "keep";
  // Numbers and names of Laue classes are not one to one: "m3m" is looked up as 14, yet number 16
  // also has this name. Code that turns a number into a name and back may end with another number.
  Laue_Class_Name(16, t);
  EXPECT_EQ(t, "m3m");
  Laue_Class_Name(17, t);
  EXPECT_EQ(Symmetry_Error_Message, " Laue Number Incorrect");
  EXPECT_EQ(t, "m3m");
  EXPECT_EQ(Point_Group_Number("m2m"), 8);
  EXPECT_EQ(Point_Group_Number("-43m"), 38);
  Point_Group_Name(40, t);
  EXPECT_EQ(Symmetry_Error_Message, " Point Group Number Incorrect");
  // For point groups the way from number to name and back does return the same number, for all 39
  // entries. A repeated name in the table would break this, because the search could then stop at
  // the other entry.
  for (int n = 1; n <= 39; ++n) {
    Point_Group_Name(n, t);
    EXPECT_EQ(Point_Group_Number(t), n);
  }
}

TEST(Names, RotationCatalogue) {
  int ind = 0;
  // The two numbers bound the part of the catalogue that is searched. A negative result means the
  // matrix is the inversion times that entry: x,y,-z is the negative of -x,-y,z, entry 2, and
  // gives -2.
  Rotation_Symbol_Index(Rot("-x,-y,z"), 1, 24, ind);
  EXPECT_EQ(ind, 2);
  Rotation_Symbol_Index(Rot("x,y,-z"), 1, 24, ind);
  EXPECT_EQ(ind, -2);
  Rotation_Symbol_Index(Rot("-y,x-y,z"), 25, 36, ind);
  EXPECT_EQ(ind, 26);
  // The three-fold axis on hexagonal axes is entry 26, outside the range 1 to 24, so the same
  // matrix that was found above now gives 0 and an error message.
  Rotation_Symbol_Index(Rot("-y,x-y,z"), 1, 24, ind);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(Symmetry_Error_Message,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space "
            "group P m -3 m");
  std::string t;
  Rotation_Moment_Text(Rot("-x,-y,-z"), t);
  EXPECT_EQ(t, "(-Mx,-My,-Mz)      ");
  // These texts depend on a global flag that selects hexagonal or other axes. It is set by hand
  // because no group is built here, and has to be cleared again before the cubic rotations further
  // down and for tests that run later in the same process.
  Hexagonal_Axes_Flag = true;
  Rotation_Moment_Text(Rot("x-y,x,z"), t);
  EXPECT_EQ(t, "( Mx-My, Mx   , Mz)");
  Rotation_Element_Symbol(Rot("-x+y,-x,-z"), t);
  EXPECT_EQ(t, "-6+ ( 0, 0, z)");
  Hexagonal_Axes_Flag = false;
  Rotation_Element_Symbol(Rot("z,x,y"), t);
  EXPECT_EQ(t, " 3+ ( x, x, x)");
  Rotation_H_Number_Text(Rot("-x,-y,z"), t);
  EXPECT_EQ(t, "  2 ( 0, 0, z) ->  h4");
  t.clear();
  // The result is the length used. The text may be longer than that, so only the first 23
  // characters are compared: 10 up to the bar, three translations of 4 characters, and the closing
  // brace.
  EXPECT_EQ(Operator_Braces_Text(2, {0, 0.5f, -0.25f}, t), 23);
  EXPECT_EQ(t.substr(0, 23), "{-x,-y, z|  0  1/2-1/4}");
  t.clear();
  EXPECT_EQ(Operator_Braces_Text(1, {0.1f, 1.0f, 0}, t), 19);
  EXPECT_EQ(t.substr(0, 19), "{ x, y, z| 1    0 }");
  // The factor -1 is shown by an apostrophe after the closing bracket; +1 adds nothing.
  Operator_Symbol_Short(10, -1, {0, 0, 0}, t);
  EXPECT_EQ(t, "(2z|0,0,0)'");
  Operator_Symbol_Short(10, 1, {0, 0, 0.5f}, t);
  EXPECT_EQ(t, "(2z|0,0,1/2)");
}

TEST(Names, HermannMauguinChecks) {
  // Fills the three directions of the symbol with four characters each, padded with blanks, since
  // the checker reads a fixed-size table and not strings. Characters beyond the fourth would be
  // dropped.
  auto table = [](const char* d1, const char* d2, const char* d3) {
    HM_Table s;
    const char* d[3] = {d1, d2, d3};
    for (int i = 0; i < 3; ++i)
      for (int p = 0; p < 4; ++p)
        s[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)] =
            p < static_cast<int>(std::strlen(d[i])) ? d[i][p] : ' ';
    return s;
  };
  // An empty message marks a symbol that must pass. The digit after an axis has to be smaller than
  // its order: 65 is a screw axis, 24 is not, and 22 is reported as a repetition. Letters have to
  // be capitals already, so "m" is refused.
  struct Case {
    HM_Table s;
    const char* message;
  } cases[] = {
      {table("42/M", "B", "C"), ""},
      {table("5", "", ""), " The fivefold axis is not allowed"},
      {table("65", "", ""), ""},
      {table("22", "", ""), " The symbol: 2 has been repeated within the same symmetry direction"},
      {table("4M", "", ""),
       " A rotation axis cannot be immediately followed by a plane\r within the same symmetry "
       "direction"},
      {table("M4", "", ""),
       " A mirror plane cannot be immediately followed by a rotation axis\r within the same "
       "symmetry direction"},
      {table("M/N", "", ""), " There is more than one plane within the same symmetry direction"},
      {table("24", "", ""), " Screw axis: 2 4 not allowed"},
      {table("m", "", ""), " The symbol: m is not allowed"},
  };
  for (const Case& c : cases) {
    Check_HM_Table(c.s);
    EXPECT_EQ(Symmetry_Error_Message, c.message);
    // Flag and message have to agree: a message without the flag, or the flag without a message,
    // is a failure.
    EXPECT_EQ(Symmetry_Error, *c.message != '\0');
  }
  // These helpers differ in how much of the text they look at. The axis test accepts "4 " and
  // refuses " 4", so the position of the digit counts.
  EXPECT_TRUE(Is_Axis_Digit("4 "));
  EXPECT_FALSE(Is_Axis_Digit(" 4"));
  EXPECT_TRUE(Is_Digit("7"));
  // "789" is accepted and "79" is not, which is how a search for the whole text within the digits
  // in rising order behaves. The function suits single characters; it does not tell whether a
  // longer text is a number.
  EXPECT_TRUE(Is_Digit("789"));
  EXPECT_FALSE(Is_Digit("79"));
  EXPECT_TRUE(Is_Glide_Letter("D"));
  EXPECT_FALSE(Is_Glide_Letter("d"));
  EXPECT_TRUE(Is_Axis_Letter("Y"));
}

// ================================================================== rotation types, lattice
TEST(Lattice, RotationTypesAndSystems) {
  struct Case {
    const char* rot;
    int type;
  } cases[] = {{"x,y,z", 1},       {"-x,-y,-z", -1}, {"-x,-y,z", 2}, {"x,y,-z", -2},
               {"-y,x-y,z", 3},    {"x-y,x,z", 6},   {"-y,x,z", 4},  {"y,-x,-z", -4},
               {"-x+y,-x,-z", -6}, {"x+y,y,z", 1},   {"2x,y,z", 0}};
  // The type follows from determinant and trace. For -x+y,-x,-z these are -1 and -2, which gives
  // -6. The shear x+y,y,z has determinant 1 and trace 3 like the identity, so it is called 1
  // although it is no rotation: type 1 does not prove that a matrix is the identity. Determinant 2
  // gives 0, no type.
  for (const Case& c : cases) EXPECT_EQ(Rotation_Type(Rot(c.rot)), c.type) << c.rot;
  struct System_Case {
    const char* hall;
    int system;
    char family;
  } systems[] = {{"P 4 2 3", 7, 'c'}, {"P 6 2", 6, 'h'},  {"P 3 2", 5, 'h'}, {"P 4", 4, 't'},
                 {"P 2 2", 3, 'o'},   {"P 2 -2", 3, 'o'}, {"P 2y", 2, 'm'},  {"P 1", 1, 'a'}};
  // Systems are numbered from 1 for triclinic to 7 for cubic. Trigonal and hexagonal, 5 and 6,
  // share the family letter h, so the letter alone cannot tell them apart. "P 2 -2" shows that
  // mirrors count like two-fold axes when the system is found.
  for (const System_Case& c : systems) {
    SpaceGroup_Record g;
    Set_SpaceGroup(c.hall, g, "HAL");
    std::vector<Int_Matrix3> r;
    // Passes the reduced set alone, without centred copies and inversion products, which come
    // after it in the operator list.
    for (int k = 0; k < g.Reduced_Count; ++k)
      r.push_back(g.Operators[static_cast<std::size_t>(k)].Rotation);
    int system = 0;
    char family = ' ';
    Crystal_System_From_Rotations(static_cast<int>(r.size()), r, system, family);
    EXPECT_EQ(system, c.system) << c.hall;
    EXPECT_EQ(family, c.family) << c.hall;
    EXPECT_EQ(Has_Hexagonal_Rotations(static_cast<int>(r.size()), r), c.family == 'h') << c.hall;
  }
  const std::vector<Int_Matrix3> bad = {Rot("x,y,z"), Rot("2x,y,z")};
  // Start values that no system or family has, to show that a failed call leaves its outputs
  // alone. A caller must therefore test the error flag and not the returned number.
  int system = -5;
  char family = '?';
  // Clears the global error first, so the message checked next must come from the call with the
  // matrix of determinant 2.
  Reset_Symmetry_Error();
  Crystal_System_From_Rotations(2, bad, system, family);
  EXPECT_EQ(Symmetry_Error_Message, " Axes rotation wrong");
  EXPECT_EQ(system, -5);
  const std::vector<std::string> texts = {"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"};
  Crystal_System_From_Texts(4, texts, system, family);
  EXPECT_EQ(system, 3);
}

TEST(Lattice, CentringVectors) {
  Lattice_Centring_Vectors("f");
  // A reference to the library's global, not a copy: it shows the result of each later call, which
  // is why the checks below use it without fetching it again.
  const auto& c = Current_Lattice_Centring;
  EXPECT_EQ(c.Letter, "F");
  // The count includes the null vector at index 0, so F has 4 entries and its centrings start at
  // index 1.
  EXPECT_EQ(c.Count, 4);
  EXPECT_EQ(c.Vectors[1], (Real_Vector3{0.5f, 0.5f, 0}));
  EXPECT_EQ(c.Vectors[2], (Real_Vector3{0.5f, 0, 0.5f}));
  EXPECT_EQ(c.Vectors[3], (Real_Vector3{0, 0.5f, 0.5f}));
  // A whole Hall symbol can be passed: the minus sign in front is skipped and the text after the
  // letter ignored.
  Lattice_Centring_Vectors("-I 4 2");
  EXPECT_EQ(c.Letter, "I");
  Lattice_Centring_Vectors("Q");
  EXPECT_EQ(Symmetry_Error_Message, "Wrong Lattice Symbol Q");
  EXPECT_EQ(c.Count, 1);
  Lattice_Centring_Vectors("Z");
  EXPECT_EQ(Symmetry_Error_Message, "Unconventional Lattice Symbol Z needs centring vectors");
  EXPECT_EQ(c.Count, 1);
  // More vectors than the table holds must be refused as a whole. Count 1 shows that the table is
  // not filled up to its capacity.
  const std::vector<Real_Vector3> many(200, Real_Vector3{0.1f, 0, 0});
  Lattice_Centring_Vectors("Z", 200, many);  // capacity: 191 vectors
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_FALSE(Symmetry_Error_Message.empty());
  EXPECT_EQ(c.Count, 1);

  // The two functions differ in what they do with vectors that fit no letter: the plain one
  // answers P, the other Z. Two of the three F vectors are enough for F, as the third is their
  // sum. With a repeated vector the plain function still says F, while the other no longer matches
  // and says Z.
  struct Case {
    std::vector<Real_Vector3> v;
    char plain, or_z;
  } cases[] = {
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, 'F', 'F'},
      {{{0.5f, 0.5f, 0.5f}}, 'I', 'I'},
      {{{2.0f / 3, 1.0f / 3, 1.0f / 3}}, 'R', 'R'},
      {{{0.25f, 0.25f, 0.25f}}, 'P', 'Z'},
      {{}, 'P', 'P'},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}, 'F', 'Z'},
  };
  for (const Case& k : cases) {
    char a = ' ', b = ' ';
    Lattice_Type_From_Vectors(static_cast<int>(k.v.size()), k.v, a);
    Lattice_Type_Or_Z_From_Vectors(static_cast<int>(k.v.size()), k.v, b);
    EXPECT_EQ(a, k.plain);
    EXPECT_EQ(b, k.or_z);
  }
}

TEST(Lattice, TypeFromOperators) {
  // Splits the texts into the parallel rotation and translation lists that the function takes. The
  // outputs are the caller's variables and are reused from run to run, so each check reads what
  // the latest run wrote.
  auto run = [](std::vector<std::string> texts, std::optional<char> given, int& system,
                int& centre_code, int& code, std::string& symbol, Real_Vector3& centre,
                char& letter) {
    std::vector<Int_Matrix3> r;
    std::vector<Real_Vector3> t;
    for (const auto& s : texts) {
      const Symmetry_Operator o = Sym(s);
      r.push_back(o.Rotation);
      t.push_back(o.Translation);
    }
    Lattice_Type_From_Operators(system, centre_code, code, static_cast<int>(r.size()), r, t, symbol,
                                centre, letter, given);
  };
  int system = 0, centre_code = 0, code = 0;
  std::string symbol;
  Real_Vector3 centre{};
  char letter = ' ';
  // The operator with identity rotation and shift (1/2,1/2,0) is recognised as a centring, which
  // gives C. The inversion without shift gives centre code 2. The symbol is made of the family
  // letter m and the lattice letter.
  run({"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x,-y,-z"}, std::nullopt, system, centre_code, code,
      symbol, centre, letter);
  EXPECT_EQ(letter, 'C');
  EXPECT_EQ(code, 4);
  EXPECT_EQ(centre_code, 2);
  EXPECT_EQ(system, 2);
  EXPECT_EQ(symbol, "mC");
  // The same operators with the letter given by the caller: the lattice is not derived, so its
  // code is 0 and the second character of the symbol stays blank.
  run({"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x,-y,-z"}, 'C', system, centre_code, code, symbol,
      centre, letter);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(symbol, "m ");
  run({"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z"}, std::nullopt, system, centre_code, code, symbol,
      centre, letter);
  EXPECT_EQ(letter, 'P');
  EXPECT_EQ(code, 1);
  EXPECT_EQ(centre_code, 2);
  EXPECT_EQ(symbol, "mP");
  // The inversion carries the shift (1/2,0,1/2). The fixed point of -x+1/2 is x = 1/4, half the
  // shift, so the centre is (1/4,0,1/4) and the code 0.
  run({"x,y,z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,-z+1/2"}, std::nullopt, system, centre_code, code,
      symbol, centre, letter);
  EXPECT_EQ(letter, 'P');
  EXPECT_EQ(centre_code, 0);
  EXPECT_EQ(centre, (Real_Vector3{0.25f, 0, 0.25f}));
  // A complete list: the centred copies and inversion products do not
  // change the crystal system.
  run({"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "-x,-y,-z", "x,y,-z", "x,-y,z", "-x,y,z"},
      std::nullopt, system, centre_code, code, symbol, centre, letter);
  EXPECT_EQ(symbol, "oP");
}

TEST(Lattice, PointGroupsOfReducedSets) {
  // The operators are a reduced set and the code tells whether an inversion has to be added. The
  // same two operators give 2 with code 1 and 2/m with code 2, while the Laue class is 2/m in both
  // cases because it contains the inversion by definition.
  struct Case {
    std::vector<std::string> ops;
    int code;
    bool hexagonal;
    const char* pg;
    const char* laue;
  } cases[] = {
      {{"x,y,z", "-x,y,-z"}, 2, false, "2/m", "2/m"},
      {{"x,y,z", "-x,y,-z"}, 1, false, "2", "2/m"},
      {{"x,y,z", "-x,-y,z", "-x,y,z", "x,-y,z"}, 1, false, "mm2", "mmm"},
      {{"x,y,z", "x,-y,-z", "x,-y,z", "x,y,-z"}, 1, false, "2mm", "mmm"},
      {{"x,y,z", "-x,y,-z", "x,-y,z", "-x,-y,-z"}, 0, false, "2/m", "2/m"},
      // -4 with the mirrors normal to a and b, whichever comes first; with
      // diagonal mirrors -42m.
      {{"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-x,y,z", "x,-y,z", "-y,-x,-z", "y,x,-z"},
       1,
       false,
       "-4m2",
       "4/mmm"},
      {{"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,z", "-x,y,z", "-y,-x,-z", "y,x,-z"},
       1,
       false,
       "-4m2",
       "4/mmm"},
      {{"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "y,x,z", "-y,-x,z", "x,-y,-z", "-x,y,-z"},
       1,
       false,
       "-42m",
       "4/mmm"},
      // Trigonal on hexagonal axes: two-folds or mirror normals along a-b
      // give 3 1 2 and 3 1 m, along a, b, a+b 3 2 1 and 3 m 1.
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"},
       1,
       true,
       "312",
       "-31m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"},
       1,
       true,
       "32",
       "-3m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"},
       1,
       true,
       "31m",
       "-31m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,z", "-x+y,y,z", "x,x-y,z"}, 1, true, "3m", "-3m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"},
       2,
       true,
       "-3m",
       "-3m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"},
       2,
       true,
       "-31m",
       "-31m"},
      // The same counts on rhombohedral axes.
      {{"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 1, false, "32", "-3m"},
      {{"x,y,z", "z,x,y", "y,z,x", "y,x,z", "x,z,y", "z,y,x"}, 1, false, "3m", "-3m"},
      {{"x,y,z", "z,x,y", "y,z,x"}, 2, false, "-3", "-3"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, 1, true, "3", "-3"},
      {{"x,y,z"}, 1, false, "1", "-1"},
      {{"x,y,z"}, 2, false, "-1", "-1"},
      // Eight three-folds among 16 operators fit no row: blank, no error.
      {{"x,y,z", "z,x,y", "y,z,x", "-z,-x,y", "-y,z,-x", "z,-x,-y", "y,-z,-x", "-z,x,-y", "-y,-z,x",
        "-x,-y,z", "-x,y,-z", "x,-y,-z", "y,x,-z", "-y,-x,-z", "y,-x,z", "-y,x,z"},
       1,
       false,
       "",
       ""},
  };
  for (const Case& c : cases) {
    // The record is put together by hand with the four inputs the rows vary: the operators, their
    // reduced count, the centrosymmetry code and the axes flag. A change that makes the function
    // read further fields needs them set here too.
    SpaceGroup_Record g;
    for (const auto& t : c.ops) g.Operators.push_back(Sym(t));
    g.Reduced_Count = static_cast<int>(c.ops.size());
    g.Centrosymmetry_Code = c.code;
    g.Hexagonal_Axes = c.hexagonal;
    // The question marks show that both texts are written, also in the row whose expected names
    // are empty.
    std::string laue = "?", pg = "?";
    Point_Group_From_Operators(g, laue, pg);
    EXPECT_FALSE(Symmetry_Error) << c.ops[1];
    EXPECT_EQ(pg, c.pg) << c.ops[1] << " code " << c.code;
    EXPECT_EQ(laue, c.laue) << c.ops[1] << " code " << c.code;
  }
  // The two groups differ by the inversion alone. It changes the point group from 432 to m-3m but
  // not the Laue class.
  for (const auto& [hall, pg] : {std::pair{"-P 4 2 3", "m-3m"}, std::pair{"P 4 2 3", "432"}}) {
    SpaceGroup_Record g;
    Set_SpaceGroup(hall, g, "HAL");
    std::string laue, p;
    Point_Group_From_Operators(g, laue, p);
    EXPECT_EQ(p, pg);
    EXPECT_EQ(laue, "m-3m");
  }
  SpaceGroup_Record g;
  std::string laue = "?", pg = "?";
  // A record without operators is an error and clears the point-group text, unlike the
  // out-of-range names, which keep the old one.
  Point_Group_From_Operators(g, laue, pg);
  EXPECT_EQ(Symmetry_Error_Message, " No symmetry operators are given");
  EXPECT_EQ(pg, "");
  g.Operators.push_back(Sym("x,y,z"));
  // Spoils the identity after it has been read, since determinant 2 belongs to no rotation type.
  // This reaches the error for an unknown rotation, which is another one than that for an empty
  // list.
  g.Operators[0].Rotation[0][0] = 2;
  g.Reduced_Count = 1;
  Point_Group_From_Operators(g, laue, pg);
  EXPECT_EQ(Symmetry_Error_Message, " Rotation Not Determined");
}

// ================================================================== Hall interpreter
struct Hall_Out {
  // The outputs of the interpreter in one value. centre holds the centrosymmetry code, inv the
  // position of the inversion when that code is 0, count the size of the reduced set, and texts
  // its operators in the order in which they were generated.
  int system = 0, centre = 0, lattice = 0, count = 0, tokens = 0;
  std::string pair;
  Real_Vector3 inv{};
  std::vector<std::string> texts;
};

// The interpreter writes into arrays provided by the caller, so they are made with the full
// working size beforehand, and just the first count entries are meaningful. Errors stay in the
// global flag for the test to look at.
Hall_Out Hall(std::string_view symbol) {
  Hall_Out h;
  std::vector<Int_Matrix3> r(Max_Working_Operators);
  std::vector<Real_Vector3> t(Max_Working_Operators);
  Group_From_Hall(h.system, h.centre, h.lattice, h.count, r, t, h.pair, h.inv, h.tokens, symbol);
  for (int k = 0; k < h.count; ++k)
    h.texts.push_back(
        Operator_To_Text(r[static_cast<std::size_t>(k)], t[static_cast<std::size_t>(k)]));
  return h;
}

TEST(HallSymbols, Interpretation) {
  Hall_Out h = Hall("-P 2ybc");
  EXPECT_FALSE(Symmetry_Error);
  // The letters b and c add half a cell along y and z to the two-fold axis along y. The inversion,
  // given by the minus sign, is not listed but reported through the code 2.
  EXPECT_EQ(h.texts, (std::vector<std::string>{"x,y,z", "-x,y+1/2,-z+1/2"}));
  EXPECT_EQ(h.centre, 2);
  EXPECT_EQ(h.lattice, 1);
  EXPECT_EQ(h.tokens, 1);
  EXPECT_EQ(h.pair, "mP");
  // The letter n puts the inversion at a shift of (1/2,1/2,1/2), so its centre is at
  // (1/4,1/4,1/4). The code becomes 0 and the reduced set keeps its four rotations.
  h = Hall("P 2 2 -1n");
  EXPECT_EQ(h.texts, (std::vector<std::string>{"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"}));
  EXPECT_EQ(h.centre, 0);
  EXPECT_EQ(h.inv, (Real_Vector3{0.25f, 0.25f, 0.25f}));
  h = Hall("I 4bw");
  EXPECT_EQ(h.texts,
            (std::vector<std::string>{"x,y,z", "-y,x+1/2,z+1/4", "y+1/2,-x,z+3/4", "-x,-y,z"}));
  // The shift is in twelfths. The two-fold axis with c is -y,-x,-z+1/2, and moving the origin by
  // 1/12 along z adds twice that amount: 1/2 + 2/12 = 2/3. The three-fold screw along z keeps its
  // 1/3, since a shift along its own axis cancels.
  h = Hall("P 31 2c (0 0 1)");
  ASSERT_EQ(h.count, 6);
  EXPECT_EQ(std::vector<std::string>(h.texts.begin(), h.texts.begin() + 4),
            (std::vector<std::string>{"x,y,z", "-y,x-y,z+1/3", "-y,-x,-z+2/3", "-x+y,-x,z+2/3"}));
  h = Hall("F 4d 2 3 -1d");
  EXPECT_EQ(h.count, 24);
  EXPECT_EQ(h.centre, 0);
  // The letter d gives the inversion a shift of a quarter along each axis, and the centre lies at
  // half of it, 1/8.
  EXPECT_EQ(h.inv, (Real_Vector3{0.125f, 0.125f, 0.125f}));
  h = Hall("P 1");
  EXPECT_EQ(h.count, 1);
  EXPECT_EQ(h.tokens, 1);
  // An inversion as the sole symbol leaves the identity in the reduced set and is not counted as a
  // token, whereas the 1 of "P 1" is.
  h = Hall("P -1");
  EXPECT_EQ(h.count, 1);
  EXPECT_EQ(h.centre, 2);
  EXPECT_EQ(h.tokens, 0);
  // Case and outer blanks do not change the meaning. Blanks inside a symbol do matter: "P  2" is
  // among the refused texts below.
  EXPECT_EQ(Hall("-p 2ybc").texts, Hall("-P 2YBC").texts);
  EXPECT_EQ(Hall("  -P 2ybc  ").texts, Hall("-P 2ybc").texts);
  // A face diagonal on the first symbol is taken about z.
  h = Hall("-P 2'c");
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(h.texts, (std::vector<std::string>{"x,y,z", "-y,-x,-z+1/2"}));
  EXPECT_EQ(h.centre, 2);
  EXPECT_EQ(Hall("P 2\"").texts, (std::vector<std::string>{"x,y,z", "y,x,-z"}));
  // An inversion among the rotation symbols is taken out of the reduced set.
  h = Hall("P 2 -2z");
  // The half turn about z times the mirror normal to z is the inversion. So the mirror disappears
  // from the list, two operators are left and the code is 2 although the symbol has no minus sign.
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(h.texts, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
  EXPECT_EQ(h.centre, 2);
}

TEST(HallSymbols, ErrorsAlwaysHaveMessages) {
  // Covers texts that break off early, such as "P", "-" and the unclosed shift, unknown lattice
  // letters and axis orders, H-M symbols with a slash, a doubled blank and too many generators.
  const char* bad[] = {"Q 2",    "P 5",   "P 4'",        "P 21",    "P  2",         "P21/C",
                       "P 2/c",  "P",     "P 2 2 2 2 2", "P 2 -1q", "P 31 2c (0 0", "P 1n",
                       "P 2 1n", "P 4'1", "P 34",        "-"};
  for (const char* s : bad) {
    const Hall_Out h = Hall(s);
    // A refused symbol must set the flag and also give a reason, since the message is what a user
    // sees. The exact wording is fixed for one symbol below.
    EXPECT_TRUE(Symmetry_Error) << s;
    EXPECT_FALSE(Symmetry_Error_Message.empty()) << s;
  }
  Hall("Q 2");
  EXPECT_EQ(Symmetry_Error_Message, " IBRAVL is Equal Zero");
}

// ================================================================== the settings table
TEST(Constructor, EverySettingAgreesWithTheReference) {
  const auto& rows = Settings();
  // An assertion, as every later check relies on a complete table: with missing rows the loop
  // would pass without having looked at them.
  ASSERT_EQ(rows.size(), 612u);
  const auto& ref = Reference();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const GT::SpaceGroup_Setting& row = rows[k];
    SCOPED_TRACE(row.HM_Symbol + " / " + row.Hall_Symbol);
    // One group is built in three ways: h from the Hall symbol, s from the H-M symbol and n from
    // the number. h is taken as the basis and the other two have to give the same operators.
    SpaceGroup_Record h, s, n;
    Set_SpaceGroup(row.Hall_Symbol, h, "HAL");
    ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
    Set_SpaceGroup(row.HM_Symbol, s);
    ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
    const std::set<Op> ops = Operator_Set(h);
    EXPECT_EQ(Operator_Set(s), ops);
    // A number belongs to several settings but selects one of them, so this comparison is made
    // just for the row that the search returns. Its result counts from 1, hence k + 1.
    if (GT::Find_Setting_By_Number(row.SG_Number) == static_cast<int>(k) + 1) {
      Set_SpaceGroup(std::to_string(row.SG_Number), n);
      ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
      EXPECT_EQ(Operator_Set(n), ops);
      EXPECT_EQ(n.Group_Number, row.SG_Number);
    }
    // The reference: operators modulo lattice translations and the classes.
    const auto it = ref.find(row.Hall_Symbol);
    // Stops at a symbol the reference does not know; going on would dereference the end of the
    // map.
    ASSERT_NE(it, ref.end());
    const Reference_Entry& r = it->second;
    // The order is compared twice: as stored in the record and as the size of the set. An operator
    // listed twice, with another one missing, would keep the first number right and make the
    // second too small.
    EXPECT_EQ(h.Multiplicity, r.order);
    EXPECT_EQ(static_cast<int>(ops.size()), r.order);  // no operator twice
    EXPECT_EQ(ops, r.all);
    EXPECT_EQ(h.Centring_Count, r.centrings);
    EXPECT_EQ(h.Centrosymmetry_Code, r.centro);
    EXPECT_EQ(h.Group_Number, r.number);
    // Skips the names of the point group alone for the two exceptions. Their Laue class and
    // crystal system do not depend on the choice between -42m and -4m2 and are still checked.
    if (!Point_Group_Named_On_Other_Axes(row.HM_Symbol)) {
      EXPECT_EQ(h.Point_Group, r.pg);
      EXPECT_EQ(s.Point_Group, r.pg);
    }
    EXPECT_EQ(h.Laue_Class, r.laue);
    EXPECT_EQ(h.Crystal_System, r.system);
    EXPECT_EQ(s.Laue_Class, r.laue);
    // Record consistency: texts read back, reduced set first, expansion.
    ASSERT_EQ(h.Operator_Texts.size(), h.Operators.size());
    // The texts and the operators are parallel lists. Reading the text back with the independent
    // parser shows that entry i describes the same operation in both.
    for (std::size_t i = 0; i < h.Operators.size(); ++i) {
      Op o;
      ASSERT_TRUE(Parse_Op(h.Operator_Texts[i], o)) << h.Operator_Texts[i];
      EXPECT_EQ(o, To_Op(h.Operators[i]));
    }
    // The full list is the reduced set times the centrings, and times 2 when there is an
    // inversion, wherever it lies. For -F 4 2 3 this is 24 * 4 * 2 = 192.
    EXPECT_EQ(h.Multiplicity,
              h.Reduced_Count * h.Centring_Count * (h.Centrosymmetry_Code == 1 ? 1 : 2));
    // The identity must come first, because code that expands or lists the group counts from it.
    EXPECT_EQ(h.Operators[0].Rotation, Rot("x,y,z"));
    // The lattice letter is the first character of the Hall symbol, or the second when a minus
    // sign stands in front.
    EXPECT_EQ(h.Lattice_Letter, std::string(1, row.Hall_Symbol[row.Hall_Symbol[0] == '-' ? 1 : 0]));
    EXPECT_EQ(h.Lattice_Symbol[1], h.Lattice_Letter[0]);
    // Closed under products.
    for (const Op& a : ops)
      for (const Op& b : ops) ASSERT_TRUE(ops.count(Reduced(Multiply(a, b)))) << "not closed";
  }
}

TEST(Constructor, PointGroupsFromOperatorsMatchTheTable) {
  // Every setting built from its complete operator list (mode FIX) names its
  // classes as the table does.
  const auto& rows = Settings();
  for (const GT::SpaceGroup_Setting& row : rows) {
    SCOPED_TRACE(row.HM_Symbol + " / " + row.Hall_Symbol);
    SpaceGroup_Record h, f;
    Set_SpaceGroup(row.Hall_Symbol, h, "HAL");
    // Passes the complete list as text, with its length. In this mode the list is not expanded, so
    // the names have to come from the operators and cannot be copied from a table row.
    Set_SpaceGroup(h.Lattice_Letter, f, h.Operator_Texts, h.Multiplicity, "FIX");
    ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
    // The operators name the classes without the axes the table adds.
    const std::string laue_of_operators = h.Laue_Class == "-3 R"                          ? "-3"
                                          : h.Laue_Class == "-3m R" || h.Laue_Class == "-3m1" ? "-3m"
                                                                                               : h.Laue_Class;
    EXPECT_EQ(f.Laue_Class, laue_of_operators);
    // The reference names hold for all rows here, including the two exceptions, since names taken
    // from operators follow the axes of the cell. The comparison with h below has to leave those
    // two out, because h carries the tabulated name.
    const std::string& expected = Reference().at(row.Hall_Symbol).pg;
    EXPECT_EQ(f.Point_Group, expected);
    if (!Point_Group_Named_On_Other_Axes(row.HM_Symbol)) {
      EXPECT_EQ(f.Point_Group, h.Point_Group);
    }
    EXPECT_EQ(f.Crystal_System, "");  // a fixed list names no crystal system
    EXPECT_EQ(f.Centrosymmetry_Code, h.Centrosymmetry_Code);
    // Compares the family letter of the lattice symbol, which comes from the rotations in one case
    // and from the Hall symbol in the other.
    EXPECT_EQ(f.Lattice_Symbol.substr(0, 1), h.Lattice_Symbol.substr(0, 1));
    EXPECT_EQ(f.Multiplicity, h.Multiplicity);
    // The reduced set alone gives the same names.
    std::string laue, pg;
    // Here the function gets h with its reduced count and centrosymmetry code, in place of a list
    // in which inversions and centrings are written out. Both ways must end in the same names.
    Point_Group_From_Operators(h, laue, pg);
    EXPECT_EQ(laue, laue_of_operators);
    EXPECT_EQ(pg, expected);
  }
}

TEST(HallSymbols, DerivedSymbolsReadBackForEverySetting) {
  const auto& rows = Settings();
  int spelled_as_table = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const GT::SpaceGroup_Setting& row = rows[k];
    SCOPED_TRACE(row.HM_Symbol + " / " + row.Hall_Symbol);
    SpaceGroup_Record g;
    Set_SpaceGroup(row.Hall_Symbol, g, "HAL");
    // Works on a copy without symbols and number, so that these have to be found from the
    // operators. The record g keeps the original for the comparison at the end.
    SpaceGroup_Record d = g;
    d.Hall_Symbol.clear();
    d.HM_Symbol.clear();
    d.Group_Number = 0;
    Reset_Symmetry_Error();
    std::string hall;
    Hall_Symbol_From_Operators(d, &hall);
    ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
    // The optional second argument receives the same text as the field of the record.
    EXPECT_EQ(hall, d.Hall_Symbol);
    // Two letters a would add up to a full cell and mean nothing, so a shortest symbol cannot
    // contain them.
    EXPECT_EQ(d.Hall_Symbol.find("aa"), std::string::npos);
    EXPECT_EQ(d.Group_Number, row.SG_Number);
    EXPECT_NE(d.HM_Symbol, "Unknown");
    // Derived symbols begin with a minus sign or a blank, while table symbols have no leading
    // blank. The spelling therefore counts as equal when it matches with blanks squeezed or with
    // that first blank removed.
    if (std::string(ORBX_Text::Squeeze_Blanks(d.Hall_Symbol)) ==
            ORBX_Text::Squeeze_Blanks(row.Hall_Symbol) ||
        d.Hall_Symbol.substr(d.Hall_Symbol[0] == ' ' ? 1 : 0) == row.Hall_Symbol)
      ++spelled_as_table;
    SpaceGroup_Record back;
    Set_SpaceGroup(d.Hall_Symbol, back, "HAL");
    ASSERT_FALSE(Symmetry_Error) << d.Hall_Symbol << ": " << Symmetry_Error_Message;
    // The actual requirement: whatever the spelling, reading the derived symbol must give the
    // group it was derived from. The count below demands the table's spelling on top of it.
    EXPECT_EQ(Operator_Set(back), Operator_Set(g)) << d.Hall_Symbol;
  }
  EXPECT_EQ(spelled_as_table, 612);
}

TEST(HallSymbols, DerivationCases) {
  // Builds a record with the inputs of the derivation and nothing else, clears the old error and
  // returns the record. The error flag is left as the derivation set it, so callers check it
  // before the next derive.
  auto derive = [](std::vector<std::string> reduced, const char* lattice, int code,
                   Real_Vector3 centre) {
    SpaceGroup_Record g;
    for (const auto& t : reduced) g.Operators.push_back(Sym(t));
    g.Reduced_Count = static_cast<int>(reduced.size());
    g.Lattice_Letter = lattice;
    g.Centrosymmetry_Code = code;
    g.Inversion_Centre = centre;
    Reset_Symmetry_Error();
    Hall_Symbol_From_Operators(g);
    return g;
  };
  // The expected symbols begin with a blank where a centred group has its minus sign, and number 0
  // stands for a setting outside the table. The screw rows show how the letters add: w is 1/4
  // along z, c is 1/2, so a shift of 3/4 is written cw, while a third along the three-fold axis
  // becomes the digit 1.
  struct Case {
    std::vector<std::string> ops;
    const char* lattice;
    int code;
    Real_Vector3 centre;
    const char* hall;
    int number;
  } cases[] = {
      {{"x,y,z"}, "P", 1, {}, " P 1", 1},
      {{"x,y,z"}, "P", 2, {}, "-P 1", 2},
      {{"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"}, "P", 0, {0.25f, 0.25f, 0.25f}, " P 2 2 -1n", 48},
      {{"x,y,z"}, "P", 0, {0.5f, 0, 0}, "-P 1", 2},  // the inversion is at a lattice point
      {{"x,y,z", "-y,-x,-z+1/2"}, "P", 2, {}, "-P 2'c", 0},  // a lone two-fold along a-b
      {{"x,y,z", "-x,y,-z"}, "C", 1, {}, " C 2y", 5},
      {{"x,y,z", "-x+1/2,y+1/2,-z+1/2"}, "C", 1, {}, " C 2yc", 0},  // (1/2,1/2,1/2) shortened to c;
                                                                    // not tabulated
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"},
       "P",
       1,
       {},
       " P 3 2",
       149},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"},
       "P",
       1,
       {},
       " P 3 2\"",
       150},
      // Screw digits, and letters after the order.
      {{"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3"}, "P", 1, {}, " P 31", 144},
      {{"x,y,z", "-y,x,z+1/4", "-x,-y,z+1/2", "y,-x,z+3/4"}, "P", 1, {}, " P 4w", 76},
      {{"x,y,z", "-y,x,z+3/4", "-x,-y,z+1/2", "y,-x,z+1/4"}, "P", 1, {}, " P 4cw", 78},
      // A three-fold axis at (2/9,1/9,z): no digit, and no symbol with
      // origin shifts in twelfths generates it.
      {{"x,y,z", "-y+1/3,x-y,z+1/3", "-x+y+1/3,-x+1/3,z+2/3"}, "P", 1, {}, "", 0},
      // Six-fold axis with both kinds of face-diagonal two-folds: the
      // apostrophe entry (normal to c) is kept.
      {{"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z", "y,x,-z", "x-y,-y,-z",
        "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"},
       "P",
       1,
       {},
       " P 6 2",
       177},
  };
  for (const Case& c : cases) {
    const SpaceGroup_Record g = derive(c.ops, c.lattice, c.code, c.centre);
    EXPECT_FALSE(Symmetry_Error) << c.hall << ": " << Symmetry_Error_Message;
    EXPECT_EQ(g.Hall_Symbol, c.hall);
    EXPECT_EQ(g.Group_Number, c.number) << c.hall;
    // A symbol may be found although the setting is not tabulated, as for " C 2yc", so a missing
    // number does not mean an empty Hall symbol.
    if (c.number == 0) {
      EXPECT_EQ(g.HM_Symbol, "Unknown");
    }
  }
  // A set that is no space group and needs five generator entries.
  SpaceGroup_Record g = derive(
      {"x,y,z", "-y,x-y,z", "z,x,y", "-x,-y,z", "x,-y,-z", "-y,-x,-z", "y,x,-z"}, "P", 1, {});
  // More generators than a symbol can hold is a real error with a message, in contrast to the sets
  // below that merely have no symbol. The symbol stays empty, so no partial one is handed out.
  EXPECT_EQ(Symmetry_Error_Message, " Error in generators");
  EXPECT_TRUE(g.Hall_Symbol.empty());
  // Not tabulated: named as user-provided.
  g = derive({"x,y,z", "-x+1/2,-y,z"}, "P", 1, {});
  EXPECT_EQ(g.HM_Symbol, "Unknown");
  EXPECT_EQ(g.Setting_Choice, "User-");
  EXPECT_EQ(g.Hall_Symbol, " P 2a");
  // Operators that form no group have no symbol.
  g = derive({"x,y,z", "-x,-y,z+1/4"}, "P", 1, {});
  // The square of -x,-y,z+1/4 is x,y,z+1/2, which is not in the list, so the set is not closed and
  // no symbol could reproduce it.
  EXPECT_EQ(g.Hall_Symbol, "");
  // No symbol of the rules generates a lone two-fold axis along b-c: none is given.
  g = derive({"x,y,z", "-x,-z,-y"}, "P", 1, {});
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Hall_Symbol, "");
  EXPECT_EQ(g.HM_Symbol, "Unknown");
}

// ================================================================== constructor modes
TEST(Constructor, NumbersSymbolsAndModes) {
  SpaceGroup_Record g;
  // A text of digits is taken as a group number even though no mode is given, and the setting the
  // table search returns for it is built.
  Set_SpaceGroup("14", g);
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Group_Number, 14);
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(g.HM_Symbol, "P 1 21/c 1");
  // The two values just outside the valid range from 1 to 230.
  for (const char* s : {"0", "231"}) {
    Set_SpaceGroup(s, g);
    EXPECT_EQ(Symmetry_Error_Message, " Number of Space Group out of limits");
  }
  // Input is matched without regard to case, while the stored name has the usual one, with the
  // lattice letter as a capital and the glide letter small.
  for (const char* s : {"p 21/c", "P 21/C"}) {
    Set_SpaceGroup(s, g);
    EXPECT_FALSE(Symmetry_Error);
    EXPECT_EQ(g.HM_Symbol, "P 21/c");
    EXPECT_EQ(g.Special_Positions.Orbit_Count, 4);
  }
  // A symbol that matches nothing is an error, never the identity group
  // (written without blanks, "P21/c" is the group it names: see the symbol
  // forms below).
  Set_SpaceGroup("P21/q", g);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_NE(Symmetry_Error_Message.find("P21/q"), std::string::npos) << Symmetry_Error_Message;
  // The symbol itself is valid here, so the error must come from the unknown mode: modes are
  // checked and not silently ignored.
  Set_SpaceGroup("P 21/c", g, "XYZ");
  EXPECT_EQ(Symmetry_Error_Message, " Problems in SpaceGroup");
  Set_SpaceGroup("P N M 21", g);
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(g.HM_Symbol, "P n m 21");
  Set_SpaceGroup("P N N N:1", g, "HMS");
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(g.Centrosymmetry_Code, 0);
  ASSERT_GT(g.Multiplicity, g.Reduced_Count);
  // The first operator after the reduced set is the identity times the inversion, that is the
  // inversion itself. Its shift of 1/2 along each axis is twice the centre at 1/4, and the
  // descriptive text repeats this operator.
  EXPECT_EQ(g.Operator_Texts[static_cast<std::size_t>(g.Reduced_Count)], "-x+1/2,-y+1/2,-z+1/2");
  EXPECT_EQ(g.Centrosymmetry_Text, "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y+1/2,-z+1/2");
  // The three empty optional arguments skip the operator list, its count and the mode, to reach
  // the last flag.
  Set_SpaceGroup("P 21/c", g, std::nullopt, std::nullopt, std::nullopt, true);  // Use_Hall
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");
  Set_SpaceGroup("F m -3 m", g);
  EXPECT_EQ(g.HM_Symbol, "F m -3 m");
  EXPECT_EQ(g.Multiplicity, 192);
  EXPECT_FALSE(g.Hexagonal_Axes);
  // On rhombohedral axes the lattice is primitive and the three-fold axis runs along the diagonal,
  // so the hexagonal flag is off although the group is trigonal.
  Set_SpaceGroup("R 3:R", g);
  EXPECT_EQ(g.Hall_Symbol, "P 3*");
  EXPECT_FALSE(g.Hexagonal_Axes);
  EXPECT_EQ(g.Laue_Class, "-3 R");
  Set_SpaceGroup("P 63/m m c", g);
  EXPECT_TRUE(g.Hexagonal_Axes);
  // Building a group also sets the global flag that the symbol tables read. Whoever builds a group
  // thereby changes the result of later calls such as Rotation_Element_Symbol.
  EXPECT_TRUE(Hexagonal_Axes_Flag);
  // The first setting of 3 has no row of its own in the Wyckoff table (the
  // row of the same operations is "P 2"): the group has no special
  // positions from the table; built as "P 2" it has them.
  Set_SpaceGroup("3", g);
  EXPECT_EQ(g.HM_Symbol, "P 1 2 1");
  EXPECT_EQ(g.Special_Positions.Orbit_Count, 0);
  Set_SpaceGroup("P 2", g);
  ASSERT_EQ(g.Special_Positions.Orbit_Count, 4);
  EXPECT_EQ(g.Special_Positions.Orbits[3].Positions[0], "1/2,y,1/2");
  EXPECT_EQ(g.Special_Positions.Orbits[3].Orbit_Multiplicity, 1);
  Set_SpaceGroup("P 2 2 2:X", g);  // neither tabulated nor a Hall symbol
  EXPECT_TRUE(Symmetry_Error);
}

// ================================================================== symbols as written
// Every row of the settings table written compactly ("P121/c1", "Pnnn:1")
// and, for the groups tabulated with two origin choices or two kinds of
// axes, with the suffixes that files and other programs write ("P n n n:2",
// "P n n n :2", "Pnnn:2", "R 3 :R"): each names its row, and its group is
// the one gemmi and cctbx read from it.  Without a suffix the two disagree
// on origin choice: cctbx reads origin choice 2, as the table and the
// blank-separated symbols do, gemmi origin choice 1.
TEST(SymbolForms, EveryRowCompactAndWithSuffixes) {
  const auto& rows = Settings();
  const auto& ref = Reference();
  // Collects the rows that the reference file covers. Without the check of its size at the end, a
  // file with few lines would pass just as well.
  std::set<int> rows_written;
  for (const Symbol_Form& f : Symbol_Form_Reference_Data()) {
    // The row number comes from a data file and is used as an index, so its range is asserted
    // before it is used.
    ASSERT_GE(f.row, 1);
    ASSERT_LE(f.row, 612);
    const GT::SpaceGroup_Setting& row = rows[static_cast<std::size_t>(f.row - 1)];
    SCOPED_TRACE(f.form + " (row " + std::to_string(f.row) + ", " + row.HM_Symbol + ")");
    rows_written.insert(f.row);
    SpaceGroup_Record g;
    Set_SpaceGroup(f.form, g);
    ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
    EXPECT_EQ(g.Group_Number, row.SG_Number);
    EXPECT_EQ(g.Hall_Symbol, row.Hall_Symbol);
    EXPECT_EQ(g.Setting_Choice, row.Setting_Note);
    // The record holds the name in mixed case, the table in capitals, so the record's name is
    // raised before comparing.
    EXPECT_EQ(ORBX_Text::Upper_Case_Copy(g.HM_Symbol), row.HM_Symbol);
    // True for a form without a suffix whose row has a partner ending in ":1". These are the forms
    // where a reader has to choose an origin by itself.
    const bool origin_choice_without_suffix =
        f.form.find(':') == std::string::npos &&
        GT::Find_Setting_By_HM_Symbol(row.HM_Symbol + ":1") != 0;
    // A dash means that the program in question does not read the form. If both read it and
    // differ, the choice of origin must be the reason; any other disagreement fails.
    if (f.gemmi != "-" && f.cctbx != "-" && f.gemmi != f.cctbx) {
      EXPECT_TRUE(origin_choice_without_suffix) << f.gemmi << " / " << f.cctbx;
    }
    // The group the references read (the row's own where neither reads
    // the form: the centred triclinic cells, unconventional monoclinic and
    // orthorhombic settings, and the table's origin choices of groups that
    // have none).
    const std::string& expected = f.cctbx != "-"   ? f.cctbx
                                  : f.gemmi != "-" ? f.gemmi
                                                   : row.Hall_Symbol;
    // The expected group is looked up by its Hall symbol. Where the two programs differ, cctbx is
    // preferred, which matches the library's own choice.
    const auto it = ref.find(expected);
    ASSERT_NE(it, ref.end()) << expected;
    EXPECT_EQ(Operator_Set(g), it->second.all) << expected;
  }
  EXPECT_EQ(rows_written.size(), 612u);
}

TEST(SymbolForms, WhatUsersAndFilesWrite) {
  // The expected names show which row is chosen. "P n n n:2" and "R -3 m:H" lose their suffix
  // because the table keeps these settings under the plain symbol, while ":1" and ":R" name rows
  // of their own. The origin shifts of the last two rows are equal to the tabulated ones up to the
  // symmetry of the group.
  struct Case {
    const char* symbol;
    const char* mode;  // empty: none
    int number;
    const char* hm;
    const char* hall;
    int order;
  } cases[] = {
      {"P n n n:2", "", 48, "P n n n", "-P 2ab 2bc", 8},
      {"P 4/n b m:2", "", 125, "P 4/n b m", "-P 4a 2b", 16},
      {"F d -3 m:2", "", 227, "F d -3 m", "-F 4vw 2vw 3", 192},
      {"f d -3 m :1", "", 227, "F d -3 m:1", "F 4d 2 3 -1d", 192},
      {"R -3 m:H", "", 166, "R -3 m", "-R 3 2\"", 36},
      {"R -3 m :R", "", 166, "R -3 m:r", "-P 3* 2", 12},
      {"P21/c", "", 14, "P 21/c", "-P 2ybc", 4},
      {"p21/c", "", 14, "P 21/c", "-P 2ybc", 4},
      {"Pnma", "", 62, "P n m a", "-P 2ac 2n", 8},
      {"P63/mmc", "", 194, "P 63/m m c", "-P 6c 2c", 24},
      {"P4_2/mnm", "", 136, "P 42/m n m", "-P 4n 2n", 16},
      {"P 4_2/m n m", "", 136, "P 42/m n m", "-P 4n 2n", 16},
      {"I41/amd", "", 141, "I 41/a m d", "-I 4bd 2", 32},
      {"P1", "", 1, "P 1", "P 1", 1},
      // The double glide e of newer symbols stands for either glide.
      {"Cmce", "", 64, "C m c a", "-C 2bc 2", 16},
      {"C m c e", "", 64, "C m c a", "-C 2bc 2", 16},
      {"Aem2", "", 39, "A b m 2", "A 2 -2c", 8},
      // The modes that take H-M symbols read them the same way.
      {"P21/c", "HMS", 14, "P 21/c", "-P 2ybc", 4},
      {"Fd-3m", "ITC", 227, "F d -3 m", "-F 4vw 2vw 3", 192},
      // Hall symbols spelt otherwise than the table's name their setting.
      {"P 31 2 (0 0 4)", "HAL", 151, "P 31 1 2", "P 31 2c (0 0 1)", 6},
      {"P 32 2 (0 0 2)", "HAL", 153, "P 32 1 2", "P 32 2c (0 0 -1)", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    SpaceGroup_Record g;
    // An empty mode means the call without one, which tries number, H-M and Hall symbol; an empty
    // text would not be the same request.
    if (*c.mode)
      Set_SpaceGroup(c.symbol, g, std::string_view(c.mode));
    else
      Set_SpaceGroup(c.symbol, g);
    ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
    EXPECT_EQ(g.Group_Number, c.number);
    EXPECT_EQ(g.HM_Symbol, c.hm);
    EXPECT_EQ(g.Hall_Symbol, c.hall);
    EXPECT_EQ(g.Multiplicity, c.order);
    SpaceGroup_Record h;
    Set_SpaceGroup(c.hall, h, "HAL");
    // Builds the expected Hall symbol separately, so that the operators are checked too and not
    // just the names.
    EXPECT_EQ(Operator_Set(g), Operator_Set(h));
    // Groups 1 and 2 are allowed to come without special positions. All others in the list must
    // have some, which shows that the table row was reached by the unusual spelling too.
    EXPECT_GT(g.Special_Positions.Orbit_Count + (c.number <= 2 ? 1 : 0), 0);
  }
}

TEST(Constructor, HallSymbolsWithAnOriginShiftOfAnyLength) {
  // Every tabulated Hall symbol with an origin shift: the whole text is read
  // (with the shift it often runs past 20 characters) and gives the group
  // moved to the new origin, V M V^-1 for every operator M.
  const Op to{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, -8, -6}}, back{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 8, 6}};
  int long_symbols = 0;
  for (const GT::SpaceGroup_Setting& row : Settings()) {
    if (row.Hall_Symbol.find('(') != std::string::npos) continue;  // shifted already
    // The shift (0 -4 -3) is in twelfths and the matrices above in twenty-fourths, hence -8 and -6
    // there.
    const std::string symbol = std::string(ORBX_Kit::Trim(row.Hall_Symbol)) + " (0 -4 -3)";
    SCOPED_TRACE(symbol);
    SpaceGroup_Record plain, shifted;
    Set_SpaceGroup(row.Hall_Symbol, plain, "HAL");
    // No mode is given, so the text has to be recognised as a Hall symbol after it has failed as
    // an H-M symbol.
    Set_SpaceGroup(symbol, shifted);
    ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
    std::set<Op> expected;
    // An inversion at the origin shows the effect: its shift becomes twice (0,-8,-6), that is
    // (0,-16,-12), and modulo 24 this is (0,8,12), or -x,-y+1/3,-z+1/2.
    for (const Op& m : Operator_Set(plain)) expected.insert(Reduced(Multiply(Multiply(to, m), back)));
    EXPECT_EQ(Operator_Set(shifted), expected);
    EXPECT_EQ(shifted.Multiplicity, plain.Multiplicity);
    // For symbols wider than the H-M field the stored Hall symbol must still be complete. A cut
    // one would lose part of the shift and name another group.
    if (symbol.size() > SpaceGroup_Record::HM_Symbol_Width) {
      ++long_symbols;
      EXPECT_EQ(ORBX_Kit::Trim(shifted.Hall_Symbol), ORBX_Text::Upper_Case_Copy(symbol));
    }
  }
  // Makes sure that the branch for long symbols has been taken, since otherwise it would check
  // nothing.
  EXPECT_GT(long_symbols, 0);
}

TEST(SymbolForms, UntabulatedAmbiguousAndUnknown) {
  // Full symbols without blanks read as with them (the interpreter's group,
  // no table row).
  SpaceGroup_Record spaced, compact, pmmm;
  Set_SpaceGroup("P 21/n 21/m 21/a", spaced, "HMS");
  Set_SpaceGroup("P21/n21/m21/a", compact);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(compact.HM_Symbol, "P 21/n 21/m 21/a");
  // The group is built correctly but has no number, because the number comes from a table row and
  // this spelling has none.
  EXPECT_EQ(compact.Group_Number, 0);
  EXPECT_EQ(Operator_Set(compact), Operator_Set(spaced));
  Set_SpaceGroup("P2/m2/m2/m", compact);
  Set_SpaceGroup("P m m m", pmmm);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(Operator_Set(compact), Operator_Set(pmmm));
  // A compact symbol that reads several ways ("P2121": 21 21, 2 1 21 or
  // 21 2 1), a suffix that names no setting and a text of no grammar keep
  // the message of a symbol that is neither tabulated nor a Hall symbol.
  // Nor does a text of many e planes (each one tried as three glides would
  // make 3^19 symbols of this one).
  for (const char* s :
       {"P2121", "P 21/c:2", "Pnnn:3", "P21/q", "Pmmx", "Fd-3mEEEEEEEEEEEEEEEEEEE:2"}) {
    SpaceGroup_Record g;
    Set_SpaceGroup(s, g);
    EXPECT_TRUE(Symmetry_Error) << s;
    // A search from position 0 that must succeed at 0 is a test of the beginning. The reason after
    // the colon differs from symbol to symbol and is left open.
    EXPECT_EQ(Symmetry_Error_Message.rfind(" The symbol \"" + std::string(s) +
                                               "\" is neither a tabulated space-group symbol "
                                               "nor a Hall symbol:",
                                           0),
              0u)
        << s << ": " << Symmetry_Error_Message;
  }
  // A first letter that is no lattice letter is said so, in the words of a
  // symbol's reader.
  SpaceGroup_Record g;
  Set_SpaceGroup("Q 9 9", g);
  EXPECT_EQ(Symmetry_Error_Message,
            " The symbol \"Q 9 9\" is neither a tabulated space-group symbol nor a Hall symbol:"
            " its first letter is none of the lattice letters P, A, B, C, I, R, F");
}

TEST(Constructor, CentredExpansionOrder) {
  SpaceGroup_Record g;
  Set_SpaceGroup("-F 4 2 3", g, "HAL");
  // The loops below rely on these two numbers: 24 reduced operators, their 24 products with the
  // inversion, and three more such blocks of 48 for the centrings.
  ASSERT_EQ(g.Multiplicity, 192);
  ASSERT_EQ(g.Reduced_Count, 24);
  for (int j = 0; j < 24; ++j) {
    const Symmetry_Operator& r = g.Operators[static_cast<std::size_t>(j)];
    // One matrix element is enough to show that operator 24 + j is operator j times the inversion,
    // and not some other member of the second half.
    EXPECT_EQ(g.Operators[static_cast<std::size_t>(24 + j)].Rotation[0][0], -r.Rotation[0][0]);
    for (int block = 1; block < 4; ++block) {
      // Block 0 is the uncentred group, so block b starts at 48 * b and uses centring vector b;
      // vector 0 is the null vector. Code that picks operators by index depends on this layout.
      const Symmetry_Operator& c = g.Operators[static_cast<std::size_t>(48 * block + j)];
      EXPECT_EQ(c.Rotation, r.Rotation);
      const Real_Vector3& v = g.Centring_Vectors[static_cast<std::size_t>(block)];
      // The difference may be a negative whole number, as when 0 results from 1/2 + 1/2. Adding 2
      // makes it positive before fmod, which keeps the sign of its argument: 0 - 1/2 - 1/2 + 2 = 1
      // gives 0.
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(
            std::fmod(c.Translation[static_cast<std::size_t>(i)] - v[static_cast<std::size_t>(i)] -
                          r.Translation[static_cast<std::size_t>(i)] + 2.0f,
                      1.0f),
            0.0f, 1e-5f);
    }
  }
}

TEST(Constructor, FixedOperatorLists) {
  struct Case {
    std::vector<std::string> ops;
    const char* letter;
    std::string expected_letter;
    int code;
    Real_Vector3 centre;
  } cases[] = {
      {{"x,y,z", "x+1/2,y+1/2,z+1/2"}, "P", "I", 1, {}},
      {{"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"}, " ", "F", 1, {}},
      {{"x,y,z", "x+2/3,y+1/3,z+1/3", "x+1/3,y+2/3,z+2/3"}, "P", "R", 1, {}},
      {{"x,y,z", "x-1/2,y-1/2,z-1/2"}, "P", "Z", 1, {}},
      {{"x,y,z", "-x+1/2,-y,-z"}, "P", "P", 0, {0.25f, 0, 0}},
      {{"x,y,z", "-x,-y,-z"}, "P", "P", 2, {}},
  };
  // The mode is recognised in any case, with a blank in front and with further letters after it.
  for (const char* mode : {"FIX", "fix", "Fix", " FIXED"}) {
    for (const Case& c : cases) {
      SpaceGroup_Record g;
      Set_SpaceGroup(c.letter, g, c.ops, static_cast<int>(c.ops.size()), std::string_view(mode));
      ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
      EXPECT_EQ(g.Lattice_Letter, c.expected_letter);
      EXPECT_EQ(g.Centrosymmetry_Code, c.code);
      EXPECT_EQ(g.Inversion_Centre, c.centre);
      // Nothing is expanded: the list is the whole group, so multiplicity and reduced count both
      // equal its length, and all operators but the first, the identity, count as generators.
      EXPECT_EQ(g.Multiplicity, static_cast<int>(c.ops.size()));
      EXPECT_EQ(g.Reduced_Count, static_cast<int>(c.ops.size()));
      EXPECT_EQ(g.Generator_Count, static_cast<int>(c.ops.size()) - 1);
      EXPECT_EQ(g.HM_Symbol, "unknown");
      EXPECT_EQ(g.Setting_Choice, "Fixed");
      EXPECT_EQ(g.Setting_Type, "Non-Conventional (user-given operators)");
      EXPECT_EQ(g.Crystal_System, "");
      // Each list holds just translations and inversions, which allow no more than the triclinic
      // family, hence the letter a.
      EXPECT_EQ(g.Lattice_Symbol, "a" + c.expected_letter);
      if (c.code == 0) {
        EXPECT_EQ(g.Centrosymmetry_Text, "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y,-z");
      }
    }
  }
  // Failures, each with its message; capacities are checked.
  SpaceGroup_Record g;
  Set_SpaceGroup("P", g, "FIX");
  EXPECT_EQ(Symmetry_Error_Message, " Generators should be provided if FIX option is Used");
  const std::vector<std::string> two = {"x,y,z", "-x,-y,z"};
  // The count claims one text more than the list holds. It must end in an error and not in a read
  // beyond the end of the list.
  Set_SpaceGroup("P", g, two, 3, "FIX");
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_FALSE(Symmetry_Error_Message.empty());
  // More operators than the record's capacity. They are valid texts, so nothing but their number
  // can cause the error.
  const std::vector<std::string> many(400, "x,y,z");
  Set_SpaceGroup("P", g, many, 400, "FIX");
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_FALSE(Symmetry_Error_Message.empty());
  // The operators are read as they stand: the reader's message for the
  // first unreadable one; a rotation of no known type fails the lattice step.
  const std::vector<std::string> wrong = {"x,y,z", "x,q,z", "-x,-y,z"};
  Set_SpaceGroup("P", g, wrong, 3, "FIX");
  EXPECT_EQ(Symmetry_Error_Message, " Invalid character... q in operator string");
  const std::vector<std::string> doubled = {"x,y,z", "2x,y,z"};
  Set_SpaceGroup("P", g, doubled, 2, "FIX");
  EXPECT_EQ(Symmetry_Error_Message, " Axes rotation wrong");
}

// ================================================================== symmetry-element symbols
TEST(ElementSymbols, Table) {
  // The shift is split into a part along the element, written in brackets or as a glide letter,
  // and a part across it, which moves the element by half its size. For -x,y+1/2,-z+1/2 the 1/2
  // along y is the screw part and the 1/2 along z puts the axis at z = 1/4. Whole cells are
  // dropped, so x+1,y,-z is a plain mirror.
  struct Case {
    const char* op;
    const char* symbol;
  } cases[] = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"x+0.0001,y+0.0001,z+0.0001", "1"},  // 3e-4 lies within three times the tolerance
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y,-z", "-1 1/4,0,0"},
      {"x,y,-z", "m x,y,0"},
      {"x+1/2,y,-z", "a x,y,0"},
      {"x-1/2,y,-z", "a x,y,0"},
      {"x+1,y,-z", "m x,y,0"},
      {"x,-y+1/2,z+1/2", "c x,1/4,z"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"x+1/4,y+1/4,-z", "d (1/4,1/4,0) x,y,0"},
      {"x+3/4,y+3/4,-z", "d (3/4,3/4,0) x,y,0"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x,y+1/2,-z+1/2", "2 (0,1/2,0) 0,y,1/4"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
  };
  for (const Case& c : cases) {
    std::string s;
    Symbol_Of_Operator_Text(c.op, s);
    EXPECT_EQ(s, c.symbol) << c.op;
  }
  std::string s;
  // A matrix of no rotation type has no element, and the answer is an empty text.
  Symmetry_Element_Symbol(Rot("2x,y,z"), {0, 0, 0}, s);
  EXPECT_EQ(s, "");
  // The symbol does not depend on what was computed before.
  std::string first, again;
  Symbol_Of_Operator_Text("z,x,y", first);
  Symbol_Of_Operator_Text("-x,-y,z+1/2", s);
  Symbol_Of_Operator_Text("-y+1/2,-x,-z", s);
  Symbol_Of_Operator_Text("z,x,y", again);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, "3+ x,x,x");
  // An operator that cannot be read gives an error and clears the text, which still held the
  // symbol of the call before.
  Symbol_Of_Operator_Text("x,y", s);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(s, "");
}

// ================================================================== listings
using Text_Math_Test_Support::Written_Lines;
std::vector<std::string> Lines_Of(const std::string& file) {
  return Text_Math_Test_Support::Read_Lines(file);
}

// Written_Lines hands the writer an output unit and returns what was written to it, so listings
// can be compared line by line. The last argument chooses between the short and the full form.
std::vector<std::string> Listing(const SpaceGroup_Record& g, bool full) {
  return Written_Lines([&](int u) { Write_SpaceGroup_Info(g, u, full); });
}

TEST(Listing, GoldenFilesOfP121c1) {
  SpaceGroup_Record g;
  Set_SpaceGroup("14", g);
  const std::string dir = std::string(ORBX_TEST_DATA_DIR) + "/tests/data/";
  // Lines are compared exactly, so a changed blank or column in the listing fails as well. A
  // wanted change of the format therefore needs new golden files, checked as described at the top.
  EXPECT_EQ(Listing(g, false), Lines_Of(dir + "space_group_listing_14_short.txt"));
  EXPECT_EQ(Listing(g, true), Lines_Of(dir + "space_group_listing_14_full.txt"));
}

// The lines after the first that starts with head (all of them when count
// is 0).
std::vector<std::string> Lines_After(const std::vector<std::string>& l, std::string_view head,
                                     std::size_t count = 0) {
  // Matches the beginning of a line, since heads are often followed by values. The line found is
  // not part of the result.
  const auto it =
      std::find_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(head, 0) == 0; });
  // A missing heading gives an empty list, so the comparison in the test fails instead of reading
  // from the end.
  if (it == l.end()) return {};
  // The count is limited to the lines that remain, because the sum could otherwise point beyond
  // the end of the listing.
  const auto end = count == 0 ? l.end()
                              : it + 1 +
                                    static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                        count, static_cast<std::size_t>(l.end() - it - 1)));
  return std::vector<std::string>(it + 1, end);
}

// Fills up with blanks but does not cut: a text longer than n keeps its length, as the larger of
// the two sizes is taken.
std::string Pad(std::string s, std::size_t n) {
  s.resize(std::max(s.size(), n), ' ');
  return s;
}

TEST(Listing, ShortAndFullForms) {
  SpaceGroup_Record g;
  // R centring in the full form: one line of two vectors, then an empty
  // line, both 100 columns wide.
  Set_SpaceGroup("R 3", g);
  EXPECT_EQ(Lines_After(Listing(g, true), " => Centring vectors:", 2),
            (std::vector<std::string>{
                Pad(" => Latt( 1): (2/3,1/3,1/3)", 50) + Pad(" => Latt( 2): (1/3,2/3,2/3)", 50),
                std::string(100, ' ')}));
  // Inversion off the origin: the centre line; four reduced operators: two
  // lines of two entries and an empty line, which ends the short form.
  Set_SpaceGroup("P N N N:1", g, "HMS");
  const auto l = Listing(g, false);
  EXPECT_NE(std::find(l.begin(), l.end(), " =>              Centre at: (1/4,1/4,1/4)"), l.end());
  EXPECT_EQ(
      Lines_After(l, " => List of S.O. without inversion"),
      (std::vector<std::string>{Pad(" => SYMM(  1): x,y,z", 50) + " => SYMM(  2): -x,-y,z",
                                Pad(" => SYMM(  3): x,-y,-z", 50) + " => SYMM(  4): -x,y,-z", ""}));
  for (const char* symbol : {"P 1", "P -1"}) {
    Set_SpaceGroup(symbol, g);
    for (bool full : {false, true})
      for (const std::string& s : Listing(g, full))
        EXPECT_EQ(s.find("Centre at"), std::string::npos) << symbol;
  }
  // No special positions: the full form ends with the operator list.
  const std::vector<std::string> ops = {"x,y,z", "-x,-y,-z"};
  // A fixed list has no table row and so no Wyckoff positions, which makes the operator table the
  // last part of the listing.
  Set_SpaceGroup("P", g, ops, 2, "FIX");
  ASSERT_EQ(g.Special_Positions.Orbit_Count, 0);
  const auto f = Listing(g, true);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), Pad(" => SYMM(  2): -x,-y,-z", 49) + "Symbol: -1 0,0,0");
  // The short list holds 191 lines of operators; the 192nd says it was cut.
  SpaceGroup_Record big;
  // The writer needs just the counts and the texts, so no real group is required. At two operators
  // a line, 384 need 192 lines; 191 are available, they end with operator 382, and the notice
  // takes the next line.
  big.Reduced_Count = big.Multiplicity = 384;
  big.Operator_Texts.assign(384, "x,y,z");
  const auto b = Lines_After(Listing(big, false), " => List of S.O. without inversion");
  ASSERT_EQ(b.size(), 192u);
  EXPECT_EQ(b[190], Pad(" => SYMM(381): x,y,z", 50) + " => SYMM(382): x,y,z");
  EXPECT_EQ(b[191], "   <= Maximum number of lines exhausted!");
  // With 381 operators the last of the 191 lines holds a single one. The list fits exactly, so the
  // notice must not appear.
  big.Reduced_Count = 381;
  const auto c = Lines_After(Listing(big, false), " => List of S.O. without inversion");
  ASSERT_EQ(c.size(), 191u);
  EXPECT_EQ(c.back(), " => SYMM(381): x,y,z");
}

TEST(Listing, CentringBlocksAndLongTexts) {
  // Centring entries in a listing and the lines they take.
  auto count_latt = [](const std::vector<std::string>& l, std::size_t& lines) {
    int n = 0;
    lines = 0;
    for (const auto& s : l) {
      if (s.rfind(" => Latt(", 0) != 0) continue;
      ++lines;
      // Entries stand in columns of 50 characters, so a second one on the same line starts at 50.
      // Counting by column also checks the alignment.
      n += s.find(" => Latt(", 50) == 50 ? 2 : 1;
    }
    return n;
  };
  SpaceGroup_Record g;
  std::size_t lines = 0;
  Set_SpaceGroup("F m -3 m", g);
  // F has three vectors besides the null vector, and two to a line make two lines.
  EXPECT_EQ(count_latt(Listing(g, true), lines), 3);
  EXPECT_EQ(lines, 2u);
  Set_SpaceGroup("I 4/m m m", g);
  EXPECT_EQ(count_latt(Listing(g, true), lines), 1);
  // A Z lattice prints its vectors in the short form too, null vector counted.
  const std::vector<std::string> z = {"x,y,z", "x+1/4,y+1/4,z+1/4", "x+1/2,y+1/2,z+1/2",
                                      "x+3/4,y+3/4,z+3/4"};
  Set_SpaceGroup("P", g, z, 4, "FIX");
  const auto short_z = Listing(g, false);
  EXPECT_NE(std::find(short_z.begin(), short_z.end(), " => Non-conventional Centring vectors:  4"),
            short_z.end());
  // The heading counts 4 vectors with the null vector, but just the other three are listed.
  EXPECT_EQ(count_latt(short_z, lines), 3);
  // Long operator texts are not overwritten by the symbol column.
  const std::vector<std::string> longer = {"x,y,z", "-x+y+1/3+1/6+1/7,-x+1/5,z+1/7",
                                           "-y+1/5,x-y+1/7,z+2/7"};
  Set_SpaceGroup("P", g, longer, 1, "FIX");
  // The long text is put in after the group has been built, because the listing prints the stored
  // text. It is wider than its column, so the symbol has to follow after one blank instead of
  // starting at its usual place.
  g.Operator_Texts[0] = "x+1/2-1/2+1/3-1/3+1/7-1/7,y+1/11-1/11,z";
  for (const std::string& l : Listing(g, true))
    if (l.rfind(" => SYMM(  1)", 0) == 0) {
      EXPECT_NE(l.find(g.Operator_Texts[0] + " Symbol: "), std::string::npos) << l;
    }
}

TEST(Listing, WyckoffPositionsSortedStably) {
  // The orbits are made by hand with 2, 1, 2 and 1 positions, so that both the sorting and the
  // order among equals can be seen. A text such as "o3p1" names orbit and position and can be
  // traced in the output.
  Wyckoff_Orbits w;
  w.Orbit_Count = 4;
  const int counts[4] = {2, 1, 2, 1};
  for (int k = 0; k < 4; ++k) {
    w.Orbits[static_cast<std::size_t>(k)].Position_Count = counts[k];
    w.Orbits[static_cast<std::size_t>(k)].Orbit_Multiplicity = counts[k];
    for (int p = 0; p < counts[k]; ++p)
      w.Orbits[static_cast<std::size_t>(k)].Positions[static_cast<std::size_t>(p)] =
          "o" + std::to_string(k + 1) + "p" + std::to_string(p + 1);
  }
  std::vector<std::string> site_lines;
  // Picks the lines that begin a site: they have a small letter in column 14 and their first
  // position at column 29. Headings and continuation lines have no letter there and drop out.
  for (const auto& l : Written_Lines([&](int u) { Write_Wyckoff_Positions(w, "P 1", u, true); }))
    if (l.size() > 30 && l.rfind("    ", 0) == 0 && std::islower(static_cast<unsigned char>(l[14])))
      site_lines.push_back(l.substr(14, 1) + ":" + l.substr(29, 4));
  // Fewest positions get the first letters; ties keep the table order
  // (orbit 2 before orbit 4, orbit 1 before orbit 3); listed last to first.
  EXPECT_EQ(site_lines, (std::vector<std::string>{"d:o3p1", "c:o1p1", "b:o4p1", "a:o2p1"}));
  // An orbit of four positions: two lines, the second starting in column 30.
  Wyckoff_Orbits four;
  four.Orbit_Count = 1;
  four.Orbits[0].Position_Count = 4;
  for (int p = 0; p < 4; ++p)
    four.Orbits[0].Positions[static_cast<std::size_t>(p)] = "p" + std::to_string(p + 1);
  const auto l = Written_Lines([&](int u) { Write_Wyckoff_Positions(four, "P 1", u); });
  // Long position texts are not overwritten by the next column.
  Wyckoff_Orbits longer = four;
  longer.Orbits[0].Positions[0] = "x+1/3-1/3+1/7-1/7,-x+1/5,z";
  const auto ll = Written_Lines([&](int u) { Write_Wyckoff_Positions(longer, "P 1", u); });
  ASSERT_GE(ll.size(), 5u);
  EXPECT_NE(ll[4].find(longer.Orbits[0].Positions[0] + " p2"), std::string::npos) << ll[4];
  ASSERT_GE(l.size(), 7u);
  // Three positions fit on a line, in columns 20 characters wide starting at 29, 49 and 69. The
  // fourth goes to the next line, under the first, with nothing but blanks before it.
  EXPECT_EQ(l[4].substr(29, 2), "p1");
  EXPECT_EQ(l[4].substr(49, 2), "p2");
  EXPECT_EQ(l[4].substr(69, 2), "p3");
  EXPECT_EQ(l[5].substr(0, 31), std::string(29, ' ') + "p4");
  Wyckoff_Orbits none;
  // Without orbits nothing is written, not even a heading, so callers need not test the count
  // themselves.
  EXPECT_TRUE(Written_Lines([&](int u) { Write_Wyckoff_Positions(none, "P 1", u); }).empty());
}

}  // namespace
