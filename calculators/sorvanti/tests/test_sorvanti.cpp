// Sorvanti's groups, settings, cells and reports against gemmi, numpy and
// spglib (tools/calculators/sorvanti_reference.py).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "calculators/sorvanti/sorvanti.h"
#include "calculators/test_support/calculator_test_support.h"
#include "reflections_patterns/orbx_hkl.h"
#include "reflections_patterns/tests/support/condition_lines.h"
#include "text_math/kit_text.h"

using namespace Sorvanti;

namespace {

// One reference group, gathered from several records of the data file: the "case" record gives the
// three texts, and the "labels", "op", "absent" and "orbit" records after it fill in the rest.
struct Case {
  std::string name, given, setting;
  // The group's lattice translations, crystal system, centre and order.
  int translations = 0;
  std::string system;
  bool centric = false;
  int order = 0;
  // The rotation row by row with the translation in millionths. Integer keys let two sets of
  // operators be compared exactly and without regard to their order, which floating translations
  // such as 1/3 would not allow.
  std::set<std::pair<std::array<int, 9>, std::array<long, 3>>> ops;
  std::set<std::array<int, 3>> absent;
  std::vector<std::array<double, 3>> orbit;
};

// One site of a group: k is its place counted from the first letter, mult its multiplicity, and
// rep the text of the representative as the report should print it.
struct Wyckoff_Line {
  std::string symbol, rep, letter;
  int k, mult;
};

// The whole data file in memory. A metrics row is flat, so the tests reach its parts by offset:
// cell at 0, G at 6, GR at 15, reciprocal cell at 24, V at 30 and 1/V at 31.
struct Reference {
  std::vector<Case> cases;
  std::vector<Wyckoff_Line> wyckoff;
  std::vector<std::vector<double>> metrics;  // cell 6, G 9, GR 9, recip 6, V, 1/V
};

// Empty pieces between two separators are kept, but a separator at the very end adds none: "a||b"
// gives three pieces, "a|" gives one, and an empty text gives none. A report's closing newline
// would therefore not show up as an extra line.
std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> v;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, c);) v.push_back(p);
  return v;
}

// Brings a translation into one cell as an integer: -0.25 becomes 0.75, then 750000. The last
// remainder folds a value that rounds up to a whole cell back to zero, as 0.9999999 gives 1000000
// and then 0. The shift by one serves values down to -1; below that fmod gives a negative result.
long Millionths(double t) { return std::lround(std::fmod(t + 1.0, 1.0) * 1.0e6) % 1000000; }

// The file is read on the first call and kept for the life of the program, so the references that
// the tests hold into it stay valid.
const Reference& Ref() {
  static const Reference r = [] {
    Reference ref;
    std::ifstream in(Calculator_Test::Data("sorvanti_reference.txt"));
    for (std::string line; std::getline(in, line);) {
      // A record is a keyword, one blank and its data. The blank is required: without it the next
      // substr would start past the end of the line and throw.
      const std::string kind = line.substr(0, line.find(' '));
      const std::string rest = line.substr(kind.size() + 1);
      std::istringstream v(rest);
      if (kind == "case") {
        const auto p = Split(rest, '|');
        // Starts a new group. The records that follow write to cases.back(), so they must come
        // after their "case" line. The setting has to be written out even when it changes nothing,
        // since Split would drop an empty last piece and p[2] would not exist.
        ref.cases.push_back({p[0], p[1], p[2], 0, "", false, 0, {}, {}, {}});
      } else if (kind == "labels") {
        int centric = 0;
        v >> ref.cases.back().translations >> ref.cases.back().system >> centric >>
            ref.cases.back().order;
        ref.cases.back().centric = centric == 1;
      } else if (kind == "op") {
        std::array<int, 9> R{};
        std::array<double, 3> t{};
        for (int& x : R) v >> x;
        for (double& x : t) v >> x;
        ref.cases.back().ops.insert({R, {Millionths(t[0]), Millionths(t[1]), Millionths(t[2])}});
      } else if (kind == "absent") {
        std::array<int, 3> h{};
        v >> h[0] >> h[1] >> h[2];
        ref.cases.back().absent.insert(h);
      } else if (kind == "orbit") {
        std::array<double, 3> x{};
        v >> x[0] >> x[1] >> x[2];
        ref.cases.back().orbit.push_back(x);
      } else if (kind == "wyckoff") {
        const auto p = Split(rest, '|');
        // The order in the file differs from the order in the struct: symbol, k, representative,
        // letter, multiplicity.
        ref.wyckoff.push_back({p[0], p[2], p[3], std::stoi(p[1]), std::stoi(p[4])});
      } else if (kind == "metric") {
        std::vector<double> m;
        // The bars between the blocks of numbers are skipped, which leaves one flat row.
        for (std::string w; v >> w;)
          if (w != "|") m.push_back(std::stod(w));
        ref.metrics.push_back(m);
      }
    }
    return ref;
  }();
  return r;
}

