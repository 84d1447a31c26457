// Bonds and polyhedra come from the whole scene file: the BOND, CONN and
// POLY lines give the same scene wherever they stand (before the cell, the
// group or the atoms), and the file written from it reads back equal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "structure_viewer/vistrelle/tests/support/scene_text.h"
#include "structure_viewer/vistrelle/vtl_scene.h"
#include "structure_viewer/vistrelle/vtl_writer.h"

namespace {

namespace vs = Vtl_Scene;

// SrTiO3: titanium at the centre of six oxygens at 1.9525 A.
const std::string Cell = "CELL 3.905 3.905 3.905 90 90 90\n";
const std::string Group = "SPACEG P m -3 m\n";
const std::string Sr = "ATOM Sr1 SR 0 0 0\n";
const std::string Ti = "ATOM Ti1 TI 0.5 0.5 0.5\n";
const std::string O = "ATOM O1 O 0.5 0.5 0\n";
const std::string Conn = "CONN TI O 0.0 2.1\n";
const std::string Bond = "BOND Sr1 O1 2.5 2.9 RADIUS 0.5 COLOR 1 0 0 1\n";
const std::string Poly = "POLY Ti1 COLOR 0 0 1 0.5 EDGE\n";

// What the drawing shows of the bonds and polyhedra, as text: each
// definition's pairs with their colours and segments, each entry's
// records with their centres and corners.
std::string Bonds_And_Polyhedra(const vs::Scene& s) {
  std::ostringstream o;
  o.precision(6);
  auto vec = [&](auto const& v) {
    for (float x : v) o << ' ' << x;
  };
  o << "max " << s.Max_Bond_Distance << '\n';
  for (const vs::Bond_Definition& d : s.Bonds) {
    o << (d.Is_Conn ? "CONN [" : "BOND [") << d.Name1 << "][" << d.Name2 << "] " << d.Dmin << ' '
      << d.Dmax << ' ' << d.Radius << ' ' << d.Hidden << ' ' << d.Colour_Given << '\n';
    for (const Scene_Lists::Bond_Pair& p : d.Pairs) {
      o << " pair";
      vec(p.Colour1);
      vec(p.Colour2);
      o << '\n';
      for (const auto& g : p.Segments) {
        o << "  ";
        vec(g);
        o << '\n';
      }
    }
  }
  for (const vs::Poly_Entry& e : s.Polyhedra) {
    o << "POLY [" << e.Label << "] " << e.Hidden << ' ' << e.Edge << '\n';
    for (const vs::Polyhedron_Record& r : e.Polyhedra) {
      o << " record";
      vec(r.Colour_);
      o << '\n';
      for (std::size_t c = 0; c < r.Centres.size(); ++c) {
        o << "  centre";
        vec(r.Centres[c]);
        o << " faces " << r.Hulls[c].Faces.size() << '\n';
        for (const auto& q : r.Corners[c]) {
          o << "   ";
          vec(q);
          o << '\n';
        }
      }
    }
  }
  return o.str();
}

std::string Written(const vs::Scene& s) {
  std::string t;
  for (const std::string& l : Vtl_Writer::Scene_File_Lines(s, s.View.View)) t += l + '\n';
  return t;
}

std::size_t Segment_Count(const vs::Bond_Definition& d) {
  std::size_t n = 0;
  for (const auto& p : d.Pairs) n += p.Segments.size();
  return n;
}

TEST(Scene_Line_Order, BondsAndPolyhedraComeFromTheWholeFile) {
  const std::string usual = Cell + Group + Sr + Ti + O + Conn + Bond + Poly;
  const vs::Scene reference = Scene_Text::Read(usual);
  // The file in its usual order: six Ti-O bonds and an octahedron; twelve
  // Sr-O bonds at 2.761 A, drawn in the line's colour.
  ASSERT_EQ(reference.Bonds.size(), 2u);
  EXPECT_EQ(Segment_Count(reference.Bonds[0]), 6u);
  EXPECT_EQ(Segment_Count(reference.Bonds[1]), 12u);
  ASSERT_FALSE(reference.Bonds[1].Pairs.empty());
  EXPECT_EQ(reference.Bonds[1].Pairs[0].Colour1, (vs::Colour{1, 0, 0, 1}));
  ASSERT_EQ(reference.Polyhedra.size(), 1u);
  ASSERT_EQ(reference.Polyhedra[0].Polyhedra.size(), 1u);
  ASSERT_EQ(reference.Polyhedra[0].Polyhedra[0].Corners.size(), 1u);
  EXPECT_EQ(reference.Polyhedra[0].Polyhedra[0].Corners[0].size(), 6u);
  EXPECT_EQ(reference.Polyhedra[0].Polyhedra[0].Hulls[0].Faces.size(), 8u);
  const std::string expected = Bonds_And_Polyhedra(reference);
  const std::string file = Written(reference);

  const struct {
    const char* where;
    std::string text;
  } cases[] = {
      {"before the cell", Conn + Bond + Poly + Cell + Group + Sr + Ti + O},
      {"before the group", Cell + Conn + Bond + Poly + Group + Sr + Ti + O},
      {"before the atoms", Cell + Group + Conn + Bond + Poly + Sr + Ti + O},
      {"between the atoms", Cell + Group + Sr + Ti + Conn + Poly + Bond + O},
      {"the polyhedra before the bonds", Cell + Group + Sr + Ti + O + Poly + Conn + Bond},
      {"the cell and group last", Sr + Ti + O + Conn + Bond + Poly + Group + Cell},
      {"the group after the atoms", Cell + Sr + Ti + O + Group + Conn + Bond + Poly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const vs::Scene s = Scene_Text::Read(c.text);
    EXPECT_EQ(Bonds_And_Polyhedra(s), expected);
    EXPECT_EQ(Written(s), file);
    const vs::Scene back = Scene_Text::Read(Written(s));
    EXPECT_EQ(Bonds_And_Polyhedra(back), expected);
  }
}

// A definition or POLY line naming nothing in the file is dropped, wherever
// it stands.
TEST(Scene_Line_Order, LinesNamingNoAtomAreDroppedAfterTheWholeFile) {
  const std::string extra = "CONN CU O 0.0 2.1\nPOLY Cu1\nBOND Xx1 O1 0 2\n";
  for (const std::string& text : {extra + Cell + Group + Ti + O + Conn + Poly,
                                  Cell + Group + Ti + O + Conn + Poly + extra}) {
    const vs::Scene s = Scene_Text::Read(text);
    ASSERT_EQ(s.Bonds.size(), 1u);
    EXPECT_TRUE(s.Bonds[0].Is_Conn);
    ASSERT_EQ(s.Polyhedra.size(), 1u);
    EXPECT_EQ(s.Polyhedra[0].Label, "Ti1       ");
  }
}

}  // namespace
