// ORBX_Density_Grids: the density-map module of the library.
//
// Linear, bilinear and trilinear interpolation in a grid cell; the codes of
// a grid cube's corners and edges; the sub-grid position of a maximum of a
// count map; iso-surface meshes (the polygon or triangle layout of the map
// viewers, and an indexed triangle mesh with interpolated, shared vertices
// and one winding); resampled boxes and sections of a map; the peak search
// with merging of symmetry-equivalent positions; map statistics; the
// contour lines of a 2D grid (one cell walk with two cuts of a cell, and
// the map viewers' list of segment points).
//
// Conventions of this interface
// - Reals are single precision.  Grid indices count from 1 as the users see
//   them: grid point (i, j, k) of a map of nx x ny x nz points stands at the
//   fractional coordinates ((i-1)/nx, (j-1)/ny, (k-1)/nz); maps are
//   periodic (index 0 is index n, index n+1 is index 1).
// - Cube corners are numbered 1..8 at local (0,0,0), (1,0,0), (1,1,0),
//   (0,1,0), (0,0,1), (1,0,1), (1,1,1), (0,1,1); edges 1..12 join corners
//   1-2, 2-3, 4-3, 1-4, 5-6, 6-7, 8-7, 5-8, 1-5, 2-6, 4-8, 3-7.  The corner
//   code has bit k-1 set when corner k's flag is 1.
// - Failures set Err_MapCal and Err_MapCal_Mess (at most 150 characters),
//   cleared by Reset_Error_MapCal and on entry by the routines that can
//   report one (said beside each).  Nothing here throws.  The error state is
//   module state: calls must not overlap.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_error.h"

namespace ORBX_Density_Grids {

using Vec3 = std::array<float, 3>;
using Int3 = std::array<int, 3>;
using ORBX_Cell::Cell_Type;
using ORBX_Space_Groups::SpaceGroup_Record;

// ---------------------------------------------------------------------------
// Error state
// ---------------------------------------------------------------------------

inline constexpr std::size_t Err_MapCal_Mess_Length = ORBX_Kit::Error_Message_Length;
inline bool Err_MapCal = false;
inline std::string Err_MapCal_Mess;  // empty = blank

void Reset_Error_MapCal();

// ---------------------------------------------------------------------------
// 3D arrays and the map record
// ---------------------------------------------------------------------------

// A 3D array of nx x ny x nz values, the first index fastest in memory,
// indexed from 1.
template <class T>
struct Grid3 {
  int nx = 0, ny = 0, nz = 0;
  std::vector<T> values;