// The name decides how the text is read: a case whose name begins with "generators" holds
// generators, the others a symbol. The setting is applied last, to the group just built. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
Sorvanti_State Built(const Case& c) {
  Sorvanti_State s;
  std::string message;
  if (c.name.rfind("generators", 0) == 0) {
    bool blank = false;
    EXPECT_TRUE(Build_From_Generators(c.given, s, message, blank)) << message;
  } else {
    EXPECT_TRUE(Build_From_Symbol(c.given, s, message)) << message;
  }
  EXPECT_TRUE(Apply_Setting(c.setting, s, message)) << message;
  return s;
}

std::vector<std::string> Lines_Of(const std::string& text) { return Split(text, '\n'); }

}  // namespace

TEST(Sorvanti, OperatorsAbsencesAndOrbitsEqualTheReferenceInTheSetting) {
  // A data file that cannot be opened gives an empty list, and the loop below would then pass
  // without checking anything.
  ASSERT_EQ(Ref().cases.size(), 18u);
  for (const Case& c : Ref().cases) {
    SCOPED_TRACE(c.name);
    const Sorvanti_State s = Built(c);
    const auto& g = s.Current_Group;
    EXPECT_EQ(s.Setting_Changed, c.setting != "a,b,c;0,0,0");
    std::set<std::pair<std::array<int, 9>, std::array<long, 3>>> ops;
    for (int i = 0; i < g.Multiplicity; ++i) {
      const auto& op = g.Operators[static_cast<std::size_t>(i)];
      std::array<int, 9> R{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) R[3 * a + b] = op.Rotation[a][b];
      ops.insert({R,
                  {Millionths(op.Translation[0]), Millionths(op.Translation[1]),
                   Millionths(op.Translation[2])}});
    }
    // Compared apart from the sets, because a set would hide an operator listed twice.
    EXPECT_EQ(static_cast<std::size_t>(g.Multiplicity), c.ops.size());
    EXPECT_EQ(ops, c.ops);
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          // The cube from -4 to 4 holds 729 triples; without the origin, 728 reflections are
          // compared.
          if (h == 0 && k == 0 && l == 0) continue;
          EXPECT_EQ(ORBX_Hkl::Hkl_Absent({h, k, l}, g), c.absent.count({h, k, l}) == 1)
              << h << " " << k << " " << l;
        }
    // The labels of the group: its lattice translations (those that the
    // products of generators add among them), its crystal system and the
    // reduced set, one operator per coset of the translations and the
    // centre.
    EXPECT_EQ(g.Centring_Count, c.translations);
    EXPECT_EQ(ORBX_Kit::Trim(g.Crystal_System), c.system);
    EXPECT_EQ(g.Multiplicity, c.order);
    // The translations count the zero one too, so a primitive group has 1. An order of 96 with 2
    // translations and a centre leaves 96 / (2 * 2) = 24.
    EXPECT_EQ(g.Reduced_Count, c.order / (c.translations * (c.centric ? 2 : 1)));
    EXPECT_EQ(g.Centrosymmetry_Code != 1, c.centric);
    // The reflection conditions reported forbid exactly the absences.
    const auto forbidden = Test_Support::Forbidden_By(Lines_Of(Extinctions_Text(g)), 4);
    // The conditions are expanded over indices up to 4, the range of the loop above; both have to
    // agree with the range of the reference's absences for the sets to be equal.
    std::set<std::array<int, 3>> absent(forbidden.begin(), forbidden.end());
    EXPECT_EQ(absent, c.absent);
    std::string text;
    ASSERT_TRUE(Orbit_Text(g, "0.1234, 0.2345, 0.3456", text));
    const auto lines = Lines_Of(text);
    // Three heading lines come before the positions, so the line with index 3 carries the serial
    // number 1.
    ASSERT_EQ(lines.size(), 3 + c.orbit.size());
    EXPECT_EQ(lines[0], "  Equivalent positions of the atom provided in Orbit of an Atom");
    std::set<std::array<long, 3>> got, want;
    for (std::size_t i = 3; i < lines.size(); ++i) {
      EXPECT_EQ(std::stoi(lines[i].substr(0, 3)), static_cast<int>(i - 2));
      std::array<double, 3> x{};
      std::istringstream(lines[i].substr(5)) >> x[0] >> x[1] >> x[2];
      // The division by 10 drops the sixth decimal, so coordinates that differ within the same ten
      // millionths compare equal. Whole cells are removed first, so a position may be given in a
      // different cell.
      got.insert({Millionths(x[0]) / 10, Millionths(x[1]) / 10, Millionths(x[2]) / 10});
    }
    for (const auto& x : c.orbit)
      want.insert({Millionths(x[0]) / 10, Millionths(x[1]) / 10, Millionths(x[2]) / 10});
    EXPECT_EQ(got, want);
  }
}

