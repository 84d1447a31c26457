// Coordination polyhedra: SrTiO3's octahedra against numpy
// (tests/data/polyhedra.txt, tools/structure_viewer/polyhedra.py), where
// the corners come from, the list and its POLY lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "structure_viewer/vistrelle/vtl_reader.h"
#include "structure_viewer/vistrelle/tests/support/scene_text.h"
#include "structure_viewer/vistrelle/vtl_scene.h"

namespace {

namespace vs = Vtl_Scene;
namespace vr = Vtl_Reader;
using Scene_Lists::Vec3;

vs::Scene Read(const std::string& text) { return Scene_Text::Read(text, "poly.vtl"); }

const std::string Perovskite =
    "CELL 3.905 3.905 3.905 90 90 90\n"
    "SPACEG P m -3 m\n"
    "BOX -0.6 1.6 -0.6 1.6 -0.1 1.1\n"
    "ATOM Sr1 SR 0 0 0\n"
    "ATOM Ti1 TI 0.5 0.5 0.5\n"
    "ATOM O1 O 0.5 0.5 0\n"
    "CONN TI O 0.0 2.5\n";

struct Image {
  Vec3 centre;
  std::vector<Vec3> corners;
  std::size_t faces;
};

// Every polyhedron drawn: each centre of each record at each translation
// that keeps it in the box, Cartesian.
std::vector<Image> Drawn(const vs::Scene& s) {
  std::vector<Image> out;
  for (const vs::Poly_Entry& e : s.Polyhedra)
    for (const auto& t : vs::Poly_Translations(s.Box))
      for (const vs::Polyhedron_Record& r : e.Polyhedra)
        for (std::size_t c = 0; c < r.Centres.size(); ++c) {
          const Vec3 tf{float(t[0]), float(t[1]), float(t[2])};
          const Vec3 p{r.Centres[c][0] + tf[0], r.Centres[c][1] + tf[1], r.Centres[c][2] + tf[2]};
          if (!vs::Point_In_Box(s, p)) continue;
          Image im{vs::Scene_Frac_To_Cart(s, p), {}, r.Hulls[c].Faces.size()};
          for (const Vec3& q : r.Corners[c])
            im.corners.push_back(
                vs::Scene_Frac_To_Cart(s, {q[0] + tf[0], q[1] + tf[1], q[2] + tf[2]}));
          out.push_back(im);
        }
  return out;
}

// Sites on a cell face are stored lifted 1e-4 into the cell (drawn once in
// a box from 0 to 1): 4e-4 A in this cell.
bool Near(const Vec3& a, const Vec3& b) {
  return std::fabs(a[0] - b[0]) < 1e-3f && std::fabs(a[1] - b[1]) < 1e-3f &&
         std::fabs(a[2] - b[2]) < 1e-3f;
}

TEST(Polyhedra, PerovskiteOctahedraAtEveryTitaniumInTheBoxMatchNumpy) {
  const vs::Scene s = Read(Perovskite + "POLY Ti1 COLOR 0.2 0.4 0.8 1\n");
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/polyhedra.txt");
  ASSERT_TRUE(in);
  std::vector<Image> want;
  std::string key;
  while (in >> key) {
    Image im;
    std::size_t n = 0;
    in >> im.centre[0] >> im.centre[1] >> im.centre[2] >> n;
    im.corners.resize(n);
    for (Vec3& q : im.corners) in >> q[0] >> q[1] >> q[2];
    want.push_back(im);
  }
  ASSERT_EQ(want.size(), 9u);
  const auto got = Drawn(s);
  ASSERT_EQ(got.size(), want.size());
  for (const Image& w : want) {
    const auto g = std::find_if(got.begin(), got.end(),
                                [&](const Image& x) { return Near(x.centre, w.centre); });
    ASSERT_NE(g, got.end()) << "no octahedron at " << w.centre[0] << " " << w.centre[1];
    ASSERT_EQ(g->corners.size(), 6u);
    for (const Vec3& q : w.corners)
      EXPECT_TRUE(std::any_of(g->corners.begin(), g->corners.end(),
                              [&](const Vec3& x) { return Near(x, q); }))
          << "corner " << q[0] << " " << q[1] << " " << q[2];
    EXPECT_EQ(g->faces, 8u);
  }
  EXPECT_EQ(s.Polyhedra[0].Polyhedra[0].Colour_, (vs::Colour{0.2f, 0.4f, 0.8f, 1}));
}

TEST(Polyhedra, CornersComeFromTheBondsLeavingEachCentre) {
  // An octahedron of O about Ti1 at 2 A; a second O1 set at 2.2 A.
  const std::string cell = "CELL 10 10 10 90 90 90\nSPACEG P 1\n"
                           "ATOM Ti1 TI 0.5 0.5 0.5\n";
  const std::string octahedron =
      "ATOM O1 O 0.7 0.5 0.5\nATOM O1 O 0.3 0.5 0.5\nATOM O1 O 0.5 0.7 0.5\n"
      "ATOM O1 O 0.5 0.3 0.5\nATOM O1 O 0.5 0.5 0.7\nATOM O1 O 0.5 0.5 0.3\n";
  struct Case {
    const char* what;
    std::string lines;
    std::size_t entries, corners, faces;
  };
  const Case cases[] = {
      {"BOND lines alone", "BOND Ti1 O1 0.0 2.1\n", 1, 6, 8},
      {"a BOND lower limit of 1.9 A or more gives nothing", "BOND Ti1 O1 1.95 2.1\n", 0, 0, 0},
      {"... unless a CONN upper limit is above it",
       "BOND Ti1 O1 1.95 2.1\nCONN TI TI 0.0 3.0\n", 1, 6, 8},
      {"BOND and CONN on the same neighbours: each corner twice, one octahedron",
       "BOND Ti1 O1 0.0 2.1\nCONN TI O 0.0 2.1\n", 1, 12, 8},
      {"equal names on both sides give nothing", "CONN TI TI 0.0 2.1\nBOND Ti1 Ti1 0 9\n", 0,
       0, 0},
  };
  for (const Case& c : cases) {
    const vs::Scene s = Read(cell + octahedron + c.lines + "POLY Ti1\n");
    ASSERT_EQ(s.Polyhedra.size(), c.entries) << c.what;
    if (!c.entries) continue;
    const vs::Polyhedron_Record& r = s.Polyhedra[0].Polyhedra.at(0);
    EXPECT_EQ(r.Corners.at(0).size(), c.corners) << c.what;
    EXPECT_EQ(r.Hulls.at(0).Faces.size(), c.faces) << c.what;
    // Without a colour of its own the record takes its atom's.
    EXPECT_EQ(r.Colour_, Scene_Lists::Default_Atom_Colour("TI")) << c.what;
  }
  // A centre at the origin: the zeros of a pair without a bond (Ti1 - O2)
  // are no corner.
  const vs::Scene o = Read(
      "CELL 10 10 10 90 90 90\nATOM Ti1 TI 0 0 0\n"
      "ATOM O1 O 0.2 0 0\nATOM O1 O 0 0.2 0\nATOM O1 O 0 0 0.2\n"
      "ATOM O2 O 0.5 0.5 0.5\nCONN TI O 0.0 2.1\nPOLY Ti1\n");
  ASSERT_EQ(o.Polyhedra.size(), 1u);
  EXPECT_EQ(o.Polyhedra[0].Polyhedra.at(0).Corners.at(0).size(), 3u);
}

TEST(Polyhedra, EachCentreKeepsItsOwnCornersAndAnyCentreWithCornersCounts) {
  // Three atoms labelled X1: six neighbours, four neighbours, none.
  vs::Scene s = Read(
      "CELL 20 20 20 90 90 90\nSPACEG P 1\n"
      "ATOM X1 C 0.2 0.2 0.2\nATOM X1 C 0.6 0.6 0.6\nATOM X1 C 0.2 0.8 0.8\n"
      "ATOM O1 O 0.3 0.2 0.2\nATOM O1 O 0.1 0.2 0.2\nATOM O1 O 0.2 0.3 0.2\n"
      "ATOM O1 O 0.2 0.1 0.2\nATOM O1 O 0.2 0.2 0.3\nATOM O1 O 0.2 0.2 0.1\n"
      "ATOM O2 O 0.65 0.65 0.65\nATOM O2 O 0.55 0.55 0.65\nATOM O2 O 0.55 0.65 0.55\n"
      "ATOM O2 O 0.65 0.55 0.55\n"
      "CONN C O 0.0 2.1\n");
  bool found = false;
  const auto records = vs::Build_Polyhedra(s, "X1", true, {0, 0, 0}, 1, std::nullopt, found);
  EXPECT_TRUE(found);
  ASSERT_EQ(records.size(), 3u);
  // The species' bonds are gathered once for each of the three atoms of the
  // label: every corner three times, one hull all the same.
  ASSERT_EQ(records[0].Corners[0].size(), 18u);
  EXPECT_EQ(records[0].Hulls[0].Faces.size(), 8u);
  EXPECT_EQ(records[1].Corners[0].size(), 12u);
  EXPECT_EQ(records[1].Hulls[0].Faces.size(), 4u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(records[0].Corners[0][k], records[0].Corners[0][k + 12]);
  EXPECT_TRUE(records[2].Corners[0].empty());
  EXPECT_EQ(records[2].Hulls[0].Message, Chull3D::Count_Text);
  // Nobody by that label.
  EXPECT_TRUE(vs::Build_Polyhedra(s, "Q9", true, {0, 0, 0}, 1, std::nullopt, found).empty());
  EXPECT_FALSE(found);
  // A square-planar site: its flat square.
  vs::Scene sq = Read("CELL 10 10 10 90 90 90\nATOM Cu1 CU 0.5 0.5 0.5\n"
                      "ATOM O1 O 0.7 0.5 0.5\nATOM O1 O 0.3 0.5 0.5\nATOM O1 O 0.5 0.7 0.5\n"
                      "ATOM O1 O 0.5 0.3 0.5\nCONN CU O 0 2.1\nPOLY Cu1\n");
  ASSERT_EQ(sq.Polyhedra.size(), 1u);
  const Chull3D::Hull_Result& flat = sq.Polyhedra[0].Polyhedra[0].Hulls[0];
  EXPECT_TRUE(flat.Flat);
  EXPECT_EQ(flat.Faces.size(), 4u);
  EXPECT_EQ(flat.Edges.size(), 4u);
}

TEST(Polyhedra, TranslationsTriedAboutTheBox) {
  struct Case {
    float lo, hi;
    int first, last;
  };
  for (const Case& c : {Case{-0.5f, 1.5f, -1, 1}, Case{0, 1, -1, 1}, Case{-1.5f, 0.5f, -2, 0}}) {
    const auto t = vs::Poly_Translations({c.lo, c.hi, 0, 0, 0, 0});
    EXPECT_EQ(t.front()[0], c.first) << c.lo;
    EXPECT_EQ(t.back()[0], c.last) << c.lo;
  }
  // A centre on a face of the box is drawn.
  vs::Scene s = Read(Perovskite + "BOX 0 0.5 0 0.5 0 0.5\nPOLY Ti1\n");
  EXPECT_EQ(Drawn(s).size(), 1u);
}

TEST(Polyhedra, PolyLinesAreGoldenAndReadBackToTheSameList) {
  vs::Scene s = Read(Perovskite +
                     "POLY Ti1 COLOR 0.62 0.31 0.01 1.0 EDGE EDGECOL 0.1 0.2 0.3 RADIUS 2.5\n"
                     "POLY Ti1 NODISPLAY\n"
                     "POLY Sr1\n");  // Sr has no bonds: no entry
  ASSERT_EQ(s.Polyhedra.size(), 2u);
  const auto lines = vs::Write_Poly_Lines(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "POLY Ti1        COLOR 0.620 0.310 0.010 1.000 EDGE EDGECOL 0.100 0.200 0.300 RADIUS "
            "2.500          ");
  EXPECT_EQ(lines[1], "POLY Ti1        NODISPLAY");
  std::string again = Perovskite;
  for (const auto& l : lines) again += l + "\n";
  const vs::Scene t = Read(again);
  ASSERT_EQ(t.Polyhedra.size(), 2u);  // once per entry, not doubled
  for (std::size_t i = 0; i < 2; ++i) {
    const vs::Poly_Entry &a = s.Polyhedra[i], &b = t.Polyhedra[i];
    EXPECT_EQ(a.Label, b.Label);
    EXPECT_EQ(a.Hidden, b.Hidden);
    EXPECT_EQ(a.Face_Colour, b.Face_Colour);
    EXPECT_EQ(a.Edge, b.Edge);
    EXPECT_EQ(a.Edge_Colour, b.Edge_Colour);
    EXPECT_EQ(a.Edge_Width, b.Edge_Width);
    ASSERT_EQ(a.Polyhedra.size(), b.Polyhedra.size());
    EXPECT_EQ(a.Polyhedra[0].Colour_, b.Polyhedra[0].Colour_);
  }
  EXPECT_EQ(vs::Write_Poly_Lines(t), lines);
  // A label of ten characters stays apart from what follows.
  vs::Scene u = Read("CELL 10 10 10 90 90 90\nATOM Titanium01 TI 0.5 0.5 0.5\n"
                     "ATOM O1 O 0.7 0.5 0.5\nATOM O1 O 0.3 0.5 0.5\nATOM O1 O 0.5 0.7 0.5\n"
                     "ATOM O1 O 0.5 0.3 0.5\nATOM O1 O 0.5 0.5 0.7\n"
                     "CONN TI O 0 2.1\nPOLY Titanium01\n");
  ASSERT_EQ(vs::Write_Poly_Lines(u).size(), 1u);
  EXPECT_EQ(vs::Write_Poly_Lines(u)[0].substr(0, 16), "POLY Titanium01 ");
  // Remove and free.
  vs::Poly_List_Remove(s, 3);
  EXPECT_EQ(s.Polyhedra.size(), 2u);
  vs::Poly_List_Remove(s, 1);
  ASSERT_EQ(s.Polyhedra.size(), 1u);
  EXPECT_TRUE(s.Polyhedra[0].Hidden);
  vs::Poly_List_Free(s);
  EXPECT_TRUE(s.Polyhedra.empty());
}

}  // namespace
