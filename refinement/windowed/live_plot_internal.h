// What the live plot's sources share.
#pragma once

#include <span>
#include <string>

#include "windowed/live_plot.h"

namespace Windowed_Live_Plot::Internal {

// The frame's area on the pane, in fractions of its width and height.
inline constexpr double Frame_From = 0.15;
inline constexpr double Frame_To = 0.85;

// The data of the plot pattern as the engine holds them: empty spans when
// the arrays are not made yet or the pattern has no points.
struct Pattern_Data {
  int pattern = 1;
  int npts = 0;
  std::span<const float> x, y, yc;
  // Integrated intensities (a run kind Cry > 0 or the pattern's Int flag):
  // points without profile, no background, no excluded regions.
  bool integrated = false;
};
Pattern_Data Plot_Data();

// The world units of the frame for `limits`: x from x_min to x_max, y from
// y_min - 3 y_offset to y_max + y_offset, each widened round its value
// when it would be empty (a zoom of no height), so that no unit is ever
// divided by zero.
struct Frame_Units {
  double left = 0.0, bottom = 0.0, right = 1.0, top = 1.0;
};
Frame_Units Units_Of(const Plot_Limits_Values& limits);

// Puts the frame's area and units in force (the kit's settings are shared
// by every target and the main window changes them for its zoom
// rectangle).
void Apply_Frame();

// The caption of the plot pattern: `number` is the count of function
// evaluations of simulated annealing.
std::string Caption_Text(int pattern, int number);

}  // namespace Windowed_Live_Plot::Internal
