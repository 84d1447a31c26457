// Tests of the density-map module: interpolation (against scipy's
// RegularGridInterpolator), cube codes, the case table, both iso-surface
// meshes (against scikit-image's marching cubes and an analytic sphere),
// boxes and sections, the peak search, statistics and contour segments
// (against scikit-image's find_contours).
#include "geometry_maps/orbx_density_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/reference_data.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

using namespace ORBX_Density_Grids;

namespace {

Cell_Type Cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {al, be, ga}, cell);
  return cell;
}

SpaceGroup_Record Group(const std::string& symbol) {
  SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(ORBX_Space_Groups::Symmetry_Error) << ORBX_Space_Groups::Symmetry_Error_Message;
  return g;
}

void Expect_Near(const Vec3& a, const Vec3& b, float tol, const std::string& what = {}) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

// A map of the function f(x, y, z) of fractional coordinates.
template <class F>
Map_Values Sampled(int nx, int ny, int nz, F f) {
  Map_Values m(nx, ny, nz);
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i)
        m(i, j, k) = f(static_cast<float>(i - 1) / nx, static_cast<float>(j - 1) / ny,
                       static_cast<float>(k - 1) / nz);
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Interpolation and codes
// ---------------------------------------------------------------------------

TEST(Interpolation, CornersAndLinearFunctionsExactly) {
  EXPECT_EQ(Linear_Interpol(0, 3, 7), 3);
  EXPECT_EQ(Linear_Interpol(1, 3, 7), 7);
  EXPECT_EQ(Bilinear_Interpol(0, 0, 1, 2, 3, 4), 1);
  EXPECT_EQ(Bilinear_Interpol(0, 1, 1, 2, 3, 4), 2);
  EXPECT_EQ(Bilinear_Interpol(1, 0, 1, 2, 3, 4), 3);
  EXPECT_EQ(Bilinear_Interpol(1, 1, 1, 2, 3, 4), 4);
  const std::array<float, 8> f = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(Trilinear_Interpol(1, 0, 0, f), 5);
  EXPECT_EQ(Trilinear_Interpol(0, 0, 1, f), 2);
  // A linear density a + b t1 + c t2 + d t3 is reproduced everywhere, also
  // outside the cell (extrapolation).
  auto lin = [](float t1, float t2, float t3) { return 0.5f + 2 * t1 - 3 * t2 + 1.5f * t3; };
  std::array<float, 8> g{};
  for (int m = 0; m < 8; ++m)
    g[m] = lin(static_cast<float>(m >> 2), static_cast<float>((m >> 1) & 1),
               static_cast<float>(m & 1));
  for (float t1 : {0.0f, 0.3f, 0.9f, 1.4f})
    for (float t2 : {0.2f, 0.75f, -0.5f})
      for (float t3 : {0.0f, 0.6f})
        EXPECT_NEAR(Trilinear_Interpol(t1, t2, t3, g), lin(t1, t2, t3), 1e-5f);
  std::array<float, 5> h = {0, -1, 3, 0, 0}, w = {0, 0, 4, 0, 0};
  EXPECT_EQ(Section_Point(1, 2, h, w), 1);
}

TEST(Interpolation, AgreesWithRegularGridInterpolator) {
  const auto records = Test_Support::Read_Records("interpolation_reference.txt");
  std::size_t at = 0;
  const Map_Values g3 = Test_Support::Read_Grid(records, at);
  int n3 = 0;
  for (; at < records.size() && records[at].tag == "query3"; ++at, ++n3) {
    const Test_Support::Record& r = records[at];
    std::array<int, 3> c{};
    std::array<float, 3> t{};
    for (int a = 0; a < 3; ++a) {
      const double x = r.Number(a);
      c[a] = std::min(static_cast<int>(x), g3.extents()[a] - 2);
      t[a] = static_cast<float>(x - c[a]);
    }
    std::array<float, 8> f{};
    for (int m = 0; m < 8; ++m)
      f[m] = g3(c[0] + 1 + (m >> 2), c[1] + 1 + ((m >> 1) & 1), c[2] + 1 + (m & 1));
    EXPECT_NEAR(Trilinear_Interpol(t[0], t[1], t[2], f), r.Number(3), 2e-5);
  }
  const Map_Values g2 = Test_Support::Read_Grid(records, at);
  int n2 = 0;
  for (; at < records.size() && records[at].tag == "query2"; ++at, ++n2) {
    const Test_Support::Record& r = records[at];
    const int i = std::min(static_cast<int>(r.Number(0)), g2.nx - 2);
    const int j = std::min(static_cast<int>(r.Number(1)), g2.ny - 2);
    const float t1 = static_cast<float>(r.Number(0) - i), t2 = static_cast<float>(r.Number(1) - j);
    EXPECT_NEAR(Bilinear_Interpol(t1, t2, g2(i + 1, j + 1, 1), g2(i + 1, j + 2, 1),
                                  g2(i + 2, j + 1, 1), g2(i + 2, j + 2, 1)),
                r.Number(2), 2e-5);
  }
  EXPECT_EQ(n3, 200);
  EXPECT_EQ(n2, 100);
}

TEST(CubeCodes, CornerCodesFlagsAndEdges) {
  struct Case {
    std::array<int, 8> flags;
    int unfolded, folded;
  };
  const Case cases[] = {{{1, 0, 0, 0, 0, 0, 0, 0}, 1, 254},
                        {{1, 1, 1, 1, 1, 1, 1, 1}, 0, 255},
                        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 255},
                        {{0, 0, 0, 0, 0, 0, 0, 1}, 127, 128},
                        {{1, 0, 1, 0, 0, 0, 0, 0}, 5, 250}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cube_Corner_Code(c.flags, false), c.unfolded);
    EXPECT_EQ(Cube_Corner_Code(c.flags, true), c.folded);
  }
  for (int code = 0; code < 256; ++code) {
    const auto f = Cube_Corner_Flags(code);
    int back = 0;
    for (int k = 0; k < 8; ++k) back += f[k] << k;
    EXPECT_EQ(back, code);
  }
  const std::array<int, 8> five = {1, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(Cube_Corner_Flags(5), five);

  std::array<float, 8> v{};
  v[0] = 10;
  v[1] = 0;
  Expect_Near(Cube_Edge_Crossing(1, 8, v), {0.2f, 0, 0}, 1e-6f);
  v[0] = 0;
  v[1] = 10;
  Expect_Near(Cube_Edge_Crossing(1, 8, v), {0.8f, 0, 0}, 1e-6f);
  v[2] = v[6] = 3;
  Expect_Near(Cube_Edge_Crossing(12, 8, v), {1, 1, 0.5f}, 0);
  Expect_Near(Cube_Edge_Crossing(13, 8, v), {0, 0, 0}, 0);
  // Every edge: its fixed coordinates are those of its corners.
  const std::array<Vec3, 8> corner = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
  for (int e = 1; e <= 12; ++e) {
    const Vec3 mid = Cube_Edge_Point(e);
    int n_corners = 0;
    for (const Vec3& c : corner) {
      float d = 0;
      for (int a = 0; a < 3; ++a) d += std::fabs(c[a] - mid[a]);
      if (std::fabs(d - 0.5f) < 1e-6f) ++n_corners;
    }
    EXPECT_EQ(n_corners, 2) << "edge " << e;
  }
  Expect_Near(Cube_Edge_Point(0), {0, 0, 0}, 0);
  Expect_Near(Cube_Edge_Point(13), {0, 0, 0}, 0);
}