TEST(Sorvanti, WyckoffLettersEqualSpglibsForAnAtomPlacedThere) {
  std::map<std::string, std::vector<Wyckoff_Line>> by_group;
  for (const auto& w : Ref().wyckoff) by_group[w.symbol].push_back(w);
  ASSERT_EQ(by_group.size(), 5u);
  for (const auto& [symbol, sites] : by_group) {
    SCOPED_TRACE(symbol);
    Sorvanti_State s;
    std::string message;
    ASSERT_TRUE(Build_From_Symbol(symbol, s, message)) << message;
    const auto lines = Lines_Of(Wyckoff_Text(s.Current_Group));
    // A lower bound, since a position with many representatives runs over several lines.
    ASSERT_GE(lines.size(), 2 + sites.size());
    EXPECT_EQ(
        lines[1],
        "    Multp    Site           Representative Coordinates (centring translations excluded)");
    // Positions from the last letter to the first, each on its first line
    // with its multiplicity (columns 5-7), letter (15) and representative (30).
    std::vector<std::string> firsts;
    // Index 14 is column 15, the letter's. Continuation lines are blank there, and the length is
    // tested first so that short lines are not read past their end.
    for (std::size_t i = 2; i < lines.size(); ++i)
      if (lines[i].size() > 14 && lines[i][14] != ' ') firsts.push_back(lines[i]);
    ASSERT_EQ(firsts.size(), sites.size());
    for (const auto& w : sites) {
      // The report runs from the last letter back, while k counts from the first: with three
      // sites, k = 1 is firsts[2] and k = 3 is firsts[0].
      const std::string& line = firsts[sites.size() - static_cast<std::size_t>(w.k)];
      EXPECT_EQ(line.substr(14, 1), w.letter) << w.rep;
      EXPECT_EQ(std::stoi(line.substr(4, 3)), w.mult) << w.rep;
      EXPECT_EQ(line.substr(29, w.rep.size()), w.rep);
    }
  }
}

