// Grenalt, the powder-pattern calculator (no arguments).
#include "calculators/grenalt/grenalt_window.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return Grenalt_Window::Grenalt_Main();
}
