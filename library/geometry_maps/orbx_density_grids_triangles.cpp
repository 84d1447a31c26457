// The iso-surface as an indexed triangle mesh: interpolated vertices shared
// between cubes, one winding, faces decided by their bilinear saddle.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "orbx_density_grids.h"
#include "orbx_density_grids_internal.h"

namespace ORBX_Density_Grids {

using namespace Internal;

namespace {

// The triangles of a cube (edge codes 1..12, three per triangle) for a
// corner code and, for each of its faces with two diagonal corners reached
// (bit f for face f), whether those corners are joined.
struct Cube_Triangles {
  std::vector<std::uint8_t> triangles;  // three vertex codes per triangle
  struct Loop {
    std::uint8_t size = 0;
    std::array<std::uint8_t, 12> edges{};
  };
  int centres = 0;  // loops fanned about a vertex of their own
  std::array<Loop, 4> centre_loops{};
};

// Vertex codes 1..12 are the crossing points on the edges; Centre_Code + m
// the centre of the m-th fanned loop.
constexpr int Centre_Code = 13;

constexpr int Face_Choices = 64;

bool corner_flag(int code, int corner) { return (code >> (corner - 1)) & 1; }

// Faces (bit f) whose four corners alternate: the ambiguous faces.
int ambiguous_faces(int code) {
  int mask = 0;
  for (int f = 0; f < 6; ++f) {
    const auto& c = Faces[static_cast<std::size_t>(f)].corners;
    const bool b0 = corner_flag(code, c[0]), b1 = corner_flag(code, c[1]),
               b2 = corner_flag(code, c[2]), b3 = corner_flag(code, c[3]);
    if (b0 == b2 && b1 == b3 && b0 != b1) mask |= 1 << f;
  }
  return mask;
}

bool share_face(int a, int b) {
  for (const Face& f : Faces) {
    const bool ha = std::find(f.edges.begin(), f.edges.end(), a) != f.edges.end();
    const bool hb = std::find(f.edges.begin(), f.edges.end(), b) != f.edges.end();
    if (ha && hb) return true;
  }
  return false;
}

// Triangles of a loop (in its order, so they keep its winding) whose
// diagonals join no two vertices of one cube face: such a diagonal would lie
// in the face, where the cube beyond it may lay the same diagonal, and the
// mesh would no longer be a surface.  A loop that passes a face twice (both
// segments of an ambiguous face) needs the choice; the others take the
// first that works.
bool triangulate(const std::vector<int>& poly, std::vector<std::array<int, 3>>& out) {
  const std::size_t n = poly.size();
  if (n < 3) return n == 0;
  if (n == 3) {
    out.push_back({poly[0], poly[1], poly[2]});
    return true;
  }
  // The triangle on the side poly[0]-poly[1] with apex k splits the rest
  // into poly[1..k] and poly[k..n-1, 0].
  for (std::size_t k = 2; k < n; ++k) {
    const bool d1 = k == 2 || !share_face(poly[1], poly[k]);
    const bool d2 = k == n - 1 || !share_face(poly[k], poly[0]);
    if (!d1 || !d2) continue;
    std::vector<std::array<int, 3>> tris = {{poly[0], poly[1], poly[k]}};
    std::vector<int> left(poly.begin() + 1, poly.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    std::vector<int> right(poly.begin() + static_cast<std::ptrdiff_t>(k), poly.end());
    right.push_back(poly[0]);
    if (left.size() >= 3 && !triangulate(left, tris)) continue;
    if (right.size() >= 3 && !triangulate(right, tris)) continue;
    out.insert(out.end(), tris.begin(), tris.end());
    return true;
  }
  return false;
}

// On each face, seen from outside the cube with its corners counter-
// clockwise, a contour segment runs from an edge where the corners go from
// below to above the level (entering) to one where they go back (exiting),
// so that the lower values lie on its left.  An edge is entering on one of
// its two faces and exiting on the other, so the segments close into loops
// around the cube, and a face shared by two cubes is run through in
// opposite directions by them: the loops, fanned into triangles, give one
// winding over the whole mesh, with normals (right-hand rule) towards the
// lower values.
Cube_Triangles cube_triangles(int code, int joined) {
  std::array<int, 13> next{};
  next.fill(0);
  for (int f = 0; f < 6; ++f) {
    const Face& face = Faces[static_cast<std::size_t>(f)];
    std::array<bool, 4> b{};
    for (int k = 0; k < 4; ++k)
      b[static_cast<std::size_t>(k)] = corner_flag(code, face.corners[static_cast<std::size_t>(k)]);
    int crossed = 0;
    for (int k = 0; k < 4; ++k)
      crossed += b[static_cast<std::size_t>(k)] != b[static_cast<std::size_t>((k + 1) % 4)];
    for (int k = 0; k < 4; ++k) {
      const bool entering =
          !b[static_cast<std::size_t>(k)] && b[static_cast<std::size_t>((k + 1) % 4)];
      if (!entering) continue;
      const int e = face.edges[static_cast<std::size_t>(k)];
      int to = -1;
      if (crossed == 2) {
        for (int m = 1; m < 4; ++m) {
          const int q = (k + m) % 4;
          if (b[static_cast<std::size_t>(q)] && !b[static_cast<std::size_t>((q + 1) % 4)]) to = q;
        }
      } else {
        // Joined corners above the level: the segment cuts off the low
        // corner k; separated ones: it cuts off the high corner k + 1.
        to = (joined >> f) & 1 ? (k + 3) % 4 : (k + 1) % 4;
      }
      next[static_cast<std::size_t>(e)] = face.edges[static_cast<std::size_t>(to)];
    }
  }
  Cube_Triangles t;
  std::array<bool, 13> seen{};
  for (int start = 1; start <= 12; ++start) {
    if (next[static_cast<std::size_t>(start)] == 0 || seen[static_cast<std::size_t>(start)])
      continue;
    std::vector<int> loop;
    for (int e = start; !seen[static_cast<std::size_t>(e)]; e = next[static_cast<std::size_t>(e)]) {
      seen[static_cast<std::size_t>(e)] = true;
      loop.push_back(e);
    }
    std::vector<std::array<int, 3>> tris;
    if (!triangulate(loop, tris)) {
      // A loop that passes two faces twice each (a tunnel through the
      // cube) has no such triangles: it is fanned about a vertex of its
      // own at the mean of its points, code Centre_Code + the loop's number.
      tris.clear();
      const int centre = Centre_Code + t.centres;
      auto& c = t.centre_loops[t.centres++];
      c.size = static_cast<std::uint8_t>(loop.size());
      for (std::size_t v = 0; v < loop.size(); ++v) {
        c.edges[v] = static_cast<std::uint8_t>(loop[v]);
        tris.push_back({centre, loop[v], loop[(v + 1) % loop.size()]});
      }
    }
    for (const auto& tr : tris) {
      for (int a = 0; a < 3; ++a)
        t.triangles.push_back(static_cast<std::uint8_t>(tr[static_cast<std::size_t>(a)]));
    }
  }
  return t;
}

struct Triangle_Table {
  std::array<int, 256> ambiguous{};
  std::vector<Cube_Triangles> entries;  // code * Face_Choices + joined faces
  Triangle_Table() : entries(256 * Face_Choices) {
    for (int code = 0; code < 256; ++code) {
      ambiguous[static_cast<std::size_t>(code)] = ambiguous_faces(code);
      for (int j = 0; j < Face_Choices; ++j)
        if ((j & ~ambiguous[static_cast<std::size_t>(code)]) == 0)
          entries[static_cast<std::size_t>(code * Face_Choices + j)] = cube_triangles(code, j);
    }
  }
};

const Triangle_Table& triangle_table() {
  static const Triangle_Table table;
  return table;
}

}  // namespace

void Build_Isosurface_Triangles(const Map_Values& values, const Int3& ngrid, float level,
                                Isosurface_Mesh& mesh, bool periodic) {
  Reset_Error_MapCal();
  mesh.vertices.clear();
  mesh.triangles.clear();
  const Int3 n = ngrid;
  for (int a = 0; a < 3; ++a)
    if (n[a] < 1 || values.extents()[a] < n[a]) {
      Set_Error(" => Iso-surface: the map holds fewer points than its grid");
      return;
    }
  const Triangle_Table& table = triangle_table();
  const Int3 cubes = periodic ? n : Int3{n[0] - 1, n[1] - 1, n[2] - 1};
  if (cubes[0] < 1 || cubes[1] < 1 || cubes[2] < 1) return;

  // Vertex numbers of the grid edges of two layers of points (x and y
  // edges) and of the z edges between them; -1 where none is made yet.
  const std::size_t row = static_cast<std::size_t>(cubes[0]) + 1;
  const std::size_t layer = row * (static_cast<std::size_t>(cubes[1]) + 1);
  std::array<std::vector<int>, 2> ex = {std::vector<int>(layer, -1), std::vector<int>(layer, -1)};
  std::array<std::vector<int>, 2> ey = ex;
  std::vector<int> ez(layer, -1);
  const float* v0 = values.values.data();
  const std::size_t sx = 1, sy = static_cast<std::size_t>(values.nx),
                    sz = sy * static_cast<std::size_t>(values.ny);
  const Vec3 inv = {1.0f / static_cast<float>(n[0]), 1.0f / static_cast<float>(n[1]),
                    1.0f / static_cast<float>(n[2])};

  int cur = 0;
  for (int k = 0; k < cubes[2]; ++k) {
    const int nxt = 1 - cur;
    std::fill(ex[static_cast<std::size_t>(nxt)].begin(), ex[static_cast<std::size_t>(nxt)].end(),
              -1);
    std::fill(ey[static_cast<std::size_t>(nxt)].begin(), ey[static_cast<std::size_t>(nxt)].end(),
              -1);
    std::fill(ez.begin(), ez.end(), -1);
    const std::size_t z0 = static_cast<std::size_t>(k) * sz;
    const std::size_t z1 = static_cast<std::size_t>(k + 1 == n[2] ? 0 : k + 1) * sz;
    for (int j = 0; j < cubes[1]; ++j) {
      const std::size_t y0 = static_cast<std::size_t>(j) * sy;
      const std::size_t y1 = static_cast<std::size_t>(j + 1 == n[1] ? 0 : j + 1) * sy;
      for (int i = 0; i < cubes[0]; ++i) {
        const std::size_t x0 = static_cast<std::size_t>(i) * sx;
        const std::size_t x1 = static_cast<std::size_t>(i + 1 == n[0] ? 0 : i + 1) * sx;
        const std::array<float, 8> f = {v0[x0 + y0 + z0], v0[x1 + y0 + z0], v0[x1 + y1 + z0],
                                        v0[x0 + y1 + z0], v0[x0 + y0 + z1], v0[x1 + y0 + z1],
                                        v0[x1 + y1 + z1], v0[x0 + y1 + z1]};
        int code = 0;
        for (int c = 0; c < 8; ++c) code |= (level <= f[static_cast<std::size_t>(c)]) << c;
        if (code == 0 || code == 255) continue;
        int joined = 0;
        const int amb = table.ambiguous[static_cast<std::size_t>(code)];
        if (amb) {
          for (int fc = 0; fc < 6; ++fc) {
            if (!((amb >> fc) & 1)) continue;
            const auto& c = Faces[static_cast<std::size_t>(fc)].corners;
            const float a = f[static_cast<std::size_t>(c[0] - 1)],
                        b = f[static_cast<std::size_t>(c[1] - 1)],
                        cc = f[static_cast<std::size_t>(c[2] - 1)],
                        d = f[static_cast<std::size_t>(c[3] - 1)];
            // The saddle of the bilinear interpolant of the face; its
            // denominator is positive or negative, never 0, on a face whose
            // diagonal pairs lie on either side of the level.
            const float saddle = (a * cc - b * d) / (a + cc - b - d);
            if (saddle >= level) joined |= 1 << fc;
          }
        }
        const Cube_Triangles& t =
            table.entries[static_cast<std::size_t>(code * Face_Choices + joined)];
        auto vertex = [&](int edge) {
          int* slot = nullptr;
          const std::size_t at = static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i);
          switch (edge) {
            case 1:
              slot = &ex[static_cast<std::size_t>(cur)][at];
              break;
            case 3:
              slot = &ex[static_cast<std::size_t>(cur)][at + row];
              break;
            case 5:
              slot = &ex[static_cast<std::size_t>(nxt)][at];
              break;
            case 7:
              slot = &ex[static_cast<std::size_t>(nxt)][at + row];
              break;
            case 4:
              slot = &ey[static_cast<std::size_t>(cur)][at];
              break;
            case 2:
              slot = &ey[static_cast<std::size_t>(cur)][at + 1];
              break;
            case 8:
              slot = &ey[static_cast<std::size_t>(nxt)][at];
              break;
            case 6:
              slot = &ey[static_cast<std::size_t>(nxt)][at + 1];
              break;
            case 9:
              slot = &ez[at];
              break;
            case 10:
              slot = &ez[at + 1];
              break;
            case 11:
              slot = &ez[at + row];
              break;
            default:
              slot = &ez[at + row + 1];
              break;
          }
          if (*slot < 0) {
            const Edge_Ends& e = Edge_Corners[static_cast<std::size_t>(edge - 1)];
            const float va = f[static_cast<std::size_t>(e.from - 1)],
                        vb = f[static_cast<std::size_t>(e.to - 1)];
            const float s = std::clamp((level - va) / (vb - va), 0.0f, 1.0f);
            const Int3& p = Corner_Position[static_cast<std::size_t>(e.from - 1)];
            Vec3 g = {static_cast<float>(i + p[0]), static_cast<float>(j + p[1]),
                      static_cast<float>(k + p[2])};
            g[e.axis] += s;
            *slot = static_cast<int>(mesh.vertices.size());
            mesh.vertices.push_back({g[0] * inv[0], g[1] * inv[1], g[2] * inv[2]});
          }
          return *slot;
        };
        std::array<int, 4> centre{};
        for (int c = 0; c < t.centres; ++c) {
          const auto& loop = t.centre_loops[static_cast<std::size_t>(c)];
          Vec3 m{};
          for (int v = 0; v < loop.size; ++v) {
            const Vec3& p = mesh.vertices[static_cast<std::size_t>(
                vertex(loop.edges[static_cast<std::size_t>(v)]))];
            for (int a = 0; a < 3; ++a) m[a] += p[a];
          }
          for (int a = 0; a < 3; ++a) m[a] /= static_cast<float>(loop.size);
          centre[static_cast<std::size_t>(c)] = static_cast<int>(mesh.vertices.size());
          mesh.vertices.push_back(m);
        }
        auto any_vertex = [&](int vc) {
          return vc >= Centre_Code ? centre[static_cast<std::size_t>(vc - Centre_Code)]
                                   : vertex(vc);
        };
        for (std::size_t tr = 0; tr + 2 < t.triangles.size(); tr += 3)
          mesh.triangles.push_back({any_vertex(t.triangles[tr]), any_vertex(t.triangles[tr + 1]),
                                    any_vertex(t.triangles[tr + 2])});
      }
    }
    cur = nxt;
  }
}

}  // namespace ORBX_Density_Grids
