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

// The 3D view: the intensity-coloured points, the axes of cell 1 and the
// lattices of the shown cells, drawn into Bitmap_3D and copied into the
// main window.  A Cartesian point (x, y, z) lies at ((Translate_X + x)
// Plot_Scale, (Translate_Y + y) Plot_Scale); z orders the drawing.
void DRAW_PLOT_3D();
void PLOT_SYSTEM_3D(int cell);  // cells from 1
void PLOT_RECCELL_3D(int cell);
// View_Matrix (Cell_Matrix): cell 1's reference (drawn) axes times
// Rotation_Matrix, the rotation applied since the cells were laid out.
void GET_ROTMAT();
void GET_ROTCELL();
// The intensity class (1 ... 20) of a 3D point.
int Intensity_Class_3D(float value, float vmin, float vmax);

// The settings dialogs of the resolution and wavelength (110) and of the
// 3D limits (116): 0 after OK, -1 otherwise.
inline constexpr int Dmin_Dialog = 110;
inline constexpr int Limits_Dialog = 116;
inline constexpr int Cell_Dialog = 111;
inline constexpr int Group_Dialog = 109;
inline constexpr int Dynamic_Cell_Dialog = 115;
inline constexpr int ED_Angles_Dialog = 112;
inline constexpr int Recip_Cells_Dialog = 106;
inline constexpr int Circles_Dialog = 103;
inline constexpr int Zone_Dialog = 105;
namespace Dialog_Field {
inline constexpr int Circles_D_Min = 1005;
inline constexpr int Circles_Grid = 1009;
inline constexpr int Zone_Direction = 1034;
inline constexpr int Cell_1 = 1042;
inline constexpr int Cell_2 = 1043;
inline constexpr int Cell_3 = 1045;
inline constexpr int Multiple_Cells = 1044;
inline constexpr int Group_Symbol = 1039;
inline constexpr int ED_Grid = 1043;
inline constexpr int ED_Check_All = 1047;
inline constexpr int ED_All_Except = 1048;
inline constexpr int ED_Plane_Number = 1049;
inline constexpr int ED_Calculate_Cell = 1066;
inline constexpr int Exit_Button = 1037;
inline constexpr int Cells_Shown_Grid = 1035;
inline constexpr int Cells_Moving_Grid = 1036;
inline constexpr int Cell_Range_Grid = 1046;
inline constexpr int D_Min = 1040;
inline constexpr int D_Max = 1065;
inline constexpr int Wavelength = 1041;
inline constexpr int Limits_Grid = 1063;
inline constexpr int Default_Limits = 1064;
}  // namespace Dialog_Field
int DIALOG_DMIN();
int DIALOG_LIMITS_XYZ();
// The cells (cell 1 always, 2 and 3 when asked for) and the space group;
// a value the library refuses is reported and the old one kept.
int DIALOG_CELL();
int DIALOG_SPACEGROUP();
// The modeless dialog that stretches cell 1 under the ties of its crystal
// system; its trackbars and Fine boxes act through the two routines below.
void DIALOG_DYNAMIC_CELL();
void DYNAMICCELL_INITVALUES();
void DYNAMICCELL_CONFIGDIALOG();
void DYNAMICCELL_PUTDIALOGVALUES();
void DYNAMICCELL_GETDIALOGVALUES(bool& error, std::string& message);
void Dynamic_Cell_Track_Moved(int field);
void Dynamic_Cell_Fine_Toggled(int field);
void Dynamic_Cell_Symbol_Typed();
// The modeless dialogs of the electron-diffraction planes and of the
// reciprocal cells drawn, and the reading of their grids.
void DIALOG_ED_ANGLES();
void READ_DIALOG_ED_ANGLES();
void DIALOG_RECIP_CELLS();
void READ_DIALOG_RECIP_CELLS();
// Up to ten resolution circles (d-spacing and colour) and D_min, in a
// dialog with a loop of its own.
void DIALOG_RESOLUTION_CIRCLES();
// The plane perpendicular to a zone axis typed in: 0 found (View_Axis 4
// and the zone record set), 1 no plane, -1 cancelled or too few numbers.
int VIEW_ZONE_AXIS();

// The spots about the reflection in a child window of their own, gridded
// 50 x 50: mode 0 a filled contour map, 1 a shaded surface seen from
// Contour_Elevation and Contour_Azimuth.
void PLOT_CONTOUR(const Int3& hkl, int mode = 0);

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