  Grid3() = default;
  Grid3(int x, int y, int z, T v = T{})
      : nx(x < 0 ? 0 : x),
        ny(y < 0 ? 0 : y),
        nz(z < 0 ? 0 : z),
        values(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) *
                   static_cast<std::size_t>(nz),
               v) {}
  std::size_t index(int i, int j, int k) const {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(nx) *
               (static_cast<std::size_t>(j - 1) +
                static_cast<std::size_t>(ny) * static_cast<std::size_t>(k - 1));
  }
  T& operator()(int i, int j, int k) { return values[index(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return values[index(i, j, k)]; }
  Int3 extents() const { return {nx, ny, nz}; }
};

using Map_Values = Grid3<float>;
using Count_Map = Grid3<int>;

// A density map over one unit cell: the values and the grid divisions
// along a, b, c (the values hold at least that many points).
struct Density_Grid {
  Map_Values Rho;
  Int3 ngrid{};
};

// ---------------------------------------------------------------------------
// Interpolation and cube codes
// ---------------------------------------------------------------------------

// (1 - t) a + t b.
float Linear_Interpol(float t, float a, float b);
// Values f1 at (0,0), f2 at (0,1), f3 at (1,0), f4 at (1,1) of (t1, t2).
float Bilinear_Interpol(float t1, float t2, float f1, float f2, float f3, float f4);
// Values f[m-1] at the corner (b1, b2, b3) with m - 1 = 4 b1 + 2 b2 + b3
// (the last fraction fastest).  Fractions outside [0, 1] extrapolate.
float Trilinear_Interpol(float t1, float t2, float t3, const std::array<float, 8>& f);
// (h(q) w(p) - h(p) w(q)) / (h(q) - h(p)): where the linear function with
// values h at two points p and q (0..4) reaches zero, in the coordinate w.
float Section_Point(int p, int q, const std::array<float, 5>& h, const std::array<float, 5>& w);

// The corner code of eight flags (0 or 1, by corner number); fold true
// gives 128..255, fold false 0..127, a configuration and its complement
// sharing one code.
int Cube_Corner_Code(const std::array<int, 8>& flags, bool fold);
std::array<int, 8> Cube_Corner_Flags(int code);
// The local position where the level is crossed on a cube edge, from the
// values f of corners 1..8 (unclamped; 0.5 along the edge when its two
// values agree within 1e-5; (0,0,0) for a code outside 1..12).
Vec3 Cube_Edge_Crossing(int edge, float level, const std::array<float, 8>& f);
// The mid-point of an edge (local coordinates; (0,0,0) outside 1..12).
Vec3 Cube_Edge_Point(int edge);

// Fractional coordinates of the maximum near grid point (i, j, k) of a
// periodic count map, from the least-squares quadratic of the logarithms of
// the counts on the 19-point stencil; the grid point itself when the
// quadratic's top lies more than a step away or does not exist.
Vec3 Refine_Peak_Position(const Count_Map& counts, int i, int j, int k);

// ---------------------------------------------------------------------------
// Iso-surface mesh in the viewers' layout
// ---------------------------------------------------------------------------

inline constexpr int Max_Isosurface_Vertices = 150000;

// One entry of the case table: groups, layout code (1 triangles, 2
// quadrilaterals, 3 a triangle and a quadrilateral, 4 two triangles and a
// quadrilateral, 5 two groups of four points making one six-sided patch, 6
// seven points making one five-sided patch) and the edge codes, group after
// group (0 after the last).
struct Cube_Case {
  int groups = 0;
  int layout = 0;
  std::array<int, 12> edges{};
};
using Cube_Case_Table = std::array<Cube_Case, 256>;

// The case table by corner code (flag 1: value at or above the level).
// Codes 0..127 give the polygons of the polygon mode; 128..255 the same
// patches cut into triangles (layout 1) for the triangle mode.
const Cube_Case_Table& Init_Cube_Case_Table();

// x, y, z (fractional) and the layout code of the case that made the vertex.
using Isosurface_Vertex = std::array<float, 4>;

// The polygons of the iso-surfaces of a periodic map at each level: mode
// "TR"/"tr" (after leading blanks) triangles, anything else polygons; cubes
// of steps (s1, s2, s3) grid steps over the box (x1, x2, y1, y2, z1, z2 in
// fractional coordinates, either order; the whole cell without a box),
// starting one cube below the box.  Vertices lie at the mid-points of cube
// edges, one per polygon corner.  counts[l] receives the number of vertices
// of level l + 1; vertices holds them all, level after level.  Groups that
// would pass Max_Isosurface_Vertices are left out without a word.  No
// levels: nothing changes.  Leaves the error state alone, but reports an
// array smaller than ngrid or non-positive steps.
void Build_Isosurface_Mesh(const Map_Values& values, const Int3& ngrid,
                           std::span<const float> levels, std::string_view mode,
                           std::vector<int>& counts, std::vector<Isosurface_Vertex>& vertices,
                           const std::optional<std::array<float, 6>>& box = std::nullopt,
                           const std::optional<Int3>& steps = std::nullopt);

// ---------------------------------------------------------------------------
// Indexed iso-surface mesh
// ---------------------------------------------------------------------------

// Vertices (fractional coordinates) and triangles (0-based vertex numbers).
struct Isosurface_Mesh {
  std::vector<Vec3> vertices;
  std::vector<std::array<int, 3>> triangles;
};

// The iso-surface of one level as an indexed triangle mesh: one vertex per
// crossed grid edge, where the linear interpolation of its two values meets
// the level (a value at the level counts as reached), shared by every
// triangle that uses the edge; triangles wound counter-clockwise seen from
// the lower values (their normals point away from the higher density); on
// faces with two diagonal corners above the level the bilinear saddle
// decides whether they are joined, the same way for both cubes of the face,
// so the mesh is closed wherever the surface does not leave the grid.  A
// surface that tunnels through a cube (passing two of its faces twice)
// gets one more vertex at the centre of its points there.
// periodic: the cubes cover the whole cell (the last layer of cubes reads
// index 1 beyond index n) and vertices lie in [0, 1]; otherwise the grid is
// a box of nx x ny x nz points and its cubes end at the last point.
// Clears the error state on entry; reports an array smaller than ngrid.
void Build_Isosurface_Triangles(const Map_Values& values, const Int3& ngrid, float level,
                                Isosurface_Mesh& mesh, bool periodic = true);

// ---------------------------------------------------------------------------
// Boxes, sections, peaks and statistics
// ---------------------------------------------------------------------------

// x, y, z (fractional) and the map value of a peak.
using Map_Peak = std::array<float, 4>;

// The box (x start, x end, y start, y end, z start, z end; fractional) on a
// grid of (nx+1) x (ny+1) x (nz+1) points that closes its faces, by
// trilinear interpolation; the whole cell is a copy with closing faces.
// RhoNew is resized.  Clears the error state; reports an array smaller
// than ngrid.
void Resample_Map_Box(const Map_Values& Rho, const Int3& ngrid, const std::array<float, 6>& limits,
                      Map_Values& RhoNew);

// A section of the map at one layer: axis 1 the plane perpendicular to c
// (u = x, v = y), 2 perpendicular to a (u = y, v = z), 3 perpendicular to b
// (u = z, v = x); limits (u start, v start, u end, v end); npts points along
// u and v (at least 2 each).  Sect is resized to npts[0] x npts[1], element
// (i-1, j-1) the value at point i along u and j along v.  Clears the error
// state; reports an axis other than 1..3, fewer than 2 points or an array
// smaller than ngrid (Sect is then all zero).
void Map_Section(const Map_Values& Rho, const Int3& ngrid, int axis, int layer,
                 const std::array<float, 4>& limits, const std::array<int, 2>& npts,
                 std::vector<std::vector<float>>& Sect);

// The maxima of the map (of its magnitudes with `absolute`) in the
// asymmetric unit, highest first in bands of 1 % of the largest magnitude,
// each kept unless an image of it by the group lies within 0.25 A of a peak
// already kept (modulo lattice translations).  npeaks: in the number
// wanted, out the number found; Pks is resized to the number wanted and
// filled from its start (the rest zero).  Clears the error state.
void Search_Density_Peaks(const Map_Values& Rho, const SpaceGroup_Record& group,
                          const Cell_Type& cell, int& npeaks, std::vector<Map_Peak>& Pks,
                          bool absolute = false);

// Appends the asymmetric-unit image of the peak (with its own height)
// unless an equivalent is present; Pks.size() is the capacity.
void Add_Unique_Peak(const Map_Peak& peak, const SpaceGroup_Record& group, const Cell_Type& cell,
                     int& npeaks, std::vector<Map_Peak>& Pks);

// Largest and smallest value, mean and standard deviation (0 when the
// variance is not above 1e-4).  Clears the error state; a map without
// points gives "Some dimension on Rho is zero" and leaves the outputs.
void Map_Statistics(const Map_Values& Rho, float& maximum, float& minimum, float& mean,
                    float& deviation);

// ---------------------------------------------------------------------------
// The cell walk of the contour lines
// ---------------------------------------------------------------------------

// How a level cuts a cell of the grid, its corners a (x0, y0), b (x1, y0),
// c (x1, y1) and d (x0, y1):
// - Four_Triangles: the cell is cut about its centre (valued the mean of
//   the corners, at the middle of the cell) into the four triangles a b,
//   b c, c d and d a with the centre, in that order, and each is classified
//   by the signs of its vertices against the level: a vertex on the level
//   is a point of the line, a side lying on it a segment.  Each level from
//   the cell's smallest to its largest value (both included) is tried.
//   Single precision (Contour_Lines).
// - Crossed_Edges (marching squares): the corners below the level (value <
//   level; one on it counts as above) give the edges crossed, taken in the
//   order bottom a-b, right b-c, top d-c, left a-d and joined in pairs (a
//   saddle joins bottom to right and top to left); each crossing is
//   interpolated along its edge.
enum class Cell_Cut { Four_Triangles, Crossed_Edges };

namespace Contour_Cells {

// The four-triangle case by the signs (s1, s0, s3) of a triangle's
// vertices 1 (corner m), 0 (the centre) and 3 (corner m + 1), each -1, 0,
// +1 (index sign + 1).
inline constexpr int Triangle_Case[3][3][3] = {
    // s1 = -1: [s0][s3]
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    // s1 = 0
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    // s1 = +1
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

// The edges a level crosses in a cell by the corners below it (bit 0 a,
// 1 b, 2 c, 3 d): edge 0 a-b, 1 b-c, 2 d-c, 3 a-d, in that order.
struct Cell_Edges {
  int count;
  std::array<int, 4> edge;
};
inline constexpr std::array<Cell_Edges, 16> Crossed_Edges = [] {
  std::array<Cell_Edges, 16> t{};
  for (int m = 0; m < 16; ++m) {
    const auto below = [m](int corner) { return (m >> corner) & 1; };
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    Cell_Edges& cell = t[std::size_t(m)];
    for (int e = 0; e < 4; ++e)
      if (below(ends[e][0]) != below(ends[e][1])) cell.edge[std::size_t(cell.count++)] = e;
  }
  return t;
}();

template <class Levels, class Emit>
inline void Four_Triangles(float a, float b, float c, float d, float x0, float x1, float y0,
                           float y1, const Levels& z, Emit& emit) {
  const int nc = static_cast<int>(std::size(z));
  const float dmin = std::min({a, b, c, d}), dmax = std::max({a, b, c, d});
  if (nc < 1 || !(dmax >= z[0] && dmin <= z[std::size_t(nc - 1)])) return;
  for (int k = 0; k < nc; ++k) {
    const float level = z[std::size_t(k)];
    if (!(dmin <= level && level <= dmax)) continue;
    std::array<float, 5> h{}, xh{}, yh{};
    std::array<int, 5> sh{};
    const std::array<float, 5> v = {0, a, b, c, d};
    const std::array<float, 5> px = {0, x0, x1, x1, x0};
    const std::array<float, 5> py = {0, y0, y0, y1, y1};
    for (int m = 4; m >= 1; --m) {
      h[m] = v[m] - level;
      xh[m] = px[m];
      yh[m] = py[m];
    }
    h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
    xh[0] = 0.5f * (x0 + x1);
    yh[0] = 0.5f * (y0 + y1);
    for (int m = 0; m <= 4; ++m) sh[m] = h[m] > 0.0f ? 1 : (h[m] < 0.0f ? -1 : 0);
    for (int m = 1; m <= 4; ++m) {
      const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
      const int kase = Triangle_Case[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
      if (kase == 0) continue;
      const auto cross = [&](int p, int q) -> std::array<float, 2> {
        return {Section_Point(p, q, h, xh), Section_Point(p, q, h, yh)};
      };
      const auto at = [&](int p) -> std::array<float, 2> { return {xh[p], yh[p]}; };
      std::array<float, 2> s{}, e{};
      switch (kase) {
        case 1:
          s = at(m1), e = at(m2);
          break;
        case 2:
          s = at(m2), e = at(m3);
          break;
        case 3:
          s = at(m3), e = at(m1);
          break;
        case 4:
          s = at(m1), e = cross(m2, m3);
          break;
        case 5:
          s = at(m2), e = cross(m3, m1);
          break;
        case 6:
          s = at(m3), e = cross(m1, m2);
          break;
        case 7:
          s = cross(m1, m2), e = cross(m2, m3);
          break;
        case 8:
          s = cross(m2, m3), e = cross(m3, m1);
          break;
        default:
          s = cross(m3, m1), e = cross(m1, m2);
          break;
      }
      emit(k, s[0], s[1], e[0], e[1]);
    }
  }
}

// The levels m0 .. m1 - 1 of a cell, below(m, level) the corners below
// levels[m] (the mask of Crossed_Edges).
template <class Real, class Levels, class Below, class Emit>
inline void Crossed_Edges_Levels(Real a, Real b, Real c, Real d, Real x0, Real x1, Real y0, Real y1,
                                 const Levels& levels, int m0, int m1, const Below& below_of,
                                 Emit& emit) {
  const Real dy = y1 - y0;
  for (int m = m0; m < m1; ++m) {
    const Real level = levels[std::size_t(m)];
    const int below = below_of(m, level);
    if (below == 0 || below == 15) continue;
    const Cell_Edges& cell = Crossed_Edges[std::size_t(below)];
    const Real dx = x1 - x0;
    const auto point = [&](int e, Real& px, Real& py) {
      switch (e) {
        case 0:
          px = x0 + (level - a) / (b - a) * dx, py = y0;
          break;
        case 1:
          px = x1, py = y0 + (level - b) / (c - b) * dy;
          break;
        case 2:
          px = x0 + (level - d) / (c - d) * dx, py = y1;
          break;
        default:
          px = x0, py = y0 + (level - a) / (d - a) * dy;
          break;
      }
    };
    for (int k = 0; k + 1 < cell.count; k += 2) {
      Real xa, ya, xb, yb;
      point(cell.edge[std::size_t(k)], xa, ya);
      point(cell.edge[std::size_t(k) + 1], xb, yb);
      emit(m, xa, ya, xb, yb);
    }
  }
}

template <class Real, class Levels, class Emit>
inline void Crossed_Edges_Cell(Real a, Real b, Real c, Real d, Real x0, Real x1, Real y0, Real y1,
                               const Levels& levels, Emit& emit) {
  const auto below = [&](int, Real level) {
    return int(a < level) | int(b < level) << 1 | int(c < level) << 2 | int(d < level) << 3;
  };
  Crossed_Edges_Levels<Real>(a, b, c, d, x0, x1, y0, y1, levels, 0,
                             static_cast<int>(std::size(levels)), below, emit);
}

// The first level a value is below (value < level), or n: with the levels
// in ascending order (equal ones allowed), the value is below level m
// exactly when m is at least that (a value not a number is below none).
template <class Levels>
inline int First_Level_Above(float value, const Levels& levels, int n) {
  int m = 0;
  while (m < n && !(value < levels[std::size_t(m)])) ++m;
  return m;
}

// The least float at or above a level: a float value is below the level
// exactly when it is below that (no float lies between the level and it).
template <class Real>
inline float Float_Bound_Above(Real level) {
  float f = static_cast<float>(level);
  if (static_cast<Real>(f) < level) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

template <class Levels>
inline bool Ascending(const Levels& levels) {
  const std::size_t n = std::size(levels);
  for (std::size_t m = 1; m < n; ++m)
    if (!(levels[m - 1] <= levels[m])) return false;
  return true;
}

}  // namespace Contour_Cells

// The contour segments of rows j0 .. j1 - 1 of cells of the grid `values`
// (rows `stride` apart, the points of row j at the coordinates (x[i],
// y[j]), nx = x.size() of them), cut as `Cut` says: cell by cell along
// each row, the rows in their order, each cell's levels in their order:
// emit(m, xa, ya, xb, yb) for a segment of levels[m].  x, y and levels are
// arrays of one real type, the arithmetic's (float for Four_Triangles).
// Nothing is checked: the rows and columns must lie in the grid.
//
// With `settled`, a caller that keeps only what the segments cover may
// have whole cells left out: a cell of the crossed-edges cut over ascending
// levels whose corners are finite numbers (so that its segments lie in it)
// is first offered as settled(m0, m1, x_low, y_low, x_high, y_high), its
// levels m0 .. m1 - 1 and a box holding every point of its segments; where
// that returns true none of its segments is emitted.  A `settled` that
// returns an int gives the first of those levels still wanted instead:
// only the levels from it up are emitted (none at m1 or above).  Offered,
// the cells of a row are taken every other one first and those between
// after, and the rows alike; each row's first levels are found once.
struct No_Cell_Skip {
  template <class... Any>
  constexpr bool operator()(Any...) const {
    return false;
  }
};
template <Cell_Cut Cut, class Reals, class Emit, class Settled = No_Cell_Skip>
void For_Each_Contour_Segment(const float* values, std::size_t stride, const Reals& x,
                              const Reals& y, const Reals& levels, int j0, int j1, Emit&& emit,
                              Settled&& settled = {}) {
  using Real = std::remove_cvref_t<decltype(x[0])>;
  constexpr bool Offered = !std::is_same_v<std::remove_cvref_t<Settled>, No_Cell_Skip>;
  static_assert(Cut != Cell_Cut::Four_Triangles || std::is_same_v<Real, float>,
                "the four-triangle cut works in single precision");
  const int nx = static_cast<int>(std::size(x));
  if constexpr (Cut == Cell_Cut::Crossed_Edges) {
    // Ascending levels: each point's first level above it found once (a
    // point is a corner of up to four cells), and a cell tries only the
    // levels between its corners' (the others cut none of its edges).
    const int n_levels = static_cast<int>(std::size(levels));
    if (nx > 1 && j1 > j0 && Contour_Cells::Ascending(levels)) {
      // Offered, every row's first levels are kept for the walk of the
      // rows out of order; else two rows' are, the lower and the upper.
      // The points go in blocks: a block all below the first level (most
      // of a picture whose levels only its peaks reach) is found so in one
      // test, and a block of cells whose corners all have one first level
      // (none of its levels cuts an edge) is passed over whole.
      constexpr int Block = 16;
      const int blocks = (nx - 2) / Block + 1;  // of the nx - 1 cells
      const std::size_t kept_rows = Offered ? std::size_t(j1 - j0) + 1 : 2;
      thread_local std::vector<int> firsts, alike;
      firsts.resize(kept_rows * std::size_t(nx));
      alike.resize(kept_rows * std::size_t(blocks));
      const float lowest = n_levels > 0 ? Contour_Cells::Float_Bound_Above(levels[0]) : 0.0f;
      // A row's first levels, and of each block of cells b the first level
      // all the points b Block .. (b + 1) Block share (-1 if they differ).
      const auto find = [&](int j, int* out, int* same) {
        const float* row = values + std::size_t(j) * stride;
        for (int b = 0, i0 = 0; b < blocks; ++b, i0 += Block) {
          bool below = n_levels > 0 && i0 + Block <= nx;
          if (below) {
            int count = 0;
            for (int k = 0; k < Block; ++k) count += row[i0 + k] < lowest;
            below = count == Block;
          }
          if (below) {
            std::fill_n(out + i0, Block, 0);
            same[b] = 0;
          } else {
            int low = n_levels, high = 0;
            for (int i = i0; i < std::min(i0 + Block, nx); ++i) {
              const int m = Contour_Cells::First_Level_Above(row[i], levels, n_levels);
              out[i] = m;
              low = std::min(low, m), high = std::max(high, m);
            }
            same[b] = low == high ? low : -1;
          }
        }
        // (The blocks hold every point but the last where the cells fill
        // their last block.)
        if (blocks * Block < nx)
          out[nx - 1] = Contour_Cells::First_Level_Above(row[nx - 1], levels, n_levels);
        // The point a block of cells shares with the next.
        for (int b = 0; b < blocks; ++b)
          if (same[b] >= 0 && out[std::min((b + 1) * Block, nx - 1)] != same[b]) same[b] = -1;
      };
      if constexpr (Offered)
        for (int j = j0; j <= j1; ++j)
          find(j, firsts.data() + std::size_t(j - j0) * nx,
               alike.data() + std::size_t(j - j0) * blocks);
      else
        find(j0, firsts.data(), alike.data());
      const auto cell_row = [&](int j, const int* lower, const int* upper, const int* same_lower,
                                const int* same_upper) {
        const float* low = values + std::size_t(j) * stride;
        const float* high = low + stride;
        const Real y0 = y[std::size_t(j)], y1 = y[std::size_t(j) + 1];
        // A segment's points: the cell's sides, or a side's start plus a
        // fraction in [0, 1] of its length as the difference gives it.
        const Real ye = y0 + (y1 - y0);
        const Real y_low = std::min(std::min(y0, y1), ye), y_high = std::max(std::max(y0, y1), ye);
        // Offered, every other cell first and those between after: most of
        // those find their pixels set by their two neighbours.  (Block is
        // even: each pass takes its cells in order still.)
        constexpr int Step = Offered ? 2 : 1;
        for (int pass = 0; pass < Step; ++pass)
          for (int q = 0; q < blocks; ++q) {
            if (same_lower[q] >= 0 && same_lower[q] == same_upper[q]) continue;
            const int i_end = std::min((q + 1) * Block, nx - 1);
            for (int i = q * Block + pass; i < i_end; i += Step) {
              const int ka = lower[i], kb = lower[i + 1], kc = upper[i + 1], kd = upper[i];
              int m0 = std::min(std::min(ka, kb), std::min(kc, kd));
              const int m1 = std::max(std::max(ka, kb), std::max(kc, kd));
              if (m0 == m1) continue;
              if constexpr (Offered) {
                const float a = low[i], b = low[i + 1], c = high[i + 1], d = high[i];
                // (Zero exactly when all four are finite.)
                if ((a - a) + (b - b) + (c - c) + (d - d) == 0.0f) {
                  const Real x0 = x[std::size_t(i)], x1 = x[std::size_t(i) + 1];
                  const Real xe = x0 + (x1 - x0);
                  const auto answer = settled(m0, m1, std::min(std::min(x0, x1), xe), y_low,
                                              std::max(std::max(x0, x1), xe), y_high);
                  if constexpr (std::is_same_v<decltype(answer), const bool>) {
                    if (answer) continue;
                  } else {
                    m0 = std::max(m0, static_cast<int>(answer));
                    if (m0 >= m1) continue;
                  }
                }
              }
              const auto below = [&](int m, Real) {
                return int(m >= ka) | int(m >= kb) << 1 | int(m >= kc) << 2 | int(m >= kd) << 3;
              };
              Contour_Cells::Crossed_Edges_Levels<Real>(low[i], low[i + 1], high[i + 1], high[i],
                                                        x[std::size_t(i)], x[std::size_t(i) + 1],
                                                        y0, y1, levels, m0, m1, below, emit);
            }
          }
      };
      if constexpr (Offered) {
        for (int pass = 0; pass < 2; ++pass)
          for (int j = j0 + pass; j < j1; j += 2) {
            const int* lower = firsts.data() + std::size_t(j - j0) * nx;
            const int* same = alike.data() + std::size_t(j - j0) * blocks;
            cell_row(j, lower, lower + nx, same, same + blocks);
          }
      } else {
        int* lower = firsts.data();
        int* upper = lower + nx;
        int* same_lower = alike.data();
        int* same_upper = same_lower + blocks;
        for (int j = j0; j < j1; ++j) {
          find(j + 1, upper, same_upper);
          cell_row(j, lower, upper, same_lower, same_upper);
          std::swap(lower, upper);
          std::swap(same_lower, same_upper);
        }
      }
      return;
    }
  }
  for (int j = j0; j < j1; ++j) {
    const float* low = values + std::size_t(j) * stride;
    const float* high = low + stride;
    const Real y0 = y[std::size_t(j)], y1 = y[std::size_t(j) + 1];
    for (int i = 0; i + 1 < nx; ++i) {
      const Real x0 = x[std::size_t(i)], x1 = x[std::size_t(i) + 1];
      if constexpr (Cut == Cell_Cut::Four_Triangles)
        Contour_Cells::Four_Triangles(low[i], low[i + 1], high[i + 1], high[i], x0, x1, y0, y1,
                                      levels, emit);
      else
        Contour_Cells::Crossed_Edges_Cell<Real>(low[i], low[i + 1], high[i + 1], high[i], x0, x1,
                                                y0, y1, levels, emit);
    }
  }
}

// ---------------------------------------------------------------------------
// Contour lines of a 2D grid
// ---------------------------------------------------------------------------

inline constexpr int Max_Contour_Points = 150000;

// x, y and the level number (1-based) of one end of a segment.
using Contour_Point = std::array<float, 3>;

// Appends the contour segments of the grid d (indices ilb..iub along x and
// jlb..jub along y, the first index fastest: d[(i - ilb) + (j - jlb) (iub -
// ilb + 1)]) at the ascending levels z, two points per segment, by the
// four-triangle cut (Cell_Cut::Four_Triangles), the rows from the last to
// the first.  x and y hold
// the coordinates of the columns and rows.  count: on entry the number of
// points already in `points`, on return the new number (points is resized
// to it).  Segments beyond Max_Contour_Points are left out without a word.
// Leaves the error state alone, but reports arrays shorter than the bounds.
void Contour_Lines(std::span<const float> d, int ilb, int iub, int jlb, int jub,
                   std::span<const float> x, std::span<const float> y, std::span<const float> z,
                   int& count, std::vector<Contour_Point>& points);

}  // namespace ORBX_Density_Grids
