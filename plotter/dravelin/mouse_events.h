// The main plot's answers to the mouse: the handler chosen by the plot
// mode and the move mode, the default handler (cursor read-out, rubber-band
// zoom, back to the full view, live search of the reflections under the
// cursor, the ClipBoard blocks, the pattern pointed at) and the gestures
// that drag the view, choose an excluded region, or shift and scale the
// selected profiles.
//
// Positions: a pane pixel is turned into the plot's graphics units (1200
// across, 800 up, the frame from (180, 120) to (1020, 680)) and from them
// into data through the limits of the last drawing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "window_kit/window_kit.h"

namespace Dravelin {

inline constexpr int Max_Found_Reflections = 28;
using Found_List = std::array<int, Max_Found_Reflections>;

// The state the mouse handlers keep between messages.
struct Mouse_State {
  int Band_Active = 0;
  double Band_Anchor_Gx = 0, Band_Anchor_Gy = 0, Band_Corner_Gx = 0, Band_Corner_Gy = 0;
  bool Cursor_Inside = false;
  std::string Readout_X, Readout_Y;
  bool Prf_Shown = false, Hkl_Shown = false;
  Found_List Prf_Previous{}, Hkl_Previous{};
  int Prf_Count = 0, Hkl_Count = 0;
  std::string Pointed_Text;
  // Drag.
  bool Drag_Active = false;
  float Drag_Prev_X = 0, Drag_Prev_Y = 0;
  // Excluded-region band.
  int Excl_Band_Active = 0;
  double Excl_Start_Gx = 0, Excl_End_Gx = 0;
  // Offset and scale arrows.
  bool Arrow_Inside = false;
  int Arrow_Pressed = 0;
  bool Reference_Set = false, Start_Positive = false;
  double Arrow_Start_Gx = 0, Arrow_Start_Gy = 0, Arrow_End_Gx = 0, Arrow_End_Gy = 0;
  double End_Line_G = 0;
  // The profiles the offset and scale gestures act on: one entry per
  // loaded profile, 1 for selected.
  std::vector<int> Selection;
};
Mouse_State& Mouse();

// The root window's choice of handler for a mouse message.
void Plot_Mouse_Message(const Window_Kit::Message& message);
void Mouse_Event_Handler(const Window_Kit::Message& message);

// Conversions of the plot: pane pixel to graphics units, graphics to data
// (through the drawn limits) and back.
struct Graphics_Point {
  double gx = 0, gy = 0;
};
Graphics_Point Pixel_To_Graphics(int px, int py, int window = 0);
double Graphics_To_Data_X(double gx);
double Graphics_To_Data_Y(double gy);
// The same through the limits of a drawing of one's own.
double Graphics_To_Data_X(double gx, float x_min, float x_max);
double Graphics_To_Data_Y(double gy, float y_min, float y_max);
double Data_To_Graphics_X(double x);
double Data_To_Graphics_Y(double y);
// The pane selected with graphics units over the whole of it.
void Select_Graphics_Units();
// The status bar's read-out of a data position (" X= " (f12.4), " Y= "
// (f12.1)), blanks outside the drawn limits; true inside them (included).
bool Cursor_Readout(double x, double y);

// The live searches at a data position: the hits (at most 28, list order)
// and whether the label box must be drawn anew or erased.
void Search_PRF_Refl(float x, float y, bool& changed, bool& erase, int& count, Found_List& list);
void Search_HKLGen_Refl(float x, float y, bool& changed, bool& erase, int& count, Found_List& list);
// Appends the listed reflections (1-based indices of the profile file's
// list) to the ClipBoard dialog, the newest block on top.
void Show_Reflections_Clipboard(int count, const Found_List& list);
// The profile whose curve is nearest in y at x (0 when none has data there).
int Find_Pointed_Pattern(float x, float y);

// The gestures of the move modes 1 to 5.
void MouseMovement_DragPlot(const Window_Kit::Message& message);
void MouseMovement_SelExclReg(const Window_Kit::Message& message);
void MouseMovement_OffsetAlign(const Window_Kit::Message& message);
void MouseMovement_ScaleY(const Window_Kit::Message& message);
void MouseMovement_ScaleX(const Window_Kit::Message& message);

// A click of the calculation mode at a data position.
void Calculation_Click(float x, float y);

}  // namespace Dravelin
