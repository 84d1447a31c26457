// Wendrel: the launcher tool bar of the suite.
#include "launchers/wendrel/wendrel.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return Wendrel::Wendrel_Main(Window_Kit::Arguments());
}
