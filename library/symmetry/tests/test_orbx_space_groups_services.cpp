// Tests of the group builders (generators, closure, Hermann-Mauguin
// symbols) and the group services of ORBX_Space_Groups: orbits, setting
// changes, binary records, displacement constraints and operator texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "os/tests/support/run_tag.h"
#include "symmetry/orbx_group_tables.h"
#include "symmetry/orbx_space_groups.h"
#include "symmetry/tests/support/group_reference.h"
#include "text_math/file_units.h"
#include "text_math/kit_matrix.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

using namespace ORBX_Space_Groups;

namespace {

// An operator with its translation in 24ths modulo 1: exact comparison of
// groups modulo lattice translations.
using Key = std::pair<Int_Matrix3, Int_Vector3>;

int Mod24(float t) {
  const int v = static_cast<int>(std::lround(24.0f * t));
  return ((v % 24) + 24) % 24;
}
Key Key_Of(const Int_Matrix3& r, const Real_Vector3& t) {
  return {r, {Mod24(t[0]), Mod24(t[1]), Mod24(t[2])}};
}

std::set<Key> Operator_Set(const SpaceGroup_Record& g) {
  std::set<Key> s;
  for (const Symmetry_Operator& op : g.Operators) s.insert(Key_Of(op.Rotation, op.Translation));
  return s;
}

using ORBX_Kit::Negated;

// The complete group of a builder's reduced set, with the current lattice
// centring.
std::set<Key> Expanded(int n, const std::vector<Int_Matrix3>& r, const std::vector<Real_Vector3>& t,
                       int code, const Real_Vector3& centre) {
  std::vector<std::pair<Int_Matrix3, Real_Vector3>> base;
  for (int k = 0; k < n; ++k) base.push_back({r[k], t[k]});
  if (code != 1)
    for (int k = 0; k < n; ++k)
      base.push_back({Negated(r[k]),
                      {2 * centre[0] - t[k][0], 2 * centre[1] - t[k][1], 2 * centre[2] - t[k][2]}});
  std::set<Key> s;
  for (int c = 0; c < Current_Lattice_Centring.Count; ++c) {
    const Real_Vector3& v = Current_Lattice_Centring.Vectors[c];
    for (const auto& [rr, tt] : base)
      s.insert(Key_Of(rr, {tt[0] + v[0], tt[1] + v[1], tt[2] + v[2]}));
  }
  return s;
}

// A group given by its number (through the Hall symbol of its first
// setting).
SpaceGroup_Record Group_Of(const std::string& symbol) {
  SpaceGroup_Record g;
  Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(Symmetry_Error) << symbol << ": " << Symmetry_Error_Message;
  return g;
}

std::vector<std::string> Split_Generators(const std::string& text) {
  std::vector<std::string> out;
  for (std::string_view piece : ORBX_Kit::Split_At(text, ';'))
    out.emplace_back(ORBX_Kit::Trim_Left(piece));
  return out;
}

std::string Op_Text(const Symmetry_Operator& op) { return Operator_To_Text(op); }

}  // namespace

// ===========================================================================
// Generator check
// ===========================================================================

TEST(Parse_Generators, KindsAndRejections) {
  struct Case {
    const char* text;
    bool valid;
    const char* kind;  // empty: not checked
    const char* message;
  } cases[] = {
      {"-x,y+1/2,-z", true, "2 or 21  [undet. loc.]", ""},
      {"x,y,-z", true, "m or g  [undet. loc.]", ""},
      {"-x,-y,-z", true, "-1  [undet. loc.]", ""},
      {"-y,x-y,z", true, "3 or 31/32  [undet. loc.]", ""},
      {"y,-x,-z", true, "-4  [undet. loc.]", ""},
      {"x,y,z", true, "1  [undet. loc.]", ""},
      {"1/2-x,y,z", true, "m or g  [undet. loc.]", ""},
      {"X, Y+1/2, -Z", true, "m or g  [undet. loc.]", ""},
      {"x/2,y,z", false, "", "The matrix corresponding to a generator has non-integer values!"},
      {"x,y,2z", false, "",
       "The matrix corresponding to a generator has a determinant with absolute value different of "
       "1.0"},
      // A letter written twice counts as the operator reader counts it, the
      // terms added: "z+2z" is 3z, no four-fold; "x+x-x" is x.
      {"-y,x,z+2z", false, "",
       "The matrix corresponding to a generator has a determinant with absolute value different of "
       "1.0"},
      {"x,y,z+5z", false, "",
       "The matrix corresponding to a generator has a determinant with absolute value different of "
       "1.0"},
      {"x+x-x,y,z", true, "1  [undet. loc.]", ""},
      {"-y,x+y-y,z+1/2", true, "4 or 41,42...  [undet. loc.]", ""},
  };
  for (const Case& c : cases) {
    bool valid = !c.valid;
    std::string kind;
    Parse_Generators(c.text, valid, &kind);
    EXPECT_EQ(valid, c.valid) << c.text;
    EXPECT_EQ(Symmetry_Error, !c.valid) << c.text;
    if (*c.kind) {
      EXPECT_EQ(kind, c.kind) << c.text;
    }
    if (!c.valid) {
      EXPECT_EQ(Symmetry_Error_Message, c.message) << c.text;
    }
    // The check and the reader agree: a valid rotation is unimodular as
    // read, a rejected one is not (for texts the reader reads).
    Int_Matrix3 r{};
    Parse_Operator_Text(c.text, 1, r, nullptr, false);
    if (!Symmetry_Error) {
      EXPECT_EQ(std::abs(ORBX_Vector_Algebra::Determinant_Int3(r)) == 1, c.valid) << c.text;
    }
    // The check leaves the text module's error state alone.
    EXPECT_FALSE(ORBX_Text::Text_Error_Flag) << c.text;
  }
}

TEST(Parse_Generators, EveryBadGeneratorIsNamed) {
  const std::vector<std::string> gens = {"-x,-y,z", "x/2,y,z", "-x,y,-z", "x,y", "x,y,2z"};
  EXPECT_FALSE(Check_Generator_Texts(gens, 5));
  EXPECT_EQ(Symmetry_Error_Message.rfind(" Wrong generators 2,4,5 of 5: ", 0), 0u)
      << Symmetry_Error_Message;
  // Through the constructor: the build fails and names them all.
  SpaceGroup_Record g;
  Set_SpaceGroup(" ", g, gens, 5, "GEN");
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_NE(Symmetry_Error_Message.find("2,4,5"), std::string::npos) << Symmetry_Error_Message;
  EXPECT_TRUE(Check_Generator_Texts(std::vector<std::string>{"-x,-y,z", "x+1/2,y+1/2,z"}, 2));
  EXPECT_FALSE(Symmetry_Error);
  // A single bad text keeps its message: the rotation check's for what it
  // rejects (an unknown letter reads as a zero row), the reader's for what
  // passes the check.
  EXPECT_FALSE(Check_Generator_Texts(std::vector<std::string>{"-x,-y,z", "x,q,z"}, 2));
  EXPECT_EQ(Symmetry_Error_Message,
            "The matrix corresponding to a generator has a determinant with absolute value "
            "different of 1.0");
  EXPECT_FALSE(Check_Generator_Texts(std::vector<std::string>{"-x,-y,z", "x+a,y,z"}, 2));
  EXPECT_EQ(Symmetry_Error_Message, " Invalid character... a in operator string");
}

// ===========================================================================
// Completion of centring translations
// ===========================================================================

TEST(Operator_Translations_Work, CompletesAndNames) {
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  struct Case {
    std::vector<Real_Vector3> given;
    int count;
    const char* letter;
  } cases[] = {
      {{}, 0, "P"},
      {{{h, h, 0}}, 1, "C"},
      {{{0, h, h}, {h, 0, h}}, 3, "F"},
      {{{t2, t1, t1}}, 2, "R"},
      {{{h, h, 0}, {h, h, 0}}, 1, "C"},
      {{{t1, 0, 0}}, 2, "Z"},
      {{{h, 0, 0}, {0, h, 0}, {0, 0, h}}, 7, "Z"},
      {{{0, 0, 0}, {1, 0, -1}}, 0, "P"},
      // A vector outside the cell counts once with its reduced form.
      {{{0, h, -h}, {0, h, h}}, 1, "A"},
      {{{-h, -h, -h}}, 1, "I"},
  };
  for (const Case& c : cases) {
    std::vector<Real_Vector3> list = c.given;
    int n = static_cast<int>(list.size());
    std::string letter;
    Reset_Symmetry_Error();
    Operator_Translations_Work(n, list, letter);
    EXPECT_FALSE(Symmetry_Error);
    EXPECT_EQ(n, c.count) << c.letter;
    EXPECT_EQ(letter, c.letter) << c.count;
    EXPECT_EQ(static_cast<int>(list.size()), n);
    for (const Real_Vector3& v : list)
      for (float x : v) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
      }
  }
}

TEST(Operator_Translations_Work, MoreThanACentringHolds) {
  // Given beyond the capacity, or generated beyond it: refused at once.
  for (const std::vector<Real_Vector3>& given : {std::vector<Real_Vector3>{{0.001f, 0, 0}}, [] {
                                                   std::vector<Real_Vector3> v;
                                                   for (int k = 1; k <= 192; ++k)
                                                     v.push_back({k / 200.0f, 0, 0});
                                                   return v;
                                                 }()}) {
    Reset_Symmetry_Error();
    std::vector<Real_Vector3> list = given;
    int n = static_cast<int>(list.size());
    std::string letter;
    Operator_Translations_Work(n, list, letter);
    EXPECT_EQ(letter, "Z");
    EXPECT_EQ(Symmetry_Error_Message, " The centring translations do not close within 191 vectors");
  }
}

// ===========================================================================
// Group from generator operators
// ===========================================================================

namespace {

struct Closure {
  int system = 0, centro = 0, index = 0, count = 0, generators = 0;
  std::string symbol, letter;
  Real_Vector3 centre{};
  std::vector<Int_Matrix3> r = std::vector<Int_Matrix3>(Max_Working_Operators);
  std::vector<Real_Vector3> t = std::vector<Real_Vector3>(Max_Working_Operators);
};

Closure Close(const std::vector<std::string>& texts) {
  Closure c;
  for (std::size_t k = 0; k < texts.size(); ++k)
    Parse_Operator_Text(texts[k], 1, c.r[k], &c.t[k], true);
  c.count = static_cast<int>(texts.size());
  Group_From_Operators(c.system, c.centro, c.index, c.count, c.r, c.t, c.symbol, c.centre,
                       c.generators, c.letter);
  return c;
}

}  // namespace

TEST(Group_From_Operators, LatticeInversionAndCounts) {
  struct Case {
    std::vector<std::string> texts;
    int count, centro, index, generators;
    const char* symbol;
    Real_Vector3 centre;
  } cases[] = {
      {{}, 1, 1, 1, 0, "aP", {}},
      {{"-x,-y,z", "x,y,-z"}, 2, 2, 1, 1, "mP", {}},
      {{"-y,x,z", "x,y,-z"}, 4, 2, 1, 2, "tP", {}},
      {{"-x,-y,z", "-x+1/2,-y+1/2,z"}, 2, 1, 4, 1, "mC", {}},
      {{"x+1/2,y+1/2,z+1/2", "-x,-y,z"}, 2, 1, 5, 1, "mI", {}},
      {{"x+1/3,y+2/3,z"}, 1, 1, 8, 0, "aZ", {}},
      {{"-x+1/2,-y,-z"}, 1, 0, 1, 0, "aP", {0.25f, 0.0f, 0.0f}},
      {{"x,y,z-1/2", "-x,y,-z"}, 2, 1, 8, 1, "mZ", {}},
      // Equal rotations give a translation, opposite ones the inversion
      // (with the translation of their product: here a centre at 1/4);
      // the square of the mirror, x+1/2,y,z, is a translation of the
      // group's lattice.
      {{"-x+1/4,-y,z", "x+1/4,y,-z"}, 2, 0, 8, 1, "mZ", {0.25f, 0.0f, 0.0f}},
      // Products that are translations join the lattice: the squares of
      // the screw axis and of the mirror here, (0,0,1/2) and (1/2,1/2,0),
      // with the given (1/2,1/2,1/2).
      {{"x+1/2,y+1/2,z+1/2", "-x,-y,z+1/4", "x,-y,-z", "-x,-y,-z"}, 4, 2, 8, 2, "oZ", {}},
  };
  for (const Case& c : cases) {
    const Closure r = Close(c.texts);
    const std::string name = c.texts.empty() ? "none" : c.texts[0];
    ASSERT_FALSE(Symmetry_Error) << name << Symmetry_Error_Message;
    EXPECT_EQ(r.count, c.count) << name;
    EXPECT_EQ(r.centro, c.centro) << name;
    EXPECT_EQ(r.index, c.index) << name;
    EXPECT_EQ(r.generators, c.generators) << name;
    EXPECT_EQ(r.symbol, c.symbol) << name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.centre[i], c.centre[i], 1e-6) << name;
    EXPECT_EQ(Op_Text({r.r[0], r.t[0]}), "x,y,z");
    for (int k = 0; k < r.count; ++k)
      for (float x : r.t[k]) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
      }
  }
}

