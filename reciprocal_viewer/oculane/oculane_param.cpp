// Oculane's state and its reset.
#include "reciprocal_viewer/oculane/oculane_param.h"

namespace Oculane {

// Owns the single state record and puts it back to its defaults. State() builds the record at the
// first call and hands out the same object ever after, so references to it stay valid while the
// program runs. INIT_GLOBAL_PARAMETERS assigns field by field in that object; a field it does not
// name, such as Plot_Limits, keeps its value.
Viewer_State& State() {
  static Viewer_State state = [] {
    Viewer_State s;
    return s;
  }();
  return state;
}

namespace {

constexpr Mat3 Unit_Matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Indexed by intensity class minus one. The 3D view uses all 20 classes, the plane view only the
// first 18.
constexpr std::array<int, 20> Default_Intensity_Colours{
    Rgb(0, 255, 0),    Rgb(0, 0, 251),     Rgb(23, 23, 255),  Rgb(62, 62, 255),   Rgb(31, 131, 184),
    Rgb(78, 176, 214), Rgb(128, 128, 255), Rgb(3, 222, 222),  Rgb(103, 254, 213), Rgb(10, 245, 169),
    Rgb(10, 245, 128), Rgb(16, 248, 33),   Rgb(135, 222, 18), Rgb(199, 247, 53),  Rgb(234, 234, 0),
    Rgb(255, 255, 0),  Rgb(255, 62, 62),   Rgb(255, 60, 60),  Rgb(255, 0, 0),     Rgb(223, 0, 0)};

constexpr std::array<int, 10> Default_Circle_Colours{
    Rgb(0, 0, 255),   Rgb(0, 128, 255), Rgb(0, 255, 255), Rgb(128, 255, 128), Rgb(0, 255, 64),
    Rgb(255, 128, 0), Rgb(255, 0, 0),   Rgb(255, 255, 0), Rgb(0, 0, 0),       Rgb(255, 255, 255)};

}  // namespace

// A new field of Viewer_State that should not survive Close must be added here.
void INIT_GLOBAL_PARAMETERS() {
  Viewer_State& s = State();
  s.Input_Error = false;
  s.Input_Error_Message.clear();
  s.Title.clear();
  s.Laue_Class.clear();
  s.Radiation.clear();
  s.Atoms = {};
  ORBX_Hkl::Init_Reflection_List(s.Plane_List);
  ORBX_Hkl::Init_Reflection_List(s.Obs_Reflections);
  s.N_Cells = 0;
  s.Cell_Vectors_A = {};
  s.Cell_Vectors_B = {};
  s.Geometry_Code = -1;
  s.Wavelength = 0.0f;
  s.Detector_Distance = 0.0f;
  s.D_min = 1.0f;
  s.D_max = 50.0f;
  s.Zoom_3D = 1.0f;
  s.Plane_Cartesian = {};
  s.Points_3D = {};
  s.Point_HKL = {};
  s.Point_Visible = {};
  s.XYZ_Limits = {};
  // The counts go to zero together with the lists they describe.
  s.N_Spots = 0;
  s.N_Points_3D = 0;
  s.Points_3D_Capacity = 0;
  s.Spot_List = {};
  s.Angle_Records = {};
  s.Plane_Axes = {};
  s.Plot_2D = s.Plot_3D = s.ED_Data = s.EDAngles_Dialog_Shown = false;
  s.RecipCells_Dialog_Shown = s.Angles_Data = s.Show_Absences = s.Show_Observed = false;
  s.Cell_Shown = {false, false, false};
  s.Cell_Movable = {true, true, true};
  s.Mouse_Drag = s.Mode_Rotate_XY = s.Mode_Rotate_Z = s.Mode_Translate = s.Mode_Zoom = false;
  s.Plot_Recip_Cell = false;
  s.Cell_Grid_Colour = Rgb(255, 0, 0);
  s.Node_Colour = Rgb(255, 255, 255);
  s.Absence_Colour = Rgb(255, 0, 255);
  s.View_Axis = 0;
  s.Layer = {};
  s.Layer_Limits = {};
  s.Translate_X = s.Translate_Y = 0.0f;
  s.Plot_Scale = 1.0f;
  s.Spot_Base_Length = 0.0f;
  s.View_Matrix = s.Rotation_Matrix = s.Cell_Matrix = Unit_Matrix;
  s.Show_Resolution_Circles = false;
  s.N_Resolution_Circles = 0;
  // The spacing -1 marks an unused slot: it lies below D_min, so the circle is not drawn.
  for (int k = 0; k < 10; ++k) s.Resolution_Circles[k] = {Default_Circle_Colours[k], -1.0f};
  s.Intensity_Colours = Default_Intensity_Colours;
  s.Intensity_Mode = 0;
  s.Contour_Elevation = 22.5f;
  s.Contour_Azimuth = 0.0f;
  // With 0 here DRAW_PLOT_3D makes a new bitmap at its next call.
  s.Bitmap_3D = 0;
  s.Cell_Colours = {{{Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 255, 0)},
                     {Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)},
                     {Rgb(0, 0, 191), Rgb(0, 0, 251), Rgb(3, 222, 222)}}};
}

}  // namespace Oculane
