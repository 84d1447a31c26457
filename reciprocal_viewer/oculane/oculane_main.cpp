// Oculane's main routine.
#include "reciprocal_viewer/oculane/oculane_main.h"

#include "reciprocal_viewer/oculane/oculane_gene.h"
#include "reciprocal_viewer/oculane/oculane_init.h"
#include "window_kit/window_kit.h"

namespace Oculane {

// Takes settings and arguments before the window opens, runs the event loop until it ends, and
// saves settings before closing the window.
int Oculane_Main(const std::vector<std::string>& arguments) {
  LOAD_SETTINGS_OCLN();
  LINE_ARGUMENTS(arguments);
  MAIN_WINDOW();
  GENERAL_PROC();
  SAVE_SETTINGS_OCLN();
  Window_Kit::Close_Root_Window();
  return 0;
}

}  // namespace Oculane
