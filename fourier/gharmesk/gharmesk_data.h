// GHarmesk_Data: the records of the windowed Fourier program that are not
// tied to a window: the values of one control file (Map_Input_Data), the
// program's names and marks, the loaded density (Loaded_Map) and the view
// state of the graphics part (Map_View).  Failures are reported through
// Error_Flag and a message the caller shows (the readers here never open a
// window); nothing throws.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "geometry_maps/orbx_density_grids.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace GHarmesk {

using Vec3 = std::array<float, 3>;

inline constexpr std::string_view Program_Version = "04.06";
inline constexpr std::string_view Release_Date = "March - 2007";
inline constexpr std::string_view Reset_Title = "****---- GHarmesk Program ----****";
inline constexpr int Max_Atoms = 800;
inline constexpr int Max_Levels = 20;

// Column quantities of the reflection file, in the order of Refl_Columns.
inline constexpr std::array<std::string_view, 9> Column_Names = {"h",  "k",  "l", "fo", "fc",
                                                                 "si", "ph", "a", "b"};

struct Map_Input_Data {
  std::string Title;
  std::string Code, Work_Directory, Output_File;
  bool Binary_Output = false;
  ORBX_Cell::Cell_Type Cell;  // Cartesian frame: a along x, b in the x-y plane
  std::string Spg_Symbol;
  ORBX_Space_Groups::SpaceGroup_Record SpG;  // built by the map readers
  int Fourier_Kind = 1;
  float F000 = 0.0f, Scale = 1.0f;
  std::array<int, 3> Grid{};
  std::string Atoms_File;
  ORBX_Atoms::Atom_Array Atoms;
  std::string Refl_File;
  std::string Bin_File;  // the binary map's name
  std::array<int, 9> Refl_Columns{};
  float S_Min = 0.0f, S_Max = 0.0f, Sigma_Cut = 0.0f;
  bool Peaks_Active = false;
  int Peak_Count = 0;
  int List_Code = 0;
  float Dist_Dmin = 0.0f, Dist_Dmax = 0.0f, Angle_Dmax = 0.0f;
  // Marks of the control-file reader: its file gave a cell, atoms.
  bool Got_Cell = false, Got_Atoms = false;
};

// The program's names and marks.
struct Program_State {
  std::string Os_Word = "UNIX";
  char Path_Sep = '/';
  std::string Install_Dir, Browser;
  std::string Input_File, Ascii_Map_File;
  int Input_Kind = 0;  // 0 control file, 1 binary map, 2 ".asc", 3 ".map"
  bool Error_Flag = false, Modified = false, Cancelled = false, Settings_Changed = false,
       Run_Ok = false;
  int Output_Window = -1;
};

struct Loaded_Map {
  ORBX_Density_Grids::Map_Values Rho;      // n1 x n2 x n3, the whole cell
  ORBX_Density_Grids::Map_Values Rho_Box;  // (n1+1) x (n2+1) x (n3+1)
  std::array<float, 6> Map_Lim{};          // low a, high a, low b, high b, low c, high c
  Vec3 Map_Step{};
  float Rho_Min = 0.0f, Rho_Max = 0.0f, Rho_Mean = 0.0f, Rho_Sigma = 0.0f;
  std::array<int, 3> Oblique{};
  ORBX_Atoms::Atom_Array Peaks;  // the atoms and peaks of the map file
};

struct Level_Style_Entry {
  int Colour = 197;
  int Line_Type = 0;
  int Line_Width = 1;
};

struct Map_View {
  int Draw_Mode = 1;
  int Section_Kind = 1;
  std::array<int, 3> Layer{1, 1, 1};
  bool Plane_Mode = false;
  float Plane_Umin = 0.0f, Plane_Umax = 10.0f, Plane_Vmin = 0.0f, Plane_Vmax = 10.0f,
        Plane_Shift = 0.0f;
  float View_Angle_Y = 0.0f, View_Angle_Z = 0.0f;
  Vec3 Plane_Normal{};  // (P2 - P1) x (P3 - P1), Cartesian
  std::array<std::string, 3> Plane_Point_Text;
  bool Sum_Active = false;
  int Sum_Range_Count = 1;
  std::array<float, 2> Sum_Range_Low{}, Sum_Range_High{};
  float Sum_From = 0.0f, Sum_To = 0.0f;
  bool Sum_All = true, Sum_Positive = false, Sum_Negative = false;
  float Sec_U0 = 0, Sec_U1 = 1, Sec_Du = 0, Sec_V0 = 0, Sec_V1 = 1, Sec_Dv = 0, Sec_W0 = 0,
        Sec_W1 = 1, Sec_Dw = 0;
  float Plot_Xmin = 0, Plot_Xstep = 0, Plot_Xmax = 1, Plot_Ymin = 0, Plot_Ystep = 0,
        Plot_Ymax = 1;
  std::array<std::array<float, 2>, 4> Outline{};
  int Outline_Kind = 0;
  // Levels and drawing.
  int N_Levels = 20;
  std::array<float, Max_Levels> Level{};
  std::array<std::string, Max_Levels> Level_Text;
  bool Levels_In_Sigma = false, User_Limits = false;
  float User_Low = 0, User_High = 0, User_Low_Sigma = 0, User_High_Sigma = 0;
  std::array<Level_Style_Entry, Max_Levels> Level_Style{};
  bool Show_Legends = false, Show_Atoms = false, Show_Peaks = false, Pointer_On = false;
  float View_Azimuth = -90.0f, View_Elevation = 22.5f;
  ORBX_Atoms::Atom_Array Cell_Atoms;
  bool Cell_Atoms_Ready = false;
  // Colours (packed RGB) and the level colour set.
  int Background_Colour = 0xFFFFFF, Foreground_Colour = 0;
  int Colour_Set = 1;
  std::array<std::array<int, 3>, Max_Levels> User_Colours{};
  bool User_Colours_Set = false;
  // Iso-surface.
  float Iso_Sigma_Level = 1.5f;
  bool Iso_Frame_Fixed = false, Iso_Box_Active = false;
};

// One entry of the atom cluster shown with the iso-surface.
struct Cluster_Entry {
  int Atom = 0;                 // number in the map's atom list
  std::vector<int> Neighbours;  // entry numbers (from 1), at most 10
};

// The iso-surface and the atom cluster.
struct Iso_View {
  static constexpr int Capacity = 150000;
  std::vector<std::array<float, 4>> Iso_Vertices;  // x, y, z (A, centred), code
  int Iso_Vertex_Count = 0;
  Vec3 Iso_Centre{};
  std::array<Vec3, 3> Iso_Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<float, 6> Iso_Box{};
  std::vector<Cluster_Entry> Cluster_Links;
  std::vector<Vec3> Cluster_Frac, Cluster_Cart;
};

// Every record of the program, one instance.
struct GHarmesk_Session {
  Program_State State;
  Map_Input_Data Input;
  Loaded_Map Map;
  Map_View View;
  Iso_View Iso;
};
GHarmesk_Session& Session();

// The defaults of the map view (levels styles and colours are kept).
void Reset_Map_View(Map_View& view);
// Names blank, marks false, the values of a fresh control file.
void Reset_Program_State(GHarmesk_Session& s);

// Text helpers shared by the readers.
std::string Trimmed(std::string_view text);

}  // namespace GHarmesk
