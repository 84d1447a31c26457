// GQuendal, the windowed front end of the representation analysis.
#include "representations/gquendal/gquendal_window.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return GQuendal::GQuendal_Main(Window_Kit::Arguments());
}
