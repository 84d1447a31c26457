// Contour segments of a 2D grid: each rectangle is cut into four triangles
// about its centre and each triangle classified by the signs of its
// vertices relative to the level (the published CONREC method).
#include <algorithm>
#include <string>

#include "orbx_density_grids.h"
#include "orbx_density_grids_internal.h"

namespace ORBX_Density_Grids {

using namespace Internal;

namespace {

// Case by the signs (s1, s0, s3) of a triangle's vertices 1 (corner m),
// 2 (the centre) and 3 (corner m+1), each -1, 0, +1 (index sign + 1).
constexpr int Case_Table[3][3][3] = {
    // s1 = -1: [s0][s3]
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    // s1 = 0
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    // s1 = +1
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

}  // namespace

void Contour_Lines(std::span<const float> d, int ilb, int iub, int jlb, int jub,
                   std::span<const float> x, std::span<const float> y, std::span<const float> z,
                   int& count, std::vector<Contour_Point>& points) {
  Reset_Error_MapCal();
  const int nc = static_cast<int>(z.size());
  count = std::max(count, 0);
  if (points.size() < static_cast<std::size_t>(count))
    points.resize(static_cast<std::size_t>(count));
  points.resize(static_cast<std::size_t>(count));
  const long ni = static_cast<long>(iub) - ilb + 1, nj = static_cast<long>(jub) - jlb + 1;
  if (ni < 1 || nj < 1) return;
  if (static_cast<long>(d.size()) < ni * nj || static_cast<long>(x.size()) < ni ||
      static_cast<long>(y.size()) < nj) {
    Set_Error(" => Contour_Lines: the grid or its coordinates are shorter than the index bounds");
    return;
  }
  auto D = [&](int i, int j) {
    return d[static_cast<std::size_t>((i - ilb) + static_cast<long>(j - jlb) * ni)];
  };
  auto X = [&](int i) { return x[static_cast<std::size_t>(i - ilb)]; };
  auto Y = [&](int j) { return y[static_cast<std::size_t>(j - jlb)]; };
  bool dropped = false;
  for (int j = jub - 1; j >= jlb; --j)
    for (int i = ilb; i <= iub - 1; ++i) {
      const float c1 = D(i, j), c2 = D(i + 1, j), c3 = D(i + 1, j + 1), c4 = D(i, j + 1);
      const float dmin = std::min({c1, c2, c3, c4}), dmax = std::max({c1, c2, c3, c4});
      if (nc < 1 || !(dmax >= z[0] && dmin <= z[static_cast<std::size_t>(nc - 1)])) continue;
      for (int k = 1; k <= nc; ++k) {
        const float level = z[static_cast<std::size_t>(k - 1)];
        if (!(dmin <= level && level <= dmax)) continue;
        std::array<float, 5> h{}, xh{}, yh{};
        std::array<int, 5> sh{};
        const std::array<float, 5> v = {0, c1, c2, c3, c4};
        const std::array<float, 5> px = {0, X(i), X(i + 1), X(i + 1), X(i)};
        const std::array<float, 5> py = {0, Y(j), Y(j), Y(j + 1), Y(j + 1)};
        for (int m = 4; m >= 1; --m) {
          h[m] = v[m] - level;
          xh[m] = px[m];
          yh[m] = py[m];
        }
        h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
        xh[0] = 0.5f * (X(i) + X(i + 1));
        yh[0] = 0.5f * (Y(j) + Y(j + 1));
        for (int m = 0; m <= 4; ++m) sh[m] = h[m] > 0.0f ? 1 : (h[m] < 0.0f ? -1 : 0);
        for (int m = 1; m <= 4; ++m) {
          const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
          const int kase = Case_Table[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
          if (kase == 0) continue;
          auto cross = [&](int p, int q) -> std::array<float, 2> {
            return {Section_Point(p, q, h, xh), Section_Point(p, q, h, yh)};
          };
          auto at = [&](int p) -> std::array<float, 2> { return {xh[p], yh[p]}; };
          std::array<float, 2> a{}, b{};
          switch (kase) {
            case 1:
              a = at(m1);
              b = at(m2);
              break;
            case 2:
              a = at(m2);
              b = at(m3);
              break;
            case 3:
              a = at(m3);
              b = at(m1);
              break;
            case 4:
              a = at(m1);
              b = cross(m2, m3);
              break;
            case 5:
              a = at(m2);
              b = cross(m3, m1);
              break;
            case 6:
              a = at(m3);
              b = cross(m1, m2);
              break;
            case 7:
              a = cross(m1, m2);
              b = cross(m2, m3);
              break;
            case 8:
              a = cross(m2, m3);
              b = cross(m3, m1);
              break;
            default:
              a = cross(m3, m1);
              b = cross(m1, m2);
              break;
          }
          if (count > Max_Contour_Points - 2) {
            dropped = true;
            continue;
          }
          const float level_number = static_cast<float>(k);
          points.push_back({a[0], a[1], level_number});
          points.push_back({b[0], b[1], level_number});
          count += 2;
        }
      }
    }
  if (dropped)
    Set_Error(" => Contour_Lines: more than " + std::to_string(Max_Contour_Points) +
              " points; the segments beyond were left out");
}

}  // namespace ORBX_Density_Grids