// The powers of a generator go on from their form reduced by the lattice:
// in I, the square of -y,x+1/2,z+1/4 is -x+1/2,-y+1/2,z+1/2, reduced to
// the pure turn -x,-y,z (not kept: the closure finds it); the cube is then
// y,-x+1/2,z+1/4 (from the unreduced square it would be y+1/2,-x,z+3/4,
// the same coset written otherwise).
TEST(Group_From_Operators, PowersGoOnFromTheirReducedForm) {
  const Closure r = Close({"x+1/2,y+1/2,z+1/2", "-y,x+1/2,z+1/4"});
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  ASSERT_EQ(r.count, 4);
  std::vector<std::string> texts;
  for (int k = 0; k < r.count; ++k) texts.push_back(Op_Text({r.r[k], r.t[k]}));
  EXPECT_EQ(texts, (std::vector<std::string>{"x,y,z", "-y,x+1/2,z+1/4", "y,-x+1/2,z+1/4",
                                             "-x,-y,z"}));
}

// F d -3 in origin choice 1 from its generators, the inversion at
// (1/8,1/8,1/8) given: the 12 reduced operators of m-3 (the centring and the
// inversion apart), not a table overflow.
TEST(Group_From_Operators, AReducedPowerAlreadyHeldIsNotEnteredTwice) {
  const Closure r = Close({"x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "-x+1/4,-y+1/4,-z+1/4",
                           "-y+1/4,-z+1/4,-x+1/4", "z+1/4,-x+1/4,y+1/4"});
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(r.count, 12);
  EXPECT_EQ(r.symbol, "cF");
  EXPECT_EQ(r.centro, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.centre[i], 0.125f, 1e-6) << i;
}

TEST(Group_From_Operators, EarlierErrorStateIsLeftAlone) {
  // The error state is not cleared on entry, and an earlier error does not
  // stop the completion of a lattice Z.
  Closure c;
  Parse_Operator_Text("x+1/3,y+2/3,z", 1, c.r[0], &c.t[0], true);
  c.count = 1;
  Set_Symmetry_Error(" earlier");
  Group_From_Operators(c.system, c.centro, c.index, c.count, c.r, c.t, c.symbol, c.centre,
                       c.generators, c.letter);
  EXPECT_EQ(c.index, 8);
  EXPECT_EQ(Current_Lattice_Centring.Count, 3);  // completed: 1/3,2/3,0 and 2/3,1/3,0
  EXPECT_EQ(c.symbol, "aZ");
  Reset_Symmetry_Error();
}

TEST(Group_From_Operators, OneRepresentativePerInversionPair) {
  // 4 and m along z generate 4/m; the closure meets -1 seventh of eight.
  const Closure r = Close({"-y,x,z", "x,y,-z"});
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  ASSERT_EQ(r.count, 4);
  EXPECT_EQ(r.centro, 2);
  std::set<Key> seen;
  for (int k = 0; k < r.count; ++k) {
    EXPECT_TRUE(seen.insert(Key_Of(r.r[k], r.t[k])).second);
    EXPECT_TRUE(seen.insert(Key_Of(Negated(r.r[k]), {-r.t[k][0], -r.t[k][1], -r.t[k][2]})).second)
        << k;
  }
  EXPECT_EQ(seen.size(), 8u);
  // 2 and m: the closure holds -1; the reduced set is 1 and 2.
  const Closure m = Close({"-x,-y,z", "x,y,-z"});
  ASSERT_EQ(m.count, 2);
  EXPECT_EQ(Op_Text({m.r[1], m.t[1]}), "-x,-y,z");
}

TEST(Group_From_Operators, NoSpaceGroupFillsTheTable) {
  for (const std::vector<std::string>& texts :
       {std::vector<std::string>{"z,x,y", "-y,x,z", "x,y,-z"},  // m-3m: the closure holds all 48
        std::vector<std::string>{"x-y,x,z", "-x,y,-z"}}) {
    Close(texts);
    EXPECT_TRUE(Symmetry_Error);
    EXPECT_EQ(Symmetry_Error_Message, " Dimension of Table exceeded (II):    25");
  }
  Close({"z,x,y", "-y,x,z", "-x,-y,-z"});  // m-3m from 432 and the inversion: 24 fit
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
}

TEST(Group_From_Operators, InfiniteOrderStopsBeforeAnyProductOverflows) {
  // Unimodular rotations of infinite order (their trace and determinant
  // name a rotation type all the same), a rotation of determinant 6, and
  // two mirrors whose product is a shear: the table-dimension message,
  // with no product formed beyond the elements a text can give (the
  // sanitizer build checks that nothing overflows on the way).
  struct Case {
    std::vector<std::string> texts;
    const char* message;
  } cases[] = {
      {{"6z-y,z,x"}, " Dimension of Table exceeded (I)"},
      {{"y,x+11y,z"}, " Dimension of Table exceeded (I)"},
      {{"x,y,z+5z"}, " Dimension of Table exceeded (I)"},
      {{"x+y,y,z"}, " Dimension of Table exceeded (I)"},
      {{"-x,y,z", "-x+y,y,z"}, " Dimension of Table exceeded (II):    25"},
      {{"-x,y,z", "-x+999y,y,z"}, " Dimension of Table exceeded (II):    25"},
      {{"2x+y,x+y,z"}, " Dimension of Table exceeded (I)"},
  };
  for (const Case& c : cases) {
    Close(c.texts);
    EXPECT_TRUE(Symmetry_Error) << c.texts[0];
    EXPECT_EQ(Symmetry_Error_Message, c.message) << c.texts[0];
  }
  // Through the constructor the check refuses what is not unimodular, and
  // the closure what has no finite order.
  SpaceGroup_Record g;
  for (const char* text : {"-y,x,z+2z", "x,y,z+5z"}) {
    Set_SpaceGroup("P", g, std::vector<std::string>{text}, 1, "GEN");
    EXPECT_EQ(Symmetry_Error_Message,
              "The matrix corresponding to a generator has a determinant with absolute value "
              "different of 1.0")
        << text;
  }
  for (const char* text : {"6z-y,z,x", "y,x+11y,z", "2x+y,x+y,z"}) {
    Set_SpaceGroup("", g, std::vector<std::string>{text}, 1, "GEN");
    EXPECT_EQ(Symmetry_Error_Message, " Dimension of Table exceeded (I)") << text;
    EXPECT_EQ(g.Multiplicity, 0) << text;
  }
  // A translation of millions of cells counts modulo the lattice, as a
  // small one does (its count in twelfths would not fit an int).
  SpaceGroup_Record far, near;
  Set_SpaceGroup("", far, std::vector<std::string>{"-x,-y,-z+4000001/2", "x-z,-y,x"}, 2, "GEN");
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  Set_SpaceGroup("", near, std::vector<std::string>{"-x,-y,-z+1/2", "x-z,-y,x"}, 2, "GEN");
  EXPECT_EQ(Operator_Set(far), Operator_Set(near));
  // A mirror in a skewed basis has finite order whatever its elements.
  const Closure m = Close({"-x+999y,y,z"});
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(m.count, 2);
}

// The first tabulated setting of group n whose operators are those of g
// (modulo the lattice); 0 when none.
int Matching_Setting(int n, const SpaceGroup_Record& g) {
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  const std::set<Key> ops = Operator_Set(g);
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (table[k].SG_Number != n) continue;
    SpaceGroup_Record ref;
    Set_SpaceGroup(table[k].Hall_Symbol, ref, "HAL");
    if (Operator_Set(ref) == ops) return static_cast<int>(k) + 1;
  }
  return 0;
}

TEST(Group_From_Operators, StandardGeneratorsGiveEveryGroup) {
  ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  for (int n = 1; n <= 230; ++n) {
    std::string text;
    ORBX_Group_Tables::Lookup_Standard_Generators(std::to_string(n), text);
    ASSERT_FALSE(ORBX_Group_Tables::Group_Tables_Error) << n;
    const std::vector<std::string> gens = Split_Generators(text);
    SpaceGroup_Record g;
    Set_SpaceGroup(" ", g, gens, static_cast<int>(gens.size()), "GEN");
    ASSERT_FALSE(Symmetry_Error) << n << Symmetry_Error_Message;
    // The standard generators give the first setting of the group, or its
    // origin choice 2 where the tables give two origins.
    const int k = Matching_Setting(n, g);
    ASSERT_GT(k, 0) << n << " " << text;
    const std::string& hm = table[static_cast<std::size_t>(k - 1)].HM_Symbol;
    EXPECT_TRUE(k == ORBX_Group_Tables::Find_Setting_By_Number(n) ||
                table[static_cast<std::size_t>(k - 1)].Setting_Note.starts_with("2"))
        << n << " " << hm;
    EXPECT_EQ(g.Group_Number, n) << text << " -> " << g.Hall_Symbol;

    SpaceGroup_Record itc;
    Set_SpaceGroup(std::to_string(n), itc, "ITC");
    ASSERT_FALSE(Symmetry_Error) << n << Symmetry_Error_Message;
    EXPECT_EQ(itc.Group_Number, n);
    EXPECT_EQ(itc.Setting_Type, "Generated from explicit IT generators");
    EXPECT_TRUE(Operator_Set(itc) == Operator_Set(g)) << n;
    EXPECT_EQ(itc.Reduced_Count, g.Reduced_Count) << n;
    // Named by the setting its generators give.
    std::string upper = itc.HM_Symbol;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(upper, hm) << n;
  }
}

// ===========================================================================
// Hermann-Mauguin symbols
// ===========================================================================

namespace {

struct Built {
  bool ok = false;
  std::string message;
  std::set<Key> group;
  int count = 0, code = 0, index = 0, system = 0;
  std::string symbol;
  std::vector<Int_Matrix3> r = std::vector<Int_Matrix3>(Max_Working_Operators);
  std::vector<Real_Vector3> t = std::vector<Real_Vector3>(Max_Working_Operators);
};

Built From_HM(const std::string& symbol) {
  Built b;
  Group_From_HM_Symbol(b.system, b.code, b.index, b.count, b.r, b.t, b.symbol, symbol);
  b.ok = !Symmetry_Error;
  b.message = Symmetry_Error_Message;
  if (b.ok) b.group = Expanded(b.count, b.r, b.t, b.code, {});
  return b;
}

Built From_Hall(const std::string& symbol) {
  Built b;
  Real_Vector3 centre{};
  int tokens = 0;
  Group_From_Hall(b.system, b.code, b.index, b.count, b.r, b.t, b.symbol, centre, tokens, symbol);
  b.ok = !Symmetry_Error;
  if (b.ok) b.group = Expanded(b.count, b.r, b.t, b.code, centre);
  return b;
}

// The groups of the committed reference data (operators of one lattice
// point and the centring vectors in 24ths, by Hall symbol, computed by an
// independent crystallographic library), read by the area's test support.
const std::map<std::string, std::set<Key>>& Reference_Groups() {
  static const std::map<std::string, std::set<Key>> groups = [] {
    std::map<std::string, std::set<Key>> g;
    for (const auto& [hall, group] : Symmetry_Test_Support::Group_Tables_Reference_Data().groups) {
      std::set<Key>& set = g[hall];
      for (const Symmetry_Test_Support::Op& o : group.all) {
        Key k{};
        for (std::size_t r = 0; r < 3; ++r) {
          for (std::size_t c = 0; c < 3; ++c) k.first[r][c] = o.r[3 * r + c];
          k.second[r] = o.t[r];
        }
        set.insert(k);
      }
    }
    return g;
  }();
  return groups;
}

}  // namespace

