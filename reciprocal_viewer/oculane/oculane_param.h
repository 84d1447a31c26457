// Oculane's state: what was read from the input file, what is on show, the
// drawing colours.  One record lives from program start to exit; every part
// of the viewer reads and writes it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Oculane {

using Vec3 = std::array<float, 3>;
using Int3 = std::array<int, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;

constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct Resolution_Circle {
  int Colour = 0;
  float D_Spacing = -1.0f;
};

// One electron-diffraction plane (lengths in 1/angstrom, angles in degrees).
struct ED_Plane {
  float U1_Length = 0.0f;
  float U2_Length = 0.0f;
  float Basis_Angle = 0.0f;
  float Reference_Angle = 0.0f;
  Int3 Basis_HKL_1{};
  Int3 Basis_HKL_2{};
  char Centring_Type = 'P';
  bool Plane_Active = false;
  int Spot_1 = 0;
  int Spot_2 = 0;
};

inline constexpr int Max_ED_Planes = 40;

// The area-detector description of the psd_data block (lengths in mm): the
// viewer's own drawing does not use it.
struct PSD_Description {
  std::string Name_Inst;          // 12 characters
  std::array<float, 6> Values{};  // offsets, radius, offset, pixel width, height
  std::array<int, 3> Counts{};    // pixels across, pixels up, detector kind
};

struct Viewer_State {
  // Input and files.
  std::string Input_File;
  std::string Hkl_File;  // the reflection file, or the angles file read after it
  std::string Spot_File;
  std::string ED_File;
  bool Input_Error = false;
  std::string Input_Error_Message;  // the last failure's text, as the box showed it
  std::string Title;

  // Crystal.
  std::array<ORBX_Cell::Cell_Type, 3> Cells{};
  int N_Cells = 0;
  ORBX_Space_Groups::SpaceGroup_Record Space_Group{};
  ORBX_Atoms::Atom_Array Atoms{};
  std::string Laue_Class;
  std::string Radiation;
  float D_min = 1.0f;
  float D_max = 50.0f;
  float Wavelength = 0.0f;
  std::array<std::array<float, 2>, 3> XYZ_Limits{};

  // Reflections, spots and 3D points.
  ORBX_Hkl::Reflection_Array Obs_Reflections{};
  ORBX_Hkl::Reflection_Array Plane_List{};
  std::vector<Vec3> Plane_Cartesian;
  int N_Spots = 0;  // spots, or after an angles file its records; bound by each list's size
  std::vector<std::array<float, 7>> Spot_List;
  std::vector<std::array<float, 10>> Angle_Records;
  int N_Points_3D = 0;
  int Points_3D_Capacity = 0;
  std::vector<std::array<float, 5>> Points_3D;
  std::vector<Int3> Point_HKL;
  std::vector<bool> Point_Visible;
  float Spot_Base_Length = 0.0f;

  // Electron diffraction (not reset).
  int N_ED_Planes = 0;
  std::array<ED_Plane, Max_ED_Planes> ED_Planes{};
  std::array<std::string, Max_ED_Planes> Plane_Labels{};
  int Max_Unindexed = 0;
  float Camera_Constant = 1.0f;
  float Angular_Tolerance = 0.5f;
  float Reciprocal_Length_Tolerance = 0.002f;
  std::array<Int3, Max_ED_Planes> Plane_Zone_Axes{};

  // Diffractometer.
  int Geometry_Code = -1;
  PSD_Description Psd{};
  float Detector_Distance = 0.0f;
  bool Angles_Data = false;
  bool ED_Data = false;

  // View.
  bool Plot_2D = false;
  bool Plot_3D = false;
  int View_Axis = 0;
  std::array<int, 4> Layer{};
  std::array<std::array<int, 2>, 4> Layer_Limits{};
  std::array<Vec3, 2> Plane_Axes{};
  Int3 Zone_Axis{};
  Int3 Zone_Basis_1{};
  Int3 Zone_Basis_2{};
  int Intensity_Mode = 0;
  bool Show_Observed = false;
  bool Show_Absences = false;
  bool Show_Resolution_Circles = false;
  int N_Resolution_Circles = 0;
  std::array<Resolution_Circle, 10> Resolution_Circles{};
  bool Plot_Recip_Cell = false;
  float Plot_Scale = 1.0f;
  std::array<float, 4> Plot_Limits{-1.0f, 1.0f, -1.0f, 1.0f};
  std::string Plot_Title;
  bool Mouse_Drag = false;
  bool Mode_Rotate_XY = false;
  bool Mode_Rotate_Z = false;
  bool Mode_Translate = false;
  bool Mode_Zoom = false;
  float Zoom_3D = 1.0f;
  float Translate_X = 0.0f;
  float Translate_Y = 0.0f;
  Mat3 Rotation_Matrix{};
  Mat3 View_Matrix{};
  Mat3 Cell_Matrix{};
  std::array<std::array<Vec3, 4>, 3> Cell_Vectors_A{};
  std::array<std::array<Vec3, 4>, 3> Cell_Vectors_B{};
  std::array<bool, 3> Cell_Shown{};
  std::array<bool, 3> Cell_Movable{true, true, true};
  std::array<std::array<int, 6>, 3> Cell_Ranges{
      {{-3, 3, -3, 3, -3, 3}, {-3, 3, -3, 3, -3, 3}, {-3, 3, -3, 3, -3, 3}}};
  float Contour_Elevation = 22.5f;
  float Contour_Azimuth = 0.0f;
  bool RecipCells_Dialog_Shown = false;
  bool EDAngles_Dialog_Shown = false;
  int Bitmap_3D = 0;
  int Contour_Window = -1;
  std::vector<Vec3> Contour_Spots;       // the points of the map on show
  std::array<float, 4> Contour_Range{};  // their x and y ranges
  std::vector<float> Contour_Grid;       // 50 x 50, x fastest

  // Colours.
  int Cell_Grid_Colour = Rgb(255, 0, 0);
  int Node_Colour = Rgb(255, 255, 255);
  int Absence_Colour = Rgb(255, 0, 255);
  std::array<int, 20> Intensity_Colours{};
  std::array<std::array<int, 3>, 3> Cell_Colours{};

  // Paths (set at start).
  std::string Install_Dir;
  std::string Last_Directory;
  std::string Start_Directory;
  std::string OS_Word = "UNIX";
  char Dir_Separator = '/';
  std::string Output_Base;
  std::string Editor_File;
};

inline constexpr std::string_view Program_Version = "02.00";
inline constexpr std::string_view Program_Date = "June - 2013";
// Refused beyond this many estimated entries of a generated list.
inline constexpr long long Max_List_Entries = 20'000'000;

Viewer_State& State();

// Resets the state (program start and Close); the electron-diffraction
// values, Cell_Ranges, the file names and Contour_Window survive it.
void INIT_GLOBAL_PARAMETERS();

}  // namespace Oculane
