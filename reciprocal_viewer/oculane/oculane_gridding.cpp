// The spots around a reflection and their gridding: a Delaunay
// triangulation of the scattered points and linear interpolation inside
// their convex hull.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "reciprocal_viewer/oculane/oculane_proc.h"

namespace Oculane {

namespace {

// Turns scattered spots into a regular grid for the contour window. Contour_Spots picks the spots
// near a reflection, and Grid_Spots_Linear drops repeated positions, has Delaunay join the rest
// into triangles, and interpolates z inside them. A Triangle holds point indices together with the
// circle through them, because the triangulation keeps testing new points against that circle.
// Grid nodes outside the convex hull keep the caller's missing value.
struct Triangle {
  std::array<int, 3> v{};
  double cx = 0.0, cy = 0.0, r2 = 0.0;  // circumcircle
};

// Returns false when the three points lie in line; the circle fields of t are then left as they
// were. For (0,0), (1,0), (0,1): d = 2, the centre is (0.5, 0.5) and r2 = 0.5.
bool Circumcircle(const std::vector<std::array<double, 2>>& p, Triangle& t) {
  const auto& a = p[static_cast<std::size_t>(t.v[0])];
  const auto& b = p[static_cast<std::size_t>(t.v[1])];
  const auto& c = p[static_cast<std::size_t>(t.v[2])];
  const double d = 2.0 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  if (d == 0.0) return false;
  const double a2 = a[0] * a[0] + a[1] * a[1], b2 = b[0] * b[0] + b[1] * b[1],
               c2 = c[0] * c[0] + c[1] * c[1];
  t.cx = (a2 * (b[1] - c[1]) + b2 * (c[1] - a[1]) + c2 * (a[1] - b[1])) / d;
  t.cy = (a2 * (c[0] - b[0]) + b2 * (a[0] - c[0]) + c2 * (b[0] - a[0])) / d;
  t.r2 = (a[0] - t.cx) * (a[0] - t.cx) + (a[1] - t.cy) * (a[1] - t.cy);
  return true;
}

// Bowyer-Watson: the triangles of the points (indices into p), without
// those of the enclosing triangle added at the end of p.
std::vector<Triangle> Delaunay(std::vector<std::array<double, 2>> p) {
  const int n = static_cast<int>(p.size());
  if (n < 3) return {};
  double xmin = p[0][0], xmax = xmin, ymin = p[0][1], ymax = ymin;
  for (const auto& q : p) {
    xmin = std::min(xmin, q[0]), xmax = std::max(xmax, q[0]);
    ymin = std::min(ymin, q[1]), ymax = std::max(ymax, q[1]);
  }
  // The floor keeps the enclosing triangle from shrinking to a point.
  const double span = std::max({xmax - xmin, ymax - ymin, 1e-12});
  const double mx = 0.5 * (xmin + xmax), my = 0.5 * (ymin + ymax);
  // The enclosing corners take the indices n, n+1 and n+2. For points filling 0..1 in both
  // directions they are (-39.5,-29.5), (40.5,-29.5) and (0.5,40.5), far outside the data.
  p.push_back({mx - 40.0 * span, my - 30.0 * span});
  p.push_back({mx + 40.0 * span, my - 30.0 * span});
  p.push_back({mx, my + 40.0 * span});
  std::vector<Triangle> tri(1);
  tri[0].v = {n, n + 1, n + 2};
  Circumcircle(p, tri[0]);
  for (int i = 0; i < n; ++i) {
    const auto& q = p[static_cast<std::size_t>(i)];
    std::vector<std::array<int, 2>> edges;
    std::vector<Triangle> kept;
    kept.reserve(tri.size() + 2);
    for (const Triangle& t : tri) {
      const double dx = q[0] - t.cx, dy = q[1] - t.cy;
      // The small slack counts a point on the circle as inside it. With the triangle (0,0), (1,0),
      // (0,1) the point (1,1) gives 0.5 against 0.5, so the triangle is opened up.
      if (dx * dx + dy * dy <= t.r2 * (1.0 + 1e-12)) {
        for (int e = 0; e < 3; ++e)
          edges.push_back(
              {t.v[static_cast<std::size_t>(e)], t.v[static_cast<std::size_t>((e + 1) % 3)]});
      } else {
        kept.push_back(t);
      }
    }
    // The boundary of the cavity: the edges met once.
    for (std::size_t a = 0; a < edges.size(); ++a) {
      // Triangles share one turning sense, so an edge between two removed neighbours appears once
      // in each direction. Such an edge lies inside the cavity and gets no new triangle.
      bool shared = false;
      for (std::size_t b = 0; b < edges.size() && !shared; ++b)
        shared = a != b && edges[a][0] == edges[b][1] && edges[a][1] == edges[b][0];
      if (shared) continue;
      Triangle t;
      // Keeping the edge's direction and putting the new point last preserves the turning sense
      // that the shared-edge test relies on.
      t.v = {edges[a][0], edges[a][1], i};
      if (Circumcircle(p, t)) kept.push_back(t);
    }
    tri.swap(kept);
  }
  // Triangles touching an enclosing corner are dropped, which leaves only indices valid in the
  // caller's own list.
  std::vector<Triangle> out;
  for (const Triangle& t : tri)
    if (t.v[0] < n && t.v[1] < n && t.v[2] < n) out.push_back(t);
  return out;
}

}  // namespace

// Node (i, j) is stored at i + j * nx, so x runs fastest. The grid gets its full size before the
// early return, which also protects the divisions by nx - 1 and ny - 1 below.
void Grid_Spots_Linear(const std::vector<Vec3>& points, int nx, int ny,
                       const std::array<float, 4>& range, float missing, std::vector<float>& grid) {
  grid.assign(static_cast<std::size_t>(std::max(nx, 0) * std::max(ny, 0)), missing);
  if (nx < 2 || ny < 2) return;
  // Repeated positions count once (the first).
  std::vector<std::array<double, 2>> xy;
  std::vector<double> z;
  for (const Vec3& v : points) {
    // Positions are compared exactly. A point with a non-finite value is never stored, so a later
    // finite one at the same position is still taken.
    const bool seen = std::any_of(xy.begin(), xy.end(),
                                  [&](const auto& q) { return q[0] == v[0] && q[1] == v[1]; });
    if (seen || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) continue;
    xy.push_back({v[0], v[1]});
    z.push_back(v[2]);
  }
  const std::vector<Triangle> tri = Delaunay(xy);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Both ends of the range are nodes: i = 0 gives range[0] and i = nx - 1 gives range[1].
      const double x = range[0] + (double(range[1]) - range[0]) * i / (nx - 1);
      const double y = range[2] + (double(range[3]) - range[2]) * j / (ny - 1);
      for (const Triangle& t : tri) {
        const auto& a = xy[static_cast<std::size_t>(t.v[0])];
        const auto& b = xy[static_cast<std::size_t>(t.v[1])];
        const auto& c = xy[static_cast<std::size_t>(t.v[2])];
        const double det = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
        if (det == 0.0) continue;
        // l1, l2 and l3 are the weights of the corners and add up to 1. With corners (0,0), (1,0),
        // (0,1) the node (0.25, 0.25) has weights 0.5, 0.25, 0.25; corner values 10, 20, 40 give
        // 20.
        const double l1 = ((b[1] - c[1]) * (x - c[0]) + (c[0] - b[0]) * (y - c[1])) / det;
        const double l2 = ((c[1] - a[1]) * (x - c[0]) + (a[0] - c[0]) * (y - c[1])) / det;
        const double l3 = 1.0 - l1 - l2;
        // The slightly negative limit keeps rounding from losing a node that lies on an edge.
        constexpr double eps = -1e-9;
        if (l1 < eps || l2 < eps || l3 < eps) continue;
        grid[static_cast<std::size_t>(i + j * nx)] = static_cast<float>(
            l1 * z[static_cast<std::size_t>(t.v[0])] + l2 * z[static_cast<std::size_t>(t.v[1])] +
            l3 * z[static_cast<std::size_t>(t.v[2])]);
        break;
      }
    }
}

