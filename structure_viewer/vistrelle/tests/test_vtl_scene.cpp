// The scene model, the quaternions, the view and trackball, and the moments
// of the magnetic atoms against numpy (tools/structure_viewer/moments.py).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "structure_viewer/vistrelle/tests/support/reference_lines.h"
#include "structure_viewer/vistrelle/vtl_scene.h"

namespace vs = Vtl_Scene;
using Scene_Lists::Vec3;

namespace {

// The scalar part comes first, so {1, 0, 0, 0} is the identity. A zero axis must give it whatever
// the angle, here 40, and converting it back gives a zero angle with a zero axis.
TEST(Quaternions, ProductAxisAngleAndMatrix) {
  EXPECT_EQ(vs::Axis_Angle_To_Quaternion(40, {0, 0, 0}), (vs::Quaternion{1, 0, 0, 0}));
  // The outputs start at values that cannot be right, so the checks prove that the call writes
  // both even for the identity.
  float angle = -1;
  Vec3 axis{9, 9, 9};
  vs::Quaternion_To_Axis_Angle({1, 0, 0, 0}, angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (Vec3{0, 0, 0}));
  // The axis has length 2 on purpose: it is normalised on the way in, and the conversion back
  // below returns the unit axis.
  const auto qx = vs::Axis_Angle_To_Quaternion(90, {2, 0, 0});
  const auto qz = vs::Axis_Angle_To_Quaternion(90, {0, 0, 1});
  // Not commutative: x then z differs from z then x.
  const Vec3 a = vs::Rotate_By_Quaternion(vs::Quaternion_Multiply(qz, qx), {0, 1, 0});
  // The right factor of a product acts first. Here qz takes y to -x and qx leaves x alone, which
  // gives the -1 checked below.
  const Vec3 b = vs::Rotate_By_Quaternion(vs::Quaternion_Multiply(qx, qz), {0, 1, 0});
  EXPECT_NEAR(a[2], 1, 1e-6);  // y -> z by qx, z stays under qz
  EXPECT_NEAR(b[0], -1, 1e-6);
  vs::Quaternion_To_Axis_Angle(qx, angle, axis);
  EXPECT_NEAR(angle, 90, 1e-4);
  EXPECT_NEAR(axis[0], 1, 1e-6);
  // The matrix turns vectors as the quaternion does (columns of OpenGL).
  const vs::Matrix4 m = vs::Quaternion_To_Matrix(qz);
  EXPECT_NEAR(m[1], 1, 1e-6);   // x -> y: column 1 is (0, 1, 0)
  EXPECT_NEAR(m[4], -1, 1e-6);  // y -> -x
  EXPECT_EQ(vs::Quaternion_To_Matrix({1, 0, 0, 0}),
            (vs::Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(Scene_Model, BoxCellAndGroup) {
  vs::Scene s;
  vs::Init_Box_Defaults(s);
  EXPECT_FLOAT_EQ(s.Box_Centre[0], 0.5f);
  // The default box runs from -0.15 to 1.15 in cell fractions, so its width is 1.3 and its centre
  // 0.5.
  EXPECT_NEAR(s.Box_Extent, 1.3, 1e-6);
  vs::Scene_Set_Cell(s, {10, 10, 10}, {90, 90, 90});
  // A new cell rescales extent and centre without another call: 1.3 * 10 = 13 and 0.5 * 10 = 5.
  EXPECT_NEAR(s.Box_Extent, 13, 1e-5);
  EXPECT_NEAR(s.Box_Centre[2], 5, 1e-5);
  vs::Scene_Set_Cell(s, {3, 3, 5}, {90, 90, 120});
  const Vec3 c = vs::Scene_Frac_To_Cart(s, {0, 1, 0});
  // With gamma at 120 degrees the b axis is 3 * (cos 120, sin 120), or (-1.5, 2.598), while a
  // stays along x.
  EXPECT_NEAR(c[0], -1.5, 1e-5);
  EXPECT_NEAR(c[1], 1.5 * std::sqrt(3.0), 1e-5);
  // The earlier calls may have raised the flag. It is cleared so that the check below shows that a
  // refused cell, with a zero angle, leaves it alone.
  s.Cell_Changed = false;
  vs::Scene_Set_Cell(s, {3, 3, 5}, {0, 90, 90});  // ignored
  EXPECT_FALSE(s.Cell_Changed);
  EXPECT_EQ(s.Cell->Gamma, 120.0f);
  // The point is in cell fractions and the limits belong to the box: exactly 1.15 and -0.15 are
  // inside, 1.16 is not.
  EXPECT_TRUE(vs::Point_In_Box(s, {1.15f, -0.15f, 0.5f}));
  EXPECT_FALSE(vs::Point_In_Box(s, {1.16f, 0, 0}));
  vs::Scene_Set_Box(s, {0, 1, 0, 1, 0, 1});
  EXPECT_TRUE(s.Box_Changed);
  s.Box_Changed = false;
  vs::Init_Box_Defaults(s);
  EXPECT_FALSE(s.Box_Changed);
  EXPECT_EQ(s.Box[0], -0.15f);
  // An unknown symbol returns false and leaves a group with the single identity operation.
  EXPECT_FALSE(vs::Scene_Set_SpaceGroup(s, "Q 9 9"));
  EXPECT_EQ(s.Group.Multiplicity, 1);
  EXPECT_TRUE(vs::Scene_Set_SpaceGroup(s, "F m -3 m"));
  // 48 point operations times the 4 lattice points of the F centring make 192.
  EXPECT_EQ(s.Group.Multiplicity, 192);
  // The range widens outwards to whole cells, also for negative limits: -0.15 to 1.15 gives -1 to
  // 2.
  EXPECT_EQ(vs::Translation_Range(-0.15f, 1.15f, 1), (std::array<int, 2>{-1, 2}));
  EXPECT_EQ(vs::Translation_Range(-1.5f, 0.5f, 1), (std::array<int, 2>{-2, 1}));
}

// Viewports, zoom, pan and the trackball as one table of views.
TEST(View, ViewportPanZoomAndTrackball) {
  // The viewport is a square with the longer window side as its edge, centred on the window and
  // then shifted by the pan. For 800x600 the y offset is (600 - 800) / 2 = -100. With 801 it would
  // be -100.5, and the half is dropped towards zero.
  struct Case {
    int w, h, pan_x, pan_y;
    std::array<int, 4> viewport;
  };
  const Case cases[] = {{800, 600, 0, 0, {0, -100, 800, 800}},
                        {600, 800, 0, 0, {-100, 0, 800, 800}},
                        {500, 500, 3, -4, {3, -4, 500, 500}},
                        {801, 600, 0, 0, {0, -100, 801, 801}}};
  for (const Case& c : cases) {
    vs::View_State v;
    v.Window_Width = c.w;
    v.Window_Height = c.h;
    v.Pan = {c.pan_x, c.pan_y};
    EXPECT_EQ(vs::Scene_Viewport(v), c.viewport) << c.w << "x" << c.h;
  }
  vs::View_State v;
  vs::Pan_View(v, 10, 10, 11, 11);  // one pixel right and down
  // Mouse y grows downwards but viewport y grows upwards, hence the change of sign.
  EXPECT_EQ(v.Pan, (std::array<int, 2>{1, -1}));

  vs::Scene s;
  s.Box_Extent = 0;  // an empty scene still has a view
  EXPECT_EQ(vs::View_Half_Width(s), 1.0);
  s.Box_Extent = 13;
  s.View.Zoom = 2;
  // The extent is multiplied by the zoom, 13 * 2 = 26, so a larger Zoom shows more of the scene.
  EXPECT_EQ(vs::View_Half_Width(s), 26.0);

  const Vec3 centre = vs::Trackball_Project(100, 50, 200, 100);
  EXPECT_EQ(centre, (Vec3{0, 0, 1}));
  const Vec3 corner = vs::Trackball_Project(0, 0, 200, 100);
  // The corner maps to (-1, 1), which lies outside the unit circle, and is pulled back to the rim
  // at (-0.707, 0.707).
  EXPECT_NEAR(corner[0], -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(corner[1], std::sqrt(0.5), 1e-6);
  // A pointer dragged out of the window still lands on the rim: x would be -1.05 and becomes -1.
  EXPECT_EQ(vs::Trackball_Project(-5, 50, 200, 100)[0], -1.0f);

  // Two points 0.01 apart turn by 1.125 degrees.
  const Vec3 p1{0, 0, 1}, p2{0.01f, 0, std::sqrt(1 - 1e-4f)};
  float angle = 0;
  Vec3 axis{};
  vs::Quaternion_To_Axis_Angle(vs::Trackball_Rotation(p1, p2), angle, axis);
  // The angle follows the straight distance between the points at 112.5 degrees per unit: 0.01
  // gives 1.125, and the diameter of 2 gives the 225 below.
  EXPECT_NEAR(angle, 1.125, 2e-3);
  EXPECT_NEAR(axis[1], 1, 1e-3);
  // Opposite points on the rim: a defined rotation of 225 degrees about an
  // axis normal to both.
  const vs::Quaternion q = vs::Trackball_Rotation({1, 0, 0}, {-1, 0, 0});
  // The cross product of opposite points is zero, so normalising it without a special case would
  // give NaN.
  for (float x : q) EXPECT_TRUE(std::isfinite(x));
  vs::Quaternion_To_Axis_Angle(q, angle, axis);
  // Angles above 180 degrees come back as they are, not folded to 135 about the reversed axis.
  EXPECT_NEAR(angle, 225, 1e-3);
  EXPECT_NEAR(axis[0], 0, 1e-6);
  EXPECT_EQ(vs::Trackball_Rotation(p1, p1), (vs::Quaternion{1, 0, 0, 0}));
}

// The view dialog's shape settings and the cells drawn with Multiple.
TEST(Shapes, SettingsRangesAndMultipleCells) {
  struct Case {
    bool (*set)(vs::Shape_Settings&, int);
    int value;
    bool taken;
  };
  const Case cases[] = {
      {vs::Set_Render_Resolution, 5, false},  {vs::Set_Render_Resolution, 61, false},
      {vs::Set_Render_Resolution, 6, true},   {vs::Set_Arrow_Shaft_Radius, 4, false},
      {vs::Set_Arrow_Shaft_Radius, 30, true},  // above the head radius: taken
      {vs::Set_Arrow_Head_Radius, 5, false},   // below the shaft
      {vs::Set_Arrow_Head_Length, 95, true},  {vs::Set_Arrow_Head_Length, 100, false},
  };
  vs::Shape_Settings sh;
  // The rows share one sh and run in order: the head radius of 5 is judged against the shaft
  // radius of 30 set just before.
  for (const Case& c : cases) EXPECT_EQ(c.set(sh, c.value), c.taken) << c.value;
  // One accepted resolution reaches all three slice counts, and the refused 5 and 61 leave no
  // trace.
  EXPECT_EQ(sh.Sphere_Slices, 6);
  EXPECT_EQ(sh.User_Sphere_Slices, 6);
  EXPECT_EQ(sh.Bond_Slices, 6);
  EXPECT_DOUBLE_EQ(sh.Arrow_Shaft_Radius, 0.30);
  EXPECT_DOUBLE_EQ(sh.Arrow_Head_Radius, 0.27);
  // Settings are percentages of an arrow of length 1, so a head of 95 leaves 1 - 0.95 = 0.05 for
  // the shaft.
  EXPECT_NEAR(sh.Arrow_Shaft_Length, 0.05, 1e-12);
  // Only cells that fit entirely inside the limits count: one here, 2 * 2 * 2 = 8 next, and none
  // when x stops at 0.5.
  EXPECT_EQ(vs::Cell_Translations({-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f}).size(), 1u);
  EXPECT_EQ(vs::Cell_Translations({0, 2, 0, 2, 0, 2}).size(), 8u);
  EXPECT_TRUE(vs::Cell_Translations({0, 0.5f, 0, 1, 0, 1}).empty());
}

// ---- Moments against numpy -------------------------------------------------------------

struct Moment_Case {
  std::string name;
  vs::Scene scene;
  Vec3 position{};
  float scale = 1;
  // The sets are input for the atom; the sites, images and envelopes below are the expected
  // results.
  std::vector<vs::Moment_Input> sets;
  std::vector<Vec3> sites;
  struct Image {
    int c, j;
    std::array<int, 3> t;
    Vec3 along_axes, cartesian;
  };
  std::vector<Image> images;
  struct Envelope {
    int c, q;
    Vec3 x;
  };
  std::vector<Envelope> envelopes;
};

// Builds the cases line by line. Every key other than CASE works on the latest case or on the
// symmetry gathered for it, so a CASE line has to come first: back() on an empty vector is
// undefined.
std::vector<Moment_Case> Read_Moment_Cases() {
  std::vector<Moment_Case> cases;
  vs::Magnetic_Symmetry_Data data;
  Reference_Lines::For_Each_Line("moments.txt", [&](const std::string& key,
                                                    std::istringstream& w, std::istream&) {
    if (key == "CASE") {
      cases.emplace_back();
      w >> cases.back().name;
      // Without this reset, the k vectors and operators of one case would carry over into the
      // next.
      data = {};
    } else if (key == "LATTICE") {
      w >> data.Lattice_Symbol;
    } else if (key == "CELL") {
      float c[6];
      for (float& x : c) w >> x;
      vs::Scene_Set_Cell(cases.back().scene, {c[0], c[1], c[2]}, {c[3], c[4], c[5]});
    } else if (key == "K") {
      Vec3 k{};
      w >> k[0] >> k[1] >> k[2];
      data.K_Vectors.push_back(k);
    } else if (key == "OP") {
      std::string s, m;
      w >> s >> m;
      // Both lists grow together, so an operator and its magnetic part share an index. Neither
      // text may contain blanks, because >> stops at them.
      data.Symm_Texts.push_back(s);
      data.Msym_Texts.push_back({m});
    } else if (key == "ATOM") {
      auto& c = cases.back();
      w >> c.position[0] >> c.position[1] >> c.position[2] >> c.scale;
      // The scene receives the gathered symmetry here, so the LATTICE, K and OP lines of a case
      // must precede its ATOM line.
      vs::Set_Magnetic_Symmetry(c.scene, data);
    } else if (key == "SET") {
      vs::Moment_Input m;
      float re[3], im[3];
      w >> m.K_Index >> m.Msym_Set >> re[0] >> re[1] >> re[2] >> im[0] >> im[1] >> im[2] >>
          m.Phase;
      // The file gives three real parts and then three imaginary parts; they are paired into one
      // complex number per axis.
      for (int i = 0; i < 3; ++i) m.Sk[i] = {re[i], im[i]};
      cases.back().sets.push_back(m);
    } else if (key == "SITE") {
      int c = 0;
      Vec3 x{};
      // The leading index is read only to step past it. Sites are compared by position, so the
      // file must list them in the order the scene builds them.
      w >> c >> x[0] >> x[1] >> x[2];
      cases.back().sites.push_back(x);
    } else if (key == "IMAGE") {
      Moment_Case::Image i{};
      // The line holds t before j, unlike the struct.
      w >> i.c >> i.t[0] >> i.t[1] >> i.t[2] >> i.j;
      for (float& x : i.along_axes) w >> x;
      for (float& x : i.cartesian) w >> x;
      cases.back().images.push_back(i);
    } else if (key == "ENVELOPE") {
      Moment_Case::Envelope e{};
      w >> e.c >> e.q >> e.x[0] >> e.x[1] >> e.x[2];
      cases.back().envelopes.push_back(e);
    }
  });
  return cases;
}

TEST(Magnetic_Atoms, EveryImageCarriesTheMomentNumpyGets) {
  auto cases = Read_Moment_Cases();
  // With no cases read, the loop below would pass without checking anything.
  ASSERT_EQ(cases.size(), 4u);
  for (Moment_Case& c : cases) {
    ASSERT_TRUE(vs::Add_Magnetic_Atom(c.scene, "M1", "FE", c.position, c.sets, c.scale, false,
                                      true, true));
    const vs::Magnetic_Atom& m = c.scene.Magnetic_Atoms.back();
    // This must stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(m.Sites.size(), c.sites.size()) << c.name;
    for (std::size_t i = 0; i < c.sites.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.Sites[i][k], c.sites[i][k], 1e-5) << c.name;
    for (const auto& i : c.images) {
      const Vec3 got = vs::Site_Moment(c.scene, m, i.j, i.c, i.t);
      const Vec3 cart = vs::Cartesian_Moment(c.scene, got);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], i.along_axes[k], 2e-5) << c.name << " site " << i.c;
        EXPECT_NEAR(cart[k], i.cartesian[k], 2e-5) << c.name << " site " << i.c;
      }
    }
    for (const auto& e : c.envelopes) {
      const Vec3 got = vs::Envelope_Point(c.scene, m, e.c, e.q);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], e.x[k], 2e-5) << c.name << " q " << e.q;
    }
  }
}

