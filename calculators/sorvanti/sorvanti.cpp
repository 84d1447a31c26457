// Sorvanti, the symmetry and metrics calculator (no arguments).
#include "calculators/sorvanti/sorvanti_window.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return Sorvanti::Sorvanti_Main();
}
