// Chull3D: the convex hull of a set of points in space, for the structure
// viewer's coordination polyhedra.
//
// The hull is computed by Qhull (the reentrant library) and handed back as
// triangles whose corners run counter-clockwise seen from outside, so that
// N = (c1 - c0) x (c2 - c1) points away from the hull's interior, and as
// the edges worth drawing: those between two triangles whose unit normals
// differ by more than 0.01 in some component, not the diagonals that split
// a plane face.  Points inside the hull and repeated points are left out.
//
// All points within 1e-4 of the points' extent (the diagonal of their
// bounding box) of one line are collinear (nothing to draw).  A set is
// coplanar when no point gives a signed volume above 1e-5 with the first
// triangle of three consecutive points not on one line (the components of
// their cross product not all below 1e-4); its flat convex polygon is given
// as triangles on both sides with its outline as edges.  Nothing here
// throws.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace Chull3D {

using Vec3 = std::array<float, 3>;

inline constexpr const char* No_Error_Text = "No error in chull3D";
inline constexpr const char* Dimension_Text = " Points not of dimension 3";
inline constexpr const char* Count_Text = " At least 4 points are required for 3D convex Hull";
inline constexpr const char* Collinear_Text = "All points are colinear.";
inline constexpr const char* Coplanar_Text = "The Hull is coplanar.";

struct Hull_Result {
  // Set for every failure; the coplanar set is still drawn (Faces filled).
  bool Error = false;
  std::string Message = No_Error_Text;
  std::vector<Vec3> Points;                // the input points, one per column
  std::vector<std::array<int, 3>> Faces;   // indices into Points, outward
  std::vector<std::array<int, 2>> Edges;   // indices into Points
  bool Flat = false;                       // the coplanar polygon
};

// The hull of `n` points whose coordinates are given column after column
// with `dimension` values each (only 3 is accepted): points[dimension * k +
// i] is coordinate i of point k.  Both the dimension and the count failure
// are reported when both apply; the count message is the one left.
Hull_Result Hull_Build(std::span<const float> points, int dimension);
inline Hull_Result Hull_Build(const std::vector<Vec3>& points) {
  return Hull_Build(std::span<const float>(points.empty() ? nullptr : points.front().data(),
                                           3 * points.size()),
                    3);
}

// The outward normal of face f, N = (c1 - c0) x (c2 - c1), not normalised.
Vec3 Face_Normal(const Hull_Result& h, int f);

}  // namespace Chull3D