TEST(RefinePeak, QuadraticTopWrapAndFlatMaps) {
  // Counts exp(quadratic): the logarithms are exactly quadratic, with the
  // top at a sub-grid offset of (0.3, -0.2, 0.4) steps from (5, 6, 7).
  const Vec3 top = {4.3f, 4.8f, 6.4f};  // 0-based grid coordinates
  auto quadratic = [&](const Vec3& o, float scale) {
    Count_Map m(12, 10, 14);
    for (int k = 1; k <= 14; ++k)
      for (int j = 1; j <= 10; ++j)
        for (int i = 1; i <= 12; ++i) {
          // The nearest periodic image of the top.
          float dx = i - 1 - o[0], dy = j - 1 - o[1], dz = k - 1 - o[2];
          dx -= 12 * std::round(dx / 12);
          dy -= 10 * std::round(dy / 10);
          dz -= 14 * std::round(dz / 14);
          m(i, j, k) = static_cast<int>(std::lround(std::exp(
              scale - 0.05f * (dx * dx + 2 * dy * dy + 1.5f * dz * dz) + 0.02f * dx * dy)));
        }
    return m;
  };
  const Count_Map m = quadratic(top, 12.0f);
  const Vec3 x = Refine_Peak_Position(m, 5, 6, 7);
  // The mixed term moves the top off the centre of the three axes: solve
  // the same 3x3 system here.
  Expect_Near(x, {4.3f / 12, 4.8f / 10, 6.4f / 14}, 0.02f / 10);
  // A top more than one step away: the grid point itself.
  Expect_Near(Refine_Peak_Position(m, 2, 6, 7), {1.0f / 12, 5.0f / 10, 6.0f / 14}, 1e-6f);
  // Constant counts (H = 0): the grid point.
  const Count_Map flat(8, 8, 8, 5);
  Expect_Near(Refine_Peak_Position(flat, 3, 4, 5), {2.0f / 8, 3.0f / 8, 4.0f / 8}, 1e-6f);
  // At index 1 the lower neighbour is index n: a top at -0.25 steps comes
  // out at 1 - 0.25/n.
  const Count_Map edge = quadratic({-0.25f, 4, 6}, 12.0f);
  const Vec3 w = Refine_Peak_Position(edge, 1, 5, 7);
  EXPECT_NEAR(w[0], 1.0f - 0.25f / 12, 0.02f / 12);
  // 0.9995 is returned as 0.
  const Count_Map near_one = quadratic({-0.006f, 4, 6}, 12.0f);
  EXPECT_EQ(Refine_Peak_Position(near_one, 1, 5, 7)[0], 0.0f);
}

// ---------------------------------------------------------------------------
// Case table
// ---------------------------------------------------------------------------

namespace {

// The cube edges whose two corners differ in flag.
std::set<int> Crossed_Edges(int code) {
  static const std::array<std::pair<int, int>, 12> ends = {{{1, 2},
                                                            {2, 3},
                                                            {4, 3},
                                                            {1, 4},
                                                            {5, 6},
                                                            {6, 7},
                                                            {8, 7},
                                                            {5, 8},
                                                            {1, 5},
                                                            {2, 6},
                                                            {4, 8},
                                                            {3, 7}}};
  std::set<int> s;
  for (int e = 0; e < 12; ++e)
    if (((code >> (ends[e].first - 1)) & 1) != ((code >> (ends[e].second - 1)) & 1))
      s.insert(e + 1);
  return s;
}

int Group_Length(int layout) {
  static const int sizes[] = {0, 3, 4, 7, 10, 4, 7};
  return sizes[layout];
}

}  // namespace

TEST(CubeCaseTable, PolygonHalfSeparatesFlaggedCorners) {
  const Cube_Case_Table& t = Init_Cube_Case_Table();
  for (int code = 0; code < 128; ++code) {
    const Cube_Case& c = t[code];
    std::set<int> used;
    const int n = c.groups * Group_Length(c.layout);
    ASSERT_LE(n, 12) << code;
    for (int k = 0; k < 12; ++k) {
      if (k < n) {
        EXPECT_GE(c.edges[k], 1) << code;
        used.insert(c.edges[k]);
      } else {
        EXPECT_EQ(c.edges[k], 0) << code;
      }
    }
    EXPECT_EQ(used, Crossed_Edges(code)) << "code " << code;
  }
}

TEST(CubeCaseTable, TriangleHalfCoversTheSamePatches) {
  const Cube_Case_Table& t = Init_Cube_Case_Table();
  EXPECT_EQ(t[255].groups, 0);
  for (int c = 1; c < 128; ++c) {
    const Cube_Case& tri = t[255 - c];
    EXPECT_EQ(tri.layout, 1);
    EXPECT_GE(tri.groups, 1);
    EXPECT_LE(tri.groups, 4);
    std::set<int> used(tri.edges.begin(), tri.edges.begin() + 3 * tri.groups);
    EXPECT_EQ(used, Crossed_Edges(c)) << c;
    // Triangles of one piece: n crossed edges of a piece make n - 2
    // triangles, so the total is the edges less twice the pieces.
    for (int g = 0; g < tri.groups; ++g) {
      const std::set<int> one(tri.edges.begin() + 3 * g, tri.edges.begin() + 3 * g + 3);
      EXPECT_EQ(one.size(), 3u) << c;
    }
  }
  // Examples: the complement of 7 is the pentagon 9 10 12 3 4 in three
  // triangles; the complement of 90 keeps the four triangles of 90.
  EXPECT_EQ(t[248].groups, 3);
  EXPECT_EQ(t[165].groups, 4);
  const std::set<int> e90(t[90].edges.begin(), t[90].edges.begin() + 12);
  const std::set<int> e165(t[165].edges.begin(), t[165].edges.begin() + 12);
  EXPECT_EQ(e90, e165);
}

// ---------------------------------------------------------------------------
// Iso-surface mesh in the viewers' layout
// ---------------------------------------------------------------------------

TEST(IsosurfaceMesh, SinglePointAboveTheLevel) {
  Map_Values m(8, 8, 8, 0.0f);
  m(4, 5, 6) = 2.0f;
  std::vector<int> counts;
  std::vector<Isosurface_Vertex> v;
  const std::vector<float> level = {1.0f};
  for (std::string_view mode : {"TT", "  tr", "Tr"}) {
    Build_Isosurface_Mesh(m, {8, 8, 8}, level, mode, counts, v);
    EXPECT_FALSE(Err_MapCal);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0], 24) << mode;
    ASSERT_EQ(v.size(), 24u);
    for (const auto& p : v) {
      EXPECT_EQ(p[3], 1.0f);
      // Half a grid step from the point along one axis.
      const float d =
          std::fabs(p[0] - 3.0f / 8) + std::fabs(p[1] - 4.0f / 8) + std::fabs(p[2] - 5.0f / 8);
      EXPECT_NEAR(d, 0.5f / 8, 1e-6f);
    }
  }
  // A value equal to the level counts as reached; all at or above gives none.
  m(4, 5, 6) = 1.0f;
  Build_Isosurface_Mesh(m, {8, 8, 8}, level, "TT", counts, v);
  EXPECT_EQ(counts[0], 24);
  Build_Isosurface_Mesh(Map_Values(8, 8, 8, 3.0f), {8, 8, 8}, level, "TT", counts, v);
  EXPECT_EQ(counts[0], 0);
  Build_Isosurface_Mesh(Map_Values(8, 8, 8, 0.0f), {8, 8, 8}, level, "TT", counts, v);
  EXPECT_EQ(counts[0], 0);
  // No levels: outputs untouched.
  counts = {7};
  Build_Isosurface_Mesh(m, {8, 8, 8}, {}, "TT", counts, v);
  EXPECT_EQ(counts[0], 7);
}