// Returns the two in-plane indices of each spot and its value p[6]. It works only for views along
// a*, b* or c*; other views give an empty list.
std::vector<Vec3> Contour_Spots(const Int3& hkl) {
  const Viewer_State& s = State();
  std::vector<Vec3> out;
  const int axis = s.View_Axis;
  if (axis < 1 || axis > 3) return out;
  const auto across = static_cast<std::size_t>(axis - 1);
  // The two axes left over, in ascending order: axis 1 gives 1 and 2, axis 2 gives 0 and 2, axis 3
  // gives 0 and 1.
  const std::size_t first = axis == 1 ? 1 : 0;
  const std::size_t second = axis == 3 ? 1 : 2;
  const int n = std::min<int>(s.N_Spots, static_cast<int>(s.Spot_List.size()));
  for (int i = 0; i < n && out.size() < Max_Contour_Spots; ++i) {
    const auto& p = s.Spot_List[static_cast<std::size_t>(i)];
    auto within = [&](std::size_t c, float half) {
      return p[c] >= static_cast<float>(hkl[c]) - half && p[c] <= static_cast<float>(hkl[c]) + half;
    };
    // Half an index either way in the plane, but only 0.05 across it. For hkl (2,1,0) and axis 3:
    // h 1.5 to 2.5, k 0.5 to 1.5, l -0.05 to 0.05.
    if (within(first, 0.5f) && within(second, 0.5f) && within(across, 0.05f))
      out.push_back({p[first], p[second], p[6]});
  }
  return out;
}

}  // namespace Oculane
