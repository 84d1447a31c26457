// The pattern grid of the contour, surface and 3D model views: the common x
// values of a range of loaded patterns across, the patterns (by their
// temperatures or their list positions) up, the intensities as the values.
// Also the view rules that need no window: the custom contour bands and
// their key, the 3D view angles and the model's smoothing of the grid.
#pragma once

#include <string>
#include <vector>

namespace Dravelin {

struct Pattern_Grid {
  std::vector<float> x;  // nx column values, from pattern 1
  std::vector<float> y;  // ny row values: temperatures or list positions
  std::vector<float> z;  // nx by ny, x fastest: z[i + nx k]
  std::string y_title;   // "Temperature" or "Pattern" (30, blank padded)
  int nx() const { return static_cast<int>(x.size()); }
  int ny() const { return static_cast<int>(y.size()); }
  float At(int i, int k) const { return z[static_cast<std::size_t>(i) + x.size() * k]; }
};
// The grid the views show (empty until the first successful build).
Pattern_Grid& Grid();

// Builds the grid from patterns first..last of the list over the points
// strictly inside (x_min, x_max): status 0, or -1 with one of the five
// messages and the grid left as it was.
void Prepare_Grid_Data(float x_min, float x_max, int first, int last, int& status,
                       std::string& message);

// The grid smoothed in place: the five-point filter along every row, then
// along every column.
void Model3D_LowPass_Filter();

// The custom filled contour's counts as the view uses them: levels below 4
// become 3, above 50 become 50; colours below 5 become 4, above 20 become
// 20, and are rounded down to a multiple of 4.
struct Custom_Contour_Counts {
  int levels = 0, colours = 0;
};
Custom_Contour_Counts Clamp_Custom_Contour(int levels, int colours);
// The labels of the colour key of m bands: "1 Min", "2" ... "m Max" (each
// in 8 characters, left-adjusted, trailing blanks cut).
std::vector<std::string> Contour_Key_Labels(int m);

// The 3D views' angles as drawn: the rotation modulo 360 in 0..360 (360 or
// more, -360 or less count as 0; a negative angle gets 360 added), the
// elevation within 0..45.
float Drawn_Rotation(float rotation);
float Drawn_Elevation(float elevation);

}  // namespace Dravelin