TEST(IsosurfaceMesh, CubeRangesStepsBoxAndLevels) {
  // A point above the level at grid index 1: the cubes start at i = -1, so
  // vertices appear down to x = -1/(2n) and, from the wrapped copy, up to
  // 1 + 1/(2n) ... within [-2/n, 1 + 1/n].
  Map_Values m(10, 10, 10, 0.0f);
  m(1, 1, 1) = 5.0f;
  std::vector<int> counts;
  std::vector<Isosurface_Vertex> v;
  const std::vector<float> level = {1.0f};
  Build_Isosurface_Mesh(m, {10, 10, 10}, level, "TT", counts, v);
  float lo = 1, hi = 0;
  for (const auto& p : v) {
    lo = std::min(lo, p[0]);
    hi = std::max(hi, p[0]);
  }
  EXPECT_NEAR(lo, -0.05f, 1e-6f);
  EXPECT_NEAR(hi, 1.05f, 1e-6f);
  EXPECT_GE(lo, -0.2f);
  EXPECT_LE(hi, 1.1f + 1e-6f);
  // Steps of 2: the mid-points lie a whole step from the cube corners.
  Map_Values p(10, 10, 10, 0.0f);
  p(5, 5, 5) = 5.0f;
  Build_Isosurface_Mesh(p, {10, 10, 10}, level, "TT", counts, v, std::nullopt, Int3{2, 2, 2});
  ASSERT_GT(counts[0], 0);
  for (const auto& q : v) {
    const float d = std::fabs(q[0] - 0.4f) + std::fabs(q[1] - 0.4f) + std::fabs(q[2] - 0.4f);
    EXPECT_NEAR(d, 0.1f, 1e-6f);
  }
  // A box around the point in either order gives the same vertices as the
  // whole cell near it; two levels count separately, level 2 after level 1.
  std::vector<int> c2;
  std::vector<Isosurface_Vertex> v2;
  const std::vector<float> two = {1.0f, 3.0f};
  Build_Isosurface_Mesh(p, {10, 10, 10}, two, "TT", c2, v2,
                        std::array<float, 6>{0.6f, 0.2f, 0.2f, 0.6f, 0.6f, 0.2f});
  ASSERT_EQ(c2.size(), 2u);
  EXPECT_EQ(c2[0], 24);
  EXPECT_EQ(c2[1], 24);
  EXPECT_EQ(v2.size(), 48u);
  // Non-positive steps and a short array are reported.
  Build_Isosurface_Mesh(p, {10, 10, 10}, level, "TT", c2, v2, std::nullopt, Int3{0, 1, 1});
  EXPECT_TRUE(Err_MapCal);
  Build_Isosurface_Mesh(p, {11, 10, 10}, level, "TT", c2, v2);
  EXPECT_TRUE(Err_MapCal);
}

TEST(IsosurfaceMesh, AFullVertexArrayIsNotOverrunAndTheErrorStateIsLeftAlone) {
  // Isolated points on every second grid point: 24 vertices each, far more
  // than the 150000 the array holds.  Only whole triangles are written, the
  // rest is left out without a word.
  Map_Values m(64, 64, 64, 0.0f);
  for (int k = 1; k <= 64; k += 2)
    for (int j = 1; j <= 64; j += 2)
      for (int i = 1; i <= 64; i += 2) m(i, j, k) = 2.0f;
  std::vector<int> counts;
  std::vector<Isosurface_Vertex> v;
  const std::vector<float> level = {1.0f};
  Reset_Error_MapCal();
  Build_Isosurface_Mesh(m, {64, 64, 64}, level, "tr", counts, v);
  EXPECT_EQ(counts[0], Max_Isosurface_Vertices);
  EXPECT_EQ(v.size(), static_cast<std::size_t>(Max_Isosurface_Vertices));
  EXPECT_FALSE(Err_MapCal);
  // An error set before stays.
  Err_MapCal = true;
  Err_MapCal_Mess = " earlier";
  Build_Isosurface_Mesh(m, {64, 64, 64}, level, "tr", counts, v);
  EXPECT_TRUE(Err_MapCal);
  EXPECT_EQ(Err_MapCal_Mess, " earlier");
  Reset_Error_MapCal();
}

// ---------------------------------------------------------------------------
// Indexed iso-surface mesh
// ---------------------------------------------------------------------------

namespace {

struct Mesh_Measures {
  double area = 0, volume = 0;
  int open_edges = 0, bad_edges = 0;  // used once / not once in each direction
};

Mesh_Measures Measure(const Isosurface_Mesh& mesh, const Vec3& scale) {
  Mesh_Measures r;
  std::map<std::pair<int, int>, int> directed;
  for (const auto& t : mesh.triangles) {
    std::array<std::array<double, 3>, 3> p{};
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) p[a][c] = mesh.vertices[t[a]][c] * scale[c];
    const std::array<double, 3> u = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const std::array<double, 3> w = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const std::array<double, 3> n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                     u[0] * w[1] - u[1] * w[0]};
    r.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    r.volume += (p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2]) / 6.0;
    for (int a = 0; a < 3; ++a) ++directed[{t[a], t[(a + 1) % 3]}];
  }
  for (const auto& [e, n] : directed) {
    const auto back = directed.find({e.second, e.first});
    if (n != 1) ++r.bad_edges;
    if (back == directed.end())
      ++r.open_edges;
    else if (back->second != 1)
      ++r.bad_edges;
  }
  return r;
}

}  // namespace

TEST(IsosurfaceTriangles, SphereAreaAndVolumeWithinOnePercent) {
  // A Gaussian blob in a 48^3 cell of 24 A: its level set at the chosen
  // level is a sphere of radius 7.2 A.
  const int n = 48;
  const float L = 24.0f, sigma = 4.0f, R = 7.2f;
  const Map_Values m = Sampled(n, n, n, [&](float x, float y, float z) {
    const float dx = (x - 0.5f) * L, dy = (y - 0.47f) * L, dz = (z - 0.52f) * L;
    return std::exp(-(dx * dx + dy * dy + dz * dz) / (2 * sigma * sigma));
  });
  const float level = std::exp(-R * R / (2 * sigma * sigma));
  Isosurface_Mesh mesh;
  Build_Isosurface_Triangles(m, {n, n, n}, level, mesh);
  EXPECT_FALSE(Err_MapCal);
  const Mesh_Measures r = Measure(mesh, {L, L, L});
  const double pi = std::numbers::pi;
  EXPECT_NEAR(r.area / (4 * pi * R * R), 1.0, 0.01);
  // Normals point away from the higher density: the enclosed volume comes
  // out positive.
  EXPECT_NEAR(r.volume / (4.0 / 3.0 * pi * R * R * R), 1.0, 0.01);
  EXPECT_EQ(r.open_edges, 0);
  EXPECT_EQ(r.bad_edges, 0);
  for (const Vec3& p : mesh.vertices)
    for (float c : p) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LE(c, 1.0f);
    }
}

TEST(IsosurfaceTriangles, VerticesAgreeWithScikitImage) {
  const auto records = Test_Support::Read_Records("isosurface_reference.txt");
  std::size_t at = 0;
  const Map_Values m = Test_Support::Read_Grid(records, at);
  const float level = static_cast<float>(records.at(at++).Number(0));
  ++at;  // skimage's face count (its triangulation is its own)
  std::vector<Vec3> reference;
  for (; at < records.size(); ++at)
    reference.push_back({static_cast<float>(records[at].Number(0)),
                         static_cast<float>(records[at].Number(1)),
                         static_cast<float>(records[at].Number(2))});
  Isosurface_Mesh mesh;
  Build_Isosurface_Triangles(m, m.extents(), level, mesh, false);
  // Same vertex set in grid units: one vertex per crossed grid edge, at the
  // same interpolated point.
  std::vector<Vec3> ours;
  for (const Vec3& p : mesh.vertices) ours.push_back({p[0] * m.nx, p[1] * m.ny, p[2] * m.nz});
  ASSERT_EQ(ours.size(), reference.size());
  auto key = [](const Vec3& p) {
    return std::array<long, 3>{std::lround(p[0] * 2), std::lround(p[1] * 2), std::lround(p[2] * 2)};
  };
  std::multimap<std::array<long, 3>, Vec3> index;
  for (const Vec3& p : ours) index.insert({key(p), p});
  for (const Vec3& q : reference) {
    float best = 1e9f;
    for (long a = -1; a <= 1; ++a)
      for (long b = -1; b <= 1; ++b)
        for (long c = -1; c <= 1; ++c) {
          auto k = key(q);
          k[0] += a;
          k[1] += b;
          k[2] += c;
          const auto [lo, hi] = index.equal_range(k);
          for (auto it = lo; it != hi; ++it) {
            float d = 0;
            for (int x = 0; x < 3; ++x) d = std::max(d, std::fabs(it->second[x] - q[x]));
            best = std::min(best, d);
          }
        }
    EXPECT_LT(best, 1e-4f) << q[0] << " " << q[1] << " " << q[2];
  }
  // The noisy blobs meet the grid's faces nowhere: the mesh is closed, one
  // winding, with faces decided alike on both sides.
  const Mesh_Measures r = Measure(mesh, {1, 1, 1});
  EXPECT_EQ(r.open_edges, 0);
  EXPECT_EQ(r.bad_edges, 0);
  EXPECT_GT(r.volume, 0);
}

