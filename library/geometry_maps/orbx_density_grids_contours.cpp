// Contour segments of a 2D grid: the cell walk's four-triangle cut (each
// rectangle cut into four triangles about its centre and each triangle
// classified by the signs of its vertices relative to the level, the
// published CONREC method) into the list of points of the map viewers.
#include <algorithm>
#include <string>

#include "orbx_density_grids.h"
#include "orbx_density_grids_internal.h"

namespace ORBX_Density_Grids {

using namespace Internal;

void Contour_Lines(std::span<const float> d, int ilb, int iub, int jlb, int jub,
                   std::span<const float> x, std::span<const float> y, std::span<const float> z,
                   int& count, std::vector<Contour_Point>& points) {
  // The module's error state is left alone but for grids shorter than their
  // bounds, which would be read past; segments beyond the array's room are
  // dropped without a word.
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
  const auto add = [&](int k, float xa, float ya, float xb, float yb) {
    if (count > Max_Contour_Points - 2) return;
    const float level_number = static_cast<float>(k + 1);
    points.push_back({xa, ya, level_number});
    points.push_back({xb, yb, level_number});
    count += 2;
  };
  // The rows of rectangles from the last down to the first.
  const std::span<const float> columns = x.first(static_cast<std::size_t>(ni));
  for (long j = nj - 2; j >= 0; --j)
    For_Each_Contour_Segment<Cell_Cut::Four_Triangles>(d.data(), static_cast<std::size_t>(ni),
                                                       columns, y, z, static_cast<int>(j),
                                                       static_cast<int>(j) + 1, add);
}

}  // namespace ORBX_Density_Grids
