// The pattern grid and the view rules that need no window.
#include "series_grid.h"

#include <algorithm>
#include <cstring>

#include "profile_calculations.h"
#include "profile_list.h"
#include "text_math/kit_text.h"

namespace Dravelin {

// Keeps the one grid that the series views share and fills it from the loaded patterns.
// Prepare_Grid_Data checks the list and the requested range, then replaces the grid in a single
// move at the end, so a refused request leaves the earlier grid on show. Model3D_LowPass_Filter
// overwrites the shared values, so unsmoothed ones come back only with another build. The
// remaining functions turn requested counts and angles into the ones drawn, without touching the
// grid.
Pattern_Grid& Grid() {
  static Pattern_Grid g;
  return g;
}

namespace {

// Bit-for-bit equality of two stored values (a NaN never equals).
bool Same_Value(float a, float b) {
  if (a != a || b != b) return false;
  // Comparing bytes also tells 0.0 from -0.0, which == would treat as equal.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::size_t Point_Count(const Diffraction_Pattern& p) { return p.X.size(); }

// Whether the temperatures of the whole list rise (or fall) throughout.
bool Monotonic_Temperatures(const Profile_List& l) {
  const int n = l.nperfiles;
  if (n <= 2) return true;
  const bool rising = l.Profiles[2].TSample > l.Profiles[1].TSample;
  for (int p = 3; p <= n; ++p) {
    const float t = l.Profiles[p].TSample, before = l.Profiles[p - 1].TSample;
    // The negated comparisons make a NaN temperature fail, just as a repeated one does here.
    if (rising ? !(t > before) : !(t < before)) return false;
  }
  return true;
}

}  // namespace

void Prepare_Grid_Data(float x_min, float x_max, int first, int last, int& status,
                       std::string& message) {
  status = -1;
  const Profile_List& l = List();
  const std::string_view space = ORBX_Kit::Trim_Right(l.X_Space_Name);
  if (space != "2theta" && space != "TOF" && space != "mono") {
    message = "Graphic type not permitted in present xspace";
    return;
  }
  const int n_files = l.nperfiles;
  // Lengths are settled first because the value check below indexes each pattern's X up to pattern
  // 1's count.
  for (int p = 1; p < n_files; ++p)
    if (Point_Count(l.Profiles[p]) != Point_Count(l.Profiles[p + 1])) {
      message = "X Size mismatch data";
      return;
    }
  const std::size_t n1 = n_files >= 1 ? Point_Count(l.Profiles[1]) : 0;
  for (int p = 1; p < n_files; ++p)
    for (std::size_t j = 0; j < n1; ++j)
      if (!Same_Value(l.Profiles[p].X[j], l.Profiles[p + 1].X[j])) {
        message = "X-values of different patterns are not equal ";
        return;
      }
  // The columns strictly inside the range, 1-based as counted.
  const int n = static_cast<int>(n1);
  // With x = 10, 11 ... 30 and limits 12 and 25, ix1 is 4 (x = 13) and ix2 is 15 (x = 24), so nx
  // is 12. If no point lies above x_min or none below x_max, the starting values leave nx at 1 or
  // less, which is refused below.
  int ix1 = 0, ix2 = 0;
  if (n >= 1) {
    const std::vector<float>& x = l.Profiles[1].X;
    ix1 = n;
    for (int i = 1; i <= n; ++i)
      if (x[i - 1] > x_min) {
        ix1 = i;
        break;
      }
    ix2 = 1;
    for (int i = n; i >= 1; --i)
      if (x[i - 1] < x_max) {
        ix2 = i;
        break;
      }
  }
  const int nx = ix2 - ix1 + 1, ny = last - first + 1;
  if (ny < 4) {
    message = "Data points along Y < 4";
    return;
  }
  if (nx < 10) {
    message = "Data points along X < 10";
    return;
  }
  // Callers pass a range inside the list; one outside it is refused here
  // rather than read beyond the list.
  if (first < 1 || last > n_files) {
    message = "Pattern range outside the loaded patterns";
    return;
  }
  Pattern_Grid g;
  const std::vector<float>& x1 = l.Profiles[1].X;
  g.x.assign(x1.begin() + (ix1 - 1), x1.begin() + ix2);
  // Judged on the whole list, not on first..last, so zooming into a few patterns keeps the same
  // kind of y axis.
  const bool by_temperature = Monotonic_Temperatures(l);
  g.y.resize(static_cast<std::size_t>(ny));
  for (int k = 0; k < ny; ++k)
    g.y[k] = by_temperature ? l.Profiles[first + k].TSample : static_cast<float>(first + k);
  g.y_title = ORBX_Kit::Padded_To_Width(by_temperature ? "Temperature" : "Pattern", 30);
  g.z.assign(static_cast<std::size_t>(nx) * ny, 0.0f);
  for (int k = 0; k < ny; ++k) {
    const std::vector<float>& yk = l.Profiles[first + k].Y;
    for (int i = 0; i < nx; ++i) {
      const std::size_t j = static_cast<std::size_t>(ix1 - 1 + i);
      // A pattern with fewer intensities than x values is filled up with zeros.
      g.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * k] =
          j < yk.size() ? yk[j] : 0.0f;
    }
  }
  Grid() = std::move(g);
  status = 0;
}

void Model3D_LowPass_Filter() {
  Pattern_Grid& g = Grid();
  const int nx = g.nx(), ny = g.ny();
  if (g.z.size() != static_cast<std::size_t>(nx) * ny) return;
  for (int k = 0; k < ny; ++k) Smooth_Real_Array(g.z.data() + static_cast<std::size_t>(nx) * k, nx, 1);
  // Neighbours in a column lie nx apart in z, hence the stride; this pass works on the
  // row-smoothed values.
  for (int i = 0; i < nx; ++i) Smooth_Real_Array(g.z.data() + i, ny, nx);
}

Custom_Contour_Counts Clamp_Custom_Contour(int levels, int colours) {
  Custom_Contour_Counts c;
  c.levels = levels < 4 ? 3 : std::min(levels, 50);
  c.colours = colours < 5 ? 4 : std::min(colours, 20);
  // 18 becomes 16 and 7 becomes 4; the minimum of 4 above keeps this from reaching 0.
  c.colours -= c.colours % 4;
  return c;
}

std::vector<std::string> Contour_Key_Labels(int m) {
  std::vector<std::string> labels;
  for (int k = 1; k <= m; ++k) {
    std::string s = std::to_string(k);
    if (k == 1) s += " Min";
    else if (k == m) s += " Max";
    labels.emplace_back(ORBX_Kit::Trim_Right(ORBX_Kit::Padded_To_Width(s, 8)));
  }
  return labels;
}

float Drawn_Rotation(float rotation) {
  // A full turn or more is not wrapped: 400 gives 0, not 40, while -30 gives 330.
  if (rotation >= 360.0f || rotation <= -360.0f) return 0.0f;
  return rotation < 0.0f ? rotation + 360.0f : rotation;
}

float Drawn_Elevation(float elevation) { return std::clamp(elevation, 0.0f, 45.0f); }

}  // namespace Dravelin
