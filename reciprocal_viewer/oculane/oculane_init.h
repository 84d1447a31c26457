// Oculane's start-up: the settings file, the command line, the main window
// with its menu, tool bars and status bar, and the file selector.
#pragma once

#include <string>
#include <vector>

#include "reciprocal_viewer/oculane/oculane_param.h"

namespace Oculane {

// Command numbers of the menu and tool bars.
namespace Command {
inline constexpr int Help_F1 = 40006;
inline constexpr int Open = 40007;
inline constexpr int PostScript = 40008;  // exported as PDF
inline constexpr int Metafile = 40009;    // exported as SVG
inline constexpr int Close = 40010;
inline constexpr int I_Obs = 40013;
inline constexpr int I_Calc = 40014;
inline constexpr int I_Diff = 40017;
inline constexpr int Open_In_Editor = 40018;
inline constexpr int List_Reflections = 40022;
inline constexpr int Menu_40023 = 40023;
inline constexpr int About = 40005;
inline constexpr int B_Star = 40101;
inline constexpr int C_Star = 40102;
inline constexpr int Zone_Axis = 40103;
inline constexpr int Up = 40104;
inline constexpr int Observed = 40105;
inline constexpr int Absences = 40106;
inline constexpr int Print = 40107;
inline constexpr int Help_Bar = 40108;
inline constexpr int Recip_Cell = 40109;
inline constexpr int Down = 40110;
inline constexpr int Resolution_Circles = 40111;
inline constexpr int View_3D = 40112;
inline constexpr int Exit = 40113;
inline constexpr int A_Star = 40114;
inline constexpr int Edit_Input = 40115;
inline constexpr int View_2D = 40117;
inline constexpr int Mode_40118 = 40118;
inline constexpr int Rotate_XY = 40118;
inline constexpr int Rotate_Z = 40116;
inline constexpr int Translate = 40120;
inline constexpr int Zoom = 40119;
inline constexpr int New_Centre = 40122;
inline constexpr int Change_Cells = 40019;
inline constexpr int Change_Group = 40020;
inline constexpr int Change_D_Min = 40021;
inline constexpr int Dynamic_Cell = 40024;
inline constexpr int Limits_XYZ = 40025;
inline constexpr int ED_Angles = 40023;
inline constexpr int Determine_Cell = 40027;
inline constexpr int Circles_Settings = 40012;
}  // namespace Command

// Tool bars by the kit's number.
inline constexpr int Main_Bar = 1;
inline constexpr int Plane_Bar = 2;
inline constexpr int Space_Bar = 3;

// The settings file's name for reading and writing (on UNIX
// $HOME/.qvx/ocln.set).
std::string Settings_File(bool writing);
void LOAD_SETTINGS_OCLN();
void LINE_ARGUMENTS(const std::vector<std::string>& arguments);
void SAVE_SETTINGS_OCLN();
void MAIN_WINDOW();
void CREATE_STATUSBAR();
void WRITE_CELL_STATUSBAR(const ORBX_Cell::Cell_Type& cell);
void WRITE_SPGR_STATUSBAR(const ORBX_Space_Groups::SpaceGroup_Record& group);
void WRITE_HKL_STATUSBAR(const Int3& hkl);
void ABOUT();
void SELECT_FILE();

}  // namespace Oculane
