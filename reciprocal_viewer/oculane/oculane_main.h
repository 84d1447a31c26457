// The program Oculane as a routine: settings, command line, main window,
// event loop, settings again.
#pragma once

#include <string>
#include <vector>

namespace Oculane {

int Oculane_Main(const std::vector<std::string>& arguments);

}  // namespace Oculane
