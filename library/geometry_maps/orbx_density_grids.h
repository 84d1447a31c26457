// ORBX_Density_Grids: the density-map module of the library.
//
// Linear, bilinear and trilinear interpolation in a grid cell; the codes of
// a grid cube's corners and edges; the sub-grid position of a maximum of a
// count map; iso-surface meshes (the polygon or triangle layout of the map
// viewers, and an indexed triangle mesh with interpolated, shared vertices
// and one winding); resampled boxes and sections of a map; the peak search
// with merging of symmetry-equivalent positions; map statistics; contour
// segments of a 2D grid.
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

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
// would pass Max_Isosurface_Vertices are left out and reported.  No levels:
// nothing changes.  Clears the error state on entry; reports an array
// smaller than ngrid or non-positive steps.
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
// Contour lines of a 2D grid
// ---------------------------------------------------------------------------

inline constexpr int Max_Contour_Points = 150000;

// x, y and the level number (1-based) of one end of a segment.
using Contour_Point = std::array<float, 3>;

// Appends the contour segments of the grid d (indices ilb..iub along x and
// jlb..jub along y, the first index fastest: d[(i - ilb) + (j - jlb) (iub -
// ilb + 1)]) at the ascending levels z, two points per segment, by the
// four-triangle method (each rectangle cut about its centre).  x and y hold
// the coordinates of the columns and rows.  count: on entry the number of
// points already in `points`, on return the new number (points is resized
// to it).  Segments beyond Max_Contour_Points are left out and reported.
// Clears the error state on entry; reports arrays shorter than the bounds.
void Contour_Lines(std::span<const float> d, int ilb, int iub, int jlb, int jub,
                   std::span<const float> x, std::span<const float> y, std::span<const float> z,
                   int& count, std::vector<Contour_Point>& points);

}  // namespace ORBX_Density_Grids
