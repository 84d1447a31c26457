// The cell walk of the line contours (marching squares), shared by the
// segment lists of Contour_Lines and the segments set straight into the
// image's picture.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace Dravelin {

// The edges a level crosses in a cell, by the corners below it (bit 0 the
// lower left a, 1 the lower right b, 2 the upper right c, 3 the upper left
// d): edge 0 a-b, 1 b-c, 2 d-c, 3 a-d, in that order.
struct Cell_Edges {
  int count;
  std::array<int, 4> edge;
};
inline constexpr std::array<Cell_Edges, 16> Crossed_Edges = [] {
  std::array<Cell_Edges, 16> t{};
  for (int m = 0; m < 16; ++m) {
    const auto below = [m](int corner) { return (m >> corner) & 1; };
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    for (int e = 0; e < 4; ++e)
      if (below(ends[e][0]) != below(ends[e][1])) t[std::size_t(m)].edge[std::size_t(t[std::size_t(m)].count++)] = e;
  }
  return t;
}();

// The segments of rows j0 .. j1 - 1 of cells, cell by cell in the order of
// the rows, each cell's levels in their order and its crossings joined in
// pairs: emit(m, xa, ya, xb, yb) for a segment of levels[m].
template <class Emit>
void For_Each_Contour_Segment(const float* values, int stride, const std::vector<double>& x,
                              const std::vector<double>& y, const std::vector<double>& levels, int j0,
                              int j1, Emit&& emit) {
  const int nx = int(x.size()), n_levels = int(levels.size());
  for (int j = j0; j < j1; ++j) {
    const float* low = values + std::size_t(j) * stride;
    const float* high = low + stride;
    const double y0 = y[std::size_t(j)], y1 = y[std::size_t(j) + 1], dy = y1 - y0;
    for (int i = 0; i + 1 < nx; ++i) {
      const double a = low[i], b = low[i + 1], c = high[i + 1], d = high[i];
      for (int m = 0; m < n_levels; ++m) {
        const double level = levels[std::size_t(m)];
        const int below = int(a < level) | int(b < level) << 1 | int(c < level) << 2 |
                          int(d < level) << 3;
        if (below == 0 || below == 15) continue;
        const Cell_Edges& cell = Crossed_Edges[std::size_t(below)];
        const double x0 = x[std::size_t(i)], x1 = x[std::size_t(i) + 1], dx = x1 - x0;
        const auto point = [&](int e, double& px, double& py) {
          switch (e) {
            case 0: px = x0 + (level - a) / (b - a) * dx, py = y0; break;
            case 1: px = x1, py = y0 + (level - b) / (c - b) * dy; break;
            case 2: px = x0 + (level - d) / (c - d) * dx, py = y1; break;
            default: px = x0, py = y0 + (level - a) / (d - a) * dy; break;
          }
        };
        for (int k = 0; k + 1 < cell.count; k += 2) {
          double xa, ya, xb, yb;
          point(cell.edge[std::size_t(k)], xa, ya);
          point(cell.edge[std::size_t(k) + 1], xb, yb);
          emit(m, xa, ya, xb, yb);
        }
      }
    }
  }
}

}  // namespace Dravelin
