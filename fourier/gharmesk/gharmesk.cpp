// GHarmesk, the windowed front end of the Fourier-map program.
#include "fourier/gharmesk/gharmesk_window.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  GHarmesk::GHarmesk_Main(Window_Kit::Arguments());
  return 0;
}
