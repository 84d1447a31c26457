// Oculane's event loop and its menu commands.
#pragma once

#include <string>

namespace Oculane {

// Runs the loop until Exit or the root window's close request.
void GENERAL_PROC();
// Carries out one menu or tool-bar command.
void EVENTO_MENU(int command);
// Set to 1 by Exit.
int& Exit_Request();
// The export file of the plane plot: the input file's name without its
// extension and the format's extension.
std::string Export_File_Name(const std::string& extension);

}  // namespace Oculane
