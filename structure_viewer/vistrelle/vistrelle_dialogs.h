// Vistrelle's modeless dialogs: the scene's symmetry, box, cell, axes,
// atoms, propagation vectors, magnetic operators, bonds, and the drawing's
// quality, light and moment arrows.  Each is filled from the scene and
// writes its changes back through the scene's routines; the program shows
// them from its menu and routes their buttons and field changes here.
#pragma once

#include <string>

#include "vtl_scene.h"

namespace Vistrelle::Dialogs {

namespace Id {
// The drawing panel of the main window.
inline constexpr int Panel = 101;
// The splash picture shown at start.
inline constexpr int Splash = 119;
inline constexpr int Symmetry = 102, Box = 103, Cell = 105, Axes = 106, Atoms = 107,
                     Magnetic_Phase = 110, Magnetic_Operators = 111, Bonds = 112, Graphics = 117,
                     Lamp = 118, Moment = 120, About = 108;
}
// Fields and buttons the program and its tests address.
namespace Field {
// The panel: the mouse mode (rotate, zoom, pan), re-centre, continuous
// reading and the status of the file.
inline constexpr int Mouse_Mode = 1002, Recentre = 1005, Continuous = 1208, Status = 1006;
inline constexpr int Symbol_Choice = 1009, Symbol = 1008, Generators = 1012, HM_Symbol = 1061,
                     Hall_Symbol = 1057, Crystal_System = 1059;
inline constexpr int Box_Xmin = 1015, Box_Xmax = 1017, Box_Ymin = 1019, Box_Ymax = 1021,
                     Box_Zmin = 1023, Box_Zmax = 1025;
inline constexpr int Cell_A = 1029, Cell_B = 1031, Cell_C = 1033, Cell_Alpha = 1035,
                     Cell_Beta = 1037, Cell_Gamma = 1039;
inline constexpr int Atom_List = 1069, Atom_Delete = 1071, Atom_Insert = 1070, Atom_Label = 1080,
                     Atom_Symbol = 1081, Atom_X = 1082, Atom_Y = 1083, Atom_Z = 1084,
                     Atom_Multiplicity = 1085, Atom_Shown = 1101, Atom_Radius = 1103,
                     Atom_Colour_Choice = 1107, Atom_Red = 1124, Atom_Green = 1125,
                     Atom_Blue = 1126, Atom_Transparency = 1105;
inline constexpr int Lattice = 1110, K_List = 1113, K_Delete = 1112, K_X = 1117, K_Y = 1118,
                     K_Z = 1119, K_Insert = 1120;
inline constexpr int Symm_List = 1127, Symm_Text = 1130, Symm_Insert = 1131, Symm_Delete = 1132,
                     Msym_List = 1134, Msym_Text = 1136, Msym_Insert = 1137, Msym_Delete = 1138;
inline constexpr int Bond_List = 1139, Bond_Delete = 1140, Bond_Insert = 1142,
                     Bond_By = 1144, Bond_Name1 = 1168, Bond_Name2 = 1169, Bond_Dmin = 1149,
                     Bond_Dmax = 1150, Bond_Shown = 1154, Bond_Radius = 1156,
                     Bond_Colour_Choice = 1157, Bond_Red = 1163, Bond_Green = 1164,
                     Bond_Blue = 1165, Bond_Transparency = 1166;
inline constexpr int Quality = 1171, Shininess = 1175, Specular_Red = 1181,
                     Specular_Green = 1182, Specular_Blue = 1183;
inline constexpr int Lamp_X = 1189, Lamp_Y = 1190, Lamp_Z = 1191, Lamp_Red = 1196,
                     Lamp_Green = 1197, Lamp_Blue = 1198;
inline constexpr int Arrow_Length = 1202, Arrow_Width = 1203, Moment_Radius = 1207;
}  // namespace Field

// What a dialog's message did.
enum class Effect {
  None,
  Scene,   // the scene changed: its lists are compiled again
  Shapes,  // the unit shapes' resolution or proportions changed
  View     // only the frame's settings (light, material) changed
};

void Load_Viewer_Dialogs();
void Refresh_All_Dialogs(const Vtl_Scene::Scene& s);
void Refresh_Atom_Page(const Vtl_Scene::Scene& s);
void Refresh_Kvector_Page(const Vtl_Scene::Scene& s);
// The magnetic operators dialog: the operators, and the moment operators of
// the selected one (the n-th, from 1, or the "-New operator-" entry after
// them; the last operator when n is out of range).
void Refresh_Magnetic_Operators(const Vtl_Scene::Scene& s, int n = 0);
void Refresh_Bond_Page(const Vtl_Scene::Scene& s);
// The box of the box dialog's six limits given to the scene.
void Apply_Box(Vtl_Scene::Scene& s);
// A field of a dialog changed by the user; a push button (1: Apply) pressed.
Effect Field_Changed(Vtl_Scene::Scene& s, int dialog, int field);
Effect Button_Pressed(Vtl_Scene::Scene& s, int dialog, int button);

}  // namespace Vistrelle::Dialogs
