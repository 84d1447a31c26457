// The convex hull against scipy.spatial.ConvexHull (tests/data/hulls.txt,
// tools/structure_viewer/hull_reference.py): the same planes and hull
// points, outward normals, every input point inside every face, the edges
// of plane faces only; and the degenerate sets.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "structure_viewer/chull3d/chull3d.h"

namespace {

using Chull3D::Hull_Result;
using Chull3D::Vec3;

struct Reference_Set {
  std::string name;
  std::vector<Vec3> points;
  std::vector<std::array<double, 4>> planes;
  std::set<int> vertices;
};

std::vector<Reference_Set> Read_References() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/hulls.txt");
  EXPECT_TRUE(in);
  std::vector<Reference_Set> out;
  std::string key;
  while (in >> key) {
    Reference_Set r;
    std::size_t n = 0;
    in >> r.name >> n;
    r.points.resize(n);
    for (Vec3& p : r.points) in >> p[0] >> p[1] >> p[2];
    in >> key >> n;
    r.planes.resize(n);
    for (auto& e : r.planes) in >> e[0] >> e[1] >> e[2] >> e[3];
    in >> key >> n;
    for (std::size_t i = 0; i < n; ++i) {
      int v = 0;
      in >> v;
      r.vertices.insert(v);
    }
    out.push_back(r);
  }
  return out;
}

double Extent(const std::vector<Vec3>& p) {
  double e = 0;
  for (const Vec3& a : p)
    for (const Vec3& b : p)
      e = std::max(e, static_cast<double>(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2])));
  return e;
}

// The face's unit outward normal and offset (n . x + d = 0).
std::array<double, 4> Plane_Of(const Hull_Result& h, int f) {
  const Vec3 n = Chull3D::Face_Normal(h, f);
  const double l = std::hypot(n[0], n[1], n[2]);
  const Vec3& c = h.Points[h.Faces[f][0]];
  std::array<double, 4> e{n[0] / l, n[1] / l, n[2] / l, 0};
  e[3] = -(e[0] * c[0] + e[1] * c[1] + e[2] * c[2]);
  return e;
}

TEST(Chull3D, HullsMatchScipyWithOutwardFacesAndEveryPointInside) {
  const auto refs = Read_References();
  ASSERT_EQ(refs.size(), 6u);
  for (const Reference_Set& r : refs) {
    SCOPED_TRACE(r.name);
    const Hull_Result h = Chull3D::Hull_Build(r.points);
    EXPECT_FALSE(h.Error) << h.Message;
    ASSERT_FALSE(h.Faces.empty());
    const double tol = 1e-5 * Extent(r.points);
    std::set<int> used;
    std::vector<bool> plane_seen(r.planes.size(), false);
    for (int f = 0; f < static_cast<int>(h.Faces.size()); ++f) {
      for (int k : h.Faces[f]) {
        // A repeated point counts as its first index.
        int first = k;
        for (int j = 0; j < k; ++j)
          if (r.points[j] == r.points[k]) {
            first = j;
            break;
          }
        used.insert(first);
      }
      const auto e = Plane_Of(h, f);
      bool matched = false;
      for (std::size_t q = 0; q < r.planes.size(); ++q) {
        const auto& g = r.planes[q];
        if (std::fabs(e[0] - g[0]) < 1e-4 && std::fabs(e[1] - g[1]) < 1e-4 &&
            std::fabs(e[2] - g[2]) < 1e-4 && std::fabs(e[3] - g[3]) < 1e-4 * (1 + std::fabs(g[3])))
          matched = plane_seen[q] = true;
      }
      EXPECT_TRUE(matched) << "face " << f << " lies on no plane of scipy's hull";
      for (const Vec3& p : r.points) EXPECT_LE(e[0] * p[0] + e[1] * p[1] + e[2] * p[2] + e[3], tol);
    }
    EXPECT_EQ(used, r.vertices);
    for (std::size_t q = 0; q < r.planes.size(); ++q) EXPECT_TRUE(plane_seen[q]) << "plane " << q;
    // Every edge joins two hull points and is a side of two faces.
    std::map<std::array<int, 2>, int> sides;
    for (const auto& f : h.Faces)
      for (int i = 0; i < 3; ++i) {
        const int a = f[i], b = f[(i + 1) % 3];
        ++sides[{std::min(a, b), std::max(a, b)}];
      }
    for (const auto& e : h.Edges) EXPECT_EQ(sides[e], 2) << e[0] << "-" << e[1];
  }
}

