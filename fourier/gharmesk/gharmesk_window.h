// GHarmesk_Window: the windowed program: the main window with its menu and
// tool bar, the input-data dialog, the run of the Fourier program, and the
// graphics part that draws the loaded map (contours, filled contours, the
// 3D contour surface and the iso-surface), its settings dialogs, the
// pointer read-out and the exports.  Everything runs in the one thread of
// the window kit; failures are shown in message boxes and the program goes
// on.
#pragma once

#include <string>
#include <vector>

#include "fourier/gharmesk/gharmesk_data.h"

namespace GHarmesk {

namespace Command {
// Main menu and tool bar.
inline constexpr int File_Menu = 40001, Edit_Menu = 40011, Calc_Menu = 40021, Help_Menu = 40023;
inline constexpr int New = 40025, Open = 40026, Save = 40027, Print_File = 40028, Exit = 40007;
inline constexpr int Title = 40010, Data_Files = 40017, Cell = 40013, Space_Group = 40014,
                     Atoms = 40009, List = 40019, Synthesis = 40015, Reflections = 40012,
                     Peaks = 40020;
inline constexpr int Fourier_Program = 40005, Output_Fourier = 40008, Plot = 40022, Help = 40029,
                     About = 40016, Quit = 40024;
// Graphics part.
inline constexpr int Contour_2D = 40072, Fill_Contour_2D = 40074, Contour_3D = 40075,
                     Isosurface = 40076, Perspective = 40034, Layer_Up = 40036, Layer_Down = 40037,
                     Add_Layers = 40048, Simulation = 40004, Pointer = 40030, Atoms_View = 40032,
                     Print_View = 40040, Export_Wmf = 40041, Export_Ps = 40042,
                     Export_Asc = 40043, Reset_View = 40044, Exit_Graphics = 40033,
                     Limits = 40035, Plane = 40038, Levels = 40047, Perspective_3D = 40006,
                     Legends = 40049, Background = 40002, Foreground = 40003;
}  // namespace Command

// Dialog ids.
namespace Dialog {
inline constexpr int Input_Data = 116, About = 113, Running = 107, Limits = 110, Add_Layers = 108,
                     Plane = 101, Levels = 114, Iso_Level = 120, Iso_Limits = 121;
}

// The whole program on its command line (the arguments after the name).
void GHarmesk_Main(const std::vector<std::string>& args);

// Pieces the main window is made of (all on Session()).
void Input_Data_Dialog(int page);  // 0: New (no page)
void Run_Fourier_Program();
void Map_Graphics_Window();
void Draw_Map();
void Draw_Isosurface();
void Show_Section_Status();
void Track_Mouse_Move(float x, float y);
// The plane-equation text of the status line for the plane mode.
std::string Plane_Status_Text(const Map_View& view);

// What the menu commands of the main window are enabled in each state.
struct Menu_Enabled_State {
  bool edit, calc, fourier, plot, save, print, output;
};
Menu_Enabled_State Current_Menu_State();

}  // namespace GHarmesk
