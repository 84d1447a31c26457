// The program's own pictures: the squares of the tool-bar buttons (the main
// window's, the 2D-detector mode's and the Quick View window's), the playing
// dialog's buttons and the icon of the About box, painted by the window kit
// into bitmaps that live for the whole run.
#pragma once

#include <vector>

#include "window_kit/window_kit.h"

namespace Dravelin {

// Side of a tool-bar picture in pixels.
inline constexpr int Tool_Picture_Size = 16;

// The strip of all tool-bar pictures, one square per command of
// Tool_Picture_Commands() in that order (made on the first call).
int Tool_Picture_Strip();
// The commands that have a picture, in the strip's order.
const std::vector<int>& Tool_Picture_Commands();
// Number (from 1) of a command's square in the strip; 0 when it has none.
int Tool_Picture_Of(int command);
// A tool bar of these buttons, each with its square of the strip (the
// strip's bitmap itself is given when the window opens, as
// Tool_Picture_Strip()).
Window_Kit::Tool_Bar Pictured_Tool_Bar(std::vector<Window_Kit::Tool_Button> buttons,
                                       bool own_row = false);

// The pictures of the playing dialog's buttons, each a bitmap of its own
// (made on the first call).
inline constexpr int Play_Picture_Size = 20;
enum class Play_Picture { Play, Stop, First, Step, Leave };
int Play_Picture_Bitmap(Play_Picture which);

// The About box's icon, 48 pixels square (made on the first call).
int About_Icon_Bitmap();

}  // namespace Dravelin
