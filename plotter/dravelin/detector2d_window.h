// What the 2D mode's window files share: the panel's information and frame
// controls, the tool bar, the mouse and the side windows.
#pragma once

#include "detector2d.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

void Show_Frame_Controls();
void Show_Numor_Info();
void Redraw_Side_And_Main();
// The first strongest cell of the volume, L outermost.
void Strongest_Voxel(TwoD_Mode_State& s);
// The mode's tool bar, its buttons with their pictures.
Window_Kit::Tool_Bar TwoD_Mode_Tool_Bar();
void TwoD_Toolbar_Command(int command);
void TwoD_Mouse_Event(const Window_Kit::Message& m);
// The cross-section window's profile again, then the main image.
void Draw_Cross_Section_Window();
// Closes the cross-section or surface window when `window` is one of them
// (its handle then -1); false for any other window.
bool Close_Side_Window(int window);

}  // namespace Dravelin