TEST(IsosurfaceTriangles, RandomGridsGiveManifoldMeshesInThePeriodicCell) {
  // Noise in a periodic cell: surfaces cross the cell faces, and every
  // edge inside the cell is used once in each direction; open edges lie on
  // the cell faces only.
  unsigned seed = 12345;
  auto rnd = [&]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int trial = 0; trial < 40; ++trial) {
    Map_Values m(9, 7, 8);
    for (float& v : m.values) v = rnd();
    Isosurface_Mesh mesh;
    Build_Isosurface_Triangles(m, m.extents(), 0.5f, mesh, true);
    ASSERT_FALSE(mesh.triangles.empty());
    const Mesh_Measures r = Measure(mesh, {1, 1, 1});
    EXPECT_EQ(r.bad_edges, 0);
    std::map<std::pair<int, int>, int> directed;
    for (const auto& t : mesh.triangles)
      for (int a = 0; a < 3; ++a) ++directed[{t[a], t[(a + 1) % 3]}];
    for (const auto& [e, count] : directed) {
      if (directed.count({e.second, e.first})) continue;
      const Vec3& p = mesh.vertices[e.first];
      const Vec3& q = mesh.vertices[e.second];
      bool on_face = false;
      for (int a = 0; a < 3; ++a) on_face |= (p[a] == 0 && q[a] == 0) || (p[a] == 1 && q[a] == 1);
      EXPECT_TRUE(on_face) << "open edge inside the cell";
    }
    for (const Vec3& p : mesh.vertices)
      for (float c : p) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
      }
  }
}

// ---------------------------------------------------------------------------
// Boxes and sections
// ---------------------------------------------------------------------------

TEST(ResampleAndSection, ClosingFacesHalfStepsAndLayers) {
  const Map_Values m = Sampled(6, 5, 4, [](float x, float y, float z) {
    return std::sin(6.2831853f * x) + 2 * std::cos(6.2831853f * y) + z;
  });
  Map_Values r;
  Resample_Map_Box(m, {6, 5, 4}, {0, 1, 0, 1, 0, 1}, r);
  ASSERT_EQ(r.extents(), (Int3{7, 6, 5}));
  for (int k = 1; k <= 5; ++k)
    for (int j = 1; j <= 6; ++j) {
      EXPECT_EQ(r(7, j, k), m(1, j > 5 ? 1 : j, k > 4 ? 1 : k));
      EXPECT_EQ(r(3, j, k), m(3, j > 5 ? 1 : j, k > 4 ? 1 : k));
    }
  // Half the cell along x: every second point on a grid point, the others
  // halfway (linear interpolation).
  Resample_Map_Box(m, {6, 5, 4}, {0, 0.5f, 0, 1, 0, 1}, r);
  for (int i = 1; i <= 7; ++i) {
    if (i % 2 == 1) {
      EXPECT_NEAR(r(i, 2, 2), m((i + 1) / 2, 2, 2), 1e-5f) << i;
    } else {
      EXPECT_NEAR(r(i, 2, 2), 0.5f * (m(i / 2, 2, 2) + m(i / 2 + 1, 2, 2)), 1e-5f) << i;
    }
  }
  // Reversed limits run upward from the start over the same length.
  Map_Values rev;
  Resample_Map_Box(m, {6, 5, 4}, {0.5f, 0, 0, 1, 0, 1}, rev);
  EXPECT_NEAR(rev(1, 2, 2), m(4, 2, 2), 1e-5f);

  std::vector<std::vector<float>> s;
  for (int layer : {0, 5}) {
    Map_Section(m, {6, 5, 4}, 1, layer, {0, 0, 1, 1}, {7, 6}, s);
    EXPECT_FALSE(Err_MapCal);
    ASSERT_EQ(s.size(), 7u);
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j <= 6; ++j)
        EXPECT_NEAR(s[i - 1][j - 1], m(i > 6 ? 1 : i, j > 5 ? 1 : j, 1), 1e-5f) << i << " " << j;
  }
  // Code 2: u along y, v along z, the layer along x.
  Map_Section(m, {6, 5, 4}, 2, 3, {0, 0, 1, 1}, {6, 5}, s);
  EXPECT_NEAR(s[2][1], m(3, 3, 2), 1e-5f);
  // Code 3: u along z, v along x, the layer along y.
  Map_Section(m, {6, 5, 4}, 3, 2, {0, 0, 1, 1}, {5, 7}, s);
  EXPECT_NEAR(s[1][3], m(4, 2, 2), 1e-5f);
  Map_Section(m, {6, 5, 4}, 4, 1, {0, 0, 1, 1}, {5, 5}, s);
  EXPECT_TRUE(Err_MapCal);
  EXPECT_EQ(s[0][0], 0.0f);
}

// ---------------------------------------------------------------------------
// Peaks and statistics
// ---------------------------------------------------------------------------

namespace {

// A Gaussian peak of height h at fractional p (and its periodic images) on
// an n^3 grid over a cubic cell of edge a.
void Add_Peak(Map_Values& m, const Vec3& p, float h, float width) {
  for (int k = 1; k <= m.nz; ++k)
    for (int j = 1; j <= m.ny; ++j)
      for (int i = 1; i <= m.nx; ++i) {
        const Vec3 x = {static_cast<float>(i - 1) / m.nx, static_cast<float>(j - 1) / m.ny,
                        static_cast<float>(k - 1) / m.nz};
        float d2 = 0;
        for (int a = 0; a < 3; ++a) {
          float d = x[a] - p[a];
          d -= std::round(d);
          d2 += d * d;
        }
        m(i, j, k) += h * std::exp(-d2 / (2 * width * width));
      }
}

}  // namespace

TEST(PeakSearch, SingleMaximumAndItsPass) {
  Map_Values m(10, 10, 10, 0.0f);
  Add_Peak(m, {0.2f, 0.3f, 0.4f}, 5.0f, 0.05f);
  const SpaceGroup_Record p1 = Group("P 1");
  const Cell_Type cell = Cell(10, 10, 10);
  int npeaks = 1;
  std::vector<Map_Peak> pks;
  Search_Density_Peaks(m, p1, cell, npeaks, pks);
  ASSERT_EQ(npeaks, 1);
  Expect_Near({pks[0][0], pks[0][1], pks[0][2]}, {0.2f, 0.3f, 0.4f}, 1e-5f);
  EXPECT_NEAR(pks[0][3], 5.0f, 1e-5f);
  // More wanted than there are: the number found, the rest zero.
  npeaks = 5;
  Search_Density_Peaks(m, p1, cell, npeaks, pks);
  EXPECT_EQ(npeaks, 1);
  ASSERT_EQ(pks.size(), 5u);
  EXPECT_EQ(pks[1], (Map_Peak{0, 0, 0, 0}));
}