TEST(Chull3D, FacesAndDrawnEdgesOfTheRegularSolids) {
  struct Case {
    const char* name;
    std::size_t faces, edges;
  };
  const Case cases[] = {{"tetrahedron", 4, 6},
                        {"cube_inner_repeated", 12, 12},  // the face diagonals are not drawn
                        {"octahedron", 8, 12},
                        {"late_solid", 4, 6}};
  const auto refs = Read_References();
  for (const Case& c : cases)
    for (const Reference_Set& r : refs)
      if (r.name == c.name) {
        const Hull_Result h = Chull3D::Hull_Build(r.points);
        EXPECT_EQ(h.Faces.size(), c.faces) << c.name;
        EXPECT_EQ(h.Edges.size(), c.edges) << c.name;
      }
  // The cube's drawn edges are its 12 edges of length 2, no diagonal.
  const Hull_Result cube = Chull3D::Hull_Build(refs[1].points);
  for (const auto& e : cube.Edges) {
    const Vec3 &a = cube.Points[e[0]], &b = cube.Points[e[1]];
    EXPECT_FLOAT_EQ(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 2.0f);
  }
  // A corner raised along z by 0.002 bends the top face by a thousandth:
  // its diagonal is still not drawn; bent by 0.1, it is.
  for (const auto& [raise, edges] : {std::pair{0.002f, 12u}, std::pair{0.1f, 13u}}) {
    std::vector<Vec3> bent;
    for (float x : {-1.0f, 1.0f})
      for (float y : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f})
          bent.push_back({x, y, x > 0 && y > 0 && z > 0 ? z + raise : z});
    const Hull_Result h = Chull3D::Hull_Build(bent);
    EXPECT_FALSE(h.Error) << raise;
    EXPECT_EQ(h.Faces.size(), 12u) << raise;
    EXPECT_EQ(h.Edges.size(), edges) << raise;
  }
}

TEST(Chull3D, FailuresAndTheirMessages) {
  struct Case {
    const char* what;
    std::vector<float> coords;
    int dimension;
    const char* message;
    std::size_t faces;
  };
  const Case cases[] = {
      {"two-dimensional points", {0, 0, 1, 0, 0, 1, 1, 1}, 2, Chull3D::Dimension_Text, 0},
      {"both failures: the count is left", {0, 0, 1, 0, 0, 1}, 2, Chull3D::Count_Text, 0},
      {"three points", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, Chull3D::Count_Text, 0},
      {"four on a line", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, 3, Chull3D::Collinear_Text, 0},
      {"one point four times", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, 3, Chull3D::Collinear_Text, 0},
      // Collinear only when every triple of consecutive points has a cross
      // product below 1e-4 in each component: these two points 3e-4 off
      // the line are not, so the set is a (flat) sliver.
      {"a sliver off a line", {0, 0, 0, 4, 0, 0, 2, 0.0003f, 0, 2, 0, 0.0003f}, 3, Chull3D::Coplanar_Text, 2},
      {"within the tolerance of a line", {0, 0, 0, 4, 0, 0, 2, 0.00001f, 0, 2, 0, 0.00001f}, 3,
       Chull3D::Collinear_Text, 0},
      // The tolerance is on the cross products themselves: a tetrahedron a
      // thousandth across has them all of 1e-6.
      {"a tetrahedron a thousandth across", {0, 0, 0, 1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1e-3f}, 3,
       Chull3D::Collinear_Text, 0},
      // A square-planar site and its centre: the square on both sides.
      {"square plane", {2, 0, 0, 0, 2, 0, -2, 0, 0, 0, -2, 0, 0, 0, 0}, 3, Chull3D::Coplanar_Text, 4},
  };
  for (const Case& c : cases) {
    const Hull_Result h = Chull3D::Hull_Build(c.coords, c.dimension);
    EXPECT_TRUE(h.Error) << c.what;
    EXPECT_EQ(h.Message, c.message) << c.what;
    EXPECT_EQ(h.Faces.size(), c.faces) << c.what;
  }
}

TEST(Chull3D, AFlatPolygonIsWholeAndItsToleranceIsAVolume) {
  // A hexagon in the plane z = 7 and its centre: flat, its six sides
  // drawn, both sides lit.
  std::vector<Vec3> hex;
  for (int k = 0; k < 6; ++k) {
    const float t = static_cast<float>(k) * 3.14159265f / 3;
    hex.push_back({2 * std::cos(t), 2 * std::sin(t), 7});
  }
  hex.push_back({0, 0, 7});
  const Hull_Result flat = Chull3D::Hull_Build(hex);
  EXPECT_EQ(flat.Message, Chull3D::Coplanar_Text);
  EXPECT_TRUE(flat.Flat);
  EXPECT_EQ(flat.Faces.size(), 8u);
  EXPECT_EQ(flat.Edges.size(), 6u);
  int up = 0, down = 0;
  for (int f = 0; f < 8; ++f) (Chull3D::Face_Normal(flat, f)[2] > 0 ? up : down)++;
  EXPECT_EQ(up, 4);
  EXPECT_EQ(down, 4);
  // The limit is a signed volume of 1e-5 with the first triangle, whatever
  // the points' extent: a square with one corner 1e-5 off its plane (volume
  // 8e-5) is a solid, 1e-6 off (8e-6) it is flat; a tetrahedron 0.02
  // across (volume 1.3e-6) is flat too, its outline a triangle.
  const struct {
    const char* what;
    std::vector<Vec3> points;
    bool flat;
    std::size_t faces;
  } cases[] = {
      {"square 1e-5 off", {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 1e-5f}}, false, 4},
      {"square 1e-6 off", {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 1e-6f}}, true, 4},
      {"small tetrahedron", {{0, 0, 0}, {0.02f, 0, 0}, {0, 0.02f, 0}, {0, 0, 0.02f}}, true, 2},
  };
  for (const auto& c : cases) {
    const Hull_Result h = Chull3D::Hull_Build(c.points);
    EXPECT_EQ(h.Flat, c.flat) << c.what;
    EXPECT_EQ(h.Message, c.flat ? Chull3D::Coplanar_Text : Chull3D::No_Error_Text) << c.what;
    EXPECT_EQ(h.Faces.size(), c.faces) << c.what;
  }
}

}  // namespace
