// The views of a pattern series in the main window: the contour map of the
// pattern grid, the stacked 3D graph of the patterns and the 3D surface of
// the grid, their commands and their mouse handlers.
#pragma once

#include <string>

#include "window_kit/window_kit.h"

namespace Dravelin {

struct Series_View_State {
  float rotation = 0, elevation = 22;  // degrees, of both 3D views
  bool rotate_active = false;
  double previous_gx = 0, previous_gy = 0;
  // The contour last drawn: its x range, pattern range and grid units.
  float drawn_x_min = 0, drawn_x_max = 1;
  int drawn_first = 1, drawn_last = 1;
  float unit_x_min = 0, unit_x_max = 1, unit_y_min = 0, unit_y_max = 1;
  int band_active = 0;
  double anchor_gx = 0, anchor_gy = 0, corner_gx = 0, corner_gy = 0;
  bool cursor_inside = false;
};
Series_View_State& Series();

void Plot_Graph2DContour(int n, float x_min, float x_max, int first, int last);
void Plot_Graph3D(int n, float x_low, float x_high, float z_low, float z_high, float rotation,
                  float elevation);
void Plot_Graph3DSurface(float rotation, float elevation);

// The main window's commands of these views (Graph 2D Contour, Graph 3D,
// Graph 3D Surface, the OpenGL model, the generic graphics mode, the
// sequential run): false for any other command.
bool Series_Command(int command);
// The OpenGL 3D model window of the grid; returns when it is closed.
void Model3D_Main();
// The mouse in the contour and 3D modes.
void MouseMovement_graph2dcontour(const Window_Kit::Message& message);
void MouseMovement_Rotate3D(const Window_Kit::Message& message);

// Where the 3D views put a point of their box: u across the x range and v
// across the patterns (0..1 each), w up the intensity range (0..1), in the
// graphics units of the window (1200 by 800).
struct Projected_Point {
  double gx = 0, gy = 0, depth = 0;
};
Projected_Point Project_3D(double u, double v, double w, float rotation, float elevation);

}  // namespace Dravelin
