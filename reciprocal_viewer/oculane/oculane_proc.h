// Oculane's computing routines: the input-file reader, the reciprocal
// frame, the plane list and the layer ranges of the observed reflections.
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "reciprocal_viewer/oculane/oculane_param.h"

namespace Oculane {

// u . G . v for real index vectors in the metric G.
float Metric_Dot(const Vec3& u, const Vec3& v, const Mat3& g);

// Reads State().Input_File (in the current directory) into the state.  On
// failure shows the error box once, sets Input_Error and keeps the message
// (with the file and line where known) in Input_Error_Message.
void READ_INPUT_FILE();

// The electron-diffraction file's planes and tolerances, from its lines;
// read errors of the tolerance values go to the console with their line.
void READ_INPUT_ED(const std::vector<std::string>& lines);
// The console listing of the planes read.
void Write_ED_Planes(std::ostream& out);

// The matrix R carrying indices into Oculane's frame: u1 along x, u2 in the
// xy plane, the third axis (from the fixed candidates) above it.  Sets
// Spot_Base_Length to 0.7 |u1*|.
void GET_RECIP_TO_CART(const Vec3& u1, const Vec3& u2, const ORBX_Cell::Cell_Type& cell, Mat3& r);
// Every lattice point i u1 + j u2 (i, j from the index rectangle, the origin
// excluded) with d >= d_min into Plane_List (S holds d) and Plane_Cartesian.
void LIST_REFLEC_PLANE(const Vec3& u1, const Vec3& u2, float d_min);
// The whole lattice down to D_min into Plane_List and Plane_Cartesian (the
// frame of a* and b*), and, when there are observed reflections, the 3D
// points of them.
void LIST_REFLEC_3D();
// The reciprocal axes of every cell in use, each in its own frame, into
// Cell_Vectors_A and Cell_Vectors_B; Rotation_Matrix the inverse of cell 1's
// frame matrix (the 3D view's orientation back to the unrotated frame).
void RECIP_CELL_3D();
// The 3D point set rebuilt for `capacity` points, zeroed; N_Points_3D 0.
void Rebuild_Point_Set(int capacity);
// Point_Visible of point i from XYZ_Limits (inclusive).
bool Inside_XYZ_Limits(const Vec3& x);
// The reciprocal vector of each angle record (values 8-10) and the 3D
// points of them, turned by the rotation when given.
void REFLEC_ANG_3D(const Mat3* rotation = nullptr);
// The lattice points of every active electron-diffraction plane down to
// d_min as the 3D points, each plane turned about x by its reference
// angle, then by the rotation when given; Spot_1 and Spot_2 of each plane.
// Writes the point count line to `out`.
void GEN_CARTESIAN_ED(std::array<ED_Plane, Max_ED_Planes>& planes, int n_planes, float d_min,
                      const Mat3* rotation, std::ostream& out);
void GEN_CARTESIAN_ED(std::array<ED_Plane, Max_ED_Planes>& planes, int n_planes, float d_min,
                      const Mat3* rotation = nullptr);

// A unit cell that indexes the visible 3D points: the best one becomes cell
// 1, every point gets its indices and, with electron-diffraction input,
// every plane its basis indices and zone axis.  The listing goes to `out`.
// found is false (and the state unchanged) when no cell was kept.
void SEARCH_SHORTEST_VECTORS(bool& found, std::ostream& out);
void SEARCH_SHORTEST_VECTORS(bool& found);
// A conventional cell from three reflections (reciprocal lengths, angles
// in degrees, indices).  ok false with the message when the reflections
// give no cell.
void GET_CELL_FROM_3REFLECTIONS(float d1, float d2, float d3, float ang1, float ang2, float ang3,
                                const Int3& h1, const Int3& h2, const Int3& h3,
                                ORBX_Cell::Cell_Type& cell, Mat3& trans, bool& ok,
                                std::string& message);

// The spots within half an index of the reflection in the plane on show
// and 0.05 across it, as (in-plane index 1, in-plane index 2, intensity);
// the first Max_Contour_Spots of them.  None in the zone view.
inline constexpr std::size_t Max_Contour_Spots = 1000;
std::vector<Vec3> Contour_Spots(const Int3& hkl);
// Linear interpolation of scattered (x, y, z) on a Delaunay triangulation
// at the nx by ny nodes spanning range (x from, x to, y from, y to), the
// first index fastest; nodes outside the points' convex hull get `missing`.
void Grid_Spots_Linear(const std::vector<Vec3>& points, int nx, int ny,
                       const std::array<float, 4>& range, float missing, std::vector<float>& grid);

// Layer_Limits from the observed indices, and the starting layers (0 when
// inside the range, else the range's nearer end).
void REFLEC_OBS_LIMITS();

// Where the failures are shown: the windowed program's error box (set at
// start-up); without one they go to standard error.
std::function<void(const std::string&)>& Error_Box();
// Shows the error box with the text, records it and sets Input_Error.
void Report_Input_Error(const std::string& text);

}  // namespace Oculane
