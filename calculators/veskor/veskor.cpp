// Veskor, the space-group checker: an optional keyword file as argument.
#include "calculators/veskor/veskor_window.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return Veskor::Veskor_Main(Window_Kit::Arguments());
}