TEST(Group_From_HM_Symbol, EverySettingAgreesWithItsHallSymbol) {
  // Rows whose symbol the rules read as another setting of the group (the
  // constructor builds these seven from their Hall symbols).  Besides them,
  // the rules place every group at origin choice 2 and on hexagonal axes,
  // so the rows of origin choice 1 (":1") and of rhombohedral axes (":R")
  // differ from their Hall symbols too.
  const std::map<std::string, std::string> other_setting = {
      {"P N M 21", "the mm2 rule gives the untabulated group P 2c -2bc"},
      {"P 21 N M", "the mm2 rule gives the untabulated group P -2c 2a"},
      {"P M 21 N", "the mm2 rule gives the untabulated group P -2ab -2a"},
      {"B A M B", "the mmm rule shifts the origin and gives B m m b (63)"},
      {"C 4 2 21", "the 21 axes of the C cell are not read: C 4 2"},
      {"C -4 B 2", "the b glide of the C cell is not read: C -4 -2"},
      {"F -4 D 2", "the d glide of the F cell is not read: F -4 -2"},
  };
  auto another_setting = [&](const std::string& hm) {
    return other_setting.count(hm) != 0 || hm.ends_with(":1") || hm.ends_with(":R");
  };
  ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  int compared = 0;
  for (const auto& row : table) {
    const std::string hm = row.HM_Symbol.substr(0, row.HM_Symbol.find(':'));
    const Built a = From_HM(hm);
    const Built b = From_Hall(row.Hall_Symbol);
    ASSERT_TRUE(b.ok) << row.Hall_Symbol;
    const auto ref = Reference_Groups().find(row.Hall_Symbol);
    ASSERT_NE(ref, Reference_Groups().end()) << row.Hall_Symbol;
    ASSERT_TRUE(ref->second == b.group) << row.Hall_Symbol;
    const bool same = a.ok && a.group == ref->second;
    if (another_setting(row.HM_Symbol)) {
      EXPECT_FALSE(same) << row.HM_Symbol << " is listed as another setting but agrees";
      continue;
    }
    ++compared;
    EXPECT_TRUE(same) << row.SG_Number << " \"" << row.HM_Symbol << "\" " << row.Hall_Symbol << " "
                      << a.message << " sizes " << a.group.size() << " " << b.group.size();
    if (same) {
      EXPECT_EQ(a.count * (a.code == 1 ? 1 : 2) * Current_Lattice_Centring.Count,
                static_cast<int>(a.group.size()))
          << row.HM_Symbol << ": the reduced set repeats an operator";
    }
  }
  EXPECT_GT(compared, 500);
}

