// KestranoW, the windowed refinement program.
#include "window_kit/window_kit.h"
#include "windowed/windowed_main.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return Windowed_Front_End::Windowed_Main(Window_Kit::Arguments());
}