TEST(PeakSearch, OrderByBandsSymmetryAbsoluteAndZeroMap) {
  const Cell_Type cell = Cell(10, 10, 10);
  const SpaceGroup_Record p1 = Group("P 1");
  Map_Values m(20, 20, 20, 0.0f);
  Add_Peak(m, {0.25f, 0.25f, 0.25f}, 3.0f, 0.03f);
  Add_Peak(m, {0.75f, 0.25f, 0.5f}, 5.0f, 0.03f);
  Add_Peak(m, {0.5f, 0.75f, 0.25f}, 4.0f, 0.03f);
  int npeaks = 3;
  std::vector<Map_Peak> pks;
  Search_Density_Peaks(m, p1, cell, npeaks, pks);
  ASSERT_EQ(npeaks, 3);
  EXPECT_NEAR(pks[0][3], 5.0f, 1e-4f);
  EXPECT_NEAR(pks[1][3], 4.0f, 1e-4f);
  EXPECT_NEAR(pks[2][3], 3.0f, 1e-4f);

  // With the inversion at the origin, maxima at p and -p are one peak.
  const SpaceGroup_Record p1bar = Group("P -1");
  Map_Values c(20, 20, 20, 0.0f);
  Add_Peak(c, {0.2f, 0.3f, 0.35f}, 5.0f, 0.03f);
  Add_Peak(c, {0.8f, 0.7f, 0.65f}, 5.0f, 0.03f);
  npeaks = 4;
  Search_Density_Peaks(c, p1bar, cell, npeaks, pks);
  EXPECT_EQ(npeaks, 1);

  // With the absolute value, a deep minimum comes first with its sign.
  Map_Values d(20, 20, 20, 0.0f);
  Add_Peak(d, {0.25f, 0.25f, 0.25f}, 400.0f, 0.03f);
  Add_Peak(d, {0.7f, 0.6f, 0.5f}, -800.0f, 0.03f);
  npeaks = 2;
  Search_Density_Peaks(d, p1, cell, npeaks, pks, true);
  ASSERT_EQ(npeaks, 2);
  EXPECT_NEAR(pks[0][3], -800.0f, 1e-2f);
  EXPECT_NEAR(pks[1][3], 400.0f, 1e-2f);
  npeaks = 2;
  Search_Density_Peaks(d, p1, cell, npeaks, pks);
  EXPECT_EQ(npeaks, 1);

  // An all-zero map: no peaks, no division by zero.
  npeaks = 3;
  Search_Density_Peaks(Map_Values(8, 8, 8, 0.0f), p1, cell, npeaks, pks);
  EXPECT_EQ(npeaks, 0);
  EXPECT_FALSE(Err_MapCal);
}

TEST(PeakSearch, UniquenessModuloLatticeTranslations) {
  const Cell_Type cell = Cell(10, 10, 10);
  const SpaceGroup_Record p1 = Group("P 1");
  std::vector<Map_Peak> pks(4);
  int n = 0;
  Add_Unique_Peak({0.99f, 0.5f, 0.5f, 3}, p1, cell, n, pks);
  // 0.2 A away across the cell face: the same peak.
  Add_Unique_Peak({0.01f, 0.5f, 0.5f, 2}, p1, cell, n, pks);
  EXPECT_EQ(n, 1);
  // 0.2 A and 0.3 A away inside the cell.
  Add_Unique_Peak({0.99f, 0.52f, 0.5f, 2}, p1, cell, n, pks);
  EXPECT_EQ(n, 1);
  Add_Unique_Peak({0.99f, 0.53f, 0.5f, 2}, p1, cell, n, pks);
  EXPECT_EQ(n, 2);
  // A peak at 0.9995 from the search is stored at 0 (Refine_Peak_Position).
  Add_Unique_Peak({0.2f, 0.2f, 0.2f, 1}, p1, cell, n, pks);
  Add_Unique_Peak({0.7f, 0.2f, 0.2f, 1}, p1, cell, n, pks);
  EXPECT_EQ(n, 4);
  // A full list takes no more.
  Add_Unique_Peak({0.5f, 0.9f, 0.1f, 1}, p1, cell, n, pks);
  EXPECT_EQ(n, 4);
}

TEST(MapStatistics, ValuesConstantAndEmpty) {
  Map_Values m(2, 2, 2);
  for (int v = 0; v < 8; ++v) m.values[v] = static_cast<float>(v + 1);
  float mx = 0, mn = 0, mean = 0, sd = 0;
  Map_Statistics(m, mx, mn, mean, sd);
  EXPECT_EQ(mx, 8);
  EXPECT_EQ(mn, 1);
  EXPECT_FLOAT_EQ(mean, 4.5f);
  EXPECT_NEAR(sd, std::sqrt(5.25f), 1e-5f);
  Map_Statistics(Map_Values(3, 3, 3, 2.5f), mx, mn, mean, sd);
  EXPECT_EQ(sd, 0);
  mx = mn = mean = sd = -7;
  Map_Statistics(Map_Values(3, 0, 3), mx, mn, mean, sd);
  EXPECT_TRUE(Err_MapCal);
  EXPECT_EQ(Err_MapCal_Mess, "Some dimension on Rho is zero");
  EXPECT_EQ(mx, -7);
  Reset_Error_MapCal();
  EXPECT_FALSE(Err_MapCal);
}

// ---------------------------------------------------------------------------
// Contours
// ---------------------------------------------------------------------------

TEST(Contours, PlaneCornerOnTheLevelAndLimits) {
  // d = x: a level between two columns gives vertical segments there.
  const int ni = 5, nj = 4;
  std::vector<float> x = {0, 1, 2, 3, 4}, y = {0, 1, 2, 3}, d(ni * nj);
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i) d[i + j * ni] = x[i];
  std::vector<Contour_Point> pts;
  int count = 0;
  const std::vector<float> z = {1.5f};
  Contour_Lines(d, 1, ni, 1, nj, x, y, z, count, pts);
  ASSERT_GT(count, 0);
  EXPECT_EQ(count % 2, 0);
  EXPECT_EQ(pts.size(), static_cast<std::size_t>(count));
  for (const auto& p : pts) {
    EXPECT_NEAR(p[0], 1.5f, 1e-6f);
    EXPECT_EQ(p[2], 1.0f);
  }
  // All above the highest level, or below the lowest: nothing added.
  const std::vector<float> high = {10.0f};
  Contour_Lines(d, 1, ni, 1, nj, x, y, high, count, pts);
  EXPECT_EQ(pts.size(), static_cast<std::size_t>(count));
  const int before = count;
  const std::vector<float> low = {-3.0f};
  Contour_Lines(d, 1, ni, 1, nj, x, y, low, count, pts);
  EXPECT_EQ(count, before);
  // A 1 x 1 grid has no rectangle.
  int one = 0;
  std::vector<Contour_Point> none;
  Contour_Lines(std::vector<float>{1.0f}, 3, 3, 2, 2, std::vector<float>{0}, std::vector<float>{0},
                z, one, none);
  EXPECT_EQ(one, 0);

  // Vertex 1 on the level, centre above, vertex 3 below: case 4, from the
  // corner to the crossing on side 2-3.
  const std::vector<float> sq = {0.0f, 1.0f, -1.0f, 3.0f};  // (1,1) (2,1) (1,2) (2,2)
  const std::vector<float> xs = {0, 1}, ys = {0, 1}, z0 = {0.0f};
  int c4 = 0;
  std::vector<Contour_Point> p4;
  Contour_Lines(sq, 1, 2, 1, 2, xs, ys, z0, c4, p4);
  bool found = false;
  for (int s = 0; s + 1 < c4; s += 2)
    if (p4[s][0] == 0 && p4[s][1] == 0) found = true;
  EXPECT_TRUE(found);

  // Room: the level 0.5 crosses the first rectangle in two segments.  A
  // count of 149998 still takes one of them (the other dropped without a
  // word), 149999 none, 149996 both; the error state is left as it was.
  const std::vector<float> half = {0.5f};
  struct Room {
    int start, end;
  };
  for (const bool earlier : {false, true})
    for (const Room& r : {Room{149998, 150000}, Room{149999, 149999}, Room{149996, 150000}}) {
      Reset_Error_MapCal();
      Err_MapCal = earlier;
      int c = r.start;
      std::vector<Contour_Point> big;
      Contour_Lines(d, 1, 2, 1, 2, x, y, half, c, big);
      EXPECT_EQ(c, r.end) << r.start;
      EXPECT_EQ(big.size(), static_cast<std::size_t>(r.end));
      EXPECT_EQ(Err_MapCal, earlier) << r.start;
    }
  Reset_Error_MapCal();
}

