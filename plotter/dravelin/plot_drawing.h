// The drawing helpers that the main window's plots share: the window's
// units, the off-screen picture of a window and the curve, marker and text
// settings of the preferences.
#pragma once

#include <string>
#include <string_view>

#include "window_kit/window_kit.h"

namespace Dravelin {

// The kit's Latin-1 texts (µ, Å) as the drawing routines take them.
std::string Latin1_To_Utf8(std::string_view s);
// The whole target in units 0..1200 across and 0..800 up.
void Whole_Window();
// A new bitmap of the window's pane size selected for drawing (the main
// window's hardcopy while one is drawn); End_Picture puts it in the pane.
void Begin_Picture(int window, int& bitmap);
void Begin_Picture();
void End_Picture(int window, int bitmap);
void End_Picture();
// Fonts 1 Courier, 2 Helvetica, 3 Times, 4 Symbol; styles 1..9; a size of
// s thousandths draws characters 2s/1000 of the window high.
void Set_Font(int font, int style, int size);
// The alignment across of a y title turned by -90 (turn 1) or +90 (turn 2)
// degrees at the top (where 0), the middle (1) or the foot (2) of its axis.
Window_Kit::Text_Across Turned_Title_Across(int where, int turn);
// A text of a plot's axes in a colour, font, style and size as Set_Font's.
Window_Kit::Axes_Text_Style Axes_Text(int colour, int font, int style, int size,
                                      Window_Kit::Axes_Place place = Window_Kit::Axes_Place::Centre);
// A curve style's line (false for a negative style) and marker (false for
// type 1, none).
bool Set_Curve_Line(int line_style, int pitch);
bool Set_Curve_Marker(int type, int size);

}  // namespace Dravelin
