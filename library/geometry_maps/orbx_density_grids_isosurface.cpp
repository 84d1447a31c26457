// The marching-cubes case table and the iso-surface mesh in the layout of
// the map viewers: polygons (or triangles) with their corners at the
// mid-points of the cube edges.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "orbx_density_grids.h"
#include "orbx_density_grids_internal.h"

namespace ORBX_Density_Grids {

using namespace Internal;

namespace {

constexpr std::array<Cube_Case, 128> Polygon_Half = {{
#include "orbx_density_grids_cases.inc"
}};

// Edge codes of one group of a layout, and how a group splits into
// polygons (sizes); layout 5's groups are point sets, not boundary orders.
constexpr std::array<int, 7> Group_Size = {0, 3, 4, 7, 10, 4, 7};

std::vector<int> polygon_sizes(int layout) {
  switch (layout) {
    case 1:
      return {3};
    case 2:
    case 5:
      return {4};
    case 3:
    case 6:
      return {3, 4};
    case 4:
      return {3, 3, 4};
    default:
      return {};
  }
}

// The pieces of a polygon-half entry: its polygons joined where they share
// an edge code, each piece a set of edge codes.
std::vector<std::vector<int>> pieces_of(const Cube_Case& entry) {
  std::vector<std::vector<int>> polys;
  int at = 0;
  for (int g = 0; g < entry.groups; ++g)
    for (int size : polygon_sizes(entry.layout)) {
      polys.emplace_back(entry.edges.begin() + at, entry.edges.begin() + at + size);
      at += size;
    }
  std::vector<int> parent(polys.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int a) {
    while (parent[static_cast<std::size_t>(a)] != a) a = parent[static_cast<std::size_t>(a)];
    return a;
  };
  for (std::size_t a = 0; a < polys.size(); ++a)
    for (std::size_t b = a + 1; b < polys.size(); ++b)
      for (int e : polys[a])
        if (std::find(polys[b].begin(), polys[b].end(), e) != polys[b].end())
          parent[static_cast<std::size_t>(find(static_cast<int>(b)))] = find(static_cast<int>(a));
  std::vector<std::vector<int>> pieces;
  std::vector<int> piece_of(polys.size(), -1);
  for (std::size_t a = 0; a < polys.size(); ++a) {
    const auto r = static_cast<std::size_t>(find(static_cast<int>(a)));
    if (piece_of[r] < 0) {
      piece_of[r] = static_cast<int>(pieces.size());
      pieces.emplace_back();
    }
    auto& p = pieces[static_cast<std::size_t>(piece_of[r])];
    for (int e : polys[a])
      if (std::find(p.begin(), p.end(), e) == p.end()) p.push_back(e);
  }
  return pieces;
}

// The boundary order of a piece: consecutive edges share a face, on which
// the piece's segment joins them.  A face carrying four of the piece's
// edges is paired either way round; the pairing that closes one cycle
// through every edge is taken.
std::vector<int> boundary_order(const std::vector<int>& piece) {
  auto in_piece = [&](int e) { return std::find(piece.begin(), piece.end(), e) != piece.end(); };
  std::vector<std::array<int, 4>> quads;  // faces with four edges of the piece
  std::vector<std::pair<int, int>> links;
  for (const Face& f : Faces) {
    std::vector<int> on;
    for (int e : f.edges)
      if (in_piece(e)) on.push_back(e);
    if (on.size() == 2) links.push_back({on[0], on[1]});
    if (on.size() == 4) quads.push_back({on[0], on[1], on[2], on[3]});
  }
  for (unsigned choice = 0; choice < (1u << quads.size()); ++choice) {
    std::vector<std::pair<int, int>> all = links;
    for (std::size_t q = 0; q < quads.size(); ++q) {
      const auto& e = quads[q];
      if (choice & (1u << q)) {
        all.push_back({e[0], e[1]});
        all.push_back({e[2], e[3]});
      } else {
        all.push_back({e[1], e[2]});
        all.push_back({e[3], e[0]});
      }
    }
    std::vector<int> cycle = {piece[0]};
    int prev = -1, cur = piece[0];
    for (std::size_t step = 0; step < piece.size(); ++step) {
      int next = -1;
      for (const auto& [a, b] : all) {
        const int other = a == cur ? b : (b == cur ? a : -1);
        if (other >= 0 && other != prev) {
          next = other;
          break;
        }
      }
      if (next < 0) break;
      prev = cur;
      cur = next;
      if (cur == piece[0]) break;
      cycle.push_back(cur);
    }
    if (cur == piece[0] && cycle.size() == piece.size()) return cycle;
  }
  return piece;  // not reached for the entries of the table
}

Cube_Case_Table make_table() {
  Cube_Case_Table t{};
  for (int c = 0; c < 128; ++c) {
    const Cube_Case& p = Polygon_Half[static_cast<std::size_t>(c)];
    t[static_cast<std::size_t>(c)] = p;
    Cube_Case tri{};
    tri.layout = p.groups > 0 ? 1 : 0;
    int at = 0;
    for (const auto& piece : pieces_of(p)) {
      const std::vector<int> cycle = boundary_order(piece);
      for (std::size_t v = 1; v + 1 < cycle.size(); ++v) {
        tri.edges[static_cast<std::size_t>(at++)] = cycle[0];
        tri.edges[static_cast<std::size_t>(at++)] = cycle[v];
        tri.edges[static_cast<std::size_t>(at++)] = cycle[v + 1];
        ++tri.groups;
      }
    }
    t[static_cast<std::size_t>(255 - c)] = tri;
  }
  return t;
}

}  // namespace

const Cube_Case_Table& Init_Cube_Case_Table() {
  static const Cube_Case_Table table = make_table();
  return table;
}

void Build_Isosurface_Mesh(const Map_Values& values, const Int3& ngrid,
                           std::span<const float> levels, std::string_view mode,
                           std::vector<int>& counts, std::vector<Isosurface_Vertex>& vertices,
                           const std::optional<std::array<float, 6>>& box,
                           const std::optional<Int3>& steps) {
  // The module's error state is left alone but for a map or steps that
  // cannot be walked; groups beyond the list's room are dropped without a
  // word.
  const Cube_Case_Table& table = Init_Cube_Case_Table();
  const std::string_view m = ORBX_Kit::Trim_Left(mode);
  const bool triangles = m.substr(0, 2) == "TR" || m.substr(0, 2) == "tr";
  const int nlev = static_cast<int>(levels.size());
  if (nlev < 1) return;
  const Int3 s = steps.value_or(Int3{1, 1, 1});
  const Int3 n = ngrid;
  for (int a = 0; a < 3; ++a) {
    if (n[a] < 1 || values.extents()[a] < n[a]) {
      Set_Error(" => Iso-surface: the map holds fewer points than its grid");
      return;
    }
    if (s[a] < 1) {
      Set_Error(" => Iso-surface: the cube steps must be positive");
      return;
    }
  }
  counts.assign(static_cast<std::size_t>(nlev), 0);
  vertices.clear();

  std::array<float, 3> lo = {0, 0, 0}, hi = {1, 1, 1};
  if (box) {
    const auto& b = *box;
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(b[2 * a], b[2 * a + 1]);
      hi[a] = std::max(b[2 * a], b[2 * a + 1]);
    }
  }
  Int3 first{}, cubes{};
  Vec3 size{};
  for (int a = 0; a < 3; ++a) {
    const float step = 1.0f / static_cast<float>(n[a]);
    const int i1 = static_cast<int>(std::lround(lo[a] / step)) - 1;
    const int i2 = static_cast<int>(std::lround(hi[a] / step)) + 1;
    first[a] = i1;
    cubes[a] = (i2 - i1 + s[a]) / s[a];
    size[a] = static_cast<float>(s[a]) / static_cast<float>(n[a]);
  }
  for (int l = 0; l < nlev; ++l) {
    const float level = levels[static_cast<std::size_t>(l)];
    for (int ci = 0; ci < cubes[0]; ++ci)
      for (int cj = 0; cj < cubes[1]; ++cj)
        for (int ck = 0; ck < cubes[2]; ++ck) {
          const Int3 g = {first[0] + ci * s[0], first[1] + cj * s[1], first[2] + ck * s[2]};
          int code = 0;
          for (int c = 0; c < 8; ++c) {
            const Int3& p = Corner_Position[static_cast<std::size_t>(c)];
            const float v = values(Wrap(g[0] + p[0] * s[0], n[0]), Wrap(g[1] + p[1] * s[1], n[1]),
                                   Wrap(g[2] + p[2] * s[2], n[2]));
            if (level <= v) code |= 1 << c;
          }
          if (triangles && code <= 127) code = 255 - code;
          if (!triangles && code >= 128) code = 255 - code;
          const Cube_Case& entry = table[static_cast<std::size_t>(code)];
          const int group =
              entry.layout == 1 ? 3 : Group_Size[static_cast<std::size_t>(entry.layout)];
          for (int gr = 0; gr < entry.groups; ++gr) {
            if (static_cast<int>(vertices.size()) + group > Max_Isosurface_Vertices) break;
            for (int e = 0; e < group; ++e) {
              const Vec3 p = Cube_Edge_Point(entry.edges[static_cast<std::size_t>(gr * group + e)]);
              Isosurface_Vertex v{};
              for (int a = 0; a < 3; ++a)
                v[a] = static_cast<float>(g[a] - 1) / static_cast<float>(n[a]) + size[a] * p[a];
              v[3] = static_cast<float>(entry.layout);
              vertices.push_back(v);
              ++counts[static_cast<std::size_t>(l)];
            }
          }
        }
  }
}

}  // namespace ORBX_Density_Grids
