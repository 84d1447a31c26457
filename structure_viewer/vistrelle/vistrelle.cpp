// Vistrelle, the suite's 3D structure viewer.
#include "vistrelle_window.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  Vistrelle::Vistrelle_Main(Window_Kit::Arguments());
  return 0;
}