TEST(Sorvanti, WyckoffLayoutOfAPositionWithFourRepresentatives) {
  Sorvanti_State s;
  std::string message;
  ASSERT_TRUE(Build_From_Symbol("P 21/c", s, message));
  const auto lines = Lines_Of(Wyckoff_Text(s.Current_Group));
  // 2d: 1/2,0,1/2 and 1/2,1/2,0 on one line: multiplicity in columns 5-7,
  // the letter in 15, the representatives from 30 and 50.
  EXPECT_EQ(lines[2], "      2       d" + std::string(14, ' ') + "1/2,0,1/2" +
                          std::string(11, ' ') + "1/2,1/2,0");
  EXPECT_EQ(lines[0], "Special Wyckoff Positions for P 21/c");
  ASSERT_TRUE(Build_From_Symbol("I a -3 d", s, message));
  // A reference into the state, so s must not be built again while the loop below uses it.
  const auto& w = s.Current_Group.Special_Positions;
  const auto cubic = Lines_Of(Wyckoff_Text(s.Current_Group));
  // From the last position to the first, (count + 2) / 3 lines each, only
  // the first with multiplicity and letter.
  std::size_t at = 2;
  for (int k = w.Orbit_Count; k >= 1; --k) {
    const auto& o = w.Orbits[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE(k);
    ASSERT_LT(at, cubic.size());
    EXPECT_EQ(std::stoi(cubic[at].substr(4, 3)), o.Orbit_Multiplicity);
    EXPECT_EQ(cubic[at][14], "abcdefg"[k - 1]);
    // The rounded-up quotient gives the lines of a position at three representatives a line: 3
    // take one line, 4 take two. The loop starts at 1 because the first line has been checked
    // above.
    for (int i = 1; i < (o.Position_Count + 2) / 3; ++i)
      EXPECT_EQ(cubic[at + static_cast<std::size_t>(i)].substr(0, 29), std::string(29, ' '));
    at += static_cast<std::size_t>((o.Position_Count + 2) / 3);
  }
  // The lines counted this way must use up the report, so a surplus line at its end fails too.
  EXPECT_EQ(at, cubic.size());
}

TEST(Sorvanti, MetricsEqualNumpysTensorsAndGemmisReciprocalCell) {
  for (const auto& m : Ref().metrics) {
    SCOPED_TRACE(m[0]);
    Sorvanti_State s;
    std::string message, setting_message;
    const std::string axes =
        std::to_string(m[0]) + " " + std::to_string(m[1]) + " " + std::to_string(m[2]);
    const std::string angles =
        std::to_string(m[3]) + " " + std::to_string(m[4]) + " " + std::to_string(m[5]);
    ASSERT_TRUE(Build_Cell(axes, angles, "a,b,c ;  0,0,0", s, message, setting_message)) << message;
    const auto lines = Lines_Of(Cell_Metrics_Text(s.Current_Cell));
    // GD rows: lines 12-14 (after the blank lines of the report).
    ASSERT_EQ(lines[11], "                   GD                                       GR");
    for (int i = 0; i < 3; ++i) {
      // One printed row holds three numbers of GD and then three of GR. Both loops read from the
      // same stream, so their order matters.
      std::istringstream row(lines[12 + i]);
      for (int j = 0; j < 3; ++j) {
        double gd = 0;
        row >> gd;
        // The tolerance is relative above 1 and absolute below it: 0.0025 for an element of 25,
        // 0.0001 for a zero.
        EXPECT_NEAR(gd, m[6 + 3 * i + j], 1.0e-4 * std::max(1.0, std::fabs(m[6 + 3 * i + j])));
      }
      for (int j = 0; j < 3; ++j) {
        double gr = 0;
        row >> gr;
        EXPECT_NEAR(gr, m[15 + 3 * i + j], 2.0e-6);
      }
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.Current_Cell.recip_lengths[i], m[24 + i], 1e-6);
      EXPECT_NEAR(s.Current_Cell.recip_angles[i], m[27 + i], 1e-3);
    }
    EXPECT_NEAR(s.Current_Cell.volume, m[30], 1e-3);
    EXPECT_NEAR(s.Current_Cell.recip_volume, m[31], 1e-8);
  }
}

TEST(Sorvanti, CubicCellReportLines) {
  Sorvanti_State s;
  std::string message, setting_message;
  // An empty setting leaves the cell as given. The expected figures follow from the edge of 5:
  // volume 125, a* = 1/5 = 0.2, GD = 25 and GR = 0.2 * 0.2 = 0.04.
  ASSERT_TRUE(Build_Cell("5 5 5", "90 90 90", "", s, message, setting_message));
  const std::string text = Cell_Metrics_Text(s.Current_Cell);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const auto lines = Lines_Of(text);
  EXPECT_EQ(lines[0], " => Direct cell parameters:");
  EXPECT_EQ(lines[1], "         a =       5.0000      b =       5.0000      c =       5.0000");
  EXPECT_EQ(lines[3], "                        Direct Cell Volume =     125.0000");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[6], "         a*=     0.200000      b*=     0.200000      c*=     0.200000");
  EXPECT_EQ(lines[12],
            "     25.0000      0.0000      0.0000          0.040000    0.000000    0.000000");
  // A setting doubling c doubles the cell.
  ASSERT_TRUE(Build_Cell("5 5 5", "90 90 90", "a,b,2c;0,0,0", s, message, setting_message));
  // With c doubled the volume is 5 * 5 * 10 = 250.
  EXPECT_FLOAT_EQ(s.Current_Cell.volume, 250.0f);
  // A setting that cannot be read keeps the untransformed cell.
  ASSERT_TRUE(Build_Cell("5 5 5", "90 90 90", "a,b;0", s, message, setting_message));
  // The call still succeeds; the refusal of the setting comes back in its own message, apart from
  // that of the cell.
  EXPECT_FALSE(setting_message.empty());
  EXPECT_FLOAT_EQ(s.Current_Cell.volume, 125.0f);
}

