// Oculane, the reciprocal-space viewer.
#include "reciprocal_viewer/oculane/oculane_main.h"
#include "window_kit/window_kit.h"

// Starts the window kit before Oculane_Main, whose result becomes the exit code.
int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return Oculane::Oculane_Main(Window_Kit::Arguments());
}
