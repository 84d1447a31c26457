// Oculane's event loop and its menu commands.
#pragma once

#include <string>

#include "window_kit/window_kit.h"

namespace Oculane {

// Runs the loop until Exit or the root window's close request.
void GENERAL_PROC();
// Carries out one menu or tool-bar command.
void EVENTO_MENU(int command);
// The picture in the main window kept current: a repaint, a resize, and
// the rebuilding of the plane or the 3D view after a change.
void EVENTO_EXPOSE();
void EVENTO_RESIZE();
void REDO_PLOT_2D();
void REDO_PLOT_3D();
// The mouse: drags in the 3D view turn, pan or zoom it by the mouse mode;
// in the plane view the pointer reads out the indices beneath it.
void EVENTO_MOUSEBUTDOWN(const Window_Kit::Message& m);
void EVENTO_MOUSEBUTUP(const Window_Kit::Message& m);
void EVENTO_MOUSEMOVE(const Window_Kit::Message& m);
// The modeless dialogs (reciprocal cells, plane angles, dynamic cell): a
// change acts at once on the state and the view; their buttons close them
// or run the cell determination.
void EVENTO_FIELDCHANGED(const Window_Kit::Message& m);
void EVENTO_PUSHBUTTON(const Window_Kit::Message& m);
// Set to 1 by Exit.
int& Exit_Request();
// The export file of the plane plot: the input file's name without its
// extension and the format's extension.
std::string Export_File_Name(const std::string& extension);

}  // namespace Oculane
