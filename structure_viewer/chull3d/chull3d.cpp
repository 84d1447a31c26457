// The convex hull through Qhull, and the flat polygon of a coplanar set.
#include "chull3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

extern "C" {
#include "libqhull_r/qhull_ra.h"
}

namespace Chull3D {

namespace {

using D3 = std::array<double, 3>;

D3 Sub(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
D3 Cross(const D3& a, const D3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const D3& a) { return std::sqrt(Dot(a, a)); }

// Qhull's messages go nowhere: the result says what failed.
FILE* Quiet_File() {
  static FILE* f = std::fopen("/dev/null", "w");
  return f ? f : stderr;
}

// Three points spanning the set (A, B farthest from A, C farthest from the
// line AB) and the unit normal of their plane, or a failure when the set
// lies exactly on a line.
struct Span {
  int a = 0, b = 0, c = 0;
  D3 normal{};  // unit
};

// Every triple of consecutive points (in the given order, round the end)
// on one line: with a = B - A and b = C - A, each component of a x b below
// 1e-4 (in the points' single precision).
bool All_Triples_Collinear(const std::vector<Vec3>& p) {
  const std::size_t n = p.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vec3 &A = p[k], &B = p[(k + 1) % n], &C = p[(k + 2) % n];
    const float a[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const float b[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    if (std::fabs(c[0]) >= 1e-4f || std::fabs(c[1]) >= 1e-4f || std::fabs(c[2]) >= 1e-4f) return false;
  }
  return true;
}

bool Find_Span(const std::vector<D3>& p, Span& s) {
  double best = -1;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const double d = Norm(Sub(p[k], p[0]));
    if (d > best) best = d, s.b = static_cast<int>(k);
  }
  if (best <= 0) return false;
  const D3 ab = Sub(p[s.b], p[0]);
  const double lab = Norm(ab);
  best = -1;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const double d = Norm(Cross(Sub(p[k], p[0]), ab)) / lab;
    if (d > best) best = d, s.c = static_cast<int>(k);
  }
  if (best <= 0) return false;
  D3 n = Cross(ab, Sub(p[s.c], p[0]));
  const double ln = Norm(n);
  for (double& x : n) x /= ln;
  s.normal = n;
  return true;
}

// The convex polygon of points in one plane, counter-clockwise about the
// plane's normal (Andrew's monotone chain on the points projected onto the
// plane); points on its sides are left out.
std::vector<int> Flat_Polygon(const std::vector<D3>& p, const Span& s) {
  D3 u = Sub(p[s.b], p[0]);
  const double lu = Norm(u);
  for (double& x : u) x /= lu;
  const D3 v = Cross(s.normal, u);
  struct P2 {
    double x, y;
    int k;
  };
  std::vector<P2> q;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const D3 d = Sub(p[k], p[0]);
    q.push_back({Dot(d, u), Dot(d, v), static_cast<int>(k)});
  }
  std::sort(q.begin(), q.end(), [](const P2& a, const P2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  auto turn = [](const P2& o, const P2& a, const P2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<P2> h(2 * q.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < q.size(); ++i) {
    while (n >= 2 && turn(h[n - 2], h[n - 1], q[i]) <= 0) --n;
    h[n++] = q[i];
  }
  for (std::size_t i = q.size() - 1, lower = n + 1; i-- > 0;) {
    while (n >= lower && turn(h[n - 2], h[n - 1], q[i]) <= 0) --n;
    h[n++] = q[i];
  }
  std::vector<int> out;
  for (std::size_t i = 0; i + 1 < n; ++i) out.push_back(h[i].k);
  return out;
}

void Add_Polygon(Hull_Result& r, const std::vector<int>& poly, bool both_sides,
                 std::set<std::array<int, 2>>& edges) {
  for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
    r.Faces.push_back({poly[0], poly[i], poly[i + 1]});
    if (both_sides) r.Faces.push_back({poly[0], poly[i + 1], poly[i]});
  }
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const int a = poly[i], b = poly[(i + 1) % poly.size()];
    edges.insert({std::min(a, b), std::max(a, b)});
  }
}

// The facets of Qhull's hull, merged where coplanar, each as a polygon
// ordered about its outward normal.  False when Qhull fails.
bool Qhull_Facets(std::vector<double>& coords, int n, const char* options, Hull_Result& r,
                  const std::vector<D3>& p, std::set<std::array<int, 2>>& edges) {
  qhT qh_qh;
  qhT* qh = &qh_qh;
  FILE* quiet = Quiet_File();
  qh_zero(qh, quiet);
  const int code = qh_new_qhull(qh, 3, n, coords.data(), False, const_cast<char*>(options),
                                nullptr, quiet);
  if (code == 0) {
    facetT* facet;
    vertexT *vertex, **vertexp;
    FORALLfacets {
      const D3 normal{facet->normal[0], facet->normal[1], facet->normal[2]};
      std::vector<int> ids;
      FOREACHvertex_(facet->vertices) ids.push_back(qh_pointid(qh, vertex->point));
      if (ids.size() < 3) continue;
      D3 c{};
      for (int k : ids)
        for (int i = 0; i < 3; ++i) c[i] += p[k][i] / static_cast<double>(ids.size());
      D3 u = Sub(p[ids[0]], c);
      const D3 w = Cross(normal, u);
      std::vector<std::pair<double, int>> around;
      for (int k : ids) {
        const D3 d = Sub(p[k], c);
        around.push_back({std::atan2(Dot(d, w), Dot(d, u)), k});
      }
      std::sort(around.begin(), around.end());
      std::vector<int> poly;
      for (const auto& a : around) poly.push_back(a.second);
      Add_Polygon(r, poly, false, edges);
    }
  }
  qh_freeqhull(qh, !qh_ALL);
  int curlong = 0, totlong = 0;
  qh_memfreeshort(qh, &curlong, &totlong);
  return code == 0;
}

// The signed volume of triangle (a, b, c) and point p, in single
// precision: negative when p lies on the outer side of the triangle.
float Signed_Volume(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p) {
  const float ax = a[0] - p[0], ay = a[1] - p[1], az = a[2] - p[2];
  const float bx = b[0] - p[0], by = b[1] - p[1], bz = b[2] - p[2];
  const float cx = c[0] - p[0], cy = c[1] - p[1], cz = c[2] - p[2];
  return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

// True when no point lies off the plane of the first triangle of three
// consecutive points that are not on one line (the span's triangle when
// there is none): every signed volume is at most Coplanar_Volume.
bool Coplanar(const std::vector<Vec3>& p, const Span& span) {
  constexpr float Line_Cross = 1e-4f, Coplanar_Volume = 1e-5f;
  const std::size_t n = p.size();
  std::array<std::size_t, 3> t{0, static_cast<std::size_t>(span.b),
                               static_cast<std::size_t>(span.c)};
  for (std::size_t k = 0; k < n; ++k) {
    const Vec3 &a = p[k], &b = p[(k + 1) % n], &c = p[(k + 2) % n];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float x[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                        u[0] * v[1] - u[1] * v[0]};
    if (std::fabs(x[0]) >= Line_Cross || std::fabs(x[1]) >= Line_Cross ||
        std::fabs(x[2]) >= Line_Cross) {
      t = {k, (k + 1) % n, (k + 2) % n};
      break;
    }
  }
  for (const Vec3& q : p)
    if (std::fabs(Signed_Volume(p[t[0]], p[t[1]], p[t[2]], q)) > Coplanar_Volume) return false;
  return true;
}

// The edges worth drawing: those between two faces whose unit normals
// differ by more than 0.01 in some component, so that the diagonals of a
// plane face split into triangles are left out.
std::vector<std::array<int, 2>> Bent_Edges(const Hull_Result& r) {
  constexpr double Same_Normal = 0.01;
  std::map<std::array<int, 2>, std::vector<D3>> sides;
  for (std::size_t f = 0; f < r.Faces.size(); ++f) {
    const Vec3 m = Face_Normal(r, static_cast<int>(f));
    D3 n{m[0], m[1], m[2]};
    const double l = Norm(n);
    if (l > 0)
      for (double& x : n) x /= l;
    for (int i = 0; i < 3; ++i) {
      const int a = r.Faces[f][static_cast<std::size_t>(i)];
      const int b = r.Faces[f][static_cast<std::size_t>((i + 1) % 3)];
      sides[{std::min(a, b), std::max(a, b)}].push_back(n);
    }
  }
  std::vector<std::array<int, 2>> edges;
  for (const auto& [e, normals] : sides) {
    if (normals.size() != 2) continue;
    const D3 d = Sub(normals[0], normals[1]);
    if (std::fabs(d[0]) > Same_Normal || std::fabs(d[1]) > Same_Normal ||
        std::fabs(d[2]) > Same_Normal)
      edges.push_back(e);
  }
  return edges;
}

}  // namespace

Vec3 Face_Normal(const Hull_Result& h, int f) {
  const auto& c = h.Faces[static_cast<std::size_t>(f)];
  const Vec3 &p0 = h.Points[c[0]], &p1 = h.Points[c[1]], &p2 = h.Points[c[2]];
  const Vec3 a{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const Vec3 b{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Hull_Result Hull_Build(std::span<const float> points, int dimension) {
  Hull_Result r;
  const std::size_t n = dimension > 0 ? points.size() / static_cast<std::size_t>(dimension) : 0;
  if (dimension != 3) {
    r.Error = true;
    r.Message = Dimension_Text;
  }
  if (n < 4) {
    r.Error = true;
    r.Message = Count_Text;
  }
  if (r.Error) return r;
  std::vector<D3> p(n);
  std::vector<double> coords(3 * n);
  r.Points.resize(n);
  for (std::size_t k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) {
      const float x = points[3 * k + static_cast<std::size_t>(i)];
      r.Points[k][i] = x;
      p[k][i] = coords[3 * k + static_cast<std::size_t>(i)] = x;
    }
  Span span;
  if (All_Triples_Collinear(r.Points) || !Find_Span(p, span)) {
    r.Error = true;
    r.Message = Collinear_Text;
    return r;
  }
  std::set<std::array<int, 2>> edges;
  if (Coplanar(r.Points, span) ||
      (!Qhull_Facets(coords, static_cast<int>(n), "qhull", r, p, edges) &&
       !Qhull_Facets(coords, static_cast<int>(n), "qhull QJ", r, p, edges))) {
    r.Faces.clear();
    edges.clear();
    r.Error = true;
    r.Message = Coplanar_Text;
    r.Flat = true;
    Add_Polygon(r, Flat_Polygon(p, span), true, edges);
    r.Edges.assign(edges.begin(), edges.end());
  } else {
    r.Edges = Bent_Edges(r);
  }
  return r;
}

}  // namespace Chull3D