// The two cuts of the cell walk on one cell (corners a (0, 0), b (1, 0),
// c (1, 1), d (0, 1)) where they part: a saddle, an edge lying on the level
// and a corner cut off, each segment with its level's index, in the walk's
// order.
TEST(Contours, CellCutsSaddleAndLevelRules) {
  struct Segment {
    int m;
    float xa, ya, xb, yb;
  };
  struct Case {
    const char* what;
    Cell_Cut cut;
    std::array<float, 4> abcd;
    std::vector<float> levels;
    std::vector<Segment> segments;
  };
  constexpr float third = 1.0f / 3.0f;
  const std::vector<Case> cases = {
      // A saddle: the crossings joined bottom to right and top to left...
      {"saddle, edges",
       Cell_Cut::Crossed_Edges,
       {0, 1, 0, 1},
       {0.5f},
       {{0, 0.5f, 0, 1, 0.5f}, {0, 0.5f, 1, 0, 0.5f}}},
      // ... or each to the centre, which lies on the level.
      {"saddle, triangles",
       Cell_Cut::Four_Triangles,
       {0, 1, 0, 1},
       {0.5f},
       {{0, 0.5f, 0.5f, 0.5f, 0},
        {0, 0.5f, 0.5f, 1, 0.5f},
        {0, 0.5f, 0.5f, 0.5f, 1},
        {0, 0.5f, 0.5f, 0, 0.5f}}},
      // An edge on the level: above for marching squares, a segment of the
      // triangles.
      {"edge on the level, edges", Cell_Cut::Crossed_Edges, {0.5f, 0.5f, 1, 1}, {0.5f}, {}},
      {"edge on the level, triangles",
       Cell_Cut::Four_Triangles,
       {0.5f, 0.5f, 1, 1},
       {0.5f},
       {{0, 1, 0, 0, 0}}},
      // Corner a cut off by the first level, the second above the cell.
      {"corner, edges", Cell_Cut::Crossed_Edges, {0, 2, 2, 2}, {1, 3}, {{0, 0.5f, 0, 0, 0.5f}}},
      {"corner, triangles",
       Cell_Cut::Four_Triangles,
       {0, 2, 2, 2},
       {1, 3},
       {{0, 0.5f, 0, third, third}, {0, third, third, 0, 0.5f}}},
  };
  const std::vector<float> x = {0, 1}, y = {0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<float, 4> values = {c.abcd[0], c.abcd[1], c.abcd[3], c.abcd[2]};  // by rows
    std::vector<Segment> got;
    const auto keep = [&](int m, float xa, float ya, float xb, float yb) {
      got.push_back({m, xa, ya, xb, yb});
    };
    if (c.cut == Cell_Cut::Four_Triangles)
      For_Each_Contour_Segment<Cell_Cut::Four_Triangles>(values.data(), 2, x, y, c.levels, 0, 1,
                                                         keep);
    else
      For_Each_Contour_Segment<Cell_Cut::Crossed_Edges>(values.data(), 2, x, y, c.levels, 0, 1,
                                                        keep);
    ASSERT_EQ(got.size(), c.segments.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].m, c.segments[k].m) << k;
      EXPECT_NEAR(got[k].xa, c.segments[k].xa, 1e-6f) << k;
      EXPECT_NEAR(got[k].ya, c.segments[k].ya, 1e-6f) << k;
      EXPECT_NEAR(got[k].xb, c.segments[k].xb, 1e-6f) << k;
      EXPECT_NEAR(got[k].yb, c.segments[k].yb, 1e-6f) << k;
    }
  }
}

