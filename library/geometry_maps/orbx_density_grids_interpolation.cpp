// Error state, interpolation in a grid cell, corner and edge codes of a
// grid cube and the sub-grid position of a maximum of a count map.
#include <cmath>

#include "orbx_density_grids.h"
#include "orbx_density_grids_internal.h"

namespace ORBX_Density_Grids {

using namespace Internal;

// Contour_Lines and Build_Isosurface_Mesh leave the state alone on success, so reset it before
// calling them if the flag is to speak for that call only.
void Reset_Error_MapCal() {
  Err_MapCal = false;
  Err_MapCal_Mess.clear();
}

void Internal::Set_Error(std::string_view message) {
  ORBX_Kit::Module_Error<Err_MapCal, Err_MapCal_Mess>::Set(message);
}

float Linear_Interpol(float t, float a, float b) { return (1.0f - t) * a + t * b; }

// The unit square has f1 at (0,0), f3 at t1 = 1, f2 at t2 = 1 and f4 at (1,1): t1 runs towards f3,
// not f2.
float Bilinear_Interpol(float t1, float t2, float f1, float f2, float f3, float f4) {
  return f1 + (f3 - f1) * t1 + (f2 - f1) * t2 + (f1 - f2 - f3 + f4) * t1 * t2;
}

// At the corners this returns f[4*t1 + 2*t2 + t3], so t3 varies fastest. That is not the order of
// Corner_Position, where element 1 is a step along the first axis.
float Trilinear_Interpol(float t1, float t2, float t3, const std::array<float, 8>& f) {
  const float f1 = f[0], f2 = f[1], f3 = f[2], f4 = f[3], f5 = f[4], f6 = f[5], f7 = f[6],
              f8 = f[7];
  return f1 + (f5 - f1) * t1 + (f3 - f1) * t2 + (f2 - f1) * t3 + (f1 - f3 - f5 + f7) * t1 * t2 +
         (f1 - f2 - f5 + f6) * t1 * t3 + (f1 - f2 - f3 + f4) * t2 * t3 +
         (-f1 + f2 + f3 - f4 + f5 - f6 - f7 + f8) * t1 * t2 * t3;
}

// Zero of the line through (w[p], h[p]) and (w[q], h[q]); the two heights must differ. Heights -1
// and 3 at w = 0 and 4 give (3*0 + 1*4)/4 = 1.
float Section_Point(int p, int q, const std::array<float, 5>& h, const std::array<float, 5>& w) {
  const auto a = static_cast<std::size_t>(p), b = static_cast<std::size_t>(q);
  return (h[b] * w[a] - h[a] * w[b]) / (h[b] - h[a]);
}

// Flag k, 0 or 1, becomes bit k. Folding takes the complement, which cuts the same edges: corner 1
// alone is code 1, or 254 with fold. Build_Isosurface_Mesh picks the table half the same way,
// 128..255 for triangles.
int Cube_Corner_Code(const std::array<int, 8>& flags, bool fold) {
  int code = 0;
  for (int k = 0; k < 8; ++k) code += flags[static_cast<std::size_t>(k)] << k;
  if (fold && code <= 127) code = 255 - code;
  if (!fold && code >= 128) code = 255 - code;
  return code;
}

// Peels off bits from the highest down, for codes 0..255. A code that was complemented yields the
// inverted flags.
std::array<int, 8> Cube_Corner_Flags(int code) {
  std::array<int, 8> flags{};
  int r = code;
  for (int k = 7; k >= 1; --k) {
    flags[static_cast<std::size_t>(k)] = r / (1 << k);
    r %= (1 << k);
  }
  flags[0] = r;
  return flags;
}

Vec3 Cube_Edge_Crossing(int edge, float level, const std::array<float, 8>& f) {
  Vec3 p{};
  if (edge < 1 || edge > 12) return p;
  const Edge_Ends& e = Edge_Corners[static_cast<std::size_t>(edge - 1)];
  const Int3& c = Corner_Position[static_cast<std::size_t>(e.from - 1)];
  for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(c[a]);
  const float va = f[static_cast<std::size_t>(e.from - 1)],
              vb = f[static_cast<std::size_t>(e.to - 1)];
  // The fraction runs from the edge's first corner. Edge 3 goes from corner 4 to 3: values 2 and 6
  // at level 3 give 0.25. Nearly equal ends take the middle, avoiding a vanishing divisor.
  p[e.axis] = std::fabs(vb - va) > 1.0e-5f ? (level - va) / (vb - va) : 0.5f;
  return p;
}

Vec3 Cube_Edge_Point(int edge) {
  Vec3 p{};
  if (edge < 1 || edge > 12) return p;
  const Edge_Ends& e = Edge_Corners[static_cast<std::size_t>(edge - 1)];
  const Int3& c = Corner_Position[static_cast<std::size_t>(e.from - 1)];
  for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(c[a]);
  p[e.axis] = 0.5f;
  return p;
}

Vec3 Refine_Peak_Position(const Count_Map& counts, int i, int j, int k) {
  const Int3 n = counts.extents();
  const Int3 centre = {i, j, k};
  // L(a, b, c) on the stencil, neighbours wrapped by one period.
  auto L = [&](int a, int b, int c) {
    const Int3 off = {a, b, c};
    Int3 g{};
    for (int ax = 0; ax < 3; ++ax) {
      int v = centre[ax] + off[ax];
      // With n = 48, the neighbour below 1 is 48 and the one above 48 is 1; the centre itself must
      // lie in 1..n.
      if (off[ax] < 0 && centre[ax] <= 1) v = centre[ax] + n[ax] - 1;
      if (off[ax] > 0 && v > n[ax]) v = centre[ax] + 1 - n[ax];
      g[ax] = v;
    }
    // Counts below 1 are raised to 1, so the logarithm stays finite and is 0 there.
    const int count = counts(g[0], g[1], g[2]);
    return std::log(static_cast<float>(count < 1 ? 1 : count));
  };
  // Gradient and second derivatives of the least-squares quadratic over the
  // 19 points (centre, 6 faces, 12 edges), axis by axis with the roles of
  // the axes exchanged.
  auto along = [&](int ax, int s, int t, int u) {
    // the point with offset s along ax and t, u along the two others
    Int3 o{};
    o[ax] = s;
    o[(ax + 1) % 3] = t;
    o[(ax + 2) % 3] = u;
    return L(o[0], o[1], o[2]);
  };
  Vec3 g{};
  std::array<std::array<float, 3>, 3> H{};
  for (int ax = 0; ax < 3; ++ax) {
    float plus = 0.0f, minus = 0.0f, edges_on = 0.0f, edges_off = 0.0f;
    for (int s : {-1, 1}) {
      float& side = s > 0 ? plus : minus;
      side += along(ax, s, 0, 0);
      for (int t : {-1, 1}) {
        side += along(ax, s, t, 0) + along(ax, s, 0, t);
        edges_on += along(ax, s, t, 0) + along(ax, s, 0, t);
        // Here s and t are both offsets across ax, which gives the four edge points lying in the
        // plane of the centre.
        edges_off += along(ax, 0, s, t);
      }
    }
    // Each side sums five points at offset 1 or -1, so the least-squares slope divides by the ten
    // squared offsets.
    g[ax] = (plus - minus) / 10.0f;
    const float faces_other =
        along(ax, 0, -1, 0) + along(ax, 0, 1, 0) + along(ax, 0, 0, -1) + along(ax, 0, 0, 1);
    // The weights cancel on a constant; for the square of the offset along ax they give (2 +
    // 5*8)/21 = 2, its second derivative.
    H[ax][ax] = (along(ax, -1, 0, 0) + along(ax, 1, 0, 0) - 10.0f * L(0, 0, 0) -
                 6.0f * faces_other + 5.0f * edges_on - 2.0f * edges_off) /
                21.0f;
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      auto at = [&](int sa, int sb) {
        Int3 o{};
        o[a] = sa;
        o[b] = sb;
        return L(o[0], o[1], o[2]);
      };
      H[a][b] = H[b][a] = (at(1, 1) + at(-1, -1) - at(1, -1) - at(-1, 1)) / 4.0f;
    }
  // H d = -g by determinants.
  auto det3 = [](const std::array<std::array<float, 3>, 3>& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  Vec3 d{};
  const float det = det3(H);
  // A singular H, as when all the logarithms are equal, leaves the shift at zero and so returns
  // the grid point.
  if (det != 0.0f) {
    for (int c = 0; c < 3; ++c) {
      auto m = H;
      for (int r = 0; r < 3; ++r) m[r][c] = -g[r];
      d[c] = det3(m) / det;
    }
    // A shift beyond one grid step on one axis discards all three components, as the fit covers
    // only the adjacent points.
    if (std::fabs(d[0]) > 1.0f || std::fabs(d[1]) > 1.0f || std::fabs(d[2]) > 1.0f) d = {};
  }
  Vec3 x{};
  for (int ax = 0; ax < 3; ++ax) {
    const float nf = static_cast<float>(n[ax]);
    float v = static_cast<float>(centre[ax] - 1) / nf + d[ax] / nf;
    // Index 1 is fraction 0, so a shift of -0.25 there with n = 50 gives -0.005, wrapped to 0.995.
    // Results within 0.001 of either cell end become 0.
    v = (v + 10.0f) - std::floor(v + 10.0f);
    if (std::fabs(v) <= 0.001f) v = 0.0f;
    if (std::fabs(1.0f - v) <= 0.001f) v = 0.0f;
    x[ax] = v;
  }
  return x;
}

}  // namespace ORBX_Density_Grids