TEST(Sorvanti, OperatorReportLayout) {
  Sorvanti_State s;
  std::string message;
  ASSERT_TRUE(Build_From_Symbol("P m m m", s, message));
  std::vector<std::string> echo;
  const std::string text =
      Operator_Symbols_Text(s.Current_Group, Operator_Choice::Full_List, &echo);
  EXPECT_NE(text.back(), '\n');
  const auto lines = Lines_Of(text);
  ASSERT_EQ(lines.size(), 8u);
  // The echo receives the same lines as the returned text, one entry a line.
  EXPECT_EQ(lines, echo);
  EXPECT_EQ(lines[0].substr(0, 13), "SymmOp   1:  ");
  EXPECT_EQ(lines[0].substr(13, 5), "x,y,z");
  EXPECT_EQ(lines[0].substr(44), "Symbol: 1");
  EXPECT_EQ(lines[7].substr(0, 11), "SymmOp   8:");
  // The reduced set of a centrosymmetric group, and with the inversion.
  EXPECT_EQ(Listed_Count(s.Current_Group, Operator_Choice::Reduced_Set), 4);
  EXPECT_EQ(Listed_Count(s.Current_Group, Operator_Choice::No_Centring), 8);
  ASSERT_TRUE(Build_From_Symbol("I 2 2 2", s, message));
  EXPECT_EQ(Listed_Count(s.Current_Group, Operator_Choice::No_Centring), 4);
  EXPECT_EQ(Listed_Count(s.Current_Group, Operator_Choice::Full_List), 8);
  const auto group_lines = Lines_Of(Group_Text(s.Current_Group));
  ASSERT_GE(group_lines.size(), 3u);
  EXPECT_EQ(group_lines[1], "");
  EXPECT_EQ(group_lines[2], "   Lattice centring vector #   1   (1/2,1/2,1/2)");
}

// The conditions report shows the library's lines as they stand, their
// leading blanks kept, so that the block titles and condition lines keep
// their columns.
TEST(Sorvanti, ConditionsReportKeepsTheLinesColumns) {
  Sorvanti_State s;
  std::string message;
  ASSERT_TRUE(Build_From_Symbol("P 21/c", s, message));
  const auto lines = Lines_Of(Extinctions_Text(s.Current_Group));
  // The search fills lines of a buffer sized beforehand and returns how many it used; the resize
  // below cuts off the rest before the comparison.
  std::vector<std::string> expected(100);
  int count = 0;
  ORBX_Hkl::Search_Extinctions(s.Current_Group, count, expected);
  expected.resize(static_cast<std::size_t>(count));
  for (std::string& l : expected) l = std::string(ORBX_Kit::Trim_Right(l));
  EXPECT_EQ(lines, expected);
  const auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has("  >>> Serial reflections conditions for screw axes:")) << lines.size();
  EXPECT_TRUE(
      has("     #44: (0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)"));
}

// "P 2", "A 2", "I 2" are Hermann-Mauguin symbols of the unique axis b and
// Hall symbols of the unique axis c: the symbol is read as the former, the
// report says so, and "Hall: ..." gives the latter.
TEST(Sorvanti, SymbolsThatAreAlsoHallSymbols) {
  // Within this test the name hides the Case of the reference data.
  struct Case {
    const char* symbol;
    const char* as_hm;
    const char* as_hall;
  };
  for (const Case& c : {Case{"P 2", "P 1 2 1", "P 1 1 2"}, Case{"A 2", "A 1 2 1", "A 1 1 2"},
                        Case{"I 2", "I 1 2 1", "I 1 1 2"}}) {
    SCOPED_TRACE(c.symbol);
    Sorvanti_State s;
    std::string message;
    ASSERT_TRUE(Build_From_Symbol(c.symbol, s, message)) << message;
    // The operator after the identity tells the axes apart: -x,y,-z turns about b, and -x,-y,z,
    // expected below for the Hall reading, turns about c.
    EXPECT_EQ(s.Current_Group.Operator_Texts[1], "-x,y,-z");
    const std::string note = "The symbol \"" + std::string(c.symbol) + "\" is read as " + c.as_hm +
                             "; as a Hall symbol it is " + c.as_hall +
                             ": give \"Hall: " + c.symbol + "\" for that group.";
    EXPECT_EQ(s.Reading_Note, note);
    EXPECT_NE(Group_Text(s).find(note), std::string::npos);
    ASSERT_TRUE(Build_From_Symbol(std::string("Hall: ") + c.symbol, s, message)) << message;
    EXPECT_EQ(s.Current_Group.Operator_Texts[1], "-x,-y,z");
    EXPECT_EQ(ORBX_Kit::Trim(s.Current_Group.HM_Symbol), c.as_hall);
    // The same state held a note from the build before, so this also shows that a new build clears
    // it.
    EXPECT_EQ(s.Reading_Note, "");
  }
  // Symbols that are one group both ways, or no Hall symbol, get no note.
  for (const char* symbol : {"P 21/c", "P 2 2 2", "-P 2ybc", "14"}) {
    Sorvanti_State s;
    std::string message;
    ASSERT_TRUE(Build_From_Symbol(symbol, s, message)) << message;
    EXPECT_EQ(s.Reading_Note, "") << symbol;
  }
}