TEST(Group_From_HM_Symbol, ReadingAndOperators) {
  struct Case {
    const char* symbol;
    int system, code, index, count;
    const char* lattice;
    std::vector<std::pair<int, const char*>> ops;  // operator number, text
  } cases[] = {
      {"p 21/c", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"   P21/c", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"P 1 21/c 1", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"C 1 2/c 1", 2, 2, 4, 2, "mC", {{2, "-x,y,-z+1/2"}}},
      {"P 1 1 21/b", 2, 2, 1, 2, "mP", {{2, "-x,-y+1/2,z+1/2"}}},
      {"P -1", 1, 2, 1, 1, "aP", {}},
      {"P 1", 1, 1, 1, 1, "aP", {}},
      {"P 1 1 1", 1, 1, 1, 1, "aP", {}},
      {"P 6", 6, 1, 1, 6, "hP", {}},
      {"R 3", 5, 1, 6, 3, "hR", {}},
      {"R -3 m", 5, 2, 6, 6, "hR", {}},
      {"F d -3 m", 7, 2, 7, 24, "cF", {}},
      {"P n a 21",
       3,
       1,
       1,
       4,
       "oP",
       {{2, "-x+1/2,y+1/2,z+1/2"}, {3, "x+1/2,-y+1/2,z"}, {4, "-x,-y,z+1/2"}}},
      {"P m n 21",
       3,
       1,
       1,
       4,
       "oP",
       {{2, "-x,y,z"}, {3, "x+1/2,-y,z+1/2"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P 21 21 21",
       3,
       1,
       1,
       4,
       "oP",
       {{2, "x+1/2,-y+1/2,-z"}, {3, "-x,y+1/2,-z+1/2"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P 2 2 21", 3, 1, 1, 4, "oP", {{2, "x,-y,-z"}, {3, "-x,y,-z+1/2"}, {4, "-x,-y,z+1/2"}}},
      {"P n m a",
       3,
       2,
       1,
       4,
       "oP",
       {{2, "x+1/2,-y+1/2,-z+1/2"}, {3, "-x,y+1/2,-z"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"C m c a",
       3,
       2,
       4,
       4,
       "oC",
       {{2, "x+1/2,-y+1/2,-z"}, {3, "-x+1/2,y,-z+1/2"}, {4, "-x,-y+1/2,z+1/2"}}},
      {"F d d 2",
       3,
       1,
       7,
       4,
       "oF",
       {{2, "-x+1/4,y+1/4,z+1/4"}, {3, "x+1/4,-y+1/4,z+1/4"}, {4, "-x,-y,z"}}},
      {"P 4/n", 4, 2, 1, 4, "tP", {{2, "-y+1/2,x,z"}}},
      {"P 42/n", 4, 2, 1, 4, "tP", {{2, "-y,x+1/2,z+1/2"}}},
      {"P 42/n b c", 4, 2, 1, 8, "tP", {{2, "-y+1/2,x,z+1/2"}}},
      {"I 41/a", 4, 2, 5, 4, "tI", {{2, "-y+3/4,x+1/4,z+1/4"}}},
      {"I 41/a m d", 4, 2, 5, 8, "tI", {{2, "-y+1/4,x+3/4,z+1/4"}}},
      {"P 4/n b m", 4, 2, 1, 8, "tP", {{2, "-y+1/2,x,z"}, {5, "-x,y+1/2,z"}}},
      {"P 61 2 2", 6, 1, 1, 12, "hP", {{7, "y,x,-z+1/3"}}},
      {"P 65 2 2", 6, 1, 1, 12, "hP", {{7, "y,x,-z+2/3"}}},
      {"P 63 c m", 6, 1, 1, 12, "hP", {{7, "-y,-x,z+1/2"}}},
      {"P 31 1 2", 5, 1, 1, 6, "hP", {{4, "-y,-x,-z+2/3"}}},
      {"P 43 3 2", 7, 1, 1, 24, "cP", {{13, "y+1/4,x+3/4,-z+3/4"}}},
      {"P 41 3 2", 7, 1, 1, 24, "cP", {{13, "y+3/4,x+1/4,-z+1/4"}}},
      {"I 41 3 2", 7, 1, 5, 24, "cI", {{13, "y+1/4,x+3/4,-z+3/4"}}},  // P 41 3 2 + (1/2,1/2,1/2)
      {"F 41 3 2", 7, 1, 7, 24, "cF", {{13, "y+1/4,x+1/4,-z+1/4"}}},
      {"P -4 3 n", 7, 1, 1, 24, "cP", {{13, "y+1/2,x+1/2,z+1/2"}}},
      {"F -4 3 c", 7, 1, 7, 24, "cF", {{13, "y,x,z+1/2"}}},
  };
  for (const Case& c : cases) {
    const Built b = From_HM(c.symbol);
    ASSERT_TRUE(b.ok) << c.symbol << b.message;
    EXPECT_EQ(b.system, c.system) << c.symbol;
    EXPECT_EQ(b.code, c.code) << c.symbol;
    EXPECT_EQ(b.index, c.index) << c.symbol;
    EXPECT_EQ(b.count, c.count) << c.symbol;
    EXPECT_EQ(b.symbol, c.lattice) << c.symbol;
    for (const auto& [k, text] : c.ops)
      EXPECT_EQ(Op_Text({b.r[k - 1], b.t[k - 1]}), text) << c.symbol << " op " << k;
    for (int k = 0; k < b.count; ++k)
      for (float x : b.t[k]) EXPECT_TRUE(x >= 0.0f && x < 1.0f) << c.symbol;
  }
}

// The constructor's modes built on the generator closure and the H-M
// interpreter: messages, setting types and generator counts.
TEST(Set_SpaceGroup, GeneratorAndSymbolModes) {
  const std::vector<std::string> c2 = {"-x,-y,z", "x+1/2,y+1/2,z"};
  struct Case {
    const char* symbol;
    const char* mode;
    bool with_generators;
    const char* message;  // empty: no error
    const char* setting_type;
    int generator_count;
  } cases[] = {
      {"999", "ITC", false,
       " Problems in SpaceGroup: 999 => the HM symbol or the number is incorrect ", "", 0},
      {" p 99 x", "itc", false,
       " Problems in SpaceGroup: P 99 X => the HM symbol or the number is incorrect ", "", 0},
      {" ", "GEN", false, " Generators should be provided in GEN calling Set_SpaceGroup", "", 0},
      {" ", "gen", true, "", "Non-Conventional (user-given operators)", 1},
      {"p 21/c", "ITC", false, "", "Generated from explicit IT generators", 1},
      {"P 21/c", "HMS", false, "", "IT (Generated from Hermann-Mauguin symbol)", 1},
      {"P n m a", "HMS", false, "", "IT (Generated from Hermann-Mauguin symbol)", 2},
      {"P 4/n", "HMS", false, "", "IT (Generated from Hermann-Mauguin symbol)", 1},
      {"F m -3 m", "HMS", false, "", "IT (Generated from Hermann-Mauguin symbol)", 3},
      {"P 4/n:1", "HMS", false, "", "Generated from Hall symbol", 1},
      {"P 4/n 1:1", "HMS", false, "", "IT (Generated from Hermann-Mauguin symbol)", 0},  // no entry
      {"X 1", "HMS", false, " Wrong space-group symbol: X 1                 ", "", 0},
  };
  for (const Case& c : cases) {
    SpaceGroup_Record g;
    if (c.with_generators)
      Set_SpaceGroup(c.symbol, g, c2, 2, std::string_view(c.mode));
    else
      Set_SpaceGroup(c.symbol, g, std::string_view(c.mode));
    EXPECT_EQ(Symmetry_Error_Message, c.message) << c.symbol;
    if (*c.message) continue;
    EXPECT_EQ(g.Setting_Type, c.setting_type) << c.symbol;
    EXPECT_EQ(g.Generator_Count, c.generator_count) << c.symbol;
  }
  SpaceGroup_Record g;
  Set_SpaceGroup(" ", g, c2, 2, "GEN");
  EXPECT_EQ(g.Generators_Text, "C 2");
  // No generators at all: the group of the identity; a negative count fails.
  const std::vector<std::string> none;
  Set_SpaceGroup(" ", g, none, 0, "GEN");
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(g.Multiplicity, 1);
  EXPECT_EQ(g.Lattice_Symbol, "aP");
  Set_SpaceGroup(" ", g, none, -1, "GEN");
  EXPECT_TRUE(Symmetry_Error);
  Set_SpaceGroup("P 4/n 1:1", g, "HMS");
  EXPECT_EQ(g.HM_Symbol, "P 4/n 1:1");
  SpaceGroup_Record p4n;
  Set_SpaceGroup("P 4/n", p4n, "HMS");
  EXPECT_TRUE(Operator_Set(g) == Operator_Set(p4n));
}

TEST(Group_From_HM_Symbol, UntabulatedFullSymbolThroughTheConstructor) {
  SpaceGroup_Record full;
  Set_SpaceGroup("P 21/n 21/m 21/a", full, "HMS");
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(full.Group_Number, 0);
  EXPECT_EQ(full.Setting_Type, "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(full.Point_Group, "mmm");
  EXPECT_EQ(full.Laue_Class, "mmm");
  EXPECT_TRUE(Operator_Set(full) == Operator_Set(Group_Of("P n m a")));
}

TEST(Group_From_HM_Symbol, Errors) {
  const std::string cr(1, '\r');
  struct Case {
    const char* symbol;
    std::string message;
  } cases[] = {
      {"X 1", " Wrong space-group symbol: X 1                 "},
      {"P", " Wrong space-group symbol: P                   "},
      {"  ", " Wrong space-group symbol:                     "},
      {"P 5", " The fivefold axis is not allowed"},
      {"P 2m", " A rotation axis cannot be immediately followed by a plane" + cr +
                   " within the same symmetry direction"},
      {"P m2 m m", " A mirror plane cannot be immediately followed by a rotation axis" + cr +
                       " within the same symmetry direction"},
      {"P 23/m", " Screw axis: 2 3 not allowed"},
      {"P 4_2/n", " The symbol: _ is not allowed"},
      {"P m/n", " There is more than one plane within the same symmetry direction"},
  };
  for (const Case& c : cases) {
    const Built b = From_HM(c.symbol);
    EXPECT_FALSE(b.ok) << c.symbol;
    EXPECT_EQ(b.message, c.message) << c.symbol;
  }
}

// ===========================================================================
// Symbol text of a generator group
// ===========================================================================

TEST(Derive_Group_Symbol, LatticeElementsAndInversion) {
  struct Case {
    std::vector<std::string> texts;
    const char* result;
  } cases[] = {
      {{"-x,-y,z", "-x,y,-z", "-x,-y,-z"}, "-P 2 2"},
      {{"x+1/2,y+1/2,z", "-x,-y,z"}, "C 2"},
      {{"-y,x,z", "x,y,-z+1/2"}, "P 4 m"},
      {{"P", "-x,-y,z"}, "P 2"},
      {{"-I", "-y,x,z"}, "-I 4"},
      {{"y,-x,-z"}, "P -4"},
      {{"x+1/2,y+1/2,-z+1/2"}, "P n(1/2,1/2,0)"},
      {{"-y,x,z+1/4"}, "P 4(0,0,1/4)"},
      {{"x+1/2,y,z+1/2", "x,y+1/2,z+1/2", "-x,-y,-z"}, "-F"},
      {{"-x,y+1/2,-z", "-x+1/2,-y+1/2,-z+1/2"}, "P 2(0,1/2,0) -1(1/4,1/4,1/4)"},
      // Operator texts in capitals are operators, not lattice symbols.
      {{"X,Y,-Z", "-X,-Y,Z"}, "P m 2"},
  };
  for (const Case& c : cases) {
    std::string r;
    Derive_Group_Symbol(c.texts, static_cast<int>(c.texts.size()), r);
    EXPECT_EQ(r, c.result) << c.texts[0];
  }
}

// ===========================================================================
// Orbits, multiplication table, subgroups
// ===========================================================================

TEST(Orbits, MultiplicityOrbitAndStabilizer) {
  const SpaceGroup_Record c2m = Group_Of("C 1 2/m 1");
  const SpaceGroup_Record p1 = Group_Of("P -1");
  const Real_Vector3 general = {0.1234f, 0.2345f, 0.3456f};
  EXPECT_EQ(Site_Multiplicity(general, c2m), 8);
  EXPECT_EQ(Site_Multiplicity({0, 0, 0}, p1), 1);
  EXPECT_FLOAT_EQ(Site_Occupancy_Factor({0, 0, 0}, p1), 0.5f);
  EXPECT_FLOAT_EQ(Site_Occupancy_Factor(general, c2m), 1.0f);

  int mult = 0;
  std::vector<Real_Vector3> orb;
  std::vector<int> ptr;
  Point_Orbit(general, c2m, mult, orb, &ptr);
  EXPECT_EQ(mult, 8);
  EXPECT_EQ(ptr[0], 1);
  for (int j = 1; j < mult; ++j) {
    const Real_Vector3 y = Apply_Symmetry_Op(c2m.Operators[ptr[j] - 1], general);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(orb[j][i], y[i] - std::floor(y[i]), 1e-5) << j;
  }
  Point_Orbit(general, c2m, mult, orb, nullptr, true);
  EXPECT_EQ(mult, 4);
  Point_Orbit({0.75f, 0.5f, 0.1f}, p1, mult, orb, nullptr, false, true);
  ASSERT_EQ(mult, 2);
  EXPECT_FLOAT_EQ(orb[0][0], -0.25f);
  EXPECT_FLOAT_EQ(orb[0][1], -0.5f);
  EXPECT_FLOAT_EQ(orb[0][2], 0.1f);

  int n = 0;
  std::vector<int> ind;
  std::vector<Real_Vector3> tr;
  Point_Stabilizer_Ops({0, 0, 0}, p1, n, ind, tr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ind, (std::vector<int>{1, 2}));
  EXPECT_EQ(tr[1], (Real_Vector3{0, 0, 0}));
  Point_Stabilizer_Ops({0.5f, 0.5f, 0.5f}, p1, n, ind, tr);
  EXPECT_EQ(ind, (std::vector<int>{1, 2}));
  EXPECT_EQ(tr[1], (Real_Vector3{1, 1, 1}));
}

TEST(Orbits, SplitBySubgroupAndSameOperators) {
  const SpaceGroup_Record g = Group_Of("P 1 2/m 1");
  int mult = 0;
  std::vector<Real_Vector3> orb;
  std::vector<int> cls;
  const std::vector<int> p2 = {1, 2, 0};  // the subgroup P 2
  Orbit_Split_By_Subgroup({0.1f, 0.2f, 0.3f}, g, p2, mult, orb, cls);
  EXPECT_EQ(mult, 4);
  EXPECT_EQ(cls, (std::vector<int>{1, 1, 2, 2}));

  SpaceGroup_Record empty1, empty2;
  EXPECT_FALSE(Same_SpaceGroup_Ops(empty1, empty2));
  SpaceGroup_Record hall;
  Set_SpaceGroup("-P 2y", hall, "HAL");
  EXPECT_TRUE(Same_SpaceGroup_Ops(g, hall));
  EXPECT_FALSE(Same_SpaceGroup_Ops(g, Group_Of("P 1 21/m 1")));
}

// Every site multiplicity of the special positions of the tables, against
// the independently computed reference counts.
TEST(Orbits, SiteMultiplicityOfEveryWyckoffPosition) {
  const auto& reference = Symmetry_Test_Support::Group_Tables_Reference_Data().wyckoff;
  ASSERT_FALSE(reference.empty());
  ORBX_Group_Tables::Fill_Wyckoff_Table();
  const auto& wyckoff = ORBX_Group_Tables::Wyckoff_Table();
  int checked = 0;
  for (const auto& [row, ref] : reference) {
    const auto& w = wyckoff[static_cast<std::size_t>(row - 1)];
    SpaceGroup_Record g;
    Set_SpaceGroup(w.Setting_Symbol, g);
    ASSERT_FALSE(Symmetry_Error) << w.Setting_Symbol << Symmetry_Error_Message;
    ASSERT_EQ(static_cast<int>(ref.size()), w.Orbit_Count) << w.Setting_Symbol;
    for (int o = 0; o < w.Orbit_Count; ++o) {
      Int_Matrix3 r{};
      Real_Vector3 t{};
      Parse_Operator_Text(w.Representatives[o], 1, r, &t, false);
      const Real_Vector3 x = Apply_Symmetry_Op({r, t}, {0.1317f, 0.2711f, 0.3823f});
      EXPECT_EQ(Site_Multiplicity(x, g), ref[o]) << w.Setting_Symbol << " " << w.Representatives[o];
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST(Multiplication_Table, GroupTables) {
  std::vector<std::vector<int>> t;
  SpaceGroup_Multiplication_Table(Group_Of("P -1"), t);
  EXPECT_EQ(t, (std::vector<std::vector<int>>{{1, 2}, {2, 1}}));
  SpaceGroup_Multiplication_Table(Group_Of("P 1 21 1"), t);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1][1], 1);
  const SpaceGroup_Record c2m = Group_Of("C 1 2/m 1");
  SpaceGroup_Multiplication_Table(c2m, t);
  EXPECT_EQ(t.size(), 4u);
  SpaceGroup_Multiplication_Table(c2m, t, true);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_FALSE(Symmetry_Error);
  for (const auto& row : t) {  // a group table: every row a permutation
    std::set<int> s(row.begin(), row.end());
    EXPECT_EQ(s.size(), 8u);
    EXPECT_EQ(*s.begin(), 1);
  }
  // Table(i, j) is operator i applied after operator j: in 422, 4+ after
  // 2x is (y,x,-z), 2x after 4+ is (-y,-x,-z).
  const SpaceGroup_Record p422 = Group_Of("P 4 2 2");
  SpaceGroup_Multiplication_Table(p422, t);
  auto number = [&](const char* text) {
    const auto it = std::find(p422.Operator_Texts.begin(), p422.Operator_Texts.end(), text);
    return static_cast<int>(it - p422.Operator_Texts.begin()) + 1;
  };
  const int four = number("-y,x,z"), two = number("x,-y,-z");
  ASSERT_LE(std::max(four, two), 8);
  EXPECT_EQ(t[four - 1][two - 1], number("y,x,-z"));
  EXPECT_EQ(t[two - 1][four - 1], number("-y,-x,-z"));
  SpaceGroup_Record open;
  open.HM_Symbol = "P 41 broken";
  open.Lattice_Letter = "P";
  open.Reduced_Count = open.Multiplicity = 2;
  open.Centrosymmetry_Code = 1;
  open.Operators = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
                    {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, 0.25f}}};
  Reset_Symmetry_Error();
  SpaceGroup_Multiplication_Table(open, t);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(Symmetry_Error_Message,
            " Problems constructing the multiplication Table of the space group: P 41 broken");
  EXPECT_EQ(t[0], (std::vector<int>{1, 2}));
  EXPECT_EQ(t[1], (std::vector<int>{2, 0}));
}

TEST(Subgroups, TranslationEquivalentSubgroups) {
  std::vector<SpaceGroup_Record> subs(10);
  int count = -1;
  Enumerate_Subgroups(Group_Of("P 1"), subs, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(subs[0].Multiplicity, 1);
  Enumerate_Subgroups(Group_Of("P -1"), subs, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(subs[1].Centrosymmetry_Code, 2);
  EXPECT_EQ(subs[1].Generators_Text, "-P");  // built from the inversion text
  Enumerate_Subgroups(Group_Of("P 1 2/m 1"), subs, count);
  ASSERT_EQ(count, 5);  // P 1, P -1, P 2, P 2/m, P m
  std::vector<int> numbers;
  for (int k = 0; k < count; ++k) numbers.push_back(subs[k].Group_Number);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 10, 6}));
  Enumerate_Subgroups(Group_Of("I 1 2 1"), subs, count);
  ASSERT_GE(count, 1);
  EXPECT_EQ(subs[0].Lattice_Letter, "I");
  EXPECT_EQ(subs[0].Multiplicity, 2);
  // Capacity.
  std::vector<SpaceGroup_Record> two(2), none;
  Enumerate_Subgroups(Group_Of("P 1 2/m 1"), two, count);
  EXPECT_EQ(count, 2);
  Enumerate_Subgroups(Group_Of("P 1 2/m 1"), none, count);
  EXPECT_EQ(count, 0);
  // A try whose generators make no group is not counted.
  SpaceGroup_Record bad = Group_Of("P 1 2 1");
  bad.Operator_Texts[1] = "x,y,2z";
  Enumerate_Subgroups(bad, subs, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(subs[1].Multiplicity, 0);
}

namespace {

// Every field of a record, reals to the last bit.
std::string Record_Dump(const SpaceGroup_Record& g) {
  std::ostringstream s;
  s << std::hexfloat << g.Group_Number << '|' << g.HM_Symbol << '|' << g.Hall_Symbol << '|'
    << g.Generators_Text << '|' << g.Crystal_System << '|' << g.Laue_Class << '|' << g.Point_Group
    << '|' << g.Setting_Choice << '|' << g.Setting_Type << '|' << g.Hexagonal_Axes << '|'
    << g.Lattice_Letter << '|' << g.Lattice_Symbol << '|' << g.Centring_Count << '|'
    << g.Centring_Text << '|' << g.Centrosymmetry_Text << '|' << g.Centrosymmetry_Code << '|'
    << g.Reduced_Count << '|' << g.Multiplicity << '|' << g.Generator_Count << '\n';
  auto vector = [&](const Real_Vector3& v) { s << v[0] << ',' << v[1] << ',' << v[2] << ';'; };
  for (const Real_Vector3& v : g.Centring_Vectors) vector(v);
  vector(g.Inversion_Centre);
  for (const Real_Vector3& v : g.Asym_Unit) vector(v);
  for (const Symmetry_Operator& o : g.Operators) {
    for (const auto& row : o.Rotation) s << row[0] << ',' << row[1] << ',' << row[2] << ' ';
    vector(o.Translation);
  }
  for (const std::string& t : g.Operator_Texts) s << t << ';';
  s << '\n' << g.Special_Positions.Orbit_Count;
  for (const Wyckoff_Orbit& o : g.Special_Positions.Orbits) {
    s << '|' << o.Orbit_Multiplicity << ' ' << o.Position_Count << ' ';
    for (const std::string& p : o.Positions) s << p << ';';
  }
  return s.str();
}

std::vector<std::string> Dumps(const std::vector<SpaceGroup_Record>& records) {
  std::vector<std::string> d;
  for (const SpaceGroup_Record& r : records) d.push_back(Record_Dump(r));
  return d;
}

}  // namespace

// Enumerate_Subgroups builds each subgroup with Set_SpaceGroup from inside:
// neither that nor a search started on one of its results (a nested call)
// may touch the records of its callers, and a search gives the same
// subgroups whatever ran before it.
TEST(Subgroups, CallersRecordsStayIntact) {
  const SpaceGroup_Record group = Group_Of("P m m m");
  const std::string before = Record_Dump(group);
  std::vector<SpaceGroup_Record> subs(40);
  int count = 0;
  Enumerate_Subgroups(group, subs, count);
  ASSERT_GT(count, 4);
  EXPECT_EQ(Record_Dump(group), before);
  const std::vector<std::string> found = Dumps(subs);
  for (int k = 0; k < count; ++k) {
    const SpaceGroup_Record& outer = subs[static_cast<std::size_t>(k)];
    std::vector<SpaceGroup_Record> inner(40);
    int n = 0;
    Enumerate_Subgroups(outer, inner, n);
    EXPECT_GE(n, 1) << outer.HM_Symbol;
    EXPECT_EQ(Dumps(subs), found) << "after the search below " << outer.HM_Symbol;
    EXPECT_EQ(Record_Dump(group), before);
  }
  std::vector<SpaceGroup_Record> again(40);
  int count_again = 0;
  Enumerate_Subgroups(group, again, count_again);
  EXPECT_EQ(count_again, count);
  EXPECT_EQ(Dumps(again), found);
}

// ===========================================================================
// Setting changes
// ===========================================================================

namespace {

// Operators with their translation in 144ths modulo 1 (the translations of
// transformed cells are finer than 24ths).
using Fine_Key = std::pair<Int_Matrix3, Int_Vector3>;
int Mod144(float t) {
  const int v = static_cast<int>(std::lround(144.0f * t));
  return ((v % 144) + 144) % 144;
}
std::set<Fine_Key> Fine_Set(const std::vector<Symmetry_Operator>& ops) {
  std::set<Fine_Key> s;
  for (const Symmetry_Operator& o : ops)
    s.insert({o.Rotation,
              {Mod144(o.Translation[0]), Mod144(o.Translation[1]), Mod144(o.Translation[2])}});
  return s;
}

Real_Matrix3 Inverse(const Real_Matrix3& m) {
  const double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2],
               g = m[2][0], h = m[2][1], i = m[2][2];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  const double inv[3][3] = {{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
                            {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
                            {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
  Real_Matrix3 r{};
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) r[k][l] = static_cast<float>(inv[k][l]);
  return r;
}

// The group in the cell of M and back: both records copied to integral
// rotations; false when a step fails.
bool Round_Trip(const SpaceGroup_Record& g, const Real_Matrix3& M, SpaceGroup_Record& there,
                SpaceGroup_Record& back) {
  NonConv_SpaceGroup_Record n1, n2;
  Setting_Change_NonConv(M, {0, 0, 0}, g, n1);
  if (Symmetry_Error) return false;
  Copy_NonConv_SpaceGroup(n1, there);
  if (Symmetry_Error) return false;
  Setting_Change_NonConv(Inverse(M), {0, 0, 0}, there, n2);
  if (Symmetry_Error) return false;
  Copy_NonConv_SpaceGroup(n2, back);
  return !Symmetry_Error;
}

const Real_Matrix3 Unit = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Rows: the primitive basis vectors of each centring in the centred cell.
Real_Matrix3 Primitive_Basis(char letter) {
  const float h = 0.5f, t = 1.0f / 3.0f;
  switch (letter) {
    case 'A':
      return {{{1, 0, 0}, {0, h, h}, {0, -h, h}}};
    case 'B':
      return {{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}};
    case 'C':
      return {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}};
    case 'I':
      return {{{-h, h, h}, {h, -h, h}, {h, h, -h}}};
    case 'F':
      return {{{0, h, h}, {h, 0, h}, {h, h, 0}}};
    case 'R':
      return {{{2 * t, t, t}, {-t, t, t}, {-t, -2 * t, t}}};
    default:
      return Unit;
  }
}

}  // namespace

TEST(Setting_Change_NonConv, IdentityKeepsTheGroup) {
  const SpaceGroup_Record g = Group_Of("P 1 21/c 1");
  NonConv_SpaceGroup_Record n;
  Setting_Change_NonConv(Unit, {0, 0, 0}, g, n);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(n.HM_Symbol, "P121/c1");
  EXPECT_EQ(n.Hall_Symbol, "From:-P 2ybc");
  EXPECT_EQ(n.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00");
  EXPECT_EQ(n.Multiplicity, g.Multiplicity);
  EXPECT_EQ(n.Lattice_Letter, "P");
  EXPECT_EQ(n.Centrosymmetry_Code, 2);
  EXPECT_EQ(n.Centrosymmetry_Text, "Centric, -1 at (0,0,0)");
  for (int k = 0; k < g.Multiplicity; ++k) {
    EXPECT_EQ(n.Operator_Texts[k], g.Operator_Texts[k]) << k;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(n.Operators[k].Rotation[i][j], static_cast<float>(g.Operators[k].Rotation[i][j]));
  }
  EXPECT_EQ(n.Generators_Text, "-P 2(0,1/2,0)");
  // The IT convention reads the columns: a non-symmetric matrix and its
  // transpose give the same group.
  const Real_Matrix3 m = {{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  NonConv_SpaceGroup_Record a, b;
  Setting_Change_NonConv(m, {0, 0, 0}, Group_Of("P 4 2 2"), a, "IT");
  Setting_Change_NonConv(ORBX_Kit::Transposed(m), {0, 0, 0}, Group_Of("P 4 2 2"), b, "It");
  EXPECT_EQ(a.Operator_Texts, b.Operator_Texts);
  Setting_Change_NonConv({{{1, 0, 0}, {0, 1, 0}, {1, 0, 0}}}, {0, 0, 0}, g, n);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(Symmetry_Error_Message, "Inversion Matrix Failed on: Setting_Change_NonConv");
  EXPECT_EQ(n.Multiplicity, 0);
}

TEST(Setting_Change_NonConv, GeneratorTextsAndLimits) {
  NonConv_SpaceGroup_Record n;
  // A reduced set of the identity alone puts no operator in the list.
  Setting_Change_NonConv(Unit, {0, 0, 0}, Group_Of("P 1"), n);
  EXPECT_EQ(n.Generators_Text, "P");
  Setting_Change_NonConv(Unit, {0, 0, 0}, Group_Of("P -1"), n);
  EXPECT_EQ(n.Generators_Text, "-P");
  // A complete operator list (mode FIX) holds its inversion among its
  // operators: nothing is added for it.
  SpaceGroup_Record fix;
  Set_SpaceGroup("P", fix, std::vector<std::string>{"x,y,z", "-x+1/2,-y,-z"}, 2, "FIX");
  ASSERT_EQ(fix.Centrosymmetry_Code, 0);
  Setting_Change_NonConv(Unit, {0, 0, 0}, fix, n);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(n.Multiplicity, 2);
  EXPECT_EQ(n.Centrosymmetry_Code, 0);
  EXPECT_EQ(n.Centrosymmetry_Text, "Centric, -1 at (1/4,0,0)");
  EXPECT_EQ(n.Generators_Text, "P -1(1/4,0,0)");
  Setting_Change_NonConv(Unit, {0.25f, 0, 0}, fix, n);
  EXPECT_EQ(n.Centrosymmetry_Code, 2);
  // More lattice points than a centring lists: refused before any search.
  for (const auto& [m, g] : {std::pair<float, const char*>{10.0f, "P 1"}, {4.0f, "F m -3 m"}}) {
    Setting_Change_NonConv({{{m, 0, 0}, {0, m, 0}, {0, 0, m}}}, {0, 0, 0}, Group_Of(g), n);
    EXPECT_EQ(Symmetry_Error_Message,
              " The new cell holds more lattice points than a centring can list (at most 192)");
    EXPECT_EQ(n.Multiplicity, 0);
  }
  Setting_Change_NonConv({{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}}, {0, 0, 0}, Group_Of("P 1"), n);
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(n.Centring_Count, 125);
}

TEST(Setting_Change_NonConv, SupercellOfNearlyEveryLatticePoint) {
  // a' = -5b, b' = 38a: 190 lattice points, next to the 192 a centring
  // lists.  Every point is found once and the points close under addition.
  const Real_Matrix3 M = {{{0, -5, 0}, {38, 0, 0}, {0, 0, 1}}};
  const SpaceGroup_Record g = Group_Of("53");
  NonConv_SpaceGroup_Record n;
  Setting_Change_NonConv(M, {0, 0, 0}, g, n);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  ASSERT_EQ(n.Centring_Count, 190);
  EXPECT_EQ(n.Multiplicity, g.Multiplicity * 190);
  std::set<std::array<int, 3>> points;
  for (const Real_Vector3& v : n.Centring_Vectors)
    points.insert({static_cast<int>(std::lround(190 * v[0])) % 190,
                   static_cast<int>(std::lround(190 * v[1])) % 190,
                   static_cast<int>(std::lround(190 * v[2])) % 190});
  EXPECT_EQ(points.size(), 190u);
  for (const auto& a : points)
    for (const auto& b : points)
      EXPECT_TRUE(points.count({(a[0] + b[0]) % 190, (a[1] + b[1]) % 190, (a[2] + b[2]) % 190}));
  // similar_SG searches the same cell; a lattice of no conventional letter
  // is built as P.
  SpaceGroup_Record similar;
  similar_SG(M, {0, 0, 0}, g, similar);
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(similar.Lattice_Letter, "P");
}

TEST(Setting_Change_NonConv, DoubledCellAndInversionMovedBothWays) {
  NonConv_SpaceGroup_Record n;
  Setting_Change_NonConv({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, Group_Of("P 1 21/c 1"), n);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(n.Lattice_Letter, "Z");
  ASSERT_EQ(n.Centring_Count, 2);
  EXPECT_EQ(n.Centring_Vectors[1], (Real_Vector3{0.5f, 0, 0}));
  EXPECT_EQ(n.Multiplicity, 8);
  EXPECT_EQ(n.Lattice_Symbol, "mZ");
  // The origin moved off the inversion centre, and back onto one.
  Setting_Change_NonConv(Unit, {0.25f, 0, 0}, Group_Of("P -1"), n);
  EXPECT_EQ(n.Centrosymmetry_Code, 0);
  EXPECT_NEAR(n.Inversion_Centre[0], 0.25f, 1e-6);
  EXPECT_EQ(n.Centrosymmetry_Text, "Centric, -1 at (1/4,0,0)");
  SpaceGroup_Record nnn;
  Set_SpaceGroup("P N N N:1", nnn);
  ASSERT_EQ(nnn.Centrosymmetry_Code, 0);
  Setting_Change_NonConv(Unit, nnn.Inversion_Centre, nnn, n);
  EXPECT_EQ(n.Centrosymmetry_Code, 2);
  EXPECT_EQ(n.Inversion_Centre, (Real_Vector3{0, 0, 0}));
  // An inversion that lands on a centring vector of the new cell is an
  // inversion at the origin too.
  SpaceGroup_Record c;
  Set_SpaceGroup("C 1 2/m 1", c);
  Setting_Change_NonConv(Unit, {0.25f, 0.25f, 0}, c, n);
  EXPECT_EQ(n.Centrosymmetry_Code, 2);
}

TEST(Setting_Change_NonConv, RoundTripsOfEveryGroup) {
  for (int number = 1; number <= 230; ++number) {
    const SpaceGroup_Record g = Group_Of(std::to_string(number));
    const std::set<Fine_Key> original = Fine_Set(g.Operators);
    SpaceGroup_Record there, back;
    // Identity.
    ASSERT_TRUE(Round_Trip(g, Unit, there, back)) << number << Symmetry_Error_Message;
    EXPECT_TRUE(Fine_Set(back.Operators) == original) << number;
    // The primitive cell of a centred lattice and back.
    const char letter = g.Lattice_Letter[0];
    if (letter != 'P') {
      ASSERT_TRUE(Round_Trip(g, Primitive_Basis(letter), there, back))
          << number << Symmetry_Error_Message;
      EXPECT_EQ(there.Lattice_Letter, "P") << number;
      EXPECT_EQ(there.Multiplicity * g.Centring_Count, g.Multiplicity) << number;
      EXPECT_EQ(back.Lattice_Letter, g.Lattice_Letter) << number;
      EXPECT_TRUE(Fine_Set(back.Operators) == original) << number;
    }
    // The cell doubled along c (rotations stay integral for all but the
    // cubic groups).
    if (number < 195) {
      ASSERT_TRUE(Round_Trip(g, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, there, back))
          << number << Symmetry_Error_Message;
      EXPECT_EQ(there.Multiplicity, 2 * g.Multiplicity) << number;
      EXPECT_TRUE(Fine_Set(back.Operators) == original) << number;
    }
  }
}

TEST(Setting_Change_Text, Labels) {
  std::string t;
  Setting_Change_Text({{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, t);
  EXPECT_EQ(t, "a'=a-b, b'=a+b, c'=c  -> Origin: (1/2,0,0)");
  Setting_Change_Text({{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, t, "IT");
  EXPECT_EQ(t, "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)");
  Int_Matrix3 r{};
  Real_Vector3 tr{};
  Invert_Symmetry_Operator({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 1.0f / 3.0f}, r, tr);
  EXPECT_EQ(Operator_To_Text(r, {0, 0, 0}), "-x+y,-x,z");
  EXPECT_NEAR(tr[2], -1.0f / 3.0f, 1e-6);
  Invert_Symmetry_Operator({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, r, tr);
  EXPECT_EQ(Symmetry_Error_Message, "Inversion Matrix Failed");
}

// ===========================================================================
// Conversion between tabulated conventions
// ===========================================================================

namespace {

// Closed modulo whole cell translations; a list whose translations are
// reduced modulo larger periods (the cells that are not lattice bases) is
// not checked this way.
bool Closed(const std::vector<Symmetry_Operator>& ops) {
  for (const Symmetry_Operator& o : ops)
    for (float x : o.Translation)
      if (x >= 1.0f) return true;
  const std::set<Fine_Key> s = Fine_Set(ops);
  std::vector<Symmetry_Operator> list;
  for (const auto& [r, t] : s) list.push_back({r, {t[0] / 144.0f, t[1] / 144.0f, t[2] / 144.0f}});
  for (const Symmetry_Operator& a : list)
    for (const Symmetry_Operator& b : list)
      if (!s.count(*Fine_Set({Operator_Product(a, b)}).begin())) return false;
  return true;
}

// Operator by operator equal modulo the lattice of the group.
bool Same_Modulo_Lattice(const SpaceGroup_Record& a, const SpaceGroup_Record& b) {
  if (a.Multiplicity != b.Multiplicity) return false;
  for (int k = 0; k < a.Multiplicity; ++k)
    if (!Same_Operator_Lattice(a.Operators[k], b.Operators[k], a.Lattice_Letter)) return false;
  return true;
}

}  // namespace

// Every path IT -> X -> Y -> IT and IT -> X -> Y -> X -> IT gives back the
// operators of the group, each modulo the group's lattice (a convention
// with a smaller cell, such as BC for a centred group, merges the centring
// copies, so the comparison is made in the IT setting); every converted
// list is closed.
TEST(Change_Setting_Tabulation, EveryPairOfConventionsRoundTrips) {
  const char* codes[] = {"IT", "ML", "KO", "BC", "ZA"};
  std::string t1, t2;
  auto convert = [&](SpaceGroup_Record& g, const char* from, const char* to) {
    Change_Setting_Tabulation(from, to, g, t1, t2);
    return !Symmetry_Error;
  };
  for (int number = 1; number <= 230; ++number) {
    const SpaceGroup_Record g = Group_Of(std::to_string(number));
    for (const char* x : codes) {
      SpaceGroup_Record gx = g;
      ASSERT_TRUE(convert(gx, "IT", x)) << number << " " << x << Symmetry_Error_Message;
      EXPECT_TRUE(Closed(gx.Operators)) << number << " " << x;
      for (const char* y : codes) {
        SpaceGroup_Record gy = gx;
        ASSERT_TRUE(convert(gy, x, y)) << number << " " << x << "->" << y << Symmetry_Error_Message;
        SpaceGroup_Record direct = g;
        convert(direct, "IT", y);
        if (std::string_view(x) != "BC" || std::string_view(y) == "BC") {
          EXPECT_TRUE(Closed(gy.Operators)) << number << " " << x << "->" << y;
          EXPECT_TRUE(Fine_Set(gy.Operators) == Fine_Set(direct.Operators))
              << number << " " << x << "->" << y;
        }
        SpaceGroup_Record back = gy;
        ASSERT_TRUE(convert(back, y, "IT"));
        EXPECT_TRUE(Same_Modulo_Lattice(back, g)) << number << " " << x << "->" << y << "->IT";
        ASSERT_TRUE(convert(gy, y, x) && convert(gy, x, "IT"));
        EXPECT_TRUE(Same_Modulo_Lattice(gy, g))
            << number << " " << x << "->" << y << "->" << x << "->IT";
      }
    }
  }
}

TEST(Change_Setting_Tabulation, CodesAndErrors) {
  SpaceGroup_Record g = Group_Of("3");
  const SpaceGroup_Record original = g;
  std::string t1, t2;
  Change_Setting_Tabulation("it", "ml", g, t1, t2);
  EXPECT_EQ(g.Setting_Type, "Changed from IT to ML");
  EXPECT_EQ(t1, "z,x,y");
  // The two-fold along b becomes the two-fold along c.
  EXPECT_EQ(g.Operator_Texts[1], "-x,-y,z");
  g = original;
  Change_Setting_Tabulation("IT", "IT", g, t1, t2);
  EXPECT_EQ(g.Setting_Type, "Changed from IT to IT");
  EXPECT_EQ(g.Operator_Texts, original.Operator_Texts);
  EXPECT_TRUE(t1.empty() && t2.empty());
  Change_Setting_Tabulation("XX", "ML", g, t1,
                            t2);  // not a convention: passes through the identity
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Operator_Texts, original.Operator_Texts);
  Change_Setting_Tabulation("i", "ML", g, t1, t2);  // the codes are two-character fields
  EXPECT_EQ(g.Setting_Type, "Changed from I  to ML");
  EXPECT_EQ(g.Operator_Texts, original.Operator_Texts);
  Change_Setting_Tabulation("IT", "XX", g, t1, t2);
  EXPECT_EQ(Symmetry_Error_Message, "Inversion Matrix Failed");
  Change_Setting_Tabulation(" ", "ML", g, t1, t2);
  EXPECT_EQ(Symmetry_Error_Message, " Blank Option");
  SpaceGroup_Record none;
  Change_Setting_Tabulation("IT", "ML", none, t1, t2);
  EXPECT_EQ(Symmetry_Error_Message, " Space Group Not Defined...");
  // A cell that is not unimodular (group 5 in the BC setting: determinant
  // 2): the centred cell becomes primitive, exactly.
  SpaceGroup_Record c2 = Group_Of("5");
  Change_Setting_Tabulation("IT", "BC", c2, t1, t2);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(t1, " z,-x+y,-x-y");
  for (const Symmetry_Operator& op : c2.Operators) {
    if (op.Rotation != Int_Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) continue;
    for (float x : op.Translation) EXPECT_FLOAT_EQ(x, 0.0f);
  }
}

// ===========================================================================
// Similar group in a transformed setting
// ===========================================================================

TEST(similar_SG, RebuildsAndFilters) {
  SpaceGroup_Record n;
  const SpaceGroup_Record pnma = Group_Of("P n m a");
  similar_SG(Unit, {0, 0, 0}, pnma, n);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(n.Group_Number, 62);
  EXPECT_TRUE(Operator_Set(n) == Operator_Set(pnma));
  EXPECT_EQ(n.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
  // An origin that gives the screw axis a quarter translation leaves a
  // subgroup: the screw is dropped by the monoclinic limits, and the
  // inversion, now at (3/8,0,0), passes the triclinic ones.
  similar_SG(Unit, {0.125f, 0, 0}, Group_Of("P 1 21/c 1"), n);
  EXPECT_EQ(n.Multiplicity, 2);
  EXPECT_EQ(n.Centrosymmetry_Code, 0);
  EXPECT_NEAR(n.Inversion_Centre[0], 0.375f, 1e-6);
  // A lattice letter given: the centring generator opens the list.
  similar_SG(Unit, {0, 0, 0}, Group_Of("C 1 2/m 1"), n, std::nullopt, "C");
  EXPECT_EQ(n.Group_Number, 12);
  EXPECT_EQ(n.Lattice_Letter, "C");
  // A Z centring is named by its standard vectors: the c axis tripled keeps
  // (1/2,1/2,0) beside thirds along c (C); the cell doubled along every
  // axis holds all halves, A and B among them (F).
  struct Named {
    const char* group;
    Real_Matrix3 m;
    const char* letter;
  } named[] = {{"C 1 2/m 1", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 3}}}, "C"},
               {"P 1 2/m 1", {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, "F"}};
  for (const Named& c : named) {
    similar_SG(c.m, {0, 0, 0}, Group_Of(c.group), n);
    ASSERT_FALSE(Symmetry_Error) << c.group << Symmetry_Error_Message;
    EXPECT_EQ(n.Lattice_Letter, c.letter) << c.group;
    EXPECT_EQ(n.Group_Number, 12) << c.group;
  }
  // On rhombohedral axes the trigonal limits drop the three-fold z,x,y: the
  // subgroup left (the two-fold along a-b with (1/2,1/2,1/2), and the
  // inversion) is named by a Hall symbol that generates it, though it is
  // not tabulated.
  similar_SG(Unit, {0, 0, 0}, Group_Of("R -3 c:R"), n);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
  EXPECT_EQ(n.Multiplicity, 4);
  EXPECT_EQ(n.Hall_Symbol, "-P 2'n");
  EXPECT_EQ(n.HM_Symbol, "Unknown");
  similar_SG({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, pnma, n);
  EXPECT_EQ(Symmetry_Error_Message, "Inversion Matrix Failed on: similar_SG");
}

// ===========================================================================
// Binary space-group block, record copy
// ===========================================================================

namespace {

std::string Temp_File(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("orbx_sg_services_" + Test_Run::Tag() + "_" + name))
      .string();
}

int Open_Stream(const std::string& path, File_Units::Status status) {
  const int unit = File_Units::Free_Unit(20, 99);
  File_Units::Open_Options o;
  o.status = status;
  o.form = File_Units::Form::Unformatted;
  o.access = File_Units::Access::Stream;
  EXPECT_EQ(File_Units::Open(unit, path, o), 0) << File_Units::Last_Error();
  return unit;
}

std::vector<char> File_Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void Write_Block(const SpaceGroup_Record& g, const std::string& path) {
  const int u = Open_Stream(path, File_Units::Status::Replace);
  Write_SpaceGroup_Binary(g, u);
  File_Units::Close(u);
}

bool Read_Block(SpaceGroup_Record& g, const std::string& path) {
  const int u = Open_Stream(path, File_Units::Status::Old);
  bool ok = false;
  Read_SpaceGroup_Binary(g, u, ok);
  File_Units::Close(u);
  return ok;
}

}  // namespace

TEST(SpaceGroup_Binary, FdmRoundTripsByteExact) {
  const SpaceGroup_Record g = Group_Of("F d -3 m");
  ASSERT_EQ(g.Multiplicity, 192);
  ASSERT_GT(g.Special_Positions.Orbit_Count, 0);
  std::size_t size = 355 + 12 * 4 + 98 * 192;
  for (int o = 0; o < g.Special_Positions.Orbit_Count; ++o)
    size += 44 + 40 * static_cast<std::size_t>(g.Special_Positions.Orbits[o].Position_Count);
  const std::string a = Temp_File("fd3m_a.bin"), b = Temp_File("fd3m_b.bin");
  Write_Block(g, a);
  const std::vector<char> first = File_Bytes(a);
  EXPECT_EQ(first.size(), size);
  EXPECT_EQ(std::string(first.data() + 4, 20), "F d -3 m            ");
  EXPECT_EQ(first[161], 'F');
  SpaceGroup_Record r;
  ASSERT_TRUE(Read_Block(r, a));
  EXPECT_EQ(r.Multiplicity, 192);
  EXPECT_EQ(r.Operator_Texts, g.Operator_Texts);
  EXPECT_EQ(r.Hall_Symbol, g.Hall_Symbol);
  EXPECT_EQ(r.Special_Positions.Orbits[0].Positions[0], g.Special_Positions.Orbits[0].Positions[0]);
  EXPECT_EQ(r.Special_Positions.Orbits[0].Orbit_Multiplicity, 0);  // not in the file
  EXPECT_TRUE(r.Generators_Text.empty());
  for (int k = 0; k < 192; ++k) EXPECT_TRUE(Operators_Equal(r.Operators[k], g.Operators[k])) << k;
  Write_Block(r, b);
  EXPECT_EQ(File_Bytes(b), first);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

// Texts of the record are blank-padded; a field never set, as in a record
// just reset, is NUL bytes, and reads back empty.
TEST(SpaceGroup_Binary, FieldsNeverSetAreNulBytes) {
  const std::string a = Temp_File("reset.bin");
  SpaceGroup_Record g;
  Reset_SpaceGroup_Record(g);
  Write_Block(g, a);
  const std::vector<char> bytes = File_Bytes(a);
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(std::string(bytes.data() + 4, 20), std::string(20, '\0'));
  SpaceGroup_Record r;
  ASSERT_TRUE(Read_Block(r, a));
  EXPECT_TRUE(r.Hall_Symbol.empty());
  // A set field keeps its blanks, a blank one too (P n m a's setting note,
  // bytes 62 to 66; the crystal system of a group built in mode FIX).
  Write_Block(Group_Of("P 1"), a);
  EXPECT_EQ(std::string(File_Bytes(a).data() + 4, 20), "P 1" + std::string(17, ' '));
  Write_Block(Group_Of("P n m a"), a);
  EXPECT_EQ(std::string(File_Bytes(a).data() + 62, 5), std::string(5, ' '));
  SpaceGroup_Record fix;
  Set_SpaceGroup("  ", fix, std::vector<std::string>{"x,y,z", "-x,-y,z"}, 2, "FIX");
  ASSERT_TRUE(fix.Crystal_System.empty());
  Write_Block(fix, a);
  EXPECT_EQ(std::string(File_Bytes(a).data() + 40, 12), std::string(12, ' '));
  std::filesystem::remove(a);
}

// Each way of building a group leaves some texts unset: they stay NUL bytes
// in the block while every other text, blank or not, is blank-padded, and
// both read back as they were, so a block read is written again byte for
// byte.
TEST(SpaceGroup_Binary, TextsABuildLeavesUnsetStayNulBytes) {
  struct Field {
    std::size_t offset, width;
    const char* text;  // nullptr: NUL bytes; "" a field set blank
  };
  constexpr std::size_t hm = 4, hall = 24, system = 40, choice = 62, type = 67;
  auto build = [](const char* symbol, const char* mode = nullptr) {
    return [=] {
      SpaceGroup_Record g;
      if (mode)
        Set_SpaceGroup(symbol, g, mode);
      else
        Set_SpaceGroup(symbol, g);
      EXPECT_FALSE(Symmetry_Error) << symbol << ": " << Symmetry_Error_Message;
      return g;
    };
  };
  struct Case {
    const char* what;
    std::function<SpaceGroup_Record()> group;
    std::vector<Field> fields;
  } cases[] = {
      // A Hall symbol of no tabulated setting: no H-M symbol, no setting note.
      {"Hall symbol",
       build("P 2 (1 0 0)"),
       {{hm, 20, nullptr},
        {hall, 16, "P 2 (1 0 0)"},
        {choice, 5, nullptr},
        {type, 90, "Generated from Hall symbol"}}},
      {"mode HAL",
       build("P 2 (1 0 0)", "HAL"),
       {{hm, 20, nullptr}, {hall, 16, "P 2 (1 0 0)"}, {choice, 5, nullptr}}},
      // An H-M symbol of no tabulated setting: no Hall symbol, no note.
      {"H-M symbol",
       build("P 2/m 2/m 2/m"),
       {{hm, 20, "P 2/m 2/m 2/m"}, {hall, 16, nullptr}, {choice, 5, nullptr}}},
      {"mode HMS with a choice",
       build("P 2/m 2/m 2/m:1", "HMS"),
       {{hm, 20, "P 2/m 2/m 2/m:1"}, {hall, 16, nullptr}, {choice, 5, nullptr}}},
      // The setting change never writes the setting note.
      {"copy of a setting change",
       [] {
         NonConv_SpaceGroup_Record n;
         Setting_Change_NonConv(Unit, {0, 0, 0}, Group_Of("P 1 21/c 1"), n);
         SpaceGroup_Record g;
         Copy_NonConv_SpaceGroup(n, g);
         EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message;
         return g;
       },
       {{hall, 16, "From:-P 2ybc"}, {system, 12, "Monoclinic"}, {choice, 5, nullptr}}},
      // Texts set blank stay blanks.
      {"tabulated",
       build("P n m a"),
       {{hm, 20, "P n m a"}, {hall, 16, "-P 2ac 2n"}, {choice, 5, ""}}},
      {"number", build("14"), {{hall, 16, "-P 2ybc"}, {choice, 5, "b1"}}},
      {"generators",
       [] {
         SpaceGroup_Record g;
         Set_SpaceGroup(" ", g, std::vector<std::string>{"-x,y+1/2,-z", "-x,-y,-z"}, 2, "GEN");
         return g;
       },
       {{hall, 16, "-P 2yb"}, {choice, 5, "b"}}},
      {"mode FIX",
       [] {
         SpaceGroup_Record g;
         Set_SpaceGroup(" ", g, std::vector<std::string>{"x,y,z", "-x,-y,z"}, 2, "FIX");
         return g;
       },
       {{hm, 20, "unknown"}, {system, 12, ""}}},
  };
  const std::string a = Temp_File("unset_a.bin"), b = Temp_File("unset_b.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write_Block(c.group(), a);
    const std::vector<char> bytes = File_Bytes(a);
    for (const Field& f : c.fields) {
      ASSERT_GE(bytes.size(), f.offset + f.width);
      std::string expected(f.width, f.text ? ' ' : '\0');
      if (f.text) expected.replace(0, std::strlen(f.text), f.text);
      EXPECT_EQ(std::string(bytes.data() + f.offset, f.width), expected) << "at " << f.offset;
    }
    SpaceGroup_Record r;
    ASSERT_TRUE(Read_Block(r, a));
    Write_Block(r, b);
    EXPECT_EQ(File_Bytes(b), bytes);
  }
  // A reference text of an orbit is never set by the constructor; one that
  // another writer left blank stays blank.
  Write_Block(Group_Of("P 21/c"), a);
  std::vector<char> bytes = File_Bytes(a);
  const std::size_t reference = 351 + 12 + 98 * 4 + 4 + 4;
  EXPECT_EQ(std::string(bytes.data() + reference, 40), std::string(40, '\0'));
  std::fill_n(bytes.begin() + reference, 40, ' ');
  std::ofstream(a, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  SpaceGroup_Record r;
  ASSERT_TRUE(Read_Block(r, a));
  Write_Block(r, b);
  EXPECT_EQ(File_Bytes(b), bytes);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

TEST(SpaceGroup_Binary, SizeAndDamagedFiles) {
  const std::string a = Temp_File("p1.bin");
  Write_Block(Group_Of("P 1"), a);
  const std::vector<char> bytes = File_Bytes(a);
  EXPECT_EQ(bytes.size(), 465u);
  // Cut inside the operator list: header and arrays at the counts read.
  const SpaceGroup_Record g = Group_Of("P 1 21/c 1");
  Write_Block(g, a);
  std::vector<char> full = File_Bytes(a);
  std::filesystem::resize_file(a, 327 + 12 + 98 + 40);
  SpaceGroup_Record r;
  EXPECT_FALSE(Read_Block(r, a));
  EXPECT_EQ(r.Group_Number, 14);
  EXPECT_EQ(r.Multiplicity, 4);
  EXPECT_EQ(r.Operators.size(), 4u);
  EXPECT_EQ(r.Operator_Texts[0], "x,y,z");
  // A count that no record holds is refused, not allocated.
  full[319 + 12] = '\x7f';
  full[322 + 12] = '\x7f';
  {
    std::ofstream(a, std::ios::binary)
        .write(full.data(), static_cast<std::streamsize>(full.size()));
  }
  EXPECT_FALSE(Read_Block(r, a));
  EXPECT_TRUE(r.Operators.empty());
  std::filesystem::remove(a);
}

TEST(SpaceGroup_Binary, NegativeCountsMarkADamagedBlock) {
  // P 21/c: N = 1, M = 4, special positions; each count of the block made
  // negative, as a damaged file may hold it.
  const SpaceGroup_Record g = Group_Of("P 21/c");
  ASSERT_EQ(g.Centring_Count, 1);
  ASSERT_EQ(g.Multiplicity, 4);
  ASSERT_GT(g.Special_Positions.Orbit_Count, 0);
  const std::string a = Temp_File("p21c_negative.bin");
  Write_Block(g, a);
  const std::vector<char> intact = File_Bytes(a);
  const std::size_t n = 164, m = 319 + 12, k = 351 + 12 + 98 * 4, p = k + 4;
  for (const std::size_t offset : {n, m, k, p})
    for (const std::uint32_t value : {0x80000000u, 0xffffffffu}) {
      std::vector<char> bytes = intact;
      for (std::size_t b = 0; b < 4; ++b) bytes[offset + b] = static_cast<char>(value >> (8 * b));
      std::ofstream(a, std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      SpaceGroup_Record r;
      EXPECT_FALSE(Read_Block(r, a)) << offset << " " << value;
    }
  // The block as written still reads.
  std::ofstream(a, std::ios::binary)
      .write(intact.data(), static_cast<std::streamsize>(intact.size()));
  SpaceGroup_Record r;
  EXPECT_TRUE(Read_Block(r, a));
  EXPECT_EQ(r.Special_Positions.Orbit_Count, g.Special_Positions.Orbit_Count);
  std::filesystem::remove(a);
}

TEST(Copy_NonConv_SpaceGroup, IntegralRotationsOnly) {
  NonConv_SpaceGroup_Record n;
  Setting_Change_NonConv(Unit, {0, 0, 0}, Group_Of("P 1 21/c 1"), n);
  SpaceGroup_Record g;
  n.Operators[1].Rotation[0][0] = -0.996f;
  Copy_NonConv_SpaceGroup(n, g);
  ASSERT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Operators[1].Rotation[0][0], -1);
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Special_Positions.Orbit_Count, 0);
  for (float bad : {0.994f, 0.006f, 1.5f}) {
    n.Operators[1].Rotation[0][1] = bad;
    Copy_NonConv_SpaceGroup(n, g);
    EXPECT_TRUE(Symmetry_Error) << bad;
    EXPECT_EQ(Symmetry_Error_Message, "No copy was possible for SpgN to Spg ");
    EXPECT_EQ(g.Multiplicity, 0);
  }
}

// ===========================================================================
// Displacement-parameter constraints
// ===========================================================================

TEST(Aniso_Symmetry_Constraints, RotationsNoSiteHas) {
  // Elements beyond any rotation, or equations beyond exact 64-bit
  // fractions: every component undetermined, with the message.
  for (const Int_Matrix3& r : {Int_Matrix3{{{2000, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                               Int_Matrix3{{{30, 7, 1}, {5, 31, 9}, {2, 3, 29}}}}) {
    std::array<int, 6> code{};
    std::array<float, 6> mult{};
    Aniso_Symmetry_Constraints(r, code, mult);
    EXPECT_EQ(Symmetry_Error_Message, "Symmetry relations in B Factors are wrong! ");
    EXPECT_EQ(code, (std::array<int, 6>{-1, -1, -1, -1, -1, -1}));
  }
}

TEST(Aniso_Symmetry_Constraints, SingleRotations) {
  struct Case {
    const char* op;
    std::array<int, 6> code;
    std::array<float, 6> mult;
  } cases[] = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"-x,y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 1, 0}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},       // b13 = b23 = 0
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},        // chains to their root
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},  // hexagonal axes
      {"y,x,z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::array<int, 6> code{};
    std::array<float, 6> mult{};
    Aniso_Symmetry_Constraints_Text(c.op, code, mult);
    EXPECT_FALSE(Symmetry_Error) << c.op;
    EXPECT_EQ(code, c.code) << c.op;
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(mult[k], c.mult[k]) << c.op << " " << k;
  }
}

namespace {

// b -> R b R^T on the six components, computed from the tensor.
std::array<double, 6> Transformed(const Int_Matrix3& R, const std::array<double, 6>& b) {
  const double t[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
  double u[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) u[i][j] += R[i][k] * t[k][l] * R[j][l];
  return {u[0][0], u[1][1], u[2][2], u[0][1], u[0][2], u[1][2]};
}

}  // namespace

// For every special position of the tables: the site-symmetry operators
// found numerically, the constraints derived from them, and a check that
// (a) every tensor the constraints allow is invariant and (b) the number of
// free components is the dimension of the invariant tensors (the trace of
// the average of the site-symmetry maps).
TEST(Aniso_Symmetry_Constraints, EveryWyckoffSite) {
  ORBX_Group_Tables::Fill_Wyckoff_Table();
  int sites = 0;
  for (const auto& w : ORBX_Group_Tables::Wyckoff_Table()) {
    SpaceGroup_Record g;
    Set_SpaceGroup(w.Setting_Symbol, g);
    ASSERT_FALSE(Symmetry_Error) << w.Setting_Symbol;
    for (int o = 0; o < w.Orbit_Count; ++o) {
      Int_Matrix3 r{};
      Real_Vector3 t{};
      Parse_Operator_Text(w.Representatives[o], 1, r, &t, false);
      Real_Vector3 x = Apply_Symmetry_Op({r, t}, {0.1317f, 0.2711f, 0.3823f});
      for (float& c : x) c -= std::floor(c);
      int n = 0;
      std::vector<int> ind;
      std::vector<Real_Vector3> tr;
      Point_Stabilizer_Ops(x, g, n, ind, tr);
      std::vector<Int_Matrix3> rots;
      for (int k : ind) rots.push_back(g.Operators[k - 1].Rotation);
      std::array<int, 6> code{};
      std::array<float, 6> mult{};
      Aniso_Symmetry_Constraints(rots, code, mult);
      ASSERT_FALSE(Symmetry_Error) << w.Setting_Symbol << " " << w.Representatives[o];
      // (a) a tensor of the constrained form.
      const std::array<double, 6> free = {1.3, 0.7, 2.1, 0.37, -0.23, 0.11};
      std::array<double, 6> b{};
      int free_count = 0;
      for (int k = 0; k < 6; ++k) {
        b[k] = mult[k] * free[code[k] - 1];
        if (code[k] == k + 1 && mult[k] == 1.0f) ++free_count;
        if (code[k] != k + 1) {
          EXPECT_TRUE(code[code[k] - 1] == code[k] && mult[code[k] - 1] == 1.0f) << "chain";
        }
      }
      for (const Int_Matrix3& R : rots) {
        const std::array<double, 6> c = Transformed(R, b);
        for (int k = 0; k < 6; ++k)
          EXPECT_NEAR(c[k], b[k], 1e-5) << w.Setting_Symbol << " " << w.Representatives[o];
      }
      // (b) the dimension of the invariant tensors.
      double trace = 0.0;
      for (int q = 0; q < 6; ++q) {
        std::array<double, 6> e{};
        e[q] = 1.0;
        for (const Int_Matrix3& R : rots)
          trace += Transformed(R, e)[q] / static_cast<double>(rots.size());
      }
      EXPECT_NEAR(trace, free_count, 1e-9) << w.Setting_Symbol << " " << w.Representatives[o];
      ++sites;
    }
  }
  EXPECT_GT(sites, 1000);
}

// ===========================================================================
// Operator line, operator and position texts
// ===========================================================================

namespace {

std::vector<std::string> Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

TEST(Write_Operator_Symbols, TabulatedNames) {
  struct Case {
    bool hexagonal;
    int n;
    Int_Matrix3 w;
    Real_Vector3 t;
    float phase;
    bool long_form;
    std::vector<std::string> lines;
  } cases[] = {
      {false,
       1,
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
       {0, 0, 0},
       0.5f,
       true,
       {"   1 ::   1 ::  h1 :: x,y,z :: { x, y, z|  0   0   0 }",
        "      ( 1): ( Mx, My, Mz) MPhas:       0.5000"}},
      {false,
       13,
       {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
       {0, 0, 0},
       0.0f,
       false,
       {"  13 ::   2 ( x, x, 0) :: h16 :: y,x,-z :: { y, x,-z|  0   0   0 }"}},
      // Minus a tabulated rotation: the improper half (cubic 25..48); only
      // the tabulated translations (not 0.1, not 1.5) reach the braces.
      {false,
       25,
       {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
       {0.5f, 0.1f, 1.5f},
       -0.25f,
       true,
       {"  25 ::  -1 :: h25 :: -x+1/2,-y+1/10,-z+3/2 :: {-x,-y,-z| 1/2}",
        "      (25): (-Mx,-My,-Mz) MPhas:      -0.2500"}},
      // Hexagonal axes: the 6/mmm table, moments in 19 characters, the
      // improper half 13..24.
      {true,
       3,
       {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},
       {0, 0, 1.0f / 3.0f},
       1.5f,
       true,
       {"   3 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}",
        "      ( 3): (   -My, Mx-My, Mz) MPhas:       1.5000"}},
      {true,
       15,
       {{{0, 1, 0}, {-1, 1, 0}, {0, 0, -1}}},
       {0, 0, 0},
       0.0f,
       false,
       {"  15 :: -3+ ( 0, 0, z) :: h15 :: y,-x+y,-z :: {   y,-x+y,-z|  0   0   0 }"}},
  };
  const std::string path = Temp_File("symbols.txt");
  for (const Case& c : cases) {
    const int u = File_Units::Free_Unit(20, 99);
    ASSERT_EQ(File_Units::Open(u, path, {File_Units::Status::Replace}), 0);
    Hexagonal_Axes_Flag = c.hexagonal;
    Write_Operator_Symbols(u, c.n, c.w, c.t, c.phase, c.long_form);
    EXPECT_FALSE(Symmetry_Error) << c.n;
    File_Units::Close(u);
    EXPECT_EQ(Lines_Of(path), c.lines);
  }
  // A rotation of the other table: the message, and the lines still written.
  const int u = File_Units::Free_Unit(20, 99);
  ASSERT_EQ(File_Units::Open(u, path, {File_Units::Status::Replace}), 0);
  Hexagonal_Axes_Flag = false;
  Write_Operator_Symbols(u, 2, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 0}, 0.0f, false);
  EXPECT_EQ(Symmetry_Error_Message,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space "
            "group P m -3 m");
  Hexagonal_Axes_Flag = true;
  Write_Operator_Symbols(u, 2, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 0}, 0.0f, false);
  EXPECT_EQ(Symmetry_Error_Message,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space "
            "group P 6/m m m");
  Hexagonal_Axes_Flag = false;
  File_Units::Close(u);
  EXPECT_EQ(Lines_Of(path).size(), 2u);
  std::filesystem::remove(path);
}

TEST(Operator_Texts, ProductsCodesAndOrbits) {
  std::string p;
  Operator_Product_Text("-x,-y,z", "x+1/2,y,-z", p);
  EXPECT_EQ(p, "-x+1/2,-y,-z");
  Operator_Product_Text("-x,-y,z", "x+1/2,y,-z", p, false);
  EXPECT_EQ(p, "-x-1/2,-y,-z");
  Operator_Product_Text("x,y,z", "-y+1/2,x-y+1/3,z+1/6", p);  // not cut to the first text
  EXPECT_EQ(p, "-y+1/2,x-y+1/3,z+1/6");

  struct Code_Case {
    int n;
    Real_Vector3 t;
    const char* code;
  } codes[] = {{1, {0, 0, 0}, ""},
               {1, {1, 0, 0}, "_1.655"},
               {12, {0, 0, 0}, "_12"},
               {0, {1, 1, 1}, ""},
               {3, {1, 0, -1}, "_3.654"},
               {2, {5, 0, 0}, "_2.*55"},
               {2, {1e30f, -1e30f, 0}, "_2.**5"},
               {1000, {0, 0, 0}, "_***"}};
  for (const Code_Case& c : codes) {
    std::string s = "junk";
    Symmetry_Code_Text(c.n, c.t, s);
    EXPECT_EQ(s, c.code);
    if (*c.code) {  // read back by the label reader
      int n = 0;
      Real_Vector3 t{};
      Parse_Symmetry_Code("O1" + s, n, t);
      if (s.find('*') == std::string::npos) {
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(t, c.t);
      }
    }
  }

  int count = 0;
  std::vector<std::string> list;
  Position_Orbit_Texts(Group_Of("P -1"), "0,0,0", count, list);
  EXPECT_EQ(count, 1);
  Position_Orbit_Texts(Group_Of("P 1 2/m 1"), "x,y,z", count, list);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(list, (std::vector<std::string>{"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}));
  Position_Orbit_Texts(Group_Of("C 1 2/m 1"), "1/4,1/4,0", count, list);
  EXPECT_EQ(count, 2);
  Position_Orbit_Texts(Group_Of("C 1 2/m 1"), " ", count, list);
  EXPECT_EQ(count, 0);
}
