// Routines shared by the files of GHarmesk's windows.
#pragma once

#include <string>

#include "window_kit/window_kit.h"

namespace GHarmesk {

void Open_Main_Window();
// The main window's menu and tool bar (back from the graphics part).
void Show_Main_Menus();
// The current picture on the selected target (exports).
void Redraw_Figures(int width, int height);
void Draw_Map_Figures(int width, int height);
void Draw_Iso_Figures(int width, int height);
// The plot area of the last section drawn (fractions of the target from
// its lower left corner) and its world window, and that section.
struct Plot_Frame {
  double x0, y0, x1, y1;
  double wx0, wy0, wx1, wy1;
};
Plot_Frame Last_Plot_Frame();
// The isosurface's plot window on a picture of that size, a length as long across as upright.
Plot_Frame Iso_Frame(const struct Map_View& v, int width, int height);
const struct Section_Grid& Last_Section();
// The enabled commands of the graphics part's state.
void Enter_Isosurface_Mode_State();
void Draw_Title_Screen();
// Palette entries 0, 120 and 197..216 from the view's colours.
void Apply_Palette();
void Split_And_Classify();
bool Load_Binary_Map_File(const std::string& name);
// "Output Fourier" is enabled once a listing of the current control file exists.
void Update_Output_Menu();
// A real or an integer typed in a dialog field; false when the field does
// not hold one.
bool Read_Real_Field(int dialog, int field, float& value);
bool Read_Integer_Field(int dialog, int field, int& value);
// The exports of the graphics part.
void Export_View(Window_Kit::Export_Format format);
void Export_Section_Text();
void Print_View();
// The settings dialogs of the graphics part.
void Set_Map_Limits();
void Add_Layers_Dialog();
void Define_Plane();
void Define_Levels();
void Reset_Graphics_Parameters();
void Enter_Isosurface_Mode();
// The normalised layer-sum ranges of the two typed values: false with the
// message when the interval cannot be summed.
bool Normalise_Sum_Range(float a, float b, std::string& message);

}  // namespace GHarmesk
