// What the sources of ORBX_Density_Grids share: the error setter, the
// geometry of a grid cube (corner positions, the corners of each edge, the
// faces as cycles of corners and edges) and periodic index wrapping.
#pragma once

#include <array>
#include <string_view>

#include "orbx_density_grids.h"
#include "text_math/kit_text.h"

namespace ORBX_Density_Grids::Internal {

void Set_Error(std::string_view message);

// Local positions of corners 1..8 (element k-1).
inline constexpr std::array<Int3, 8> Corner_Position = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};

// Corners (1-based) of edges 1..12, the end at local 0 of the varying axis
// first, and the varying axis (0, 1, 2).
struct Edge_Ends {
  int from, to, axis;
};
inline constexpr std::array<Edge_Ends, 12> Edge_Corners = {{{1, 2, 0},
                                                            {2, 3, 1},
                                                            {4, 3, 0},
                                                            {1, 4, 1},
                                                            {5, 6, 0},
                                                            {6, 7, 1},
                                                            {8, 7, 0},
                                                            {5, 8, 1},
                                                            {1, 5, 2},
                                                            {2, 6, 2},
                                                            {4, 8, 2},
                                                            {3, 7, 2}}};

// The six faces, each as its corners in counter-clockwise order seen from
// outside the cube, and the edges between consecutive corners (edge k of a
// face joins its corners k and k+1).
struct Face {
  std::array<int, 4> corners;
  std::array<int, 4> edges;
};
inline constexpr std::array<Face, 6> Faces = {{{{1, 4, 3, 2}, {4, 3, 2, 1}},
                                               {{5, 6, 7, 8}, {5, 6, 7, 8}},
                                               {{1, 2, 6, 5}, {1, 10, 5, 9}},
                                               {{4, 8, 7, 3}, {11, 7, 12, 3}},
                                               {{1, 5, 8, 4}, {9, 8, 11, 4}},
                                               {{2, 3, 7, 6}, {2, 12, 6, 10}}}};

// A periodic grid index (any integer) as 1..n: a multiple of n is n.
inline int Wrap(int i, int n) {
  const int r = (i - 1) % n;
  return (r < 0 ? r + n : r) + 1;
}

}  // namespace ORBX_Density_Grids::Internal