// The walk over rows of cells with ascending levels (each point's first
// level above it found once) hands the segments each cell gives level by
// level, in the same order and to the last bit: a grid with values on the
// levels, saddles, plateaus, values not a number and levels repeated,
// several rows at once and from a row inside the grid.
TEST(Contours, RowsWalkedWithAscendingLevelsGiveTheSegmentsOfEachCell) {
  using Seg = std::array<double, 5>;
  const int nx = 9, ny = 7;
  std::vector<float> values(std::size_t(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      float v = float((i * 3 + j * 7) % 11);        // 0 .. 10: on the levels 2, 4, 6
      if (j == 2) v = (i % 2 == 0) ? 0.0f : 10.0f;  // saddles with the rows beside
      if (j == 4 && i > 5) v = 4.0f;                // a plateau on a level
      values[std::size_t(j) * nx + i] = v;
    }
  values[std::size_t(5) * nx + 3] = std::numeric_limits<float>::quiet_NaN();
  std::vector<double> x(nx), y(ny);
  for (int i = 0; i < nx; ++i) x[std::size_t(i)] = 0.25 * i + 0.1 * (i % 3);
  for (int j = 0; j < ny; ++j) y[std::size_t(j)] = -1.0 + 0.5 * j;
  // (The last two cut no cell, or are not ascending.)
  const std::vector<std::vector<double>> level_sets = {
      {0.5, 2, 4, 4, 6, 9.75}, {2}, {0, 10}, {-1, 11}, {6, 2, 4}};
  for (const auto& levels : level_sets)
    for (const auto& [j0, j1] : {std::pair{0, ny - 1}, std::pair{2, 5}, std::pair{3, 4}}) {
      SCOPED_TRACE(testing::Message() << levels.size() << " levels, rows " << j0 << ".." << j1);
      std::vector<Seg> walked, cells;
      For_Each_Contour_Segment<Cell_Cut::Crossed_Edges>(
          values.data(), nx, x, y, levels, j0, j1,
          [&](int m, double xa, double ya, double xb, double yb) {
            walked.push_back({double(m), xa, ya, xb, yb});
          });
      auto keep = [&](int m, double xa, double ya, double xb, double yb) {
        cells.push_back({double(m), xa, ya, xb, yb});
      };
      for (int j = j0; j < j1; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
          const float* low = values.data() + std::size_t(j) * nx;
          const float* high = low + nx;
          Contour_Cells::Crossed_Edges_Cell<double>(
              low[i], low[i + 1], high[i + 1], high[i], x[std::size_t(i)], x[std::size_t(i) + 1],
              y[std::size_t(j)], y[std::size_t(j) + 1], levels, keep);
        }
      if (levels.front() >= 0 && levels.back() <= 10) {
        EXPECT_GT(cells.size(), 2u);
      }
      ASSERT_EQ(walked.size(), cells.size());
      for (std::size_t k = 0; k < cells.size(); ++k)
        for (int q = 0; q < 5; ++q)
          EXPECT_EQ(std::bit_cast<std::uint64_t>(walked[k][std::size_t(q)]),
                    std::bit_cast<std::uint64_t>(cells[k][std::size_t(q)]))
              << k << " " << q;
    }
}

namespace {

// A grid of nx by ny holding (i * a + j * b) % m at column i, row j, with
// saddles along row `saddles` (0 and m - 1 in turn), a NaN at `nan` and an
// infinity of the sign of `inf_sign` at `inf` (column, row).
std::vector<float> Grid_With_Saddles(int nx, int ny, int a, int b, int m, int saddles,
                                     std::array<int, 2> nan, std::array<int, 2> inf,
                                     float inf_sign) {
  std::vector<float> values(std::size_t(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      values[std::size_t(j) * nx + i] =
          j == saddles ? (i % 2 == 0 ? 0.0f : float(m - 1)) : float((i * a + j * b) % m);
  values[std::size_t(nan[1]) * nx + nan[0]] = std::numeric_limits<float>::quiet_NaN();
  values[std::size_t(inf[1]) * nx + inf[0]] = inf_sign * std::numeric_limits<float>::infinity();
  return values;
}

// The segments of cell (i, j) of a grid of nx columns, cut on its own
// (level, then the two ends), and whether its four corners are finite.
std::vector<std::array<double, 5>> Cell_Segments(const std::vector<float>& values, int nx,
                                                 const std::vector<double>& x,
                                                 const std::vector<double>& y,
                                                 const std::vector<double>& levels, int i, int j,
                                                 bool& finite) {
  const float* low = values.data() + std::size_t(j) * nx;
  const float* high = low + nx;
  std::vector<std::array<double, 5>> cell;
  auto keep = [&](int m, double xa, double ya, double xb, double yb) {
    cell.push_back({double(m), xa, ya, xb, yb});
  };
  Contour_Cells::Crossed_Edges_Cell<double>(low[i], low[i + 1], high[i + 1], high[i],
                                            x[std::size_t(i)], x[std::size_t(i) + 1],
                                            y[std::size_t(j)], y[std::size_t(j) + 1], levels, keep);
  finite = std::isfinite(low[i]) && std::isfinite(low[i + 1]) && std::isfinite(high[i]) &&
           std::isfinite(high[i + 1]);
  return cell;
}

}  // namespace

// A picture of a few counts with peaks, wide enough for blocks of points
// all below the first level to be passed over: the walk, with its cells
// offered or not, gives each cell's segments to the last bit and in the
// order of the cells walked one by one, with peaks inside a block and on
// the point two blocks share, values not a number among the low ones,
// values on the levels, a first level between two floats with values on
// either side of it, a plateau above every level, and no levels at all.
TEST(Contours, BlocksOfCellsNoLevelCutsGiveTheSegmentsOfEachCell) {
  using Seg = std::array<double, 5>;
  const int ny = 12;
  const double odd_level = 6.0000001;  // not a float
  const float near = float(odd_level);
  const float under = double(near) < odd_level ? near : std::nextafter(near, 0.0f);
  const float over = std::nextafter(under, 100.0f);  // the floats either side of it
  // Three blocks of points and part of a fourth, or a point after the last
  // block of cells.
  for (const int nx : {53, 49}) {
    std::vector<float> values(std::size_t(nx) * ny);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        float v = float(2 + (i * 5 + j * 3) % 5);  // 2 .. 6
        const double d2 = (i - 22.3) * (i - 22.3) + (j - 5.4) * (j - 5.4);
        v += std::floor(float(95.0 * std::exp(-d2 / 4.0)));
        if (j == 11) v = i < 40 ? 1000.0f : v;  // above every level
        values[std::size_t(j) * nx + i] = v;
      }
    const auto at = [&](int i, int j) -> float& { return values[std::size_t(j) * nx + i]; };
    at(16, 1) = 60;      // the last point of a block and the first of the next
    at(47, 8) = 30;      // in the last whole block
    at(nx - 1, 3) = 45;  // in the part block, or the one point after the blocks
    at(40, 9) = std::numeric_limits<float>::quiet_NaN();
    at(5, 2) = 20;  // on a level
    at(36, 3) = under, at(37, 3) = over;
    std::vector<double> x(nx), y(ny);
    for (int i = 0; i < nx; ++i) x[std::size_t(i)] = 0.5 * i + 0.01 * (i % 3);
    for (int j = 0; j < ny; ++j) y[std::size_t(j)] = 3.0 - 0.75 * j;
    const std::vector<std::vector<double>> level_sets = {
        {odd_level, 20, 50, 50, 90}, {2.5, 7}, {6, 40}, {150, 2000}, {}};
    for (const auto& levels : level_sets)
      for (const auto& [j0, j1] : {std::pair{0, ny - 1}, std::pair{3, 7}}) {
        SCOPED_TRACE(testing::Message()
                     << nx << " columns, " << levels.size() << " levels from "
                     << (levels.empty() ? 0.0 : levels[0]) << ", rows " << j0 << ".." << j1);
        // The cells one by one, in the walk's order and in the offered order
        // (every other row first, and in a row every other cell first).
        std::vector<Seg> cells, cells_offered;
        int finite_cut = 0;
        const auto add = [&](std::vector<Seg>& to, int i, int j) {
          bool finite = false;
          const std::vector<Seg> cell = Cell_Segments(values, nx, x, y, levels, i, j, finite);
          to.insert(to.end(), cell.begin(), cell.end());
          return finite && !cell.empty();
        };
        for (int j = j0; j < j1; ++j)
          for (int i = 0; i + 1 < nx; ++i) add(cells, i, j);
        for (int pass = 0; pass < 2; ++pass)
          for (int j = j0 + pass; j < j1; j += 2)
            for (int first = 0; first < 2; ++first)
              for (int i = first; i + 1 < nx; i += 2) finite_cut += add(cells_offered, i, j);
        std::vector<Seg> walked, offered;
        For_Each_Contour_Segment<Cell_Cut::Crossed_Edges>(
            values.data(), nx, x, y, levels, j0, j1,
            [&](int m, double xa, double ya, double xb, double yb) {
              walked.push_back({double(m), xa, ya, xb, yb});
            });
        int offers = 0;
        For_Each_Contour_Segment<Cell_Cut::Crossed_Edges>(
            values.data(), nx, x, y, levels, j0, j1,
            [&](int m, double xa, double ya, double xb, double yb) {
              offered.push_back({double(m), xa, ya, xb, yb});
            },
            [&](int m0, int, double, double, double, double) {
              ++offers;
              return m0;
            });
        if (!levels.empty() && levels[0] < 100) {
          EXPECT_GT(cells.size(), 20u);
        }
        EXPECT_EQ(offers, finite_cut);
        for (const auto& [got, expected] :
             {std::pair{&walked, &cells}, {&offered, &cells_offered}}) {
          ASSERT_EQ(got->size(), expected->size());
          for (std::size_t k = 0; k < got->size(); ++k)
            for (int q = 0; q < 5; ++q)
              ASSERT_EQ(std::bit_cast<std::uint64_t>((*got)[k][std::size_t(q)]),
                        std::bit_cast<std::uint64_t>((*expected)[k][std::size_t(q)]))
                  << k << " " << q;
        }
      }
  }
}

// A walk that offers its cells first: each cell with finite corners and a
// level between them is offered once, with its levels and a box holding
// every point of its segments (cells of any shape, the axes descending
// too); those settled give no segment, and the others give theirs to the
// last bit (in another order: every other cell of a row first).
TEST(Contours, CellsOfferedHoldTheirSegmentsAndThoseSettledGiveNone) {
  using Seg = std::array<double, 5>;
  const int nx = 9, ny = 7;
  const std::vector<float> values = Grid_With_Saddles(nx, ny, 3, 7, 11, 2, {3, 5}, {7, 1}, 1.0f);
  const std::vector<double> levels = {0.5, 2, 4, 4, 6, 9.75};
  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign > 0 ? "ascending axes" : "descending axes");
    std::vector<double> x(nx), y(ny);
    for (int i = 0; i < nx; ++i) x[std::size_t(i)] = sign * (0.3 * i + 0.1 * (i % 3)) + 1e-3;
    for (int j = 0; j < ny; ++j) y[std::size_t(j)] = sign * (-1.0 + 0.7 * j);
    // Each cell's segments alone, and whether it is offered.
    std::vector<std::vector<Seg>> of_cell(std::size_t(nx - 1) * (ny - 1));
    int settled_cells = 0;
    for (int j = 0; j + 1 < ny; ++j) {
      std::vector<std::array<double, 4>> boxes;
      std::vector<std::array<int, 2>> ranges;
      std::vector<Seg> given;
      // Every third cell offered is settled.
      For_Each_Contour_Segment<Cell_Cut::Crossed_Edges>(
          values.data(), nx, x, y, levels, j, j + 1,
          [&](int m, double xa, double ya, double xb, double yb) {
            given.push_back({double(m), xa, ya, xb, yb});
          },
          [&](int m0, int m1, double xl, double yl, double xh, double yh) {
            boxes.push_back({xl, yl, xh, yh});
            ranges.push_back({m0, m1});
            return boxes.size() % 3 == 0;
          });
      std::vector<Seg> expected;
      std::size_t offered = 0;
      for (int i = 0; i + 1 < nx; ++i) {
        bool finite = false;
        const std::vector<Seg> cell = Cell_Segments(values, nx, x, y, levels, i, j, finite);
        if (cell.empty() || !finite) {
          expected.insert(expected.end(), cell.begin(), cell.end());
          continue;
        }
        // The box offered for this cell: its own x range (the cells are
        // offered every other one first).
        const double xl = std::min(x[std::size_t(i)], x[std::size_t(i) + 1]);
        std::size_t at = boxes.size();
        for (std::size_t k = 0; k < boxes.size(); ++k)
          if (std::abs(boxes[k][0] - xl) < 1e-9) at = k;
        ASSERT_LT(at, boxes.size()) << "cell " << i << " not offered";
        ++offered;
        for (const Seg& s : cell) {
          EXPECT_GE(s[0], ranges[at][0]);
          EXPECT_LT(s[0], ranges[at][1]);
          for (int e : {1, 3}) {
            EXPECT_GE(s[std::size_t(e)], boxes[at][0]);
            EXPECT_LE(s[std::size_t(e)], boxes[at][2]);
            EXPECT_GE(s[std::size_t(e) + 1], boxes[at][1]);
            EXPECT_LE(s[std::size_t(e) + 1], boxes[at][3]);
          }
        }
        if ((at + 1) % 3 == 0)
          ++settled_cells;
        else
          expected.insert(expected.end(), cell.begin(), cell.end());
      }
      EXPECT_EQ(offered, boxes.size());
      const auto bits = [](std::vector<Seg> v) {
        std::vector<std::array<std::uint64_t, 5>> b;
        for (const Seg& s : v) {
          std::array<std::uint64_t, 5> t{};
          for (int q = 0; q < 5; ++q) t[std::size_t(q)] = std::bit_cast<std::uint64_t>(s[std::size_t(q)]);
          b.push_back(t);
        }
        std::sort(b.begin(), b.end());
        return b;
      };
      EXPECT_EQ(bits(given), bits(expected)) << "row " << j;
    }
    EXPECT_GT(settled_cells, 5);
  }
}

