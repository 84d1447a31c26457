// GStovalen: the data-reduction front end.
#include "launchers/gstovalen/gstovalen.h"
#include "window_kit/window_kit.h"

int main(int argc, char** argv) {
  Window_Kit::Start(argc, argv);
  return GStovalen::Stovalen_Main(Window_Kit::Arguments());
}