TEST(Magnetic_Atoms, KVectorEditsRebuildAndDeletionsTakeTheirSets) {
  vs::Scene s;
  vs::Magnetic_Symmetry_Data d;
  d.K_Vectors = {{0, 0, 0}, {0.5f, 0, 0}};
  d.Symm_Texts = {"x,y,z"};
  d.Msym_Texts = {{"u,v,w,0.0"}};
  vs::Set_Magnetic_Symmetry(s, d);
  vs::Moment_Input a, b;
  a.Sk = {std::complex<float>(1), 0, 0};
  // K_Index counts from 1, so 2 names the k vector {0.5, 0, 0}.
  b.K_Index = 2;
  b.Sk = {0, std::complex<float>(1), 0};
  ASSERT_TRUE(vs::Add_Magnetic_Atom(s, "A", "FE", {0, 0, 0}, {a, b}, 1, false, false, false));
  ASSERT_TRUE(vs::Add_Magnetic_Atom(s, "B", "FE", {0.5f, 0, 0}, {b}, 1, false, false, false));
  // One cell along a turns the phase by 2 pi * 0.5, half a turn, so the second component from b
  // changes sign to -1.
  EXPECT_NEAR(vs::Site_Moment(s, s.Magnetic_Atoms[0], 1, 0, {1, 0, 0})[1], -1, 1e-6);
  // An edited k shows at once.
  vs::Set_K_Vector(s, 2, {0, 0, 0});
  EXPECT_NEAR(vs::Site_Moment(s, s.Magnetic_Atoms[0], 1, 0, {1, 0, 0})[1], 1, 1e-6);
  // Deleting k 2 takes its sets, and B with its only set.
  vs::Delete_K_Vector(s, 2);
  ASSERT_EQ(s.Magnetic_Atoms.size(), 1u);
  EXPECT_EQ(s.Magnetic_Atoms[0].Sets.size(), 1u);
  // The set left on A names this k vector, so A goes too and the scene has no magnetic atoms.
  vs::Delete_K_Vector(s, 1);
  EXPECT_TRUE(s.Magnetic_Atoms.empty());
  EXPECT_TRUE(s.Magnetic.K_Vectors.empty());
  // A set naming a k vector that is not there is refused.
  EXPECT_FALSE(vs::Add_Magnetic_Atom(s, "C", "FE", {0, 0, 0}, {a}, 1, false, false, false));
}