TEST(Sorvanti, BuildsThatFailOrDoNothing) {
  Sorvanti_State s;
  std::string message;
  ASSERT_TRUE(Build_From_Symbol("P 21/c", s, message));
  // A blank symbol counts as success and leaves the group as it was; an unknown one, below, fails
  // with a message and leaves it too.
  EXPECT_TRUE(Build_From_Symbol("   ", s, message));
  EXPECT_EQ(s.Current_Group.Group_Number, 14);
  EXPECT_FALSE(Build_From_Symbol("Q 9 9", s, message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(s.Current_Group.Group_Number, 14);

  bool blank = false;
  // Blank generators also succeed, but the flag lets the caller tell this from a group that was
  // built.
  EXPECT_TRUE(Build_From_Generators("  ", s, message, blank));
  EXPECT_TRUE(blank);
  EXPECT_EQ(s.Current_Group.Group_Number, 14);
  EXPECT_FALSE(Build_From_Generators("x,y,z,w", s, message, blank));
  EXPECT_TRUE(s.Generators_Failed);
  // A trailing ";" ends the list; a correct text after a failure builds.
  EXPECT_TRUE(Build_From_Generators("-x,-y,z; -x,y,-z;", s, message, blank)) << message;
  EXPECT_FALSE(s.Generators_Failed);
  // The two two-fold axes give a third as their product, which with the identity makes 4.
  EXPECT_EQ(s.Current_Group.Multiplicity, 4);
  // More than ten pieces: the first ten.
  std::string many = "-x,-y,-z";
  // The text has 13 pieces: the inversion, eleven identities and a centring translation. The first
  // ten generate 2 operators; had the last piece been read, there would be 4.
  for (int i = 0; i < 11; ++i) many += "; x,y,z";
  many += "; x+1/2,y+1/2,z";
  EXPECT_TRUE(Build_From_Generators(many, s, message, blank)) << message;
  EXPECT_EQ(s.Current_Group.Multiplicity, 2);

  ASSERT_TRUE(Build_From_Symbol("P 21/c", s, message));
  // A setting that cannot be read leaves both the group and its flag unchanged.
  EXPECT_FALSE(Apply_Setting("a,b", s, message));
  EXPECT_FALSE(message.empty());
  EXPECT_FALSE(s.Setting_Changed);
  EXPECT_EQ(s.Current_Group.Multiplicity, 4);
  EXPECT_EQ(Normal_Setting(""), "a,b,c;0,0,0");
  EXPECT_EQ(Normal_Setting("a,b,c ;  0,0,0"), "a,b,c;0,0,0");

  std::string text = "kept";
  // The field's prompt text and an empty field are refused alike, and the caller's text is left
  // untouched, so a report already shown can stay.
  EXPECT_FALSE(Orbit_Text(s.Current_Group, "Enter coordinates in this field", text));
  EXPECT_FALSE(Orbit_Text(s.Current_Group, "", text));
  EXPECT_EQ(text, "kept");

  std::string setting_message;
  // Empty axes fail without a message, and the one left by the setting above is cleared.
  // Incomplete or unreadable numbers, below, fail with a message naming the axes or the angles.
  EXPECT_FALSE(Build_Cell("", "90 90 90", "", s, message, setting_message));
  EXPECT_TRUE(message.empty());
  EXPECT_FALSE(Build_Cell("5 6", "90 90 90", "", s, message, setting_message));
  EXPECT_EQ(message, "Bad unit cell parameters!");
  EXPECT_FALSE(Build_Cell("5 6 7", "90 x", "", s, message, setting_message));
  EXPECT_EQ(message, "Bad unit cell angles!");
}
