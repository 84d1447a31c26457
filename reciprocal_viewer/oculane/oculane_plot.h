// Oculane's drawing of a reciprocal plane through the window kit's 2D
// graphics, into the main window's drawing pane (window 0) or a hardcopy.
#pragma once

#include <string>
#include <string_view>

#include "reciprocal_viewer/oculane/oculane_param.h"

namespace Oculane {

// The start screen and the drawing surface.
void INIT_DISPLAY();
void WRITE_LOGO_OCULANE();

// Plot_Limits and Plot_Scale for the current view, and the kit's units;
// a reciprocal point (x, y) is drawn at (x Plot_Scale, y Plot_Scale).
// width and height are the pixels of the target (0: the main window's
// drawing pane).
void SET_SCALE_LIMITS(int width = 0, int height = 0);
// The whole plane picture, in its fixed order.
void DRAW_PLOT();
void WRITE_INFO_INPLOT(std::string_view text);
// The plane's title ("H= -12", "View [uvw]= 1  -1   0").
std::string Plane_Title();

void PLOT_RECCELL_GRID(const Vec3& u, const Vec3& v, float dmin);
void PLOT_RECHKL_PLANE();
void PLOT_RECHKLABS_PLANE();
void PLOT_SYSTEM();
void PLOT_INTENSITY_CIRCLES(int mode);
void PLOT_RESOLUTION_CIRCLES();

// The axis legend: the labels of the plane's two axes, in the plot's
// orientation (first to the right), and the cosine of the angle between them.
struct Legend {
  std::string first;
  std::string second;
  float cos_angle = 0.0f;
};
Legend Legend_Axes();

// The intensity class (1 ... 18) of a value in [vmin, vmax].
int Intensity_Class(float value, float vmin, float vmax);
// The indices of plane entry i with the viewed axis's component replaced
// by the layer.
Int3 Plane_Node_Hkl(int i);

}  // namespace Oculane
