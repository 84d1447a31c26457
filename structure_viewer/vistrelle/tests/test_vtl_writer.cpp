// The scene-file writer: a scene written and read back is the same scene,
// its lines are the golden ones, and a refused save writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "structure_viewer/vistrelle/vtl_reader.h"
#include "structure_viewer/vistrelle/tests/support/scene_text.h"
#include "structure_viewer/vistrelle/vtl_writer.h"

namespace {

namespace fs = std::filesystem;
namespace vs = Vtl_Scene;
namespace vr = Vtl_Reader;
namespace vw = Vtl_Writer;
using Scene_Lists::Vec3;

vs::Scene Read(const std::string& text) { return Scene_Text::Read(text, "scene.vtl"); }

// Puts a newline after each line, the last one too, since the writer's lines carry none of their
// own and the reader takes one text.
std::string Joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

const std::string Whole_Scene =
    "BKG 0.1 0.2 0.3 1\n"
    "CELL 5.4 5.6 7.8 90 100.5 90 COLOR 0.2 0.3 0.4 1 MULTIPLE\n"
    "BOX -0.2 1.2 -0.1 1.1 0 1\n"
    "ROTAX 35 0.6 0 0.8\n"
    "SPACEG P 21/c\n"
    "ATOM Fe1 FE 0.1 0.2 0.3 RADIUS 0.9\n"
    "ATOM O1 O 0.25 0.45 0.05 COLOR 1 0 0 1 NODISPLAY\n"
    "ATOM Oxygen0002 O 0.3 0.1 0.35\n"
    "BOND Fe1 O1 0.5 2.4 RADIUS 1.2\n"
    "CONN FE O 0.0 2.3 RADIUS 0.8 COLOR 0 1 0 1 NODISPLAY\n"
    "{\n"
    "LATTICE C\n"
    "K 0.5 0 0.25\n"
    "K 0 0 0\n"
    "SYMM x,y,z\n"
    "MSYM u,v,w,0.0\n"
    "MSYM -u,-v,-w,0.0\n"
    "SYMM -x,y+1/2,-z+1/2\n"
    "MSYM -u,v,-w,0.0\n"
    "MSYM u,-v,w,0.0\n"
    "MATOM Fe1 FE 0.1 0.2 0.3 SCALE 1.5 GROUP\n"
    "SKP 1 1 1 0 0 0 0.5 0 0.25 COLOR 0 0 1 1\n"
    "SKP 2 2 0 2 0 0 0 0 0 COLOR 1 0 1 1\n"
    "MATOM Fe2 FE 0.6 0.2 0.3 SCALE 0.5 ENVELOP ENVELOPCOL 0.4 0.4 0 0.5 EDGE EDGECOL 0 0.4 0 RADIUS 1.1\n"
    "SKP 1 1 1 0 0 0 1 0 0 COLOR 0 1 1 1\n"
    "MATOM Iron000003 FE 0.6 0.7 0.3 SCALE 2\n"  // a label of ten characters
    "SKP 2 1 0 0 1 0 0 0 0 COLOR 1 1 0 1\n"
    "}\n"
    "POLY Fe1 COLOR 0.62 0.31 0.01 1.0 EDGE EDGECOL 0.1 0.2 0.3 RADIUS 2\n";

// Takes the scene written as a and the scene read back as b. The ASSERT on a list's length stands
// before the loop that indexes both lists, so unequal lengths end the comparison instead of
// reading past the shorter one. An ASSERT leaves just this function: the calling test carries on
// with its next line.
void Expect_Same_Scene(const vs::Scene& a, const vs::Scene& b) {
  EXPECT_EQ(a.View.Background_Colour, b.View.Background_Colour);
  ASSERT_EQ(a.Cell.has_value(), b.Cell.has_value());
  if (a.Cell) {
    const float x[] = {a.Cell->A, a.Cell->B, a.Cell->C, a.Cell->Alpha, a.Cell->Beta, a.Cell->Gamma};
    const float y[] = {b.Cell->A, b.Cell->B, b.Cell->C, b.Cell->Alpha, b.Cell->Beta, b.Cell->Gamma};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(x[i], y[i]);
    EXPECT_EQ(a.Cell->Line_Colour, b.Cell->Line_Colour);
    EXPECT_EQ(a.Cell->Hidden, b.Cell->Hidden);
    EXPECT_EQ(a.Cell->Multiple, b.Cell->Multiple);
  }
  EXPECT_EQ(a.Box, b.Box);
  // The view goes through the ROTAX line, which has three decimals for its first number and five
  // for the others, so the four numbers come back rounded. Half a unit of the fifth decimal is
  // 5e-6, well inside the 2e-5 allowed here.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a.View.View[i], b.View.View[i], 2e-5);
  EXPECT_EQ(a.Group_Set, b.Group_Set);
  EXPECT_EQ(a.Group.HM_Symbol, b.Group.HM_Symbol);
  EXPECT_EQ(a.Group.Multiplicity, b.Group.Multiplicity);
  ASSERT_EQ(a.Atoms.Count(), b.Atoms.Count());
  for (int i = 0; i < a.Atoms.Count(); ++i) {
    const auto &p = a.Atoms.Nodes()[i], &q = b.Atoms.Nodes()[i];
    EXPECT_EQ(p.Entry.Label, q.Entry.Label);
    EXPECT_EQ(p.Entry.Species, q.Entry.Species);
    EXPECT_EQ(p.Entry.Position, q.Entry.Position);
    EXPECT_EQ(p.Entry.Radius, q.Entry.Radius);
    EXPECT_EQ(p.Entry.Colour_, q.Entry.Colour_);
    EXPECT_EQ(p.Entry.Colour_Is_Default, q.Entry.Colour_Is_Default);
    EXPECT_EQ(p.Hidden, q.Hidden);
  }
  ASSERT_EQ(a.Bonds.size(), b.Bonds.size());
  for (std::size_t i = 0; i < a.Bonds.size(); ++i) {
    const auto &p = a.Bonds[i], &q = b.Bonds[i];
    EXPECT_EQ(p.Name1, q.Name1);
    EXPECT_EQ(p.Name2, q.Name2);
    EXPECT_EQ(p.Dmin, q.Dmin);
    EXPECT_EQ(p.Dmax, q.Dmax);
    EXPECT_EQ(p.Is_Conn, q.Is_Conn);
    EXPECT_EQ(p.Colour_Given, q.Colour_Given);
    EXPECT_EQ(p.Radius, q.Radius);
    EXPECT_EQ(p.Hidden, q.Hidden);
    // Pairs, like Polyhedra and Sites below, are compared by their number and not by their
    // content.
    EXPECT_EQ(p.Pairs.size(), q.Pairs.size());
  }
  ASSERT_EQ(a.Polyhedra.size(), b.Polyhedra.size());
  for (std::size_t i = 0; i < a.Polyhedra.size(); ++i) {
    EXPECT_EQ(a.Polyhedra[i].Label, b.Polyhedra[i].Label);
    EXPECT_EQ(a.Polyhedra[i].Face_Colour, b.Polyhedra[i].Face_Colour);
    EXPECT_EQ(a.Polyhedra[i].Edge_Colour, b.Polyhedra[i].Edge_Colour);
    EXPECT_EQ(a.Polyhedra[i].Edge_Width, b.Polyhedra[i].Edge_Width);
    EXPECT_EQ(a.Polyhedra[i].Polyhedra.size(), b.Polyhedra[i].Polyhedra.size());
  }
  const auto &m = a.Magnetic, &n = b.Magnetic;
  EXPECT_EQ(m.Lattice_Given, n.Lattice_Given);
  EXPECT_EQ(m.Lattice_Symbol, n.Lattice_Symbol);
  EXPECT_EQ(m.K_Vectors, n.K_Vectors);
  EXPECT_EQ(m.Symm_Texts, n.Symm_Texts);
  EXPECT_EQ(m.Msym_Texts, n.Msym_Texts);
  ASSERT_EQ(a.Magnetic_Atoms.size(), b.Magnetic_Atoms.size());
  for (std::size_t i = 0; i < a.Magnetic_Atoms.size(); ++i) {
    const auto &p = a.Magnetic_Atoms[i], &q = b.Magnetic_Atoms[i];
    EXPECT_EQ(p.Label, q.Label);
    EXPECT_EQ(p.Given_Position, q.Given_Position);
    EXPECT_EQ(p.Scale, q.Scale);
    EXPECT_EQ(p.Sum_Sets, q.Sum_Sets);
    EXPECT_EQ(p.Envelope, q.Envelope);
    EXPECT_EQ(p.Edge, q.Edge);
    EXPECT_EQ(p.Envelope_Colour, q.Envelope_Colour);
    EXPECT_EQ(p.Sites.size(), q.Sites.size());
    ASSERT_EQ(p.Sets.size(), q.Sets.size());
    for (std::size_t j = 0; j < p.Sets.size(); ++j) {
      EXPECT_EQ(p.Sets[j].K_Index, q.Sets[j].K_Index);
      EXPECT_EQ(p.Sets[j].Msym_Set, q.Sets[j].Msym_Set);
      EXPECT_EQ(p.Sets[j].Sk, q.Sets[j].Sk);
      EXPECT_EQ(p.Sets[j].Given_Phase, q.Sets[j].Given_Phase);
      EXPECT_EQ(p.Sets[j].Colour_, q.Sets[j].Colour_);
    }
  }
}

// The full round trip: text to scene, scene to lines, lines to a second scene, and that scene to
// lines again.
TEST(Writer, AWrittenSceneReadsBackToTheSameScene) {
  const vs::Scene s = Read(Whole_Scene);
  // Without these two checks a reader that dropped the POLY or MATOM lines would pass, as both
  // scenes would then lack them alike.
  ASSERT_EQ(s.Polyhedra.size(), 1u);
  ASSERT_EQ(s.Magnetic_Atoms.size(), 3u);
  const auto lines = vw::Scene_File_Lines(s, s.View.View);
  const vs::Scene t = Read(Joined(lines));
  Expect_Same_Scene(s, t);
  // Written again, the same lines.
  EXPECT_EQ(vw::Scene_File_Lines(t, t.View.View), lines);
}

// Three generators of order two that commute give 2 x 2 x 2 = 8 operators, the multiplicity
// expected before and after the round trip.
TEST(Writer, AGroupOfGeneratorsIsWrittenAsItsOperators) {
  const vs::Scene s = Read("CELL 5 5 5 90 90 90\nGENR -x,-y,z\nGENR -x,y,-z\nGENR -x,-y,-z\n"
                           "ATOM A1 C 0.1 0.2 0.3\n");
  const auto lines = vw::Scene_File_Lines(s, s.View.View);
  int genr = 0;
  // A search backwards from position 0 can match just at the start of the line, so this is a
  // prefix test; its true or false adds 1 or 0 to the count.
  for (const auto& l : lines) genr += l.rfind("GENR ", 0) == 0;
  const vs::Scene t = Read(Joined(lines));
  EXPECT_EQ(s.Group.Multiplicity, 8);
  EXPECT_EQ(t.Group.Multiplicity, 8);
  // Operators of a group the library names are written as its symbol.
  const bool unknown = std::string(ORBX_Kit::Trim(s.Group.HM_Symbol)) == "unknown";
  EXPECT_EQ(genr, unknown ? 8 : 0);
  // The atom at 0.1, 0.2, 0.3 lies on no symmetry element of this group, so its eight images are
  // distinct and the count equals the multiplicity.
  EXPECT_EQ(t.Atoms.Nodes()[0].Entry.Equivalent_Count(), 8);
}

// Every way a scene names its group, written and read back, gives the
// group again: the same operators, not "Unknown" and then P 1.
TEST(Writer, EveryWayOfGivingTheGroupRoundTrips) {
  struct Case {
    const char* name;
    const char* lines;
    int multiplicity;
  };
  // The multiplicities can be worked out by hand: F d -3 m has 48 operators times 4 for the F
  // centring, 192 in all. The generator -x+1/3,-y,z applied twice gives x,y,z again, and the
  // centring x+1/2,y+1/2,z doubles the two operators to 4.
  const Case cases[] = {
      {"SPACEG", "SPACEG P 21/c\n", 4},
      {"SPGR", "SPGR F d -3 m\n", 192},
      {"generators of a tabulated group", "GENR -x,-y,z\nGENR -x,y,-z\nGENR -x,-y,-z\n", 8},
      {"generators with translations",
       "GENR -x+1/2,-y,z+1/2\nGENR -x,y+1/2,-z+1/2\nGENR -x,-y,-z\n", 8},
      {"generators with an origin of their own", "GENR -x+1/3,-y,z\nGENR x+1/2,y+1/2,z\n", 4},
      // Without ATOM lines the table of the magnetic block is the group.
      {"a magnetic table",
       "{\nK 0 0 0\nU,V,W\n1 x,y,z u,v,w\n2 -x+1/4,-y,z+1/2 -u,-v,w\n"
       "MATOM A1 C 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
       2},
  };
  for (const Case& c : cases) {
    // An ATOM line would keep the magnetic table from becoming the group, so it is left out where
    // the lines hold MATOM.
    const std::string atom = std::string(c.lines).find("MATOM") == std::string::npos
                                 ? "ATOM A1 C 0.1 0.2 0.3\n"
                                 : "";
    const vs::Scene s = Read(std::string("CELL 5 6 7 90 90 90\n") + c.lines + atom);
    // Stops the test at the first case whose input is not read as expected, since its round trip
    // would then prove nothing. The cases after it do not run.
    ASSERT_EQ(s.Group.Multiplicity, c.multiplicity) << c.name;
    const auto lines = vw::Scene_File_Lines(s, s.View.View);
    const vs::Scene t = Read(Joined(lines));
    // Operators are compared as sorted texts: the round trip has to keep the set of operators, not
    // the order in which the reader generates them.
    auto texts = [](const vs::Scene& x) {
      std::vector<std::string> v;
      for (const auto& op : x.Group.Operators) v.push_back(ORBX_Space_Groups::Operator_To_Text(op));
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(t.Group.Multiplicity, c.multiplicity) << c.name << "\n" << Joined(lines);
    EXPECT_EQ(texts(t), texts(s)) << c.name << "\n" << Joined(lines);
    EXPECT_EQ(t.Atoms.Nodes()[0].Entry.Equivalent_Count(),
              s.Atoms.Nodes()[0].Entry.Equivalent_Count())
        << c.name;
  }
}

// A scene read from a file that names no group holds P 1 and writes it,
// with or without atoms to place.
TEST(Writer, AFileWithoutAGroupLineIsWrittenWithP1) {
  // The first two texts have no CELL line either, so P 1 has to be there without a cell to apply
  // it to.
  const char* cases[] = {"ROTXYZ 10 20 30\n", "VIEW 1 0 0 0\nBKG 1 1 1 1\n",
                         "CELL 5 6 7 90 90 90\n", "CELL 5 6 7 90 90 90\nATOM A1 C 0.1 0.2 0.3\n"};
  for (const char* text : cases) {
    const vs::Scene s = Read(text);
    EXPECT_TRUE(s.Group_Set) << text;
    const auto lines = vw::Scene_File_Lines(s, s.View.View);
    // The comparison is of whole strings, so the blanks that pad the symbol belong to the expected
    // line. A count of 1 fails both on a missing line and on a repeated one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SPACEG P 1                 "), 1)
        << text << Joined(lines);
  }
}

TEST(Writer, GoldenLines) {
  vs::Scene s = Read(
      "CELL 5.4 5.6 7.8 90 100.5 120 NODISPLAY MULTIPLE\n"
      "ATOM Fe1 FE 0.1 0.2 0.3 RADIUS 0.9\n"
      "ATOM O1 O 0.25 0.45 0.05 COLOR 1 0 0 1 NODISPLAY\n"
      "{\nLATTICE P\nK 0.5 0 0.25\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
      "MATOM Fe1 FE 0.1 0.2 0.3 SCALE 1.5 GROUP\n"
      "SKP 1 1 1 0 0 0 0.5 0 0.25 COLOR 0 0 1 1\n"
      "MATOM Fe2 FE 0.6 0.2 0.3 SCALE 0.5 ENVELOP ENVELOPCOL 0.4 0.4 0 0.5\n"
      "SKP 1 1 1 0 0 0 1 0 0 COLOR 0 1 1 1\n"
      "MATOM Fe3 FE 0.6 0.7 0.3 ENVELOP ENVELOPCOL 0.4 0.4 0 0.5 EDGE EDGECOL 0 0.4 0 RADIUS 1.1\n"
      "SKP 1 1 1 0 0 0 1 0 0 COLOR 0 1 1 1\n"
      "}\n");
  // Set on the scene after reading, so that a hidden magnetic atom is covered too; it accounts for
  // the NODISPLAY at the end of the Fe2 line.
  s.Magnetic_Atoms[1].Hidden = true;
  // The view is an argument apart from the scene. The values 1, 0, 0, 0 stand for no rotation and
  // give the ROTAX line of zeros below.
  const auto lines = vw::Scene_File_Lines(s, {1, 0, 0, 0});
  // BKG, BOX, the cell's line colour, the radius 1.260 of O1 and the group are not in the text
  // above: they are the scene's defaults, and a change of a default shows up here. Where an atom
  // is displayed, ten blanks stand in place of " NODISPLAY", so the line keeps its length.
  const std::vector<std::string> want = {
      "BKG  0.900  0.900  0.900  1.000",
      "CELL     5.4000    5.6000    7.8000   90.0000  100.5000  120.0000 COLOR  0.500  0.500  "
      "0.500  1.000 MULTIPLE NODISPLAY",
      "BOX  -0.150   1.150  -0.150   1.150  -0.150   1.150",
      "ROTAX     0.000  0.00000  0.00000  0.00000",
      "SPACEG P 1                 ",
      "ATOM Fe1       FE  0.10000  0.20000  0.30000 RADIUS 0.900          ",
      "ATOM O1        O   0.25000  0.45000  0.05000 COLOR 1.000 0.000 0.000 1.000 RADIUS 1.260 "
      "NODISPLAY",
      "{",
      "LATTICE P",
      "K   0.5000  0.0000  0.2500",
      "SYMM " + std::string("x,y,z") + std::string(75, ' '),
      "MSYM " + std::string("u,v,w,0.0") + std::string(71, ' '),
      "MATOM Fe1       FE  0.10000  0.20000  0.30000 SCALE  1.50 GROUP          ",
      "SKP   1  1    1.000    0.000    0.000    0.000    0.500    0.000    0.250 COLOR  0.000 "
      "0.000 1.000 1.000",
      "MATOM Fe2       FE  0.60000  0.20000  0.30000 SCALE  0.50       ENVELOP ENVELOPCOL  0.40 "
      "0.40 0.00 0.50 NODISPLAY",
      "SKP   1  1    1.000    0.000    0.000    0.000    1.000    0.000    0.000 COLOR  0.000 "
      "1.000 1.000 1.000",
      "MATOM Fe3       FE  0.60000  0.70000  0.30000 SCALE  1.00       ENVELOP ENVELOPCOL  0.40 "
      "0.40 0.00 0.50 EDGE EDGECOL  0.00 0.40 0.00 1.00 RADIUS  1.10          ",
      "SKP   1  1    1.000    0.000    0.000    0.000    1.000    0.000    0.000 COLOR  0.000 "
      "1.000 1.000 1.000",
      "}"};
  // The loop and the fixed indices after it, up to 16, need this length to be right, hence an
  // ASSERT.
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
  // The column counts of the three MATOM forms and of SYMM and MSYM.
  EXPECT_EQ(lines[12].size(), 73u);
  // The count adds up as 57 up to the scale, 6 for GROUP or its blanks, 8 for ENVELOP, 11 for
  // ENVELOPCOL, 21 for the four colour values and 10 for NODISPLAY: 113. The longer form adds 47
  // for the edge, its colour and its radius: 160.
  EXPECT_EQ(lines[14].size(), 113u);
  EXPECT_EQ(lines[16].size(), 160u);
  EXPECT_EQ(lines[13].size(), 104u);
  // Five characters of keyword and blank, then the operator padded to 80.
  EXPECT_EQ(lines[10].size(), 85u);
  EXPECT_EQ(lines[11].size(), 85u);
}

// A bond line's colour is written back also when no bond lies in its range
// (too long, limits crossed, too short to be a bond).
TEST(Writer, AGivenBondColourIsKeptWithoutABondInRange) {
  // In this cubic cell of 5 the two atoms are 0.4 x 5 x sqrt(3) = 3.46 apart at the nearest, which
  // lies outside the three ranges. No pair is found, and the colour has to come from the
  // definition itself.
  for (const char* range : {"1.0 1.5", "2.0 1.0", "0.0 0.005"}) {
    const vs::Scene s = Read(std::string("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0.1 0.1 0.1\n"
                                         "ATOM O1 O 0.5 0.5 0.5\nBOND Fe1 O1 ") +
                             range + " RADIUS 0.1 COLOR 0.1 0.9 0.2 1.0\n");
    const auto lines = vs::Write_Bond_Lines(s);
    ASSERT_EQ(lines.size(), 1u) << range;
    EXPECT_NE(lines[0].find(" COLOR 0.100 0.900 0.200 1.000"), std::string::npos)
        << range << ": " << lines[0];
  }
}

TEST(Writer, MagneticSectionEdgeCases) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> section;
  };
  // The operator's text is padded to 80 characters: 5 of x,y,z and 75 blanks. The longer -x,-y,z
  // below takes 73.
  const std::string symm = "SYMM x,y,z" + std::string(75, ' ');
  // The braces are written even around nothing, and a LATTICE line appears just when the text gave
  // one, so the first case yields two lines and the second three.
  const Case cases[] = {
      {"no magnetic data", "CELL 4 4 4 90 90 90\n", {"{", "}"}},
      {"a lattice letter alone", "{\nLATTICE I\n}\n", {"{", "LATTICE I", "}"}},
      {"operators of no moment-operator set", "{\nSYMM x,y,z\nSYMM -x,-y,z\n}\n",
       {"{", symm, "SYMM -x,-y,z" + std::string(73, ' '), "}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(vs::Write_Vtl_Magnetic(Read(c.text)), c.section) << c.what;
  // Operators without their lists of moment operators: neither is written.
  vs::Scene bare = Read("{\nSYMM x,y,z\nMSYM u,v,w,0.0\n}\n");
  // Leaves one operator text with no entry at all in Msym_Texts, a state made by hand here. The
  // writer then has to leave out the SYMM line as well, unlike the case above of operators read
  // without MSYM lines.
  bare.Magnetic.Msym_Texts.clear();
  EXPECT_EQ(vs::Write_Vtl_Magnetic(bare), (std::vector<std::string>{"{", "}"}));
  // Saved operators of no set read back as they were.
  const vs::Scene again = Read(Joined(vs::Write_Vtl_Magnetic(Read("{\nSYMM x,y,z\n}\n"))));
  EXPECT_EQ(again.Magnetic.Symm_Texts, std::vector<std::string>{"x,y,z"});
  // Scales that do not fit F5.2 are written whole and read back.
  vs::Scene s = Read("{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                     "MATOM Fe1 FE 0 0 0 SCALE 123.456\nSKP 1 1 1 0 0 0 0 0 0 COLOR 0 0 1 1\n"
                     "MATOM Fe2 FE 0 0 0 SCALE -12.5\nSKP 1 1 1 0 0 0 0 0 0 COLOR 0 0 1 1\n}\n");
  const auto lines = vs::Write_Vtl_Magnetic(s);
  // With no LATTICE line the section runs brace, K, SYMM, MSYM, so the MATOM lines are at 4 and 6,
  // each followed by its SKP line. 123.456 is rounded to 123.46, six characters where F5.2 has
  // five.
  EXPECT_NE(lines[4].find(" SCALE  123.46 "), std::string::npos) << lines[4];
  EXPECT_NE(lines[6].find(" SCALE  -12.50 "), std::string::npos) << lines[6];
  // Fortran-style output fills a field that is too narrow with asterisks, which would lose the
  // number.
  EXPECT_EQ(lines[4].find('*'), std::string::npos);
  const vs::Scene t = Read(Joined(lines));
  ASSERT_EQ(t.Magnetic_Atoms.size(), 2u);
  // The value expected is the rounded 123.46 and not the 123.456 first read, as two decimals are
  // what the file keeps.
  EXPECT_FLOAT_EQ(t.Magnetic_Atoms[0].Scale, 123.46f);
  EXPECT_FLOAT_EQ(t.Magnetic_Atoms[1].Scale, -12.5f);
}

// A file of two magnetic blocks is written as one block, with the vectors and operators of the
// first, and reads back to the same scene.
TEST(Writer, TwoMagneticBlocksAreWrittenAsOneAndReadBackTheSame) {
  const vs::Scene s = Read(
      "CELL 5 6 7 90 100 90\nSPACEG P 1\nATOM Fe1 FE 0.1 0.2 0.3\n"
      "{\nLATTICE C\nK 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y,-z\nMSYM -u,v,-w,0.0\n"
      "MATOM Fe1 FE 0.1 0.2 0.3 SCALE 1.5\nSKP 1 1 2 0.5 0 0 0 1.25 0.25 COLOR 0 0 1 1\n"
      "SKP 1 1 0 1 0 0 0 0 0\n}\n"
      "{\nLATTICE P\nK 0 0 0.5\nK 0 0.5 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
      "MATOM Fe2 FE 0.6 0.7 0.8\nSKP 1 1 1 0 0 0 0 0 0 COLOR 1 0 0 1\n}\n");
  ASSERT_EQ(s.Magnetic_Atoms.size(), 2u);
  EXPECT_EQ(s.Magnetic.K_Vectors, (std::vector<Vec3>{{0.5f, 0, 0}}));
  EXPECT_EQ(s.Magnetic.Symm_Texts.size(), 2u);
  // The second block asks for lattice P and one operator, which would give a single site. Four
  // sites, 2 centrings times 2 operators, show that its atom is placed with the lattice and
  // operators of the first block.
  EXPECT_EQ(s.Magnetic_Atoms[1].Sites.size(), 4u);  // C-centred, two operators
  const auto lines = vw::Scene_File_Lines(s, s.View.View);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "{"), 1);
  const vs::Scene t = Read(Joined(lines));
  Expect_Same_Scene(s, t);
  EXPECT_EQ(vw::Scene_File_Lines(t, t.View.View), lines);
}

TEST(Writer, AMoleculeStaysAMolecule) {
  const vs::Scene s = Read("CELL 5 5 5 90 90 90\nSPACEG P 21/c\nMOLECULE\n"
                           "ATOM C1 C 1.5 -0.25 0.3\nATOM C2 C 1.7 -0.1 0.4\n");
  ASSERT_TRUE(s.Molecule_Mode);
  const vs::Scene t = Read(Joined(vw::Scene_File_Lines(s, s.View.View)));
  EXPECT_TRUE(t.Molecule_Mode);
  Expect_Same_Scene(s, t);
  // P 21/c has four operators, yet a molecule's atom counts as one, so the group line in the
  // written file must not multiply the atoms.
  EXPECT_EQ(t.Atoms.Nodes()[0].Entry.Equivalent_Count(), 1);
}

TEST(Writer, ValuesWiderThanTheirColumnsAreWrittenWholeAndApart) {
  const vs::Scene s = Read("CELL 1234.5 5 5 90 90 90\nBOX -415 1.15 -0.15 1.15 -0.15 1.15\n"
                           "ATOM Na1 NA 0 0 0 RADIUS 150\nATOM Cl1 CL 0.5 0.5 0.5\n"
                           "BOND Na1 Cl1 0.0 370\n");
  const auto lines = vw::Scene_File_Lines(s, s.View.View);
  for (const auto& l : lines) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  // The blank after the value is part of the check: the number next to it has to stay a separate
  // word.
  EXPECT_EQ(lines[1].substr(0, 16), "CELL  1234.5000 ");
  // -415.000 takes eight characters; without the blank it would run into the keyword BOX.
  EXPECT_EQ(lines[2].substr(0, 12), "BOX -415.000");
  const vs::Scene t = Read(Joined(lines));
  Expect_Same_Scene(s, t);
  // The checked access throws when the bond is missing, which fails the test instead of reading
  // outside the vector.
  EXPECT_EQ(t.Bonds.at(0).Dmax, 370.0f);
  EXPECT_EQ(t.Atoms.Nodes()[0].Entry.Radius, 150.0f);
}

// Gives a test a directory of its own, named by the process id so that runs at the same time do
// not share it. TearDown also runs after a failed ASSERT, so the directory is removed either way.
class Writer_Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vistrelle_writer_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The steps build on each other: the saved file is the one overwritten by hand for the second
// step, and the last line counts what the three saves left in the directory.
TEST_F(Writer_Files, SavedFileReadsBackAndRefusalsWriteNothing) {
  const vs::Scene s = Read(Whole_Scene);
  const fs::path file = dir_ / "saved.vtl";
  const vw::Write_Result ok = vw::Write_Vtl_File(file.string(), s, s.View.View, false);
  EXPECT_FALSE(ok.Error) << ok.Text;
  vs::Scene t;
  ASSERT_TRUE(vr::Read_Vtl_File(file.string(), t, true).Ok);
  Expect_Same_Scene(s, t);

  // Held by the editor: refused, the file as it was.
  std::ofstream(file) << "BKG 1 1 1 1\n";
  const vw::Write_Result edited = vw::Write_Vtl_File(file.string(), s, s.View.View, true);
  EXPECT_TRUE(edited.Error);
  EXPECT_EQ(edited.Text, " The file is being edited! Please close the file before saving!");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "BKG 1 1 1 1\n");

  // A directory that does not exist.
  const fs::path nowhere = dir_ / "missing" / "x.vtl";
  const vw::Write_Result bad = vw::Write_Vtl_File(nowhere.string(), s, s.View.View, false);
  EXPECT_TRUE(bad.Error);
  EXPECT_EQ(bad.Text, " Error opening the file " + nowhere.string().substr(0, 80));
  EXPECT_FALSE(fs::exists(nowhere));
  // One entry, the saved.vtl of the first step: neither refusal has left a partial or temporary
  // file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