// A walk over many rows that offers its cells, asked for the first level
// each still wants (below the cell's first, inside its range, at its end
// and beyond), offers every cell with finite corners and a level between
// them once, in whichever row order, and gives to the last bit exactly the
// segments of each cell's levels from the one returned up, and all of the
// cells not offered.
TEST(Contours, CellsOfferedOverManyRowsGiveTheLevelsFromTheFirstWanted) {
  using Seg = std::array<double, 5>;
  const int nx = 11, ny = 10;
  const std::vector<float> values = Grid_With_Saddles(nx, ny, 5, 3, 13, 4, {2, 6}, {8, 2}, -1.0f);
  const std::vector<double> levels = {0.5, 1.5, 3, 3, 5.25, 7, 9.5, 11.75};
  const auto bits = [](std::vector<Seg> v) {
    std::vector<std::array<std::uint64_t, 5>> b;
    for (const Seg& s : v) {
      std::array<std::uint64_t, 5> t{};
      for (int q = 0; q < 5; ++q) t[std::size_t(q)] = std::bit_cast<std::uint64_t>(s[std::size_t(q)]);
      b.push_back(t);
    }
    std::sort(b.begin(), b.end());
    return b;
  };
  struct Offer {
    double x_low, y_low;
    int from;
  };
  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign > 0 ? "ascending axes" : "descending axes");
    std::vector<double> x(nx), y(ny);
    for (int i = 0; i < nx; ++i) x[std::size_t(i)] = sign * (0.4 * i + 0.1 * (i % 3)) - 0.3;
    for (int j = 0; j < ny; ++j) y[std::size_t(j)] = sign * (2.0 + 0.6 * j + 0.05 * (j % 2));
    for (const std::array<int, 2> rows : {std::array<int, 2>{0, ny - 1}, {3, 8}, {5, 6}}) {
      SCOPED_TRACE("rows " + std::to_string(rows[0]) + " to " + std::to_string(rows[1]));
      std::vector<Offer> offers;
      std::vector<Seg> given;
      For_Each_Contour_Segment<Cell_Cut::Crossed_Edges>(
          values.data(), nx, x, y, levels, rows[0], rows[1],
          [&](int m, double xa, double ya, double xb, double yb) {
            given.push_back({double(m), xa, ya, xb, yb});
          },
          [&](int m0, int m1, double xl, double yl, double, double) {
            const int from = m0 - 1 + int(offers.size()) % (m1 - m0 + 3);
            offers.push_back({xl, yl, from});
            return from;
          });
      std::vector<Seg> expected;
      int cut = 0;
      for (int j = rows[0]; j < rows[1]; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
          bool finite = false;
          const std::vector<Seg> cell = Cell_Segments(values, nx, x, y, levels, i, j, finite);
          if (cell.empty() || !finite) {
            expected.insert(expected.end(), cell.begin(), cell.end());
            continue;
          }
          // The offers of this cell, by the lower corner of its box.
          const double xl = std::min(x[std::size_t(i)], x[std::size_t(i) + 1]);
          const double yl = std::min(y[std::size_t(j)], y[std::size_t(j) + 1]);
          int times = 0, from = 0;
          for (const Offer& o : offers)
            if (std::abs(o.x_low - xl) < 1e-9 && std::abs(o.y_low - yl) < 1e-9)
              ++times, from = o.from;
          ASSERT_EQ(times, 1) << "cell " << i << ", " << j;
          for (const Seg& s : cell)
            if (s[0] >= from)
              expected.push_back(s);
            else
              ++cut;
        }
      EXPECT_GT(cut, 0);
      EXPECT_EQ(bits(given), bits(expected));
    }
  }
}

TEST(Contours, AgreeWithScikitImage) {
  const auto records = Test_Support::Read_Records("contour_reference.txt");
  std::size_t at = 0;
  const Map_Values g = Test_Support::Read_Grid(records, at);
  std::vector<float> levels;
  for (const auto& f : records.at(at++).fields) levels.push_back(std::stof(f));
  std::map<int, std::vector<std::array<float, 2>>> reference;
  for (; at < records.size(); ++at)
    reference[static_cast<int>(records[at].Number(0))].push_back(
        {static_cast<float>(records[at].Number(1)), static_cast<float>(records[at].Number(2))});
  std::vector<float> x(g.nx), y(g.ny);
  for (int i = 0; i < g.nx; ++i) x[i] = static_cast<float>(i);
  for (int j = 0; j < g.ny; ++j) y[j] = static_cast<float>(j);
  int count = 0;
  std::vector<Contour_Point> pts;
  Contour_Lines(g.values, 0, g.nx - 1, 0, g.ny - 1, x, y, levels, count, pts);
  for (int level = 1; level <= static_cast<int>(levels.size()); ++level) {
    const auto& ref = reference[level];
    ASSERT_FALSE(ref.empty());
    // Our points on grid lines are skimage's vertices (the same linear
    // interpolation along the grid edges), and every skimage vertex is one
    // of ours; the points on the diagonals of the rectangles' triangles lie
    // within 0.75 of a step of skimage's polylines (they cut corners that
    // marching squares rounds the other way).
    std::vector<std::array<float, 2>> on_lines;
    for (const auto& p : pts) {
      if (static_cast<int>(p[2]) != level) continue;
      const bool on =
          std::fabs(p[0] - std::round(p[0])) < 1e-5f || std::fabs(p[1] - std::round(p[1])) < 1e-5f;
      if (on) on_lines.push_back({p[0], p[1]});
      float best = 1e9f;
      for (std::size_t k = 0; k + 1 < ref.size(); ++k) {
        const auto& a = ref[k];
        const auto& b = ref[k + 1];
        const float ux = b[0] - a[0], uy = b[1] - a[1], l2 = ux * ux + uy * uy;
        float t = l2 > 0 ? ((p[0] - a[0]) * ux + (p[1] - a[1]) * uy) / l2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(p[0] - a[0] - t * ux, p[1] - a[1] - t * uy));
      }
      EXPECT_LT(best, 0.75f);
    }
    auto close = [](const std::array<float, 2>& a, const std::array<float, 2>& b) {
      return std::fabs(a[0] - b[0]) < 1e-4f && std::fabs(a[1] - b[1]) < 1e-4f;
    };
    for (const auto& q : ref)
      EXPECT_TRUE(
          std::any_of(on_lines.begin(), on_lines.end(), [&](const auto& p) { return close(p, q); }))
          << "level " << level << " skimage vertex " << q[0] << " " << q[1];
    for (const auto& p : on_lines)
      EXPECT_TRUE(std::any_of(ref.begin(), ref.end(), [&](const auto& q) { return close(p, q); }))
          << "level " << level << " point " << p[0] << " " << p[1];
  }
}
