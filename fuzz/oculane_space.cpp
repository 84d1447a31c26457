// Oculane's electron-diffraction planes laid out in 3D, the cell searched
// from their spots and the spots gridded: the planes read from the input's
// lines (sets that would give more than a few hundred spots are skipped to
// keep the target fast).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    std::freopen("/dev/null", "w", stdout);
    return true;
  }();
  (void)quiet;
  using namespace Oculane;
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(l);
  INIT_GLOBAL_PARAMETERS();
  Viewer_State& s = State();
  s.N_ED_Planes = 0;
  s.Camera_Constant = 1.0f;
  READ_INPUT_ED(lines);
  const float d_min = 2.0f;
  double estimate = 0.0;
  for (int p = 0; p < s.N_ED_Planes; ++p) {
    const ED_Plane& pl = s.ED_Planes[static_cast<std::size_t>(p)];
    if (!(pl.U1_Length > 0.0f) || !(pl.U2_Length > 0.0f)) continue;
    estimate += (2.0 / d_min / pl.U1_Length + 3.0) * (2.0 / d_min / pl.U2_Length + 3.0);
  }
  if (!(estimate <= 600.0)) return 0;
  s.ED_Data = true;
  s.D_min = d_min;
  for (auto& lim : s.XYZ_Limits) lim = {-1.0f / d_min, 1.0f / d_min};
  std::ostringstream out;
  GEN_CARTESIAN_ED(s.ED_Planes, s.N_ED_Planes, d_min, nullptr, out);
  bool found = false;
  SEARCH_SHORTEST_VECTORS(found, out);
  std::vector<Vec3> points;
  for (int i = 0; i < s.N_Points_3D; ++i) {
    const auto& p = s.Points_3D[static_cast<std::size_t>(i)];
    points.push_back({p[0], p[1], p[3]});
  }
  std::vector<float> grid;
  Grid_Spots_Linear(points, 12, 12, {-0.5f, 0.5f, -0.5f, 0.5f}, -1.0f, grid);
  return 0;
}