TEST(Bond_Definitions, NamesAndMissingAtoms) {
  vs::Scene s;
  vs::Scene_Set_Cell(s, {4, 4, 4}, {90, 90, 90});
  vs::Atom_List_Append(s, "O1", "O ", {0, 0, 0}, 1, false, {});
  vs::Atom_List_Append(s, "Fe1", "Fe", {0.5f, 0, 0}, 1, false, {});
  vs::Atom_List_Append(s, "Si1", "Si", {0, 0.5f, 0}, 1, false, {});
  // Bond definitions name atoms by label, connection definitions by chemical type. A label that no
  // atom carries is refused below.
  EXPECT_TRUE(vs::Add_Bond_Definition(s, "O1", "Fe1", 0, 2.5f, 1, false, {}));
  EXPECT_TRUE(vs::Add_Conn_Definition(s, "O", "Si", 0, 2.5f, 1, false, {}));
  EXPECT_FALSE(vs::Add_Bond_Definition(s, "O1", "Xx9", 0, 2.5f, 1, false, {}));
  const auto names = vs::Bond_Definition_Names(s);
  // Two definitions give three names, because the list ends with an entry for a new bond. All are
  // padded with blanks to a common width.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "O1--Fe1               ");
  EXPECT_EQ(names[1], "O--Si                 ");
  EXPECT_EQ(names[2], "-New bond-            ");
  EXPECT_EQ(vs::Collect_Bond_Pairs(s, "O1").size(), 1u);
  // A number beyond the two definitions is ignored and removes nothing.
  vs::Delete_Bond_Definition(s, 5);
  EXPECT_EQ(s.Bonds.size(), 2u);
}

}  // namespace
